#pragma once

#include "sales/InvoiceAmounts.h"
#include "sales/SaleDocument.h"
#include "sales/SaleRows.h"
#include "invoicing/InvoiceSavePolicy.h"
#include "session/SessionContext.h"

#include <QString>
#include <optional>

namespace quorbit {

class Notices;

// The steps of an invoice's save (SaveInvoice composes them, in its order, under its
// policy) and the values they are built from. Each step joins the caller's
// transaction; a refusal is thrown as Refusal.

// What the save reads before its transaction begins, so that the rows it locks are
// held as briefly as possible.
struct InvoiceSaveFacts {
    bool issuesNcf = false;         // tdo_ind_ncf
    bool credit = false;            // tdo_afecta_cxc
    bool presentsBreakdown = false; // tdo_presentar_desglose
    bool countsInDrawer = false;    // tdo_ind_cuadre_caja
    bool accountingAtSave = false;  // tdo_ediario_banco = 'E'
    QString printType;              // loc_tipo_impresion, trimmed and upper-cased
    bool locationEcf = false;       // par_loc_ecf
    QString locationRnc;            // loc_rnc as stored
    bool creditFiscal = false;      // ncf_ind_credito_fiscal of the receipt type
    QString defaultPaymentMethod;   // par_fpa_codigo
    QString initialReceiptType;     // par_tdo_iniciales
    bool informativeDeliveryNotes = false;  // par_conduce_informativo
};

InvoiceSaveFacts ReadInvoiceSaveFacts(SessionContext ctx, const SaleDocument& doc);

// What the sale's row writers take, built from the invoice.
SaleContext InvoiceSaleContext(const Session& s, const SaleDocument& doc);
SaleHeader InvoiceSaleHeader(const SaleKey& key, const SaleDocument& doc, const InvoiceTotals& totals);
SaleLineTerms InvoiceSaleLineTerms(const Session& s, const SaleDocument& doc, const InvoiceSaveFacts& facts);
SaleFinancing InvoiceSaleFinancing(const SaleDocument& doc, const InvoiceTotals& totals, const InvoiceSaveFacts& facts);
SalePayments InvoiceSalePayments(const Session& s, const SaleDocument& doc, const InvoiceTotals& totals,
                                 const InvoiceSaveFacts& facts, const std::optional<PaymentBreakdown>& payments);

// The shift a new invoice that names a drawer enters, read (and locked) inside the
// save's transaction: it is saved only while that drawer is open now
// (DrawerShiftOpenNow, whose refusal names the drawer). An invoice saved again (it has
// its number) or without a drawer reads nothing here and gives an empty shift: its
// movements keep their stored shift where they are written (SaveDrawerMovements).
QString InvoiceDrawerShiftNow(SessionContext ctx, const SaleDocument& doc);

// The location the document's quotation or pre-invoices were imported at; the
// current one when nothing was imported into it.
QString ImportedReferenceLocation(const Session& s, const SaleDocument& doc);

// The invoice's number: a typed number (above 0) is kept (the checks made sure it
// is the invoice loaded into the screen); a blank one takes the next number that no
// invoice holds (a number typed by hand earlier may stand in the counter's way).
qint64 TakeInvoiceNumber(SessionContext ctx, const QString& documentType, qint64 typedNumber);

// A sale agreement with days is kept as a note of the customer, referring to the
// invoice, of the note type and action of the billing parameters.
void WriteAgreementNote(SessionContext ctx, const SaleKey& key, const SaleDocument& doc);

// The credit application the invoice was made from is marked invoiced by it. It is
// checked again here, inside the transaction: since it was imported it may have
// been annulled, invoiced by another invoice or changed customer.
void MarkCreditApplicationInvoiced(SessionContext ctx, const SaleKey& key, const SaleDocument& doc);

// The e-NCF: the next number of the sequence, taken and stored by one statement,
// again while the number already stands on an invoice of a location that shares the
// RNC. Once per invoice: a re-save keeps the number it has (returns empty), the one
// on the screen or, when the screen shows none, the one stored on the invoice; so
// does a document type or location that issues none. Under a policy that takes older
// receipt types, such a type gets 8 digits behind it; the policy also says whether
// the company's sequence serves any location of a company that numbers by company.
QString AssignInvoiceFiscalNumber(SessionContext ctx, const SaleKey& key, const SaleDocument& doc,
                                  const InvoiceSaveFacts& facts, Notices& notices,
                                  const SavePolicy& policy = StandardInvoiceSavePolicy());

// At a location that issues e-CF, a document type that takes a fiscal number refuses
// an older receipt type (not beginning with "E"): the tax authority no longer takes
// it there. Refusal with the cursor on "editncf_codigo"; nothing else is looked at.
void RefuseOlderTypeAtEcfLocation(const SaleDocument& doc, const InvoiceSaveFacts& facts);

// The pending e-CF state row of the invoice (its e-NCF: `fiscalNumber` when one was
// just assigned, else the one it had), so that the e-CF monitor never misses a saved
// invoice.
void WriteInvoiceEcfState(SessionContext ctx, const SaleKey& key, const SaleContext& sale, const SaleDocument& doc,
                          const InvoiceTotals& totals, const InvoiceSaveFacts& facts, const QString& fiscalNumber);

// The audit row: "insertando" for an invoice written for the first time, else
// "modificacion".
void WriteInvoiceAuditRow(SessionContext ctx, const SaleKey& key, const SaleDocument& doc, bool inserted);

}  // namespace quorbit
