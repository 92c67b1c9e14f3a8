#pragma once

#include "platform/Row.h"
#include "session/SessionContext.h"

#include <QList>
#include <QString>
#include <optional>

namespace quorbit {

// A saved return or credit note as its print reads it: one record per line, in item
// order, each carrying the document's columns with its company (cia_descripcion,
// cia_rnc, cia_slogan), location (loc_descripcion, loc_direccion, loc_telefono,
// loc_responsable, responsable_puesto), customer (clt_nombres as nombre_cliente,
// clt_apellidos, clt_direccion, clt_telefono, clt_cedula), seller (ven_nombre), term
// (cpa_descripcion), document type (tdo_descripcion, tdo_autorizar_imprimir,
// tdo_autorizar, tdo_ind_encabezados, tdo_ind_ncf, tdo_msg_pie_pagina), the line's
// columns and its article's art_descripcion, art_referencia and art_porciento_itbis
// (as art_itbis).
struct ReturnPrintData {
    QList<Row> rows;

    const Row& header() const { return rows.first(); }
    QString type() const { return header().text(QStringLiteral("tdo_codigo")); }
    qint64 number() const { return header().integer(QStringLiteral("dev_codigo")); }
    QString state() const { return header().text(QStringLiteral("dev_estado")).trimmed(); }
    bool pending() const { return state() == QLatin1String("P"); }
    bool printed() const { return header().text(QStringLiteral("dev_impresa")).trimmed() == QLatin1String("S"); }
};

// qryDatos: the document of the current company and location with its lines; none
// when it is not there or has no line whose customer, seller, term and article are
// found (the joins are inner, as the print reads them).
std::optional<ReturnPrintData> qryDatos(SessionContext ctx, const QString& documentType, qint64 number);

}  // namespace quorbit
