#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <mutex>

class QLibrary;

namespace quorbit {

// A shared library that the program opens at its first use rather than at its start:
// the libraries that only later windows need (and what they bring with them) cost the
// first window nothing. The candidates are tried in turn; when none opens, every use
// throws UserError "No se pudo cargar …" with the reason, never a crash.
class LazyLibrary {
public:
    struct Candidate {
        QString fileName;  // a name the system's loader finds, or a path without its suffix
        int version = -1;  // the major version of the file name (libcurl.so.4), -1: none
    };

    LazyLibrary(QString description, QList<Candidate> candidates);
    ~LazyLibrary();
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    // The address of an exported symbol; opens the library at the first call. Throws
    // UserError when the library or the symbol cannot be found. Thread-safe.
    QFunctionPointer resolve(const char* symbol);

    // Whether the library has been opened (for the tests of what a start loads).
    bool isLoaded() const;

private:
    void load();

    QString m_description;
    QList<Candidate> m_candidates;
    mutable std::mutex m_mutex;
    std::unique_ptr<QLibrary> m_library;
    QString m_failure;
};

// The folder of the program's modules: beside the running program first, then the build
// folder where they were made (the tests and the benchmarks run from its sub-folders).
QList<LazyLibrary::Candidate> ModuleCandidates(const QString& moduleName);

}  // namespace quorbit
