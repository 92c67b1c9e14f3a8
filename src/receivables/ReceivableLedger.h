#pragma once

#include "receivables/ReceivableRules.h"
#include "session/SessionContext.h"

#include <QList>
#include <QString>

namespace quorbit {

// The rules' settings of the current company, location and user: the division's late
// fee (LoadDivisionLateFee, which also sets the session's values), the receivable
// parameters and the user's discount percents. A missing row leaves its values off.
ReceivableRuleSettings LoadReceivableRuleSettings(SessionContext ctx);

// The customer a receipt is taken for, with the related-group flag of the customer's
// group (clientes_grupos.cgr_indicador_relacionado 'S'); an unknown customer is not
// related.
ReceivableCustomer LoadReceivableCustomer(SessionContext ctx, const QString& customer);

// The customer's open instalments at the current company and location: posted ('A')
// rows with a balance above zero whose document type is an invoice on the given side
// (tdo_debito_credito: 'D', the debit side, unless a note refunding a down payment
// asks for 'C'); with an invoice type and number only that invoice. In the order of
// type, number and item.
QList<OpenInstalment> OpenTrsCliente(SessionContext ctx, const QString& customer, const QString& invoiceType = {},
                                     qint64 invoiceNumber = 0, const QString& side = QStringLiteral("D"));

// The rows of one document of the customer at the current company and location that
// still owe more than the settled limit, "INI" left out: what the instalment order
// checks against.
QList<OpenInstalment> UnsettledDocumentInstalments(SessionContext ctx, const QString& customer,
                                                   const QString& documentType, qint64 number);

// What has been paid on the invoices a receipt's lines reference: over the posted
// lines of income receipts at the current company and location that reference the
// same invoices (down-payment instalments left out), capital plus capital discount,
// plus the largest advance plus down payment of those invoices; 0 when nothing.
Money getMontoPagado(SessionContext ctx, const QString& receiptType, qint64 receiptNumber);

}  // namespace quorbit
