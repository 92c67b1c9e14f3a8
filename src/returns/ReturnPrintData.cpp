/*
 * Fetches a saved return for printing in a single joined query, so each record holds the
 * document's shared columns beside those of one line. Callers get either a filled ReturnPrintData
 * or nothing, and its accessors then read the shared columns from the first record.
 */
#include "returns/ReturnPrintData.h"

#include "platform/Database.h"

namespace quorbit {

std::optional<ReturnPrintData> qryDatos(SessionContext ctx, const QString& documentType, qint64 number)
{
    // Company and location come from the session, so the caller names the document by type and
    // number alone.
    const Session& s = ctx.session;
    ReturnPrintData data;
    // The layouts' fields and the accessors of ReturnPrintData look columns up by these names, and
    // dev.* supplies those of the document itself, such as dev_estado and dev_impresa. The line's
    // warehouse is aliased to alm_codigo_detalle because the document has its own alm_codigo. The
    // four bound values must stay in the order of the question marks.
    data.rows = ctx.db.rows(
        QStringLiteral(
            "SELECT cia.cia_descripcion, cia.cia_rnc, cia.cia_slogan, loc.loc_descripcion, loc.loc_direccion, "
            "loc.loc_telefono, loc.loc_responsable, loc.responsable_puesto, dev.*, "
            "clt.clt_nombres AS nombre_cliente, clt.clt_apellidos, clt.clt_direccion, clt.clt_telefono, "
            "clt.clt_cedula, ven.ven_nombre, cpa.cpa_descripcion, tdo.tdo_descripcion, tdo.tdo_autorizar_imprimir, "
            "tdo.tdo_autorizar, tdo.tdo_ind_encabezados, tdo.tdo_ind_ncf, tdo.tdo_msg_pie_pagina, "
            "dde.dde_item, dde.alm_codigo AS alm_codigo_detalle, dde.tpi_codigo, dde.art_codigo, dde.unm_codigo, "
            "dde.dde_fecha, dde.dde_cantidad, dde.dde_precio, dde.dde_bruto, dde.dde_descuento, dde.dde_subtotal, "
            "dde.dde_impuesto, dde.dde_neto, dde.dde_costo_unitario, dde.dde_costo_total, dde.dde_porciento_itbis, "
            "dde.dde_estado, art.art_descripcion, art.art_referencia, art.art_porciento_itbis AS art_itbis "
            "FROM devoluciones_ventas dev "
            "INNER JOIN companias cia ON cia.cia_codigo = dev.cia_codigo "
            "INNER JOIN localidades loc ON loc.cia_codigo = dev.cia_codigo AND loc.loc_codigo = dev.loc_codigo "
            "INNER JOIN tipos_documentos tdo ON tdo.cia_codigo = dev.cia_codigo AND tdo.tdo_codigo = dev.tdo_codigo "
            "INNER JOIN devoluciones_ventas_detalle dde ON dde.cia_codigo = dev.cia_codigo "
            "AND dde.loc_codigo = dev.loc_codigo AND dde.tdo_codigo = dev.tdo_codigo AND dde.dev_codigo = dev.dev_codigo "
            "INNER JOIN clientes clt ON clt.cia_codigo = dev.cia_codigo AND clt.clt_codigo = dev.clt_codigo "
            "INNER JOIN vendedores ven ON ven.cia_codigo = dev.cia_codigo AND ven.ven_codigo = dev.ven_codigo "
            "INNER JOIN condiciones_pago cpa ON cpa.cia_codigo = dev.cia_codigo AND cpa.cpa_codigo = dev.cpa_codigo "
            "INNER JOIN articulos art ON art.cia_codigo = dde.cia_codigo AND art.tpi_codigo = dde.tpi_codigo "
            "AND art.art_codigo = dde.art_codigo "
            "WHERE dev.cia_codigo = ? AND dev.loc_codigo = ? AND dev.tdo_codigo = ? AND dev.dev_codigo = ? "
            "ORDER BY dde.dde_item"),
        {s.CurrentCompany, s.CurrentLocation, documentType, number});
    // header() calls first() on the list, which needs at least one element, so an empty result
    // must not leave here as data.
    if (data.rows.isEmpty())
        return std::nullopt;
    return data;
}

}  // namespace quorbit
