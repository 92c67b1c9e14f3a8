/*
 * Renders the two report layouts from rows built in memory and inspects the resulting document by
 * item name: texts, order, position, font and page count. The row helpers supply the column values
 * a layout reads, and the tests add captions and a fixed print time, so the output is the same on
 * each run. No database takes part.
 */
#include "preinvoices/DeliveryNoteReportsLayout.h"

#include <gtest/gtest.h>

using namespace quorbit;

namespace {

// Gathers the texts in the order findAll gives the items, which the tests compare with the order
// of the rows. A name that is not in the document gives an empty list, so the comparison fails
// without touching a null item.
QStringList TextsOf(const ReportDocument& doc, const QString& name)
{
    QStringList texts;
    for (const ReportItem* item : doc.findAll(name))
        texts << item->text;
    return texts;
}

// One date is a QDate and the other ISO text, and the list must print both as day/month/year:
// "2026-05-03" comes out as 03/05/2026. The quantity is passed as text and goes through
// Money::parse.
QVariantMap NoteLine(const char* type, const char* typeName, int number, const char* article, const char* serial,
                     const char* quantity)
{
    return QVariantMap{{"cia_descripcion", "EMPRESA DE PRUEBA"},
                       {"loc_descripcion", "PRINCIPAL"},
                       {"tdo_codigo", type},
                       {"tdo_descripcion", typeName},
                       {"con_numero", number},
                       {"con_fecha", QDate(2026, 5, 4)},
                       {"fac_fecha", "2026-05-03"},  // as SQLite gives a date
                       {"fac_numero", 10},
                       {"nombre_cliente", "JUAN PEREZ"},
                       {"art_codigo", article},
                       {"sar_codigo", serial},
                       {"art_descripcion", "CEMENTO GRIS"},
                       {"con_cantidad", Money::parse(quantity).toVariant()}};
}

// The three CD rows stand together ahead of the CDX row, which is why one heading per type is
// expected. The second and fourth rows have no serial. Callers get their own copy and may change
// it freely.
DeliveryNoteReport NoteList()
{
    DeliveryNoteReport report;
    report.rows = {NoteLine("CD", "CONDUCES", 1, "A1", "S-1", "1234.5"), NoteLine("CD", "CONDUCES", 1, "A2", "", "2"),
                   NoteLine("CD", "CONDUCES", 2, "A1", "S-2", "1"),
                   NoteLine("CDX", "CONDUCES INFORMATIVOS", 1, "A2", "", "0.25")};
    report.dateCaption = "Desde el 01/05/2026  Hasta el 31/05/2026";
    report.printedAt = QDateTime(QDate(2026, 6, 1), QTime(9, 5, 7));
    return report;
}

TEST(DeliveryNoteListLayout, PrintsTheHeaderTheTypeGroupsAndOneLinePerNoteLine)
{
    DeliveryNoteListLayout layout;
    const ReportDocument doc = layout.render(NoteList());
    ASSERT_EQ(doc.pages.size(), 1);
    // In inches this is a page of 8.5 by 11 with a left margin of 0.25.
    EXPECT_DOUBLE_EQ(doc.pageSizeMm.width(), 215.9);
    EXPECT_DOUBLE_EQ(doc.pageSizeMm.height(), 279.4);
    EXPECT_DOUBLE_EQ(doc.marginsMm.left, 6.35);
    const QStringList texts = doc.texts();
    // contains compares whole item texts, so "[", "Conduce" and "]" have to be separate items. It
    // does not say which item holds a text: "1" is also a note number, so the page number is only
    // pinned down by the test of several pages.
    for (const char* caption : {"EMPRESA DE PRUEBA", "PRINCIPAL", "Relacion de Conduces",
                                "Desde el 01/05/2026  Hasta el 31/05/2026", "Fecha:", "01/06/2026", "Hora:",
                                "09:05:07", "Pagina:", "1", "[", "Conduce", "]", "Factura", "Fecha", "Numero",
                                "Cliente", "Articulo", "Cantidad"})
        EXPECT_TRUE(texts.contains(caption)) << caption;
    EXPECT_EQ(TextsOf(doc, "lblConduce"), QStringList{"Conduce"});
    EXPECT_EQ(TextsOf(doc, "lblFactura"), QStringList{"Factura"});

    // One heading per note type, with its description and code.
    EXPECT_EQ(TextsOf(doc, "dbTdo_Descripcion"), (QStringList{"CONDUCES", "CONDUCES INFORMATIVOS"}));
    EXPECT_EQ(TextsOf(doc, "dbTdo_Codigo"), (QStringList{"CD", "CDX"}));
    EXPECT_EQ(TextsOf(doc, "dbCon_Numero"), (QStringList{"1", "1", "2", "1"}));
    // The list is the same text four times, one for each row; a line missing or printed twice
    // changes its length and fails.
    EXPECT_EQ(TextsOf(doc, "dbCon_Fecha"), QStringList(4, "04/05/2026"));
    EXPECT_EQ(TextsOf(doc, "dbFac_Fecha"), QStringList(4, "03/05/2026"));
    EXPECT_EQ(TextsOf(doc, "dbFac_Numero"), QStringList(4, "10"));
    EXPECT_EQ(TextsOf(doc, "dbNombre_Cliente"), QStringList(4, "JUAN PEREZ"));
    EXPECT_EQ(TextsOf(doc, "dbArt_Codigo"), (QStringList{"A1", "A2", "A1", "A2"}));
    // Quantities print with a thousands separator and two decimals, so 1234.5 becomes "1,234.50"
    // and 2 becomes "2.00".
    EXPECT_EQ(TextsOf(doc, "dbCon_Cantidad"), (QStringList{"1,234.50", "2.00", "1.00", "0.25"}));

    // The heading of a type stands above that type's first line.
    const ReportItem* secondType = doc.findAll("dbTdo_Codigo").at(1);
    // Index 3 is the CDX line and index 2 the last CD line. The document was asserted to have one
    // page, so their tops can be compared directly; a larger top is further down.
    const ReportItem* fourthLine = doc.findAll("dbCon_Numero").at(3);
    const ReportItem* thirdLine = doc.findAll("dbCon_Numero").at(2);
    EXPECT_GT(secondType->rectMm.top(), thirdLine->rectMm.top());
    EXPECT_LT(secondType->rectMm.top(), fourthLine->rectMm.top());

    // The assertion stops the test before the next lines would use a null pointer.
    ASSERT_NE(doc.find("lblTitulo"), nullptr);
    EXPECT_TRUE(doc.find("lblTitulo")->font.bold);
    EXPECT_FALSE(doc.find("lblTitulo")->font.underline);
}

TEST(DeliveryNoteListLayout, TheSerialPrintsInPlaceOfTheArticleAndTheTitleUnderlinesByTheLocation)
{
    DeliveryNoteListLayout layout;
    DeliveryNoteReport report = NoteList();
    report.includeSerial = true;
    report.underlinedTitle = true;
    ReportDocument doc = layout.render(report);
    // With serials on, a row without one prints an empty cell and does not fall back to the
    // article code.
    EXPECT_EQ(TextsOf(doc, "dbArt_Codigo"), (QStringList{"S-1", "", "S-2", ""}));
    EXPECT_TRUE(doc.find("lblTitulo")->font.underline);

    // The same layout object prints the next report as that one asks.
    doc = layout.render(NoteList());
    // This report has neither option set, so state left in the layout by the first rendering would
    // show up as "S-1" or an underlined title.
    EXPECT_EQ(TextsOf(doc, "dbArt_Codigo"), (QStringList{"A1", "A2", "A1", "A2"}));
    EXPECT_FALSE(doc.find("lblTitulo")->font.underline);
}

// A name longer than its column goes on in a second line of the column; the next
// line of the report starts below it.
TEST(DeliveryNoteListLayout, ALongCustomerNameWrapsWithinItsColumn)
{
    DeliveryNoteReport report = NoteList();
    report.rows[0]["nombre_cliente"] = "DISTRIBUIDORA NACIONAL DE MATERIALES DE CONSTRUCCION DEL CIBAO, S.R.L.";
    DeliveryNoteListLayout layout;
    const ReportDocument doc = layout.render(report);
    const QList<const ReportItem*> names = doc.findAll("dbNombre_Cliente");
    ASSERT_EQ(names.size(), 4);
    // The wrapped name stays one item with a line break in its text, so there are still four names
    // for four rows.
    EXPECT_TRUE(names[0]->text.contains('\n')) << names[0]->text.toStdString();
    const QList<const ReportItem*> articles = doc.findAll("dbArt_Codigo");
    EXPECT_LE(names[0]->rectMm.right(), articles[0]->rectMm.left());
    // The second row has to start at or below the bottom of the grown first one; 0.001 mm absorbs
    // floating-point rounding.
    EXPECT_GE(names[1]->rectMm.top(), names[0]->rectMm.bottom() - 0.001);
}

TEST(DeliveryNoteListLayout, ALongListGoesOnOverPagesWithTheHeaderOnEach)
{
    DeliveryNoteReport report = NoteList();
    // Adds 117 rows, for 121 in all. Inserting at index 2 puts them after the lines of CD-1 and
    // before CD-2, so the CD rows stay together ahead of CDX.
    for (int n = 3; n < 120; ++n)
        report.rows.insert(2, NoteLine("CD", "CONDUCES", n, "A1", "", "1"));
    DeliveryNoteListLayout layout;
    const ReportDocument doc = layout.render(report);
    ASSERT_GE(doc.pages.size(), 2);
    QStringList pageNumbers;
    for (int p = 1; p <= doc.pages.size(); ++p)
        pageNumbers << QString::number(p);
    // The page number prints once on each page and counts up from 1.
    EXPECT_EQ(TextsOf(doc, "ppSystemVariable1"), pageNumbers);
    EXPECT_EQ(TextsOf(doc, "lblTitulo").size(), doc.pages.size());
    // As many numbers as rows: no line is lost or repeated where a page ends.
    EXPECT_EQ(TextsOf(doc, "dbCon_Numero").size(), report.rows.size());
}

// The pending quantity is derived, 1500 invoiced less 400 delivered giving 1100. The invoice key
// joins type and number, as in "FT-10", the same form the loading test expects, and leaves the
// location out.
QVariantMap SaleLine(const char* location, const char* locationName, const char* type, int number,
                        const char* article, double invoiced, double delivered)
{
    return QVariantMap{{"cia_descripcion", "EMPRESA DE PRUEBA"},
                       {"loc_codigo", location},
                       {"loc_descripcion", locationName},
                       {"tdo_codigo", type},
                       {"fac_codigo", number},
                       {"fac_fecha", QDate(2026, 5, 3)},
                       {"nombre_completo", "JUAN PEREZ"},
                       {"alm_codigo_detalle", "01"},
                       {"art_codigo", article},
                       {"art_descripcion", "CEMENTO GRIS"},
                       {"dfa_cantidad", invoiced},
                       {"dfa_entregadas", delivered},
                       {"dfa_pendientes", invoiced - delivered},
                       {kPendingDeliveryInvoiceKey, QStringLiteral("%1-%2").arg(type).arg(number)}};
}

// Invoices FT-10 and FTC-10 of one location share a number: each has its heading.
TEST(PendingDeliveriesLayout, GroupsTheLinesByLocationAndInvoice)
{
    DeliveryNoteReport report;
    // Four lines in three invoices and two locations. The lines of a group are adjacent, in the
    // order the report is to print them.
    report.rows = {SaleLine("001", "PRINCIPAL", "FT", 10, "A1", 1500, 400),
                   SaleLine("001", "PRINCIPAL", "FT", 10, "A2", 2, 0),
                   SaleLine("001", "PRINCIPAL", "FTC", 10, "A1", 3, 0),
                   SaleLine("002", "SUCURSAL NORTE", "FT", 12, "A1", 5, 0)};
    report.stateCaption = "Todas las facturas";
    report.dateCaption = "Desde el: 01/05/2026  Hasta el: 31/05/2026";
    report.printedAt = QDateTime(QDate(2026, 6, 1), QTime(9, 5, 7));
    PendingDeliveriesLayout layout;
    const ReportDocument doc = layout.render(report);
    ASSERT_EQ(doc.pages.size(), 1);
    const QStringList texts = doc.texts();
    for (const char* caption : {"EMPRESA DE PRUEBA", "Facturas sin conduces", "Todas las facturas",
                                "Desde el: 01/05/2026  Hasta el: 31/05/2026", "Fecha:", "01/06/2026", "Hora:",
                                "09:05:07", "Pagina:", "Tipo", "Numero", "Fecha", "Cliente", "Facturada",
                                "Despachada", "Pendiente"})
        EXPECT_TRUE(texts.contains(caption)) << caption;
    EXPECT_EQ(TextsOf(doc, "dbLoc_Descripcion"), (QStringList{"PRINCIPAL", "SUCURSAL NORTE"}));
    // Type, number, date and customer print once per invoice, hence three of each, while article,
    // warehouse and quantities print once per line, hence four.
    EXPECT_EQ(TextsOf(doc, "dbTdo_Codigo"), (QStringList{"FT", "FTC", "FT"}));
    EXPECT_EQ(TextsOf(doc, "dbFac_Codigo"), (QStringList{"10", "10", "12"}));
    EXPECT_EQ(TextsOf(doc, "dbFac_Fecha"), QStringList(3, "03/05/2026"));
    EXPECT_EQ(TextsOf(doc, "dbNombre_Completo"), QStringList(3, "JUAN PEREZ"));
    EXPECT_EQ(TextsOf(doc, "dbArt_Codigo"), (QStringList{"A1", "A2", "A1", "A1"}));
    EXPECT_EQ(TextsOf(doc, "dbAlm_Codigo_Detalle"), QStringList(4, "01"));
    // Whole quantities print without decimals here, "1,500" and "2", unlike the "1,234.50" and
    // "2.00" of the note list.
    EXPECT_EQ(TextsOf(doc, "dbDfa_Cantidad"), (QStringList{"1,500", "2", "3", "5"}));
    EXPECT_EQ(TextsOf(doc, "dbDfa_Entregadas"), (QStringList{"400", "0", "0", "0"}));
    EXPECT_EQ(TextsOf(doc, "dbDfa_Pendientes"), (QStringList{"1,100", "2", "3", "5"}));
    ASSERT_EQ(doc.findAll("lnResumen").size(), 1);
    // The summary rule appears once for the whole report, below the last line.
    EXPECT_GT(doc.find("lnResumen")->rectMm.top(), doc.findAll("dbDfa_Pendientes").last()->rectMm.top());
    EXPECT_TRUE(doc.find("lblTitulo")->font.bold);
    EXPECT_FALSE(doc.find("lblTitulo")->font.underline);
}

}  // namespace
