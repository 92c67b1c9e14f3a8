#pragma once

#include "sales/SaleDocument.h"
#include "platform/Errors.h"
#include "platform/Money.h"
#include "session/SessionContext.h"

#include <QString>
#include <optional>

namespace quorbit {

class Tfdatamodulo;

// The advances grid of a sale document (the invoice's and the point of sale's):
// credit documents of the customer with a pending balance (transacciones_cxc)
// applied to the sale being entered. Each rule works on advances[row], the list
// that holds the grid's rows as they stand (a row without a number or amount
// applies nothing); the screen copies its grid into the list before and back after.
// The rules take plain values (the customer, the sale's total, the list), so that
// every sale screen calls them with what it holds. A refusal's focus is the field of
// the column the cursor goes to (or stays in); nothing is changed by a refused rule.

// The grid's columns; the last is hidden.
enum AdvanceColumn { AdvLocation = 0, AdvType = 1, AdvNumber = 2, AdvAmount = 3, AdvMaximum = 4 };

// The field a column stands for, as a refusal names it (the column of
// anticipo_aplicado), and back; a focus that names no column of the grid gives none.
QString AdvanceColumnFocus(AdvanceColumn column);
std::optional<AdvanceColumn> AdvanceColumnOfFocus(const QString& focus);

// The amount text of the grid and its total: "###,###,##0.00".
QString AdvanceAmountText(Money amount);

// "Anticipo" with an invoice total of 0 or less: Refusal "STOP!!! No puede continuar
// si el total facturado es cero(0)".
void CheckAdvancesMayOpen(Money invoiceTotal);

// The grid as "Anticipo" shows it: a first row without a location receives the
// current location and the receivables parameters' advance type (TDO_RECIBOS_CR);
// a first row already begun is kept as it is.
void ProposeFirstAdvance(SessionContext ctx, QList<AppliedAdvance>& advances);

// A document type is one of advances when it is an invoice-class document on the
// credit side (tdo_tipo "FT" and tdo_debito_credito "C"), as the customer box counts
// the customer's advances: a debit-side invoice or a credit note is no advance.
bool IsAdvanceDocumentType(SessionContext ctx, const QString& documentType);

// Leaving the location cell with a code: the location must exist (FindLocation shows
// its own message), else "Localidad no encontrada.".
void CheckAdvanceLocationLeave(Tfdatamodulo& dm, QList<AppliedAdvance>& advances, int row);

// Leaving the type cell with a code: an empty location becomes the current one; the
// type is put in upper case and must be a type of advances ("Este tipo de documento
// no es de tipo anticipo." otherwise).
void CheckAdvanceTypeLeave(SessionContext ctx, QList<AppliedAdvance>& advances, int row);

// Leaving the number cell with the text typed in it: an empty location becomes the
// current one; without a type the cursor goes to the type ("Debe especificar un
// tipo."). The document (current company, the row's location, type and number) must
// exist, belong to the sale's customer (customerCode, compared trimmed and with the
// letter case given), be in state 'A', hold something now (InstalmentOwedNowAt: its
// balance less what other pending documents take of it, the sale `savingType`
// `savingNumber` itself left out), be in the sale's currency (`saleCurrency`, the
// company's when blank: AdvanceOfAnotherCurrency), and not stand on another row
// already. The amount
// proposed is what it holds now, capped
// at what the other rows leave of the invoice total; the row's maximum is the balance
// capped at the invoice total. Nothing left of the invoice total refuses the number
// ("Los anticipos aplicados ya cubren el total facturado.").
void CheckAdvanceNumberLeave(SessionContext ctx, const QString& customerCode, QList<AppliedAdvance>& advances,
                             int row, const QString& typedNumber, Money invoiceTotal,
                             Qt::CaseSensitivity customerCase = Qt::CaseSensitive,
                             const QString& savingType = QString(), qint64 savingNumber = 0,
                             const QString& saleCurrency = QString());

// An advance applies only to a sale of its own currency (each blank currency is the
// company's): the refusal's text for advance `type`-`number` in `advanceCurrency`
// applied to a sale in `saleCurrency`, empty when both are the same.
QString AdvanceOfAnotherCurrency(const QString& companyCurrency, const QString& type, qint64 number,
                                 const QString& advanceCurrency, const QString& saleCurrency);

// Leaving the amount cell with the text typed in it: 0 or less (or no number) is
// "Monto no valido."; above the row's maximum "Este monto no puede ser mayor que el
// balance pendiente del documento."; an amount that would take the applied total
// above the invoice total is lowered to what the other rows leave of it. The amount
// is kept to cents.
void CheckAdvanceAmountLeave(QList<AppliedAdvance>& advances, int row, const QString& typedAmount,
                             Money invoiceTotal);

// The sum of the amounts applied on every row: what the save, the financing and the
// posting take as the advance applied.
Money AppliedAdvanceTotal(const QList<AppliedAdvance>& advances);

// The advances as a save writes them: no row applies more than what the rows above
// it leave of the invoice total, so that a total lowered after the advances were
// applied lowers them with it (an advance never pays more than the invoice). A row
// left with nothing applies nothing; each row's maximum is capped at the total too.
QList<AppliedAdvance> AdvancesCappedAtTotal(const QList<AppliedAdvance>& advances, Money invoiceTotal);

// Enter on the amount cell: the row needs a type ("Debe tipo de documento."), a
// number ("Debe tipo de numero de documento.") and an amount above 0 ("Debe
// especificar un monto."), each refusing in its column.
void CheckAdvanceRowComplete(const QList<AppliedAdvance>& advances, int row);

}  // namespace quorbit
