#pragma once

#include "session/DescriptionCandidates.h"
#include "session/FieldLookup.h"
#include "session/SessionContext.h"

#include <QList>
#include <QStringList>

namespace quorbit {

// Rows of a search with their columns in the order of the query (the search windows
// show every column).
struct SearchResult {
    QStringList columns;  // lower case
    QList<Row> rows;
};

// One page of a search's rows: at most `rows` rows from row `offset` (counted from
// 0) on. No rows: every row.
struct SearchPage {
    int offset = 0;
    int rows = 0;
};

enum class ArticleSearchBy { Code, Description, Reference, BarCode };

// Articles of the current company (and of the current inventory type when one is
// set), every column of articulos with the price including the company's tax rate
// (art_precio_itbis) and the stock over all warehouses (ara_existencia). A code,
// description or reference search matches the text anywhere without regard to case;
// a bar code search matches the whole bar code; a blank text lists every article.
// Ordered by the searched column (the bar code search by reference), then by code.
// With a page, the stock is summed for the rows of that page only. A description
// search reads only the candidates' rows when it is given some (the same rows come
// back); SearchArticles chooses them itself (ArticleDescriptionCandidates).
BoundStatement ArticleSearchQuery(const SqlDialect& dialect, const Session& session, ArticleSearchBy by,
                                  const QString& text, SearchPage page = {},
                                  const DescriptionCandidates& candidates = {});
SearchResult SearchArticles(SessionContext ctx, ArticleSearchBy by, const QString& text, SearchPage page = {});

// The candidates of a search of the articles by that text (ChooseDescriptionCandidates
// for a description search, none for the others); chosen once for a typed text, they
// serve every page of it.
DescriptionCandidates ArticleDescriptionCandidates(Database& db, ArticleSearchBy by, const QString& text);

// One row per warehouse that holds the article: code, description, reference,
// stock, warehouse and its description.
SearchResult ArticleStockByWarehouse(SessionContext ctx, const QString& article);

enum class CustomerSearchBy { Code, Name, Surname, Telephone, Cedula, Address, Guarantor };

struct CustomerSearch {
    CustomerSearchBy by = CustomerSearchBy::Name;
    QString text;
    // Customers of the locations of this division only; empty: every branch.
    QString division;
};

// "STOP!!! Debe especificar un criterio de busqueda!!!"
QString CustomerSearchNeedsCriterion();

// Customers of CustomerSearchCompany when set ("ALL": every company), else of the
// current company, whose chosen column holds the text (without regard to case); by
// guarantor: customers with a guarantor of that name. Ordered by the searched column
// (by name for guarantors), then by code. A blank text is refused with UserError.
BoundStatement CustomerSearchQuery(const SqlDialect& dialect, const Session& session, const CustomerSearch& search,
                                   SearchPage page = {});
SearchResult SearchCustomers(SessionContext ctx, const CustomerSearch& search, SearchPage page = {});

// The company's divisions (div_codigo, descripcion) ordered by description.
QList<Row> CompanyDivisions(SessionContext ctx);

}  // namespace quorbit
