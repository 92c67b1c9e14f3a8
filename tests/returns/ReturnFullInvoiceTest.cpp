/*
 * Returns a whole invoice with six-decimal prices and checks that the credit equals the invoice to
 * the cent. The invoice rows are written to the database, read back with FindReferenceInvoice,
 * turned into return lines, recomputed and saved, and then the saved header and lines are
 * compared. save() takes no arguments and works from the fixture, so doc and state must be filled
 * before it.
 */
#include "returns/ReturnInvoice.h"
#include "returns/ReturnSaveFixture.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

class ReturnFullInvoice : public quorbit::test::ReturnSaveTest {};

// An invoice whose unit prices carry six decimals, returned whole: 1,000 units at
// 33.333333 + 18 % (39,333.33) and 700 exempt units at 1.428571 (1,000.00). The
// return reads the invoice's prices with ITBIS back from the database, so on every
// engine it credits 40,333.33, the invoice's own total, line by line, and keeps the
// prices it was computed with.
TEST_P(ReturnFullInvoice, CreditsTheInvoicesTotalToTheCent)
{
    insert("articulos", {"cia_codigo", "tpi_codigo", "art_codigo", "art_descripcion", "unm_codigo"},
           {"01", "01", "A2", "ARTICULO EXENTO", "UND"});
    db().execute("DELETE FROM facturas_detalle");
    db().execute("UPDATE facturas SET fac_neto = ?, fac_impuesto = ?",
                 {Money::parse("40333.33").toVariant(), Money::parse("6000").toVariant()});
    const QStringList columns{"cia_codigo",   "loc_codigo", "tdo_codigo",           "fac_codigo",
                              "dfa_item",     "alm_codigo", "tpi_codigo",           "art_codigo",
                              "unm_codigo",   "dfa_cantidad", "dfa_cantidad_devuelta", "dfa_precio",
                              "dfa_precio_itbis", "dfa_porciento_itbis", "dfa_impuesto", "dfa_neto"};
    // 1000 x 33.333333 rounds to 33,333.33, and 6,000.00 of tax makes it 39,333.33. A price cut to
    // 33.33 would give 39,329.40, which is 3.93 short.
    insert("facturas_detalle", columns,
           {"01", "001", "FT", 100, 1, "01", "01", "A1", "UND", 1000, 0, 33.333333, 39.333333, 18,
            Money::parse("6000").toVariant(), Money::parse("39333.33").toVariant()});
    // 700 x 1.428571 is 999.9997, which rounds to 1,000.00.
    insert("facturas_detalle", columns,
           {"01", "001", "FT", 100, 2, "01", "01", "A2", "UND", 700, 0, 1.428571, 1.428571, 0, 0,
            Money::parse("1000").toVariant()});

    const std::optional<ReferenceInvoice> invoice = FindReferenceInvoice(ctx(), "FT", 100);
    ASSERT_TRUE(invoice);
    doc.lines.clear();
    for (const InvoiceLineForReturn& line : invoice->lines)
        doc.lines << ReturnLineFromInvoiceLine(line, {18});
    recompute(doc);
    // Both amounts equal the fac_neto stored above, since the return credits the whole invoice.
    state.InvoiceBalance = Money::parse("40333.33");
    state.InvoiceNetTotal = Money::parse("40333.33");

    const ReturnSaveResult r = save();
    const std::optional<Row> h = header("DV01", r.number);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->money("dev_neto"), Money::parse("40333.33"));
    EXPECT_EQ(h->money("dev_impuesto"), Money::parse("6000"));
    const QList<Row> saved = lines("DV01", r.number);
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[0].money("dde_neto"), Money::parse("39333.33"));
    EXPECT_EQ(saved[1].money("dde_neto"), Money::parse("1000"));
    // The tolerance rejects a price saved with two decimals: 33.33 would be 0.003333 off.
    EXPECT_NEAR(saved[0].number("dde_precio"), 33.333333, 1e-6);
    EXPECT_NEAR(saved[1].number("dde_precio"), 1.428571, 1e-9);
}

QUORBIT_ON_ALL_ENGINES(ReturnFullInvoice);

}  // namespace
