/*
 * Maps the family a layout names to one of three bundled families, finds their files and registers
 * them with Qt. ReportQFont ties the steps together: it has the files loaded first, then asks for
 * the family by its exact name. The loading runs once per process and its list of missing files is
 * kept for later callers.
 */
#include "output/ReportFonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QtGlobal>

namespace quorbit {

namespace {

// The files of each family, regular and bold (the styles the layouts use).
struct FontFiles {
    const char* family;
    const char* regular;
    const char* bold;
};

constexpr FontFiles kFonts[] = {
    {"DejaVu Sans", "DejaVuSans.ttf", "DejaVuSans-Bold.ttf"},
    {"DejaVu Sans Mono", "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf"},
    {"DejaVu Serif", "DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf"},
};

QStringList fontFolders()
{
    QStringList folders;
    // The program's own folder is known only once an application object exists; it comes first, so
    // its files win over the build's folder.
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath() + QStringLiteral("/fonts");
    folders << QStringLiteral(QUORBIT_REPORT_FONT_DIR);
    return folders;
}

QStringList loadFonts()
{
    QStringList missing;
    for (const FontFiles& f : kFonts) {
        for (const char* name : {f.regular, f.bold}) {
            const QString path = ReportFontFile(QString::fromLatin1(name));
            if (path.isEmpty() || QFontDatabase::addApplicationFont(path) < 0)
                missing << QString::fromLatin1(name);
        }
    }
    if (!missing.isEmpty())
        qWarning("Report fonts not loaded (%s) from %s: printouts may use other fonts",
                 qPrintable(missing.join(QLatin1String(", "))), qPrintable(fontFolders().join(QLatin1String(", "))));
    return missing;
}

}  // namespace

QString ReportFontFile(const QString& fileName)
{
    for (const QString& folder : fontFolders()) {
        const QFileInfo file(QDir(folder), fileName);
        if (file.isFile())
            return file.absoluteFilePath();
    }
    return {};
}

QString ReportFontFamily(const QString& layoutFamily)
{
    const QString f = layoutFamily.toLower();
    if (f.contains(QLatin1String("courier")) || f.contains(QLatin1String("mono")))
        return QString::fromLatin1(kFonts[1].family);
    // "sans" is excluded because "sans-serif" contains "serif" too; such a name falls through to
    // the sans family below.
    if (f.contains(QLatin1String("times")) || (f.contains(QLatin1String("serif")) && !f.contains(QLatin1String("sans"))))
        return QString::fromLatin1(kFonts[2].family);
    return QString::fromLatin1(kFonts[0].family);
}

QStringList LoadReportFonts()
{
    // Tested outside the static: a call made before the QGuiApplication exists returns early and
    // does not use up the single loading.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    static const QStringList missing = loadFonts();
    return missing;
}

QFont ReportQFont(const ReportFont& f)
{
    LoadReportFonts();
    QFont font(ReportFontFamily(f.family));
    font.setPointSizeF(f.pointSize);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    return font;
}

}  // namespace quorbit
