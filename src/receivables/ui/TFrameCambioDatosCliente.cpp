/*
 * Lists customers' data-change requests in a read-only grid that sets requested values beside
 * current ones, with a filter panel for date range, number range and state. The filter boxes and a
 * state number go to ListChangeRequests; the rows it returns are kept in m_rows and painted into
 * the grid in the same order. A grid row is therefore also an index into m_rows, which is how a
 * double-click, a key press or currentNumber finds the request number. The frame starts hidden and
 * empty, and rows appear only once GetDatos runs.
 */
#include "receivables/ui/TFrameCambioDatosCliente.h"

#include "platform/ActionHandler.h"
#include "platform/ui/GridHelpers.h"
#include "receivables/CustomerChangeRequests.h"
#include "session/DataModule.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorbit {

namespace {

// Requested values on sky blue, the customer's current ones on pale green.
const QColor kRequested(0xA6, 0xCA, 0xF0);
const QColor kCurrent(0xC0, 0xDC, 0xC0);

// One grid column: its UTF-8 heading, the field read from the row, and a cell colour. A
// default-constructed QColor is invalid, which GetDatos takes as leaving the cell's background
// alone.
struct ListColumn {
    const char* caption;
    const char* column;
    QColor background;
};

// The order here is the order on screen, and the column count and headings follow from it.
// GetDatos recognises clt_fecha_ingreso and clt_codigo by name, not by position, so entries can be
// moved freely, but renaming either loses its special formatting.
const ListColumn kColumns[] = {
    {"Fecha", "clt_fecha_ingreso", {}},
    {"No. Solicitud", "clt_codigo", {}},
    {"Codigo Cliente", "codigo_cliente", {}},
    {"Nombre Solicitado", "clt_nombres", kRequested},
    {"Nombre Actual", "clt_nombres_actual", kCurrent},
    {"Apellido Solicitado", "clt_apellidos", kRequested},
    {"Apellido Actual", "clt_apellidos_actual", kCurrent},
    {"Cédula Solicitada", "clt_cedula", kRequested},
    {"Cédula Actual", "clt_cedula_actual", kCurrent},
    {"Estado", "clt_estado", {}},
};

// Created without a parent; adding the box to the filter's grid layout makes m_filter its owner.
QLineEdit* boundEdit(const QString& name)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setMaximumWidth(100);
    return e;
}

}  // namespace

TFrameCambioDatosCliente::TFrameCambioDatosCliente(Tfdatamodulo& dm, QWidget* parent)
    : QFrame(parent)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("TFrameCambioDatosCliente"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Solicitudes de Cambios de Datos por Cliente"));
    title->setObjectName(QStringLiteral("lblTitulo"));
    layout->addWidget(title);

    m_grid = new QTableWidget;
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setColumnCount(int(std::size(kColumns)));
    QStringList captions;
    for (const ListColumn& c : kColumns)
        captions << QString::fromUtf8(c.caption);
    m_grid->setHorizontalHeaderLabels(captions);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    layout->addWidget(m_grid, 1);
    // The bounds test covers the -1 that currentRow gives when no cell is current. Indexing m_rows
    // by grid row holds only while the grid keeps the load order, so turning on sorting in the
    // widget would open the wrong request.
    const auto open = [this](int row) {
        if (row >= 0 && row < m_rows.size())
            emit requestChosen(m_rows.at(row).text(QStringLiteral("clt_codigo")));
    };
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [open](int row, int) { open(row); });
    // Space and Enter open the current request as a double-click does.
    InstallMarkKeys(*m_grid, [this, open] { open(m_grid->currentRow()); });

    m_filter = new QWidget;
    m_filter->setObjectName(QStringLiteral("pnlFiltro"));
    auto* filter = new QGridLayout(m_filter);
    editdfecha = boundEdit(QStringLiteral("editdfecha"));
    edithfecha = boundEdit(QStringLiteral("edithfecha"));
    editdnumero = boundEdit(QStringLiteral("editdnumero"));
    edithnumero = boundEdit(QStringLiteral("edithnumero"));
    filter->addWidget(new QLabel(QStringLiteral("Fecha")), 0, 0);
    filter->addWidget(new QLabel(QStringLiteral("Desde")), 0, 1);
    filter->addWidget(editdfecha, 0, 2);
    filter->addWidget(new QLabel(QStringLiteral("Hasta")), 0, 3);
    filter->addWidget(edithfecha, 0, 4);
    filter->addWidget(new QLabel(QStringLiteral("Numero")), 1, 0);
    filter->addWidget(new QLabel(QStringLiteral("Desde")), 1, 1);
    filter->addWidget(editdnumero, 1, 2);
    filter->addWidget(new QLabel(QStringLiteral("Hasta")), 1, 3);
    filter->addWidget(edithnumero, 1, 4);
    m_states = new QGroupBox(QStringLiteral("Estado"));
    m_states->setObjectName(QStringLiteral("rgEstado"));
    auto* states = new QGridLayout(m_states);
    // A caption's position is its state number: 0 is "Todas", 1 "Pendientes", 2 "Aprobadas", 3
    // "Nulas". setStateChoice and stateChoice work with that index, so reordering the captions
    // changes what is passed to ListChangeRequests.
    const QStringList items{QStringLiteral("Todas"), QStringLiteral("Pendientes"), QStringLiteral("Aprobadas"),
                            QStringLiteral("Nulas")};
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items.at(i));
        m_stateButtons << button;
        // Fills two columns row by row: index 3 lands in row 1, column 1. The layout also gives
        // the buttons m_states as common parent, which makes them mutually exclusive.
        states->addWidget(button, i / 2, i % 2);
    }
    m_stateButtons.first()->setChecked(true);
    filter->addWidget(m_states, 0, 5, 2, 1);
    auto* accept = new QPushButton(QStringLiteral("Aceptar"));
    accept->setObjectName(QStringLiteral("btnAceptar"));
    auto* closeFilter = new QPushButton(QStringLiteral("Cerrar"));
    closeFilter->setObjectName(QStringLiteral("btnCerrarFiltro"));
    filter->addWidget(accept, 0, 6);
    filter->addWidget(closeFilter, 1, 6);
    m_filter->hide();
    layout->addWidget(m_filter);
    connect(accept, &QPushButton::clicked, this, [this] { btnAceptarClick(); });
    // Closing the panel only hides it. Text typed in the boxes stays and still applies the next
    // time GetDatos runs.
    connect(closeFilter, &QPushButton::clicked, m_filter, &QWidget::hide);

    auto* buttons = new QHBoxLayout;
    auto* showFilter = new QPushButton(QStringLiteral("Filtro"));
    showFilter->setObjectName(QStringLiteral("btnFiltro"));
    auto* close = new QPushButton(QStringLiteral("Cerrar"));
    close->setObjectName(QStringLiteral("btnCerrar"));
    buttons->addStretch(1);
    buttons->addWidget(showFilter);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(showFilter, &QPushButton::clicked, m_filter, &QWidget::show);
    // Hidden before the signal goes out, so a directly connected receiver finds the frame already
    // out of view.
    connect(close, &QPushButton::clicked, this, [this] {
        hide();
        emit closed();
    });
    hide();
}

// Takes the state from the caller, not from the radio buttons, while the ranges come from the
// boxes as they stand, unparsed. Calling it with 1 lists by state 1 even if "Todas" is checked;
// use setStateChoice as well to keep the two in step.
void TFrameCambioDatosCliente::GetDatos(int state)
{
    const ChangeRequestFilter filter{editdfecha->text(), edithfecha->text(), editdnumero->text(), edithnumero->text(),
                                     state};
    m_rows = ListChangeRequests(m_dm.context(), filter);
    // Shrinking drops surplus rows from an earlier, longer list; the loop then replaces the items
    // of those that remain, and setItem deletes the old ones.
    m_grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const Row& row = m_rows.at(r);
        for (int c = 0; c < int(std::size(kColumns)); ++c) {
            const ListColumn& column = kColumns[c];
            const QString name = QString::fromLatin1(column.column);
            QString text = row.text(name);
            // Overrides the plain text with day first and two digits each for day and month, so
            // day 5 of month 3 starts "05/03/".
            if (name == QLatin1String("clt_fecha_ingreso"))
                text = row.date(name).toString(QStringLiteral("dd/MM/yyyy"));
            auto* item = new QTableWidgetItem(text);
            if (name == QLatin1String("clt_codigo"))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (column.background.isValid())
                item->setBackground(column.background);
            m_grid->setItem(r, c, item);
        }
    }
    m_grid->resizeColumnsToContents();
    // Makes the first request current so that currentNumber and the keys have a row to work on
    // straight after loading. An empty result has no cell to select.
    if (!m_rows.isEmpty())
        m_grid->setCurrentCell(0, 0);
}

void TFrameCambioDatosCliente::btnAceptarClick()
{
    // The panel closes only when RunAction reports success; otherwise it stays open with the
    // entered values for another try.
    if (RunAction(m_dm.prompt(), [this] { GetDatos(stateChoice()); }))
        m_filter->hide();
}

// A state outside 0 to 3 leaves the checked button as it was. With fixed set the user can't change
// the choice, yet stateChoice still reads it, so "Aceptar" keeps filtering by that state. The list
// isn't reloaded here.
void TFrameCambioDatosCliente::setStateChoice(int state, bool fixed)
{
    if (state >= 0 && state < m_stateButtons.size())
        m_stateButtons.at(state)->setChecked(true);
    m_states->setEnabled(!fixed);
}

int TFrameCambioDatosCliente::stateChoice() const
{
    for (int i = 0; i < m_stateButtons.size(); ++i)
        if (m_stateButtons.at(i)->isChecked())
            return i;
    // With no button checked the answer is the same as for "Todas".
    return 0;
}

// Empty when no row is current, so callers must test for that before using the number.
QString TFrameCambioDatosCliente::currentNumber() const
{
    const int row = m_grid->currentRow();
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).text(QStringLiteral("clt_codigo")) : QString();
}

}  // namespace quorbit
