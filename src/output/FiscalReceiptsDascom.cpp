/*
 * Turns a stored invoice into the DASCOM text commands of a fiscal receipt, sends them in order
 * and then marks the invoice printed. The work runs in three stages: refusals, composing the whole
 * command list, and sending it one command at a time. Database writing comes last, through
 * recordPrinted, so an exception in an earlier stage leaves the invoice unmarked.
 */
#include "output/FiscalReceipts.h"

#include "output/AnsiText.h"
#include "output/DascomCommands.h"
#include "output/FiscalReceiptsCommon.h"
#include "platform/Errors.h"
#include "session/TextHelpers.h"

namespace quorbit {

using namespace fiscal_receipts;

namespace {

// The item command at the screen's price column.
QString itemCommand(const Row& line, const char* priceColumn)
{
    return DascomItemCommand(line.money(priceColumn), line.number("dfa_cantidad"), line.text("art_codigo"),
                             line.text("unm_codigo"), line.text("art_descripcion"));
}

}  // namespace

FiscalReceiptOutcome PuntoVenta_ifdascom(SessionContext ctx, FiscalPrinterSetup& printer,
                                          const FiscalReceiptRequest& request)
{
    // The order matters: the pointer is tested before it is used. refuse does not return, so the
    // code below can dereference printer.dascom.
    if (!printer.dascom || !printer.dascom->loaded() || !printer.dascom->hasEntryPoint("SendCmd"))
        refuse(ctx, QStringLiteral("STOP!!! Libreria tfhkaif.dll para DASCOM NO CARGADA."));
    if (printer.FiscalPrinterId.trimmed().isEmpty())
        refuse(ctx, MissingPrinterIdMessage());
    const PrintedInvoice& invoice = request.invoice;
    const Row& h = invoice.header;
    // This printer keeps no number of its receipts: an invoice marked printed had its
    // receipt, and a second one would count the sale twice.
    if (alreadyPrinted(invoice))
        refuse(ctx, QStringLiteral("La factura %1-%2 ya fue impresa en la impresora fiscal. No se imprime un segundo "
                                   "comprobante fiscal.")
                        .arg(invoice.documentType())
                        .arg(invoice.number()));
    const PrintedBuyer buyer = ResolvePrintedBuyer(invoice, request.customerName);
    const QString ncf = h.text("fac_ncf");

    // The list is completed before the first SendCmd, so an item whose price or quantity does not
    // fit throws while the printer has still received nothing.
    QStringList commands;
    // Dashes leave the tax id before DascomField sees it: "1-01-00000-1" goes in as "101000001".
    commands << QStringLiteral("iS0") + DascomField(buyer.name) << QStringLiteral("iR0") + DascomField(StripDashes(buyer.taxId))
             << QStringLiteral("F") + DascomField(ncf) << QStringLiteral("iF0")
             << QStringLiteral("i01Telefono: ") + DascomField(buyer.phone)
             << QStringLiteral("i02Direccion: ") + DascomField(buyer.address)
             << (DascomTaxCreditSeries(ncf) ? QStringLiteral("/1") : QStringLiteral("/0"));
    // The transport-vehicle screen prints the unit price without tax.
    const char* priceColumn = request.transportVehicle ? "dfa_precio" : "dfa_precio_itbis";
    for (const Row& line : invoice.lines)
        commands << itemCommand(line, priceColumn);
    // The number comes from the stored invoice, not the screen's text: type "FT" and number 25
    // give "@No. Factura: FT-25".
    commands << QStringLiteral("101")
             << QStringLiteral("@No. Factura: ") + invoice.documentType() + QLatin1Char('-') +
                    QString::number(invoice.number())
             << QStringLiteral("199");

    // A command the printer did not take ends the receipt there: the invoice is not
    // marked printed.
    for (const QString& command : commands) {
        // Both start at zero for each command, so no earlier result carries over into the test
        // below.
        int status = 0;
        int error = 0;
        printer.dascom->SendCmd(status, error, ToWindows1252(command));
        if (status != 0 || error != 0)
            throw UserError(QStringLiteral("La impresora fiscal DASCOM no aceptó el comando \"%1\" (estado %2, error "
                                           "%3). La factura no quedó marcada como impresa.")
                                .arg(command)
                                .arg(status)
                                .arg(error));
    }

    // With recordNif false only the printed mark is written and InsNIF is skipped. RecordFailed
    // therefore means the commands were accepted but the mark was not stored.
    return recordPrinted(ctx, printer, invoice, QString(), false) ? FiscalReceiptOutcome::Recorded
                                                                  : FiscalReceiptOutcome::RecordFailed;
}

}  // namespace quorbit
