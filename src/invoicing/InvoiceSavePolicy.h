#pragma once

#include "platform/Row.h"
#include "sales/SaleRows.h"
#include "session/SessionContext.h"

#include <QList>
#include <functional>

namespace quorbit {

struct InvoiceCheckSubject;

// One of the checks that run before an invoice is saved (InvoiceSaveChecks.h).
using InvoiceSaveCheck = void (*)(InvoiceCheckSubject& subject);

// When the accounting lines of a document type that books at the save
// (tdo_ediario_banco 'E') are written: in the save's transaction, in a transaction
// of their own once the invoice is committed, or not at all.
enum class SaveAccounting { InTransaction, AfterCommit, None };

// How a sale document of the invoice's family is checked and saved: which checks
// run, which of the save's steps beside the sale's rows run, and what the row
// writers write beyond the standard rows. The invoice screen saves with
// StandardInvoiceSavePolicy(); a screen built from the invoice's pieces (a variant,
// the pre-invoices) starts from it and changes what differs.
struct SavePolicy {
    // The checks before the save (CheckInvoiceBeforeSave), in their order.
    QList<InvoiceSaveCheck> checks;
    // Only electronic receipt types (E31, E32, ...) are saved: checked after `checks`.
    bool electronicTypesOnly = true;
    // Older receipt types (not beginning with "E") are taken too, with 8 digits behind
    // the type, where the location does not issue e-CF; at a location that issues e-CF
    // they are refused before anything is written (RefuseOlderTypeAtEcfLocation). For a
    // policy with electronicTypesOnly off.
    bool takesOlderFiscalTypes = false;
    // The company's fiscal sequence (clases_documentos) whenever the company numbers
    // its receipts by company, whatever the location's printer; off: only at a location
    // of a fiscal printer ("FISCAL", "NOFISCAL"), as the invoice screen numbers them.
    bool numbersByCompanyAnyPrinter = false;

    // The steps beside the sale's rows.
    bool marksCreditApplication = true;   // the credit application ends invoiced by the invoice
    bool marksPreInvoices = true;         // the picked pre-invoices end invoiced by it
    bool closesReferenceDocument = true;  // the quotation or pre-invoice it was made from ends applied
    bool writesAgreementNote = true;      // the sale agreement becomes a note of the customer
    bool writesEcfState = true;           // the pending e-CF state row
    bool writesAuditRow = true;           // "insertando" / "modificacion"
    SaveAccounting accounting = SaveAccounting::InTransaction;
    // Writes the accounting lines of the saved invoice (when `accounting` says, for a
    // document type that books at the save), in the transaction it is given: the
    // stored invoice's key and date, the document as saved and whether its type is a
    // credit one. None: the invoice's entries (BuildInvoiceAccountingEntries).
    std::function<void(SessionContext ctx, const SaleKey& key, const SaleDocument& doc, bool credit)>
        writesAccounting;

    // A posted invoice is never rewritten, whatever the document: the field says so
    // where a policy is read, and the save refuses a policy that sets it.
    bool rewritesPostedDocument = false;

    // The clock of the header's creation and change stamps.
    StampClock clock = StampClock::Server;

    // What the row writers write beyond the standard rows (SaleHeader::extraColumns,
    // SaleLineTerms::lineExtras, SaleFinancing::writesInstalmentParts).
    Row extraHeaderColumns;
    // Header columns whose values are read when the save runs (a box of the screen
    // beside the document), written over extraHeaderColumns. None: nothing more.
    std::function<Row()> readsExtraHeaderColumns;
    std::function<Row(const SaleLine& line, int index)> lineExtras;
    bool writesInstalmentParts = false;
    // Completes the financing breakdown of the invoice as it is written (its lines
    // and its advances capped at the total) before it is stored: a document that
    // shows the interest apart computes each instalment's capital and interest here.
    // It may refuse (Refusal): the save is then rolled back. None: as built.
    std::function<void(const SaleDocument& doc, SaleFinancing& financing)> completesFinancing;
};

// The invoice screen's policy: every check in its order, every step, the
// accounting in the save's transaction, the server's clock, the standard rows.
SavePolicy StandardInvoiceSavePolicy();

}  // namespace quorbit
