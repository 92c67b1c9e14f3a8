/*
 * Loads a sale's note row and lays it out as one half-letter promissory note per render() call.
 * The layout is built once, in the constructor, with empty captions where the printed text depends
 * on the note. render() points m_values and m_note at its arguments, then runs the layout, whose
 * header band calls back into this object to fill those captions. The pointers are valid only
 * during that run, so the band's handlers must not run outside render().
 */
#include "output/PosPromissoryNote.h"

#include "output/LayoutComponents.h"
#include "output/PrintedDocumentNames.h"
#include "platform/Database.h"
#include "platform/Row.h"
#include "session/Session.h"
#include "session/TextHelpers.h"

namespace quorbit {

namespace {

using layout::field;
using layout::label;
using layout::memo;

// The sheet is 215.9 mm wide, so 215.9 - 2 x 6.35 = 203.2.
constexpr double kWidth = 203.2;  // half letter inside its 6.35 mm margins
const QString kAmount = QStringLiteral("###,###,##0.00");

}  // namespace

// An invalid date gives an empty string, so MonthName is not asked for a month of 0. 5 March 2024
// becomes "05-", the month's name, then "-2024".
QString PromissoryNoteLongDate(const QDate& date)
{
    if (!date.isValid())
        return {};
    return date.toString(QStringLiteral("dd")) + QLatin1Char('-') + MonthName(date.month()) + QLatin1Char('-')
           + date.toString(QStringLiteral("yyyy"));
}

// Company, location, type and number together pick the sale, so the same number at another
// location does not match. The sale's own type and number are not selected from facturas; render()
// reads tdo_codigo and fac_codigo for the title from the des.* columns.
std::optional<QVariantMap> LoadPosPromissoryNote(SessionContext ctx, const QString& documentType, qint64 number)
{
    // Later columns of the same name win: the sale's name and term over the customer's.
    std::optional<Row> row = ctx.db.row(
        QStringLiteral(
            "SELECT clt.*, des.*, cia.cia_descripcion, loc.loc_descripcion, fac.clt_nombres, fac.cpa_codigo "
            "FROM facturas fac "
            "INNER JOIN companias cia ON cia.cia_codigo = fac.cia_codigo "
            "INNER JOIN localidades loc ON loc.cia_codigo = fac.cia_codigo AND loc.loc_codigo = fac.loc_codigo "
            "INNER JOIN facturas_desglose des ON des.cia_codigo = fac.cia_codigo AND des.loc_codigo = fac.loc_codigo "
            "AND des.tdo_codigo = fac.tdo_codigo AND des.fac_codigo = fac.fac_codigo "
            "INNER JOIN clientes clt ON clt.cia_codigo = fac.cia_codigo AND clt.clt_codigo = fac.clt_codigo "
            "WHERE fac.cia_codigo = ? AND fac.loc_codigo = ? AND fac.tdo_codigo = ? AND fac.fac_codigo = ? "
            "ORDER BY fac.cia_codigo, fac.loc_codigo, fac.tdo_codigo, fac.fac_codigo, des.fac_cuotas"),
        {ctx.session.CurrentCompany, ctx.session.CurrentLocation, documentType, number});
    if (!row)
        return std::nullopt;
    return QVariantMap(*row);
}

// The header band's handler captures this object, so it must stay at the same address for as long
// as its layout is used.
PosPromissoryNote::PosPromissoryNote()
    : m_layout(QStringLiteral("repPagare"), {QSizeF(215.9, 139.7), {6.35, 6.35, 6.35, 6.35}, false})
{
    build();
}

void PosPromissoryNote::build()
{
    const auto C = ReportAlign::Center;
    const auto L = ReportAlign::Left;
    const auto R = ReportAlign::Right;

    // The whole note sits in this page header; there is no detail band. Its 110 mm fit the 127 mm
    // left between the margins (139.7 - 2 x 6.35).
    ReportBand& header = m_layout.addBand(BandKind::PageHeader, QStringLiteral("ppHeaderBand6"), 110);
    header.growHeight = true;
    // The note number is written on page 1 and its caption simply stays for later pages, while the
    // other captions are written again on each page.
    header.beforePrint = [this](ReportBand& band, const BandContext& context) {
        if (context.pageNumber == 1)
            headerBeforeGenerate();
        headerBeforePrint(band, *context.record);
    };
    // Starting at 30 and 60 narrower than the page leaves 30 mm free on both sides, which keeps
    // the centred text in the middle of the sheet.
    header.add(field("dbCia_Descripcion6", "cia_descripcion", 30, 0, kWidth - 60, {}, C, true, 12));
    header.add(field("dbLoc_Descripcion6", "loc_descripcion", 30, 6, kWidth - 60, {}, C, true));
    header.add(label("lblTitulo6", QStringLiteral("PAGARE"), 0, 12, 40, L, true, 12));
    header.add(label("lblPagareCap", QStringLiteral("No."), kWidth - 60, 12, 10));
    // Labels with an empty caption are filled by name in the two handlers below, so a renamed
    // label must be renamed there too.
    header.add(label("lblPagare", {}, kWidth - 50, 12, 50, R, true));
    header.add(label("lblVenceCap", QStringLiteral("Vence:"), 0, 19, 15));
    header.add(label("lblfec_vence", {}, 15, 19, 50, L, true));
    header.add(label("lblfec_vence2", {}, 70, 19, 25));
    header.add(label("lblPrimeraCuotaCap", QStringLiteral("Primera cuota:"), 100, 19, 25));
    header.add(field("dbFac_Vence_Pcuota", "fac_vence_pcuota", 125, 19, 25, QStringLiteral("dd/MM/yyyy")));
    header.add(label("lblRD6", QStringLiteral("RD$"), kWidth - 45, 19, 8, L, true));
    // Starts at 166.2 and is 37 wide, so the figure ends on the right edge at 203.2.
    header.add(field("dbFac_Monto_Cuotas", "fac_monto_cuotas", kWidth - 37, 19, 37, kAmount, R, true));
    header.add(label("lblLaSuma6", QStringLiteral("la suma de:"), 0, 25, 20));
    header.add(memo(label("lblMonto_Letras", {}, 20, 25, kWidth - 20, L, true)));

    // Left edge of the values, leaving 25 mm for the captions in front of them.
    constexpr double kValue = 25;
    header.add(label("lblCliente6", QStringLiteral("Cliente:"), 0, 34, kValue));
    header.add(field("dbClt_Codigo6", "clt_codigo", kValue, 34, 20));
    header.add(field("dbClt_Nombres6", "clt_nombres", kValue + 22, 34, 100, {}, L, true));
    header.add(label("lblApodo6", QStringLiteral("Apodo:"), 150, 34, 12));
    header.add(field("dbClt_Apodo6", "clt_apodo", 162, 34, kWidth - 162));
    header.add(label("lblCedula6", QStringLiteral("Cedula:"), 0, 38, kValue));
    header.add(field("dbClt_Cedula6", "clt_cedula", kValue, 38, 45));
    header.add(label("lblTelefono6", QStringLiteral("Telefono:"), 75, 38, 15));
    header.add(field("dbClt_Telefono6", "clt_telefono", 90, 38, 40));
    header.add(label("lblCelular6", QStringLiteral("Celular:"), 135, 38, 15));
    header.add(field("dbClt_Celular6", "clt_celular", 150, 38, kWidth - 150));
    header.add(label("lblDireccion6", QStringLiteral("Direccion:"), 0, 42, kValue));
    header.add(memo(field("dbClt_Direccion6", "clt_direccion", kValue, 42, kWidth - kValue)));
    header.add(memo(field("dbClt_Descripcion6", "clt_descripcion", kValue, 46, kWidth - kValue)));
    header.add(label("lblSectorCap6", QStringLiteral("Sector:"), 0, 50, kValue));
    header.add(field("dbSec_Codigo6", "sec_codigo", kValue, 50, 15));
    header.add(label("lblSector", {}, kValue + 17, 50, 100));
    header.add(label("lblFactura6", QStringLiteral("Factura No.:"), 0, 54, kValue));
    header.add(field("dbFac_Codigo6", "fac_codigo", kValue, 54, 30));
    header.add(label("lblArticulos6", QStringLiteral("Articulos:"), 0, 58, kValue));
    header.add(memo(label("memoArticulos", {}, kValue, 58, kWidth - kValue)));
}

// Reads the instalment count from m_note, the same row the layout is running over, so render()
// must have set both pointers first.
void PosPromissoryNote::headerBeforeGenerate()
{
    // The note number, three places at most, and the number of instalments.
    m_layout.component(QStringLiteral("lblPagare")).caption =
        QString::number(m_values->noteNumber) + QStringLiteral("  de  ")
        + QString::number(Row(*m_note).integer(QStringLiteral("fac_cuotas")));
}

void PosPromissoryNote::headerBeforePrint(ReportBand& band, const QVariantMap& record)
{
    const PosPromissoryNoteValues& v = *m_values;
    // Spells out the same fac_monto_cuotas that dbFac_Monto_Cuotas prints as a figure, so the two
    // agree. An amount too large to write throws from here and ends the run.
    band.component(QStringLiteral("lblMonto_Letras")).caption =
        AmountInWords(true, Row(record).money(QStringLiteral("fac_monto_cuotas")));
    // The list starts with an empty string, so the articles begin one line below the level of
    // their caption. Grid rows "A", "B" and the blank entry row give "\nA\nB".
    QStringList articles{QString()};
    // Comparing i + 1 with the size skips the last row without subtracting from it; a grid of no
    // rows or one row adds nothing and the memo stays empty.
    for (qsizetype i = 0; i + 1 < v.itemGridDescriptions.size(); ++i)
        articles << v.itemGridDescriptions.at(i);
    band.component(QStringLiteral("memoArticulos")).caption = articles.join(QLatin1Char('\n'));
    // Both forms come from the same date, and both are empty when it is invalid.
    band.component(QStringLiteral("lblfec_vence")).caption = PromissoryNoteLongDate(v.dueDate);
    band.component(QStringLiteral("lblfec_vence2")).caption = v.dueDate.toString(QStringLiteral("dd/MM/yyyy"));
    band.component(QStringLiteral("lblSector")).caption = v.sectorDescription;
}

ReportDocument PosPromissoryNote::render(const QVariantMap& note, const PosPromissoryNoteValues& values)
{
    m_values = &values;
    m_note = &note;
    // Clears the pointers when render() leaves, also by an exception from the layout, so the
    // long-lived object does not keep addresses of the caller's arguments.
    struct Reset {
        PosPromissoryNote* p;
        ~Reset()
        {
            p->m_values = nullptr;
            p->m_note = nullptr;
        }
    } reset{this};
    // One record makes one note, so a plan of 12 instalments takes 12 calls, each with its own
    // number and due date.
    ReportDocument doc = m_layout.render({note});
    const Row row(note);
    doc.name = PrintedDocumentTitle(PromissoryNoteKind(), row.text(QStringLiteral("tdo_codigo")),
                                    row.integer(QStringLiteral("fac_codigo")));
    return doc;
}

}  // namespace quorbit
