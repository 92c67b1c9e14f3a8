/*
 * Composes the Spanish texts that go out with a receipt, the path of its PDF, and the notice of a
 * credit note request under a sales agreement. LoadReceiptMailSignature is the one function that
 * queries the database; its result is passed to ReceiptMailBody, while the others work from their
 * arguments alone. Nothing is sent or written to disk here.
 */
#include "receivables/ReceiptMail.h"

#include "platform/Database.h"
#include "platform/Errors.h"

#include <QDir>

namespace quorbit {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kDate = QStringLiteral("dd/MM/yyyy");

}  // namespace

ReceiptMailSignature LoadReceiptMailSignature(SessionContext ctx)
{
    ReceiptMailSignature out;
    // Without a company row the three texts stay empty, and the body then ends in blank signature
    // lines.
    if (const auto company = ctx.db.row(
            QStringLiteral("SELECT cia_descripcion, cia_email, cia_web FROM companias WHERE cia_codigo = ?"),
            {ctx.session.CurrentCompany})) {
        out.company = company->text(QStringLiteral("cia_descripcion")).trimmed();
        out.email = company->text(QStringLiteral("cia_email")).trimmed();
        out.website = company->text(QStringLiteral("cia_web")).trimmed();
    }
    return out;
}

QString ReceiptMailSubject(const ReceiptMailFacts& facts)
{
    return facts.typeDescription + QStringLiteral(" No. ") + QString::number(facts.number);
}

QString ReceiptMailBody(const ReceiptMailFacts& f, const ReceiptMailSignature& signature)
{
    // The currency code is joined to a dollar sign with no space: code RD and 1500 read
    // RD$1,500.00.
    return QStringLiteral("Estimado(a) ") + f.customerName + QStringLiteral(".") + kCrLf + kCrLf +
           QStringLiteral("Anexo, le enviamos su ") + f.typeDescription + QStringLiteral(" No. ") +
           QString::number(f.number) + QStringLiteral(" de fecha ") + f.date.toString(kDate) +
           QStringLiteral(" por un monto de ") + f.currency + QStringLiteral("$") + f.applied.toText(2) + kCrLf + kCrLf +
           kCrLf + QStringLiteral("Si ha recibido este mensaje por error, por favor, desestime esta información.") +
           kCrLf + kCrLf + kCrLf + QStringLiteral("Equipo de información,") + kCrLf + signature.company + kCrLf +
           signature.email + kCrLf + signature.website + kCrLf;
}

QString ReceiptPdfPath(const QString& settingsFolder, const QString& documentType, qint64 number)
{
    const QString type = documentType.trimmed();
    // The type becomes part of a file name, where a separator would lead into another folder, so
    // both kinds of slash are refused on every platform.
    if (type.isEmpty() || type.contains(QLatin1Char('/')) || type.contains(QLatin1Char('\\')) ||
        type == QLatin1String(".."))
        throw UserError(QStringLiteral("El nombre del archivo PDF del recibo no es válido."));
    // Passing both values to one arg call keeps a %2 inside the type from being taken as a marker.
    // Type FA and number 123 give documentos/FA-123.pdf.
    return QDir(settingsFolder)
        .filePath(QStringLiteral("documentos/%1-%2.pdf").arg(type, QString::number(number)));
}

QString SalesAgreementNoticeText(const SalesAgreementNoticeFacts& f)
{
    // Each empty string becomes a blank line in the join; unlike the mail body, the text has no CR
    // LF at its end.
    const QStringList lines{
        QStringLiteral("El usuario [") + f.userCode + QStringLiteral("] ") + f.userName +
            QStringLiteral(" ha enviado una solicitud de nota de credito."),
        QString(),
        QStringLiteral("Localidad: [") + f.locationCode + QStringLiteral("] ") + f.locationDescription,
        QStringLiteral("Factura Afectada ") + f.invoiceType + QLatin1Char('-') + QString::number(f.invoiceNumber),
        QStringLiteral("Fecha de la solicitud: ") + f.receiptDate.toString(kDate),
        QStringLiteral("Cliente: [") + f.customerCode + QStringLiteral("] ") + f.customerName,
        QString(),
        QStringLiteral("Causa o motivo: CUMPLIMIENTO DE ACUERDO DE VENTA"),
    };
    return lines.join(kCrLf);
}

}  // namespace quorbit
