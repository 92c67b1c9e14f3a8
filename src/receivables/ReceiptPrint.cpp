/*
 * Takes a receipt from request to paper: checks it, posts it when still pending, outputs it, then
 * records, mails and follows up the result. PrintReceipt drives the run, and its helpers add what
 * they did to one shared ReceiptPrintResult. Posting and recording are two separate transactions
 * with the output between them, so a printer failure leaves the posting standing and the receipt
 * unmarked. The loaded ReceiptPrintData is a snapshot, so it is read again after a posting before
 * anything is rendered. Mail and the sales agreement question come last, when neither transaction
 * is open.
 */
#include "receivables/ReceiptPrint.h"

#include "net/SmtpMail.h"
#include "output/PrintedDocumentNames.h"
#include "output/ReportPainter.h"
#include "output/TextTicket.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "posting/ReceivablePosting.h"
#include "receivables/ReceiptMail.h"
#include "receivables/ReceiptPrintData.h"
#include "receivables/ReceiptPrintLayouts.h"
#include "receivables/ReceiptTextReceipt.h"
#include "receivables/ReceivableLedger.h"
#include "receivables/SalesAgreements.h"
#include "session/AuditLog.h"
#include "session/CodeLookups.h"
#include "session/SettingsFiles.h"
#include "session/TextHelpers.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace quorbit {

namespace {

const QString kNotFound = QStringLiteral("Documento no encontrado. Por favor verifique.");
const QString kOpenTransaction = QStringLiteral(
    "STOP!!! No se puede imprimir el recibo mientras hay una transacción abierta. Termine o cancele primero la "
    "operación en curso.");
const QString kAlreadyPosted =
    QStringLiteral("STOP!!! Esta transacción ya fue aplicada. No se puede aplicar otra vez. Por favor verifique.");
const QString kMailFailed = QStringLiteral("Error al enviar email: ");
const QString kCancelled = QStringLiteral("Proceso cancelado debido al siguiente mensaje: ");
const QString kAgreementQuestion = QStringLiteral(
    "Este cliente ha cumplido con su acuerdo de venta. Desea enviar la solicitud de nota de crédito correspondiente ?");
// Page heights in millimetres; the half page is exactly 279.4 / 2 = 139.7, so two short receipts
// fill one letter sheet.
constexpr double kHalfLetterMm = 139.7;
constexpr double kLetterMm = 279.4;

// Handlers here catch by std::exception reference, so the dynamic cast is what recovers a
// UserError's own text. Any other exception falls back to what(), read as UTF-8.
QString ErrorText(const std::exception& e)
{
    if (const auto* user = dynamic_cast<const UserError*>(&e))
        return user->text();
    return QString::fromUtf8(e.what());
}

// How a printed receipt may print again.
enum class Reprint { FirstPrint, Administrator, Authorised, Refused };

// The order of the tests matters. An unprinted receipt never needs a permission, and an
// administrator is answered before any request is looked up, so an administrator's reprint never
// comes back as Authorised and RecordOutput leaves a waiting request unused.
Reprint DecideReprint(SessionContext ctx, const ReceiptPrintData& data)
{
    if (!data.printed())
        return Reprint::FirstPrint;
    if (ctx.session.UserIsAdministrator)
        return Reprint::Administrator;
    return GetSolicitudPendiente(ctx, data.type(), data.number()) ? Reprint::Authorised : Reprint::Refused;
}

// Copies the receipt's identity out of the loaded header, so the frame needs no query of its own
// for these fields. The customer reads as the code in parentheses followed by the name, for
// example "(C01) " and then customerName().
ReprintRequest RequestFor(const ReceiptPrintData& data)
{
    const Row& h = data.header;
    ReprintRequest r;
    r.documentType = data.type();
    r.documentDescription = h.text(QStringLiteral("tdo_descripcion"));
    r.number = data.number();
    r.dateText = h.date(QStringLiteral("cxc_fecha")).toString(QStringLiteral("dd/MM/yyyy"));
    r.customer = QLatin1Char('(') + h.text(QStringLiteral("clt_codigo")) + QStringLiteral(") ") + data.customerName();
    r.amount = h.money(QStringLiteral("cxc_monto_original"));
    return r;
}

// The label of a receipt that is neither pending nor applied.
QString StateLabel(const ReceiptPrintData& data)
{
    const QString state = data.state();
    // State R, which the detailed path lets through without authorisation, is neither of the two
    // and so gets the label as well.
    return state == QLatin1String("P") || state == QLatin1String("A") ? QString() : QStringLiteral("<<<NULO>>>");
}

// The late fee still pending for the receipt's customer after it (GetMoraPendiente).
Money LateFeeAfterReceipt(SessionContext ctx, const ReceiptPrintData& data)
{
    const QString customer = data.header.text(QStringLiteral("clt_codigo"));
    // The date arrives as dd/MM/yyyy text. Text that does not parse, such as an empty one, becomes
    // an invalid QDate and is handed on as such.
    const QDate lastPayment = QDate::fromString(LastPaymentDate(ctx, customer, 0, QString(), QString(), 0),
                                                QStringLiteral("dd/MM/yyyy"));
    // The receipt's own date goes into the calculation, not the clock's.
    return GetMoraPendiente(LoadReceivableRuleSettings(ctx), LoadReceivableCustomer(ctx, customer),
                            OpenTrsCliente(ctx, customer), lastPayment, data.header.date(QStringLiteral("cxc_fecha")))
        .total;
}

Money CustomerBalance(SessionContext ctx, const ReceiptPrintData& data)
{
    const Session& s = ctx.session;
    return CustomerInvoiceBalance(ctx, s.CurrentCompany, s.CurrentLocation, data.header.text(QStringLiteral("clt_codigo")));
}

// After the output: the printed mark (only when it reached a printer or the port),
// the authorised request used up, and the audit row, in one transaction. A failure
// rolls them back and is shown.
void RecordOutput(SessionContext ctx, const ReceiptPrintData& data, Reprint reprint, const QString& word,
                  ReceiptPrintResult& result)
{
    const Session& s = ctx.session;
    try {
        Transaction tx(ctx.db);
        if (result.reachedPrinter)
            ctx.db.execute(QStringLiteral("UPDATE transacciones_cxc SET cxc_ind_impresa = ? WHERE cia_codigo = ? "
                                          "AND loc_codigo = ? AND tdo_codigo = ? AND cxc_codigo = ?"),
                           {QStringLiteral("S"), s.CurrentCompany, s.CurrentLocation, data.type(), data.number()});
        // This does not depend on reachedPrinter: an authorised reprint that was only shown on
        // screen uses up the request too.
        if (reprint == Reprint::Authorised)
            UpdateAutorizacionReImpresion(ctx, data.type(), data.number());
        // An empty word means no audit row; PrintReceipt leaves it empty for the first print of a
        // summary receipt.
        if (!word.isEmpty())
            LogProcess(ctx, word, data.type(), QString::number(data.number()), QString(), false);
        tx.commit();
        // Set only after the commit, so the result never claims a mark or an audit row that was
        // rolled back. After an exception both keep their defaults.
        result.markedPrinted = result.reachedPrinter;
        result.logged = word;
    } catch (const std::exception& e) {
        ctx.prompt.error(kCancelled + ErrorText(e));
    }
}

// The PDF of the report, sent to the customer who takes notifications.
void MailReceipt(SessionContext ctx, const SmtpAccount& account, const ReceiptPrintHooks& hooks,
                 const ReceiptPrintData& data, const ReportDocument& doc, ReceiptPrintResult& result)
{
    const Row& h = data.header;
    const QString email = h.text(QStringLiteral("clt_email")).trimmed();
    // A customer without the notification flag or without an address is passed over silently;
    // mailed stays false and no PDF is written.
    if (!h.flag(QStringLiteral("clt_recibe_notificacion")) || email.isEmpty())
        return;
    try {
        const QString path = ReceiptPdfPath(ctx.session.SettingsFolder, data.type(), data.number());
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            throw UserError(QStringLiteral("No se puede crear la carpeta %1.").arg(QFileInfo(path).absolutePath()));
        if (hooks.writePdf)
            hooks.writePdf(doc, path);
        else
            WriteReportPdf(doc, path);
        // Stored before the mail is tried, so the caller still learns where the PDF is when the
        // sending fails.
        result.pdfPath = path;
        ReceiptMailFacts facts;
        facts.customerName = data.customerName();
        facts.typeDescription = h.text(QStringLiteral("tdo_descripcion"));
        facts.number = data.number();
        facts.date = h.date(QStringLiteral("cxc_fecha"));
        facts.currency = h.text(QStringLiteral("mon_codigo")).trimmed();
        Money applied;
        // The applied amount counts the late fee with the principal: lines of 100 + 5 and 50 + 0
        // give 155. Discounts are not part of it.
        for (const Row& line : data.lines)
            applied += line.money(QStringLiteral("dcc_monto")) + line.money(QStringLiteral("dcc_cargo"));
        // Only a summary receipt can get here without application lines, as the detailed path
        // refuses one; its original amount stands in for the sum.
        facts.applied = data.lines.isEmpty() ? h.money(QStringLiteral("cxc_monto_original")) : applied;
        result.mailed = SendSmtpMail(account, ctx.prompt, email, ReceiptMailSubject(facts),
                                     ReceiptMailBody(facts, LoadReceiptMailSignature(ctx)), path);
    } catch (const std::exception& e) {
        // The receipt is already output and recorded at this point, so a mail failure is shown but
        // does not change how the print ended.
        ctx.prompt.error(kMailFailed + ErrorText(e));
    }
}

// A met sales agreement on the document the receipt paid (its last application
// line) is offered for closing with a credit note; the location's administrators
// are told.
void FollowSalesAgreement(SessionContext ctx, const SmtpAccount& account, const ReceiptPrintData& data,
                          ReceiptPrintResult& result)
{
    if (data.lines.isEmpty())
        return;
    Session& s = ctx.session;
    // "Last" follows the sort order of LoadReceiptPrintData (reference type, reference number,
    // item), not the order of entry. A receipt that paid several documents is therefore followed
    // up for the highest-sorting one only.
    const Row& line = data.lines.last();
    const QString invoiceType = line.text(QStringLiteral("tdo_codigo_referencia"));
    const qint64 invoiceNumber = line.integer(QStringLiteral("cxc_codigo_referencia"));
    try {
        // Both conditions must hold: the agreement is met and the document still has something
        // open for a credit note to close. A balance of zero or below ends here without a
        // question.
        if (!SalesAgreementMet(ctx, s.CurrentCompany, s.CurrentLocation, invoiceType, invoiceNumber) ||
            DocumentOpenBalance(ctx, s.CurrentCompany, s.CurrentLocation, invoiceType, invoiceNumber) <= Money())
            return;
        // The user may take any time to answer, so no transaction may be open here; the posting
        // and the recording have both ended by now.
        if (!ctx.prompt.confirm(kAgreementQuestion))
            return;
        result.agreementNote = CreateSalesAgreementNote(ctx, s.CurrentCompany, s.CurrentLocation, invoiceType, invoiceNumber);
    } catch (const std::exception& e) {
        ctx.prompt.error(kCancelled + ErrorText(e));
        // Without a note there is nothing to announce, so the notice below is skipped and
        // agreementNote stays 0.
        return;
    }
    SalesAgreementNoticeFacts facts;
    facts.userCode = s.CurrentUser;
    facts.userName = FindUser(ctx, s.CurrentUser).text;
    facts.locationCode = s.CurrentLocation;
    facts.locationDescription = s.LocationDescription;
    facts.invoiceType = invoiceType;
    facts.invoiceNumber = invoiceNumber;
    facts.receiptDate = data.header.date(QStringLiteral("cxc_fecha"));
    facts.customerCode = data.header.text(QStringLiteral("clt_codigo"));
    facts.customerName = data.customerName();
    const QString text = SalesAgreementNoticeText(facts);
    // The posting reports over-applied instalments through this same session field.
    // PostReceiptForPrint has already read it by now, so overwriting it loses nothing for this
    // print.
    s.SystemMessageText = text;
    // The empty last argument stands where MailReceipt passes its PDF path: the notice carries no
    // attachment.
    SendSmtpMail(account, ctx.prompt, GetLocationAdminEmails(ctx.db, s.CurrentCompany, s.CurrentLocation),
                 kSalesAgreementSubject, text, QString());
}

// Posts the pending receipt; false (after showing why) when it was not posted.
bool PostForPrint(SessionContext ctx, const ReceiptPrintData& data, const QString& failurePrefix,
                  ReceiptPrintResult& result)
{
    try {
        const QString overApplied = PostReceiptForPrint(ctx, data.type(), data.number());
        // Over-application comes back as text and is shown as a warning without the prefix; every
        // other failure arrives as an exception and is shown as an error behind the caller's
        // prefix. Both end as NotPosted with nothing kept in the database.
        if (!overApplied.isEmpty()) {
            ctx.prompt.warning(overApplied);
            result.end = ReceiptPrintEnd::NotPosted;
            return false;
        }
    } catch (const std::exception& e) {
        ctx.prompt.error(failurePrefix + ErrorText(e));
        result.end = ReceiptPrintEnd::NotPosted;
        return false;
    }
    // Reached only after PostReceiptForPrint has committed, so posted can be relied on even when
    // the output fails later.
    result.posted = true;
    return true;
}

}  // namespace

QString PostReceiptForPrint(SessionContext ctx, const QString& documentType, qint64 number)
{
    Database& db = ctx.db;
    Session& s = ctx.session;
    // Checked before the Transaction below is opened: the commit at the end must cover this
    // posting alone and not a caller's unfinished work.
    if (db.inTransaction())
        throw Refusal(kOpenTransaction);
    Transaction tx(db);
    // Touching the row while it is still pending locks it until the commit: a second
    // print of the same receipt waits here, then finds it applied.
    const int pending = db.execute(
        QStringLiteral("UPDATE transacciones_cxc SET cxc_estado = ? WHERE cia_codigo = ? AND loc_codigo = ? "
                       "AND tdo_codigo = ? AND cxc_codigo = ? AND cxc_estado = ?"),
        {QStringLiteral("P"), s.CurrentCompany, s.CurrentLocation, documentType, number, QStringLiteral("P")});
    // The update writes P over P, so it changes no value; its row count is the answer. Zero means
    // the receipt has left the pending state or the key matches no row. Throwing here leaves the
    // transaction uncommitted.
    if (pending == 0)
        throw Refusal(kAlreadyPosted);
    PostReceivableTransaction(ctx, documentType, number);
    // The posting does not return its over-application message but leaves it in the session, so it
    // is read straight after the call and before deciding between rollback and commit.
    const QString overApplied = s.SystemMessageText;
    if (!overApplied.isEmpty()) {
        tx.rollback();
        return overApplied;
    }
    tx.commit();
    // Empty text is the success signal that PostForPrint tests for.
    return QString();
}

// The two branches run similar steps in a different order. The detailed one posts first and then
// decides on the reprint; the summary one decides first, so a summary receipt whose reprint is
// refused is not posted. Both meet again at RecordOutput.
ReceiptPrintResult PrintReceipt(SessionContext ctx, const QString& documentType, const QString& numberText,
                                const ReceiptPrintOptions& options, const SmtpAccount& account,
                                const ReceiptPrintHooks& hooks)
{
    ReceiptPrintResult result;
    Session& s = ctx.session;
    // Returns a copy of the result as filled so far, so flags set earlier, such as summary or
    // posted, survive the refusal.
    const auto refuse = [&](const QString& text) {
        ctx.prompt.warning(text);
        result.end = ReceiptPrintEnd::Refused;
        return result;
    };

    // Work left in an open transaction is not the print's to commit; the refusal is
    // shown by the caller once that transaction has ended.
    if (ctx.db.inTransaction())
        throw Refusal(kOpenTransaction);
    const QString type = documentType.trimmed();
    if (type.isEmpty())
        return refuse(QStringLiteral("Debe especificar un tipo de documento."));
    if (numberText.trimmed().isEmpty())
        return refuse(QStringLiteral("Debe especificar un número de documento."));
    bool numeric = false;
    // The whole text must be a number: "12a" and a value too large for 64 bits both fail and give
    // the same message as a receipt that does not exist.
    const qint64 number = numberText.trimmed().toLongLong(&numeric);
    if (!numeric)
        return refuse(kNotFound);

    // Loaded before any posting because the class, state, print format and authorisation flags
    // decide whether and how to go on.
    std::optional<ReceiptPrintData> data = LoadReceiptPrintData(ctx, type, number);
    if (!data)
        return refuse(kNotFound);
    if (options.viewOnly && data->state() == QLatin1String("P"))
        return refuse(QStringLiteral("STOP!!! Este documento está pendiente y se muestra solo para consulta: "
                                     "imprimirlo lo aplicaría."));
    // Kept as a copy of its own, since data is replaced after a posting while the class is still
    // needed for the mail and the agreement at the end.
    const QString documentClass = data->documentClass();
    result.summary = documentClass == QLatin1String("FT") || documentClass == QLatin1String("RE") ||
                     documentClass == QLatin1String("OI");
    // The detailed report prints the application lines: a receipt without any is not found.
    if (!result.summary && data->lines.isEmpty())
        return refuse(kNotFound);

    ReceiptReportValues values;
    values.userName = FindUser(ctx, s.CurrentUser).text;
    const std::optional<Row> location = FindCompanyLocation(ctx, s.CurrentLocation);
    // A location that is not found counts as not having the flag.
    values.underlineType = location && location->flag(QStringLiteral("loc_indicador"));
    values.printedAt = options.printedAt.isValid() ? options.printedAt : QDateTime::currentDateTime();
    values.showInvoiceBalance = options.printInvoiceBalance;
    values.showTotalBalance = options.printTotalBalance;
    values.showLateFee = options.presentLateFee;

    // From the output on the receipt is recorded (posted now or before): a printer or
    // port that fails says so, not that the process was cancelled.
    const auto outputFailed = [&](const std::exception& e) {
        // Both callers return straight after this, so the printed mark, the audit row, the mail
        // and the use of an authorised request are all skipped. The receipt can then be printed
        // again as if this output had not been tried.
        ctx.prompt.error(RecordedButNotPrintedMessage(ReceiptKind(), type, number, ErrorText(e)));
        result.end = ReceiptPrintEnd::OutputFailed;
        return result;
    };

    ReceiptPrintLayouts layouts;
    // Declared outside the branches because MailReceipt later turns this same document into the
    // PDF.
    ReportDocument doc;
    Reprint reprint = Reprint::FirstPrint;
    QString word;

    if (!result.summary) {
        const Row& h = data->header;
        // State R is exempt from the authorisation. The check stands before the posting, so an
        // unauthorised receipt is refused with nothing changed.
        if (!h.flag(QStringLiteral("cxc_autorizada")) && data->state() != QLatin1String("R"))
            return refuse(QStringLiteral("STOP!!! Esta transacción debe ser autorizada para poder ser impresa."));
        const QString format = h.text(QStringLiteral("tdo_formato_impresion")).trimmed();
        // Either the document type's preview flag or the user's option is enough to keep the
        // report off the printer.
        const bool toPrinter = !h.flag(QStringLiteral("tdo_vista_previa")) && !options.preview;
        // Paper needs a printer: without one nothing is posted, and the user learns
        // how to see the receipt instead. The text receipt goes to the ticket port.
        if (toPrinter && format != QLatin1String("P") && hooks.printerAvailable && !hooks.printerAvailable())
            return refuse(NoPrinterMessage(ReceiptKind(), QStringLiteral("Vista previa")));
        // Format M and every preview get 139.7 mm; all other formats, the text format P among
        // them, get 279.4 mm.
        values.pageHeightMm = format == QLatin1String("M") || options.preview ? kHalfLetterMm : kLetterMm;
        if (data->state() == QLatin1String("P")) {
            if (!PostForPrint(ctx, *data, QStringLiteral("Nose puede imprimir debido al siguiente mensaje: "), result))
                return result;
            // The posting changes the state and the balances, so the earlier snapshot would print
            // the figures from before the payment.
            data = LoadReceiptPrintData(ctx, type, number);
            if (!data)
                return refuse(kNotFound);
        }
        values.stateLabel = StateLabel(*data);

        reprint = DecideReprint(ctx, *data);
        if (reprint == Reprint::Refused) {
            if (hooks.showReprintFrame)
                hooks.showReprintFrame(RequestFor(*data));
            result.end = ReceiptPrintEnd::ReprintRequested;
            return result;
        }
        // Unlike the summary path, the first detailed print is audited too.
        word = reprint == Reprint::FirstPrint ? QStringLiteral("impresion") : QStringLiteral("reimpresion");

        // Kept apart from values.pendingLateFee because the text receipt gets the fee whether or
        // not it is presented. With a balance of 1000 and a fee of 50, the report shows 50 and
        // 1050 when presentLateFee is set and 0 and 1000 when it is not; the text receipt is
        // handed 50 in both cases.
        Money pendingFee;
        if (options.printTotalBalance) {
            pendingFee = LateFeeAfterReceipt(ctx, *data);
            values.pendingLateFee = options.presentLateFee ? pendingFee : Money();
            values.pendingBalance = CustomerBalance(ctx, *data) + values.pendingLateFee;
        }
        values.paidToInvoice = getMontoPagado(ctx, type, number);
        // Rendered even when the text receipt goes out instead, as the e-mailed PDF is made from
        // this document.
        doc = layouts.renderDetailed(*data, values);
        doc.name = PrintedDocumentTitle(ReceiptKind(), type, number);

        // In preview a type with format P is shown as the report, so nothing is sent to the port.
        if (format == QLatin1String("P") && !options.preview) {
            result.textReceipt = true;
            try {
                ReceiptTextValues text;
                text.userName = values.userName;
                text.printedAt = values.printedAt.time();
                text.showTotalBalance = options.printTotalBalance;
                text.pendingLateFee = pendingFee;
                // Passed without the fee, which travels in its own field, unlike
                // values.pendingBalance where the two may already be added.
                text.customerBalance = options.printTotalBalance ? CustomerBalance(ctx, *data) : Money();
                const QByteArray bytes = ReceiptTextBytes(ReceiptTextLines(ctx, *data, text));
                const QString folder = options.portsFolder.isEmpty() ? FixedFolder() : options.portsFolder;
                WriteTicketDevice(ReadPointOfSalePorts(folder).ticketPort, bytes);
            } catch (const std::exception& e) {
                return outputFailed(e);
            }
            result.reachedPrinter = true;
        } else {
            try {
                // With no hook set the report counts as not having reached a printer: the run
                // still ends as Printed, but the receipt is not marked.
                result.reachedPrinter = hooks.outputReport ? hooks.outputReport(doc, toPrinter) : false;
            } catch (const std::exception& e) {
                return outputFailed(e);
            }
        }
    } else {
        // Decided on the data as first loaded, before any posting, so a refused reprint leaves a
        // pending receipt pending.
        reprint = DecideReprint(ctx, *data);
        if (reprint == Reprint::Refused) {
            if (hooks.showReprintFrame)
                hooks.showReprintFrame(RequestFor(*data));
            result.end = ReceiptPrintEnd::ReprintRequested;
            return result;
        }
        if (reprint != Reprint::FirstPrint)
            word = QStringLiteral("reimpresion");
        if (data->state() == QLatin1String("P")) {
            // Tested only while the receipt is pending, because printing it would post it; one
            // that is already posted prints without this check.
            if (data->header.flag(QStringLiteral("tdo_autorizar_imprimir")))
                return refuse(QStringLiteral("STOP!!! Este documento debe ser autorizado antes de poder imprimirlo!!!"));
            if (!PostForPrint(ctx, *data, QStringLiteral("Nose puede Autorizar debido al siguiente mensaje: "), result))
                return result;
            data = LoadReceiptPrintData(ctx, type, number);
            if (!data)
                return refuse(kNotFound);
        }
        values.stateLabel = StateLabel(*data);
        values.amountInWords = AmountInWords(true, data->header.money(QStringLiteral("cxc_monto_original")));
        doc = layouts.renderSummary(*data, values);
        doc.name = PrintedDocumentTitle(ReceiptKind(), type, number);
        try {
            // Always offered as a preview, yet the hook may still return true, since printing from
            // the preview counts as reaching a printer.
            result.reachedPrinter = hooks.outputReport ? hooks.outputReport(doc, false) : false;
        } catch (const std::exception& e) {
            return outputFailed(e);
        }
    }

    // Comes before the mail and the agreement, so a failure in those cannot lose the printed mark.
    // If the recording itself fails, the run still ends as Printed and markedPrinted stays false.
    RecordOutput(ctx, *data, reprint, word, result);
    result.end = ReceiptPrintEnd::Printed;

    // On the summary path only class FT with a credit type (C) is mailed, so RE and OI never are;
    // on the detailed path only RI is.
    const bool mailable = result.summary ? documentClass == QLatin1String("FT") &&
                                               data->header.text(QStringLiteral("tdo_debito_credito")).trimmed() ==
                                                   QLatin1String("C")
                                         : documentClass == QLatin1String("RI");
    if (mailable)
        MailReceipt(ctx, account, hooks, *data, doc, result);
    if (documentClass == QLatin1String("RI") && options.agreementFollowUp)
        FollowSalesAgreement(ctx, account, *data, result);
    // Reached only after an output: a refusal, a failed posting, a reprint request or a failed
    // output returns earlier and leaves the window filled.
    if (hooks.clearWindow)
        hooks.clearWindow();
    return result;
}

}  // namespace quorbit
