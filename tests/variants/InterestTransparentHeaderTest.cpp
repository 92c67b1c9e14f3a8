#include "variants/InterestTransparentHeader.h"

#include "invoicing/InvoiceCustomer.h"
#include "platform/Errors.h"
#include "support/TestDatabase.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

// A document whose first line is priced (or not) without interest.
SaleDocument DocumentWithLines(bool priced)
{
    SaleDocument doc;
    SaleLine line;
    line.art_codigo = QStringLiteral("0001");
    line.priceWithoutInterest = priced ? 1000 : 0;
    doc.lines << line << SaleLine();
    return doc;
}

// The initial and the instalments keep the values the lines were priced with: a
// change is refused while lines exist (the accepted value comes back), the same value
// however written passes, and without lines anything passes.
TEST(InterestTransparentHeader, InitialAndInstalmentsAreLockedWhileLinesExist)
{
    struct Case {
        const char* name;
        bool lines;
        const char* accepted;
        const char* typed;
        bool refused;
        const char* initialShown;  // what the initial box then shows
    };
    const Case cases[] = {
        {"no lines, changed", false, "400", "500", false, "500.00"},
        {"lines, changed", true, "400", "500", true, "400.00"},
        {"lines, same value reformatted", true, "400", "400.00", false, "400.00"},
        {"lines, nothing accepted yet and 0 typed", true, "", "0", false, "0.00"},
        {"lines, nothing accepted yet and an amount typed", true, "", "1,000", true, "0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SaleDocument doc = DocumentWithLines(c.lines);
        InterestTransparentHeader header;
        header.acceptedInitial = QString::fromLatin1(c.accepted);
        header.initial = QString::fromLatin1(c.typed);
        header.acceptedInstalments = QString::fromLatin1(c.accepted);
        header.instalments = QString::fromLatin1(c.typed);
        try {
            InitialAmountExit(doc, header);
            EXPECT_FALSE(c.refused);
            EXPECT_EQ(header.acceptedInitial, QString::fromLatin1(c.typed));
        } catch (const Refusal& refusal) {
            EXPECT_TRUE(c.refused);
            EXPECT_EQ(refusal.text(),
                      "STOP!!! No puede cambiar el inicial si hay productos digitados para esta factura.");
            EXPECT_EQ(refusal.focus(), "editMontoInicial");
            EXPECT_EQ(header.acceptedInitial, QString::fromLatin1(c.accepted));
        }
        EXPECT_EQ(header.initial, QString::fromLatin1(c.initialShown));

        try {
            InstalmentsExit(doc, header);
            EXPECT_FALSE(c.refused);
            EXPECT_EQ(header.instalments, QString::fromLatin1(c.typed)) << "kept as typed";
        } catch (const Refusal& refusal) {
            EXPECT_TRUE(c.refused);
            EXPECT_EQ(refusal.text(),
                      "STOP!!! No puede cambiar la cantidad de cuotas si hay productos digitados para esta factura.");
            EXPECT_EQ(refusal.focus(), "editcuotas");
            EXPECT_EQ(header.instalments, QString::fromLatin1(c.accepted));
        }
    }
}

TEST(InterestTransparentHeader, LeavingTheInterestGivesAtLeastOneInstalment)
{
    for (const auto& [typed, after] : QList<std::pair<QString, QString>>{
             {"", "1"}, {"0", "1"}, {"-2", "1"}, {"12", "12"}}) {
        InterestTransparentHeader header;
        header.instalments = typed;
        InterestExit(header);
        EXPECT_EQ(header.instalments, after) << typed.toStdString();
    }
    // A count typed is read the one strict way: a text that is no number is refused.
    for (const char* typed : {"abc", "1e5"}) {
        InterestTransparentHeader header;
        header.instalments = typed;
        EXPECT_THROW(InterestExit(header), Refusal) << typed;
    }
}

// The sample: FF a credit document of promissory notes, FT a credit document
// without, FC a cash document; term 30 of 30 days, CF of 30 days; customer 2 buys on
// credit, customer 3 for cash only; AN is an invoice-class credit document (advances).
class InterestTransparentHeaderRules : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
    }
    SessionContext ctx() { return SessionContext{db(), s, prompt}; }

    SaleDocument document(bool credit, bool promissory, const QString& term, double companyPercent)
    {
        SaleDocument doc;
        doc.tdo_codigo = promissory ? "FF" : credit ? "FT" : "FC";
        doc.creditDocument = credit;
        doc.documentIsPromissory = promissory;
        doc.cpa_codigo = term;
        doc.settings.interestPercent = companyPercent;
        return doc;
    }

    Session s;
};

// What the document type makes of the interest box and the financing boxes.
TEST_P(InterestTransparentHeaderRules, TheDocumentTypeOpensOrClosesTheFinancingBoxes)
{
    db().execute("UPDATE condiciones_pago SET cpa_aplica_interes = ? WHERE cia_codigo = ? AND cpa_codigo = ?",
                 {"s", "01", "CF"});
    db().execute("UPDATE condiciones_pago SET cpa_aplica_interes = ? WHERE cia_codigo = ? AND cpa_codigo = ?",
                 {"N", "01", "30"});
    struct Case {
        const char* name;
        bool credit;
        bool promissory;
        const char* term;
        double companyPercent;
        const char* interest;  // the interest box after the rules (typed "5" before)
        bool financingEnabled;
        bool interestEnabled;
        const char* initial;   // the initial box after the rules (typed "400" before)
    };
    const Case cases[] = {
        {"promissory, term with interest, company percent", true, true, "CF", 2, "2", true, false, "400"},
        {"promissory, term with interest, no company percent", true, true, "CF", 0, "5", true, true, "400"},
        {"promissory, term without interest", true, true, "30", 2, "0", true, false, "400"},
        {"promissory, no term", true, true, "", 0, "5", true, true, "400"},
        {"credit, not promissory", true, false, "CF", 0, "", false, true, ""},
        {"cash, promissory", false, true, "", 0, "", true, true, "400"},
        {"cash, not promissory", false, false, "", 3, "", false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InterestTransparentHeader header;
        header.interest = "5";
        header.initial = "400";
        InterestTransparentDocumentTypeRules(ctx(), document(c.credit, c.promissory, c.term, c.companyPercent),
                                             header);
        EXPECT_EQ(header.interest, c.interest);
        EXPECT_EQ(header.financingEnabled, c.financingEnabled);
        EXPECT_EQ(header.interestEnabled, c.interestEnabled);
        EXPECT_EQ(header.initial, c.initial);
    }

    // The term's own rule: "n" (in any case) makes the interest 0.00, anything else
    // leaves it.
    for (const auto& [term, interest] : QList<std::pair<QString, QString>>{{"30", "0.00"}, {"CF", "5"}, {"00", "5"}}) {
        InterestTransparentHeader header;
        header.interest = "5";
        InterestTransparentTermRules(ctx(), document(true, true, term, 0), header);
        EXPECT_EQ(header.interest, interest) << term.toStdString();
    }
}

// A cash-only customer is refused on a credit document whether the customer or the
// document type comes first; a credit customer passes.
TEST_P(InterestTransparentHeaderRules, ACashOnlyCustomerIsRefusedOnACreditDocument)
{
    const QString text = "STOP!!! No puede usar este cliente en una factura a crédito!!!";
    for (const auto& [customer, credit, refused] :
         QList<std::tuple<QString, bool, bool>>{{"3", true, true}, {"2", true, false}, {"3", false, false}}) {
        SCOPED_TRACE(customer.toStdString() + (credit ? " credit" : " cash"));
        SaleDocument doc = document(credit, true, "", 0);
        doc.clt_codigo = customer;
        InterestTransparentHeader header;
        for (int order = 0; order < 2; ++order) {
            try {
                if (order == 0)
                    InterestTransparentCustomerChecks(ctx(), doc);
                else
                    InterestTransparentDocumentTypeRules(ctx(), doc, header);
                EXPECT_FALSE(refused) << order;
            } catch (const Refusal& refusal) {
                EXPECT_TRUE(refused) << order;
                EXPECT_EQ(refusal.text(), text);
                EXPECT_EQ(refusal.focus(), "editclt_codigo");
            }
        }
    }
}

// An advance applied for another customer is refused naming the customer it belongs
// to (H) and the one typed (T).
TEST_P(InterestTransparentHeaderRules, AnAdvanceOfAnotherCustomerNamesBothCodes)
{
    SaleDocument doc = document(true, true, "", 0);
    doc.lastCustomerCode = "2";
    doc.clt_codigo = "4";
    doc.advances << AppliedAdvance{"01", "AN", 7, Money::fromWhole(100), Money::fromWhole(100)};
    try {
        InterestTransparentCustomerChecks(ctx(), doc);
        ADD_FAILURE() << "accepted";
    } catch (const Refusal& refusal) {
        EXPECT_EQ(refusal.text(), "STOP!!! El anticipo aplicado es diferente de este cliente. Antes de continuar, "
                                  "debe borrar el anticipo seleccionado: H(2) T(4)");
    }
    doc.clt_codigo = "2";
    EXPECT_NO_THROW(InterestTransparentCustomerChecks(ctx(), doc));
}

// "Anticipo" is offered for an active credit balance of an invoice-class document of
// the customer at the location: the document type is read at the row's own company,
// a debit invoice's balance is no advance, and the codes are compared trimmed and
// without regard to case.
TEST_P(InterestTransparentHeaderRules, AdvancesAreFoundByTheirDocumentTypeAndTheCustomerInAnyCase)
{
    db().execute("INSERT INTO clientes (cia_codigo, clt_codigo, clt_nombres, clt_estado, clt_indicador_contado) "
                 "VALUES (?, ?, ?, ?, ?)",
                 {"01", "ab", "CLIENTE AB", "A", "N"});
    // Another company whose "ZZ" is an advance type: the same code at company 01 is a
    // debit invoice.
    db().execute("INSERT INTO tipos_documentos (cia_codigo, tdo_codigo, tdo_descripcion, tdo_tipo, "
                 "tdo_debito_credito) VALUES (?, ?, ?, ?, ?)",
                 {"02", "ZZ", "ANTICIPO OTRA COMPANIA", "FT", "C"});
    db().execute("INSERT INTO tipos_documentos (cia_codigo, tdo_codigo, tdo_descripcion, tdo_tipo, "
                 "tdo_debito_credito) VALUES (?, ?, ?, ?, ?)",
                 {"01", "ZZ", "FACTURA", "FT", "D"});
    const auto receivable = [&](const QString& type, int number, const QString& customer) {
        db().execute("INSERT INTO transacciones_cxc (cia_codigo, loc_codigo, tdo_codigo, cxc_codigo, cxc_item, "
                     "clt_codigo, cxc_balance, cxc_estado) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                     {"01", "01", type, number, 1, customer, 250, "A"});
    };
    receivable("ZZ", 1, "ab");
    InterestTransparentHeader header;
    SaleDocument doc = document(true, true, "", 0);
    doc.clt_codigo = " ab ";
    InterestTransparentCustomerRules(ctx(), doc, header);
    EXPECT_FALSE(doc.customerHasAdvances) << "a debit invoice's balance";

    // The advance as its receivable row writes the customer's code.
    int number = 2;
    for (const char* stored : {"ab", "AB ", " Ab"}) {
        SCOPED_TRACE(stored);
        db().execute("DELETE FROM transacciones_cxc WHERE tdo_codigo = ?", {"AN"});
        receivable("AN", number++, stored);
        doc.customerHasAdvances = false;
        InterestTransparentCustomerRules(ctx(), doc, header);
        EXPECT_TRUE(doc.customerHasAdvances);
        EXPECT_EQ(HasAdvancesToApply(ctx(), "ab"), QString(stored) == "ab")
            << "the standard screen compares the codes as they are";
    }
}

// The questions of "Desglose": each No stops with the cursor on its box; Yes to no
// instalments makes them 1; the advances are compared with the initial.
TEST_P(InterestTransparentHeaderRules, TheFinancingQuestions)
{
    struct Case {
        const char* name;
        const char* interest;
        const char* initial;
        const char* instalments;
        int advance;
        std::vector<bool> answers;
        bool opens;
        const char* focus;
        int questions;
    };
    const Case cases[] = {
        {"everything typed, advance equal to the initial", "5", "400", "10", 400, {}, true, "", 0},
        {"no interest, No", "0", "400", "10", 400, {false}, false, "editInteres", 1},
        {"no initial, No", "5", "", "10", 0, {false}, false, "editMontoInicial", 1},
        {"no instalments, No", "5", "400", "0", 400, {false}, false, "editcuotas", 1},
        {"nothing typed, Yes to all", "", "", "", 0, {true, true, true}, true, "", 3},
        {"advance other than the initial, No", "5", "400", "10", 0, {false}, false, "", 1},
        {"advance other than the initial, Yes", "5", "400", "10", 100, {true}, true, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        for (bool yes : c.answers)
            prompt.queueAnswer(yes);
        SaleDocument doc;
        if (c.advance > 0)
            doc.advances << AppliedAdvance{"01", "AN", 1, Money::fromWhole(c.advance), Money::fromWhole(c.advance)};
        InterestTransparentHeader header;
        header.interest = c.interest;
        header.initial = c.initial;
        header.instalments = c.instalments;
        QString focus = "before";
        EXPECT_EQ(ConfirmInterestTransparentFinancing(ctx(), doc, header, focus), c.opens);
        EXPECT_EQ(focus, c.focus);
        EXPECT_EQ(prompt.questions.size(), c.questions);
        if (QString(c.instalments).isEmpty() && c.opens) {
            EXPECT_EQ(header.instalments, "1");
        }
    }
}

QUORBIT_ON_ALL_ENGINES(InterestTransparentHeaderRules);

}  // namespace
