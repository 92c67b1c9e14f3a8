#pragma once

#include "pos/PosSale.h"
#include "sales/PaymentMethods.h"
#include "session/SessionContext.h"

#include <optional>

namespace quorbit {

// The payment panel of the point of sale: how what the cashier collects (the sale's
// net total less the advances applied, PosAmountDue) is split over payment methods
// and currencies (the grid sgDesglose), the amount received and the change. The
// routines work on sale.payment, whose rows are the grid's rows as they
// stand; a refusal's focus names the column the cursor goes back to (the field name
// PaymentColumnFocus gives, PosPaymentColumnOfFocus turns it into the grid's column)
// or the received-amount box "editValorPagado". Nothing here writes to the database.

// The grid's columns; the last is hidden.
enum PosPaymentColumn {
    PosPayMethod = 0,         // fpa_codigo
    PosPayDescription = 1,    // the method's description, not typable
    PosPayAmount = 2,         // fpa_monto
    PosPayCurrency = 3,       // mon_codigo
    PosPayRate = 4,           // mon_tasa
    PosPayApproval = 5,       // the card approval number
    PosPayChargePercent = 6,  // the method's surcharge percent
};
constexpr int kPosPaymentColumns = 7;

// The refusal focus of a column, and the column of a refusal's focus.
QString PosPaymentFocus(PosPaymentColumn column);
std::optional<PosPaymentColumn> PosPaymentColumnOfFocus(const QString& focus);

// What a row counts towards the sale's net total: nothing for an amount of 0 or
// less; otherwise its amount times its own rate, or divided by its own rate when its
// currency and the company's form an inverse pair on the sale's date. A row without
// a currency is in the company's currency.
Money PosPaymentRowValue(SessionContext ctx, const PaymentItem& row, QDate saleDate);

// Pendiente: the invoice amount less what every row counts.
void RecomputePending(SessionContext ctx, PosSale& sale);

// Leaving a cell of row `row` (the cell being left when another one is selected):
// - the method (not blank): upper case, its description and surcharge percent; a
//   method with a surcharge on a discounted sale not marked as a card sale is
//   refused ("<<<FORMA DE PAGO NO VALIDA PARA ESTA FACTURA>>>") and emptied; a method
//   not usable at the location's print type is refused and the method and rate
//   emptied; an empty currency becomes the company's at rate 1;
// - the currency (not blank): upper case; "Moneda no encontrada." for an unknown one,
//   else the rate from it to the company's currency on the sale's date (the company's
//   own currency is 1);
// then the pending amount is recomputed (also after a refusal).
void LeavePosPaymentCell(SessionContext ctx, PosSale& sale, int row, PosPaymentColumn column);

// Enter on the rate column or beyond: the row needs a method, an amount above 0 and
// a currency. Returns the row to go to (a new empty row is added after the last).
int EnterOnPosPaymentRow(PosSale& sale, int row);

// Ctrl+Del: the row goes and the pending amount is recomputed.
void DeletePosPaymentRow(SessionContext ctx, PosSale& sale, int row);

// Leaving the grid: the codes are trimmed and upper-cased; a row whose method does
// not exist is refused in the method column; a row with an amount but no method, or
// a sum that differs from the invoice amount by more than 0.20, is refused with "El
// monto Desglosado debe ser igual al Monto de la Factura." in the amount column.
void CheckPosPaymentBreakdown(SessionContext ctx, PosSale& sale);

// Leaving the amount received: an amount with more than two decimals is refused
// ("El monto recibido no puede tener más de dos decimales."), and so is one below
// the invoice amount ("El monto recibido no puede ser menor que el monto de la
// factura."); otherwise the change is received less the invoice amount (0 when
// nothing was received).
void LeaveAmountReceived(PosSale& sale);

// Where "Aceptar" hands the sale on.
enum class PaymentPanelNext { Save, PrintFlow };

// "Aceptar": a received amount with more than two decimals is refused as on leaving
// it; without card control (the card box's tag 0) a row paid by a card method marks
// the sale as a card sale; the panel is no longer pending.
PaymentPanelNext AcceptPaymentPanel(SessionContext ctx, PosSale& sale, PosFormState& state);

// "Cancelar": the panel is pending again and its rows are emptied; nothing is saved.
void CancelPaymentPanel(PosSale& sale, PosFormState& state);

// "Desglose": the sale needs a date ("Debe especificar una fecha.!") and a net total
// above 0 ("No existe ningun monto a ser desglosado.!") before the financing dialog
// opens.
void CheckFinancingMayOpen(const PosSale& sale);

// A card payment approved by the terminal: the row keeps the approval and the last
// four digits of the card; an approval already carried by another payment of the
// same card digits is refused ("STOP!!! Esta aprobacion ya existe ...", in the
// approval column) and the row is left as it was.
void SetCardApproval(SessionContext ctx, PosSale& sale, int row, const QString& cardNumber,
                     const QString& approval);

}  // namespace quorbit
