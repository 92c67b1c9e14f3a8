#pragma once

#include "platform/Row.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorbit {

class Database;
class EpsonFiscalPrinter;

// The terminal's vouchers of a close in the order of their date and time, each with
// four columns of its own: closed_cardnumber (the last four characters of the card
// number), closed_amount and closed_tax (negative for a returned voucher, 0 for a
// voided one) and closed_status ("Devolucion", "Anulacion", "Venta"). Without a
// closing number: the vouchers not yet closed; with one: those closed under it.
QList<Row> CardCloseRows(Database& db, const QString& terminalId, const QString& closingNumber = QString());

// What the close report's heading names.
struct CardCloseHeading {
    QString location;       // the location's description
    QString terminalId;
    QString closingNumber;
    bool reprint = false;
    QString user;           // the current user's code
};

// The close report's 53-column lines.
QStringList CardCloseReportLines(const CardCloseHeading& heading, const QList<Row>& rows);

// The bytes written to the ticket device: the lines in Windows-1252 with CR LF, then
// the cut and feed sequences.
QByteArray CardCloseReportBytes(const CardCloseHeading& heading, const QList<Row>& rows);

// The same lines as one non-fiscal document on the open Epson printer.
void PrintCardCloseOnFiscalPrinter(EpsonFiscalPrinter& epson, const CardCloseHeading& heading, const QList<Row>& rows);

}  // namespace quorbit
