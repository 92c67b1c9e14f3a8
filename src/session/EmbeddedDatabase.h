#pragma once

#include <QString>
#include <functional>

namespace quorbit {

class Database;

// The steps of creating the embedded database at first start, in their order.
enum class EmbeddedCreationStep {
    LockTaken = 1,     // the folder's lock is held
    FileCreated,       // the temporary file exists, for its owner only
    SchemaCreated,     // the base schema is in the temporary file
    SampleCreated,     // the sample company is in it too
    FileClosed,        // closed, its journal merged into it
    RenamedIntoPlace,  // it is the database now; the lock is still held
};

struct EmbeddedDatabaseOptions {
    // Called after each step of a creation (tests stop the creation there).
    std::function<void(EmbeddedCreationStep)> afterStep;
    // How long a start waits for another start that is creating the database.
    int lockWaitMs = 120000;
};

// The embedded database's file inside the folder.
QString EmbeddedDatabasePath(const QString& folder);

// Opens the embedded database of `folder` on `db`. At first start it creates the
// folder (for its owner only) and the database with the base schema and the sample
// company: under the folder's lock, in a temporary file that is renamed into place
// only when complete, so that a file under the database's name is always complete
// and several starts at once create it once. A database that is damaged, foreign,
// incomplete or read-only is reported, never replaced. Throws UserError with a text
// that names the file and the problem and says what to do.
void OpenEmbeddedDatabase(Database& db, const QString& folder, const EmbeddedDatabaseOptions& options = {});

}  // namespace quorbit
