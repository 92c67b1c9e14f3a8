#pragma once

#include "platform/Money.h"
#include "platform/Row.h"
#include "session/SessionContext.h"

#include <QDate>
#include <optional>
#include <QList>
#include <QString>

// The stages of an invoice's posting that settle money: the cash-invoice receipt,
// down payments and advances, the bank transactions of the payments and the
// invoice's accounting lines. The posting frame (InvoicePosting) computes the shared
// values once, in its order, and calls these inside the caller's transaction.
//
// None of them shows anything or ends the transaction: a refusal is thrown as a
// Refusal (the caller rolls back, then shows its text).

namespace quorbit {

// What every stage of one posting shares.
struct PostingContext {
    QString company;             // current company and location of the posting
    QString location;
    QString tdo_codigo;          // the invoice's key
    qint64 fac_codigo = 0;
    Row invoice;                 // the invoice's row (facturas, its term and document type)
    QList<Row> lines;            // its lines with their articles, in dfa_item order
    bool creditFiscal = false;
    bool moveStock = false;
    int termDays = 0;            // cpa_dias
    QString postingCustomer;     // clt_referencia when set, else the invoice's customer
    QDate invoiceDate;
    QString collector;           // parametros_cxc.par_cob_codigo
    QString creditNoteType;      // tdo_nc
    QString debitNoteType;       // tdo_nd
    bool cashReceiptOn = false;  // PAR_DESGLOZAR_UNM upper-cased 'S'
    QString cashReceiptType;     // Par_tdo_iniciales upper-cased
    bool billingStockControl = false;  // par_controlar_existencia_pos 'S'
    QString externalCompany;     // where the receivables are booked
    QString externalLocation;
    std::optional<Row> financing;  // facturas_desglose row of the invoice, when there is one
};

// The advances applied to a document (anticipo_aplicado), voided ('R') ones left
// out; 0 when there is none. An advance of another location counts when it names
// the invoice's customer (facturas) and that location has no invoice of the same
// type and number for that customer. The posting steps below find and consume the
// applied advances the same way, each at its own location.
Money AdvancesAppliedToDocument(SessionContext ctx, const QString& company, const QString& location,
                                const QString& documentType, qint64 number);

// Stage 13: the receipt of a cash invoice, when the billing parameters ask for it
// (pc.cashReceiptOn) and the document type books no receivable (tdo_afecta_cxc 'N').
// The receipt takes, and applies to the invoice, the net less the advances applied.
void PostCashInvoiceReceipt(SessionContext ctx, PostingContext& pc);

// Stage 14, with the receivables: the down payment's receipt is linked to the
// invoice's INI installment, and the advances applied become a credit note on the
// invoice and a debit note on the advance documents.
void PostDownPaymentAndAdvances(SessionContext ctx, PostingContext& pc);

// Stage 14, without receivables: each pending advance of the invoice gets a debit
// note of its own and is marked applied.
void SettlePendingAdvances(SessionContext ctx, PostingContext& pc);

// Stage 15: a bank transaction (PostBankTransaction) for each deposit or transfer
// payment of the invoice that names a bank account.
void PostBankTransactions(SessionContext ctx, PostingContext& pc);

}  // namespace quorbit
