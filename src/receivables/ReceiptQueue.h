#pragma once

#include "output/ReportDocument.h"
#include "receivables/PaymentDistribution.h"
#include "receivables/ReceivableRules.h"
#include "receivables/Receipt.h"
#include "receivables/ReceiptGridRules.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <functional>
#include <optional>

namespace quorbit {

// A queued receipt: an income receipt prepared ahead of the cash desk. It lives in the
// queue tables (transaccion_cxc_cola and its lines and payment lines) and posts
// nothing; the cash desk later collects it as a receipt or rejects it.
//
// The receipt value holds its header, its application lines and its payment lines.
// A queued line has one late-fee column and one discount column: `lateFee` and
// `lateFeeCollected` both hold the fee ("Cargo"), `capitalDiscount` the discount
// ("Descto"), `capital` the amount applied ("Aplicado"); `lateFeeDiscount` stays 0.
// The customer's related-group flag is the receipt's own (`RelatedCustomerFlag`).
struct QueuedReceipt {
    Receipt receipt;
    QString cxc_estado = QStringLiteral("P");  // 'P' queued, 'A' collected, 'R' rejected
    bool printed = false;                       // cxc_ind_impresa 'S'
    QString usr_codigo_add;                     // who queued it
};

// The states of cxc_estado.
inline const QString QueuedState = QStringLiteral("P");
inline const QString CollectedState = QStringLiteral("A");
inline const QString RejectedState = QStringLiteral("R");

// The rules of the queue: the receivable parameters' late fee (rate and grace of
// parametros_cxc, one more period per 30 days), their prompt-payment discount, and the
// user's collection-discount percent. The receipt window takes its rate and grace from
// the division instead.
ReceivableRuleSettings LoadReceiptQueueSettings(SessionContext ctx);

// Whether the current user may change a queued receipt once printed
// (usuarios.usr_modificar_imprimir; "S" when the user has no row).
bool UserMayChangePrinted(SessionContext ctx);

// The pending-balance list of the queue: the customer's open instalments, each lowered
// by what the receipt's lines already apply to it (one owing 0.05 or less left out),
// with the late fee of the queue's rule up to the receipt date; none for a customer
// of a related group. No instalments: Refusal "No existen documentos pendientes.".
QList<PendingLine> QueuePendingList(SessionContext ctx, const ReceivableRuleSettings& settings,
                                    const ReceivableCustomer& customer, const Receipt& receipt);

// The totals row under the pending list: open balances, fees and their sum.
struct PendingListTotals {
    Money balance;
    Money lateFee;
    Money total;
};
PendingListTotals TotalPendingList(const QList<PendingLine>& pending);

// The late fee the application grid proposes for an instalment: only once the
// receipt date is past the due date plus the grace days, and then counted from the
// due date itself (the grace is not taken off): one period per started 30 days.
// The customer's group is not consulted here.
Money QueueGridLateFee(const ReceivableRuleSettings& settings, Money balance, const QDate& dueDate,
                       const QDate& receiptDate);

// The window's side of the queue grid: the receipt grid's context with the queue's
// settings.
ReceiptGridContext QueueGridContext(SessionContext ctx, const ReceivableRuleSettings& settings,
                                    const Receipt& receipt, const QString& typeClass, bool creditSide);

// Leaving the instalment column: the receipt grid's instalment rule (existence, a
// second line on it, its balance, the authorised or prompt-payment discount on an
// income receipt, the instalment order with numeric codes compared as numbers), then
// the queue's own late fee when the line has none yet. Refuses as the receipt grid.
void QueueLineInstalmentLeft(const ReceiptGridContext& grid, Receipt& receipt, int row);

// Leaving the discount column: the balance after, and the applied amount capped by the
// pending balance. Refusal "Debe especificar una moneda." while the rate is not
// above 0.
void QueueDiscountLeft(Receipt& receipt, int row);

// Leaving the applied column: Refusal "Debe especificar una moneda." while the rate is
// not above 0; on a credit-side receipt paid (applied plus discount)
// above owed (pending plus fee) first shows both amounts joined by "-", then refuses
// with "Este valor es mayor el balance pendiente." (focus column 7); then the balance
// after and the receipt's totals ("Aplicado", "Pendiente Aplicar").
void QueueAppliedLeft(const ReceiptGridContext& grid, Receipt& receipt, int row, Prompt& prompt);

// Column numbers of the queued receipt's application grid; 9 to 12 are hidden.
enum QueueGridColumn {
    QueueColType = 0, QueueColNumber = 1, QueueColInstalment = 2, QueueColDueDate = 3, QueueColPending = 4,
    QueueColFee = 5, QueueColDiscount = 6, QueueColApplied = 7, QueueColBalanceAfter = 8, QueueColDocumentBalance = 12
};

// The queued receipt grid's rule of the cell (row, column) left with `value` typed:
// the document as in every receipt grid, then the instalment, the discount and the
// applied amount of the queue. Refuses as the routines it runs.
void QueueCellLeft(const ReceiptGridContext& grid, Receipt& receipt, int row, int column, const QString& value,
                   Prompt& prompt);

// The queue's "Neto Aplicar" left: a class that applies its whole amount ("FT", "RE",
// "OI") has it all applied, any other has it all still to apply.
void QueueNetLeft(Receipt& receipt, const QString& typeClass);

// The receipt's totals after a line changed or was removed: the applied amount over
// the lines (capital, plus fee less discount for lines with a fee) and what is still
// to apply of the net at the receipt's rate (0 below 1).
void QueueTotals(Receipt& receipt);

// Reads a queued receipt of the current company and location: header, its lines
// (classes other than FT and OI; such a receipt without lines is not found) and its
// payment lines. Number that is not a whole number: not found.
std::optional<QueuedReceipt> LoadQueuedReceipt(SessionContext ctx, const QString& type, const QString& number);

// The messages the loader shows for a queued receipt and whether it may still be
// saved: 'A' "Transacción actualizada.", 'R' "Transacción Rechazada.", printed while
// the user may not change printed documents "Usted no tiene acceso a modificar esta
// transaccion".
struct QueuedReceiptEditing {
    bool saveEnabled = true;
    QStringList messages;
};
QueuedReceiptEditing QueuedReceiptEditable(const QueuedReceipt& queued, bool userMayChangePrinted);

// Whether the type asks for a payment breakdown (TDO_PRESENTAR_DESGLOSE 'S').
bool QueueTypePresentsBreakdown(SessionContext ctx, const QString& type);

// The points of a queue save, in order (a test may stop it at any of them).
enum class QueueSaveStage { Number, Header, Lines, Payments };
using QueueSaveHook = std::function<void(QueueSaveStage)>;

struct QueueSaveResult {
    qint64 number = 0;
    bool inserted = false;
    QList<Money> documentBalances;  // per line: the document's balance after it
};

// "Grabar y Enviar a Cola". The checks first, nothing written (each a Refusal with the
// field to focus): type, due date of class FT, date, customer, collector, seller, cash
// register of a type that counts in the drawer, nothing left to apply, something
// applied, currency and rate, a number for a type numbered by hand, a whole number,
// the payment lines of a type that presents the breakdown (at least one, cheque or
// lot numbers of digits only). Then one transaction of its own (refused while one is
// open): a new receipt takes the type's next number not yet in the queue; a stored one
// must still be queued ('P') and, once printed, changeable by the user; the header is
// written 'P'; the lines carrying money are numbered from 1 and the stored lines above
// them deleted; the payment lines are numbered from 1 and those above them deleted.
// `today` and `now` are the workstation's date and time (the row stamps).
QueueSaveResult SaveQueuedReceipt(SessionContext ctx, const Receipt& receipt, const QDate& today, const QTime& now,
                                  const QueueSaveHook& hook = {});

// How "Imprimir" prints a queued receipt, read from the printed receipt's own type:
// classes FT, RE and OI on the summary layout (its header only, previewed); every
// other class on the detail layout, 5.5 inches high for the type's format "M" (else
// 11), previewed when the type's tdo_vista_previa is 'S', else sent to the printer,
// which marks the receipt printed. Refusals: blank type "Debe especificar un tipo de
// documento.", blank number "Debe especificar un número de documento.", no such
// queued receipt (a detailed one also without lines) "Documento no encontrado. Por
// favor verifique.".
struct QueuedReceiptPrintPlan {
    QueuedReceipt queued;
    bool summary = false;
    double paperHeightInches = 11;
    bool preview = true;
    bool marksPrinted() const { return !summary && !preview; }
};
QueuedReceiptPrintPlan PlanQueuedReceiptPrint(SessionContext ctx, const QString& type, const QString& number);

// The queued receipt of the plan drawn on the receipt's layouts: the summary layout
// (header only) or the detail layout with its lines, the document balance stored with
// each, the payment lines, the amount in words and the user's name, on the plan's
// paper height.
ReportDocument RenderQueuedReceipt(SessionContext ctx, const QueuedReceiptPrintPlan& plan, const QDateTime& printedAt);

// The printed mark of a queued receipt, by its own statement.
void MarkQueuedReceiptPrinted(SessionContext ctx, const QString& type, qint64 number);

}  // namespace quorbit
