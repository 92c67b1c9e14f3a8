#pragma once

#include "receivables/PaymentDistribution.h"
#include "receivables/ReceivableRules.h"
#include "receivables/Receipt.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

namespace quorbit {

class Prompt;

// The rules of a receipt's application grid, as plain routines over the receipt value:
// the receipt window calls them when the cursor leaves a cell, when a pending line is
// taken and on its keys; the windows that repeat the grid call them with their own
// options. A routine changes only the line (and the receipt's totals) it names.
//
// How a routine refuses (it shows no refusal itself):
// - Refusal whose focus is the grid column the cursor goes to ("0", "1", "2", "8",
//   "9"): the window keeps in the row what the routine already wrote into the line
//   (most write nothing before they refuse; a capital discount refused for too few
//   instalments is cleared, column 9 has summed the receipt), shows the text and
//   puts the cursor in that column.
// - SilentAbort after a question answered No (through the Prompt): the move is
//   cancelled; what the routine already wrote into the line stays.

// The document types in which a customer has open instalments (OpenTrsCliente at the
// current company and location), as the receipt window keeps them between cells: read
// at the first type checked for a customer and kept while company, location and
// customer stay the same; forget() makes the next check read them again (the window
// forgets them after a save and takes them from its own read of the pending list).
class CustomerOpenTypes {
public:
    bool has(const SessionContext& ctx, const QString& customer, const QString& type);
    // Keeps the types of instalments the caller has just read with OpenTrsCliente for
    // the customer (every open instalment, no invoice chosen).
    void keep(const SessionContext& ctx, const QString& customer, const QList<OpenInstalment>& open);
    void forget() { m_read = false; }

private:
    QString m_key;
    bool m_read = false;
    QSet<QString> m_types;
};

// The window's side of the grid.
struct ReceiptGridContext {
    SessionContext ctx;
    ReceivableRuleSettings settings;
    ReceivableCustomer customer;
    QDate receiptDate;
    QString typeClass;        // tdo_tipo of the receipt's type ("RI", "OI", "FT", ...)
    bool creditSide = false;  // tdo_debito_credito 'C'
    // The open types the window keeps; none: each type check reads them.
    CustomerOpenTypes* openTypes = nullptr;

    bool incomeReceipt() const { return typeClass == QLatin1String("RI"); }
};

// Column numbers of the application grid.
enum ReceiptGridColumn {
    ColType = 0, ColNumber = 1, ColInstalment = 2, ColDueDate = 3, ColPending = 4, ColLateFee = 5,
    ColLateFeeDiscount = 6, ColLateFeeCollected = 7, ColCapitalDiscount = 8, ColCapital = 9,
    ColBalanceAfter = 10, ColCurrency = 12, ColDocumentBalance = 14, ColAuthorisation = 15
};

// The authorised discounts of a document (instalment blank) or of one instalment
// (transacciones_cxc_descuento of the current company and location); 0 when none.
// For a whole document the row of its lowest instalment code counts. A number that
// is not a whole number finds nothing.
AuthorisedDiscount GetDesctoAutorizado(const SessionContext& ctx, const QString& customer, const QString& type,
                                       const QString& number, const QString& instalment);

// Leaving column 0 with a type: upper-cased into the line; it must exist, affect
// receivables, not be of class DV, and the customer must have open instalments of it.
void CheckReceiptLineType(const ReceiptGridContext& grid, ReceiptLine& line);

// Leaving column 1 with a number: a type is needed, the customer must have that
// document here; takes its currency and, on an income receipt with no instalment yet,
// the document's authorised capital discount.
void CheckReceiptLineNumber(const ReceiptGridContext& grid, ReceiptLine& line);

// Leaving column 2 with an instalment: the instalment must exist, affect promissory
// notes and owe at least the settled limit; fills due date, pending and late fee; on
// an income receipt refuses a second line on it, proposes the authorised or
// prompt-payment discounts and applies the instalment order; a line with no capital
// yet takes the receipt's "Pendiente Aplicar" at the receipt's rate.
void CheckReceiptLineInstalment(const ReceiptGridContext& grid, Receipt& receipt, int row);

// Leaving column 5: "Pendiente Aplicar" caps the late fee collected and the capital.
void LateFeeLeft(Receipt& receipt, int row);

// Leaving column 6: the authorised late-fee discount, the authorisation question
// beyond the user's percent (No: discount cleared, SilentAbort), fee collected.
void LateFeeDiscountLeft(const ReceiptGridContext& grid, Receipt& receipt, int row, Prompt& prompt);

// Leaving column 8 with a discount: minimum instalment count (too few: discount
// cleared, Refusal at column 8), the authorised discount, the authorisation question
// (No: discount cleared, SilentAbort), balance after and capital.
void CapitalDiscountLeft(const ReceiptGridContext& grid, Receipt& receipt, int row, Prompt& prompt);

// Leaving column 9: the capital bound of a credit-side receipt, the balance after,
// then the receipt's totals; an applied total above "Monto a Pagar" is refused
// (Refusal at column 9) with the line and totals already computed.
void CapitalLeft(const ReceiptGridContext& grid, Receipt& receipt, int row, Prompt& prompt);

// Double-click on the pending list: the line at listRow goes into the grid's row
// (the whole balance as capital, the whole fee as collected). Refuses a line whose
// document has an earlier line above it in the list.
void TakePendingLine(Receipt& receipt, int row, const QList<PendingLine>& pending, int listRow);

// The document type and number cells of every receipt grid: the type checked, the
// number checked (a blank cell passes). False when the column is neither.
bool ReceiptLineDocumentLeft(const ReceiptGridContext& grid, ReceiptLine& line, int column, const QString& value);

// The receipt grid's rule of the cell (row, column) left with `value` typed: the
// document, the instalment, the late fee and its discount, the capital's discount and
// the capital. Refuses as the routines it runs.
void ReceiptCellLeft(const ReceiptGridContext& grid, Receipt& receipt, int row, int column, const QString& value,
                     Prompt& prompt);

// Ctrl+Delete: the line removed (a receipt of one line keeps one blank line) and the
// totals computed again.
void DeleteReceiptLine(Receipt& receipt, int row);

// Leaving the net to apply: classes FT, RE and OI apply the whole net; other classes
// apply their lines' fee collected plus capital, the rest is pending.
void NetToApplyLeft(Receipt& receipt, const QString& typeClass);

// The overdue amount shown in "Monto a Pagar": balance plus late fee of the pending
// lines due on or before the receipt date.
Money OverdueAmount(const QList<PendingLine>& pending, const QDate& receiptDate);

// The instalment codes of a customer's document (its rows in transacciones_cxc at
// the current company and location), for the minimum-instalment check of a discount.
QList<QString> DocumentInstalmentCodes(const SessionContext& ctx, const QString& customer, const QString& type,
                                       const QString& number);

// Leaving the grid: a line with a number needs a type that exists for the company;
// the first line that has none is returned (-1: all good).
int FirstLineWithUnknownType(const SessionContext& ctx, const Receipt& receipt);

}  // namespace quorbit
