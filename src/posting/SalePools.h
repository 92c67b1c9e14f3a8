#pragma once

#include "platform/Money.h"

#include <QList>
#include <QString>

namespace quorbit {

class Database;
struct Row;

// The invoice lines of one article sold in the same unit, at the same price without
// ITBIS (dfa_precio, as stored) and the same discount percent are one pool: a return
// row keeps no invoice item, so a return line gives back of the pool its unit, price
// and discount percent name (the row keeps that percent, dde_pdescuento), and its
// posting records the quantity on that pool's lines.
struct SalePool {
    QString article;              // art_codigo
    QString unit;                 // unm_codigo
    double price = 0;             // dfa_precio
    double discountPercent = 0;   // dfa_pdescuento
    QList<qint64> items;          // dfa_item of its lines, in item order
    double quantity = 0;          // dfa_cantidad
    Money gross;                  // dfa_bruto
    Money discount;               // dfa_descuento
    Money tax;                    // dfa_impuesto
    // What the invoice's other pending and posted returns gave back of it, each row
    // counted on the pool it was priced from (FindSalePoolOfReturnRow).
    double returnedQuantity = 0;  // dde_cantidad
    Money returnedGross;          // dde_bruto
    Money returnedDiscount;       // dde_descuento
    Money returnedTax;            // dde_impuesto
};
using SalePools = QList<SalePool>;

// The invoice's pools, in the order of their first lines.
SalePools ReadSalePools(Database& db, const QString& company, const QString& location, const QString& invoiceType,
                        qint64 invoiceNumber);

// The pool a line names: the pool of its article, unit (a blank unit names any) and
// price whose discount percent is the line's or, for a line whose percent was derived
// from stored cents (a counter's discount is taken from a unit price to the cent), the
// nearest of them. -1 when it names none.
qsizetype FindSalePool(const SalePools& pools, const QString& article, const QString& unit, double price,
                       double discountPercent);

// The pool of a stored return row (devoluciones_ventas_detalle: art_codigo,
// unm_codigo, dde_precio, dde_pdescuento, dde_bruto, dde_descuento): the one its
// stored discount percent names, the percent of the pool it was priced from. A row
// saved before rows kept that percent is matched by what its discount is of its gross.
qsizetype FindSalePoolOfReturnRow(const SalePools& pools, const Row& row);

}  // namespace quorbit
