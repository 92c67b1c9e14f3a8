/*
 * Maps the values of a ReceiptLine to the columns of three application grids and moves text
 * between the two. Each layout function returns an ordered list, and a column's number is its
 * place in that list. Reading, writing and the empty-row test share two lookups, one for amounts
 * and one for texts, and handle the due date apart because it is neither. Reading and writing also
 * share one date format, so a date shown can be read back.
 */
#include "receivables/ApplicationGridLayout.h"

namespace quorbit {

namespace {

const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

ApplicationColumn Typed(ApplicationField field, const QString& caption)
{
    return ApplicationColumn{field, caption, false, true};
}

ApplicationColumn Shown(ApplicationField field, const QString& caption)
{
    return ApplicationColumn{field, caption, false, false};
}

// A column without a field still takes up a place, so the numbers of the columns after it stay as
// they are.
ApplicationColumn Hidden(ApplicationField field = ApplicationField::None)
{
    return ApplicationColumn{field, QString(), true, false};
}

// Points into the line itself: a write through the result changes the line, and the pointer lasts
// only as long as the line does. Null means the field is not an amount, which is how callers tell
// the kinds of field apart. A money field without a case here is neither read, written nor tested
// for emptiness.
Money* AmountOfLine(ReceiptLine& line, ApplicationField field)
{
    switch (field) {
    case ApplicationField::Pending: return &line.balance;
    case ApplicationField::LateFee: return &line.lateFee;
    case ApplicationField::LateFeeDiscount: return &line.lateFeeDiscount;
    case ApplicationField::LateFeeCollected: return &line.lateFeeCollected;
    case ApplicationField::CapitalDiscount: return &line.capitalDiscount;
    case ApplicationField::Capital: return &line.capital;
    case ApplicationField::BalanceAfter: return &line.balanceAfter;
    case ApplicationField::DocumentBalance: return &line.documentBalance;
    default: return nullptr;
    }
}

QString* TextOfLine(ReceiptLine& line, ApplicationField field)
{
    switch (field) {
    case ApplicationField::Type: return &line.tdo_codigo;
    case ApplicationField::Number: return &line.cxc_codigo;
    case ApplicationField::Instalment: return &line.pag_codigo;
    case ApplicationField::Reference: return &line.cxc_referencia;
    case ApplicationField::Currency: return &line.mon_codigo;
    case ApplicationField::Authorisation: return &line.authorisation;
    case ApplicationField::InvoiceNcf: return &line.fac_ncf;
    default: return nullptr;
    }
}

}  // namespace

// The blank probe only shows whether AmountOfLine has a case for the field, so the two cannot
// disagree. The due date, the texts and None give false.
bool IsAmountField(ApplicationField field)
{
    ReceiptLine probe;
    return AmountOfLine(probe, field) != nullptr;
}

// The first match wins. Asking for None therefore finds the first column without a field, 13 in
// the receipt's layout, and not -1.
int ApplicationGridLayout::column(ApplicationField wanted) const
{
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].field == wanted)
            return c;
    return -1;
}

// A number outside the grid, such as the -1 that column() can return, gives None.
ApplicationField ApplicationGridLayout::field(int c) const
{
    return c >= 0 && c < columns.size() ? columns[c].field : ApplicationField::None;
}

bool ApplicationGridLayout::typed(int c) const
{
    return c >= 0 && c < columns.size() && columns[c].typed;
}

// The order fixes the numbers: Type is 0, Capital 9 and Authorisation 15. A column inserted in
// between shifts those after it.
ApplicationGridLayout ReceiptApplicationLayout()
{
    return ApplicationGridLayout{{
        Typed(ApplicationField::Type, QStringLiteral("Tipo")),
        Typed(ApplicationField::Number, QStringLiteral("Número")),
        Typed(ApplicationField::Instalment, QStringLiteral("Pag")),
        Typed(ApplicationField::DueDate, QStringLiteral("Fecha Vence")),
        Shown(ApplicationField::Pending, QStringLiteral("Pendiente")),
        Shown(ApplicationField::LateFee, QStringLiteral("Mora")),
        Typed(ApplicationField::LateFeeDiscount, QStringLiteral("Descto Mora")),
        Shown(ApplicationField::LateFeeCollected, QStringLiteral("Mora Cobrada")),
        Typed(ApplicationField::CapitalDiscount, QStringLiteral("Descto Pagaré")),
        Typed(ApplicationField::Capital, QStringLiteral("Aplicado")),
        Typed(ApplicationField::BalanceAfter, QStringLiteral("Balance Actual")),
        Hidden(ApplicationField::Reference),
        Hidden(ApplicationField::Currency),
        Hidden(),
        Hidden(ApplicationField::DocumentBalance),
        Hidden(ApplicationField::Authorisation),
    }};
}

// Capital is column 7 here but 9 on the receipt. "Cargo" stands over the fee collected, whereas
// the queue's layout puts that caption over LateFee.
ApplicationGridLayout NoteApplicationLayout()
{
    return ApplicationGridLayout{{
        Typed(ApplicationField::Type, QStringLiteral("Tipo")),
        Typed(ApplicationField::Number, QStringLiteral("Número")),
        Typed(ApplicationField::Instalment, QStringLiteral("Pagaré")),
        Shown(ApplicationField::DueDate, QStringLiteral("Fecha Vence")),
        Shown(ApplicationField::Pending, QStringLiteral("Pendiente")),
        Typed(ApplicationField::LateFeeCollected, QStringLiteral("Cargo")),
        Typed(ApplicationField::CapitalDiscount, QStringLiteral("Descto")),
        Typed(ApplicationField::Capital, QStringLiteral("Aplicado")),
        Shown(ApplicationField::BalanceAfter, QStringLiteral("Balance Actual")),
        Hidden(),
        Hidden(ApplicationField::InvoiceNcf),
    }};
}

// The three hidden columns without a field, 9 to 11, keep DocumentBalance at 12.
ApplicationGridLayout QueueApplicationLayout()
{
    return ApplicationGridLayout{{
        Typed(ApplicationField::Type, QStringLiteral("Tipo")),
        Typed(ApplicationField::Number, QStringLiteral("Número")),
        Typed(ApplicationField::Instalment, QStringLiteral("Pagaré")),
        Typed(ApplicationField::DueDate, QStringLiteral("Fecha Vence")),
        Shown(ApplicationField::Pending, QStringLiteral("Pendiente")),
        Typed(ApplicationField::LateFee, QStringLiteral("Cargo")),
        Typed(ApplicationField::CapitalDiscount, QStringLiteral("Descto")),
        Typed(ApplicationField::Capital, QStringLiteral("Aplicado")),
        Typed(ApplicationField::BalanceAfter, QStringLiteral("Balance Actual")),
        Hidden(),
        Hidden(),
        Hidden(),
        Hidden(ApplicationField::DocumentBalance),
    }};
}

QString LineFieldText(const ReceiptLine& line, ApplicationField field)
{
    if (field == ApplicationField::DueDate)
        return line.fecha_vence.isValid() ? line.fecha_vence.toString(kDateFormat) : QString();
    // The lookups need a line they could change, so they get a copy and the caller's line stays
    // const.
    ReceiptLine copy = line;
    if (const Money* amount = AmountOfLine(copy, field))
        return amount->toText();
    if (const QString* text = TextOfLine(copy, field))
        return *text;
    return QString();
}

// Text that is no valid date, such as "31/02/2024", leaves the due date invalid, and LineFieldText
// then shows it blank. If `amount` throws, the assignment never happens and the old amount stays.
// None changes nothing.
void SetLineField(ReceiptLine& line, ApplicationField field, const QString& text,
                  const std::function<Money(const QString&)>& amount)
{
    if (field == ApplicationField::DueDate) {
        line.fecha_vence = QDate::fromString(text.trimmed(), kDateFormat);
    } else if (Money* value = AmountOfLine(line, field)) {
        *value = amount(text);
    } else if (QString* value = TextOfLine(line, field)) {
        *value = text.trimmed();
    }
}

// Hidden columns count too, so the layout decides the answer: a line with only a currency is not
// empty under the receipt's layout but is under the queue's. Text counts as filled unless it is
// blank after trimming, so a number of "0" makes the row not empty.
bool LineShowsNothing(const ApplicationGridLayout& layout, const ReceiptLine& line)
{
    ReceiptLine copy = line;
    for (const ApplicationColumn& column : layout.columns) {
        if (column.field == ApplicationField::None)
            continue;
        if (column.field == ApplicationField::DueDate) {
            if (line.fecha_vence.isValid())
                return false;
        } else if (const Money* amount = AmountOfLine(copy, column.field)) {
            if (!amount->isZero())
                return false;
        } else if (const QString* text = TextOfLine(copy, column.field)) {
            if (!text->trimmed().isEmpty())
                return false;
        }
    }
    return true;
}

}  // namespace quorbit
