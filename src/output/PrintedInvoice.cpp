/*
 * Reads a stored invoice with everything its printouts need and works out which buyer they name.
 * The header is read first and decides whether the invoice exists; the lines, the payments and the
 * two possible customer rows follow, most of them under the same four-part key. The buyer is then
 * resolved from the loaded rows alone, without going back to the database.
 */
#include "output/PrintedInvoice.h"

#include "platform/Database.h"

namespace quorbit {

std::optional<PrintedInvoice> LoadPrintedInvoice(Database& db, const QString& company, const QString& location,
                                                 const QString& documentType, qint64 number)
{
    // The order matches the company, location, type and number marks in the WHERE clauses below.
    const QVariantList key{company, location, documentType, number};
    // Parameters are bound by position, and the mark in the clases_documentos join stands before
    // those of the WHERE, so "FT" has to come ahead of the key. The joins are LEFT joins: an
    // invoice whose seller or payment term no longer exists is still found, with those columns
    // NULL.
    const auto header = db.row(
        QStringLiteral(
            "SELECT fac.*, cia.cia_descripcion, cia.cia_rnc, cia.cia_slogan, cia.cia_email, loc.loc_descripcion, "
            "loc.loc_direccion, loc.loc_telefono, loc.loc_fax, loc.loc_rnc, loc.loc_logo, loc.loc_slogan, "
            "loc.loc_email, dv.div_vence_ncf, ven.ven_nombre, cpa.cpa_descripcion, cpa.cpa_dias, ncf.ncf_descripcion, "
            "cld.ncf_fecha_vence, tdo.tdo_formato, tdo.tdo_descripcion, tdo.tdo_msg_pie_pagina, tdo.tdo_vista_previa, "
            "tdo.tdo_presentar_desglose, tdo.tdo_ind_ncf, tdo.tdo_ind_encabezados, tdo.tdo_msg_encabezado, "
            "tdo.tdo_ind_logo, tdo.tdo_formato_impresion, tdo.tdo_modelo_impresion, tdo.tdo_autorizar, "
            "tdo.tdo_autorizar_imprimir, tdo.tdo_afecta_cxc "
            "FROM facturas fac "
            "LEFT JOIN companias cia ON cia.cia_codigo = fac.cia_codigo "
            "LEFT JOIN localidades loc ON loc.cia_codigo = fac.cia_codigo AND loc.loc_codigo = fac.loc_codigo "
            "LEFT JOIN divisiones dv ON dv.cia_codigo = loc.cia_codigo AND dv.div_codigo = loc.div_codigo "
            "LEFT JOIN vendedores ven ON ven.cia_codigo = fac.cia_codigo AND ven.ven_codigo = fac.ven_codigo "
            "LEFT JOIN condiciones_pago cpa ON cpa.cia_codigo = fac.cia_codigo AND cpa.cpa_codigo = fac.cpa_codigo "
            "LEFT JOIN comprobantes_fiscales ncf ON ncf.cia_codigo = fac.cia_codigo "
            "AND ncf.ncf_codigo = fac.ncf_codigo "
            "LEFT JOIN clases_documentos cld ON cld.cia_codigo = fac.cia_codigo AND cld.cld_codigo = ? "
            "AND cld.ncf_codigo = fac.ncf_codigo "
            "LEFT JOIN tipos_documentos tdo ON tdo.cia_codigo = fac.cia_codigo AND tdo.tdo_codigo = fac.tdo_codigo "
            "WHERE fac.cia_codigo = ? AND fac.loc_codigo = ? AND fac.tdo_codigo = ? AND fac.fac_codigo = ?"),
        QVariantList{QStringLiteral("FT")} + key);
    // Stops before the other queries, so an empty result means that the invoice itself is absent,
    // not that it lacks lines or payments.
    if (!header)
        return std::nullopt;
    PrintedInvoice invoice;
    invoice.header = *header;
    invoice.lines = db.rows(
        QStringLiteral("SELECT dfa.*, art.art_descripcion, art.art_referencia, art.art_itbis, lin.lin_descripcion, "
                       "unm.unm_descripcion "
                       "FROM facturas_detalle dfa "
                       "LEFT JOIN articulos art ON art.cia_codigo = dfa.cia_codigo "
                       "AND art.tpi_codigo = dfa.tpi_codigo AND art.art_codigo = dfa.art_codigo "
                       "LEFT JOIN lineas lin ON lin.cia_codigo = dfa.cia_codigo AND lin.lin_codigo = dfa.lin_codigo "
                       "LEFT JOIN unidades_medidas unm ON unm.unm_codigo = dfa.unm_codigo "
                       "WHERE dfa.cia_codigo = ? AND dfa.loc_codigo = ? AND dfa.tdo_codigo = ? "
                       "AND dfa.fac_codigo = ? ORDER BY dfa.dfa_item"),
        key);
    // NOT IN is not true for a NULL state, so the IS NULL test is what keeps payments that have no
    // state. The two excluded states go after the key because their marks come last.
    invoice.payments = db.rows(
        QStringLiteral("SELECT ffp.*, fp.fpa_descripcion, fp.fpa_tipo_impresion_fiscal "
                       "FROM facturas_formas_pago ffp "
                       "LEFT JOIN formas_pago fp ON fp.cia_codigo = ffp.cia_codigo AND fp.fpa_codigo = ffp.fpa_codigo "
                       "WHERE ffp.cia_codigo = ? AND ffp.loc_codigo = ? AND ffp.tdo_codigo = ? AND ffp.fac_codigo = ? "
                       "AND (ffp.fpa_estado IS NULL OR ffp.fpa_estado NOT IN (?, ?)) "
                       "ORDER BY ffp.fpa_item"),
        key + QVariantList{QStringLiteral("N"), QStringLiteral("R")});
    invoice.walkInCustomer = db.row(
        QStringLiteral("SELECT * FROM facturas_clientes_contado "
                       "WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?"),
        key);
    // The customer code comes from the header just read, so this query cannot run before it.
    invoice.customer = db.row(QStringLiteral("SELECT * FROM clientes WHERE cia_codigo = ? AND clt_codigo = ?"),
                              {company, header->text("clt_codigo")});
    return invoice;
}

// Later sources overwrite earlier ones: the screen name, then the registered customer's address,
// phone and id, then the walk-in row. A registered customer does not change the name, which stays
// as the screen gave it.
PrintedBuyer ResolvePrintedBuyer(const PrintedInvoice& invoice, const QString& screenName, BuyerIdOrder order)
{
    PrintedBuyer buyer;
    buyer.name = screenName;
    if (invoice.customer) {
        const Row& c = *invoice.customer;
        buyer.address = c.text("clt_direccion");
        buyer.phone = c.text("clt_telefono");
        // The winning id is the one applied second. Under CedulaWins, an RNC "101" and a cédula
        // "001" print "001", while a blank cédula leaves "101" in place.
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
        // In this order the walk-in row gives only the name and the id; the address and phone stay
        // those of the registered customer, if there is one.
        if (order == BuyerIdOrder::RncWins) {
            buyer.taxId = w.text("clt_cedula");
        } else {
            // These replace the registered customer's values even when the walk-in row's are
            // blank.
            buyer.address = w.text("clt_direccion");
            buyer.phone = w.text("clt_telefono");
            if (buyer.taxId.trimmed().isEmpty())
                buyer.taxId = w.text("clt_cedula");
        }
    }
    return buyer;
}

}  // namespace quorbit
