#pragma once

#include "returns/ReturnLine.h"
#include "returns/ReturnLines.h"

#include <QList>
#include <QWidget>

class QPushButton;
class QTableWidget;

namespace quorbit {

// The invoice-line picker of the returns window: the panel "pnldetalle" with the
// grid sgFactura, one row per line of the reference invoice, and its three buttons.
// Hidden until an invoice fills it; a double click marks or unmarks a line, and
// "Aceptar" hands the marked lines over as return lines.
class ReturnInvoicePicker : public QWidget {
    Q_OBJECT
public:
    // sgFactura's columns.
    static constexpr int kColumns = 15;

    explicit ReturnInvoicePicker(QWidget* parent = nullptr);

    // Fills sgFactura with the invoice's lines (and the trailing empty row) and shows
    // the panel.
    void fill(const QList<InvoiceLineForReturn>& lines, const PickerPriceSettings& settings);
    // The marked lines as return lines, in the invoice's order.
    QList<ReturnLine> markedLines() const;

    QTableWidget* table() const { return m_grid; }

    // Double click: toggles the mark of the current row.
    void sgFacturaDblClick();
    // "Seleccionar Todo" marks every line, "Quitar Seleccion" clears every mark.
    void btnseleccionClick();
    // "Aceptar": the marked lines go out through accepted() and the panel hides.
    void BitBtn2Click();
    // "Cancelar": hides the panel.
    void BitBtn3Click();

signals:
    void accepted(const QList<ReturnLine>& lines);

private:
    QTableWidget* m_grid = nullptr;       // sgFactura
    QPushButton* m_selectAll = nullptr;   // btnseleccion
    QPushButton* m_accept = nullptr;      // BitBtn2
    QPushButton* m_cancel = nullptr;      // BitBtn3
    QList<ReturnLine> m_lines;            // the return line of each picker row
};

}  // namespace quorbit
