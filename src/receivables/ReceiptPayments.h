#pragma once

#include "platform/Money.h"
#include "receivables/Receipt.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace quorbit {

struct Session;

// The rules of a receipt's payment breakdown ("Desglose" of the receipt window), as
// plain routines over its lines: the panel calls them when the cursor leaves a cell,
// on Enter, when the grid and "Recibido" are left. None writes to the database.
//
// How a routine refuses (it shows nothing itself):
// - Refusal whose focus is the grid column the cursor goes to ("0", "2", "3", "5",
//   "6", "7", "8"): the panel shows its text, the move is cancelled and the cursor
//   goes to that column of the row; what the routine already wrote into the line (an
//   emptied bank or account) stays.
// - Refusal whose focus is "editValorPagado": the focus goes back to "Recibido".

// Columns of the breakdown grid sgDesglose; 9 to 15 are hidden.
enum ReceiptPaymentColumn {
    RpMethod = 0, RpDescription = 1, RpAmount = 2, RpCurrency = 3, RpRate = 4, RpCardOrCheque = 5,
    RpApproval = 6, RpBank = 7, RpBankAccount = 8, RpItbisPercent = 9, RpChargeItbis = 10, RpChargePercent = 11,
    RpCharge = 12, RpMethodAccount = 13, RpPremiumAccount = 14, RpBankMarker = 15
};
constexpr int kReceiptPaymentColumns = 16;

// The focus a refusal gives for a column of the grid, and back (-1: no column).
QString ReceiptPaymentFocus(ReceiptPaymentColumn column);
int ReceiptPaymentColumnOfFocus(const QString& focus);

// ---- The grid's texts
// "###,###,##0.00": amounts and rates as the grid shows them.
QString ReceiptPaymentAmountText(Money amount);
QString ReceiptPaymentRateText(double rate);
// The charge columns: the shortest decimal text that reads back as the value.
QString ReceiptPaymentChargeText(double value);
// Column 5 of a card row: its last four digits behind a mask, so that the cell keeps
// eight characters and more and stays a card number when read back.
QString ReceiptPaymentCardText(const QString& lastFour);
// A line as its sixteen cells, and back: the typed amount and rate are read strictly
// (a text that is no number is refused, the cursor back in its column); the hidden
// cells the program wrote read as written.
QStringList ReceiptPaymentCells(const ReceiptPaymentLine& line);
ReceiptPaymentLine ReceiptPaymentLineOfCells(const QStringList& cells);
// A line without method and amount: the entry row that ends the grid.
bool IsBlankPaymentLine(const ReceiptPaymentLine& line);

// ---- Opening the panel
// The stored payment rows of a saved receipt, in item order, each with its method's
// description, account and deposit/transfer marker; a row stored with a card number
// stays a card row (its last four digits).
QList<ReceiptPaymentLine> StoredReceiptPayments(SessionContext ctx, const QString& type, qint64 number);
// What the panel opens with, the entry row at the end: a saved receipt (type and
// number given) its stored rows; a new one a row of the billing parameters' default
// method (Par_fpa_codigo; an unknown one throws UserError) for the whole net in the
// receipt's currency and rate, or an empty row when there is no default method.
QList<ReceiptPaymentLine> OpeningReceiptPayments(SessionContext ctx, const Receipt& receipt);

// ---- Leaving a cell
// The charge (percent of the amount) and its ITBIS: on the amount, or on the amount
// less the company's ITBIS when CardTaxBase is "subtotal"; unrounded.
void ComputePaymentCharges(const Session& session, ReceiptPaymentLine& line);
// Column 0 (not blank): the method upper-cased, its description, charge percents,
// accounts and deposit/transfer marker; a blank amount takes the receipt's net and a
// blank currency the receipt's; then the charges. An unknown method is refused
// ("Forma de Pago no encontrada. Por favor verifique."), and so is a method already on
// another row of the grid.
void PaymentMethodLeft(SessionContext ctx, const Receipt& receipt, QList<ReceiptPaymentLine>& lines, int row);
// Column 2: the charges again.
void PaymentAmountLeft(const Session& session, ReceiptPaymentLine& line);
// Column 3 (not blank): the currency must exist (the lookup says so, then "Moneda no
// encontrada."); the rate to the company currency on the receipt date.
void PaymentCurrencyLeft(SessionContext ctx, ReceiptPaymentLine& line, const QDate& receiptDate);
// Column 5 with what was typed: eight characters and more are a card number, kept as
// its last four digits (the card row's own masked text keeps it a card row); a shorter
// text is a cheque or lot number and must be digits.
void CardOrChequeLeft(ReceiptPaymentLine& line, const QString& typed);
// Column 6: an approval (with the card's four digits) already carried by a payment of
// another invoice or receipt of the company shows "STOP!!! Esta aprobacion ya existe
// para la siguiente transacción: " with its type and number (Refusal, column 6);
// found on the receipt itself it is accepted.
void PaymentApprovalLeft(SessionContext ctx, const Receipt& receipt, const ReceiptPaymentLine& line);
// Columns 7 and 8 (not blank): the description of the bank, or of the account of the
// row's bank; an unknown one is emptied from the line and refused (Refusal, its
// column).
QString PaymentBankLeft(SessionContext ctx, ReceiptPaymentLine& line);
QString PaymentAccountLeft(SessionContext ctx, ReceiptPaymentLine& line);

// ---- Keys, leaving the grid and "Recibido"
// Enter on column 8: method, amount above 0, currency, and a deposit's or transfer's
// bank and account.
void CheckPaymentRowOnEnter(const ReceiptPaymentLine& line);
// The lines with an amount above 0 in the receipt's currency: amount x line rate /
// receipt rate.
Money ReceiptPaymentsTotal(SessionContext ctx, const QList<ReceiptPaymentLine>& lines, const Receipt& receipt);
// Leaving the grid: the total may differ from the amount to cover by 0.20 at most
// (focus column 2); the total is what "Recibido" shows then.
Money CheckReceiptPaymentsTotal(SessionContext ctx, const QList<ReceiptPaymentLine>& lines, const Receipt& receipt,
                                const Money& amountToCover);
// Leaving "Recibido": a row with an amount and no method, or a deposit without bank or
// account, is refused (focus the grid, column 0); received below the amount to cover
// is refused (focus "editValorPagado"); else the change (0 when nothing was received).
Money ReceivedLeft(const QList<ReceiptPaymentLine>& lines, const Money& received, const Money& amountToCover);

// The checks the save makes of the breakdown, before its transaction: at least one
// line, a method on every line with an amount, no method twice, and cheque numbers of
// digits only.
void CheckReceiptPaymentsForSave(const QList<ReceiptPaymentLine>& lines);

}  // namespace quorbit
