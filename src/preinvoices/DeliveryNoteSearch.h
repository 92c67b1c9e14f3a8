#pragma once

#include "platform/Money.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <QVariantList>

namespace quorbit {

// What the delivery-note printing window searches by: its edits as typed. A blank
// field adds no condition.
struct DeliveryNoteCriteria {
    QString tdo_codigo;   // invoice document type
    QString fac_numero;   // invoice number
    QString con_numero;   // delivery-note number
    QString fac_fechad;   // invoice date from, "dd/mm/yyyy"
    QString fac_fechah;   // invoice date to, "dd/mm/yyyy"
    QString alm_codigo;   // warehouse
    QString clt_codigo;   // customer
};

// One delivery-note line of the search, with the company, location, document-type,
// article, vehicle, driver, seller and invoice-breakdown columns the report and the
// ticket print. Named after the search's columns.
struct DeliveryNoteLine {
    // The line itself (conduces).
    QString cia_codigo;
    QString loc_codigo;
    QString tdo_codigo;
    qint64 con_numero = 0;
    qint64 con_item = 0;
    QDate con_fecha;
    QString tdo_codigo_factura;
    qint64 fac_numero = 0;
    QDate fac_fecha;
    QString clt_codigo;
    QString alm_codigo;
    QString tpi_codigo;
    QString art_codigo;
    QString unm_codigo;
    double con_cantidad = 0;
    QString con_comentario;
    QString cho_codigo;
    QString mtr_codigo;
    QString art_serie;
    QTime hora_add;
    QString con_direccion;
    QString ven_codigo;
    bool con_ind_impreso = false;  // 'S': printed before
    QString con_entregado_a;

    // Company and location.
    QString cia_descripcion;
    QString cia_slogan;
    QString loc_descripcion;
    QString loc_direccion;
    QString loc_telefono;
    QString loc_fax;

    // The delivery note's document type.
    QString tdo_descripcion;
    // As stored: the ticket prints the company lines when it is 'S'; the report hides
    // the location's telephone and fax when it is 'N'.
    QString tdo_ind_encabezados;
    QString tdo_msg_encabezado;
    QString tdo_msg_pie_pagina;
    bool tdo_vista_previa = false;      // 'S'
    QString tdo_formato_impresion;      // 'P': the ticket

    // The invoice's document type.
    QString tdo_descripcion_factura;
    QString tdo_afecta_cxc;             // 'S': a credit sale

    QString alm_descripcion;
    QString art_descripcion;
    QString mod_codigo;
    QString art_referencia;
    QString mtr_descripcion;
    QString mtr_placa;
    QString cho_nombres;
    QString ven_nombre;

    // The invoice's breakdown (facturas_desglose); 0 and a null date without one.
    Money fac_completivo_inicial;
    QDate fac_vence_completivo;
    Money fac_inicial_nopagado;
    QDate fac_vence_inicial_npag;

    bool printsOnTicket() const;  // tdo_formato_impresion is 'P'
};

// A delivery note of the result: its document type and number (at the current
// company and location).
struct DeliveryNoteKey {
    QString tdo_codigo;
    qint64 con_numero = 0;

    bool operator==(const DeliveryNoteKey&) const = default;
};

// The search's SQL and its bound values, in order.
struct DeliveryNoteQuery {
    QString sql;
    QVariantList params;
};

// The search of the current company and location, one bound condition per filled
// field. A number field that is not a whole number, or a date field that is not a
// date, throws Refusal. The criteria are not checked for completeness here.
DeliveryNoteQuery BuildDeliveryNoteQuery(const Session& session, const DeliveryNoteCriteria& criteria);

// "Buscar": refuses missing criteria ("Debe especificar un tipo de factura.!" when
// the type and the delivery-note number are blank, "Debe especificar un número de
// factura.!" when the invoice number and the delivery-note number are blank), runs
// the search and refuses an empty result ("No se encontraron registros con estos
// criterios.!"). Rows in the order of company, location, document type and number
// of the note, then its item.
QList<DeliveryNoteLine> SearchDeliveryNotes(SessionContext ctx, const DeliveryNoteCriteria& criteria);

// The notes of a result, each once, in the order of their first line.
QList<DeliveryNoteKey> DeliveryNotesOf(const QList<DeliveryNoteLine>& lines);

// The lines of one note of a result, in their order.
QList<DeliveryNoteLine> LinesOfDeliveryNote(const QList<DeliveryNoteLine>& lines, const DeliveryNoteKey& note);

}  // namespace quorbit
