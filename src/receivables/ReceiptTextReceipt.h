#pragma once

#include "platform/Money.h"
#include "receivables/ReceiptPrintData.h"
#include "session/SessionContext.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTime>

namespace quorbit {

// The receipt as plain text for the ticket printer (types whose print format is
// 'P'): 40 columns, amounts "#,0.00".

struct ReceiptTextValues {
    QString userName;              // the current user's name, under the cashier's line
    QTime printedAt;               // the time on the date line ("hh:mm")
    bool showTotalBalance = true;  // "Imprimir Balance total": the pending late fee and balance
    Money pendingLateFee;          // GetMoraPendiente
    Money customerBalance;         // CustomerInvoiceBalance of the receipt's customer
};

// The lines, without line ends: heading, customer (address, telephone and identity
// from the customer's row; the collector's name by its lookup, which shows its
// message when the code is missing), one line per application (and one more with its
// discount and late fee), totals, the pending balance, signatures, the type's footer
// message in three lines of 40, and two lines with one space.
QStringList ReceiptTextLines(SessionContext ctx, const ReceiptPrintData& data, const ReceiptTextValues& values);

// What goes to the ticket device: every line in Windows-1252 with CR LF, then ESC "i"
// and ESC "d" NUL, each as a line.
QByteArray ReceiptTextBytes(const QStringList& lines);

}  // namespace quorbit
