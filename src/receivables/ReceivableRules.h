#pragma once

#include "platform/Money.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace quorbit {

// The settings the receivables rules read: the late fee of the location's division,
// the receivable parameters and the discount rights of the user.
struct ReceivableRuleSettings {
    double lateFeePercent = 0;          // percent of the balance charged per period
    double lateFeeGraceDays = 0;        // days after the base date without a fee
    bool chargeLateFees = false;        // the late fee is computed at all
    bool baseOnLastPayment = false;     // the fee counts from a later last payment; the stored fee is added
    bool cumulativeLateFee = false;     // one more period per 30 days late
    bool proposeDiscount = false;       // the prompt-payment discount is proposed
    double discountPercent = 0;         // prompt-payment discount percent
    int discountGraceDays = 0;          // prompt-payment discount days
    int minimumInstalmentsForDiscount = 0;  // 0: any document may get a capital discount
    double userCapitalDiscountPercent = 0;  // of a balance, without authorisation
    double userLateFeeDiscountPercent = 0;  // of a generated fee, without authorisation
};

// The customer a receipt is taken for. A customer of a related group never pays a
// late fee; the flag travels with the receipt, so each receipt charges by its own
// customer's group.
struct ReceivableCustomer {
    QString clt_codigo;
    bool RelatedCustomerFlag = false;
};

// One open instalment of a customer's invoice (an invoice-side receivable row).
struct OpenInstalment {
    QString tdo_codigo;
    qint64 cxc_codigo = 0;
    int cxc_item = 0;
    QString pag_codigo;
    QString clt_codigo;
    QDate cxc_fecha;
    QDate cxc_fecha_vence;
    QDate cxc_fecha_ultimo_pago;
    Money cxc_monto_original;
    Money cxc_balance;
    Money cxc_mora_pendiente;
    QString mon_codigo;
    double mon_tasa = 0;
};

// A balance at or below this is settled: not listed, not blocking the next instalment.
Money SettledBalanceLimit();

// Where a late fee is shown: the pending list counts from a later last payment
// whenever the settings say so; the application grid only when the instalment also
// carries a stored late fee. The list adds the stored fee only when counting from the
// last payment; the grid always adds it.
enum class LateFeeView { PendingList, ApplicationGrid };

// Periods charged for a number of days past the base date plus the grace days: one
// below 30 days; from 30 days on one more per 30 days when the fee is cumulative,
// else one.
int LateFeePeriods(double daysLate, bool cumulative);

// How the fee of one instalment is written: to cents, as the receipt shows and stores
// it, or kept whole (to the ten-thousandth) where several fees are summed first and
// only the sum is shown.
enum class LateFeeRounding { ToCents, Unrounded };

// The fee of the late-fee rule on a balance (no stored fee added), to cents unless
// asked otherwise; zero when fees are off, the customer is related, or today is not
// past base date + grace.
Money LateFee(const ReceivableRuleSettings& settings, const ReceivableCustomer& customer, Money balance,
              const QDate& dueDate, const QDate& baseDate, const QDate& today,
              LateFeeRounding rounding = LateFeeRounding::ToCents);

// The base date of the rule: the due date, or the document's last payment date when
// that is later and the view counts from it.
QDate LateFeeBaseDate(const ReceivableRuleSettings& settings, LateFeeView view, const OpenInstalment& instalment,
                      const QDate& lastPaymentDate);

// The late fee shown for an instalment: the rule's fee on the given open balance plus
// the stored fee where the view adds it, to cents.
Money ShownLateFee(const ReceivableRuleSettings& settings, const ReceivableCustomer& customer, LateFeeView view,
                   const OpenInstalment& instalment, Money balance, const QDate& lastPaymentDate, const QDate& today);

// The late fee still pending after a receipt dated receiptDate: the document's last
// payment date moves to the receipt date when it is blank or earlier; then over the
// instalments whose stored balance is above the settled limit, the stored fee (when
// counting from the last payment) plus the rule's fee on the stored balance.
struct PendingLateFee {
    Money total;
    QDate lastPaymentDate;  // the date after the move
};
PendingLateFee GetMoraPendiente(const ReceivableRuleSettings& settings, const ReceivableCustomer& customer,
                                const QList<OpenInstalment>& instalments, const QDate& lastPaymentDate,
                                const QDate& receiptDate);

// The order of two instalment codes: two codes of digits compare as numbers ("11"
// before "100"), any other pair as text. Negative, zero or positive.
int CompareInstalmentCodes(const QString& a, const QString& b);

// An instalment may be applied only when every earlier one of its document is
// settled. documentRows are the rows of the same customer, document type and number;
// appliedElsewhere gives, per instalment code, what other lines of the receipt
// already apply to it (capital plus capital discount). "CIN" and "INP" may be paid
// out of order; "INI" never blocks. Refusal "Antes debe afectar el pagare anterior.".
void CheckInstalmentOrder(const QString& enteredCode, const QList<OpenInstalment>& documentRows,
                          const QHash<QString, Money>& appliedElsewhere);

// In the pending list a line may be taken only when the line above it (if any)
// belongs to another document; otherwise Refusal "STOP!!! Antes debe seleccionar el
// pago anterior.".
void CheckPendingLineOrder(const QList<OpenInstalment>& listed, int row);

// An instalment entered by hand must still owe something: a balance below the
// settled limit is refused with "Este pagaré no tiene balance pendiente.".
void CheckInstalmentHasBalance(Money balance);

// What a receipt line's money pays: the late fee first (the generated fee less its
// discount, or all the money when that is less), then the capital with the rest, never
// more than the balance less the capital discount.
struct LineApplication {
    Money lateFeeCollected;  // dcc_cargo
    Money capital;           // dcc_monto
};
LineApplication ApplyLateFeeBeforeCapital(Money amount, Money generatedFee, Money lateFeeDiscount, Money balance,
                                          Money capitalDiscount);

// Capital applied plus capital discount may not exceed the instalment's balance on a
// credit-side receipt (the late fee collected is no capital): Refusal "Este valor es
// mayor el balance pendiente.".
void CheckCapitalBound(Money capital, Money capitalDiscount, Money balance);

// Whether a discount needs an authorisation request: above the authorised amount when
// one exists, else above the user's percent of the base (balance or generated fee).
bool DiscountNeedsAuthorisation(Money discount, Money base, double userPercent, std::optional<Money> authorised);

// A capital discount on a document with fewer instalments than the minimum (rows
// other than "INI", "INP" and "CI" counted) is refused: "STOP!!! Este descuento no
// está permitido para la cantidad de cuotas de esta factura.".
void CheckDiscountInstalmentCount(const ReceivableRuleSettings& settings, const QList<QString>& documentCodes);

// The prompt-payment discount proposed when an instalment is entered in the grid:
// balance x percent when proposed, no authorised discount exists and the receipt date
// is not more than the discount days after the due date; else zero.
Money GridPromptPaymentDiscount(const ReceivableRuleSettings& settings, Money balance, const QDate& dueDate,
                                const QDate& receiptDate, bool hasAuthorisedDiscount);

// The same in the automatic distribution: proposed when the server date is at least
// the discount days before the due date, and kept only when the distributed capital
// plus the discount settles the balance.
Money DistributionPromptPaymentDiscount(const ReceivableRuleSettings& settings, Money balance, Money capital,
                                        const QDate& dueDate, const QDate& serverDate, bool hasAuthorisedDiscount);

}  // namespace quorbit
