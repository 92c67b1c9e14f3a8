/*
 * Renders invoices from rows in a test database and compares the text of named report items with
 * what should be printed. The first fixture seeds one financed credit invoice and two cash
 * invoices, and its render() passes one of them through LoadLetterInvoice into a layouts object
 * that stays alive for the whole test. The later tests use a ready-made fixture and set two styles
 * of one customer format against each other. Expected texts are tied to the seeded rows, so a
 * changed seed needs its expectations changed as well.
 */
#include "output/CustomerFormatLayouts.h"
#include "output/LetterInvoiceLayouts.h"
#include "output/PrintedEcfStamp.h"

#include "output/CustomerFormatFixture.h"
#include "schema/BaseSchema.h"
#include "session/Session.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace quorbit::test {
namespace {

// The e-CF state row stores this text with a space at each end, and the barcode item is compared
// with the bare text, so the comparison also covers the trimming.
const QString kStampUrl = QStringLiteral(
    "https://ecf.dgii.gov.do/testecf/ConsultaTimbre?RncEmisor=999000004&ENCF=E310000000009&CodigoSeguridad=Qw3rTy");

// The interest-transparent screen's ppReport1 on the sample company: a credit invoice
// FT 9 of customer 2 (nickname, contact, mobile, province) with two lines priced
// with interest, its plan of 12 instalments and its e-CF state row; a cash invoice
// FC 7 with a walk-in row and FC 8 without one.
class InterestTransparentLetterTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // render() hands over just a document type and a number besides the session context, so
        // company and location here must agree with the "01"/"01" key of the rows inserted below.
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        prompt.watch(db());
        // VEN1 is the code invoice() writes as usr_codigo_add; the report is expected to print the
        // name from this row in lblUsuario, not the code.
        insert("usuarios", {{"usr_codigo", "VEN1"}, {"usr_nombre", "PEDRO CREADOR"}});
        insert("provincias_pueblos", {{"cia_codigo", "01"}, {"pro_codigo", "01"}, {"pro_descripcion", "SANTIAGO"}});
        // The printed address joins clt_direccion, clt_descripcion and the province found through
        // pro_codigo: "CALLE 1, CASA AZUL, SANTIAGO".
        db().execute("UPDATE clientes SET clt_apodo = ?, clt_contacto = ?, clt_celular = ?, clt_telefono = ?, "
                     "clt_direccion = ?, clt_descripcion = ?, pro_codigo = ? WHERE cia_codigo = ? AND clt_codigo = ?",
                     {"PEPE", "JUAN CONTACTO", "829-111-2222", "809-555-1234", "CALLE 1", "CASA AZUL", "01", "01",
                      "2"});
        invoice("FT", 9, "30");
        // Two units at 1425 give the net 2850; with 700 from the second line that is 3550, the
        // subtotal invoice() stores and dbcImporte is expected to show.
        line("FT", 9, 1, "2", 1425.0, "2850.00");
        line("FT", 9, 2, "1", 700.0, "700.00");
        // The plan agrees with the invoice: 4189.00 net less 400.00 initial leaves 3789.00, which
        // is 12 instalments of 315.75.
        insert("facturas_desglose", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FT"},
                                     {"fac_codigo", 9}, {"fac_inicial", "400.00"}, {"fac_anticipo", "0.00"},
                                     {"fac_cuotas", 12}, {"fac_monto_cuotas", "315.75"}, {"fac_restante", "3789.00"},
                                     {"fac_completivo_inicial", "0.00"}, {"fac_inicial_no_pagado", "0.00"}});
        insert("Ecf_Estados", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FT"}, {"fac_codigo", 9},
                               {"url_imagen_qr", " " + kStampUrl + " "}, {"codigo_seguridad", " Qw3rTy "},
                               {"fecha_firma", " 20-01-2024 09:15:00 "}});
        invoice("FC", 7, "00");
        line("FC", 7, 1, "1", 1000.0, "1180.00");
        insert("facturas_clientes_contado", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"},
                                             {"fac_codigo", 7}, {"clt_nombres", "ANA DE PASO"},
                                             {"clt_cedula", "40200000001"}, {"clt_direccion", "AV. INDEPENDENCIA 5"},
                                             {"clt_descripcion", "FRENTE AL PARQUE"},
                                             {"clt_telefono", "809-222-3333"}});
        // FC 8 belongs to customer 2 like the others, and that customer has an address and phones.
        // The blanks expected for it therefore also show that a cash invoice does not fall back on
        // the customer's row.
        invoice("FC", 8, "00");
        line("FC", 8, 1, "1", 1000.0, "1180.00");
    }

    void insert(const QString& table, const Row& row) { db().insert(BaseTable(table), row); }
    void invoice(const QString& type, int number, const QString& term)
    {
        // The amounts are the same for each invoice, whatever lines it has, so they fit FT 9 but
        // not the single line of a cash invoice. The token is 16 characters followed by TOKEN and
        // the number; for invoice 7 the stamp outside e-CF is expected to show just "TOKEN7".
        insert("facturas", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", type}, {"fac_codigo", number},
                            {"clt_codigo", "2"}, {"ven_codigo", "01"}, {"cpa_codigo", term},
                            {"fac_fecha", QDateTime(QDate(2024, 1, 20), QTime(0, 0))}, {"ncf_codigo", "E31"},
                            {"fac_ncf", "E31000000000" + QString::number(number)}, {"fac_bruto", "3550.00"},
                            {"fac_subtotal", "3550.00"}, {"fac_descuento", "0.00"}, {"fac_impuesto", "639.00"},
                            {"fac_neto", "4189.00"}, {"fac_estado", "A"}, {"fac_ind_impresa", "N"},
                            {"usr_codigo_add", "VEN1"}, {"token", "0123456789abcdefTOKEN" + QString::number(number)}});
    }
    void line(const QString& type, int number, int item, const QString& quantity, double price, const QString& net)
    {
        // Nothing is multiplied here: the net is stored as passed, for instance 1180.00 beside a
        // price of 1000.0 on the cash lines.
        insert("facturas_detalle", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", type},
                                    {"fac_codigo", number}, {"dfa_item", item}, {"art_codigo", "0001"},
                                    {"tpi_codigo", "01"}, {"alm_codigo", "01"}, {"unm_codigo", "UND"},
                                    {"dfa_cantidad", quantity}, {"dfa_precio", price}, {"dfa_neto", net}});
    }
    ReportDocument render(const QString& type, int number, bool issuesEcf = true)
    {
        // The values are built anew for each render and the name is given without the nickname, so
        // "(PEPE)" can come only from the loading or the layout, and a doubled one would point to
        // state kept there.
        LetterScreenValues v;
        v.customerName = "CLIENTE DE EJEMPLO";
        v.quantityCaption = "CANT.";
        v.locationIssuesEcf = issuesEcf;
        return layouts.render(LetterLayout::Report1, LoadLetterInvoice(ctx(), LetterLayout::Report1, type, number, v));
    }
    // A missing item gives "<absent>", which keeps it apart from an item that is there with empty
    // text; several tests below expect the empty text.
    static QString textOf(const ReportDocument& doc, const QString& name)
    {
        const ReportItem* item = doc.find(name, 0);
        return item ? item->text : QStringLiteral("<absent>");
    }
    static QStringList allTexts(const ReportDocument& doc, const QString& name)
    {
        QStringList texts;
        for (const ReportItem* item : doc.findAll(name))
            texts << item->text;
        return texts;
    }
    SessionContext ctx() { return {db(), s, prompt}; }

    Session s;
    // One object serves each render of a test, so a value left over from one invoice would turn up
    // in the next.
    LetterInvoiceLayouts layouts{LetterStyle::InterestTransparent};
};

// The credit invoice: its customer block from the customer's own row, the amounts at
// the price with interest, the plan with "Cuotas:" in the amount format and the
// financed balance, and the e-CF stamp.
TEST_P(InterestTransparentLetterTest, Report1PrintsTheFinancedInvoice)
{
    const ReportDocument doc = render("FT", 9);
    EXPECT_EQ(textOf(doc, "lblclt_nombres"), "CLIENTE DE EJEMPLO (PEPE)");
    EXPECT_EQ(textOf(doc, "lblClt_Telefonos"), "Teléfono:   809-555-1234  Celular: 829-111-2222");
    EXPECT_EQ(textOf(doc, "memDireccion"), "CALLE 1, CASA AZUL, SANTIAGO");
    EXPECT_EQ(textOf(doc, "lblCantidad"), "CANT.");
    EXPECT_EQ(allTexts(doc, "Dfa_neto"), (QStringList{"2,850.00", "700.00"})) << "price times quantity";
    // The tax item must be missing altogether, not just blank.
    EXPECT_EQ(doc.find("Dfa_impuesto", 0), nullptr);
    EXPECT_EQ(textOf(doc, "lblImporteCap"), "Importe:");
    EXPECT_EQ(textOf(doc, "dbcImporte"), "3,550.00");
    EXPECT_EQ(textOf(doc, "lblfac_cuotas"), "12.00");
    EXPECT_EQ(textOf(doc, "lblFac_inicial"), "400.00");
    EXPECT_EQ(textOf(doc, "lblRestanteCap"), "Financiado:");
    EXPECT_EQ(textOf(doc, "lblfac_restante"), "3,789.00");
    EXPECT_EQ(textOf(doc, "pp2DBarCode1"), kStampUrl);
    EXPECT_EQ(textOf(doc, "lblCodigoSeguridad"), "Codigo de Seguridad : Qw3rTy");
    EXPECT_EQ(textOf(doc, "lblFechayfirma"), "Fecha de firma digital : 20-01-2024 09:15:00");
    EXPECT_EQ(textOf(doc, "lblUsuario"), "PEDRO CREADOR");

    // Printed again, the name carries the nickname once.
    EXPECT_EQ(textOf(render("FT", 9), "lblclt_nombres"), "CLIENTE DE EJEMPLO (PEPE)");
}

// A cash invoice: the walk-in row's values, no financed amounts; one without a walk-in
// row prints nothing left over from the one before.
TEST_P(InterestTransparentLetterTest, Report1CashInvoiceTakesTheWalkInRow)
{
    // The result is not needed: this puts the financed invoice through the shared layouts first,
    // so that its address, phones and plan would show below if they were kept.
    render("FT", 9);
    const ReportDocument walkIn = render("FC", 7);
    EXPECT_EQ(textOf(walkIn, "lblrnccedula"), "RNC/Ced.: 40200000001");
    EXPECT_EQ(textOf(walkIn, "memDireccion"), "AV. INDEPENDENCIA 5, FRENTE AL PARQUE");
    EXPECT_EQ(textOf(walkIn, "lblClt_Telefonos"), "Teléfono:   809-222-3333");
    EXPECT_EQ(walkIn.find("dbcImporte", 0), nullptr);
    EXPECT_EQ(walkIn.find("lblRestanteCap", 0), nullptr);

    const ReportDocument none = render("FC", 8);
    // Comparing with "" requires the three items to be on the report, since a missing one would
    // read "<absent>".
    for (const char* name : {"lblrnccedula", "memDireccion", "lblClt_Telefonos"})
        EXPECT_EQ(textOf(none, name), "") << name;
}

// The stamp at an e-CF location without a state row, and at a location that issues
// none.
TEST_P(InterestTransparentLetterTest, TheStampWithoutStateRowAndOutsideECf)
{
    // Only FT 9 was given a state row, so FC 7 prints the captions with nothing after them.
    const ReportDocument noRow = render("FC", 7);
    EXPECT_EQ(textOf(noRow, "pp2DBarCode1"), "");
    EXPECT_EQ(textOf(noRow, "lblCodigoSeguridad"), "Codigo de Seguridad : ");
    EXPECT_EQ(textOf(noRow, "lblFechayfirma"), "Fecha de firma digital : ");

    // The same invoice without e-CF: the code now comes from the invoice's token, and the date is
    // fac_fecha written with slashes.
    const ReportDocument outside = render("FC", 7, false);
    EXPECT_EQ(textOf(outside, "pp2DBarCode1"), QString::fromLatin1(kPlaceholderStampAddress));
    EXPECT_EQ(textOf(outside, "lblCodigoSeguridad"), "Codigo de Seguridad : TOKEN7");
    EXPECT_EQ(textOf(outside, "lblFechayfirma"), "Fecha de firma digital : 20/01/2024");
}

QUORBIT_ON_ALL_ENGINES(InterestTransparentLetterTest);

using InterestTransparentFormat0004Test = CustomerFormatFixture;

// The older formato0004 with the stamp: the rule under lines 24 to 30 of 30, and the
// stamp at an e-CF location (with and without its state row) and outside one.
TEST_P(InterestTransparentFormat0004Test, OlderLayoutWithTheStamp)
{
    CustomerFormat0004 format(CustomerFormatStyle::InterestTransparent);
    moreLines(3, 30);
    const ReportDocument doc = format.render(ctx(), load(7));
    int lines = 0;
    QList<int> ruled;
    for (const ReportItem& item : doc.pages.value(0).items) {
        if (item.name == "DFA_NETO")
            ++lines;
        if (item.name == "sDetalle")
            ruled << lines;
    }
    ASSERT_EQ(lines, 30);
    EXPECT_EQ(ruled, (QList<int>{24, 25, 26, 27, 28, 29, 30}));
    // The stamp is looked for on the last page, wherever the 30 lines make the document end.
    EXPECT_EQ(textOf(doc, "pp2DBarCode3", doc.pages.size() - 1), kLetterStampUrl);
    EXPECT_EQ(textOf(doc, "lblCodigoSeguridad3", doc.pages.size() - 1), "Codigo de Seguridad : Xy7q1A");
    EXPECT_EQ(textOf(doc, "lblFechayfirma3", doc.pages.size() - 1), "Fecha de firma digital : 15-01-2024 10:20:30");

    const ReportDocument noRow = format.render(ctx(), load(8));
    EXPECT_EQ(textOf(noRow, "pp2DBarCode3"), "");
    EXPECT_EQ(textOf(noRow, "lblCodigoSeguridad3"), "Codigo de Seguridad : ");
    EXPECT_EQ(textOf(noRow, "lblFechayfirma3"), "Fecha de firma digital : ");

    const ReportDocument outside = format.render(ctx(), load(8, false));
    EXPECT_EQ(textOf(outside, "lblCodigoSeguridad3"), "Codigo de Seguridad : TOKEN8");
    EXPECT_EQ(textOf(outside, "lblFechayfirma3"), "Fecha de firma digital : 15/01/2024");

    // The re-issue screen's older layout keeps no stamp.
    CustomerFormat0004 reissue(CustomerFormatStyle::ReissueScreen);
    // Invoice 7 has just printed a stamp in the other style, so its absence here comes from the
    // style and not from the data.
    EXPECT_EQ(reissue.render(ctx(), load(7)).find("pp2DBarCode3"), nullptr);
}

QUORBIT_ON_ALL_ENGINES(InterestTransparentFormat0004Test);

}  // namespace
}  // namespace quorbit::test
