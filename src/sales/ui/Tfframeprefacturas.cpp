/*
 * Lists the pre-invoices that match a set of criteria and lets the user mark some and take their
 * keys and order numbers. The criteria panel feeds the search into m_result, and showResult()
 * copies that into the grid in the same order, so a grid row number is also an index into
 * m_result. Double clicks toggle keys in m_marks, and btn1Click() turns the marked rows of the
 * current result into m_picked and the hidden order text. m_resultOpen says whether m_result may
 * be used: closing the result empties the grid but leaves m_result and m_marks as they were.
 */
#include "sales/ui/Tfframeprefacturas.h"

#include "platform/ActionHandler.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorbit {

namespace {

// The colour of a marked row: silver, with black text.
const QColor kMarked(0xC0, 0xC0, 0xC0);

QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Inside a QDialog a push button is auto-default unless told otherwise, and Enter in a field
    // could then press it.
    button->setAutoDefault(false);
    return button;
}

QLineEdit* NewEdit(QWidget* parent, const char* name, bool readOnly)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(readOnly);
    // Tab skips the read-only name boxes, while a click still lets their text be selected and
    // copied.
    if (readOnly)
        edit->setFocusPolicy(Qt::ClickFocus);
    return edit;
}

QDateEdit* NewDate(QWidget* parent, const char* name)
{
    auto* date = new QDateEdit(parent);
    date->setObjectName(QString::fromLatin1(name));
    date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    date->setCalendarPopup(true);
    return date;
}

}  // namespace

// Members are initialised in the order the class declares them, not the order written here, so
// m_criteria has to be declared before the widgets that take it as their parent.
Tfframeprefacturas::Tfframeprefacturas(Tfdatamodulo& dm, QWidget* parent)
    : QFrame(parent)
    , m_dm(dm)
    , m_grid(new QTableWidget(0, 8, this))
    , m_criteria(new QFrame(this))
    , m_from(NewDate(m_criteria, "edtfechaInicio"))
    , m_to(NewDate(m_criteria, "edtfechafin"))
    , m_customer(NewEdit(m_criteria, "editclt_codigo", false))
    , m_customerName(NewEdit(m_criteria, "editcliente", true))
    , m_type(NewEdit(m_criteria, "edittdo_codigo", false))
    , m_typeName(NewEdit(m_criteria, "editDocumento", true))
    , m_state(new QComboBox(m_criteria))
    , m_invoiced(new QCheckBox(QStringLiteral("Facturadas"), m_criteria))
    , m_notInvoiced(new QCheckBox(QStringLiteral("NO Facturadas"), m_criteria))
    , m_orders(new QPlainTextEdit(this))
    , m_btn1(NewButton(this, "btn1", QStringLiteral("Aceptar")))
{
    setObjectName(QStringLiteral("frameprefacturas"));
    setFrameShape(QFrame::Panel);
    setAutoFillBackground(true);

    m_grid->setObjectName(QStringLiteral("DBGrids1"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Tipo"), QStringLiteral("Fecha"), QStringLiteral("Numero"),
                                       QStringLiteral("Cliente"), QStringLiteral("Monto"), QStringLiteral("No. Orden"),
                                       QStringLiteral("Facturada"), QStringLiteral("Estado")});
    m_grid->setToolTip(QStringLiteral("Doble clic para seleccionar"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { DBGrids1DblClick(row); });

    m_criteria->setObjectName(QStringLiteral("pnlcriterio"));
    m_criteria->setFrameShape(QFrame::Panel);
    m_type->setObjectName(QStringLiteral("edittdo_codigo"));
    // textEdited fires for typing but not for setText, so the correction does not call this slot
    // again: typing "fa" leaves "FA".
    connect(m_type, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text != text.toUpper())
            m_type->setText(text.toUpper());
    });
    m_state->setObjectName(QStringLiteral("cbbestado"));
    m_state->addItems({QStringLiteral("Todas"), QStringLiteral("Pendientes"), QStringLiteral("Autorizadas"),
                       QStringLiteral("Nulas")});
    // Index 1 is "Pendientes", so a new frame starts on the pending ones. The order of these items
    // is tied to the table in criteria().
    m_state->setCurrentIndex(1);
    m_invoiced->setObjectName(QStringLiteral("chkFacturadas"));
    m_notInvoiced->setObjectName(QStringLiteral("chkNoFacturadas"));
    m_orders->setObjectName(QStringLiteral("memoOrden"));
    // Never shown by this code: the box just holds the text that btn1Click() writes and
    // orderNumbers() reads.
    m_orders->hide();

    auto* criteria = new QGridLayout(m_criteria);
    criteria->addWidget(new QLabel(QStringLiteral("Criterio de busqueda"), m_criteria), 0, 0, 1, 3);
    criteria->addWidget(new QLabel(QStringLiteral("Fecha inicio"), m_criteria), 1, 0);
    criteria->addWidget(m_from, 1, 1);
    criteria->addWidget(new QLabel(QStringLiteral("Fecha fin"), m_criteria), 2, 0);
    criteria->addWidget(m_to, 2, 1);
    criteria->addWidget(new QLabel(QStringLiteral("Cliente"), m_criteria), 3, 0);
    criteria->addWidget(m_customer, 3, 1);
    criteria->addWidget(m_customerName, 3, 2);
    criteria->addWidget(new QLabel(QStringLiteral("Documento"), m_criteria), 4, 0);
    criteria->addWidget(m_type, 4, 1);
    criteria->addWidget(m_typeName, 4, 2);
    criteria->addWidget(new QLabel(QStringLiteral("Estado"), m_criteria), 5, 0);
    criteria->addWidget(m_state, 5, 1);
    criteria->addWidget(m_invoiced, 6, 1);
    criteria->addWidget(m_notInvoiced, 6, 2);
    QPushButton* search = NewButton(m_criteria, "btnaceptar", QStringLiteral("Aceptar"));
    QPushButton* closeCriteria = NewButton(m_criteria, "btncerrarcriterio", QStringLiteral("Cerrar"));
    criteria->addWidget(search, 7, 1);
    criteria->addWidget(closeCriteria, 7, 2);
    m_criteria->hide();

    QPushButton* filter = NewButton(this, "btnfiltrar", QStringLiteral("Filtrar"));
    QPushButton* close = NewButton(this, "btncerrar", QStringLiteral("Cerrar"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(filter);
    buttons->addStretch();
    buttons->addWidget(m_btn1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_criteria);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    layout->addWidget(m_orders);

    // The lambdas capture this reference, which stands for the object inside m_dm and not for a
    // local copy, so m_dm must outlive the frame.
    Prompt& prompt = m_dm.prompt();
    connect(search, &QPushButton::clicked, this, [this, &prompt] { RunAction(prompt, [this] { btnaceptarClick(); }); });
    connect(closeCriteria, &QPushButton::clicked, this, [this] { btncerrarcriterioClick(); });
    connect(filter, &QPushButton::clicked, this, [this] { btnfiltrarClick(); });
    connect(close, &QPushButton::clicked, this, [this] { btncerrarClick(); });
    connect(m_btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
    connect(m_customer, &QLineEdit::editingFinished, this,
            [this, &prompt] { RunAction(prompt, [this] { editClt_CodigoExit(); }); });
    connect(m_type, &QLineEdit::editingFinished, this,
            [this, &prompt] { RunAction(prompt, [this] { editTdo_codigoExit(); }); });

    // Both ends of the range start on the database server's day, so the clock of this machine
    // plays no part.
    const QDate today = m_dm.db().serverDate();
    m_from->setDate(today);
    m_to->setDate(today);
}

PreInvoiceSearch Tfframeprefacturas::criteria()
{
    PreInvoiceSearch search;
    search.from = m_from->date();
    search.to = m_to->date();
    search.customer = m_customer->text().trimmed();
    search.type = m_type->text().trimmed().toUpper();
    // Same order as the items of m_state: index 1, "Pendientes", gives Pending. Insert or move an
    // item in one and the other must follow.
    const PreInvoiceStateFilter states[] = {PreInvoiceStateFilter::All, PreInvoiceStateFilter::Pending,
                                            PreInvoiceStateFilter::Authorised, PreInvoiceStateFilter::Null};
    // With nothing selected the combo box reports -1, which is raised to 0 and so means All.
    search.state = states[qBound(0, m_state->currentIndex(), 3)];
    search.invoiced = m_invoiced->isChecked();
    search.notInvoiced = m_notInvoiced->isChecked();
    return search;
}

void Tfframeprefacturas::btnaceptarClick()
{
    // With neither box ticked, both are ticked, and this must happen before criteria() reads them.
    // The ticks stay on for the next search.
    if (!m_invoiced->isChecked() && !m_notInvoiced->isChecked()) {
        m_invoiced->setChecked(true);
        m_notInvoiced->setChecked(true);
    }
    // The result is opened after the search has returned. Should the search throw, the assignment
    // and the lines below are skipped, and the criteria panel stays up for another try.
    m_result = SearchPreInvoices(m_dm.context(), criteria());
    m_resultOpen = true;
    showResult();
    m_criteria->hide();
}

void Tfframeprefacturas::showResult()
{
    // Dropping to no rows first deletes the old items, so a closed result leaves just the
    // headings.
    m_grid->setRowCount(0);
    if (!m_resultOpen)
        return;
    m_grid->setRowCount(int(m_result.size()));
    for (int r = 0; r < m_result.size(); ++r) {
        const PreInvoiceListRow& row = m_result.at(r);
        const QStringList cells{row.key.tdo_codigo,
                                row.date.toString(QStringLiteral("dd/MM/yyyy")),
                                QString::number(row.key.prf_codigo),
                                row.customerName,
                                row.net.toText(2),
                                row.order,
                                row.invoiced,
                                row.state};
        for (int c = 0; c < cells.size(); ++c)
            m_grid->setItem(r, c, new QTableWidgetItem(cells.at(c)));
        // Marks are held by key and not by row, so a pre-invoice marked before a new search turns
        // silver again wherever it now stands.
        paintRow(r);
    }
}

// The row must be a valid index of m_result. An empty brush gives an unmarked cell back its
// default colours.
void Tfframeprefacturas::paintRow(int row)
{
    const bool marked = m_marks.contains(m_result.at(row).key);
    for (int c = 0; c < m_grid->columnCount(); ++c) {
        QTableWidgetItem* item = m_grid->item(row, c);
        if (!item)
            continue;
        item->setBackground(marked ? QBrush(kMarked) : QBrush());
        item->setForeground(marked ? QBrush(Qt::black) : QBrush());
    }
}

// Works as a toggle. Opening the panel closes the current result first, so hiding it again without
// a search leaves the grid empty.
void Tfframeprefacturas::btnfiltrarClick()
{
    if (m_criteria->isVisible()) {
        m_criteria->hide();
        return;
    }
    m_resultOpen = false;
    showResult();
    m_criteria->show();
}

void Tfframeprefacturas::btncerrarcriterioClick() { m_criteria->hide(); }

// The frame is hidden, not destroyed: the marks, the last pick and the criteria are still there
// when it is shown again.
void Tfframeprefacturas::btncerrarClick()
{
    m_resultOpen = false;
    showResult();
    hide();
}

void Tfframeprefacturas::DBGrids1DblClick(int row)
{
    if (!m_resultOpen || row < 0 || row >= m_result.size())
        return;
    const PreInvoiceKey key = m_result.at(row).key;
    // remove() tells whether the key was there, so the first double click marks the row and the
    // second unmarks it.
    if (!m_marks.remove(key))
        m_marks.insert(key);
    paintRow(row);
}

// An empty code blanks the name without a lookup.
void Tfframeprefacturas::editClt_CodigoExit()
{
    const QString code = m_customer->text().trimmed();
    m_customerName->setText(code.isEmpty() ? QString() : FindCustomer(m_dm.context(), code, true).text);
}

void Tfframeprefacturas::editTdo_codigoExit()
{
    const QString code = m_type->text().trimmed().toUpper();
    m_typeName->setText(code.isEmpty() ? QString() : FindDocumentType(m_dm.context(), code).text);
}

// Gives the key of the row the cursor is on, marked or not. The grid reports -1 when it has no
// current row, which yields nothing.
std::optional<PreInvoiceKey> Tfframeprefacturas::currentKey() const
{
    const int row = m_grid->currentRow();
    if (!m_resultOpen || row < 0 || row >= m_result.size())
        return std::nullopt;
    return m_result.at(row).key;
}

// The last pick is cleared before the check, so pressing the button with the result closed leaves
// an empty pick, not a stale one.
void Tfframeprefacturas::btn1Click()
{
    m_picked.clear();
    m_orders->clear();
    if (!m_resultOpen)
        return;
    QStringList orders;
    // Walks the result and not the marks, so the pick follows the list order and leaves out marks
    // outside it: with 10 and 12 marked and a new search listing 12 and 15, just 12 is picked.
    for (const PreInvoiceListRow& row : std::as_const(m_result)) {
        if (!m_marks.contains(row.key))
            continue;
        m_picked << row.key;
        // A row without an order number still adds its blank line, which keeps the lines in step
        // with m_picked.
        orders << row.order;
    }
    m_orders->setPlainText(orders.join(QLatin1Char('\n')));
}

void Tfframeprefacturas::setCustomerFilter(const QString& code)
{
    m_customer->setText(code.trimmed());
    // setText does not raise editingFinished, so the name is looked up by hand. This call does not
    // pass through RunAction, so an exception from the lookup would reach the caller.
    editClt_CodigoExit();
}

QString Tfframeprefacturas::customerFilter() const { return m_customer->text().trimmed(); }

// One order number per line as of the last btn1Click(), not of the marks made since.
QString Tfframeprefacturas::orderNumbers() const { return m_orders->toPlainText(); }

}  // namespace quorbit
