#include "output/RollReceipt.h"

#include "output/QrCode.h"
#include "platform/Errors.h"
#include "session/BaseSchema.h"
#include "session/Session.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace quorbit::test {
namespace {

const QString kStampUrl = QStringLiteral(
    "https://ecf.dgii.gov.do/testecf/ConsultaTimbre?RncEmisor=999000001&RncComprador=&ENCF=E320000000007"
    "&FechaEmision=15-01-2024&MontoTotal=1180.00&FechaFirma=15-01-2024%2010%3A20%3A30&CodigoSeguridad=Xy7%2Bq1");

// The sample company: a cash invoice FC 7 of customer 2 at location 01 (which issues
// e-CF) with two lines, two payment forms (and one reversed), and its e-CF state row.
class RollReceiptTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentUser = "CAJ1";
        prompt.watch(db());
        insert("usuarios", {{"usr_codigo", "CAJ1"}, {"usr_nombre", "MARIA CAJERA"}});
        insert("facturas", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"}, {"fac_codigo", 7},
                            {"clt_codigo", "2"}, {"ven_codigo", "01"}, {"caj_codigo", "01"},
                            {"fac_fecha", QDateTime(QDate(2024, 1, 15), QTime(0, 0))}, {"ncf_codigo", "E32"},
                            {"fac_ncf", "E320000000007"}, {"fac_bruto", "1100.00"}, {"fac_descuento", "100.00"},
                            {"fac_impuesto", "180.00"}, {"fac_neto", "1180.00"}, {"fac_monto_recibido", "1500.00"},
                            {"fac_monto_devuelto", "320.00"}, {"fac_estado", "A"}, {"fac_ind_impresa", "N"},
                            {"token", "0123456789abcdefTOKEN7"}});
        line(1, "0001", "2", "250.00", "500.00");
        line(2, "0002", "1.5", "400.00", "600.00");
        payment(1, "EF", "1000.00", "P");
        payment(2, "TC", "500.00", "P");
        payment(3, "CK", "999.00", "R");
        insert("Ecf_Estados", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"}, {"fac_codigo", 7},
                               {"url_imagen_qr", kStampUrl + "  "}, {"codigo_seguridad", "Xy7+q1"},
                               {"fecha_firma", " 15-01-2024 10:20:30 "}, {"estatus_proceso", "Aceptado"}});
    }

    void insert(const QString& table, const Row& row) { db().insert(BaseTable(table), row); }
    void line(int item, const QString& article, const QString& quantity, const QString& price, const QString& net)
    {
        insert("facturas_detalle", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"},
                                    {"fac_codigo", 7}, {"dfa_item", item}, {"art_codigo", article},
                                    {"tpi_codigo", "01"}, {"dfa_cantidad", quantity}, {"dfa_precio", price.toDouble()},
                                    {"dfa_neto", net}});
    }
    void payment(int item, const QString& method, const QString& amount, const QString& state)
    {
        insert("facturas_formas_pago", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"},
                                        {"fac_codigo", 7}, {"fpa_item", item}, {"fpa_codigo", method},
                                        {"fpa_monto", amount}, {"fpa_estado", state}});
    }
    QString printedFlag()
    {
        return db().scalar("SELECT fac_ind_impresa FROM facturas WHERE cia_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?",
                           {"01", "FC", 7})
            .toString();
    }
    RollReceiptInvoice load(bool issuesEcf = true)
    {
        RollReceiptInvoice inv = LoadRollReceiptInvoice(ctx(), "FC", 7, issuesEcf);
        inv.printedAt = QDateTime(QDate(2024, 1, 15), QTime(14, 5, 9));
        return inv;
    }
    QString textOf(const ReportDocument& doc, const QString& name)
    {
        const ReportItem* item = doc.find(name);
        return item ? item->text : QStringLiteral("<absent>");
    }
    SessionContext ctx() { return {db(), s, prompt}; }

    Session s;
    RollReceipt receipt;
};

TEST_P(RollReceiptTest, LoadsTheSavedInvoice)
{
    const RollReceiptInvoice inv = load();

    EXPECT_EQ(inv.locationName, "LOCALIDAD DE EJEMPLO");
    EXPECT_EQ(inv.documentTypeDescription, "FACTURA AL CONTADO (EJEMPLO)");
    EXPECT_EQ(inv.sellerName, "VENDEDOR DE EJEMPLO");
    EXPECT_EQ(inv.cashierName, "MARIA CAJERA");
    EXPECT_EQ(inv.date, QDate(2024, 1, 15));
    EXPECT_EQ(inv.net, Money::parse("1180.00"));
    ASSERT_EQ(inv.lines.size(), 2);
    EXPECT_EQ(inv.lines[1].quantity, Money::parse("1.5"));
    EXPECT_DOUBLE_EQ(inv.lines[1].price, 400);
    EXPECT_TRUE(inv.lines[0].articleText.startsWith("0001  ")) << inv.lines[0].articleText.toStdString();
    ASSERT_EQ(inv.payments.size(), 2) << "the reversed payment is left out";
    EXPECT_EQ(inv.payments[0].description, "EFECTIVO");
    EXPECT_EQ(inv.payments[1].amount, Money::parse("500.00"));
    EXPECT_EQ(inv.customer.name, "CLIENTE DE EJEMPLO");
    EXPECT_EQ(inv.customer.taxId, "00000000001");
    EXPECT_TRUE(inv.walkIn.name.isEmpty());
    EXPECT_TRUE(inv.ncfExpiry.isValid());
    ASSERT_TRUE(inv.ecfState.has_value());
    EXPECT_EQ(inv.ecfState->securityCode, "Xy7+q1");

    EXPECT_FALSE(LoadRollReceiptInvoice(ctx(), "FC", 7, false).ecfState.has_value())
        << "the state row is read only where the location issues e-CF";
    try {
        LoadRollReceiptInvoice(ctx(), "FC", 8, true);
        ADD_FAILURE() << "loaded a missing invoice";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(), "Transacción no encontrada.!");
    }
}

TEST_P(RollReceiptTest, PrintsHeadingLinesTotalsAndTheStampOnAnEightyMillimetreRoll)
{
    const RollReceiptInvoice inv = load();
    receipt.layout().component("lblNCF2").caption = "NCF: E320000000007";  // set by the print flow
    const ReportDocument doc = receipt.render(ctx(), inv);

    ASSERT_EQ(doc.pages.size(), 1);
    EXPECT_TRUE(doc.continuous);
    EXPECT_DOUBLE_EQ(doc.pageSizeMm.width(), 80.01);
    // As long as its content: the footer memo is the last thing on the roll.
    const ReportItem* footer = doc.find("tdo_msg_pie_pagina");
    ASSERT_NE(footer, nullptr);
    EXPECT_NEAR(doc.pageSizeMm.height(), footer->rectMm.bottom() + 6.35, 0.001);
    for (const ReportItem& item : doc.pages[0].items) {
        EXPECT_GE(item.rectMm.left(), 6.35 - 0.001) << item.name.toStdString();
        EXPECT_LE(item.rectMm.right(), 6.35 + 51 + 0.001) << item.name.toStdString();
    }

    // The address is a memo: it wraps within the column.
    const QStringList heading = doc.texts().mid(0, 5).replaceInStrings("\n", " ");
    EXPECT_EQ(heading, QStringList({"LOCALIDAD DE EJEMPLO", "CALLE DE EJEMPLO NO. 1, SANTO DOMINGO", "809-000-0000",
                                    "", "FACTURA AL CONTADO (EJEMPLO)"}));
    EXPECT_EQ(doc.find("loc_descripcion")->align, ReportAlign::Center);
    EXPECT_TRUE(doc.find("loc_descripcion")->font.bold);
    EXPECT_EQ(textOf(doc, "TDO_CODIGO") + textOf(doc, "lblGuion") + textOf(doc, "Fac_codigo"), "FC-7");
    EXPECT_EQ(textOf(doc, "Fac_fecha"), "15/01/2024");
    EXPECT_EQ(textOf(doc, "HoraImpresion"), "14:05:09");
    EXPECT_EQ(textOf(doc, "lblNCF2"), "NCF: E320000000007");
    EXPECT_EQ(textOf(doc, "lblvencencf"), "Vence NCF: " + inv.ncfExpiry.toString("dd/MM/yyyy"));
    EXPECT_EQ(textOf(doc, "lblclt_nombre_cliente"), "CLIENTE DE EJEMPLO");
    EXPECT_EQ(textOf(doc, "lblrncpv"), "00000000001");
    EXPECT_EQ(textOf(doc, "lblcajeroPvta"), "MARIA CAJERA");
    EXPECT_EQ(textOf(doc, "ven_nombre"), "VENDEDOR DE EJEMPLO");
    EXPECT_EQ(textOf(doc, "CAJ_CODIGO"), "01");
    EXPECT_EQ(textOf(doc, "lblLinea1"), QString(47, '-'));

    // One entry per line: quantity, price and amount on a row, the article under them.
    const QList<const ReportItem*> quantities = doc.findAll("Dfa_cantidad");
    const QList<const ReportItem*> prices = doc.findAll("DFA_PRECIO");
    const QList<const ReportItem*> amounts = doc.findAll("Dfa_neto");
    const QList<const ReportItem*> articles = doc.findAll("codigo_descripcion");
    ASSERT_EQ(quantities.size(), 2);
    EXPECT_EQ(quantities[1]->text, "1.50");
    EXPECT_EQ(prices[1]->text, "400.00");
    EXPECT_EQ(amounts[1]->text, "600.00");
    EXPECT_EQ(prices[1]->rectMm.top(), quantities[1]->rectMm.top());
    EXPECT_EQ(amounts[1]->align, ReportAlign::Right);
    EXPECT_GT(articles[0]->rectMm.top(), quantities[0]->rectMm.top());
    EXPECT_GT(quantities[1]->rectMm.top(), articles[0]->rectMm.top());
    EXPECT_GT(quantities[0]->rectMm.top(), doc.find("lblLinea2")->rectMm.top());

    EXPECT_EQ(textOf(doc, "FAC_BRUTO"), "1,100.00");
    EXPECT_EQ(textOf(doc, "FAC_DESCUENTO"), "100.00");
    EXPECT_EQ(textOf(doc, "FAC_IMPUESTO"), "180.00");
    EXPECT_EQ(textOf(doc, "Fac_neto"), "1,180.00");
    EXPECT_EQ(textOf(doc, "FAC_MONTO_RECIBIDO"), "1,500.00");
    EXPECT_EQ(textOf(doc, "FAC_MONTO_DEVUELTO"), "320.00");
    EXPECT_EQ(textOf(doc, "lblFac_neto"), "Total:");
    EXPECT_GT(doc.find("Fac_neto")->rectMm.top(), articles[1]->rectMm.top());

    const ReportItem* qr = doc.find("pp2DBarCode2");
    ASSERT_NE(qr, nullptr);
    EXPECT_EQ(qr->kind, ReportItemKind::QrCode);
    EXPECT_EQ(qr->text, kStampUrl);
    EXPECT_NEAR(qr->rectMm.width(), 37, 0.001);
    EXPECT_FALSE(EncodeQrCode(qr->text).isEmpty());
    EXPECT_EQ(textOf(doc, "lblCodigoSeguridadpvta"), "Xy7+q1");
    EXPECT_EQ(textOf(doc, "lblfechafirmapvta"), "Fecha de firma digital : 15-01-2024 10:20:30");

    const QList<const ReportItem*> paymentNames = doc.findAll("fpa_descripcion");
    ASSERT_EQ(paymentNames.size(), 2);
    EXPECT_EQ(paymentNames[1]->text, "TARJETA DE CREDITO");
    EXPECT_EQ(doc.findAll("fpa_monto")[0]->text, "1,000.00");
    EXPECT_GT(paymentNames[0]->rectMm.top(), doc.find("lblfechafirmapvta")->rectMm.top());
    EXPECT_GT(footer->rectMm.top(), paymentNames[1]->rectMm.top());
}

TEST_P(RollReceiptTest, WalkInCustomerPrintsInPlaceOfTheCustomerMaster)
{
    insert("facturas_clientes_contado", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"},
                                         {"fac_codigo", 7}, {"clt_nombres", "JUAN DE PASO"},
                                         {"clt_cedula", "40200000001"}, {"clt_direccion", "AVENIDA PRINCIPAL 5"}});
    const ReportDocument withWalkIn = receipt.render(ctx(), load());
    EXPECT_EQ(textOf(withWalkIn, "lblclt_nombre_cliente"), "JUAN DE PASO");
    EXPECT_EQ(textOf(withWalkIn, "lblrncpv"), "40200000001");
    EXPECT_EQ(textOf(withWalkIn, "lblDireccionPV"), "AVENIDA PRINCIPAL 5");

    // A walk-in row with a blank name: the customer master again, on the same layout.
    db().execute("UPDATE facturas_clientes_contado SET clt_nombres = ? WHERE fac_codigo = ?", {"   ", 7});
    const ReportDocument blank = receipt.render(ctx(), load());
    EXPECT_EQ(textOf(blank, "lblclt_nombre_cliente"), "CLIENTE DE EJEMPLO");
    EXPECT_EQ(textOf(blank, "lblrncpv"), "00000000001");
    EXPECT_EQ(textOf(blank, "lblDireccionPV"), "CALLE DE EJEMPLO NO. 2");
}

TEST_P(RollReceiptTest, LocationWithoutEcfPrintsThePlaceholderStamp)
{
    const ReportDocument ecf = receipt.render(ctx(), load(true));
    const ReportDocument doc = receipt.render(ctx(), load(false));

    EXPECT_EQ(doc.find("pp2DBarCode2")->text, QString::fromLatin1(kPlaceholderStampAddress));
    EXPECT_EQ(textOf(doc, "lblCodigoSeguridadpvta"), "TOKEN7");
    EXPECT_EQ(textOf(doc, "lblfechafirmapvta"), "Fecha de firma digital: 15/01/2024");
    EXPECT_EQ(ecf.find("pp2DBarCode2")->text, kStampUrl);
}

TEST_P(RollReceiptTest, PrintFlowSettingsPersistBetweenRuns)
{
    receipt.layout().component("lblrncpv").visible = false;
    receipt.layout().component("ppSubReport2").visible = false;
    receipt.render(ctx(), load());
    const ReportDocument second = receipt.render(ctx(), load());
    EXPECT_EQ(second.find("lblrncpv"), nullptr);
    EXPECT_TRUE(second.findAll("fpa_descripcion").isEmpty());
    EXPECT_NE(second.find("tdo_msg_pie_pagina"), nullptr);
}

// Marking the invoice printed: in a transaction of its own when none is open
// (committed), or inside the caller's, which it neither commits nor rolls back.
TEST_P(RollReceiptTest, MarksTheInvoicePrintedInItsOwnOrTheCallersTransaction)
{
    receipt.render(ctx(), load());
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(printedFlag(), "S");

    db().execute("UPDATE facturas SET fac_ind_impresa = ? WHERE fac_codigo = ?", {"N", 7});
    db().begin();
    receipt.render(ctx(), load());
    EXPECT_TRUE(db().inTransaction()) << "the caller's transaction stays open";
    EXPECT_EQ(printedFlag(), "S");
    db().rollback();
    EXPECT_EQ(printedFlag(), "N") << "the update was part of the caller's transaction";

    // Three copies: each run marks it again and leaves no transaction behind.
    for (int copy = 0; copy < 3; ++copy)
        receipt.render(ctx(), load());
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(printedFlag(), "S");
}

TEST_P(RollReceiptTest, FailedUpdateRollsBackOnlyTheTransactionItBegan)
{
    RollReceiptInvoice inv = load();
    db().execute("DROP TABLE facturas");
    EXPECT_THROW(receipt.render(ctx(), inv), DatabaseError);
    EXPECT_FALSE(db().inTransaction()) << "its own transaction was rolled back";
}

QUORBIT_ON_ALL_ENGINES(RollReceiptTest);

}  // namespace
}  // namespace quorbit::test
