/*
 * Saves a note on a customer's account in two phases: every check that needs no lock runs first
 * and yields a CheckedNote, then one transaction writes the note from it. Inside the transaction
 * the customer is locked before anything is read or numbered, then come the header, the lines, the
 * drawer movement, the journal and, for types that post at save, the posting. What is written
 * depends on the NoteType and on whether the note is already posted. Refusals are thrown, so a
 * failure at any step leaves the commit unreached.
 */
#include "receivables/NoteSave.h"

#include "cash/DrawerMovements.h"
#include "cash/DrawerShift.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "posting/PostingHelpers.h"
#include "posting/ReceivablePosting.h"
#include "sales/InstalmentOwed.h"
#include "receivables/NoteGridRules.h"
#include "receivables/NoteJournal.h"
#include "receivables/ReceiptJournalRows.h"
#include "receivables/ReceiptPayments.h"
#include "schema/BaseSchema.h"
#include "session/AuditLog.h"
#include "session/DocumentNumbering.h"
#include "session/FiscalNumbering.h"

namespace quorbit {

namespace {

// The two cxc_estado values under which a stored note can be saved again; any other state is
// refused in SaveNoteOnAccount. New headers and their lines are written as "P".
const QString kPending = QStringLiteral("P");
const QString kPosted = QStringLiteral("A");
// The placeholders are in the order keyParams fills them, so the two must change together.
// Conditions added after this text take their values appended after those four.
const QString kKeyWhere = QStringLiteral("cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND cxc_codigo = ?");

bool blank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// Throws at the first failed condition, so the order of the calls in checkNote decides which
// message the user sees. The focus names the window's field to go to; without one the refusal
// carries only its text.
void check(bool ok, const QString& text, const QString& focus = {})
{
    if (!ok) {
        Refusal refusal(text);
        if (!focus.isEmpty())
            refusal.withFocus(focus);
        throw refusal;
    }
}

QVariantList keyParams(SessionContext ctx, const QString& type, qint64 number)
{
    return {ctx.session.CurrentCompany, ctx.session.CurrentLocation, type, number};
}

// Looks for a row with any cxc_item, so a number counts as taken even when item 1 is missing from
// it.
bool noteExists(SessionContext ctx, const QString& type, qint64 number)
{
    return ctx.db.row(QStringLiteral("SELECT 1 FROM transacciones_cxc WHERE ") + kKeyWhere, keyParams(ctx, type, number))
        .has_value();
}

// A line the save writes: its charge plus what it applies is above 0.
bool written(const ReceiptLine& line)
{
    return line.lateFeeCollected + line.capital > Money();
}

// What checkNote worked out, handed to the transaction so that the same type, total, journal and
// payment method that were checked are the ones written.
struct CheckedNote {
    NoteType type;
    qint64 number = 0;        // 0: a new note, numbered in the transaction
    bool takesNcf = false;    // a new header takes its fiscal receipt number
    QString paymentMethod;    // parametros_fac.par_fpa_codigo: the drawer movement's method
    Money applied;            // the applied total of the lines, equal to "Neto Aplicar"
    QList<ReceiptJournalLine> journal;
};

// Each document a written line applies to must be in the note's currency: what the
// note applies lowers the instalment in the instalment's own currency, so a note in
// another currency would move the instalment and the journal by different figures.
void checkDocumentsCurrency(SessionContext ctx, const Receipt& d)
{
    const QString companyCurrency = ctx.session.CompanyCurrency.trimmed();
    // A blank currency stands for the company's, and case and outer spaces are ignored: with
    // company currency "DOP", a stored "" and a note in " dop" compare equal.
    const auto currencyOf = [&companyCurrency](const QString& currency) {
        return blank(currency) ? companyCurrency.toUpper() : currency.trimmed().toUpper();
    };
    for (const ReceiptLine& line : d.lines) {
        bool whole = false;
        const qint64 document = line.cxc_codigo.trimmed().toLongLong(&whole);
        // Lines that will not be written do not matter here. A written line without a type or a
        // whole number is skipped only because checkNote refuses it later with its own message.
        if (!written(line) || blank(line.tdo_codigo) || !whole)
            continue;
        const std::optional<Row> stored = ctx.db.row(
            QStringLiteral("SELECT mon_codigo FROM transacciones_cxc WHERE cia_codigo = ? AND loc_codigo = ? "
                           "AND tdo_codigo = ? AND cxc_codigo = ? ORDER BY cxc_item"),
            {ctx.session.CurrentCompany, ctx.session.CurrentLocation, line.tdo_codigo.trimmed(), document});
        // A document with no stored header passes this check, as there is no currency to compare
        // with.
        if (stored && currencyOf(stored->text(QStringLiteral("mon_codigo"))) != currencyOf(d.mon_codigo))
            throw Refusal(QStringLiteral("STOP!!! El documento ") + line.tdo_codigo.trimmed() + QLatin1Char('-')
                          + QString::number(document) + QStringLiteral(" está en ")
                          + currencyOf(stored->text(QStringLiteral("mon_codigo")))
                          + QStringLiteral(": la nota debe ser en la moneda de los documentos que afecta."))
                .withFocus(QStringLiteral("editmon_codigo"));
    }
}

// Runs before the transaction, so a refusal here takes no document or fiscal number and holds no
// lock. What other users can change meanwhile, such as the note's state and what the instalments
// owe, is read again by SaveNoteOnAccount under the customer's lock.
CheckedNote checkNote(SessionContext ctx, const NoteOnAccount& note)
{
    const Receipt& d = note.doc;
    CheckedNote out;
    check(!blank(d.tdo_codigo), QStringLiteral("Debe especificar un tipo de documento."), QStringLiteral("edittdo_codigo"));
    const std::optional<NoteType> type = ReadNoteType(ctx, d.tdo_codigo);
    check(type && type->affectsReceivables, QStringLiteral("Documento no válido. Por favor verifique."),
          QStringLiteral("edittdo_codigo"));
    // Safe to dereference only after the check above, which throws when no type was read.
    out.type = *type;
    // Class "FT" is the one whose header stores a due date and an open balance (headerColumns), so
    // only it must bring the date.
    check(out.type.kind != u"FT" || d.cxc_fecha_vence.isValid(),
          QStringLiteral("Debe Expecificar una fecha de vencimiento."), QStringLiteral("editcxc_fecha_vence"));
    check(d.cxc_fecha.isValid(), QStringLiteral("Debe especificar una fecha."), QStringLiteral("editcxc_fecha"));
    check(!blank(d.clt_codigo), QStringLiteral("Debe especificar un cliente."), QStringLiteral("editclt_codigo"));
    check(!blank(d.cob_codigo), QStringLiteral("Debe especificar un cobrador."), QStringLiteral("editcob_codigo"));
    check(!blank(note.cdc_codigo), QStringLiteral("Debe especificar un concepto de débito y crédito."),
          QStringLiteral("editcdc_codigo"));
    check(!blank(d.ven_codigo), QStringLiteral("Debe especificar un vendedor."), QStringLiteral("editven_codigo"));
    check(!out.type.countsInDrawer || !blank(d.caj_codigo), QStringLiteral("Debe especificar una caja."),
          QStringLiteral("editcaj_codigo"));
    // A fiscal number is asked for only when both the note and the location call for one; either
    // flag off lets ncfType stay blank.
    const bool numbersHere = note.ncfEnabled && ctx.session.LocationIssuesNcf;
    check(!numbersHere || !blank(note.ncfType), QStringLiteral("Debe especificar un NCF"),
          QStringLiteral("editncf_codigo"));

    out.number = NoteNumber(note);
    // A note that is already stored keeps the fiscal number it was inserted with, so saving it
    // again must not take another. The electronic type test below therefore applies to new headers
    // only.
    out.takesNcf = numbersHere && !noteExists(ctx, out.type.code, out.number);
    if (out.takesNcf && NoteNcfTypeRefused(ctx, note.ncfType))
        throw Refusal(QStringLiteral("Las notas de débito y crédito en cuenta no llevan comprobante electrónico: "
                                     "especifique un tipo de NCF que no sea electrónico."))
            .withFocus(QStringLiteral("editncf_codigo"));

    if (out.type.writesLines())
        checkDocumentsCurrency(ctx, d);
    // For a type with its own journal, one line naming an account is enough to keep the typed
    // journal whole; if none does, DetalleContable builds it. The balance check near the end
    // covers either one.
    out.journal = d.journal;
    bool anyAccount = false;
    for (const ReceiptJournalLine& line : out.journal)
        anyAccount = anyAccount || !blank(line.cat_codigo);
    if (out.type.ownJournal && !anyAccount)
        out.journal = DetalleContable(ctx, note, out.type);

    // The applied total is taken from the lines again: "Neto Aplicar" may have been
    // changed after them, and only leaving a cell recomputes it on the screen.
    out.applied = out.type.appliesWholeAmount() ? d.net : NoteAppliedTotal(note);
    // Together these four checks require a positive net equal to the applied total, each with its
    // own message. With both at 0 this one refuses; net 0 and applied 100 falls to the next; net
    // 100 and applied 120 is too much applied; net 100 and applied 80 leaves a balance to apply.
    check(out.applied + d.net > Money(), QStringLiteral("Debe afectar por lo menos una factura."),
          QStringLiteral("editNetoAplicar"));
    check(d.net > Money(), QStringLiteral("Debe especificar un neto a aplicar."), QStringLiteral("editNetoAplicar"));
    check(out.applied <= d.net, QStringLiteral("El monto aplicado es mayor al neto a aplicar."),
          QStringLiteral("editNetoAplicar"));
    check(out.applied >= d.net, QStringLiteral("Verifique el balance pendiente en el neto a aplicar."),
          QStringLiteral("editNetoAplicar"));
    check(!blank(d.mon_codigo) && d.mon_tasa > 0, QStringLiteral("Debe especificar una moneda."),
          QStringLiteral("editmon_codigo"));
    // Zero means a number still to be assigned, which a type numbered by hand cannot leave to the
    // sequence.
    check(!out.type.numberedByHand || out.number > 0, QStringLiteral("Debe especificar un número de transacción."),
          QStringLiteral("editcxc_codigo"));
    check(!hayDuplicado(note), QStringLiteral("STOP!!! Hay registros duplicados en este documento."));

    // A line that is written must name its document by type and a whole number.
    for (const ReceiptLine& line : d.lines) {
        if (!written(line) || !out.type.writesLines())
            continue;
        bool whole = false;
        line.cxc_codigo.trimmed().toLongLong(&whole);
        // writeLines converts this number without testing it, so text that is not a whole number
        // has to be stopped here.
        check(!blank(line.tdo_codigo) && whole, QStringLiteral("STOP!!! Hay campos requeridos que están el blanco."));
        CheckNoteLineChargeAndDiscount(ctx, note, out.type, line);
    }
    if (out.type.ownJournal)
        CheckReceiptJournalBalanced(out.journal);
    out.paymentMethod = CompanyCashForm(ctx);
    return out;
}

// The columns an insert and an update share. The print mark, the fiscal number and the creation
// stamp are left out, so saving a pending note again does not reset them; SaveNoteOnAccount adds
// them on insert only.
Row headerColumns(const NoteOnAccount& note, const NoteType& type)
{
    const Receipt& d = note.doc;
    // An "FT" note is itself a debt to collect: for 1,000 it stores original 1,000, paid 0,
    // balance 1,000. Other classes are used up by what they apply: original 1,000, paid 1,000,
    // balance 0. The applied figure is the one recomputed from the lines, so the caller must set
    // it before coming here.
    const bool collects = type.kind == u"FT";
    Row header{{"cxc_referencia", d.cxc_referencia},
               {"cdc_codigo", note.cdc_codigo.trimmed()},
               {"clt_codigo", d.clt_codigo.trimmed()},
               {"cob_codigo", d.cob_codigo.trimmed()},
               {"ven_codigo", d.ven_codigo.trimmed()},
               {"cxc_concepto", d.cxc_concepto},
               {"cxc_fecha", d.cxc_fecha},
               {"cxc_monto_original", (collects ? d.net : d.applied).toVariant()},
               {"cxc_monto_pagado", (collects ? Money() : d.applied).toVariant()},
               {"cxc_balance", (collects ? d.net : Money()).toVariant()},
               {"caj_codigo", d.caj_codigo.trimmed()},
               {"mon_codigo", d.mon_codigo.trimmed()},
               {"mon_tasa", d.mon_tasa},
               {"cxc_estado", kPending},
               {"cxc_entrada_generada", QStringLiteral("N")}};
    if (collects)
        header.insert("cxc_fecha_vence", d.cxc_fecha_vence);
    return header;
}

// Rewrites the note's lines in place: written lines are numbered 1, 2, 3 without gaps, whatever
// their position on the screen, and each is inserted or updated under its number.
void writeLines(SessionContext ctx, const NoteOnAccount& note, const QString& type, qint64 number)
{
    int item = 0;
    for (const ReceiptLine& line : note.doc.lines) {
        if (!written(line))
            continue;
        ++item;
        Row row{{"dcc_fecha", note.doc.cxc_fecha},
                {"dcc_monto", line.capital.toVariant()},
                {"tdo_codigo_referencia", line.tdo_codigo.trimmed().toUpper()},
                {"cxc_codigo_referencia", line.cxc_codigo.trimmed().toLongLong()},
                {"pag_codigo_referencia", line.pag_codigo.trimmed()},
                {"dcc_cargo", line.lateFeeCollected.toVariant()},
                {"dcc_interes_pagado", line.lateFeeCollected.toVariant()},
                {"dcc_descuento", line.capitalDiscount.toVariant()},
                // What the line pays of the instalment's capital: the charge is interest.
                {"dcc_capital_pagado", (NoteLineSettles(line) - line.lateFeeCollected).toVariant()},
                {"dcc_balance_actual", line.balanceAfter.toVariant()},
                {"dcc_estado", kPending},
                {"fac_ncf", line.fac_ncf.trimmed()}};
        // Without a valid date the column is left out of the row, so no null date is sent.
        if (line.fecha_vence.isValid())
            row.insert("dcc_fecha_vence", line.fecha_vence);
        UpsertRow(ctx.db, QStringLiteral("transacciones_cxc_detalle"),
                  Row{{"cia_codigo", ctx.session.CurrentCompany},
                      {"loc_codigo", ctx.session.CurrentLocation},
                      {"tdo_codigo", type},
                      {"cxc_codigo", number},
                      {"dcc_item", item}},
                  row);
    }
    // Removes what an earlier, longer save left behind: if the note had 5 lines and now writes 3,
    // items 4 and 5 go. With no written line the item is still 0 and all its lines are deleted.
    ctx.db.execute(QStringLiteral("DELETE FROM transacciones_cxc_detalle WHERE ") + kKeyWhere
                       + QStringLiteral(" AND dcc_item > ?"),
                   keyParams(ctx, type, number) << item);
}

// The drawer movement of the note (SaveDrawerMovements): a note saved again unchanged
// keeps its movement as stored; a changed one keeps the shift of its movement (refused
// once a close closed it); a new note, or one moved to another drawer, goes into the
// drawer's open shift, read inside this transaction.
void writeDrawerMovement(SessionContext ctx, const NoteOnAccount& note, const CheckedNote& checked,
                         qint64 number, const QTime& workstationTime)
{
    const Session& s = ctx.session;
    const QString type = checked.type.code;
    const QString drawer = note.doc.caj_codigo.trimmed();
    // The whole note is a single movement, item 1, for its net amount; the document key passed
    // with it tells SaveDrawerMovements whose stored movements to compare.
    DrawerMovement m;
    m.cia_codigo = s.CurrentCompany;
    m.loc_codigo = s.CurrentLocation;
    m.tdo_codigo = type;
    m.trs_numero = number;
    m.ccd_item = 1;
    m.usr_codigo = s.CurrentUser;
    m.caj_codigo = drawer;
    m.trs_fecha = note.doc.cxc_fecha;
    m.trs_hora = DrawerMovementTime(workstationTime);
    m.trs_monto = note.doc.net;
    m.mon_codigo = note.doc.mon_codigo.trimmed();
    m.mon_tasa = note.doc.mon_tasa;
    m.fpa_codigo = checked.paymentMethod;
    m.cliente_suplidor_beneficiario = note.doc.clt_nombre;
    SaveDrawerMovements(ctx.db, {s.CurrentCompany, s.CurrentLocation, type, number}, {m});
}

// A credit note's lines (and a down payment's refund) against what their instalments
// owe now, read under the customer's lock: a receipt or another note saved since the
// window read them may have taken part of it. The note itself, saved again, is left
// out. A debit note's lines raise what an instalment owes and are not read.
void checkLinesStillOwed(SessionContext ctx, const NoteOnAccount& note, const QString& type, qint64 number)
{
    // Only written lines count, each for the full amount it settles, discount included as
    // NoteLineSettles gives it, so that the comparison uses the same figure from which writeLines
    // derives the capital paid.
    QList<InstalmentTake> takes;
    for (const ReceiptLine& line : note.doc.lines)
        if (written(line))
            takes << InstalmentTake{line.tdo_codigo.toUpper(), line.cxc_codigo, line.pag_codigo,
                                    NoteLineSettles(line)};
    CheckTakesWithinOwed(ctx, takes, type, number, QStringLiteral("la nota"));
}

// The text stored with the audit entry; its parts are separated by carriage returns, with a blank
// line between them.
QString auditComment(const NoteOnAccount& note)
{
    const QString cr = QStringLiteral("\r");
    return QStringLiteral("Cliente: ") + note.doc.clt_codigo.trimmed() + QLatin1Char(' ') + note.doc.clt_nombre + cr + cr
           + QStringLiteral("Monto: ") + note.doc.net.toText(2) + cr + cr + QStringLiteral("Concepto: ")
           + note.doc.cxc_concepto + cr;
}

}  // namespace

// Refuses a receipt type beginning with "E", in either case and after trimming, when the location
// has par_loc_ecf set to "S". Other types return early without a query.
bool NoteNcfTypeRefused(SessionContext ctx, const QString& receiptType)
{
    if (!receiptType.trimmed().toUpper().startsWith(QLatin1Char('E')))
        return false;
    return ctx.db
               .scalar(QStringLiteral("SELECT par_loc_ecf FROM localidades WHERE cia_codigo = ? AND loc_codigo = ?"),
                       {ctx.session.CurrentCompany, ctx.session.CurrentLocation})
               .toString()
               .trimmed()
               .toUpper()
           == u"S";
}

NoteSaveResult SaveNoteOnAccount(SessionContext ctx, const NoteOnAccount& typed, const QDate& today, const QTime& now,
                                 const QTime& workstationTime, const NoteSaveHook& hook)
{
    // The save must own its transaction: inside another one, its commit would not decide by itself
    // whether the note stays.
    if (ctx.db.inTransaction())
        throw UserError(QStringLiteral("No se puede grabar el documento mientras otra transacción está en curso."));
    const CheckedNote checked = checkNote(ctx, typed);
    // The note as written: its totals as the lines give them.
    NoteOnAccount note = typed;
    // checkNote has proved the applied total equal to the net, so nothing is left pending whatever
    // the window last showed. The typed note stays untouched; everything below writes from this
    // copy.
    note.doc.applied = checked.applied;
    note.doc.pendingToApply = Money();
    // The hook is optional and is told of each stage just before it runs; stages that do not apply
    // to the note may still be announced, as with a type that writes no lines.
    const auto at = [&hook](NoteSaveStage stage) {
        if (hook)
            hook(stage);
    };
    const QString type = checked.type.code;
    const QString user = ctx.session.CurrentUser;

    NoteSaveResult result;
    Transaction tx(ctx.db);
    // Must come before the state and the owed amounts are read: otherwise another save for the
    // same customer could apply to the same instalment between the check and the write.
    LockCustomerForApplication(ctx, note.doc.clt_codigo);
    at(NoteSaveStage::Number);
    result.number = checked.number;
    if (result.number == 0) {
        // Skips numbers already in the table: if the sequence gives 41 and a note 41 exists, it
        // asks again and tries 42. It runs inside the transaction, so the number is taken together
        // with the note that uses it.
        do {
            result.number = TakeNextDocumentNumber(ctx, type);
        } while (noteExists(ctx, type, result.number));
    }
    const QString auditWord = checked.number == 0 ? QStringLiteral("insertando") : QStringLiteral("modificando");

    Row key{{"cia_codigo", ctx.session.CurrentCompany},
            {"loc_codigo", ctx.session.CurrentLocation},
            {"tdo_codigo", type},
            {"cxc_codigo", result.number},
            {"cxc_item", 1}};
    // Read inside the transaction, since the note may have been posted or changed state after the
    // window loaded it. This state, not the window's, decides what is written.
    const std::optional<Row> stored =
        ctx.db.row(QStringLiteral("SELECT cxc_estado FROM transacciones_cxc WHERE ") + kKeyWhere
                       + QStringLiteral(" AND cxc_item = 1"),
                   keyParams(ctx, type, result.number));
    const QString storedState = stored ? stored->text(QStringLiteral("cxc_estado")).trimmed() : QString();
    const bool alreadyPosted = storedState == kPosted;
    if (stored && !alreadyPosted && storedState != kPending)
        throw Refusal(QStringLiteral("STOP!!! Esta transacción ha cambiado de Status: ") + storedState);

    // A posted note keeps its header, lines and drawer movement as stored, because posting has
    // already acted on them. Only its journal is written again below, if the type has one.
    if (!alreadyPosted) {
        // Only credit-side lines lower what an instalment owes. The number passed is the one the
        // note came with, 0 when new, because only a note saved before has lines of its own to
        // leave out.
        if (checked.type.creditSide() && checked.type.writesLines())
            checkLinesStillOwed(ctx, note, type, checked.number);
        at(NoteSaveStage::Header);
        Row header = headerColumns(note, checked.type);
        if (stored) {
            header.insert("usr_codigo_mod", user);
            header.insert("cxc_fecha_mod", today);
            header.insert("cxc_hora_mod", now);
            ctx.db.update(BaseTable("transacciones_cxc"), key, header);
        } else {
            // An update uses the key to find the row, while an insert needs the same columns
            // inside it.
            result.inserted = true;
            for (auto it = key.cbegin(); it != key.cend(); ++it)
                header.insert(it.key(), it.value());
            header.insert("cxc_ind_impresa", QStringLiteral("N"));
            header.insert("usr_codigo_add", user);
            header.insert("cxc_fecha_add", today);
            header.insert("cxc_hora_add", now);
            header.insert("cxc_autorizada", QStringLiteral("N"));
            QString ncfType;
            // Taken only on the insert branch, so a note found stored here does not use up a
            // fiscal number. Any notices from the assignment go back to the caller in the result.
            if (checked.takesNcf) {
                at(NoteSaveStage::FiscalNumber);
                ncfType = note.ncfType.trimmed().toUpper();
                result.ncf = AssignNextNcf(ctx, result.notices, ctx.session.CurrentLocation, type, ncfType,
                                           QStringLiteral("CXC"), QString());
            }
            // The receipt type the number was taken for, not a cut of the number.
            header.insert("ncf_codigo", result.ncf.isEmpty() ? QString() : ncfType);
            header.insert("cxc_ncf", result.ncf);
            ctx.db.insert(BaseTable("transacciones_cxc"), header);
        }

        at(NoteSaveStage::Lines);
        if (checked.type.writesLines())
            writeLines(ctx, note, type, result.number);

        at(NoteSaveStage::DrawerMovement);
        if (checked.type.countsInDrawer)
            writeDrawerMovement(ctx, note, checked, result.number, workstationTime);
    }

    at(NoteSaveStage::Journal);
    if (checked.type.ownJournal) {
        // Journals the type code as read from the database and the checked journal, which may have
        // been built by checkNote and so be absent from the note as typed.
        Receipt journalled = note.doc;
        journalled.tdo_codigo = type;
        journalled.journal = checked.journal;
        WriteReceiptJournal(ctx, journalled, result.number);
        result.journal = checked.journal;
    }

    result.state = alreadyPosted ? kPosted : kPending;
    // A pending note of a type that does not post at save ends here: it is committed as "P" with
    // no audit entry. A posted one saved again is logged but not posted a second time.
    if (checked.type.postsAtSave || alreadyPosted) {
        if (!alreadyPosted) {
            at(NoteSaveStage::Posting);
            // Receives only the type and number, so the header, lines and journal must already be
            // written in this transaction.
            PostReceivableTransaction(ctx, type, result.number);
            // An instalment left below −0.5 by the note: the posting names it, and the
            // note is not saved.
            if (!ctx.session.SystemMessageText.trimmed().isEmpty())
                throw Refusal(ctx.session.SystemMessageText);
            result.posted = true;
            result.state = kPosted;
        }
        at(NoteSaveStage::Audit);
        LogProcess(ctx, auditWord, type, QString::number(result.number), auditComment(note),
                   checked.type.kind == u"NC");
    }
    // Everything from the document number to the posting takes effect together here; the result is
    // returned only after the commit has succeeded.
    tx.commit();
    return result;
}

}  // namespace quorbit
