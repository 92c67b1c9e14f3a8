#include "session/SettingsFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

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
    QFile file(inFolder(settingsFolder, "puertopvta.txt"));
    if (!file.exists())
        return ports;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return ports;
    ports.fileFound = true;
    ports.ticketPort.clear();
    ports.copies.clear();
    QTextStream in(&file);
    QString* targets[] = {&ports.ticketPort, nullptr, nullptr, &ports.copies, &ports.fiscalPrinterId,
                          &ports.fiscalPrinterModel, &ports.fiscalPrinterPort, &ports.borderSwitch};
    for (QString* target : targets) {
        if (in.atEnd())
            break;
        const QString line = in.readLine().trimmed();
        if (target)
            *target = line;
    }
    if (ports.copies.isEmpty())
        ports.copies = QStringLiteral("0");
    return ports;
}

int ReadPromissoryNoteNumber(const QString& settingsFolder)
{
    QFile file(inFolder(settingsFolder, "pagarenotarialconfig.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return 13;
    bool ok = false;
    const int value = QTextStream(&file).readLine().trimmed().toInt(&ok);
    return ok ? value : 13;
}

bool PriceChangeAllowed(const QString& settingsFolder)
{
    return QFileInfo::exists(inFolder(settingsFolder, "cambiarprecio.txt"));
}

}  // namespace quorbit
