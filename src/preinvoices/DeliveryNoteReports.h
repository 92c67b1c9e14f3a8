#pragma once

#include "ecf/EcfMonitor.h"
#include "platform/Database.h"
#include "session/SessionContext.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace quorbit {

// The two delivery-note reports: the list of issued delivery notes ("Relación de
// Conduces", from viewconduces) and the invoice lines that still have goods to
// deliver ("Relación de facturas sin conduces", from vwfacturas_detalle). Each load
// checks the typed filters first (whole numbers, dates "dd/mm/yyyy", locations the
// user may use), then reads the rows with every value bound; the layouts in
// DeliveryNoteReportsLayout draw them. A year of a store's lines is too much to hold:
// the windows read the rows one at a time (ReadDeliveryNoteList, ReadPendingDeliveries)
// and draw them as they come; the Load routines give the same rows in a list.

// The filters of the delivery-note list, as typed.
struct DeliveryNoteListFilter {
    QString documentType;  // edittdo_codigo: the delivery-note type
    QString numberFrom;    // editfac_codigod
    QString numberTo;      // editfac_codigoh
    QString dateFrom;      // editfac_fechad, "dd/mm/yyyy"
    QString dateTo;        // editfac_fechah
    QString customerCode;  // editclt_codigo
    QString customerName;  // editcliente: compared with the customer's first names when no code is given
    QString location;      // editloc_codigo; blank: every location the user may use
    QString article;       // editart_codigo
    bool includeSerial = false;  // "Incluir Serie": the serial number prints in place of the article code
};

// The filters of the lines still to deliver, as typed.
struct PendingDeliveryFilter {
    QString documentType;  // edittdo_codigo: the invoice type
    QString dateFrom;      // editfac_fechad
    QString dateTo;        // editfac_fechah
    QString locations;     // mmoLocalidad: one location code per line; blank: every location the user may use
    QString warehouse;     // editalm_codigo: the line's warehouse
};

// What a report prints: its rows in the order of its groups and the captions of its
// header. No rows: "No se encontraron registros." and no report.
struct DeliveryNoteReport {
    QList<QVariantMap> rows;
    QString dateCaption;
    QString stateCaption;          // the lines report only: "Todas las facturas"
    bool underlinedTitle = false;  // the current location's loc_indicador is 'S'
    bool includeSerial = false;    // the delivery-note list: the article column prints sar_codigo
    QDateTime printedAt;
};

// The column of each lines-report row that names its invoice (type and number), on
// which the invoice group breaks: invoices of two types may share a number.
inline const QString kPendingDeliveryInvoiceKey = QStringLiteral("invoice_key");

// A report read one row at a time: its header (the report's captions, no rows), the
// statement that selects its rows, and a cursor over them. The first row is read on
// opening, so that empty() is known before anything is drawn. While a reading is open
// its connection runs no other statement (see RowCursor); it closes at its last row or
// when it is destroyed.
class DeliveryNoteReportReading {
public:
    explicit DeliveryNoteReportReading(DeliveryNoteReport header) : m_header(std::move(header)) {}
    // Reads `statement` from `db`; each row gains the invoice key when `invoiceKey` is set.
    DeliveryNoteReportReading(DeliveryNoteReport header, Database& db, SqlStatement statement, bool invoiceKey);

    const DeliveryNoteReport& header() const { return m_header; }
    // Empty when nothing is read (a user without locations).
    const SqlStatement& statement() const { return m_statement; }
    bool empty() const { return !m_haveFirst; }
    // The next row as the list of the Load routines holds it; false after the last.
    bool next(QVariantMap& row);

private:
    DeliveryNoteReport m_header;
    SqlStatement m_statement;
    std::optional<RowCursor> m_cursor;
    Row m_row;  // the row read last, before it is handed over
    bool m_haveFirst = false;
    bool m_invoiceKey = false;
};

// Reads the delivery notes of the current company that the filters select, ordered
// by note type, location, date and number. Refuses a number that is not whole, a date
// that is not one, and a location the user may not use, each with the focus on its
// field, before anything is read.
DeliveryNoteReport LoadDeliveryNoteList(SessionContext ctx, const DeliveryNoteListFilter& filter);
// The same rows, checked and selected alike, read one at a time.
DeliveryNoteReportReading ReadDeliveryNoteList(SessionContext ctx, const DeliveryNoteListFilter& filter);

// Reads the lines of the current company's invoices, not voided, with a quantity
// still to deliver, ordered by location, invoice date, type and number. Refuses a
// date that is not one and a location of the memo the user may not use before
// anything is read.
DeliveryNoteReport LoadPendingDeliveries(SessionContext ctx, const PendingDeliveryFilter& filter);
// The same rows, checked and selected alike, read one at a time.
DeliveryNoteReportReading ReadPendingDeliveries(SessionContext ctx, const PendingDeliveryFilter& filter);

// The locations a report may cover for the session's user: his own locations of the
// current company (UserLocationCodes); nothing (every location) before anyone has
// logged in, as the location checks of the session allow every location then.
std::optional<QStringList> ReportLocationsOfUser(const Session& session);

}  // namespace quorbit
