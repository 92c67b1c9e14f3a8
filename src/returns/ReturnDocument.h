#pragma once

#include "returns/ReturnLine.h"

#include <QDate>
#include <QList>
#include <QString>

namespace quorbit {

// What differs between a sales return and a credit note against an invoice: the class
// of their document type, and the words their refusals use. The rules routines take
// this policy instead of asking which window called them.
struct ReturnDocumentKind {
    QString documentClass;       // tdo_tipo of the document type: "DV" or "NC"
    QString wrongClassText;      // the refusal of a type of another class
    QString zeroQuantityText;    // a line with no quantity
    QString conceptRequiredText; // the concept is required
    QString notFoundText;        // a number typed that is not saved
    QString savedStateText;      // prefix of the refusal of a document no longer pending
    QString printedText;         // the refusal of a document already printed or sent to the DGII
    QString initialAboveNetText; // the net below the initial payment and advance its refund would give back
    // An amount-only document above what the invoice still owes; %1 its net, %2 what
    // is left, %3 the other returns and credit notes.
    QString beyondInvoiceText;
    Money balanceTolerance;      // how far the net may go beyond what its refund and the instalments hold
    bool drawerAlwaysRequired = false;  // a drawer is required whatever the type counts in the drawer
    bool checksInitialPayment = false;  // the net may not fall below the initial payment and advance left to give back
    bool writesDrawerAndRefund = false; // the save writes the drawer movement and the refund receivable
    QString postedStateText;     // a shown document already posted ('A')
    QString rejectedStateText;   // a shown document rejected ('R')
    bool needsDeliveryNote = false; // the invoice must have its delivery note where they are used
    bool typeMustAffectReceivables = false; // the document type must have tdo_afecta_cxc 'S'
    bool paymentMustAffectReceivables = false; // the payment method must have fpa_afecta_cxc 'S'
    bool checksReturnedQuantities = false; // each line within what the invoice still has to return
    bool recomputeUntaxesType44 = false; // the save's recomputation leaves no tax on an invoice of NCF type 44
    bool linesCarryCost = false;         // the lines keep the unit cost of the goods given back
    bool linesFromInvoice = false;       // the lines are picked from the invoice's; else the one line
                                         // of the billing parameters' credit-note article
};

// The sales return ("Devoluciones de Ventas", class DV).
const ReturnDocumentKind& SalesReturnKind();

// The window's state beside its fields: what the type, invoice, customer and drawer
// exits found, and the settings read when the window was created.
struct ReturnState {
    bool bAfectaCXC = false;          // the return type has tdo_afecta_cxc 'S'
    bool lbTdoNcf = false;            // the return type has tdo_ind_ncf 'S'
    Money InvoiceBalance;             // open balance of the reference invoice
    Money InvoiceNetTotal;            // fac_neto of the reference invoice
    QString DrawerShift;              // caj_turno of the chosen drawer (or the stored one)
    QString TypeCountsInDrawer = QStringLiteral("N");  // tdo_ind_cuadre_caja 'S'/'N'
    QString CustomerPaysTax;          // clt_paga_itbis of the customer
    QString LocationIssuesEcf;        // par_loc_ecf, upper-cased
    QString DrawerPaymentMethod;      // parametros_fac.par_fpa_codigo
    QString UsesDeliveryNotes;        // parametros_fac.par_utiliza_conduces
    bool LocationIssuesNcf = true;    // the location issues fiscal receipts
    QString InvoiceCurrency;          // mon_codigo of the reference invoice (or the stored return)
    double InvoiceRate = 1;           // its mon_tasa
    SoldArticles InvoiceSales;        // what the invoice's articles took and its other returns gave back
};

// A sales return as the window holds it: its header fields, lines and totals.
struct ReturnDocument {
    QString tdo_codigo;               // the return's document type
    qint64 dev_codigo = 0;            // its number; 0 while new
    QDate dev_fecha;                  // return date
    QString tdo_codigo_referencia;    // the invoice's document type
    qint64 fac_codigo_referencia = 0; // the invoice's number
    QString fac_ncf;                  // the invoice's NCF
    QString ncf_codigo;               // editncf_codigo: the NCF type (three characters) or the full e-NCF
    QString clt_codigo;
    QString ven_codigo;
    QString cpa_codigo;
    QString alm_codigo;
    QString dev_concepto;
    QString fpa_codigo;
    QString caj_codigo;
    // The invoice's currency and rate: the lines, totals and costs are in that
    // currency, as the invoice's are. Blank: the company's currency.
    QString mon_codigo;
    double mon_tasa = 1;
    QList<ReturnLine> lines;          // the grid's lines with an article, in grid order
    ReturnTotals totals;
};

}  // namespace quorbit
