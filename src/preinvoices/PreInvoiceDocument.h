#pragma once

#include "sales/InvoiceAmounts.h"
#include "sales/SaleDocument.h"

#include <QString>

namespace quorbit {

// The pre-invoice being edited: the sale document every sale screen fills, and beside
// it what a pre-invoice keeps that the sale document has no field for.
//
// Of the sale document the pre-invoice uses: tdo_codigo, fac_codigo (its number, 0
// while new), fac_fecha, clt_codigo, customerName, clt_rnc, ven_codigo, cpa_codigo,
// caj_codigo, mon_codigo, exchangeRate, ncf_codigo, tdo_codigo_referencia,
// fac_codigo_referencia, fac_concepto, orderNumbers (prf_orden), walkIn (the buyer's
// values the take-over of a quotation fills), financing (the payment plan: initial,
// top-up and its due date, unpaid initial and its due date, instalments and their
// amount), paymentTermDays, customerIsRelatedParty, settings.interestPercent
// (par_porciento_interes), loadedKey and loadedState, and the lines: a line is saved
// when its description is not blank.
struct PreInvoiceHeader {
    QString address;     // direccion_cliente
    QString phone;       // telefono_cliente
    QString alm_codigo;  // the warehouse of the document and of every line
    bool delivery = false;  // the DELIVERY box (prf_delivery 'S'/'N')
    // A pre-invoice whose line prices carry the financing interest: it stores the
    // interest percent and each line's price without interest and share of the
    // initial (the share to six decimals), and has no fiscal receipt type.
    bool interestInPrices = false;
    double interestPercent = 0;  // prf_interes: percent per instalment
    // "P" a document that may be saved, "A" authorised or applied (a save does
    // nothing), "N" rejected; empty right after clearing.
    QString stateWord;
};

struct PreInvoice {
    SaleDocument sale;
    PreInvoiceHeader header;
    // The footer: gross, discount, subtotal, ITBIS and net as the grid's recalculation
    // left them (prf_bruto ... prf_neto). The cost total is the save's own.
    InvoiceTotals totals;
};

}  // namespace quorbit
