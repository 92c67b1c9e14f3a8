#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace quorbit::bench {

// The bare loop the numbering routines are measured against, written with the
// engines' own C interfaces (sqlite3 and libpq), not Qt's drivers: each call begins
// a transaction, raises one counter of secuencia_documentos_loc with one prepared
// "UPDATE ... RETURNING" and commits. One object is one connection of its own.
class RawCounterLoop {
public:
    virtual ~RawCounterLoop() = default;
    // Takes the next number of the counter row (cia_codigo, loc_codigo, tdo_codigo);
    // throws std::runtime_error with the engine's text on any failure.
    virtual std::int64_t take() = 0;

    // SQLite: the database file, with the settings the program's connections use
    // (WAL journal, synchronous NORMAL, the same busy timeout).
    static std::unique_ptr<RawCounterLoop> sqlite(const std::string& file, int busyTimeoutMs,
                                                  const std::string& company, const std::string& location,
                                                  const std::string& documentType);
    // PostgreSQL: a libpq connection string ("host=... port=... user=... dbname=...").
    static std::unique_ptr<RawCounterLoop> postgres(const std::string& conninfo, const std::string& company,
                                                    const std::string& location, const std::string& documentType);
};

}  // namespace quorbit::bench
