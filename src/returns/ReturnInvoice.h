#pragma once

#include "returns/ReturnDocument.h"
#include "posting/ReturnSplit.h"
#include "returns/ReturnLines.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace quorbit {

// The invoice a return is made against, and a saved return, as the returns window
// reads them. Every value is bound; the refusals carry the control to focus.

// The reference invoice (facturas with its lines) of the current company and location.
struct ReferenceInvoice {
    QString type;                 // tdo_codigo
    qint64 number = 0;            // fac_codigo
    QString state;                // fac_estado
    QDate date;                   // fac_fecha
    QString ncf;                  // fac_ncf
    QString customer;             // clt_codigo
    QString seller;               // ven_codigo
    QString paymentTerm;          // cpa_codigo
    QString warehouse;            // the first line's warehouse
    QString conceptText;          // fac_concepto
    ReturnTotals totals;          // fac_bruto .. fac_neto, fac_costo (item count 0)
    QString currency;             // mon_codigo: the currency of its prices, totals and costs
    double rate = 1;              // mon_tasa: its exchange rate
    bool typeAffectsReceivables = false;  // the invoice type's tdo_afecta_cxc 'S'
    QList<InvoiceLineForReturn> lines;    // in item order
};

// The invoice with its lines, whatever its state; nothing when there is none.
std::optional<ReferenceInvoice> FindReferenceInvoice(SessionContext ctx, const QString& type, qint64 number);

// The invoice a new return is made against: refused when missing ("Factura no
// encontrada."), rejected, annulled or in any state but posted ('A').
ReferenceInvoice LoadReferenceInvoice(SessionContext ctx, const QString& type, qint64 number);

// Where the installation uses delivery notes, a return needs the invoice's delivery
// note (conduces): refused otherwise (focus editfac_codigo_referencia).
void CheckDeliveryNote(SessionContext ctx, const QString& usesDeliveryNotes, const QString& invoiceType,
                       qint64 invoiceNumber);

// What a return gives back, split once (SplitReturnNet, in the invoice's currency):
// its refund receipt gives back the invoice's down payment and advances that its
// other returns have not given back (ReadRefundable; none for a kind that writes no
// refund), the rest credits the invoice's instalments from the last one back, each no
// more than it holds now (its stored balance at the current company and location with
// what the other pending documents do to it, the return itself left out), when the
// invoice's type books receivables or promissory notes.
ReturnSplit SplitOfReturn(SessionContext ctx, const ReturnDocumentKind& kind, const ReturnDocument& doc);

// The invoice's open balance as the window shows it: the balances of its receivable
// rows of the customer, but for the down payment's ("INI"; rows without an instalment
// code count), plus what the refund receipt of a new return could still give back of
// its down payment and advances (ReadRefundable).
Money ReadInvoiceBalance(SessionContext ctx, const QString& invoiceType, qint64 invoiceNumber,
                         const QString& customer);

// The same as a sales return's save reads it inside its transaction, under the
// customer's lock: what SplitOfReturn lets the return `returnType` `returnNumber` (0:
// not yet numbered) take in all, its instalments net of the other pending documents.
Money ReadInvoiceBalanceNow(SessionContext ctx, const QString& invoiceType, qint64 invoiceNumber,
                            const QString& customer, const QString& returnType, qint64 returnNumber);

// A saved return as the window shows it: its header as a ReturnDocument, its stored
// lines, its state, and the drawer shift its drawer movement recorded (empty when it
// has none), which a re-save keeps.
struct SavedReturn {
    ReturnDocument document;      // lines left empty: see storedLines
    QList<StoredReturnLine> storedLines;
    QString state;                // dev_estado
    QString storedDrawerShift;    // cuadre_caja_detalle.ccd_turno of the return
};

// Refused with the kind's "not found" text (focus editdev_codigo) when there is none.
SavedReturn ReadSavedReturn(SessionContext ctx, const ReturnDocumentKind& kind, const QString& type, qint64 number);

// What a shown return's state says, if anything: posted and rejected returns cannot
// be saved again.
std::optional<QString> SavedReturnStateText(const ReturnDocumentKind& kind, const QString& state);

}  // namespace quorbit
