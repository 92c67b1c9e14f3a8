#include "sales/ItemGridLayout.h"

#include <stdexcept>

namespace quorbit {

namespace {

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

const LineField kRequiredFields[] = {LineField::Article, LineField::Quantity, LineField::Price, LineField::Discount};

// The widest figure a column of quantities and of discounts shows.
const QString kWidestQuantity = QStringLiteral("999999.999");
const QString kWidestPercent = QStringLiteral("100.00");

ItemGridColumn Shown(LineField field, const QString& caption, int width)
{
    ItemGridColumn column;
    column.field = field;
    column.caption = caption;
    column.width = width;
    return column;
}

// A column the rules write and the user only reads.
ItemGridColumn Written(LineField field, const QString& caption, int width)
{
    ItemGridColumn column = Shown(field, caption, width);
    column.readOnly = true;
    column.ignoresTyping = true;
    return column;
}

ItemGridColumn Figure(ItemGridColumn column, const QString& widest)
{
    column.rightAligned = true;
    column.widest = widest;
    return column;
}

ItemGridColumn Hidden(LineField field)
{
    ItemGridColumn column;
    column.field = field;
    column.hidden = true;
    return column;
}

}  // namespace

QString LineFieldFocus(LineField field)
{
    for (const auto& f : kFieldFocus) {
        if (f.field == field)
            return QString::fromLatin1(f.focus);
    }
    return QString();
}

std::optional<LineField> LineFieldOfFocus(const QString& focus)
{
    for (const auto& f : kFieldFocus) {
        if (focus == QLatin1String(f.focus))
            return f.field;
    }
    return std::nullopt;
}

QString WidestAmountFigure() { return QStringLiteral("99,999,999.99"); }

ItemGridLayout::ItemGridLayout(QList<ItemGridColumn> columns)
    : m_columns(std::move(columns))
{
    for (int i = 0; i < m_columns.size(); ++i) {
        const LineField field = m_columns.at(i).field;
        for (int j = i + 1; field != LineField::None && j < m_columns.size(); ++j)
            if (m_columns.at(j).field == field)
                throw std::invalid_argument("an item-grid layout shows a line field twice");
    }
    for (LineField field : kRequiredFields)
        if (!has(field))
            throw std::invalid_argument("an item-grid layout lacks the article, quantity, price or discount");
}

LineField ItemGridLayout::fieldAt(int column) const
{
    if (column < 0 || column >= m_columns.size())
        return LineField::None;
    return m_columns.at(column).field;
}

std::optional<int> ItemGridLayout::columnOf(LineField field) const
{
    if (field == LineField::None)
        return std::nullopt;
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns.at(c).field == field)
            return c;
    return std::nullopt;
}

int ItemGridLayout::requiredColumn(LineField field) const
{
    const std::optional<int> column = columnOf(field);
    if (!column)
        throw std::invalid_argument("the item-grid layout does not show the field");
    return *column;
}

int ItemGridLayout::entryColumn() const
{
    return columnOf(LineField::Warehouse).value_or(requiredColumn(LineField::Article));
}

QStringList ItemGridLayout::captions() const
{
    QStringList captions;
    for (const ItemGridColumn& column : m_columns)
        captions << (column.hidden ? QString() : column.caption);
    return captions;
}

const ItemGridLayout& StandardItemGridLayout()
{
    static const ItemGridLayout layout = [] {
        ItemGridColumn price = Figure(Shown(LineField::Price, QStringLiteral("Precio"), 59), WidestAmountFigure());
        price.price = PriceRule::Checked;
        // "RETIRO" takes no editor: a double click marks it.
        ItemGridColumn deliveredLater = Shown(LineField::DeliveredLater, QStringLiteral("RETIRO"), 58);
        deliveredLater.readOnly = true;
        return ItemGridLayout({
            Shown(LineField::Warehouse, QStringLiteral("Alm"), 28),
            Shown(LineField::Article, QStringLiteral("Artículo"), 71),
            Shown(LineField::Description, QStringLiteral("Descripción del Artículo"), 149),
            Written(LineField::Reference, QStringLiteral("Referencia"), 69),
            Shown(LineField::Serial, QStringLiteral("Serie"), 69),
            Written(LineField::Unit, QStringLiteral("UNM"), 39),
            Figure(Shown(LineField::Quantity, QStringLiteral("Cantidad"), 54), kWidestQuantity),
            price,
            Figure(Shown(LineField::Discount, QStringLiteral("%Des"), 39), kWidestPercent),
            Figure(Written(LineField::Itbis, QStringLiteral("Impuesto"), 54), WidestAmountFigure()),
            Figure(Written(LineField::Total, QStringLiteral("Total"), 59), WidestAmountFigure()),
            deliveredLater,
            Hidden(LineField::StockControlled),
            Hidden(LineField::Stock),
            Hidden(LineField::UnitCost),
            Hidden(LineField::Taxable),
            Hidden(LineField::BaseQuantity),
            Hidden(LineField::Commission),
            Hidden(LineField::NetPrice),
            Hidden(LineField::Line),
            Hidden(LineField::Subline),
            Hidden(LineField::Comment),
            Hidden(LineField::StandardCost),
            Hidden(LineField::SoldWithoutStock),
            Hidden(LineField::OutsideLimits),
            Hidden(LineField::None),
            Hidden(LineField::FirstProposedPrice),
        });
    }();
    return layout;
}

}  // namespace quorbit
