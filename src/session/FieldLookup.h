#pragma once

#include "session/BoundStatement.h"
#include "session/DescriptionCandidates.h"
#include "session/SessionContext.h"

#include <QList>
#include <QString>
#include <QVariantList>

namespace quorbit {

// The master table behind a field code: where its codes live, which column gives
// the code and which the description.
struct FieldLookupSource {
    QString fieldCode;  // upper case
    QString table;
    QString codeColumn;
    QString descriptionColumn;

    bool isEmpty() const { return table.isEmpty(); }
};

// Every field code searched through the generic code/description window.
const QList<FieldLookupSource>& FieldLookupSources();

// Where F5 on a field code leads.
enum class FieldSearchWindow { Generic, Articles, Customers };
FieldSearchWindow SearchWindowOf(const QString& fieldCode);

// Clears the session's lookup values, sets LookupFieldCode to the field code in
// upper case and LookupTable, LookupCodeColumn and LookupDescriptionColumn from its
// row; returns them (empty when the field code has no row). Two rows depend on the
// session: CDC_CODIGO has none on the cash-disbursement screen (it searches its
// concepts as CDE_CODIGO), and UNM_CODIGO reads the units of SearchArticleForUnits
// when that article has units of its own for the current inventory type.
FieldLookupSource PrepareFieldLookup(SessionContext ctx, const QString& fieldCode);

// The source the session's lookup values name, checked against the table of field
// codes (the names go into the SQL text, so only known ones are taken); empty when
// LookupTable is blank, UserError for names that no field code gives.
FieldLookupSource SessionLookupSource(const Session& session);

enum class LookupSearchBy { Code, Description };

// Rows the generic window shows at most: the first ones in the order of the column
// searched. A wider filter narrows them.
inline constexpr int kFieldLookupRowLimit = 200;

// The query of the generic window: columns "codigo" and "descripcion" of the source's
// table for the current company (but for currencies, units and help topics), the
// filter text matched without regard to case anywhere in the searched column, the
// table's own conditions (registers of the current location, active document types
// of the asking screen, detail accounts, electronic receipt types ...), ordered by
// the searched column, at most rowLimit rows (0: no limit). The articles' search by
// description reads only the candidates' rows when it is given some (the same rows
// come back).
BoundStatement FieldLookupQuery(const SqlDialect& dialect, const Session& session, const FieldLookupSource& source,
                                LookupSearchBy by, const QString& filter, int rowLimit = kFieldLookupRowLimit,
                                const DescriptionCandidates& candidates = {});

// The candidates of that lookup (ChooseDescriptionCandidates for the articles' search
// by description, none for the others).
DescriptionCandidates FieldLookupCandidates(Database& db, const FieldLookupSource& source, LookupSearchBy by,
                                            const QString& filter);

// Runs that query, with the candidates FieldLookupCandidates chooses, on the main
// connection; no rows for an empty source. A database failure is thrown
// (DatabaseError), never turned into an empty list.
QList<Row> RunFieldLookup(SessionContext ctx, const FieldLookupSource& source, LookupSearchBy by,
                          const QString& filter, int rowLimit = kFieldLookupRowLimit);

}  // namespace quorbit
