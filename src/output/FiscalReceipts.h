#pragma once

#include "output/FiscalPrinterSetup.h"
#include "output/PrintedInvoice.h"
#include "session/SessionContext.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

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
    // The time the point of sale's non-fiscal copy prints ("Hora..:"); the
    // workstation's clock when not set.
    QTime printTime;
    // The transport-vehicle screen's print: its DASCOM items go at the unit price
    // without tax (dfa_precio), and its non-fiscal copy's RNC line shows the
    // company's cia_rnc instead of the location's.
    bool transportVehicle = false;
};

// Which screen's form of the Epson fiscal receipt: the invoice screen's, or the point
// of sale's, which prints the NCF expiry line, sends a charge item after each item
// with a charge, describes items by art_descripcion alone, prints its own layout of
// the non-fiscal copy and after it returns instead of ending the print.
enum class EpsonReceiptForm { Invoice, PointOfSale };

// How a fiscal receipt ended when it returned.
enum class FiscalReceiptOutcome {
    Recorded,      // printed, invoice marked printed (and its NIF recorded)
    NotRecorded,   // sent, but the printer's number did not move: nothing written
    Refused,       // refused before anything was sent (message shown)
    RecordFailed,  // printed, but the database writing failed (message shown)
    Cancelled,     // stopped part-way: cancelled on the printer (0A 07), failure shown
    NonFiscalCopy, // the invoice already had its NIF: the non-fiscal copy was printed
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
// action ends silently (the point of sale's form returns NonFiscalCopy); no
// fiscal-copy equivalence for the receipt type and copies: "El NCF no es valido en
// relacion a la cantidad de copias!!!" and nothing is sent. What can fail (a payment
// method that is not there, a line without quantity) is checked before the receipt is
// opened, and throws UserError with nothing sent; a failure once it is open cancels
// it on the printer and returns Cancelled. The printer's own number is read before the
// receipt opens and after it closes: only when it moved on to a non-blank number is the
// invoice marked printed and that number recorded.
FiscalReceiptOutcome PuntoVenta_if(SessionContext ctx, FiscalPrinterSetup& printer, const FiscalReceiptRequest& request,
                                   EpsonReceiptForm form = EpsonReceiptForm::Invoice);

// The DASCOM fiscal receipt: a fixed sequence of SendCmd texts, then the invoice is
// marked printed. No NIF is kept for this kind, so an invoice already marked printed
// is refused (a second receipt would count the sale twice) and nothing is sent. A
// price or quantity that does not fit its 10 or 8 digits throws UserError before the
// first command; a command answered with a non-zero status or error ends the
// sequence there and throws UserError naming the command, the invoice not marked.
FiscalReceiptOutcome PuntoVenta_ifdascom(SessionContext ctx, FiscalPrinterSetup& printer,
                                          const FiscalReceiptRequest& request);

// The VMAX fiscal receipt; true only when the receipt was printed and its NIF
// recorded. An invoice marked printed without its NIF (a receipt whose number came
// back blank) is refused with nothing sent. The copies, quantities, prices, rates and
// the payment are checked before the port opens: one that is not whole in hundredths
// or too large for the control throws UserError. A control error writes the audit row
// "errorimpresionfiscal" naming the step and its code, cancels a receipt already open
// (CancelarCF), closes the port and ends the print action silently; a port that does
// not close after the receipt closed is written down and the receipt recorded.
bool puntoVenta_ifStar(SessionContext ctx, FiscalPrinterSetup& printer, const FiscalReceiptRequest& request);

// The cancel of a fiscal receipt left open on the printer, by the printer's kind:
// VMAX cancels it (CancelarCF, between opening and closing its port; a failure writes
// the audit row "errorimpresionfiscal" with the document type, number "0" and "No hay
// NIF por cancelar (Error:<code>)", then shows "No hay NIF por cancelar."); DASCOM
// does nothing; Epson reads its state once, sends the cancel (0A 07), closes the port
// and opens it again with CommPort 0, BaudRate 3, ProtocolType 1.
void CancelOpenFiscalReceipt(SessionContext ctx, FiscalPrinterSetup& printer, const QString& documentTypeText);

// The non-fiscal copies of an invoice that already holds its NIF, on the Epson and
// the VMAX printer. Never let an error escape: the document is closed and "Por favor,
// revise el siguiente mensaje: " and the error's text shown.
void PuntoVentaDNV(SessionContext ctx, EpsonFiscalPrinter& epson, const FiscalReceiptRequest& request,
                   EpsonReceiptForm form = EpsonReceiptForm::Invoice);
void puntoventadnvStar(SessionContext ctx, VmaxFiscalPrinter& vmax, const FiscalReceiptRequest& request);

// The lines of the non-fiscal copy: with the Epson's 13-space margin and header
// centred in 33, the VMAX's labels without margin, or the point of sale's Epson
// layout (its number, time and NCF expiry lines, prices with tax and net amounts).
// Lookups (seller, receipt type, payment methods) may raise. An amount wider than its
// column is printed whole, widening its line. Every line is printable text only
// (PrintableText): a control character in a name, address or description is dropped.
enum class NonFiscalCopyStyle { Epson, Vmax, PointOfSale };
QStringList NonFiscalCopyLines(SessionContext ctx, const FiscalReceiptRequest& request, NonFiscalCopyStyle style);

// The copy as the documents the printer prints one after another: one for the Epson
// and VMAX styles; the point of sale's breaks its pages after 59 counted lines (two
// per item, one more for its discount, then one per line), each page ending with
// "***CONTINUA EN LA STE PAGINA***" and the next one beginning with the whole header.
QList<QStringList> NonFiscalCopyPages(SessionContext ctx, const FiscalReceiptRequest& request,
                                      NonFiscalCopyStyle style);

}  // namespace quorbit
