#pragma once

#include "preinvoices/PreInvoiceDocument.h"
#include "sales/SaleRows.h"

#include <QList>

namespace quorbit {

class Database;

// The one writer of each pre-invoice table. Both join the caller's transaction, bind
// every value, and read no session: the key (SaleKey: company, location, type, and
// the pre-invoice number as `number`) and the inventory type come from the caller.

// The cost total of the lines that are saved: each line's quantity x unit cost to the
// cent (dpf_costo_total), added up. What prf_costo holds.
Money PreInvoiceCostTotal(const QList<SaleLine>& lines);

// A line is saved when its description is not blank.
bool IsSavedPreInvoiceLine(const SaleLine& line);

// Writes the header (prefacturas). `insert`: a new row under the key, numbered by the
// database (idprefactura; on SQLite the dialect's next number, taken inside the
// caller's transaction); otherwise the stored row is rewritten and keeps its
// idprefactura. Every save writes the state 'P' and leaves it unauthorised ('N').
// The reference is written only when its type is not blank. A pre-invoice with the
// interest in its prices writes its interest percent (prf_interes) in place of the
// fiscal receipt type. Returns the row's
// idprefactura.
qint64 WritePreInvoiceHeader(Database& db, const SaleKey& key, const PreInvoice& preInvoice, bool insert);

// Writes the lines (prefacturas_detalle) in one batch, after deleting every stored
// line of the pre-invoice: a line this save does not write (a row whose description
// was emptied, rows beyond the last) leaves nothing behind. Each line's item is its
// position + 1, so that a blank row leaves its item free. Every line carries the
// header's idprefactura. With the interest in the prices a line writes its price
// without interest and its share of the initial in place of its minimum price.
void WritePreInvoiceLines(Database& db, const SaleKey& key, qint64 idprefactura, const QString& inventoryType,
                          const PreInvoice& preInvoice);

}  // namespace quorbit
