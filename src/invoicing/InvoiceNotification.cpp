/*
 * Mails a customer the PDF of an invoice, with a link for uploading the proof of payment.
 * SendNotificacion first decides from the customer's row and the screen whether a mail is wanted,
 * then reads the stored invoice, builds the PDF path from its type, has the caller's export write
 * the file, and attaches it to the text that Body composes. The export has to finish before the
 * send, because the mail takes the file by its path. From the invoice query onwards, failures
 * become a prompt and a false result.
 */
#include "invoicing/InvoiceNotification.h"

#include "net/SmtpMail.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "session/CodeLookups.h"
#include "session/Session.h"

#include <QDir>

namespace quorbit {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kSendFailed = QStringLiteral("Error al enviar email: ");

QString Body(const InvoiceNotificationScreen& screen, const InvoiceMailText& text, const Money& net,
             const QString& token)
{
    QString address = text.uploadAddress.trimmed();
    // Trimming comes first, since a trailing blank would hide the slash from this loop.
    // "host/app//" becomes "host/app", so the link below gets exactly one slash before
    // "subircomprobante". An empty address ends the loop at once.
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    const QString number = QString::number(screen.number);
    return QStringLiteral("Estimado(a) ") + screen.customerName + QStringLiteral(".") + kCrLf + kCrLf
           + QStringLiteral("Anexo, le enviamos su ") + screen.documentDescription + QStringLiteral(" No. ") + number
           + QStringLiteral(" de fecha ") + screen.dateText + QStringLiteral(" por un monto de ") + screen.currency
           + QStringLiteral("$") + net.toText(2) + kCrLf + kCrLf
           + QStringLiteral("Por favor, copie o haga clic en el siguiente enlace para subir su comprobante de pago:")
           + kCrLf + kCrLf + address + QStringLiteral("/subircomprobante?token=") + token + kCrLf + kCrLf
           + QStringLiteral("Equipo de información") + kCrLf + text.organisation + kCrLf + text.email + kCrLf
           + text.website + kCrLf + kCrLf + QStringLiteral("---") + kCrLf
           + QStringLiteral("Este mensaje puede contener información destinada exclusivamente al destinatario.")
           + kCrLf + QStringLiteral("Si lo ha recibido por error, le solicitamos que lo ignore y lo elimine.") + kCrLf
           + kCrLf;
}

// A code that names a file without leaving its folder.
bool StaysInItsFolder(const QString& code)
{
    // An empty code would leave a gap in the file name, and either kind of slash would turn part
    // of it into a folder.
    return !code.isEmpty() && !code.contains(QLatin1Char('/')) && !code.contains(QLatin1Char('\\'))
           && code != QLatin1String("..");
}

}  // namespace

bool SendNotificacion(SessionContext ctx, const SmtpAccount& account, const InvoiceMailText& text,
                      const InvoiceNotificationScreen& screen, const InvoicePdfExport& exportPdf)
{
    const Session& s = ctx.session;
    const LookupResult customer = FindCustomer(ctx, screen.customerCode, true);
    if (!customer.found())
        return false;
    const QString email = customer.row->text(QStringLiteral("clt_email"));
    // These refusals are silent: no mail was wanted, so nothing is prompted. They stand before the
    // try, so an exception from the customer lookup reaches the caller instead of being shown
    // here.
    if (!customer.row->flag(QStringLiteral("clt_recibe_notificacion")) || email.trimmed().isEmpty()
        || !screen.sendByEmail)
        return false;

    try {
        // The amount and the token come from the stored invoice, while the names, date and
        // currency in the text come from the screen.
        const std::optional<Row> invoice = ctx.db.row(
            QStringLiteral("SELECT tdo_codigo, fac_neto, token FROM facturas WHERE cia_codigo = ? AND loc_codigo = ? "
                           "AND tdo_codigo = ? AND fac_codigo = ?"),
            {s.CurrentCompany, s.CurrentLocation, screen.documentType.trimmed(), screen.number});
        if (!invoice)
            throw UserError(QStringLiteral("Transacción no encontrada.!"));
        const QString type = invoice->text(QStringLiteral("tdo_codigo")).trimmed();
        const QString location = s.CurrentLocation.trimmed();
        if (!StaysInItsFolder(type) || !StaysInItsFolder(location))
            throw UserError(QStringLiteral("El nombre del archivo PDF de la factura no es válido."));
        // Type "FT", location "01" and number 125 give "documentos/FT-01-125.pdf". The three
        // values go in through one arg call, so a "%2" inside a code is not replaced in turn.
        const QString pdfPath = QDir(s.SettingsFolder)
                                    .filePath(QStringLiteral("documentos/%1-%2-%3.pdf")
                                                  .arg(type, location, QString::number(screen.number)));
        // Calling an empty std::function would throw std::bad_function_call; this check gives the
        // user a readable reason instead.
        if (!exportPdf)
            throw UserError(QStringLiteral("El formato de impresión \"ppReport1\" no está disponible."));
        exportPdf(pdfPath);
        const QString subject = screen.documentDescription + QStringLiteral(" No. ") + QString::number(screen.number);
        const QString body =
            Body(screen, text, invoice->money(QStringLiteral("fac_neto")), invoice->text(QStringLiteral("token")));
        return SendSmtpMail(account, ctx.prompt, email, subject, body, pdfPath);
    } catch (const UserError& e) {
        ctx.prompt.error(kSendFailed + e.text());
    } catch (const std::exception& e) {
        ctx.prompt.error(kSendFailed + QString::fromUtf8(e.what()));
    }
    return false;
}

}  // namespace quorbit
