#pragma once

#include "platform/Money.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QList>
#include <QString>

namespace quorbit {

// One accounting line of a return (a row of facturas_detalle_contable under the
// return's type and number).
struct ReturnJournalLine {
    int item = 0;
    QString account;  // cta_codigo
    Money debit;
    Money credit;
};

// The return whose accounting lines are written.
struct ReturnJournalKey {
    QString company;
    QString location;
    QString documentType;
    qint64 number = 0;
    QDate date;
};

// Works out the return's accounting lines from what is stored of it and writes them,
// in the company's currency (a return of an invoice in another currency: its goods,
// discount and ITBIS its lines' in the company's currency, what is given back and the
// cost converted at its rate, and what that leaves on a line of its own to the
// rounding-difference account, refused when that account is blank),
// numbered from 1 without gaps, removing items left over from an earlier save.
// No line at all: Refusal "No se puede generar el desglose contable.".
// A cash return (its type's tdo_afecta_cxc not 'S') credits cash (cat_efectivo) by
// what its drawer pays out and the customer's account by `receivable`, what its refund
// receipt and its credits to the invoice's instalments move (in the company's
// currency); a credit return credits the customer's account by its whole net.
QList<ReturnJournalLine> WriteReturnJournal(SessionContext ctx, const ReturnJournalKey& key,
                                            Money receivable = Money());

}  // namespace quorbit
