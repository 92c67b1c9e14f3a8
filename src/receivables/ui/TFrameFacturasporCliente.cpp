/*
 * Shows a customer's pending invoices in a grid and remembers whether the operator accepted the
 * list. openQuery() loads the invoices into m_invoices and showList() copies them to the grid in
 * the same order, so the grid's row number doubles as the index into m_invoices and chosen() reads
 * the invoice there, not from the cell texts. Two flags carry the state: m_open says a list is
 * loaded, m_accepted that it was confirmed. Each button runs the frame's own handler before
 * emitting the host's signal, so the host finds the flags already set.
 */
#include "receivables/ui/TFrameFacturasporCliente.h"

#include "platform/ActionHandler.h"
#include "session/DataModule.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorbit {

namespace {

// The list's columns, in the order of the query.
const QStringList kColumns{QStringLiteral("cia_codigo"),          QStringLiteral("loc_codigo"),
                           QStringLiteral("tdo_codigo"),          QStringLiteral("cxc_codigo"),
                           QStringLiteral("fecha_factura"),       QStringLiteral("fecha_vence_factura"),
                           QStringLiteral("balance_pendiente"),   QStringLiteral("descripcion_localidad"),
                           QStringLiteral("monto_cuota")};

QTableWidgetItem* Cell(const QString& text, bool amount = false)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (amount)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// An invalid date gives an empty cell; 5 March 2024 gives "05/03/2024".
QString DateText(const QDate& date) { return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

}  // namespace

TFrameFacturasporCliente::TFrameFacturasporCliente(Tfdatamodulo& dm, QWidget* parent)
    : QFrame(parent)
    , m_dm(dm)
    , m_grid(new QTableWidget(0, int(kColumns.size()), this))
    , m_aceptar(new QPushButton(QStringLiteral("Aceptar"), this))
    , m_cerrar(new QPushButton(QStringLiteral("Cerrar"), this))
{
    setObjectName(QStringLiteral("framefacturas"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);

    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setHorizontalHeaderLabels(kColumns);
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_aceptar->setObjectName(QStringLiteral("buttonAceptar"));
    m_cerrar->setObjectName(QStringLiteral("AdvToolButton1"));
    // Inside a QDialog push buttons are auto-default, and Enter in the grid could press one of
    // them.
    for (QPushButton* b : {m_aceptar, m_cerrar})
        b->setAutoDefault(false);
    // The cursor given to the frame goes to its list.
    setFocusProxy(m_grid);

    auto* layout = new QVBoxLayout(this);
    auto* title = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("FACTURAS PENDIENTES"), this);
    caption->setObjectName(QStringLiteral("lbltitulo"));
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    title->addWidget(caption, 1);
    title->addWidget(m_cerrar);
    layout->addLayout(title);
    layout->addWidget(m_grid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_aceptar);
    layout->addLayout(buttons);

    // The frame's own handler first, then the host's.
    connect(m_aceptar, &QPushButton::clicked, this, [this] {
        RunAction(m_dm.prompt(), [this] {
            buttonAceptarClick();
            emit aceptarClicked();
        });
    });
    connect(m_cerrar, &QPushButton::clicked, this, [this] {
        RunAction(m_dm.prompt(), [this] {
            AdvToolButton1Click();
            emit cerrarClicked();
        });
    });
    // An explicit hide is needed: otherwise Qt would show this child together with its parent
    // window.
    hide();
}

void TFrameFacturasporCliente::openQuery(const QString& customer)
{
    // Closing first drops the old rows and the old acceptance, so if the query throws, the frame
    // is left closed and empty instead of showing another customer's invoices.
    closeQuery();
    m_invoices = ListPendingInvoices(m_dm.db(), m_dm.session().CurrentCompany, customer);
    m_customer = customer;
    m_open = true;
    showList();
}

void TFrameFacturasporCliente::closeQuery()
{
    m_open = false;
    m_accepted = false;
    m_customer.clear();
    m_invoices.clear();
    m_grid->setRowCount(0);
}

void TFrameFacturasporCliente::showList()
{
    m_grid->setRowCount(int(m_invoices.size()));
    for (int r = 0; r < m_invoices.size(); ++r) {
        const PendingInvoice& p = m_invoices.at(r);
        // The texts follow the order of kColumns; a column added or moved there must move here
        // too, along with the tests below for 6 (balance_pendiente) and 8 (monto_cuota), the
        // right-aligned amounts.
        const QStringList texts{p.cia_codigo,
                                p.loc_codigo,
                                p.tdo_codigo,
                                QString::number(p.cxc_codigo),
                                DateText(p.fecha_factura),
                                DateText(p.fecha_vence_factura),
                                p.balance_pendiente.toText(2),
                                p.descripcion_localidad,
                                p.monto_cuota.toText(2)};
        for (int c = 0; c < texts.size(); ++c)
            m_grid->setItem(r, c, Cell(texts.at(c), c == 6 || c == 8));
    }
    // The first invoice becomes the current row, so "Aceptar" has a row to take even if the
    // operator clicked none.
    if (!m_invoices.isEmpty())
        m_grid->setCurrentCell(0, 0);
}

void TFrameFacturasporCliente::buttonAceptarClick()
{
    // Accepting while no list is open leaves the flag false, so acceptedFor() cannot match a
    // closed list.
    m_accepted = m_open;
    hide();
}

bool TFrameFacturasporCliente::acceptedFor(const QString& customer) const
{
    return m_open && m_accepted && m_customer == customer;
}

void TFrameFacturasporCliente::AdvToolButton1Click()
{
    closeQuery();
    hide();
}

std::optional<PendingInvoice> TFrameFacturasporCliente::chosen() const
{
    // currentRow() is -1 when no cell is current. The row is used directly as an index, so sorting
    // the grid would have to reorder m_invoices as well.
    const int row = m_grid->currentRow();
    if (!m_open || row < 0 || row >= m_invoices.size())
        return std::nullopt;
    return m_invoices.at(row);
}

QString TFrameFacturasporCliente::chosenTdoCodigo() const
{
    const auto row = chosen();
    return row ? row->tdo_codigo : QString();
}

QString TFrameFacturasporCliente::chosenCxcCodigo() const
{
    const auto row = chosen();
    return row ? QString::number(row->cxc_codigo) : QString();
}

}  // namespace quorbit
