#pragma once

#include "platform/Money.h"

#include <QDate>
#include <QList>
#include <QString>

namespace quorbit {

// One line of a quotation as the quotation grid holds it. Prices, quantities and
// costs stay doubles as the grid keeps them; the gross is the grid's shown amount
// (two decimals), the discount and ITBIS the grid's unrounded hidden values.
struct QuotationLine {
    QString art_codigo;
    QString art_descripcion;
    QString unm_codigo;
    QString lin_codigo;
    QString sbl_codigo;
    double quantity = 0;
    double price = 0;              // as typed: with ITBIS when prices include it
    double priceWithoutItbis = 0;
    double gross = 0;              // quantity x price without ITBIS
    double discount = 0;           // the header's percent of the gross
    double itbis = 0;
    bool taxed = true;             // art_ind_impuesto ('S' on a row without article)
    double unitCost = 0;           // in the quotation's currency
    double totalCost = 0;

    bool hasArticle() const { return !art_codigo.trimmed().isEmpty(); }
};

// The five totals under the grid, each running sum kept at two decimals.
struct QuotationTotals {
    Money gross;
    Money discount;
    Money subtotal;
    Money itbis;
    Money net;
};

// What the quotation's rules read besides the quotation: the company, the location,
// the billing parameters and the working user's price right.
struct QuotationSettings {
    double companyTaxRate = 0;
    bool locationIssuesNcf = false;
    QString costMethod;                // "U" last, "P" average, else standard
    bool pricesIncludeItbis = false;   // par_transparentar_itbis
    QString groupByLine;               // par_agrupar_ct_linea
    bool itbisOnQuotation = false;     // par_itbis_cotizacion = 'S'
    bool userMayChangePrices = false;  // usr_modifica_precio of the working user; none without one
};

// The quotation on screen. `loadedNumber` is the stored quotation the screen shows
// (0 for a new one): a save rewrites only that one, and a new one always takes a
// number of its own.
struct Quotation {
    QString tdo_codigo;
    qint64 loadedNumber = 0;
    QDate cot_fecha;
    QString clt_codigo;
    QString clt_nombres;
    QString clt_direccion;
    QString clt_telefono;
    QString clt_contacto;
    QString ven_codigo;
    QString ven_codigo_asesor;
    QString cpa_codigo;
    QString alm_codigo;
    QString cot_concepto;
    double discountPercent = 0;
    QString mon_codigo;
    double exchangeRate = 0;
    bool wholesale = false;         // "Por Mayor"; "Detalle" otherwise
    bool customerPaysItbis = true;  // clt_paga_itbis; true without a customer
    QList<QuotationLine> lines;
    // Of a loaded quotation: its state and closed flag (saving and closing are off
    // unless it is pending and open).
    QString cot_estado;
    bool closed = false;
};

}  // namespace quorbit
