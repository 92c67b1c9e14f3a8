/*
 * Reads three one-purpose files of the settings folder: a list of values by line position, a
 * single number, and a file whose mere presence is the answer. Each reader builds its path with
 * inFolder and goes back to the disk on every call, so an edited file takes effect at the next
 * call.
 */
#include "session/SettingsFiles.h"

#include "session/SettingsFileReader.h"

#include <QStringList>
#include <iterator>

namespace quorbit {

namespace {

QString inFolder(const QString& folder, const char* file)
{
    QString path = folder;
    if (!path.endsWith('/') && !path.endsWith('\\'))
        path += '/';
    return path + QString::fromLatin1(file);
}

}  // namespace

PointOfSalePorts ReadPointOfSalePorts(const QString& settingsFolder)
{
    PointOfSalePorts ports;
    const auto content = ReadSettingsFile(inFolder(settingsFolder, "puertopvta.txt"));
    if (!content)
        return ports;
    ports.fileFound = true;
    // The initial values stand only when there is no file; once one is found, a missing line must
    // read as empty.
    ports.ticketPort.clear();
    ports.copies.clear();
    const QStringList lines = SettingsLines(*content);
    QString* targets[] = {&ports.ticketPort, nullptr, nullptr, &ports.copies, &ports.fiscalPrinterId,
                          &ports.fiscalPrinterModel, &ports.fiscalPrinterPort, &ports.borderSwitch};
    for (int i = 0; i < int(std::size(targets)) && i < lines.size(); ++i)
        if (targets[i])
            *targets[i] = lines[i].trimmed();
    if (ports.copies.isEmpty())
        ports.copies = QStringLiteral("0");
    return ports;
}

int ReadPromissoryNoteNumber(const QString& settingsFolder, int defaultHeight)
{
    const auto content = ReadSettingsFile(inFolder(settingsFolder, "pagarenotarialconfig.txt"));
    if (!content)
        return defaultHeight;
    const QStringList lines = SettingsLines(*content);
    const QString first = lines.isEmpty() ? QString() : lines.first().trimmed();
    // Digits only: no sign, no decimals, no blanks inside.
    for (QChar c : first)
        if (c < '0' || c > '9')
            return defaultHeight;
    // An empty first line passes the digit loop but fails here, as does a number too large for
    // int. So "14" gives 14, while "0" and "101" give the default.
    bool ok = false;
    const int value = first.toInt(&ok);
    return ok && value > 0 && value <= kPromissoryNoteMaxHeight ? value : defaultHeight;
}

bool PriceChangeAllowed(const QString& settingsFolder)
{
    return SettingsFilePresent(inFolder(settingsFolder, "cambiarprecio.txt"));
}

}  // namespace quorbit
