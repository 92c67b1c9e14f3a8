/*
 * Translates between stored rows and the receipt types in memory. One function reads a detail row
 * into a ReceiptLine, and the other two build the column values for a detail row and a header row;
 * none of them touches the database. The line functions are not mirror images, because reading
 * takes in more columns than writing gives back.
 */
#include "receivables/ApplicationLines.h"

namespace quorbit {

ReceiptLine ReadApplicationLine(const Row& row)
{
    ReceiptLine line;
    line.tdo_codigo = row.text(QStringLiteral("tdo_codigo_referencia")).trimmed();
    // The number is an integer in the row but text in the line; ApplicationLineColumns turns it
    // back.
    line.cxc_codigo = QString::number(row.integer(QStringLiteral("cxc_codigo_referencia")));
    line.pag_codigo = row.text(QStringLiteral("pag_codigo_referencia")).trimmed();
    line.fecha_vence = row.date(QStringLiteral("dcc_fecha_vence"));
    line.balance = row.money(QStringLiteral("dcc_monto_pendiente"));
    line.lateFee = row.money(QStringLiteral("dcc_cargo_generado"));
    line.lateFeeDiscount = row.money(QStringLiteral("dcc_descuento_cargo"));
    line.lateFeeCollected = row.money(QStringLiteral("dcc_cargo"));
    line.capitalDiscount = row.money(QStringLiteral("dcc_descuento"));
    line.capital = row.money(QStringLiteral("dcc_monto"));
    line.balanceAfter = row.money(QStringLiteral("dcc_balance_actual"));
    line.documentBalance = row.money(QStringLiteral("dcc_balance_factura"));
    line.fac_ncf = row.text(QStringLiteral("fac_ncf")).trimmed();
    return line;
}

// The generated fee, its discount, the document's balance and the NCF are read above but are not
// among these columns. A blank or non-numeric cxc_codigo is written as 0, since toLongLong gives 0
// on failure.
Row ApplicationLineColumns(const QDate& documentDate, const ReceiptLine& line)
{
    return Row{{"dcc_fecha", documentDate},
               {"dcc_fecha_vence", line.fecha_vence},
               {"dcc_monto", line.capital.toVariant()},
               {"dcc_monto_pendiente", line.balance.toVariant()},
               {"tdo_codigo_referencia", line.tdo_codigo.trimmed()},
               {"cxc_codigo_referencia", line.cxc_codigo.trimmed().toLongLong()},
               {"pag_codigo_referencia", line.pag_codigo.trimmed()},
               {"dcc_cargo", line.lateFeeCollected.toVariant()},
               {"dcc_descuento", line.capitalDiscount.toVariant()},
               {"dcc_balance_actual", line.balanceAfter.toVariant()}};
}

// The net amount goes whole to one side: for a net of 1,000.00, `collects` true gives paid 0 and
// balance 1,000.00, and false gives the reverse. Codes are trimmed, while the reference and
// concept go in as they stand.
Row ApplicationHeaderColumns(const Receipt& receipt, bool collects, const QString& state)
{
    return Row{{"cxc_referencia", receipt.cxc_referencia},
               {"clt_codigo", receipt.clt_codigo.trimmed()},
               {"cxc_fecha", receipt.cxc_fecha},
               {"cob_codigo", receipt.cob_codigo.trimmed()},
               {"ven_codigo", receipt.ven_codigo.trimmed()},
               {"cxc_concepto", receipt.cxc_concepto},
               {"cxc_monto_original", receipt.net.toVariant()},
               {"cxc_monto_pagado", (collects ? Money() : receipt.net).toVariant()},
               {"cxc_balance", (collects ? receipt.net : Money()).toVariant()},
               {"caj_codigo", receipt.caj_codigo.trimmed()},
               {"cxc_estado", state},
               {"mon_codigo", receipt.mon_codigo.trimmed()},
               {"mon_tasa", receipt.mon_tasa},
               {"cxc_entrada_generada", QStringLiteral("N")}};
}

}  // namespace quorbit
