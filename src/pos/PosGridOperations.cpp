/*
 * Changes the rows of the counter grid and guards the two changes that may need a supervisor:
 * deleting a row and typing a price. Both guarded paths wrap the supervisor prompt with ApprovalOf
 * and leave the decision to the supervisor rules, which refuse by throwing.
 */
#include "pos/PosGridOperations.h"

#include "pos/PosAmounts.h"
#include "pos/PosArticleLookup.h"
#include "platform/Errors.h"

namespace quorbit {

namespace {

// A supervisor's approval of one right, noting whether the prompt was cancelled.
RightApproval ApprovalOf(const SupervisorRow& supervisor, bool& cancelled)
{
    // Both captures are references, so the returned approval may be used only while the caller's
    // supervisor and flag are alive.
    return [&supervisor, &cancelled](const QString& rightColumn) {
        const std::optional<Row> approver = supervisor ? supervisor() : std::nullopt;
        cancelled = !approver;
        return approver && approver->flag(rightColumn);
    };
}

}  // namespace

void DeletePosRow(PosSale& sale, int row)
{
    if (row >= 0 && row < sale.lines.size())
        sale.lines.removeAt(row);
    sale.totals = PosTotalsOf(sale.lines);
}

void SetLineComment(PosSale& sale, int row, const QString& comment)
{
    if (row >= 0 && row < sale.lines.size())
        sale.lines[row].comment = comment;
}

bool PriceKeyRunsCheck(PosFormState& state)
{
    // Two flags make three stages: the first key arms and returns false, the second returns true,
    // and later keys return false until the flags are reset.
    if (!state.priceKeyArmed) {
        state.priceKeyArmed = true;
        return false;
    }
    if (state.priceKeyChecked)
        return false;
    state.priceKeyChecked = true;
    return true;
}

bool DeletePosRowAuthorised(PosSale& sale, const PosFormState& state, int row, const SupervisorRow& supervisor)
{
    bool cancelled = false;
    try {
        AuthoriseRowDeletion(state, ApprovalOf(supervisor, cancelled));
    } catch (const Refusal&) {
        // A refusal after a cancelled prompt becomes a quiet false; any other refusal goes on to
        // the caller, and in both cases the row stays.
        if (cancelled)
            return false;
        throw;
    }
    DeletePosRow(sale, row);
    return true;
}

void CheckPriceColumnKey(SessionContext ctx, const PosSale& sale, PosFormState& state, int row,
                         const SupervisorRow& supervisor)
{
    if (!PriceKeyRunsCheck(state))
        return;
    bool generic = false;
    if (row >= 0 && row < sale.lines.size() && sale.lines.at(row).hasArticle()) {
        const std::optional<Row> article = ArticleByCode(ctx, sale.lines.at(row).articleCode);
        generic = article && article->flag(QStringLiteral("art_ind_generico"));
    }
    bool cancelled = false;
    AuthorisePriceTyping(state, generic, ApprovalOf(supervisor, cancelled));
}

}  // namespace quorbit
