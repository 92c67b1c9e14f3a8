/*
 * Describes an item grid's columns as data and finds which column shows a line field, or which
 * field a column shows. The helpers build column values that can be nested, and the layout's
 * constructor checks the finished list, so the look-ups can rely on a field appearing at most once
 * and on the required ones being present. Indexes count hidden columns too. A separate table ties
 * the fields that take the focus to their names.
 */
#include "sales/ItemGridLayout.h"

#include "sales/ItemGridLayoutColumns.h"

#include <stdexcept>

namespace quorbit {

namespace {

// The table is read in both directions and the first match wins, so a field or a name entered
// twice would leave the later entry unreachable.
const struct {
    LineField field;
    const char* focus;
} kFieldFocus[] = {
    {LineField::Warehouse, "alm_codigo"},
    {LineField::Article, "art_codigo"},
    {LineField::Serial, "sar_codigo"},
    {LineField::Unit, "unm_codigo"},
    {LineField::Quantity, "dfa_cantidad"},
    {LineField::PriceWithoutInterest, "dfa_precio_sin_interes"},
    {LineField::Price, "dfa_precio"},
    {LineField::Discount, "dfa_pdescuento"},
};

// Article must stay in this list, because entryColumn falls back on it.
const LineField kRequiredFields[] = {LineField::Article, LineField::Quantity, LineField::Price, LineField::Discount};

}  // namespace

// A field outside the table, such as Total, gives a null string.
QString LineFieldFocus(LineField field)
{
    for (const auto& f : kFieldFocus) {
        if (f.field == field)
            return QString::fromLatin1(f.focus);
    }
    return QString();
}

// The match is exact and case-sensitive; an unknown name gives no value.
std::optional<LineField> LineFieldOfFocus(const QString& focus)
{
    for (const auto& f : kFieldFocus) {
        if (focus == QLatin1String(f.focus))
            return f.field;
    }
    return std::nullopt;
}

// A sample text for a column's widest figure, not a limit: nothing here checks an amount against
// it.
QString WidestAmountFigure() { return QStringLiteral("99,999,999.99"); }

QString WidestQuantityFigure() { return QStringLiteral("999999.999"); }

QString WidestPercentFigure() { return QStringLiteral("100.00"); }

ItemGridColumn ShownColumn(LineField field, const QString& caption, int width)
{
    ItemGridColumn column;
    column.field = field;
    column.caption = caption;
    column.width = width;
    return column;
}

ItemGridColumn WrittenColumn(LineField field, const QString& caption, int width)
{
    ItemGridColumn column = ShownColumn(field, caption, width);
    column.readOnly = true;
    column.ignoresTyping = true;
    return column;
}

// The column comes in by value with its flags kept, so wrapping a WrittenColumn gives a
// right-aligned figure that is still read-only.
ItemGridColumn FigureColumn(ItemGridColumn column, const QString& widest)
{
    column.rightAligned = true;
    column.widest = widest;
    return column;
}

// The column has no caption or width set here but still takes up an index.
ItemGridColumn HiddenColumn(LineField field)
{
    ItemGridColumn column;
    column.field = field;
    column.hidden = true;
    return column;
}

// Throws std::invalid_argument for a bad list, so a layout that exists has passed both checks.
ItemGridLayout::ItemGridLayout(QList<ItemGridColumn> columns)
    : m_columns(std::move(columns))
{
    for (int i = 0; i < m_columns.size(); ++i) {
        const LineField field = m_columns.at(i).field;
        // The test of None sits in the loop condition, so columns without a field may repeat.
        for (int j = i + 1; field != LineField::None && j < m_columns.size(); ++j)
            if (m_columns.at(j).field == field)
                throw std::invalid_argument("an item-grid layout shows a line field twice");
    }
    for (LineField field : kRequiredFields)
        if (!has(field))
            throw std::invalid_argument("an item-grid layout lacks the article, quantity, price or discount");
}

// An index out of range, such as -1, gives the same None as a column that shows no field, so None
// does not prove the index was bad.
LineField ItemGridLayout::fieldAt(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return LineField::None;
    return m_columns.at(column).field;
}

std::optional<int> ItemGridLayout::columnOf(LineField field) const
{
    // Without this, None would match the first column that has no field, which is index 25 in the
    // standard layout.
    if (field == LineField::None)
        return std::nullopt;
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns.at(c).field == field)
            return c;
    return std::nullopt;
}

// For callers that cannot go on without the column: an absent field, or None, throws instead of
// giving an index.
int ItemGridLayout::requiredColumn(LineField field) const
{
    const std::optional<int> column = columnOf(field);
    if (!column)
        throw std::invalid_argument("the item-grid layout does not show the field");
    return *column;
}

int ItemGridLayout::entryColumn() const
{
    // The argument of value_or is evaluated even when there is a warehouse column; it cannot
    // throw, as the constructor demands Article. The standard layout gives 0, and without its
    // warehouse column the article's index would be returned.
    return columnOf(LineField::Warehouse).value_or(requiredColumn(LineField::Article));
}

QStringList ItemGridLayout::captions() const
{
    QStringList captions;
    // Hidden columns add an empty caption instead of being skipped, so that position i in the list
    // is still column i.
    for (const ItemGridColumn& column : m_columns)
        captions << (column.hidden ? QString() : column.caption);
    return captions;
}

// Built on the first call and shared afterwards, so the returned reference stays valid until the
// program's static objects are destroyed.
const ItemGridLayout& StandardItemGridLayout()
{
    static const ItemGridLayout layout = [] {
        ItemGridColumn price = FigureColumn(ShownColumn(LineField::Price, QStringLiteral("Precio"), 59), WidestAmountFigure());
        price.price = PriceRule::Checked;
        // "RETIRO" takes no editor: a double click marks it.
        ItemGridColumn deliveredLater = ShownColumn(LineField::DeliveredLater, QStringLiteral("RETIRO"), 58);
        deliveredLater.readOnly = true;
        // The order here sets the indexes: 0 to 11 are visible and 12 to 26 hidden. Inserting or
        // removing a column shifts those after it, and the None entry holds index 25 so that
        // FirstProposedPrice stays at 26.
        return ItemGridLayout({
            ShownColumn(LineField::Warehouse, QStringLiteral("Alm"), 28),
            ShownColumn(LineField::Article, QStringLiteral("Artículo"), 71),
            ShownColumn(LineField::Description, QStringLiteral("Descripción del Artículo"), 149),
            WrittenColumn(LineField::Reference, QStringLiteral("Referencia"), 69),
            ShownColumn(LineField::Serial, QStringLiteral("Serie"), 69),
            WrittenColumn(LineField::Unit, QStringLiteral("UNM"), 39),
            FigureColumn(ShownColumn(LineField::Quantity, QStringLiteral("Cantidad"), 54), WidestQuantityFigure()),
            price,
            FigureColumn(ShownColumn(LineField::Discount, QStringLiteral("%Des"), 39), WidestPercentFigure()),
            FigureColumn(WrittenColumn(LineField::Itbis, QStringLiteral("Impuesto"), 54), WidestAmountFigure()),
            FigureColumn(WrittenColumn(LineField::Total, QStringLiteral("Total"), 59), WidestAmountFigure()),
            deliveredLater,
            HiddenColumn(LineField::StockControlled),
            HiddenColumn(LineField::Stock),
            HiddenColumn(LineField::UnitCost),
            HiddenColumn(LineField::Taxable),
            HiddenColumn(LineField::BaseQuantity),
            HiddenColumn(LineField::Commission),
            HiddenColumn(LineField::NetPrice),
            HiddenColumn(LineField::Line),
            HiddenColumn(LineField::Subline),
            HiddenColumn(LineField::Comment),
            HiddenColumn(LineField::StandardCost),
            HiddenColumn(LineField::SoldWithoutStock),
            HiddenColumn(LineField::OutsideLimits),
            HiddenColumn(LineField::None),
            HiddenColumn(LineField::FirstProposedPrice),
        });
    }();
    return layout;
}

}  // namespace quorbit
