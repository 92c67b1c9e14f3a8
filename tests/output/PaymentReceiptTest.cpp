/*
 * Follows the receipt for the down payment of a credit invoice from the database to the printed
 * page. LoadPaymentReceipt joins the invoice with its instalment plan, receivables type and
 * customer into one row, or returns nothing; ReceiptScreenValues adds what the screen knows;
 * PaymentReceiptLayouts turns both into a ReportDocument in one of two layouts. The plain TEST
 * cases at the end need no database and feed values made by hand to check the choice of layout and
 * the headings.
 */
#include "output/PaymentReceipt.h"

#include "schema/BaseSchema.h"
#include "session/Session.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>
#include <ostream>

namespace quorbit::test {
namespace {

// The down payment of plan(), 1234.50, in words with the cents as a fraction of 100. The two must
// be changed together.
const QString kWords = QStringLiteral("UN MIL DOSCIENTOS TREINTA Y CUATRO PESOS CON 50/100");

// An item that was not printed gives the marker, so it cannot be confused with one printed empty,
// as the cashier's name may be.
QString textOf(const ReportDocument& doc, const QString& name)
{
    const ReportItem* item = doc.find(name);
    return item ? item->text : QStringLiteral("<absent>");
}

// The sample company at location 01 with cashier CAJ1: credit invoice FT 9 of
// customer 2 with its instalment plan (down payment 1,234.50 on receipt AN 15);
// FT 10 without a plan; FT 11 whose plan names a receivables type that does not
// exist; FT 12 of a customer that does not exist.
class PaymentReceiptTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentUser = "CAJ1";
        db().execute("UPDATE localidades SET loc_fax = ? WHERE cia_codigo = ? AND loc_codigo = ?",
                     {"809-000-9999", "01", "01"});
        db().execute("UPDATE tipos_documentos SET tdo_msg_encabezado = ?, tdo_msg_pie_pagina = ? "
                     "WHERE cia_codigo = ? AND tdo_codigo = ?",
                     {"DOCUMENTO NO FISCAL", "Conserve este recibo.", "01", "AN"});
        insert("usuarios", {{"usr_codigo", "CAJ1"}, {"usr_nombre", "MARIA CAJERA"}});
        invoice(9, "2");
        plan(9, "AN");
        invoice(10, "2");
        invoice(11, "2");
        plan(11, "ZZ");
        invoice(12, "99");
        plan(12, "AN");
    }

    void insert(const QString& table, const Row& row) { db().insert(BaseTable(table), row); }
    // The name stored on the invoice differs from the one in the customer's master record, which
    // lets the load test tell which of them is used.
    void invoice(int number, const QString& customer)
    {
        insert("facturas", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FT"}, {"fac_codigo", number},
                            {"clt_codigo", customer}, {"clt_nombres", "CLIENTE DE LA FACTURA"},
                            {"fac_fecha", QDate(2026, 12, 14)}, {"fac_neto", "5000.00"}, {"fac_estado", "A"}});
    }
    // The amounts agree: 5000.00 - 1234.50 = 3765.50. The receipt number is 15 for every plan and
    // differs from the invoice numbers, so swapping the two would be noticed.
    void plan(int number, const QString& receiptType)
    {
        insert("facturas_desglose", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FT"},
                                     {"fac_codigo", number}, {"cxc_tdo_codigo", receiptType}, {"cxc_codigo", 15},
                                     {"fac_fecha", QDate(2026, 12, 14)}, {"fac_neto", "5000.00"},
                                     {"fac_inicial", "1234.50"}, {"fac_restante", "3765.50"}, {"fac_cuotas", 6},
                                     {"fpa_codigo", "EF"}});
    }
    SessionContext ctx() { return {db(), s, prompt}; }
    // The expectation only records a failure and carries on, and gtest's ASSERT macros cannot be
    // used in a function that returns a value. An empty map is therefore returned in place of
    // reading a missing row.
    QVariantMap receipt()
    {
        const std::optional<QVariantMap> row = LoadPaymentReceipt(ctx(), "FT", 9);
        EXPECT_TRUE(row.has_value());
        return row.value_or(QVariantMap());
    }
    // The print date is a week after the invoice date, so a layout that took one for the other
    // would fail. The invoice date is passed as finished text and goes into the concept line as it
    // stands.
    ReceiptScreenValues values()
    {
        ReceiptScreenValues v;
        v.userName = ReceiptUserName(ctx());
        v.invoiceDateText = "14/12/2026";
        v.invoiceTypeHeaders = "S";
        v.locationIndicator = true;
        v.printDate = QDate(2026, 12, 21);
        return v;
    }

    Session s;
    PaymentReceiptLayouts layouts;
};

TEST_P(PaymentReceiptTest, LoadsTheInvoiceWithItsPlanReceivablesTypeAndCustomer)
{
    const Row row = receipt();
    EXPECT_EQ(row.text("cia_descripcion"), "EMPRESA DE EJEMPLO, S.R.L.");
    EXPECT_EQ(row.text("loc_descripcion"), "LOCALIDAD DE EJEMPLO");
    EXPECT_EQ(row.text("loc_fax"), "809-000-9999");
    EXPECT_EQ(row.text("clt_nombres"), "CLIENTE DE LA FACTURA");  // the invoice's, not the master's
    EXPECT_EQ(row.text("clt_cedula"), "00000000001");
    EXPECT_EQ(row.text("clt_direccion"), "CALLE DE EJEMPLO NO. 2");
    // The receivables type of the plan, not the invoice's own type.
    EXPECT_EQ(row.text("tdo_descripcion"), "RECIBO DE INICIAL (EJEMPLO)");
    EXPECT_EQ(row.text("tdo_msg_encabezado"), "DOCUMENTO NO FISCAL");
    EXPECT_EQ(row.integer("cxc_codigo"), 15);
    EXPECT_EQ(row.integer("fac_codigo"), 9);
    // Compared as Money, so the amount has to match exactly, with no rounding tolerance.
    EXPECT_EQ(row.money("fac_inicial"), Money::parse("1234.50"));
    EXPECT_EQ(row.date("fac_fecha"), QDate(2026, 12, 14));
    // Every column of the plan, including those the layouts do not print.
    EXPECT_EQ(row.integer("fac_cuotas"), 6);
    EXPECT_EQ(row.text("fpa_codigo"), "EF");
}

TEST_P(PaymentReceiptTest, NoReceiptWithoutEveryJoinedRow)
{
    struct Case {
        const char* name;
        QString location;
        qint64 number;
    };
    // The first three invoices exist but each lacks one row of the join. The last case asks for
    // invoice 9, which is complete at location 01, from location 02, so only the location can rule
    // it out.
    const Case cases[] = {
        {"no instalment plan", "01", 10},
        {"the plan's receivables type does not exist", "01", 11},
        {"the customer does not exist", "01", 12},
        {"no such invoice", "01", 13},
        {"the invoice of another location", "02", 9},
    };
    for (const Case& c : cases) {
        s.CurrentLocation = c.location;
        EXPECT_FALSE(LoadPaymentReceipt(ctx(), "FT", c.number).has_value()) << c.name;
    }
}

TEST_P(PaymentReceiptTest, UserNameOfTheUserLoggedIn)
{
    // The apostrophe in the code would end a text literal if the name were looked up by pasting it
    // into the SQL. Unknown and empty users give an empty name and no error.
    insert("usuarios", {{"usr_codigo", "O'NEIL"}, {"usr_nombre", "JUAN O'NEIL"}});
    const std::pair<QString, QString> cases[] = {
        {"CAJ1", "MARIA CAJERA"},
        {"O'NEIL", "JUAN O'NEIL"},
        {"NADIE", ""},
        {"", ""},
    };
    for (const auto& [user, name] : cases) {
        s.CurrentUser = user;
        EXPECT_EQ(ReceiptUserName(ctx()), name) << user.toStdString();
    }
}

TEST_P(PaymentReceiptTest, Report2PrintsTheAmountLineConceptDetailAndCashier)
{
    const ReportDocument doc = layouts.render(ReceiptLayout::PpReport2, receipt(), values());
    ASSERT_EQ(doc.pages.size(), 1);
    // Half a letter page: 8.5 x 5.5 inches is 215.9 x 139.7 mm.
    EXPECT_EQ(doc.pageSizeMm, QSizeF(215.9, 139.7));
    EXPECT_EQ(textOf(doc, "lblLaSuma2"), "la suma de: ");
    // This layout puts words and figure in a single item, three blanks apart; the other one prints
    // them separately.
    EXPECT_EQ(textOf(doc, "lblMontoLetras"), kWords + "   RD$ 1,234.50");
    EXPECT_EQ(textOf(doc, "lblConcepto"), "Pago de inicial para la factura No. 9 de fecha 14/12/2026");
    EXPECT_EQ(textOf(doc, "dbTdo_Descripcion2"), "RECIBO DE INICIAL (EJEMPLO)");
    EXPECT_EQ(textOf(doc, "dbTdo_Msg_Encabezado2"), "DOCUMENTO NO FISCAL");
    EXPECT_EQ(textOf(doc, "dbCxc_Codigo2"), "15");
    EXPECT_EQ(textOf(doc, "dbFac_Fecha2"), "14/12/2026");
    EXPECT_EQ(textOf(doc, "lblFechaImpValor2"), "21/12/2026");
    EXPECT_EQ(textOf(doc, "dbLoc_Fax2"), "809-000-9999");
    EXPECT_EQ(textOf(doc, "dbClt_Cedula2"), "00000000001");
    const QStringList detail = {textOf(doc, "dbTdo_Codigo2"), textOf(doc, "dbFac_Codigo2"),
                                textOf(doc, "lblInicial2"),   textOf(doc, "dbFac_Neto2"),
                                textOf(doc, "dbFac_Inicial2"), textOf(doc, "dbFac_Restante2")};
    EXPECT_EQ(detail, QStringList({"FT", "9", "INICIAL", "5,000.00", "1,234.50", "3,765.50"}));
    EXPECT_EQ(textOf(doc, "lblusuariorecibo"), "MARIA CAJERA");
    EXPECT_EQ(textOf(doc, "dbTdo_Msg_Pie_Pagina2"), "Conserve este recibo.");
    // The cashier's name stands over the cashier's signature line.
    const ReportItem* name = doc.find("lblusuariorecibo");
    const ReportItem* line = doc.find("lnCajero2");
    ASSERT_TRUE(name && line);
    // The bottom of the name may touch the line but not cross it, give or take 0.01 mm. The
    // caption then has to start below the line.
    EXPECT_LE(name->rectMm.bottom(), line->rectMm.top() + 0.01);
    EXPECT_LT(line->rectMm.top(), doc.find("lblCajero2")->rectMm.top());
}

TEST_P(PaymentReceiptTest, ReciboPrintsTheFigureApartFromTheWordsOnOnePage)
{
    const ReportDocument doc = layouts.render(ReceiptLayout::RepRecibo, receipt(), values());
    ASSERT_EQ(doc.pages.size(), 1) << "the signature prints on the receipt's own page";
    EXPECT_EQ(textOf(doc, "lblRD5"), "RD$");
    EXPECT_EQ(textOf(doc, "dbFac_Inicial5"), "1,234.50");
    EXPECT_EQ(textOf(doc, "lblMontoLetras2"), kWords);
    // Unlike the concept on the other layout, this one ends at the invoice number and leaves out
    // the date.
    EXPECT_EQ(textOf(doc, "lblConcepto2"), "Pago de inicial para la factura No. 9");
    EXPECT_EQ(textOf(doc, "dbClt_Nombres5"), "CLIENTE DE LA FACTURA");
    EXPECT_EQ(textOf(doc, "dbFac_Fecha5"), "14/12/2026");
    EXPECT_EQ(textOf(doc, "lblFirmaCajero5"), "Firma del Cajero(a)");
    EXPECT_EQ(textOf(doc, "lblLineaFirma5"), QString(68, '-'));
    // The figure follows "RD$" on the same line, the words below it.
    EXPECT_DOUBLE_EQ(doc.find("lblRD5")->rectMm.top(), doc.find("dbFac_Inicial5")->rectMm.top());
    EXPECT_GT(doc.find("dbFac_Inicial5")->rectMm.left(), doc.find("lblRD5")->rectMm.left());
    EXPECT_GT(doc.find("lblMontoLetras2")->rectMm.top(), doc.find("dbFac_Inicial5")->rectMm.top());
}

// The layout follows the company's billing parameter; a company without
// parameters gets ppReport2.
TEST_P(PaymentReceiptTest, CompanyReceiptLayoutReadsTheBillingParameter)
{
    // The updates below need a row to act on. Without one they would change nothing, and the N
    // case would still pass because a company without parameters gets the same layout.
    ASSERT_EQ(db().scalar("SELECT COUNT(*) FROM parametros_fac WHERE cia_codigo = ?", {"01"}).toInt(), 1);
    const std::pair<QString, ReceiptLayout> cases[] = {
        {"P", ReceiptLayout::RepRecibo},
        {"N", ReceiptLayout::PpReport2},
    };
    for (const auto& [parameter, layout] : cases) {
        db().execute("UPDATE parametros_fac SET par_formato_factura_cr = ? WHERE cia_codigo = ?", {parameter, "01"});
        EXPECT_EQ(CompanyReceiptLayout(ctx()), layout) << parameter.toStdString();
    }
    s.CurrentCompany = "99";
    EXPECT_EQ(CompanyReceiptLayout(ctx()), ReceiptLayout::PpReport2);
}

// Supplies the parameters for the TEST_P cases above; the tests from here on are plain and run
// once.
QUORBIT_ON_ALL_ENGINES(PaymentReceiptTest);

TEST(ReceiptLayoutChoice, ByTheCreditInvoiceFormatParameter)
{
    // Trailing blanks are ignored but case is not: "P " selects RepRecibo and "p" does not. Every
    // other value, the empty one included, falls back to PpReport2.
    const std::pair<QString, ReceiptLayout> cases[] = {
        {"P", ReceiptLayout::RepRecibo},
        {"P ", ReceiptLayout::RepRecibo},  // a padded CHAR column
        {"X", ReceiptLayout::PpReport2},
        {"", ReceiptLayout::PpReport2},
        {"p", ReceiptLayout::PpReport2},
    };
    for (const auto& [parameter, layout] : cases)
        EXPECT_EQ(ChooseReceiptLayout(parameter), layout) << parameter.toStdString();
    EXPECT_TRUE(PreviewMaximised(ReceiptLayout::PpReport2));
    EXPECT_FALSE(PreviewMaximised(ReceiptLayout::RepRecibo));
}

// One layouts object printing a run of receipts, as the screen does: each print
// shows exactly what its own document type and location indicator ask for.
TEST(PaymentReceiptHeadings, LocationBlockAndCompanyNameFollowEachPrint)
{
    // Just the columns these headings need, so the render also has to cope with a row that lacks
    // the rest.
    const QVariantMap receipt = {{"cia_descripcion", "LA EMPRESA"}, {"loc_descripcion", "LA LOCALIDAD"},
                                 {"loc_direccion", "LA DIRECCION"}, {"loc_telefono", "809-1"},
                                 {"loc_fax", "809-2"},              {"fac_codigo", 9},
                                 {"fac_inicial", 100}};
    const QStringList locationBlock = {"dbLoc_Descripcion2", "dbLoc_Direccion2", "lblTelefono2",
                                       "dbLoc_Telefono2",    "lblFax2",          "dbLoc_Fax2"};
    struct Case {
        const char* headers;
        bool indicator;
        bool blockShown;
        bool companyShown;
    };
    // The order matters because visibility set for one print stays on the shared object: the
    // second case must bring back the block hidden by the first, and the fourth the block hidden
    // by the third. A small n hides it like N, and an empty flag shows it.
    const Case cases[] = {
        {"N", true, false, true},  // the company's name follows the indicator alone
        {"S", true, true, true},   // shown again after a type without headings
        {"N", false, false, false},
        {"", false, true, false},
        {"n", true, false, true},
        {"S", true, true, true},
    };
    PaymentReceiptLayouts layouts;
    int run = 0;
    for (const Case& c : cases) {
        ReceiptScreenValues v;
        v.invoiceTypeHeaders = c.headers;
        v.locationIndicator = c.indicator;
        const ReportDocument doc = layouts.render(ReceiptLayout::PpReport2, receipt, v);
        for (const QString& name : locationBlock)
            EXPECT_EQ(doc.find(name) != nullptr, c.blockShown) << "print " << run << ": " << name.toStdString();
        EXPECT_EQ(doc.find("dbCia_Descripcion2") != nullptr, c.companyShown) << "print " << run;
        // The label of the print date is not part of the location block and must stay in every
        // case.
        EXPECT_NE(doc.find("lblFechaImp2"), nullptr) << "print " << run;
        ++run;
    }
}

TEST(PaymentReceiptHeadings, EachPrintShowsItsOwnCashier)
{
    PaymentReceiptLayouts layouts;
    const QVariantMap receipt = {{"fac_codigo", 9}, {"fac_inicial", 100}};
    // The named user goes first, so a name left over from that print would show in the second.
    // With no name the item is still printed, as an empty text.
    for (const QString& user : {QStringLiteral("MARIA CAJERA"), QString()}) {
        ReceiptScreenValues v;
        v.userName = user;
        EXPECT_EQ(textOf(layouts.render(ReceiptLayout::PpReport2, receipt, v), "lblusuariorecibo"), user);
    }
}

}  // namespace
}  // namespace quorbit::test
