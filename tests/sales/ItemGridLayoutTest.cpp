#include "sales/InvoiceGridColumns.h"
#include "sales/InvoiceGridRules.h"
#include "sales/ItemGridLayout.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace quorbit;

namespace {

// The standard layout without its reference and serial columns, with the price
// under another caption and the warehouse moved behind the description: a grid
// whose fields sit in other columns than the standard ones.
ItemGridLayout NarrowLayout()
{
    const ItemGridLayout& standard = StandardItemGridLayout();
    QList<ItemGridColumn> columns;
    ItemGridColumn warehouse;
    for (int c = 0; c < standard.columnCount(); ++c) {
        ItemGridColumn column = standard.column(c);
        if (column.field == LineField::Reference || column.field == LineField::Serial)
            continue;
        if (column.field == LineField::Warehouse) {
            warehouse = column;
            continue;
        }
        if (column.field == LineField::Price)
            column.caption = "P. Unitario";
        columns << column;
        if (column.field == LineField::Description)
            columns << warehouse;
    }
    return ItemGridLayout(columns);
}

SaleLine SampleLine()
{
    SaleLine line;
    line.alm_codigo = "01";
    line.art_codigo = "0001";
    line.art_descripcion = "ARROZ";
    line.art_referencia = "REF-1";
    line.sar_codigo = "S-9";
    line.unm_codigo = "UND";
    line.quantity = 2.5;
    line.price = 1234.5;
    line.discountPercent = 10;
    line.itbis = Money::parse("500.00");
    line.total = Money::parse("3277.50");
    line.deliveredLater = true;
    line.stockControlled = true;
    line.stock = 100;
    line.unitCost = 75.25;
    line.taxable = true;
    line.baseQuantity = 30;
    line.commissionPercent = 2;
    line.netPrice = 1046.186441;
    line.lin_codigo = "L1";
    line.sbl_codigo = "S1";
    line.comment = "a comment";
    line.standardCostFraction = 0.4;
    line.soldWithoutStock = true;
    line.outsideLimits = true;
    line.firstProposedPrice = 1300;
    return line;
}

// The standard invoice grid keeps its columns: the fields the screens and their
// tests find by column, its headings and its hidden columns.
TEST(ItemGridLayout, TheStandardLayoutIsTheInvoiceGrid)
{
    const ItemGridLayout& layout = StandardItemGridLayout();
    ASSERT_EQ(layout.columnCount(), 27);
    const std::pair<LineField, int> places[] = {
        {LineField::Warehouse, 0},       {LineField::Article, 1},         {LineField::Description, 2},
        {LineField::Reference, 3},       {LineField::Serial, 4},          {LineField::Unit, 5},
        {LineField::Quantity, 6},        {LineField::Price, 7},           {LineField::Discount, 8},
        {LineField::Itbis, 9},           {LineField::Total, 10},          {LineField::DeliveredLater, 11},
        {LineField::StockControlled, 12}, {LineField::UnitCost, 14},      {LineField::NetPrice, 18},
        {LineField::Comment, 21},        {LineField::OutsideLimits, 24},  {LineField::FirstProposedPrice, 26},
    };
    for (const auto& [field, column] : places) {
        EXPECT_EQ(layout.columnOf(field), column) << column;
        EXPECT_EQ(layout.fieldAt(column), field) << column;
    }
    EXPECT_EQ(layout.fieldAt(25), LineField::None);
    EXPECT_EQ(layout.fieldAt(27), LineField::None);
    EXPECT_FALSE(layout.has(LineField::PriceWithoutInterest));
    EXPECT_EQ(layout.entryColumn(), 0);
    const QStringList captions = layout.captions();
    EXPECT_EQ(captions.mid(0, 12),
              (QStringList{"Alm", "Artículo", "Descripción del Artículo", "Referencia", "Serie", "UNM", "Cantidad",
                           "Precio", "%Des", "Impuesto", "Total", "RETIRO"}));
    for (int c = 12; c < 27; ++c) {
        EXPECT_TRUE(layout.column(c).hidden) << c;
        EXPECT_TRUE(captions.at(c).isEmpty()) << c;
    }
    EXPECT_EQ(layout.column(7).price, PriceRule::Checked);
}

TEST(ItemGridLayout, ALayoutNeedsTheLineFieldsOnce)
{
    const auto column = [](LineField field) {
        ItemGridColumn c;
        c.field = field;
        return c;
    };
    const QList<ItemGridColumn> essential{column(LineField::Article), column(LineField::Quantity),
                                          column(LineField::Price), column(LineField::Discount)};
    EXPECT_NO_THROW(ItemGridLayout(essential + QList{column(LineField::None), column(LineField::None)}));
    EXPECT_EQ(ItemGridLayout(essential).entryColumn(), 0) << "without a warehouse a line starts at the article";
    EXPECT_THROW(ItemGridLayout(essential + QList{column(LineField::Quantity)}), std::invalid_argument);
    for (int missing = 0; missing < essential.size(); ++missing) {
        QList<ItemGridColumn> columns = essential;
        columns.removeAt(missing);
        EXPECT_THROW(ItemGridLayout{columns}, std::invalid_argument) << missing;
    }
}

// A line goes into a row's cells and comes back whole, in the standard layout and in
// one whose fields sit elsewhere; a field the layout leaves out comes back empty.
TEST(ItemGridLayout, ALineGoesIntoItsCellsAndBack)
{
    const SaleLine line = SampleLine();
    const ItemGridLayout narrow = NarrowLayout();
    for (const ItemGridLayout* layout : {&StandardItemGridLayout(), &narrow}) {
        const QStringList cells = CellsFromLine(*layout, line);
        ASSERT_EQ(cells.size(), layout->columnCount());
        EXPECT_EQ(cells.at(*layout->columnOf(LineField::Price)), "1,234.50");
        EXPECT_EQ(cells.at(*layout->columnOf(LineField::Quantity)), "2.5");
        EXPECT_EQ(cells.at(*layout->columnOf(LineField::Total)), "3,277.50");
        EXPECT_EQ(cells.at(*layout->columnOf(LineField::DeliveredLater)), "S");
        const SaleLine back = LineFromCells(*layout, cells);
        EXPECT_EQ(back.alm_codigo, "01");
        EXPECT_EQ(back.art_codigo, "0001");
        EXPECT_DOUBLE_EQ(back.price, 1234.5);
        EXPECT_DOUBLE_EQ(back.netPrice, 1046.186441);
        EXPECT_EQ(back.total, line.total);
        EXPECT_EQ(back.comment, line.comment);
        EXPECT_TRUE(back.outsideLimits);
        EXPECT_DOUBLE_EQ(back.firstProposedPrice, 1300);
    }
    EXPECT_EQ(StandardItemGridLayout().columnCount() - narrow.columnCount(), 2);
    const QStringList cells = CellsFromLine(narrow, line);
    EXPECT_EQ(cells.mid(0, 4), (QStringList{"0001", "ARROZ", "01", "UND"}));
    const SaleLine back = LineFromCells(narrow, cells);
    EXPECT_EQ(back.art_referencia, "");
    EXPECT_EQ(back.sar_codigo, "");

    // A row without an article shows no price, amounts or delivery mark.
    const QStringList empty = CellsFromLine(narrow, SaleLine());
    EXPECT_EQ(empty.join(""), "");
}

// The cells a clerk types a number into are read the one strict way: a text that is
// no number refuses the row, naming the field; the cells the program writes (the
// ITBIS, the total, the hidden columns) are read as written, and a figure the program
// writes into a typed cell is never in exponent form.
TEST(ItemGridLayout, TypedNumbersAreReadStrictlyAndWrittenOnesAsWritten)
{
    const ItemGridLayout& layout = StandardItemGridLayout();
    const QStringList cells = CellsFromLine(layout, SampleLine());
    const QString letters(2000, QLatin1Char('x'));
    struct Case {
        LineField field;
        QString typed;
        QString message;
        const char* focus;
    };
    const Case cases[] = {
        {LineField::Discount, "10,5", "'10,5' no es un número válido.", "dfa_pdescuento"},
        {LineField::Quantity, "1.500.00", "'1.500.00' no es un número válido.", "dfa_cantidad"},
        {LineField::Quantity, "1,00", "'1,00' no es un número válido.", "dfa_cantidad"},
        {LineField::Price, "1e5", "'1e5' no es un número válido.", "dfa_precio"},
        {LineField::Price, QString(26, QLatin1Char('9')), "Monto fuera de rango.", "dfa_precio"},
        {LineField::Price, letters, "'" + letters + "' no es un número válido.", "dfa_precio"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.left(20).toStdString());
        const int column = *layout.columnOf(c.field);
        EXPECT_TRUE(TakesTypedNumber(layout, column));
        QStringList typed = cells;
        typed[column] = c.typed;
        try {
            LineFromCells(layout, typed);
            ADD_FAILURE() << "read as a number";
        } catch (const Refusal& refusal) {
            EXPECT_EQ(refusal.text(), c.message);
            EXPECT_EQ(refusal.focus(), c.focus);
        }
    }

    // Written cells: in the program's own forms, exponents included.
    for (LineField field : {LineField::Itbis, LineField::Total, LineField::NetPrice, LineField::UnitCost})
        EXPECT_FALSE(TakesTypedNumber(layout, *layout.columnOf(field)));
    QStringList written = cells;
    written[*layout.columnOf(LineField::NetPrice)] = "1e-05";
    written[*layout.columnOf(LineField::Total)] = "1,234.56";
    const SaleLine line = LineFromCells(layout, written);
    EXPECT_DOUBLE_EQ(line.netPrice, 0.00001);
    EXPECT_EQ(line.total, Money::parse("1234.56"));

    SaleLine tiny = SampleLine();
    tiny.discountPercent = 1.5e-14;
    tiny.quantity = 0.00001;
    const QStringList shown = CellsFromLine(layout, tiny);
    EXPECT_EQ(shown.at(*layout.columnOf(LineField::Discount)), "0.000000000000015");
    EXPECT_EQ(shown.at(*layout.columnOf(LineField::Quantity)), "0.00001");
    EXPECT_DOUBLE_EQ(LineFromCells(layout, shown).quantity, 0.00001);
}

// Enter takes the cursor by the fields of the layout: the narrow layout's quantity,
// discount and entry cells sit in other columns than the standard ones.
TEST(ItemGridLayout, EnterFollowsTheLayout)
{
    const ItemGridLayout narrow = NarrowLayout();
    SaleLine complete = SampleLine();
    SaleDocument doc;
    doc.lines = {complete, complete};
    struct Case {
        const char* name;
        int row, column;
        std::optional<NextCell> next;
    };
    // Article 0, description 1, warehouse 2, unit 3, quantity 4, price 5, discount 6.
    const Case cases[] = {
        {"article to quantity", 0, 0, NextCell{0, 4, false}},
        {"description to warehouse", 0, 1, NextCell{0, 2, false}},
        {"unit to quantity", 0, 3, NextCell{0, 4, false}},
        {"price to discount", 0, 5, NextCell{0, 6, false}},
        {"discount of a middle row to the next article", 0, 6, NextCell{1, 0, false}},
        {"discount of the last row appends a row at its warehouse", 1, 6, NextCell{2, 2, true}},
        {"nothing after the discount", 1, 7, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<NextCell> next = NextCellStep(doc, narrow, c.row, c.column);
        ASSERT_EQ(next.has_value(), c.next.has_value());
        if (next) {
            EXPECT_EQ(next->row, c.next->row);
            EXPECT_EQ(next->column, c.next->column);
            EXPECT_EQ(next->appendRow, c.next->appendRow);
        }
    }
}

}  // namespace
