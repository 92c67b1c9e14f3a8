/*
 * Finds customers by a filter and walks from their balances down to companies, locations,
 * invoices, instalments, history and articles. A search fixes m_filter, which the pages then read
 * with, and loads the customers in batches as the list is scrolled. Opening a page needs a row
 * chosen on an earlier one, otherwise the tab goes back. Grid row numbers index m_customers,
 * m_pageRows and m_history, so a grid and its list must change together. Double-clicking a history
 * line hands the document over through the session and opens its window; the next activation
 * restores the customer's code.
 */
#include "receivables/ui/TFConCuentasporCobrarAvanzada.h"

#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ui/FieldExits.h"
#include "platform/ui/FormEdits.h"
#include "platform/ui/GridHelpers.h"
#include "platform/ui/UpperCaseEdit.h"
#include "platform/ui/WindowActivation.h"
#include "receivables/InquirySummary.h"
#include "session/AuditLog.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"
#include "session/ui/ChildWindows.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace quorbit {

namespace {

// The values are tab indexes as well as keys of m_pageRows and ColumnsOfPage, so their order must
// stay that of the addTab calls in buildPages. PageInvoices is 3 because its tab is the fourth
// added.
enum Page { PageCustomers, PageCompanies, PageLocations, PageInvoices, PageInstalments, PageHistory, PageArticles };

// showHistory builds its eleven cells in this same order and right-aligns some by index, so a
// heading added or moved here needs the same change there.
const QStringList kHistoryTitles{QStringLiteral("Fecha"),   QStringLiteral("Tipo"),    QStringLiteral("Factura"),
                                 QStringLiteral("Pagare"),  QStringLiteral("Docum"),   QStringLiteral("Cob/Ven"),
                                 QStringLiteral("Debito"),  QStringLiteral("Credito"), QStringLiteral("Descto"),
                                 QStringLiteral("Mora"),    QStringLiteral("Estado")};

// Cells can't be edited and a click selects one whole row, which lets the window treat
// currentRow() as the user's choice.
QTableWidget* NewGrid(QWidget* parent, const QString& name, const QStringList& titles)
{
    auto* grid = new QTableWidget(0, int(titles.size()), parent);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels(titles);
    // Each column at least as wide as its heading.
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->setColumnWidth(c, std::max(grid->columnWidth(c), grid->horizontalHeader()->sectionSizeHint(c)));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    return grid;
}

// The grid takes ownership of the new item and deletes the one it replaces, so a cell can be set
// again without cleaning up first.
void SetCell(QTableWidget* grid, int row, int column, const QString& value, bool right = false)
{
    auto* item = new QTableWidgetItem(value);
    if (right)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->setItem(row, column, item);
}

// An empty or unlisted format falls through to trimmed text, which is why plain columns need no
// entry in a formats table.
QString FormatValue(const Row& row, const QString& column, const QString& format)
{
    if (format == u"money")
        return row.money(column).toText(2);
    if (format == u"date") {
        // An invalid date, such as that of a customer or invoice with no payment, gives a blank
        // cell.
        const QDate d = row.date(column);
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    }
    if (format == u"integer")
        return QString::number(row.integer(column));
    return row.text(column).trimmed();
}

// What a page's grid shows of its rows: the columns in order, and the format of those
// that are not plain text.
struct PageColumns {
    // Field names of the row, where the position is the grid column. They must line up with the
    // titles given to NewGrid for the same page in buildPages.
    QStringList columns;
    // Keyed by field name, not by position, so reordering the columns leaves the formats right.
    QHash<QString, QString> formats;
};

// Holds only the five pages that showPage fills; the customers and the history write their own
// cells. The lookup has no fallback, so the page passed must be in the table. Quantities use
// "money" too, which gives them two decimals and right alignment.
const PageColumns& ColumnsOfPage(int page)
{
    // Built on the first call and kept for the life of the program, so the reference returned
    // stays valid.
    static const QHash<int, PageColumns> pages{
        {PageCompanies, {{"nombre_cliente", "cia_descripcion", "clt_balance"}, {{"clt_balance", "money"}}}},
        {PageLocations,
         {{"nombre_cliente", "cia_descripcion", "loc_descripcion", "clt_balance"}, {{"clt_balance", "money"}}}},
        {PageInvoices,
         {{"tdo_descripcion", "cxc_codigo", "cxc_fecha", "cxc_monto_original", "cxc_balance", "cxc_fecha_ultimo_pago"},
          {{"cxc_codigo", "integer"},
           {"cxc_fecha", "date"},
           {"cxc_monto_original", "money"},
           {"cxc_balance", "money"},
           {"cxc_fecha_ultimo_pago", "date"}}}},
        {PageInstalments,
         {{"tdo_codigo", "cxc_codigo", "pag_codigo", "cxc_fecha_vence", "cxc_monto_original", "cxc_balance",
           "cxc_fecha_ultimo_pago", "cxc_dia_atrazo_pago", "dias_vencidos", "cxc_capital", "cxc_interes"},
          {{"cxc_codigo", "integer"},
           {"cxc_fecha_vence", "date"},
           {"cxc_monto_original", "money"},
           {"cxc_balance", "money"},
           {"cxc_fecha_ultimo_pago", "date"},
           {"cxc_dia_atrazo_pago", "integer"},
           {"dias_vencidos", "integer"},
           {"cxc_capital", "money"},
           {"cxc_interes", "money"}}}},
        {PageArticles,
         {{"fac_fecha", "tdo_codigo", "fac_codigo", "alm_codigo", "art_codigo", "art_descripcion", "art_referencia",
           "dfa_cantidad", "dfa_neto"},
          {{"fac_fecha", "date"}, {"fac_codigo", "integer"}, {"dfa_cantidad", "money"}, {"dfa_neto", "money"}}}},
    };
    return pages.find(page).value();
}

}  // namespace

// Builds the panels first, because the exits and the company preset below look the edits up by
// name. The registry may be null; the history's double click then opens no window.
TFConCuentasporCobrarAvanzada::TFConCuentasporCobrarAvanzada(Tfdatamodulo& dm, const WindowRegistry* registry,
                                                             QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_registry(registry)
    , m_exits(new FieldExits(dm.prompt()))
{
    setObjectName(QStringLiteral("TFConCuentasporCobrarAvanzada"));
    setWindowTitle(QStringLiteral("Cuentas por Cobrar"));
    // Closing hides the window without destroying it, so its list and filter are still there when
    // it is shown again. What closeEvent resets is the session's part.
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_exits->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildHeaderPanel());
    layout->addWidget(buildFilterPanel());
    layout->addWidget(buildMoreFilterPanel());
    layout->addWidget(buildPages(), 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(buildSummaryPanel());
    bottom->addWidget(buildNotesPanel(), 1);
    layout->addLayout(bottom);

    // These handlers look up the name of a typed code or adjust the other filters. A setText in
    // code does not run them, so code that fills one of these edits calls the handler itself when
    // it needs the effect.
    m_exits->add(edit(QStringLiteral("editclt_codigo")), [this] { editclt_codigoExit(); });
    m_exits->add(edit(QStringLiteral("editclt_cedula")), [this] { editclt_cedulaExit(); });
    m_exits->add(edit(QStringLiteral("editcia_codigo")), [this] { editcia_codigoExit(); });
    m_exits->add(edit(QStringLiteral("editloc_codigo")), [this] { editloc_codigoExit(); });
    m_exits->add(edit(QStringLiteral("editcgr_codigo")), [this] { editcgr_codigoExit(); });

    // Read once here and kept for the window's life; showSummary passes them to GetResumen for
    // each customer.
    RunAction(m_dm.prompt(), [this] { m_settings = InquiryLateFeeSettings(m_dm.context()); });
    // Only the code is set here. Its name, and the session's search company, follow when
    // FormActivate runs editcia_codigoExit.
    edit(QStringLiteral("editcia_codigo"))->setText(m_dm.session().CurrentCompany);
    OnWindowActivated(this, [this] { FormActivate(); });
}

// The header: the names of the rows chosen, and "Filtro".
QWidget* TFConCuentasporCobrarAvanzada::buildHeaderPanel()
{
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("panelEncabezado"));
    auto* headerRow = new QHBoxLayout(header);
    for (const auto& [caption, name] : {std::pair{"Cliente", "editNombreCliente"}, std::pair{"Compañía", "editNombreCompania"},
                                        std::pair{"Localidad", "editNombreLocalidad"}}) {
        headerRow->addWidget(new QLabel(QString::fromUtf8(caption), header));
        QLineEdit* e = NewFormEdit(header, QString::fromLatin1(name), false);
        // Edits are kept under their object names, the same names that text() and the handlers ask
        // for. A renamed edit must be renamed in those calls too.
        m_edits.insert(e->objectName(), e);
        headerRow->addWidget(e);
    }
    auto* btnBuscar = new QPushButton(QStringLiteral("Filtro"), header);
    btnBuscar->setObjectName(QStringLiteral("btnBuscar"));
    headerRow->addWidget(btnBuscar);
    connect(btnBuscar, &QPushButton::clicked, this, [this] {
        // A search that finds customers hides this panel, so this button is the way back to the
        // filter. The values typed before are still in it.
        panelFiltro->show();
        edit(QStringLiteral("editclt_codigo"))->setFocus();
    });
    return header;
}

// A caption and its input edit on a filter's grid, with the edit that shows the code's
// name beside it when there is one.
void TFConCuentasporCobrarAvanzada::addFilterField(QWidget* panel, QGridLayout* grid, int row, int column,
                                                   const char* caption, const char* name, bool upper,
                                                   const char* nameField)
{
    // A field takes up to three grid columns: caption, input and name. "Localidad" at row 4,
    // column 0 fills columns 0 to 2, which leaves "Cobrad." to start at column 3 of the same row.
    grid->addWidget(new QLabel(QString::fromUtf8(caption), panel), row, column);
    QLineEdit* e = NewFormEdit(panel, QString::fromLatin1(name), true);
    if (upper)
        MakeUpperCase(e);
    m_edits.insert(e->objectName(), e);
    grid->addWidget(e, row, column + 1);
    if (nameField) {
        QLineEdit* n = NewFormEdit(panel, QString::fromLatin1(nameField), false);
        m_edits.insert(n->objectName(), n);
        grid->addWidget(n, row, column + 2);
    }
}

// The filter: the customer and his documents, the location and company, the
// commitment dates, the days overdue, the collector, the three choices and the buttons.
QWidget* TFConCuentasporCobrarAvanzada::buildFilterPanel()
{
    panelFiltro = new QGroupBox(this);
    panelFiltro->setObjectName(QStringLiteral("panelFiltro"));
    auto* filter = new QGridLayout(panelFiltro);
    addFilterField(panelFiltro, filter, 0, 0, "Cliente", "editclt_codigo", true, "editCliente");
    addFilterField(panelFiltro, filter, 1, 0, "Cedula", "editclt_cedula", true);
    addFilterField(panelFiltro, filter, 2, 0, "Número", "editcxc_codigo", false);
    addFilterField(panelFiltro, filter, 3, 0, "Pagare", "editcxc_referencia", false);
    addFilterField(panelFiltro, filter, 4, 0, "Localidad", "editloc_codigo", false, "editlocalidad");
    addFilterField(panelFiltro, filter, 5, 0, "Compañía", "editcia_codigo", false, "editCompania");
    auto* dates = new QGroupBox(QStringLiteral("Fecha de Compromiso"), panelFiltro);
    auto* datesGrid = new QGridLayout(dates);
    addFilterField(dates, datesGrid, 0, 0, "Fecha Inicio", "editFechaInicio", false);
    addFilterField(dates, datesGrid, 1, 0, "Fecha Fin", "editFechaFin", false);
    // Spans rows 0 and 1 and columns 3 to 5, beside the customer fields. The days box takes rows 2
    // and 3 of the same columns, so the collector's field can start at row 4.
    filter->addWidget(dates, 0, 3, 2, 3);
    auto* days = new QGroupBox(QStringLiteral("Días Vencidos"), panelFiltro);
    auto* daysGrid = new QGridLayout(days);
    addFilterField(days, daysGrid, 0, 0, "Desde", "editDesdeDia", false);
    addFilterField(days, daysGrid, 1, 0, "Hasta", "edithastaDia", false);
    filter->addWidget(days, 2, 3, 2, 3);
    addFilterField(panelFiltro, filter, 4, 3, "Cobrad.", "editcob_codigo", true);
    chkBalanceCero = new QCheckBox(QStringLiteral("Balance Cero"), panelFiltro);
    chkBalanceCero->setObjectName(QStringLiteral("chkBalanceCero"));
    cbSeguimiento = new QCheckBox(QStringLiteral("Seguimiento"), panelFiltro);
    cbSeguimiento->setObjectName(QStringLiteral("cbSeguimiento"));
    cbNotas = new QCheckBox(QStringLiteral("Considerar Notas"), panelFiltro);
    cbNotas->setObjectName(QStringLiteral("cbNotas"));
    filter->addWidget(chkBalanceCero, 6, 0);
    filter->addWidget(cbSeguimiento, 6, 1);
    filter->addWidget(cbNotas, 6, 2);
    auto* btn1 = new QPushButton(QStringLiteral("Buscar"), panelFiltro);
    btn1->setObjectName(QStringLiteral("btn1"));
    auto* btnLimpiar = new QPushButton(QStringLiteral("Limpiar"), panelFiltro);
    btnLimpiar->setObjectName(QStringLiteral("btnLimpiar"));
    auto* btnfiltro2 = new QPushButton(QStringLiteral("Mas ..."), panelFiltro);
    btnfiltro2->setObjectName(QStringLiteral("btnfiltro2"));
    filter->addWidget(btn1, 6, 3);
    filter->addWidget(btnLimpiar, 6, 4);
    filter->addWidget(btnfiltro2, 6, 5);
    connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
    connect(btnLimpiar, &QPushButton::clicked, this, [this] { btnLimpiarClick(); });
    connect(btnfiltro2, &QPushButton::clicked, this, [this] { panelFiltro2->show(); });
    // clicked comes from the user and not from setChecked, so FormActivate can tick this box
    // without running cbNotasClick and sets both dates itself.
    connect(cbNotas, &QCheckBox::clicked, this, [this] { cbNotasClick(); });
    return panelFiltro;
}

// "Mas ...": the customer group and the customers without payment, hidden at first.
QWidget* TFConCuentasporCobrarAvanzada::buildMoreFilterPanel()
{
    panelFiltro2 = new QGroupBox(this);
    panelFiltro2->setObjectName(QStringLiteral("panelFiltro2"));
    auto* filter2 = new QGridLayout(panelFiltro2);
    addFilterField(panelFiltro2, filter2, 0, 0, "Grupo Cliente", "editcgr_codigo", true, "editgrupo");
    auto* btn2 = new QPushButton(QStringLiteral("..."), panelFiltro2);
    btn2->setObjectName(QStringLiteral("btn2"));
    filter2->addWidget(btn2, 0, 3);
    cbsinpago = new QCheckBox(QStringLiteral("Clientes sin pago"), panelFiltro2);
    cbsinpago->setObjectName(QStringLiteral("cbsinpago"));
    filter2->addWidget(cbsinpago, 1, 0, 1, 2);
    // Hiding only affects the display: readFilter still reads the group and "Clientes sin pago",
    // so values entered here keep narrowing the search after the panel is closed.
    panelFiltro2->hide();
    connect(btn2, &QPushButton::clicked, this, [this] { panelFiltro2->hide(); });
    return panelFiltro2;
}

// The pages, one grid each, from the customers down to an invoice's history and
// articles.
QWidget* TFConCuentasporCobrarAvanzada::buildPages()
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    QPalette sky = PageControl1->palette();
    sky.setColor(QPalette::Window, QColor(0xA6, 0xCA, 0xF0));
    PageControl1->setPalette(sky);
    PageControl1->setAutoFillBackground(true);
    // appendCustomers fills these ten columns by number, 0 to 9, so the titles and its SetCell
    // calls must keep the same order.
    dbgClientes = NewGrid(PageControl1, QStringLiteral("dbgClientes"),
                          {QStringLiteral("Clasificación"), QStringLiteral("Código"), QStringLiteral("Nombre del cliente"),
                           QStringLiteral("Balance"), QStringLiteral("Fecha U. Pago"), QStringLiteral("Días venc."),
                           QStringLiteral("Teléfono"), QStringLiteral("Celular"), QStringLiteral("Cobrador"),
                           QStringLiteral("Codigo Cob.")});
    m_companyGrid = NewGrid(PageControl1, QStringLiteral("dbgCompanias"),
                            {QStringLiteral("Cliente"), QStringLiteral("Compañía"), QStringLiteral("Balance")});
    m_locationGrid = NewGrid(PageControl1, QStringLiteral("dbgLocalidades"),
                             {QStringLiteral("Cliente"), QStringLiteral("Compañía"), QStringLiteral("Localidad"),
                              QStringLiteral("Balance")});
    m_invoiceGrid = NewGrid(PageControl1, QStringLiteral("dbgFacturas"),
                            {QStringLiteral("Tipo documento"), QStringLiteral("Número FT"), QStringLiteral("Fecha"),
                             QStringLiteral("Monto"), QStringLiteral("Balance"), QStringLiteral("Fecha U. Pago")});
    m_instalmentGrid =
        NewGrid(PageControl1, QStringLiteral("dbgPagares"),
                {QStringLiteral("Tipo"), QStringLiteral("Número FT"), QStringLiteral("Pagaré"), QStringLiteral("Fecha Vence"),
                 QStringLiteral("Monto"), QStringLiteral("Balance"), QStringLiteral("Fecha U. Pago"),
                 QStringLiteral("Días Atrazo Pago"), QStringLiteral("Dias Vencidos"), QStringLiteral("Capital"),
                 QStringLiteral("Interés")});
    sgDetalle = NewGrid(PageControl1, QStringLiteral("sgDetalle"), kHistoryTitles);
    sgDetalle->setToolTip(QStringLiteral("Doble Click Hace Drill Down"));
    // Shows one blank line before there is any history. m_history is still empty then, so a double
    // click on that line is ignored by sgDetalleDblClick.
    sgDetalle->setRowCount(1);
    m_articleGrid =
        NewGrid(PageControl1, QStringLiteral("dbgArticulos"),
                {QStringLiteral("Fecha"), QStringLiteral("Tipo"), QStringLiteral("Número"), QStringLiteral("Almacén"),
                 QStringLiteral("Código"), QStringLiteral("Descripción del producto"), QStringLiteral("Referencia"),
                 QStringLiteral("Cantidad"), QStringLiteral("Total")});
    // The tabs are added in the order of the Page enum, because currentChanged reports an index
    // that PageControl1Change reads as a Page.
    PageControl1->addTab(dbgClientes, QStringLiteral("Cliente(s)"));
    PageControl1->addTab(m_companyGrid, QStringLiteral("Compañía(s)"));
    PageControl1->addTab(m_locationGrid, QStringLiteral("Localidad(es)"));
    PageControl1->addTab(m_invoiceGrid, QStringLiteral("Balance por Factura"));
    PageControl1->addTab(m_instalmentGrid, QStringLiteral("Balance por Pagaré"));
    PageControl1->addTab(sgDetalle, QStringLiteral("Detalle por cliente"));
    PageControl1->addTab(m_articleGrid, QStringLiteral("Consulta de Artículos"));
    // Every page's tab in sight: the window is as wide as its tabs.
    PageControl1->setUsesScrollButtons(false);
    // Connected once the pages are added: adding the first one selects it.
    connect(dbgClientes, &QTableWidget::cellClicked, this, [this](int row, int) { dbgClientesCellClick(row); });
    // The customers are read a page at a time: the next page when the list is
    // scrolled to its end (by the bar, the wheel or the keys).
    connect(dbgClientes->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // The signal can come again at the end of the list; fetchMoreCustomers returns at once
        // when there is nothing further to read.
        if (value >= dbgClientes->verticalScrollBar()->maximum())
            fetchMoreCustomers();
    });
    // The tooltip event goes to the widget under the cursor, which is the viewport over the cells
    // and the grid over its frame, so both are watched for eventFilter.
    dbgClientes->installEventFilter(this);
    dbgClientes->viewport()->installEventFilter(this);
    // The signal also fires when code calls setCurrentIndex, so such calls set m_changingPage
    // around themselves to keep the handler from reading pages.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) { PageControl1Change(page); });
    connect(sgDetalle, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { sgDetalleDblClick(row); });
    return PageControl1;
}

// The selected customer's sums: due and overdue, the late fee and the instalments.
QWidget* TFConCuentasporCobrarAvanzada::buildSummaryPanel()
{
    auto* summary = new QGroupBox(this);
    summary->setObjectName(QStringLiteral("panelResumen"));
    auto* summaryGrid = new QGridLayout(summary);
    const std::pair<const char*, const char*> fields[] = {
        {"Monto no vencido", "editmontonovencido"}, {"Monto vencido", "editmontovencido"},
        {"Balance sin mora", "editbalancesinmora"}, {"Mora", "editmora"},
        {"Balance Total", "editbalancetotal"},       {"Cuotas no vencidas", "editcuotasnovencidas"},
        {"Cuotas vencidas", "editcuotasvencidas"},   {"Cuotas Pendientes", "editcantidadcuotas"}};
    int position = 0;
    for (const auto& [caption, name] : fields) {
        // Fills downwards, five fields to a column pair. "Cuotas vencidas" is position 6: row 6 %
        // 5 = 1, caption in column (6 / 5) * 2 = 2 and edit in column 3.
        summaryGrid->addWidget(new QLabel(QString::fromUtf8(caption), summary), position % 5, (position / 5) * 2);
        QLineEdit* e = NewFormEdit(summary, QString::fromLatin1(name), false);
        e->setAlignment(Qt::AlignRight);
        m_edits.insert(e->objectName(), e);
        summaryGrid->addWidget(e, position % 5, (position / 5) * 2 + 1);
        ++position;
    }
    return summary;
}

// "NOTAS": the selected customer's notes.
QWidget* TFConCuentasporCobrarAvanzada::buildNotesPanel()
{
    auto* notes = new QGroupBox(QStringLiteral("NOTAS"), this);
    auto* notesLayout = new QVBoxLayout(notes);
    // showNotes lists its three fields in this order.
    dbg1 = NewGrid(notes, QStringLiteral("dbg1"),
                   {QStringLiteral("Fecha"), QStringLiteral("Fecha Compromiso"), QStringLiteral("Nota/Comentario")});
    dbg1->horizontalHeader()->setStretchLastSection(true);
    notesLayout->addWidget(dbg1);
    return notes;
}

// The widgets and m_exits are children of this window, so Qt deletes them with it.
TFConCuentasporCobrarAvanzada::~TFConCuentasporCobrarAvanzada() = default;

// An edit holding only blanks counts as empty for the handlers and the filter. The name must
// belong to an edit of this window, since the result is used unchecked.
QString TFConCuentasporCobrarAvanzada::text(const QString& name) const
{
    return edit(name)->text().trimmed();
}

// Gathers the form as typed, without checking or converting it. The search gets these strings, and
// ReadInquiryFilter later turns the fields returned by the search into m_filter.
InquiryFilterFields TFConCuentasporCobrarAvanzada::readFilter() const
{
    InquiryFilterFields f;
    f.clt_codigo = text(QStringLiteral("editclt_codigo"));
    f.clt_cedula = text(QStringLiteral("editclt_cedula"));
    f.cxc_codigo = text(QStringLiteral("editcxc_codigo"));
    f.cxc_referencia = text(QStringLiteral("editcxc_referencia"));
    f.loc_codigo = text(QStringLiteral("editloc_codigo"));
    f.cia_codigo = text(QStringLiteral("editcia_codigo"));
    f.fechaInicio = text(QStringLiteral("editFechaInicio"));
    f.fechaFin = text(QStringLiteral("editFechaFin"));
    f.desdeDia = text(QStringLiteral("editDesdeDia"));
    f.hastaDia = text(QStringLiteral("edithastaDia"));
    f.cob_codigo = text(QStringLiteral("editcob_codigo"));
    f.cgr_codigo = text(QStringLiteral("editcgr_codigo"));
    f.balanceCero = chkBalanceCero->isChecked();
    f.seguimiento = cbSeguimiento->isChecked();
    f.considerarNotas = cbNotas->isChecked();
    f.sinPago = cbsinpago->isChecked();
    return f;
}

// Puts back what the search may have changed: the two dates and the company. The other fields are
// left as the user typed them.
void TFConCuentasporCobrarAvanzada::writeFilter(const InquiryFilterFields& f)
{
    edit(QStringLiteral("editFechaInicio"))->setText(f.fechaInicio);
    edit(QStringLiteral("editFechaFin"))->setText(f.fechaFin);
    // The exit looks up the company's name and sets the session's search company, which setText
    // alone would not do. Comparing first avoids a lookup when the code is unchanged.
    if (edit(QStringLiteral("editcia_codigo"))->text().trimmed() != f.cia_codigo) {
        edit(QStringLiteral("editcia_codigo"))->setText(f.cia_codigo);
        editcia_codigoExit();
    }
}

// Does three jobs in order: refreshes the company and location names, restores the customer after
// a drill-down, and runs the search for notes due today when the session asks for it.
void TFConCuentasporCobrarAvanzada::FormActivate()
{
    Session& s = m_dm.session();
    s.CurrentFormName = QStringLiteral("FCONCUENTASPORCOBRARAVANZADA");
    m_exits->run([this] {
        // The location is looked up within the company on the form, and a company that fails is
        // cleared by its exit, so the location lookup is skipped in that case.
        if (!text(QStringLiteral("editcia_codigo")).isEmpty() && !editcia_codigoExit())
            return;
        if (!text(QStringLiteral("editloc_codigo")).isEmpty())
            editloc_codigoExit();
    });
    if (panelFiltro->isVisible())
        edit(QStringLiteral("editclt_codigo"))->setFocus();
    // Back from a document opened from the history: its customer again.
    if (m_drilledDown && !m_drilledCustomer.isEmpty()) {
        // Cleared before the lookup, so a later activation does not overwrite the customer code
        // again. Only the filter's code and name are set; the list and the pages keep their rows.
        m_drilledDown = false;
        edit(QStringLiteral("editclt_codigo"))->setText(m_drilledCustomer);
        m_exits->run([this] { editclt_codigoExit(); });
    }
    // The search limits the notes to today by giving both dates the server's date. The company and
    // any other filter already on the form still apply.
    if (s.NotesDueToday) {
        cbNotas->setChecked(true);
        cbSeguimiento->setChecked(false);
        RunAction(m_dm.prompt(), [this] {
            const QString today = ServerDate(m_dm.context());
            edit(QStringLiteral("editFechaInicio"))->setText(today);
            edit(QStringLiteral("editFechaFin"))->setText(today);
        });
        // Also clears NotesDueToday, without which the next activation would run this search
        // again.
        btn1Click();
    }
}

// The name is cleared before the lookup, so a code that is empty or not found never stands beside
// the previous customer's name. The code itself stays for correction.
void TFConCuentasporCobrarAvanzada::editclt_codigoExit()
{
    edit(QStringLiteral("editCliente"))->clear();
    const QString code = text(QStringLiteral("editclt_codigo"));
    if (code.isEmpty())
        return;
    RunAction(m_dm.prompt(), [&] {
        edit(QStringLiteral("editCliente"))->setText(FindCustomer(m_dm.context(), code, true).text);
    });
}

void TFConCuentasporCobrarAvanzada::editclt_cedulaExit()
{
    if (text(QStringLiteral("editclt_cedula")).isEmpty())
        return;
    // A cédula searches every company, zero balances included.
    chkBalanceCero->setChecked(true);
    edit(QStringLiteral("editcia_codigo"))->clear();
    edit(QStringLiteral("editCompania"))->clear();
    // The same value that an empty company gives in editcia_codigoExit. It is set here because
    // clearing the edit in code does not run that exit.
    m_dm.session().CustomerSearchCompany = QStringLiteral("ALL");
}

// Returns false only when the lookup fails. An empty code is valid: it means all companies, so
// callers may go on.
bool TFConCuentasporCobrarAvanzada::editcia_codigoExit()
{
    Session& s = m_dm.session();
    edit(QStringLiteral("editCompania"))->clear();
    const QString code = text(QStringLiteral("editcia_codigo"));
    if (code.isEmpty()) {
        s.CustomerSearchCompany = QStringLiteral("ALL");
        return true;
    }
    QString name;
    const bool found = RunAction(m_dm.prompt(), [&] { name = InquiryCompanyName(m_dm.context(), code); });
    if (!found) {
        // A code that was not accepted is removed, so readFilter can't pass it to a search.
        edit(QStringLiteral("editcia_codigo"))->clear();
        return false;
    }
    edit(QStringLiteral("editCompania"))->setText(name);
    s.CustomerSearchCompany = code;
    return true;
}

// Depends on the company edit, because the location is looked up under the company shown there. An
// empty code returns true, and a failed lookup clears the code and returns false.
bool TFConCuentasporCobrarAvanzada::editloc_codigoExit()
{
    edit(QStringLiteral("editlocalidad"))->clear();
    const QString code = text(QStringLiteral("editloc_codigo"));
    if (code.isEmpty())
        return true;
    QString name;
    const bool found = RunAction(m_dm.prompt(), [&] {
        name = InquiryLocationName(m_dm.context(), text(QStringLiteral("editcia_codigo")), code);
    });
    if (!found) {
        edit(QStringLiteral("editloc_codigo"))->clear();
        return false;
    }
    edit(QStringLiteral("editlocalidad"))->setText(name);
    return true;
}

// Works as the customer's exit does: a failed lookup leaves the code and blanks the name.
void TFConCuentasporCobrarAvanzada::editcgr_codigoExit()
{
    edit(QStringLiteral("editgrupo"))->clear();
    const QString code = text(QStringLiteral("editcgr_codigo"));
    if (code.isEmpty())
        return;
    RunAction(m_dm.prompt(), [&] {
        edit(QStringLiteral("editgrupo"))->setText(FindCustomerGroup(m_dm.context(), code).text);
    });
}

// Fills only the dates still empty. With a start date typed and no end date, the start stays and
// the end becomes the server's today. Unticking the box changes no date.
void TFConCuentasporCobrarAvanzada::cbNotasClick()
{
    if (!cbNotas->isChecked())
        return;
    RunAction(m_dm.prompt(), [this] {
        const QString today = ServerDate(m_dm.context());
        for (const char* name : {"editFechaInicio", "editFechaFin"})
            if (text(QString::fromLatin1(name)).isEmpty())
                edit(QString::fromLatin1(name))->setText(today);
    });
}

// Runs the filter and, when customers are found, replaces the list and shows the first one. A
// failed search leaves the list and the pages untouched and moves the focus to the edit the
// failure names.
void TFConCuentasporCobrarAvanzada::btn1Click()
{
    Session& s = m_dm.session();
    // Cleared before the search, so even one that fails is not repeated by the next activation.
    s.NotesDueToday = false;
    InquirySearchResult result;
    const ActionResult ran =
        RunAction(m_dm.prompt(), [&] { result = SearchInquiryCustomers(m_dm.context(), readFilter(), kCustomerPageSize); });
    if (!ran) {
        // Tested because a failure need not point to an edit of this window.
        if (QLineEdit* focus = edit(ran.focus))
            focus->setFocus();
        return;
    }
    writeFilter(result.fields);
    m_filter = ReadInquiryFilter(result.fields);
    // An empty result ends here, before the list is replaced or the filter panel hidden, so the
    // user can change the filter and try again.
    if (result.customers.isEmpty())
        return;
    // Emptied before the grid, because shrinking the grid can move the scroll bar and call
    // fetchMoreCustomers, which does nothing while this list is empty.
    m_customers.clear();
    // Kept to read later batches and to count with the conditions of this search, even if the
    // filter's edits change meanwhile. Its own customer rows are dropped, since m_customers holds
    // them.
    m_search = result;
    m_search.customers.clear();
    dbgClientes->setRowCount(0);
    appendCustomers(result.customers);
    m_moreCustomers = result.more;
    // The count of a search still being read is taken when it is asked for (see
    // eventFilter): counting a whole company would cost what the pages save.
    dbgClientes->setToolTip(m_moreCustomers ? QString() : customerCountText(int(m_customers.size())));
    panelFiltro->hide();
    panelFiltro2->hide();
    // selectRow makes row 0 current, which PageControl1Change relies on, but does not emit
    // cellClicked. The steps of dbgClientesCellClick are therefore done here for the first
    // customer.
    dbgClientes->selectRow(0);
    s.PresetCustomerCode = m_customers.first().clt_codigo;
    edit(QStringLiteral("editNombreCliente"))->setText(m_customers.first().nombre_cliente);
    showNotes(m_customers.first().clt_codigo);
    showSummary(m_customers.first().clt_codigo);
    closePages();
}

QString TFConCuentasporCobrarAvanzada::customerCountText(int count)
{
    return QStringLiteral("Cantidad de cliente(s): ") + Money::fromWhole(count).toText(0);
}

// Adds below the rows present: with 100 customers listed, the first new one goes to row 100 of the
// grid and index 100 of m_customers. Clicks and page changes find the customer by that shared
// number.
void TFConCuentasporCobrarAvanzada::appendCustomers(const QList<InquiryCustomer>& customers)
{
    const int first = dbgClientes->rowCount();
    dbgClientes->setRowCount(first + int(customers.size()));
    for (int i = 0; i < customers.size(); ++i) {
        const InquiryCustomer& c = customers.at(i);
        const int r = first + i;
        SetCell(dbgClientes, r, 0, c.ccl_codigo);
        SetCell(dbgClientes, r, 1, c.clt_codigo);
        SetCell(dbgClientes, r, 2, c.nombre_cliente);
        SetCell(dbgClientes, r, 3, c.clt_balance.toText(2), true);
        SetCell(dbgClientes, r, 4,
                c.fecha_ultimo_pago.isValid() ? c.fecha_ultimo_pago.toString(QStringLiteral("dd/MM/yyyy")) : QString());
        SetCell(dbgClientes, r, 5, QString::number(c.dias_vencidos), true);
        SetCell(dbgClientes, r, 6, c.clt_telefono);
        SetCell(dbgClientes, r, 7, c.clt_celular);
        SetCell(dbgClientes, r, 8, c.cob_nombre);
        SetCell(dbgClientes, r, 9, c.cob_codigo);
    }
    m_customers += customers;
}

// Continues from the code of the last customer loaded, using the search kept in m_search. Nothing
// is read before a search, after the last batch, or once the list has been cleared.
void TFConCuentasporCobrarAvanzada::fetchMoreCustomers()
{
    if (!m_moreCustomers || m_customers.isEmpty())
        return;
    InquiryCustomerPage page;
    if (!RunAction(m_dm.prompt(), [&] {
            page = ReadInquiryCustomerPage(m_dm.context(), m_search, m_customers.last().clt_codigo, kCustomerPageSize);
        })) {
        // After a failure no more batches are asked for, otherwise each scroll to the end would
        // show the error again. The next successful search sets the flag anew.
        m_moreCustomers = false;
        return;
    }
    // Set before the rows are added, so a scroll signal raised while the grid grows already sees
    // whether anything is left to read.
    m_moreCustomers = page.more;
    appendCustomers(page.customers);
    // With the last batch in, the rows loaded are the full count, so no counting query is needed.
    if (!m_moreCustomers)
        dbgClientes->setToolTip(customerCountText(int(m_customers.size())));
}

// An empty tooltip means the count is not known yet. The first hover over the list counts the
// whole search and stores the text, so later hovers don't query again until a new search resets
// it.
bool TFConCuentasporCobrarAvanzada::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip && dbgClientes->toolTip().isEmpty() && !m_customers.isEmpty() &&
        (watched == dbgClientes || watched == dbgClientes->viewport())) {
        int count = 0;
        if (RunAction(m_dm.prompt(), [&] { count = CountInquiryCustomers(m_dm.context(), m_search); }))
            dbgClientes->setToolTip(customerCountText(count));
    }
    // The event is not consumed, so the grid still handles it and can show the text just set.
    return QWidget::eventFilter(watched, event);
}

// Makes the clicked customer the current one for the session, the header, the notes and the sums.
// The rows of the lower pages belong to the previous customer and are dropped.
void TFConCuentasporCobrarAvanzada::dbgClientesCellClick(int row)
{
    if (row < 0 || row >= m_customers.size())
        return;
    const InquiryCustomer& c = m_customers.at(row);
    m_dm.session().PresetCustomerCode = c.clt_codigo;
    edit(QStringLiteral("editNombreCliente"))->setText(c.nombre_cliente);
    showNotes(c.clt_codigo);
    showSummary(c.clt_codigo);
    closePages();
}

// Uses the m_filter of the last search, so the sums follow that search and not edits changed
// since.
void TFConCuentasporCobrarAvanzada::showSummary(const QString& customer)
{
    // The classification is rewritten first; its failure is shown once its own
    // transaction is over, and the summary still follows.
    if (const std::optional<QString> failure = RefreshCustomerClassification(m_dm.context(), customer))
        m_dm.prompt().error(*failure);
    InquirySummary summary;
    if (!RunAction(m_dm.prompt(), [&] { summary = GetResumen(m_dm.context(), m_settings, m_filter, customer); }))
        return;
    edit(QStringLiteral("editmontonovencido"))->setText(summary.notDue.toText(2));
    edit(QStringLiteral("editmontovencido"))->setText(summary.overdue.toText(2));
    edit(QStringLiteral("editbalancesinmora"))->setText(summary.balanceWithoutFee().toText(2));
    edit(QStringLiteral("editmora"))->setText(summary.lateFee.toText(2));
    edit(QStringLiteral("editbalancetotal"))->setText(summary.total().toText(2));
    edit(QStringLiteral("editcuotasnovencidas"))->setText(Money::fromWhole(summary.countNotDue).toText(0));
    edit(QStringLiteral("editcuotasvencidas"))->setText(Money::fromWhole(summary.countOverdue).toText(0));
    edit(QStringLiteral("editcantidadcuotas"))->setText(Money::fromWhole(summary.count()).toText(2));
}

// If the read fails the list stays empty, and fillRows then clears the previous customer's notes
// from the grid.
void TFConCuentasporCobrarAvanzada::showNotes(const QString& customer)
{
    QList<Row> notes;
    RunAction(m_dm.prompt(), [&] { notes = InquiryCustomerNotes(m_dm.context(), customer); });
    fillRows(dbg1, notes, {QStringLiteral("ncl_fecha"), QStringLiteral("ncl_fecha_relacion"), QStringLiteral("ncl_comentario")},
             {{QStringLiteral("ncl_fecha"), QStringLiteral("date")}, {QStringLiteral("ncl_fecha_relacion"), QStringLiteral("date")}});
}

// Column c of the grid shows the field columns[c]. A field without an entry in formats gets an
// empty format, so it is shown as left-aligned text; money and integers go to the right.
void TFConCuentasporCobrarAvanzada::fillRows(QTableWidget* grid, const QList<Row>& rows, const QStringList& columns,
                                             const QHash<QString, QString>& formats)
{
    // Going through zero rows removes the old items and the old current row before the new rows
    // are made.
    grid->setRowCount(0);
    grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < columns.size(); ++c) {
            const QString format = formats.value(columns.at(c));
            SetCell(grid, r, c, FormatValue(rows.at(r), columns.at(c), format),
                    format == u"money" || format == u"integer");
        }
    // Choosing the first row gives selectedRow an answer at once, so the user can go on to the
    // next page without clicking.
    if (!rows.isEmpty())
        grid->selectRow(0);
}

// Empties both the grids and the rows behind them. selectedRow then finds nothing, so the lower
// pages can't open until the ones before them are read again for the current customer.
void TFConCuentasporCobrarAvanzada::closePages()
{
    for (QTableWidget* grid : {m_companyGrid, m_locationGrid, m_invoiceGrid, m_instalmentGrid, m_articleGrid})
        grid->setRowCount(0);
    for (int page : {int(PageCompanies), int(PageLocations), int(PageInvoices), int(PageInstalments), int(PageArticles)})
        m_pageRows.remove(page);
}

// Clears the results and returns to the customers page; the filter's edits and boxes keep their
// values.
void TFConCuentasporCobrarAvanzada::btnLimpiarClick()
{
    ClearGrid(*sgDetalle, 0);
    m_history.clear();
    m_customers.clear();
    m_moreCustomers = false;
    dbgClientes->setRowCount(0);
    closePages();
    // The flag keeps PageControl1Change out while the tab is moved, so m_page has to be set here
    // by hand.
    m_changingPage = true;
    PageControl1->setCurrentIndex(PageCustomers);
    m_page = PageCustomers;
    m_changingPage = false;
}

// Returns null for the customers and the history, which showPage never fills.
QTableWidget* TFConCuentasporCobrarAvanzada::pageGrid(int page) const
{
    switch (page) {
    case PageCompanies: return m_companyGrid;
    case PageLocations: return m_locationGrid;
    case PageInvoices: return m_invoiceGrid;
    case PageInstalments: return m_instalmentGrid;
    case PageArticles: return m_articleGrid;
    default: return nullptr;
    }
}

// Gives the row behind the grid's current line, or null when the page has not been read, is empty
// or has no current row. The pointer leads into m_pageRows, so copy the row before reading another
// page.
const Row* TFConCuentasporCobrarAvanzada::selectedRow(int page) const
{
    // Only the pages that lead to another are chosen from.
    if (page != PageCompanies && page != PageLocations && page != PageInvoices)
        return nullptr;
    const int row = pageGrid(page)->currentRow();
    const auto rows = m_pageRows.constFind(page);
    if (rows == m_pageRows.constEnd() || row < 0 || row >= rows->size())
        return nullptr;
    return &rows->at(row);
}

// Reads the page just opened from the choice on an earlier one. Jumping from the customers
// straight to the invoices with no location read yet leaves built false, and the tab returns to
// index 0.
void TFConCuentasporCobrarAvanzada::PageControl1Change(int page)
{
    if (m_changingPage)
        return;
    // m_page still holds the page left, since it is updated only after the new one has been built.
    const int before = m_page;
    const int customerRow = dbgClientes->currentRow();
    const QString customer =
        customerRow >= 0 && customerRow < m_customers.size() ? m_customers.at(customerRow).clt_codigo : QString();
    const SessionContext ctx = m_dm.context();
    bool built = true;
    switch (page) {
    case PageCustomers:
        break;
    case PageCompanies:
        built = !customer.isEmpty() && showPage(page, [&] { return InquiryCompanyBalances(ctx, m_filter, customer); });
        break;
    case PageLocations:
        // A company row must exist, which makes the user open the companies page before the
        // locations.
        built = !customer.isEmpty() && selectedRow(PageCompanies)
                && showPage(page, [&] { return InquiryLocationBalances(ctx, m_filter, customer); });
        break;
    case PageInvoices: {
        const Row* location = selectedRow(PageLocations);
        if (!location) {
            built = false;
            break;
        }
        // A copy: reading this page's rows may move those of the page before.
        const Row chosen = *location;
        built = showPage(page, [&] { return InquiryInvoiceBalances(ctx, m_filter, chosen); });
        if (built) {
            edit(QStringLiteral("editNombreCompania"))->setText(chosen.text(QStringLiteral("cia_descripcion")));
            edit(QStringLiteral("editNombreLocalidad"))->setText(chosen.text(QStringLiteral("loc_descripcion")));
        }
        break;
    }
    case PageInstalments:
    case PageHistory:
    case PageArticles: {
        // Each takes the invoice row chosen; without one it goes back to the page before.
        const Row* invoice = selectedRow(PageInvoices);
        if (!invoice) {
            built = false;
            break;
        }
        const Row chosen = *invoice;
        if (page == PageInstalments)
            built = showPage(page, [&] { return InquiryInstalments(ctx, m_filter, chosen); });
        else if (page == PageArticles)
            built = showPage(page, [&] { return InquiryInvoiceArticles(ctx, chosen); });
        else
            built = showHistory(chosen);
        break;
    }
    default:
        break;
    }
    if (!built) {
        // Going back emits currentChanged again; the flag stops that call from reading the earlier
        // page a second time. m_page is left alone because the page in view has not changed.
        m_changingPage = true;
        PageControl1->setCurrentIndex(before);
        m_changingPage = false;
        return;
    }
    m_page = page;
}

// Reads the rows, keeps them for selectedRow and draws them. False means the read failed, and the
// caller then returns to the earlier tab.
bool TFConCuentasporCobrarAvanzada::showPage(int page, const std::function<QList<Row>()>& read)
{
    // In this assignment C++17 evaluates read() before m_pageRows[page], so a read that throws
    // leaves the stored rows as they were.
    if (!RunAction(m_dm.prompt(), [&] { m_pageRows[page] = read(); }))
        return false;
    const PageColumns& shown = ColumnsOfPage(page);
    fillRows(pageGrid(page), m_pageRows[page], shown.columns, shown.formats);
    return true;
}

// The invoice's history; none leaves the page as it was, with a message.
bool TFConCuentasporCobrarAvanzada::showHistory(const Row& invoice)
{
    QList<InquiryHistoryLine> lines;
    if (!RunAction(m_dm.prompt(), [&] { lines = GetDetalle(m_dm.context(), m_filter, invoice); }))
        return false;
    if (lines.isEmpty()) {
        m_dm.prompt().warning(QStringLiteral("No se encontraron registros."));
        // True, although nothing was found: the message has been shown and the page still opens.
        // Only a failed read sends the user back.
        return true;
    }
    // Kept in step with the grid, because sgDetalleDblClick takes the line from here by row
    // number.
    m_history = lines;
    sgDetalle->setRowCount(0);
    sgDetalle->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const InquiryHistoryLine& l = lines.at(r);
        const QStringList cells{l.fecha, l.tipo,    l.factura, l.pagare, l.docum, l.cobVen,
                                l.debito, l.credito, l.descto, l.mora,   l.estado};
        // Columns 2 to 4 are the invoice, instalment and document numbers and 6 to 9 the amounts;
        // these align right. The date, type, collector or seller, and status stay left.
        for (int c = 0; c < cells.size(); ++c)
            SetCell(sgDetalle, r, c, cells.at(c), (c >= 2 && c <= 4) || (c >= 6 && c <= 9));
    }
    sgDetalle->selectRow(0);
    return true;
}

// Turns a history line into a document type, number and window class, then opens that window. A
// line that can't be resolved changes nothing in the session.
void TFConCuentasporCobrarAvanzada::sgDetalleDblClick(int row)
{
    if (row < 0 || row >= m_history.size())
        return;
    Session& s = m_dm.session();
    InquiryDrillDown target;
    if (!RunAction(m_dm.prompt(), [&] { target = ResolveDrillDown(m_dm.context(), m_history.at(row)); }))
        return;
    // The session carries the document to the window, so these three values must be set before it
    // is opened.
    s.DocumentViewOnly = true;
    s.PresetDocumentType = target.documentType;
    s.PresetDocumentNumber = target.documentNumber;
    // The inquiry remembers its own drill-down: the window it opens clears the flag.
    m_drilledDown = true;
    // Copied now, because the session's customer may change while the document is open.
    // FormActivate puts this copy back into the filter.
    m_drilledCustomer = s.PresetCustomerCode;
    if (m_registry)
        OpenRelatedWindow(m_dm, *m_registry, this, target.windowClass);
}

// Resets the session values this window sets for others, so the next window does not start with
// its document or customer. The search company is set again from the company edit at the next
// activation.
void TFConCuentasporCobrarAvanzada::closeEvent(QCloseEvent* event)
{
    Session& s = m_dm.session();
    s.DocumentViewOnly = false;
    s.PresetDocumentType.clear();
    s.PresetDocumentNumber = 0;
    s.PresetCustomerCode.clear();
    s.CurrentFormName.clear();
    s.CustomerSearchCompany.clear();
    QWidget::closeEvent(event);
}

}  // namespace quorbit
