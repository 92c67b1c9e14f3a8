/*
 * Shows up to three captioned figures in a row, each a pair of labels that appear and disappear
 * together. The constructor creates the pairs hidden, showValues then decides by the presence of
 * each figure which pairs are seen, and clearValues empties the texts without touching that
 * choice.
 */
#include "sales/ui/ItemValuesBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>

namespace quorbit {

ItemValuesBar::ItemValuesBar(QWidget* parent)
    : QWidget(parent)
{
    auto* values = new QHBoxLayout(this);
    values->setContentsMargins(0, 0, 0, 0);
    values->setSpacing(0);
    // Captures by reference, which is sound because it runs only inside the constructor. The
    // returned Value holds plain pointers; the labels belong to the bar.
    auto addValue = [&](const QString& caption, const char* name) {
        Value shown{new QLabel(caption, this), new QLabel(this)};
        shown.value->setObjectName(QString::fromLatin1(name));
        shown.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        shown.value->setMinimumWidth(80);
        shown.value->setContentsMargins(0, 0, 12, 0);
        values->addWidget(shown.caption);
        values->addWidget(shown.value);
        // Hidden explicitly, since Qt would otherwise show the child labels along with the bar.
        shown.caption->setVisible(false);
        shown.value->setVisible(false);
        return shown;
    };
    m_otherPrice = addValue(QStringLiteral("Otro Precio"), "lblotroprecio");
    m_cost = addValue(QStringLiteral("Costo"), "lblCosto");
    m_stock = addValue(QStringLiteral("Existencia"), "lblExistencia");
    values->addStretch();
}

void ItemValuesBar::clearValues()
{
    for (const Value& shown : {m_otherPrice, m_cost, m_stock})
        shown.value->clear();
}

void ItemValuesBar::showValues(std::optional<double> otherPrice, std::optional<double> cost,
                               std::optional<double> stock)
{
    const std::pair<Value, std::optional<double>> values[] = {{m_otherPrice, otherPrice}, {m_cost, cost},
                                                              {m_stock, stock}};
    // A figure of 1234.5 is written as "1,234.50". Without a figure the label keeps its old text
    // but is hidden, and it is overwritten before it is next shown.
    for (const auto& [shown, figure] : values) {
        // A unit price, unit cost or stock: "###,###,##0.00".
        if (figure)
            shown.value->setText(QLocale(QLocale::English, QLocale::UnitedStates).toString(*figure, 'f', 2));
        shown.value->setVisible(figure.has_value());
        shown.caption->setVisible(figure.has_value());
    }
}

}  // namespace quorbit
