/*
 * Converts a sale line to the text cells of a grid row and back, one cell for each column of the
 * layout. CellsFromLine formats through CellOf and LineFromCells parses through ReadCell, so the
 * two switches mirror each other: a field added to one needs a matching case in the other. What
 * differs between columns on the way back is the number reader, strict for cells a clerk types and
 * lenient for cells the program wrote. Nothing is kept between calls.
 */
#include "sales/InvoiceGridColumns.h"

#include "platform/TypedNumber.h"

#include <QLocale>

namespace quorbit {

namespace {

// Formats with thousands commas whatever the machine's regional settings: 1234.5 with 2 decimals
// gives "1,234.50". Written strips those commas before it parses.
QString Fixed(double value, int decimals)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(value, 'f', decimals);
}

// A number with the decimals it needs (quantities, percentages, stock), never in
// exponent form, so that a cell the clerk may type into reads back as a typed number.
QString Plain(double value)
{
    // Zero is shown as a blank, which both number readers take back as 0.
    if (value == 0)
        return QString();
    // Fifteen significant digits drop the binary noise of a double, so 0.1 + 0.2 shows as 0.3. The
    // 'g' format turns to an exponent for very small or very large values, such as 1e-05, and
    // those go on to the fixed form below.
    QString text = QString::number(value, 'g', 15);
    if (!text.contains(QLatin1Char('e')))
        return text;
    text = QString::number(value, 'f', 15);
    // The fixed text has a decimal point, so the loop cannot eat zeros of the whole part:
    // 0.000010000000000 becomes 0.00001, and 1e15 is cut back to its point, which the next test
    // removes.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

// False is a blank cell, and IsYes reads anything but a capital S as false, so a blank and an N
// come back alike.
QString Flag(bool value) { return value ? QStringLiteral("S") : QString(); }

// A cell the program wrote itself (a hidden column, the ITBIS, the total): read as
// written, its thousands commas ignored; an empty cell is 0.
double Written(const QString& text)
{
    QString plain = text.trimmed();
    plain.remove(QLatin1Char(','));
    return QLocale::c().toDouble(plain);
}

bool IsYes(const QString& text) { return text.trimmed() == QLatin1String("S"); }

// Whether a clerk types into the column: it is shown and takes an editor.
bool Typed(const ItemGridColumn& column) { return !column.hidden && !column.readOnly; }

// The fields of a line that hold a number.
bool NumberField(LineField field)
{
    // Holds the same fields that ReadCell passes to its number reader. A numeric field left out
    // here falls to the default, and TakesTypedNumber then answers false for its column.
    switch (field) {
    case LineField::Quantity:
    case LineField::PriceWithoutInterest:
    case LineField::Price:
    case LineField::Discount:
    case LineField::Itbis:
    case LineField::ItbisPercent:
    case LineField::Total:
    case LineField::Stock:
    case LineField::UnitCost:
    case LineField::BaseQuantity:
    case LineField::Commission:
    case LineField::NetPrice:
    case LineField::StandardCost:
    case LineField::InitialShare:
    case LineField::FirstProposedPrice:
    case LineField::EnteredPrice:
    case LineField::MaximumDiscount:
    case LineField::MinimumPrice:
        return true;
    default:
        return false;
    }
}

QString CellOf(LineField field, const SaleLine& line)
{
    // Prices and amounts of a line without an article stay empty.
    const bool article = line.hasArticle();
    switch (field) {
    case LineField::None: return QString();
    case LineField::Warehouse: return line.alm_codigo;
    case LineField::Article: return line.art_codigo;
    case LineField::Description: return line.art_descripcion;
    case LineField::Reference: return line.art_referencia;
    case LineField::Serial: return line.sar_codigo;
    case LineField::Unit: return line.unm_codigo;
    case LineField::Quantity: return Plain(line.quantity);
    // Fixed at two decimals, the price loses finer digits on a round trip: 10.126 is shown and
    // read back as 10.13. Fields written with Plain, such as the net price and the unit cost, are
    // not cut to two decimals.
    case LineField::PriceWithoutInterest: return article ? Fixed(line.priceWithoutInterest, 2) : QString();
    case LineField::Price: return article ? Fixed(line.price, 2) : QString();
    case LineField::Discount: return Plain(line.discountPercent);
    case LineField::Itbis: return article ? Fixed(line.itbis.toDouble(), 2) : QString();
    case LineField::ItbisPercent: return Plain(line.itbisPercent);
    case LineField::Total: return article ? Fixed(line.total.toDouble(), 2) : QString();
    case LineField::DeliveredLater:
        return article ? (line.deliveredLater ? QStringLiteral("S") : QStringLiteral("N")) : QString();
    case LineField::StockControlled: return Flag(line.stockControlled);
    case LineField::Stock: return Plain(line.stock);
    case LineField::UnitCost: return Plain(line.unitCost);
    case LineField::Taxable: return Flag(line.taxable);
    case LineField::BaseQuantity: return Plain(line.baseQuantity);
    case LineField::Commission: return Plain(line.commissionPercent);
    case LineField::NetPrice: return Plain(line.netPrice);
    case LineField::Line: return line.lin_codigo;
    case LineField::Subline: return line.sbl_codigo;
    case LineField::Comment: return line.comment;
    case LineField::StandardCost: return Plain(line.standardCostFraction);
    case LineField::InitialShare: return Plain(line.initialShare);
    case LineField::SoldWithoutStock: return Flag(line.soldWithoutStock);
    case LineField::OutsideLimits: return Flag(line.outsideLimits);
    case LineField::FirstProposedPrice: return Plain(line.firstProposedPrice);
    case LineField::EnteredPrice: return Plain(line.enteredPrice);
    case LineField::MaximumDiscount: return Plain(line.maximumDiscountPercent);
    case LineField::PriceChangeAllowed:
        return article ? (line.priceChangeAllowed ? QStringLiteral("S") : QStringLiteral("N")) : QString();
    // Blank unless above 0, so a negative minimum reads back as 0.
    case LineField::MinimumPrice: return line.dpf_precio_minimo > 0 ? Fixed(line.dpf_precio_minimo, 2) : QString();
    }
    return QString();
}

// A cell read into its field of the line; `number` reads the cells that hold numbers.
template <typename NumberReader>
void ReadCell(LineField field, const QString& cell, SaleLine& line, NumberReader number)
{
    switch (field) {
    case LineField::None: break;
    case LineField::Warehouse: line.alm_codigo = cell.trimmed(); break;
    case LineField::Article: line.art_codigo = cell.trimmed(); break;
    case LineField::Description: line.art_descripcion = cell; break;
    case LineField::Reference: line.art_referencia = cell; break;
    case LineField::Serial: line.sar_codigo = cell.trimmed(); break;
    case LineField::Unit: line.unm_codigo = cell.trimmed(); break;
    case LineField::Quantity: line.quantity = number(cell); break;
    case LineField::PriceWithoutInterest: line.priceWithoutInterest = number(cell); break;
    case LineField::Price: line.price = number(cell); break;
    case LineField::Discount: line.discountPercent = number(cell); break;
    case LineField::Itbis: line.itbis = Money::fromDouble(number(cell), Rounding::RoundTo2Decimals()); break;
    case LineField::ItbisPercent: line.itbisPercent = number(cell); break;
    case LineField::Total: line.total = Money::fromDouble(number(cell), Rounding::RoundTo2Decimals()); break;
    case LineField::DeliveredLater: line.deliveredLater = IsYes(cell); break;
    case LineField::StockControlled: line.stockControlled = IsYes(cell); break;
    case LineField::Stock: line.stock = number(cell); break;
    case LineField::UnitCost: line.unitCost = number(cell); break;
    case LineField::Taxable: line.taxable = IsYes(cell); break;
    case LineField::BaseQuantity: line.baseQuantity = number(cell); break;
    case LineField::Commission: line.commissionPercent = number(cell); break;
    case LineField::NetPrice: line.netPrice = number(cell); break;
    case LineField::Line: line.lin_codigo = cell.trimmed(); break;
    case LineField::Subline: line.sbl_codigo = cell.trimmed(); break;
    case LineField::Comment: line.comment = cell; break;
    case LineField::StandardCost: line.standardCostFraction = number(cell); break;
    case LineField::InitialShare: line.initialShare = number(cell); break;
    case LineField::SoldWithoutStock: line.soldWithoutStock = IsYes(cell); break;
    case LineField::OutsideLimits: line.outsideLimits = IsYes(cell); break;
    case LineField::FirstProposedPrice: line.firstProposedPrice = number(cell); break;
    case LineField::EnteredPrice: line.enteredPrice = number(cell); break;
    case LineField::MaximumDiscount: line.maximumDiscountPercent = number(cell); break;
    case LineField::PriceChangeAllowed: line.priceChangeAllowed = IsYes(cell); break;
    case LineField::MinimumPrice: line.dpf_precio_minimo = number(cell); break;
    }
}

}  // namespace

QStringList CellsFromLine(const ItemGridLayout& layout, const SaleLine& line)
{
    // Each column adds exactly one cell, even a column of no field, because LineFromCells finds a
    // cell by its column's index.
    QStringList cells;
    cells.reserve(layout.columnCount());
    for (int c = 0; c < layout.columnCount(); ++c) {
        const ItemGridColumn& column = layout.column(c);
        // A column with a set number of decimals pads the quantity, 3 as 3.00 for two decimals; a
        // negative setting leaves it to Plain, which gives 3. Zero skips the padding, so it shows
        // as a blank and not as 0.00.
        if (column.field == LineField::Quantity && column.decimals >= 0 && line.quantity != 0)
            cells << Fixed(line.quantity, column.decimals);
        else
            cells << CellOf(column.field, line);
    }
    return cells;
}

SaleLine LineFromCells(const ItemGridLayout& layout, const QStringList& cells)
{
    SaleLine line;
    for (int c = 0; c < layout.columnCount(); ++c) {
        const ItemGridColumn& column = layout.column(c);
        // The column, not the field, picks the reader: the same price is read strictly where it is
        // editable and leniently where it is read-only or hidden. A row shorter than the layout
        // reads as blanks, since QStringList::value gives an empty string past the end. If two
        // columns show one field, the later one wins.
        if (Typed(column))
            ReadCell(column.field, cells.value(c), line,
                     [&column](const QString& text) { return TypedCellNumber(column.field, text); });
        else
            ReadCell(column.field, cells.value(c), line, Written);
    }
    return line;
}

bool TakesTypedNumber(const ItemGridLayout& layout, int column)
{
    // The range is tested first, so layout.column is reached only with a valid index. Typed is the
    // same test LineFromCells uses, so the two agree on which cells get the strict reader.
    return column >= 0 && column < layout.columnCount() && Typed(layout.column(column)) &&
           NumberField(layout.column(column).field);
}

double TypedCellNumber(LineField field, const QString& cell)
{
    return AmountTextToNumber(cell, LineFieldFocus(field));
}

}  // namespace quorbit
