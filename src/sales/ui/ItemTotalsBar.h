#pragma once

#include "sales/InvoiceAmounts.h"

#include <QWidget>

class QHeaderView;

namespace quorbit {

// The totals under an item grid: a bar of captions (HeaderControl2: "Total Items",
// "Monto Bruto", "Monto Descuento", "Sub Total", "Monto Impuesto", "Monto Neto" and
// one without a caption) over a bar of the figures (HeaderControl3): the number of
// items, the five amounts and the cost.
class ItemTotalsBar : public QWidget {
    Q_OBJECT
public:
    explicit ItemTotalsBar(QWidget* parent = nullptr);

    // The number of items and the totals.
    void showTotals(int items, const InvoiceTotals& totals);
    // The number of items alone.
    void showItemCount(int items);
    // The net total as shown (section 5), as text and as an amount (0 when empty).
    QString netText() const;
    Money net() const;

private:
    void setSection(int section, const QString& text);

    QHeaderView* m_captions = nullptr;  // HeaderControl2
    QHeaderView* m_figures = nullptr;   // HeaderControl3
};

}  // namespace quorbit
