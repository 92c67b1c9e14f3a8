#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <utility>
#include <vector>

namespace quorbit {

class Database;

// The value a column added by the upgrade gets in every row of its table: a fixed
// SQL expression, in which "?" binds `value`. No expression: the column starts NULL.
struct StartingValue {
    QString expression;
    QVariant value;
};

// One column that the upgrade adds to a table of an older database when it is
// missing. Its type is the one the base schema gives it.
struct UpgradeColumn {
    UpgradeColumn(QString tableName, QString columnName, StartingValue startingValue = {})
        : table(std::move(tableName)), column(std::move(columnName)), start(std::move(startingValue)) {}

    QString table;
    QString column;
    StartingValue start;
};

// One index of the base schema (its table and columns, as the base schema lists
// them) that the upgrade creates on an older database, under the base schema's name.
struct UpgradeIndex {
    QString table;
    QStringList columns;
};

// The tables the upgrade creates when missing, in the order it creates them.
const QStringList& UpgradeTables();
// The columns it adds when missing, in the order it adds them.
const std::vector<UpgradeColumn>& UpgradeColumns();

// One column of an older database whose numeric type the upgrade widens to the base
// schema's (more decimals: a unit price kept to the cent becomes one of six).
struct WidenedColumn {
    QString table;
    QString column;
};

// The columns whose type it widens, in the order it widens them.
const std::vector<WidenedColumn>& UpgradeWidenedColumns();

// Widens the column to the base schema's type when the catalogue gives it fewer
// decimals than that type keeps: on PostgreSQL by ALTER COLUMN ... TYPE, the rows
// keeping their values, and the views that read the column made again as they were.
// SQLite keeps whatever a number was written with, so there it
// reads and changes nothing; a column or table that is missing is left to the rest
// of the upgrade. True when widened.
bool EnsureColumnWidth(Database& db, const WidenedColumn& column);

// One flag column of an older database kept as a number, which the base schema keeps
// as one character.
struct TextFlagColumn {
    QString table;
    QString column;
};
const std::vector<TextFlagColumn>& UpgradeTextFlagColumns();

// Turns the numeric flag column into the base schema's text: on PostgreSQL by ALTER
// COLUMN ... TYPE, a stored number other than 0 becoming 'S', 0 'N' and NULL staying
// NULL. SQLite stores a text in a numeric column as it is, so there it reads and
// changes nothing. True when changed.
bool EnsureTextFlagColumn(Database& db, const TextFlagColumn& column);

// The auto-numbered columns beside a table's key that older versions kept as plain
// integers (prefacturas.idprefactura, added so by an earlier upgrade; a sale's
// facturas.facturaid).
const std::vector<WidenedColumn>& UpgradeIdentityValueColumns();

// Makes the plain integer column auto-numbered as the base schema declares it: on
// PostgreSQL the rows without a number get one after the largest, then the database
// numbers new rows from the next. SQLite has nothing to change (the dialect gives the
// numbers). In one transaction; true when changed.
bool EnsureIdentityValueColumn(Database& db, const WidenedColumn& column);

// The indexes it creates when missing, in the order it creates them.
const std::vector<UpgradeIndex>& UpgradeIndexes();

// The indexes over columns that EnsureBaseDeclarations adds to older tables, created
// when missing once those columns are there.
const std::vector<UpgradeIndex>& UpgradeIndexesOfAddedColumns();

// The tables whose key the upgrade replaces by the base schema's auto-numbered
// column, in the order it replaces them.
const QStringList& UpgradeSurrogateKeys();

// Rebuilds the table (one of UpgradeSurrogateKeys()) as the base schema defines it,
// with its rows, when the catalogue lists columns of it but not the auto-numbered
// one: the older key goes, each row gets its number, and the base schema's indexes
// are made. All of it in one transaction. True when rebuilt.
bool EnsureSurrogateKey(Database& db, const QString& table);

// Creates the table (one of UpgradeTables(), as the base schema defines it) when the
// database's catalogue lists no column of it. True when it was created.
bool EnsureTable(Database& db, const QString& table);

// Adds the column when the catalogue does not list it (names compared without
// regard to case), then gives every row its starting value; the two take effect
// together. A table that is missing altogether is first created with its company
// code alone. Any failure propagates with the database's text. True when added.
bool EnsureColumn(Database& db, const UpgradeColumn& column);

// Creates the index when the catalogue lists none of its name. A unique index of the
// base schema found plain under its name (an older database's) is replaced by the
// unique one, dropped and created in one transaction; when rows of the table already
// repeat its columns the upgrade stops with a UserError naming the table and the
// repeated key, and changes nothing (the repeated rows are the business's to sort
// out). True when created or replaced.
bool EnsureIndex(Database& db, const UpgradeIndex& index);

// Brings the database up to what the base schema declares, for what an older
// version's database may lack or hold in an older form: each base table missing
// altogether is created as declared; each existing base table gets the declared
// columns it lacks, of their declared type and nullable (its rows keep their values
// and hold NULL in them; an auto-numbered key is EnsureSurrogateKey's); each base
// view that is missing is created, and each whose definition, as the engine keeps
// it, is not the base schema's is dropped and created anew. Tables and views the
// base schema does not declare are left alone, and no table or row is dropped. On a
// database that has it all, it only reads the catalogue (on PostgreSQL it also
// makes and drops a temporary view per base view, to have the engine spell the
// definition as it keeps it); otherwise all of it takes effect together, in one
// transaction. A view of the database's own that reads a base view to be made
// again stops it with the database's error (PostgreSQL does not drop a view that
// another reads), and none of it takes effect. True when anything changed.
bool EnsureBaseDeclarations(Database& db);

// A correction of stored data that an older version left wrong (a figure kept beside
// the rows it sums, say), made once per database by the upgrade, after the tables
// are brought up to date. Its name is recorded in actualizaciones_datos together with
// what it changes, so that no later upgrade makes it again.
struct UpgradeDataStep {
    QString name;  // act_codigo, up to 20 characters
    std::function<void(Database&)> run;
};

// Adds a step to those the upgrade runs, in the order added; a step of a name already
// added replaces it. The libraries above the schema's (which know how to recompute
// their figures) add theirs at start-up.
void RegisterUpgradeDataStep(UpgradeDataStep step);
const std::vector<UpgradeDataStep>& UpgradeDataSteps();

// The step that gives every stored sale without one its id (facturaid: one more than
// the largest, in the order of date and key) and links the card vouchers of a sale
// that carry none (transaccionid 0) to it.
UpgradeDataStep SaleIdsUpgradeStep();

// Runs the step unless actualizaciones_datos records it: its changes and its record
// take effect together, in one transaction. True when it ran now.
bool RunUpgradeDataStep(Database& db, const UpgradeDataStep& step);

// Brings a database made by an older version up to the tables and columns this one
// reads and writes: EnsureTable for each of UpgradeTables(), then EnsureColumn for
// each of UpgradeColumns(), then EnsureColumnWidth for each of UpgradeWidenedColumns(),
// then EnsureTextFlagColumn and EnsureIdentityValueColumn for each of theirs,
// then EnsureSurrogateKey for each of UpgradeSurrogateKeys(),
// then EnsureIndex for each of UpgradeIndexes() (those of
// the searches that list a large table a page at a time in the order of one of its
// columns), then EnsureArticleTrigramIndex (made and filled once), then
// EnsureEcfStateSearchIndexes (the e-CF monitor's: the typed e-NCF's index and the
// statistics of its filters), then EnsureBaseDeclarations (the rest of the base
// tables, their columns and the views), then EnsureIndex for each of
// UpgradeIndexesOfAddedColumns(), then EnsurePendingStateIndexes (the indexes of the
// pending rows, in place of the older ones over every row), then RunUpgradeDataStep for each of
// `dataSteps` (by default UpgradeDataSteps()).
// Safe to run any number of times; on a database that has everything it only reads
// the catalogue (EnsureBaseDeclarations tells what else it does). The first failure stops it with a
// DatabaseError; what was done before stays, and the next run goes on from there.
void UpgradeDatabaseSchema(Database& db);
void UpgradeDatabaseSchema(Database& db, const std::vector<UpgradeDataStep>& dataSteps);

}  // namespace quorbit
