#include "returns/ReturnSaveFixture.h"

using namespace quorbit;

namespace {

class ReturnJournal : public quorbit::test::ReturnSaveTest {
protected:
    struct Expected {
        int item;
        const char* account;
        const char* debit;
        const char* credit;
    };

    void expectJournal(const QString& type, qint64 number, const QList<Expected>& expected)
    {
        const QList<Row> rows = db().rows("SELECT * FROM facturas_detalle_contable WHERE tdo_codigo = ? AND "
                                          "fac_codigo = ? ORDER BY tdc_item",
                                          {type, number});
        ASSERT_EQ(rows.size(), expected.size());
        Money debits, credits;
        for (int i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            const Row& r = rows[i];
            EXPECT_EQ(r.integer("tdc_item"), expected[i].item);
            EXPECT_EQ(r.text("cat_codigo"), expected[i].account);
            EXPECT_EQ(r.money("tdc_debito"), Money::parse(expected[i].debit));
            EXPECT_EQ(r.money("tdc_credito"), Money::parse(expected[i].credit));
            EXPECT_EQ(r.date("tdc_fecha"), QDate(2026, 12, 10));
            EXPECT_EQ(r.text("tdc_referencia"), type + "-" + QString::number(number));
            EXPECT_EQ(r.text("tdc_estado"), "P");
            EXPECT_EQ(r.text("cco_codigo"), "");
            debits += r.money("tdc_debito");
            credits += r.money("tdc_credito");
        }
        EXPECT_EQ(debits, credits);
    }
};

// Return DV01-15 of two units at 500.00: with a discount of 10 % (unit cost 300.00) it
// carries all seven lines, without one (unit cost 291.00) six; either way its sides are
// 1,762.00. Cash is credited by what the drawer pays out, the customer's account by the
// invoice's advance of 300.00 its refund receipt gives back. Saved again without the
// discount, its items close up from 1 and the seventh goes.
TEST_P(ReturnJournal, TheLinesOfACashReturn)
{
    doc.lines[0].discountPercent = 10;
    doc.lines[0].priceOrDiscountTyped = true;  // by an administrator
    doc.lines[0].unitCost = 300;
    recompute(doc);
    const ReturnSaveResult r = save();
    ASSERT_EQ(r.number, 15);
    expectJournal("DV01", 15,
                  {{1, "1101-CAJA", "0", "762.00"},
                   {2, "1102-C1", "0", "300.00"},
                   {3, "5101-COSTO-CONT", "0", "600.00"},
                   {4, "4102-DESC", "0", "100.00"},
                   {5, "2101-ITBIS", "162.00", "0"},
                   {6, "4101-DEV", "1000.00", "0"},
                   {7, "1103-INV", "600.00", "0"}});
    EXPECT_EQ(r.journal.size(), 7);
    EXPECT_EQ(r.journal[4].debit, Money::parse("162"));

    doc.dev_codigo = 15;
    doc.ncf_codigo = r.ncf;
    doc.lines[0].discountPercent = 0;
    doc.lines[0].unitCost = 291;
    recompute(doc);
    save();
    expectJournal("DV01", 15,
                  {{1, "1101-CAJA", "0", "880.00"},
                   {2, "1102-C1", "0", "300.00"},
                   {3, "5101-COSTO-CONT", "0", "582.00"},
                   {4, "2101-ITBIS", "180.00", "0"},
                   {5, "4101-DEV", "1000.00", "0"},
                   {6, "1103-INV", "582.00", "0"}});

    // Without the advance the drawer pays the whole net.
    db().execute("DELETE FROM facturas_desglose");
    db().execute("DELETE FROM transacciones_cxc");
    save();
    expectJournal("DV01", 15,
                  {{1, "1101-CAJA", "0", "1180.00"},
                   {2, "5101-COSTO-CONT", "0", "582.00"},
                   {3, "2101-ITBIS", "180.00", "0"},
                   {4, "4101-DEV", "1000.00", "0"},
                   {5, "1103-INV", "582.00", "0"}});
}

// A credit return gives back against the customer's account, or the customers'
// account when the customer has none, and undoes the credit sale's cost; without tax
// the tax line is left out.
TEST_P(ReturnJournal, ACreditReturnGoesAgainstTheCustomer)
{
    struct Case {
        const char* name;
        const char* customerAccount;
        const char* counterAccount;
    };
    const Case cases[] = {{"the customer's account", "1102-C1", "1102-C1"}, {"no account", "", "1102-CXC"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("UPDATE clientes SET cat_codigo = ?", {c.customerAccount});
        // An invoice line sold without ITBIS.
        db().execute("UPDATE facturas_detalle SET dfa_impuesto = ?, dfa_neto = ?", {0, 1500});
        doc = returnOf("DV02", 1);
        doc.lines[0].taxed = false;
        recompute(doc);
        state.bAfectaCXC = true;
        const ReturnSaveResult r = save();
        expectJournal("DV02", r.number,
                      {{1, c.counterAccount, "0", "500.00"},
                       {2, "5102-COSTO-CRED", "0", "291.00"},
                       {3, "4101-DEV", "500.00", "0"},
                       {4, "1103-INV", "291.00", "0"}});
    }
}

// A type without its own journal gets no lines; one whose return finds no accounting
// parameters cannot be saved at all.
TEST_P(ReturnJournal, NoLinesOrNoSave)
{
    db().execute("UPDATE tipos_documentos SET tdo_ediario_banco = ? WHERE tdo_codigo = ?", {"N", "DV01"});
    const ReturnSaveResult r = save();
    EXPECT_TRUE(r.journal.isEmpty());
    EXPECT_EQ(count("facturas_detalle_contable"), 0);

    db().execute("UPDATE tipos_documentos SET tdo_ediario_banco = ? WHERE tdo_codigo = ?", {"E", "DV01"});
    db().execute("DELETE FROM parametros_con");
    doc = returnOf("DV01", 1);
    EXPECT_EQ(refusal(), "No se puede generar el desglose contable.");
    EXPECT_EQ(count("devoluciones_ventas"), 1) << "only the first return";
    EXPECT_EQ(count("facturas_detalle_contable"), 0);
    EXPECT_EQ(counter("DV01"), 15);
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(ReturnJournal);
