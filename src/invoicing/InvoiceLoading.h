#pragma once

#include "sales/InvoiceAmounts.h"
#include "invoicing/InvoiceCustomer.h"
#include "sales/SaleDocument.h"
#include "invoicing/InvoiceHeader.h"
#include "session/SessionContext.h"

#include <QList>
#include <QString>
#include <optional>

namespace quorbit {

// Bringing a saved invoice of the current company and location back onto the invoice
// screen, and preparing the screen for a new one. Every value is bound; a failing
// query throws DatabaseError.

// A saved invoice as it is stored: the header values, its lines in item order, its
// financing breakdown and the advances applied to it.
struct StoredInvoice {
    InvoiceKey key;
    QString state;                    // fac_estado: 'P' pending, 'A' posted, 'R' rejected
    QDate fac_fecha;
    QString clt_codigo;
    QString customerName;             // clt_nombres as saved
    QString ven_codigo;
    QString cpa_codigo;
    QString caj_codigo;
    QString mon_codigo;
    double exchangeRate = 0;          // mon_tasa
    QString ncf_codigo;               // receipt type ("E32")
    QString fac_ncf;                  // the e-NCF or NCF given to the invoice
    QString tdo_codigo_referencia;
    qint64 fac_codigo_referencia = 0;
    QString referenceDelivery;        // fac_delivery
    QString creditApplicationNumber;  // numero_solicitud_credito
    QString fac_concepto;
    QString orderNumbers;             // fac_orden
    SaleAgreementTerms agreement;
    PriceType priceType = PriceType::Retail;  // fac_tipo_precio "1": wholesale
    InvoiceTotals totals;             // fac_bruto ... fac_neto and fac_costo, as stored
    QList<SaleLine> lines;
    std::optional<FinancingBreakdown> financing;  // facturas_desglose, when the invoice has it
    QList<AppliedAdvance> advances;               // anticipo_aplicado rows of the invoice

    bool readOnly() const { return state == QLatin1String("A") || state == QLatin1String("R"); }
};

// Reads the invoice of the current company and location with that document type and
// number; nothing when there is none. Each line is as the grid shows it: stock
// control only when the document type affects stock, and the back-order mark when
// back-orders are allowed and the line's quantity exceeds the stock of its warehouse.
std::optional<StoredInvoice> ReadSavedInvoice(SessionContext ctx, const QString& type, qint64 number);

// The e-NCF's or NCF's sequence digits as the header shows them: characters 4 to 13
// ("E320000000012" gives "0000000012"); empty for a blank one.
QString NcfSequenceOf(const QString& ncf);

// Puts a saved invoice into the document: the header values in the screen's order,
// each followed by its box's exit (reference type, customer, seller, payment term,
// cash box), then the NCF, the currency without its exit, the order numbers, the sale
// agreement and the price type; the lines; the financing breakdown only when the
// invoice has one and the advances only when it has any (otherwise the document keeps
// its own). An exit's refusal (its focus the exit's box) stops the load where it
// happened; the document then keeps no loaded key. What the customer exit asks of the screen is
// returned.
CustomerExitOutcome ApplySavedInvoice(SessionContext ctx, SaleDocument& doc, InvoiceHeaderView& view,
                                      const StoredInvoice& saved, const CustomerScreenState& screen);

// An empty number box: a new invoice. The NCF sequence and the reference boxes are
// emptied (with the pre-invoices merged and the reference's location), the date becomes the server's, the advances, the down payment and the
// whole financing breakdown are reset, and the document holds no loaded invoice.
void PrepareNewInvoice(SessionContext ctx, SaleDocument& doc);

// What leaving the number box came to.
enum class InvoiceNumberResult {
    NewInvoice,  // the box was empty
    NotFound,    // no such invoice: SystemMessageText holds the text for the message window
    Loaded,      // the invoice is in the document
};

struct InvoiceNumberOutcome {
    InvoiceNumberResult result = InvoiceNumberResult::NewInvoice;
    std::optional<StoredInvoice> invoice;  // when loaded: its stored totals and state
    CustomerExitOutcome customer;         // what the customer exit asked, when loaded
};

// What the number exit reads of the screen beyond the document.
struct InvoiceNumberScreenState {
    Money netTotalShown;          // totals section 5
    CustomerScreenState customer;
    // The number is handed to the screen again (its reading back after a save, or a
    // document handed over by another window).
    bool handedOver = false;
};

// Leaving the number box (doc.fac_codigo as typed, doc.tdo_codigo the document
// type). The session's hand-over is left as it is: the invoice shown is the screen's
// own, not a document for the next window.
// A number typed while the screen shows a total is refused ("STOP!!! Antes de traer
// una factura, se debe limpiar la pantalla.", a Refusal in editfac_codigo) and
// taken out of the document: the number of the invoice loaded before comes back, or
// none, so that a save cannot write the typed number over another stored invoice.
// The one exception: the invoice the screen shows, handed over again, is read again
// as stored while the total shown is its stored total, so that its reading back after
// its save shows it as stored without a refusal, and changes that moved the total are
// not lost. A posted or rejected invoice is announced before it loads.
InvoiceNumberOutcome InvoiceNumberExit(SessionContext ctx, SaleDocument& doc, InvoiceHeaderView& view,
                                       const InvoiceNumberScreenState& screen);

}  // namespace quorbit
