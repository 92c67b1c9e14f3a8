/*
 * Checks single cells of the accounting grid by handing them to the disbursement checks. Each
 * check runs through one wrapper that adds the grid column to a refusal before passing it on.
 */
#include "receivables/ReceiptJournalEditing.h"

#include "cash/DisbursementEntry.h"
#include "platform/Errors.h"

namespace quorbit {

namespace {

// Runs a check and sends the cursor back to the column when it refuses.
template <typename Check>
auto atColumn(ReceiptJournalColumn column, Check check)
{
    // The refusal is caught by reference and rethrown, so the caller receives the same object with
    // its focus set.
    try {
        return check();
    } catch (Refusal& refusal) {
        refusal.withFocus(QString::number(column));
        throw;
    }
}

}  // namespace

void JournalAccountLeft(SessionContext ctx, ReceiptJournalLine& line)
{
    const QString account = line.cat_codigo.trimmed();
    if (account.isEmpty())
        return;
    // The assignment happens only when the check returns, so a refused account leaves the old
    // description in place.
    line.cat_descripcion =
        atColumn(JournalColAccount, [&] { return CheckDisbursementAccount(ctx, account); });
}

void JournalCostCentreLeft(SessionContext ctx, const ReceiptJournalLine& line)
{
    const QString costCentre = line.cco_codigo.trimmed();
    if (costCentre.isEmpty())
        return;
    atColumn(JournalColCostCentre, [&] { CheckDisbursementCostCentre(ctx, costCentre); });
}

void JournalLineEntered(const ReceiptJournalLine& line)
{
    atColumn(JournalColCredit, [&] {
        CheckDisbursementLine(DisbursementLine{line.cat_codigo, line.cat_descripcion, line.cco_codigo,
                                               line.debit.toPlainText(2), line.credit.toPlainText(2)});
    });
}

}  // namespace quorbit
