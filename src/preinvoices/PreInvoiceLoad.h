#pragma once

#include "platform/Row.h"
#include "preinvoices/PreInvoiceDocument.h"
#include "session/SessionContext.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quorbit {

// The pre-invoice as its print reads it, one row per line in the order of the line
// key: the company's, location's, document type's and seller's columns the layouts
// print, the header's and the line's columns (the line's unit as unm_prefactura, the
// article's as unm_articulo), the article's tax flag, stock control, assembly,
// maximum discount and price permission, descripcion_articulo (description and
// reference) and prf_codigo_barra (type followed by number). A pre-invoice without
// lines, or whose seller or articles are no longer there, has no rows. The load reads
// through it, and so does the print.
QList<Row> ReadPreInvoicePrintRows(SessionContext ctx, const QString& type, qint64 number);

struct PreInvoiceLoadResult {
    PreInvoice preInvoice;
    // What the screen shows once the document is on it, in order: "Esta Pre-Factura
    // está Autorizada.!", "Esta Pre-Factura está actualizada.!", "Este Pre-factura fué
    // Rechazada.!" as they apply. Any of them makes the document read-only.
    QStringList messages;
    bool readOnly = false;
};

// Loads a saved pre-invoice of the current company and location ("Número"). Not found:
// Refusal "Número de Prefactura no Encontrado. Verifíque.!" (focus editPrf_Codigo).
// The document comes back under its key (loadedKey, which a later save keeps
// whatever the type box says), with state word "P", "A" (authorised or applied) or
// "N" (rejected); each line with its unit, prices, minimum price, price permission,
// maximum discount, RETIRO and cost as stored, in the line key's order.
PreInvoiceLoadResult LoadPreInvoice(SessionContext ctx, const QString& type, qint64 number);

// Takes a quotation over into a new pre-invoice: `current` with the quotation's
// customer, name, address and phone (as the walk-in values), seller, payment term,
// warehouse, concept, currency, rate, totals and lines, each line whole (unit, cost,
// RETIRO, maximum discount, price permission) with the quotation's discount percent;
// the quotation is kept as the reference. The quotation itself is not changed.
// Refusals: "Transacción no encontrada.!" (focus editPrf_Codigo_Referencia), "Esta
// cotización está Rechazada.", "Esta Cotización ya fue convertida en factura
// anteriormente." (focus editPrf_Codigo_Referencia).
PreInvoice TakeOverQuotation(SessionContext ctx, const PreInvoice& current, const QString& type, qint64 number);

}  // namespace quorbit
