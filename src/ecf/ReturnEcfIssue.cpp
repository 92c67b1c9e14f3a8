#include "ecf/ReturnEcfIssue.h"

#include "ecf/EcfFiles.h"
#include "ecf/EcfIssue.h"
#include "ecf/EcfSignedFiles.h"
#include "ecf/HttpRequests.h"
#include "ecf/SigningService.h"
#include "ecf/StampUrl.h"
#include "ecf/TaxAuthorityClient.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"

#include <QThread>

namespace quorbit {

namespace {

class BlockingSleeper : public EcfSleeper {
public:
    void pause(int milliseconds) override { QThread::msleep(static_cast<unsigned long>(milliseconds)); }
};

qint64 WholeNumber(const QString& text)
{
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw Refusal(QStringLiteral("'%1' no es un número entero válido.").arg(text.trimmed()));
    return number;
}

// Whether the signed file an earlier attempt left is still this document: the state
// record holds its security code and stamp URL, the file is signed for the e-NCF with
// that code, and the document as it stands now fills the same (apart from the signing
// time). Then the file is sent again as it is, and the printout's code stays true.
bool ReuseSignedDocument(SessionContext ctx, const ReturnEcfRequest& request, qint64 number,
                         ReturnEcfAttempt& attempt)
{
    const std::optional<Row> record = OpenEcfEstado(ctx, request.documentType.trimmed(), number);
    if (!record)
        return false;
    const QString code = record->text("codigo_seguridad").trimmed();
    const QString url = record->text("url_imagen_qr").trimmed();
    if (code.isEmpty() || url.isEmpty())
        return false;
    const FilledCreditNoteEcf fresh =
        FillCreditNoteEcf(ctx, CreditNoteKey{request.documentType.trimmed(), number}, request.shown, request.kind);
    const QByteArray signedXml = ReadEcfFileBytes(fresh.result.ecfFilePath);
    if (!SignedFor(signedXml, fresh.result.encf))
        return false;
    const SignedDocumentStamp stamp = extraerCodigoSeguridad(fresh.result.ecfFilePath);
    if (stamp.securityCode.trimmed() != code)
        return false;
    if (WithoutSignature(fresh.filled.xml) != WithoutSignature(signedXml))
        return false;
    attempt.document = fresh.result;
    attempt.document.signatureDateTime = stamp.signatureDate;
    attempt.v.securityCode = code;
    attempt.v.signatureDateText = stamp.signatureDate;
    return true;
}

// The values the exchange, the stamp URL and the state record take from the fill.
void TakeFilledValues(const ReturnEcfRequest& request, qint64 number, ReturnEcfAttempt& attempt)
{
    EcfIssueValues& v = attempt.v;
    const CreditNoteEcfResult& d = attempt.document;
    v.documentType = request.documentType.trimmed();
    v.number = number;
    v.receiptType = request.shown.encf.trimmed().left(3);
    v.ecfType = d.ecfType;
    v.encf = d.encf;
    v.issuerRnc = d.issuerRnc;
    v.buyerTaxId = d.buyerTaxId.isEmpty() ? d.foreignBuyerId : d.buyerTaxId;
    v.customerName = request.shown.customerName;
    v.customerCode = d.invoiceCustomerCode;
    v.issueDate = d.issueDate;
    v.totalAmountText = d.totalAmountText;
    v.signatureDateTime = d.signatureDateTime;
    v.fullEcfMode = true;
    v.ecfFilePath = d.ecfFilePath;
}

// The stamp URL of the returns and credit notes: without the buyer's pair when the
// buyer has no RNC or cédula.
QString StampUrlOf(const ReturnEcfAttempt& attempt)
{
    const EcfIssueValues& v = attempt.v;
    StampFields fields;
    fields.issuerRnc = v.issuerRnc;
    fields.buyerTaxId = attempt.document.buyerTaxId;
    fields.encf = v.encf;
    fields.issueDate = v.issueDate;
    fields.totalAmountText = v.totalAmountText;
    fields.signatureDate = v.signatureDateText;
    fields.securityCode = v.securityCode;
    return FullStampUrl(v.urls.stampQuery, fields, false);
}

}  // namespace

EcfSleeper& ThreadSleeper()
{
    static BlockingSleeper sleeper;
    return sleeper;
}

const CreditDocumentEcfTexts& CreditDocumentEcfTextsOf(CreditDocumentKind kind)
{
    static const CreditDocumentEcfTexts salesReturn{
        QStringLiteral("Esta Devolucion ya fue enviada a DGII"),
        QStringLiteral("Desea REENVIAR el eNCF a esta devolución?"),
    };
    static const CreditDocumentEcfTexts creditNote{
        QStringLiteral("Esta Nota de Crédito ya fue enviada a DGII"),
        QStringLiteral("Desea REENVIAR el eNCF a esta Nota de crédito?"),
    };
    return kind == CreditDocumentKind::CreditNote ? creditNote : salesReturn;
}

QString ReplaceEcfNumberQuestion()
{
    return QStringLiteral("Desea cambiar el eNCF a esta factura?");
}

QString ReissueCancelledText()
{
    return QStringLiteral("Proceso cancelado debito al siguiente mensaje: ");
}

std::optional<Row> openecfEstado(SessionContext ctx, const QString& documentType, const QString& numberText)
{
    return OpenEcfEstado(ctx, documentType.trimmed(), WholeNumber(numberText));
}

QString NotSentQueuedText(CreditDocumentKind kind, const QString& encf)
{
    const QString document = kind == CreditDocumentKind::CreditNote ? QStringLiteral("La nota de crédito")
                                                                     : QStringLiteral("La devolución");
    return QStringLiteral("%1 %2 no se pudo enviar a la DGII: quedó firmada en la cola de envío, y el Monitoreo de "
                          "eCF la enviará cuando haya conexión.")
        .arg(document, encf.trimmed());
}

bool CrearFacturaElectronica(SessionContext ctx, const ReturnEcfRequest& request, qint64 number,
                             ReturnEcfAttempt& attempt, const EcfStatusPanel& panel, EcfSleeper& sleeper)
{
    EcfIssueValues& v = attempt.v;
    // What the authority answered belongs to the attempt that got it.
    v.stateCode.clear();
    v.stateText.clear();
    v.message.clear();
    v.trackId.clear();
    v.stampUrl.clear();
    v.buyerTaxId.clear();
    v.authToken.clear();
    v.lastHttpStatus.clear();
    v.securityCode.clear();
    v.seedSigned = false;
    v.received = false;
    v.issued = false;
    attempt.document = CreditNoteEcfResult{};
    attempt.reusedSignature = false;

    const Session& s = ctx.session;
    const QString documentType = request.documentType.trimmed();
    const std::optional<Row> document =
        ctx.db.row(QStringLiteral("SELECT dev_ncf, dev_neto FROM devoluciones_ventas WHERE cia_codigo = ? AND "
                                  "loc_codigo = ? AND tdo_codigo = ? AND dev_codigo = ?"),
                   {s.CurrentCompany, s.CurrentLocation, documentType, number});
    if (!document) {
        ctx.prompt.info(QStringLiteral("Transacción no encontrada.!"));
        return false;
    }
    // The document's e-NCF must carry a sequence number before anything is filled or sent.
    const QString shownNcf = request.shown.encf.trimmed();
    bool sequenceOk = false;
    shownNcf.mid(3, 10).toLongLong(&sequenceOk);
    if (!sequenceOk)
        throw UserError(QStringLiteral("'%1' no es un número entero válido.").arg(shownNcf.mid(3, 10)));

    attempt.referenceType = request.shown.invoiceDocumentType.trimmed();
    attempt.referenceNumber = WholeNumber(request.shown.invoiceNumber);
    const std::optional<Row> invoice =
        ctx.db.row(QStringLiteral("SELECT fac_fecha, fac_ncf FROM facturas WHERE cia_codigo = ? AND loc_codigo = ? "
                                  "AND tdo_codigo = ? AND fac_codigo = ?"),
                   {s.CurrentCompany, s.CurrentLocation, attempt.referenceType, attempt.referenceNumber});
    if (!invoice)
        throw Refusal(QStringLiteral("Transacción no encontrada. Por favor verifíque.!"))
            .withFocus(QStringLiteral("editfac_codigo_referencia"));
    attempt.invoiceDate = invoice->date("fac_fecha");

    v.settings = ReadEcfLocationSettings(ctx);
    const EcfLocationSettings& l = v.settings;
    const struct {
        bool failed;
        const char* message;
    } checks[] = {
        {l.environment.isEmpty(), "!!Error!! El Ambiente De Trabajo Para la Factura Electronica no Esta Configurado.."},
        {l.folder.isEmpty(), "!!Error!! La Ruta Para el Alojamiento de la Facturacion Electronica  no Esta "
                             "Configurada.."},
        {l.certificatePassword.isEmpty(), "!!Error!! Debe Proveer una Clave de Certificado Valida.."},
    };
    for (const auto& check : checks) {
        if (check.failed) {
            ctx.prompt.warning(QString::fromUtf8(check.message));
            return false;
        }
    }
    v.urls = ComposeServiceUrls(l.environment);
    // The monitor's re-send and replace modes are there to send the document now;
    // otherwise the company's switch says whether it is sent at once or queued.
    const QString sendOnline = ctx.session.EcfResendMode || ctx.session.EcfReplaceMode ? QStringLiteral("S")
                                                                                         : ReadSendEcfOnline(ctx);

    // The fill: a document signed before and unchanged since keeps its signed file.
    attempt.reusedSignature = ReuseSignedDocument(ctx, request, number, attempt);
    if (!attempt.reusedSignature)
        attempt.document =
            GeneraFacturaXML_Local(ctx, CreditNoteKey{documentType, number}, request.shown, request.kind);
    TakeFilledValues(request, number, attempt);
    panel.text(QStringLiteral("...Generando Factura XML"));

    // Signed and stored first, with its security code and stamp URL, as an invoice's:
    // then queued, or sent at once, by the invoice's own send.
    v.ecfFilePath = EcfFilePath(l.folder, EcfFileName(v.issuerRnc, v.encf));
    if (!attempt.reusedSignature) {
        ReciboDatosFirma(v.ecfFilePath, l.certificatePath, l.certificatePassword);
        const SignedDocumentStamp stamp = extraerCodigoSeguridad(v.ecfFilePath);
        v.securityCode = stamp.securityCode;
        v.signatureDateText = stamp.signatureDate;
    }
    if (v.securityCode.trimmed().isEmpty()) {
        panel.text(QStringLiteral("!!ERROR!! La Factura no fue Firmada Correctamente, PROCESO CANCELADO"));
        ctx.prompt.warning(QStringLiteral("la factura no fue firmada correctamente, error"));
        return false;
    }
    if (!v.signatureDateText.isEmpty())
        v.signatureDateTime = v.signatureDateText;
    v.stampUrl = StampUrlOf(attempt);

    switch (SendSignedEcf(ctx, sendOnline, v, panel)) {
    case EcfSendEnd::Refused:
        return false;
    case EcfSendEnd::NotReached:
        // Why it was not sent was shown; what becomes of it is said here.
        ctx.prompt.warning(NotSentQueuedText(request.kind, v.encf));
        [[fallthrough]];
    case EcfSendEnd::Queued:
        v.issued = true;
        WriteEcfUrlFile(l.folder, v.stampUrl, v.trackId, v.message);
        return true;
    case EcfSendEnd::Received:
        break;
    }

    sleeper.pause(1000);
    // Received: whatever the status query answers, the document is kept, pending with
    // its track id when no state could be read.
    if (AskReceivedEcfStatus(v, panel)) {
        sleeper.pause(1000);
        panel.text(QStringLiteral("Generando la Consulta Timbre"));
    }

    const EcfLocationSettings now = ReadEcfLocationSettings(ctx);
    if (now.environment == QLatin1String("eCF") && now.uploadXml == QLatin1String("S") && !now.hostingUrl.isEmpty() &&
        !now.hostingCredentials.isEmpty()) {
        // The service's answer is not shown; the credentials never leave the request.
        EnviarXMLHosting(v.ecfFilePath, now.hostingUrl, now.hostingCredentials, v.stateText, v.message,
                         now.environment);
        sleeper.pause(2500);
    }

    v.issued = true;
    WriteEcfUrlFile(l.folder, v.stampUrl, v.trackId, v.message);
    return true;
}

bool generareNCFDV(SessionContext ctx, const ReturnEcfRequest& request, ReturnEcfAttempt& attempt,
                   const EcfStatusPanel& panel, EcfSleeper& sleeper)
{
    if (request.locationIssuesEcf != QLatin1String("S"))
        return false;
    const QString numberText = request.numberText.trimmed();
    if (numberText.isEmpty())
        throw Refusal(QStringLiteral("Debe especificar un numero de Factura. Por favor Verifíque.!"))
            .withFocus(QStringLiteral("editdev_concepto"));
    const qint64 number = WholeNumber(numberText);
    if (ctx.db.inTransaction())
        throw UserError(QStringLiteral("El comprobante electrónico no se envía con una transacción abierta."));

    const Session& s = ctx.session;
    const std::optional<Row> before = openecfEstado(ctx, request.documentType, numberText);
    if (before && before->text("fac_estado").trimmed() == QLatin1String("1") && !s.EcfReplaceMode &&
        !s.EcfResendMode) {
        ctx.prompt.info(CreditDocumentEcfTextsOf(request.kind).alreadySent);
        return false;
    }

    if (!CrearFacturaElectronica(ctx, request, number, attempt, panel, sleeper))
        return false;

    CreditNoteStateColumns columns;
    columns.referenceType = attempt.referenceType;
    columns.referenceNumber = attempt.referenceNumber;
    columns.modifiedNcf = attempt.document.modifiedNcf;
    columns.invoiceDate = attempt.invoiceDate;
    columns.sentDate = ctx.db.serverDateTime().date();
    columns.modificationCode = QString::number(attempt.document.modificationCode);
    columns.documentNet = attempt.document.documentNet;
    columns.receiptText = request.shown.encf;
    {
        Transaction tx(ctx.db);
        Ecf_estado(ctx, attempt.v, QString(), columns);
        tx.commit();
    }
    panel.close();
    return true;
}

}  // namespace quorbit
