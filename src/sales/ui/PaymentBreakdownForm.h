#pragma once

#include "platform/Money.h"
#include "sales/PaymentTerms.h"
#include "sales/SaleDocument.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <Qt>
#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class QWidget;

namespace quorbit {

class Prompt;
class RuleGrid;
class Tfdatamodulo;

// The form a payment breakdown is typed into, shared by the invoice's breakdown
// dialog and the receipt's payment panel: the grid of payment lines, the bank and
// account descriptions and the amounts under it, and the two buttons.
struct PaymentBreakdownForm {
    RuleGrid* grid = nullptr;
    QLineEdit* amountToCover = nullptr;
    QLineEdit* received = nullptr;
    QLineEdit* change = nullptr;
    QLineEdit* bank = nullptr;
    QLineEdit* account = nullptr;
    QPushButton* accept = nullptr;
    QPushButton* cancel = nullptr;
};

// How the owner's grid behaves: its captions, hidden columns, the description
// column (no typing, no editor), the columns that take an editor besides, the
// amount and rate drawn right-aligned, and the owner's handlers.
struct PaymentBreakdownGridSetup {
    QStringList captions;
    QList<int> hidden;
    int description = 1;
    int amount = 2;
    int rate = 4;
    std::function<bool(int column)> editable;  // unset: every column but the description
    Qt::Alignment verticalAlignment = Qt::AlignVCenter;
    std::function<bool(int row, int column)> leaveCell;
    std::function<bool(int key, Qt::KeyboardModifiers modifiers)> keyDown;
    // Enter walks a row to the last column; there the cell's leave rule runs, then
    // checkRow, whose refusal of an incomplete row puts the cursor on the column that
    // columnOfFocus makes of its focus before the prompt shows it.
    int lastColumn = 0;
    std::function<void(int row)> checkRow;
    std::function<std::optional<int>(const QString& focus)> columnOfFocus;
    Prompt* prompt = nullptr;
    std::function<void(int row, int column)> click;
};

// A read-only or typed amount edit, right-aligned, or a description edit.
QLineEdit* NewBreakdownEdit(QWidget* parent, const QString& name, bool readOnly, bool rightAligned = true);

// Sets the grid up: captions, hidden columns, one editor per typed key, the row entry
// (Enter and Ctrl+Delete, handed over by an open editor), the cursor on the first cell.
void SetUpBreakdownGrid(RuleGrid* grid, const PaymentBreakdownGridSetup& setup);

// Lays the form out on its owner: the grid, then the bank and account on the left
// and the amounts (with the owner's captions) on the right, then the buttons.
void LayOutBreakdownForm(QWidget* owner, const PaymentBreakdownForm& form, const QString& amountCaption,
                         const QString& changeCaption);

// Opens the form on a sale (the payment-method dialogs): the opening breakdown
// (OpeningBreakdown) a row each through fillRow, then an empty row with the cursor
// on its first cell; the invoice amount, the amount received and the change; the
// focus on the amount received when the document type presents the breakdown
// (tdo_presentar_desglose), else on the accept button. False when it could not (the
// reason was shown).
bool OpenBreakdownForm(Tfdatamodulo& dm, const PaymentBreakdownForm& form, const PaymentTerms& terms,
                       const Money& netTotal, const std::function<void(int row, const PaymentItem& item)>& fillRow);

// The exits of a payment-method dialog's grid and amount received: Enter in the
// amount received runs its exit and, when it passes, moves to the accept button; the
// focus leaving the grid or the amount received for another control of the dialog
// (not the cancel button, a message box, another window or the grid's own editor)
// runs that box's exit. An exit's own focus moves run no exit. The dialog keeps it
// among its members, so that it goes before the dialog's controls.
class BreakdownExits : public QObject {
public:
    BreakdownExits(const PaymentBreakdownForm& form, std::function<bool()> gridExit,
                   std::function<bool()> receivedExit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PaymentBreakdownForm m_form;
    std::function<bool()> m_gridExit;
    std::function<bool()> m_receivedExit;
    bool m_checking = false;
};

}  // namespace quorbit
