#pragma once

#include <QWidget>
#include <optional>

class QLabel;

namespace quorbit {

// The values an item grid shows beside the line being entered: the article's other
// price ("Otro Precio", lblotroprecio), the line's cost ("Costo", lblCosto) and its
// stock ("Existencia", lblExistencia). Each shows only when the billing parameters
// ask for it; all three start hidden.
class ItemValuesBar : public QWidget {
    Q_OBJECT
public:
    explicit ItemValuesBar(QWidget* parent = nullptr);

    // Empties the three values (their shown or hidden state stays).
    void clearValues();
    // Shows each value that is given ("###,###,##0.00") with its caption and hides
    // the others.
    void showValues(std::optional<double> otherPrice, std::optional<double> cost, std::optional<double> stock);

private:
    struct Value {
        QLabel* caption = nullptr;
        QLabel* value = nullptr;
    };
    Value m_otherPrice;
    Value m_cost;
    Value m_stock;
};

}  // namespace quorbit
