/*
 * Supplies the SQL, starting values, refusals and printout for rows of nota_cliente. The functions
 * keep no state between calls; the company, user and database come in through SessionContext or as
 * arguments. A new row gets its values from NewCustomerNoteDefaults, and CheckNoteBeforeStore
 * later writes the commitment date into that row and throws a Refusal if the note may not be
 * stored. Printing takes two steps: ReadCustomerNoteForPrint joins the descriptions to the note,
 * and CustomerNoteReport lays out that row by the same column names, so a column renamed in the
 * query must be renamed in the layout too.
 */
#include "receivables/CustomerNotes.h"

#include "output/LayoutComponents.h"
#include "platform/Errors.h"

#include <QDateTime>

namespace quorbit {


// The note type is LEFT JOINed, so a note whose status_notaid has no row in status_nota is still
// listed, with a null description. The placeholders are positional: company, customer and then the
// optional state must enter params in the order their question marks appear in the text.
BoundQuery CustomerNotesQuery(const QString& company, const QString& customer, NoteStateFilter state)
{
    BoundQuery q;
    q.sql = QStringLiteral("SELECT n.*, sn.descripcion AS descripcion_status_nota FROM nota_cliente n "
                           "LEFT JOIN status_nota sn ON sn.cia_codigo = n.cia_codigo "
                           "AND sn.status_notaid = n.status_notaid "
                           "WHERE n.cia_codigo = ? AND n.clt_codigo = ?");
    q.params = {company, customer};
    if (state != NoteStateFilter::All) {
        q.sql += QStringLiteral(" AND n.ncl_estado = ?");
        // The parentheses are needed because << binds tighter than ?:, so without them the
        // comparison would not choose between the two letters.
        q.params << (state == NoteStateFilter::Active ? QStringLiteral("A") : QStringLiteral("C"));
    }
    // Newest first; notes of one day in the order they were numbered, newest first too.
    q.sql += QStringLiteral(" ORDER BY n.ncl_fecha DESC, n.ncl_codigo DESC");
    return q;
}

// Fills the caller's row in place. No note type is set, so CheckNoteBeforeStore refuses the note
// until status_notaid holds one that exists.
void NewCustomerNoteDefaults(SessionContext ctx, Row& note, const QString& customer)
{
    const Session& s = ctx.session;
    note.insert(QStringLiteral("cia_codigo"), s.CurrentCompany);
    note.insert(QStringLiteral("loc_codigo"), s.CurrentLocation);
    note.insert(QStringLiteral("clt_codigo"), customer);
    note.insert(QStringLiteral("ncl_codigo"), 0);
    note.insert(QStringLiteral("ncl_fecha"), ctx.db.serverDate());
    note.insert(QStringLiteral("ncl_fecha_relacion"), QDate::currentDate());
    note.insert(QStringLiteral("usr_codigo"), s.CurrentUser);
    note.insert(QStringLiteral("ncl_referencia"), QString());
    note.insert(QStringLiteral("ncl_contacto"), QString());
    note.insert(QStringLiteral("ncl_comentario"), QString());
    note.insert(QStringLiteral("ncl_estado"), QStringLiteral("A"));
}

// Returns quietly for the author and throws otherwise, so it has to run before the change or
// deletion it guards. The comparison is case-sensitive: "ana " matches "ana", but "ANA" does not.
void CheckNoteAuthor(const Row& note, const QString& currentUser)
{
    if (note.text(QStringLiteral("usr_codigo")).trimmed() != currentUser.trimmed())
        throw Refusal(QStringLiteral("Esta nota no puede ser modificada por usted!!!"));
}

// The type is checked first because its maximo_dias sets the limit for the date. With a note dated
// 1 March and maximo_dias 15, a commitment on 16 March passes and one on 17 March is refused.
void CheckNoteBeforeStore(SessionContext ctx, Row& note, const QDate& commitment)
{
    const QString type = note.text(QStringLiteral("status_notaid")).trimmed();
    bool numeric = false;
    const int typeId = type.toInt(&numeric);
    // Text that is no whole number, blank included, skips the lookup and leaves an empty result,
    // so it ends in the same refusal as a number that no type has.
    const LookupResult status = numeric ? FindNoteStatus(ctx, typeId, false) : LookupResult{};
    if (!status.found())
        throw Refusal(QStringLiteral("Status de nota no encontrado. favor verifique."))
            .withFocus(QStringLiteral("dblTipo"));
    // An empty maximo_dias reads as 0, which allows a commitment no later than the note's own
    // date.
    const int maximumDays = status.value(QStringLiteral("maximo_dias")).toInt();
    note.insert(QStringLiteral("ncl_fecha_relacion"), commitment);
    const QDate noteDate = note.date(QStringLiteral("ncl_fecha"));
    // A note without a valid date has nothing to count the days from, so then the commitment only
    // has to be a real date.
    if (!commitment.isValid() || (noteDate.isValid() && commitment > noteDate.addDays(maximumDays)))
        throw Refusal(QStringLiteral("STOP!!! Fecha de compromiso no permitida."))
            .withFocus(QStringLiteral("AdvDateTimePicker1"));
}

QString NoteArticleLine(const LookupResult& article)
{
    return QLatin1Char('[') + article.value(QStringLiteral("art_codigo")).toString().trimmed() + QStringLiteral("] ")
           + article.value(QStringLiteral("art_descripcion")).toString().trimmed() + QLatin1Char(' ')
           + article.value(QStringLiteral("art_referencia")).toString().trimmed();
}

QString NoteContactLine(const Row& contact)
{
    return contact.text(QStringLiteral("nombre")) + QStringLiteral(" Tel: ") + contact.text(QStringLiteral("telefono"))
           + QStringLiteral(" Tel. Trabajo: ") + contact.text(QStringLiteral("telefono_trabajo"));
}

// The break goes after the line, so repeated calls stack up: "" plus "a" gives "a\n", and adding
// "b" gives "a\nb\n".
QString AppendNoteLine(const QString& memo, const QString& line)
{
    return memo + line + QLatin1Char('\n');
}

NoteChoices ReadNoteChoices(SessionContext ctx)
{
    const QString company = ctx.session.CurrentCompany;
    // One reader serves the five lists: value and caption name the two result columns to pick, so
    // they must match the SELECT beside them. Both texts are trimmed, so padding in a stored code
    // does not end up in the choice.
    auto read = [&ctx](const QString& sql, const QVariantList& params, const char* value, const char* caption) {
        // The list starts with one pair of empty strings, the blank choice, so it has an entry
        // even when the query returns no rows.
        NoteChoiceList list{{QString(), QString()}};
        for (const Row& r : ctx.db.rows(sql, params))
            list.append({r.text(QLatin1String(value)).trimmed(), r.text(QLatin1String(caption)).trimmed()});
        return list;
    };
    NoteChoices c;
    c.types = read(QStringLiteral("SELECT status_notaid, descripcion FROM status_nota WHERE cia_codigo = ? "
                                  "AND estado = 'A' ORDER BY descripcion"),
                   {company}, "status_notaid", "descripcion");
    c.actions = read(QStringLiteral("SELECT codigo_accion, descripcion_accion FROM accion WHERE cia_codigo = ? "
                                    "ORDER BY descripcion_accion"),
                     {company}, "codigo_accion", "descripcion_accion");
    c.users = read(QStringLiteral("SELECT usr_codigo, usr_nombre FROM usuarios ORDER BY usr_codigo"), {}, "usr_codigo",
                   "usr_nombre");
    c.sellers = read(QStringLiteral("SELECT ven_codigo, ven_nombre FROM vendedores WHERE cia_codigo = ? ORDER BY ven_nombre"),
                     {company}, "ven_codigo", "ven_nombre");
    c.collectors = read(QStringLiteral("SELECT cob_codigo, cob_nombre FROM cobradores WHERE cia_codigo = ? "
                                       "ORDER BY cob_nombre"),
                        {company}, "cob_codigo", "cob_nombre");
    return c;
}

QList<Row> RelatedContacts(SessionContext ctx, const QString& customer)
{
    return ctx.db.rows(QStringLiteral("SELECT * FROM viewcontacto_relacionado_cliente WHERE cia_codigo = ? "
                                      "AND clt_codigo = ? ORDER BY tipo, nombre"),
                       {ctx.session.CurrentCompany, customer});
}

// Company and customer are LEFT JOINed like the rest, so only the three conditions on nota_cliente
// decide whether a row comes back. The key needs all three parts: company, customer and number.
std::optional<Row> ReadCustomerNoteForPrint(SessionContext ctx, const QString& customer, qint64 number)
{
    return ctx.db.row(
        QStringLiteral("SELECT n.*, cia.cia_descripcion, c.clt_nombres, c.clt_apellidos, c.clt_direccion, "
                       "c.clt_descripcion, c.clt_telefono, sn.descripcion, u.usr_nombre, ac.descripcion_accion "
                       "FROM nota_cliente n "
                       "LEFT JOIN companias cia ON cia.cia_codigo = n.cia_codigo "
                       "LEFT JOIN clientes c ON c.cia_codigo = n.cia_codigo AND c.clt_codigo = n.clt_codigo "
                       "LEFT JOIN status_nota sn ON sn.cia_codigo = n.cia_codigo AND sn.status_notaid = n.status_notaid "
                       "LEFT JOIN viewcompania_usuario u ON u.cia_codigo = n.cia_codigo AND u.usr_codigo = n.usr_codigo "
                       "LEFT JOIN accion ac ON ac.cia_codigo = n.cia_codigo AND ac.codigo_accion = n.codigo_accion "
                       "WHERE n.cia_codigo = ? AND n.clt_codigo = ? AND n.ncl_codigo = ?"),
        {ctx.session.CurrentCompany, customer, number});
}

ReportDocument CustomerNoteReport(const Row& note)
{
    using layout::label;
    ReportLayout report(QStringLiteral("Nota de cliente"), ReportPageSetup::letter());
    const double width = report.page.printableWidthMm();
    const QString date = note.date(QStringLiteral("ncl_fecha")).toString(QStringLiteral("dd/MM/yyyy"));

    // The 46 mm is a starting value; the band's real height is set below, once the caption lines
    // have been placed.
    ReportBand& header = report.addBand(BandKind::Title, QStringLiteral("header"), 46);
    header.add(label(QStringLiteral("cia_descripcion"), note.text(QStringLiteral("cia_descripcion")), 0, 0, width,
                     ReportAlign::Center, true, 13));
    header.add(label(QStringLiteral("descripcion"), note.text(QStringLiteral("descripcion")), 0, 8, width,
                     ReportAlign::Center, true, 11));
    const QString customerName = (note.text(QStringLiteral("clt_nombres")).trimmed() + QLatin1Char(' ')
                                  + note.text(QStringLiteral("clt_apellidos")).trimmed()).trimmed();
    const struct {
        const char* name;
        const char* caption;
        QString value;
    } lines[] = {
        {"fecha", "Fecha:", date},
        {"numero", "Número:", note.text(QStringLiteral("ncl_codigo"))},
        {"cliente", "Cliente:", note.text(QStringLiteral("clt_codigo")) + QStringLiteral("  ") + customerName},
        {"direccion", "Descrpción:", (note.text(QStringLiteral("clt_direccion")).trimmed() + QLatin1Char(' ')
                                      + note.text(QStringLiteral("clt_descripcion")).trimmed()).trimmed()},
        {"telefono", "Telefono:", note.text(QStringLiteral("clt_telefono"))},
        {"referencia", "Referencia:", note.text(QStringLiteral("ncl_referencia"))},
    };
    // Each line takes 5 mm from y = 17, so the six lines end at 47, the rule lies at 48 and the
    // band becomes 50 mm high. A line added to the array moves the rule and the height with it.
    double y = 17;
    for (const auto& line : lines) {
        const QString name = QString::fromLatin1(line.name);
        // Captions hold accented letters and are decoded as UTF-8; the component names are plain
        // ASCII, for which Latin-1 is enough.
        header.add(label(name + QStringLiteral("_caption"), QString::fromUtf8(line.caption), 0, y, 28,
                         ReportAlign::Left, true, 9));
        header.add(label(name, line.value, 28, y, width - 28, ReportAlign::Left, false, 9));
        y += 5;
    }
    header.add(layout::rule(QStringLiteral("linea"), 0, y + 1, width, 0.2));
    header.heightMm = y + 3;

    ReportBand& body = report.addBand(BandKind::Detail, QStringLiteral("body"), 6);
    // The comment can be of any length, so the 6 mm band is allowed to grow with its memo.
    body.growHeight = true;
    body.add(layout::memo(label(QStringLiteral("ncl_comentario"), note.text(QStringLiteral("ncl_comentario")), 0, 1,
                                width, ReportAlign::Left, false, 9)));

    ReportBand& summary = report.addBand(BandKind::Summary, QStringLiteral("summary"), 24);
    summary.add(label(QStringLiteral("realizado_caption"), QStringLiteral("Realizado por"), 0, 6, 30,
                      ReportAlign::Left, true, 9));
    summary.add(label(QStringLiteral("usr_nombre"), note.text(QStringLiteral("usr_nombre")), 30, 6, width - 30,
                      ReportAlign::Left, false, 9));
    summary.add(label(QStringLiteral("proximo_caption"), QStringLiteral("Próximo paso:"), 0, 13, 30,
                      ReportAlign::Left, true, 9));
    summary.add(label(QStringLiteral("descripcion_accion"), note.text(QStringLiteral("descripcion_accion")), 30, 13,
                      width - 30, ReportAlign::Left, false, 9));

    // The labels already carry the note's texts, so the single record is there to give the Detail
    // band one row to print.
    ReportDocument doc = report.render({QVariantMap(note)});
    doc.name = QStringLiteral("Nota de cliente %1").arg(note.text(QStringLiteral("ncl_codigo")));
    return doc;
}

}  // namespace quorbit
