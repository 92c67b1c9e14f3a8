#pragma once

#include "receivables/Receipt.h"
#include "session/SessionContext.h"

#include <QString>
#include <QTime>

namespace quorbit {

// Where a receipt's money goes into the drawer, for a type that counts in the drawer;
// an empty drawer writes no movement.
struct ReceiptDrawer {
    QString caj_codigo;
    QTime workstationTime;  // the movements' time
};

// Inside the caller's open transaction, the receipt's payment breakdown: one
// transacciones_cxc_formas_pago row per line (keyed by method, item = the line's
// place from 1, 'P'), a card as its last four digits and a cheque or lot number as
// the integer chk_numero; with a drawer, one cuadre_caja_detalle movement per line
// (item from 1, the line's amount, currency, rate and method) written by
// SaveDrawerMovements, which keeps them as stored when they are unchanged. The
// receipt's stored rows of methods no longer in the breakdown and its other movements
// are deleted. The empty entry row that ends the grid is no line and is not stored.
// Returns the shift of the movements (empty without a drawer).
QString WriteReceiptPayments(SessionContext ctx, const Receipt& receipt, qint64 number, const ReceiptDrawer& drawer);

}  // namespace quorbit
