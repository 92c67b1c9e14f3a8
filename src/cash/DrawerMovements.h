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

// Writes one drawer movement as given, nothing checked: a document's save goes through
// SaveDrawerMovements.
void WriteDrawerMovement(Database& db, const DrawerMovement& movement);

// The document whose drawer movements a save writes.
struct DrawerDocument {
    QString company;
    QString location;
    QString documentType;
    qint64 number = 0;
};

// Every save of a document that moves a drawer writes its movements here, inside the
// save's transaction (an empty list: the document moves no cash now). The drawers of
// the movements stored and given are locked first (LockDrawerNow), so that a close
// waits for this save or this save sees the close. Then:
// - the same movements as stored (drawer, amount, currency and form of each, in item
//   order) stay as stored, their state and shift untouched, whatever the drawer's
//   state now: a pending document is printed and posted after its drawer closed;
// - other movements replace the stored ones unless one of those is closed (a partial
//   close or a count closed it): then the save is refused, naming the drawer and the
//   shift, and nothing changes;
// - the movements written are open, in the shift of the stored ones when they stay in
//   the same drawer, else in the shift the drawer has open now (a closed or unknown
//   drawer refuses, DrawerShiftOpenNow).
// Returns the shift the document's movements are in (empty when it has none).
QString SaveDrawerMovements(Database& db, const DrawerDocument& document, QList<DrawerMovement> movements);

// Whether a stored movement's state is closed ('C'): a partial close, a shift close or a
// count closed it, whatever its date.
bool MovementClosed(const QString& ccd_estado);

// The shift a document's stored drawer movements were written in (the first that
// names one); empty when it has none.
QString StoredMovementShift(Database& db, const QString& company, const QString& location, const QString& documentType,
                            qint64 number);

}  // namespace quorbit
