#pragma once

#include "output/FiscalPrinterSetup.h"
#include "output/VmaxControl.h"
#include "returns/ReturnPrint.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace quorbit {

// The VMAX output of a return or credit note (puntoventa_ifstar). The first print
// sends the fiscal credit note: the port is opened, AbrirCFC with the copies, the
// receipt type of the reference NCF, the location, drawer, the document's NCF, the
// customer and the invoice's NCF; an ItemCF per line; the subtotal, payment and
// receipt information; six comment lines; the drawer; the number the printer gave
// (infComprobante_nif); CerrarCF and the port closed. What can fail (quantities,
// prices and rates the control cannot take, a blank printer id) is checked before the
// port opens. A control error cancels a document already open (CancelarCF), closes
// the port, then writes the audit row "errorimpresionfiscal" naming the step and its
// code, and ends the print silently with nothing marked.
//
// A note that went out marks the document printed (dev_impresa 'S') in a short
// transaction of its own, and a number the printer gave is recorded with InsNIF in
// another; a blank number is never recorded. A document already printed or found in
// nif_factura gets no second fiscal note: its non-fiscal copy is printed instead
// (PuntoVentaDNVStar). Nothing runs inside an open transaction.
//
// `copies` gives the window's editcopias at print time (blank reads as "0"; unset:
// "0"); `invoiceDate` the invoice date the window shows in editfac_fecha (unset: the
// stored invoice date as "dd/mm/yyyy").
struct ReturnVmaxWindowValues {
    std::function<QString()> copies;
    std::function<QString()> invoiceDate;
};
std::unique_ptr<ReturnFiscalOutput> MakeReturnVmaxOutput(FiscalPrinterSetup& printer,
                                                         ReturnVmaxWindowValues window = {});

// The receipt type AbrirCFC takes from the invoice's NCF: 2 for a credit note against
// a tax-credit invoice, 3 otherwise. The type is read from characters 2-3 of an 11- or
// 13-character NCF (an e-NCF type counting as the one it replaces, E31 as 01) and
// from characters 10-11 of the old 19-character form.
int ReturnVmaxReceiptType(const QString& referenceNcf);

// The 33-column lines of the non-fiscal copy of a return or credit note.
QStringList ReturnVmaxCopyLines(SessionContext ctx, const ReturnPrintData& data, const ReturnPrintRequest& request);

}  // namespace quorbit
