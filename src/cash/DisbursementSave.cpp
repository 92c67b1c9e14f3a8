/*
 * Checks a cash disbursement and stores its header, accounting lines and drawer movement as one
 * unit. checkDocument runs before the transaction opens and hands back the document type, whose
 * ncfType later decides both how the NCF is obtained and whether cash leaves the drawer. An empty
 * document number leads to the insert path; a filled one leads to the stored row, whose state
 * picks the branch. The surviving paths meet again in writeLines and a single commit, so an
 * exception on the way leaves nothing committed.
 */
#include "cash/DisbursementSave.h"

#include "cash/DrawerMovements.h"
#include "cash/DrawerShift.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Notices.h"
#include "schema/BaseSchema.h"
#include "session/AuditLog.h"
#include "session/DocumentNumbering.h"
#include "session/FiscalNumbering.h"

namespace quorbit {

namespace {

// Input that receives the focus when the document type is at fault, shared by checkDocument and
// GetGastoMenor.
const QString kTypeFocus = QStringLiteral("edittdo_codigo");
// Values of dec_estado. Applied and voided are only compared here; pending is the one state this
// code writes, in the header and in the lines.
const QString kApplied = QStringLiteral("A");
const QString kVoided = QStringLiteral("R");
const QString kPending = QStringLiteral("P");

// The checks of "Grabar", in the order the user meets them; nothing is written yet.
DisbursementType checkDocument(SessionContext ctx, const DisbursementDocument& doc)
{
    if (doc.tdo_codigo.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Debe especificar un tipo de documento.")).withFocus(kTypeFocus);
    // Read only once the code is known to hold text. The result is returned at the end so that
    // SaveDisbursement can use ncfType without a lookup of its own.
    const DisbursementType type = ReadDisbursementType(ctx, doc.tdo_codigo);
    CheckDisbursementType(doc.tdo_codigo, type);
    if (doc.caj_codigo.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Debe especificar una Caja.")).withFocus(QStringLiteral("editcaj_codigo"));
    if (!doc.dec_fecha.isValid())
        throw Refusal(QStringLiteral("Debe especificar una fecha.")).withFocus(QStringLiteral("editdec_fecha"));
    if (doc.beneficiary.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Debe especificar un beneficiario."))
            .withFocus(QStringLiteral("editdec_beneficiario"));
    // Zero and negative amounts are refused alike, with a default Money serving as zero.
    if (DisbursementAmount(doc.amount) <= Money())
        throw Refusal(QStringLiteral("Debe especificar un monto.")).withFocus(QStringLiteral("editdec_monto"));
    // The whole text must be an integer above zero: 12A, 0 and -3 are refused, 12 passes. The
    // number serves this check only, as headerColumns stores the trimmed text.
    bool numeric = false;
    const qint64 conceptCode = doc.cdc_codigo.trimmed().toLongLong(&numeric);
    if (!numeric || conceptCode <= 0)
        throw Refusal(QStringLiteral("Debe especificar un concepto.")).withFocus(QStringLiteral("editcde_codigo"));
    if (doc.conceptText.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Debe especificar un concepto.")).withFocus(QStringLiteral("editdec_concepto"));
    // The sums come from the lines passed in, not from stored ones; a debit of 100.00 against a
    // credit of 99.99 stops the save.
    const DisbursementTotals totals = DisbursementLineTotals(doc.lines);
    if (totals.debit != totals.credit)
        throw Refusal(QStringLiteral("Debitos y Creditos no balanceados."));
    if (doc.fpa_codigo.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Debe especificar una forma de pago.")).withFocus(QStringLiteral("editfpa_codigo"));
    if (!ctx.session.LocationIsSalesPoint && !doc.ncf.trimmed().isEmpty())
        throw Refusal(QStringLiteral("STOP!!! Esta localidad no requiere NCF.")).withFocus(QStringLiteral("editdec_ncf"));
    // An empty number is valid and later selects the insert path. A filled one must parse here,
    // because SaveDisbursement converts it again without looking at the outcome.
    if (!doc.number.trimmed().isEmpty()) {
        bool whole = false;
        doc.number.trimmed().toLongLong(&whole);
        if (!whole)
            throw Refusal(QStringLiteral("STOP!!! Error en seuencia del documento."))
                .withFocus(QStringLiteral("editdec_codigo"));
    }
    return type;
}

// The values follow the placeholders of kKeyWhere one by one. Positions 0 to 3 are also used to
// fill the key columns of new rows, so a change of order has to be made in all these places
// together.
QVariantList keyOf(SessionContext ctx, const DisbursementDocument& doc, qint64 number)
{
    return {ctx.session.CurrentCompany, ctx.session.CurrentLocation, doc.tdo_codigo, doc.caj_codigo, number};
}

// Carries no WHERE of its own, so it can follow any select and be extended with further AND
// conditions, as the check for generated entries does.
const QString kKeyWhere =
    QStringLiteral("cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND caj_codigo = ? AND dec_codigo = ?");

// The state is selected but not examined: a voided disbursement keeps its number occupied too.
bool documentExists(SessionContext ctx, const DisbursementDocument& doc, qint64 number)
{
    return ctx.db.row(QStringLiteral("SELECT dec_estado FROM desembolsos_caja WHERE ") + kKeyWhere,
                      keyOf(ctx, doc, number))
        .has_value();
}

// Holds the columns that insert and update have in common. Key and audit columns are left to the
// callers, so an update does not touch who created the document and when. The state is set back to
// pending, which is why applied and voided documents must be turned away before this is used.
Row headerColumns(const DisbursementDocument& doc, const QString& turno, const QString& ncf)
{
    return Row{{"caj_turno", turno},
               {"dec_fecha", doc.dec_fecha},
               {"dec_beneficiario", doc.beneficiary},
               {"dec_monto", DisbursementAmount(doc.amount).toVariant()},
               {"dec_subtotal", DisbursementAmount(doc.subtotal).toVariant()},
               {"dec_itbis", DisbursementAmount(doc.itbis).toVariant()},
               {"dec_otros_impuestos", DisbursementAmount(doc.otherTaxes).toVariant()},
               {"cdc_codigo", doc.cdc_codigo.trimmed()},
               {"dec_concepto", doc.conceptText},
               {"dec_ncf", ncf},
               {"dec_estado", kPending},
               {"dec_rnc", doc.rnc},
               {"fpa_codigo", doc.fpa_codigo},
               {"ccg_codigo", doc.ccg_codigo}};
}

// The lines of the rows whose account holds text, each numbered by its row; every
// other stored line of the document goes.
void writeLines(SessionContext ctx, const DisbursementDocument& doc, qint64 number)
{
    const QVariantList key = keyOf(ctx, doc, number);
    // Deleting first lets rows removed from the grid disappear and keeps new item numbers from
    // meeting old ones. It needs the caller's transaction: without it, a failing insert would lose
    // the former lines.
    ctx.db.execute(QStringLiteral("DELETE FROM desembolsos_caja_dcontable WHERE ") + kKeyWhere, key);
    QList<Row> rows;
    for (int i = 0; i < doc.lines.size(); ++i) {
        const DisbursementLine& line = doc.lines.at(i);
        // A skipped row still uses up its position: with accounts in rows 1 and 3 only, the stored
        // items are 1 and 3.
        if (line.cat_codigo.trimmed().isEmpty())
            continue;
        // New lines carry N in dec_entrada_generada, the column SaveDisbursement searches for S
        // before it lets an applied document be changed.
        rows << Row{{"cia_codigo", key.at(0)},
                    {"loc_codigo", key.at(1)},
                    {"tdo_codigo", key.at(2)},
                    {"caj_codigo", key.at(3)},
                    {"dec_codigo", number},
                    {"dcd_item", i + 1},
                    {"cat_codigo", line.cat_codigo.trimmed()},
                    {"cco_codigo", line.cco_codigo.trimmed()},
                    {"dec_fecha", doc.dec_fecha},
                    {"dec_debito", DisbursementAmount(line.debit).toVariant()},
                    {"dec_credito", DisbursementAmount(line.credit).toVariant()},
                    {"dec_entrada_generada", QStringLiteral("N")},
                    {"dec_estado", kPending}};
    }
    if (!rows.isEmpty())
        ctx.db.insertBatch(BaseTable("desembolsos_caja_dcontable"), rows);
}

}  // namespace

QString GetGastoMenor(SessionContext ctx, const QString& documentType, Notices& notices)
{
    const LookupResult type = FindDocumentType(ctx, documentType);
    // An unknown document type is answered with an empty text, not with a refusal, and no number
    // is taken.
    if (!type.found())
        return {};
    const QString ncfType = type.row->text(QStringLiteral("ncf_codigo")).trimmed();
    const QString printType = ctx.session.LocationPrintType.trimmed();
    if (!type.row->flag(QStringLiteral("tdo_ind_ncf")) || ncfType.isEmpty() ||
        (printType != QLatin1String("NOFISCAL") && printType != QLatin1String("FISCAL")))
        return {};
    // The receipt type has to exist for the company before the sequence is touched, so this error
    // gets its own message.
    const bool known = ctx.db
                           .row(QStringLiteral("SELECT ncf_codigo FROM comprobantes_fiscales WHERE cia_codigo = ? "
                                               "AND ncf_codigo = ?"),
                                {ctx.session.CurrentCompany, ncfType})
                           .has_value();
    if (!known)
        throw Refusal(QStringLiteral("Comprobante Fiscal no encontrado.")).withFocus(kTypeFocus);
    // Numbers run per location unless the session keeps them by company. The used table and column
    // tell where NCFs of earlier disbursements are stored, so that those can be passed over.
    FiscalNumberRequest request;
    request.documentClass = QStringLiteral("GM");
    request.receiptType = ncfType;
    request.width = 8;
    request.perLocation = !ctx.session.NcfSequencesByCompany;
    request.location = ctx.session.CurrentLocation;
    request.usedTable = QStringLiteral("desembolsos_caja");
    request.usedColumn = QStringLiteral("dec_ncf");
    // Catching by reference and rethrowing with a bare throw sends on the same refusal, message
    // included, with the focus added. Other exceptions pass through unchanged.
    try {
        return TakeFiscalNumber(ctx, request, &notices).ncf;
    } catch (Refusal& refusal) {
        refusal.withFocus(kTypeFocus);
        throw;
    }
}

DisbursementSaveResult SaveDisbursement(SessionContext ctx, const DisbursementDocument& doc, Notices& notices,
                                        const QDate& today, const QTime& now)
{
    // Checked first because this function commits by itself, which cannot be combined with work
    // the caller still has open.
    if (ctx.db.inTransaction())
        throw UserError(QStringLiteral("No se puede grabar el documento mientras otra transacción está en curso."));
    const DisbursementType type = checkDocument(ctx, doc);

    // Collects notices during the save; they are copied to the caller's list after the commit, so
    // a save that throws adds none.
    Notices found;
    Transaction tx(ctx.db);
    DisbursementSaveResult result;
    const QString user = ctx.session.CurrentUser;
    const QString comment = QStringLiteral("CAJA: ") + doc.caj_codigo;
    QString state = kPending;
    // A pending disbursement of a type without NCF takes its cash out of the drawer.
    const bool movesDrawer = type.ncfType.isEmpty();
    // Builds the movement from the document and returns the shift it was stored under. It reads
    // result.number at the moment of the call, so both paths must set the number before using it.
    const auto writeMovement = [&] {
        DrawerMovement movement;
        movement.cia_codigo = ctx.session.CurrentCompany;
        movement.loc_codigo = ctx.session.CurrentLocation;
        movement.tdo_codigo = doc.tdo_codigo;
        movement.trs_numero = result.number;
        movement.ccd_item = 1;
        // The movement gets a substitute when the session has no user, while the audit columns of
        // the header take the session's value as it is.
        movement.usr_codigo = user.isEmpty() ? QStringLiteral("NOUSER") : user;
        movement.caj_codigo = doc.caj_codigo;
        movement.trs_fecha = doc.dec_fecha;
        movement.trs_hora = DrawerMovementTime(now);
        movement.trs_monto = DisbursementAmount(doc.amount);
        movement.mon_codigo = ctx.session.CompanyCurrency;
        movement.fpa_codigo = doc.fpa_codigo;
        movement.cliente_suplidor_beneficiario = doc.beneficiary;
        return SaveDrawerMovements(ctx.db, {movement.cia_codigo, movement.loc_codigo, movement.tdo_codigo,
                                            movement.trs_numero},
                                   {movement});
    };

    if (doc.number.trimmed().isEmpty()) {
        // The shift comes before the numbers, so a drawer that is not open ends the save before an
        // NCF or a document number is drawn.
        result.turno = DrawerShiftOpenNow(ctx, doc.caj_codigo);
        result.ncf = doc.ncf;
        // For a type with an NCF type the generated value replaces the one on the document, even
        // when GetGastoMenor returns an empty text.
        if (!type.ncfType.isEmpty())
            result.ncf = GetGastoMenor(ctx, doc.tdo_codigo, found);
        // The counter is advanced until it meets a number free for this drawer: if it yields 41
        // and both 41 and 42 are stored, the document becomes 43.
        do {
            result.number = TakeNextDocumentNumber(ctx, doc.tdo_codigo);
        } while (documentExists(ctx, doc, result.number));
        const QVariantList key = keyOf(ctx, doc, result.number);
        Row row = headerColumns(doc, result.turno, result.ncf);
        row.insert("cia_codigo", key.at(0));
        row.insert("loc_codigo", key.at(1));
        row.insert("tdo_codigo", key.at(2));
        row.insert("caj_codigo", key.at(3));
        row.insert("dec_codigo", result.number);
        row.insert("usr_codigo_add", user);
        row.insert("fecha_add", today);
        row.insert("hora_add", now);
        ctx.db.insert(BaseTable("desembolsos_caja"), row);
        result.inserted = true;
        LogProcess(ctx, QStringLiteral("Insertando"), doc.tdo_codigo, QString::number(result.number), comment, false);
    } else {
        result.number = doc.number.trimmed().toLongLong();
        result.ncf = doc.ncf;
        const QVariantList key = keyOf(ctx, doc, result.number);
        // The state selects the branch below; the stored NCF and shift are what an applied
        // document reports back.
        const std::optional<Row> stored =
            ctx.db.row(QStringLiteral("SELECT dec_estado, dec_ncf, caj_turno FROM desembolsos_caja WHERE ") + kKeyWhere,
                       key);
        if (!stored)
            throw Refusal(QStringLiteral("STOP!!! Error en seuencia del documento."))
                .withFocus(QStringLiteral("editdec_codigo"));
        state = stored->text(QStringLiteral("dec_estado")).trimmed();
        if (state == kVoided)
            throw Refusal(QStringLiteral("Este desembolso esta Nulo."));
        // Neither header nor movement is written for an applied document. A single line marked S
        // is enough to refuse, since writeLines would delete it along with the others.
        if (state == kApplied) {
            const QVariant generated = ctx.db.scalar(
                QStringLiteral("SELECT COUNT(*) FROM desembolsos_caja_dcontable WHERE ") + kKeyWhere +
                    QStringLiteral(" AND dec_entrada_generada = ?"),
                key + QVariantList{QStringLiteral("S")});
            if (generated.toInt() > 0)
                throw Refusal(QStringLiteral("STOP!!! La entrada contable de este desembolso ya fue generada. No "
                                             "puede modificarse."));
            result.ncf = stored->text(QStringLiteral("dec_ncf"));
            result.turno = stored->text(QStringLiteral("caj_turno")).trimmed();
        } else {
            // Saved again: unchanged cash keeps its stored movement and shift
            // (SaveDrawerMovements); the header names the shift of its movement.
            result.turno = movesDrawer ? writeMovement() : DrawerShiftOpenNow(ctx, doc.caj_codigo);
            // Here the movement precedes the header, because the header needs the shift that
            // writeMovement returns. A new document goes the other way round.
            Row row = headerColumns(doc, result.turno, result.ncf);
            row.insert("usr_codigo_mod", user);
            row.insert("fecha_mod", today);
            row.insert("hora_mod", now);
            // The key only selects the row and is not among the changed columns, so an update
            // cannot move a document to another key.
            ctx.db.update(BaseTable("desembolsos_caja"),
                          Row{{"cia_codigo", key.at(0)},
                              {"loc_codigo", key.at(1)},
                              {"tdo_codigo", key.at(2)},
                              {"caj_codigo", key.at(3)},
                              {"dec_codigo", result.number}},
                          row);
            LogProcess(ctx, QStringLiteral("modificando"), doc.tdo_codigo, QString::number(result.number), comment,
                       false);
        }
    }

    writeLines(ctx, doc, result.number);

    // A rewritten document has already stored its movement above, hence the test for inserted. The
    // returned shift is not needed, as the header was inserted with result.turno.
    if (result.inserted && movesDrawer)
        writeMovement();

    tx.commit();
    for (const QString& text : found.texts())
        notices.add(text);
    return result;
}

}  // namespace quorbit
