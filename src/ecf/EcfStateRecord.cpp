/*
 * Writes and reads the ecf_estados row that follows a document through its electronic issue.
 * Insertecfestado puts in the pending row once it has checked that the e-NCF belongs to no other
 * document of the location; Ecf_estado later rewrites that row with the outcome of an attempt, or
 * inserts it when there is none. RecordEcfAttemptMessage touches only the message. The row is
 * found by company, location, document type and number, the first two taken from the session, so
 * the same call made under another location reaches another row.
 */
#include "ecf/EcfStateRecord.h"

#include "ecf/EcfFiles.h"
#include "platform/Errors.h"
#include "schema/BaseSchema.h"
#include "schema/EcfStateSearchIndexes.h"

namespace quorbit {

namespace {

// The values bound to this condition must come in this order, company, location, type, number,
// after any placeholder that stands before it in the statement.
const QString kKey = QStringLiteral("cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?");

Row keyRow(const Session& s, const QString& documentType, qint64 number)
{
    return Row{{"cia_codigo", s.CurrentCompany},
               {"loc_codigo", s.CurrentLocation},
               {"tdo_codigo", documentType},
               {"fac_codigo", number}};
}

// The sequence number of an e-NCF: its characters 4 to 13.
qint64 sequenceOf(const QString& digits)
{
    // Leading zeros drop out: "0000000012" gives 12. Empty text does not convert either, so a
    // missing sequence throws instead of passing as zero.
    bool ok = false;
    const qint64 sequence = digits.trimmed().toLongLong(&ok);
    if (!ok)
        throw UserError(QStringLiteral("'%1' no es un número entero válido.").arg(digits.trimmed()));
    return sequence;
}

// The e-NCF a document's pending row names is the document's own: the one stored on
// the sale, and no other document's of the location. A row that would name another
// document's e-NCF is refused and nothing is written.
void refuseForeignEcf(SessionContext ctx, const PendingEcfState& p, const QString& named)
{
    // Both sides are compared in upper case, while the messages show the e-NCF as it was given.
    const Session& s = ctx.session;
    const QString key = named.toUpper();
    const std::optional<Row> sale = ctx.db.row(QStringLiteral("SELECT fac_ncf FROM facturas WHERE ") + kKey,
                                               {s.CurrentCompany, s.CurrentLocation, p.documentType, p.number});
    // A document with no row in facturas passes this test; only a stored e-NCF that differs is
    // refused.
    if (sale && sale->text(QStringLiteral("fac_ncf")).trimmed().toUpper() != key)
        throw Refusal(QStringLiteral("STOP!!! El comprobante %1 no es el de la factura %2-%3.")
                          .arg(named)
                          .arg(p.documentType)
                          .arg(p.number));
    // The document's own row is left out by its type and number, so only a different holder
    // counts, and one is enough to refuse. The key is bound between company and location because
    // its placeholder stands there.
    const std::optional<Row> other = ctx.db.row(
        ctx.db.dialect().selectFirst(QStringLiteral("tdo_codigo, fac_codigo FROM ecf_estados WHERE cia_codigo = ? "
                                                    "AND ") +
                                         EcfComprobanteKey(ctx.db.dialect()) +
                                         QStringLiteral(" = ? AND loc_codigo = ? AND NOT (tdo_codigo = ? AND "
                                                        "fac_codigo = ?)"),
                                     1),
        {s.CurrentCompany, key, s.CurrentLocation, p.documentType, p.number});
    if (other)
        throw Refusal(QStringLiteral("STOP!!! El comprobante %1 ya es de la factura %2-%3.")
                          .arg(named, other->text(QStringLiteral("tdo_codigo")).trimmed())
                          .arg(other->integer(QStringLiteral("fac_codigo"))));
}

}  // namespace

std::optional<Row> OpenEcfEstado(SessionContext ctx, const QString& documentType, qint64 number)
{
    return ctx.db.row(QStringLiteral("SELECT * FROM ecf_estados WHERE ") + kKey,
                      {ctx.session.CurrentCompany, ctx.session.CurrentLocation, documentType, number});
}

bool Insertecfestado(SessionContext ctx, const QString& locationIssuesEcf, const PendingEcfState& p)
{
    if (locationIssuesEcf.trimmed().toLower() != QLatin1String("s"))
        return false;
    // This comes before the sequence is parsed, so saving again a document that already has its
    // row returns false even when the sequence given now is not a number.
    if (OpenEcfEstado(ctx, p.documentType, p.number))
        return false;
    const Session& s = ctx.session;
    const qint64 sequence = sequenceOf(p.sequence);
    const QString rnc = ctx.db
                            .scalar(QStringLiteral("SELECT loc_rnc FROM localidades WHERE cia_codigo = ? AND "
                                                   "loc_codigo = ?"),
                                    {s.CurrentCompany, s.CurrentLocation})
                            .toString();
    const QString type = p.receiptType.trimmed();
    const QString named = type + p.sequence.trimmed();
    // A sequence of zero is written without the ownership test. For type "E32" and sequence
    // "0000000012" the name tested is "E320000000012", the same text stored below in
    // fac_ncf_codigo and comprobante, while ncf_secuencia holds "12".
    if (sequence > 0)
        refuseForeignEcf(ctx, p, named);
    Row r = keyRow(s, p.documentType, p.number);
    r.insert("ncf_codigo", type);
    r.insert("fac_ncf_secuencia", sequence);
    r.insert("ncf_secuencia", QString::number(sequence));
    r.insert("fac_estado", QStringLiteral("P"));
    r.insert("fac_fecha", p.date);
    r.insert("fecha_enviada", p.date);
    r.insert("rnc_emisor", rnc);
    r.insert("rnc_comprador", p.buyerTaxId);
    r.insert("clt_nombres", p.customerName);
    r.insert("estatus_proceso", QStringLiteral("Pendiente"));
    // QString("") is empty but not null, unlike a default QString, so these columns are given a
    // text rather than a null one.
    for (const char* empty : {"timbre", "trackid", "url_imagen_qr", "codigo_seguridad", "mensaje", "fecha_firma",
                              "archivo_xml", "equipo_enviada"})
        r.insert(empty, QString(""));
    r.insert("veces_enviada", 0);
    r.insert("enviar_sn", QStringLiteral("N"));
    r.insert("monto_total", p.netTotal.toVariant());
    r.insert("fac_ncf_codigo", type + p.sequence.trimmed());
    r.insert("comprobante", type + p.sequence.trimmed());
    r.insert("usr_codigo", s.CurrentUser.trimmed());
    ctx.db.insert(BaseTable("ecf_estados"), r);
    return true;
}

void Ecf_estado(SessionContext ctx, const EcfIssueValues& v, const QString& voidedList,
                const std::optional<CreditNoteStateColumns>& creditNote)
{
    const Session& s = ctx.session;
    const Row key = keyRow(s, v.documentType, v.number);
    const QString encf = v.encf.trimmed();
    const QString code = v.stateCode.trimmed();
    Row r;
    r.insert("ncf_codigo", v.receiptType.trimmed());
    // The first three characters are the type: "E320000000012" leaves "0000000012", stored as
    // "12". An e-NCF with nothing after them throws UserError here, before the database is
    // touched.
    r.insert("ncf_secuencia", QString::number(sequenceOf(encf.mid(3, 10))));
    r.insert("fac_estado", code.isEmpty() ? QStringLiteral("P") : code);
    r.insert("fac_fecha", v.documentDate);
    r.insert("fecha_enviada", v.documentDate);
    r.insert("rnc_emisor", v.issuerRnc);
    r.insert("rnc_comprador", v.buyerTaxId);
    r.insert("clt_nombres", v.customerName);
    // Queued, or sent without an answer yet: still pending, as the save wrote it.
    r.insert("estatus_proceso", v.stateText.trimmed().isEmpty() ? QStringLiteral("Pendiente") : v.stateText);
    r.insert("timbre", QString(""));
    r.insert("trackid", v.trackId);
    r.insert("url_imagen_qr", v.stampUrl);
    r.insert("codigo_seguridad", v.securityCode);
    r.insert("mensaje", v.message);
    r.insert("fecha_firma", v.signatureDateTime);
    r.insert("archivo_xml", EcfFileName(v.issuerRnc, encf));
    r.insert("equipo_enviada", v.fullEcfCopyName);
    // Sent once the reception service took the document, not when a seed was signed;
    // an attempt that did not reach it leaves what an earlier send recorded.
    if (v.received) {
        r.insert("veces_enviada", 1);
        r.insert("enviar_sn", QStringLiteral("S"));
    }
    r.insert("monto_total", v.invoiceTotal.toVariant());
    r.insert("comprobante", encf);
    r.insert("fac_ncf_codigo", encf);
    // Only a rejected attempt puts the column in the row, so for other codes the update does not
    // mention it.
    if (code == QLatin1String("2"))
        r.insert("ncf_anulados", voidedList);
    r.insert("usr_codigo", s.CurrentUser.trimmed());
    if (creditNote) {
        // What a return or credit note modifies, and its own amounts and texts.
        const CreditNoteStateColumns& c = *creditNote;
        // These inserts replace values set above for the same columns. ncf_secuencia is not among
        // them and keeps the document's own sequence, while fac_ncf_secuencia takes that of the
        // modified e-NCF.
        const QString modified = c.modifiedNcf.trimmed();
        r.insert("tdo_codigo_referencia", c.referenceType.trimmed());
        r.insert("fac_codigo_referencia", c.referenceNumber);
        r.insert("fac_ncf_codigo", modified);
        r.insert("fac_ncf_secuencia", sequenceOf(modified.mid(3, 10)));
        r.insert("fac_fecha", c.invoiceDate);
        r.insert("fecha_enviada", c.sentDate);
        r.insert("usu_envia", c.modificationCode);
        r.insert("monto_total", c.documentNet.toVariant());
        r.insert("comprobante", c.receiptText.trimmed());
        // Taken out of the row rather than emptied, so that an update leaves what is stored in
        // them.
        r.remove("equipo_enviada");
        r.remove("ncf_anulados");
    }
    const TableDef& table = BaseTable("ecf_estados");
    // The update is tried first, and zero rows changed means the document has no row yet. Only
    // then are the unsent marks added for an attempt that was not received; set before the update,
    // they would erase the record of an earlier send. The key columns join the values only for the
    // insert, since the update receives them separately.
    if (ctx.db.update(table, key, r) == 0) {
        if (!v.received) {
            r.insert("veces_enviada", 0);
            r.insert("enviar_sn", QStringLiteral("N"));
        }
        for (auto it = key.begin(); it != key.end(); ++it)
            r.insert(it.key(), it.value());
        ctx.db.insert(table, r);
    }
}

void RecordEcfAttemptMessage(SessionContext ctx, const QString& documentType, qint64 number, const QString& message)
{
    const Session& s = ctx.session;
    ctx.db.execute(QStringLiteral("UPDATE ecf_estados SET mensaje = ? WHERE ") + kKey,
                   {message, s.CurrentCompany, s.CurrentLocation, documentType, number});
}

QString SecurityCodeWarning(const QString& securityCode)
{
    // The length is measured without surrounding blanks: six characters give no warning, seven do.
    if (securityCode.trimmed().size() <= 6)
        return {};
    return QStringLiteral("el codigo de seguridad es mayor a 6 digitos ") + securityCode;
}

bool EcfAcceptedByAuthority(const std::optional<Row>& record)
{
    // A document without a row counts as not accepted.
    return record && record->text(QStringLiteral("fac_estado")).trimmed() == QLatin1String("1");
}

}  // namespace quorbit
