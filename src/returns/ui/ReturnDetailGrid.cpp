#include "returns/ui/ReturnDetailGrid.h"

#include "platform/ui/RuleGrid.h"
#include "returns/ui/ReturnTotalsStrip.h"

#include <QVBoxLayout>

namespace quorbit {

ReturnDetailGrid::ReturnDetailGrid(Tfdatamodulo& dm, ReturnTotalsStrip& totals, QWidget* parent)
    : QWidget(parent), m_dm(dm), m_totals(totals) {
    m_grid = new RuleGrid(1, kColumns, this);
    m_grid->setObjectName("sgDetalle");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
}

void ReturnDetailGrid::setPickedLines(const QList<ReturnLine>&) {}
void ReturnDetailGrid::showStoredLines(const QList<ReturnLine>&) {}
QList<ReturnLine> ReturnDetailGrid::lines() const { return {}; }
void ReturnDetailGrid::clear() {}
QTableWidget* ReturnDetailGrid::table() const { return m_grid; }

}  // namespace quorbit
