#pragma once

#include "receivables/Receipt.h"

#include <QList>
#include <QString>
#include <functional>

namespace quorbit {

// The value of a ReceiptLine that a column of an application grid holds.
enum class ApplicationField {
    None,  // a column that holds nothing of the line
    Type, Number, Instalment, DueDate,
    Pending, LateFee, LateFeeDiscount, LateFeeCollected, CapitalDiscount, Capital, BalanceAfter,
    Reference, Currency, DocumentBalance, Authorisation, InvoiceNcf
};

// Whether the field holds money ("1,234.50").
bool IsAmountField(ApplicationField field);

// One column of an application grid: the line's value it holds, its caption, whether
// it is hidden and whether it takes an editor.
struct ApplicationColumn {
    ApplicationField field = ApplicationField::None;
    QString caption;
    bool hidden = false;
    bool typed = false;
};

// Which value of a line sits in which column of an application grid (the receipt's,
// the note on account's, the queued receipt's). The grid's rules name columns by
// number, so a layout keeps each window's column numbers.
struct ApplicationGridLayout {
    QList<ApplicationColumn> columns;

    int count() const { return int(columns.size()); }
    // The column of the field; -1 when the grid does not show it.
    int column(ApplicationField field) const;
    ApplicationField field(int column) const;
    bool typed(int column) const;
};

// The receipt's 16 columns: the late fee, its discount and the fee collected, the
// capital's discount and the capital; hidden: reference, currency, the document's
// balance after the line and the discount's authorisation.
ApplicationGridLayout ReceiptApplicationLayout();
// The note on account's 11: one charge and one discount beside the amount applied;
// hidden: reference and the invoice's NCF.
ApplicationGridLayout NoteApplicationLayout();
// The queued receipt's 13: one fee and one discount; hidden: the document's balance.
ApplicationGridLayout QueueApplicationLayout();

// The field's text as a grid shows it: amounts "1,234.50" (0 too), the due date
// "dd/mm/yyyy" (blank when it has none).
QString LineFieldText(const ReceiptLine& line, ApplicationField field);
// Reads the cell's text into the field; an amount through `amount`, which may refuse
// an unreadable text.
void SetLineField(ReceiptLine& line, ApplicationField field, const QString& text,
                  const std::function<Money(const QString&)>& amount);
// Whether every field the layout shows is blank or 0: a row with nothing in it.
bool LineShowsNothing(const ApplicationGridLayout& layout, const ReceiptLine& line);

}  // namespace quorbit
