#pragma once

#include "sales/SaleDocument.h"
#include "platform/Errors.h"
#include "session/SessionContext.h"

#include <QString>

namespace quorbit {

// The header boxes of the invoice screen are checked when the cursor leaves them.
// Each exit routine below works on the document and on the texts the screen shows
// beside the codes; the screen runs them through its action handler. Other code puts
// a value into the document and runs the same routine to check it and fill what
// depends on it.

// An exit that refuses throws a Refusal whose focus is the object name of the box
// the cursor goes back to; nothing is shown before the screen's action handler shows
// it, and the calling chain of exits stops too.

// What the header shows beside its codes and how its controls stand; the screen
// copies it into its controls after every exit.
struct InvoiceHeaderView {
    QString documentDescription;   // editdocumento
    QString nextNumber;            // edittrs: the next free number of the type, informative
    QString sellerName;            // editvendedor
    QString termDescription;       // editcondicionpago
    QString referenceDescription;  // editdocumentoreferencia
    QString conversionText;        // lblConversion; empty: hidden
    bool printVisible = false;     // btnImprimir
};

// The settings of the header that the screen reads when it opens: the user's rights
// to invoice on credit and for cash at the current location, the user's cash box,
// the location's sale limits, the NCF-by-company setting, whether credit applications
// need approval and whether a promissory-note template exists.
void LoadHeaderSettings(SessionContext ctx, InvoiceSettings& settings);

// The billing parameters' header defaults (parametros_fac of the current company).
struct HeaderDefaults {
    QString documentType;   // par_tdo_codigo
    QString customer;       // par_clt_codigo: also the default cash customer
    QString seller;         // par_ven_codigo
    QString paymentTerm;    // par_cpa_codigo
    QString cashBox;        // caj_codigo, used when the user has none
    QString referenceType;  // tdo_codigo_referencia
    bool saleAgreementRequired = false;  // requiere_acuerdo_factura
    bool stockControl = false;           // par_controlar_existencia_pos
    bool interestAutoCalculated = false; // par_interes_autocalculado: the interest button "..." shows
};
HeaderDefaults LoadHeaderDefaults(SessionContext ctx);

struct CustomerExitOutcome;

// Puts the defaults into the header and runs the exits: the session's stock-control
// switch and the reference type; document type, customer code (kept as the default
// cash customer), seller and payment term unless the screen is in an e-CF re-issue
// mode; then the cash box (the user's own, fixed, else the parameters'); then the
// company currency. A refusing exit of the first block ends that block and its
// refusal is shown, a raised error as a failure. True when the cash box is the user's own (the
// screen then shows it read-only). What the customer exit asks of the screen goes
// into `customerOutcome` when given.
bool ApplyHeaderDefaults(SessionContext ctx, SaleDocument& doc, InvoiceHeaderView& view,
                         const HeaderDefaults& defaults, CustomerExitOutcome* customerOutcome = nullptr);

// Document type: description, cash or credit, the user's right to either, the
// document-type rules (invoice class, debit side), the term's days against the
// document, the date's editability, the NCF type, the next free number. A type may
// not change while an invoice number is on screen (the previous type comes back).
void DocumentTypeExit(SessionContext ctx, SaleDocument& doc, InvoiceHeaderView& view);

// Invoice date: a non-empty text that is no valid date 'dd/mm/yyyy' is refused.
void InvoiceDateExit(SaleDocument& doc, const QString& text);

// Seller: its name; an unknown seller shows its message and returns false (no abort).
bool SellerExit(SessionContext ctx, SaleDocument& doc, InvoiceHeaderView& view);

// Payment term: description and days; a term naming a document type switches a new
// invoice to it; a credit term on a cash document or a cash term on a credit
// document shows "Condicion de pago no valida." and returns false (no abort).
bool PaymentTermExit(SessionContext ctx, SaleDocument& doc, InvoiceHeaderView& view);

// Reference document type: its description.
void ReferenceTypeExit(SessionContext ctx, SaleDocument& doc, InvoiceHeaderView& view);

// Cash box: must exist at the location, be open (unless a saved invoice is shown) and
// not be a petty cash box; its drawer shift is kept; a box naming a document type
// switches a new invoice to it (not in the e-CF re-issue modes).
void CashBoxExit(SessionContext ctx, SaleDocument& doc, InvoiceHeaderView& view);

// Currency: the rate to the company currency on the invoice date, then the rate exit.
// An unknown currency shows "Esta moneda no existe." and returns false (no abort).
bool CurrencyExit(SessionContext ctx, SaleDocument& doc, InvoiceHeaderView& view, const Money& netTotal);

// Rate: the conversion label shows the net total in the invoice currency when that
// currency is not the company's and the rate is above 0.
void RateExit(const Session& session, const SaleDocument& doc, InvoiceHeaderView& view, const Money& netTotal);

// NCF type: its credit-fiscal flag and the type's two digits ("31" for "E31").
void NcfTypeExit(SessionContext ctx, SaleDocument& doc);

// The interest panel's amount boxes: the typed number as "#,0.00"; a text that is no
// number is refused (AmountTextToNumber).
QString FormatInterestAmount(const QString& text);

// The header's number format "#,0.00" (thousands with commas, two decimals).
QString FormatRate(double value);

}  // namespace quorbit
