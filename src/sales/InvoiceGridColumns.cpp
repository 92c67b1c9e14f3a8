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

}  // namespace

QStringList InvoiceGridCaptions()
{
    QStringList captions{QStringLiteral("Alm"),      QStringLiteral("Artículo"), QStringLiteral("Descripción del Artículo"),
                         QStringLiteral("Referencia"), QStringLiteral("Serie"),  QStringLiteral("UNM"),
                         QStringLiteral("Cantidad"), QStringLiteral("Precio"),   QStringLiteral("%Des"),
                         QStringLiteral("Impuesto"), QStringLiteral("Total"),    QStringLiteral("RETIRO")};
    while (captions.size() < InvoiceGridColumnCount)
        captions << QString();
    return captions;
}

QList<int> InvoiceGridWidths() { return {28, 71, 149, 69, 69, 39, 54, 59, 39, 54, 59, 58}; }

QStringList CellsFromLine(const SaleLine& line)
{
    QStringList cells(InvoiceGridColumnCount);
    cells[ColWarehouse] = line.alm_codigo;
    cells[ColArticle] = line.art_codigo;
    cells[ColDescription] = line.art_descripcion;
    cells[ColReference] = line.art_referencia;
    cells[ColSerial] = line.sar_codigo;
    cells[ColUnit] = line.unm_codigo;
    cells[ColQuantity] = Plain(line.quantity);
    cells[ColPrice] = line.hasArticle() ? Fixed(line.price, 2) : QString();
    cells[ColDiscount] = Plain(line.discountPercent);
    cells[ColItbis] = line.hasArticle() ? Fixed(line.itbis.toDouble(), 2) : QString();
    cells[ColTotal] = line.hasArticle() ? Fixed(line.total.toDouble(), 2) : QString();
    cells[ColDeliveredLater] = line.hasArticle() ? (line.deliveredLater ? QStringLiteral("S") : QStringLiteral("N"))
                                                 : QString();
    cells[ColStockControlled] = Flag(line.stockControlled);
    cells[ColStock] = Plain(line.stock);
    cells[ColUnitCost] = Plain(line.unitCost);
    cells[ColTaxable] = Flag(line.taxable);
    cells[ColBaseQuantity] = Plain(line.baseQuantity);
    cells[ColCommission] = Plain(line.commissionPercent);
    cells[ColNetPrice] = Plain(line.netPrice);
    cells[ColLine] = line.lin_codigo;
    cells[ColSubline] = line.sbl_codigo;
    cells[ColComment] = line.comment;
    cells[ColStandardCost] = Plain(line.standardCostFraction);
    cells[ColSoldWithoutStock] = Flag(line.soldWithoutStock);
    cells[ColOutsideLimits] = Flag(line.outsideLimits);
    cells[ColFirstProposedPrice] = Plain(line.firstProposedPrice);
    return cells;
}

SaleLine LineFromCells(const QStringList& cells)
{
    auto cell = [&cells](int column) { return cells.value(column); };
    SaleLine line;
    line.alm_codigo = cell(ColWarehouse).trimmed();
    line.art_codigo = cell(ColArticle).trimmed();
    line.art_descripcion = cell(ColDescription);
    line.art_referencia = cell(ColReference);
    line.sar_codigo = cell(ColSerial).trimmed();
    line.unm_codigo = cell(ColUnit).trimmed();
    line.quantity = Number(cell(ColQuantity));
    line.price = Number(cell(ColPrice));
    line.discountPercent = Number(cell(ColDiscount));
    line.itbis = Money::fromDouble(Number(cell(ColItbis)), Rounding::RoundTo2Decimals());
    line.total = Money::fromDouble(Number(cell(ColTotal)), Rounding::RoundTo2Decimals());
    line.deliveredLater = IsYes(cell(ColDeliveredLater));
    line.stockControlled = IsYes(cell(ColStockControlled));
    line.stock = Number(cell(ColStock));
    line.unitCost = Number(cell(ColUnitCost));
    line.taxable = IsYes(cell(ColTaxable));
    line.baseQuantity = Number(cell(ColBaseQuantity));
    line.commissionPercent = Number(cell(ColCommission));
    line.netPrice = Number(cell(ColNetPrice));
    line.lin_codigo = cell(ColLine).trimmed();
    line.sbl_codigo = cell(ColSubline).trimmed();
    line.comment = cell(ColComment);
    line.standardCostFraction = Number(cell(ColStandardCost));
    line.soldWithoutStock = IsYes(cell(ColSoldWithoutStock));
    line.outsideLimits = IsYes(cell(ColOutsideLimits));
    line.firstProposedPrice = Number(cell(ColFirstProposedPrice));
    return line;
}

}  // namespace quorbit
