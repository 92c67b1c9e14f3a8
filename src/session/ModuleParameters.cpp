/*
 * Finds a module's parameter row for the current company and tells which configured required
 * fields are still blank. Both field checks read their configuration through requiredFields:
 * ListMissingRequiredFields tests a record held in memory, while CheckRequiredFields queries the
 * stored rows table by table. Values are bound as parameters, but table and column names cannot
 * be, so CheckRequiredFields passes the configured names and the condition columns through
 * Catalogue before they enter its SELECT.
 */
#include "session/ModuleParameters.h"

#include "platform/Errors.h"

#include <QHash>
#include <QRegularExpression>

namespace quorbit {

namespace {

// ASCII letters, digits and underscores, not starting with a digit: nombre_campo passes, 2campo
// and a.b do not. Both callers trim the name first.
bool plainIdentifier(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return pattern.match(name).hasMatch();
}

// Names read from campo_requerido become part of a statement, so each must be a
// plain identifier that the catalogue knows.
class Catalogue {
public:
    explicit Catalogue(Database& db) : m_db(db) {}

    QString table(const QString& name)
    {
        const QString table = name.trimmed();
        if (!plainIdentifier(table) || !m_db.tableExists(table))
            throw DatabaseError(QStringLiteral("Tabla no encontrada: %1").arg(table));
        return table;
    }

    QString column(const QString& table, const QString& name)
    {
        const QString column = name.trimmed();
        // A table's columns are fetched once per Catalogue and kept under the lower-case table
        // name. The test below looks for the lower-case column, so tableColumns has to deliver
        // lower-case names.
        auto it = m_columns.find(table.toLower());
        if (it == m_columns.end())
            it = m_columns.insert(table.toLower(), m_db.tableColumns(table));
        if (!plainIdentifier(column) || !it->contains(column.toLower()))
            throw DatabaseError(QStringLiteral("Campo no encontrado: %1.%2").arg(table, column));
        return column;
    }

private:
    Database& m_db;
    QHash<QString, QStringList> m_columns;
};

// Sorting by table keeps the rows of one table adjacent, which the grouping in CheckRequiredFields
// relies on.
QList<Row> requiredFields(Database& db, const QString& process)
{
    return db.rows(QStringLiteral("SELECT * FROM campo_requerido WHERE proceso = ? ORDER BY nombre_tabla, nombre_campo"),
                   {process});
}

const QString kMissingIntro = QStringLiteral("En los siguientes archivos faltan informaciones por completar: ");

}  // namespace

QString ModuleParameterTable(const QString& moduleCode)
{
    static const QHash<QString, QString> tables = {
        {"INV", "parametros_inv"}, {"FAC", "parametros_fac"}, {"CXC", "parametros_cxc"},
        {"CNT", "parametros_con"}, {"CON", "parametros_con"}, {"CXP", "parametros_cxp"},
        {"BCO", "parametros_bco"}, {"NOM", "parametros_nom"}, {"ACF", "parametros_acf"},
        {"INM", "parametros_inm"}, {"CAJ", "parametro_caja"},
    };
    return tables.value(moduleCode);
}

std::optional<Row> OpenModuleParameters(SessionContext ctx, const QString& moduleCode)
{
    const QString table = ModuleParameterTable(moduleCode);
    if (table.isEmpty())
        throw DatabaseError(QStringLiteral("Módulo de parámetros no válido: %1").arg(moduleCode));
    return ctx.db.row(QStringLiteral("SELECT * FROM %1 WHERE cia_codigo = ?").arg(table),
                       {ctx.session.CurrentCompany});
}

QString ListMissingRequiredFields(SessionContext ctx, const QString& process, const Row& record)
{
    const QList<Row> fields = requiredFields(ctx.db, process);
    QStringList missing;
    for (const Row& field : fields) {
        const QString column = field.value("nombre_campo").toString().trimmed();
        // The record's keys must be lower case. The configured fields of the process are all
        // looked up in this one record, whatever their nombre_tabla, and a field it lacks throws
        // instead of counting as blank.
        const auto it = record.find(column.toLower());
        if (it == record.end())
            throw DatabaseError(QStringLiteral("Campo no encontrado: %1").arg(column));
        // NULL and blanks count as missing; a numeric 0 reads as "0" and counts as filled.
        if (it->toString().trimmed().isEmpty())
            missing << column;
    }
    if (missing.isEmpty())
        return QString();
    // A missing column implies a configured row, so first() has an element; its alias labels the
    // whole list.
    const QString alias = fields.first().value("alias_tabla").toString();
    return kMissingIntro + '[' + alias + QStringLiteral(": ") + missing.join(QStringLiteral(", ")) + ']';
}

QString CheckRequiredFields(SessionContext ctx, const QString& process, const RequiredFieldConditions& conditions)
{
    Database& db = ctx.db;
    Catalogue catalogue(db);
    const QList<Row> fields = requiredFields(db, process);
    QString result;
    for (int first = 0; first < fields.size();) {
        // One group per table, in the order of the configuration.
        const QString tableName = fields[first].value("nombre_tabla").toString();
        // The group is first up to, but not including, end: three rows for one table and then two
        // for another give 0 to 3 and 3 to 5.
        int end = first;
        while (end < fields.size() && fields[end].value("nombre_tabla").toString() == tableName)
            ++end;
        const QString alias = fields[first].value("alias_tabla").toString();
        const QString table = catalogue.table(tableName);
        QStringList columns;
        for (int i = first; i < end; ++i)
            columns << catalogue.column(table, fields[i].value("nombre_campo").toString());

        QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE cia_codigo = ?").arg(columns.join(','), table);
        QVariantList params{ctx.session.CurrentCompany};
        for (const auto& [column, value] : conditions) {
            sql += QStringLiteral(" AND %1 = ?").arg(catalogue.column(table, column));
            params << value;
        }
        QSqlQuery query = db.exec(sql, params);
        QStringList missing;
        int rowNumber = 0;
        while (query.next()) {
            ++rowNumber;
            // The columns keep their SELECT order, so value(c) belongs to columns[c]. A blank in
            // the first row is listed by the bare name, one in the second row as name(2).
            for (int c = 0; c < columns.size(); ++c) {
                if (query.value(c).toString().trimmed().isEmpty())
                    missing << (rowNumber == 1 ? columns[c] : QStringLiteral("%1(%2)").arg(columns[c]).arg(rowNumber));
            }
        }
        // Without a stored row there is nothing to test, so the group's required columns are all
        // reported.
        const QString missingText = rowNumber == 0 ? columns.join(',') : missing.join(QStringLiteral(", "));
        if (!missingText.isEmpty()) {
            result += result.isEmpty() ? kMissingIntro : QStringLiteral(" | ");
            result += '[' + alias + QStringLiteral(": ") + missingText + ']';
        }
        first = end;
    }
    return result;
}

}  // namespace quorbit
