#pragma once

#include "platform/SqlDialect.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace quorbit {

class Database;

struct ColumnDef {
    QString name;
    ColumnType type = ColumnType::Text;
    int size = 0;   // length of texts, precision of decimals
    int scale = 0;  // decimals
    bool notNull = false;
    // Numbered by the database for each new row, although not the table's key
    // (SqlDialect::identityValueColumn, nextIdentityValueQuery).
    bool identity = false;
};

struct IndexDef {
    QStringList columns;
    bool unique = false;
};

// A table declared once as data; the CREATE statements of each engine come from it.
struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;
    QStringList primaryKey;
    std::vector<IndexDef> indexes;
    bool identityKey = false;  // the first column is an auto-numbered integer key
};

// The table's column of that name, found without regard to case; null when it has none.
const ColumnDef* FindColumn(const TableDef& table, const QString& name);

// A view: its SELECT is written in portable SQL.
struct ViewDef {
    QString name;
    QString select;
};

// The tables of a schema by name, found without regard to case; the definitions
// must outlive the catalogue.
class TableCatalog {
public:
    explicit TableCatalog(const std::vector<TableDef>& tables);
    const TableDef* find(const QString& name) const;
    // Throws DatabaseError naming a table that the schema does not have.
    const TableDef& table(const QString& name) const;

private:
    QHash<QString, const TableDef*> m_tables;
};

// The name of the table's index at that position of its list (from 0): "ix_<table>_<n>",
// n counted from 1.
QString IndexName(const TableDef& table, size_t position);
// CREATE INDEX statement of the table's index at that position of its list.
QString CreateIndexStatement(const TableDef& table, size_t position);

// CREATE TABLE and CREATE INDEX statements of one table for one engine.
QStringList CreateTableStatements(const SqlDialect& dialect, const TableDef& table);

// Creates the tables and views that do not exist yet, with their indexes; tables
// that exist are left as they are, so running it twice changes nothing.
void CreateMissingTables(Database& db, const std::vector<TableDef>& tables,
                         const std::vector<ViewDef>& views = {});

}  // namespace quorbit
