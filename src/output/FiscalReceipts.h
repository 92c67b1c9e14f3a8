#pragma once

#include "output/FiscalPrinterSetup.h"
#include "output/PrintedInvoice.h"
#include "session/SessionContext.h"

#include <QString>
#include <QStringList>

namespace quorbit {

// What the fiscal receipts take from the invoice screen besides the stored invoice.
struct FiscalReceiptRequest {
    PrintedInvoice invoice;
    QString customerName;      // editcliente
    QString documentTypeText;  // editTdo_codigo as shown
    QString numberText;        // editfac_codigo as shown
    QString drawerCode;        // editcaj_codigo
    QString copies;            // editcopias; blank reads as "0"
    QString receiptTypeText;   // editncf_codigo (the VMAX receipt type is read from it)
    QString dateText;          // editfac_fecha, "dd/mm/yyyy"
    QString sellerName;        // editvendedor
    // The non-fiscal copy looks the seller up with its message when the code is
    // missing; the re-issue screen's looks up without one.
    bool sellerLookupMessage = true;
};

// How a fiscal receipt ended when it returned.
enum class FiscalReceiptOutcome {
    Recorded,      // printed, invoice marked printed (and its NIF recorded)
    NotRecorded,   // sent, but the printer's number did not move: nothing written
    Refused,       // refused before anything was sent (message shown)
    RecordFailed,  // printed, but the database writing failed (message shown)
};

// The message of a receipt refused for want of a printer id.
QString MissingPrinterIdMessage();

// The rules every receipt shares: a refusal is shown and ends the print action
// silently (SilentAbort); but while the caller holds a transaction open nothing is
// shown, a Refusal carrying the text is thrown instead. The database writing joins
// the caller's transaction or begins one; it commits only one it began, and a
// failure of it is shown after its own transaction was rolled back, or thrown as a
// Refusal ("Revise el siguiente msg: ...") when the caller's transaction is open.

// The Epson fiscal receipt of the invoice. A blank printer id refuses; an invoice
// with a nif_factura row gets the non-fiscal copy (PuntoVentaDNV) and the print
// action ends silently; no fiscal-copy equivalence for the receipt type and copies:
// "El NCF no es valido en relacion a la cantidad de copias!!!" and nothing is sent.
// After the receipt the invoice is marked printed and the new NIF recorded, only when
// the printer's number moved on from the one stored for the printer.
FiscalReceiptOutcome PuntoVenta_if(SessionContext ctx, FiscalPrinterSetup& printer, const FiscalReceiptRequest& request);

// The DASCOM fiscal receipt: a fixed sequence of SendCmd texts, then the invoice is
// marked printed. No NIF is kept for this kind.
FiscalReceiptOutcome PuntoVenta_ifdascom(SessionContext ctx, FiscalPrinterSetup& printer,
                                          const FiscalReceiptRequest& request);

// The VMAX fiscal receipt; true only when the receipt was printed and its NIF
// recorded. A control error writes the audit row "errorimpresionfiscal" naming the
// step and its code and ends the print action silently.
bool puntoVenta_ifStar(SessionContext ctx, FiscalPrinterSetup& printer, const FiscalReceiptRequest& request);

// The non-fiscal copies of an invoice that already holds its NIF, on the Epson and
// the VMAX printer. Never let an error escape: the document is closed and "Por favor,
// revise el siguiente mensaje: " and the error's text shown.
void PuntoVentaDNV(SessionContext ctx, EpsonFiscalPrinter& epson, const FiscalReceiptRequest& request);
void puntoventadnvStar(SessionContext ctx, VmaxFiscalPrinter& vmax, const FiscalReceiptRequest& request);

// The lines of the non-fiscal copy: with the Epson's 13-space margin and header
// centred in 33, or the VMAX's labels without margin. Lookups (seller, receipt type,
// payment methods) may raise.
enum class NonFiscalCopyStyle { Epson, Vmax };
QStringList NonFiscalCopyLines(SessionContext ctx, const FiscalReceiptRequest& request, NonFiscalCopyStyle style);

}  // namespace quorbit
