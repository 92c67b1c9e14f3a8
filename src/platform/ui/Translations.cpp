/*
 * Loads the Spanish catalogue of Qt's own modules and installs it into the application, which is
 * also the translator's parent.
 */
#include "platform/ui/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace quorbit {

QTranslator* InstallQtSpanishTranslations(QCoreApplication& app, const QString& folder)
{
    const QString path = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    auto* translator = new QTranslator(&app);
    // qtbase_es.qm: the catalogue of Qt's core, GUI and widget modules.
    if (!translator->load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"), path)) {
        qWarning("Qt's Spanish translations (qtbase_es.qm) were not found in %s", qPrintable(path));
        // The application already owns the translator, so without this an unloaded one would stay
        // allocated until the application is destroyed.
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

}  // namespace quorbit
