/*
 * Turns a typed selection into a query on viewnota_cliente and its rows into one of two printable
 * layouts. NotesReportQuery checks and binds the selection, ReadNotesReport runs it and adds
 * fecha_reporte to each row, and the caller hands the rows to NotesDetailedReport or
 * NotesSummaryReport. The layouts share the heading and the closing count. The summary layout
 * groups by author name and next step and relies on rows already sorted that way, so it needs rows
 * read with summarised set. The detailed layout needs fecha_reporte and takes the selection again
 * to print the typed dates.
 */
#include "receivables/CustomerNotesReport.h"

#include "output/LayoutComponents.h"
#include "platform/BoundConditions.h"
#include "platform/Errors.h"
#include "platform/TypedFilterValues.h"

#include <QHash>

namespace quorbit {

using layout::field;
using layout::label;
using layout::memo;

namespace {

// Used both as the printed title and as the name of the documents from the two layouts.
const QString kTitle = QStringLiteral("Reporte de Notas por Clientes");

// A typed code that the view keeps as a whole number.
qint64 selectionNumber(const QString& typed, const QString& caption, const QString& field)
{
    // toLongLong returns 0 on failure, so ok is what tells a typed "0" from text that is no
    // number. " 12 " gives 12, while "12.5" and "abc" are refused with the cursor sent to the
    // given field.
    bool ok = false;
    const qint64 n = typed.trimmed().toLongLong(&ok);
    if (!ok)
        throw Refusal(QStringLiteral("\"%1\" no es un número entero válido en %2.").arg(typed.trimmed(), caption))
            .withFocus(field);
    return n;
}

// The header both layouts share: the company, the title, the print date, time and page.
double addHeading(ReportBand& band, const QString& company, const QDateTime& printedAt, double width)
{
    // The frame is 22 mm high and the function returns 23, the y at which the caller may place its
    // own column headings, 1 mm below the frame.
    ReportComponent frame;
    frame.name = QStringLiteral("marco");
    frame.kind = ComponentKind::Rectangle;
    frame.rectMm = QRectF(0, 0, width, 22);
    band.add(frame);
    band.add(label(QStringLiteral("cia_descripcion"), company, 2, 2, width - 60, ReportAlign::Left, true, 12));
    band.add(label(QStringLiteral("titulo"), kTitle, 2, 9, width - 60, ReportAlign::Left, true, 11));
    const struct {
        const char* name;
        const char* caption;
        QString value;
    } lines[] = {{"fecha", "Fecha:", printedAt.date().toString(QStringLiteral("dd/MM/yyyy"))},
                 {"hora", "Hora:", printedAt.time().toString(QStringLiteral("hh:mm:ss AP"))},
                 {"pagina", "Pagina:", QStringLiteral("{page}")}};
    double y = 2;
    for (const auto& line : lines) {
        const QString name = QString::fromLatin1(line.name);
        band.add(label(name + QStringLiteral("_caption"), QString::fromLatin1(line.caption), width - 55, y, 15,
                       ReportAlign::Left, true));
        ReportComponent value = label(name + QStringLiteral("_impresion"), line.value, width - 40, y, 38);
        // The page number is not known while the layout is built, so "{page}" is marked as a
        // system variable instead of being left as fixed text like the date and time.
        if (name == QLatin1String("pagina"))
            value.kind = ComponentKind::SystemVariable;
        band.add(value);
        y += 5;
    }
    return 23;
}

// The summary both layouts end with: the number of notes.
void addCount(ReportLayout& report, qsizetype count)
{
    // The count is passed in by the layouts as rows.size(), so it covers the rows read and does
    // not depend on which bands are visible.
    ReportBand& summary = report.addBand(BandKind::Summary, QStringLiteral("summary"), 8);
    summary.add(label(QStringLiteral("cantidad_caption"), QStringLiteral("Cantidad de nota(s):"), 0, 2, 35,
                      ReportAlign::Left, true));
    summary.add(label(QStringLiteral("cantidad"), FormatReportValue(count, QStringLiteral("#,0")), 35, 2, 25,
                      ReportAlign::Left, true));
}

// The query keeps to one company, so the first row's name stands for the whole report. With no
// rows the heading's company is blank.
QString firstCompany(const QList<QVariantMap>& rows)
{
    return rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("cia_descripcion")).toString().trimmed();
}

}  // namespace

// The dates are parsed first, then the type and the action, and a bad entry throws while the
// statement is being built, before the database is asked anything. Blank text adds no condition.
BoundQuery NotesReportQuery(const QString& company, const NotesReportSelection& s)
{
    // A blank field becomes an invalid QDate through value_or, and the isValid tests below then
    // leave that bound out.
    const QDate from =
        TypedFieldDate(s.from, QStringLiteral("Fecha de Inicio"), QStringLiteral("editFechad")).value_or(QDate());
    const QDate to = TypedFieldDate(s.to, QStringLiteral("Fecha Fin"), QStringLiteral("editfechah")).value_or(QDate());
    // A column name cannot be bound as a parameter, so it is picked from two literals.
    // ReadNotesReport makes the same choice for fecha_reporte; the two must agree, or the detail
    // would show another date than the one filtered on.
    const QString dateColumn = s.byCommitmentDate ? QStringLiteral("ncl_fecha_relacion") : QStringLiteral("ncl_fecha");
    // Adding each condition together with its value keeps the question marks and params in step.
    // The company condition is added unconditionally, so the WHERE part has at least one term.
    BoundConditions where;
    where.add(QStringLiteral("cia_codigo = ?"), {company});
    // Both bounds include their day: from 01/03/2024 to 31/03/2024 gives >= 1 March and <= 31
    // March on the chosen column. One bound may be given without the other.
    if (from.isValid())
        where.add(dateColumn + QStringLiteral(" >= ?"), {from});
    if (to.isValid())
        where.add(dateColumn + QStringLiteral(" <= ?"), {to});
    if (!s.customer.trimmed().isEmpty())
        where.add(QStringLiteral("clt_codigo = ?"), {s.customer.trimmed()});
    if (s.state != NoteStateFilter::All)
        where.add(QStringLiteral("ncl_estado = ?"),
                  {s.state == NoteStateFilter::Active ? QStringLiteral("A") : QStringLiteral("C")});
    if (!s.user.trimmed().isEmpty())
        where.add(QStringLiteral("usr_codigo = ?"), {s.user.trimmed()});
    if (!s.collector.trimmed().isEmpty())
        where.add(QStringLiteral("cob_codigo = ?"), {s.collector.trimmed()});
    if (!s.noteType.trimmed().isEmpty())
        where.add(QStringLiteral("status_notaid = ?"),
                  {selectionNumber(s.noteType, QStringLiteral("Tipo"), QStringLiteral("editstatus_nota"))});
    if (!s.action.trimmed().isEmpty())
        where.add(QStringLiteral("codigo_accion = ?"),
                  {selectionNumber(s.action, QStringLiteral("Acción"), QStringLiteral("Editcodigo_accion"))});
    // This condition is a literal without a placeholder, so it adds no value to params.
    // followUpOnly starts as true, so a selection left at its defaults is limited to these notes.
    if (s.followUpOnly)
        where.add(QStringLiteral("aplica_seguimiento_cliente = 'S'"));

    // The summarised layout breaks on usr_nombre and then descripcion_accion, so its order wins
    // over s.order. Were the rows sorted otherwise, an author could come up in several groups,
    // each printing that author's full total.
    QString order;
    if (s.summarised)
        order = QStringLiteral("cia_codigo, usr_nombre, descripcion_accion");
    else if (s.order == NotesReportOrder::Status)
        order = QStringLiteral("cia_codigo, descripcion_status_nota, ncl_fecha, nombre_completo_cliente");
    else if (s.order == NotesReportOrder::User)
        order = QStringLiteral("cia_codigo, usr_codigo, ncl_fecha, descripcion_status_nota, nombre_completo_cliente");
    else
        order = QStringLiteral("cia_codigo, descripcion_accion, ncl_fecha, descripcion_status_nota, "
                               "nombre_completo_cliente");
    // The note's number last, so that notes alike in every column come in one order.
    return {QStringLiteral("SELECT * FROM viewnota_cliente") + where.sql + QStringLiteral(" ORDER BY ") + order
                + QStringLiteral(", ncl_codigo"),
            where.params};
}

QList<QVariantMap> ReadNotesReport(SessionContext ctx, const NotesReportSelection& selection)
{
    const BoundQuery q = NotesReportQuery(ctx.session.CurrentCompany, selection);
    const QString dateColumn =
        selection.byCommitmentDate ? QStringLiteral("ncl_fecha_relacion") : QStringLiteral("ncl_fecha");
    QList<QVariantMap> rows;
    for (const Row& r : ctx.db.rows(q.sql, q.params)) {
        // A QVariantMap copy of the row takes the extra column. It is stored as a date, which the
        // detailed layout formats as dd/MM/yyyy.
        QVariantMap row = r;
        row.insert(QStringLiteral("fecha_reporte"), r.date(dateColumn));
        rows << row;
    }
    return rows;
}

// Builds the page header and the detail from one table of columns, so a heading and its data share
// the same x. The dates of the range are printed as typed, not as parsed.
ReportDocument NotesDetailedReport(const QList<QVariantMap>& rows, const NotesReportSelection& selection,
                                   const QDateTime& printedAt)
{
    ReportLayout report(QStringLiteral("Notas por clientes detallado"), ReportPageSetup::letter());
    const double width = report.page.printableWidthMm();
    // The height is given as 0 here and set after the headings are placed: y is 23, so the header
    // becomes 29 mm.
    ReportBand& header = report.addBand(BandKind::PageHeader, QStringLiteral("header"), 0);
    const double y = addHeading(header, firstCompany(rows), printedAt, width);
    header.add(label(QStringLiteral("rango"),
                     QStringLiteral("Desde el ") + selection.from.trimmed() + QStringLiteral(" Hasta el ")
                         + selection.to.trimmed(),
                     2, 16, width - 60));
    // Heading, column and width of each column of the detail.
    const struct {
        // Positions are in millimetres: each x follows on from the columns before it, as in 46 +
        // 32 = 78 for the comment, with 1 mm left free before 148. The last column takes what
        // remains of the width after 175, so changing one width means shifting the x values to its
        // right.
        const char* name;
        const char* caption;
        const char* column;
        double x;
        double w;
    } columns[] = {{"fecha", "FECHA", "fecha_reporte", 0, 18},
                   {"usr_codigo", "USUARIO", "usr_codigo", 18, 18},
                   {"clt_codigo", "CLIENTE", "clt_codigo", 36, 10},
                   {"nombre_completo_cliente", "", "nombre_completo_cliente", 46, 32},
                   {"ncl_comentario", "DESCRIPCION DE LA NOTA", "ncl_comentario", 78, 69},
                   {"descripcion_status_nota", "TIPO DE NOTA", "descripcion_status_nota", 148, 27},
                   {"descripcion_accion", "[PROXIMO PASO]", "descripcion_accion", 175, width - 175}};
    // The loop below writes to header as well as detail, so the reference to header must stay
    // valid after this further band is added.
    ReportBand& detail = report.addBand(BandKind::Detail, QStringLiteral("detail"), 5);
    detail.growHeight = true;
    for (const auto& c : columns) {
        const QString name = QString::fromLatin1(c.name);
        // The name column has an empty caption and gets no heading. The "CLIENTE" heading is 42 mm
        // wide instead, covering the code and the name (10 + 32).
        if (*c.caption)
            header.add(label(QStringLiteral("h_") + name, QString::fromLatin1(c.caption), c.x, y,
                             name == QLatin1String("clt_codigo") ? 42 : c.w, ReportAlign::Left, true));
        const QString format = name == QLatin1String("fecha") ? QStringLiteral("dd/MM/yyyy") : QString();
        // Fields are 1 mm narrower than their column so that neighbouring texts do not touch. As
        // memos in a band that may grow, they give long comments more lines.
        detail.add(memo(field(name, QString::fromLatin1(c.column), c.x, 0.5, c.w - 1, format)));
    }
    header.heightMm = y + 6;
    addCount(report, rows.size());

    ReportDocument doc = report.render(rows);
    doc.name = kTitle;
    return doc;
}

ReportDocument NotesSummaryReport(const QList<QVariantMap>& rows, const QDateTime& printedAt)
{
    // The counts the group footers print: per author, and per author and next step.
    QHash<QString, int> perAuthor;
    // The key joins author and step with the control character 0x1f. Joined directly, "AB" with
    // "C" and "A" with "BC" would share one count.
    QHash<QString, int> perStep;
    auto author = [](const QVariantMap& r) { return r.value(QStringLiteral("usr_nombre")).toString(); };
    auto step = [](const QVariantMap& r) { return r.value(QStringLiteral("descripcion_accion")).toString(); };
    // The counts are complete before rendering starts, so the footers only look them up. The keys
    // use the same two columns as the groups' breakField; change one and the other must follow.
    for (const QVariantMap& r : rows) {
        ++perAuthor[author(r)];
        ++perStep[author(r) + QChar(0x1f) + step(r)];
    }

    ReportLayout report(QStringLiteral("Notas por clientes resumido"), ReportPageSetup::letter());
    const double width = report.page.printableWidthMm();
    ReportBand& header = report.addBand(BandKind::PageHeader, QStringLiteral("header"), 0);
    const double y = addHeading(header, firstCompany(rows), printedAt, width);
    header.add(label(QStringLiteral("h_usuario"), QStringLiteral("USUARIO"), 0, y, 30, ReportAlign::Left, true));
    header.add(label(QStringLiteral("h_nombre"), QStringLiteral("NOMBRE DEL USUARIO"), 30, y, 90, ReportAlign::Left,
                     true));
    header.heightMm = y + 6;

    // The author group is the outer one and the step group, added after it, the inner one,
    // matching the sort order usr_nombre, descripcion_accion. The footers are added the other way
    // round, inner before outer.
    ReportBand& authorHeader = report.addBand(BandKind::GroupHeader, QStringLiteral("grupo_usuario"), 6);
    authorHeader.breakField = QStringLiteral("usr_nombre");
    authorHeader.add(field(QStringLiteral("g_usr_codigo"), QStringLiteral("usr_codigo"), 0, 1, 30));
    authorHeader.add(field(QStringLiteral("g_usr_nombre"), QStringLiteral("usr_nombre"), 30, 1, 90, {},
                           ReportAlign::Left, true));
    // The next step's group only marks where a step ends; its footer prints it.
    ReportBand& stepHeader = report.addBand(BandKind::GroupHeader, QStringLiteral("grupo_accion"), 0);
    stepHeader.breakField = QStringLiteral("descripcion_accion");
    stepHeader.visible = false;
    ReportBand& detail = report.addBand(BandKind::Detail, QStringLiteral("detail"), 0);
    // Single notes are not printed in this layout; their number reaches the page through the two
    // hashes.
    detail.visible = false;

    ReportBand& stepFooter = report.addBand(BandKind::GroupFooter, QStringLiteral("pie_accion"), 5);
    stepFooter.breakField = QStringLiteral("descripcion_accion");
    stepFooter.add(label(QStringLiteral("paso"), QString(), 30, 0.5, 90));
    stepFooter.add(label(QStringLiteral("paso_cantidad"), QString(), 120, 0.5, 25, ReportAlign::Right));
    // The hash and the helpers are captured by value, so the callback does not depend on this
    // function's locals. It needs c.record to be a row of the step being closed, since caption and
    // count are both taken from it. An author with 3 notes of one step and 2 of another gets step
    // lines of 3 and 2 and an author total of 5.
    stepFooter.beforePrint = [perStep, author, step](ReportBand& band, const BandContext& c) {
        band.component(QStringLiteral("paso")).caption = step(*c.record);
        band.component(QStringLiteral("paso_cantidad")).caption =
            FormatReportValue(perStep.value(author(*c.record) + QChar(0x1f) + step(*c.record)), QStringLiteral("#,0"));
    };
    ReportBand& authorFooter = report.addBand(BandKind::GroupFooter, QStringLiteral("pie_usuario"), 8);
    authorFooter.breakField = QStringLiteral("usr_nombre");
    authorFooter.add(layout::rule(QStringLiteral("linea_usuario"), 120, 0.5, 25, 0.2));
    authorFooter.add(label(QStringLiteral("usuario_cantidad"), QString(), 120, 1.5, 25, ReportAlign::Right, true));
    authorFooter.add(label(QStringLiteral("usuario_notas"), QStringLiteral("Nota(s)"), 147, 1.5, 20,
                           ReportAlign::Left, true));
    // Looks up the author's total by usr_nombre, the column this band breaks on, so the figure
    // equals the sum of the step counts above it.
    authorFooter.beforePrint = [perAuthor, author](ReportBand& band, const BandContext& c) {
        band.component(QStringLiteral("usuario_cantidad")).caption =
            FormatReportValue(perAuthor.value(author(*c.record)), QStringLiteral("#,0"));
    };
    addCount(report, rows.size());

    ReportDocument doc = report.render(rows);
    doc.name = kTitle;
    return doc;
}

}  // namespace quorbit
