/*
 * Prints a credit application as a letter-size report. ReadCreditApplicationForm gathers the
 * application with its goods, the customer's first job and the sector's description, and throws a
 * UserError when there is nothing to print. RenderCreditApplicationForm then builds the report
 * from that data and the labels its caller passes, without querying the database. It lays out a
 * page header, a detail band for the goods and a summary with the total and signature lines.
 * Render needs at least one line in the data, which the read step ensures.
 */
#include "receivables/CreditApplicationForm.h"

#include "output/LayoutComponents.h"
#include "output/ReportLayout.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "session/CodeLookups.h"
#include "session/Session.h"

namespace quorbit {

namespace {

using layout::field;
using layout::label;

constexpr double kWidth = 203.2;  // Letter less two margins of 6.35 mm
const QString kAmount = QStringLiteral("###,###,##0.00");
// Used both for a number that cannot be read and for a query that finds no rows, so the user sees
// the same message in either case.
const QString kNotFound = QStringLiteral("Cliente no encontrado.!");
const auto kLeft = ReportAlign::Left;
const auto kRight = ReportAlign::Right;
const auto kCenter = ReportAlign::Center;

using layout::Column;

// The columns of the goods, as left edge and width in mm, shared by the captions in the header and
// the values in the detail so that they line up. Each starts 1 mm after the one before ends:
// kCodigo runs from 11 to 33 and kDescripcion starts at 34. The last ends at 176 + 27.2 = 203.2,
// exactly kWidth, so widening one means narrowing another.
constexpr Column kAlm{0, 10};
constexpr Column kCodigo{11, 22};
constexpr Column kDescripcion{34, 66};
constexpr Column kReferencia{101, 30};
constexpr Column kCantidad{132, 16};
constexpr Column kPrecio{149, 26};
constexpr Column kTotal{176, 27.2};

// A caption and the value beside it, on one line of the header.
void Pair(ReportBand& band, const QString& name, const QString& caption, double x, double y, double captionWidth,
          const QString& column, double valueWidth, const QString& format = {})
{
    band.add(label(QStringLiteral("lbl") + name, caption, x, y, captionWidth, kLeft, true));
    band.add(field(QStringLiteral("db") + name, column, x + captionWidth, y, valueWidth, format));
}

}  // namespace

// Case and surrounding blanks do not matter, so " p " gives "Propia". A code other than P or A
// prints as blank.
QString CreditApplicationHouseText(const QString& house)
{
    const QString h = house.trimmed().toUpper();
    if (h == QLatin1String("P"))
        return QStringLiteral("Propia");
    if (h == QLatin1String("A"))
        return QStringLiteral("Alquilada");
    return {};
}

// Returns one row per article, each repeating the columns of the application, its company and its
// location. The goods are joined with an INNER JOIN, so an application without articles counts as
// not found. The company, location and article master are LEFT JOINs, so a missing one leaves
// blanks but does not drop the line.
CreditApplicationFormData ReadCreditApplicationForm(SessionContext ctx, const QString& numberText)
{
    // Parsing first also normalises the number: " 0042 " is looked up as "42". Blank or
    // non-numeric text stops here, before any query runs.
    bool whole = false;
    const qint64 number = numberText.trimmed().toLongLong(&whole);
    if (!whole)
        throw UserError(kNotFound);
    const QString company = ctx.session.CurrentCompany;
    CreditApplicationFormData data;
    data.lines = ctx.db.rows(
        QStringLiteral("SELECT cia.cia_descripcion, cia.cia_telefono, cia.cia_fax, loc.loc_descripcion, loc.loc_rnc, "
                       "loc.loc_telefono, loc.loc_fax, loc.loc_direccion, scr.*, art.alm_codigo, art.tpi_codigo, "
                       "art.art_codigo, art.art_cantidad, art.art_precio, art.art_total, art.descripcion_articulo, "
                       "art.referencia_articulo, a.art_descripcion, a.art_referencia "
                       "FROM solicitud_credito scr "
                       "LEFT JOIN companias cia ON cia.cia_codigo = scr.cia_codigo "
                       "LEFT JOIN localidades loc ON loc.cia_codigo = scr.cia_codigo AND loc.loc_codigo = scr.loc_codigo "
                       // The goods keep the number as an integer.
                       "INNER JOIN solicitud_credito_articulo art ON art.cia_codigo = scr.cia_codigo "
                       "AND art.clt_codigo = CAST(scr.clt_codigo AS INTEGER) "
                       "LEFT JOIN articulos a ON a.cia_codigo = art.cia_codigo AND a.tpi_codigo = art.tpi_codigo "
                       "AND a.art_codigo = art.art_codigo "
                       "WHERE scr.cia_codigo = ? AND scr.clt_codigo = ? ORDER BY art.alm_codigo, art.art_codigo"),
        {company, QString::number(number)});
    if (data.lines.isEmpty())
        throw UserError(kNotFound);
    // The application's own columns are the same in every row, so the first one is enough for the
    // lookups below.
    const Row& application = data.lines.first();
    // Jobs are filed under the customer's code, codigo_cliente, and not under the application's
    // number, clt_codigo. Only the one with the lowest tra_codigo is printed, and data.job stays
    // empty when there is none.
    const QList<Row> jobs = ctx.db.rows(
        QStringLiteral("SELECT tra_descripcion, tra_direccion, tra_puesto, tra_tiempo, tra_sueldo FROM clientes_trabajos "
                       "WHERE cia_codigo = ? AND clt_codigo = ? ORDER BY tra_codigo"),
        {company, application.text(QStringLiteral("codigo_cliente"))});
    if (!jobs.isEmpty())
        data.job = jobs.first();
    // A sector that is missing or has a blank description prints as "NO ENCONTRADO" and does not
    // stop the printout.
    const LookupResult sector = FindSector(ctx, company, application.text(QStringLiteral("pro_codigo")),
                                           application.text(QStringLiteral("sec_codigo")));
    data.sectorDescription = sector.found() && !sector.text.trimmed().isEmpty() ? sector.text : QStringLiteral("NO ENCONTRADO");
    // The underline depends on the session's current location, while the location name in the
    // header comes from the application's own. Without a location row the title is not underlined.
    const std::optional<Row> location = FindCompanyLocation(ctx, ctx.session.CurrentLocation);
    data.underlinedTitle = location && location->flag(QStringLiteral("loc_indicador"));
    return data;
}

// The user and the print time come in as arguments, so this function does not consult the session
// or the clock.
ReportDocument RenderCreditApplicationForm(const CreditApplicationFormData& data,
                                           const CreditApplicationFormLabels& shown, const QString& user,
                                           const QDateTime& printedAt)
{
    ReportLayout report(QStringLiteral("ppReport1"), ReportPageSetup::letter());
    QList<QVariantMap> records;
    Money total;
    // Each record starts as a copy of the query's row and is then completed, because the report's
    // fields find their values by column name. The caller's data is left unchanged.
    for (const Row& line : data.lines) {
        QVariantMap record = line;
        // The article's own description and reference; the line's copy when the
        // article is gone.
        for (const char* pair : {"art_descripcion|descripcion_articulo", "art_referencia|referencia_articulo"}) {
            // Each pair reads as target, then fallback. When art_descripcion is blank, the record
            // gets descripcion_articulo under the name art_descripcion, so the detail band needs
            // only one column name.
            const QStringList columns = QString::fromLatin1(pair).split(QLatin1Char('|'));
            if (line.text(columns.at(0)).trimmed().isEmpty())
                record.insert(columns.at(0), line.valueOf(columns.at(1)));
        }
        for (const char* column : {"art_precio", "art_total", "clt_limite_credito"})
            record.insert(QString::fromLatin1(column), line.money(QString::fromLatin1(column)).toVariant());
        // The job's columns go into every record so that the header's job fields can find them
        // whichever record they are read from. With no job nothing is added.
        for (auto it = data.job.cbegin(); it != data.job.cend(); ++it)
            record.insert(it.key(), it.value());
        if (!data.job.isEmpty())
            record.insert(QStringLiteral("tra_sueldo"), data.job.money(QStringLiteral("tra_sueldo")).toVariant());
        // Summed from the same money values the Total column prints, so lines of 1,500.00 and
        // 250.50 give 1,750.50 at the foot.
        total += line.money(QStringLiteral("art_total"));
        records.append(record);
    }
    // Supplies the codes that are built into label text below. This is the access that needs
    // data.lines not to be empty.
    const Row& a = data.lines.first();

    ReportBand& header = report.addBand(BandKind::PageHeader, QStringLiteral("ppHeaderBand1"), 100);
    // Leaving 50 mm free on each side centres the title on the page and keeps it clear of the
    // state, which starts at 163.2 while the title ends at 153.2.
    ReportComponent title = label("lblTitulo", QStringLiteral("SOLICITUD DE CREDITO"), 50, 0, kWidth - 100, kCenter, true, 12);
    title.font.underline = data.underlinedTitle;
    header.add(title);
    header.add(field("dbLoc_Descripcion", "loc_descripcion", 50, 6, kWidth - 100, {}, kCenter, true));
    // The state's text, like the collector's and seller's names below, comes ready from the
    // caller.
    header.add(label("lblEstado", shown.stateText, kWidth - 40, 0, 40, kRight, true, 10));
    // Never shown: the printout is not a reprint.
    ReportComponent reprint = label("ReImpresion", QStringLiteral("ReImpresion"), kWidth - 40, 6, 40, kRight);
    reprint.visible = false;
    header.add(reprint);

    Pair(header, QStringLiteral("Numero"), QStringLiteral("Numero:"), 0, 14, 20, QStringLiteral("clt_codigo"), 30);
    Pair(header, QStringLiteral("Fecha"), QStringLiteral("Fecha:"), 60, 14, 14, QStringLiteral("clt_fecha_ingreso"), 30,
         QStringLiteral("dd/MM/yyyy"));
    Pair(header, QStringLiteral("Codigo"), QStringLiteral("Codigo:"), 120, 14, 16, QStringLiteral("codigo_cliente"), 40);
    Pair(header, QStringLiteral("Nombres"), QStringLiteral("Nombre:"), 0, 19, 20, QStringLiteral("clt_nombres"), 80);
    Pair(header, QStringLiteral("Apellidos"), QStringLiteral("Apellidos:"), 100, 19, 20, QStringLiteral("clt_apellidos"), 83);
    Pair(header, QStringLiteral("Apodo"), QStringLiteral("Apodo:"), 0, 24, 20, QStringLiteral("clt_apodo"), 80);
    Pair(header, QStringLiteral("Cedula"), QStringLiteral("Cedula:"), 100, 24, 20, QStringLiteral("clt_cedula"), 83);
    Pair(header, QStringLiteral("Direccion"), QStringLiteral("Direccion:"), 0, 29, 20, QStringLiteral("clt_direccion"), 183);
    Pair(header, QStringLiteral("Telefono"), QStringLiteral("Telefono:"), 0, 34, 20, QStringLiteral("clt_telefono"), 40);
    // Has no caption of its own: it follows the telephone, whose value ends at 60, and stops at
    // 100 where the next caption begins.
    header.add(field("dbCelular", "clt_celular", 62, 34, 38));
    Pair(header, QStringLiteral("ProximoA"), QStringLiteral("Proximo a:"), 100, 34, 20, QStringLiteral("clt_descripcion"), 83);
    Pair(header, QStringLiteral("Sector"), QStringLiteral("Sector:"), 0, 39, 20, QStringLiteral("sec_codigo"), 20);
    // A label and not a field, since the description was looked up apart and is not a column of
    // the records.
    header.add(label("lblSectorDescripcion", data.sectorDescription, 42, 39, 58));
    header.add(label("lblCasaCap", QStringLiteral("Casa:"), 100, 39, 20, kLeft, true));
    header.add(label("lblCasa", CreditApplicationHouseText(a.text(QStringLiteral("clt_casa_propia_alquilada"))), 120, 39, 40));
    header.add(label("lblCobradorCap", QStringLiteral("Cobrador:"), 0, 44, 20, kLeft, true));
    // Code and name are joined into one text, as in "(12) Name". With a blank code the brackets
    // still print.
    header.add(label("lblCobrador",
                     QStringLiteral("(") + a.text(QStringLiteral("cob_codigo")) + QStringLiteral(") ") + shown.collectorName,
                     20, 44, 80));
    header.add(label("lblVendedorCap", QStringLiteral("Vendedor:"), 100, 44, 20, kLeft, true));
    header.add(label("lblVendedor",
                     QStringLiteral("(") + a.text(QStringLiteral("ven_codigo")) + QStringLiteral(") ") + shown.sellerName,
                     120, 44, 83));
    header.add(label("lblUsuario", QStringLiteral("Usuario: <") + user + QLatin1Char('>'), 0, 49, 100));
    Pair(header, QStringLiteral("Trabajo"), QStringLiteral("Trabajo:"), 0, 55, 20, QStringLiteral("tra_descripcion"), 80);
    Pair(header, QStringLiteral("TraDireccion"), QStringLiteral("Direccion:"), 100, 55, 20, QStringLiteral("tra_direccion"), 83);
    Pair(header, QStringLiteral("Puesto"), QStringLiteral("Puesto:"), 0, 60, 20, QStringLiteral("tra_puesto"), 50);
    Pair(header, QStringLiteral("Tiempo"), QStringLiteral("Tiempo:"), 72, 60, 16, QStringLiteral("tra_tiempo"), 26);
    Pair(header, QStringLiteral("Sueldo"), QStringLiteral("Sueldo:"), 120, 60, 16, QStringLiteral("tra_sueldo"), 40,
         QStringLiteral("###,##0.00"));
    header.add(label("lblPagaraDias", QStringLiteral("Pagará los dias:"), 0, 66, 40, kLeft, true));
    header.add(layout::rule(QStringLiteral("lnPagaraDias"), 30, 70, 100, 0.2));
    header.add(label("lblDatosVenta", QStringLiteral("DATOS DE LA VENTA"), 0, 78, kWidth, kCenter, true, 10));
    // The captions sit in the page header and not in the detail band, so they stand once above the
    // goods and are not repeated for each article.
    header.add(label("lblAlm", QStringLiteral("Alm"), kAlm.x, 88, kAlm.w, kLeft, true));
    header.add(label("lblArtCodigo", QStringLiteral("Código"), kCodigo.x, 88, kCodigo.w, kLeft, true));
    header.add(label("lblDescripcion", QStringLiteral("Descripción"), kDescripcion.x, 88, kDescripcion.w, kLeft, true));
    header.add(label("lblReferencia", QStringLiteral("Referencia"), kReferencia.x, 88, kReferencia.w, kLeft, true));
    header.add(label("lblCant", QStringLiteral("Cant"), kCantidad.x, 88, kCantidad.w, kRight, true));
    header.add(label("lblPrecio", QStringLiteral("Precio"), kPrecio.x, 88, kPrecio.w, kRight, true));
    header.add(label("lblTotal", QStringLiteral("Total"), kTotal.x, 88, kTotal.w, kRight, true));
    header.add(layout::rule(QStringLiteral("lnTitulos"), 0, 93, kWidth, 0.2));
    header.add(label("lblImpreso", printedAt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")), kWidth - 50, 94.5, 50, kRight));

    // The band is 4.5 mm high for a one-line article and may grow, so that a long description in
    // the memo is not held to that height.
    ReportBand& detail = report.addBand(BandKind::Detail, QStringLiteral("ppDetailBand1"), 4.5);
    detail.growHeight = true;
    detail.add(field("dbAlm_Codigo", "alm_codigo", kAlm.x, 0, kAlm.w));
    detail.add(field("dbArt_Codigo", "art_codigo", kCodigo.x, 0, kCodigo.w));
    detail.add(layout::memo(field("dbArt_Descripcion", "art_descripcion", kDescripcion.x, 0, kDescripcion.w)));
    detail.add(field("dbArt_Referencia", "art_referencia", kReferencia.x, 0, kReferencia.w));
    detail.add(field("dbArt_Cantidad", "art_cantidad", kCantidad.x, 0, kCantidad.w, kAmount, kRight));
    detail.add(field("dbArt_Precio", "art_precio", kPrecio.x, 0, kPrecio.w, kAmount, kRight));
    detail.add(field("dbArt_Total", "art_total", kTotal.x, 0, kTotal.w, kAmount, kRight));

    ReportBand& summary = report.addBand(BandKind::Summary, QStringLiteral("ppSummaryBand1"), 60);
    summary.add(layout::rule(QStringLiteral("lnTotal"), kTotal.x, 1, kTotal.w, 0.2));
    summary.add(label("lblTotalRD", QStringLiteral("Total RD$"), kPrecio.x, 2, kPrecio.w, kRight, true));
    // The total is already computed, so it is formatted here with the same pattern as the detail's
    // amounts and placed in the Total column's position.
    summary.add(label("lblTotalGeneral", FormatReportValue(total.toVariant(), kAmount), kTotal.x, 2, kTotal.w, kRight, true));
    // Each signature line is 59 mm wide with its caption 1 mm below. Three fit in the lower row,
    // at 0, 72 and 144, the last ending at 203, just inside kWidth. The lowest caption starts at
    // 45, within the band's 60 mm.
    const struct {
        const char* name;
        const char* caption;
        double x;
        double y;
    } signatures[] = {
        {"Comprador", "Comprador (a)", 0, 24},      {"Codeudor", "Codeudor", 110, 24},
        {"AprobadoPor", "Aprobado por", 0, 44},     {"InvestigadoPor", "Investigado por", 72, 44},
        {"RevisadoPor", "Revisado por", 144, 44},
    };
    for (const auto& s : signatures) {
        summary.add(layout::rule(QStringLiteral("ln") + QLatin1String(s.name), s.x, s.y, 59, 0.2));
        summary.add(label(QStringLiteral("lbl") + QLatin1String(s.name), QString::fromUtf8(s.caption), s.x, s.y + 1, 59, kCenter));
    }
    // The records keep the query's order, by alm_codigo and then art_codigo.
    return report.render(records);
}

}  // namespace quorbit
