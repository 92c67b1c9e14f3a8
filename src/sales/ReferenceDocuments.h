#pragma once

#include "sales/InvoiceAmounts.h"
#include "sales/SaleDocument.h"
#include "session/Session.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace quorbit {

// Quotations and pre-invoices of the current company and location as a new sale
// document takes them: one document read by type and number, the pre-invoice
// picker's search, and several pre-invoices of one customer read merged. Every value
// is bound; a failing query throws DatabaseError.

// A scanned pre-invoice label: the document type (its first four characters, upper
// case, trimmed) and the number (the rest). Nothing when the text holds no letter,
// which makes it a plain number.
struct ReferenceLabel {
    QString type;
    QString number;
};
std::optional<ReferenceLabel> SplitScannedLabel(const QString& text);

// A document type of class "CV" is a quotation; any other is read as a pre-invoice.
bool IsQuotationType(SessionContext ctx, const QString& type);

// A quotation or pre-invoice as it is stored: its header values and its lines as the
// grid shows them.
struct ReferenceDocument {
    bool quotation = false;
    QString tdo_codigo;
    qint64 number = 0;
    QString state;            // cot_estado / prf_estado: 'A' invoiced, 'R' rejected
    QString clt_codigo;
    QString customerName;
    QString address;
    QString phone;
    QString rnc;              // pre-invoice only
    QString ven_codigo;
    QString cpa_codigo;
    QString caj_codigo;       // pre-invoice only
    QString ncf_codigo;       // pre-invoice only
    QString concepto;
    QString delivery;         // prf_delivery
    QString mon_codigo;       // the currency its prices and costs are in; blank: the company's
    double exchangeRate = 0;  // mon_tasa as stored (0: none stored)
    // Quotation only: its warehouse, its totals as stored (cot_bruto ...
    // cot_neto, cot_costo_total) and its discount percent (cot_porciento_descuento).
    QString alm_codigo;
    InvoiceTotals totals;
    double discountPercent = 0;
    // Pre-invoice only: the financing terms its prices were computed with
    // (prf_interes, prf_inicial, prf_cantidad_cuotas); each line also carries its price
    // without interest and share of the initial. All 0 on a pre-invoice without interest.
    double interestPercent = 0;
    Money initial;
    int instalments = 0;
    QList<SaleLine> lines;
};

// The quotation with its lines in item order, whole: each with its unit (the
// article's when the line has none), cost as stored (the quotation's currency), RETIRO,
// stock control, maximum discount and price permission of its article, and the
// quotation's discount percent as its own; a line without
// warehouse takes the location's default warehouse. Nothing when it is missing, lists no lines, or its
// seller or payment term is unknown.
std::optional<ReferenceDocument> ReadQuotation(SessionContext ctx, const QString& type, qint64 number);
// The pre-invoice with its lines in item order; a line priced below its minimum is
// marked outside limits. Nothing when it is missing or lists no lines.
std::optional<ReferenceDocument> ReadPreInvoice(SessionContext ctx, const QString& type, qint64 number);

// The picker's search of pre-invoices (vwprefacturas) of the current company and
// location between two dates. Neither invoiced box ticked counts as both.
enum class PreInvoiceStateFilter {
    All,         // "Todas": all but rejected and null ones
    Pending,     // "Pendientes": 'P'
    Authorised,  // "Autorizadas": 'A'
    Null,        // "Nulas": 'N'
};

struct PreInvoiceSearch {
    QDate from;
    QDate to;
    QString customer;  // blank: any
    QString type;      // blank: any
    PreInvoiceStateFilter state = PreInvoiceStateFilter::Pending;
    bool invoiced = false;     // "Facturadas"
    bool notInvoiced = false;  // "NO Facturadas"
};

struct PreInvoiceListRow {
    PreInvoiceKey key;
    QDate date;
    QString customerName;
    Money net;
    QString order;     // prf_orden
    QString invoiced;  // prf_indicador_facturada as stored
    QString state;     // prf_estado
};

// Ordered by date, type and number.
QList<PreInvoiceListRow> SearchPreInvoices(SessionContext ctx, const PreInvoiceSearch& search);

// Which pre-invoices a merge takes; each criterion applies when given. The merge
// always leaves out invoiced, rejected and null pre-invoices.
struct PreInvoiceMergeFilter {
    QDate from;  // with `to`: the dates between
    QDate to;
    QString type;
    QList<qint64> numbers;
    QString customer;
    QList<PreInvoiceKey> keys;  // the picked ones
};

// The merged pre-invoices: the header of the first (by date, type and number) and
// one line per warehouse, article, unit, price and discount with the summed
// quantity, so that each line's amounts follow from its quantity and price.
struct MergedPreInvoices {
    QString clt_codigo;
    QString customerName;
    QString address;
    QString rnc;
    QString ven_codigo;
    QString cpa_codigo;
    QString concepto;
    QString mon_codigo;         // the currency and rate the merged pre-invoices share
    double exchangeRate = 0;
    QList<PreInvoiceKey> keys;  // the pre-invoices merged, to be marked invoiced by the save
    // Amounts not computed yet (they depend on the customer); each line with its price
    // without interest and initial share as stored.
    QList<SaleLine> lines;
};

// Nothing when no pre-invoice qualifies. Pre-invoices of several customers, or in
// several currencies or at several rates (their prices could not be added up), are
// refused: the message is shown and SilentAbort thrown.
std::optional<MergedPreInvoices> ReadMergedPreInvoices(SessionContext ctx, const PreInvoiceMergeFilter& filter);

}  // namespace quorbit
