/*
 * Checks what the two customer formats print by loading an invoice through the fixture, rendering
 * it and looking up the items of the resulting document by name, page, text or position. Rows are
 * changed before the load, and captions, visibility and logo before the render that should show
 * them. A layout object keeps these settings between renders, and several tests depend on that.
 * The last two tests build their own CustomerFormat0004 with the older arrangement instead of
 * using the fixture's.
 */
#include "output/CustomerFormatLayouts.h"

#include "output/CustomerFormatFixture.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

#include "support/TestPictures.h"

#include <QFile>
#include <QTemporaryDir>

namespace quorbit::test {
namespace {

using CustomerFormatLayoutsTest = CustomerFormatFixture;

TEST_P(CustomerFormatLayoutsTest, LoadsTheInvoiceWithTheColumnsTheFormatsPrint)
{
    const CustomerFormatInvoice inv = load(7);
    const Row& h = inv.invoice.header;
    EXPECT_EQ(h.text("ncf_descripcion"), "FACTURA DE CREDITO FISCAL ELECTRONICA");
    EXPECT_TRUE(h.date("ncf_fecha_vence").isValid()) << "the class 'FT' row of E31";
    EXPECT_EQ(h.text("ven_nombre"), "VENDEDOR DE EJEMPLO");
    EXPECT_EQ(h.text("cpa_descripcion"), "CREDITO A 30 DIAS");
    EXPECT_EQ(h.text("loc_fax"), "809-000-0009");
    EXPECT_EQ(h.text("loc_email"), "local@empresa.do");
    EXPECT_EQ(h.text("cia_email"), "info@empresa.do");
    // VEND1 created the invoice and OTRO is the session user, so a lookup by the wrong one would
    // not give this name.
    EXPECT_EQ(inv.creatorName, "PEDRO FACTURADOR") << "the creating user, not the one printing";
    EXPECT_EQ(inv.customerName, "EMPRESA CLIENTE DE EJEMPLO, S.R.L.");
    EXPECT_EQ(inv.invoice.lines.size(), 2);
    ASSERT_TRUE(inv.ecfState.has_value());
    // The state row of FC 7 still exists here; the flag alone keeps it from being loaded.
    EXPECT_FALSE(load(7, false).ecfState.has_value()) << "the state row is read only where the location issues e-CF";
    // No FC 99 is ever inserted, and a missing invoice is an error rather than an empty result.
    EXPECT_THROW(load(99), UserError);
}

TEST_P(CustomerFormatLayoutsTest, PrintsHeadingLinesAndTotals)
{
    const CustomerFormatInvoice inv = load(7);
    const ReportDocument one = format1.render(ctx(), inv);
    ASSERT_EQ(one.pages.size(), 1);
    // Letter width: 8.5 inches at 25.4 mm each.
    EXPECT_DOUBLE_EQ(one.pageSizeMm.width(), 215.9);
    EXPECT_EQ(textOf(one, "LOC_FAX"), "809-000-0009");
    EXPECT_EQ(textOf(one, "Fac_fecha"), "15/01/2024");
    EXPECT_EQ(textOf(one, "cpa_descripcion"), "CREDITO A 30 DIAS");
    EXPECT_EQ(textOf(one, "lblclt_nombres0001"), "EMPRESA CLIENTE DE EJEMPLO, S.R.L.");
    // The stored quantity 1234.5 gets a thousands separator and two decimals. The lookup by name
    // gives the first line's item, although both lines print one.
    EXPECT_EQ(textOf(one, "Dfa_cantidad"), "1,234.50");
    EXPECT_EQ(textOf(one, "DFA_COMENTARIO"), "LINEA 1");
    EXPECT_EQ(one.findAll("DFA_NETO").size(), 2);
    EXPECT_EQ(textOf(one, "FAC_NETO"), "1,180.00");
    EXPECT_EQ(one.find("QR4"), nullptr);

    const ReportDocument four = format4.render(ctx(), inv);
    ASSERT_EQ(four.pages.size(), 1);
    EXPECT_EQ(textOf(four, "cia_descripcion"), "EMPRESA DE EJEMPLO, S.R.L.");
    EXPECT_EQ(textOf(four, "ncf_descripcion"), "FACTURA DE CREDITO FISCAL ELECTRONICA");
    // The expiry date comes from the sample data, so the expected text is built from the loaded
    // header instead of being written out.
    EXPECT_EQ(textOf(four, "ncf_fecha_vence"), inv.invoice.header.date("ncf_fecha_vence").toString("dd/MM/yyyy"));
    EXPECT_EQ(textOf(four, "ven_nombre"), "VENDEDOR DE EJEMPLO");
    EXPECT_EQ(textOf(four, "LOC_email"), "local@empresa.do");
    EXPECT_EQ(textOf(four, "descripcion_articulo").trimmed(), "ARROZ 5 LB (EJEMPLO) REF-0001") << "description and reference, without the code";
    EXPECT_EQ(textOf(four, "dbttotalbruto"), "1,100.00");
    EXPECT_EQ(textOf(four, "dbttotaldescuento"), "100.00");
    EXPECT_EQ(textOf(four, "FAC_SUBTOTAL"), "1,000.00");
    EXPECT_EQ(textOf(four, "lblusuario4"), "PEDRO FACTURADOR");
}

// Both page headers give the customer's tax id and telephone line by the same tests.
TEST_P(CustomerFormatLayoutsTest, TaxIdAndTelephoneLinesOfTheCustomerBlock)
{
    struct Case {
        const char* rnc;
        const char* cedula;
        const char* phone;
        const char* fax;
        QString taxId;
        QString phones;
    };
    // With both ids present the RNC wins. An RNC of blanks counts as empty, so the second case
    // falls to the cédula. The third has a telephone of blanks and prints the fax part alone,
    // still with the two blanks that part it from a telephone. With nothing filled in, both lines
    // are empty but the items are still found.
    const QList<Case> cases{
        {"101010101", "00100000001", "809-555-0101", "809-555-0102", "RNC: 101010101",
         "Tel: 809-555-0101  Fax: 809-555-0102"},
        {"   ", "00100000001", "809-555-0101", "", "CEDULA: 00100000001", "Tel: 809-555-0101"},
        {"", "  ", "  ", "809-555-0102", "", "  Fax: 809-555-0102"},
        {"", "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rnc) + "/" + c.cedula + "/" + c.phone + "/" + c.fax);
        db().execute("UPDATE clientes SET clt_rnc = ?, clt_cedula = ?, clt_telefono = ?, clt_fax = ? "
                     "WHERE cia_codigo = ? AND clt_codigo = ?",
                     {c.rnc, c.cedula, c.phone, c.fax, "01", "4"});
        // Loaded after the update, inside the loop, so that the invoice carries this case's
        // values.
        const CustomerFormatInvoice inv = load(7);
        const ReportDocument one = format1.render(ctx(), inv);
        EXPECT_EQ(textOf(one, "lblclt_rnccedula0001"), c.taxId);
        EXPECT_EQ(textOf(one, "lblclt_telefonos0001"), c.phones);
        const ReportDocument four = format4.render(ctx(), inv);
        EXPECT_EQ(textOf(four, "lblclt_rnc0004"), c.taxId);
        EXPECT_EQ(textOf(four, "lblclt_telefono0004"), c.phones);
    }
}

TEST_P(CustomerFormatLayoutsTest, CustomerBlockAddressEmailContactAndSector)
{
    const CustomerFormatInvoice inv = load(7);
    const ReportDocument one = format1.render(ctx(), inv);
    EXPECT_EQ(textOf(one, "lblclt_direccion0001"), "CALLE DE EJEMPLO NO. 4");
    EXPECT_EQ(textOf(one, "lblclt_email0001"), "E-Mail: compras@clientea.do");
    EXPECT_EQ(textOf(one, "lblclt_contacto0001"), "JUAN CONTACTO");
    EXPECT_EQ(textOf(one, "lblclt_sector0001"), "ENSANCHE NACO");

    const ReportDocument four = format4.render(ctx(), inv);
    EXPECT_EQ(textOf(four, "lblclt_email0004"), "E-Mail: compras@clientea.do");
    EXPECT_EQ(four.find("lblclt_sector0004"), nullptr) << "hidden in the built-in layout";
    // The caption is filled in even though the component is not printed, so it has to be read from
    // the layout rather than from the document. Here the province follows the sector; formato0001
    // prints the sector alone.
    EXPECT_EQ(format4.layout().component("lblclt_sector0004").caption, "ENSANCHE NACO, SANTO DOMINGO");
    EXPECT_TRUE(prompt.shown.isEmpty());

    // A sector that does not exist prints the lookup's text; a province that does not
    // exist is reported while formato0004's header is generated.
    db().execute("UPDATE clientes SET pro_codigo = ?, sec_codigo = ? WHERE cia_codigo = ? AND clt_codigo = ?",
                 {"XX", "YY", "01", "4"});
    const CustomerFormatInvoice moved = load(7);
    EXPECT_EQ(textOf(format1.render(ctx(), moved), "lblclt_sector0001"), "Sector no valido.");
    // Checked between the two renders, so that the province message below can only come from
    // formato0004.
    EXPECT_TRUE(prompt.shown.isEmpty());
    format4.render(ctx(), moved);
    EXPECT_TRUE(prompt.contains("Provincia o pueblo no encontrado. Por favor verifique."));
}

// The customer block is set whole on every run: a layout object kept by the screen
// never prints what an earlier invoice's customer left in it.
TEST_P(CustomerFormatLayoutsTest, NothingOfThePreviousCustomerRemains)
{
    const QStringList ofA{"101010101", "00100000001", "809-555-0101", "809-555-0102", "compras@clientea.do",
                          "JUAN CONTACTO", "ENSANCHE NACO", "CALLE DE EJEMPLO NO. 4",
                          "EMPRESA CLIENTE"};
    // Both invoices are loaded before any render, so a value of customer 4 found in the second
    // document can only have been left in the layout.
    const CustomerFormatInvoice a = load(7);
    const CustomerFormatInvoice b = load(8);
    for (ReportLayout* layout : {&format1.layout(), &format4.layout()}) {
        SCOPED_TRACE(layout->name().toStdString());
        const bool first = layout == &format1.layout();
        const ReportDocument docA = first ? format1.render(ctx(), a) : format4.render(ctx(), a);
        // Proves that the first render did fill the block; otherwise the checks for absent values
        // would pass without showing anything.
        EXPECT_TRUE(docA.texts().join('|').contains("809-555-0101"));
        const ReportDocument docB = first ? format1.render(ctx(), b) : format4.render(ctx(), b);
        const QString printed = docB.texts().join('|');
        // The texts are joined with a bar, so that two neighbouring items cannot together form one
        // of the searched values.
        for (const QString& value : ofA)
            EXPECT_FALSE(printed.contains(value)) << value.toStdString() << " in " << printed.toStdString();
        // The sector may be hidden, and a hidden leftover would not show in the printed texts, so
        // the caption itself is checked. find() lets the loop pass over the name that belongs to
        // the other layout.
        for (const char* name : {"lblclt_sector0004", "lblclt_sector0001"}) {
            if (ReportComponent* c = layout->find(name)) {
                EXPECT_EQ(c->caption, "") << name;
            }
        }
    }
    // An empty e-mail keeps its label, unlike the tax id and telephone lines, which drop theirs
    // when there is nothing to print.
    EXPECT_EQ(textOf(format1.render(ctx(), b), "lblclt_email0001"), "E-Mail: ");
    EXPECT_EQ(textOf(format4.render(ctx(), b), "lblclt_nombre0004"), "CLIENTE DE EJEMPLO DOS");
}

TEST_P(CustomerFormatLayoutsTest, StampOfFormato0004ByWhetherTheLocationIssuesEcf)
{
    struct Case {
        bool issuesEcf;
        QString qr;
        QString code;
        QString date;
    };
    // With e-CF the three values come from the state row, without its blanks. Otherwise the
    // address is the placeholder, the code is the last six characters of the invoice's token
    // (TOKEN7 for FC 7) and the date is the invoice's own. The two code labels also differ in
    // capitals and spacing.
    const QList<Case> cases{
        {true, kLetterStampUrl, "Codigo Seguridad: Xy7q1A", "Fecha firma: 15-01-2024 10:20:30"},
        {false, kPlaceholderStampAddress, "Codigo seguridad : TOKEN7", "Fecha firma: 15/01/2024"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.issuesEcf);
        const ReportDocument doc = format4.render(ctx(), load(7, c.issuesEcf));
        const ReportItem* qr = doc.find("QR4");
        ASSERT_NE(qr, nullptr);
        EXPECT_EQ(qr->kind, ReportItemKind::QrCode);
        EXPECT_EQ(qr->text, c.qr);
        EXPECT_EQ(textOf(doc, "lblcodigoseguridad4"), c.code);
        EXPECT_EQ(textOf(doc, "lblfechafirma4"), c.date);
        EXPECT_EQ(textOf(doc, "lblusuario4"), "PEDRO FACTURADOR");
    }
    // An e-CF location whose invoice has no state row prints empty values, not the
    // previous invoice's.
    const ReportDocument none = format4.render(ctx(), load(8, true));
    // Either no QR item or one with empty text is accepted; what matters is that the placeholder
    // of the render just before is gone.
    const ReportItem* noQr = none.find("QR4");
    EXPECT_TRUE(!noQr || noQr->text.isEmpty());
    EXPECT_EQ(textOf(none, "lblcodigoseguridad4"), "Codigo Seguridad: ");
}

// What the print flow sets by name before a run prints where the Part places it.
TEST_P(CustomerFormatLayoutsTest, PrintFlowCaptionsAndVisibility)
{
    // The two lists run in parallel: the amount named at position i belongs under the heading at
    // position i.
    const QStringList ages{"lblfactura", "lbl30dias", "lbl60dias", "lbl90dias", "lbl120dias", "lblmas120dias",
                           "lblBalance"};
    const QStringList headings{"Esta Factura", "30 dias", "60 dias", "90 dias", "120 dias", "Mas de 120 dias", "Total"};
    // Each amount is different, from 1,000.00 to 7,000.00, so two swapped columns would be
    // noticed.
    for (int i = 0; i < ages.size(); ++i)
        format1.layout().component(ages[i]).caption = QString::number(i + 1) + ",000.00";
    format1.layout().component("lblfac_ncf0001").caption = "NCF: E310000000007";
    format1.layout().component("lblcia_email0001").caption = "info@empresa.do";
    const ReportDocument one = format1.render(ctx(), load(7));
    for (int i = 0; i < ages.size(); ++i) {
        SCOPED_TRACE(ages[i].toStdString());
        const ReportItem* amount = one.find(ages[i]);
        ASSERT_NE(amount, nullptr);
        EXPECT_EQ(amount->text, QString::number(i + 1) + ",000.00");
        // Under its heading (which may wrap).
        const ReportItem* heading = nullptr;
        // The headings are found by their text, with wrapped lines joined again. If a text
        // occurred twice, the last item would be taken.
        for (const ReportItem& item : one.pages[0].items)
            if (QString(item.text).replace(QLatin1Char('\n'), QLatin1Char(' ')) == headings[i])
                heading = &item;
        ASSERT_NE(heading, nullptr);
        // The same left edge and a lower top edge place the amount in the column of its heading.
        EXPECT_DOUBLE_EQ(amount->rectMm.left(), heading->rectMm.left());
        EXPECT_GT(amount->rectMm.top(), heading->rectMm.top());
    }
    EXPECT_EQ(textOf(one, "lblfac_ncf0001"), "NCF: E310000000007");
    EXPECT_EQ(textOf(one, "lblcia_email0001"), "info@empresa.do");
    EXPECT_EQ(one.find("ppimage0001"), nullptr) << "the logo is hidden until the flow shows it";

    // mid(8) drops the eight letters of "lbltotal", so lbltotaltotal gets the caption "total:
    // DOP$".
    for (const char* name : {"lbltotalbruto", "lbltotaldescuento", "lbltotalsubtotal", "lbltotalitbis", "lbltotaltotal"})
        format4.layout().component(name).caption = QString(name).mid(8) + ": DOP$";
    // Label and amount are hidden in pairs. A hidden component leaves no item in the document, so
    // find() gives null for it below, while the net amount still prints.
    for (const char* name : {"lbltotalbruto", "dbttotalbruto", "lbltotaldescuento", "dbttotaldescuento"})
        format4.layout().component(name).visible = false;
    const ReportDocument four = format4.render(ctx(), load(7));
    EXPECT_EQ(textOf(four, "lbltotaltotal"), "total: DOP$");
    EXPECT_EQ(textOf(four, "FAC_NETO"), "1,180.00");
    for (const char* name : {"lbltotalbruto", "dbttotalbruto", "lbltotaldescuento", "dbttotaldescuento"})
        EXPECT_EQ(four.find(name), nullptr) << name;
    EXPECT_EQ(four.find("ppImage0004"), nullptr);
}

TEST_P(CustomerFormatLayoutsTest, Formato0004PrintsPageOfPagesOnEveryPage)
{
    // Adds 88 lines to the two of SetUp, enough to go past one page.
    moreLines(3, 90);
    const ReportDocument doc = format4.render(ctx(), load(7));
    const int pages = doc.pages.size();
    ASSERT_GE(pages, 2);
    // Pages are counted from 0 in the document but from 1 in the printed text. The total has to be
    // right on the first page too, before the later ones are laid out.
    for (int page = 0; page < pages; ++page) {
        EXPECT_EQ(textOf(doc, "ppSystemVariable0004", page),
                  QString("Página %1 de %2").arg(page + 1).arg(pages));
        EXPECT_EQ(textOf(doc, "lblclt_nombre0004", page), "EMPRESA CLIENTE DE EJEMPLO, S.R.L.");
    }
    // A line lost or repeated at a page break would change this count.
    EXPECT_EQ(doc.findAll("DFA_NETO").size(), 90);
    // The stamp belongs to the summary, so it prints once however many pages there are.
    EXPECT_EQ(doc.findAll("QR4").size(), 1);
    EXPECT_NE(doc.find("QR4", pages - 1), nullptr) << "the summary follows the last line";
}

TEST_P(CustomerFormatLayoutsTest, LogoAndPrintedFlag)
{
    // The directory and its files are deleted when this object goes out of scope, so it has to
    // outlive the renders that use the picture.
    QTemporaryDir dir;
    const QString path = WriteTestPicture(dir.filePath("logo.png"), 80, 40);
    ASSERT_FALSE(path.isEmpty());
    // The blanks around the path are deliberate: the printed item is expected to hold the path
    // without them.
    format1.setLogo(" " + path + " ");
    format1.layout().component("ppimage0001").visible = true;  // as the print flow shows it
    const ReportDocument one = format1.render(ctx(), load(7));
    ASSERT_NE(one.find("ppimage0001"), nullptr);
    EXPECT_EQ(one.find("ppimage0001")->text, path);

    QFile notPicture(dir.filePath("logo.txt"));
    ASSERT_TRUE(notPicture.open(QIODevice::WriteOnly));
    notPicture.write("no picture");
    // Closing writes the buffered text to disk, so setLogo() meets a file that has content but is
    // not a picture.
    notPicture.close();
    // A file that exists but cannot be read as a picture is refused when it is set, not later
    // during the render.
    EXPECT_THROW(format4.setLogo(notPicture.fileName()), UserError);
    // Made visible so that the missing item below is due to the empty path and not to the
    // component being hidden.
    format4.layout().component("ppImage0004").visible = true;
    format4.setLogo(QString());
    EXPECT_EQ(format4.render(ctx(), load(7)).find("ppImage0004"), nullptr) << "no file, no logo";

    // Neither format marks the invoice printed.
    EXPECT_EQ(db().scalar("SELECT fac_ind_impresa FROM facturas WHERE cia_codigo = ? AND tdo_codigo = ? "
                          "AND fac_codigo = ?",
                          {"01", "FC", 7})
                  .toString(),
              "N");
}

// The re-issue screen's older formato0004: the heading of formato0001 with the NCF,
// the contact and the seller; a page footer with the balance by age and the totals
// (no summary, no QR code); a thin rule under the lines from the page's 24th on.
TEST_P(CustomerFormatLayoutsTest, ReissueFormato0004IsTheOlderLayout)
{
    // The argument selects the older arrangement, whose component names partly differ from those
    // of the fixture's format4.
    CustomerFormat0004 reissue(true);
    ReportLayout& l = reissue.layout();
    l.component("lblncf0004").caption = "NCF: E310000000007";  // set by the print flow
    l.component("lblvendedor0004").caption = "VENDEDOR DE EJEMPLO";
    l.component("lblfactura0004").caption = "1,180.00";
    l.component("lblbalance0004").caption = "1,280.00";
    const ReportDocument doc = reissue.render(ctx(), load(7));
    ASSERT_EQ(doc.pages.size(), 1);
    // Mixes captions set just above with values that the render takes from the invoice. The 30
    // days caption is not set here, so its 0.00 is what the layout prints when the print flow
    // gives no amount.
    for (const auto& [name, text] : QList<std::pair<const char*, const char*>>{
             {"lblncf0004", "NCF: E310000000007"},
             {"lblvendedor0004", "VENDEDOR DE EJEMPLO"},
             {"lblclt_contacto0004", "JUAN CONTACTO"},
             {"lblclt_rnc0004", "RNC: 101010101"},
             {"lblclt_nombre0004", "EMPRESA CLIENTE DE EJEMPLO, S.R.L."},
             {"lblclt_sector0004", "ENSANCHE NACO, SANTO DOMINGO"},
             {"lblfactura0004", "1,180.00"},
             {"lbl30dias0004", "0.00"},
             {"lblbalance0004", "1,280.00"},
             {"FAC_BRUTO", "1,100.00"},
             {"FAC_NETO", "1,180.00"},
             {"LOC_FAX", "809-000-0009"},
             {"Dfa_cantidad", "1,234.50"},
         })
        EXPECT_EQ(textOf(doc, name), text) << name;
    // These names exist in one of the other layouts, so finding any of them would mean that the
    // wrong arrangement was built.
    for (const char* absent : {"QR4", "lbltotaltotal", "lblusuario4", "ppSystemVariable0004", "ppImage0004"})
        EXPECT_EQ(doc.find(absent), nullptr) << absent;
    // The balance stands below the last invoice line, as the page footer should.
    EXPECT_GT(doc.find("lblfactura0004")->rectMm.top(), doc.findAll("DFA_NETO").last()->rectMm.top());
    EXPECT_TRUE(doc.findAll("sDetalle").isEmpty()) << "no rule before the 24th line";

    // 60 lines: the rule from the 24th line of each page; the footer is left off the
    // first page when the print flow says so, and closes every later page.
    moreLines(3, 60);
    // Applies to the renders that follow and stays in force until it is set again.
    reissue.setFooterOnFirstPage(false);
    const ReportDocument many = reissue.render(ctx(), load(7));
    ASSERT_GE(many.pages.size(), 2);
    EXPECT_EQ(many.find("lblfactura0004", 0), nullptr);
    EXPECT_NE(many.find("lblfactura0004", many.pages.size() - 1), nullptr);
    int linesOnFirstPage = 0;
    int rulesOnFirstPage = 0;
    for (const ReportItem& item : many.pages[0].items) {
        // Each comparison adds 1 or 0, which counts the items of that name.
        linesOnFirstPage += item.name == "DFA_NETO";
        rulesOnFirstPage += item.name == "sDetalle";
    }
    // Makes sure the page goes past the 23 lines without a rule; with fewer, the next check could
    // not hold.
    ASSERT_GT(linesOnFirstPage, 23);
    // One rule for each line from the 24th on: a page of 30 lines would have 7.
    EXPECT_EQ(rulesOnFirstPage, linesOnFirstPage - 23);

    // The same object is switched back, which shows that the earlier setting leaves nothing
    // behind.
    reissue.setFooterOnFirstPage(true);
    EXPECT_NE(reissue.render(ctx(), load(7)).find("lblfactura0004", 0), nullptr);
}

// An invoice of more than 23 lines that still ends on its first page is not left
// without its totals: the footer then closes that page.
TEST_P(CustomerFormatLayoutsTest, ReissueFormato0004NeverPrintsWithoutItsTotals)
{
    // Makes 25 lines with the two of SetUp: more than 23, yet few enough to end on the first page.
    moreLines(3, 25);
    CustomerFormat0004 reissue(true);
    // Asks for no footer on the first page, which is here also the last; the totals are expected
    // all the same.
    reissue.setFooterOnFirstPage(false);
    const ReportDocument doc = reissue.render(ctx(), load(7));
    // Looks on the last page, so the check holds however many pages the lines take.
    EXPECT_NE(doc.find("FAC_NETO", doc.pages.size() - 1), nullptr);
    EXPECT_EQ(doc.findAll("DFA_NETO").size(), 25);
}

// TEST_P only defines the tests; they run once this macro has given them their parameters. It
// takes the alias declared above, which is also the suite name that the tests use.
QUORBIT_ON_ALL_ENGINES(CustomerFormatLayoutsTest);

}  // namespace
}  // namespace quorbit::test
