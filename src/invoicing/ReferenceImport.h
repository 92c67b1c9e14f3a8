#pragma once

#include "invoicing/InvoiceCustomer.h"
#include "invoicing/InvoiceHeader.h"
#include "sales/ReferenceDocuments.h"
#include "sales/SaleDocument.h"
#include "session/SessionContext.h"

#include <QString>
#include <optional>

namespace quorbit {

// Starting a new invoice from a quotation or from pre-invoices of the current
// company and location (read by sales/ReferenceDocuments): one document named by the
// reference boxes, or several pre-invoices of one customer picked in the pre-invoice
// picker and merged.

enum class ReferenceImportResult {
    Skipped,   // no type or number, or a saved invoice on screen
    Imported,  // the document's customer, seller, term and lines are in the invoice
};

struct ReferenceImportOutcome {
    ReferenceImportResult result = ReferenceImportResult::Skipped;
    CustomerExitOutcome customer;  // what the customer exit asked
    std::optional<ReferenceDocument> document;  // when imported: the document as it was read
};

// Leaving the reference number box (its text as typed, which may be a scanned
// label) on a new invoice. The financing breakdown, the advances and the delivery
// flag are reset first. A document that is not found, was invoiced ('A') or
// rejected ('R') is refused and leaves the reference number empty, so that the save
// does not close it; the refusal's focus is the number box (none for a rejected
// one). An accepted document sets the document's reference location, drops any
// pre-invoices merged before, fills the
// header running the customer, seller, term, cash box and NCF-type exits as it goes
// (a refusing exit stops the import where it happens) and replaces the lines,
// ending with an empty row.
ReferenceImportOutcome ReferenceNumberExit(SessionContext ctx, SaleDocument& doc, InvoiceHeaderView& view,
                                           const QString& typedNumber, const CustomerScreenState& screen);

// Puts merged pre-invoices into the invoice: the customer and its exit, name, address,
// RNC, seller and term with their exits, concept, the pre-invoices' currency and
// rate (as a single pre-invoice's come over), then the lines with their amounts
// and an empty row. The merged keys become the document's pre-invoice pick and its
// reference location the current location.
CustomerExitOutcome ApplyMergedPreInvoices(SessionContext ctx, SaleDocument& doc, InvoiceHeaderView& view,
                                           const MergedPreInvoices& merged, const CustomerScreenState& screen);

}  // namespace quorbit
