/*
 * Opens a shared library on the first request for one of its symbols and keeps the outcome for
 * later requests. resolve and isLoaded share one mutex, and load runs under the lock resolve
 * holds, so two threads cannot both try the candidates. ModuleCandidates builds the list of paths
 * for a module.
 */
#include "platform/LazyLibrary.h"

#include "platform/Errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace quorbit {

LazyLibrary::LazyLibrary(QString description, QList<Candidate> candidates)
    : m_description(std::move(description))
    , m_candidates(std::move(candidates))
{
}

// Destroying a QLibrary does not unload its library: it stays open for the rest of
// the process, as its functions may be in use.
LazyLibrary::~LazyLibrary() = default;

void LazyLibrary::load()
{
    // A recorded failure is final for this object: a library put in place later is not tried
    // again.
    if (m_library || !m_failure.isEmpty())
        return;
    QStringList reasons;
    for (const Candidate& c : m_candidates) {
        auto library = c.version >= 0 ? std::make_unique<QLibrary>(c.fileName, c.version)
                                      : std::make_unique<QLibrary>(c.fileName);
        if (library->load()) {
            m_library = std::move(library);
            return;
        }
        reasons << library->errorString();
    }
    m_failure = reasons.join(QStringLiteral("; "));
}

QFunctionPointer LazyLibrary::resolve(const char* symbol)
{
    // The mutex is not recursive, so load must not lock it itself.
    const std::lock_guard<std::mutex> lock(m_mutex);
    load();
    if (!m_library)
        throw UserError(QStringLiteral("No se pudo cargar %1: %2").arg(m_description, m_failure));
    const QFunctionPointer f = m_library->resolve(symbol);
    if (!f)
        throw UserError(QStringLiteral("No se pudo cargar %1: falta la función %2.")
                            .arg(m_description, QString::fromLatin1(symbol)));
    return f;
}

bool LazyLibrary::isLoaded() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_library != nullptr;
}

QList<LazyLibrary::Candidate> ModuleCandidates(const QString& moduleName)
{
    QList<LazyLibrary::Candidate> candidates;
    // applicationDirPath needs an application object; without one only the build folder can be
    // offered.
    if (QCoreApplication::instance())
        candidates << LazyLibrary::Candidate{QDir(QCoreApplication::applicationDirPath()).filePath(moduleName)};
#ifdef QUORBIT_MODULE_DIR
    const QString built = QDir(QStringLiteral(QUORBIT_MODULE_DIR)).filePath(moduleName);
    // A program run from the build folder itself would otherwise try the same path twice and
    // report its error twice.
    if (candidates.isEmpty() || candidates.first().fileName != built)
        candidates << LazyLibrary::Candidate{built};
#endif
    return candidates;
}

}  // namespace quorbit
