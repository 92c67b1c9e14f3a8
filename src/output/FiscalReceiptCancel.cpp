#include "output/FiscalReceipts.h"

#include "output/FiscalPrinterEpson.h"
#include "output/FiscalReceiptsCommon.h"
#include "session/AuditLog.h"

namespace quorbit {

void CancelOpenFiscalReceipt(SessionContext ctx, FiscalPrinterSetup& printer, const QString& documentTypeText)
{
    switch (printer.kind) {
    case FiscalPrinterKind::Vmax: {
        if (!printer.vmax)
            return;
        // Every VMAX print opens and closes its own port: the cancel does the same.
        VmaxFiscalPrinter& vmax = *printer.vmax;
        vmax.AbrirPuerto(1);
        const int code = vmax.CancelarCF();
        vmax.CerrarPuerto();
        if (code != 0) {
            LogProcess(ctx, QStringLiteral("errorimpresionfiscal"), documentTypeText, QStringLiteral("0"),
                       QStringLiteral("No hay NIF por cancelar (Error:") + QString::number(uint(code)) +
                           QLatin1Char(')'),
                       false);
            fiscal_receipts::showOutsideTransaction(ctx, QStringLiteral("No hay NIF por cancelar."));
        }
        return;
    }
    case FiscalPrinterKind::Dascom:
        // The DASCOM library has no cancel of its own.
        return;
    case FiscalPrinterKind::Epson: {
        if (!printer.epson)
            return;
        // The cancel goes whether or not the printer reads ready; the port is then
        // opened again as the screen opened it.
        EpsonFiscalPrinter& epson = *printer.epson;
        epson.state();
        SendEpsonCommand(epson, 0x0A, 0x07, 0x00, 0x00);
        epson.closePort();
        epson.setCommPort(0);
        epson.setBaudRate(3);
        epson.setProtocolType(1);
        epson.openPort();
        return;
    }
    }
}

}  // namespace quorbit
