#pragma once

#include "sales/SaleRows.h"
#include "session/Session.h"

#include <QString>

namespace quorbit {

class Database;

// What a sale does to the documents it was made from: the quotation or pre-invoices
// imported into it end applied (and pre-invoices invoiced by it). The reference
// document lies at `referenceLocation`, the location it was imported at, which need
// not be the sale's; merged pre-invoices at the company and location of their pick.
// They join the caller's transaction and read no session.

// The picked pre-invoices end applied and invoiced by the sale, with their lines:
// exactly the picked keys (type and number), so a pre-invoice of another type with
// the same number is left alone. A pick of another company or location than the
// sale's is refused (RefusePreInvoicePickElsewhere): its goods are not the ones the
// sale sells, and the same numbers there are other pre-invoices.
void MarkPreInvoicesInvoiced(Database& db, const SaleKey& sale, const PreInvoicePick& pick);

// Refuses a pick of pre-invoices read at another company or location than the sale's.
void RefusePreInvoicePickElsewhere(const SaleKey& sale, const PreInvoicePick& pick);

// The quotation or pre-invoice the sale was made from (referenceType and
// referenceNumber; a number of 0 or less names none) ends applied with its lines.
// The reference type says which of the two tables has the rows, so both are marked;
// the quotation keeps the sale's date as its update date.
void CloseReferenceDocument(Database& db, const SaleKey& sale, const SaleContext& ctx,
                            const QString& referenceLocation, const QString& referenceType, qint64 referenceNumber);

}  // namespace quorbit
