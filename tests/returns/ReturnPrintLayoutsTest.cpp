/*
 * Renders the two printed forms of a return document, the credit note and the sales return, from
 * the same hand-made data and checks the text of the named items on the page. Document supplies
 * the database rows and Values the texts worked out beforehand; render combines them into a
 * ReportDocument, which the tests search by item name or by whole text. No database or printer is
 * involved. Because both forms get the same rows, the differences between the tests' expectations
 * are differences between the layouts.
 */
#include "returns/ReturnPrintLayouts.h"

#include <gtest/gtest.h>

using namespace quorbit;

namespace {

// Two lines of a document against invoice FT 7, as qryDatos gives them.
ReturnPrintData Document()
{
    ReturnPrintData data;
    // The header columns are repeated in every row, as a query joining header and lines returns
    // them, so each line starts as a copy of this row.
    const Row header{{"loc_descripcion", "SUCURSAL CENTRAL"},
                     {"loc_direccion", "AV. PRINCIPAL 1"},
                     {"loc_telefono", "809-555-0100"},
                     {"tdo_descripcion", "NOTA DE CREDITO"},
                     {"tdo_codigo", "NC"},
                     {"dev_codigo", 12},
                     {"dev_fecha", QDate(2026, 12, 14)},
                     {"clt_codigo", "4"},
                     {"fac_codigo_referencia", 7},
                     {"dev_concepto", "DESCUENTO POR PRONTO PAGO"},
                     {"art_descripcion", "DESCUENTO SOBRE FACTURA"},
                     {"art_codigo", "NC01"}};
    // The first line keeps the header's article, NC01. Its amounts agree: 500 less 0 discount is
    // 500, plus 90 tax is 590.
    Row first = header;
    first.insert("dde_cantidad", 1.0);
    first.insert("dde_precio", Money::parse("500").toVariant());
    first.insert("dde_bruto", Money::parse("500").toVariant());
    first.insert("dde_descuento", Money().toVariant());
    first.insert("dde_subtotal", Money::parse("500").toVariant());
    first.insert("dde_impuesto", Money::parse("90").toVariant());
    first.insert("dde_neto", Money::parse("590").toVariant());
    Row second = header;
    // The second line replaces the article, which lets the tests tell whether a form shows the
    // first row's article or one per row.
    second.insert("art_codigo", "A2");
    second.insert("art_descripcion", "ARTICULO DOS");
    second.insert("dde_cantidad", 2.0);
    // Chosen to need a thousands separator and two decimals: 2 x 1,250.50 = 2,501, less 1 is
    // 2,500, plus 450 tax is 2,950.
    second.insert("dde_precio", Money::parse("1250.50").toVariant());
    second.insert("dde_bruto", Money::parse("2501").toVariant());
    second.insert("dde_descuento", Money::parse("1").toVariant());
    second.insert("dde_subtotal", Money::parse("2500").toVariant());
    second.insert("dde_impuesto", Money::parse("450").toVariant());
    second.insert("dde_neto", Money::parse("2950").toVariant());
    data.rows = {first, second};
    return data;
}

// The affected NCF arrives as finished text: the caller passes it bare for the credit note and
// with its caption for the return, and the layout prints it as given.
ReturnReportValues Values(const QString& affectedNcf)
{
    ReturnReportValues v;
    v.customerName = "EMPRESA CLIENTE DE EJEMPLO, S.R.L.";
    v.ncfLabel = "NCF: E340000000012";
    v.affectedNcf = affectedNcf;
    v.createdBy = "ANA PEREZ";
    v.stamp.qrData = "https://ecf.dgii.gov.do/testecf/consultatimbre?x=1";
    v.stamp.securityCode = "Ab12Cd";
    v.stamp.signingDate = "14-12-2026 10:00:00";
    // The print date differs from the document's date, so mixing them up would show, and the
    // single-digit time parts test the zero padding.
    v.printedAt = QDateTime(QDate(2026, 12, 15), QTime(9, 5, 7));
    return v;
}

// Collects the text of every item with this name. An item of the detail band occurs once per line,
// so the list also checks the number and order of the printed rows.
QStringList TextsOf(const ReportDocument& doc, const QString& name)
{
    QStringList texts;
    for (const ReportItem* item : doc.findAll(name))
        texts << item->text;
    return texts;
}

// Matches whole texts, so "Total" does not also count "Subtotal".
int Count(const QStringList& texts, const QString& text) { return int(texts.count(text)); }

// The credit note: one row per line with the affected invoice, its bare NCF and the
// line's subtotal, ITBIS and total; "NCF Afectado" once, as a column head; "Concepto:"
// with the article's description; "Realizada Por" under the note's creator; the
// stamp; no article, quantity or price column and no totals.
TEST(ReturnPrintLayouts, TheCreditNoteShowsOneRowPerLineAgainstItsInvoice)
{
    ReturnPrintLayouts layouts;
    const ReportDocument doc = layouts.render(ReturnReportKind::CreditNote, Document(), Values("E310000000001"));
    ASSERT_EQ(doc.pages.size(), 1);
    const QStringList texts = doc.texts();
    // The layout must carry the caption as a column head without a colon; the joined text is then
    // searched for the colon form anywhere, even inside a longer text.
    EXPECT_EQ(Count(texts, "NCF Afectado"), 1);
    EXPECT_FALSE(texts.join("|").contains("NCF Afectado:"));
    const struct Column {
        const char* name;
        QStringList values;
    } columns[] = {
        {"dbFac_Codigo_Referencia", {"7", "7"}},
        {"lblncfafectado", {"E310000000001", "E310000000001"}},
        {"dbDde_Subtotal", {"500.00", "2,500.00"}},
        {"dbDde_Impuesto", {"90.00", "450.00"}},
        {"dbDde_Neto", {"590.00", "2,950.00"}},
    };
    for (const Column& c : columns)
        EXPECT_EQ(TextsOf(doc, c.name), c.values) << c.name;
    // Exactly one of each, although there are two lines: a head placed in the detail band would be
    // counted twice.
    for (const char* head : {"Factura afectada", "Subtotal", "Itbis", "Total", "Concepto:", "Realizada Por",
                             "Recibido Por", "NOTA DE CREDITO", "SUCURSAL CENTRAL"})
        EXPECT_EQ(Count(texts, head), 1) << head;
    // The concept comes from the first row's article, not from dev_concepto, which holds another
    // text here.
    EXPECT_EQ(doc.find("dbArt_Descripcion")->text, "DESCUENTO SOBRE FACTURA");
    EXPECT_EQ(doc.find("lblusuario")->text, "ANA PEREZ");
    EXPECT_EQ(doc.find("lblNombreCliente")->text, "EMPRESA CLIENTE DE EJEMPLO, S.R.L.");
    EXPECT_EQ(doc.find("lblncf")->text, "NCF: E340000000012");
    EXPECT_EQ(doc.find("pp2DBarCode1")->text, "https://ecf.dgii.gov.do/testecf/consultatimbre?x=1");
    EXPECT_EQ(doc.find("lblCodigoSeguridad")->text, "Codigo de Seguridad : Ab12Cd");
    EXPECT_EQ(doc.find("lblFechayfirma")->text, "Fecha de firma digital : 14-12-2026 10:00:00");
    // The creator's name stands above the "Realizada Por" rule.
    EXPECT_LT(doc.find("lblusuario")->rectMm.top(), doc.find("lblRealizadaPor")->rectMm.top());
    // These are captions of the sales return, so finding one would mean that the wrong layout was
    // used or that columns were mixed.
    for (const char* absent : {"Articulo", "Cantidad", "Precio", "Valor Neto"})
        EXPECT_EQ(Count(texts, absent), 0) << absent;
}

// The return: its header with the affected invoice's NCF behind its caption, one row
// per returned article, the four totals and the creator under "Realizada Por" on
// every page, whoever made the invoice.
TEST(ReturnPrintLayouts, TheReturnShowsItsArticlesAndTotals)
{
    ReturnPrintLayouts layouts;
    const ReportDocument doc =
        layouts.render(ReturnReportKind::SalesReturn, Document(), Values("NCF Afectado: E310000000001"));
    ASSERT_EQ(doc.pages.size(), 1);
    EXPECT_EQ(doc.find("lblncfafectado")->text, "NCF Afectado: E310000000001");
    EXPECT_EQ(TextsOf(doc, "dbArt_Codigo"), (QStringList{"NC01", "A2"}));
    EXPECT_EQ(TextsOf(doc, "dbDde_Cantidad"), (QStringList{"1.00", "2.00"}));
    EXPECT_EQ(TextsOf(doc, "dbDde_Precio"), (QStringList{"500.00", "1,250.50"}));
    EXPECT_EQ(TextsOf(doc, "dbDde_Bruto"), (QStringList{"500.00", "2,501.00"}));
    // Sums over both lines: 500 + 2,501 gross, 0 + 1 discount, 90 + 450 tax and 590 + 2,950 net.
    // They also agree with each other: 3,001 - 1 + 540 = 3,540.
    const struct Total {
        const char* name;
        const char* value;
    } totals[] = {{"lblValorBrutoTotal", "3,001.00"},
                  {"lblDescuentoTotal", "1.00"},
                  {"lblImpuestoTotal", "540.00"},
                  {"lblValorNetoTotal", "3,540.00"}};
    for (const Total& t : totals)
        EXPECT_EQ(doc.find(t.name)->text, t.value) << t.name;
    for (const char* caption : {"Devolucion No.:", "Factura No.:", "Concepto:", "Articulo", "Descripcion", "Cantidad",
                                "Precio", "Importe", "Valor Bruto", "Descuento", "Impuesto", "Valor Neto",
                                "Realizada Por", "Recibido Por"})
        EXPECT_EQ(Count(doc.texts(), caption), 1) << caption;
    // Unlike the credit note, the return prints the document's own concept.
    EXPECT_EQ(doc.find("dbDev_Concepto")->text, "DESCUENTO POR PRONTO PAGO");
    EXPECT_EQ(doc.find("lblusuario")->text, "ANA PEREZ");
    // Date and time come from printedAt, not from dev_fecha, which is a day earlier.
    EXPECT_EQ(doc.find("lblFechaImp")->text, "15/12/2026");
    EXPECT_EQ(doc.find("lblHoraImp")->text, "09:05:07");

    // A layout keeps its captions between renders: a second render sets its own.
    ReturnReportValues other = Values("NCF Afectado: B0100000001");
    other.createdBy = "LUIS GOMEZ";
    // The same layouts object is used again on purpose; a new one could not show values left over
    // from the first render.
    const ReportDocument again = layouts.render(ReturnReportKind::SalesReturn, Document(), other);
    EXPECT_EQ(again.find("lblusuario")->text, "LUIS GOMEZ");
    EXPECT_EQ(again.find("lblncfafectado")->text, "NCF Afectado: B0100000001");
}

// Both prints name the currency of a document in another currency than the
// company's, and name none otherwise.
TEST(ReturnPrintLayouts, BothPrintsNameAForeignCurrency)
{
    ReturnPrintLayouts layouts;
    for (ReturnReportKind kind : {ReturnReportKind::CreditNote, ReturnReportKind::SalesReturn}) {
        ReturnReportValues values = Values("E310000000001");
        values.currency = "Moneda: USD";
        // The render with a currency comes first, so that a caption left behind would make the
        // next check fail. Without a currency the item is still in the document, with an empty
        // text.
        EXPECT_EQ(layouts.render(kind, Document(), values).find("lblMoneda")->text, "Moneda: USD");
        EXPECT_EQ(layouts.render(kind, Document(), Values("E310000000001")).find("lblMoneda")->text, "");
    }
}

}  // namespace
