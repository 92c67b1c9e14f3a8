#include "schema/SchemaUpgrade.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "schema/ArticleTrigramIndex.h"
#include "schema/BaseSchema.h"
#include "schema/EcfStateSearchIndexes.h"
#include "schema/PendingStateIndexes.h"

#include <QHash>
#include <QSet>
#include <optional>
#include <stdexcept>

namespace quorbit {

namespace {

StartingValue text(const char* value) { return {QStringLiteral("?"), QString::fromUtf8(value)}; }
StartingValue number(int value) { return {QStringLiteral("?"), value}; }
StartingValue copyOf(const char* column) { return {QString::fromLatin1(column), {}}; }

// A division's late-fee percent and grace days start as those of its own company's
// receivables parameters.
const StartingValue kCompanyLateFee{
    QStringLiteral("(SELECT MAX(p.par_cargos) FROM parametros_cxc p WHERE p.cia_codigo = divisiones.cia_codigo)"), {}};
const StartingValue kCompanyGraceDays{
    QStringLiteral("(SELECT MAX(p.par_cargos_gracia) FROM parametros_cxc p WHERE p.cia_codigo = divisiones.cia_codigo)"),
    {}};

// The definition the base schema gives the column; the lists of this file name
// only columns that it has.
const ColumnDef& BaseColumn(const QString& table, const QString& column)
{
    const ColumnDef* c = FindColumn(BaseTable(table), column);
    if (!c)
        throw std::logic_error(QStringLiteral("The base schema has no column %1.%2").arg(table, column).toStdString());
    return *c;
}

QString ColumnDefinition(const Database& db, const ColumnDef& column)
{
    return db.dialect().quoteIdentifier(column.name) + ' ' +
           (column.identity ? db.dialect().identityValueColumn()
                            : db.dialect().typeName(column.type, column.size, column.scale));
}

// The catalogue's description of a column on PostgreSQL: data_type and is_identity;
// nothing when the table or column is missing.
std::optional<Row> PostgresColumn(Database& db, const QString& table, const QString& column)
{
    return db.row(QStringLiteral("SELECT data_type, is_identity FROM information_schema.columns"
                                 " WHERE table_schema = current_schema() AND lower(table_name) = ?"
                                 "   AND lower(column_name) = ?"),
                  {table.toLower(), column.toLower()});
}

}  // namespace

const QStringList& UpgradeTables()
{
    static const QStringList tables{
        QStringLiteral("precio_articulo_division"), QStringLiteral("mensaje_interno"),
        QStringLiteral("mensaje_interno_detalle"),  QStringLiteral("campo_requerido"),
        QStringLiteral("clasificacion_cliente"),    QStringLiteral("id"),
        QStringLiteral("identificacion"),
    };
    return tables;
}

const std::vector<UpgradeColumn>& UpgradeColumns()
{
    static const std::vector<UpgradeColumn> columns{
        {"secuencia_documentos_loc", "template_documento"},
        {"devoluciones_ventas", "dev_impresa"},
        {"facturas_detalle", "art_despacho_conduce"},
        {"cuadre_caja_detalle", "cliente_suplidor_beneficiario"},
        {"clases_documentos_localidad", "ncf_secuencia_final"},
        {"oferta_articulo", "cantidad_vendida"},
        {"articulos", "art_aplica_descuento"},
        {"grupo_opciones_detalle", "item"},
        {"facturas_clientes_contado", "clt_pasaporte"},
        {"localidades", "subirxml"},
        {"localidades", "par_loc_ecf"},
        {"localidades", "rutafacturacionecf"},
        {"localidades", "rutaynombrecertificado"},
        {"localidades", "clavecertificado"},
        {"localidades", "ambientetrabajo"},
        {"localidades", "certificado_fecha_vence"},
        {"localidades", "url_envioxml"},
        {"localidades", "credencialeshosting"},
        {"localidades", "rutafacturacionecf_250"},
        {"clases_documentos", "ncf_secuencia_final"},
        {"vendedores", "tdo_codigo_prf"},
        {"clases_documentos", "ncf_fecha_vence"},
        {"companias", "gs_interfa"},
        {"companias", "cia_frecuencia_envio", number(2)},
        {"transacciones_cxc", "cdc_codigo"},
        {"transacciones_cxc_formas_pago", "ban_codigo"},
        {"transacciones_cxc_formas_pago", "cta_numero"},
        {"facturas_formas_pago", "ban_codigo"},
        {"facturas_formas_pago", "cta_numero"},
        {"companias", "cia_pago_intertienda", text("S")},
        {"documento_externo", "indicador_imagen", number(0)},
        {"formas_pago", "fpa_ind_fiscal", text("S")},
        {"formas_pago", "fpa_ind_adm", text("S")},
        {"formas_pago", "fpa_deposito_transferencia"},
        {"formas_pago", "fpa_tipo"},
        {"formas_pago", "fpa_ind_tarjeta"},
        {"bancos_transacciones", "bat_referencia"},
        {"parametros_cxc", "requiere_aprobar_scr"},
        {"parametros_cxc", "par_ncautomatica_acuerdopago"},
        {"parametros_cxc", "tdo_nc_nd"},
        {"parametros_bco", "cdc_codigo"},
        {"clasificacion_cliente", "ccl_ind_default"},
        {"parametros_cxc", "cuotas_minimas_descuento"},
        {"parametros_inv", "par_aproximacion"},
        {"parametros_inv", "lin_codigo"},
        {"parametros_inv", "sbl_codigo"},
        {"parametros_inv", "mar_codigo"},
        {"parametros_inv", "mod_codigo"},
        {"parametros_inv", "unm_codigo"},
        {"parametros_inv", "tdo_compra"},
        {"parametros_inv", "par_sugerir_precio", text("S")},
        {"nota_cliente", "ven_codigo"},
        {"nota_cliente", "cob_codigo"},
        {"divisiones", "div_vence_ncf"},
        {"localidades", "loc_conduce_centralizado"},
        {"localidades", "loc_tipo_financiera"},
        {"localidades", "loc_venta_minima", number(0)},
        {"localidades", "loc_venta_maxima", number(0)},
        {"parametros_con", "cat_cxp_compania_externa"},
        {"parametros_con", "cat_intereses_nopercibidos"},
        {"parametros_con", "cat_intereses_percibidos"},
        {"parametros_con", "cat_descuento_recibos", copyOf("cat_descto_ventas")},
        {"parametros_con", "cat_descto_ventas_credito", copyOf("cat_descto_ventas")},
        {"clientes", "clt_recibe_notificacion", text("N")},
        {"clientes", "ver_codigo"},
        {"clientes", "clt_tiempo_viviendo"},
        {"clientes", "clt_precio_pormayor"},
        {"clientes", "clt_aplica_oferta"},
        {"clientes", "clt_aplica_descuento"},
        {"clientes", "clt_observaciones"},
        {"clientes", "clt_indicador_datacredito"},
        {"clientes", "pai_codigo"},
        {"clientes", "ccl_codigo"},
        {"clientes", "clt_indicador_contado"},
        {"facturas", "fac_enviada_email"},
        {"facturas", "token"},
        {"facturas", "fac_monto_acuerdo"},
        {"facturas", "fac_dias_acuerdo"},
        {"facturas", "fac_vence_acuerdo"},
        {"facturas", "fac_detalle_acuerdo"},
        {"facturas", "clt_apodo"},
        {"facturas", "clt_direccion"},
        {"facturas", "clt_descripcion"},
        {"facturas_formas_pago", "fpa_numero_tarjeta"},
        {"facturas_formas_pago", "fpa_numero_aprobacion"},
        {"usuarios", "usr_cerrar_caja"},
        {"usuarios", "usr_descuento_venta"},
        {"usuarios", "usr_multiples_sesiones"},
        {"usuarios", "tdo_factura_default"},
        {"comprobantes_fiscales", "ncf_ind_credito_fiscal"},
        {"status_buro_credito", "hasta_dias"},
        {"clientes_grupos", "cgr_comision"},
        {"clientes_grupos", "cgr_comision_mora"},
        {"transacciones_cxp", "cxp_subtotal"},
        {"divisiones", "div_porciento_mora", kCompanyLateFee},
        {"divisiones", "div_diasgracia_mora", kCompanyGraceDays},
        {"divisiones", "controlar_existencia_pos"},
        {"parametros_cxc", "dias_gracia_gestion"},
        {"parametros_cxc", "tdo_recibo_cobrador"},
        {"parametros_cxc", "dias_gracia_acuerdo", number(10)},
        {"parametros_fac", "par_control_tarjeta_pos"},
        {"parametros_fac", "par_autorizar_inicial_futurista"},
        {"parametros_fac", "par_iniciales_pvta"},
        {"parametros_fac", "par_interes_autocalculado"},
        {"parametros_fac", "tdo_factura_valor_fiscal"},
        {"parametros_fac", "par_precio_maximo"},
        {"parametros_fac", "par_cantidad_maxima"},
        {"parametros_fac", "par_descuento_sobre_precio"},
        {"parametros_fac", "par_base_itbis_tarjeta", text("Neto")},
        {"parametros_fac", "par_imprimir_fpaft", text("N")},
        {"parametros_fac", "requiere_acuerdo_factura", text("N")},
        {"parametros_fac", "status_notaid"},
        {"parametros_fac", "codigo_accion"},
        {"parametros_fac", "tdo_codigo_referencia"},
        {"parametros_fac", "art_codigo_nc"},
        {"parametros_fac", "par_margen_facturacion"},
        {"parametros_cxc", "tdo_relacion_cobrador"},
        {"cobrador_recibo_detalle", "fpa_codigo"},
        {"facturas_cxc", "fcc_porciento_interes"},
        {"facturas_cxc", "fcc_total_interes"},
        {"facturas_cxc", "fcc_subtotal"},
        {"facturas_cxc", "fcc_gracia"},
        {"facturas_cxc_detalle", "fcd_capital"},
        {"facturas_cxc_detalle", "fcd_interes"},
        {"caja", "caj_ind_cajachica"},
        {"cuadre_caja_detalle_efectivo", "loc_codigo"},
        {"conduces", "con_ind_impreso"},
        {"conduces", "con_fecha_devuelto"},
        {"conduces", "con_hora_devuelto"},
        {"conduces", "usr_devuelto_por"},
        {"conduces", "con_ind_devuelto"},
        {"prefacturas", "prf_inicial"},
        {"prefacturas", "prf_cantidad_cuotas"},
        {"prefacturas", "prf_monto_cuota"},
        {"prefacturas", "prf_indicador_autorizada"},
        {"prefacturas", "caj_codigo"},
        {"prefacturas", "prf_delivery"},
        {"prefacturas", "prf_completivo_inicial"},
        {"prefacturas", "prf_vence_completivo_inicial"},
        {"prefacturas", "prf_inicial_nopagado"},
        {"prefacturas", "prf_vence_inicial_nopagado"},
        {"prefacturas", "prf_indicador_facturada"},
        {"prefacturas", "prf_interes"},
        {"prefacturas", "idprefactura"},
        {"prefacturas_detalle", "idprefactura"},
        {"prefacturas_detalle", "dpf_precio_minimo"},
        {"prefacturas_detalle", "art_descripcion"},
        {"prefacturas_detalle", "art_referencia"},
        {"prefacturas_detalle", "dpf_comentario"},
        {"facturas_detalle", "dfa_debajo_precio_minimo"},
        {"facturas_detalle", "dfa_sin_existencia"},
        {"facturas_detalle", "dfa_despacho_conduce"},
        {"articulos", "art_margen_minimo_pormayor"},
        {"facturas_desglose", "fac_gracia"},
        {"parametro_caja", "par_show_ftcredito", text("S")},
        {"parametro_caja", "par_dia_turno", text("N")},
        {"parametro_caja", "par_tipo_cuadre"},
        {"parametro_caja", "par_guardar_sinimprimir"},
        {"articulos_almacen_historico", "ara_existencia_inicial"},
        {"articulos_almacen_historico", "ara_entradas_mes"},
        {"articulos_almacen_historico", "ara_salidas_mes"},
        {"transacciones_cxp_historico", "cxp_balance_inicial"},
        {"transacciones_cxp_historico", "cxp_debito_mes"},
        {"transacciones_cxp_historico", "cxp_credito_mes"},
        {"condiciones_pago", "cpa_aplica_interes", text("S")},
        {"sectores", "cob_codigo"},
        {"sectores", "cgr_codigo"},
        {"secuencia_documentos_loc", "impresora_pordefecto", text("")},
        {"usuarios_localidades", "usr_factura_credito", text("S")},
        {"usuarios_localidades", "usr_factura_contado", text("S")},
        {"usuarios_localidades", "usr_recibo_ingreso", text("S")},
        {"usuarios_localidades", "usr_recibo_inicial", text("S")},
        // Returns saved before they kept their invoice's rate were in the company's currency.
        {"devoluciones_ventas", "mon_tasa", number(1)},
        // Return rows saved before they kept the discount percent they were priced from
        // are matched to the sale's lines by their amounts.
        {"devoluciones_ventas_detalle", "dde_pdescuento"},
        // The notes of every type counted as collection follow-up before a type said so.
        {"status_nota", "aplica_seguimiento_cliente", text("S")},
    };
    return columns;
}

const std::vector<UpgradeIndex>& UpgradeIndexes()
{
    static const std::vector<UpgradeIndex> indexes{
        {QStringLiteral("articulos"), {QStringLiteral("cia_codigo"), QStringLiteral("art_codigo")}},
        {QStringLiteral("clientes"), {QStringLiteral("cia_codigo"), QStringLiteral("clt_apellidos")}},
        // The customer window looks an RNC up among the company's customers.
        {QStringLiteral("clientes"), {QStringLiteral("cia_codigo"), QStringLiteral("clt_rnc")}},
        // A cash count is one row per company, division, location, user, drawer, shift,
        // date and currency; older databases have this index plain.
        {QStringLiteral("cuadre_caja_detalle_efectivo"),
         {QStringLiteral("caj_codigo"), QStringLiteral("cia_codigo"), QStringLiteral("div_codigo"),
          QStringLiteral("fecha"), QStringLiteral("loc_codigo"), QStringLiteral("mon_codigo"), QStringLiteral("turno"),
          QStringLiteral("usr_codigo")}},
        // The delivery notes of an invoice are looked up by the invoice, and come out
        // in the order of the notes' keys without a sort.
        {QStringLiteral("conduces"),
         {QStringLiteral("cia_codigo"), QStringLiteral("loc_codigo"), QStringLiteral("tdo_codigo_factura"),
          QStringLiteral("fac_numero"), QStringLiteral("tdo_codigo"), QStringLiteral("con_numero"),
          QStringLiteral("con_item")}},
        // A page of the e-CF monitor's list walks a company's records in the list's
        // order (e-NCF, then id) and stops at the page's last one.
        {QStringLiteral("ecf_estados"), {QStringLiteral("cia_codigo"), QStringLiteral("comprobante"), QStringLiteral("id")}},
        // The next pre-invoice id on SQLite is one more than the largest.
        {QStringLiteral("prefacturas"), {QStringLiteral("idprefactura")}},
        // The invoice generation marks the pre-invoices an invoice of the location
        // refers to, and lists a location's pre-invoices of a range of dates.
        {QStringLiteral("facturas"),
         {QStringLiteral("cia_codigo"), QStringLiteral("loc_codigo"), QStringLiteral("tdo_codigo_referencia"),
          QStringLiteral("fac_codigo_referencia")}},
        {QStringLiteral("prefacturas"), {QStringLiteral("cia_codigo"), QStringLiteral("loc_codigo"), QStringLiteral("prf_fecha")}},
        // The posting of an invoice reads the pre-invoices merged into it.
        {QStringLiteral("prefacturas"),
         {QStringLiteral("cia_codigo"), QStringLiteral("loc_codigo"), QStringLiteral("tdo_codigo_factura"),
          QStringLiteral("numero_factura")}},
        // The invoice screens list a customer's credit applications of their location; the
        // credit-application query lists the company's applications of a range of dates.
        {QStringLiteral("solicitud_credito"),
         {QStringLiteral("cia_codigo"), QStringLiteral("codigo_cliente"), QStringLiteral("loc_codigo"),
          QStringLiteral("clt_fecha_ingreso")}},
        {QStringLiteral("solicitud_credito"), {QStringLiteral("cia_codigo"), QStringLiteral("clt_fecha_ingreso")}},
        // What unposted transactions apply to an instalment, and the lines the receivables
        // inquiry reads for each instalment of an invoice.
        {QStringLiteral("transacciones_cxc_detalle"),
         {QStringLiteral("cia_codigo"), QStringLiteral("loc_codigo"), QStringLiteral("tdo_codigo_referencia"),
          QStringLiteral("cxc_codigo_referencia"), QStringLiteral("pag_codigo_referencia")}},
        // The cash desk lists a location's queued receipts still waiting.
        {QStringLiteral("transaccion_cxc_cola"),
         {QStringLiteral("cia_codigo"), QStringLiteral("loc_codigo"), QStringLiteral("cxc_estado")}},
    };
    return indexes;
}

const std::vector<UpgradeIndex>& UpgradeIndexesOfAddedColumns()
{
    static const std::vector<UpgradeIndex> indexes{
        // What unposted collector receipts apply to an instalment: older collector
        // receipt lines get these columns from the base declarations.
        {QStringLiteral("cobrador_recibo_detalle"),
         {QStringLiteral("cia_codigo"), QStringLiteral("loc_codigo"), QStringLiteral("tdo_codigo_referencia"),
          QStringLiteral("cxc_codigo_referencia"), QStringLiteral("pag_codigo_referencia")}},
    };
    return indexes;
}

const QStringList& UpgradeSurrogateKeys()
{
    // The returns of a location share the card vouchers' older key (empty document
    // type, number 0, item 1), so a second return could not be written.
    static const QStringList tables{QStringLiteral("transaccion_tarjeta")};
    return tables;
}

bool EnsureSurrogateKey(Database& db, const QString& table)
{
    if (!UpgradeSurrogateKeys().contains(table))
        throw std::invalid_argument(QStringLiteral("%1 has no key of the upgrade").arg(table).toStdString());
    const TableDef& base = BaseTable(table);
    const QStringList existing = db.tableColumns(table);
    if (existing.isEmpty() || existing.contains(base.columns.front().name.toLower()))
        return false;
    Transaction tx(db);
    const QList<Row> rows = db.rows(QStringLiteral("SELECT * FROM %1").arg(db.dialect().quoteIdentifier(table)));
    db.exec(QStringLiteral("DROP TABLE %1").arg(db.dialect().quoteIdentifier(table)));
    for (const QString& sql : CreateTableStatements(db.dialect(), base))
        db.exec(sql);
    for (const Row& row : rows) {
        Row kept;
        for (auto it = row.begin(); it != row.end(); ++it)
            if (const ColumnDef* column = FindColumn(base, it.key()); column && column != &base.columns.front())
                kept.insert(column->name, it.value());
        db.insert(base, kept);
    }
    tx.commit();
    return true;
}

bool EnsureTable(Database& db, const QString& table)
{
    if (!UpgradeTables().contains(table))
        throw std::invalid_argument(QStringLiteral("%1 is not a table of the upgrade").arg(table).toStdString());
    if (!db.tableColumns(table).isEmpty())
        return false;
    Transaction tx(db);
    for (const QString& sql : CreateTableStatements(db.dialect(), BaseTable(table)))
        db.exec(sql);
    tx.commit();
    return true;
}

bool EnsureColumn(Database& db, const UpgradeColumn& column)
{
    const QStringList existing = db.tableColumns(column.table);
    if (existing.contains(column.column.toLower()))
        return false;
    const ColumnDef& definition = BaseColumn(column.table, column.column);
    const SqlDialect& dialect = db.dialect();
    const QString table = dialect.quoteIdentifier(column.table);

    // The column and its starting values go in together: were the starting values
    // lost, the next run would find the column and never give them.
    Transaction tx(db);
    // The table itself is missing: it starts with the company code alone. Any other
    // failure of the ALTER below is the database's own, and is reported as such.
    if (existing.isEmpty())
        db.exec(QStringLiteral("CREATE TABLE %1 (%2)")
                    .arg(table, ColumnDefinition(db, BaseColumn(QStringLiteral("companias"), QStringLiteral("cia_codigo")))));
    db.exec(QStringLiteral("ALTER TABLE %1 ADD %2").arg(table, ColumnDefinition(db, definition)));
    if (!column.start.expression.isEmpty()) {
        const QString sql = QStringLiteral("UPDATE %1 SET %2 = %3")
                                .arg(table, dialect.quoteIdentifier(definition.name), column.start.expression);
        db.execute(sql, column.start.value.isValid() ? QVariantList{column.start.value} : QVariantList{});
    }
    tx.commit();
    return true;
}

const std::vector<WidenedColumn>& UpgradeWidenedColumns()
{
    // Unit prices that older versions kept to the cent on PostgreSQL: a return of
    // 1,000 units at 33.333333 must credit what the invoice charged.
    static const std::vector<WidenedColumn> columns{
        {QStringLiteral("facturas_detalle"), QStringLiteral("dfa_precio_itbis")},
        {QStringLiteral("devoluciones_ventas_detalle"), QStringLiteral("dde_precio")},
        // A pre-invoice or invoice line's share of the initial keeps the six decimals
        // of the interest rule, from which its price with interest is computed.
        {QStringLiteral("prefacturas_detalle"), QStringLiteral("dpf_proporcion_inicial")},
        {QStringLiteral("facturas_detalle"), QStringLiteral("dfa_proporcion_inicial")},
        // Costs of a document in another currency, converted from the company's: a
        // unit kept to the cent in dollars came back at another cost in pesos.
        {QStringLiteral("facturas"), QStringLiteral("fac_costo")},
        {QStringLiteral("facturas_detalle"), QStringLiteral("dfa_costo_unitario")},
        {QStringLiteral("facturas_detalle"), QStringLiteral("dfa_costo_total")},
        {QStringLiteral("devoluciones_ventas"), QStringLiteral("dev_costo")},
        {QStringLiteral("devoluciones_ventas_detalle"), QStringLiteral("dde_costo_unitario")},
        {QStringLiteral("devoluciones_ventas_detalle"), QStringLiteral("dde_costo_total")},
        // Pre-invoice and quotation prices, which an invoice takes over as its own, and
        // an invoice line's price without interest: kept to the cent they declared
        // other amounts than the same document on SQLite.
        {QStringLiteral("prefacturas_detalle"), QStringLiteral("dpf_precio")},
        {QStringLiteral("prefacturas_detalle"), QStringLiteral("dpf_precio_itbis")},
        {QStringLiteral("prefacturas_detalle"), QStringLiteral("dpf_precio_minimo")},
        {QStringLiteral("prefacturas_detalle"), QStringLiteral("dpf_precio_sin_interes")},
        {QStringLiteral("cotizaciones_detalle"), QStringLiteral("dco_precio")},
        {QStringLiteral("cotizaciones_detalle"), QStringLiteral("dco_precio_itbis")},
        {QStringLiteral("facturas_detalle"), QStringLiteral("dfa_precio_sin_interes")},
        // Quantities and unit costs kept to the cent: 0.125 units sold became 0.13,
        // and a unit cost of 33.333333 booked 300 units at 9,999.00 against the
        // 10,000.00 that left the stock.
        {QStringLiteral("facturas_detalle"), QStringLiteral("dfa_cantidad")},
        {QStringLiteral("conduces"), QStringLiteral("con_cantidad")},
        {QStringLiteral("prefacturas_detalle"), QStringLiteral("dpf_costo_unitario")},
        {QStringLiteral("cotizaciones_detalle"), QStringLiteral("dco_costo_unitario")},
        {QStringLiteral("transacciones_inv_detalle"), QStringLiteral("dti_costo_unitario")},
    };
    return columns;
}

bool EnsureColumnWidth(Database& db, const WidenedColumn& column)
{
    if (db.dialect().engine() != Engine::PostgreSQL)
        return false;
    const ColumnDef& definition = BaseColumn(column.table, column.column);
    const QVariant scale = db.scalar(QStringLiteral("SELECT numeric_scale FROM information_schema.columns"
                                                    " WHERE table_schema = current_schema() AND lower(table_name) = ?"
                                                    "   AND lower(column_name) = ?"),
                                     {column.table.toLower(), column.column.toLower()});
    if (!scale.isValid() || scale.isNull() || scale.toInt() >= definition.scale)
        return false;
    const SqlDialect& dialect = db.dialect();
    // PostgreSQL changes no column type that a view reads: the views that read the
    // column are set aside and made again, as they were, once it is wider.
    Transaction tx(db);
    const QList<Row> views = db.rows(
        QStringLiteral("SELECT DISTINCT c.relname, pg_get_viewdef(c.oid) AS definition "
                       "FROM information_schema.view_column_usage u "
                       "INNER JOIN pg_namespace n ON n.nspname = u.view_schema "
                       "INNER JOIN pg_class c ON c.relnamespace = n.oid AND c.relname = u.view_name "
                       "WHERE u.table_schema = current_schema() AND lower(u.table_name) = ? "
                       "AND lower(u.column_name) = ?"),
        {column.table.toLower(), column.column.toLower()});
    for (const Row& view : views)
        db.exec(QStringLiteral("DROP VIEW %1").arg(dialect.quoteIdentifier(view.text(QStringLiteral("relname")))));
    db.exec(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3")
                .arg(dialect.quoteIdentifier(column.table), dialect.quoteIdentifier(definition.name),
                     dialect.typeName(definition.type, definition.size, definition.scale)));
    for (const Row& view : views)
        db.exec(QStringLiteral("CREATE VIEW %1 AS %2")
                    .arg(dialect.quoteIdentifier(view.text(QStringLiteral("relname"))),
                         view.text(QStringLiteral("definition"))));
    tx.commit();
    return true;
}

const std::vector<TextFlagColumn>& UpgradeTextFlagColumns()
{
    // Flags that older versions kept in an amount's type, which cannot hold 'S': the
    // DELIVERY box, in which no pre-invoice could be saved, and whether quotations
    // grouped by line show their ITBIS.
    static const std::vector<TextFlagColumn> columns{
        {QStringLiteral("prefacturas"), QStringLiteral("prf_delivery")},
        {QStringLiteral("parametros_fac"), QStringLiteral("par_itbis_cotizacion")},
    };
    return columns;
}

bool EnsureTextFlagColumn(Database& db, const TextFlagColumn& column)
{
    if (db.dialect().engine() != Engine::PostgreSQL)
        return false;
    const std::optional<Row> found = PostgresColumn(db, column.table, column.column);
    if (!found || found->text(QStringLiteral("data_type")) != QLatin1String("numeric"))
        return false;
    const ColumnDef& definition = BaseColumn(column.table, column.column);
    const SqlDialect& dialect = db.dialect();
    const QString name = dialect.quoteIdentifier(definition.name);
    // A number other than 0 stood for a ticked box.
    db.exec(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3 USING CASE WHEN %2 IS NULL THEN NULL "
                           "WHEN %2 <> 0 THEN 'S' ELSE 'N' END")
                .arg(dialect.quoteIdentifier(column.table), name,
                     dialect.typeName(definition.type, definition.size, definition.scale)));
    return true;
}

const std::vector<WidenedColumn>& UpgradeIdentityValueColumns()
{
    static const std::vector<WidenedColumn> columns{
        {QStringLiteral("prefacturas"), QStringLiteral("idprefactura")},
        // A sale's id, drawn as one more than the largest, which two first saves on
        // an empty table could both draw.
        {QStringLiteral("facturas"), QStringLiteral("facturaid")},
    };
    return columns;
}

bool EnsureIdentityValueColumn(Database& db, const WidenedColumn& column)
{
    if (db.dialect().engine() != Engine::PostgreSQL)
        return false;
    const std::optional<Row> found = PostgresColumn(db, column.table, column.column);
    if (!found || found->text(QStringLiteral("is_identity")) == QLatin1String("YES"))
        return false;
    const SqlDialect& dialect = db.dialect();
    const QString table = dialect.quoteIdentifier(column.table);
    const QString name = dialect.quoteIdentifier(column.column);
    Transaction tx(db);
    // Rows stored without a number get one, after the largest, before the database
    // numbers the rows to come from the number after theirs.
    qint64 next = db.scalar(QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2").arg(name, table)).toLongLong();
    db.exec(QStringLiteral("CREATE TEMPORARY SEQUENCE quorbit_identity_upgrade START WITH %1").arg(next + 1));
    db.exec(QStringLiteral("UPDATE %1 SET %2 = nextval('quorbit_identity_upgrade') WHERE %2 IS NULL").arg(table, name));
    db.exec(QStringLiteral("DROP SEQUENCE quorbit_identity_upgrade"));
    next = db.scalar(QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2").arg(name, table)).toLongLong();
    db.exec(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 SET NOT NULL").arg(table, name));
    db.exec(QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 ADD GENERATED BY DEFAULT AS IDENTITY (START WITH %3)")
                .arg(table, name)
                .arg(next + 1));
    tx.commit();
    return true;
}

namespace {

// The first key that rows of the table repeat over the columns, with how many rows
// hold it ("repeated"). A unique index lets rows with an empty (NULL) column repeat,
// except on SQL Server, which counts NULLs as equal.
std::optional<Row> RepeatedKey(Database& db, const QString& table, const QStringList& columns)
{
    const QString list = columns.join(QStringLiteral(", "));
    QString sql = QStringLiteral("SELECT %1, COUNT(*) AS repeated FROM %2").arg(list, table);
    if (db.dialect().engine() != Engine::SqlServer)
        sql += QStringLiteral(" WHERE ") + columns.join(QStringLiteral(" IS NOT NULL AND ")) +
               QStringLiteral(" IS NOT NULL");
    sql += QStringLiteral(" GROUP BY %1 HAVING COUNT(*) > 1").arg(list);
    return db.row(sql);
}

// "caj_codigo 01, cia_codigo 01, ...": the repeated key as the message shows it.
QString KeyText(const Row& row, const QStringList& columns)
{
    QStringList parts;
    for (const QString& column : columns)
        parts << column + QLatin1Char(' ') + row.value(column).toString();
    return parts.join(QStringLiteral(", "));
}

}  // namespace

bool EnsureIndex(Database& db, const UpgradeIndex& index)
{
    const TableDef& table = BaseTable(index.table);
    size_t position = 0;
    while (position < table.indexes.size() && table.indexes[position].columns != index.columns)
        ++position;
    if (position == table.indexes.size())
        throw std::logic_error(QStringLiteral("The base schema has no index %1 (%2)")
                                   .arg(index.table, index.columns.join(QStringLiteral(", ")))
                                   .toStdString());
    const QString name = IndexName(table, position);
    const std::optional<Row> existing = db.row(db.dialect().indexQuery(), {name.toLower()});
    if (existing && (!table.indexes[position].unique || existing->value("is_unique").toInt() == 1))
        return false;
    if (!existing) {
        db.exec(CreateIndexStatement(table, position));
        return true;
    }
    // A plain index of an older database where this one is unique: replaced under the
    // same name, unless rows already repeat its columns.
    Transaction tx(db);
    if (const std::optional<Row> repeated = RepeatedKey(db, table.name, index.columns))
        throw DatabaseError(QStringLiteral("No se pudo actualizar la base de datos: la tabla %1 tiene %2 filas con "
                                           "los mismos datos (%3) y su índice debe ser único. Corrija esas filas y "
                                           "vuelva a actualizar la base de datos.")
                                .arg(table.name, repeated->value("repeated").toString(),
                                     KeyText(*repeated, index.columns)));
    db.exec(db.dialect().engine() == Engine::SqlServer
                ? QStringLiteral("DROP INDEX %1 ON %2").arg(name, table.name)
                : QStringLiteral("DROP INDEX %1").arg(name));
    db.exec(CreateIndexStatement(table, position));
    tx.commit();
    return true;
}

namespace {

// The statement that creates a view, as CreateMissingTables writes it; SQLite and
// SQL Server keep this text as the view's definition.
QString CreateViewStatement(const ViewDef& view)
{
    return QStringLiteral("CREATE VIEW %1 AS %2").arg(view.name, view.select);
}

// The definitions the engine keeps of the views of the database, by lower-case name.
QHash<QString, QString> StoredViews(Database& db)
{
    QString sql;
    switch (db.dialect().engine()) {
    case Engine::SQLite: sql = QStringLiteral("SELECT lower(name), sql FROM sqlite_master WHERE type = 'view'"); break;
    case Engine::PostgreSQL:
        sql = QStringLiteral("SELECT lower(c.relname), pg_get_viewdef(c.oid) FROM pg_class c "
                             "INNER JOIN pg_namespace n ON n.oid = c.relnamespace "
                             "WHERE c.relkind = 'v' AND n.nspname = current_schema()");
        break;
    case Engine::SqlServer:
        sql = QStringLiteral("SELECT lower(name), OBJECT_DEFINITION(object_id) FROM sys.views");
        break;
    }
    QHash<QString, QString> views;
    for (const Row& r : db.rows(sql))
        views.insert(r.first().toString(), r.last().toString());
    return views;
}

// The definition the engine would keep of the view made now. PostgreSQL keeps its
// own spelling of the query (with the columns of a "*" as they are at the time), so
// a temporary view of the same query gives it.
QString ExpectedDefinition(Database& db, const ViewDef& view)
{
    if (db.dialect().engine() != Engine::PostgreSQL)
        return CreateViewStatement(view);
    const QString probe = QStringLiteral("quorbit_view_probe");
    db.exec(QStringLiteral("CREATE TEMPORARY VIEW %1 AS %2").arg(probe, view.select));
    const QString definition =
        db.scalar(QStringLiteral("SELECT pg_get_viewdef(c.oid) FROM pg_class c "
                                 "WHERE c.relnamespace = pg_my_temp_schema() AND c.relname = ?"),
                  {probe})
            .toString();
    db.exec(QStringLiteral("DROP VIEW %1").arg(probe));
    return definition;
}

}  // namespace

bool EnsureBaseDeclarations(Database& db)
{
    const SqlDialect& dialect = db.dialect();
    QSet<QString> existing;
    for (const Row& r : db.rows(dialect.tablesQuery()))
        existing.insert(r.first().toString().toLower());

    // What the tables lack, read before anything is changed.
    QStringList statements;
    for (const TableDef& table : BaseTables()) {
        if (!existing.contains(table.name.toLower())) {
            statements << CreateTableStatements(dialect, table);
            continue;
        }
        const QStringList columns = db.tableColumns(table.name);
        for (const ColumnDef& column : table.columns) {
            if (table.identityKey && &column == &table.columns.front())
                continue;
            if (!columns.contains(column.name.toLower()))
                statements << QStringLiteral("ALTER TABLE %1 ADD %2")
                                  .arg(dialect.quoteIdentifier(table.name), ColumnDefinition(db, column));
        }
    }

    std::optional<Transaction> tx;
    if (!statements.isEmpty()) {
        tx.emplace(db);
        for (const QString& sql : statements)
            db.exec(sql);
    }
    // The views are compared once the tables have their columns: a view's query
    // may read the columns just added.
    const QHash<QString, QString> stored = StoredViews(db);
    for (const ViewDef& view : BaseViews(dialect)) {
        const auto found = stored.constFind(view.name.toLower());
        if (found != stored.constEnd() && found.value() == ExpectedDefinition(db, view))
            continue;
        if (!tx)
            tx.emplace(db);
        if (found != stored.constEnd())
            db.exec(QStringLiteral("DROP VIEW %1").arg(view.name));
        db.exec(CreateViewStatement(view));
    }
    if (!tx)
        return false;
    tx->commit();
    return true;
}

void UpgradeDatabaseSchema(Database& db)
{
    UpgradeDatabaseSchema(db, UpgradeDataSteps());
}

void UpgradeDatabaseSchema(Database& db, const std::vector<UpgradeDataStep>& dataSteps)
{
    for (const QString& table : UpgradeTables())
        EnsureTable(db, table);
    for (const UpgradeColumn& column : UpgradeColumns())
        EnsureColumn(db, column);
    for (const WidenedColumn& column : UpgradeWidenedColumns())
        EnsureColumnWidth(db, column);
    for (const TextFlagColumn& column : UpgradeTextFlagColumns())
        EnsureTextFlagColumn(db, column);
    for (const WidenedColumn& column : UpgradeIdentityValueColumns())
        EnsureIdentityValueColumn(db, column);
    for (const QString& table : UpgradeSurrogateKeys())
        EnsureSurrogateKey(db, table);
    for (const UpgradeIndex& index : UpgradeIndexes())
        EnsureIndex(db, index);
    EnsureArticleTrigramIndex(db);
    EnsureEcfStateSearchIndexes(db);
    EnsureBaseDeclarations(db);
    for (const UpgradeIndex& index : UpgradeIndexesOfAddedColumns())
        EnsureIndex(db, index);
    // Once every table is there: the indexes of the pending rows, in place of those an
    // older version made over every row.
    EnsurePendingStateIndexes(db);
    for (const UpgradeDataStep& step : dataSteps)
        RunUpgradeDataStep(db, step);
}

namespace {

std::vector<UpgradeDataStep>& registeredDataSteps()
{
    static std::vector<UpgradeDataStep> steps;
    return steps;
}

}  // namespace

void RegisterUpgradeDataStep(UpgradeDataStep step)
{
    std::vector<UpgradeDataStep>& steps = registeredDataSteps();
    for (UpgradeDataStep& known : steps) {
        if (known.name == step.name) {
            known = std::move(step);
            return;
        }
    }
    steps.push_back(std::move(step));
}

const std::vector<UpgradeDataStep>& UpgradeDataSteps()
{
    return registeredDataSteps();
}

UpgradeDataStep SaleIdsUpgradeStep()
{
    return {QStringLiteral("facturaid"), [](Database& db) {
                const QList<Row> sales = db.rows(
                    QStringLiteral("SELECT cia_codigo, loc_codigo, tdo_codigo, fac_codigo FROM facturas WHERE "
                                   "COALESCE(facturaid, 0) = 0 ORDER BY fac_fecha, cia_codigo, loc_codigo, "
                                   "tdo_codigo, fac_codigo"));
                qint64 next =
                    db.scalar(QStringLiteral("SELECT COALESCE(MAX(facturaid), 0) FROM facturas")).toLongLong();
                for (const Row& sale : sales)
                    db.execute(QStringLiteral("UPDATE facturas SET facturaid = ? WHERE cia_codigo = ? AND "
                                              "loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?"),
                               {++next, sale.value(QStringLiteral("cia_codigo")),
                                sale.value(QStringLiteral("loc_codigo")), sale.value(QStringLiteral("tdo_codigo")),
                                sale.value(QStringLiteral("fac_codigo"))});
                const QString saleOfVoucher = QStringLiteral(
                    "FROM facturas f WHERE f.cia_codigo = transaccion_tarjeta.cia_codigo AND f.loc_codigo = "
                    "transaccion_tarjeta.loc_codigo AND f.tdo_codigo = transaccion_tarjeta.tdo_codigo AND "
                    "f.fac_codigo = transaccion_tarjeta.trs_numero");
                // Where the database numbers the sales, the next it gives comes after
                // the ids given here.
                if (db.dialect().engine() == Engine::PostgreSQL)
                    db.scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), MAX(facturaid)) FROM facturas "
                                             "HAVING MAX(facturaid) > 0"),
                              {QStringLiteral("facturas"), QStringLiteral("facturaid")});
                db.execute(QStringLiteral("UPDATE transaccion_tarjeta SET transaccionid = (SELECT f.facturaid ") +
                           saleOfVoucher +
                           QStringLiteral(") WHERE COALESCE(transaccionid, 0) = 0 AND COALESCE(tdo_codigo, '') <> '' "
                                          "AND EXISTS (SELECT 1 ") +
                           saleOfVoucher + QLatin1Char(')'));
            }};
}

bool RunUpgradeDataStep(Database& db, const UpgradeDataStep& step)
{
    Transaction tx(db);
    if (db.row(QStringLiteral("SELECT act_codigo FROM actualizaciones_datos WHERE act_codigo = ?"), {step.name}))
        return false;
    step.run(db);
    db.insert(BaseTable(QStringLiteral("actualizaciones_datos")),
              {{QStringLiteral("act_codigo"), step.name}, {QStringLiteral("act_fecha"), db.serverDate()}});
    tx.commit();
    return true;
}

}  // namespace quorbit
