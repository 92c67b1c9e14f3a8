#pragma once

#include "output/FiscalReceipts.h"
#include "pos/PosSale.h"
#include "sales/InvoicePrintFlow.h"
#include "session/SessionContext.h"

#include <QString>

#include <functional>

namespace quorbit {

// "Imprimir(F4)" of the point of sale: saves a sale still unsaved (through the
// window's save, which may stop at the payment panel: its "Aceptar" runs this flow
// again), then prints the saved sale through the invoice print plan and flow with the
// point of sale's print policy (InvoicePrintPolicy::PointOfSale): posting at print
// time in a transaction of its own, the reprint control, the e-CF at the first print
// (an issue that signed nothing prints nothing, marks nothing and leaves the sale on
// screen, so that its next print issues it again),
// the Epson receipt at a "FISCAL" location or the layout the document type chooses
// (the roll receipt after a drawer kick), and finally says whether the window is
// cleared for the next sale.

// What the window holds besides the sale and its shared state.
struct PosPrintInput {
    bool saveEnabled = false;          // "Grabar" is enabled: the sale on screen is not saved yet
    bool reprintPanelShowing = false;  // PanelReImpresion asked for the print: no reprint request
    int copies = 0;                    // Editcopias, read as a count (TypedCount)
    QString groupByLine;               // par_agrupar_ft_linea
    bool preview = false;              // the receipt goes to the screen (chosen when no printer was there)
};

// The windows and devices the flow calls.
struct PosPrintHooks {
    // Proposes the customer's advances before the save (only when advances are taken at sale).
    std::function<void()> proposeAdvances;
    // Before the save: "Desglose" is offered (true) only for a credit type with
    // promissory notes, and withdrawn (false) for any other type.
    std::function<void(bool)> offerFinancing;
    // The financing dialog of a credit type with promissory notes; true when accepted.
    std::function<bool()> financingDialog;
    // The window's save of the sale on screen; it leaves the payment panel pending when
    // it stopped to show the panel, and throws when it refuses.
    std::function<void()> save;
    // The Epson fiscal receipt of the saved sale, with the copies the flow settled on
    // (what Editcopias shows: "1" for an empty box or "0").
    std::function<FiscalReceiptOutcome(const QString& copies)> printReceipt;
    // The reprint frame, the e-CF issue, the rejection panel, the layouts and the
    // drawer kick; printFiscal is the flow's own. Its printerAvailable is asked before
    // the sale is saved (not by the invoice flow): without a printer nothing is saved,
    // posted or printed unless the cashier takes the receipt on screen.
    InvoicePrintHooks print;
};

enum class PosPrintEnd {
    Refused,          // a message was shown; nothing printed
    AwaitingPayment,  // the save stopped at the payment panel
    NotSaved,         // the financing dialog was cancelled
    Printed,          // the invoice flow ran; `print` says how it ended
};

struct PosPrintResult {
    PosPrintEnd end = PosPrintEnd::Refused;
    InvoicePrintResult print;
    // The sale was printed (or had nothing to print on the fiscal printer): the window
    // clears the screen for the next sale. A sale whose output failed stays on screen.
    bool clearScreen = false;
    QString copiesShown;  // what Editcopias shows afterwards; empty: the box as it was
    // No printer was there and the cashier took the receipt on screen: the flow that
    // the payment panel's "Aceptar" runs again previews it too.
    bool preview = false;
};

// What the point of sale says when no printer can take the receipt: the sale still
// to be saved (nothing saved or posted) or the saved sale `type`-`number`.
QString PosNoPrinterQuestion(bool saving, const QString& type, const QString& number);

// Runs the print of the sale on screen. The sale and the window's state are those the
// save hook works on: after the save the sale carries its number. A transaction left
// open by other work is refused before anything is saved or printed, and is never
// committed or rolled back here.
PosPrintResult PrintPosSale(SessionContext ctx, PosSale& sale, PosFormState& form, const PosPrintInput& input,
                            const PosPrintHooks& hooks);

}  // namespace quorbit
