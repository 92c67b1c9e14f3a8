#pragma once

#include "invoicing/InvoiceHeader.h"
#include "sales/SaleDocument.h"
#include "session/SessionContext.h"

#include <QString>

namespace quorbit {

// The boxes the interest-transparent invoice screen adds to the invoice header: the
// interest percent per instalment, the initial amount (down payment) and the number of
// instalments, as typed, with the initial and the instalments last accepted. While
// lines are priced the last accepted initial and instalments stay: every line of an
// invoice is priced with the same values. Also what that screen keeps of the customer
// beside the standard header's values.
struct InterestTransparentHeader {
    QString interest = QStringLiteral("0");     // editInteres
    QString initial = QStringLiteral("0");      // editMontoInicial
    QString instalments = QStringLiteral("0");  // editcuotas
    QString acceptedInitial;                    // the initial the lines are priced with
    QString acceptedInstalments;                // the instalments the lines are priced with
    bool financingEnabled = true;  // the three boxes take input (a document of promissory notes)
    bool interestEnabled = true;   // the interest box takes input (no company interest percent)
    bool customerWholesalePrice = false;  // clt_precio_pormayor: the wholesale minimum margin applies

    // The boxes by objectName.
    static inline const QString InterestBox = QStringLiteral("editInteres");
    static inline const QString InitialBox = QStringLiteral("editMontoInicial");
    static inline const QString InstalmentsBox = QStringLiteral("editcuotas");
};

// Lines are on the invoice: the first line has a price without interest above 0.
bool InterestTransparentLinesEntered(const SaleDocument& doc);

// After the standard document-type exit (a type was typed and the document is not
// only shown): a credit document refuses a cash-only customer already entered ("STOP!!!
// No puede usar este cliente en una factura a crédito!!!", cursor on the customer); a
// document of promissory notes opens the three boxes (the interest only without a
// company interest percent, which it otherwise takes), any other empties and closes
// them; a cash document empties the interest; a credit document with a term takes the
// company percent when the term applies interest ("s") and "0" when it does not, and
// opens the interest box only without a company percent.
void InterestTransparentDocumentTypeRules(SessionContext ctx, const SaleDocument& doc,
                                          InterestTransparentHeader& header);

// After the standard payment-term exit: a term that applies no interest ("n") makes
// the interest "0.00".
void InterestTransparentTermRules(SessionContext ctx, const SaleDocument& doc, InterestTransparentHeader& header);

// Before the standard customer exit: an advance applied for another customer is
// refused naming both codes, and a cash-only customer on a credit document is refused.
void InterestTransparentCustomerChecks(SessionContext ctx, const SaleDocument& doc);
// After it: the customer's wholesale flag, and whether advances can be applied, the
// stored and the typed codes compared trimmed and lower-cased.
void InterestTransparentCustomerRules(SessionContext ctx, SaleDocument& doc, InterestTransparentHeader& header);

// Leaving the interest box: instalments not above 0 become "1".
void InterestExit(InterestTransparentHeader& header);
// Leaving the initial box: refused while lines are entered and the amount differs
// from the one accepted (the accepted amount comes back, cursor in the box);
// a new initial typed with lines on the invoice is refused above the sale as the save
// refuses it (CheckInitialWithinSale; the accepted amount comes back); otherwise
// accepted and shown "#,0.00".
void InitialAmountExit(const SaleDocument& doc, InterestTransparentHeader& header);
// Leaving the instalments box: the same lock; otherwise accepted as typed.
void InstalmentsExit(const SaleDocument& doc, InterestTransparentHeader& header);

// The questions of "Desglose" after the standard checks, each Yes/No with No by
// default: no interest, no initial, no instalments (Yes makes them "1"), advances
// applied other than the initial. False when one was answered No; `focus` then names
// the box the cursor goes to (empty for the advances).
bool ConfirmInterestTransparentFinancing(SessionContext ctx, const SaleDocument& doc,
                                         InterestTransparentHeader& header, QString& focus);

// A new invoice: the boxes as the screen creates them ("0", nothing accepted).
void ClearInterestTransparentHeader(InterestTransparentHeader& header);

}  // namespace quorbit
