#pragma once

#include "platform/Money.h"
#include "session/SessionContext.h"

#include <QString>

namespace quorbit {

// An open instalment, for these routines: a posted ('A') row of the document whose
// instalment is not the down payment ("INI"; no code counts as not "INI") and whose
// balance is above 0.01.

// Whether the invoice's sales agreement is met: the capital and discounts of the
// posted income receipts' lines that reference it reach the agreed amount (the
// invoice's net when none was agreed), and the agreement's due date plus the
// receivable parameters' grace days is not before the server's date. False without
// such a line, without the invoice or without receivable parameters.
bool SalesAgreementMet(SessionContext ctx, const QString& company, const QString& location,
                       const QString& invoiceType, qint64 invoiceNumber);

// The sum of what the document's open instalments hold now (their balances with what
// the other pending documents do to them, each never below 0); 0 when none is open.
Money DocumentOpenBalance(SessionContext ctx, const QString& company, const QString& location,
                          const QString& documentType, qint64 number);

// Writes the pending credit note "Por acuerdo de venta" that cancels the document's
// open instalments, under the customer's lock, each by what it holds now (as
// DocumentOpenBalance reads it; one that holds nothing is left out): its receivable
// row, one application line per such instalment,
// the two accounting lines (sales discount against the customer type's account) and
// the audit row. The number is taken from the counter of the receivable parameters'
// note type at the location (a counter of the current company, as every document
// counter). Joins the caller's transaction or begins one of its own,
// and commits only its own; any failure leaves nothing of the note (and gives the
// number back). Nothing is written, and 0 returned, when no instalment holds anything;
// otherwise the note's number.
qint64 CreateSalesAgreementNote(SessionContext ctx, const QString& company, const QString& location,
                                const QString& documentType, qint64 number);

// The latest payment date of the customer's receivable rows at the current company,
// as "dd/mm/yyyy" ("dd/mm/yy" with reformat above 0); with a number above 0 only of
// that document at the location (the current one when blank). Empty when none.
QString LastPaymentDate(SessionContext ctx, const QString& customer, int reformat, const QString& documentType,
                        const QString& location, qint64 number);
// The same at a given company: a document of another company than the current one
// (a row of the receivables inquiry) reads its own rows.
QString LastPaymentDate(SessionContext ctx, const QString& company, const QString& customer, int reformat,
                        const QString& documentType, const QString& location, qint64 number);

// The customer's open balance on invoice-side rows (class FT, debit side); 0 when none.
Money CustomerInvoiceBalance(SessionContext ctx, const QString& company, const QString& location,
                             const QString& customer);

// Whether the customer has a receivable transaction still pending ('P'); a document
// given by type and number (a pending note being edited again) is left out.
bool HasPendingDocuments(SessionContext ctx, const QString& company, const QString& location,
                         const QString& customer, const QString& exceptType = {}, qint64 exceptNumber = 0);

// Whether a collector receipt of the company and location still pending ('P') has a
// line of the customer.
bool HasPendingCollectorReceipts(SessionContext ctx, const QString& company, const QString& location,
                                 const QString& customer);

// The customer's pending work at the current location refuses a new receipt: a
// receivable document not yet posted ("STOP!!! Este cliente tiene transacciones
// pendientes en esta localidad.") or a collector's receipt still pending.
void CheckNoPendingWork(SessionContext ctx, const QString& customer);

}  // namespace quorbit
