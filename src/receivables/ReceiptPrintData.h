#pragma once

#include "platform/Money.h"
#include "platform/Row.h"
#include "session/SessionContext.h"

#include <QList>
#include <QString>
#include <optional>

namespace quorbit {

// A saved receipt as its print reads it: the header with its company, location,
// collector, customer, seller and document type, the application lines and the
// payment rows.
struct ReceiptPrintData {
    // The receipt's columns (first item) with cia_descripcion, cia_rnc, loc_descripcion,
    // loc_direccion, loc_telefono, loc_fax, cob_nombre, the customer's clt_nombres,
    // clt_apellidos, clt_cedula, clt_telefono, clt_rnc, clt_recibe_notificacion,
    // clt_email and clt_direccion_cliente (the address alone); clt_direccion is the
    // address + ". " + clt_descripcion; ven_nombre; the type's tdo_descripcion,
    // tdo_tipo, tdo_debito_credito, tdo_formato_impresion, tdo_vista_previa,
    // tdo_autorizar_imprimir, tdo_imprimir_cia, tdo_msg_encabezado and
    // tdo_msg_pie_pagina; monto_sinmora, the amount less the late fees of the lines.
    Row header;
    // The application lines, ordered by referenced document and item, each with the
    // referenced invoice's fac_cuotas (empty when it has no breakdown),
    // documento_referencia (type "-" number: the group of the report) and
    // balance_factura (the referenced document's open balance for the customer).
    QList<Row> lines;
    // transacciones_cxc_formas_pago rows of the receipt with fpa_descripcion, by item.
    QList<Row> payments;

    QString type() const { return header.text(QStringLiteral("tdo_codigo")); }
    qint64 number() const { return header.integer(QStringLiteral("cxc_codigo")); }
    QString documentClass() const { return header.text(QStringLiteral("tdo_tipo")).trimmed(); }
    QString state() const { return header.text(QStringLiteral("cxc_estado")).trimmed(); }
    bool printed() const { return header.flag(QStringLiteral("cxc_ind_impresa")); }
    QString customerName() const;  // names, a space and surnames
    Money lateFees() const;         // the sum of the lines' dcc_cargo
    Money discounts() const;        // the sum of the lines' dcc_descuento
};

// The receipt of the current company and location; none when it is not there.
std::optional<ReceiptPrintData> LoadReceiptPrintData(SessionContext ctx, const QString& documentType, qint64 number);

// The same of a queued receipt (the queue tables); each line's balance_factura is the
// document balance stored with it.
std::optional<ReceiptPrintData> LoadQueuedReceiptPrintData(SessionContext ctx, const QString& documentType,
                                                           qint64 number);

}  // namespace quorbit
