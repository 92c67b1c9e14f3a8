#pragma once

#include "session/SessionContext.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>

namespace quorbit {

// The one writer of delivery-note rows (`conduces`, one row per delivered line), for
// the note an invoice makes at its first print and for the notes generated against
// an invoice's pending lines. Company, location and inventory type are the current
// ones; the user who adds the row, starts it and sends it is the current user.

// When a note was started or sent.
struct DeliveryNoteStamp {
    QDate date;
    QTime time;
};

struct DeliveryNoteRow {
    QString tdo_codigo;  // the note's document type
    qint64 con_numero = 0;
    int con_item = 0;
    QString tdo_codigo_factura;
    qint64 fac_numero = 0;
    QDate fac_fecha;
    QString ven_codigo;
    QString clt_codigo;
    QDate con_fecha;
    QTime hora_add;
    QString alm_codigo;
    QString art_codigo;
    QString unm_codigo;
    double con_cantidad = 0;
    double con_entregadas = 0;
    double con_pendientes = 0;
    QString art_serie;
    QString mtr_codigo;  // vehicle
    QString cho_codigo;  // driver
    QString con_comentario;
    std::optional<QString> con_direccion;  // unset: the column is not written
    // con_ind_iniciado / con_ind_enviado 'S' with the date, time and user when set,
    // 'N' (and nothing else) when not.
    std::optional<DeliveryNoteStamp> started;
    std::optional<DeliveryNoteStamp> sent;
};

// Inserts the rows in one batch; a row whose key exists already fails the batch.
void InsertDeliveryNoteRows(SessionContext ctx, const QList<DeliveryNoteRow>& rows);

// Sets the columns of the row of its key (company, location, type, number and item)
// when it exists, else inserts it.
void WriteDeliveryNoteRow(SessionContext ctx, const DeliveryNoteRow& row);

}  // namespace quorbit
