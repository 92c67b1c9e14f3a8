#pragma once

#include "sales/SaleDocument.h"

#include <QList>
#include <QStringList>

namespace quorbit {

// The invoice item grid's 27 text columns and one line of the document: the screen
// shows a line in a row and reads the row back into the line. Columns 0 to 11 are
// visible; 12 to 26 hold the line's hidden facts (stock control, stock, costs, net
// price, the out-of-stock and outside-limits marks ...), 25 is always empty.
enum InvoiceGridColumn {
    ColWarehouse = 0, ColArticle, ColDescription, ColReference, ColSerial, ColUnit, ColQuantity, ColPrice,
    ColDiscount, ColItbis, ColTotal, ColDeliveredLater, ColStockControlled, ColStock, ColUnitCost, ColTaxable,
    ColBaseQuantity, ColCommission, ColNetPrice, ColLine, ColSubline, ColComment, ColStandardCost,
    ColSoldWithoutStock, ColOutsideLimits, ColUnused, ColFirstProposedPrice, InvoiceGridColumnCount
};

// The captions of the visible columns ("Alm", "Artículo" ... "RETIRO"), empty for the hidden ones.
QStringList InvoiceGridCaptions();
// The widths of the visible columns, in pixels.
QList<int> InvoiceGridWidths();

// The row's cells for a line, and the line a row's cells hold. Amounts are read
// leniently: an empty or unreadable cell counts as 0.
QStringList CellsFromLine(const SaleLine& line);
SaleLine LineFromCells(const QStringList& cells);

}  // namespace quorbit
