#pragma once

#include "platform/Row.h"
#include "session/SessionContext.h"

#include <QList>
#include <QString>
#include <QVariantList>

namespace quorbit {

// The credit-application query: the company's applications that have goods, one row
// per application with the total of its goods, filtered by customer, dates, number
// range and state. Nothing is written.

// "Estado" of the filter panel, in the order of its items.
enum class CreditApplicationStateChoice { All, Pending, Approved, Invoiced, Annulled };
// "Ordenado por", in the order of its items.
enum class CreditApplicationOrder { Date, CustomerCode, Number, FirstNames, LastNames };

// The filters as typed.
struct CreditApplicationFilter {
    QString customerCode;  // editclt_codigo
    QString dateFrom;      // editdfecha, "dd/mm/yyyy"
    QString dateTo;        // edithfecha
    QString numberFrom;    // editdnumero: a whole number
    QString numberTo;      // edithnumero
    CreditApplicationStateChoice state = CreditApplicationStateChoice::Pending;
    CreditApplicationOrder order = CreditApplicationOrder::FirstNames;
};

// Which list is read. The window's first list covers the current location only and,
// opened from the standard invoice screen, the applications that are neither annulled
// nor invoiced whatever the state choice shows; "Consultar" covers every location of
// the company with the chosen state.
enum class CreditApplicationListing { AtOpening, Consult };

struct CreditApplicationStatement {
    QString sql;
    QVariantList params;
};

// Whether the window was opened from the standard invoice screen (its window name in
// any case), the only caller a number is handed back to.
bool IsStandardInvoiceScreen(const QString& formName);

// The statement of a list, every value bound; the number bounds are whole numbers
// compared as integers. A bound that is not a whole number or a date that is not one
// is refused (Refusal with the focus on its field) before anything is read.
CreditApplicationStatement CreditApplicationQueryStatement(const Session& session, const CreditApplicationFilter& filter,
                                                           CreditApplicationListing listing,
                                                           bool fromStandardInvoiceScreen);

// The rows of the list, in the order chosen: company, application date, then the
// order column and the number. Each row holds the application's columns that the
// grid and the reports show, `art_total` (the sum of its goods) and the two words
// `cltestado` and `cltindfacturada`.
QList<Row> ReadCreditApplications(SessionContext ctx, const CreditApplicationFilter& filter,
                                  CreditApplicationListing listing, bool fromStandardInvoiceScreen);

// "Pendiente", "Aprobada", "Nula" for 'P', 'A', 'N'; empty for anything else.
QString CreditApplicationStateText(const QString& state);
// "Si" for 'S', "No" for anything else (null included).
QString CreditApplicationInvoicedText(const QString& invoiced);
// The state choice's word: "Todas", "Pendientes", "Aprobadas", "Facturadas", "Nulas".
QString CreditApplicationStateChoiceWord(CreditApplicationStateChoice choice);
// The reports' date range: "Desde el <from>" and/or " Hasta el <to>" of the dates
// typed (as dd/MM/yyyy); empty without dates. Refuses a date that is not one.
QString CreditApplicationDateRange(const CreditApplicationFilter& filter);

}  // namespace quorbit
