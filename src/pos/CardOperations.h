#pragma once

#include "pos/CardTerminal.h"
#include "pos/CardVoucher.h"
#include "pos/CardVoucherStore.h"
#include "session/SessionContext.h"

#include <QString>

namespace quorbit {

// The payment row a card sale charges, and the sale it belongs to.
struct CardSaleRequest {
    QString paymentMethod;  // the row's fpa_codigo
    QString methodType;     // its fpa_tipo
    QString amountText;     // the row's amount as typed or shown
    Money saleTotal;
    Money saleItbis;
};

// A card sale for the payment row: refused when the terminal has no id or the method
// is not a card one ("T..."); unless reprinting, the program is run with the amount
// and the row's ITBIS share in cents. The result is read (reprinting reads the last
// one again); a refused sale is refused ("STOP!!! MONTO NO AUTORIZADO EN EL
// VERIFON."). The approved voucher.
// The customer is charged from the moment the terminal approves: unless reprinting,
// the approval is recorded at once without a sale (RecordUnsoldCardVouchers, its
// own transaction), so that it can be voided should the sale never be saved; the
// sale's save then claims it. An approval the program wrote before it failed or was
// stopped is recorded the same way, and the failure's message says so.
CardVoucher RunCardSale(const CardTerminalSetup& setup, SessionContext ctx, const CardSaleRequest& request,
                        bool reprint);

// The voucher the reprint panel names by approval, host and reference.
struct CardVoucherKey {
    QString approval;
    QString host;
    QString reference;
};

// The reprint panel's three fields, each required in turn ("Digite un No. de
// Aprobación.", ...), with the field as the refusal's focus.
void RequireCardVoucherFields(const CardVoucherKey& key);

// Refused when the terminal does not take returns.
void RequireCardReturnsAccepted(const Session& session);

// A card return of the voucher: refused when returns are off or a field is missing;
// unless reprinting, the voucher must be found "activo" and the program is run with
// its amount and ITBIS, and an approved return is recorded (RecordCardCancellation
// "Devuelto" with its return row). A refused return records nothing. Reprinting
// only reads the last result again. The return's voucher.
CardVoucher RunCardReturn(const CardTerminalSetup& setup, SessionContext ctx, const CardVoucherKey& key,
                          bool reprint);

// A card void of the voucher, as the return without the returns switch: a void the
// terminal did not confirm is refused ("STOP!!! VOUCHER NO ANULADO EN EL VERIFON.")
// and recorded nowhere; reprinting records nothing. The voided voucher's row.
Row RunCardVoid(const CardTerminalSetup& setup, SessionContext ctx, const CardVoucherKey& key, bool reprint);

// The batch close: the program is run, a close it does not confirm is refused
// ("STOP!!! Error al hacer cierre del verifón") and closes nothing; otherwise the
// terminal's open vouchers are closed under a new closing number, which is returned.
QString RunCardClose(const CardTerminalSetup& setup, SessionContext ctx);

}  // namespace quorbit
