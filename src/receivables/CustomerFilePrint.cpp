/*
 * Reads one customer's record and lays it out as a printable form. The reading half runs the
 * customer query first and stops there with a refusal if it finds nothing, then fills a plain
 * structure with separate lookups that share the company and customer code. The layout half never
 * queries the database: it writes captions and values into bands through a small cursor that moves
 * down the band in millimetres. The personal references are the report's data rows, so one detail
 * band serves them all, while everything else is fixed text in the header and summary bands.
 */
#include "receivables/CustomerFilePrint.h"

#include "output/ReportLayout.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "schema/SampleTemplates.h"
#include "session/SettingsFileReader.h"

namespace quorbit {

namespace {


QString text(const Row& row, const char* column) { return row.text(QLatin1String(column)); }

// Adds a caption and value pair on a line of the band.
struct Writer {
    // The band being filled, held by reference: a Writer is used only while its band is being
    // built.
    ReportBand& band;
    // Top of the next free line, in mm from the top of the band. Callers also read it to set the
    // band's height and move it to leave gaps.
    double y = 0;
    // Number of the next component. Titles, captions, values and memos draw on the same counter,
    // so a name never repeats within a band and its number depends on everything written before
    // it.
    int n = 0;

    // A title is 5 mm high but moves the cursor 6, which leaves 1 mm under it.
    void title(const QString& caption)
    {
        ReportComponent c;
        c.name = QStringLiteral("t%1").arg(n++);
        c.caption = caption;
        c.rectMm = QRectF(0, y, 200, 5);
        c.font.bold = true;
        c.font.pointSize = 10;
        band.add(c);
        y += 6;
    }
    // The caption takes 30 mm and the value the 70 mm after it, so a pair is 100 mm wide. With
    // `newLine` false the cursor stays put and the next pair shares the line.
    void pair(const QString& caption, const QString& value, double x = 0, bool newLine = true)
    {
        ReportComponent l;
        l.name = QStringLiteral("l%1").arg(n++);
        l.caption = caption;
        l.rectMm = QRectF(x, y, 30, 4.5);
        l.font.bold = true;
        band.add(l);
        ReportComponent v;
        v.name = QStringLiteral("v%1").arg(n++);
        v.caption = value;
        v.rectMm = QRectF(x + 30, y, 70, 4.5);
        band.add(v);
        if (newLine)
            y += 4.5;
    }
    // Two pairs on one line, at 0 and 100 mm, filling the 200 mm width. Only the second moves the
    // cursor down, and the line takes four component numbers: caption, value, caption, value.
    void two(const QString& a, const QString& av, const QString& b, const QString& bv)
    {
        pair(a, av, 0, false);
        pair(b, bv, 100, true);
    }
    // Full-width text that wraps and stretches. The cursor moves by a single 4.5 mm line whatever
    // the length of the text, so the caller has to reserve room for the rest.
    void memo(const QString& value)
    {
        ReportComponent v;
        v.name = QStringLiteral("m%1").arg(n++);
        v.caption = value;
        v.rectMm = QRectF(0, y, 200, 4.5);
        v.wordWrap = true;
        v.stretch = true;
        band.add(v);
        y += 4.5;
    }
};

// Only the first letter after trimming counts, in either case: "P" or " propia" gives "Propia",
// and anything else, a blank flag included, gives "Alquilada".
QString house(const QString& flag) { return flag.trimmed().startsWith(QLatin1Char('P'), Qt::CaseInsensitive) ? QStringLiteral("Propia") : QStringLiteral("Alquilada"); }

}  // namespace

CustomerFile ReadCustomerFile(SessionContext ctx, const QString& code)
{
    const QString company = ctx.session.CurrentCompany;
    // Both joins are inner joins, so a customer without a matching company or location row yields
    // no row at all and is refused below.
    const std::optional<Row> customer = ctx.db.row(
        QStringLiteral("SELECT c.*, cia.cia_descripcion, loc.loc_descripcion FROM clientes c "
                       "JOIN companias cia ON cia.cia_codigo = c.cia_codigo "
                       "JOIN localidades loc ON loc.cia_codigo = c.cia_codigo AND loc.loc_codigo = c.loc_codigo "
                       "WHERE c.cia_codigo = ? AND c.clt_codigo = ?"),
        {company, code});
    if (!customer)
        throw Refusal(QStringLiteral("Cliente no encontrado.!"));
    CustomerFile file;
    file.customer = *customer;
    const QString sector = text(*customer, "sec_codigo");
    // Stays in place both when the customer has no sector code and when the code matches no
    // sector.
    file.sectorDescription = QStringLiteral("NO ENCONTRADO");
    if (!sector.isEmpty()) {
        const QVariant d = ctx.db.scalar(QStringLiteral("SELECT sec_descripcion FROM sectores WHERE cia_codigo = ? "
                                                        "AND pro_codigo = ? AND sec_codigo = ?"),
                                         {company, text(*customer, "pro_codigo"), sector});
        if (d.isValid())
            file.sectorDescription = d.toString();
    }
    // Without a matching collector the description is left empty; there is no placeholder text as
    // there is for the sector.
    file.collectorDescription = ctx.db.scalar(QStringLiteral("SELECT cob_nombre FROM cobradores WHERE cia_codigo = ? AND cob_codigo = ?"),
                                              {company, text(*customer, "cob_codigo")})
                                    .toString();
    // The same two values, in this order, bind the placeholders of the five queries that follow.
    const QVariantList key{company, code};
    file.references = ctx.db.rows(
        QStringLiteral("SELECT * FROM referencias_clientes WHERE cia_codigo = ? AND clt_codigo = ? ORDER BY rcl_codigo"), key);
    file.commercialReferences = ctx.db.rows(
        QStringLiteral("SELECT * FROM referencia_comercial_cliente WHERE cia_codigo = ? AND clt_codigo = ? ORDER BY rcl_codigo"), key);
    // The order matters to the printout, which shows only the first job: the one with the lowest
    // `tra_codigo`.
    file.jobs = ctx.db.rows(
        QStringLiteral("SELECT * FROM clientes_trabajos WHERE cia_codigo = ? AND clt_codigo = ? ORDER BY tra_codigo"), key);
    file.spouse = ctx.db.row(QStringLiteral("SELECT * FROM clientes_conyuge WHERE cia_codigo = ? AND clt_codigo = ?"), key);
    file.cosigner = ctx.db.row(QStringLiteral("SELECT * FROM fiadores_clientes WHERE cia_codigo = ? AND clt_codigo = ?"), key);
    return file;
}

QString CreditBureauClause(const QString& companyName)
{
    // The built-in text is the starting point and is replaced whole when the file can be read. The
    // file is decoded as UTF-8, so accented letters saved in another encoding would print wrongly.
    QString clause = QString::fromUtf8(CreditBureauClauseTemplate());
    if (const std::optional<QByteArray> file = ReadSettingsFile(FixedFolderPath(QStringLiteral("files/clausula buro credito.txt"))))
        clause = QString::fromUtf8(*file);
    return clause.replace(QStringLiteral("nombre_compania"), companyName).trimmed();
}

// Builds the bands from top to bottom, finishing each one before the next is added, and renders
// them over the personal references.
ReportDocument CustomerFileReport(const CustomerFile& file, const QString& user, bool withClause)
{
    ReportLayout layout(QStringLiteral("Ficha de Cliente"), ReportPageSetup::letter());
    const Row& c = file.customer;
    // The height starts at 0 because it is known only once the lines are written; it is set from
    // the cursor at the end of the block.
    ReportBand& header = layout.addBand(BandKind::Title, QStringLiteral("header"), 0);
    header.growHeight = true;
    Writer h{header};
    h.title(text(c, "loc_descripcion"));
    h.title(QStringLiteral("DATOS PERSONALES"));
    h.two(QStringLiteral("Codigo:"), text(c, "clt_codigo"), QStringLiteral("Cedula:"), text(c, "clt_cedula"));
    h.two(QStringLiteral("Nombre:"), text(c, "clt_nombres"), QStringLiteral("Apellidos:"), text(c, "clt_apellidos"));
    h.two(QStringLiteral("Apodo:"), text(c, "clt_apodo"), QStringLiteral("Telefono:"), text(c, "clt_telefono"));
    h.two(QStringLiteral("Direccion:"), text(c, "clt_direccion"), QStringLiteral("Celular:"), text(c, "clt_celular"));
    h.two(QStringLiteral("Proximo a:"), text(c, "clt_descripcion"), QStringLiteral("Sector:"), file.sectorDescription);
    h.two(QStringLiteral("Cobrador:"), QStringLiteral("(") + text(c, "cob_codigo") + QStringLiteral(") ") + file.collectorDescription,
          QStringLiteral("Casa:"), house(text(c, "clt_casa_propia_alquilada")));
    h.pair(QStringLiteral("Tiempo Viviendo:"), text(c, "clt_tiempo_viviendo"));
    h.title(QStringLiteral("REFERENCIA LABORAL"));
    // `value(0)` gives an empty row when the customer has no jobs, where indexing an empty list
    // would be invalid, so the captions of this section are still written.
    const Row job = file.jobs.value(0);
    h.two(QStringLiteral("Empresa:"), text(job, "tra_descripcion"), QStringLiteral("Direccion:"), text(job, "tra_direccion"));
    h.two(QStringLiteral("Puesto:"), text(job, "tra_puesto"), QStringLiteral("Tiempo:"), text(job, "tra_tiempo"));
    h.two(QStringLiteral("Sueldo:"), FormatReportValue(job.value(QStringLiteral("tra_sueldo")), QStringLiteral("###,###,##0.00")),
          QStringLiteral("Tel. Trabajo"), text(job, "tra_telefono1"));
    h.pair(QStringLiteral("Jefe Inmediato"), text(job, "tra_supervisor_inmediato"));
    h.pair(QStringLiteral("Usuario:"), QStringLiteral("<") + user + QStringLiteral(">"));
    if (!file.commercialReferences.isEmpty()) {
        h.title(QStringLiteral("REFERENCIAS COMERCIALES"));
        // Column headings made from an ordinary line: the credit limit heading sits in the second
        // caption slot at 100 mm and the telephone heading in the value slot at 130 mm.
        h.two(QStringLiteral("Empresa"), QString(), QStringLiteral("Limite Crédito"), QStringLiteral("Telefono"));
        // The limit is passed as a caption so that it falls under its heading at 100 mm, which
        // also makes it bold.
        for (const Row& r : file.commercialReferences)
            h.two(QString(), text(r, "rcl_nombre"),
                  FormatReportValue(r.value(QStringLiteral("rcl_limite_credito")), QStringLiteral("###,###,##0.00")),
                  text(r, "rcl_telefono"));
    }
    // The title of the personal references ends the commercial block, or stands alone.
    h.title(QStringLiteral("REFERENCIAS PERSONALES"));
    // Without commercial references this is 4 titles of 6 mm and 12 lines of 4.5 mm, 78 mm in all.
    // Two such references add a title, the headings and two lines, giving 97.5 mm.
    header.heightMm = h.y;

    ReportBand& detail = layout.addBand(BandKind::Detail, QStringLiteral("reference"), 0);
    Writer d{detail};
    // The values are left empty here because they differ for each reference; the loop below binds
    // them to columns.
    d.two(QStringLiteral("Referencia:"), QString(), QStringLiteral("Parentesco:"), QString());
    d.two(QStringLiteral("Direccion:"), QString(), QStringLiteral("Telefono:"), QString());
    d.two(QStringLiteral("Trabajo:"), QString(), QStringLiteral("Casa:"), QString());
    // Three lines of 4.5 mm plus a 2 mm gap between references, 15.5 mm.
    detail.heightMm = d.y + 2;
    // Each printed value is the component after its caption.
    const char* const columns[] = {"rcl_nombre", "rcl_parentesco", "rcl_direccion", "rcl_telefono", "rcl_lugar_trabajo", "rcl_casa_propia"};
    // The band holds only pairs, so captions have even numbers and values odd ones: i = 0 binds
    // "v1" to the name and i = 5 binds "v11" to the house flag. A title added above, or a changed
    // order of pairs, would shift these numbers and break the match with `columns`.
    for (int i = 0; i < 6; ++i) {
        ReportComponent& v = detail.component(QStringLiteral("v%1").arg(i * 2 + 1));
        v.kind = ComponentKind::DataField;
        v.field = QLatin1String(columns[i]);
    }
    // The house column holds a flag, not printable words, so before each reference prints its
    // field is turned into a label carrying the word for that record.
    detail.beforePrint = [](ReportBand& band, const BandContext& context) {
        band.component(QStringLiteral("v11")).kind = ComponentKind::Label;
        band.component(QStringLiteral("v11")).caption = house(context.record->value(QStringLiteral("rcl_casa_propia")).toString());
    };

    ReportBand& summary = layout.addBand(BandKind::Summary, QStringLiteral("summary"), 0);
    summary.growHeight = true;
    Writer s{summary};
    // An absent spouse becomes an empty row, so the section keeps its captions and its place on
    // the form; the co-signer below is treated the same way.
    const Row spouse = file.spouse.value_or(Row());
    s.title(QStringLiteral("DATOS ESPOSO (A)"));
    s.two(QStringLiteral("Nombres:"), text(spouse, "clc_nombres"), QStringLiteral("Apellidos:"), text(spouse, "clc_apellidos"));
    s.two(QStringLiteral("Apodo:"), text(spouse, "clc_apodo"), QStringLiteral("Direccion:"), text(spouse, "clc_direccion"));
    s.two(QStringLiteral("Anos Casados:"), text(spouse, "clc_tiempo_casados"), QStringLiteral("Hijos:"), text(spouse, "clc_hijos"));
    s.two(QStringLiteral("Trabajo:"), text(spouse, "clc_lugar_trabajo"), QStringLiteral("Dir. Trabajo:"), text(spouse, "clc_direccion_trabajo"));
    s.two(QStringLiteral("Tel. Trabajo:"), text(spouse, "clc_telefono_trabajo"), QStringLiteral("Telefono:"), text(spouse, "clc_telefono"));
    const Row co = file.cosigner.value_or(Row());
    s.title(QStringLiteral("CODEUDOR"));
    s.two(QStringLiteral("Nombre:"), text(co, "fcl_nombre"), QStringLiteral("Apodo:"), text(co, "fcl_apodo"));
    s.two(QStringLiteral("Direccion:"), text(co, "fcl_direccion"), QStringLiteral("Próximo a:"), text(co, "fcl_descripcion_direccion"));
    s.two(QStringLiteral("Tiempo Viviendo:"), text(co, "fcl_tiempo_viviendo"), QStringLiteral("Cédula:"), text(co, "fcl_cedula"));
    s.two(QStringLiteral("Tel. Casa:"), text(co, "fcl_telefono"), QStringLiteral("Trabajo:"), text(co, "fcl_lugar_trabajo"));
    s.two(QStringLiteral("Tel. Trabajo:"), text(co, "fcl_telefono_trabajo"), QStringLiteral("Salario:"),
          FormatReportValue(co.value(QStringLiteral("fcl_sueldo")), QStringLiteral("###,###,##0.00")));
    s.two(QStringLiteral("Tiempo Empresa:"), text(co, "fcl_tiempo_empresa"), QStringLiteral("Puesto:"), text(co, "fcl_puesto"));
    s.pair(QStringLiteral("Casa:"), house(text(co, "fcl_casa_propia_alquilada")));
    if (withClause) {
        // The clause takes 27.5 mm in all: 3 above it, 4.5 for the memo's own line and 20 for the
        // lines it wraps onto, which keeps the signatures below it.
        s.y += 3;
        s.memo(CreditBureauClause(text(c, "cia_descripcion")));
        s.y += 20;
    }
    s.y += 12;
    const char* const signatures[] = {"Codeudor", "Aprobado por", "Comprador (a)", "Esposo(a)", "Revisado por"};
    for (int i = 0; i < 5; ++i) {
        // Three signatures to a row, 68 mm apart, and the second row 16 mm lower: i = 4 lands at x
        // = 68 on the second row. The third column ends at 196 mm, inside the 200 mm width.
        const double x = (i % 3) * 68;
        const double y = s.y + (i / 3) * 16;
        ReportComponent line;
        line.name = QStringLiteral("firma%1").arg(i);
        line.kind = ComponentKind::Line;
        line.rectMm = QRectF(x, y, 60, 0.5);
        summary.add(line);
        ReportComponent caption;
        caption.name = QStringLiteral("firmatexto%1").arg(i);
        caption.caption = QLatin1String(signatures[i]);
        caption.rectMm = QRectF(x, y + 1, 60, 4.5);
        caption.align = ReportAlign::Center;
        summary.add(caption);
    }
    // The last signature caption ends 21.5 mm below the cursor, so 12.5 mm remain under it.
    summary.heightMm = s.y + 34;

    ReportBand& footer = layout.addBand(BandKind::PageFooter, QStringLiteral("footer"), 6);
    ReportComponent page;
    page.name = QStringLiteral("pagina");
    page.kind = ComponentKind::SystemVariable;
    page.caption = QStringLiteral("Página {page} de {pages}");
    page.rectMm = QRectF(150, 1, 50, 4.5);
    page.align = ReportAlign::Right;
    footer.add(page);

    // One data row for each personal reference, in the order they were read; the detail band's
    // fields take their values from these by column name.
    QList<QVariantMap> rows;
    for (const Row& r : file.references)
        rows << QVariantMap(r);
    return layout.render(rows);
}

}  // namespace quorbit
