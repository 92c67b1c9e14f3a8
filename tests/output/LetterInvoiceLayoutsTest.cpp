/*
 * Checks printed letter invoices from database rows to page items, on every engine the closing
 * macro supplies. Each test seeds or alters rows, has LoadLetterInvoice collect them with the
 * screen's values into a LetterInvoice, and renders that through LetterInvoiceLayouts into a
 * ReportDocument, whose items are looked up by name for text, position and presence. A loaded
 * invoice is a snapshot, so a test that changes rows must load again before it renders. Print
 * settings go to the layouts object through apply, ahead of the render that should show them.
 */
#include "output/LetterInvoiceLayouts.h"

#include "platform/Errors.h"
#include "schema/BaseSchema.h"
#include "session/Session.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace quorbit::test {
namespace {

// The code at the end is percent-encoded: %2B stands for a plus sign, so it is the same Ab3+z9
// that the state row keeps in plain form. The tests compare the whole string, so the address has
// to reach the QR item without being decoded or encoded a second time.
const QString kStampUrl = QStringLiteral(
    "https://ecf.dgii.gov.do/testecf/ConsultaTimbre?RncEmisor=999000004&ENCF=E320000000009&CodigoSeguridad=Ab3%2Bz9");

// The sample company at location 01: a credit invoice FT 9 of customer 2 (with a
// nickname, a contact, a mobile and a province and sector) with two lines, the
// second one with a serial number, an instalment plan and its e-CF state row; and a
// cash invoice FC 7 of the same customer with a walk-in customer row and three
// payment forms, one of them reversed.
class LetterInvoiceLayoutsTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        // The base fixture must run first: it opens the database and supplies rows that are only
        // updated or referred to here, such as customer 2 and the document types.
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentUser = "CAJ1";
        prompt.watch(db());
        // VEN1 is the user who added the invoices, while the session runs as CAJ1. Only the
        // creator has this name, so finding PEDRO CREADOR on the page proves that the invoice's
        // own user is printed and not the one logged in.
        insert("usuarios", {{"usr_codigo", "VEN1"}, {"usr_nombre", "PEDRO CREADOR"}});
        insert("provincias_pueblos", {{"cia_codigo", "01"}, {"pro_codigo", "01"}, {"pro_descripcion", "SANTIAGO"}});
        // A sector is keyed by province and sector together, so the customer below must carry the
        // pair 01 and 05; with another province the address would lose LOS JARDINES.
        insert("sectores", {{"cia_codigo", "01"}, {"pro_codigo", "01"}, {"sec_codigo", "05"},
                            {"sec_descripcion", "LOS JARDINES"}});
        db().execute("UPDATE clientes SET clt_apodo = ?, clt_contacto = ?, clt_celular = ?, pro_codigo = ?, "
                     "sec_codigo = ? WHERE cia_codigo = ? AND clt_codigo = ?",
                     {"PEPE", "JUAN CONTACTO", "829-111-2222", "01", "05", "01", "2"});

        invoice("FT", 9, "30");
        // The two lines agree with the fixed header amounts: 2 x 250 = 500 and 1 x 600 = 600 make
        // the gross 1,100.00, the taxes 45 + 108 make 153.00, and both together the net 1,253.00.
        line("FT", 9, 1, "0001", "2", 250, "45.00", "500.00", "", "PRIMERA LINEA");
        line("FT", 9, 2, "0002", "1", 600, "108.00", "600.00", "SN-778899", "COMENTARIO OCULTO");
        // The initial payment is zero and the advance is 500.00, so a printed 500.00 can only have
        // come from the advance. The remaining 680.00 over 12 instalments is 56.67 each after
        // rounding.
        insert("facturas_desglose", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FT"},
                                     {"fac_codigo", 9}, {"fac_inicial", "0.00"}, {"fac_anticipo", "500.00"},
                                     {"fac_cuotas", 12}, {"fac_monto_cuotas", "56.67"}, {"fac_restante", "680.00"},
                                     {"fac_completivo_inicial", "0.00"}, {"fac_inicial_no_pagado", "0.00"}});
        // The blanks around the three values are deliberate. The expected texts have none, so the
        // stamp test fails if the padding is no longer trimmed.
        insert("Ecf_Estados", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FT"}, {"fac_codigo", 9},
                               {"url_imagen_qr", kStampUrl + "  "}, {"codigo_seguridad", " Ab3+z9 "},
                               {"fecha_firma", " 20-01-2024 09:15:00 "}});

        invoice("FC", 7, "00");
        line("FC", 7, 1, "0001", "1", 1000, "180.00", "1180.00", "", "");
        insert("facturas_clientes_contado", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"},
                                             {"fac_codigo", 7}, {"clt_nombres", "ANA DE PASO"},
                                             {"clt_cedula", "40200000001"}, {"clt_direccion", "AV. INDEPENDENCIA 5"},
                                             {"clt_descripcion", "FRENTE AL PARQUE"},
                                             {"clt_telefono", "809-222-3333"}});
        // The two live payments, 1,000.00 + 180.00, cover the line's net of 1,180.00. The third
        // has state R and an amount of its own, so it would stand out if it slipped into the
        // breakdown.
        payment("FC", 7, 1, "EF", "1000.00", "P");
        payment("FC", 7, 2, "TC", "180.00", "P");
        payment("FC", 7, 3, "CK", "999.00", "R");
    }

    void insert(const QString& table, const Row& row) { db().insert(BaseTable(table), row); }
    // The number is appended to the NCF and to the token. Invoice 9 gets E320000000009, the one
    // named in kStampUrl, and a token ending in TOKEN9, the code expected when no e-CF stamp
    // applies. Numbers of one digit keep both at that length. The amounts are constants, so lines
    // that a test adds do not change the header totals.
    void invoice(const QString& type, int number, const QString& term)
    {
        insert("facturas", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", type}, {"fac_codigo", number},
                            {"clt_codigo", "2"}, {"ven_codigo", "01"}, {"cpa_codigo", term},
                            {"fac_fecha", QDateTime(QDate(2024, 1, 20), QTime(0, 0))}, {"ncf_codigo", "E32"},
                            {"fac_ncf", "E32000000000" + QString::number(number)}, {"fac_bruto", "1100.00"},
                            {"fac_subtotal", "1100.00"}, {"fac_descuento", "0.00"}, {"fac_impuesto", "153.00"},
                            {"fac_neto", "1253.00"}, {"fac_estado", "A"}, {"fac_ind_impresa", "N"},
                            {"fac_concepto", "VENTA DE EJEMPLO"}, {"hora_add", "10:11:12"},
                            {"usr_codigo_add", "VEN1"}, {"token", "0123456789abcdefTOKEN" + QString::number(number)}});
    }
    // Price is a plain number while quantity, tax and net are decimal texts. Nothing is computed
    // here: the net is stored as given, so a caller has to pass amounts that agree when a test
    // depends on their sum.
    void line(const QString& type, int number, int item, const QString& article, const QString& quantity,
              double price, const QString& tax, const QString& net, const QString& serial, const QString& comment)
    {
        insert("facturas_detalle", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", type},
                                    {"fac_codigo", number}, {"dfa_item", item}, {"art_codigo", article},
                                    {"tpi_codigo", "01"}, {"alm_codigo", "02"}, {"dfa_cantidad", quantity},
                                    {"dfa_precio", price}, {"dfa_impuesto", tax}, {"dfa_neto", net},
                                    {"sar_codigo", serial}, {"dfa_comentario", comment}});
    }
    void payment(const QString& type, int number, int item, const QString& method, const QString& amount,
                 const QString& state)
    {
        insert("facturas_formas_pago", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", type},
                                        {"fac_codigo", number}, {"fpa_item", item}, {"fpa_codigo", method},
                                        {"fpa_monto", amount}, {"fpa_estado", state}});
    }
    // The values the calling screen would hand over. The name must not be empty, because load
    // takes an empty name as the sign that no values were given.
    LetterScreenValues screen(bool issuesEcf = true)
    {
        LetterScreenValues v;
        v.customerName = "CLIENTE DE EJEMPLO";
        v.quantityCaption = "Cant.";
        v.locationIssuesEcf = issuesEcf;
        v.locationIndicator = true;
        return v;
    }
    // Values with an empty customer name are replaced whole by screen(), so a test that wants to
    // change one setting must start from screen() and not from a blank LetterScreenValues, or its
    // setting is lost.
    LetterInvoice load(const QString& type, int number, LetterLayout layout = LetterLayout::Report1,
                       const LetterScreenValues& values = {})
    {
        LetterInvoice inv = LoadLetterInvoice(ctx(), layout, type, number,
                                              values.customerName.isEmpty() ? screen() : values);
        // Pinned after loading, so that the printed date is 21/01/2024 whatever day the test runs.
        // It also differs from the invoice date, which shows up a mix-up of the two.
        inv.printedAt = QDateTime(QDate(2024, 1, 21), QTime(8, 0));
        return inv;
    }
    // The marker separates an item that was not printed from one printed with an empty text;
    // several tests depend on that difference. Only one page is searched, the first unless told
    // otherwise.
    static QString textOf(const ReportDocument& doc, const QString& name, int page = 0)
    {
        const ReportItem* item = doc.find(name, page);
        return item ? item->text : QStringLiteral("<absent>");
    }
    // Gathers the item from the whole document, one text per occurrence. The tests compare the
    // list in order, so it checks the sequence of the lines as well as their contents.
    static QStringList allTexts(const ReportDocument& doc, const QString& name)
    {
        QStringList texts;
        for (const ReportItem* item : doc.findAll(name))
            texts << item->text;
        return texts;
    }
    // Reads the flag back from the table and not from the loaded invoice, so it would reveal a
    // write made during loading or rendering. The location is not in the condition, which is
    // enough while each type and number occurs once in the company.
    QString printedFlag(const QString& type, int number)
    {
        return db().scalar("SELECT fac_ind_impresa FROM facturas WHERE cia_codigo = ? AND tdo_codigo = ? "
                           "AND fac_codigo = ?",
                           {"01", type, number})
            .toString();
    }
    // Built afresh for every load, so what a test has changed in the session by then is taken into
    // account.
    SessionContext ctx() { return {db(), s, prompt}; }

    Session s;
    // gtest makes a new fixture for each test, so this object starts clean there, but all renders
    // within one test share it along with whatever apply has set.
    LetterInvoiceLayouts layouts;
};

TEST_P(LetterInvoiceLayoutsTest, MainLayoutPrintsCustomerLinesTotalsInstalmentsAndTheStamp)
{
    const ReportDocument doc = layouts.render(LetterLayout::Report1, load("FT", 9));

    ASSERT_EQ(doc.pages.size(), 1);
    // Full letter height: 11 inches x 25.4 = 279.4 mm.
    EXPECT_DOUBLE_EQ(doc.pageSizeMm.height(), 279.4);
    // Customer block: the credit customer's master row, the nickname in brackets.
    EXPECT_EQ(textOf(doc, "lblclt_nombres"), "CLIENTE DE EJEMPLO (PEPE)");
    EXPECT_EQ(textOf(doc, "lblrnccedula"), "CEDULA: 00000000001");
    EXPECT_EQ(textOf(doc, "lblclt_contacto"), "JUAN CONTACTO");
    EXPECT_EQ(textOf(doc, "lblClt_Telefonos"), "Teléfono: 809-000-0001  Celular: 829-111-2222");
    // The memo may contain line breaks where the address was wrapped. Turning them into blanks
    // checks the three parts and their order without tying the test to the wrap width.
    EXPECT_EQ(textOf(doc, "memDireccion").replace('\n', ' '), "CALLE DE EJEMPLO NO. 2, LOS JARDINES, SANTIAGO");
    EXPECT_EQ(textOf(doc, "lblCantidad"), "Cant.");
    EXPECT_EQ(textOf(doc, "Fac_fecha"), "20/01/2024");
    EXPECT_EQ(textOf(doc, "CPA_DESCRIPCION"), "CREDITO A 30 DIAS");
    EXPECT_EQ(textOf(doc, "HORA_ADD"), "10:11:12");
    EXPECT_EQ(textOf(doc, "lblFechaImpresion"), "21/01/2024");
    // Location heading, then the customer block, then the column headings and the lines.
    EXPECT_GT(doc.find("lblclt_nombres")->rectMm.top(), doc.find("dbCia_Descripcion")->rectMm.bottom());
    EXPECT_GT(doc.find("Dfa_neto")->rectMm.top(), doc.find("lblImporte")->rectMm.bottom());
    EXPECT_GT(doc.find("lblImporte")->rectMm.top(), doc.find("memDireccion")->rectMm.bottom());
    // Lines in their formats; the serial number replaces the comment.
    EXPECT_EQ(allTexts(doc, "Dfa_cantidad"), QStringList({"2.00", "1.00"}));
    // Four decimals on this object; the reissue copy prints the same prices with two.
    EXPECT_EQ(allTexts(doc, "Dfa_precio"), QStringList({"250.0000", "600.0000"}));
    EXPECT_EQ(allTexts(doc, "ALM_CODIGO_1"), QStringList({"02", "02"}));
    EXPECT_EQ(allTexts(doc, "dbmemo"), QStringList({"PRIMERA LINEA", "SN-778899"}));
    // Only the second line has a serial number, so there must be a single label, and its top has
    // to match the second memo and not the first.
    ASSERT_EQ(doc.findAll("lblserie").size(), 1);
    EXPECT_DOUBLE_EQ(doc.findAll("lblserie")[0]->rectMm.top(), doc.findAll("dbmemo")[1]->rectMm.top());
    // Totals and the instalment plan after the last line.
    EXPECT_EQ(textOf(doc, "Fac_neto"), "1,253.00");
    EXPECT_EQ(textOf(doc, "FAC_BRUTO"), "1,100.00");
    EXPECT_GT(doc.find("Fac_neto")->rectMm.top(), doc.findAll("Dfa_neto").last()->rectMm.bottom());
    EXPECT_EQ(textOf(doc, "lblFac_inicial"), "500.00") << "the advance counts as initial payment";
    // The number of instalments goes through the same two-decimal format as the amounts, hence
    // 12.00.
    EXPECT_EQ(textOf(doc, "lblfac_cuotas"), "12.00");
    EXPECT_EQ(textOf(doc, "lblfac_monto_cuotas"), "56.67");
    EXPECT_EQ(textOf(doc, "lblfac_restante"), "680.00");
    // Both amounts are stored as 0.00. A zero leaves the item out altogether, where a blank text
    // would have left it present and empty.
    EXPECT_EQ(textOf(doc, "lblfac_completivo_inicial"), "<absent>");
    EXPECT_EQ(textOf(doc, "lblfac_inicial_no_pagado"), "<absent>");
    // The stamp from the state row, at the foot of the page.
    const ReportItem* qr = doc.find("pp2DBarCode1");
    ASSERT_NE(qr, nullptr);
    EXPECT_EQ(qr->kind, ReportItemKind::QrCode);
    EXPECT_EQ(qr->text, kStampUrl);
    // The stamp has to start lower than 279.4 - 6.35 - 46 = 227.05 mm from the top, which keeps it
    // in the foot of the page. The 0.01 absorbs rounding in the conversion of units.
    EXPECT_GT(qr->rectMm.top(), 279.4 - 6.35 - 46 - 0.01);
    EXPECT_EQ(textOf(doc, "lblCodigoSeguridad"), "Codigo de Seguridad : Ab3+z9");
    EXPECT_EQ(textOf(doc, "lblFechayfirma"), "Fecha de firma digital : 20-01-2024 09:15:00");
    EXPECT_EQ(textOf(doc, "lblUsuario"), "PEDRO CREADOR");
    EXPECT_EQ(printedFlag("FT", 9), "N") << "the print flow marks the invoice printed, not the layout";
    // An invoice whose related rows are all there must load without asking or warning; on failure
    // the messages shown are listed.
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join('|').toStdString();

    // The completing and unpaid initial amounts print with their due dates (kept as dd/mm/yyyy texts).
    db().execute("UPDATE facturas_desglose SET fac_anticipo = ?, fac_completivo_inicial = ?, fac_vence_completivo = ?, "
                 "fac_inicial_no_pagado = ?, fac_vence_inicial_npag = ? WHERE tdo_codigo = ?",
                 {"0.00", "1200.00", "15/02/2024", "300.00", "01/03/2024", "FT"});
    const ReportDocument again = layouts.render(LetterLayout::Report1, load("FT", 9));
    EXPECT_EQ(textOf(again, "lblFac_inicial"), "<absent>");
    EXPECT_EQ(textOf(again, "lblfac_completivo_inicial"), "1,200.00  D/F: 15/02/2024");
    EXPECT_EQ(textOf(again, "lblfac_inicial_no_pagado"), "300.00  D/F: 01/03/2024");
}

TEST_P(LetterInvoiceLayoutsTest, CashInvoicePrintsTheWalkInCustomerAndThePaymentBreakdown)
{
    LetterPrintSettings settings;
    // The memo text is supplied by the caller and printed line by line, whereas the breakdown
    // further down is read from the payment rows. The two are independent, so both are checked.
    settings.paymentMemo = {"EFECTIVO 1,000.00", "TARJETA DE CREDITO 180.00"};
    settings.visible["ppSubReport1"] = true;
    layouts.apply(settings);
    ReportDocument doc = layouts.render(LetterLayout::Report1, load("FC", 7));

    // The name is the screen's, neither ANA DE PASO from the walk-in row nor followed by the
    // nickname. Tax number, address and telephone do come from the walk-in row.
    EXPECT_EQ(textOf(doc, "lblclt_nombres"), "CLIENTE DE EJEMPLO");
    EXPECT_EQ(textOf(doc, "lblrnccedula"), "RNC/Ced.: 40200000001");
    EXPECT_EQ(textOf(doc, "memDireccion"), "AV. INDEPENDENCIA 5, FRENTE AL PARQUE");
    // Three blanks follow the colon here and one on the credit invoice; the texts are compared
    // exactly, so the spacing counts.
    EXPECT_EQ(textOf(doc, "lblClt_Telefonos"), "Teléfono:   809-222-3333");
    EXPECT_EQ(textOf(doc, "memfpaft"), "EFECTIVO 1,000.00\nTARJETA DE CREDITO 180.00");
    EXPECT_EQ(allTexts(doc, "fpa_descripcion"), QStringList({"EFECTIVO", "TARJETA DE CREDITO"}))
        << "the reversed payment is left out";
    EXPECT_EQ(allTexts(doc, "fpa_monto"), QStringList({"1,000.00", "180.00"}));
    EXPECT_GT(doc.find("fpa_monto")->rectMm.top(), doc.find("Fac_neto")->rectMm.top());
    EXPECT_EQ(textOf(doc, "lblFac_inicial"), "<absent>") << "no instalment plan, no block";

    // A walk-in row without cédula takes the customer's RNC or cédula.
    db().execute("UPDATE facturas_clientes_contado SET clt_cedula = ? WHERE tdo_codigo = ?", {"", "FC"});
    // The new number is that of customer 2, but the caption stays RNC/Ced. and does not turn into
    // the CEDULA of the credit invoice.
    doc = layouts.render(LetterLayout::Report1, load("FC", 7));
    EXPECT_EQ(textOf(doc, "lblrnccedula"), "RNC/Ced.: 00000000001");

    // The same settings object is changed and applied again, so the flag is the only difference.
    // The payments are still in the table, which shows that the flag alone removes the breakdown.
    settings.visible["ppSubReport1"] = false;
    layouts.apply(settings);
    doc = layouts.render(LetterLayout::Report1, load("FC", 7));
    EXPECT_TRUE(doc.findAll("fpa_descripcion").isEmpty());
}

// Captions persist on a layout object between prints: a second invoice shows none
// of the first one's customer, instalments or nickname.
TEST_P(LetterInvoiceLayoutsTest, ASecondInvoiceOnTheSameLayoutKeepsNothingOfTheFirst)
{
    ReportDocument doc = layouts.render(LetterLayout::Report1, load("FT", 9));
    // Stops here if the first print did not fill the contact, since the later checks for leftovers
    // would then pass without proving anything.
    ASSERT_EQ(textOf(doc, "lblclt_contacto"), "JUAN CONTACTO");
    doc = layouts.render(LetterLayout::Report1, load("FT", 9));
    EXPECT_EQ(textOf(doc, "lblclt_nombres"), "CLIENTE DE EJEMPLO (PEPE)") << "the nickname is added once";

    // A cash invoice whose walk-in customer row is missing.
    db().execute("DELETE FROM facturas_clientes_contado WHERE tdo_codigo = ?", {"FC"});
    LetterScreenValues other = screen(false);
    other.customerName = "OTRO CLIENTE";
    doc = layouts.render(LetterLayout::Report1, load("FC", 7, LetterLayout::Report1, other));
    EXPECT_EQ(textOf(doc, "lblclt_nombres"), "OTRO CLIENTE");
    // These items are still printed, with an empty text, while the instalment items in the next
    // loop must be missing altogether.
    for (const char* name : {"lblrnccedula", "lblclt_contacto", "lblClt_Telefonos", "memDireccion"})
        EXPECT_EQ(textOf(doc, name), "") << name;
    for (const char* name : {"lblFac_inicial", "lblfac_cuotas", "lblfac_monto_cuotas", "lblfac_restante"})
        EXPECT_EQ(textOf(doc, name), "<absent>") << name;
    // Searching the text of the whole document also catches a leftover in an item that the loops
    // above do not name.
    const QString everything = doc.texts().join('|');
    for (const char* part : {"PEPE", "JUAN", "SANTIAGO", "Ab3+z9", "SN-778899"})
        EXPECT_FALSE(everything.contains(part)) << part << " in " << everything.toStdString();
    EXPECT_EQ(doc.find("pp2DBarCode1")->text, "https://dgii.gov.do/");
}

TEST_P(LetterInvoiceLayoutsTest, VisibilityRules)
{
    // Three separate switches are covered. The headings flag of the document type governs the ten
    // names in the loop below, the location indicator alone governs the company name, and a
    // delivery value of S governs lblconduce.
    struct Case {
        const char* what;
        QString headings;  // tdo_ind_encabezados
        bool locationIndicator;
        QString delivery;  // fac_delivery
    };
    // The second case is the telling one: with headings off the company name must still print, so
    // it cannot hang on the same flag as the location block.
    const Case cases[] = {
        {"headings shown", "S", true, "N"},
        {"headings hidden, name by the indicator", "N", true, "S"},
        {"headings hidden, no name", "N", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both rows are written in every pass, so no case depends on what an earlier one stored.
        // The layout object is shared, however, and has to set visibility anew for each print.
        db().execute("UPDATE tipos_documentos SET tdo_ind_encabezados = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                     {c.headings, "01", "FT"});
        db().execute("UPDATE facturas SET fac_delivery = ? WHERE tdo_codigo = ?", {c.delivery, "FT"});
        LetterScreenValues values = screen();
        values.locationIndicator = c.locationIndicator;
        const ReportDocument doc = layouts.render(LetterLayout::Report1, load("FT", 9, LetterLayout::Report1, values));
        const bool shown = c.headings != "N";
        for (const char* name : {"dbLoc_Descripcion", "lblTelef", "dbLoc_Telefono", "lblFax", "dbLoc_Fax", "lblrnc",
                                 "dbtcia_rnc", "lblcontacto", "lblclt_contacto", "lblrnccedula"})
            EXPECT_EQ(doc.find(name) != nullptr, shown) << name;
        EXPECT_EQ(doc.find("dbCia_Descripcion") != nullptr, c.locationIndicator);
        EXPECT_EQ(doc.find("lblconduce") != nullptr, c.delivery == "S");
    }
}

TEST_P(LetterInvoiceLayoutsTest, AtALocationWithoutEcfTheStampIsThePlaceholder)
{
    // The e-CF state row of FT 9 is still in the table, yet a location that issues no e-CF must
    // ignore it. The security code is then the last six characters of the token, TOKEN9, and the
    // signature date is the invoice date instead of the signing time.
    const ReportDocument doc =
        layouts.render(LetterLayout::Report1, load("FT", 9, LetterLayout::Report1, screen(false)));
    EXPECT_EQ(doc.find("pp2DBarCode1")->text, QString::fromLatin1(kPlaceholderStampAddress));
    EXPECT_EQ(textOf(doc, "lblCodigoSeguridad"), "Codigo de Seguridad : TOKEN9");
    EXPECT_EQ(textOf(doc, "lblFechayfirma"), "Fecha de firma digital : 20/01/2024");
}

TEST_P(LetterInvoiceLayoutsTest, HalfLetterPageAndManyLinesBreakIntoPagesWithTheHeaderRepeated)
{
    // Items 3 to 40 add 38 lines to the two of the fixture, making 40, enough to run over several
    // short pages.
    for (int item = 3; item <= 40; ++item)
        line("FT", 9, item, "0001", "1", 10, "1.80", "10.00", "", "");
    LetterPrintSettings settings;
    // 5.5 inches x 25.4 = 139.7 mm. The width is not set and stays at 8.5 inches, 215.9 mm.
    settings.pageHeightInches = 5.5;
    settings.captions["lblNCF"] = "NCF: E32000000009";
    settings.visible["lblreimpresion"] = true;
    // One text can carry several style words separated by blanks; both must reach the font.
    settings.fontStyle["dbttipodocumento"] = "bold underline";
    layouts.apply(settings);
    const ReportDocument doc = layouts.render(LetterLayout::Report1, load("FT", 9));

    EXPECT_DOUBLE_EQ(doc.pageSizeMm.height(), 139.7);
    EXPECT_DOUBLE_EQ(doc.pageSizeMm.width(), 215.9);
    // Only a lower limit, because the exact number of pages depends on row heights. That no line
    // is lost or printed twice at a break is settled by the count of 40 that follows.
    ASSERT_GE(doc.pages.size(), 3);
    EXPECT_EQ(doc.findAll("Dfa_neto").size(), 40);
    EXPECT_GE(doc.pages[0].items.size(), 1);
    EXPECT_NE(doc.find("Dfa_neto", 0), nullptr) << "the first page holds lines too";
    for (int page = 0; page < doc.pages.size(); ++page) {
        SCOPED_TRACE(page);
        EXPECT_NE(doc.find("dbCia_Descripcion", page), nullptr);
        EXPECT_NE(doc.find("lblreimpresion", page), nullptr);
        EXPECT_EQ(doc.find("pp2DBarCode1", page)->text, kStampUrl);
        // Nothing may reach into the bottom margin: 139.7 - 6.35 = 133.35 mm is the lowest edge
        // allowed, plus 0.01 for rounding.
        for (const ReportItem& item : doc.pages[page].items)
            EXPECT_LE(item.rectMm.bottom(), 139.7 - 6.35 + 0.01) << item.name.toStdString();
    }
    EXPECT_EQ(textOf(doc, "lblNCF"), "NCF: E32000000009");
    EXPECT_TRUE(doc.find("dbttipodocumento")->font.bold && doc.find("dbttipodocumento")->font.underline);
    EXPECT_EQ(doc.find("lblclt_nombres", 1), nullptr) << "the invoice heading prints once";
    // The totals follow the last line, so they belong on the last page. Pages are numbered from
    // zero here, hence the minus one.
    EXPECT_NE(doc.find("Fac_neto", int(doc.pages.size()) - 1), nullptr);
}

TEST_P(LetterInvoiceLayoutsTest, ProductLineLayoutSumsEachLine)
{
    insert("lineas", {{"cia_codigo", "01"}, {"lin_codigo", "A"}, {"lin_descripcion", "LINEA A"}});
    insert("lineas", {{"cia_codigo", "01"}, {"lin_codigo", "B"}, {"lin_descripcion", "LINEA B"}});
    // Line B gets this single line, 3 x 100 = 300. The group sums are then 500 + 600 = 1,100.00
    // for A and 300.00 for B, taken from the nets without tax.
    line("FT", 9, 3, "0003", "3", 100, "54.00", "300.00", "", "");
    db().execute("UPDATE facturas_detalle SET lin_codigo = ? WHERE tdo_codigo = ? AND dfa_item IN (?, ?)",
                 {"A", "FT", 1, 2});
    db().execute("UPDATE facturas_detalle SET lin_codigo = ? WHERE tdo_codigo = ? AND dfa_item = ?", {"B", "FT", 3});
    LetterPrintSettings settings;
    settings.captions["lblclt_nombre10"] = "CLIENTE DE EJEMPLO";
    settings.visible["GroupHeaderBand1"] = true;
    // Header and footer bands have separate flags: the first shows the description of the product
    // line, the second its sum.
    settings.visible["GroupFooterBand1"] = true;
    layouts.apply(settings);
    ReportDocument doc = layouts.render(LetterLayout::Report10, load("FT", 9, LetterLayout::Report10));

    EXPECT_EQ(allTexts(doc, "lin_descripcion10"), QStringList({"LINEA A", "LINEA B"}));
    EXPECT_EQ(allTexts(doc, "dbcSumaLinea10"), QStringList({"1,100.00", "300.00"}));
    // This layout prints whole quantities without decimals, unlike the 2.00 of the main layout.
    EXPECT_EQ(allTexts(doc, "Dfa_cantidad10"), QStringList({"2", "1", "3"}));
    EXPECT_EQ(textOf(doc, "lblclt_nombre10"), "CLIENTE DE EJEMPLO");
    // The net comes from the invoice header, so the line added above does not raise it.
    EXPECT_EQ(textOf(doc, "fac_neto10"), "1,253.00");

    settings.visible["GroupHeaderBand1"] = false;
    settings.visible["GroupFooterBand1"] = false;
    layouts.apply(settings);
    doc = layouts.render(LetterLayout::Report10, load("FT", 9, LetterLayout::Report10));
    EXPECT_TRUE(doc.findAll("lin_descripcion10").isEmpty());
    EXPECT_TRUE(doc.findAll("dbcSumaLinea10").isEmpty());
}

TEST_P(LetterInvoiceLayoutsTest, LogoLayoutSplitsTheAddressAndShowsUnitsByTheParameter)
{
    // The first address item takes 60 characters, so the A's fill it exactly and the 15 B's move
    // to the second, followed by two blanks and the customer's description. A split one character
    // off would mix the letters.
    const QString address = QString(60, 'A') + QString(15, 'B');
    db().execute("UPDATE clientes SET clt_direccion = ?, clt_descripcion = ? WHERE cia_codigo = ? AND clt_codigo = ?",
                 {address, "CERCA", "01", "2"});
    LetterScreenValues values = screen();
    values.unitBreakdown = true;
    ReportDocument doc = layouts.render(LetterLayout::Report11, load("FT", 9, LetterLayout::Report11, values));
    EXPECT_EQ(textOf(doc, "lblclt_direccion11"), QString(60, 'A'));
    EXPECT_EQ(textOf(doc, "lblclt_direccion111"), QString(15, 'B') + "  CERCA");
    EXPECT_EQ(textOf(doc, "lblclt_sector11"), "LOS JARDINES, SANTIAGO");
    EXPECT_EQ(textOf(doc, "lblrnccedula11"), "CEDULA: 00000000001");
    // The customer has a nickname, but this layout prints the name without it.
    EXPECT_EQ(textOf(doc, "lblclt_nombres11"), "CLIENTE DE EJEMPLO");
    EXPECT_NE(doc.find("dbUnidad11"), nullptr);
    EXPECT_NE(doc.find("dbloc_Descripcion11"), nullptr);
    EXPECT_EQ(doc.find("ppImage11"), nullptr);

    values.unitBreakdown = false;
    LetterPrintSettings settings;
    // A page footer is addressed with the name of its report in front, while the group bands above
    // are named alone.
    settings.visible["ppReport11.PageFooter"] = false;
    layouts.apply(settings);
    doc = layouts.render(LetterLayout::Report11, load("FT", 9, LetterLayout::Report11, values));
    for (const char* name : {"lblCantidadPiezas11", "lblUnd11", "dbUnidad11"})
        EXPECT_EQ(doc.find(name), nullptr) << name;
    EXPECT_EQ(doc.find("lbltotal11"), nullptr) << "the totals footer is left off the first page";
    EXPECT_EQ(printedFlag("FT", 9), "N");

    db().execute("UPDATE tipos_documentos SET tdo_ind_logo = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                 {"S", "01", "FT"});
    // The logo flag and a path that leads nowhere together have to end in an error the user can
    // read, not in an invoice without its logo. Loading and rendering share the statement, so the
    // test accepts the error from either step.
    db().execute("UPDATE localidades SET loc_logo = ? WHERE cia_codigo = ?", {"/no/such/logo.png", "01"});
    EXPECT_THROW(layouts.render(LetterLayout::Report11, load("FT", 9, LetterLayout::Report11, values)), UserError);
}

TEST_P(LetterInvoiceLayoutsTest, ReissueCopyPrintsTheUnitAndLooksTheCustomerUpSilently)
{
    insert("unidades_medidas", {{"unm_codigo", "CJ"}, {"unm_descripcion", "CAJA"}});
    // Only the second line gets a unit, so the column must give an empty text for the first and
    // the description, not the code, for the second.
    db().execute("UPDATE facturas_detalle SET unm_codigo = ? WHERE tdo_codigo = ? AND dfa_item = ?", {"CJ", "FT", 2});
    // The constructor flag selects the reissue variant: a unit column and prices with two
    // decimals. It is a separate object, so the fixture's own layouts keep the ordinary form.
    LetterInvoiceLayouts reissue(true);
    const ReportDocument doc = reissue.render(LetterLayout::Report1, load("FT", 9));
    EXPECT_EQ(allTexts(doc, "lblUnidadMedida"), QStringList({"", "CAJA"}));
    EXPECT_EQ(allTexts(doc, "Dfa_precio"), QStringList({"250.00", "600.00"}));
    EXPECT_NE(doc.find("lblUnm"), nullptr);
    // Asks the layout definition itself and not a printed page, so the item must not exist there
    // at all, hidden or otherwise.
    EXPECT_EQ(layouts.layout(LetterLayout::Report1).find("lblUnidadMedida"), nullptr);

    // A cash invoice whose walk-in row has no cédula and whose customer is missing.
    db().execute("UPDATE facturas_clientes_contado SET clt_cedula = ? WHERE tdo_codigo = ?", {"", "FC"});
    // No customer 99 is inserted, so the search for a number to replace the empty one finds
    // nothing.
    db().execute("UPDATE facturas SET clt_codigo = ? WHERE tdo_codigo = ?", {"99", "FC"});
    for (bool reissueScreen : {false, true}) {
        SCOPED_TRACE(reissueScreen);
        // Messages pile up in the prompt; without clearing it a message from the first pass could
        // be taken for one of the second.
        prompt.clear();
        LetterScreenValues values = screen();
        values.reissueScreen = reissueScreen;
        const LetterInvoice inv = load("FC", 7, LetterLayout::Report1, values);
        // The message appears on the ordinary screen and is held back on the reissue screen. The
        // print is the same in both: the caption with no number after it.
        EXPECT_EQ(prompt.contains("Cliente no encontrado. Por favor verifique."), !reissueScreen);
        EXPECT_EQ(textOf(layouts.render(LetterLayout::Report1, inv), "lblrnccedula"), "RNC/Ced.: ");
    }
}

// TEST_P cases run only for the parameters of an instantiation, which this macro has to provide
// for the fixture.
QUORBIT_ON_ALL_ENGINES(LetterInvoiceLayoutsTest);

}  // namespace
}  // namespace quorbit::test
