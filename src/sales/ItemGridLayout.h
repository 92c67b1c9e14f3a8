#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace quorbit {

// A field of a line of the item grid (SaleLine). The grid's rules address fields; a
// layout says in which column, if any, each field sits.
enum class LineField {
    None,  // a column that holds nothing of the line (always empty)
    Warehouse,
    Article,
    Description,
    Reference,
    Serial,
    Unit,
    Quantity,
    PriceWithoutInterest,  // the unit price before the financing interest is built in
    Price,
    Discount,
    Itbis,
    ItbisPercent,
    Total,
    DeliveredLater,
    StockControlled,
    Stock,
    UnitCost,
    Taxable,
    BaseQuantity,
    Commission,
    NetPrice,
    Line,
    Subline,
    Comment,
    StandardCost,
    InitialShare,  // the down payment's share of one unit of the line
    SoldWithoutStock,
    OutsideLimits,
    FirstProposedPrice,
    EnteredPrice,
    MaximumDiscount,
    PriceChangeAllowed,
    MinimumPrice,
};

// A line rule refuses with a Refusal whose focus is the field of the cell the cursor
// goes to (none: the cell being left); the line keeps what the rule wrote into it
// before refusing (a price or discount set to 0.00). The focus of a field is its
// column of detalle_facturas; a focus that names no field of a line gives none (it
// names a box of the screen instead). Only the fields the cursor can be sent to have
// a focus.
QString LineFieldFocus(LineField field);
std::optional<LineField> LineFieldOfFocus(const QString& focus);

// What leaving a price column runs and what typing into it asks.
enum class PriceRule {
    None,     // an ordinary column
    Checked,  // typing asks for the right to change prices; leaving it with a price runs
              // the price checks (CheckPriceLeave)
};

// One column of the item grid.
struct ItemGridColumn {
    LineField field = LineField::None;
    QString caption;             // the heading; empty on a hidden column
    int width = 0;               // the least width of a shown column, in pixels
    bool hidden = false;
    bool readOnly = false;       // the cell takes no editor: it is written by the rules only
    bool ignoresTyping = false;  // a character typed into the cell is dropped
    bool rightAligned = false;
    QString widest;              // the widest figure the column shows (it is made as wide)
    int decimals = -1;           // the quantity column: its figures shown with this many
                                 // decimals ("#,0.00" for 2); -1: as many as they need
    PriceRule price = PriceRule::None;
};

// The item grid's columns: which line field sits in which column, with its caption,
// width and editing. A screen hands its layout to the item-grid panel; the line
// rules never see columns, only fields. The layout must hold the article, quantity,
// price and discount fields, each field at most once.
class ItemGridLayout {
public:
    // Throws std::invalid_argument for a layout that breaks the rule above.
    explicit ItemGridLayout(QList<ItemGridColumn> columns);

    int columnCount() const { return int(m_columns.size()); }
    const ItemGridColumn& column(int index) const { return m_columns.at(index); }
    // The field of a column; None outside the grid.
    LineField fieldAt(int column) const;
    // The column of a field, nothing when the layout does not show it.
    std::optional<int> columnOf(LineField field) const;
    bool has(LineField field) const { return columnOf(field).has_value(); }
    // The column of a field every layout holds (article, quantity, price, discount).
    int requiredColumn(LineField field) const;
    // Where a new line starts: the warehouse column, or the article's without one.
    int entryColumn() const;
    // The headings of every column, empty for the hidden ones.
    QStringList captions() const;

private:
    QList<ItemGridColumn> m_columns;
};

// The widest amount a column of line amounts or a total shows (tens of millions).
QString WidestAmountFigure();

// The standard invoice's 27 columns: "Alm", "Artículo", "Descripción del Artículo",
// "Referencia", "Serie", "UNM", "Cantidad", "Precio", "%Des", "Impuesto", "Total",
// "RETIRO", then 15 hidden columns with the line's stock control, stock, costs, net
// price, commission, line and sub-line, comment, the out-of-stock and outside-limits
// marks and the first proposed price (one hidden column holds nothing).
const ItemGridLayout& StandardItemGridLayout();

}  // namespace quorbit
