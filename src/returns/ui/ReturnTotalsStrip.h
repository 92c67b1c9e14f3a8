#pragma once

#include "returns/ReturnLine.h"

#include <QString>
#include <QWidget>

class QHeaderView;
class QStandardItemModel;

namespace quorbit {

// The totals bar of a return: seven sections under the captions "Total Items",
// "Monto Bruto", "Monto Descuento", "Sub Total", "Monto Impuesto", "Monto Neto" and a
// hidden one holding the cost of the returned goods.
class ReturnTotalsStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSections = 7;

    explicit ReturnTotalsStrip(QWidget* parent = nullptr);

    // Shows the totals: the item count "###,###,##0", the amounts "###,###,##0.00",
    // the cost as a plain number.
    void show(const ReturnTotals& totals);
    using QWidget::show;
    // The totals shown (their values, not their texts read back).
    ReturnTotals totals() const;
    QString sectionText(int section) const;
    // The item count alone.
    void showItemCount(int count);
    // "0" items, "0.00" amounts, "0" cost.
    void clear();

private:
    void setSectionText(int section, const QString& text);

    ReturnTotals m_shown;
    QHeaderView* m_captions = nullptr;
    QHeaderView* m_values = nullptr;
    QStandardItemModel* m_captionModel = nullptr;
    QStandardItemModel* m_valueModel = nullptr;
};

}  // namespace quorbit
