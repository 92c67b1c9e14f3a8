#pragma once

#include "platform/Database.h"
#include "platform/Money.h"

#include <QDate>
#include <QList>
#include <QString>

namespace quorbit {

// One invoice of a customer that still has a balance: its open instalments summed.
struct PendingInvoice {
    QString cia_codigo;
    QString loc_codigo;
    QString tdo_codigo;
    qint64 cxc_codigo = 0;
    QDate fecha_factura;          // earliest date of its rows
    QDate fecha_vence_factura;    // latest due date of its rows
    Money balance_pendiente;      // what is still owed on it
    QString descripcion_localidad;
    Money monto_cuota;            // its largest instalment
};

// The customer's invoices (class FT, debit side) at every location of the company
// with a balance above 0, one per invoice, in key order. Down-payment rows ("INI")
// are left out, so an invoice that owes only its down payment is not listed.
QList<PendingInvoice> ListPendingInvoices(Database& db, const QString& company, const QString& customer);

}  // namespace quorbit
