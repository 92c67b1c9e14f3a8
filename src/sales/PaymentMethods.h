#pragma once

#include "sales/SaleDocument.h"
#include "sales/PaymentTerms.h"
#include "platform/Errors.h"
#include "platform/Money.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace quorbit {

struct LookupResult;

// The rules of the payment-method dialog: how the invoice amount is split over
// payment methods, what each row must hold, the amount received and the change.
// The routines work on PaymentItem values (a row of the dialog's grid); a rule that
// refuses throws a Refusal whose focus is the field of the column the cursor goes to
// (PaymentColumnFocus), after leaving the item as the grid must show it (a refused
// method is emptied). None of them writes to the database.

// The grid's columns; the last three are hidden.
enum PaymentColumn {
    PayMethod = 0,
    PayDescription = 1,
    PayAmount = 2,
    PayCard = 3,
    PayApproval = 4,
    PayCurrency = 5,
    PayRate = 6,
    PayBank = 7,
    PayAccount = 8,
    PayChargePercent = 9,
    PayItbisPercent = 10,
    PayBankMarker = 11,
};
constexpr int kPaymentColumns = 12;

// The field a column stands for, as a refusal names it (the column of
// facturas_formas_pago, or of formas_pago for the description and the bank marker),
// and back; a focus that names no column of the grid gives none.
QString PaymentColumnFocus(PaymentColumn column);
std::optional<PaymentColumn> PaymentColumnOfFocus(const QString& focus);

// A deposit or transfer (formas_pago.fpa_deposito_transferencia "D" or "T"): its rows
// need a bank and an account.
bool PaymentMethodNeedsBank(const LookupResult& method);

// The card number a payment keeps, shows and prints: its last four digits at most.
QString CardNumberKept(const QString& cardNumber);

// "###,###,##0.00": amounts, the amount received, the change and a typed rate.
QString PaymentAmountText(Money amount);
QString PaymentRateText(double rate);
// "#,0.00": the charge and ITBIS percentages.
QString PaymentPercentText(double percent);
// A typed amount or rate, read the one strict way: a blank is 0, a text that is no
// number is refused, its focus `focus` (read inside an action).
Money PaymentCellAmount(const QString& text, const QString& focus = {});

// What the dialog opens with. The saved payments of the sale (terms.sale, at the
// current company and location, neither 'N' nor 'R'), in item order; without any,
// one row of the billing parameters' default method for the whole net total
// (divided by the sale's rate when the sale is in another currency than the
// company's) in the sale's currency and rate. The amount received is the net total,
// the change 0. An unknown saved method throws UserError "Forma de Pago no
// encontrada. Por favor verifique.".
PaymentBreakdown OpeningBreakdown(SessionContext ctx, const PaymentTerms& terms, const Money& netTotal);

// Leaving the method code (not blank): upper case, description, the deposit or
// transfer marker, the charge percentages, and the company currency at rate 1 when
// the row has none. An "adm" location accepts only methods whose fpa_ind_adm is not
// 'N', every other location only those whose fpa_ind_fiscal is not 'N'. An unknown
// method is refused like them. Without checksPrintType any known method passes
// whatever the location's print type.
void LeavePaymentMethod(SessionContext ctx, PaymentItem& item, bool checksPrintType = true);

// Leaving the currency (not blank): the rate from that currency to the company's on
// the invoice date; the company's own currency is 1. An unknown currency is told by
// the lookup, then refused ("Moneda no encontrada.").
void LeavePaymentCurrency(SessionContext ctx, PaymentItem& item, QDate invoiceDate);

// The first payment that is not voided and already carries the approval number (and
// the card number when one is given), at any location of the company: the
// invoice's payments first, then the receipts' payments. Nothing for an empty
// approval number. The invoice `exclude` (at the current location) does not count.
struct CardApprovalUse {
    QString tdo_codigo;
    qint64 number = 0;
};
std::optional<CardApprovalUse> FindCardApprovalUse(SessionContext ctx, const QString& card, const QString& approval,
                                                   const InvoiceKey& exclude = {});
bool CardApprovalAlreadyUsed(SessionContext ctx, const QString& card, const QString& approval);

// Leaving the approval number: refused when another transaction already carries it.
void CheckPaymentApproval(SessionContext ctx, const PaymentItem& item, const InvoiceKey& onScreen);

// Leaving the bank or the account (not blank): its description; an unknown one is
// emptied and refused.
QString LeavePaymentBank(SessionContext ctx, PaymentItem& item);
QString LeavePaymentAccount(SessionContext ctx, PaymentItem& item);

// Enter on the last visible column: a method, an amount above 0, a currency, and for a
// deposit or transfer a bank and an account.
void CheckPaymentRowComplete(const PaymentItem& item);

// Which rows a breakdown's total counts: every row with an amount above 0, or only
// those that also name a payment method (a row without one is never stored).
enum class BreakdownRows { WithAmount, WithMethodAndAmount };

// The rows counted summed in the sale's terms: an amount whose currency pair with the
// sale's is an inverse pair (on the sale's date) is divided by the sale's rate, any
// other is multiplied by the row's rate (a row in the sale's own currency needs no
// lookup; a row without a currency is in the company's at 1).
Money BreakdownTotal(SessionContext ctx, const QList<PaymentItem>& items, const PaymentTerms& terms,
                     BreakdownRows rows = BreakdownRows::WithAmount);

// Leaving the grid: the total may differ from the invoice amount by 0.20 at most.
void CheckBreakdownTotal(const Money& total, const Money& invoiceAmount);

// The received amount: above 0 and not below the invoice amount; a refusal's focus
// is the dialog's received-amount box ("editValorPagado").
void CheckAmountReceived(const Money& received, const Money& invoiceAmount);

// An amount received is counted in whole cents: one typed with more decimals is
// refused (focus on the received-amount box), so that the sale never keeps a
// received amount or change other than the ones shown.
void CheckReceivedInCents(const Money& received);

// The message of the last row that has an amount without a method or that lacks its
// bank or account; empty when every row is right.
QString BreakdownRowsFault(const QList<PaymentItem>& items);

// Received minus the invoice amount; 0 when nothing was received.
Money ChangeDue(const Money& received, const Money& invoiceAmount);

// "Aceptar": the received-amount checks, then the rows ("STOP!!! Revise la forma de
// pago digitada.", cursor to the grid's method column).
void CheckBreakdownAccepted(const QList<PaymentItem>& items, const Money& received, const Money& invoiceAmount);

}  // namespace quorbit
