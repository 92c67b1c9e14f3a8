#pragma once

#include "invoicing/InvoiceSavePolicy.h"
#include "sales/InvoiceAmounts.h"
#include "sales/SaleDocument.h"
#include "session/SessionContext.h"

#include <QString>
#include <functional>
#include <optional>

namespace quorbit {

class Notices;

// The points of a save at which its transaction can be interrupted (tests throw
// from a hook there to check that nothing of the invoice survives).
enum class SaveStage { Number, Header, Lines, Financing, Advances, Payments, FiscalNumber, Completion };

// What a save leaves: the number of the invoice, its fiscal receipt number (empty
// when none was assigned) and whether it was written for the first time (its audit
// row says "insertando", else "modificacion").
struct SavedInvoice {
    qint64 number = 0;
    QString fiscalNumber;
    bool inserted = false;
};

// Writes the invoice and everything that belongs to it in one transaction: first the
// drawer of a new invoice, which must be open now (InvoiceDrawerShiftNow), then the
// document number, header, walk-in customer, lines, financing breakdown with its
// initial receipt and drawer movement, applied advances, payment items and drawer
// movements, the e-NCF, the pending e-CF state row, the accounting lines (when the
// document type asks for them) and the audit row. All of it or nothing. The steps
// are those of InvoiceSaveSteps.h; `policy` says which of them run beside the sale's
// rows, when the accounting lines are written (after the commit: in a transaction
// of their own, so a failure there leaves the invoice saved and is thrown) and what
// the rows carry beyond the standard ones. A policy that would rewrite a posted
// invoice is refused (std::logic_error) before anything is read.
//
// Nothing is asked or shown here: `payments` is the payment-method dialog's result,
// obtained before (required when the document type presents the breakdown, ignored
// otherwise); refusals are thrown as Refusal after the rollback, and the e-NCF
// near-end warning is added to `notices` for the caller to show after the commit.
//
// A number in doc.fac_codigo names the invoice to rewrite: it must be the invoice
// loaded into the screen (doc.loadedKey) and not posted; a blank number takes the
// next number of the document type. On success doc.fac_codigo, doc.ncf_secuencia
// and doc.loadedKey hold the saved invoice.
SavedInvoice SaveInvoice(SessionContext ctx, SaleDocument& doc, const InvoiceTotals& totals,
                         const std::optional<PaymentBreakdown>& payments, Notices& notices,
                         const std::function<void(SaveStage)>& hook = {},
                         const SavePolicy& policy = StandardInvoiceSavePolicy());

// True when the document type asks for the payment-method dialog before the save
// (tdo_presentar_desglose 'S').
bool PresentsPaymentBreakdown(SessionContext ctx, const QString& documentType);

}  // namespace quorbit
