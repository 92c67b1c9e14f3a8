/*
 * Maps a field code to a table, a code column and a description column, then builds and runs the
 * query that lists or searches that table. PrepareFieldLookup picks the source and leaves its
 * names in the session; SessionLookupSource reads them back and accepts known ones only;
 * FieldLookupQuery composes the SQL with its bound values, and RunFieldLookup executes it. The
 * conditions also read session state such as the current form, company and location, and the field
 * code PrepareFieldLookup stored, so the session has to be prepared before the query is built.
 */
#include "session/FieldLookup.h"

#include "platform/Errors.h"
#include "schema/BaseSchema.h"
#include "session/LikePattern.h"

#include <QStringList>

namespace quorbit {

namespace {

// Field codes whose code column is the field code itself and whose description
// column is its three-letter prefix followed by "_descripcion".
const char* const kPrefixedCodes[][2] = {
    {"GLO_CODIGO", "grupo_localidad"},
    {"CAN_CODIGO", "concepto_anulacion"},
    {"TMT_CODIGO", "tipo_medio_transporte"},
    {"GMT_CODIGO", "grupo_medio_transporte"},
    {"TDO_CODIGO", "tipos_documentos"},
    {"GVE_CODIGO", "grupo_vendedor"},
    {"CPA_CODIGO", "condiciones_pago"},
    {"MTR_CODIGO", "medios_transporte"},
    {"HCO_CODIGO", "hojas_costos"},
    {"CAJ_CODIGO", "caja"},
    {"CCG_CODIGO", "clasificacion_costos_gastos"},
    {"CGR_CODIGO", "clientes_grupos"},
    {"NCF_CODIGO", "comprobantes_fiscales"},
    {"IFI_CODIGO", "indicadores_financieros"},
    {"AFG_CODIGO", "activos_fijos_grupos"},
    {"AFS_CODIGO", "activos_fijos_subgrupos"},
    {"STC_CODIGO", "status_clientes"},
    {"FAS_CODIGO", "fases"},
    {"INM_CODIGO", "inmuebles"},
    {"ELG_CODIGO", "elementos_garantias"},
    {"ACF_CODIGO", "activos_fijos"},
    {"CAF_CODIGO", "categorias_activos_fijos"},
    {"ALM_CODIGO", "almacenes"},
    {"MON_CODIGO", "monedas"},
    {"TPI_CODIGO", "tipos_inventario"},
    {"FPA_CODIGO", "formas_pago"},
    {"MAR_CODIGO", "marcas"},
    {"MOD_CODIGO", "modelos"},
    {"LIN_CODIGO", "lineas"},
    {"SBL_CODIGO", "sublineas"},
    {"LOC_CODIGO", "localidades"},
    {"BAN_CODIGO", "bancos"},
    {"TCL_CODIGO", "tipos_clientes"},
    {"CDI_CODIGO", "codigos_diario"},
    {"CAT_CODIGO", "catalogo_cuentas"},
    {"CCO_CODIGO", "centros_costos"},
    {"TTR_CODIGO", "tipos_transacciones"},
    {"TNO_CODIGO", "tipos_nominas"},
    {"ARE_CODIGO", "areas"},
    {"DEP_CODIGO", "departamentos"},
    {"POS_CODIGO", "posiciones"},
    {"TSU_CODIGO", "tipos_suplidores"},
    {"PRO_CODIGO", "provincias_pueblos"},
    {"APT_CODIGO", "acciones_personal_tipos"},
};

// Field codes with their own columns: field codes (comma separated), table, code
// column, description column.
const char* const kOtherCodes[][4] = {
    {"DIV_CODIGO", "divisiones", "div_codigo", "descripcion"},
    {"STATUS_NOTA", "status_nota", "status_notaid", "descripcion"},
    {"CODIGO_ACCION", "accion", "codigo_accion", "descripcion_accion"},
    {"CIA_DEFECTO", "companias", "cia_codigo", "cia_descripcion"},
    {"AYUDA_NOMBRE", "ayuda", "ayuda_nombre", "ayuda_descripcion"},
    {"TDO_CODIGO_REFERENCIA,TDO_CODIGO_ORDEN,TDO_CODIGO_ENTRADA", "tipos_documentos", "tdo_codigo", "tdo_descripcion"},
    {"VEN_CODIGO,VEN_CODIGOD,VEN_CODIGOH", "vendedores", "ven_codigo", "ven_nombre"},
    {"OFC_CODIGO", "oficial_cobro", "ofc_codigo", "ofc_nombre"},
    {"CDC_CODIGO", "conceptos_debitos_creditos", "cdc_codigo", "cdc_descripcion"},
    {"SEC_CODIGO", "sectores", "sec_codigo", "sec_descripcion"},
    {"CDE_CODIGO", "desembolsos_conceptos", "cdc_codigo", "cdc_descripcion"},
    {"PRY_CODIGO", "proyectos_clientes", "pcl_codigo", "pcl_descripcion"},
    {"ALM_CODIGO_DESTINO", "almacenes", "alm_codigo", "alm_descripcion"},
    {"ART_CODIGO_COMPONENTE", "articulos", "art_codigo", "art_descripcion"},
    {"MON_CODIGO_BASE", "monedas", "mon_codigo", "mon_descripcion"},
    {"TPI_DEFECTO", "tipos_inventario", "tpi_codigo", "tpi_descripcion"},
    {"SUP_CODIGO", "suplidores", "sup_codigo", "sup_nombre"},
    {"LOC_DEFECTO", "localidades", "loc_codigo", "loc_descripcion"},
    {"COB_CODIGO", "cobradores", "cob_codigo", "cob_nombre"},
    {"VER_CODIGO", "verificador_cliente", "ver_codigo", "ver_nombre"},
    {"CTA_NUMERO", "bancos_cuentas", "cta_numero", "cta_descripcion"},
    // The article's own units replace these when it has any (PrepareFieldLookup).
    {"UNM_CODIGO", "unidades_medidas", "unm_codigo", "unm_descripcion"},
    {"CAT_VALOR_ORIGINAL,CAT_DEP_ACUMULADA,CAT_GASTO_DEP,CAT_INGRESO,CAT_COSTO,CAT_INVENTARIO", "catalogo_cuentas",
     "cat_codigo", "cat_descripcion"},
    {"TTR_CODIGO_PRESTAMOS", "tipos_transacciones", "ttr_codigo", "ttr_descripcion"},
    {"EMP_CODIGO", "empleados", "emp_codigo", "emp_nombres"},
};

// Has the same field code as the general units entry, so it stays out of FieldLookupSources, where
// the first match wins. PrepareFieldLookup swaps it in, and SessionLookupSource adds it to its own
// list to recognise it again.
const FieldLookupSource kArticleUnits{QStringLiteral("UNM_CODIGO"), QStringLiteral("unidades_medidas_articulos"),
                                      QStringLiteral("unm_codigo"), QStringLiteral("unm_descripcion")};

// On this screen CDC_CODIGO gets no source from PrepareFieldLookup.
const QString kCashDisbursementScreen = QStringLiteral("fProDesembolsosCaja");

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Tables kept for all companies: no company condition.
bool sharedByCompanies(const QString& table)
{
    return sameName(table, QLatin1String("monedas")) || sameName(table, QLatin1String("unidades_medidas"))
           || sameName(table, QLatin1String("ayuda"));
}

// The column as text without regard to case, for LIKE: a number column is cast (a
// numeric code searched by part of its digits), a text column upper-cased.
QString searchedExpression(const SqlDialect& dialect, const QString& table, const QString& column)
{
    // A table or column the catalogue does not know falls through to the upper-cased form, as a
    // text column does.
    const TableDef* def = BaseCatalog().find(table);
    if (def) {
        for (const ColumnDef& c : def->columns) {
            if (!sameName(c.name, column))
                continue;
            // The pattern is upper-cased by the caller; digits have no case, so the cast alone is
            // enough for a match.
            if (c.type != ColumnType::Text && c.type != ColumnType::Char && c.type != ColumnType::Memo)
                return QStringLiteral("CAST(%1 AS VARCHAR(40))").arg(column);
            break;
        }
    }
    return dialect.upperForLike(column);
}

// The lookup compares the articles' descriptions, which the trigram index covers.
bool searchesArticleDescriptions(const FieldLookupSource& source, LookupSearchBy by)
{
    return by == LookupSearchBy::Description && sameName(source.table, QLatin1String("articulos"))
           && sameName(source.descriptionColumn, QLatin1String("art_descripcion"));
}

// Conditions joined later with AND, and the values for their placeholders. Binding is by position,
// so a condition and its values must be added in the same call, and in the order in which they
// appear in the SQL.
struct Conditions {
    QStringList where;
    QVariantList params;

    void add(const QString& condition, const QVariantList& values = {})
    {
        where << condition;
        // Appends the elements of the list, not the list as one value: a condition with three
        // placeholders adds three parameters.
        params << values;
    }
};

// The document types the asking screen may choose (beside the active ones).
void addDocumentTypeConditions(Conditions& c, const Session& s)
{
    // Holds for every screen; a form not named below gets this condition and no limit on the type.
    c.add(QStringLiteral("tdo_estado = ?"), {QStringLiteral("A")});
    const QString& form = s.CurrentFormName;
    // Read from the session, not from the source passed to the query: TDO_CODIGO and
    // TDO_CODIGO_REFERENCIA share table and columns, and only the stored field code tells them
    // apart.
    const bool reference = sameName(s.LookupFieldCode, QLatin1String("TDO_CODIGO_REFERENCIA"));
    auto types = [&c](const QStringList& list) {
        QStringList marks;
        QVariantList values;
        for (const QString& t : list) {
            marks << QStringLiteral("?");
            values << t;
        }
        // One placeholder for each type, so CF, PE and PF give "tdo_tipo IN (?, ?, ?)" with three
        // values, while FT alone gives "tdo_tipo = ?".
        c.add(list.size() == 1 ? QStringLiteral("tdo_tipo = ?") : "tdo_tipo IN (" + marks.join(", ") + ")", values);
    };
    if (sameName(form, QLatin1String("fproregistronotasdebitocredito"))) {
        types({QStringLiteral("NC"), QStringLiteral("ND")});
        c.add(QStringLiteral("tdo_afecta_cxc = ?"), {QStringLiteral("S")});
    } else if (sameName(form, QLatin1String("ffacprocotizaciones"))) {
        types({QStringLiteral("CV")});
    } else if (sameName(form, QLatin1String("fproprefacturas"))) {
        types(reference ? QStringList{QStringLiteral("PF"), QStringLiteral("PE")} : QStringList{QStringLiteral("PF")});
        // Three conditions, all of which must hold. In SQL a comparison with NULL is not true, so
        // a type with NULL in one of these columns is left out too.
        for (const char* column : {"tdo_afecta_cxc", "tdo_afecta_pagares", "tdo_afecta_existencia"})
            c.add(QLatin1String(column) + QStringLiteral(" <> ?"), {QStringLiteral("S")});
    } else if (sameName(form, QLatin1String("FProFacturas"))) {
        types(reference ? QStringList{QStringLiteral("CF"), QStringLiteral("PE"), QStringLiteral("PF")}
                        : QStringList{QStringLiteral("FT")});
    } else if (sameName(form, QLatin1String("FProDevoluciones"))) {
        types({reference ? QStringLiteral("FT") : QStringLiteral("DV")});
    }
}

void addTableConditions(Conditions& c, const Session& s, const QString& table)
{
    // Lower-cased once, so that the plain comparisons below work however the source spells its
    // table.
    const QString t = table.toLower();
    if (t == QLatin1String("caja")) {
        c.add(QStringLiteral("loc_codigo = ?"), {s.CurrentLocation});
    } else if (t == QLatin1String("tipos_documentos")) {
        addDocumentTypeConditions(c, s);
    } else if (t == QLatin1String("catalogo_cuentas")) {
        c.add(QStringLiteral("cat_tipo = ?"), {QStringLiteral("D")});  // detail accounts only
    } else if (t == QLatin1String("bancos_cuentas")) {
        // Added even when no bank was chosen, unlike the province of the sectors below: the
        // accounts listed are those whose bank equals the session's value exactly.
        c.add(QStringLiteral("ban_codigo = ?"), {s.SearchBankCode});
        // Accounts of the current location or of none.
        c.add(QStringLiteral("(loc_codigo = ? OR loc_codigo IS NULL OR loc_codigo = '')"), {s.CurrentLocation});
    } else if (t == QLatin1String("sectores")) {
        // The sectors of the province left last; every sector when it was blank.
        if (!s.SearchProvinceCode.trimmed().isEmpty())
            c.add(QStringLiteral("pro_codigo = ?"), {s.SearchProvinceCode.trimmed()});
    } else if (t == QLatin1String("articulos")) {
        // A blank inventory type lists the articles of all types. The units of an article, below,
        // are instead tied to both type and article, the same pair PrepareFieldLookup counted them
        // by.
        if (!s.CurrentInventoryType.trimmed().isEmpty())
            c.add(QStringLiteral("tpi_codigo = ?"), {s.CurrentInventoryType});
    } else if (t == QLatin1String("unidades_medidas_articulos")) {
        c.add(QStringLiteral("tpi_codigo = ?"), {s.CurrentInventoryType});
        c.add(QStringLiteral("art_codigo = ?"), {s.SearchArticleForUnits});
    } else if (t == QLatin1String("comprobantes_fiscales")) {
        // Electronic receipt types only.
        c.add(QStringLiteral("LOWER(ncf_codigo) LIKE ?"), {QStringLiteral("%e%")});
        // With a document class chosen, the list narrows to the receipt types assigned to that
        // class at the current company and location. The subquery names its own company, since the
        // outer condition does not reach into it.
        if (!s.SearchDocumentClass.trimmed().isEmpty())
            c.add(QStringLiteral("ncf_codigo IN (SELECT ncf_codigo FROM clases_documentos_localidad "
                                 "WHERE cia_codigo = ? AND loc_codigo = ? AND cld_codigo = ?)"),
                  {s.CurrentCompany, s.CurrentLocation, s.SearchDocumentClass});
    } else {
        // Children of a parent chosen elsewhere; no screen hands the parent over, so
        // only the rows without a parent are listed.
        static const char* const parents[][2] = {{"sublineas", "lin_codigo"},
                                                 {"modelos", "mar_codigo"},
                                                 {"activos_fijos_subgrupos", "afg_codigo"},
                                                 {"departamentos", "are_codigo"}};
        for (const auto& p : parents)
            if (t == QLatin1String(p[0]))
                c.add(QLatin1String(p[1]) + QStringLiteral(" = ?"), {QString(QLatin1String(""))});
    }
}

}  // namespace

// All the field codes with a generic lookup, in one flat list. Both search loops stop at the first
// match, so the order of the entries counts if a code or a set of columns appears twice.
const QList<FieldLookupSource>& FieldLookupSources()
{
    // Built on the first call and kept for the life of the program, so the reference returned
    // stays valid.
    static const QList<FieldLookupSource> sources = [] {
        QList<FieldLookupSource> list;
        for (const auto& r : kPrefixedCodes) {
            const QString code = QLatin1String(r[0]);
            // The names follow from the code: GLO_CODIGO gives the columns glo_codigo and
            // glo_descripcion in grupo_localidad.
            list.append({code, QLatin1String(r[1]), code.toLower(), code.left(3).toLower() + "_descripcion"});
        }
        // An entry with several codes becomes one source per code:
        // "VEN_CODIGO,VEN_CODIGOD,VEN_CODIGOH" yields three, all on vendedores. The split does not
        // trim, so the table must have no spaces around its commas.
        for (const auto& r : kOtherCodes)
            for (const QString& code : QString(QLatin1String(r[0])).split(QLatin1Char(',')))
                list.append({code, QLatin1String(r[1]), QLatin1String(r[2]), QLatin1String(r[3])});
        return list;
    }();
    return sources;
}

// Articles and customers have search windows of their own. Any other code gives Generic, including
// one with no source at all, so the answer does not mean that a lookup exists.
FieldSearchWindow SearchWindowOf(const QString& fieldCode)
{
    const QString code = fieldCode.trimmed().toUpper();
    if (code == QLatin1String("ART_CODIGO"))
        return FieldSearchWindow::Articles;
    if (code == QLatin1String("CLT_CODIGO") || code == QLatin1String("CODIGO_CLIENTE")
        || code == QLatin1String("CLT_CEDULA") || code == QLatin1String("CLT_REFERENCIA"))
        return FieldSearchWindow::Customers;
    return FieldSearchWindow::Generic;
}

// Chooses the source for a field and records it in the session for the calls that follow. An
// unknown code is no error: it returns a source with the field code set and its table and columns
// blank.
FieldLookupSource PrepareFieldLookup(SessionContext ctx, const QString& fieldCode)
{
    Session& s = ctx.session;
    // Cleared before anything can throw, so that a failure in the unit count below does not leave
    // the previous field's table in the session.
    s.LookupTable.clear();
    s.LookupCodeColumn.clear();
    s.LookupDescriptionColumn.clear();
    s.LookupFieldCode = fieldCode.trimmed().toUpper();

    FieldLookupSource source;
    for (const FieldLookupSource& candidate : FieldLookupSources()) {
        // An exact comparison is enough, because the listed codes are in upper case and the
        // session's was just upper-cased.
        if (candidate.fieldCode == s.LookupFieldCode) {
            source = candidate;
            break;
        }
    }
    // Dropping the source here makes the field behave like an unknown code, with blank names in
    // the session.
    if (source.fieldCode == QLatin1String("CDC_CODIGO") && sameName(s.CurrentFormName, kCashDisbursementScreen))
        source = {};
    // Without an article there is nothing to count and the general units stay.
    if (source.fieldCode == QLatin1String("UNM_CODIGO") && !s.SearchArticleForUnits.isEmpty()) {
        const int units = ctx.db.scalar(QStringLiteral("SELECT COUNT(*) FROM unidades_medidas_articulos "
                                                       "WHERE cia_codigo = ? AND tpi_codigo = ? AND art_codigo = ?"),
                                        {s.CurrentCompany, s.CurrentInventoryType, s.SearchArticleForUnits})
                              .toInt();
        // An article with no units of its own keeps the general list, so the user is not shown an
        // empty one.
        if (units > 0)
            source = kArticleUnits;
    }
    // Set again because the source may be empty, either unmatched or dropped above.
    source.fieldCode = s.LookupFieldCode;
    s.LookupTable = source.table;
    s.LookupCodeColumn = source.codeColumn;
    s.LookupDescriptionColumn = source.descriptionColumn;
    return source;
}

// Rebuilds the source from the names in the session. Those names are put into the SQL text, where
// they cannot be bound as parameters, so a combination that is not in the list is refused with a
// UserError; a blank table gives an empty source.
FieldLookupSource SessionLookupSource(const Session& session)
{
    if (session.LookupTable.trimmed().isEmpty())
        return {};
    auto matches = [&session](const FieldLookupSource& known) {
        // Table and both columns must agree: the table alone is not enough, as entries on one
        // table may differ in their columns.
        return sameName(known.table, session.LookupTable) && sameName(known.codeColumn, session.LookupCodeColumn)
               && sameName(known.descriptionColumn, session.LookupDescriptionColumn);
    };
    // A copy, so that adding the article units does not change the shared list.
    QList<FieldLookupSource> known = FieldLookupSources();
    known.append(kArticleUnits);
    for (FieldLookupSource candidate : known) {
        if (matches(candidate)) {
            // Several codes share the same columns, and the match may be another one's entry: for
            // VEN_CODIGOD the loop stops at VEN_CODIGO. The code the session holds is therefore
            // put back.
            candidate.fieldCode = session.LookupFieldCode.toUpper();
            return candidate;
        }
    }
    throw UserError(QStringLiteral("La consulta de la tabla %1 no está definida.").arg(session.LookupTable));
}

// Only builds the statement. Table and column names are joined into the text, while company,
// filter and the other values are bound. For MON_CODIGO searched by code, with no filter and no
// limit, it gives "SELECT mon_codigo codigo, mon_descripcion descripcion FROM monedas ORDER BY
// mon_codigo".
BoundStatement FieldLookupQuery(const SqlDialect& dialect, const Session& session, const FieldLookupSource& source,
                                LookupSearchBy by, const QString& filter, int rowLimit,
                                const DescriptionCandidates& candidates)
{
    const QString searched = by == LookupSearchBy::Code ? source.codeColumn : source.descriptionColumn;
    Conditions c;
    if (!sharedByCompanies(source.table))
        c.add(QStringLiteral("cia_codigo = ?"), {session.CurrentCompany});
    // A filter of spaces counts as none, but any other filter is searched as typed, with its outer
    // spaces kept.
    if (!filter.trimmed().isEmpty()) {
        QString condition = searchedExpression(dialect, source.table, searched) + LikeParameter();
        QVariantList values{LikeContains(filter.toUpper())};
        if (searchesArticleDescriptions(source, by)) {
            // Candidates narrow the search by row id. Their values go after the pattern because
            // their condition follows it in the text.
            condition += candidates.condition(QStringLiteral("rowid"));
            values << candidates.params();
        }
        c.add(condition, values);
    }
    addTableConditions(c, session, source.table);

    // The aliases give the rows the same two column names whatever the table. SELECT is left off
    // because selectFirst receives the body without it and adds the row limit in the dialect's
    // form.
    QString body = source.codeColumn + " codigo, " + source.descriptionColumn + " descripcion FROM " + source.table;
    if (!c.where.isEmpty())
        body += " WHERE " + c.where.join(QStringLiteral(" AND "));
    body += " ORDER BY " + searched;
    // A limit of zero or less means all rows.
    const QString sql = rowLimit > 0 ? dialect.selectFirst(body, rowLimit) : "SELECT " + body;
    return {sql, c.params};
}

QList<Row> RunFieldLookup(SessionContext ctx, const FieldLookupSource& source, LookupSearchBy by,
                          const QString& filter, int rowLimit)
{
    // A field without a source has nothing to list: the result is empty and the database is not
    // asked.
    if (source.isEmpty())
        return {};
    // The candidates are chosen from the same source, search column and filter as the query; those
    // of another filter would hide rows that match.
    const BoundStatement statement = FieldLookupQuery(ctx.db.dialect(), ctx.session, source, by, filter, rowLimit,
                                                      FieldLookupCandidates(ctx.db, source, by, filter));
    return ctx.db.rows(statement.sql, statement.params);
}

DescriptionCandidates FieldLookupCandidates(Database& db, const FieldLookupSource& source, LookupSearchBy by,
                                            const QString& filter)
{
    // Must stay in agreement with FieldLookupQuery, which uses candidates only for a non-blank
    // filter on article descriptions; otherwise the work of choosing them would be lost.
    if (!searchesArticleDescriptions(source, by) || filter.trimmed().isEmpty())
        return {};
    // Upper-cased just as the LIKE pattern is, so both look for the same text.
    return ChooseDescriptionCandidates(db, filter.toUpper());
}

}  // namespace quorbit
