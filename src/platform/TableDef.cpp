/*
 * Turns table declarations into CREATE statements and runs them for whatever a database lacks.
 * CreateTableStatements() writes the table first and then its indexes, taking the engine's
 * spellings from the dialect. CreateMissingTables() compares the declarations with the names the
 * database lists and executes only the missing ones. TableCatalog and FindColumn() look
 * declarations up without regard to case.
 */
#include "platform/TableDef.h"

#include "platform/Database.h"
#include "platform/Errors.h"

#include <QSet>

namespace quorbit {

TableCatalog::TableCatalog(const std::vector<TableDef>& tables)
{
    // The map keeps pointers into the vector, so the vector must not grow or be moved from while
    // the catalogue is used. Of two names that differ only in case, the later one wins.
    for (const TableDef& t : tables)
        m_tables.insert(t.name.toLower(), &t);
}

const TableDef* TableCatalog::find(const QString& name) const
{
    return m_tables.value(name.toLower(), nullptr);
}

const TableDef& TableCatalog::table(const QString& name) const
{
    const TableDef* t = find(name);
    if (!t)
        throw DatabaseError(QStringLiteral("La tabla %1 no existe en el esquema.").arg(name));
    return *t;
}

const ColumnDef* FindColumn(const TableDef& table, const QString& name)
{
    for (const ColumnDef& c : table.columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QStringList CreateTableStatements(const SqlDialect& dialect, const TableDef& table)
{
    QStringList lines;
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const ColumnDef& c = table.columns[i];
        // The dialect's key definition already contains PRIMARY KEY, so the constraint below is
        // left out for such a table; a second one would be an error.
        if (i == 0 && table.identityKey) {
            lines << c.name + ' ' + dialect.identityColumn();
            continue;
        }
        if (c.identity) {
            lines << c.name + ' ' + dialect.identityValueColumn();
            continue;
        }
        QString line = c.name + ' ' + dialect.typeName(c.type, c.size, c.scale);
        // Key columns are always marked, because SQLite otherwise accepts NULL in most primary
        // keys.
        if (c.notNull || table.primaryKey.contains(c.name, Qt::CaseInsensitive))
            line += QStringLiteral(" NOT NULL");
        lines << line;
    }
    if (!table.identityKey && !table.primaryKey.isEmpty())
        lines << QStringLiteral("CONSTRAINT pk_%1 PRIMARY KEY (%2)").arg(table.name, table.primaryKey.join(", "));

    QStringList statements;
    statements << QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(table.name, lines.join(",\n  "));
    for (size_t i = 0; i < table.indexes.size(); ++i)
        statements << CreateIndexStatement(table, i);
    return statements;
}

QString IndexName(const TableDef& table, size_t position)
{
    // The name depends on the position, so putting a new index ahead of others renames those after
    // it.
    return QStringLiteral("ix_%1_%2").arg(table.name).arg(position + 1);
}

QString CreateIndexStatement(const TableDef& table, size_t position)
{
    const IndexDef& index = table.indexes.at(position);
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), IndexName(table, position), table.name,
             index.columns.join(", "));
}

void CreateMissingTables(Database& db, const std::vector<TableDef>& tables, const std::vector<ViewDef>& views)
{
    QSet<QString> existing;
    // The single column has a different name on each engine, so the value is taken by position.
    for (const Row& r : db.rows(db.dialect().tablesQuery()))
        existing.insert(r.first().toString().toLower());

    Transaction tx(db);
    for (const TableDef& table : tables) {
        if (existing.contains(table.name.toLower()))
            continue;
        for (const QString& sql : CreateTableStatements(db.dialect(), table))
            db.exec(sql);
        // Recording the name means a table listed twice is created once, and a view of the same
        // name is skipped.
        existing.insert(table.name.toLower());
    }
    // Views come after the tables because their SELECT needs them to exist; a view that reads
    // another must follow it in the list.
    for (const ViewDef& view : views) {
        if (existing.contains(view.name.toLower()))
            continue;
        db.exec(QStringLiteral("CREATE VIEW %1 AS %2").arg(view.name, view.select));
        existing.insert(view.name.toLower());
    }
    tx.commit();
}

}  // namespace quorbit
