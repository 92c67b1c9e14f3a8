#pragma once

#include "pos/PosSale.h"
#include "sales/SaleRows.h"
#include "session/SessionContext.h"

#include <QList>
#include <QString>
#include <functional>

namespace quorbit {

// The points of a counter sale's save at which its transaction can be interrupted
// (tests throw from a hook there to check that nothing of the sale survives).
enum class PosSaveStage { Number, Header, Lines, Financing, Advances, Payments, EcfState, DrawerCheck, Accounting };

// Calls the hook, when there is one, as the save reaches a stage.
inline void ReachPosSaveStage(const std::function<void(PosSaveStage)>& hook, PosSaveStage stage)
{
    if (hook)
        hook(stage);
}

// What the sale's rows take beside the sale on screen and the window's state; the
// save reads it before its transaction begins.
struct PosSaleRowsTerms {
    SaleKey key;
    SaleContext sale;                // user, date, currency, rate, drawer, shift, customer name
    bool loaded = false;             // the number was typed: the sale on screen is the stored one
    bool held = false;               // PosSaleState 'H': header, walk-in customer and lines only
    bool credit = false;             // tdo_afecta_cxc: no walk-in customer row
    bool presentsBreakdown = false;  // tdo_presentar_desglose: the payment panel's rows are written
    bool countsInDrawer = false;     // tdo_ind_cuadre_caja: every payment is a drawer movement
    QString defaultPaymentMethod;    // par_fpa_codigo
    QString initialReceiptType;      // par_tdo_iniciales: the down payment's receipt type
    QString inventoryType;           // tpi_codigo of the lines
    double companyTaxRate = 0;       // cia_itbis, percent
    double commissionPercent = 0;    // the header's seller commission
    QString cardTaxBase;             // "subtotal": a card charge's ITBIS is on the payment without tax
};

// The lines of the item grid as the sales row writers take them: the sale's
// warehouse on every line; with receipt-type digits "44" no line bears ITBIS.
QList<SaleLine> PosInvoiceLines(const PosSale& sale, const QString& warehouse);

// The header's seller commission: the mean of the lines' commissions above 0, to
// two decimals (0 without any).
double PosHeaderCommission(const PosSale& sale);

// What the advances the save writes (PosAdvancesForSave) apply: the sum of their
// amounts above 0.
Money PosAdvanceTotal(const PosSale& sale);

// What the cashier collects for the sale: its net total less the advances the save
// writes (PosAdvanceTotal); 0 when they pay it whole. The payment panel asks for it.
Money PosAmountDue(const PosSale& sale);

// Writes the sale's rows in order inside the caller's transaction: header, walk-in
// customer (a cash sale), lines, then, unless the sale is held, the financing
// breakdown (when "Desglose" is enabled) with its down-payment receipt and drawer
// movement, the advances applied (those of an earlier save are removed, also when
// none remain) and the payment rows with their drawer movements. The payment rows
// keep the sale's whole net total: the panel's rows are what the cashier collected
// (PosAmountDue), and the advances are added back on the first row, or on a row of
// the default method of their own ahead of the others, so that the drawer, which
// takes them off once from the first rows on, books what was collected; a sale the
// advances pay whole stores that row alone. Rows of an earlier
// save of the sale that this one does not write are removed. A stored sale that is
// posted ('A') or voided ('R'), or that was not loaded, is refused and left as it was.
// The down payment's receipt number comes from its document sequence
// (AdvanceDocumentSequence), so a rollback gives it back. True when the header was
// inserted. `hook` is called at each stage.
bool WritePosSaleRows(SessionContext ctx, const PosSale& sale, const PosFormState& form, const PosSaleRowsTerms& terms,
                      const std::function<void(PosSaveStage)>& hook = {});

// Rebuilds the drawer movements of a sale whose movements add up to 0 or less (or
// that has none) from its payment rows that are neither voided ('N') nor rejected
// ('R'), the advances taken off once across them (a payment they cover whole moves
// none); a sale whose movements add up to
// more is left alone, and so is a document type that does not count in the drawer.
void ValidaCuadreCaja(SessionContext ctx, const SaleKey& key, const SaleContext& sale, bool countsInDrawer,
                      const Money& advanceTotal);

}  // namespace quorbit
