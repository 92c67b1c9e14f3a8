#pragma once

#include "platform/Money.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QString>

namespace quorbit {

// The texts of the receipt's e-mail to the customer and of the sales-agreement
// notice to the location's administrators. Lines end with CR LF.

// Who signs the receipt's e-mail: the current company's name, e-mail address and web
// site (cia_descripcion, cia_email, cia_web); empty when the company is missing.
struct ReceiptMailSignature {
    QString company;
    QString email;
    QString website;
};
ReceiptMailSignature LoadReceiptMailSignature(SessionContext ctx);

// What the e-mail says of the receipt.
struct ReceiptMailFacts {
    QString customerName;
    QString typeDescription;  // the document type's description
    qint64 number = 0;
    QDate date;               // the receipt's date, written dd/mm/yyyy
    QString currency;         // the receipt's currency code
    Money applied;            // the amount applied
};

// "<type description> No. <number>".
QString ReceiptMailSubject(const ReceiptMailFacts& facts);
QString ReceiptMailBody(const ReceiptMailFacts& facts, const ReceiptMailSignature& signature);

// The PDF sent with the e-mail: "documentos/<type>-<number>.pdf" in the settings
// folder. UserError when the type's code would name a file outside that folder.
QString ReceiptPdfPath(const QString& settingsFolder, const QString& documentType, qint64 number);

// The sales-agreement notice's subject.
inline const QString kSalesAgreementSubject = QStringLiteral("CUMPLIMIENTO DE ACUERDO DE VENTA");

// What the notice says: who asked for the credit note, where, for which invoice, the
// date of the receipt and the customer.
struct SalesAgreementNoticeFacts {
    QString userCode;
    QString userName;
    QString locationCode;
    QString locationDescription;
    QString invoiceType;
    qint64 invoiceNumber = 0;
    QDate receiptDate;
    QString customerCode;
    QString customerName;  // names, a space and surnames
};
QString SalesAgreementNoticeText(const SalesAgreementNoticeFacts& facts);

}  // namespace quorbit
