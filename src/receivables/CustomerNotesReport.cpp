#include "receivables/CustomerNotesReport.h"

#include "output/ReportLayout.h"
#include "platform/BoundConditions.h"
#include "platform/Errors.h"

#include <QHash>

namespace quorbit {

namespace {

const QString kTitle = QStringLiteral("Reporte de Notas por Clientes");

// A typed date of the selection; blank gives none. Day and month may have one digit.
QDate selectionDate(const QString& typed, const QString& caption, const QString& field)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return {};
    QDate date = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        date = QDate::fromString(text, QStringLiteral("d/M/yyyy"));
    if (!date.isValid())
        throw Refusal(QStringLiteral("\"%1\" no es una fecha válida en %2.").arg(text, caption)).withFocus(field);
    return date;
}

// A typed code that the view keeps as a whole number.
qint64 selectionNumber(const QString& typed, const QString& caption, const QString& field)
{
    bool ok = false;
    const qint64 n = typed.trimmed().toLongLong(&ok);
    if (!ok)
        throw Refusal(QStringLiteral("\"%1\" no es un número entero válido en %2.").arg(typed.trimmed(), caption))
            .withFocus(field);
    return n;
}

ReportComponent text(const QString& name, const QString& caption, const QRectF& rect, bool bold = false,
                     double points = 8)
{
    ReportComponent c;
    c.name = name;
    c.caption = caption;
    c.rectMm = rect;
    c.font.bold = bold;
    c.font.pointSize = points;
    return c;
}

ReportComponent field(const QString& name, const QString& column, const QRectF& rect, const QString& format = {})
{
    ReportComponent c;
    c.name = name;
    c.kind = ComponentKind::DataField;
    c.field = column;
    c.format = format;
    c.rectMm = rect;
    return c;
}

// The header both layouts share: the company, the title, the print date, time and page.
double addHeading(ReportBand& band, const QString& company, const QDateTime& printedAt, double width)
{
    ReportComponent frame;
    frame.name = QStringLiteral("marco");
    frame.kind = ComponentKind::Rectangle;
    frame.rectMm = QRectF(0, 0, width, 22);
    band.add(frame);
    ReportComponent c = text(QStringLiteral("cia_descripcion"), company, QRectF(2, 2, width - 60, 6), true, 12);
    band.add(c);
    band.add(text(QStringLiteral("titulo"), kTitle, QRectF(2, 9, width - 60, 6), true, 11));
    band.add(text(QStringLiteral("fecha_caption"), QStringLiteral("Fecha:"), QRectF(width - 55, 2, 15, 4.5), true));
    band.add(text(QStringLiteral("fecha_impresion"), printedAt.date().toString(QStringLiteral("dd/MM/yyyy")),
                  QRectF(width - 40, 2, 38, 4.5)));
    band.add(text(QStringLiteral("hora_caption"), QStringLiteral("Hora:"), QRectF(width - 55, 7, 15, 4.5), true));
    band.add(text(QStringLiteral("hora_impresion"), printedAt.time().toString(QStringLiteral("hh:mm:ss AP")),
                  QRectF(width - 40, 7, 38, 4.5)));
    band.add(text(QStringLiteral("pagina_caption"), QStringLiteral("Pagina:"), QRectF(width - 55, 12, 15, 4.5), true));
    ReportComponent page;
    page.name = QStringLiteral("pagina");
    page.kind = ComponentKind::SystemVariable;
    page.caption = QStringLiteral("{page}");
    page.rectMm = QRectF(width - 40, 12, 38, 4.5);
    band.add(page);
    return 23;
}

QString firstCompany(const QList<QVariantMap>& rows)
{
    return rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("cia_descripcion")).toString().trimmed();
}

}  // namespace

BoundQuery NotesReportQuery(const QString& company, const NotesReportSelection& s)
{
    const QDate from = selectionDate(s.from, QStringLiteral("Fecha de Inicio"), QStringLiteral("editFechad"));
    const QDate to = selectionDate(s.to, QStringLiteral("Fecha Fin"), QStringLiteral("editfechah"));
    const QString dateColumn = s.byCommitmentDate ? QStringLiteral("ncl_fecha_relacion") : QStringLiteral("ncl_fecha");
    BoundConditions where;
    where.add(QStringLiteral("cia_codigo = ?"), {company});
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
    if (s.followUpOnly)
        where.add(QStringLiteral("aplica_seguimiento_cliente = 'S'"));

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
        QVariantMap row = r;
        row.insert(QStringLiteral("fecha_reporte"), r.date(dateColumn));
        rows << row;
    }
    return rows;
}

ReportDocument NotesDetailedReport(const QList<QVariantMap>& rows, const NotesReportSelection& selection,
                                   const QDateTime& printedAt)
{
    ReportLayout layout(QStringLiteral("Notas por clientes detallado"), ReportPageSetup::letter());
    const double width = layout.page.printableWidthMm();
    ReportBand& header = layout.addBand(BandKind::PageHeader, QStringLiteral("header"), 0);
    double y = addHeading(header, firstCompany(rows), printedAt, width);
    header.add(text(QStringLiteral("rango"),
                    QStringLiteral("Desde el ") + selection.from.trimmed() + QStringLiteral(" Hasta el ")
                        + selection.to.trimmed(),
                    QRectF(2, 15.5, width - 60, 4.5)));
    const struct {
        const char* name;
        const char* caption;
        double x;
        double w;
    } columns[] = {{"h_fecha", "FECHA", 0, 18},
                   {"h_usuario", "USUARIO", 18, 18},
                   {"h_cliente", "CLIENTE", 36, 42},
                   {"h_nota", "DESCRIPCION DE LA NOTA", 78, 70},
                   {"h_tipo", "TIPO DE NOTA", 148, 27},
                   {"h_paso", "[PROXIMO PASO]", 175, 28}};
    for (const auto& c : columns)
        header.add(text(QString::fromLatin1(c.name), QString::fromUtf8(c.caption), QRectF(c.x, y, c.w, 4.5), true));
    header.heightMm = y + 6;

    ReportBand& detail = layout.addBand(BandKind::Detail, QStringLiteral("detail"), 5);
    detail.growHeight = true;
    detail.add(field(QStringLiteral("fecha"), QStringLiteral("fecha_reporte"), QRectF(0, 0.5, 18, 4), QStringLiteral("dd/MM/yyyy")));
    detail.add(field(QStringLiteral("usr_codigo"), QStringLiteral("usr_codigo"), QRectF(18, 0.5, 18, 4)));
    detail.add(field(QStringLiteral("clt_codigo"), QStringLiteral("clt_codigo"), QRectF(36, 0.5, 10, 4)));
    ReportComponent name = field(QStringLiteral("nombre_completo_cliente"), QStringLiteral("nombre_completo_cliente"),
                                 QRectF(46, 0.5, 32, 4));
    name.wordWrap = true;
    name.stretch = true;
    detail.add(name);
    ReportComponent comment = field(QStringLiteral("ncl_comentario"), QStringLiteral("ncl_comentario"), QRectF(78, 0.5, 69, 4));
    comment.wordWrap = true;
    comment.stretch = true;
    detail.add(comment);
    ReportComponent type = field(QStringLiteral("descripcion_status_nota"), QStringLiteral("descripcion_status_nota"),
                                 QRectF(148, 0.5, 27, 4));
    type.wordWrap = true;
    type.stretch = true;
    detail.add(type);
    ReportComponent step = field(QStringLiteral("descripcion_accion"), QStringLiteral("descripcion_accion"),
                                 QRectF(175, 0.5, width - 175, 4));
    step.wordWrap = true;
    step.stretch = true;
    detail.add(step);

    ReportBand& summary = layout.addBand(BandKind::Summary, QStringLiteral("summary"), 8);
    summary.add(text(QStringLiteral("cantidad_caption"), QStringLiteral("Cantidad de nota(s):"), QRectF(0, 2, 35, 4.5), true));
    summary.add(text(QStringLiteral("cantidad"), FormatReportValue(rows.size(), QStringLiteral("#,0")),
                     QRectF(35, 2, 25, 4.5), true));

    ReportDocument doc = layout.render(rows);
    doc.name = kTitle;
    return doc;
}

ReportDocument NotesSummaryReport(const QList<QVariantMap>& rows, const QDateTime& printedAt)
{
    // The counts the group footers print: per author, and per author and next step.
    QHash<QString, int> perAuthor;
    QHash<QString, int> perStep;
    auto author = [](const QVariantMap& r) { return r.value(QStringLiteral("usr_nombre")).toString(); };
    auto step = [](const QVariantMap& r) { return r.value(QStringLiteral("descripcion_accion")).toString(); };
    for (const QVariantMap& r : rows) {
        ++perAuthor[author(r)];
        ++perStep[author(r) + QChar(0x1f) + step(r)];
    }

    ReportLayout layout(QStringLiteral("Notas por clientes resumido"), ReportPageSetup::letter());
    const double width = layout.page.printableWidthMm();
    ReportBand& header = layout.addBand(BandKind::PageHeader, QStringLiteral("header"), 0);
    const double y = addHeading(header, firstCompany(rows), printedAt, width);
    header.add(text(QStringLiteral("h_usuario"), QStringLiteral("USUARIO"), QRectF(0, y, 30, 4.5), true));
    header.add(text(QStringLiteral("h_nombre"), QStringLiteral("NOMBRE DEL USUARIO"), QRectF(30, y, 90, 4.5), true));
    header.heightMm = y + 6;

    ReportBand& authorHeader = layout.addBand(BandKind::GroupHeader, QStringLiteral("grupo_usuario"), 6);
    authorHeader.breakField = QStringLiteral("usr_nombre");
    authorHeader.add(field(QStringLiteral("g_usr_codigo"), QStringLiteral("usr_codigo"), QRectF(0, 1, 30, 4.5)));
    ReportComponent authorName = field(QStringLiteral("g_usr_nombre"), QStringLiteral("usr_nombre"), QRectF(30, 1, 90, 4.5));
    authorName.font.bold = true;
    authorHeader.add(authorName);
    ReportBand& stepHeader = layout.addBand(BandKind::GroupHeader, QStringLiteral("grupo_accion"), 0);
    stepHeader.breakField = QStringLiteral("descripcion_accion");
    stepHeader.visible = false;

    ReportBand& detail = layout.addBand(BandKind::Detail, QStringLiteral("detail"), 0);
    detail.visible = false;

    ReportBand& stepFooter = layout.addBand(BandKind::GroupFooter, QStringLiteral("pie_accion"), 5);
    stepFooter.breakField = QStringLiteral("descripcion_accion");
    stepFooter.add(text(QStringLiteral("paso"), QString(), QRectF(30, 0.5, 90, 4.5)));
    stepFooter.add(text(QStringLiteral("paso_cantidad"), QString(), QRectF(120, 0.5, 25, 4.5)));
    stepFooter.component(QStringLiteral("paso_cantidad")).align = ReportAlign::Right;
    stepFooter.beforePrint = [perStep, author, step](ReportBand& band, const BandContext& c) {
        band.component(QStringLiteral("paso")).caption = step(*c.record);
        band.component(QStringLiteral("paso_cantidad")).caption =
            FormatReportValue(perStep.value(author(*c.record) + QChar(0x1f) + step(*c.record)), QStringLiteral("#,0"));
    };
    ReportBand& authorFooter = layout.addBand(BandKind::GroupFooter, QStringLiteral("pie_usuario"), 8);
    authorFooter.breakField = QStringLiteral("usr_nombre");
    ReportComponent rule;
    rule.name = QStringLiteral("linea_usuario");
    rule.kind = ComponentKind::Line;
    rule.rectMm = QRectF(120, 0.5, 25, 0.5);
    authorFooter.add(rule);
    authorFooter.add(text(QStringLiteral("usuario_cantidad"), QString(), QRectF(120, 1.5, 25, 4.5), true));
    authorFooter.component(QStringLiteral("usuario_cantidad")).align = ReportAlign::Right;
    authorFooter.add(text(QStringLiteral("usuario_notas"), QStringLiteral("Nota(s)"), QRectF(147, 1.5, 20, 4.5), true));
    authorFooter.beforePrint = [perAuthor, author](ReportBand& band, const BandContext& c) {
        band.component(QStringLiteral("usuario_cantidad")).caption =
            FormatReportValue(perAuthor.value(author(*c.record)), QStringLiteral("#,0"));
    };

    ReportBand& summary = layout.addBand(BandKind::Summary, QStringLiteral("summary"), 8);
    summary.add(text(QStringLiteral("cantidad_caption"), QStringLiteral("Cantidad de nota(s):"), QRectF(0, 2, 35, 4.5), true));
    summary.add(text(QStringLiteral("cantidad"), FormatReportValue(rows.size(), QStringLiteral("#,0")),
                     QRectF(35, 2, 25, 4.5), true));

    ReportDocument doc = layout.render(rows);
    doc.name = kTitle;
    return doc;
}

}  // namespace quorbit
