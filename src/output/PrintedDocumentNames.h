#pragma once

#include <QString>

namespace quorbit {

// How a printed document is named to the user: the title of its preview window, the
// name of its print job and of a PDF saved from the preview ("Factura FC-1",
// "Recibo RI-1", "Pagaré FF-2"), and the two messages of a print flow that name it.
// A document is never shown under the name of the layout that draws it.
struct PrintedDocumentKind {
    QString noun;           // lower case, singular: "factura", "recibo"
    bool feminine = false;  // the article and participle that go with it
};

inline PrintedDocumentKind InvoiceKind() { return {QStringLiteral("factura"), true}; }
inline PrintedDocumentKind ReceiptKind() { return {QStringLiteral("recibo"), false}; }
inline PrintedDocumentKind PromissoryNoteKind() { return {QStringLiteral("pagaré"), false}; }
inline PrintedDocumentKind DeliveryNoteKind() { return {QStringLiteral("conduce"), false}; }
inline PrintedDocumentKind SalesReturnPrintedKind() { return {QStringLiteral("devolución"), true}; }
inline PrintedDocumentKind PreInvoicePrintedKind() { return {QStringLiteral("prefactura"), true}; }
inline PrintedDocumentKind CreditNotePrintedKind() { return {QStringLiteral("nota de crédito"), true}; }

// "Factura FC-1".
QString PrintedDocumentTitle(const PrintedDocumentKind& kind, const QString& documentType, qint64 number);

// Output is to go to paper and no printer can take it: shown before anything is
// posted, it names the box (`previewBox`, "V.P.", "Vista previa") that shows the
// document on screen instead.
QString NoPrinterMessage(const PrintedDocumentKind& kind, const QString& previewBox);

// The document was recorded (posted, its e-CF issued) and then its output failed:
// "La factura FC-1 fue registrada, pero no se pudo imprimir: <why>".
QString RecordedButNotPrintedMessage(const PrintedDocumentKind& kind, const QString& documentType, qint64 number,
                                     const QString& why);

}  // namespace quorbit
