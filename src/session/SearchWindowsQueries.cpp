#include "session/SearchWindowsQueries.h"

#include "platform/Errors.h"
#include "session/LikePattern.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace quorbit {

namespace {

SearchResult readAll(Database& db, const BoundStatement& statement)
{
    QSqlQuery query = db.exec(statement.sql, statement.params);
    SearchResult result;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        result.columns << record.fieldName(i).toLower();
    while (query.next())
        result.rows << Database::currentRow(query);
    return result;
}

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

BoundStatement ArticleSearchQuery(const SqlDialect& dialect, const Session& s, ArticleSearchBy by, const QString& text)
{
    BoundStatement st;
    st.sql = QStringLiteral(
        "SELECT art.*, (art.art_precio + (art.art_precio * ?)) art_precio_itbis, "
        "(SELECT SUM(ara.ara_existencia) FROM articulos_almacen ara "
        "WHERE ara.cia_codigo = art.cia_codigo AND ara.art_codigo = art.art_codigo) ara_existencia "
        "FROM articulos art WHERE art.cia_codigo = ?");
    st.params << s.CompanyTaxRate / 100.0 << s.CurrentCompany;
    if (!s.CurrentInventoryType.trimmed().isEmpty()) {
        st.sql += QStringLiteral(" AND art.tpi_codigo = ?");
        st.params << s.CurrentInventoryType;
    }
    QString order;
    switch (by) {
    case ArticleSearchBy::Code: order = QStringLiteral("art.art_codigo"); break;
    case ArticleSearchBy::Description: order = QStringLiteral("art.art_descripcion"); break;
    case ArticleSearchBy::Reference:
    case ArticleSearchBy::BarCode: order = QStringLiteral("art.art_referencia"); break;
    }
    if (!text.trimmed().isEmpty()) {
        if (by == ArticleSearchBy::BarCode) {
            st.sql += QStringLiteral(" AND UPPER(art.art_codigo_barra) = ?");
            st.params << text.toUpper();
        } else {
            st.sql += " AND " + dialect.upperForLike(order) + LikeParameter();
            st.params << LikeContains(text.toUpper());
        }
    }
    // The code breaks ties, so that equal descriptions come in the same order on every engine.
    st.sql += " ORDER BY " + order + (by == ArticleSearchBy::Code ? QString() : QStringLiteral(", art.art_codigo"));
    return st;
}

SearchResult SearchArticles(SessionContext ctx, ArticleSearchBy by, const QString& text)
{
    return readAll(ctx.db, ArticleSearchQuery(ctx.db.dialect(), ctx.session, by, text));
}

SearchResult ArticleStockByWarehouse(SessionContext ctx, const QString& article)
{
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

BoundStatement CustomerSearchQuery(const SqlDialect& dialect, const Session& s, const CustomerSearch& search)
{
    if (search.text.trimmed().isEmpty())
        throw UserError(CustomerSearchNeedsCriterion());
    const QString company = s.CustomerSearchCompany.trimmed().isEmpty() ? s.CurrentCompany : s.CustomerSearchCompany;
    BoundStatement st;
    QStringList where;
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
    st.params << pattern;
    if (!search.division.isEmpty()) {
        // Customers of the locations of that division.
        where << QStringLiteral("loc_codigo IN (SELECT l.loc_codigo FROM localidades l "
                                "WHERE l.cia_codigo = clientes.cia_codigo AND l.div_codigo = ?)");
        st.params << search.division;
    }
    st.sql = QStringLiteral("SELECT clt_codigo, clt_nombres, clt_apellidos, clt_cedula, clt_telefono, "
                            "clt_contacto, clt_propietario, clt_direccion FROM clientes WHERE ")
             + where.join(QStringLiteral(" AND ")) + " ORDER BY " + searchedCustomerColumn(search.by)
             + (search.by == CustomerSearchBy::Code ? QString() : QStringLiteral(", clt_codigo"));
    return st;
}

SearchResult SearchCustomers(SessionContext ctx, const CustomerSearch& search)
{
    return readAll(ctx.db, CustomerSearchQuery(ctx.db.dialect(), ctx.session, search));
}

QList<Row> CompanyDivisions(SessionContext ctx)
{
    return ctx.db.rows(QStringLiteral("SELECT div_codigo, descripcion FROM divisiones WHERE cia_codigo = ? "
                                      "ORDER BY descripcion"),
                       {ctx.session.CurrentCompany});
}

}  // namespace quorbit
