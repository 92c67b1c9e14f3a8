#pragma once

#include "pos/PosSale.h"
#include "pos/PosSaleRows.h"
#include "session/SessionContext.h"

#include <QList>
#include <QString>
#include <functional>

namespace quorbit {

// What a save of the counter sale did, for the window to show and act on.
struct PosSaveResult {
    // First pass of a document type that presents the payment breakdown: nothing was
    // written; the payment panel opens asking for `amountDue` (the net total less the
    // advances applied, PosAmountDue) with these rows (the sale's saved payments, or
    // the default method, less the advances from the first rows on) and "Aceptar"
    // runs the save again. A sale the advances pay whole opens no panel.
    bool paymentPanelShown = false;
    Money amountDue;
    QList<PaymentItem> panelRows;

    bool saved = false;
    bool inserted = false;        // the header was written for the first time
    qint64 number = 0;            // fac_codigo
    QString fiscalNumber;         // the NCF or e-NCF taken by this save; empty when none
    // Ten or fewer numbers remain in the fiscal sequence: the window shows
    // NearEndOfSequenceText() once the save is over.
    bool nearEndWarning = false;
    bool posted = false;          // the sale was posted after the commit ("Grabar" is disabled)
    // Posting failed after the sale was committed: the sale stays saved and pending,
    // and the window shows this text (then postingError as a failure).
    QString postingFailure;
    QString postingError;
    // A save by F6: the cash drawer is opened on the ticket port and the window cleared.
    bool kickDrawerAndClear = false;
};

// The message shown when a sale number typed is no whole number the sale can have.
QString InvalidPosSaleNumberText();

// The checks that come before anything is written, in order: the tax-credit RNC, the
// user's document type and drawer, the location of a typed number, document type,
// warehouse, customer name, seller, customer, the buyer of a consumer sale of 250,000
// or more (CheckLargeConsumerSaleBuyer), drawer, currency, rate, the financing
// breakdown, the credit limit and the stock. Each throws Refusal with its focus.
void CheckPosSale(SessionContext ctx, const PosSale& sale, const PosFormState& form);

// Saves the counter sale on screen ("Grabar", F6, the hold, "Aceptar" of the payment
// panel, the print flow). After the checks, a document type that presents the
// payment breakdown stops at its first pass to show the payment panel. Otherwise one
// transaction holds the number, the header, walk-in customer, lines, financing
// breakdown, advances, payment rows and drawer movements, the fiscal receipt number,
// the pending e-CF state row, the drawer check and the accounting lines: all of them
// or none. Nothing is shown inside it; refusals are thrown as Refusal after the
// rollback, and a rolled-back save leaves the sale and the window's state as they
// were (no number, no fiscal number), so a retry takes fresh ones.
//
// After the commit, a sale whose document type is not authorised at print (or an F6
// save) is posted in a transaction of its own; a failure there leaves the sale saved
// and pending (PosSaveResult::postingFailure).
//
// On success the sale carries its number and fiscal sequence, and the window's
// state its sale location and payment-panel flag.
PosSaveResult SavePosSale(SessionContext ctx, PosSale& sale, PosFormState& form,
                          const std::function<void(PosSaveStage)>& hook = {});

}  // namespace quorbit
