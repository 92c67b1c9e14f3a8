#pragma once

#include "platform/Money.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

namespace quorbit {

class Database;

// One movement of the cash drawer (a row of cuadre_caja_detalle): money that came
// in or went out of a cash box with a document, by payment method and currency.
struct DrawerMovement {
    QString cia_codigo;                     // company
    QString loc_codigo;                     // location
    QString tdo_codigo;                     // document type
    qint64 trs_numero = 0;                  // document number
    int ccd_item = 1;                       // the movement's item within the document
    QString usr_codigo;                     // user
    QString caj_codigo;                     // cash box
    QDate trs_fecha;                        // the document's date
    QString trs_hora;                       // "hhmm"
    Money trs_monto;
    QString mon_codigo;                     // currency
    double mon_tasa = 1;                    // rate
    QString fpa_codigo;                     // payment method
    QString ccd_estado = QStringLiteral("A");
    QString ccd_turno;                      // the cash box's shift
    QString cliente_suplidor_beneficiario;  // who paid or was paid
};

// The time of a movement as the drawer keeps it ("hhmm").
QString DrawerMovementTime(const QTime& time);

// The company's cash form: the billing parameter par_fpa_codigo, trimmed and upper
// case (blank when there is none). Cash enters and leaves the drawer under it, from
// every document that moves cash without a payment breakdown of its own, so that the
// balancing keeps one cash group.
QString CompanyCashForm(SessionContext ctx);

// Writes one drawer movement.
void WriteDrawerMovement(Database& db, const DrawerMovement& movement);

// Removes every drawer movement of a document (all its items), so that a document
// saved again writes its movements afresh. Every save of a document that moves the
// drawer passes here before it writes its movements: when a stored movement belongs to
// a shift that was counted and closed, the save is refused (a Refusal, inside the
// save's transaction) and nothing is removed, so the closed shift stays as counted.
void DeleteDrawerMovements(Database& db, const QString& company, const QString& location, const QString& documentType,
                           qint64 number);

// The shift a document's stored drawer movements were written in (the first that
// names one); empty when it has none. A document saved again keeps that shift.
QString StoredMovementShift(Database& db, const QString& company, const QString& location, const QString& documentType,
                            qint64 number);

// The cash-drawer amounts of a document's payment rows: the advance applied is taken
// once, from the first rows on, never below 0 for any row.
QList<Money> DrawerAmounts(const QList<Money>& payments, const Money& advance);

}  // namespace quorbit
