#pragma once

#include "platform/Errors.h"
#include "platform/Row.h"

#include <QString>
#include <functional>
#include <optional>

namespace quorbit {

// Asks a supervisor to authorise: the login window's answer, the authorising user's
// row, or nothing when the window was cancelled. The session's user never changes.
using SupervisorAuthorisation = std::function<std::optional<Row>()>;

// The text of a refused price change.
QString PriceChangeRefusedText();

// Whether a price may be changed: the working user's own right (none without a
// user), else the approval of a supervisor holding usr_modifica_precio. A cancelled
// prompt, or an approver without the right, throws Refusal "Usted no puede
// modificar este precio.".
void ApprovePriceChange(bool userMayChangePrices, const SupervisorAuthorisation& authorise);

// The price check of a sale grid's price cell, one per grid. A price entry begins
// when the cursor comes into a price cell, however it came (a click, Tab, Enter, a
// move made by the screen) or, failing that, with the first character typed there.
// The approval is asked once per entry, before its first character goes in; an
// entry approved takes every further character and edit without asking again until
// the cursor leaves the cell. Leaving the cell with a price other than the one the
// entry began with, never approved (pasted, or typed while the right was not asked
// for), asks once more; a refusal puts the entry's first price back.
class SalePriceCheck {
public:
    // The cursor came into the price cell (row, column), which holds `priceText`.
    void enterCell(int row, int column, const QString& priceText);
    // The cursor is on a cell that is no price cell: no entry is open.
    void endEntry();

    // A character is about to go into the price cell (row, column) that holds
    // `priceText`. Asks for the approval when the entry has none yet; a refusal
    // throws and the character is discarded (the next one asks again).
    void beforeCharacter(int row, int column, const QString& priceText, bool userMayChangePrices,
                         const SupervisorAuthorisation& authorise);

    // The cursor leaves the price cell (row, column), which now holds `priceText`.
    // Nothing when the price may stay; otherwise the price text to put back (the
    // entry's first price), the refusal already decided: the entry stays open and
    // unapproved. The entry ends when the cursor is on another cell.
    std::optional<QString> leaveCell(int row, int column, const QString& priceText, bool userMayChangePrices,
                                     const SupervisorAuthorisation& authorise);

    // Whether the open entry (row, column) was approved.
    bool approved(int row, int column) const;

private:
    bool isEntry(int row, int column) const;

    bool m_open = false;
    int m_row = -1;
    int m_column = -1;
    QString m_priceAtEntry;
    bool m_approved = false;
};

}  // namespace quorbit
