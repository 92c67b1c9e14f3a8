#include "output/FiscalPrinterEpson.h"

#include "output/AnsiText.h"
#include "platform/Errors.h"

#include <QDeadlineTimer>
#include <QThread>

namespace quorbit {

int EpsonFiscalPrinter::readyTimeoutMs() const
{
    return kEpsonReadyTimeoutMs;
}

void WaitEpsonReady(EpsonFiscalPrinter& epson, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs < 0 ? epson.readyTimeoutMs() : timeoutMs);
    while (epson.state() != 1) {
        if (deadline.hasExpired())
            throw UserError(QStringLiteral("La impresora fiscal no responde."));
        QThread::msleep(5);
    }
}

void SendEpsonCommand(EpsonFiscalPrinter& epson, char16_t word, char16_t code, char16_t ext1, char16_t ext2,
                      const QStringList& fields)
{
    epson.addDataField(QString(QChar(word)) + QChar(code));
    epson.addDataField(QString(QChar(ext1)) + QChar(ext2));
    // The data fields carry names, descriptions and comments typed by users: only
    // their printable text goes, so that no ESC or drawer-kick sequence reaches the
    // printer in the middle of a receipt.
    for (const QString& field : fields)
        epson.addDataField(PrintableText(field));
    epson.sendCommand();
}

void openDNV(EpsonFiscalPrinter& epson)
{
    WaitEpsonReady(epson);
    SendEpsonCommand(epson, 0x0E, 0x01, 0x00, 0x00);
}

void SendItemDNV(EpsonFiscalPrinter& epson, const QString& line)
{
    WaitEpsonReady(epson);
    SendEpsonCommand(epson, 0x0E, 0x02, 0x00, 0x00, {line});
}

void closeDNV(EpsonFiscalPrinter& epson)
{
    WaitEpsonReady(epson);
    SendEpsonCommand(epson, 0x0E, 0x06, 0x00, 0x01);
}

QString GetUltimoNIF(EpsonFiscalPrinter& epson)
{
    SendEpsonCommand(epson, 0x0A, 0x30, 0x00, 0x00);
    WaitEpsonReady(epson);
    return epson.getExtraField(1);
}

}  // namespace quorbit
