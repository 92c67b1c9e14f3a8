#pragma once

#include "platform/Row.h"
#include "session/SessionContext.h"

#include <QList>
#include <QString>

namespace quorbit {

// A saved pre-invoice of the current company and location as its screens hold it
// for posting: one row per line in dpf_item order, the header's columns repeated on
// every row. Columns: cia_codigo, loc_codigo, tdo_codigo, prf_codigo, prf_fecha,
// prf_costo, alm_codigo (the pre-invoice's warehouse), mon_codigo, mon_tasa;
// dpf_item, dpf_cantidad, tpi_codigo, art_codigo, dpf_costo_unitario,
// dpf_costo_total, unm_prefactura (the line's unit); the document type's
// tdo_afecta_existencia and tdo_entrada_salida; the article's
// art_controla_existencia, art_ind_ensamblado and unm_articulo (its base unit).
// A pre-invoice that is not there (or has no lines) throws UserError; a line whose
// article is missing throws Refusal "Articulo no encontrado en el maestro: 'A'".
QList<Row> ReadPreInvoiceForPosting(SessionContext ctx, const QString& documentType, qint64 number);

// Authorises a pre-invoice and reserves its goods:
//  - every line that moves stock (its type affects stock and its article is
//    stock-controlled or assembled) must find its quantity, in the article's base
//    unit, in the warehouse: a plain article counted over all its lines, an
//    assembled one through its components (CheckAssemblyStock); otherwise it
//    refuses, before writing anything, with "Existencia insuficiente para los
//    siguientes articulos: " and the short articles' codes in line order, joined
//    by "; ";
//  - the pre-invoice is marked authorised (prf_indicador_autorizada 'S'), with the
//    cash box when one is given (a blank one leaves caj_codigo as it was);
//  - when some line moves stock, the inventory transaction under the pre-invoice's
//    type and number is written (or rewritten) with one line per such line in the
//    article's unit, and those quantities leave the warehouse. Its costs are in the
//    company's currency: a pre-invoice in another currency has them converted back
//    at its rate (SavedDocumentRate). The stock-control switch is read once, for
//    every line.
// A pre-invoice authorised already is left as it is: its stock moved when it was
// authorised, so a later posting (the print after the save) changes nothing.
//
// Runs inside the caller's open transaction and neither begins nor commits one;
// without an open transaction, or without rows, it refuses before writing anything.
// Shows nothing: refusals are thrown (Refusal for the stock, the unit conversion and
// UpdateWarehouseStock) and the caller's rollback undoes what was written.
void PostPreInvoiceInventory(SessionContext ctx, const QList<Row>& preInvoice, const QString& cashBox);

}  // namespace quorbit
