#include "ecf/EcfIssue.h"

#include "ecf/EcfFiles.h"
#include "ecf/EcfSchemaCheck.h"
#include "ecf/EcfSignedFiles.h"
#include "ecf/EcfStateRecord.h"
#include "ecf/HttpRequests.h"
#include "ecf/InvoiceEcfFiller.h"
#include "ecf/SigningService.h"
#include "ecf/StampUrl.h"
#include "ecf/TaxAuthorityClient.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "session/AuditLog.h"
#include "session/CodeLookups.h"
#include "session/FiscalNumbering.h"
#include "session/TextHelpers.h"

#include <QFile>

namespace quorbit {

namespace {

const QString kDateFormat = QStringLiteral("dd-MM-yyyy");

QString text(const Row& r, const char* column) { return r.text(column).trimmed(); }

// The buyer's identification, contact, address and e-mail from the customer master
// (an RNC wins over a cédula).
void TakeCustomerBuyer(const Row& c, EcfIssueValues& v)
{
    if (!text(c, "clt_cedula").isEmpty())
        v.buyerTaxId = text(c, "clt_cedula");
    if (!text(c, "clt_rnc").isEmpty())
        v.buyerTaxId = text(c, "clt_rnc");
    v.buyerContact = text(c, "clt_contacto");
    v.buyerAddress = text(c, "clt_direccion");
    v.buyerEmail = c.text("clt_email");
}

QString WalkInBuyerTaxId(SessionContext ctx, const QString& documentType, qint64 number)
{
    return ctx.db
        .scalar(QStringLiteral("SELECT clt_cedula FROM facturas_clientes_contado WHERE cia_codigo = ? "
                               "AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?"),
                {ctx.session.CurrentCompany, ctx.session.CurrentLocation, documentType, number})
        .toString()
        .trimmed();
}

// Loads what the steps of the attempt need of the invoice, its parties and its
// location; the first failing check is shown and ends the attempt (false).
// `customerMessage` tells the filler whether it may still say that the customer is
// missing: the point of sale's buyer lookup has said so already.
bool LoadIssueValues(SessionContext ctx, const QString& documentType, qint64 number, EcfIssueValues& v,
                     EcfIssuingScreen screen, MissingCustomerMessage& customerMessage)
{
    Database& db = ctx.db;
    const Session& s = ctx.session;
    const std::optional<Row> found = db.row(
        QStringLiteral("SELECT f.*, c.cia_descripcion, c.cia_email, c.mon_codigo AS cia_mon_codigo, l.loc_rnc, l.loc_direccion, l.loc_telefono, "
                       "l.loc_fax, t.tdo_afecta_cxc, p.cpa_dias FROM facturas f "
                       "INNER JOIN companias c ON c.cia_codigo = f.cia_codigo "
                       "INNER JOIN localidades l ON l.cia_codigo = f.cia_codigo AND l.loc_codigo = f.loc_codigo "
                       "LEFT JOIN tipos_documentos t ON t.cia_codigo = f.cia_codigo AND t.tdo_codigo = f.tdo_codigo "
                       "LEFT JOIN condiciones_pago p ON p.cia_codigo = f.cia_codigo AND p.cpa_codigo = f.cpa_codigo "
                       "WHERE f.cia_codigo = ? AND f.loc_codigo = ? AND f.tdo_codigo = ? AND f.fac_codigo = ?"),
        {s.CurrentCompany, s.CurrentLocation, documentType, number});
    if (!found)
        throw UserError(QStringLiteral("Transacción no encontrada. Por favor verifíque.!"));
    const Row& f = *found;

    v.company = s.CurrentCompany;
    v.location = s.CurrentLocation;
    v.documentType = documentType;
    v.number = number;
    v.receiptType = text(f, "ncf_codigo");
    v.ecfTypeMark = v.receiptType.mid(1, 2);
    bool ok = false;
    v.ecfType = v.ecfTypeMark.toInt(&ok);
    if (!ok)
        throw UserError(QStringLiteral("'%1' no es un número entero válido.").arg(v.ecfTypeMark));
    v.encf = f.text("fac_ncf");
    // The receipt type must exist, as when its box is left on the screen.
    const std::optional<Row> receipt =
        db.row(QStringLiteral("SELECT ncf_descripcion FROM comprobantes_fiscales WHERE cia_codigo = ? AND "
                              "ncf_codigo = ?"),
               {s.CurrentCompany, v.receiptType});
    if (!receipt)
        ctx.prompt.refuse(QStringLiteral("Tipo de comprobante fiscal con encontrado."));

    v.issuerName = f.text("cia_descripcion");
    v.issuerRnc = StripDashes(f.text("loc_rnc"));
    v.issuerAddress = f.text("loc_direccion");
    v.issuerPhone = f.text("loc_telefono");
    v.issuerFax = f.text("loc_fax");
    v.issuerEmail = f.text("cia_email");
    v.invoiceTax = f.money("fac_impuesto");
    v.invoiceSubtotal = f.money("fac_subtotal");
    v.invoiceNet = f.money("fac_neto");
    v.invoiceDiscount = f.money("fac_descuento");
    // The company's currency is the session's, or the company's own when the session
    // has none.
    v.currency = text(f, "mon_codigo");
    v.companyCurrency = s.CompanyCurrency.trimmed().isEmpty() ? text(f, "cia_mon_codigo") : s.CompanyCurrency.trimmed();
    v.customerCode = text(f, "clt_codigo");
    v.customerName = f.text("clt_nombres");
    v.sellerCode = text(f, "ven_codigo");
    v.buyerProvince = text(f, "pro_codigo");
    v.buyerSector = text(f, "sec_codigo");
    v.rate = SavedDocumentRate(db, v.currency, v.companyCurrency, f.number("mon_tasa"), f.date("fac_fecha"));
    v.invoiceTotal = EcfTotalInCompanyCurrency(db, v);
    v.transparentItbis =
        db.scalar(QStringLiteral("SELECT par_transparentar_itbis FROM parametros_fac WHERE cia_codigo = ?"),
                  {s.CurrentCompany})
            .toString();

    v.sequenceExpiryDate.clear();
    if (const std::optional<Row> cls = OpenDocumentClass(ctx, QStringLiteral("FT"), v.receiptType)) {
        const QDate expires = cls->date("ncf_fecha_vence");
        if (expires.isValid())
            v.sequenceExpiryDate = expires.toString(kDateFormat);
    }

    // The buyer: the customer of a credit document (an RNC wins over a cédula), the
    // walk-in record of a cash one. The point of sale takes the walk-in record for
    // its default cash customer only, and the customer master for any other.
    v.buyerTaxId.clear();
    v.buyerContact.clear();
    v.buyerAddress.clear();
    v.buyerEmail.clear();
    v.creditDocument = f.flag("tdo_afecta_cxc");
    customerMessage = MissingCustomerMessage::Show;
    if (screen == EcfIssuingScreen::PointOfSale) {
        const QString cashCustomer =
            db.scalar(QStringLiteral("SELECT par_clt_codigo FROM parametros_fac WHERE cia_codigo = ?"),
                      {s.CurrentCompany})
                .toString()
                .trimmed();
        if (v.customerCode == cashCustomer) {
            v.buyerTaxId = WalkInBuyerTaxId(ctx, documentType, number);
        } else {
            const LookupResult customer = FindCustomer(ctx, v.customerCode, true);
            if (customer.found())
                TakeCustomerBuyer(*customer.row, v);
            customerMessage = MissingCustomerMessage::Silent;
        }
    } else if (v.creditDocument) {
        if (const auto c = db.row(QStringLiteral("SELECT clt_cedula, clt_rnc, clt_contacto, clt_direccion, clt_email "
                                                 "FROM clientes WHERE cia_codigo = ? AND clt_codigo = ?"),
                                  {s.CurrentCompany, v.customerCode}))
            TakeCustomerBuyer(*c, v);
    } else {
        v.buyerTaxId = WalkInBuyerTaxId(ctx, documentType, number);
    }
    if (!v.buyerTaxId.isEmpty())
        v.buyerTaxId = StripDashes(v.buyerTaxId);

    const QVariant days = f.value("cpa_dias");
    const int termDays = days.isNull() ? 0 : days.toInt();
    v.paymentKind = termDays <= 0 ? 1 : 2;
    v.documentDate = f.date("fac_fecha");
    v.paymentDueDate = v.documentDate.addDays(termDays).toString(kDateFormat);
    v.signatureTime = ServerTime(ctx);
    v.issueDate = v.documentDate.toString(kDateFormat);
    v.signatureDateText = v.issueDate;
    v.signatureDateTime = v.issueDate + QLatin1Char(' ') + v.signatureTime;

    v.settings = ReadEcfLocationSettings(ctx);
    const EcfLocationSettings& l = v.settings;
    const struct {
        bool failed;
        const char* message;
    } checks[] = {
        {l.environment.isEmpty(), "!!Error!! El Ambiente De Trabajo Para la Factura Electronica no Esta Configurado.."},
        {l.certificatePath.isEmpty(), "!!Error!! La Ruta del Sertificado Para el Alojamiento de la Facturacion "
                                      "Electronica  no Esta Configurada.."},
        {l.folder.isEmpty(), "!!Error!! La Ruta Para el Alojamiento de la Facturacion Electronica  no Esta "
                             "Configurada.."},
        {l.folder250.isEmpty(), "!!Error!! La Ruta Para el Alojamiento de la Facturacion Electronica menor a 250 mil "
                                "no Esta Configurada.."},
        {l.certificatePassword.isEmpty(), "!!Error!! Debe Proveer una Clave de Certificado Valida.."},
        {v.ecfType != 32 && v.sequenceExpiryDate.isEmpty(),
         "!!Error!! Para este tipo de Comprobante Fiscal Electromico Debe tener Fecha de Vencimiento"},
        // A consumer invoice of 250,000 or more is sent in full and names its buyer too.
        {(v.ecfType != 32 || !IsSummarisedConsumerInvoice(v)) && v.buyerTaxId.isEmpty(),
         "!!Error!! Para este tipo de Comprobante Fiscal Electromico Debe tener Cedula o Rnc"},
    };
    for (const auto& check : checks) {
        if (check.failed) {
            ctx.prompt.warning(QString::fromUtf8(check.message));
            return false;
        }
    }
    return true;
}

// The summary's state words as a state code.
QString SummaryStateCode(const QString& words)
{
    if (words == QLatin1String("Aceptado"))
        return QStringLiteral("1");
    if (words == QLatin1String("Rechazado"))
        return QStringLiteral("2");
    if (words == QLatin1String("Aceptado Condicional"))
        return QStringLiteral("4");
    if (words == QLatin1String("En Proceso"))
        return QStringLiteral("3");
    return QStringLiteral("P");
}

StampFields StampOf(const EcfIssueValues& v)
{
    return {v.issuerRnc, v.buyerTaxId, v.encf, v.issueDate, v.totalAmountText, v.signatureDateText, v.securityCode};
}

void ReadSecurityCode(EcfIssueValues& v, const QString& path)
{
    const SignedDocumentStamp stamp = extraerCodigoSeguridad(path);
    v.securityCode = stamp.securityCode;
    v.signatureDateText = stamp.signatureDate;
}

// The same from a document signed in memory.
void ReadSecurityCode(EcfIssueValues& v, const FilledEcfDocument& signedDocument)
{
    const SignedDocumentStamp stamp = SignedDocumentStampOf(signedDocument.document->xmlDocument());
    v.securityCode = stamp.securityCode;
    v.signatureDateText = stamp.signatureDate;
}

// The message of a document that its schema refuses: the e-NCF, then each problem.
QString InvalidDocumentText(const EcfIssueValues& v, bool summary, const QStringList& problems)
{
    QStringList told;
    for (QString problem : problems) {
        if (problem.endsWith(QLatin1Char('.')))
            problem.chop(1);
        if (!problem.isEmpty())
            problem[0] = problem.at(0).toLower();
        told << problem;
    }
    const QString what = summary ? QStringLiteral("El resumen del comprobante electrónico")
                                 : QStringLiteral("El comprobante electrónico");
    return QStringLiteral("%1 %2 no cumple el formato de la DGII y no fue firmado: %3.")
        .arg(what, v.encf.trimmed(), told.join(QStringLiteral("; ")));
}

// Checks the unsigned document against the schema of its type. A document the
// authority would refuse is not signed: no file is written for it, and a file an
// earlier attempt left under its names is removed, so that no later pass takes it for
// issued; the user is told which element is wrong.
bool PassesSchema(SessionContext ctx, const EcfIssueValues& v, const FilledEcfDocument& filled, bool summary,
                  const QStringList& targets)
{
    const QStringList problems = EcfSchemaProblems(filled.document->xmlDocument(), v.ecfType, summary);
    if (problems.isEmpty())
        return true;
    for (const QString& file : targets) {
        if (QFile::exists(file) && !QFile::remove(file))
            qWarning("e-CF: the file %s could not be removed", qUtf8Printable(file));
    }
    ctx.prompt.warning(InvalidDocumentText(v, summary, problems));
    return false;
}

// Signs the filled document in memory with the location's certificate; returns the
// signed file's text, which its caller writes once.
QByteArray SignInMemory(const EcfIssueValues& v, const FilledEcfDocument& filled, const QString& path,
                        const EcfStatusPanel& panel)
{
    panel.text(QStringLiteral("Factura XML Cargada en Memoria"));
    panel.text(QStringLiteral("Proceso de Firma del Documento"));
    const QByteArray signedXml = SignedXml(filled.document->xmlDocument(), filled.xml, path,
                                           v.settings.certificatePath, v.settings.certificatePassword);
    panel.text(QStringLiteral("Factura Firmada Correctamente"));
    return signedXml;
}

// Fills the document, checks it against its schema and signs it in memory (a
// consumer invoice under 250,000: its full e-CF for the summary folder, then its
// summary for the main folder), writes each signed file once, and gives it its
// security code and stamp URL. False, with the message shown, when a document does
// not validate: nothing is written. A failure to sign writes nothing either.
bool FillAndSign(SessionContext ctx, EcfIssueValues& v, const EcfStatusPanel& panel, EcfIssuingScreen screen,
                 MissingCustomerMessage customerMessage)
{
    panel.text(QStringLiteral("...Generando Factura XML"));
    const FilledEcfDocument full = FillInvoiceEcf(ctx, v, customerMessage, screen);
    const QString fileName = EcfFileName(v.issuerRnc, v.encf);
    const QString mainPath = EcfFilePath(v.settings.folder, fileName);
    const QString copyPath = EcfFilePath(v.settings.folder250, fileName);
    const QStringList targets = v.fullEcfMode ? QStringList{mainPath} : QStringList{mainPath, copyPath};
    if (!PassesSchema(ctx, v, full, false, targets))
        return false;

    panel.text(QStringLiteral("Firmando Factura XML"));
    v.ecfFilePath = v.fullEcfMode ? mainPath : copyPath;
    const QByteArray signedFull = SignInMemory(v, full, v.ecfFilePath, panel);
    ReadSecurityCode(v, full);

    QByteArray signedSummary;
    if (!v.fullEcfMode) {
        v.fullEcfCopyPath = v.ecfFilePath;
        v.ecfFilePath = mainPath;
        const FilledEcfDocument summary = FillConsumerSummary(ctx, v);
        if (!PassesSchema(ctx, v, summary, true, targets)) {
            v.securityCode.clear();
            return false;
        }
        signedSummary = SignInMemory(v, summary, v.ecfFilePath, panel);
    }
    if (v.fullEcfMode) {
        WriteSignedXml(v.ecfFilePath, signedFull);
    } else {
        WriteSignedXml(v.fullEcfCopyPath, signedFull);
        WriteSignedXml(v.ecfFilePath, signedSummary);
    }
    panel.text(QStringLiteral("...Factura Generada XML con Exito"));

    if (v.fullEcfMode)
        v.stampUrl = FullStampUrl(v.urls.stampQuery, StampOf(v), true);
    else
        v.stampUrl = SummaryStampUrl(v.urls.summaryStampQuery, StampOf(v));
    panel.text(QStringLiteral("...Codigo de seguridad con Exito"));
    return true;
}

// A document signed by an earlier attempt keeps its signature: its files, security
// code and stamp URL are used again (the customer's printout already carries them),
// so long as the state record holds the code and URL, the signed files are there,
// name the invoice's current e-NCF and carry that code, and the invoice still fills
// the same document (one re-saved with other lines or amounts since is signed anew).
bool ReuseSignedDocument(SessionContext ctx, EcfIssueValues& v, EcfIssuingScreen screen)
{
    const std::optional<Row> record = OpenEcfEstado(ctx, v.documentType, v.number);
    if (!record)
        return false;
    const QString code = record->text("codigo_seguridad").trimmed();
    const QString url = record->text("url_imagen_qr").trimmed();
    if (code.isEmpty() || url.isEmpty())
        return false;

    // The name the fill writes under: the issuer's RNC cut to 11 characters.
    const QString fileName = EcfFileName(v.issuerRnc.trimmed().left(11), v.encf);
    const QString mainPath = EcfFilePath(v.settings.folder, fileName);
    const QString fullPath = v.fullEcfMode ? mainPath : EcfFilePath(v.settings.folder250, fileName);
    const QByteArray signedFull = ReadEcfFileBytes(fullPath);
    const QByteArray signedSummary = v.fullEcfMode ? QByteArray() : ReadEcfFileBytes(mainPath);
    if (!SignedFor(signedFull, v.encf) || (!v.fullEcfMode && !SignedFor(signedSummary, v.encf)))
        return false;
    const SignedDocumentStamp stamp = extraerCodigoSeguridad(fullPath);
    if (stamp.securityCode.trimmed() != code)
        return false;

    // The invoice as it stands, filled again in memory.
    EcfIssueValues fresh = v;
    const FilledEcfDocument full = FillInvoiceEcf(ctx, fresh, MissingCustomerMessage::Silent, screen);
    if (WithoutSignature(full.xml) != WithoutSignature(signedFull))
        return false;
    if (!v.fullEcfMode) {
        fresh.securityCode = code;
        const FilledEcfDocument summary = FillConsumerSummary(ctx, fresh);
        if (WithoutSignature(summary.xml) != WithoutSignature(signedSummary))
            return false;
    }

    v.issuerRnc = fresh.issuerRnc;
    v.buyerTaxId = fresh.buyerTaxId;
    v.totalAmountText = fresh.totalAmountText;
    v.ecfFilePath = mainPath;
    v.fullEcfCopyPath = v.fullEcfMode ? QString() : fullPath;
    v.fullEcfCopyName = v.fullEcfMode ? QString() : fileName;
    v.securityCode = code;
    v.signatureDateText = stamp.signatureDate;
    v.signatureDateTime = stamp.signatureDate;
    v.stampUrl = url;
    return true;
}

// Uploads the signed file to the hosting service when the location asks for it.
void SubirAlHosting(const EcfIssueValues& v, const EcfStatusPanel& panel)
{
    const EcfLocationSettings& l = v.settings;
    if (l.uploadXml.trimmed().toUpper() != QLatin1String("S") || l.hostingUrl.isEmpty() || l.hostingCredentials.isEmpty())
        return;
    const QString file = v.fullEcfMode ? v.ecfFilePath : v.fullEcfCopyPath;
    panel.text(EnviarXMLHosting(file, l.hostingUrl, l.hostingCredentials, v.stateText, v.message, l.environment));
}

}  // namespace

QString ReadSendEcfOnline(SessionContext ctx)
{
    return ctx.db
        .scalar(QStringLiteral("SELECT gs_interfa FROM companias WHERE cia_codigo = ?"), {ctx.session.CurrentCompany})
        .toString()
        .trimmed();
}

EcfLocationSettings ReadEcfLocationSettings(SessionContext ctx)
{
    EcfLocationSettings l;
    const std::optional<Row> r = ctx.db.row(
        QStringLiteral("SELECT par_loc_ecf, ambientetrabajo, rutaynombrecertificado, clavecertificado, "
                       "rutafacturacionecf, rutafacturacionecf_250, subirxml, url_envioxml, credencialeshosting "
                       "FROM localidades WHERE cia_codigo = ? AND loc_codigo = ?"),
        {ctx.session.CurrentCompany, ctx.session.CurrentLocation});
    if (!r)
        return l;
    l.issuesEcf = text(*r, "par_loc_ecf");
    l.environment = text(*r, "ambientetrabajo");
    l.certificatePath = text(*r, "rutaynombrecertificado");
    l.certificatePassword = text(*r, "clavecertificado");
    l.folder = text(*r, "rutafacturacionecf");
    l.folder250 = text(*r, "rutafacturacionecf_250");
    l.uploadXml = text(*r, "subirxml");
    l.hostingUrl = text(*r, "url_envioxml");
    l.hostingCredentials = text(*r, "credencialeshosting");
    return l;
}

void FirmarXml(const EcfIssueValues& v, const QString& path, const EcfStatusPanel& panel)
{
    panel.text(QStringLiteral("Factura XML Cargada en Memoria"));
    panel.text(QStringLiteral("Proceso de Firma del Documento"));
    ReciboDatosFirma(path, v.settings.certificatePath, v.settings.certificatePassword);
    panel.text(QStringLiteral("Factura Firmada Correctamente"));
}

EcfSendEnd SendSignedEcf(SessionContext ctx, const QString& sendOnline, EcfIssueValues& v,
                         const EcfStatusPanel& panel, QStringList* answer)
{
    if (sendOnline.trimmed() != QLatin1String("S")) {
        panel.text(QStringLiteral("La factura fue enviada a Cola de Envio de Factura XML"));
        return EcfSendEnd::Queued;
    }

    v.seedSigned = false;
    obtener_semillaFirmada(v, panel, ctx.prompt);
    if (!v.seedSigned) {
        panel.text(QStringLiteral("Esta Factura no se envio autimaticamente, debe en enviarla manualmente por el otro "
                                  "mendio de envio"));
        return EcfSendEnd::NotReached;
    }

    panel.text(QStringLiteral("Obteniendo y Firmando el Archivo Semilla DGII"));
    const QStringList token = obtener_TokenDigital(v);
    if (token.value(0) != QLatin1String("200")) {
        ctx.prompt.warning(QStringLiteral("Error AL OBTENER EL TOKEN DIGITAL..."));
        return EcfSendEnd::NotReached;
    }

    panel.text(QStringLiteral("Firmando y Enviando la Factura XML a DGII"));
    v.ecfFilePath = EcfFilePath(v.settings.folder, EcfFileName(v.issuerRnc, v.encf));
    const std::optional<QStringList> sent = ENVIAR_FACTURA_XML(v, v.authToken, v.ecfFilePath);
    if (v.lastHttpStatus != QLatin1String("200") || !sent) {
        ctx.prompt.warning(QStringLiteral("Error en la Peticion HTTP al enviar la factura..Se Cancelo el proceso"));
        return EcfSendEnd::Refused;
    }
    v.received = true;
    if (answer)
        *answer = *sent;
    panel.text(QStringLiteral("Documento Enviado Correctamente...."));
    return EcfSendEnd::Received;
}

bool AskReceivedEcfStatus(EcfIssueValues& v, const EcfStatusPanel& panel)
{
    QStringList status;
    try {
        status = ConsultarTrackId(v.authToken, v.trackId, v.urls.status);
    } catch (const HttpConnectionError& e) {
        // The document reached the authority: its record keeps the track id, sent and
        // pending, for the monitor to ask again, and why it is still pending.
        v.message = DgiiConnectionFailureText(e);
        qWarning("e-CF status query failed: %s", qUtf8Printable(e.text()));
        return false;
    } catch (const UserError& e) {
        // As above, for an answer that could not be read.
        qWarning("e-CF status query failed: %s", qUtf8Printable(e.text()));
        return false;
    }
    if (status.value(0) != QLatin1String("200")) {
        v.message = DgiiRefusalText(status.value(0), QStringLiteral("consultar el estado"));
        return false;
    }
    v.stateText = status.value(1);
    v.message = status.value(6);
    v.stateCode = status.value(7);
    panel.text(QStringLiteral("Estado del Comprobante: ") + v.stateText + QStringLiteral(" Mensaje:") + v.message);
    return true;
}

bool CrearFacturaElectronica(SessionContext ctx, const QString& sendOnline, const QString& documentType,
                             qint64 number, EcfIssueValues& v, const EcfStatusPanel& panel,
                             EcfIssuingScreen screen)
{
    // What the authority answered belongs to the attempt that got it.
    v.stateCode.clear();
    v.stateText.clear();
    v.message.clear();
    v.trackId.clear();
    v.authToken.clear();
    v.lastHttpStatus.clear();
    v.seedSigned = false;
    v.received = false;
    v.issued = false;
    v.securityCode.clear();
    v.stampUrl.clear();

    MissingCustomerMessage customerMessage = MissingCustomerMessage::Show;
    if (!LoadIssueValues(ctx, documentType, number, v, screen, customerMessage))
        return false;
    v.urls = ComposeServiceUrls(v.settings.environment);

    panel.text(QStringLiteral("MSG"));
    v.fullEcfCopyName.clear();
    v.fullEcfCopyPath.clear();
    v.fullEcfMode = !IsSummarisedConsumerInvoice(v);

    if (!ReuseSignedDocument(ctx, v, screen) && !FillAndSign(ctx, v, panel, screen, customerMessage))
        return false;
    v.issued = true;

    QStringList sent;
    switch (SendSignedEcf(ctx, sendOnline, v, panel, &sent)) {
    case EcfSendEnd::Queued:
        panel.close();
        return true;
    case EcfSendEnd::NotReached:
        return true;
    case EcfSendEnd::Refused:
        v.issued = false;
        return false;
    case EcfSendEnd::Received:
        break;
    }

    if (v.fullEcfMode) {
        panel.text(QStringLiteral("Consultando Track ID"));
        if (AskReceivedEcfStatus(v, panel)) {
            panel.text(QStringLiteral("Obteniendo codigo de Seguridad"));
            ReadSecurityCode(v, v.ecfFilePath);
        }
    } else {
        panel.text(QStringLiteral("Obteniendo Estado de la Peticion"));
        v.stateText = sent.value(3);
        v.message = sent.value(4);
        panel.text(QStringLiteral("Estado del Comprobante: ") + v.stateText + QStringLiteral(" Mensaje:") + v.message);
        v.stateCode = SummaryStateCode(v.stateText);
    }

    panel.text(QString());
    if (ReadEcfLocationSettings(ctx).environment == QLatin1String("eCF"))
        SubirAlHosting(v, panel);
    panel.close();
    return true;
}

bool GenerareNCF(SessionContext ctx, const QString& locationIssuesEcf, const QString& sendOnline,
                 const QString& documentType, const QString& numberText, EcfIssueValues& v,
                 const EcfStatusPanel& panel, EcfIssueAgain rule, EcfIssuingScreen screen)
{
    if (locationIssuesEcf != QLatin1String("S"))
        return false;
    const bool pointOfSale = screen == EcfIssuingScreen::PointOfSale;
    const QString trimmed = numberText.trimmed();
    if (trimmed.isEmpty()) {
        const QString missing = QStringLiteral("Debe especificar un numero de Factura. Por favor Verifíque.!");
        if (pointOfSale)
            throw Refusal(missing).withFocus(QStringLiteral("editdfa_comentario"));
        throw UserError(missing);
    }
    bool ok = false;
    const qint64 number = trimmed.toLongLong(&ok);
    if (!ok)
        throw UserError(QStringLiteral("'%1' no es un número entero válido.").arg(trimmed));

    const Session& s = ctx.session;
    const std::optional<Row> before = OpenEcfEstado(ctx, documentType, number);
    // The point of sale issues again anything not accepted, and knows no monitor modes.
    const bool untilAccepted = pointOfSale || rule == EcfIssueAgain::UnlessAccepted;
    const bool done = before && (untilAccepted ? before->text("fac_estado").trimmed() == QLatin1String("1")
                                               : before->text("enviar_sn").trimmed().toLower() == QLatin1String("s"));
    const bool modeAllows = !pointOfSale && (s.EcfReplaceMode || s.EcfResendMode);
    if (done && !modeAllows) {
        ctx.prompt.info(QStringLiteral("Esta Factura ya fue enviada a DGII"));
        return false;
    }

    bool issued = false;
    try {
        issued = CrearFacturaElectronica(ctx, sendOnline, documentType, number, v, panel, screen);
    } catch (const HttpConnectionError& e) {
        // A send cut short leaves its reason on the row, for the monitor to show why the
        // document is still pending.
        Transaction tx(ctx.db);
        RecordEcfAttemptMessage(ctx, documentType, number, DgiiConnectionFailureText(e));
        tx.commit();
        throw;
    }
    if (!issued) {
        // A send the tax authority refused leaves why on the row, as above.
        if (!v.message.isEmpty()) {
            Transaction tx(ctx.db);
            RecordEcfAttemptMessage(ctx, documentType, number, v.message);
            tx.commit();
        }
        return false;
    }

    const std::optional<Row> record = OpenEcfEstado(ctx, documentType, number);
    QString voided;
    if (v.stateCode == QLatin1String("2") && record) {
        const QString stored = record->text("ncf_anulados").trimmed();
        voided = stored.isEmpty() ? v.encf.trimmed() : stored + QLatin1Char('/') + v.encf.trimmed();
    }
    const QString warning = SecurityCodeWarning(v.securityCode);
    if (!warning.isEmpty())
        ctx.prompt.warning(warning);
    {
        Transaction tx(ctx.db);
        Ecf_estado(ctx, v, voided);
        tx.commit();
    }
    panel.close();
    return true;
}

}  // namespace quorbit
