/*
 * Renders the transport-vehicle variants of the letter invoice and the roll receipt from database
 * rows and inspects the items of the resulting ReportDocument. The fixture inserts two invoices,
 * and vehicle() supplies the plate and the description as captions. Those captions must be applied
 * to a layout before it is rendered. The tests then look items up by name to check their text,
 * their absence or their position, and compare the roll receipt with the standard style.
 */
#include "output/InvoicePrintSettings.h"
#include "output/LetterInvoiceLayouts.h"
#include "output/RollReceipt.h"

#include "schema/BaseSchema.h"
#include "session/Session.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace quorbit::test {
namespace {

// The transport-vehicle screen's ppReport1 and roll receipt on the sample company: a
// cash invoice FC 7 with a walk-in row that requires a delivery note, and FC 8 that
// does not. The company's RNC differs from the location's.
class TransportVehicleLayoutsTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The inserted rows carry the same company and location codes, "01" and "01", as this
        // session.
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        prompt.watch(db());
        // Two different numbers, so that a heading showing the location's RNC instead of the
        // company's is noticed.
        db().execute("UPDATE companias SET cia_rnc = ? WHERE cia_codigo = ?", {"101000001", "01"});
        db().execute("UPDATE localidades SET loc_rnc = ? WHERE cia_codigo = ? AND loc_codigo = ?",
                     {"202000002", "01", "01"});
        invoice(7, "S");
        invoice(8, "N");
        // Only invoice 7 gets a row for a walk-in customer; invoice 8 has just its customer code.
        db().insert(BaseTable("facturas_clientes_contado"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"}, {"fac_codigo", 7},
                        {"clt_nombres", "ANA DE PASO"}, {"clt_cedula", "40200000001"},
                        {"clt_direccion", "AV. INDEPENDENCIA 5"}, {"clt_telefono", "809-222-3333"}});
    }
    // Inserts a header and one line whose amounts agree: 10 × 100.00 = 1000.00, plus 180.00 tax,
    // gives 1180.00. The delivery flag, "S" or "N", is what decides whether the delivery-note
    // warning prints.
    void invoice(int number, const char* delivery)
    {
        db().insert(BaseTable("facturas"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"}, {"fac_codigo", number},
                        {"clt_codigo", "2"}, {"ven_codigo", "01"}, {"cpa_codigo", "00"},
                        {"fac_fecha", QDateTime(QDate(2024, 1, 20), QTime(0, 0))}, {"ncf_codigo", "B02"},
                        {"fac_ncf", "B0200000001"}, {"fac_bruto", "1000.00"}, {"fac_subtotal", "1000.00"},
                        {"fac_descuento", "0.00"}, {"fac_impuesto", "180.00"}, {"fac_neto", "1180.00"},
                        {"fac_estado", "A"}, {"fac_ind_impresa", "N"}, {"fac_delivery", delivery},
                        {"mtr_codigo", "01"}});
        db().insert(BaseTable("facturas_detalle"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"}, {"fac_codigo", number},
                        {"dfa_item", 1}, {"art_codigo", "0001"}, {"tpi_codigo", "01"}, {"alm_codigo", "01"},
                        {"unm_codigo", "UND"}, {"dfa_cantidad", "10"}, {"dfa_precio", 100.0},
                        {"dfa_neto", "1180.00"}});
    }
    // Returns "<absent>" for an item that was not rendered, so that it can be told from one
    // rendered with empty text. Invoice 8 relies on this: its plate is expected to be there and
    // empty, its warning not to be there.
    static QString textOf(const ReportDocument& doc, const QString& name)
    {
        const ReportItem* item = doc.find(name, 0);
        return item ? item->text : QStringLiteral("<absent>");
    }
    // The vehicle as the screen's boxes hand it to the layouts.
    static InvoicePrintSettings vehicle(const QString& code, const QString& description)
    {
        // Fills the captions of both layouts at once: lblplaca and memmedio are read by the letter
        // test, lblplacapv and lblmediopv by the roll receipt test. One settings object therefore
        // serves either.
        InvoicePrintSettings settings;
        for (const char* name : {"lblplaca", "lblplacapv"})
            settings.captions[name] = code;
        for (const char* name : {"memmedio", "lblmediopv"})
            settings.captions[name] = description;
        return settings;
    }
    // Applies the settings to the shared layouts member and then renders the invoice loaded from
    // the database. The order matters, because the captions belong to the layout and not to the
    // loaded invoice.
    ReportDocument letter(int number, const InvoicePrintSettings& settings)
    {
        LetterScreenValues v;
        v.customerName = "CLIENTE DE EJEMPLO";
        layouts.apply({settings.captions, settings.visible, settings.fontStyle, {}, 11});
        return layouts.render(LetterLayout::Report1,
                              LoadLetterInvoice(ctx(), LetterLayout::Report1, "FC", number, v));
    }
    SessionContext ctx() { return {db(), s, prompt}; }

    Session s;
    // Kept for the whole test, so the letters rendered in one test use the same layout object;
    // each call to letter() applies its own captions first.
    LetterInvoiceLayouts layouts{LetterStyle::TransportVehicle};
};

// ppReport1: the plate and the vehicle where the contact would stand, the delivery
// note's warning as the invoice asks, and the company's RNC in the heading.
TEST_P(TransportVehicleLayoutsTest, Report1PrintsTheVehicleAndTheCompanysRnc)
{
    struct Case {
        int number;
        const char* plate;
        const char* description;
        bool conduce;
    };
    // The second case follows the first on the same layouts object, so it also shows that the
    // plate and description of invoice 7 do not linger when both are empty.
    for (const Case& c : {Case{7, "01", "VOLTEO MACK 14 M3", true}, Case{8, "", "", false}}) {
        SCOPED_TRACE(c.number);
        const ReportDocument doc = letter(c.number, vehicle(c.plate, c.description));
        EXPECT_EQ(textOf(doc, "lblPlacaCap"), "Placa:");
        EXPECT_EQ(textOf(doc, "lblplaca"), c.plate);
        EXPECT_EQ(textOf(doc, "memmedio"), c.description);
        EXPECT_EQ(textOf(doc, "lblconduce"), c.conduce ? "ESTA FACTURA REQUIERE CONDUCE" : "<absent>");
        EXPECT_EQ(textOf(doc, "dbtcia_rnc"), "101000001");
        // The contact's items must be gone altogether, not just blank, since the plate and the
        // vehicle take their place.
        EXPECT_EQ(doc.find("lblcontacto", 0), nullptr);
        EXPECT_EQ(doc.find("lblclt_contacto", 0), nullptr);
    }
    // Without headings the location block and the plate's caption go.
    db().execute("UPDATE tipos_documentos SET tdo_ind_encabezados = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                 {"N", "01", "FC"});
    // Rendered after the update, so the changed heading flag has to be picked up by this call.
    const ReportDocument bare = letter(7, vehicle("01", "VOLTEO"));
    EXPECT_EQ(bare.find("lblPlacaCap", 0), nullptr);
    EXPECT_EQ(bare.find("dbtcia_rnc", 0), nullptr);
}

// The roll receipt: 88.9 mm wide, the plate and the vehicle under the customer,
// what followed moved down rather than overprinted.
TEST_P(TransportVehicleLayoutsTest, RollReceiptIs88MillimetresWithThePlate)
{
    RollReceipt receipt(RollReceiptStyle::TransportVehicle);
    EXPECT_DOUBLE_EQ(receipt.layout().page.sizeMm.width(), 88.9);
    // Changes the receipt's own layout in place, so it has to come before render().
    ApplyPrintSettings(receipt.layout(), vehicle("01", "VOLTEO MACK 14 M3"));
    const ReportDocument doc = receipt.render(ctx(), LoadRollReceiptInvoice(ctx(), "FC", 7, false));
    EXPECT_EQ(textOf(doc, "lblPlaca"), "Placa:");
    EXPECT_EQ(textOf(doc, "lblplacapv"), "01");
    EXPECT_EQ(textOf(doc, "lblmediopv"), "VOLTEO MACK 14 M3");
    const ReportItem* plate = doc.find("lblPlaca", 0);
    const ReportItem* seller = doc.find("lblVendedor", 0);
    // Both items are dereferenced below, so the test stops here if either is missing.
    ASSERT_TRUE(plate && seller);
    // The plate's lower edge may not pass the seller's upper edge, with 0.01 mm allowed for
    // rounding. An overlap would mean that the rows below were not moved down.
    EXPECT_LT(plate->rectMm.bottom(), seller->rectMm.top() + 0.01);

    // The invoice screen's style is the control: narrower paper and no plate label for the same
    // invoice, so the vehicle rows belong to the transport style alone.
    RollReceipt standard(RollReceiptStyle::InvoiceScreen);
    EXPECT_LT(standard.layout().page.sizeMm.width(), 88.9);
    EXPECT_EQ(standard.render(ctx(), LoadRollReceiptInvoice(ctx(), "FC", 7, false)).find("lblPlaca", 0), nullptr);
}

QUORBIT_ON_ALL_ENGINES(TransportVehicleLayoutsTest);

}  // namespace
}  // namespace quorbit::test
