/*
 * Checks how a customer's advances are applied to a counter sale, on rows that SetUp writes to the
 * test database. Two paths fill the same grid, sale.advances: the proposal, which takes posted
 * advances up to the net total, and the cells typed by hand, which are checked one at a time and
 * may be refused. The save then reads the grid through a last cap. The tests change the shared
 * sale in place, so they empty or replace the grid before each proposal: one that already holds
 * rows is left as it is.
 */
#include "pos/PosAdvances.h"
#include "PosFixture.h"

using namespace quorbit;

namespace {

// Amounts are written as decimal text, so 300.01 reaches Money without a double in between.
Money Amount(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// The advance type AN (invoice class, credit side) and the invoice type FC (debit
// side). Customer 00000007 holds the posted advances AN-1 (300.00, the older) and
// AN-2 (400.00), the pending AN-3, the spent AN-4 and an unpaid invoice FC-9;
// customer 00000008 holds AN-5.
class PosAdvances : public test::PosTest {
protected:
    void SetUp() override
    {
        PosTest::SetUp();
        // AN and FC share the class FT and differ in the debit or credit side, so the class alone
        // does not tell an advance from an invoice.
        const QStringList type{"cia_codigo", "tdo_codigo", "tdo_descripcion", "tdo_tipo", "tdo_debito_credito"};
        insert("tipos_documentos", type, {"01", "AN", "ANTICIPO", "FT", "C"});
        insert("tipos_documentos", type, {"01", "FC", "FACTURA", "FT", "D"});
        document("AN", 1, "00000007", "A", "300", QDate(2026, 5, 1));
        document("AN", 2, "00000007", "A", "400", QDate(2026, 5, 20));
        // AN-3 and AN-4 are dated between AN-1 and AN-2. A proposal that overlooked the pending
        // state or the zero balance would reach them before AN-2 and change the expected rows.
        document("AN", 3, "00000007", "P", "150", QDate(2026, 5, 2));
        document("AN", 4, "00000007", "A", "0", QDate(2026, 5, 3));
        // FC-9 and AN-5 are older than AN-1, so a proposal that ignored the document type or the
        // customer would take one of them first.
        document("FC", 9, "00000007", "A", "900", QDate(2026, 4, 1));
        document("AN", 5, "00000008", "A", "250", QDate(2026, 4, 1));
        sale.header.customerCode = "00000007";
        sale.totals.total = Amount("500");
    }

    // Writes one receivable of company 01 and location 001, with item 1. No currency is stored, so
    // the test on currencies sets mon_codigo itself.
    void document(const QString& type, int number, const QString& customer, const QString& state,
                  const char* balance, QDate date)
    {
        insert("transacciones_cxc",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "cxc_codigo", "cxc_item", "clt_codigo", "cxc_estado",
                "cxc_balance", "cxc_fecha"},
               {"01", "001", type, number, 1, customer, state, Amount(balance).toVariant(), date});
    }

    // Reduces the grid to pairs such as AN-1 and 300.00, in grid order, so a comparison also
    // checks which advance comes first. The maximum is left out and checked on its own.
    QList<std::pair<QString, Money>> applied() const
    {
        QList<std::pair<QString, Money>> rows;
        for (const AppliedAdvance& a : sale.advances)
            rows << std::pair{a.tdo_codigo + "-" + QString::number(a.cxc_codigo), a.amount};
        return rows;
    }
};

TEST_P(PosAdvances, TheProposalAppliesTheCustomersAdvancesUpToTheNetTotal)
{
    struct Case {
        const char* name;
        const char* net;
        QList<std::pair<QString, Money>> rows;
        // The expected result of the proposal: true when it put rows in the grid, false when there
        // was nothing to apply.
        bool shown;
    };
    const Case cases[] = {
        {"500.00 against 300.00 and 400.00", "500", {{"AN-1", Amount("300")}, {"AN-2", Amount("200")}}, true},
        {"200.00: the older advance covers it", "200", {{"AN-1", Amount("200")}}, true},
        {"1,000.00: both whole", "1000", {{"AN-1", Amount("300")}, {"AN-2", Amount("400")}}, true},
        {"a sale of 0: nothing", "0", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the rows of the case before would stay and the proposal would do nothing.
        sale.advances.clear();
        sale.totals.total = Amount(c.net);
        EXPECT_EQ(ProposeCustomerAdvances(ctx(), sale), c.shown);
        EXPECT_EQ(applied(), c.rows);
        Money total;
        for (const auto& row : c.rows)
            total += row.second;
        EXPECT_EQ(PosAdvancesTotal(sale), total);
    }

    // No document may apply more than its balance nor more than the sale.
    sale.advances.clear();
    // With 350.00 the second row applies only the 50.00 left, yet its maximum is 350.00: the lower
    // of its balance of 400.00 and the whole sale, not what the first row leaves.
    sale.totals.total = Amount("350");
    ProposeCustomerAdvances(ctx(), sale);
    ASSERT_EQ(sale.advances.size(), 2);
    EXPECT_EQ(sale.advances[0].maximum, Amount("300"));
    EXPECT_EQ(sale.advances[1].maximum, Amount("350"));

    // A grid already filled is not proposed again.
    sale.advances = {AppliedAdvance{"001", "AN", 2, Amount("50"), Amount("400")}};
    // The fourth value, 50.00, is the amount applied. It must survive, though both the balance and
    // the sale would allow more.
    EXPECT_FALSE(ProposeCustomerAdvances(ctx(), sale));
    EXPECT_EQ(applied(), (QList<std::pair<QString, Money>>{{"AN-2", Amount("50")}}));
}

TEST_P(PosAdvances, TypedAdvancesAreCheckedAndCappedAtTheNetTotal)
{
    // 300.00 and 400.00 typed against a sale of 500.00.
    LeavePosAdvanceCell(ctx(), sale, 0, PosAdvType, "an");
    LeavePosAdvanceCell(ctx(), sale, 0, PosAdvNumber, "1");
    // Enter returns the index of the row to go to. The new row already carries the type of the one
    // above, so only its number has to be typed.
    EXPECT_EQ(EnterOnPosAdvanceRow(sale, 0), 1);
    EXPECT_EQ(sale.advances[1].tdo_codigo, "AN");
    LeavePosAdvanceCell(ctx(), sale, 1, PosAdvNumber, "2");
    EXPECT_EQ(applied(), (QList<std::pair<QString, Money>>{{"AN-1", Amount("300")}, {"AN-2", Amount("200")}}));
    EXPECT_EQ(PosAdvancesTotal(sale), Amount("500"));

    // The whole balance typed is lowered to what the sale leaves.
    LeavePosAdvanceCell(ctx(), sale, 1, PosAdvAmount, "400.00");
    EXPECT_EQ(sale.advances[1].amount, Amount("200"));
    LeavePosAdvanceCell(ctx(), sale, 1, PosAdvAmount, "150");
    EXPECT_EQ(PosAdvancesTotal(sale), Amount("450"));

    // The save caps them at a net total lowered since.
    sale.totals.total = Amount("400");
    // The cap runs in grid order: the first row keeps its 300.00, and the second goes from 150.00
    // to the 100.00 left of 400.00.
    const QList<AppliedAdvance> saved = PosAdvancesForSave(sale);
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[0].amount, Amount("300"));
    EXPECT_EQ(saved[1].amount, Amount("100"));
}

// Each case types one value over a row that holds AN-1 in full. The refusal must name its reason
// and its column, and the row must keep its type and amount.
TEST_P(PosAdvances, RefusedCells)
{
    struct Case {
        const char* name;
        PosAdvanceColumn column;
        QString typed;
        QString refusal;
        PosAdvanceColumn focus;
    };
    // 300.01 is a cent above the balance but well under the sale of 500.00, so the balance is what
    // refuses it. An amount that only exceeds what the sale leaves is lowered instead.
    const Case cases[] = {
        {"an invoice type", PosAdvType, "FC", "Este tipo de documento no es de tipo anticipo.", PosAdvType},
        {"another customer's advance", PosAdvNumber, "5",
         "Este documento no pertenece al cliente seleccionado en la factura.", PosAdvNumber},
        {"a pending advance", PosAdvNumber, "3", "Este documento no esta actualizado.", PosAdvNumber},
        {"an advance without balance", PosAdvNumber, "4", "Este documento no tiene balance pendiente por aplicar.",
         PosAdvNumber},
        {"a number that does not exist", PosAdvNumber, "77", "Este documento no existe.", PosAdvNumber},
        {"above the document's balance", PosAdvAmount, "300.01",
         "Este monto no puede ser mayor que el balance pendiente del documento.", PosAdvAmount},
        {"no amount", PosAdvAmount, "0", "Monto no valido.", PosAdvAmount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sale.advances = {AppliedAdvance{"001", "AN", 1, Amount("300"), Amount("300")}};
        const QList<AppliedAdvance> before = sale.advances;
        QString focus;
        try {
            LeavePosAdvanceCell(ctx(), sale, 0, c.column, c.typed);
        } catch (const Refusal& refusal) {
            EXPECT_EQ(refusal.text(), c.refusal);
            focus = refusal.focus();
        }
        // The refusal carries its focus as text, which is turned back into a grid column here.
        EXPECT_EQ(PosAdvanceColumnOfFocus(focus), c.focus);
        EXPECT_EQ(sale.advances.size(), before.size());
        EXPECT_EQ(sale.advances[0].amount, Amount("300"));
        EXPECT_EQ(sale.advances[0].tdo_codigo, "AN");
    }

    // A number without a type.
    sale.advances = {AppliedAdvance{}};
    EXPECT_EQ(refusalOf([&] { LeavePosAdvanceCell(ctx(), sale, 0, PosAdvNumber, "1"); }), "Debe especificar un tipo.");
    EXPECT_EQ(refusalOf([&] { EnterOnPosAdvanceRow(sale, 0); }), "Debe tipo de documento.");
}

// The proposal applies what each advance holds now, as the save checks it: a
// pending counter sale of the customer takes 250.00 of AN-1 and a pending note takes
// 100.00 of AN-2; an advance that holds nothing is not proposed, and the sale on
// screen, saved before with 250.00 of AN-1, leaves its own rows out.
TEST_P(PosAdvances, TheProposalAppliesWhatEachAdvanceHoldsNow)
{
    insert("tipos_documentos", {"cia_codigo", "tdo_codigo", "tdo_descripcion", "tdo_tipo", "tdo_debito_credito"},
           {"01", "NC", "NOTA", "NC", "C"});
    insert("facturas", {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "clt_codigo", "fac_estado"},
           {"01", "001", "PV", 40, "00000007", "P"});
    // 250.00 of the 300.00 of AN-1 are held by the pending sale PV-40, which leaves 50.00.
    insert("anticipo_aplicado",
           {"cia_codigo", "loc_codigo", "tdo_codigo", "cxc_codigo", "tdo_codigo_referencia", "cxc_codigo_referencia",
            "ana_estado", "clt_codigo", "ana_monto"},
           {"01", "001", "AN", 1, "PV", 40, "P", "00000007", Amount("250").toVariant()});
    insert("transacciones_cxc",
           {"cia_codigo", "loc_codigo", "tdo_codigo", "cxc_codigo", "cxc_item", "clt_codigo", "cxc_estado", "cxc_balance"},
           {"01", "001", "NC", 41, 1, "00000007", "P", 0});
    // The note's detail row refers to AN-2 and holds 100.00 of its 400.00, which leaves 300.00.
    insert("transacciones_cxc_detalle",
           {"cia_codigo", "loc_codigo", "tdo_codigo", "cxc_codigo", "dcc_item", "tdo_codigo_referencia",
            "cxc_codigo_referencia", "dcc_monto", "dcc_descuento", "dcc_estado"},
           {"01", "001", "NC", 41, 1, "AN", 2, Amount("100").toVariant(), 0, "P"});

    sale.advances.clear();
    // 1,000.00 is more than all the advances together, so the amounts proposed show what each one
    // holds and not the cap of the sale.
    sale.totals.total = Amount("1000");
    EXPECT_TRUE(ProposeCustomerAdvances(ctx(), sale));
    EXPECT_EQ(applied(), (QList<std::pair<QString, Money>>{{"AN-1", Amount("50")}, {"AN-2", Amount("300")}}));

    sale.advances.clear();
    // Type and number make the sale on screen the stored PV-40, so its own 250.00 no longer counts
    // against AN-1. The note still holds its 100.00 of AN-2.
    sale.storedType = "PV";
    sale.header.saleNumber = "40";
    EXPECT_TRUE(ProposeCustomerAdvances(ctx(), sale));
    EXPECT_EQ(applied(), (QList<std::pair<QString, Money>>{{"AN-1", Amount("300")}, {"AN-2", Amount("300")}}));

    sale.advances.clear();
    // The sale is a new one again, so the hold of PV-40 counts. Raised to 300.00 it uses up AN-1,
    // which is dropped and not proposed with an amount of zero.
    sale.storedType.clear();
    sale.header.saleNumber.clear();
    db().execute("UPDATE anticipo_aplicado SET ana_monto = ?", {Amount("300").toVariant()});
    EXPECT_TRUE(ProposeCustomerAdvances(ctx(), sale));
    EXPECT_EQ(applied(), (QList<std::pair<QString, Money>>{{"AN-2", Amount("300")}}));
}

// A counter sale is in the company's currency: an advance in dollars is passed over
// by the proposal without a message, and typed in the grid it is refused.
TEST_P(PosAdvances, AnAdvanceOfAnotherCurrencyIsNeitherProposedNorTaken)
{
    session.CompanyCurrency = "DOP";
    db().execute("UPDATE transacciones_cxc SET mon_codigo = ? WHERE tdo_codigo = ? AND cxc_codigo = ?",
                 {"USD", "AN", 1});
    db().execute("UPDATE transacciones_cxc SET mon_codigo = ? WHERE tdo_codigo = ? AND cxc_codigo = ?",
                 {"DOP", "AN", 2});
    sale.advances.clear();
    // AN-2 gets its whole 400.00: the older AN-1, in dollars, takes no part of the 500.00.
    sale.totals.total = Amount("500");
    EXPECT_TRUE(ProposeCustomerAdvances(ctx(), sale));
    EXPECT_EQ(applied(), (QList<std::pair<QString, Money>>{{"AN-2", Amount("400")}}));
    EXPECT_TRUE(prompt.shown.isEmpty());

    sale.advances = {AppliedAdvance{"001", "AN", 0, Money(), Money()}};
    EXPECT_EQ(refusalOf([&] { LeavePosAdvanceCell(ctx(), sale, 0, PosAdvNumber, "1"); }),
              "STOP!!! El anticipo AN-1 es en USD y la factura en DOP.");
    // The refused number is not kept in the row, which can then take AN-2. The empty text on the
    // next line means that nothing was refused.
    EXPECT_EQ(sale.advances[0].cxc_codigo, 0);
    EXPECT_EQ(refusalOf([&] { LeavePosAdvanceCell(ctx(), sale, 0, PosAdvNumber, "2"); }), "");
    EXPECT_EQ(sale.advances[0].amount, Amount("400"));
}

// TEST_P only defines the tests; they run once they are instantiated, here for the database
// engines.
QUORBIT_ON_ALL_ENGINES(PosAdvances);

}  // namespace
