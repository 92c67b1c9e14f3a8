#pragma once

#include "sales/SaleRows.h"
#include "session/Session.h"

#include <QString>

namespace quorbit {

class Database;

// What a sale does to the documents it was made from: the quotation or pre-invoices
// imported into it end applied (and pre-invoices invoiced by it). The reference
// documents lie at `referenceLocation`, the location they were imported at, which
// need not be the sale's. They join the caller's transaction and read no session.

// The picked pre-invoices end applied and invoiced by the sale, with their lines:
// exactly the picked keys (type and number), so a pre-invoice of another type with
// the same number is left alone.
void MarkPreInvoicesInvoiced(Database& db, const SaleKey& sale, const QString& referenceLocation,
                             const PreInvoicePick& pick);

// The quotation or pre-invoice the sale was made from (referenceType and
// referenceNumber; a number of 0 or less names none) ends applied with its lines.
// The reference type says which of the two tables has the rows, so both are marked;
// the quotation keeps the sale's date as its update date.
void CloseReferenceDocument(Database& db, const SaleKey& sale, const SaleContext& ctx,
                            const QString& referenceLocation, const QString& referenceType, qint64 referenceNumber);

}  // namespace quorbit
