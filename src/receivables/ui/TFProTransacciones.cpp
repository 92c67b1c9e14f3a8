#include "receivables/ui/TFProTransacciones.h"

#include "output/ui/TFrameSolicitudReImpresion.h"
#include "platform/ActionHandler.h"
#include "platform/Database.h"
#include "platform/Prompt.h"
#include "platform/ui/GridHelpers.h"
#include "platform/ui/RuleGrid.h"
#include "platform/ui/UpperCaseEdit.h"
#include "receivables/ReceivableLedger.h"
#include "receivables/ui/ReceiptPaymentsPanel.h"
#include "receivables/ui/ReceiptWindowFields.h"
#include "receivables/ui/TFrameFacturasporCliente.h"
#include "session/AuditLog.h"
#include "session/DataModule.h"
#include "session/ModuleParameters.h"
#include "session/ui/ChildWindows.h"
#include "session/ui/MainWindow.h"
#include "session/ui/Tframedocumentos.h"
#include "session/ui/UpdateNotice.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorbit {

namespace {

// The main window's company/location button, when the window stands in it.
QToolButton* CompanyLocationButton(QWidget* screen)
{
    QWidget* top = screen->window();
    return top == screen ? nullptr : top->findChild<QToolButton*>(QStringLiteral("spCiaLoc"));
}

// Header fields the user types into; the others are filled by the window.
const char* const kTypedFields[] = {"edittdo_codigo", "editcxc_codigo", "editcxc_referencia", "editcxc_fecha",
                                    "editcxc_fecha_vence", "editcaj_codigo", "editclt_codigo", "editcob_codigo",
                                    "editven_codigo", "editmon_codigo", "editmon_tasa", "editmonto",
                                    "editNetoAplicar"};
const char* const kShownFields[] = {"editDocumento", "edittrs", "editcaja", "editclt_nombre", "editclt_direccion",
                                    "editclt_telefono", "editclt_rnc", "editcobrador", "editvendedor",
                                    "editaplicado", "editpendienteaplicar"};

}  // namespace

TFProTransacciones::TFProTransacciones(Tfdatamodulo& dm, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , mmoconcepto(new QPlainTextEdit(this))
    , btnbalance(new QPushButton(QStringLiteral("Facturas pendientes"), this))
    , cbfactura(new QCheckBox(QStringLiteral("Por factura"), this))
    , cbBalance(new QCheckBox(QStringLiteral("Imprimir Balance total"), this))
    , cbbalanceft(new QCheckBox(QStringLiteral("Imprimir balance FT"), this))
    , cbvistaprevia(new QCheckBox(QStringLiteral("Vista previa"), this))
    , DBCheckBox11(new QCheckBox(QStringLiteral("Imprimir Encabezados"), this))
    , btnGrabar(new QPushButton(QStringLiteral("&Grabar"), this))
    , BtnImprimir(new QPushButton(QStringLiteral("Imprimir"), this))
    , SpeedButton1(new QPushButton(QStringLiteral("Anexo"), this))
    , btnLimpiar(new QPushButton(QStringLiteral("Limpiar"), this))
    , PageControl1(new QTabWidget(this))
    , tsDocumentos(new QWidget)
    , tsDetalleContable(new QWidget)
    , sgDetalle(new RuleGrid(1, 16, tsDocumentos))
    , sgBalance(new QTableWidget(0, 13, tsDocumentos))
    , sgDetalleContable(new RuleGrid(1, 5, tsDetalleContable))
    , lblDebito(new QLabel(QStringLiteral("0.00"), tsDetalleContable))
    , lblCredito(new QLabel(QStringLiteral("0.00"), tsDetalleContable))
    , framefacturas(nullptr)
    , framedocumento(nullptr)
    , FrameSolicitudReImpresion1(nullptr)
{
    setObjectName(QStringLiteral("FProTransacciones"));
    setWindowTitle(QStringLiteral("Registro de Recibos de Ingresos"));

    for (const char* name : kTypedFields)
        addEdit(QString::fromLatin1(name));
    for (const char* name : kShownFields)
        addEdit(QString::fromLatin1(name), false);
    for (const char* name : {"edittdo_codigo", "editmon_codigo"})
        MakeUpperCase(edit(QString::fromLatin1(name)));
    for (const char* name : kShownFields) {
        edit(QString::fromLatin1(name))->setReadOnly(true);
        edit(QString::fromLatin1(name))->setFocusPolicy(Qt::ClickFocus);
    }
    for (const char* name : {"editmonto", "editNetoAplicar", "editaplicado", "editpendienteaplicar", "editmon_tasa"})
        edit(QString::fromLatin1(name))->setAlignment(Qt::AlignRight);
    edit(QStringLiteral("editNetoAplicar"))->hide();
    mmoconcepto->setObjectName(QStringLiteral("mmoconcepto"));
    mmoconcepto->setTabChangesFocus(true);
    mmoconcepto->setMaximumHeight(60);

    btnbalance->setObjectName(QStringLiteral("btnbalance"));
    btnbalance->setEnabled(false);
    cbfactura->setObjectName(QStringLiteral("cbfactura"));
    cbfactura->setChecked(true);
    cbBalance->setObjectName(QStringLiteral("cbBalance"));
    cbBalance->setChecked(true);
    cbbalanceft->setObjectName(QStringLiteral("cbbalanceft"));
    cbvistaprevia->setObjectName(QStringLiteral("cbvistaprevia"));
    DBCheckBox11->setObjectName(QStringLiteral("DBCheckBox11"));
    btnGrabar->setObjectName(QStringLiteral("btnGrabar"));
    BtnImprimir->setObjectName(QStringLiteral("BtnImprimir"));
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    btnLimpiar->setObjectName(QStringLiteral("btnLimpiar"));
    connect(btnbalance, &QPushButton::clicked, this, [this] { btnBalanceClick(); });
    connect(btnGrabar, &QPushButton::clicked, this, [this] { btnGrabarClick(); });
    connect(BtnImprimir, &QPushButton::clicked, this, [this] { BtnImprimirClick(); });
    outputReport = [this](const ReportDocument& doc, bool toPrinter) {
        return outputOnPrinterOrPreview(doc, toPrinter);
    };
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(btnLimpiar, &QPushButton::clicked, this, [this] { btnLimpiarClick(); });

    buildGrids();
    buildLayout();

    m_exits.add(edit(QStringLiteral("edittdo_codigo")), [this] { edittdo_codigoExit(); });
    m_exits.add(edit(QStringLiteral("editcxc_codigo")), [this] { editcxc_codigoExit(); });
    m_exits.add(edit(QStringLiteral("editcxc_fecha")), [this] { editcxc_fechaExit(); });
    m_exits.add(edit(QStringLiteral("editcaj_codigo")), [this] { editcaj_codigoExit(); });
    m_exits.add(edit(QStringLiteral("editclt_codigo")), [this] { editclt_codigoExit(); });
    m_exits.add(edit(QStringLiteral("editcob_codigo")), [this] { editcob_codigoExit(); });
    m_exits.add(edit(QStringLiteral("editven_codigo")), [this] { editven_codigoExit(); });
    m_exits.add(edit(QStringLiteral("editmon_codigo")), [this] { editmon_codigoExit(); });
    m_exits.add(edit(QStringLiteral("editmonto")), [this] { editmontoExit(); });
    m_exits.add(edit(QStringLiteral("editNetoAplicar")), [this] { editNetoAplicarExit(); });
    // Leaving the grid for another control of the window (its cell editor belongs to it).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        const auto inGrid = [this](QWidget* w) { return w && (w == sgDetalle || sgDetalle->isAncestorOf(w)); };
        if (inGrid(old) && !inGrid(now) && now && isAncestorOf(now) && !m_exits.running())
            m_exits.run([this] { sgDetalleExit(); });
    });

    // The pending invoices, the attached documents and the reprint request lie hidden
    // over the window until they are wanted.
    framefacturas = new TFrameFacturasporCliente(m_dm, this);
    framefacturas->hide();
    connect(framefacturas, &TFrameFacturasporCliente::aceptarClicked, this,
            [this] { framefacturasbuttonAceptarClick(); });
    framedocumento = new Tframedocumentos(m_dm, this);
    framedocumento->setObjectName(QStringLiteral("framedocumento"));
    framedocumento->hide();
    FrameSolicitudReImpresion1 = new TFrameSolicitudReImpresion(m_dm, this);
    FrameSolicitudReImpresion1->setObjectName(QStringLiteral("FrameSolicitudReImpresion1"));
    FrameSolicitudReImpresion1->hide();
    buildPaymentsPanel();
    // "Enviar" records the request through the frame's own handler (connected first),
    // then the window is cleared.
    if (auto* send = FrameSolicitudReImpresion1->findChild<QPushButton*>(QStringLiteral("btnEnviar")))
        connect(send, &QPushButton::clicked, this, [this] { btnLimpiarClick(); });

    FormCreate();
}

QLineEdit* TFProTransacciones::addEdit(const QString& name, bool searchable)
{
    auto* field = new QLineEdit(this);
    field->setObjectName(name);
    if (searchable)
        field->setProperty("tag", 99);  // F5 looks the field up
    m_edits.insert(name, field);
    return field;
}

QString TFProTransacciones::text(const QString& name) const
{
    const QLineEdit* field = edit(name);
    return field ? field->text().trimmed() : QString();
}

TFProTransacciones::~TFProTransacciones()
{
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

void TFProTransacciones::setText(const QString& name, const QString& value)
{
    if (QLineEdit* field = edit(name))
        field->setText(value);
}

void TFProTransacciones::focusField(const QString& name)
{
    if (name == QLatin1String("mmoconcepto"))
        mmoconcepto->setFocus();
    else if (QLineEdit* field = edit(name))
        field->setFocus();
}

void TFProTransacciones::buildGrids()
{
    sgDetalle->setObjectName(QStringLiteral("sgDetalle"));
    sgDetalle->setHorizontalHeaderLabels(
        {QStringLiteral("Tipo"), QStringLiteral("Número"), QStringLiteral("Pag"), QStringLiteral("Fecha Vence"),
         QStringLiteral("Pendiente"), QStringLiteral("Mora"), QStringLiteral("Descto Mora"),
         QStringLiteral("Mora Cobrada"), QStringLiteral("Descto Pagaré"), QStringLiteral("Aplicado"),
         QStringLiteral("Balance Actual"), QString(), QString(), QString(), QString(), QString()});
    sgDetalle->verticalHeader()->hide();
    sgDetalle->setSelectionMode(QAbstractItemView::SingleSelection);
    sgDetalle->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                               QAbstractItemView::DoubleClicked);
    // Typing is discarded in the pending balance and the two late-fee amounts.
    sgDetalle->setColumnRules(
        [this](int column) {
            return !m_viewOnly && column != ColPending && column != ColLateFee && column != ColLateFeeCollected;
        },
        [](int column) { return column == ColNumber || column == ColInstalment || (column >= 4 && column <= 10); },
        Qt::AlignVCenter);
    for (int column = 11; column <= 15; ++column)
        sgDetalle->setColumnHidden(column, true);
    sgDetalle->leaveCell = [this](int row, int column) { return sgDetalleSelectCell(row, column); };
    sgDetalle->keyDown = [this](int key, Qt::KeyboardModifiers modifiers) { return sgDetalleKeyDown(key, modifiers); };
    sgDetalle->keyPress = [this](const QString& typed) { return sgDetalleKeyPress(typed); };
    // Enter walks a line to the capital; there the next line opens, through the
    // capital's leave rule. Ctrl+Delete removes the line.
    RuleGrid::RowEntry entry;
    entry.lastColumn = ColCapital;
    entry.firstColumn = ColType;
    entry.complete = [this](int row, int) { return enterOnCapital(row); };
    entry.deleteRow = [this](int row) { deleteLine(row); };
    sgDetalle->setRowEntry(entry);
    connect(sgDetalle, &QTableWidget::cellClicked, this, [this](int row, int column) { sgDetalleClick(row, column); });
    sgDetalle->setCurrentCell(0, ColType);

    sgBalance->setObjectName(QStringLiteral("sgBalance"));
    sgBalance->setHorizontalHeaderLabels(
        {QStringLiteral("Tipo"), QStringLiteral("Número"), QStringLiteral("Pag"), QStringLiteral("Fecha Vence"),
         QStringLiteral("Pendiente"), QStringLiteral("Mora"), QString(), QString(), QString(),
         QStringLiteral("Aplicado"), QStringLiteral("Balance Actual"), QString(), QString()});
    sgBalance->verticalHeader()->hide();
    sgBalance->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgBalance->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgBalance->setSelectionMode(QAbstractItemView::SingleSelection);
    sgBalance->setColumnHidden(11, true);
    sgBalance->setColumnHidden(12, true);
    sgBalance->setToolTip(QStringLiteral("Haga Doble Click para seleccionar o Retornar"));
    sgBalance->hide();
    connect(sgBalance, &QTableWidget::cellDoubleClicked, this, [this](int, int) { sgBalanceDblClick(); });
    InstallPickListKeys(*sgBalance, [this] { sgBalanceDblClick(); });

    buildJournalGrid();
}

void TFProTransacciones::buildLayout()
{
    auto* form = new QGridLayout;
    auto place = [&](int r, int c, const QString& caption, const char* first, const char* second = nullptr,
                     int span = 1) {
        form->addWidget(new QLabel(caption), r, c);
        form->addWidget(edit(QString::fromLatin1(first)), r, c + 1);
        if (second)
            form->addWidget(edit(QString::fromLatin1(second)), r, c + 2, 1, span);
    };
    place(0, 0, QStringLiteral("Tipo Docmto"), "edittdo_codigo", "editDocumento");
    form->addWidget(edit(QStringLiteral("edittrs")), 0, 3);
    place(0, 4, QStringLiteral("Número"), "editcxc_codigo");
    place(1, 0, QStringLiteral("Referencia"), "editcxc_referencia");
    place(1, 4, QStringLiteral("Fecha"), "editcxc_fecha");
    place(2, 0, QStringLiteral("Caja"), "editcaj_codigo", "editcaja", 2);
    place(2, 4, QStringLiteral("Fecha Vence"), "editcxc_fecha_vence");
    place(3, 0, QStringLiteral("Cliente"), "editclt_codigo", "editclt_nombre", 2);
    place(3, 4, QStringLiteral("RNC"), "editclt_rnc");
    place(4, 0, QStringLiteral("Direccion"), "editclt_direccion");
    place(4, 4, QStringLiteral("Telefono"), "editclt_telefono");
    place(5, 0, QStringLiteral("Cobrador"), "editcob_codigo", "editcobrador", 2);
    place(5, 4, QStringLiteral("Moneda"), "editmon_codigo", "editmon_tasa");
    place(6, 0, QStringLiteral("Vendedor"), "editven_codigo", "editvendedor", 2);
    form->addWidget(btnbalance, 6, 4);
    form->addWidget(cbfactura, 6, 5);
    form->addWidget(new QLabel(QStringLiteral("Concepto")), 7, 0);
    form->addWidget(mmoconcepto, 7, 1, 1, 6);
    form->setColumnStretch(2, 1);

    auto* documents = new QVBoxLayout(tsDocumentos);
    documents->setContentsMargins(0, 0, 0, 0);
    documents->addWidget(sgDetalle);
    auto* accounting = new QVBoxLayout(tsDetalleContable);
    accounting->setContentsMargins(0, 0, 0, 0);
    accounting->addWidget(sgDetalleContable, 1);
    auto* accountingTotals = new QHBoxLayout;
    accountingTotals->addStretch(1);
    accountingTotals->addWidget(lblDebito);
    accountingTotals->addWidget(lblCredito);
    accounting->addLayout(accountingTotals);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tsDocumentos->setObjectName(QStringLiteral("tsDocumentos"));
    tsDetalleContable->setObjectName(QStringLiteral("tsDetalleContable"));
    PageControl1->addTab(tsDocumentos, QStringLiteral("Documentos Afectados"));
    PageControl1->addTab(tsDetalleContable, QStringLiteral("Detalle Contable"));
    // While the documents page is hidden every page change comes back to the accounting page.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 0 && !PageControl1->isTabVisible(0))
            PageControl1->setCurrentIndex(1);
    });

    auto* totals = new QHBoxLayout;
    for (const auto& [caption, name] : {std::pair{"Monto a Pagar", "editmonto"}, std::pair{"Aplicado", "editaplicado"},
                                        std::pair{"Pendiente Aplicar", "editpendienteaplicar"}}) {
        totals->addWidget(new QLabel(QString::fromLatin1(caption)));
        totals->addWidget(edit(QString::fromLatin1(name)));
    }
    totals->addWidget(edit(QStringLiteral("editNetoAplicar")));
    totals->addStretch(1);
    auto* options = new QHBoxLayout;
    for (QCheckBox* box : {cbBalance, cbbalanceft, cbvistaprevia, DBCheckBox11})
        options->addWidget(box);
    options->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* button : {btnGrabar, BtnImprimir, SpeedButton1, btnLimpiar})
        buttons->addWidget(button);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(totals);
    layout->addLayout(options);
    layout->addLayout(buttons);
    resize(900, 640);

    // The cursor goes through the fields in the order the form shows them.
    QWidget* previous = nullptr;
    for (const char* name : {"edittdo_codigo", "editcxc_codigo", "editcxc_referencia", "editcxc_fecha",
                             "editcaj_codigo", "editcxc_fecha_vence", "editclt_codigo", "editcob_codigo",
                             "editmon_codigo", "editmon_tasa", "editven_codigo", "editmonto"}) {
        QWidget* next = edit(QString::fromLatin1(name));
        if (previous)
            setTabOrder(previous, next);
        previous = next;
    }
    setTabOrder(previous, mmoconcepto);
    setTabOrder(mmoconcepto, sgDetalle);
}

// Set-up when the window is made: the rule settings, the user's drawer, the billing
// and receivable parameters, the date, the type handed over and the drawer.
void TFProTransacciones::FormCreate()
{
    RunAction(m_dm.prompt(), [this] {
        const SessionContext ctx = m_dm.context();
        const Session& s = m_dm.session();
        aDistribuir = false;
        aImprimiendo = false;
        lbActualizada = false;
        m_settings = LoadReceivableRuleSettings(ctx);
        if (!s.CurrentUser.isEmpty()) {
            const std::optional<Row> user = ctx.db.row(
                QStringLiteral("SELECT caj_codigo FROM usuarios WHERE usr_codigo = ? AND usr_estado = ?"),
                {s.CurrentUser, QStringLiteral("A")});
            if (user)
                m_userDrawer = user->text(QStringLiteral("caj_codigo")).trimmed();
        }
        if (const std::optional<Row> billing = OpenModuleParameters(ctx, QStringLiteral("FAC")))
            setText(QStringLiteral("editcaj_codigo"), billing->text(QStringLiteral("caj_codigo")).trimmed());
        if (!m_userDrawer.isEmpty())
            setText(QStringLiteral("editcaj_codigo"), m_userDrawer);
        setText(QStringLiteral("editcxc_fecha"), ServerDate(ctx));
        if (const std::optional<Row> receivable = OpenModuleParameters(ctx, QStringLiteral("CXC"))) {
            setText(QStringLiteral("edittdo_codigo"), receivable->text(QStringLiteral("tdo_ri")).trimmed());
            aPresentarCargo = receivable->text(QStringLiteral("presentar_cargo_recibo")).trimmed() == u"S";
            aNCAcuerdo = receivable->text(QStringLiteral("par_ncautomatica_acuerdopago")).trimmed() == u"S";
        }
        cxc_moneda = s.CompanyCurrency;
        if (!s.PresetDocumentType.trimmed().isEmpty())
            setText(QStringLiteral("edittdo_codigo"), s.PresetDocumentType.trimmed());
    });
    if (!text(QStringLiteral("edittdo_codigo")).isEmpty())
        m_exits.run([this] { edittdo_codigoExit(); });
    m_exits.run([this] { editcaj_codigoExit(); });
    GetCajaLocalidad();
}

bool TFProTransacciones::event(QEvent* event)
{
    // Inside the main window's MDI frame the window is activated when the frame becomes
    // the active child; a window on its own is activated with itself.
    if (event->type() == QEvent::ParentChange) {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
            connect(frame, &QMdiSubWindow::aboutToActivate, this, &TFProTransacciones::activate,
                    Qt::UniqueConnection);
    }
    if (event->type() == QEvent::WindowActivate && isWindow())
        activate();
    return QWidget::event(event);
}

void TFProTransacciones::activate()
{
    if (m_activating)
        return;
    m_activating = true;
    m_dm.session().CurrentFormName = QStringLiteral("FProTransacciones");
    // The main window's update notice stops blinking while a receipt is being entered.
    if (UpdateNotice* notice = FindUpdateNotice())
        notice->pause();
    if (!m_companyButtonDisabled) {
        if (QToolButton* button = CompanyLocationButton(this)) {
            button->setEnabled(false);
            m_companyButtonDisabled = true;
        }
    }
    if (!aCreada)
        FormActivate();
    m_activating = false;
}

void TFProTransacciones::FormActivate()
{
    if (aCreada)
        return;
    aCreada = true;
    Session& s = m_dm.session();
    // The cash desk's hand-over is taken once and cleared, so that no later window
    // takes it for a queued receipt of its own.
    const QueuedReceiptKey queued{s.QueuedReceiptType.trimmed(), s.QueuedReceiptNumber};
    s.QueuedReceiptNumber = 0;
    s.QueuedReceiptType.clear();
    RunAction(m_dm.prompt(), [this] {
        // A user without an active row of his own gets no right to change printed receipts.
        const Session& session = m_dm.session();
        const std::optional<Row> user =
            m_dm.db().row(QStringLiteral("SELECT usr_modificar_imprimir FROM usuarios WHERE usr_codigo = ? AND "
                                         "usr_estado = ?"),
                          {session.CurrentUser, QStringLiteral("A")});
        ls_usr_modimp = user ? user->text(QStringLiteral("usr_modificar_imprimir")).trimmed() : QStringLiteral("N");
    });
    if (text(QStringLiteral("editmon_codigo")).isEmpty())
        setText(QStringLiteral("editmon_codigo"), s.CompanyCurrency);
    m_exits.run([this] { editmon_codigoExit(); });

    const QString presetType = s.PresetDocumentType.trimmed();
    if (!presetType.isEmpty() && s.PresetDocumentNumber > 0) {
        setText(QStringLiteral("edittdo_codigo"), presetType);
        m_exits.run([this] { edittdo_codigoExit(); });
        setText(QStringLiteral("editcxc_codigo"), QString::number(s.PresetDocumentNumber));
        m_exits.run([this] { editcxc_codigoExit(); });
        // A receipt handed over to be looked at only: the window keeps that as its own
        // mode and clears the flag, so that a window opened later is not view-only.
        if (s.DocumentViewOnly) {
            s.DocumentViewOnly = false;
            m_viewOnly = true;
            applyViewOnly();
        }
        return;
    }
    if (!s.PresetCustomerCode.trimmed().isEmpty()) {
        setText(QStringLiteral("editclt_codigo"), s.PresetCustomerCode.trimmed());
        s.PresetCustomerCode.clear();
        m_exits.run([this] { editclt_codigoExit(); });
    }
    if (s.DownPaymentAmount > Money()) {
        const Money initial = s.DownPaymentAmount;
        const Money remaining = s.CreditApplicationPendingAmount;
        mmoconcepto->setPlainText(QStringLiteral("Monto Solicitado: ") + (initial + remaining).toText() +
                                  QStringLiteral("\nMonto Inicial: ") + initial.toText() +
                                  QStringLiteral("\nMonto Restante: ") + remaining.toText());
        RunAction(m_dm.prompt(), [this] {
            if (const std::optional<Row> receivable = OpenModuleParameters(m_dm.context(), QStringLiteral("CXC")))
                setText(QStringLiteral("edittdo_codigo"), receivable->text(QStringLiteral("tdo_recibos_cr")).trimmed());
        });
        m_exits.run([this] { edittdo_codigoExit(); });
        setText(QStringLiteral("editmonto"), initial.toPlainText());
        m_exits.run([this] { editmontoExit(); });
    }
    s.DownPaymentAmount = Money();
    s.CreditApplicationPendingAmount = Money();
    if (queued.cxc_codigo > 0)
        collectQueuedReceipt(queued);
}

// A receipt only shown: nothing the user types, clicks or presses changes it.
void TFProTransacciones::applyViewOnly()
{
    for (QLineEdit* field : std::as_const(m_edits))
        field->setEnabled(false);
    mmoconcepto->setEnabled(false);
    for (QWidget* control : {static_cast<QWidget*>(btnGrabar), static_cast<QWidget*>(btnbalance),
                             static_cast<QWidget*>(cbfactura)})
        control->setEnabled(false);
    sgDetalle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgDetalleContable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgBalance->hide();
}

void TFProTransacciones::closeEvent(QCloseEvent* event)
{
    Session& s = m_dm.session();
    s.PresetCustomerCode.clear();
    s.QueuedReceiptNumber = 0;
    s.QueuedReceiptType.clear();
    s.PresetDocumentType.clear();
    s.PresetDocumentNumber = 0;
    s.CurrentFormName.clear();
    if (QToolButton* button = CompanyLocationButton(this))
        button->setEnabled(true);
    if (UpdateNotice* notice = FindUpdateNotice())
        notice->resume();
    QWidget::closeEvent(event);
}

void TFProTransacciones::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (framedocumento)
        framedocumento->setGeometry(rect());
}

void TFProTransacciones::setDocumentsPageShown(bool shown)
{
    PageControl1->setTabVisible(0, shown);
    PageControl1->setTabText(0, shown ? QStringLiteral("Documentos Afectados") : QString());
    PageControl1->setCurrentIndex(shown ? 0 : 1);
}

// The system message window: in the main window as its child, else a window of its own.
void TFProTransacciones::openSystemMessage(const QString& message)
{
    OpenSystemMessage(m_dm.session(), this, message);
}

// ---------------------------------------------------------------------------
// "Limpiar" and "Anexo"

void TFProTransacciones::btnLimpiarClick()
{
    Session& s = m_dm.session();
    cbfactura->setChecked(true);
    aDistribuir = false;
    lbActualizada = false;
    aImprimiendo = false;
    m_customerHint.clear();
    aFechaUltPago.clear();
    aTipoFactura.clear();
    aNumeroFactura.clear();
    m_customer = ReceivableCustomer{};
    m_queued = QueuedReceiptKey{};
    s.QueuedReceiptNumber = 0;
    s.QueuedReceiptType.clear();
    s.PresetDocumentNumber = 0;
    sgDetalle->withoutRules([this] {
        sgDetalleContable->withoutRules([this] { ClearFormInputs(*this); });
        ClearGrid(*sgDetalle, 0);
        sgBalance->setRowCount(0);
        sgDetalle->moveCursor(0, ColType);
    });
    showJournal({});
    pnlformas_pago->hide();
    m_pending.clear();
    sgBalance->hide();
    GetCajaLocalidad();
    edit(QStringLiteral("editclt_codigo"))->setEnabled(true);
    btnGrabar->setEnabled(true);
    RunAction(m_dm.prompt(), [this] {
        const SessionContext ctx = m_dm.context();
        setText(QStringLiteral("editcxc_fecha"), ServerDate(ctx));
        setText(QStringLiteral("edittdo_codigo"), m_dm.session().PresetDocumentType.trimmed());
        const std::optional<Row> billing = OpenModuleParameters(ctx, QStringLiteral("FAC"));
        setText(QStringLiteral("editcaj_codigo"),
                m_userDrawer.isEmpty() && billing ? billing->text(QStringLiteral("caj_codigo")).trimmed()
                                                  : m_userDrawer);
    });
    m_exits.run([this] { editcaj_codigoExit(); });
    RunAction(m_dm.prompt(), [this] {
        if (!text(QStringLiteral("edittdo_codigo")).isEmpty())
            return;
        if (const std::optional<Row> receivable = OpenModuleParameters(m_dm.context(), QStringLiteral("CXC")))
            setText(QStringLiteral("edittdo_codigo"), receivable->text(QStringLiteral("tdo_ri")).trimmed());
    });
    cxc_moneda = s.CompanyCurrency;
    if (text(QStringLiteral("editmon_codigo")).isEmpty())
        setText(QStringLiteral("editmon_codigo"), cxc_moneda);
    m_exits.run([this] { editmon_codigoExit(); });
    if (!text(QStringLiteral("edittdo_codigo")).isEmpty())
        m_exits.run([this] { edittdo_codigoExit(); });
    if (m_viewOnly)
        applyViewOnly();
    else
        focusField(QStringLiteral("editclt_codigo"));
}

void TFProTransacciones::SpeedButton1Click()
{
    if (!framedocumento->showForDocument(this, text(QStringLiteral("edittdo_codigo")),
                                         text(QStringLiteral("editcxc_codigo"))) &&
        text(QStringLiteral("editcxc_codigo")).isEmpty())
        focusField(QStringLiteral("edittdo_codigo"));
}

}  // namespace quorbit
