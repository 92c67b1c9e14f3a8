#pragma once

#include <QString>
#include <QStringList>

namespace quorbit {
class Database;
}

namespace quorbit::test {

// Writes the shift rows (cuadre_caja_moneda) that a document's stored drawer movements
// were written in, one per drawer, shift code, date and currency of its movements, in
// `state`. A closed shift ("C") also marks the movements closed, as the count's close
// leaves them.
void RecordShiftOfDocument(Database& db, const QString& type, qint64 number, const QString& state);

// Every row of the tables, column by column, sorted: what a refused save must leave
// exactly as it was.
QStringList EveryRow(Database& db, const QStringList& tables);

}  // namespace quorbit::test
