/*
 * Lists credit applications in a grid, narrows them with a filter panel that can be shown or
 * hidden, prints the list, and can hand a chosen number back to the standard invoice screen. The
 * constructor notes which screen was current, builds the controls and loads a first list; later
 * lists come from "Consultar". Both take the same path: filter() gathers the controls,
 * ReadCreditApplications reads, and showRows stores and displays the result. m_rows mirrors the
 * grid row for row, and double-click and printing work from it rather than from the cells.
 */
#include "receivables/ui/TFconsultasolicitudcredito.h"

#include "platform/ActionHandler.h"
#include "platform/Prompt.h"
#include "platform/ui/FormEdits.h"
#include "platform/ui/UpperCaseEdit.h"
#include "receivables/CreditApplicationListReport.h"
#include "receivables/ui/CreditApplicationPrint.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"
#include "session/ui/ChildWindows.h"

#include <QButtonGroup>
#include <QCheckBox>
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

const QString kNoRows = QStringLiteral("No existen datos con el criterio seleccionado.");

// The grid's columns: the row's column, its caption and its format.
struct GridColumn {
    // The key showRows uses to read the value from a row. It also decides the format there:
    // "clt_fecha_ingreso" is written as a date, the others as plain text.
    const char* column;
    const char* caption;
};
// The order here is the order on screen, and the column widths in the constructor are matched to
// it by position, so a change here needs one there.
const GridColumn kGridColumns[] = {
    {"clt_fecha_ingreso", "Fecha"},      {"clt_codigo", "Numero Solicitud"}, {"codigo_cliente", "Codigo Cliente"},
    {"clt_nombres", "Nombre(s)"},        {"clt_apellidos", "Apellido(s)"},   {"cltestado", "Estado en cobros"},
    {"cltindfacturada", "Facturada"},
};

}  // namespace

// The controls made here, with the window, come first in the Tab order, in this order.
TFconsultasolicitudcredito::TFconsultasolicitudcredito(Tfdatamodulo& dm, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_exits(dm.prompt())
    , DBGrid1(new QTableWidget(this))
    , Panel1(new QGroupBox(this))
    , btnfiltro(new QPushButton(QStringLiteral("Filtro"), this))
    , btnconsultar(new QPushButton(QStringLiteral("Consultar"), this))
    , BitBtn1(new QPushButton(QStringLiteral("Cerrar"), this))
    , BitBtn2(new QPushButton(QStringLiteral("Imprimir"), this))
    , cbAcuse(new QCheckBox(QStringLiteral("Acuse de Recibo"), this))
{
    setObjectName(QStringLiteral("Fconsultasolicitudcredito"));
    setWindowTitle(QStringLiteral("Consulta de Solicitud de Crédito"));
    Session& s = m_dm.session();
    // Read before ShowChildForm names this window: the caller's name.
    m_fromInvoiceScreen = IsStandardInvoiceScreen(s.CurrentFormName);

    // The grid and the filter panel must both exist before showFirstList() runs, since that reads
    // the filter controls and fills the grid.
    setUpGrid();
    buildFilterPanel();
    auto* main = new QVBoxLayout(this);
    main->addLayout(buildButtonBar());
    main->addWidget(Panel1);
    main->addWidget(DBGrid1, 1);
    // Hidden, the panel still supplies its values: the first list uses the radio choices set in
    // buildFilterPanel().
    Panel1->hide();
    // One width for each entry of kGridColumns, in the same order. They add up to 845, which
    // leaves 35 of the 880 minimum width below for margins and frame.
    const int widths[] = {90, 120, 105, 170, 170, 115, 75};
    for (int c = 0; c < int(std::size(widths)); ++c)
        DBGrid1->setColumnWidth(c, widths[c]);
    // The MDI frame takes the window's least size: the grid's columns all show.
    setMinimumSize(880, 420);

    connect(btnfiltro, &QPushButton::clicked, this, [this] { btnfiltroClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(btnconsultar, &QPushButton::clicked, this, [this] { btnconsultarClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    // Possible only after buildFilterPanel(), which creates this edit.
    m_exits.add(edit("editclt_codigo"), [this] { editclt_codigoExit(); });
    // Comes last because it queries and may prompt the user, by which time the window has to be
    // complete.
    showFirstList();
}

void TFconsultasolicitudcredito::setUpGrid()
{
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumnCount(int(std::size(kGridColumns)));
    QStringList captions;
    for (const GridColumn& c : kGridColumns)
        captions << QString::fromUtf8(c.caption);
    DBGrid1->setHorizontalHeaderLabels(captions);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // By default a table widget opens a cell editor on double-click; switching that off keeps the
    // gesture for picking a row and the list read-only.
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { DBGrid1DblClick(row); });
}

// "Filtro": the ranges, the customer, the state and the order, with "Consultar" and
// "Cerrar" under them.
void TFconsultasolicitudcredito::buildFilterPanel()
{
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // The object name doubles as the key in m_edits, and every later edit("...") call, including
    // the one that places the focus after an error, depends on these spellings.
    for (const char* name : {"editdfecha", "edithfecha", "editdnumero", "edithnumero", "editclt_codigo", "editcliente"}) {
        auto* e = new QLineEdit(Panel1);
        e->setObjectName(QString::fromLatin1(name));
        m_edits.insert(e->objectName(), e);
    }
    edit("editcliente")->setReadOnly(true);
    edit("editcliente")->setFocusPolicy(Qt::ClickFocus);
    MakeUpperCase(edit("editclt_codigo"));
    edit("editclt_codigo")->setProperty("tag", 99);  // F5 looks the customer up
    // The starting choice goes in as an enumerator's value and filter() casts the checked id back
    // to the enum, so the captions must stand in the enumerators' order. The same applies to
    // rgorden below.
    rgestado = NewRadioGroup(Panel1, QStringLiteral("rgestado"), QStringLiteral("Estado"),
                          {QStringLiteral("Todas"), QStringLiteral("Pendientes"), QStringLiteral("Aprobadas"),
                           QStringLiteral("Facturadas"), QStringLiteral("Nulas")},
                          int(CreditApplicationStateChoice::Pending), m_states);
    rgorden = NewRadioGroup(Panel1, QStringLiteral("rgorden"), QStringLiteral("Ordenado por"),
                         {QStringLiteral("Fecha"), QStringLiteral("Codigo de Cliente"), QStringLiteral("Numero"),
                          QStringLiteral("Nombres"), QStringLiteral("Apellidos")},
                         int(CreditApplicationOrder::FirstNames), m_orders);
    // Both buttons were created as children of the window. Moved into the panel, they appear and
    // disappear together with the filters.
    btnconsultar->setParent(Panel1);
    BitBtn1->setParent(Panel1);
    btnfiltro->setObjectName(QStringLiteral("btnfiltro"));
    btnconsultar->setObjectName(QStringLiteral("btnconsultar"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    cbAcuse->setObjectName(QStringLiteral("cbAcuse"));
    cbAcuse->setChecked(false);

    // Five columns: caption, "Desde", its edit, "Hasta", its edit. The customer code sits in
    // column 2 under the "Desde" edits, and the name spans columns 3 and 4.
    auto* filters = new QGridLayout(Panel1);
    addRangeRow(filters, 0, QStringLiteral("Fecha"), edit("editdfecha"), edit("edithfecha"));
    addRangeRow(filters, 1, QStringLiteral("Numero"), edit("editdnumero"), edit("edithnumero"));
    filters->addWidget(new QLabel(QStringLiteral("Cliente"), Panel1), 2, 0);
    filters->addWidget(edit("editclt_codigo"), 2, 2);
    filters->addWidget(edit("editcliente"), 2, 3, 1, 2);
    filters->addWidget(rgestado, 3, 0, 1, 3);
    filters->addWidget(rgorden, 3, 3, 1, 2);
    auto* panelButtons = new QHBoxLayout;
    panelButtons->addStretch();
    panelButtons->addWidget(btnconsultar);
    panelButtons->addWidget(BitBtn1);
    filters->addLayout(panelButtons, 4, 0, 1, 5);
}

// One row of the filter: its caption, then "Desde" and "Hasta" with their edits.
void TFconsultasolicitudcredito::addRangeRow(QGridLayout* filters, int row, const QString& caption, QLineEdit* from,
                                             QLineEdit* to)
{
    filters->addWidget(new QLabel(caption, Panel1), row, 0);
    filters->addWidget(new QLabel(QStringLiteral("Desde"), Panel1), row, 1);
    filters->addWidget(from, row, 2);
    filters->addWidget(new QLabel(QStringLiteral("Hasta"), Panel1), row, 3);
    filters->addWidget(to, row, 4);
}

// The bar over the list: "Filtro" on the left, the printout's choice and "Imprimir" on
// the right.
QHBoxLayout* TFconsultasolicitudcredito::buildButtonBar()
{
    auto* bar = new QHBoxLayout;
    bar->addWidget(btnfiltro);
    bar->addStretch();
    bar->addWidget(cbAcuse);
    bar->addWidget(BitBtn2);
    return bar;
}

// The first list, opened without a message: the customer handed over, the current
// location, and from the standard invoice screen what it may still take.
void TFconsultasolicitudcredito::showFirstList()
{
    // Has to be set before filter() is called below, because that is how the customer handed over
    // reaches the query. The session value is only read here, not cleared.
    edit("editclt_codigo")->setText(m_dm.session().PresetCustomerCode.trimmed());
    RunAction(m_dm.prompt(), [this] {
        const QString code = edit("editclt_codigo")->text().trimmed();
        if (!code.isEmpty())
            edit("editcliente")->setText(FindCustomer(m_dm.context(), code, false).text);
        // The only read that passes on m_fromInvoiceScreen; "Consultar" passes false, so the
        // invoice screen's restriction applies to the opening list alone.
        showRows(ReadCreditApplications(m_dm.context(), filter(), CreditApplicationListing::AtOpening,
                                        m_fromInvoiceScreen));
    });
}

// A snapshot of the controls with the texts as typed, neither trimmed nor checked here. Both the
// first list and "Consultar" build their query from it.
CreditApplicationFilter TFconsultasolicitudcredito::filter() const
{
    CreditApplicationFilter f;
    f.customerCode = edit("editclt_codigo")->text();
    f.dateFrom = edit("editdfecha")->text();
    f.dateTo = edit("edithfecha")->text();
    f.numberFrom = edit("editdnumero")->text();
    f.numberTo = edit("edithnumero")->text();
    f.state = CreditApplicationStateChoice(m_states->checkedId());
    f.order = CreditApplicationOrder(m_orders->checkedId());
    return f;
}

// Takes the rows by value so that a caller can move its list in, and replaces both the stored rows
// and the grid's content.
void TFconsultasolicitudcredito::showRows(QList<Row> rows)
{
    // Stored before the grid is filled, and kept in the same order, so a grid row number is a
    // valid index into m_rows. Sorting the grid by itself would break that link.
    m_rows = std::move(rows);
    DBGrid1->clearContents();
    DBGrid1->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const Row& row = m_rows.at(r);
        for (int c = 0; c < int(std::size(kGridColumns)); ++c) {
            const QString column = QString::fromLatin1(kGridColumns[c].column);
            const QString text = column == QLatin1String("clt_fecha_ingreso")
                                     ? row.date(column).toString(QStringLiteral("dd/MM/yyyy"))
                                     : row.text(column);
            // The table takes ownership of the item and deletes it when it is replaced or cleared.
            DBGrid1->setItem(r, c, new QTableWidgetItem(text));
        }
    }
    // An empty list has no row 0 to select.
    if (!m_rows.isEmpty())
        DBGrid1->selectRow(0);
}

void TFconsultasolicitudcredito::btnfiltroClick()
{
    Panel1->show();
    edit("editdfecha")->setFocus();
}

// Hides the filters and leaves the window open. The fields keep their contents, so "Filtro" brings
// them back as they were.
void TFconsultasolicitudcredito::BitBtn1Click() { Panel1->hide(); }

// Runs the query from the panel. With rows the panel closes; without any it stays open, with a
// message, so that the criteria can be changed.
void TFconsultasolicitudcredito::btnconsultarClick()
{
    const ActionResult result = RunAction(m_dm.prompt(), [this] {
        // One snapshot serves both the query and the printed date range, so the two describe the
        // same criteria.
        const CreditApplicationFilter f = filter();
        QList<Row> rows = ReadCreditApplications(m_dm.context(), f, CreditApplicationListing::Consult, false);
        // Set only after the read has returned. If the read throws, the old rows and the old range
        // both remain, still belonging together.
        m_dateRange = CreditApplicationDateRange(f);
        showRows(std::move(rows));
        // Tests m_rows because the local list was moved from in the call above and its content can
        // no longer be relied on.
        if (m_rows.isEmpty()) {
            m_dm.prompt().info(kNoRows);
            btnconsultar->setFocus();
        } else {
            Panel1->hide();
        }
    });
    // After a failure that names a field, the focus goes to it. The panel is still open then, as
    // it is hidden only as the last step of a successful query with rows.
    if (!result && !result.focus.isEmpty())
        if (QLineEdit* field = edit(result.focus))
            field->setFocus();
}

void TFconsultasolicitudcredito::editclt_codigoExit()
{
    // Emptied first, so a code that was deleted or a lookup that throws leaves no name from the
    // previous customer.
    edit("editcliente")->clear();
    const QString code = edit("editclt_codigo")->text().trimmed();
    if (!code.isEmpty())
        RunAction(m_dm.prompt(),
                  [&] { edit("editcliente")->setText(FindCustomer(m_dm.context(), code, true).text); });
    // The focus goes on to "Consultar" whether or not a code was typed.
    btnconsultar->setFocus();
}

void TFconsultasolicitudcredito::DBGrid1DblClick(int row)
{
    // Only the standard invoice screen takes a number back.
    if (!m_fromInvoiceScreen || row < 0 || row >= m_rows.size())
        return;
    // Hands over "clt_codigo", the column captioned "Numero Solicitud", and not "codigo_cliente".
    // It must be in the session before the window closes, as that is where the value is left for
    // the invoice screen.
    m_dm.session().SelectedCustomerCode = m_rows.at(row).text(QStringLiteral("clt_codigo")).trimmed();
    CloseChildWindow(this);
}

// Prints the rows held in m_rows, in the order shown, without querying the list again; only the
// captions are read at this point.
void TFconsultasolicitudcredito::BitBtn2Click()
{
    RunAction(m_dm.prompt(), [this] {
        const CreditApplicationListCaptions captions = ReadCreditApplicationListCaptions(
            m_dm.context(), CreditApplicationStateChoiceWord(CreditApplicationStateChoice(m_states->checkedId())),
            m_dateRange);
        // The check box changes the kind of printout, not its rows: ticked gives the
        // acknowledgement, unticked the plain list.
        const CreditApplicationListKind kind =
            cbAcuse->isChecked() ? CreditApplicationListKind::Acknowledgement : CreditApplicationListKind::List;
        ShowCreditApplicationPrintout(RenderCreditApplicationList(m_rows, captions, kind), this);
    });
}

}  // namespace quorbit
