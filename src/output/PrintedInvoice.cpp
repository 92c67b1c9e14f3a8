#include "output/PrintedInvoice.h"

#include "platform/Database.h"

namespace quorbit {

std::optional<PrintedInvoice> LoadPrintedInvoice(Database& db, const QString& company, const QString& location,
                                                 const QString& documentType, qint64 number)
{
    const QVariantList key{company, location, documentType, number};
    const auto header = db.row(
        QStringLiteral(
            "SELECT f.*, t.tdo_descripcion, t.tdo_ind_encabezados, t.tdo_ind_ncf, t.tdo_msg_pie_pagina, "
            "       t.tdo_formato, c.cia_descripcion, c.cia_slogan, c.cia_rnc, l.loc_descripcion, "
            "       l.loc_direccion, l.loc_telefono, l.loc_rnc "
            "  FROM facturas f "
            "  LEFT JOIN tipos_documentos t ON t.cia_codigo = f.cia_codigo AND t.tdo_codigo = f.tdo_codigo "
            "  LEFT JOIN companias c ON c.cia_codigo = f.cia_codigo "
            "  LEFT JOIN localidades l ON l.cia_codigo = f.cia_codigo AND l.loc_codigo = f.loc_codigo "
            " WHERE f.cia_codigo = ? AND f.loc_codigo = ? AND f.tdo_codigo = ? AND f.fac_codigo = ?"),
        key);
    if (!header)
        return std::nullopt;
    PrintedInvoice invoice;
    invoice.header = *header;
    invoice.lines = db.rows(
        QStringLiteral("SELECT d.*, a.art_descripcion, a.art_referencia, a.art_itbis "
                       "  FROM facturas_detalle d "
                       "  LEFT JOIN articulos a ON a.cia_codigo = d.cia_codigo AND a.tpi_codigo = d.tpi_codigo "
                       "                       AND a.art_codigo = d.art_codigo "
                       " WHERE d.cia_codigo = ? AND d.loc_codigo = ? AND d.tdo_codigo = ? AND d.fac_codigo = ? "
                       " ORDER BY d.dfa_item"),
        key);
    invoice.payments = db.rows(
        QStringLiteral("SELECT p.fpa_codigo, p.fpa_monto, m.fpa_descripcion, m.fpa_tipo_impresion_fiscal "
                       "  FROM facturas_formas_pago p "
                       "  LEFT JOIN formas_pago m ON m.cia_codigo = p.cia_codigo AND m.fpa_codigo = p.fpa_codigo "
                       " WHERE p.cia_codigo = ? AND p.loc_codigo = ? AND p.tdo_codigo = ? AND p.fac_codigo = ? "
                       "   AND COALESCE(p.fpa_estado, '') NOT IN ('N', 'R') "
                       " ORDER BY p.fpa_item"),
        key);
    invoice.walkInCustomer = db.row(
        QStringLiteral("SELECT clt_nombres, clt_direccion, clt_telefono, clt_cedula FROM facturas_clientes_contado "
                       " WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?"),
        key);
    invoice.customer = db.row(
        QStringLiteral("SELECT * FROM clientes WHERE cia_codigo = ? AND clt_codigo = ?"),
        {company, header->text("clt_codigo")});
    return invoice;
}

PrintedBuyer ResolvePrintedBuyer(const PrintedInvoice& invoice, const QString& screenName, BuyerIdOrder order)
{
    PrintedBuyer buyer;
    buyer.name = screenName;
    if (invoice.customer) {
        const Row& c = *invoice.customer;
        buyer.address = c.text("clt_direccion");
        buyer.phone = c.text("clt_telefono");
        const QString first = order == BuyerIdOrder::CedulaWins ? c.text("clt_rnc") : c.text("clt_cedula");
        const QString second = order == BuyerIdOrder::CedulaWins ? c.text("clt_cedula") : c.text("clt_rnc");
        if (!first.trimmed().isEmpty())
            buyer.taxId = first;
        if (!second.trimmed().isEmpty())
            buyer.taxId = second;
    }
    if (invoice.walkInCustomer) {
        const Row& w = *invoice.walkInCustomer;
        buyer.name = w.text("clt_nombres");
        if (order == BuyerIdOrder::RncWins) {
            buyer.taxId = w.text("clt_cedula");
        } else {
            buyer.address = w.text("clt_direccion");
            buyer.phone = w.text("clt_telefono");
            if (buyer.taxId.trimmed().isEmpty())
                buyer.taxId = w.text("clt_cedula");
        }
    }
    return buyer;
}

}  // namespace quorbit
