/*
 * Reads the settings of a note's document type and derives two small facts from a note: the side
 * of the invoices it applies to and its number. Codes are trimmed on the way in, and flag columns
 * become booleans here, so that the journal code can test plain fields.
 */
#include "receivables/NoteOnAccount.h"

#include "platform/Errors.h"
#include "session/CodeLookups.h"

namespace quorbit {

std::optional<NoteType> ReadNoteType(SessionContext ctx, const QString& code)
{
    if (code.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<Row> r = ctx.db.row(
        QStringLiteral("SELECT tdo_codigo, tdo_descripcion, tdo_tipo, tdo_debito_credito, tdo_afecta_cxc, tdo_ind_ncf, "
                       "tdo_modificar_fecha, tdo_ind_cuadre_caja, tdo_secuencia_auto, tdo_ediario_banco, tdo_autorizar, "
                       "tdo_formato_impresion, tdo_autorizar_imprimir, cat_codigo FROM tipos_documentos "
                       "WHERE cia_codigo = ? AND tdo_codigo = ?"),
        {ctx.session.CurrentCompany, code.trimmed()});
    if (!r)
        return std::nullopt;
    // The column is trimmed and upper-cased but the value is not, so callers must pass it in
    // capitals. A blank column compares as false.
    const auto is = [&r](const char* column, const char* value) {
        return r->text(QLatin1String(column)).trimmed().toUpper() == QLatin1String(value);
    };
    NoteType t;
    t.code = r->text(QStringLiteral("tdo_codigo")).trimmed();
    t.description = r->text(QStringLiteral("tdo_descripcion")).trimmed();
    // Trimmed but not upper-cased, unlike the side below; the class tests in NoteType compare it
    // with capitals exactly.
    t.kind = r->text(QStringLiteral("tdo_tipo")).trimmed();
    t.side = r->text(QStringLiteral("tdo_debito_credito")).trimmed().toUpper();
    t.affectsReceivables = is("tdo_afecta_cxc", "S");
    t.issuesNcf = is("tdo_ind_ncf", "S");
    t.dateEditable = is("tdo_modificar_fecha", "S");
    t.countsInDrawer = is("tdo_ind_cuadre_caja", "S");
    // This flag and postsAtSave turn on with "N", the reverse of most others here, so a blank
    // column leaves both off.
    t.numberedByHand = is("tdo_secuencia_auto", "N");
    t.ownJournal = is("tdo_ediario_banco", "E");
    t.postsAtSave = is("tdo_autorizar", "N");
    t.halfPagePrint = is("tdo_formato_impresion", "M");
    t.printNeedsPosting = is("tdo_autorizar_imprimir", "S");
    t.account = r->text(QStringLiteral("cat_codigo")).trimmed();
    return t;
}

QString NoteInvoiceSide(const NoteOnAccount& note)
{
    return note.refundMode ? QStringLiteral("C") : QStringLiteral("D");
}

qint64 NoteNumber(const NoteOnAccount& note)
{
    const QString typed = note.doc.cxc_codigo.trimmed();
    if (typed.isEmpty())
        return 0;
    bool whole = false;
    const qint64 number = typed.toLongLong(&whole);
    // "12" gives 12, while "0", "-3" and "12.5" are refused. Blank text has already returned 0, so
    // a result of 0 means that no number was typed.
    if (!whole || number <= 0)
        throw Refusal(QStringLiteral("El número de transacción debe ser un número entero."))
            .withFocus(QStringLiteral("editcxc_codigo"));
    return number;
}

}  // namespace quorbit
