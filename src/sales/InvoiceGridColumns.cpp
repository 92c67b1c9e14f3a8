#include "sales/InvoiceGridColumns.h"

#include "platform/Errors.h"
#include "session/TextHelpers.h"

#include <QLocale>

namespace quorbit {

namespace {

QString Fixed(double value, int decimals)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(value, 'f', decimals);
}

// A number with the decimals it needs (quantities, percentages, stock).
QString Plain(double value) { return value == 0 ? QString() : QString::number(value, 'g', 15); }

QString Flag(bool value) { return value ? QStringLiteral("S") : QString(); }

double Number(const QString& text)
{
    try {
        return AmountTextToNumber(text);
    } catch (const UserError&) {
        return 0;
    }
}

bool IsYes(const QString& text) { return text.trimmed() == QLatin1String("S"); }

Money Amount(const QString& text) { return Money::fromDouble(Number(text), Rounding::RoundTo2Decimals()); }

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
    case LineField::MinimumPrice: return line.dpf_precio_minimo > 0 ? Fixed(line.dpf_precio_minimo, 2) : QString();
    }
    return QString();
}

void ReadCell(LineField field, const QString& cell, SaleLine& line)
{
    switch (field) {
    case LineField::None: break;
    case LineField::Warehouse: line.alm_codigo = cell.trimmed(); break;
    case LineField::Article: line.art_codigo = cell.trimmed(); break;
    case LineField::Description: line.art_descripcion = cell; break;
    case LineField::Reference: line.art_referencia = cell; break;
    case LineField::Serial: line.sar_codigo = cell.trimmed(); break;
    case LineField::Unit: line.unm_codigo = cell.trimmed(); break;
    case LineField::Quantity: line.quantity = Number(cell); break;
    case LineField::PriceWithoutInterest: line.priceWithoutInterest = Number(cell); break;
    case LineField::Price: line.price = Number(cell); break;
    case LineField::Discount: line.discountPercent = Number(cell); break;
    case LineField::Itbis: line.itbis = Amount(cell); break;
    case LineField::ItbisPercent: line.itbisPercent = Number(cell); break;
    case LineField::Total: line.total = Amount(cell); break;
    case LineField::DeliveredLater: line.deliveredLater = IsYes(cell); break;
    case LineField::StockControlled: line.stockControlled = IsYes(cell); break;
    case LineField::Stock: line.stock = Number(cell); break;
    case LineField::UnitCost: line.unitCost = Number(cell); break;
    case LineField::Taxable: line.taxable = IsYes(cell); break;
    case LineField::BaseQuantity: line.baseQuantity = Number(cell); break;
    case LineField::Commission: line.commissionPercent = Number(cell); break;
    case LineField::NetPrice: line.netPrice = Number(cell); break;
    case LineField::Line: line.lin_codigo = cell.trimmed(); break;
    case LineField::Subline: line.sbl_codigo = cell.trimmed(); break;
    case LineField::Comment: line.comment = cell; break;
    case LineField::StandardCost: line.standardCostFraction = Number(cell); break;
    case LineField::InitialShare: line.initialShare = Number(cell); break;
    case LineField::SoldWithoutStock: line.soldWithoutStock = IsYes(cell); break;
    case LineField::OutsideLimits: line.outsideLimits = IsYes(cell); break;
    case LineField::FirstProposedPrice: line.firstProposedPrice = Number(cell); break;
    case LineField::EnteredPrice: line.enteredPrice = Number(cell); break;
    case LineField::MaximumDiscount: line.maximumDiscountPercent = Number(cell); break;
    case LineField::PriceChangeAllowed: line.priceChangeAllowed = IsYes(cell); break;
    case LineField::MinimumPrice: line.dpf_precio_minimo = Number(cell); break;
    }
}

}  // namespace

QStringList CellsFromLine(const ItemGridLayout& layout, const SaleLine& line)
{
    QStringList cells;
    cells.reserve(layout.columnCount());
    for (int c = 0; c < layout.columnCount(); ++c) {
        const ItemGridColumn& column = layout.column(c);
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
    for (int c = 0; c < layout.columnCount(); ++c)
        ReadCell(layout.column(c).field, cells.value(c), line);
    return line;
}

}  // namespace quorbit
