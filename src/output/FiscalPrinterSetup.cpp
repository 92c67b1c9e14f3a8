/*
 * Opens, closes and test-prints on the fiscal printer that the session's model text selects. The
 * opening fills a FiscalPrinterSetup, which the screen keeps and later hands to the closing; a
 * printer object stays null unless its kind was opened. The DASCOM path turns failures into
 * prompts, while errors from the other kinds reach the caller. The two test prints work on a VMAX
 * object directly and use no setup.
 */
#include "output/FiscalPrinterSetup.h"

#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "session/Session.h"

namespace quorbit {

FiscalPrinterKind FiscalPrinterKindOf(const QString& model)
{
    // Compared exactly: "dascom" or "STAR " is an Epson printer.
    if (model == QLatin1String("STAR"))
        return FiscalPrinterKind::Vmax;
    if (model == QLatin1String("DASCOM"))
        return FiscalPrinterKind::Dascom;
    return FiscalPrinterKind::Epson;
}

FiscalPrinterSetup OpenFiscalPrinter(const Session& session, Prompt& prompt, const QString& fiscalPrinterId,
                                     FiscalPrinterMaker& maker)
{
    FiscalPrinterSetup setup;
    setup.FiscalPrinterId = fiscalPrinterId;
    // Set before the print type is checked, so the kind is right even when nothing is opened;
    // users of the setup must still test the pointer for null.
    setup.kind = FiscalPrinterKindOf(session.FiscalPrinterModel);
    if (session.LocationPrintType.trimmed().toUpper() != QLatin1String("FISCAL"))
        return setup;
    switch (setup.kind) {
    case FiscalPrinterKind::Vmax:
        setup.vmax = maker.makeVmax();
        // Zero means the port opened. On any other code the object is kept but the printer stays
        // not ready, and there is no port to close.
        if (setup.vmax->AbrirPuerto(1) == 0) {
            setup.FiscalPrinterReady = true;
            setup.vmax->CerrarPuerto();
        }
        break;
    case FiscalPrinterKind::Dascom:
        CargarDLLDascom(setup, session, prompt, maker);
        break;
    case FiscalPrinterKind::Epson:
        setup.epson = maker.makeEpson();
        setup.epson->setCommPort(0);
        setup.epson->setBaudRate(3);
        setup.epson->setProtocolType(1);
        // The port settings above go in before the port is opened; CancelOpenFiscalReceipt repeats
        // the same values when it reopens the port.
        setup.FiscalPrinterReady = setup.epson->openPort();
        break;
    }
    return setup;
}

void CargarDLLDascom(FiscalPrinterSetup& setup, const Session& session, Prompt& prompt,
                     FiscalPrinterMaker& maker)
{
    // Cleared first, so an early return or an exception leaves the printer not ready.
    setup.FiscalPrinterReady = false;
    try {
        setup.dascom = maker.loadDascom();
        // The order matters: the null test guards the two calls after it, and OpenFpctrl is
        // reached only once its entry point is known to exist.
        if (!setup.dascom || !setup.dascom->loaded() || !setup.dascom->hasEntryPoint("OpenFpctrl"))
            return;
        if (setup.dascom->OpenFpctrl(session.FiscalPrinterPort.toLocal8Bit()))
            setup.FiscalPrinterReady = true;
        else
            prompt.warning(QStringLiteral("Puerto fiscal DASCOM NO ABIERTO!!!"));
    } catch (const UserError& e) {
        prompt.error(e.text());
    } catch (const std::exception& e) {
        prompt.error(QString::fromLocal8Bit(e.what()));
    }
}

void CloseFiscalPrinter(FiscalPrinterSetup& setup, const Session& session, Prompt& prompt)
{
    if (FiscalPrinterKindOf(session.FiscalPrinterModel) != FiscalPrinterKind::Dascom || !setup.dascom)
        return;
    // Warns only when the close was really tried and answered false; the object is released either
    // way.
    if (setup.dascom->loaded() && setup.dascom->hasEntryPoint("CloseFpctrl") && !setup.dascom->CloseFpctrl())
        prompt.warning(QStringLiteral("Puerto Fiscal DASCOM NO CERRADO"));
    // With the pointer null, a second close returns at the top.
    setup.dascom.reset();
    setup.FiscalPrinterReady = false;
}

QString VmaxTestReceipt(VmaxFiscalPrinter& vmax, const QString& companyName, const QString& companyRnc)
{
    vmax.AbrirPuerto(1);
    vmax.AbrirCFC(0, 0, 0, QStringLiteral("Sucursal de prueba"), QStringLiteral("01"),
                  QStringLiteral("B0100000001"), companyName, companyRnc, QString());
    vmax.ItemCF(0, QStringList(9, QString()), QStringLiteral("Descripcion"), 100, 199, 1800);
    vmax.SubtotalCF();
    vmax.InformacionPago();
    vmax.InformacionComprobanteFiscal();
    vmax.PagoCF(0, 1, 199, QString(), QString(), QString());
    vmax.InformacionPago();
    vmax.InformacionComprobanteFiscal();
    vmax.LineaComentario(QStringLiteral("Comentario 1"));
    vmax.LineaComentario(QStringLiteral("Comentario 2"));
    vmax.LineaComentario(QStringLiteral("Comentario 3"));
    vmax.AbrirGaveta(0);
    // Read while the receipt is still open, then returned after the receipt and the port are
    // closed.
    const QString nif = vmax.infComprobante_nif();
    vmax.CerrarCF();
    vmax.CerrarPuerto();
    return nif;
}

void VmaxTestNonFiscalDocument(VmaxFiscalPrinter& vmax)
{
    vmax.AbrirPuerto(1);
    vmax.AbrirDNF();
    for (const char* line : {"Encabezado", "", "--", "Detalle", "--", "item 1", "item 2", "--", "Total"})
        vmax.LineaDNF(QString::fromLatin1(line));
    vmax.CerrarDNF();
    vmax.CerrarPuerto();
}

}  // namespace quorbit
