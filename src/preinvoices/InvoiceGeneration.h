#pragma once

#include "platform/Money.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

namespace quorbit {

struct Session;

// What the invoice generation searches by: its boxes as typed. A blank type, number
// or customer adds no condition; the two dates always limit the search.
struct InvoiceGenerationCriteria {
    QString tdo_codigo;   // pre-invoice document type
    QString fac_codigod;  // number from
    QString fac_codigoh;  // number to
    QString fac_fechad;   // date from, "dd/mm/yyyy"
    QString fac_fechah;   // date to, "dd/mm/yyyy"
    QString clt_codigo;   // customer
};

// One pending pre-invoice of the list.
struct PendingPreInvoice {
    QString tdo_codigo;
    qint64 prf_codigo = 0;
    QDate prf_fecha;
    QString prf_concepto;
    QString clt_codigo;
    QString nombre_cliente;  // the name written on the pre-invoice
    Money prf_neto;
};

// A statement of the generation and its bound values, in order.
struct InvoiceGenerationStatement {
    QString sql;
    QVariantList params;
};

// The refusal of a search whose dates are not dates, or whose marking fails.
QString InvoiceGenerationMarkingFailure();  // "STOP!!! No se pueden revisar las prefacturas autorizadas."

// The criteria's dates: both must be dates (else the marking's failure, the cursor in
// the date box).
struct InvoiceGenerationDates {
    QDate from;
    QDate to;
};
InvoiceGenerationDates CriteriaDates(const InvoiceGenerationCriteria& criteria);

// The document type typed as the filter: its description, or a refusal ("Este
// documento debe ser tipo Prefactura.") when it does not exist at the company or is
// not of the class PF. A blank code is no filter: an empty description.
QString CheckPreInvoiceType(SessionContext ctx, const QString& code);

// The statement that marks applied ('A') the pending ('P') pre-invoices of the
// current company and location dated between the two days that an invoice of their
// location refers to (its reference type and number). A pre-invoice that several
// invoices refer to is marked once.
InvoiceGenerationStatement InvoicedPreInvoiceMarking(const Session& session, const InvoiceGenerationDates& dates);

// The list's statement: the current company's and location's pre-invoices that are
// neither applied ('A') nor rejected ('R'), one bound condition per filled box,
// ordered by type and number. A number that is not whole is refused naming its box.
InvoiceGenerationStatement PendingPreInvoiceQuery(const Session& session, const InvoiceGenerationCriteria& criteria);

// Runs the marking in a transaction of its own, committed before anything is listed.
// Refuses while another transaction is open on the connection (it never ends one it
// did not begin); a failing statement is rolled back and refused with the marking's
// failure and the database's text. The number of pre-invoices marked.
int MarkInvoicedPreInvoices(SessionContext ctx, const InvoiceGenerationDates& dates);

// "Buscar": checks every criterion first (nothing is marked when one is refused),
// marks the invoiced pre-invoices of the dates, then lists the pending ones; an empty
// list when none is found.
QList<PendingPreInvoice> SearchPendingPreInvoices(SessionContext ctx, const InvoiceGenerationCriteria& criteria);

}  // namespace quorbit
