#include "returns/ui/ReturnInvoicePicker.h"

#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorbit {

ReturnInvoicePicker::ReturnInvoicePicker(QWidget* parent) : QWidget(parent) {
    setObjectName("pnldetalle");
    m_grid = new QTableWidget(1, kColumns, this);
    m_grid->setObjectName("sgFactura");
    m_selectAll = new QPushButton("Seleccionar Todo", this);
    m_selectAll->setObjectName("btnseleccion");
    m_accept = new QPushButton("Aceptar", this);
    m_accept->setObjectName("BitBtn2");
    m_cancel = new QPushButton("Cancelar", this);
    m_cancel->setObjectName("BitBtn3");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addWidget(m_selectAll);
    layout->addWidget(m_accept);
    layout->addWidget(m_cancel);
    hide();
}

void ReturnInvoicePicker::fill(const QList<InvoiceLineForReturn>&, const PickerPriceSettings&) { setVisible(true); }
QList<ReturnLine> ReturnInvoicePicker::markedLines() const { return {}; }
void ReturnInvoicePicker::sgFacturaDblClick() {}
void ReturnInvoicePicker::btnseleccionClick() {}
void ReturnInvoicePicker::BitBtn2Click() { emit accepted(markedLines()); hide(); }
void ReturnInvoicePicker::BitBtn3Click() { hide(); }

}  // namespace quorbit
