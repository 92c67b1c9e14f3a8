/*
 * Shows the lines of a reference invoice, lets the user mark some of them and hands those over as
 * return lines. Filling converts each invoice line once and keeps the result in m_lines, whose
 * index equals the grid row. The marks exist only as text in column 0, which the double click, the
 * mark keys and the select-all button write and markedLines reads back. Accepting emits the chosen
 * lines, cancelling emits nothing, and both hide the panel.
 */
#include "returns/ui/ReturnInvoicePicker.h"

#include "platform/ui/GridHelpers.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorbit {

namespace {

// Marks are compared with this exact text, so a marked cell holds "#" and an unmarked one an empty
// string.
const QString kMark = QStringLiteral("#");
// The button's caption is also its state: btnseleccionClick compares it with this text to decide
// between marking and clearing.
const QString kSelectAll = QStringLiteral("Seleccionar Todo");
const QString kClearSelection = QStringLiteral("Quitar Seleccion");

QString AmountText(Money amount)
{
    return amount.toText(2);
}

}  // namespace

ReturnInvoicePicker::ReturnInvoicePicker(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnldetalle"));
    auto* caption = new QLabel(QStringLiteral("Seleccion de Producto(s)"), this);
    caption->setObjectName(QStringLiteral("lblpnldetalle"));

    m_grid = new QTableWidget(1, kColumns, this);
    m_grid->setObjectName(QStringLiteral("sgFactura"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Sel."), QStringLiteral("Alm."), QStringLiteral("Artículo"),
                                       QStringLiteral("Descripción del Artículo"), QStringLiteral("Unidad Med."),
                                       QStringLiteral("Cantidad"), QStringLiteral("Precio"), QStringLiteral("%Des"),
                                       QStringLiteral("Impuesto"), QStringLiteral("Total")});
    // Whole rows, no typing; the columns after "Total" hold what a line carries into
    // the detail grid.
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Space and Enter mark or unmark the current line as a double-click does; no cell
    // takes typing and Enter goes no further (no button of the window takes it).
    InstallMarkKeys(*m_grid, [this] { sgFacturaDblClick(); });
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(19);
    // One width for each of columns 0 to 9; the test on c keeps the index inside the array while
    // columns 10 to 14 are hidden.
    const int widths[] = {30, 40, 80, 240, 70, 80, 100, 50, 90, 100};
    for (int c = 0; c < kColumns; ++c) {
        if (c < 10)
            m_grid->setColumnWidth(c, widths[c]);
        else
            m_grid->setColumnHidden(c, true);
    }
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { sgFacturaDblClick(); });

    m_selectAll = new QPushButton(kSelectAll, this);
    m_selectAll->setObjectName(QStringLiteral("btnseleccion"));
    m_accept = new QPushButton(QStringLiteral("Aceptar"), this);
    m_accept->setObjectName(QStringLiteral("BitBtn2"));
    m_cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    m_cancel->setObjectName(QStringLiteral("BitBtn3"));
    connect(m_selectAll, &QPushButton::clicked, this, [this] { btnseleccionClick(); });
    connect(m_accept, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { BitBtn3Click(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_selectAll);
    buttons->addStretch();
    buttons->addWidget(m_accept);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    setVisible(false);
}

void ReturnInvoicePicker::fill(const QList<InvoiceLineForReturn>& lines, const PickerPriceSettings& settings)
{
    m_lines.clear();
    m_grid->clearContents();
    // The extra row gets no cells and no entry in m_lines: 3 invoice lines give 4 rows, and row 3
    // stays empty.
    m_grid->setRowCount(int(lines.size()) + 1);
    for (int r = 0; r < lines.size(); ++r) {
        const InvoiceLineForReturn& line = lines.at(r);
        const ReturnLine picked = ReturnLineFromInvoiceLine(line, settings);
        m_lines << picked;
        // The texts stand in column order. Discount, tax, net and unit cost are the invoice line's
        // own values, while price, taxed flag and tax percent come from the converted line.
        const QString cells[kColumns] = {
            QString(),
            line.warehouse,
            line.article,
            line.description,
            line.unit,
            PickerQuantityText(ReturnableQuantity(line)),
            PickerPriceText(picked.price),
            PickerQuantityText(line.discountPercent),
            AmountText(line.tax),
            AmountText(line.net),
            QString(),
            QString(),
            QString::number(line.unitCost, 'g', 15),
            picked.taxed ? QStringLiteral("S") : QStringLiteral("N"),
            QString::number(picked.taxPercent, 'g', 15),
        };
        for (int c = 0; c < kColumns; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c >= 5 && c <= 9)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_grid->setItem(r, c, item);
        }
    }
    // The marks went with the old cells, so the caption must offer marking again.
    m_selectAll->setText(kSelectAll);
    if (!lines.isEmpty())
        m_grid->setCurrentCell(0, 1);
    setVisible(true);
}

QList<ReturnLine> ReturnInvoicePicker::markedLines() const
{
    QList<ReturnLine> marked;
    for (int r = 0; r < m_lines.size(); ++r) {
        const QTableWidgetItem* mark = m_grid->item(r, 0);
        if (mark && mark->text() == kMark)
            marked << m_lines.at(r);
    }
    return marked;
}

void ReturnInvoicePicker::sgFacturaDblClick()
{
    // The trailing empty row is no invoice line: nothing to mark there.
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_lines.size())
        return;
    // The cell exists because fill gave each row below m_lines.size() an item in column 0.
    QTableWidgetItem* mark = m_grid->item(row, 0);
    mark->setText(mark->text() == kMark ? QString() : kMark);
}

void ReturnInvoicePicker::btnseleccionClick()
{
    const bool selectAll = m_selectAll->text() == kSelectAll;
    for (int r = 0; r < m_lines.size(); ++r)
        m_grid->item(r, 0)->setText(selectAll ? kMark : QString());
    m_selectAll->setText(selectAll ? kClearSelection : kSelectAll);
}

void ReturnInvoicePicker::BitBtn2Click()
{
    const QList<ReturnLine> lines = markedLines();
    // The panel is hidden before the signal goes out, so a receiver already finds it closed. With
    // nothing marked, an empty list is still emitted.
    setVisible(false);
    emit accepted(lines);
}

void ReturnInvoicePicker::BitBtn3Click()
{
    // Rows and marks stay as they are; the next fill replaces them.
    setVisible(false);
}

}  // namespace quorbit
