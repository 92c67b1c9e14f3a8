#pragma once

#include "platform/Money.h"
#include "session/SessionContext.h"

#include <QHash>
#include <QString>
#include <functional>

namespace quorbit {

// Posts a saved, pending ('P') sales return or credit note (devoluciones_ventas) of
// the current company and location:
//  - the return, its lines and its accounting lines become applied ('A');
//  - when the invoice it refers to books receivables or promissory notes, what the
//    return gives back beside its refund receipt (SplitReturnNet) is applied to that
//    invoice's installments from the last one back (the down payment excepted), each
//    no more than it holds now (its stored balance with what `pending` gives for its
//    code: what the other pending documents do to it), each application recorded in
//    transacciones_cxc_detalle under the return, and the return gets its own
//    receivable row for the total applied, in the return's currency and rate (its
//    invoice's), while the customer's clt_balance falls by its worth in pesos;
//  - when the return's type moves stock, an inventory transaction under the
//    return's type and number brings the goods back (stock-controlled and
//    assembled articles), the quantity converted to the article's own unit and
//    the cost (kept in the invoice's currency) to the company's;
//  - the invoice's lines record the quantities returned (and, past what was
//    delivered, count them delivered and no longer pending).
//
// The installments are looked for where the invoice booked them: under the
// location's external company and location codes when the billing parameters ask
// for them, at home for a credit-fiscal invoice.
//
// Runs inside the caller's open transaction and neither begins nor commits one;
// without an open transaction it refuses before reading anything. Shows nothing:
// "Devolución no encontrada para ser actualizada. Por favor verifique." (also for
// a return posted already) is thrown as UserError, the refusals of the unit
// conversion and of UpdateWarehouseStock as Refusal; the caller's rollback undoes
// what was written.
using PendingOnInvoice = std::function<QHash<QString, Money>(const QString& invoiceType, qint64 invoiceNumber)>;
void PostSalesReturn(SessionContext ctx, const QString& documentType, qint64 number,
                     const PendingOnInvoice& pending = {});

}  // namespace quorbit
