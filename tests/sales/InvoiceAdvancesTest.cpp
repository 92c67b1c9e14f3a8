/*
 * Checks the rules that apply a customer's advances to an invoice, as a user would fill the grid:
 * location, type, number and amount. Each rule runs when a cell is left, reads and changes the
 * rows of doc.advances in place, and throws a Refusal whose focus names the column at fault.
 * Leaving the number sets both the proposed amount and the maximum that the amount rule later
 * relies on, so the tests run the number rule before the amount rule. The last plain tests cover
 * the column names and the lowering of advances to a reduced total without a database.
 */
#include "sales/InvoiceAdvances.h"
#include "session/SessionRoutinesFixture.h"

#include <optional>

using namespace quorbit;

namespace {

Money Amount(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// Company 01, locations 001 and 002, with:
//   document types AN (an invoice-class credit document: advances, and the
//     receivables parameters' advance type), FT (an invoice-class debit document)
//     and NC (a credit note: credit side, not invoice-class);
//   advances of customer O'NEIL at 001: AN 10 (3,000.00), AN 11 (5,000.00), AN 13
//     not active, AN 14 without balance; AN 12 of customer OTRO; AN 15 at 002
//     (700.00); FT 16 and NC 17 of O'NEIL with balances.
class InvoiceAdvances : public quorbit::test::SessionRoutinesTest {
protected:
    void SetUp() override
    {
        // Runs first because the rows below refer to company 01 and location 001, which this
        // method does not insert itself; it adds location 002 alone.
        SessionRoutinesTest::SetUp();
        insert("localidades", {"cia_codigo", "loc_codigo", "loc_descripcion"}, {"01", "002", "SUCURSAL"});
        const QStringList typeColumns{"cia_codigo", "tdo_codigo", "tdo_descripcion", "tdo_tipo", "tdo_debito_credito"};
        insert("tipos_documentos", typeColumns, {"01", "AN", "RECIBO DE ANTICIPO", "FT", "C"});
        insert("tipos_documentos", typeColumns, {"01", "FT", "FACTURA A CREDITO", "FT", "D"});
        insert("tipos_documentos", typeColumns, {"01", "NC", "NOTA DE CREDITO", "NC", "C"});
        // This is the type ProposeFirstAdvance puts on a first row that has not been begun.
        insert("parametros_cxc", {"cia_codigo", "tdo_recibos_cr"}, {"01", "AN"});
        advance("001", "AN", 10, "O'NEIL", "A", 3000);
        advance("001", "AN", 11, "O'NEIL", "A", 5000);
        advance("001", "AN", 12, "OTRO", "A", 800);
        advance("001", "AN", 13, "O'NEIL", "P", 800);
        advance("001", "AN", 14, "O'NEIL", "A", 0);
        advance("002", "AN", 15, "O'NEIL", "A", 700);
        advance("001", "FT", 16, "O'NEIL", "A", 900);
        advance("001", "NC", 17, "O'NEIL", "A", 900);
        // The apostrophe is deliberate test data: a query that pasted the code into its text
        // instead of binding it would break on it.
        doc.clt_codigo = "O'NEIL";
    }

    // Inserts one receivable, always as item 1 of company 01. SetUp gives each document a
    // different number across types and locations, so a number alone identifies a row in these
    // tests.
    void advance(const QString& location, const QString& type, qint64 number, const QString& customer,
                 const QString& state, double balance)
    {
        insert("transacciones_cxc",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "cxc_codigo", "cxc_item", "clt_codigo", "cxc_estado",
                "cxc_balance"},
               {"01", location, type, number, 1, customer, state, balance});
    }

    // A row of the grid as typed: location, type and number.
    void typeRow(int row, const QString& location, const QString& type, qint64 number = 0)
    {
        // Adds empty rows until the index exists. A row already there keeps its amount and
        // maximum, since just the three typed cells are overwritten; tests that need a fresh row
        // clear the list first.
        while (doc.advances.size() <= row)
            doc.advances << AppliedAdvance();
        doc.advances[row].loc_codigo = location;
        doc.advances[row].tdo_codigo = type;
        doc.advances[row].cxc_codigo = number;
    }

    // Runs a rule; the refusal's text and column, or nothing when it passed.
    template <typename Rule>
    std::optional<std::pair<QString, AdvanceColumn>> refusalOf(Rule rule)
    {
        try {
            rule();
        } catch (const Refusal& refusal) {
            // value() throws when the focus matches no grid column, so a refusal that points
            // outside the grid fails the test instead of passing as a text match. Exceptions other
            // than Refusal are not caught here either.
            return std::pair(refusal.text(), AdvanceColumnOfFocus(refusal.focus()).value());
        }
        return std::nullopt;
    }

    SaleDocument doc;
};

TEST_P(InvoiceAdvances, OnlyInvoiceClassCreditDocumentsAreAdvances)
{
    // The type must satisfy two conditions at once, class FT and credit side. AN has both, FT
    // fails on the side and NC on the class. The typed text is trimmed and put in upper case
    // before the lookup, as " an" shows.
    const struct {
        const char* name;
        QString typed;
        QString kept;
        bool accepted;
    } cases[] = {
        {"invoice-class credit document", "AN", "AN", true},
        {"typed in lower case", " an", "AN", true},
        // An ordinary credit invoice is a debt of the customer, not money paid in advance.
        {"invoice-class debit document", "FT", "FT", false},
        // A credit note is on the credit side but no invoice-class advance.
        {"credit note", "NC", "NC", false},
        {"unknown type", "XX", "XX", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc.advances.clear();
        typeRow(0, "", c.typed);
        const auto refusal = refusalOf([&] { CheckAdvanceTypeLeave(ctx(), doc.advances, 0); });
        if (c.accepted)
            EXPECT_EQ(refusal, std::nullopt);
        else
            EXPECT_EQ(refusal, std::pair(QString("Este tipo de documento no es de tipo anticipo."), AdvType));
        // A refused type stays in its cell in the form it was typed, so the user can correct it.
        EXPECT_EQ(doc.advances[0].tdo_codigo, c.kept);
        // Holds for the refused cases as well, so the location is filled in whether or not the
        // type is accepted.
        EXPECT_EQ(doc.advances[0].loc_codigo, "001") << "an empty location becomes the current one";
    }
    // An empty type cell is left without a check.
    doc.advances.clear();
    typeRow(0, "", " ");
    EXPECT_EQ(refusalOf([&] { CheckAdvanceTypeLeave(ctx(), doc.advances, 0); }), std::nullopt);
    // With a blank type the rule returns before it fills in the location, unlike the cases above.
    EXPECT_EQ(doc.advances[0].loc_codigo, "");
    EXPECT_TRUE(prompt.shown.isEmpty());
}

TEST_P(InvoiceAdvances, TheLocationMustExist)
{
    // An empty location passes as well; the type and number rules replace it with the current one.
    for (const char* location : {"001", "002", ""}) {
        SCOPED_TRACE(location);
        typeRow(0, location, "AN");
        EXPECT_EQ(refusalOf([&] { CheckAdvanceLocationLeave(*dm, doc.advances, 0); }), std::nullopt);
    }
    EXPECT_TRUE(prompt.shown.isEmpty());
    typeRow(0, "009", "AN");
    // Two texts come out of one failure: the refusal carries the short message with its column,
    // while the prompt has already shown the longer one from the lookup.
    EXPECT_EQ(refusalOf([&] { CheckAdvanceLocationLeave(*dm, doc.advances, 0); }),
              std::pair(QString("Localidad no encontrada."), AdvLocation));
    EXPECT_EQ(prompt.shown, QStringList{"Localidad no encontrada. Por favor verifique."}) << "the lookup's own message";
}

TEST_P(InvoiceAdvances, TheNumberProposesTheBalanceUpToTheInvoiceTotal)
{
    // Both values are the smaller of the document's balance and the invoice total. AN 11 has
    // 5,000, and on an invoice of 4,000 it proposes 4,000 with a maximum of 4,000.
    const struct {
        const char* name;
        QString location;
        qint64 number;
        const char* invoiceTotal;
        const char* amount;
        const char* maximum;
    } cases[] = {
        {"balance below the invoice total", "001", 10, "6000", "3000", "3000"},
        {"balance above the invoice total", "001", 11, "4000", "4000", "4000"},
        {"balance equal to the invoice total", "001", 10, "3000", "3000", "3000"},
        {"another location's advance", "002", 15, "6000", "700", "700"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc.advances.clear();
        typeRow(0, c.location, "AN");
        EXPECT_EQ(refusalOf([&] {
                      CheckAdvanceNumberLeave(ctx(), doc.clt_codigo, doc.advances, 0, QString::number(c.number), Amount(c.invoiceTotal));
                  }),
                  std::nullopt);
        EXPECT_EQ(doc.advances[0].cxc_codigo, c.number);
        EXPECT_EQ(doc.advances[0].amount, Amount(c.amount));
        EXPECT_EQ(doc.advances[0].maximum, Amount(c.maximum));
        EXPECT_EQ(AppliedAdvanceTotal(doc.advances), Amount(c.amount));
    }
    // The customer codes are compared trimmed; an empty location becomes the current one.
    doc.clt_codigo = " O'NEIL ";
    doc.advances.clear();
    typeRow(0, "", "AN");
    // The number arrives as the cell's text, so blanks around it have to be accepted like those
    // around the customer code.
    EXPECT_EQ(refusalOf([&] { CheckAdvanceNumberLeave(ctx(), doc.clt_codigo, doc.advances, 0, " 10 ", Amount("6000")); }), std::nullopt);
    EXPECT_EQ(doc.advances[0].loc_codigo, "001");
    EXPECT_EQ(doc.advances[0].amount, Amount("3000"));
}

TEST_P(InvoiceAdvances, TheNumberRefusesDocumentsThatCannotBeApplied)
{
    // "1O" ends in a letter O: text that is no number gets the same answer as a number that is not
    // found. A missing type sends the focus back to the type column, although it is the number
    // cell that is being left.
    const struct {
        const char* name;
        QString type;
        QString typed;
        QString message;
        AdvanceColumn column;
    } cases[] = {
        {"no such document", "AN", "99", "Este documento no existe.", AdvNumber},
        {"no number", "AN", "1O", "Este documento no existe.", AdvNumber},
        {"another customer's", "AN", "12", "Este documento no pertenece al cliente seleccionado en la factura.",
         AdvNumber},
        {"not active", "AN", "13", "Este documento no esta actualizado.", AdvNumber},
        {"no balance", "AN", "14", "Este documento no tiene balance pendiente por aplicar.", AdvNumber},
        {"no type yet", "", "10", "Debe especificar un tipo.", AdvType},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc.advances.clear();
        typeRow(0, "001", c.type);
        EXPECT_EQ(refusalOf([&] { CheckAdvanceNumberLeave(ctx(), doc.clt_codigo, doc.advances, 0, c.typed, Amount("6000")); }),
                  std::pair(c.message, c.column));
        // A refused number must not leave an amount behind, because AppliedAdvanceTotal would
        // count it against the invoice.
        EXPECT_EQ(doc.advances[0].amount, Money()) << "nothing applied";
        EXPECT_EQ(doc.advances[0].maximum, Money());
    }
    // An empty number cell is left without a check.
    doc.advances.clear();
    typeRow(0, "001", "");
    // The type is empty here too, and still nothing is refused: the blank number is tested before
    // the missing type.
    EXPECT_EQ(refusalOf([&] { CheckAdvanceNumberLeave(ctx(), doc.clt_codigo, doc.advances, 0, "  ", Amount("6000")); }), std::nullopt);
    EXPECT_TRUE(prompt.shown.isEmpty());
}

TEST_P(InvoiceAdvances, TheAppliedTotalNeverExceedsTheInvoiceTotal)
{
    // Advances of 3,000 and 5,000 on an invoice of 6,000: the second row takes what
    // the first leaves, 3,000, though its document could give 5,000.
    const Money invoice = Amount("6000");
    typeRow(0, "001", "AN");
    CheckAdvanceNumberLeave(ctx(), doc.clt_codigo, doc.advances, 0, "10", invoice);
    typeRow(1, "001", "AN");
    CheckAdvanceNumberLeave(ctx(), doc.clt_codigo, doc.advances, 1, "11", invoice);
    EXPECT_EQ(doc.advances[1].amount, Amount("3000"));
    // The maximum does not take the other rows into account: it is the smaller of 5,000 and 6,000.
    // Just the amount is held to the 3,000 that the first row leaves.
    EXPECT_EQ(doc.advances[1].maximum, Amount("5000"));
    EXPECT_EQ(AppliedAdvanceTotal(doc.advances), invoice);

    // Typing the document's whole balance on the second row is lowered to the room left.
    CheckAdvanceAmountLeave(doc.advances, 1, "5,000.00", invoice);
    // The typed 5,000 is not above the row's maximum, so it is not refused; it is cut to 6,000 -
    // 3,000 = 3,000 without a message.
    EXPECT_EQ(doc.advances[1].amount, Amount("3000"));
    // Less on the first row leaves more for the second.
    CheckAdvanceAmountLeave(doc.advances, 0, "1000", invoice);
    CheckAdvanceAmountLeave(doc.advances, 1, "5000", invoice);
    // The first row now holds 1,000, so the room is 6,000 - 1,000 = 5,000 and the typed amount
    // stays whole. The order of the two calls matters: lowering the first row later would not
    // raise the second by itself here.
    EXPECT_EQ(doc.advances[1].amount, Amount("5000"));
    EXPECT_EQ(AppliedAdvanceTotal(doc.advances), invoice);

    // With the invoice covered, a third document has nothing left to apply to.
    typeRow(2, "002", "AN");
    EXPECT_EQ(refusalOf([&] { CheckAdvanceNumberLeave(ctx(), doc.clt_codigo, doc.advances, 2, "15", invoice); }),
              std::pair(QString("Los anticipos aplicados ya cubren el total facturado."), AdvNumber));
    // AN 15 has a balance of 700, but 1,000 + 5,000 already make up the 6,000. A room of zero is
    // refused rather than accepted with an amount of 0.
    EXPECT_EQ(doc.advances[2].amount, Money());
    EXPECT_EQ(AppliedAdvanceTotal(doc.advances), invoice);
}

TEST_P(InvoiceAdvances, ADocumentIsAppliedOnce)
{
    typeRow(0, "001", "AN");
    // An invoice of 9,000 leaves 6,000 of room after this advance, so the refusal of the second
    // row can come from the repeated document alone.
    CheckAdvanceNumberLeave(ctx(), doc.clt_codigo, doc.advances, 0, "10", Amount("9000"));
    typeRow(1, "001", "AN");
    EXPECT_EQ(refusalOf([&] { CheckAdvanceNumberLeave(ctx(), doc.clt_codigo, doc.advances, 1, "10", Amount("9000")); }),
              std::pair(QString("Este documento ya esta aplicado en la factura."), AdvNumber));
    EXPECT_EQ(AppliedAdvanceTotal(doc.advances), Amount("3000"));
    // Leaving the first row's number again re-reads its own document.
    EXPECT_EQ(refusalOf([&] { CheckAdvanceNumberLeave(ctx(), doc.clt_codigo, doc.advances, 0, "10", Amount("9000")); }), std::nullopt);
}

TEST_P(InvoiceAdvances, TheAmount)
{
    // The typed amount is rounded to cents before it is compared: 2,999.995 becomes 3,000.00 and
    // is accepted, while 3,000.01 exceeds the balance. Above the balance is a refusal, but above
    // the invoice total is a silent cut, 3,000 to 2,500. Refused and empty cells keep the 3,000
    // proposed before.
    const struct {
        const char* name;
        QString typed;
        const char* invoiceTotal;
        std::optional<QString> refusal;
        const char* kept;
    } cases[] = {
        {"within the balance", "1,500", "6000", std::nullopt, "1500"},
        {"kept to cents", "2999.995", "6000", std::nullopt, "3000"},
        {"the whole balance", "3000.00", "6000", std::nullopt, "3000"},
        {"above the invoice total", "3000", "2500", std::nullopt, "2500"},
        {"zero", "0", "6000", "Monto no valido.", "3000"},
        {"negative", "-5", "6000", "Monto no valido.", "3000"},
        {"no number", "abc", "6000", "Monto no valido.", "3000"},
        {"above the balance", "3000.01", "6000",
         "Este monto no puede ser mayor que el balance pendiente del documento.", "3000"},
        {"empty cell", " ", "6000", std::nullopt, "3000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc.advances.clear();
        typeRow(0, "001", "AN");
        // Sets the row's amount and maximum to 3,000 first. The case's own invoice total is used
        // in the amount rule alone, so its effect is seen apart from the proposal.
        CheckAdvanceNumberLeave(ctx(), doc.clt_codigo, doc.advances, 0, "10", Amount("6000"));
        const auto refusal = refusalOf([&] { CheckAdvanceAmountLeave(doc.advances, 0, c.typed, Amount(c.invoiceTotal)); });
        if (c.refusal)
            EXPECT_EQ(refusal, std::pair(*c.refusal, AdvAmount));
        else
            EXPECT_EQ(refusal, std::nullopt);
        EXPECT_EQ(doc.advances[0].amount, Amount(c.kept));
    }
}

TEST_P(InvoiceAdvances, ARowIsCompleteWithTypeNumberAndAmount)
{
    AppliedAdvance full{"001", "AN", 10, Amount("100"), Amount("100")};
    // Each faulty row lacks a single one of the three required cells, and the refusal must point
    // to that cell's column. Their maximum is left at zero, which does not bring a refusal of its
    // own.
    const struct {
        const char* name;
        AppliedAdvance row;
        std::optional<std::pair<QString, AdvanceColumn>> refusal;
    } cases[] = {
        {"complete", full, std::nullopt},
        {"no type", {"001", "", 10, Amount("100"), {}}, std::pair(QString("Debe tipo de documento."), AdvType)},
        {"no number", {"001", "AN", 0, Amount("100"), {}},
         std::pair(QString("Debe tipo de numero de documento."), AdvNumber)},
        {"no amount", {"001", "AN", 10, Money(), {}}, std::pair(QString("Debe especificar un monto."), AdvAmount)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The row under test is the second one. In the complete case both rows name the same
        // document and the check still passes: repetition is a matter for the number rule, not for
        // this one.
        doc.advances = {full, c.row};
        EXPECT_EQ(refusalOf([&] { CheckAdvanceRowComplete(doc.advances, 1); }), c.refusal);
    }
}

TEST_P(InvoiceAdvances, OpeningTheGridProposesTheFirstRow)
{
    // The invoice total has to be above zero before the grid opens; one cent is enough.
    EXPECT_THROW(CheckAdvancesMayOpen(Money()), Refusal);
    EXPECT_THROW(CheckAdvancesMayOpen(Amount("-1")), Refusal);
    EXPECT_NO_THROW(CheckAdvancesMayOpen(Amount("0.01")));

    // The list is empty at this point, so the proposal must also create the row, with the current
    // location and the advance type from the parameters.
    ProposeFirstAdvance(ctx(), doc.advances);
    ASSERT_EQ(doc.advances.size(), 1);
    EXPECT_EQ(doc.advances[0].loc_codigo, "001");
    EXPECT_EQ(doc.advances[0].tdo_codigo, "AN");
    // A first row already begun keeps its location and type.
    typeRow(0, "002", "XX");
    ProposeFirstAdvance(ctx(), doc.advances);
    EXPECT_EQ(doc.advances[0].loc_codigo, "002");
    // XX is no known type, yet it stays: proposing does not validate what is there, which is left
    // to the rules for leaving a cell.
    EXPECT_EQ(doc.advances[0].tdo_codigo, "XX");
}

// A refusal's focus names a column by its field and the grid finds the column again.
TEST(AdvanceColumns, EachColumnHasItsOwnFocus)
{
    QStringList fields;
    for (AdvanceColumn c : {AdvLocation, AdvType, AdvNumber, AdvAmount, AdvMaximum}) {
        fields << AdvanceColumnFocus(c);
        EXPECT_EQ(AdvanceColumnOfFocus(fields.last()), c) << fields.last().toStdString();
    }
    // removeDuplicates returns how many entries it removed, so 0 means that the five focus names
    // differ. Two equal names would send a refusal to the wrong column.
    EXPECT_EQ(fields.removeDuplicates(), 0);
    // An unknown focus gives an empty optional, which callers must test before they use the
    // column.
    EXPECT_FALSE(AdvanceColumnOfFocus(""));
}

// A total lowered after the advances were applied lowers them with it: the rows keep
// their order and take what the rows above leave of the total.
TEST(AdvancesCappedAtTotal, NoAdvancePaysMoreThanTheInvoice)
{
    // With 200 and 300 applied and a total of 295, the first row keeps its 200 and the second
    // falls to 295 - 200 = 95. A row that gets nothing stays in the list with 0.00, and a row of
    // zero uses up nothing, so the 400 below it may take the full 295.
    struct Case {
        const char* name;
        QList<const char*> applied;  // amount applied on each row, maximum alike
        const char* total;
        QList<const char*> written;  // amount that stays on each row
    } cases[] = {
        {"below the total", {"200.00", "90.00"}, "295.00", {"200.00", "90.00"}},
        {"one row above the lowered total", {"590.00"}, "295.00", {"295.00"}},
        {"the second row takes what the first leaves", {"200.00", "300.00"}, "295.00", {"200.00", "95.00"}},
        {"nothing left for the last row", {"295.00", "50.00"}, "295.00", {"295.00", "0.00"}},
        {"a total of zero", {"100.00"}, "0.00", {"0.00"}},
        {"an empty row stays empty", {"0.00", "400.00"}, "295.00", {"0.00", "295.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<AppliedAdvance> advances;
        // The numbers 10, 11 and so on follow the row order, so the check on cxc_codigo below
        // detects a row that was moved or dropped.
        for (int i = 0; i < c.applied.size(); ++i)
            advances << AppliedAdvance{"001", "AN", 10 + i, Amount(c.applied[i]), Amount(c.applied[i])};
        const QList<AppliedAdvance> capped = AdvancesCappedAtTotal(advances, Amount(c.total));
        ASSERT_EQ(capped.size(), advances.size());
        QStringList written;
        for (int i = 0; i < capped.size(); ++i) {
            written << capped[i].amount.toText(2);
            EXPECT_EQ(capped[i].cxc_codigo, 10 + i);
            // The maximum is lowered along with the amount, so that a later edit of the cell
            // cannot go back above the new total. The bound itself is never taken below zero.
            EXPECT_LE(capped[i].maximum, std::max(Amount(c.total), Money()));
        }
        QStringList expected;
        for (const char* amount : c.written)
            expected << QString::fromLatin1(amount);
        EXPECT_EQ(written, expected);
    }
}

// An advance applies only to a sale of its own currency, a blank one being the
// company's: AN 10 in pesos (blank), AN 11 in dollars.
TEST_P(InvoiceAdvances, TheNumberRefusesAnAdvanceOfAnotherCurrencyThanTheSales)
{
    session.CompanyCurrency = "DOP";
    // The number alone picks out AN 11 in the fixture's data. AN 10 keeps no currency and
    // therefore counts as DOP, the company currency set above.
    db().execute("UPDATE transacciones_cxc SET mon_codigo = ? WHERE cxc_codigo = ?", {"USD", 11});
    const struct {
        const char* name;
        qint64 number;
        QString saleCurrency;
        QString refusal;
    } cases[] = {
        {"pesos on a peso sale", 10, "DOP", ""},
        {"pesos on a sale without a currency", 10, "", ""},
        {"pesos on a dollar sale", 10, "USD", "STOP!!! El anticipo AN-10 es en DOP y la factura en USD."},
        {"dollars on a peso sale", 11, "DOP", "STOP!!! El anticipo AN-11 es en USD y la factura en DOP."},
        {"dollars on a dollar sale", 11, "USD", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc.advances.clear();
        typeRow(0, "001", "AN");
        const auto refusal = refusalOf([&] {
            // The total of 2,000 is below both balances, 3,000 and 5,000, so an accepted advance
            // proposes 2,000 whichever document it is.
            CheckAdvanceNumberLeave(ctx(), doc.clt_codigo, doc.advances, 0, QString::number(c.number), Amount("2000"),
                                    Qt::CaseSensitive, QString(), 0, c.saleCurrency);
        });
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(refusal, std::nullopt);
            EXPECT_EQ(doc.advances[0].amount, Amount("2000"));
        } else {
            EXPECT_EQ(refusal, std::pair(c.refusal, AdvNumber));
            // The refused number is not stored in the row: it still has the 0 that typeRow gave
            // it.
            EXPECT_EQ(doc.advances[0].cxc_codigo, 0);
        }
    }
}

QUORBIT_ON_ALL_ENGINES(InvoiceAdvances);

}  // namespace
