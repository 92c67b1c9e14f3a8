#pragma once

#include "output/ReportDocument.h"
#include "preinvoices/PreInvoicePrintLayouts.h"
#include "session/SessionContext.h"

#include <QString>
#include <QTime>
#include <functional>

namespace quorbit {

// Printing a saved pre-invoice ("Imprimir", F4, "Grabar e Imprimir") and its claim
// ticket ("Ticket"), for every pre-invoice window: the window hands over the key it
// shows and its print options, and the output (a preview window, a printer) through
// the hooks of PreInvoiceOutput.

// What the window hands over.
struct PreInvoicePrintRequest {
    QString documentType;     // the type box
    QString numberText;       // the number box
    QString cashBox;          // the cash box as typed
    QString operatorCashBox;  // the operator's own cash box
    bool showPrices = true;   // "Imprimir Precio"
    // The interest-transparent pre-invoice: the letter only (the roll of the type's
    // print format is not offered), its prices with interest, the location's heading
    // as the letter is designed.
    bool pricesWithInterest = false;
};

// Where a document goes. The screens put the report layer's preview and printer; a
// test records the documents.
struct PreInvoiceOutput {
    // Whether a printer can take paper now; none given: taken as there.
    std::function<bool()> printerAvailable;
    // The preview window with its print dialog, maximised or not.
    std::function<void(const ReportDocument&, bool maximised)> preview;
    // Straight to the printer, without dialogs.
    std::function<void(const ReportDocument&)> print;
    // The workstation's clock: the drawer movement's time and the roll's print time.
    std::function<QTime()> clock;
};

enum class PreInvoicePrintEnd {
    Printed,        // the layout ran (on screen or on paper)
    NoPrinter,      // paper was due and no printer was there: nothing posted, nothing printed
    PostingFailed,  // the authorising posting was refused and rolled back: nothing printed
    OutputFailed,   // posted by this print, then the printer failed (said)
};

struct PreInvoicePrintResult {
    PreInvoicePrintEnd end = PreInvoicePrintEnd::Printed;
    // This print authorised the pre-invoice: its stock moved (and its drawer movement
    // was written) now.
    bool posted = false;
    // The cash box as the window is to show it: an empty box takes the operator's own
    // when the document is found unauthorised.
    QString cashBox;
    PreInvoiceLayout layout = PreInvoiceLayout::Letter;
};

// The text refused when a print would post with a transaction of another routine open.
extern const QString kPreInvoicePrintOpenTransaction;

// The authorising posting of the first print, in one transaction of its own (refused
// with kPreInvoicePrintOpenTransaction when the connection has one open): the
// pre-invoice's row is locked first, and only a pending (prf_estado 'P'),
// unauthorised one goes on, so that of two workstations printing at once one posts and
// the other finds it authorised. Then PostPreInvoiceInventory with the cash box and,
// when the type counts in the drawer (tdo_ind_cuadre_caja), its drawer movement: "EFE",
// state 'A', item 1, the document's date and net total and currency, `time` as
// "hhmm", the session's user, written by SaveDrawerMovements: a movement stored before
// and unchanged stays as it is, a new one enters the open shift of that box
// (DrawerShiftOpenNow: "Caja no encontrada.", "Esta caja no está abierta!!!", the box
// named). Returns whether it posted;
// any refusal rolls everything back and propagates.
bool AuthorisePreInvoiceAtPrint(SessionContext ctx, const QString& documentType, qint64 number,
                                const QString& cashBox, const QTime& time);

// "Imprimir": refusals (thrown, with the focus), in order: "Debe especificar un tipo de
// documento." (editTdo_codigo), "Debe especificar un número de Pre-Factura."
// (editPrf_Codigo), a type that counts in the drawer without a cash box "Debe
// especificar una caja." (editcaj_codigo), no document "Transacción no encontrada.!".
//
// The layout: repTULEX when the billing parameter par_formato_impresion is "TULEX" in
// any case (always previewed, maximised, without the type's heading, logo and device);
// otherwise ppReport1 for a type of print format "P", repPrefacturas for the others,
// previewed when the type's tdo_vista_previa is 'S', printed otherwise, with the
// location's address (letter) or the company (roll) by tdo_ind_encabezados and the
// letter's logo when tdo_ind_logo is 'S' and the location's logo file is there.
//
// An unauthorised pre-invoice of a type that authorises at print
// (tdo_autorizar_imprimir) is posted first (AuthorisePreInvoiceAtPrint). Before that,
// paper with no printer is said and the preview offered, posting nothing; a refused
// posting shows "No se puede actualizar debido al siguiente mensaje: " and its text
// after the rollback, and nothing prints. A printer that fails after this print posted
// is said with the document's name ("La prefactura PF-1 fue registrada, pero no se
// pudo imprimir: ..."); before any posting its failure propagates.
PreInvoicePrintResult PrintPreInvoice(SessionContext ctx, const PreInvoicePrintRequest& request,
                                      PreInvoicePrintLayouts& layouts, const PreInvoiceOutput& output);

// "Ticket": the same refusals as the print; rPuntoVenta, previewed when `preview`
// (vista_previa_ticket_prefactura 'S'), printed otherwise. Posts nothing.
PreInvoicePrintResult PreInvoiceTicket(SessionContext ctx, const PreInvoicePrintRequest& request, bool preview,
                                       PreInvoicePrintLayouts& layouts, const PreInvoiceOutput& output);

}  // namespace quorbit
