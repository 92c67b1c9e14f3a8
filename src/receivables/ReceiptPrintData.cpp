/*
 * Gathers what a receipt print needs into one ReceiptPrintData: a header row joined with its
 * master data, the application lines and the payment forms. One private loader serves both the
 * ledger tables and the queue tables, and a PrintTables value carries the table names and the one
 * switch between them. Values the tables do not hold directly are inserted into the loaded rows
 * under column names, so they are read like stored columns. The lines must be loaded before the
 * header is completed, because one header value is derived from their late fees.
 */
#include "receivables/ReceiptPrintData.h"

#include "platform/Database.h"

namespace quorbit {

// Each part is trimmed before joining, so padded columns do not leave gaps. When both are empty
// the result is a single space, not an empty string.
QString ReceiptPrintData::customerName() const
{
    return header.text(QStringLiteral("clt_nombres")).trimmed() + QLatin1Char(' ') +
           header.text(QStringLiteral("clt_apellidos")).trimmed();
}

// Sums the loaded lines in memory, without a query; the loader itself relies on it for
// monto_sinmora.
Money ReceiptPrintData::lateFees() const
{
    Money total;
    for (const Row& line : lines)
        total += line.money(QStringLiteral("dcc_cargo"));
    return total;
}

// Summed like the late fees, but not taken off monto_sinmora.
Money ReceiptPrintData::discounts() const
{
    Money total;
    for (const Row& line : lines)
        total += line.money(QStringLiteral("dcc_descuento"));
    return total;
}

namespace {

// The tables a print reads: a receipt's, or a queued receipt's. Names fixed here, never
// from input.
struct PrintTables {
    QString header;
    QString lines;
    QString payments;
    // Changes two things in the loader: the order of the lines and where balance_factura comes
    // from.
    bool queued = false;
};

std::optional<ReceiptPrintData> LoadPrintData(SessionContext ctx, const PrintTables& tables,
                                              const QString& documentType, qint64 number)
{
    Database& db = ctx.db;
    const Session& s = ctx.session;
    // The values are bound by position, so every query using this key must list company, location,
    // type and number in exactly this order.
    const QVariantList key{s.CurrentCompany, s.CurrentLocation, documentType, number};
    // The inner join makes a receipt whose document type is not defined count as not found, while
    // a missing collector, customer or salesperson only leaves its columns null. Several rows can
    // share the key, which has no item; the ordering puts the lowest cxc_item first.
    std::optional<Row> header = db.row(
        QStringLiteral(
            "SELECT cxc.*, cia.cia_descripcion, cia.cia_rnc, loc.loc_descripcion, loc.loc_direccion, loc.loc_telefono, "
            "loc.loc_fax, cob.cob_nombre, clt.clt_nombres, clt.clt_apellidos, clt.clt_cedula, clt.clt_telefono, "
            "clt.clt_direccion AS clt_direccion_cliente, clt.clt_descripcion, clt.clt_rnc, "
            "clt.clt_recibe_notificacion, clt.clt_email, ven.ven_nombre, tdo.tdo_descripcion, tdo.tdo_tipo, "
            "tdo.tdo_debito_credito, tdo.tdo_formato_impresion, tdo.tdo_vista_previa, tdo.tdo_autorizar_imprimir, "
            "tdo.tdo_imprimir_cia, tdo.tdo_msg_encabezado, tdo.tdo_msg_pie_pagina "
            "FROM ") + tables.header + QStringLiteral(" cxc "
            "INNER JOIN tipos_documentos tdo ON tdo.cia_codigo = cxc.cia_codigo AND tdo.tdo_codigo = cxc.tdo_codigo "
            "LEFT JOIN companias cia ON cia.cia_codigo = cxc.cia_codigo "
            "LEFT JOIN localidades loc ON loc.cia_codigo = cxc.cia_codigo AND loc.loc_codigo = cxc.loc_codigo "
            "LEFT JOIN cobradores cob ON cob.cia_codigo = cxc.cia_codigo AND cob.cob_codigo = cxc.cob_codigo "
            "LEFT JOIN clientes clt ON clt.cia_codigo = cxc.cia_codigo AND clt.clt_codigo = cxc.clt_codigo "
            "LEFT JOIN vendedores ven ON ven.cia_codigo = cxc.cia_codigo AND ven.ven_codigo = cxc.ven_codigo "
            "WHERE cxc.cia_codigo = ? AND cxc.loc_codigo = ? AND cxc.tdo_codigo = ? AND cxc.cxc_codigo = ? "
            "ORDER BY cxc.cxc_item"),
        key);
    if (!header)
        return std::nullopt;

    // For ledger receipts the order set below also decides which document FollowSalesAgreement
    // takes as the last one.
    ReceiptPrintData data;
    // A queued receipt's lines keep their grid order.
    data.lines = db.rows(QStringLiteral("SELECT * FROM ") + tables.lines
                             + QStringLiteral(" WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND "
                                              "cxc_codigo = ? ORDER BY ")
                             + (tables.queued ? QStringLiteral("dcc_item")
                                              : QStringLiteral("tdo_codigo_referencia, cxc_codigo_referencia, dcc_item")),
                         key);

    const QString customer = header->text(QStringLiteral("clt_codigo"));
    // Taken by reference, so the inserted values stay in data.lines. Each line costs two further
    // queries.
    for (Row& line : data.lines) {
        const QString refType = line.text(QStringLiteral("tdo_codigo_referencia"));
        const QVariant refNumber = line.valueOf(QStringLiteral("cxc_codigo_referencia"));
        const QVariant instalments = db.scalar(
            QStringLiteral("SELECT fac_cuotas FROM facturas_desglose WHERE cia_codigo = ? AND loc_codigo = ? "
                           "AND tdo_codigo = ? AND fac_codigo = ?"),
            {s.CurrentCompany, s.CurrentLocation, refType, refNumber});
        // A document without a breakdown row gives empty text here, not zero.
        line.insert(QStringLiteral("fac_cuotas"), instalments.isNull() ? QString() : instalments.toString().trimmed());
        line.insert(QStringLiteral("documento_referencia"), refType + QLatin1Char('-') + refNumber.toString());
        // Adds up what is open on the referenced document for this customer. COALESCE keeps rows
        // with a null pag_codigo, which a bare comparison with 'INI' would drop. Balances of 100,
        // 50 and -20 plus an INI row of 30 give 150; with no matching row SUM is null and becomes
        // zero below.
        const QVariant open = db.scalar(
            QStringLiteral("SELECT SUM(cxc_balance) FROM transacciones_cxc WHERE cia_codigo = ? AND loc_codigo = ? "
                           "AND tdo_codigo = ? AND cxc_codigo = ? AND clt_codigo = ? "
                           "AND COALESCE(pag_codigo, '') <> 'INI' AND cxc_balance > 0"),
            {s.CurrentCompany, s.CurrentLocation, refType, refNumber, customer});
        // A queued receipt shows the document's balance stored with its line.
        line.insert(QStringLiteral("balance_factura"),
                    tables.queued ? line.money(QStringLiteral("dcc_balance_factura")).toVariant()
                                  : (open.isNull() ? Money() : Money::fromVariant(open)).toVariant());
    }

    // The left join keeps a payment whose form is no longer defined, just without its description.
    data.payments = db.rows(
        QStringLiteral("SELECT ffp.*, fpa.fpa_descripcion FROM ") + tables.payments + QStringLiteral(" ffp "
                       "LEFT JOIN formas_pago fpa ON fpa.cia_codigo = ffp.cia_codigo AND fpa.fpa_codigo = ffp.fpa_codigo "
                       "WHERE ffp.cia_codigo = ? AND ffp.loc_codigo = ? AND ffp.tdo_codigo = ? AND ffp.cxc_codigo = ? "
                       "ORDER BY ffp.fpa_item"),
        key);

    data.header = *header;
    QString address = header->text(QStringLiteral("clt_direccion_cliente"));
    // Replaces the header's clt_direccion with the customer's address and description joined by ".
    // "; this is why the query selects the address under another name.
    data.header.insert(QStringLiteral("clt_direccion"),
                       address + QStringLiteral(". ") + header->text(QStringLiteral("clt_descripcion")));
    // The original amount less the late fees of all lines: 1000 with fees of 40 and 10 gives 950.
    // It needs data.lines to be filled already.
    data.header.insert(QStringLiteral("monto_sinmora"),
                       (header->money(QStringLiteral("cxc_monto_original")) - data.lateFees()).toVariant());
    return data;
}

}  // namespace

std::optional<ReceiptPrintData> LoadReceiptPrintData(SessionContext ctx, const QString& documentType, qint64 number)
{
    return LoadPrintData(ctx,
                         {QStringLiteral("transacciones_cxc"), QStringLiteral("transacciones_cxc_detalle"),
                          QStringLiteral("transacciones_cxc_formas_pago"), false},
                         documentType, number);
}

// Same result shape as LoadReceiptPrintData, but each line's balance is the one stored when it was
// queued, not the ledger's present one.
std::optional<ReceiptPrintData> LoadQueuedReceiptPrintData(SessionContext ctx, const QString& documentType,
                                                           qint64 number)
{
    return LoadPrintData(ctx,
                         {QStringLiteral("transaccion_cxc_cola"), QStringLiteral("transaccion_cxc_cola_detalle"),
                          QStringLiteral("transaccion_cxc_cola_formas_pago"), true},
                         documentType, number);
}

}  // namespace quorbit
