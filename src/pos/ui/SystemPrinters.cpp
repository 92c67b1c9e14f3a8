/*
 * Reads the default printer's name through Qt and sends raw bytes to a named printer, through the
 * Windows spooler or the system's raw print queue elsewhere. GetDefaultPrinter uses the first half
 * to fill in a ticket port that is still blank.
 */
#include "pos/ui/SystemPrinters.h"

#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "pos/PosSale.h"

#include <QPrinterInfo>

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
#ifdef Q_OS_WIN
        const QString failure = QStringLiteral("No se pudo enviar a la impresora %1: %2");
        HANDLE handle = nullptr;
        // OpenPrinterW takes a non-const pointer, so the name needs a writable copy of its own.
        std::wstring name = printer.toStdWString();
        if (!OpenPrinterW(name.data(), &handle, nullptr))
            throw UserError(failure.arg(printer, QStringLiteral("no se pudo abrir")));
        DOC_INFO_1W doc{};
        wchar_t docName[] = L"Quorbit";
        wchar_t dataType[] = L"RAW";
        doc.pDocName = docName;
        doc.pDatatype = dataType;
        DWORD written = 0;
        // The chain stops at the first call that fails, and a partial write counts as failure: 80
        // bytes written of 100 leaves ok false.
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
        SystemRawPrintQueue().sendRaw(printer, bytes);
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
    // A name that could not be read is still empty here, so that case shows both messages and
    // returns false.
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

}  // namespace quorbit
