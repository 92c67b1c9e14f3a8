/*
 * Loads the row of a sale's down-payment receipt and prints it in the layout the caller picks.
 * repRecibo is handed over whole to the invoice screen's PaymentReceiptLayouts; ppReport2 is built
 * here once, in the constructor, and reused between prints. For ppReport2, render() sets m_values,
 * runs the layout over the single row, and the header band's handler fills in the amount in words
 * and the concept and shows or hides the heading. That handler needs m_values, so the band must be
 * run through render().
 */
#include "output/PosReceiptLayouts.h"

#include "output/LayoutComponents.h"
#include "platform/Database.h"
#include "platform/Row.h"
#include "session/Session.h"
#include "session/TextHelpers.h"

#include <iterator>

namespace quorbit {

namespace {

using layout::field;
using layout::label;
using layout::memo;

// 215.9 mm of sheet less 6.35 mm on either side; halfLetter() below has to keep the same figures.
constexpr double kWidth = 203.2;  // half letter inside its 6.35 mm margins
const QString kAmount = QStringLiteral("###,###,##0.00");

// Sizes are in millimetres: 215.9 by 139.7 is 8.5 by 5.5 inches.
ReportPageSetup halfLetter()
{
    return {QSizeF(215.9, 139.7), {6.35, 6.35, 6.35, 6.35}, false};
}

// The heading that a document type printing without headings leaves out.
const QStringList kHeading = {"dbCia_Descripcion3", "dbLoc_Descripcion3", "dbLoc_Direccion3", "lblTelefono3",
                              "dbLoc_Telefono3",    "lblFax3",            "dbLoc_Fax3"};

}  // namespace

// The customer's code and name are taken from the sale, while identity number, telephone and
// address come from the customer record. Document types are not joined, so whether the heading
// prints has to arrive separately, in PosReceiptValues.
std::optional<QVariantMap> LoadPosReceipt(SessionContext ctx, const QString& documentType, qint64 number)
{
    std::optional<Row> row = ctx.db.row(
        QStringLiteral(
            "SELECT cia.cia_descripcion, cia.cia_rnc, loc.loc_descripcion, loc.loc_direccion, loc.loc_telefono, "
            "loc.loc_fax, fac.clt_codigo, fac.clt_nombres, des.*, clt.clt_cedula, clt.clt_telefono, clt.clt_direccion "
            "FROM facturas fac "
            "INNER JOIN companias cia ON cia.cia_codigo = fac.cia_codigo "
            "INNER JOIN localidades loc ON loc.cia_codigo = fac.cia_codigo AND loc.loc_codigo = fac.loc_codigo "
            "INNER JOIN facturas_desglose des ON des.cia_codigo = fac.cia_codigo AND des.loc_codigo = fac.loc_codigo "
            "AND des.tdo_codigo = fac.tdo_codigo AND des.fac_codigo = fac.fac_codigo "
            "INNER JOIN clientes clt ON clt.cia_codigo = fac.cia_codigo AND clt.clt_codigo = fac.clt_codigo "
            "WHERE fac.cia_codigo = ? AND fac.loc_codigo = ? AND fac.tdo_codigo = ? AND fac.fac_codigo = ?"),
        {ctx.session.CurrentCompany, ctx.session.CurrentLocation, documentType, number});
    if (!row)
        return std::nullopt;
    return QVariantMap(*row);
}

// The short layout is a member that builds itself; just ppReport2 is left to build here.
PosReceiptLayouts::PosReceiptLayouts() : m_report2(QStringLiteral("ppReport2"), halfLetter())
{
    buildReport2();
}

// Hands out a reference into this object, so it must not outlive it, and changes made through it
// last into later prints.
ReportLayout& PosReceiptLayouts::layout(ReceiptLayout which)
{
    return which == ReceiptLayout::RepRecibo ? m_short.layout(which) : m_report2;
}

void PosReceiptLayouts::buildReport2()
{
    const auto C = ReportAlign::Center;
    const auto L = ReportAlign::Left;
    const auto R = ReportAlign::Right;

    ReportBand& header = m_report2.addBand(BandKind::PageHeader, QStringLiteral("ppHeaderBand3"), 78);
    header.growHeight = true;
    // Captures this object, which therefore must not move while its layout is in use.
    header.beforePrint = [this](ReportBand& band, const BandContext& context) {
        header3BeforePrint(band, *context.record);
    };
    // The seven components from here to dbLoc_Fax3 are the ones kHeading lists by name. One that
    // is added or renamed here must be changed there as well, or it will not be hidden with the
    // rest. The title below them is not listed and prints in either case.
    header.add(field("dbCia_Descripcion3", "cia_descripcion", 30, 0, kWidth - 60, {}, C, true, 12));
    header.add(field("dbLoc_Descripcion3", "loc_descripcion", 30, 6, kWidth - 60, {}, C, true));
    header.add(field("dbLoc_Direccion3", "loc_direccion", 30, 10, kWidth - 60, {}, C));
    header.add(label("lblTelefono3", QStringLiteral("Telefono:"), 55, 14, 15));
    header.add(field("dbLoc_Telefono3", "loc_telefono", 70, 14, 35));
    header.add(label("lblFax3", QStringLiteral("Fax:"), 110, 14, 8));
    header.add(field("dbLoc_Fax3", "loc_fax", 118, 14, 35));
    header.add(label("lblTitulo3", QStringLiteral("RECIBO DE INGRESO"), 30, 20, kWidth - 60, C, true, 10));

    // The receivable, the sale and the customer: captions in a 30 mm column.
    constexpr double kValue = 30;
    // The number block on the right starts at 143.2, and its values run from 165.2 to the right
    // edge at 203.2.
    header.add(label("lblNumero3", QStringLiteral("Recibo No.:"), kWidth - 60, 26, 22));
    header.add(field("dbCxc_Codigo3", "cxc_codigo", kWidth - 38, 26, 38, {}, R, true));
    header.add(label("lblFactura3", QStringLiteral("Factura No.:"), kWidth - 60, 30, 22));
    header.add(field("dbFac_Codigo3", "fac_codigo", kWidth - 38, 30, 38, {}, R));
    header.add(label("lblHemosRecibido3", QStringLiteral("Hemos recibido de: "), 0, 26, kValue));
    header.add(field("dbClt_Codigo3", "clt_codigo", kValue, 26, 20));
    // The width is 203.2 - 30 - 62 = 111.2, so the name ends at 141.2, 2 mm before the number
    // block.
    header.add(field("dbClt_Nombres3", "clt_nombres", kValue, 30, kWidth - kValue - 62, {}, L, true));
    header.add(label("lblCedula3", QStringLiteral("Cedula: "), 0, 34, kValue));
    header.add(field("dbClt_Cedula3", "clt_cedula", kValue, 34, 45));
    header.add(label("lblTelefonoCliente3", QStringLiteral("Telefono: "), 80, 34, 15));
    header.add(field("dbClt_Telefono3", "clt_telefono", 95, 34, 45));
    header.add(label("lblDireccion3", QStringLiteral("Direccion: "), 0, 38, kValue));
    header.add(memo(field("dbClt_Direccion3", "clt_direccion", kValue, 38, kWidth - kValue)));
    header.add(label("lblLaSuma3", QStringLiteral("la suma de: "), 0, 43, kValue));
    // Ends at 158.2, just short of the "RD$" at 160.2. Its caption is written by
    // header3BeforePrint.
    header.add(memo(label("lblMontoLetras", {}, kValue, 43, kWidth - kValue - 45, L, true)));
    header.add(label("lblRD3", QStringLiteral("RD$"), kWidth - 43, 43, 8, L, true));
    header.add(field("dbFac_Inicial3", "fac_inicial", kWidth - 35, 43, 35, kAmount, R, true));
    header.add(label("lblConceptoCap3", QStringLiteral("Concepto: "), 0, 52, kValue));
    header.add(memo(label("lblConcepto", {}, kValue, 52, kWidth - kValue)));

    // Column headings over the one "INI" line; interest, charge, collected and
    // discount stay empty on a down payment.
    struct Column {
        const char* heading;
        const char* detailName;
        const char* detailField;  // null: the fixed text below, or nothing
        const char* fixedText;
    };
    // Each row pairs a heading with what prints under it: a record field, a fixed text, or nothing
    // when both are null. detailName is used just in the first two cases.
    static const Column columns[] = {
        {"DOC.", "dbTdo_Codigo3", "tdo_codigo", nullptr},
        {"NUM.", "dbFac_CodigoDet3", "fac_codigo", nullptr},
        {"PAG.", "lblIni3", nullptr, "INI"},
        {"INTERES", nullptr, nullptr, nullptr},
        {"CARGO", nullptr, nullptr, nullptr},
        {"V. PAG.", "dbFac_InicialDet3", "fac_inicial", nullptr},
        {"V. FACT.", "dbFac_Neto3", "fac_neto", nullptr},
        {"COBRADO", nullptr, nullptr, nullptr},
        {"DESCUENTO", nullptr, nullptr, nullptr},
        {"PENDIENTE", "dbFac_Restante3", "fac_restante", nullptr},
    };
    // 203.2 / 10 = 20.32 mm each; the divisor must follow the number of rows in the table above.
    constexpr double kColumnWidth = kWidth / 10;
    ReportBand& detail = m_report2.addBand(BandKind::Detail, QStringLiteral("ppDetailBand4"), 5);
    for (int i = 0; i < int(std::size(columns)); ++i) {
        const Column& col = columns[i];
        const double x = i * kColumnWidth;
        // The first three columns hold codes and text and align left; from index 3 on they are
        // amounts, aligned right and formatted with kAmount. A column inserted before "INTERES"
        // moves this limit.
        const bool amount = i >= 3;
        const ReportAlign align = amount ? R : L;
        // Heading and detail share x, width and alignment, so they line up across the two bands.
        // Column 4 starts at 3 x 20.32 = 60.96 and is 19.32 wide, leaving 1 mm before the next.
        header.add(label(QStringLiteral("lblColumna3_%1").arg(i + 1), QString::fromLatin1(col.heading), x, 68,
                         kColumnWidth - 1, align, true));
        if (col.detailField)
            detail.add(field(QString::fromLatin1(col.detailName), QString::fromLatin1(col.detailField), x, 0.5,
                             kColumnWidth - 1, amount ? kAmount : QString(), align));
        else if (col.fixedText)
            detail.add(label(QString::fromLatin1(col.detailName), QString::fromLatin1(col.fixedText), x, 0.5,
                             kColumnWidth - 1));
    }
    header.add(layout::rule("lnColumnas3", 0, 73, kWidth, 0.2));

    ReportBand& footer = m_report2.addBand(BandKind::PageFooter, QStringLiteral("ppFooterBand4"), 15);
    constexpr double kSignature = 70;
    // 203.2 - 70 - 10 = 123.2, so the customer's line ends 10 mm from the right edge, mirroring
    // the cashier's 10 mm from the left.
    const double customerX = kWidth - kSignature - 10;
    footer.add(layout::rule("lnCajero3", 10, 8, kSignature, 0.2));
    footer.add(label("lblCajero3", QStringLiteral("Cajero(a)"), 10, 9, kSignature, C));
    footer.add(layout::rule("lnCliente3", customerX, 8, kSignature, 0.2));
    footer.add(label("lblClienteFirma3", QStringLiteral("Cliente"), customerX, 9, kSignature, C));
}

void PosReceiptLayouts::header3BeforePrint(ReportBand& band, const QVariantMap& record)
{
    const Row row(record);
    // Uses the same fac_inicial that the header and the detail line print as a figure.
    band.component(QStringLiteral("lblMontoLetras")).caption =
        AmountInWords(true, row.money(QStringLiteral("fac_inicial")));
    // The date goes in exactly as typed, without being parsed. Invoice 152 with "05/03/2024" reads
    // "Pago de inicial para la factura No. 152 de fecha 05/03/2024".
    band.component(QStringLiteral("lblConcepto")).caption =
        QStringLiteral("Pago de inicial para la factura No. ")
        + QString::number(row.integer(QStringLiteral("fac_codigo"))) + QStringLiteral(" de fecha ")
        + m_values->saleDateText;
    // Just an "N", in either case and with blanks around it ignored, hides the heading; an empty
    // value shows it. Visibility is set both ways on each run because the layout keeps its state:
    // a receipt without heading would otherwise leave it hidden for the next one.
    const bool headings = m_values->saleTypeHeaders.trimmed().toUpper() != QLatin1String("N");
    for (const QString& name : kHeading)
        band.component(name).visible = headings;
}

ReportDocument PosReceiptLayouts::render(ReceiptLayout which, const QVariantMap& receipt,
                                         const PosReceiptValues& values)
{
    // The short receipt gets default screen values, so the point-of-sale values are not used: its
    // texts are empty, the location indicator is false and the print date is null. Returning here
    // leaves m_values untouched.
    if (which == ReceiptLayout::RepRecibo)
        return m_short.render(which, receipt, ReceiptScreenValues{});
    m_values = &values;
    // Holds a reference to the member pointer itself, so the destructor resets m_values and not a
    // copy. It also runs when AmountInWords throws in the band handler.
    struct Reset {
        const PosReceiptValues*& values;
        ~Reset() { values = nullptr; }
    } reset{m_values};
    // A single record gives a single detail line, the "INI" one.
    ReportDocument doc = m_report2.render({receipt});
    doc.name = DownPaymentReceiptTitle(receipt);
    return doc;
}

}  // namespace quorbit
