#pragma once

#include "platform/BoundConditions.h"
#include "platform/Money.h"
#include "platform/Row.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace quorbit {

// The filter panels of the receivables inquiry as the user typed them. The search
// writes some of them back (the days overdue as dates, the company it fell back on).
struct InquiryFilterFields {
    QString clt_codigo = {};      // "Cliente"
    QString clt_cedula = {};      // "Cedula"
    QString cxc_codigo = {};      // "Número"
    QString cxc_referencia = {};  // "Pagare"
    QString loc_codigo = {};      // "Localidad"
    QString cia_codigo = {};      // "Compañía"
    QString fechaInicio = {};     // "Fecha Inicio", dd/mm/yyyy
    QString fechaFin = {};        // "Fecha Fin", dd/mm/yyyy
    QString desdeDia = {};        // "Desde" days overdue
    QString hastaDia = {};        // "Hasta" days overdue
    QString cob_codigo = {};      // "Cobrad."
    QString cgr_codigo = {};      // "Grupo Cliente"
    bool balanceCero = false;      // "Balance Cero"
    bool seguimiento = false;      // "Seguimiento"
    bool considerarNotas = false;  // "Considerar Notas"
    bool sinPago = false;          // "Clientes sin pago"
};

// The filter read and checked: numbers are whole numbers, dates real dates.
struct InquiryFilter {
    QString customer;
    QString cedula;
    std::optional<qint64> number;
    QString pagare;
    QString location;
    QString company;
    QDate from;
    QDate to;
    std::optional<int> daysFrom;
    std::optional<int> daysTo;
    QString collector;
    QString group;
    bool zeroBalance = false;
    bool followUp = false;
    bool withNotes = false;
    bool withoutPayment = false;
};

// Reads the fields. "Número" and the day counts must be whole numbers, the dates
// valid dd/mm/yyyy dates: Refusal naming the field, its focus on the control.
InquiryFilter ReadInquiryFilter(const InquiryFilterFields& fields);

// The conditions of the filter that the summary and the drill-down pages share, on
// the ledger (or its view) under the alias cxc: number, instalment, due dates
// (unless "Clientes sin pago"), days overdue counted back from today, and the
// balance: always above 0.50 for the summary; for the pages with "Seguimiento" or
// without "Balance Cero", "Seguimiento" also keeping overdue rows only.
// Ledger rows (alias cxc) of an invoice debit: a document type of class FT on the
// debit side. A condition rather than a join, so that the engines read the ledger by
// its customer or document index instead of walking every row of the invoice types.
QString InvoiceDebitCondition();

enum class InquiryBalanceRule { AboveSettled, Pages };
void AddInquiryRowConditions(BoundConditions& where, const InquiryFilter& filter, const QDate& today,
                             InquiryBalanceRule balance);

// The days overdue as due dates: "Desde" n days puts today − n in "Fecha Fin",
// "Hasta" n days today − n in "Fecha Inicio" (dd/mm/yyyy); blank counts change nothing.
InquiryFilterFields DaysOverdueAsDates(const InquiryFilterFields& fields, const QDate& today);

// One customer of the inquiry's list.
struct InquiryCustomer {
    QString ccl_codigo;
    QString clt_codigo;
    QString nombre_cliente;
    Money clt_balance;
    QDate fecha_ultimo_pago;
    int dias_vencidos = 0;  // from the earliest due date of the rows counted to today
    QString clt_cedula;
    QString clt_telefono;
    QString clt_celular;
    QString cob_nombre;
    QString cob_codigo;
};

struct InquirySearchResult {
    InquiryFilterFields fields;  // as written back: the dates of the days overdue, the company used
    QList<InquiryCustomer> customers;
    bool more = false;           // read a page at a time: more customers follow the last one listed
    BoundConditions where;       // the search's conditions, for the pages after the first
    QDate today;                 // the day the days overdue count to
};

// One page of the customers of a search.
struct InquiryCustomerPage {
    QList<InquiryCustomer> customers;
    bool more = false;  // more customers follow
};

// The search of "Buscar": the days overdue written back as dates, then the
// customers with open invoice debits that pass the filter, one row each, in code
// order. With neither customer, cédula nor company the current company is used and
// written back. The user's locations of the filter's company are read as a value
// (the session's list of the current company stays as it is). Refusals: a company or
// location that does not exist, "Clientes sin pago" without both dates, bad numbers
// or dates.
// With a page size above 0 only the first page of customers is read (`more` says
// whether others follow); ReadInquiryCustomerPage reads the next ones.
InquirySearchResult SearchInquiryCustomers(SessionContext ctx, const InquiryFilterFields& fields, int pageSize = 0);

// The search's customers in code order after the customer `after` (from the first
// when blank): at most `rows` of them (every one when 0).
InquiryCustomerPage ReadInquiryCustomerPage(SessionContext ctx, const InquirySearchResult& search, const QString& after,
                                            int rows);
// How many customers the whole search lists.
int CountInquiryCustomers(SessionContext ctx, const InquirySearchResult& search);

// The company typed in the filter: its description, or Refusal "STOP!!! Compañía no
// encontrada. ..." when it does not exist.
QString InquiryCompanyName(SessionContext ctx, const QString& company);
// The location typed, of the company typed (the current one when blank): its
// description, or Refusal "STOP!!! Localidad no encontrada. ...".
QString InquiryLocationName(SessionContext ctx, const QString& company, const QString& location);

// The customer's notes of the current company, newest first: ncl_fecha,
// ncl_fecha_relacion, ncl_comentario, loc_codigo.
QList<Row> InquiryCustomerNotes(SessionContext ctx, const QString& customer);

// The drill-down pages. Each takes the row selected on the page before it.
// Company page: cia_descripcion, cia_codigo, clt_codigo, nombre_cliente, clt_cedula,
// clt_telefono, clt_celular, clt_balance.
QList<Row> InquiryCompanyBalances(SessionContext ctx, const InquiryFilter& filter, const QString& customer);
// Location page: the same per location, with loc_codigo and loc_descripcion.
QList<Row> InquiryLocationBalances(SessionContext ctx, const InquiryFilter& filter, const QString& customer);
// Invoice page, for the location row's company, location and customer:
// tdo_descripcion, cia_codigo, loc_codigo, clt_codigo, tdo_codigo, cxc_codigo,
// cxc_fecha, cxc_monto_original, cxc_balance, cxc_fecha_ultimo_pago.
QList<Row> InquiryInvoiceBalances(SessionContext ctx, const InquiryFilter& filter, const Row& locationRow);
// Instalment page, for the invoice row: every ledger column, cxc_total_pagado and
// dias_vencidos (0 for a settled row).
QList<Row> InquiryInstalments(SessionContext ctx, const InquiryFilter& filter, const Row& invoiceRow);
// Article page: the invoice's lines with their articles.
QList<Row> InquiryInvoiceArticles(SessionContext ctx, const Row& invoiceRow);

// One line of the history grid "Detalle por cliente".
struct InquiryHistoryLine {
    QString fecha, tipo, factura, pagare, docum, cobVen, debito, credito, descto, mora, estado;
    // Where the line's document lives (the invoice's company and the line's location).
    QString company;
    QString location;
};

// The history of the invoice row: its instalments and every receipt or note applied
// to them, read at the invoice row's own company. Empty when there is no instalment
// (the caller says "No se encontraron registros." and keeps its grid).
QList<InquiryHistoryLine> GetDetalle(SessionContext ctx, const InquiryFilter& filter, const Row& invoiceRow);

// Where a double-click on a history line leads: the invoice screen for a line of an
// invoice type (class FT), the receipt window otherwise, with the type and number to
// hand over.
struct InquiryDrillDown {
    QString windowClass;  // the invoice screen of the company's kind, or "TFProTransacciones"
    QString documentType;
    int documentNumber = 0;
};
// Refusal when the line's document is of another company or location than the
// current ones (the windows load in the current company and location), or when it
// has no number.
InquiryDrillDown ResolveDrillDown(SessionContext ctx, const InquiryHistoryLine& line);

}  // namespace quorbit
