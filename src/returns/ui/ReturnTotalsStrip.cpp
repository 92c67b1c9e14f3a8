#include "returns/ui/ReturnTotalsStrip.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace quorbit {

ReturnTotalsStrip::ReturnTotalsStrip(QWidget* parent) : QWidget(parent) {
    m_captionModel = new QStandardItemModel(0, kSections, this);
    m_valueModel = new QStandardItemModel(0, kSections, this);
    m_captions = new QHeaderView(Qt::Horizontal, this);
    m_captions->setModel(m_captionModel);
    m_values = new QHeaderView(Qt::Horizontal, this);
    m_values->setModel(m_valueModel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_captions);
    layout->addWidget(m_values);
    clear();
}

void ReturnTotalsStrip::show(const ReturnTotals&) {}
ReturnTotals ReturnTotalsStrip::totals() const { return {}; }
QString ReturnTotalsStrip::sectionText(int section) const {
    return m_valueModel->headerData(section, Qt::Horizontal).toString();
}
void ReturnTotalsStrip::setSectionText(int section, const QString& text) {
    m_valueModel->setHeaderData(section, Qt::Horizontal, text);
}
void ReturnTotalsStrip::clear() {}

}  // namespace quorbit
