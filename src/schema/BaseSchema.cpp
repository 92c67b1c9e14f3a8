/*
 * Holds the base schema in memory and creates it in a database. The table definitions come from an
 * included list and are wrapped in a catalog for lookup by name; the views are SELECT texts
 * assembled for a given dialect, because text concatenation differs between engines.
 * CreateBaseSchema joins the two: it hands the tables and the views in the database's own dialect
 * to CreateMissingTables, then asks for the search indexes. The tables, the catalog and the
 * default views are each built once, on first use, and shared by reference afterwards. The lookups
 * at the end read the definitions and not the database, so they need no connection.
 */
#include "schema/BaseSchema.h"

#include "platform/Database.h"
#include "schema/ArticleTrigramIndex.h"
#include "schema/EcfStateSearchIndexes.h"
#include "schema/PendingStateIndexes.h"

namespace quorbit {

namespace {

// The views are written once; the only engine difference they need is text
// concatenation, which the dialect spells.
std::vector<ViewDef> MakeViews(const SqlDialect& d)
{
    // Each entry pairs a view's name with the SELECT that defines it. Every view here reads base
    // tables directly and none selects from another view, so their order in the list carries no
    // dependency; a view built on top of another would have to be pushed after it. Fragments
    // shared by several views are plain strings with fixed table aliases (f, c, fo, w), so a
    // SELECT that splices one in must join the table under that alias.
    std::vector<ViewDef> views;

    // A warehouse serves its own location; one that names no location serves them all.
    views.push_back({QStringLiteral("viewalmacen_localidad"),
                     QStringLiteral("SELECT a.cia_codigo, a.alm_codigo, l.loc_codigo "
                                    "FROM almacenes a INNER JOIN localidades l ON l.cia_codigo = a.cia_codigo "
                                    "AND (COALESCE(a.loc_codigo, '') = '' OR a.loc_codigo = l.loc_codigo)")});

    // One row per assignment of a user to a company. The inner join drops an assignment whose user
    // no longer has a row in usuarios, so usr_nombre always belongs to an existing user. The
    // location view below differs: it keeps such an assignment.
    views.push_back({QStringLiteral("viewcompania_usuario"),
                     QStringLiteral("SELECT uc.cia_codigo, uc.usr_codigo, u.usr_nombre "
                                    "FROM usuario_compania uc INNER JOIN usuarios u ON u.usr_codigo = uc.usr_codigo")});

    // One row per assignment of a user to a location. The location must exist, since the inner
    // join drops the row otherwise, but the division and the user may be missing: div_descripcion,
    // usr_email and usr_ind_administrador are then NULL. A reader that tests the administrator
    // flag has to expect that NULL. div_codigo is taken from the location, so it keeps its value
    // even when divisiones has no such row.
    views.push_back({QStringLiteral("viewlocalidad_usuario"),
                     QStringLiteral("SELECT ul.cia_codigo, l.div_codigo, dv.div_descripcion, ul.loc_codigo, ul.usr_codigo, "
                                    "u.usr_email, u.usr_ind_administrador "
                                    "FROM usuarios_localidades ul "
                                    "INNER JOIN localidades l ON l.cia_codigo = ul.cia_codigo AND l.loc_codigo = ul.loc_codigo "
                                    "LEFT JOIN divisiones dv ON dv.cia_codigo = l.cia_codigo AND dv.div_codigo = l.div_codigo "
                                    "LEFT JOIN usuarios u ON u.usr_codigo = ul.usr_codigo")});

    // The buyer's tax identification: the cédula the walk-in buyer gave on the sale
    // (facturas_clientes_contado, alias `w`), else the customer's RNC, else the
    // customer's cédula (alias `c`).
    const auto taxId = [](const QString& w, const QString& c) {
        // NULLIF over TRIM turns a blank into NULL so that COALESCE moves on; a plain COALESCE
        // would stop at an empty string. With a walk-in cédula of spaces, an empty RNC and a
        // customer's cédula '123', the result is '123'; with all three blank it is NULL. A missing
        // walk-in or customer row gives NULLs through the left joins and falls through in the same
        // way. The arguments are table aliases, and %2 is filled in at both of its places.
        return QStringLiteral("COALESCE(NULLIF(TRIM(%1.clt_cedula), ''), NULLIF(TRIM(%2.clt_rnc), ''), "
                              "NULLIF(TRIM(%2.clt_cedula), ''))")
            .arg(w, c);
    };
    // The identification of the invoice a return or a note modifies (its walk-in
    // buyer `wo`, its customer `co`), else that of the document's own customer `c`.
    const QString modifiedTaxId = QStringLiteral("COALESCE(") + taxId(QStringLiteral("wo"), QStringLiteral("co"))
                                  + QStringLiteral(", NULLIF(TRIM(c.clt_rnc), ''), NULLIF(TRIM(c.clt_cedula), ''))");
    // The walk-in buyer and the customer of the invoice `fo`.
    const QString modifiedInvoiceBuyer = QStringLiteral(
        "LEFT JOIN facturas_clientes_contado wo ON wo.cia_codigo = fo.cia_codigo AND wo.loc_codigo = fo.loc_codigo "
        "AND wo.tdo_codigo = fo.tdo_codigo AND wo.fac_codigo = fo.fac_codigo "
        "LEFT JOIN clientes co ON co.cia_codigo = fo.cia_codigo AND co.clt_codigo = fo.clt_codigo ");

    // The sales of the monthly 607 file, one row per document that carries a fiscal
    // number or may: invoices neither voided ('R') nor held ('H'); pending and applied
    // returns and credit notes with the number of the invoice they modify; notes on
    // account with a fiscal number, their class the number's first three characters,
    // the number they modify that of their first application line's invoice, their
    // amount before tax and no ITBIS. `clase_documento` is F (invoice), D (return or
    // credit note) or N (note on account); `credito` the document type's
    // tdo_afecta_cxc; `rnc_cedula` the buyer's identification, for a return or a note
    // that of the invoice it modifies. Amounts in the document's currency
    // (`mon_codigo`, `mon_tasa`).
    views.push_back({QStringLiteral("view607"),
                     QStringLiteral("SELECT f.cia_codigo, f.loc_codigo, f.tdo_codigo, f.fac_codigo AS documento, "
                                    "'F' AS clase_documento, f.ncf_codigo, f.fac_ncf AS comprobante_fiscal, "
                                    "f.fac_fecha AS fecha_trs, 1 AS orden, ")
                         + taxId(QStringLiteral("w"), QStringLiteral("c"))
                         + QStringLiteral(" AS rnc_cedula, CAST(NULL AS VARCHAR(20)) AS ncf_modificado, "
                                          "f.fac_subtotal AS monto, f.fac_impuesto AS monto_itbis, f.fac_neto AS monto_neto, "
                                          "f.mon_codigo, f.mon_tasa, COALESCE(tdo.tdo_afecta_cxc, 'N') AS credito "
                                          "FROM facturas f "
                                          "LEFT JOIN facturas_clientes_contado w ON w.cia_codigo = f.cia_codigo "
                                          "AND w.loc_codigo = f.loc_codigo AND w.tdo_codigo = f.tdo_codigo "
                                          "AND w.fac_codigo = f.fac_codigo "
                                          "LEFT JOIN clientes c ON c.cia_codigo = f.cia_codigo AND c.clt_codigo = f.clt_codigo "
                                          "LEFT JOIN tipos_documentos tdo ON tdo.cia_codigo = f.cia_codigo "
                                          "AND tdo.tdo_codigo = f.tdo_codigo "
                                          "WHERE COALESCE(f.fac_estado, '') NOT IN ('R', 'H') "
                                          "UNION ALL "
                                          "SELECT d.cia_codigo, d.loc_codigo, d.tdo_codigo, d.dev_codigo, 'D', d.ncf_codigo, "
                                          "d.dev_ncf, d.dev_fecha, 2, ")
                         + modifiedTaxId
                         + QStringLiteral(", d.fac_ncf, d.dev_subtotal, d.dev_impuesto, d.dev_neto, d.mon_codigo, d.mon_tasa, "
                                          "'N' "
                                          "FROM devoluciones_ventas d "
                                          "LEFT JOIN facturas fo ON fo.cia_codigo = d.cia_codigo AND fo.loc_codigo = d.loc_codigo "
                                          "AND fo.tdo_codigo = d.tdo_codigo_referencia AND fo.fac_codigo = d.fac_codigo_referencia ")
                         + modifiedInvoiceBuyer
                         + QStringLiteral("LEFT JOIN clientes c ON c.cia_codigo = d.cia_codigo AND c.clt_codigo = d.clt_codigo "
                                          "WHERE d.dev_estado IN ('P', 'A') "
                                          "UNION ALL "
                                          "SELECT t.cia_codigo, t.loc_codigo, t.tdo_codigo, t.cxc_codigo, 'N', "
                                          "SUBSTRING(t.cxc_ncf, 1, 3), t.cxc_ncf, t.cxc_fecha, 3, ")
                         + modifiedTaxId
                         + QStringLiteral(", a.fac_ncf, t.cxc_monto_original, CAST(0 AS NUMERIC(18, 2)), t.cxc_monto_original, "
                                          "t.mon_codigo, t.mon_tasa, 'N' "
                                          "FROM transacciones_cxc t "
                                          "LEFT JOIN transacciones_cxc_detalle a ON a.cia_codigo = t.cia_codigo "
                                          "AND a.loc_codigo = t.loc_codigo AND a.tdo_codigo = t.tdo_codigo "
                                          "AND a.cxc_codigo = t.cxc_codigo "
                                          "AND a.dcc_item = (SELECT MIN(b.dcc_item) FROM transacciones_cxc_detalle b "
                                          "WHERE b.cia_codigo = t.cia_codigo AND b.loc_codigo = t.loc_codigo "
                                          "AND b.tdo_codigo = t.tdo_codigo AND b.cxc_codigo = t.cxc_codigo) "
                                          "LEFT JOIN facturas fo ON fo.cia_codigo = a.cia_codigo AND fo.loc_codigo = a.loc_codigo "
                                          "AND fo.tdo_codigo = a.tdo_codigo_referencia AND fo.fac_codigo = a.cxc_codigo_referencia ")
                         + modifiedInvoiceBuyer
                         + QStringLiteral("LEFT JOIN clientes c ON c.cia_codigo = t.cia_codigo AND c.clt_codigo = t.clt_codigo "
                                          "WHERE t.cxc_item = 1 AND COALESCE(t.cxc_ncf, '') <> '' "
                                          "AND t.cxc_estado IN ('P', 'A')")});

    // The annex of the monthly IT-1 return, per year, month, company and location:
    // section 0 the sales by fiscal receipt type (count, amount before ITBIS, ITBIS,
    // total); section 1 the same sales by the kind of their payment forms (a financed
    // sale's down payment by its method, the rest as credit). Amounts are summed per
    // currency and rate (`mon_codigo`, `mon_tasa`) so that the reader converts each
    // sum into the company's currency as the documents convert.
    const QString year = QStringLiteral("CAST(SUBSTRING(CAST(f.fac_fecha AS VARCHAR(10)), 1, 4) AS INTEGER)");
    // Year and month are cut out of the date's text, which must begin as YYYY-MM: '2024-03-15'
    // gives characters 1 to 4, '2024', and characters 6 and 7, '03'. The cast to INTEGER drops the
    // leading zero, so March is 3 and a reader filters on numbers, not on '03'. Both expressions
    // read the alias f, the invoice, so a payment row falls in the month of its invoice.
    const QString month = QStringLiteral("CAST(SUBSTRING(CAST(f.fac_fecha AS VARCHAR(10)), 6, 2) AS INTEGER)");
    // The FROM and WHERE of section 0: sales neither voided nor held, with a fiscal number, of a
    // document type that carries one. The COALESCE on the state matters because NULL NOT IN (...)
    // is not true, and an invoice without a state would otherwise drop out. The three branches of
    // section 1 need other joins and so spell out the same conditions themselves; a change to
    // which sales count has to be made in all four places, or the two sections stop describing the
    // same sales.
    const QString sales = QStringLiteral(
        "FROM facturas f "
        "INNER JOIN tipos_documentos tdo ON tdo.cia_codigo = f.cia_codigo AND tdo.tdo_codigo = f.tdo_codigo "
        "WHERE COALESCE(f.fac_estado, '') NOT IN ('R', 'H') AND COALESCE(f.fac_ncf, '') <> '' "
        "AND tdo.tdo_ind_ncf = 'S' ");
    // One sale, counted once however many payment rows it has.
    const QString documentKey =
        d.concat({QStringLiteral("f.loc_codigo"), QStringLiteral("'-'"), QStringLiteral("f.tdo_codigo"),
                  QStringLiteral("'-'"), QStringLiteral("CAST(f.fac_codigo AS VARCHAR(20))")});
    // The first four columns of every branch of the union. UNION ALL matches columns by position
    // and takes their names from the first branch, so each branch must go on in the same order:
    // section, its title, code, description, document key, amount, ITBIS, total, currency and
    // rate, fourteen columns in all. A column added to one branch has to be added to the other
    // three at the same position.
    const QString lineColumns = QStringLiteral("SELECT ") + year + QStringLiteral(" AS ano, ") + month
                                + QStringLiteral(" AS mes, f.cia_codigo, f.loc_codigo, ");
    // Section 1 splits sales by tdo_afecta_cxc. Where it is not 'S', NULL included, each payment
    // row counts under its kind, in its own currency. Where it is 'S', the down payment and the
    // remainder are separate rows: a net of 10,000 with 2,000 down gives 2,000 under the down
    // payment's kind and 8,000 under CREDITO, and a part that is not above zero gives no row.
    // COUNT(DISTINCT) counts a sale once per kind, so one paid in two kinds appears in both
    // counts. Receipt descriptions join only for section 0, so a payment kind equal to a receipt
    // code cannot pick one up.
    views.push_back(
        {QStringLiteral("viewanexoit1"),
         QStringLiteral("SELECT x.ano, x.mes, x.cia_codigo, MAX(cia.cia_descripcion) AS compania, x.loc_codigo, x.orden, "
                        "MAX(x.tipo) AS tipo, x.codigo, MAX(COALESCE(cf.ncf_descripcion, x.descripcion)) AS descripcion, "
                        "COUNT(DISTINCT x.documento) AS cantidad, SUM(x.monto) AS monto, "
                        "SUM(x.monto_itbis) AS monto_itbis, SUM(x.monto_neto) AS monto_neto, x.mon_codigo, x.mon_tasa "
                        "FROM (")
             + lineColumns
             + QStringLiteral("0 AS orden, 'VENTAS POR TIPO DE COMPROBANTE' AS tipo, f.ncf_codigo AS codigo, "
                              "f.ncf_codigo AS descripcion, ")
             + documentKey
             + QStringLiteral(" AS documento, f.fac_subtotal AS monto, f.fac_impuesto AS monto_itbis, "
                              "f.fac_neto AS monto_neto, f.mon_codigo, f.mon_tasa ")
             + sales
             + QStringLiteral("UNION ALL ") + lineColumns
             + QStringLiteral("1, 'VENTAS POR FORMA DE PAGO', COALESCE(fp.fpa_tipo, 'OTRA'), "
                              "COALESCE(fp.fpa_tipo, 'OTRA'), ")
             + documentKey
             + QStringLiteral(", p.fpa_monto, CAST(0 AS NUMERIC(18, 2)), p.fpa_monto, p.mon_codigo, p.mon_tasa "
                              "FROM facturas_formas_pago p "
                              "INNER JOIN facturas f ON f.cia_codigo = p.cia_codigo AND f.loc_codigo = p.loc_codigo "
                              "AND f.tdo_codigo = p.tdo_codigo AND f.fac_codigo = p.fac_codigo "
                              "INNER JOIN tipos_documentos tdo ON tdo.cia_codigo = f.cia_codigo "
                              "AND tdo.tdo_codigo = f.tdo_codigo "
                              "LEFT JOIN formas_pago fp ON fp.cia_codigo = p.cia_codigo AND fp.fpa_codigo = p.fpa_codigo "
                              "WHERE COALESCE(f.fac_estado, '') NOT IN ('R', 'H') AND COALESCE(f.fac_ncf, '') <> '' "
                              "AND tdo.tdo_ind_ncf = 'S' AND COALESCE(tdo.tdo_afecta_cxc, 'N') <> 'S' "
                              "UNION ALL ")
             + lineColumns
             + QStringLiteral("1, 'VENTAS POR FORMA DE PAGO', COALESCE(fp.fpa_tipo, 'OTRA'), "
                              "COALESCE(fp.fpa_tipo, 'OTRA'), ")
             + documentKey
             + QStringLiteral(", des.fac_inicial, CAST(0 AS NUMERIC(18, 2)), des.fac_inicial, f.mon_codigo, f.mon_tasa "
                              "FROM facturas_desglose des "
                              "INNER JOIN facturas f ON f.cia_codigo = des.cia_codigo AND f.loc_codigo = des.loc_codigo "
                              "AND f.tdo_codigo = des.tdo_codigo AND f.fac_codigo = des.fac_codigo "
                              "INNER JOIN tipos_documentos tdo ON tdo.cia_codigo = f.cia_codigo "
                              "AND tdo.tdo_codigo = f.tdo_codigo "
                              "LEFT JOIN formas_pago fp ON fp.cia_codigo = des.cia_codigo AND fp.fpa_codigo = des.fpa_codigo "
                              "WHERE COALESCE(f.fac_estado, '') NOT IN ('R', 'H') AND COALESCE(f.fac_ncf, '') <> '' "
                              "AND tdo.tdo_ind_ncf = 'S' AND tdo.tdo_afecta_cxc = 'S' AND des.fac_inicial > 0 "
                              "UNION ALL ")
             + lineColumns
             + QStringLiteral("1, 'VENTAS POR FORMA DE PAGO', 'CREDITO', 'CREDITO', ")
             + documentKey
             + QStringLiteral(", f.fac_neto - COALESCE(des.fac_inicial, 0), CAST(0 AS NUMERIC(18, 2)), "
                              "f.fac_neto - COALESCE(des.fac_inicial, 0), f.mon_codigo, f.mon_tasa "
                              "FROM facturas f "
                              "INNER JOIN tipos_documentos tdo ON tdo.cia_codigo = f.cia_codigo "
                              "AND tdo.tdo_codigo = f.tdo_codigo "
                              "LEFT JOIN facturas_desglose des ON des.cia_codigo = f.cia_codigo "
                              "AND des.loc_codigo = f.loc_codigo AND des.tdo_codigo = f.tdo_codigo "
                              "AND des.fac_codigo = f.fac_codigo "
                              "WHERE COALESCE(f.fac_estado, '') NOT IN ('R', 'H') AND COALESCE(f.fac_ncf, '') <> '' "
                              "AND tdo.tdo_ind_ncf = 'S' AND tdo.tdo_afecta_cxc = 'S' "
                              "AND f.fac_neto - COALESCE(des.fac_inicial, 0) > 0"
                              ") x "
                              "INNER JOIN companias cia ON cia.cia_codigo = x.cia_codigo "
                              "LEFT JOIN comprobantes_fiscales cf ON x.orden = 0 AND cf.cia_codigo = x.cia_codigo "
                              "AND cf.ncf_codigo = x.codigo "
                              "GROUP BY x.ano, x.mes, x.cia_codigo, x.loc_codigo, x.orden, x.codigo, x.mon_codigo, "
                              "x.mon_tasa")});

    // The customer's spouse, guarantors and references as one list, told apart by tipo. UNION ALL
    // removes nothing, so a person entered both as guarantor and as reference appears twice. The
    // first branch names the columns and the others follow its order. References have no nickname,
    // and the typed NULL holds that column's place. The spouse's name is joined with a space and
    // not trimmed: a row with neither names nor surnames gives a single space, not an empty
    // string.
    views.push_back({QStringLiteral("viewcontacto_relacionado_cliente"),
                     QStringLiteral("SELECT cia_codigo, clt_codigo, 'CONYUGE' AS tipo, ")
                         + d.concat({QStringLiteral("COALESCE(clc_nombres, '')"), QStringLiteral("' '"),
                                     QStringLiteral("COALESCE(clc_apellidos, '')")})
                         + QStringLiteral(" AS nombre, clc_apodo AS apodo, clc_telefono AS telefono, "
                                          "clc_telefono_trabajo AS telefono_trabajo FROM clientes_conyuge "
                                          "UNION ALL "
                                          "SELECT cia_codigo, clt_codigo, 'FIADOR', fcl_nombre, fcl_apodo, fcl_telefono, "
                                          "fcl_telefono_trabajo FROM fiadores_clientes "
                                          "UNION ALL "
                                          "SELECT cia_codigo, clt_codigo, 'REFERENCIA', rcl_nombre, CAST(NULL AS VARCHAR(100)), "
                                          "rcl_telefono, rcl_telefono_trabajo FROM referencias_clientes")});

    // Every cash-count line with the names printed beside it. The left joins keep a line whose
    // type, payment form or currency is missing from its master table, with NULL for the name, so
    // totals over the lines do not lose it. Currencies are matched by code alone, while types,
    // payment forms and locations also need the company. As ccd.* brings in all columns of the
    // detail table, a column added there must not share a name with one listed after it.
    views.push_back({QStringLiteral("viewcuadre_caja_detalle"),
                     QStringLiteral("SELECT ccd.*, tdo.tdo_tipo, tdo.tdo_descripcion, fpa.fpa_descripcion, "
                                    "mon.mon_descripcion, cia.cia_descripcion, loc.loc_descripcion, loc.loc_direccion, "
                                    "loc.loc_telefono "
                                    "FROM cuadre_caja_detalle ccd "
                                    "LEFT JOIN tipos_documentos tdo ON tdo.cia_codigo = ccd.cia_codigo AND tdo.tdo_codigo = ccd.tdo_codigo "
                                    "LEFT JOIN formas_pago fpa ON fpa.cia_codigo = ccd.cia_codigo AND fpa.fpa_codigo = ccd.fpa_codigo "
                                    "LEFT JOIN monedas mon ON mon.mon_codigo = ccd.mon_codigo "
                                    "LEFT JOIN companias cia ON cia.cia_codigo = ccd.cia_codigo "
                                    "LEFT JOIN localidades loc ON loc.cia_codigo = ccd.cia_codigo AND loc.loc_codigo = ccd.loc_codigo")});

    // The customer's full name for the views further down, each of which must join clientes as c.
    // Each half has its own COALESCE because joining text with NULL would generally make the whole
    // name NULL. The space between stays when a half is missing: 'ANA' without surnames gives 'ANA
    // ' and no customer at all gives ' '. A reader testing for an empty name has to trim first, as
    // viewconduces does before using it.
    const QString clientName = d.concat({QStringLiteral("COALESCE(c.clt_nombres, '')"), QStringLiteral("' '"),
                                         QStringLiteral("COALESCE(c.clt_apellidos, '')")});
    // One invoice a row with its customer, location and payment plan. The plan's columns come from
    // facturas_desglose on the full key of company, location, type and number and are NULL for an
    // invoice without a plan; only fac_inicial then falls back to the invoice's own value. The
    // division is reached through the location and the nationality through the customer, so each
    // is NULL when the row before it in the chain is missing. No state is filtered out: voided and
    // held invoices are here too, and the reader chooses by fac_estado.
    views.push_back({QStringLiteral("viewfacturas"),
                     QStringLiteral("SELECT f.cia_codigo, f.fac_codigo, f.loc_codigo, f.tdo_codigo, cia.cia_descripcion, "
                                    "c.clt_cedula, f.clt_codigo, "
                                    // A registered customer's own address and telephone; the
                                    // walk-in buyer's, kept on the invoice, when the master has none.
                                    "COALESCE(NULLIF(TRIM(c.clt_direccion), ''), f.clt_direccion) AS clt_direccion, "
                                    "c.clt_estado_civil, c.clt_sexo, "
                                    "COALESCE(NULLIF(TRIM(c.clt_telefono), ''), f.clt_telefono) AS clt_telefono, "
                                    "dv.div_descripcion, fd.fac_anticipo, f.fac_bruto, f.fac_costo, fd.fac_cuotas, "
                                    "f.fac_descuento, f.fac_estado, f.fac_fecha, fd.fac_fecha_vence, f.fac_impuesto, "
                                    "COALESCE(fd.fac_inicial, f.fac_inicial) AS fac_inicial, fd.fac_monto_cuotas, f.fac_neto, "
                                    "fd.fac_restante, f.fac_subtotal, fd.fac_vence_pcuota, fd.fpa_codigo AS fpa_codigo_inicial, "
                                    "loc.loc_descripcion, loc.loc_direccion, loc.loc_rnc, loc.loc_telefono, ")
                         + clientName
                         + QStringLiteral(" AS nombre_completo, f.numero_solicitud_credito, pai.pai_gentilicio, c.tcl_codigo, "
                                          "tdo.tdo_afecta_cxc, tdo.cat_codigo AS tdo_cat_codigo "
                                          "FROM facturas f "
                                          "LEFT JOIN clientes c ON c.cia_codigo = f.cia_codigo AND c.clt_codigo = f.clt_codigo "
                                          "LEFT JOIN companias cia ON cia.cia_codigo = f.cia_codigo "
                                          "LEFT JOIN localidades loc ON loc.cia_codigo = f.cia_codigo AND loc.loc_codigo = f.loc_codigo "
                                          "LEFT JOIN divisiones dv ON dv.cia_codigo = loc.cia_codigo AND dv.div_codigo = loc.div_codigo "
                                          "LEFT JOIN tipos_documentos tdo ON tdo.cia_codigo = f.cia_codigo AND tdo.tdo_codigo = f.tdo_codigo "
                                          "LEFT JOIN paises pai ON pai.pai_codigo = c.pai_codigo "
                                          "LEFT JOIN facturas_desglose fd ON fd.cia_codigo = f.cia_codigo AND fd.loc_codigo = f.loc_codigo "
                                          "AND fd.tdo_codigo = f.tdo_codigo AND fd.fac_codigo = f.fac_codigo")});

    // One row per invoice line, whatever the invoice's state. The article is matched on company,
    // type and code together, since the join would mix articles if the same code existed under two
    // types. Its description is read from the article as it stands now, so renaming an article
    // changes what older lines show, and a line whose article is gone keeps its row with a NULL
    // description. The customer is reached through the invoice, while the company and the location
    // come from the line itself.
    views.push_back({QStringLiteral("vwfacturas_detalle"),
                     QStringLiteral("SELECT d.cia_codigo, d.loc_codigo, d.tdo_codigo, d.fac_codigo, d.dfa_item, "
                                    "d.dfa_cantidad, a.art_descripcion "
                                    // The lines report of deliveries: the invoice's date and state, the
                                    // line's warehouse and quantities, the customer's name, the names of
                                    // the company and the location.
                                    ", f.fac_fecha, f.fac_estado, d.alm_codigo AS alm_codigo_detalle, "
                                    "d.dfa_entregadas, d.dfa_pendientes, d.art_codigo, ")
                         + clientName
                         + QStringLiteral(" AS nombre_completo, cia.cia_descripcion, loc.loc_descripcion "
                                    "FROM facturas_detalle d LEFT JOIN articulos a ON a.cia_codigo = d.cia_codigo "
                                    "AND a.tpi_codigo = d.tpi_codigo AND a.art_codigo = d.art_codigo"
                                    " LEFT JOIN facturas f ON f.cia_codigo = d.cia_codigo AND f.loc_codigo = d.loc_codigo "
                                    "AND f.tdo_codigo = d.tdo_codigo AND f.fac_codigo = d.fac_codigo "
                                    "LEFT JOIN clientes c ON c.cia_codigo = f.cia_codigo AND c.clt_codigo = f.clt_codigo "
                                    "LEFT JOIN companias cia ON cia.cia_codigo = d.cia_codigo "
                                    "LEFT JOIN localidades loc ON loc.cia_codigo = d.cia_codigo AND loc.loc_codigo = d.loc_codigo")});

    // Delivery-note lines with what the notes' windows and reports read beside them:
    // the line's serial number, the article's description and stock control, the note
    // type's description and stock effect, the customer's first names and the name the
    // reports print (the walk-in buyer's of a cash invoice, else the customer's full
    // name), the names of the company and the location.
    views.push_back({QStringLiteral("viewconduces"),
                     QStringLiteral("SELECT con.*, con.art_serie AS sar_codigo, a.art_descripcion, "
                                    "a.art_controla_existencia, tdo.tdo_descripcion, tdo.tdo_afecta_existencia, "
                                    "c.clt_nombres, COALESCE(NULLIF(TRIM(w.clt_nombres), ''), TRIM(")
                         + clientName
                         + QStringLiteral(")) AS nombre_cliente, cia.cia_descripcion, loc.loc_descripcion "
                                    "FROM conduces con "
                                    "LEFT JOIN articulos a ON a.cia_codigo = con.cia_codigo AND a.tpi_codigo = con.tpi_codigo "
                                    "AND a.art_codigo = con.art_codigo "
                                    "LEFT JOIN tipos_documentos tdo ON tdo.cia_codigo = con.cia_codigo "
                                    "AND tdo.tdo_codigo = con.tdo_codigo "
                                    "LEFT JOIN clientes c ON c.cia_codigo = con.cia_codigo AND c.clt_codigo = con.clt_codigo "
                                    "LEFT JOIN facturas_clientes_contado w ON w.cia_codigo = con.cia_codigo "
                                    "AND w.loc_codigo = con.loc_codigo AND w.tdo_codigo = con.tdo_codigo_factura "
                                    "AND w.fac_codigo = con.fac_numero "
                                    "LEFT JOIN companias cia ON cia.cia_codigo = con.cia_codigo "
                                    "LEFT JOIN localidades loc ON loc.cia_codigo = con.cia_codigo AND loc.loc_codigo = con.loc_codigo")});

    // The notes with the names the notes report prints. Whether a note counts as
    // collection follow-up is its type's: a type marked 'N' does not count, any other
    // (and a note whose type is missing) does, as every note did before types said so.
    views.push_back({QStringLiteral("viewnota_cliente"),
                     QStringLiteral("SELECT n.*, ac.descripcion_accion, sn.descripcion AS descripcion_status_nota, "
                                    "cia.cia_descripcion, u.usr_nombre, "
                                    "CASE WHEN upper(COALESCE(sn.aplica_seguimiento_cliente, 'S')) = 'N' THEN 'N' "
                                    "ELSE 'S' END AS aplica_seguimiento_cliente, ")
                         + clientName
                         + QStringLiteral(" AS nombre_completo_cliente "
                                          "FROM nota_cliente n "
                                          "LEFT JOIN accion ac ON ac.cia_codigo = n.cia_codigo AND ac.codigo_accion = n.codigo_accion "
                                          "LEFT JOIN status_nota sn ON sn.cia_codigo = n.cia_codigo "
                                          "AND sn.status_notaid = n.status_notaid "
                                          "LEFT JOIN companias cia ON cia.cia_codigo = n.cia_codigo "
                                          "LEFT JOIN usuarios u ON u.usr_codigo = n.usr_codigo "
                                          "LEFT JOIN clientes c ON c.cia_codigo = n.cia_codigo AND c.clt_codigo = n.clt_codigo")});

    // A request to change a customer's data beside the values the customer has now. The suffix
    // _actual keeps those apart from columns of the request that may carry the same names through
    // s.*. They are read when the view is queried, not when the request was made: once the
    // customer's row is changed, they show the new values. A request whose customer is not found
    // stays in the list, with those three columns NULL.
    views.push_back({QStringLiteral("viewsolicitud_cambio_datos_cliente"),
                     QStringLiteral("SELECT s.*, c.clt_nombres AS clt_nombres_actual, c.clt_apellidos AS clt_apellidos_actual, "
                                    "c.clt_cedula AS clt_cedula_actual "
                                    "FROM solicitud_cambio_datos_cliente s "
                                    "LEFT JOIN clientes c ON c.cia_codigo = s.cia_codigo AND c.clt_codigo = s.codigo_cliente")});

    // Credit requests in any state, with no join and no filter, so the reader selects by
    // clt_estado. The columns are listed by name: one added to solicitud_credito does not reach
    // the readers until it is added here. clt_codigo and codigo_cliente are two separate columns
    // of the table and both pass through as stored.
    views.push_back({QStringLiteral("viewsolicitud_credito"),
                     QStringLiteral("SELECT cia_codigo, clt_apellidos, clt_cedula, clt_codigo, clt_direccion, clt_fecha_ingreso, "
                                    "clt_nombres, clt_telefono, codigo_cliente, loc_codigo, clt_estado "
                                    "FROM solicitud_credito")});

    // Application lines of receipts and notes with their header's state and customer and
    // their document type's class.
    views.push_back({QStringLiteral("viewtransacciones_cxc_detalle"),
                     QStringLiteral("SELECT d.cia_codigo, d.loc_codigo, d.tdo_codigo, d.cxc_codigo, d.dcc_item, "
                                    "d.tdo_codigo_referencia, d.cxc_codigo_referencia, d.pag_codigo_referencia, "
                                    "d.dcc_fecha, d.dcc_monto, d.dcc_descuento, d.dcc_cargo, d.dcc_estado, "
                                    "h.clt_codigo, h.cxc_fecha, h.cxc_estado, tdo.tdo_tipo, tdo.tdo_debito_credito "
                                    "FROM transacciones_cxc_detalle d "
                                    "INNER JOIN transacciones_cxc h ON h.cia_codigo = d.cia_codigo AND h.loc_codigo = d.loc_codigo "
                                    "AND h.tdo_codigo = d.tdo_codigo AND h.cxc_codigo = d.cxc_codigo AND h.cxc_item = 1 "
                                    "LEFT JOIN tipos_documentos tdo ON tdo.cia_codigo = d.cia_codigo AND tdo.tdo_codigo = d.tdo_codigo")});

    // Pre-invoice headers, one a row. The name falls back to nombre_cliente only when clt_nombre
    // is NULL; an empty clt_nombre is kept as it is, because there is no NULLIF here.
    // prf_indicador_facturada also passes through as stored, so a reader must take NULL into
    // account, whereas vwprefactura_detalle below turns it into 'N'.
    views.push_back({QStringLiteral("vwprefacturas"),
                     QStringLiteral("SELECT cia_codigo, loc_codigo, tdo_codigo, prf_codigo, clt_codigo, "
                                    "COALESCE(clt_nombre, nombre_cliente) AS clt_nombre, prf_estado, prf_fecha, "
                                    "prf_indicador_facturada, prf_neto, prf_orden "
                                    "FROM prefacturas")});

    // Pre-invoice lines summed per article, with the header's values.
    views.push_back({QStringLiteral("vwprefactura_detalle"),
                     QStringLiteral("SELECT d.cia_codigo, d.loc_codigo, d.art_codigo, MAX(d.alm_codigo) AS alm_codigo, "
                                    "MAX(a.art_controla_existencia) AS art_controla_existencia, "
                                    "MAX(d.art_descripcion) AS art_descripcion, MAX(a.art_ind_impuesto) AS art_ind_impuesto, "
                                    "MAX(p.clt_codigo) AS clt_codigo, MAX(p.cpa_codigo) AS cpa_codigo, "
                                    "MAX(p.direccion_cliente) AS direccion_cliente, SUM(d.dpf_bruto) AS dpf_bruto, "
                                    "SUM(d.dpf_cantidad) AS dpf_cantidad, MAX(d.dpf_costo_unitario) AS dpf_costo_unitario, "
                                    "SUM(d.dpf_impuesto) AS dpf_impuesto, SUM(d.dpf_neto) AS dpf_neto, "
                                    "MAX(d.dpf_precio) AS dpf_precio, MAX(d.dpf_precio_itbis) AS dpf_precio_itbis, "
                                    "MAX(a.lin_codigo) AS lin_codigo, MAX(p.nombre_cliente) AS nombre_cliente, "
                                    "SUM(p.prf_bruto) AS prf_bruto, MAX(p.prf_codigo) AS prf_codigo, "
                                    "MAX(p.prf_concepto) AS prf_concepto, MAX(p.prf_estado) AS prf_estado, "
                                    "MAX(p.prf_fecha) AS prf_fecha, SUM(p.prf_impuesto) AS prf_impuesto, "
                                    "MAX(COALESCE(p.prf_indicador_facturada, 'N')) AS prf_indicador_facturada, "
                                    "SUM(p.prf_neto) AS prf_neto, MAX(p.rnc_cliente) AS rnc_cliente, "
                                    "MAX(a.sbl_codigo) AS sbl_codigo, MAX(d.tdo_codigo) AS tdo_codigo, "
                                    "'' AS telefono_cliente, MAX(d.unm_codigo) AS unm_codigo, MAX(p.ven_codigo) AS ven_codigo, "
                                    "MAX(d.ven_comision) AS ven_comision "
                                    "FROM prefacturas_detalle d "
                                    "INNER JOIN prefacturas p ON p.cia_codigo = d.cia_codigo AND p.loc_codigo = d.loc_codigo "
                                    "AND p.tdo_codigo = d.tdo_codigo AND p.prf_codigo = d.prf_codigo "
                                    "LEFT JOIN articulos a ON a.cia_codigo = d.cia_codigo AND a.tpi_codigo = d.tpi_codigo "
                                    "AND a.art_codigo = d.art_codigo "
                                    "GROUP BY d.cia_codigo, d.loc_codigo, d.art_codigo")});

    // Receivable entries, one row per item of a document and not one per document: a reader that
    // wants each document once has to restrict cxc_item, as viewtransacciones_cxc_detalle does
    // when it joins the header with item 1. The customer's group is reached through the customer,
    // so cgr_indicador_relacionado is NULL both for a customer without a group and for an entry
    // without a customer. Entries of every state are included, with cxc_estado to tell them apart.
    views.push_back({QStringLiteral("vwtransacciones_cxc"),
                     QStringLiteral("SELECT t.cia_codigo, t.loc_codigo, t.tdo_codigo, t.cxc_codigo, t.cxc_item, t.clt_codigo, "
                                    "t.pag_codigo, t.cxc_balance, t.cxc_estado, t.cxc_fecha, t.cxc_fecha_ultimo_pago, "
                                    "t.cxc_fecha_vence, t.cxc_monto_original, t.cxc_mora_pendiente, c.clt_cedula, "
                                    "c.clt_fecha_ultimo_pago, g.cgr_indicador_relacionado, tdo.tdo_debito_credito, tdo.tdo_tipo, "
                                    "l.loc_descripcion "
                                    "FROM transacciones_cxc t "
                                    "LEFT JOIN clientes c ON c.cia_codigo = t.cia_codigo AND c.clt_codigo = t.clt_codigo "
                                    "LEFT JOIN clientes_grupos g ON g.cia_codigo = c.cia_codigo AND g.cgr_codigo = c.cgr_codigo "
                                    "LEFT JOIN tipos_documentos tdo ON tdo.cia_codigo = t.cia_codigo AND tdo.tdo_codigo = t.tdo_codigo "
                                    "LEFT JOIN localidades l ON l.cia_codigo = t.cia_codigo AND l.loc_codigo = t.loc_codigo")});
    return views;
}

}  // namespace

// The definitions of all base tables, built on the first call and kept until the program ends, so
// references into the list stay valid. The initialization of a local static is thread-safe in C++,
// and nothing can change the list afterwards because it is const.
const std::vector<TableDef>& BaseTables()
{
    // The included file is expanded inside the braces, so it may hold only initializers of
    // TableDef separated by commas. It is not a unit that compiles by itself, and a syntax error
    // in it is reported as part of this initializer.
    static const std::vector<TableDef> tables{
#include "schema/BaseSchemaTables.inc"
    };
    return tables;
}

// Lookup by name over the base tables, built once like the list it covers. Its constructor
// argument calls BaseTables(), so the list is complete before the catalog is and, as statics are
// destroyed in reverse order, outlives it. The catalog can therefore be used from any point
// without an initialization call.
const TableCatalog& BaseCatalog()
{
    static const TableCatalog catalog(BaseTables());
    return catalog;
}

// For names the caller knows to be base tables. It returns a reference and so has no way to say
// that nothing was found; a name that may be unknown should go through the catalog's find(), whose
// pointer can be tested, as ColumnWidth does.
const TableDef& BaseTable(const QString& name)
{
    return BaseCatalog().table(name);
}

// The views for callers with no database at hand, built once and shared. The dialect object is
// needed only while the texts are put together. These texts must not be run on SQL Server, where
// the concatenations in the names and in the document key would be spelled differently; the
// overload with a dialect serves that case.
const std::vector<ViewDef>& BaseViews()
{
    // SQLite and PostgreSQL spell concatenation alike; SQL Server gets its own below.
    static const std::vector<ViewDef> views = MakeViews(*SqlDialect::create(Engine::PostgreSQL));
    return views;
}

// Builds the whole list again on each call and returns it by value, as the text depends on the
// dialect passed. A caller that needs the views repeatedly should keep the result.
std::vector<ViewDef> BaseViews(const SqlDialect& dialect)
{
    return MakeViews(dialect);
}

// The tables come first because the indexes are made on them: the trigram index, for one, puts its
// triggers or its GIN index on articulos and is filled from the rows already there. On a database
// that has the tables, the call still adds a trigram index that is missing, so it also serves to
// bring an existing database up to date in that respect.
void CreateBaseSchema(Database& db)
{
    // The views are taken in the database's own dialect and not from the shared list, so that the
    // concatenations suit the engine that will run them.
    CreateMissingTables(db, BaseTables(), BaseViews(db.dialect()));
    // The result is deliberately unused here: false means that the engine has no such index or
    // could not make it, and article searches then read every description. A missing index slows
    // the searches but does not stop the schema from being created.
    EnsureArticleTrigramIndex(db);
    EnsureEcfStateSearchIndexes(db);
    EnsurePendingStateIndexes(db);
}

// The declared size of a text column, read from the schema definitions and not from the database.
// The result is 0 when the table is unknown, when the column is unknown and when the column is not
// Text or Char, and the caller cannot tell these cases apart; 0 has to be taken as "no width
// known", not as a limit of zero characters.
int ColumnWidth(const QString& table, const QString& column)
{
    const TableDef* t = BaseCatalog().find(table);
    // FindColumn takes the table by reference, so an unknown table must be caught before the
    // pointer is dereferenced; it then counts as an unknown column.
    const ColumnDef* c = t ? FindColumn(*t, column) : nullptr;
    // The type is checked because a size means a number of characters only for text: the size of a
    // column of another type must not come out as a length. The null test stands first, so a
    // missing column gives 0 without its type being read.
    return c && (c->type == ColumnType::Text || c->type == ColumnType::Char) ? c->size : 0;
}

}  // namespace quorbit
