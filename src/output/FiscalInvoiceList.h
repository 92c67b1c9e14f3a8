#pragma once

#include "output/ForeignDocumentLines.h"
#include "output/ReportDocument.h"
#include "output/ReportLayout.h"
#include "platform/BoundConditions.h"
#include "platform/Database.h"
#include "platform/Money.h"
#include "platform/Row.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace quorbit {

// The invoice list "Relacion de Facturas": the invoices of a company and period whose
// document type carries a fiscal receipt number, per receipt class, with their
// amounts in the company's currency.

enum class FiscalInvoiceState { Active, Voided };  // "Activas": every one not voided ('R'); "Rechazadas": the voided
enum class FiscalInvoiceOrder { Ncf, Invoice };    // inside a receipt class: by fiscal number or by invoice number

struct FiscalInvoiceFilter {
    QString company;
    QStringList locations;  // empty: every location
    QString receiptClass;   // ncf_codigo; empty: every class
    QDate from;             // invalid: no lower bound
    QDate to;               // invalid: no upper bound; the whole day is included
    FiscalInvoiceState state = FiscalInvoiceState::Active;
    FiscalInvoiceOrder order = FiscalInvoiceOrder::Ncf;
};


// The invoice query of the filter, every value bound, ordered by company, receipt
// class, then fiscal number or invoice number, location and document type. Amounts
// come as stored, with the invoice's currency and rate and the company's currency.
BoundQuery FiscalInvoiceQuery(const FiscalInvoiceFilter& filter);

// The rows of the query as the list prints them, read one at a time so that a
// month of a store's invoices is never held at once: the amounts fac_bruto,
// fac_descuento, fac_subtotal, fac_impuesto and fac_neto in the company's currency
// (converted at the invoice's rate as the posting converts: multiplied, or divided
// for a currency whose rate is stored by its inverse pair; an invoice in another
// currency than the company's its lines' sums, each line converted as its e-CF and
// its 607 row declare it, ForeignDocumentLines), the customer's names and
// surnames as `cliente` (FindCustomer, with its not-found message) and the receipt
// class's description as `ncf_descripcion` (FindFiscalReceiptType: a missing class is
// refused with its message). The lookups run when the reading opens, before its
// first row is read, since no other statement may run while the rows are read.
class FiscalInvoiceListReading {
public:
    FiscalInvoiceListReading(SessionContext ctx, const FiscalInvoiceFilter& filter);

    bool empty() const { return !m_pending; }
    // The next row; false after the last one.
    bool next(QVariantMap& row);

private:
    void complete(Row& row) const;

    struct Rate {
        double rate = 1;
        bool inverse = false;
    };
    QHash<QString, Rate> m_rates;
    QHash<QString, QString> m_customers;
    QHash<QString, QString> m_classes;
    ForeignDocumentLines m_foreignLines;
    std::optional<RowCursor> m_cursor;
    Row m_row;
    bool m_pending = false;
};

// Every row of the reading in a list (small lists and tests).
QList<QVariantMap> ReadFiscalInvoiceList(SessionContext ctx, const FiscalInvoiceFilter& filter);

// The letter-size layout of the list: the company and the location of the page's first
// row, the print date, time and page, the title and column titles; a group per receipt
// class (its description; under a line the sums of gross, tax and net); one line per
// invoice (date, number, fiscal number, customer code and name, gross, discount, tax,
// net); "Total Ventas" with the four sums. Sums are added as Money.
class FiscalInvoiceListLayout {
public:
    FiscalInvoiceListLayout();

    ReportLayout& layout() { return m_layout; }
    // The document is named "Relacion de Facturas".
    ReportDocument render(const QList<QVariantMap>& rows, const QDateTime& printedAt);
    ReportDocument renderFrom(const ReportLayout::RowSource& next, const QDateTime& printedAt);
    // The same pages handed to the sink one at a time as they are finished.
    void renderTo(const ReportLayout::RowSource& next, const QDateTime& printedAt, ReportPageSink& sink);

private:
    struct Sums {
        Money bruto, descuento, impuesto, neto;
        void add(const QVariantMap& row);
    };

    ReportLayout m_layout;
    Sums m_class;
    Sums m_total;
    QDateTime m_printedAt;
};

}  // namespace quorbit
