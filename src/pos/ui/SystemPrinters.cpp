#include "pos/ui/SystemPrinters.h"

#include "output/TextTicket.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "pos/PosSale.h"
#include "session/CashDrawer.h"

#include <QPrinterInfo>
#include <QProcess>

#ifdef Q_OS_WIN
#include <windows.h>
#include <winspool.h>
#endif

namespace quorbit {

namespace {

class QueuePrinters : public SystemPrinters {
public:
    QString defaultPrinterName() override { return QPrinterInfo::defaultPrinter().printerName(); }

    void sendRaw(const QString& printer, const QByteArray& bytes) override
    {
        const QString failure = QStringLiteral("No se pudo enviar a la impresora %1: %2");
#ifdef Q_OS_WIN
        HANDLE handle = nullptr;
        std::wstring name = printer.toStdWString();
        if (!OpenPrinterW(name.data(), &handle, nullptr))
            throw UserError(failure.arg(printer, QStringLiteral("no se pudo abrir")));
        DOC_INFO_1W doc{};
        wchar_t docName[] = L"Quorbit";
        wchar_t dataType[] = L"RAW";
        doc.pDocName = docName;
        doc.pDatatype = dataType;
        DWORD written = 0;
        const bool ok = StartDocPrinterW(handle, 1, reinterpret_cast<LPBYTE>(&doc)) != 0
                        && StartPagePrinter(handle)
                        && WritePrinter(handle, const_cast<char*>(bytes.constData()), DWORD(bytes.size()), &written)
                        && written == DWORD(bytes.size());
        EndPagePrinter(handle);
        EndDocPrinter(handle);
        ClosePrinter(handle);
        if (!ok)
            throw UserError(failure.arg(printer, QStringLiteral("la cola no aceptó el documento")));
#else
        QProcess lp;
        lp.start(QStringLiteral("lp"), {QStringLiteral("-d"), printer, QStringLiteral("-o"), QStringLiteral("raw")});
        if (!lp.waitForStarted(5000))
            throw UserError(failure.arg(printer, lp.errorString()));
        lp.write(bytes);
        lp.closeWriteChannel();
        if (!lp.waitForFinished(15000) || lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0)
            throw UserError(failure.arg(printer, QString::fromLocal8Bit(lp.readAllStandardError()).trimmed()));
#endif
    }
};

}  // namespace

std::unique_ptr<SystemPrinters> MakeSystemPrinters() { return std::make_unique<QueuePrinters>(); }

bool GetDefaultPrinter(SystemPrinters& printers, Prompt& prompt, PosFormState& state)
{
    QString name;
    try {
        name = printers.defaultPrinterName();
    } catch (const UserError& e) {
        prompt.error(e.text());
    }
    if (name.isEmpty()) {
        prompt.error(QStringLiteral("No hay printer por defecto"));
        return false;
    }
    if (state.ticketPort.trimmed().isEmpty()) {
        state.ticketPort = name;
        state.ticketPortIsPrinter = true;
    }
    return true;
}

void WriteTicketPort(const PosFormState& state, SystemPrinters& printers, const QByteArray& bytes)
{
    if (state.ticketPortIsPrinter)
        printers.sendRaw(state.ticketPort, bytes);
    else
        WriteTicketDevice(state.ticketPort, bytes);
}

void OpenPosCashDrawer(const PosFormState& state, SystemPrinters& printers)
{
    if (state.ticketPortIsPrinter)
        printers.sendRaw(state.ticketPort, CashDrawerKick());
    else
        OpenCashDrawer(TicketDevicePath(state.ticketPort));
}

}  // namespace quorbit
