/*
 * Checks the letter invoice in its point-of-sale style: customer block, address split, unit
 * columns, financing summary and stamp. SetUp writes one credit sale and one cash sale; load()
 * joins the stored sale with the values the screen supplies, and the shared layouts object turns
 * the result into a document whose items are looked up by name. Some tests render several sales on
 * that object, so they also show that nothing of an earlier sale stays in a later document. Data
 * must be changed before load(), because render() receives only the loaded invoice.
 */
#include "output/LetterInvoiceLayouts.h"

#include "output/PrintedEcfStamp.h"
#include "schema/BaseSchema.h"
#include "session/Session.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace quorbit::test {
namespace {

// The sample company at location 01, which does not issue e-CF: credit sale FT 9 of
// customer 2 (province and sector set) with its financing breakdown and a line sold
// by the box of 12; cash sale FC 7 with a walk-in customer and no breakdown.
class PosLetterInvoiceTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        // The document prints this user as lblUsuario, not the VEN1 stored on the sale in
        // usr_codigo_add.
        s.CurrentUser = "CAJ1";
        // This flag decides where the customer block comes from. S makes FT a credit sale, printed
        // from the customer's row in clientes; N makes FC a cash sale, printed from its row in
        // facturas_clientes_contado.
        db().execute("UPDATE tipos_documentos SET tdo_afecta_cxc = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                     {"S", "01", "FT"});
        db().execute("UPDATE tipos_documentos SET tdo_afecta_cxc = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                     {"N", "01", "FC"});
        // The customer's pro_codigo and sec_codigo, set below, lead to these two rows and give LOS
        // JARDINES, SANTIAGO. The sector row carries the province code too, so the codes must
        // agree in all three places.
        insert("provincias_pueblos", {{"cia_codigo", "01"}, {"pro_codigo", "01"}, {"pro_descripcion", "SANTIAGO"}});
        insert("sectores", {{"cia_codigo", "01"}, {"pro_codigo", "01"}, {"sec_codigo", "05"},
                            {"sec_descripcion", "LOS JARDINES"}});
        db().execute("UPDATE clientes SET clt_rnc = ?, clt_contacto = ?, clt_celular = ?, clt_descripcion = ?, "
                     "pro_codigo = ?, sec_codigo = ? WHERE cia_codigo = ? AND clt_codigo = ?",
                     {"101000001", "JUAN CONTACTO", "829-111-2222", "CERCA DEL PARQUE", "01", "05", "01", "2"});
        insert("unidades_medidas", {{"unm_codigo", "CJ"}, {"unm_descripcion", "CAJA"}});
        // One CJ holds 12 of the base unit UN, so the first line of FT 9, with 2.5 CJ, comes to 30
        // pieces.
        insert("unidades_medidas_conversion", {{"unm_codigo", "CJ"}, {"unm_codigo_base", "UN"}, {"unm_cantidad", 12}});

        sale("FT", 9);
        line("FT", 9, 1, "CJ", "2.5");
        // An empty unit code leaves the line without a unit description, so the unit column of FT
        // 9 has one filled and one blank entry.
        line("FT", 9, 2, "", "1");
        // The amounts that are not zero all differ, so a swapped column shows in the printed text.
        // The zero in fac_completivo_inicial is the case where both the figure and its caption are
        // left out.
        insert("facturas_desglose", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FT"},
                                     {"fac_codigo", 9}, {"fac_inicial", "1000.00"}, {"fac_anticipo", "500.00"},
                                     {"fac_cuotas", 12}, {"fac_monto_cuotas", "1056.67"}, {"fac_restante", "12680.00"},
                                     {"fac_completivo_inicial", "0.00"}, {"fac_inicial_no_pagado", "250.00"}});
        sale("FC", 7);
        line("FC", 7, 1, "", "1");
        insert("facturas_clientes_contado", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"},
                                             {"fac_codigo", 7}, {"clt_nombres", "ANA DE PASO"},
                                             {"clt_cedula", "40200000001"}, {"clt_direccion", "AV. INDEPENDENCIA 5"},
                                             {"clt_telefono", "809-222-3333"}});
    }

    void insert(const QString& table, const Row& row) { db().insert(BaseTable(table), row); }
    void sale(const QString& type, int number)
    {
        // Both sales belong to customer 2, who has a full row in clientes, so a cash sale that
        // wrongly took its address, phone or sector from there would be caught. The token ends in
        // the sale's number: FT 9 prints TOKEN9 and FC 7 prints TOKEN7, without the sixteen
        // characters in front.
        insert("facturas", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", type}, {"fac_codigo", number},
                            {"clt_codigo", "2"}, {"ven_codigo", "01"}, {"cpa_codigo", "30"},
                            {"fac_fecha", QDateTime(QDate(2024, 1, 20), QTime(0, 0))}, {"fac_neto", "1253.00"},
                            {"fac_estado", "A"}, {"usr_codigo_add", "VEN1"},
                            {"token", "0123456789abcdefTOKEN" + QString::number(number)}});
    }
    void line(const QString& type, int number, int item, const QString& unit, const QString& quantity)
    {
        insert("facturas_detalle", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", type},
                                    {"fac_codigo", number}, {"dfa_item", item}, {"art_codigo", "0001"},
                                    {"tpi_codigo", "01"}, {"unm_codigo", unit}, {"dfa_cantidad", quantity},
                                    {"dfa_precio", 100.0}, {"dfa_neto", "100.00"}});
    }
    LetterScreenValues screen(bool units = true)
    {
        LetterScreenValues v;
        // No row written here holds this name, so finding it in the document shows that it came
        // from the screen's values.
        v.customerName = "NOMBRE EN PANTALLA";
        v.quantityCaption = "Cant.";
        v.piecesCaption = "Piezas";
        v.unitBreakdown = units;
        return v;
    }
    LetterInvoice load(const QString& type, int number, const LetterScreenValues& values)
    {
        // Fixed to Report1. A test of another layout has to call LoadLetterInvoice itself, since
        // the layout is named once when loading and again when rendering.
        return LoadLetterInvoice(ctx(), LetterLayout::Report1, type, number, values);
    }
    static QString textOf(const ReportDocument& doc, const QString& name)
    {
        const ReportItem* item = doc.find(name);
        return item ? item->text : QStringLiteral("<absent>");
    }
    // Detail items repeat under one name, one for each invoice line, where textOf() gives a single
    // text. The list keeps the order of findAll(), which the tests read as the order of the lines.
    static QStringList allTexts(const ReportDocument& doc, const QString& name)
    {
        QStringList texts;
        for (const ReportItem* item : doc.findAll(name))
            texts << item->text;
        return texts;
    }
    SessionContext ctx() { return {db(), s, prompt}; }

    Session s;
    LetterInvoiceLayouts layouts{LetterStyle::PointOfSale};
};

TEST_P(PosLetterInvoiceTest, CreditSaleCustomerBlock)
{
    const ReportDocument doc = layouts.render(LetterLayout::Report1, load("FT", 9, screen()));
    // lblclt_direccion2 begins with two spaces because the short address fits on the first line:
    // the second holds an empty remainder, then the two separating spaces and the customer's
    // description.
    const std::pair<const char*, QString> expected[] = {
        {"lblclt_nombres", "NOMBRE EN PANTALLA"},
        {"lblrnccedula", "RNC: 101000001"},
        {"lblclt_contacto", "JUAN CONTACTO"},
        {"lblclt_direccion", "CALLE DE EJEMPLO NO. 2"},
        {"lblclt_direccion2", "  CERCA DEL PARQUE"},
        {"lblClt_Telefonos", "Teléfono:   809-000-0001  Celular: 829-111-2222"},
        {"lblclt_sector", "LOS JARDINES, SANTIAGO"},
        {"lblCantidad", "Cant."},
        {"lblCantidadPiezas", "Piezas"},
        {"lblUsuario", "CAJ1"},
    };
    for (const auto& [name, text] : expected)
        EXPECT_EQ(textOf(doc, name), text) << name;
    EXPECT_EQ(doc.find("memDireccion"), nullptr);
}

TEST_P(PosLetterInvoiceTest, AddressSplitsAfterSixtyCharacters)
{
    // 58 + 2 = 60 characters, and the address below adds 15 more for 75. The letters around the
    // cut all differ, so a split one place early or late shows at once: the first line must end in
    // C and the second begin with D.
    const QString first60 = QString(58, 'A') + "BC";
    struct Case {
        const char* name;
        QString type;
        int number;
        QString second;  // what the second line holds
    };
    const Case cases[] = {
        {"cash sale, 75 characters", "FC", 7, "DEFGHIJKLMNOPQR"},
        {"credit sale, 75 characters, then the description", "FT", 9, "DEFGHIJKLMNOPQR  CERCA DEL PARQUE"},
    };
    const QString address = first60 + "DEFGHIJKLMNOPQR";
    // Each kind of sale reads its address from its own table, so both rows get the long one.
    db().execute("UPDATE clientes SET clt_direccion = ? WHERE cia_codigo = ? AND clt_codigo = ?", {address, "01", "2"});
    db().execute("UPDATE facturas_clientes_contado SET clt_direccion = ? WHERE fac_codigo = ?", {address, 7});
    for (const Case& c : cases) {
        const ReportDocument doc = layouts.render(LetterLayout::Report1, load(c.type, c.number, screen()));
        EXPECT_EQ(textOf(doc, "lblclt_direccion"), first60) << c.name;
        EXPECT_EQ(textOf(doc, "lblclt_direccion2"), c.second) << c.name;
    }
}

TEST_P(PosLetterInvoiceTest, CashSaleWithAndWithoutWalkInRow)
{
    const ReportDocument cash = layouts.render(LetterLayout::Report1, load("FC", 7, screen()));
    EXPECT_EQ(textOf(cash, "lblclt_direccion"), "AV. INDEPENDENCIA 5");
    // The walk-in address is shorter than sixty characters and a cash sale adds no description, so
    // nothing is left for the second line.
    EXPECT_EQ(textOf(cash, "lblclt_direccion2"), "");
    EXPECT_EQ(textOf(cash, "lblClt_Telefonos"), "Teléfono:   809-222-3333");
    EXPECT_EQ(textOf(cash, "lblclt_sector"), "");
    EXPECT_EQ(textOf(cash, "lblclt_nombres"), "NOMBRE EN PANTALLA");

    // After a credit sale on the same layout, a cash sale without its walk-in row
    // keeps nothing of the credit sale's customer.
    layouts.render(LetterLayout::Report1, load("FT", 9, screen()));
    db().execute("DELETE FROM facturas_clientes_contado WHERE fac_codigo = ?", {7});
    const ReportDocument bare = layouts.render(LetterLayout::Report1, load("FC", 7, screen()));
    // Without the walk-in row even the screen's name is left out, although load() passes it again.
    // The items must still exist with empty text: an absent one would read as the marker and fail.
    for (const char* name : {"lblclt_direccion", "lblclt_direccion2", "lblclt_sector", "lblClt_Telefonos",
                             "lblrnccedula", "lblclt_nombres"})
        EXPECT_EQ(textOf(bare, name), "") << name;
}

TEST_P(PosLetterInvoiceTest, UnitColumnFollowsTheBreakdownParameter)
{
    const ReportDocument withUnits = layouts.render(LetterLayout::Report1, load("FT", 9, screen(true)));
    EXPECT_EQ(allTexts(withUnits, "lblunm"), QStringList({"CAJA", ""}));
    EXPECT_EQ(allTexts(withUnits, "lblUnidad").value(0), "30.00") << "2.5 boxes of 12";
    EXPECT_EQ(textOf(withUnits, "lblUnd"), "Und");

    const ReportDocument without = layouts.render(LetterLayout::Report1, load("FT", 9, screen(false)));
    // Turning the breakdown off removes the pieces columns and their captions, but the unit's
    // description stays on each line that has one.
    EXPECT_EQ(allTexts(without, "lblunm"), QStringList({"CAJA", ""}));
    for (const char* name : {"dbUnidad", "lblUnd", "lblUnidad", "lblCantidadPiezas"})
        EXPECT_EQ(without.find(name), nullptr) << name;
}

TEST_P(PosLetterInvoiceTest, FinancingSummaryAndStampInTheInvoiceFooter)
{
    const ReportDocument doc = layouts.render(LetterLayout::Report1, load("FT", 9, screen()));
    // The first figure is 1000.00 + 500.00 = 1,500.00. The number of instalments is printed with
    // two decimals like the amounts, hence 12.00. The remainder is the stored value, since 12 x
    // 1056.67 would give 12,680.04.
    const std::pair<const char*, QString> expected[] = {
        {"lblFac_inicial", "1,500.00"},  // down payment and advance together
        {"lblfac_cuotas", "12.00"},
        {"lblValorCuotasCap", "Monto Cuotas:"},
        {"lblfac_monto_cuotas", "1,056.67"},
        {"lblfac_inicial_no_pagado", "250.00"},  // no due date after it
        {"lblfac_restante", "12,680.00"},
        {"lblfac_completivo_inicial", "<absent>"},
        {"lblCompletivoCap", "<absent>"},
        {"lblcodigoseguridad2", "TOKEN9"},
        {"lblfechafirma2", "Fecha de firma digital: 20/01/2024"},
        {"pp2DBarCode3", QString::fromLatin1(kPlaceholderStampAddress)},
        {"pp2DBarCode1", "<absent>"},
        {"lblCodigoSeguridad", "<absent>"},
    };
    for (const auto& [name, text] : expected)
        EXPECT_EQ(textOf(doc, name), text) << name;

    // FC 7 has no row in facturas_desglose, so captions and figures must be absent, not just
    // blank. The security code does not depend on that row and still prints.
    const ReportDocument cash = layouts.render(LetterLayout::Report1, load("FC", 7, screen()));
    for (const char* name : {"lblInicialCap", "lblFac_inicial", "lblCuotasCap", "lblfac_cuotas", "lblRestanteCap",
                             "lblfac_restante", "lblfac_inicial_no_pagado"})
        EXPECT_EQ(cash.find(name), nullptr) << name << " on a sale without a breakdown";
    EXPECT_EQ(textOf(cash, "lblcodigoseguridad2"), "TOKEN7");
}

// The invoice screen's copy keeps its own customer block and stamp.
TEST_P(PosLetterInvoiceTest, InvoiceScreenCopyIsUnchanged)
{
    // Default construction gives the invoice screen's style. The data is loaded just as for the
    // point-of-sale object, so the differences checked here come from the style alone.
    LetterInvoiceLayouts invoiceScreen;
    const ReportDocument doc = invoiceScreen.render(LetterLayout::Report1, load("FT", 9, screen()));
    EXPECT_EQ(doc.find("lblclt_direccion"), nullptr);
    EXPECT_EQ(doc.find("pp2DBarCode3"), nullptr);
    EXPECT_NE(doc.find("pp2DBarCode1"), nullptr);
}

TEST_P(PosLetterInvoiceTest, LogoLayoutTakesThePiecesCaption)
{
    LetterScreenValues values = screen();
    const ReportDocument doc = layouts.render(LetterLayout::Report11,
                                              LoadLetterInvoice(ctx(), LetterLayout::Report11, "FT", 9, values));
    // This layout has its own item names for the pieces caption and the second address line, but
    // they carry the same texts as in Report1.
    EXPECT_EQ(textOf(doc, "lblCantidadPiezas11"), "Piezas");
    EXPECT_EQ(textOf(doc, "lblclt_direccion111"), "  CERCA DEL PARQUE");
}

QUORBIT_ON_ALL_ENGINES(PosLetterInvoiceTest);

}  // namespace
}  // namespace quorbit::test
