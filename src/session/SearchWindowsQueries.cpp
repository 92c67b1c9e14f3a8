/*
 * Builds and runs the SQL behind the article and customer search windows. ArticleSearchQuery and
 * CustomerSearchQuery only assemble a statement with its values, so a caller can run them page by
 * page; SearchArticles and SearchCustomers pass the same statement to readAll and return the rows
 * at once. Values are bound by position, so each piece of SQL that adds a "?" must add its value
 * at the matching place in the list. Column and table names come from the code, while typed text
 * travels as a bound value.
 */
#include "session/SearchWindowsQueries.h"

#include "platform/Errors.h"
#include "session/LikePattern.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace quorbit {

namespace {

// Steps through the whole result and keeps every row in memory, so a statement built without a
// page costs as much as the rows it matches.
SearchResult readAll(Database& db, const BoundStatement& statement)
{
    QSqlQuery query = db.exec(statement.sql, statement.params);
    SearchResult result;
    // The columns come from the record rather than from a row, so a search that finds nothing
    // still returns its column names.
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        result.columns << record.fieldName(i).toLower();
    while (query.next())
        result.rows << Database::rowOf(query, result.columns);
    return result;
}

// Serves both the condition and the ordering of CustomerSearchQuery. A guarantor's name is not a
// column of clientes, so Guarantor leaves the switch and gets clt_nombres, which is then used for
// ordering only.
QString searchedCustomerColumn(CustomerSearchBy by)
{
    switch (by) {
    case CustomerSearchBy::Code: return QStringLiteral("clt_codigo");
    case CustomerSearchBy::Name: return QStringLiteral("clt_nombres");
    case CustomerSearchBy::Surname: return QStringLiteral("clt_apellidos");
    case CustomerSearchBy::Telephone: return QStringLiteral("clt_telefono");
    case CustomerSearchBy::Cedula: return QStringLiteral("clt_cedula");
    case CustomerSearchBy::Address: return QStringLiteral("clt_direccion");
    case CustomerSearchBy::Guarantor: break;
    }
    return QStringLiteral("clt_nombres");
}

}  // namespace

BoundStatement ArticleSearchQuery(const SqlDialect& dialect, const Session& s, ArticleSearchBy by, const QString& text,
                                  SearchPage page, const DescriptionCandidates& candidates)
{
    BoundStatement st;
    QString where = QStringLiteral("art.cia_codigo = ?");
    QVariantList whereParams{s.CurrentCompany};
    if (!s.CurrentInventoryType.trimmed().isEmpty()) {
        where += QStringLiteral(" AND art.tpi_codigo = ?");
        whereParams << s.CurrentInventoryType;
    }
    // Kept without an alias because the same column is later prefixed with "art." in the inner
    // statement and with "shown." in the outer one.
    QString order;
    switch (by) {
    case ArticleSearchBy::Code: order = QStringLiteral("art_codigo"); break;
    case ArticleSearchBy::Description: order = QStringLiteral("art_descripcion"); break;
    case ArticleSearchBy::Reference:
    case ArticleSearchBy::BarCode: order = QStringLiteral("art_referencia"); break;
    }
    // The code breaks ties, so that equal descriptions come in the same order on
    // every engine and pages neither repeat nor skip a row.
    QStringList orderColumns{order};
    if (by != ArticleSearchBy::Code)
        orderColumns << QStringLiteral("art_codigo");
    // Only this test trims: the text goes on to the condition with its leading and trailing
    // spaces.
    if (!text.trimmed().isEmpty()) {
        // "7460123" is equal in both cases and takes the exact comparison; "ab12" gives "AB12"
        // against "ab12" and falls to the UPPER branch below.
        if (by == ArticleSearchBy::BarCode && text.toUpper() == text.toLower()) {
            // A bar code without letters (as a scanner reads it) is the same in any
            // case: compared as it stands, the index of bar codes finds it. Every row
            // found holds that very bar code, so ordering by it first changes nothing
            // and keeps the engine from walking the whole table in reference order.
            where += QStringLiteral(" AND art.art_codigo_barra = ?");
            orderColumns.prepend(QStringLiteral("art_codigo_barra"));
        } else if (by == ArticleSearchBy::BarCode) {
            where += QStringLiteral(" AND UPPER(art.art_codigo_barra) = ?");
        } else {
            where += " AND " + dialect.upperForLike("art." + order) + LikeParameter();
        }
        // Each of the three branches above wrote exactly one marker, so one value is added here.
        // For a bar code without letters toUpper() changes nothing, which keeps the exact
        // comparison true to the typed text.
        whereParams << (by == ArticleSearchBy::BarCode ? text.toUpper() : LikeContains(text.toUpper()));
        // The candidates' condition follows the text condition in the SQL, so their values must
        // follow the text's value.
        if (by == ArticleSearchBy::Description) {
            where += candidates.condition(QStringLiteral("art.rowid"));
            whereParams << candidates.params();
        }
    }
    // For a description search with alias "art." this gives " ORDER BY art.art_descripcion,
    // art.art_codigo".
    auto orderBy = [&orderColumns](const QString& alias) {
        QStringList terms;
        for (const QString& column : orderColumns)
            terms << alias + column;
        return " ORDER BY " + terms.join(QStringLiteral(", "));
    };
    // This marker stands in the select list, ahead of the WHERE, so the tax rate is the first
    // value in both forms of the statement. A rate of 18 is bound as 0.18, and a price of 100
    // shows as 118.
    const QString priceWithTax = QStringLiteral("(art.art_precio + (art.art_precio * ?)) art_precio_itbis");
    // The alias must expose cia_codigo and art_codigo; "shown" does because the inner select takes
    // art.*. As a subquery rather than a join it keeps articles that have no warehouse row: their
    // sum is null.
    auto stockOf = [](const QString& alias) {
        return QStringLiteral("(SELECT SUM(ara.ara_existencia) FROM articulos_almacen ara "
                              "WHERE ara.cia_codigo = %1.cia_codigo AND ara.art_codigo = %1.art_codigo) ara_existencia")
            .arg(alias);
    };
    // Without a page the offset is ignored too.
    if (page.rows <= 0) {
        st.sql = "SELECT art.*, " + priceWithTax + ", " + stockOf(QStringLiteral("art")) + " FROM articulos art WHERE "
                 + where + orderBy(QStringLiteral("art."));
        st.params << s.CompanyTaxRate / 100.0 << whereParams;
        return st;
    }
    // The page is chosen first; the stock is summed for its rows only.
    st.sql = "SELECT shown.*, " + stockOf(QStringLiteral("shown")) + " FROM ("
             + dialect.selectPage("art.*, " + priceWithTax + " FROM articulos art WHERE " + where
                                  + orderBy(QStringLiteral("art.")))
             + ") shown" + orderBy(QStringLiteral("shown."));
    // The outer ORDER BY is needed because SQL does not promise that a subquery's order survives.
    // The page values go last, after those of the WHERE.
    st.params << s.CompanyTaxRate / 100.0 << whereParams << dialect.pageParameters(page.offset, page.rows);
    return st;
}

SearchResult SearchArticles(SessionContext ctx, ArticleSearchBy by, const QString& text, SearchPage page)
{
    // The candidates are chosen anew on each call; a caller that reads several pages can choose
    // them once and call ArticleSearchQuery itself.
    return readAll(ctx.db, ArticleSearchQuery(ctx.db.dialect(), ctx.session, by, text, page,
                                              ArticleDescriptionCandidates(ctx.db, by, text)));
}

DescriptionCandidates ArticleDescriptionCandidates(Database& db, ArticleSearchBy by, const QString& text)
{
    // A blank text adds no text condition to the search, so there is nothing for candidates to
    // narrow.
    if (by != ArticleSearchBy::Description || text.trimmed().isEmpty())
        return {};
    return ChooseDescriptionCandidates(db, text.toUpper());
}

SearchResult ArticleStockByWarehouse(SessionContext ctx, const QString& article)
{
    // Both joins are inner: an article without a row in articulos_almacen, or whose warehouse is
    // not in almacenes, yields no row for it.
    return readAll(ctx.db,
                   {QStringLiteral("SELECT art.art_codigo, art.art_descripcion, art.art_referencia, "
                                   "ara.ara_existencia, ara.alm_codigo, alm.alm_descripcion "
                                   "FROM articulos art "
                                   "JOIN articulos_almacen ara ON ara.cia_codigo = art.cia_codigo "
                                   "AND ara.art_codigo = art.art_codigo "
                                   "JOIN almacenes alm ON alm.cia_codigo = ara.cia_codigo "
                                   "AND alm.alm_codigo = ara.alm_codigo "
                                   "WHERE art.cia_codigo = ? AND art.art_codigo = ? "
                                   "ORDER BY art.art_descripcion, ara.alm_codigo"),
                    {ctx.session.CurrentCompany, article}});
}

QString CustomerSearchNeedsCriterion()
{
    return QStringLiteral("STOP!!! Debe especificar un criterio de busqueda!!!");
}

BoundStatement CustomerSearchQuery(const SqlDialect& dialect, const Session& s, const CustomerSearch& search,
                                   SearchPage page)
{
    if (search.text.trimmed().isEmpty())
        throw UserError(CustomerSearchNeedsCriterion());
    const QString company = s.CustomerSearchCompany.trimmed().isEmpty() ? s.CurrentCompany : s.CustomerSearchCompany;
    BoundStatement st;
    QStringList where;
    // "ALL" only drops this condition. The subqueries below still tie to clientes.cia_codigo, so
    // each customer is matched with guarantors and locations of its own company.
    if (company != QLatin1String("ALL")) {
        where << QStringLiteral("cia_codigo = ?");
        st.params << company;
    }
    const QString pattern = LikeContains(search.text.toUpper());
    if (search.by == CustomerSearchBy::Guarantor) {
        where << "clt_codigo IN (SELECT clt_codigo FROM fiadores_clientes "
                 "WHERE cia_codigo = clientes.cia_codigo AND "
                 + dialect.upperForLike(QStringLiteral("fcl_nombre")) + LikeParameter() + ")";
    } else {
        where << dialect.upperForLike(searchedCustomerColumn(search.by)) + LikeParameter();
    }
    // Both branches above hold one marker for the pattern, after the company's and before the
    // division's; the values are added in that same order.
    st.params << pattern;
    if (!search.division.isEmpty()) {
        // Customers of the locations of that division.
        where << QStringLiteral("loc_codigo IN (SELECT l.loc_codigo FROM localidades l "
                                "WHERE l.cia_codigo = clientes.cia_codigo AND l.div_codigo = ?)");
        st.params << search.division;
    }
    // Starts after the word SELECT because selectPage is given the rest of the statement; the form
    // without a page puts the word in front itself. The code is left out as tie-breaker when it is
    // already the searched column.
    const QString body = QStringLiteral("clt_codigo, clt_nombres, clt_apellidos, clt_cedula, clt_telefono, "
                                        "clt_contacto, clt_propietario, clt_direccion FROM clientes WHERE ")
                         + where.join(QStringLiteral(" AND ")) + " ORDER BY " + searchedCustomerColumn(search.by)
                         + (search.by == CustomerSearchBy::Code ? QString() : QStringLiteral(", clt_codigo"));
    if (page.rows <= 0) {
        st.sql = "SELECT " + body;
    } else {
        st.sql = dialect.selectPage(body);
        st.params << dialect.pageParameters(page.offset, page.rows);
    }
    return st;
}

SearchResult SearchCustomers(SessionContext ctx, const CustomerSearch& search, SearchPage page)
{
    return readAll(ctx.db, CustomerSearchQuery(ctx.db.dialect(), ctx.session, search, page));
}

QList<Row> CompanyDivisions(SessionContext ctx)
{
    // The div_codigo returned here is what the division condition of CustomerSearchQuery is
    // compared with.
    return ctx.db.rows(QStringLiteral("SELECT div_codigo, descripcion FROM divisiones WHERE cia_codigo = ? "
                                      "ORDER BY descripcion"),
                       {ctx.session.CurrentCompany});
}

}  // namespace quorbit
