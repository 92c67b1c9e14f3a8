/*
 * Follows the entry of one price cell and decides when a changed price needs a right or a
 * supervisor's approval. enterCell, or else the first character, records the cell and its price;
 * beforeCharacter asks before typing, and leaveCell compares the final amount with the recorded
 * one to catch edits that did not come through typing. They share a single open entry, so entering
 * another cell drops the approval of the one before.
 */
#include "sales/SalePriceCheck.h"

#include "session/TextHelpers.h"

namespace quorbit {

QString PriceChangeRefusedText()
{
    return QStringLiteral("Usted no puede modificar este precio.");
}

void ApprovePriceChange(bool userMayChangePrices, const SupervisorAuthorisation& authorise)
{
    if (userMayChangePrices)
        return;
    // An empty function counts as a cancelled prompt, so a caller that passes none gets the
    // refusal.
    const std::optional<Row> approver = authorise ? authorise() : std::nullopt;
    if (!approver || !approver->flag("usr_modifica_precio"))
        throw Refusal(PriceChangeRefusedText());
}

void SalePriceCheck::enterCell(int row, int column, const QString& priceText)
{
    m_open = true;
    m_row = row;
    m_column = column;
    m_priceAtEntry = priceText;
    m_approved = false;
}

void SalePriceCheck::endEntry()
{
    m_open = false;
    m_row = m_column = -1;
    m_priceAtEntry.clear();
    m_approved = false;
}

bool SalePriceCheck::isEntry(int row, int column) const
{
    return m_open && m_row == row && m_column == column;
}

bool SalePriceCheck::approved(int row, int column) const
{
    return isEntry(row, column) && m_approved;
}

void SalePriceCheck::beforeCharacter(int row, int column, const QString& priceText, bool userMayChangePrices,
                                     const SupervisorAuthorisation& authorise)
{
    // A cursor put on the cell without the grid saying so: the entry begins with the
    // first character.
    if (!isEntry(row, column))
        enterCell(row, column, priceText);
    if (m_approved)
        return;
    ApprovePriceChange(userMayChangePrices, authorise);
    // Reached only when nothing was thrown, so a refusal leaves the entry open and unapproved.
    m_approved = true;
}

std::optional<QString> SalePriceCheck::leaveCell(int row, int column, const QString& priceText,
                                                 bool userMayChangePrices, const SupervisorAuthorisation& authorise)
{
    if (!isEntry(row, column) || m_approved || userMayChangePrices)
        return std::nullopt;
    // The same amount in another format ("250" for "250.00") is no change.
    if (AmountTextToNumber(priceText) == AmountTextToNumber(m_priceAtEntry))
        return std::nullopt;
    try {
        ApprovePriceChange(userMayChangePrices, authorise);
    } catch (const Refusal&) {
        return m_priceAtEntry;
    }
    m_approved = true;
    return std::nullopt;
}

}  // namespace quorbit
