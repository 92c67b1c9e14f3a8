/*
 * Writes a window's help row once, as a side task that must not disturb the caller. The insert
 * runs in its own transaction when none is open, else under a savepoint, and a UserError or
 * standard exception ends here as a logged warning.
 */
#include "session/HelpCatalogue.h"

#include "platform/Database.h"
#include "platform/Errors.h"

#include <QtDebug>

namespace quorbit {

namespace {

void insertHelpEntry(Database& db, const QString& name, const QString& caption)
{
    const auto row = db.row(QStringLiteral("SELECT ayuda_nombre FROM ayuda WHERE ayuda_nombre = ?"), {name});
    if (row)
        return;
    db.execute(QStringLiteral("INSERT INTO ayuda (ayuda_nombre, ayuda_descripcion) VALUES (?, ?)"),
               {name, caption.left(200)});
}

}  // namespace

void RegisterHelpEntry(Database& db, const QString& componentName, const QString& caption)
{
    // Upper-cased and cut before the lookup, so the name searched for is the name stored and a
    // second call finds its row.
    const QString name = componentName.toUpper().left(200);
    try {
        Transaction t(db);
        if (t.ownsTransaction()) {
            insertHelpEntry(db, name, caption);
            t.commit();
            return;
        }
        // Inside someone else's transaction: only our savepoint may be undone.
        Savepoint sp(db);
        try {
            insertHelpEntry(db, name, caption);
            sp.release();
        } catch (...) {
            // Rethrown after the undo, so that the handlers below log it.
            sp.rollback();
            throw;
        }
    } catch (const UserError& e) {
        // The catalogue is a convenience: the window opens whatever happens here.
        qWarning("help catalogue row of %s not written: %s", qPrintable(name), qPrintable(e.text()));
    } catch (const std::exception& e) {
        qWarning("help catalogue row of %s not written: %s", qPrintable(name), e.what());
    }
}

}  // namespace quorbit
