#pragma once

#include "platform/Row.h"
#include "pos/CardVoucher.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quorbit {

class EpsonFiscalPrinter;

// The texts of a printed card voucher, as the payment panel shows them.
struct CardVoucherLabels {
    QString company;    // cia_descripcion
    QString division;   // div_descripcion
    QString title;      // "VENTA NORMAL", "DEVOLUCION", "ANULACION"
    QString date;       // "Fecha: ..."
    QString time;       // "Hora: ..."
    QString cardNumber; // the last four digits at most
    QString cardType;   // "Tipo: ..."
    QString reference;  // "No. Referencia: ..."
    QString host;       // "Host: ..."
    QString entryMode;  // "Modo de entrada: ..."
    QString holder;     // "Cliente: ..."
    QString terminal;   // "Terminal: ..."
    QString approval;   // "APROBACION: ..."
    QString subtotal;   // amount less ITBIS, "#,0.00"
    QString itbis;
    QString total;
    QString signature;  // "No requerida", the signature text, or empty
};

// The labels of a sale ("VENTA NORMAL") or return ("DEVOLUCION") voucher as read
// from the terminal's result.
CardVoucherLabels CardVoucherLabelsOf(const CardVoucher& voucher, CardOperation operation, const QString& company,
                                      const QString& division);

// The labels of a void ("ANULACION") from the voided voucher's row: the date and time
// of its cancellation, no signature.
CardVoucherLabels CardVoidLabelsOf(const Row& row, const QString& company, const QString& division);

// How many copies print: two when a second copy is set up, and always two of a
// return or void; one of a sale.
int CardVoucherCopies(const QString& title, bool secondCopy);

// The voucher's 40-column lines of one copy; the last copy is the customer's.
QStringList CardVoucherTextLines(const CardVoucherLabels& labels, bool lastCopy);

// The same voucher for the fiscal printer's non-fiscal document: 53 columns, a line
// of one blank for every blank or empty line, no control characters.
QStringList CardVoucherFiscalLines(const CardVoucherLabels& labels, bool lastCopy);

// Prints the copies as non-fiscal documents on the open Epson printer, one document
// a copy, the customer's last.
void PrintCardVoucherOnFiscalPrinter(EpsonFiscalPrinter& epson, const CardVoucherLabels& labels, int copies);

// The bytes written to the ticket device for one copy: the lines in Windows-1252
// with CR LF, then the cut and feed sequences.
QByteArray CardVoucherTicketBytes(const CardVoucherLabels& labels, bool lastCopy);

}  // namespace quorbit
