#pragma once

#include "output/PrintedInvoice.h"
#include "session/SessionContext.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace quorbit {

inline constexpr int kTicketWidth = 40;

// The 40-column plain-text invoice for a roll printer. One layout with the few
// differences of the screens that print it, chosen by the layout's fields:
// - the invoice ticket of the invoice screen (InvoiceTicket),
// - the ticket of the transport-vehicle invoice screen (TransportVehicleTicket): the
//   location's name and the company's RNC in the heading, the vehicle lines, no
//   payment block,
// - the text-mode invoice of a document opened for viewing (ViewOnlyInvoice): prices
//   and amounts before tax, no payment term, order, payments, advances or control
//   sequences, four blank lines at the end, and the invoice is not marked printed.
struct TextTicketLayout {
    QString headingNameColumn = QStringLiteral("cia_descripcion");
    QString rncColumn = QStringLiteral("loc_rnc");
    QString itemPriceColumn = QStringLiteral("dfa_precio_itbis");
    QString itemAmountColumn = QStringLiteral("dfa_neto");
    bool paymentTerm = true;     // "Condición: "
    bool orderNumbers = true;    // "No. Orden: "
    bool vehicle = false;        // "PLACA: " and the vehicle's description
    bool payments = true;        // "Forma de Pago" and one line per payment
    bool advances = true;        // "Anticipo(s): "
    bool controlSequences = true;  // the cut (ESC "i") and feed (ESC "d" NUL) lines
    int closingBlankLines = 3;   // space lines before the control sequences
    // The paper's columns: 40 for tickets and vouchers, 53 for the card terminal's
    // batch-close report.
    int paperWidth = kTicketWidth;
    // The seller's (and the text-mode invoice's customer's) lookup shows its message
    // when the code is missing; the re-issue screen's copies look up without one (the
    // name then prints empty).
    bool lookupMessages = true;

    static TextTicketLayout InvoiceTicket() { return {}; }
    static TextTicketLayout TransportVehicleTicket();
    static TextTicketLayout ViewOnlyInvoice();
};

// An advance applied to the invoice, as the advances grid shows it.
struct TicketAdvance {
    QString location;
    QString documentType;
    QString documentNumber;
};

struct TextTicketRequest {
    PrintedInvoice invoice;
    QString customerName;        // editcliente
    QStringList orderLines;      // the order-number memo, line by line
    QList<TicketAdvance> advances;
    QString vehicleCode;         // transport-vehicle screen
    QString vehicleDescription;
    QDateTime printedAt = QDateTime::currentDateTime();  // the time on the date line
};

// The ticket's text lines (no line ends, no control sequences). Lookups: the receipt
// type ("Comprobante Fiscal no encontrado." and SilentAbort), the payment term and
// the payment methods (UserError when missing) end the ticket; a seller or a unit
// that is missing shows its message and prints empty.
//
// An amount never loses digits: an amount wider than its column widens it. A total
// or payment line takes the room from its label's leading blanks; an item's amounts
// line that would then pass 40 columns wraps, its remaining fields right-aligned on
// the next line.
QStringList TextTicketLines(SessionContext ctx, const TextTicketRequest& request, const TextTicketLayout& layout);

// The bytes written to the ticket device: every line made printable (its control
// characters dropped, so that no ESC or drawer-kick command held in a description or
// a stored value reaches the printer, and cut to the layout's paper width), in
// Windows-1252 followed by CR LF, then, when the layout has them, a line with ESC "i"
// and one with ESC "d" NUL: the only control sequences on the ticket are these.
QByteArray TextTicketBytes(const QStringList& lines, const TextTicketLayout& layout);

// Where a configured ticket port is written. A device path or file given in full
// stays as it is, and so does every name on Windows, where "LPT1" or a printer share
// is the port itself; elsewhere a bare name such as the default "LPT1" becomes a file
// of that name in the program's fixed folder, so that the ticket can be read there.
QString TicketDevicePath(const QString& port);

// Writes the bytes to the ticket device (a port's device path or a file), created or
// truncated. A device that cannot be opened or written throws UserError.
void WriteTicketDevice(const QString& device, const QByteArray& bytes);

// Marks the invoice printed and writes its audit row "impresion", in the caller's
// transaction or one of its own (committed only when it began it). A failure: after
// its own transaction was rolled back "Proceso cancelado debido al siguiente mensaje:
// " and the text is shown; inside the caller's transaction it is thrown as a Refusal
// with that text. The printed paper stays printed either way.
void MarkTicketPrinted(SessionContext ctx, const QString& documentType, qint64 number);

// The device is the ticket port as configured (TicketDevicePath resolves it).
// One ticket of the invoice on the device in the screen's layout, then the invoice
// marked printed (run once per copy). An error of the device or of a lookup
// propagates before the invoice is marked.
void PuntoVenta(SessionContext ctx, const QString& ticketDevice, const TextTicketRequest& request,
                const TextTicketLayout& layout = TextTicketLayout::InvoiceTicket());

// The text-mode invoice of the document on screen (view-only): loads it ("Transacción
// no encontrada.!" when it is not there), names the customer by its code, writes the
// view-only layout to the device and changes nothing in the database. The re-issue
// screen's copy looks the customer and the seller up without a message.
void dlgImprimirClick(SessionContext ctx, const QString& ticketDevice, const QString& documentType, qint64 number,
                      bool reissueScreen = false);
// The bytes dlgImprimirClick writes; none (after the message) when the document is
// not there.
std::optional<QByteArray> ViewOnlyInvoiceBytes(SessionContext ctx, const QString& documentType, qint64 number,
                                               bool reissueScreen = false);

}  // namespace quorbit
