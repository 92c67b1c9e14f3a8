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
#include "session/DocumentHandOver.h"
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

}  // namespace

ApplicationPanelPolicy TFProTransacciones::policy()
{
    ApplicationPanelPolicy p;
    // Header fields the user types into (each looked up with F5); the others are
    // filled by the window.
    for (const char* name : {"edittdo_codigo", "editcxc_codigo", "editcxc_referencia", "editcxc_fecha",
                             "editcxc_fecha_vence", "editcaj_codigo", "editclt_codigo", "editcob_codigo",
                             "editven_codigo", "editmon_codigo", "editmon_tasa", "editmonto", "editNetoAplicar"})
        p.boxes << ApplicationBox{name, true, true};
    for (const char* name : {"editDocumento", "edittrs", "editcaja", "editclt_nombre", "editclt_direccion",
                             "editclt_telefono", "editclt_rnc", "editcobrador", "editvendedor", "editaplicado",
                             "editpendienteaplicar"})
        p.boxes << ApplicationBox{name, false};
    for (ApplicationBox& box : p.boxes) {
        const QByteArray name(box.name);
        box.upperCase = name == "edittdo_codigo" || name == "editmon_codigo";
        box.rightAligned = name == "editmonto" || name == "editNetoAplicar" || name == "editaplicado" ||
                           name == "editpendienteaplicar" || name == "editmon_tasa";
    }
    p.collectorName = QStringLiteral("editcobrador");
    p.drawerName = QStringLiteral("editcaja");
    p.grid = ReceiptApplicationLayout();
    p.listCaptions = {QStringLiteral("Tipo"), QStringLiteral("Número"), QStringLiteral("Pag"),
                      QStringLiteral("Fecha Vence"), QStringLiteral("Pendiente"), QStringLiteral("Mora"),
                      QString(), QString(), QString(), QStringLiteral("Aplicado"), QStringLiteral("Balance Actual"),
                      QString(), QString()};
    p.listHiddenColumns = {11, 12};
    p.listRightAligned = {1, 2, 4, 5, 9, 10};
    p.listPlacement = PendingListPlacement::Band;
    p.journalPage = true;
    p.documentsCaption = QStringLiteral("Documentos Afectados");
    p.balanceButton = QStringLiteral("btnbalance");
    p.balanceCaption = QStringLiteral("Facturas pendientes");
    p.saveCaption = QStringLiteral("&Grabar");
    p.documentRead = [this](Receipt& r) {
        r.cxc_concepto = mmoconcepto->toPlainText();
        // The flag of the customer accepted on this receipt, not of another window's.
        r.RelatedCustomerFlag = m_customer.RelatedCustomerFlag;
        r.updated = lbActualizada;
        r.queued = m_queued;
    };
    p.cellRule = [this](Receipt& r, int row, int column, const QString& value) {
        ReceiptCellLeft(gridContext(), r, row, column, value, m_dm.prompt());
    };
    p.deleteLine = [](Receipt& r, int row) { DeleteReceiptLine(r, row); };
    p.readOnly = [this] { return m_viewOnly; };
    ConnectApplicationButtons(p, this);
    return p;
}

TFProTransacciones::TFProTransacciones(Tfdatamodulo& dm, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_panel(new ReceivableApplicationPanel(dm, *this, policy()))
    , mmoconcepto(new QPlainTextEdit(this))
    , btnbalance(m_panel->balanceButton())
    , cbfactura(new QCheckBox(QStringLiteral("Por factura"), this))
    , cbBalance(new QCheckBox(QStringLiteral("Imprimir Balance total"), this))
    , cbbalanceft(new QCheckBox(QStringLiteral("Imprimir balance FT"), this))
    , cbvistaprevia(new QCheckBox(QStringLiteral("Vista previa"), this))
    , DBCheckBox11(new QCheckBox(QStringLiteral("Imprimir Encabezados"), this))
    , btnGrabar(m_panel->saveButton())
    , BtnImprimir(m_panel->printButton())
    , SpeedButton1(new QPushButton(QStringLiteral("Anexo"), this))
    , PageControl1(m_panel->pages())
    , sgDetalle(m_panel->grid())
    , sgBalance(m_panel->pendingList())
    , m_journal(m_panel->journal())
    , framefacturas(nullptr)
    , framedocumento(nullptr)
    , FrameSolicitudReImpresion1(nullptr)
{
    setObjectName(QStringLiteral("FProTransacciones"));
    setWindowTitle(QStringLiteral("Registro de Recibos de Ingresos"));
    m_panel->edit(QStringLiteral("editNetoAplicar"))->hide();
    mmoconcepto->setObjectName(QStringLiteral("mmoconcepto"));
    mmoconcepto->setTabChangesFocus(true);
    mmoconcepto->setMaximumHeight(60);
    btnbalance->setEnabled(false);
    cbfactura->setObjectName(QStringLiteral("cbfactura"));
    cbfactura->setChecked(true);
    cbBalance->setObjectName(QStringLiteral("cbBalance"));
    cbBalance->setChecked(true);
    cbbalanceft->setObjectName(QStringLiteral("cbbalanceft"));
    cbvistaprevia->setObjectName(QStringLiteral("cbvistaprevia"));
    DBCheckBox11->setObjectName(QStringLiteral("DBCheckBox11"));
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    outputReport = [this](const ReportDocument& doc, bool toPrinter) {
        return outputOnPrinterOrPreview(doc, toPrinter);
    };
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });

    buildGrids();
    buildLayout();

    ConnectHeaderExits(*m_panel, this);
    m_panel->addExit(QStringLiteral("editmonto"), [this] { editmontoExit(); });
    // Leaving the grid for another control of the window (its cell editor belongs to it).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        const auto inGrid = [this](QWidget* w) { return w && (w == sgDetalle || sgDetalle->isAncestorOf(w)); };
        if (inGrid(old) && !inGrid(now) && now && isAncestorOf(now) && !m_panel->exits().running())
            m_panel->exits().run([this] { sgDetalleExit(); });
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

TFProTransacciones::~TFProTransacciones()
{
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}





// The application grid's keys and clicks; its columns, rules and the pending list
// are the panel's.
void TFProTransacciones::buildGrids()
{
    sgDetalle->keyDown = [this](int key, Qt::KeyboardModifiers modifiers) { return sgDetalleKeyDown(key, modifiers); };
    sgDetalle->keyPress = [this](const QString& typed) { return sgDetalleKeyPress(typed); };
    // Enter walks a line to the capital; there the next line opens, through the
    // capital's leave rule. Ctrl+Delete removes the line.
    RuleGrid::RowEntry entry;
    entry.lastColumn = ColCapital;
    entry.firstColumn = ColType;
    entry.complete = [this](int row, int) { return enterOnCapital(row); };
    entry.deleteRow = [this](int row) { m_panel->deleteRow(row); };
    sgDetalle->setRowEntry(entry);
    connect(sgDetalle, &QTableWidget::cellClicked, this, [this](int row, int column) { sgDetalleClick(row, column); });
    sgDetalle->setCurrentCell(0, ColType);
}

void TFProTransacciones::buildLayout()
{
    ReceivableApplicationPanel& p = *m_panel;
    p.placeDocumentRow();
    p.place(1, 0, QStringLiteral("Referencia"), {"editcxc_referencia"});
    p.place(1, 4, QStringLiteral("Fecha"), {"editcxc_fecha"});
    p.place(2, 0, QStringLiteral("Caja"), {"editcaj_codigo", "editcaja"}, 2);
    p.place(2, 4, QStringLiteral("Fecha Vence"), {"editcxc_fecha_vence"});
    p.place(3, 0, QStringLiteral("Cliente"), {"editclt_codigo", "editclt_nombre"}, 2);
    p.place(3, 4, QStringLiteral("RNC"), {"editclt_rnc"});
    p.place(4, 0, QStringLiteral("Direccion"), {"editclt_direccion"});
    p.place(4, 4, QStringLiteral("Telefono"), {"editclt_telefono"});
    p.place(5, 0, QStringLiteral("Cobrador"), {"editcob_codigo", "editcobrador"}, 2);
    p.place(5, 4, QStringLiteral("Moneda"), {"editmon_codigo", "editmon_tasa"});
    p.place(6, 0, QStringLiteral("Vendedor"), {"editven_codigo", "editvendedor"}, 2);
    p.header()->addWidget(btnbalance, 6, 4);
    p.header()->addWidget(cbfactura, 6, 5);
    p.header()->addWidget(new QLabel(QStringLiteral("Concepto")), 7, 0);
    p.header()->addWidget(mmoconcepto, 7, 1, 1, 6);
    // While the documents page is hidden every page change comes back to the accounting page.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 0 && !PageControl1->isTabVisible(0))
            PageControl1->setCurrentIndex(1);
    });

    p.addTotal(QStringLiteral("Monto a Pagar"), "editmonto");
    p.addTotal(QStringLiteral("Aplicado"), "editaplicado");
    p.addTotal(QStringLiteral("Pendiente Aplicar"), "editpendienteaplicar");
    p.addTotal(QString(), "editNetoAplicar");
    p.totalsRow()->addStretch(1);
    auto* options = new QHBoxLayout;
    for (QCheckBox* box : {cbBalance, cbbalanceft, cbvistaprevia, DBCheckBox11})
        options->addWidget(box);
    options->addStretch(1);
    p.addRow(options);
    p.addButton(SpeedButton1);
    resize(900, 640);

    // The cursor goes through the fields in the order the form shows them.
    const auto box = [this](const char* name) -> QWidget* { return m_panel->edit(QString::fromLatin1(name)); };
    p.setTabOrder({box("edittdo_codigo"), box("editcxc_codigo"), box("editcxc_referencia"), box("editcxc_fecha"),
                   box("editcaj_codigo"), box("editcxc_fecha_vence"), box("editclt_codigo"), box("editcob_codigo"),
                   box("editmon_codigo"), box("editmon_tasa"), box("editven_codigo"), box("editmonto"), mmoconcepto,
                   sgDetalle});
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
            m_panel->setText(QStringLiteral("editcaj_codigo"), billing->text(QStringLiteral("caj_codigo")).trimmed());
        if (!m_userDrawer.isEmpty())
            m_panel->setText(QStringLiteral("editcaj_codigo"), m_userDrawer);
        m_panel->setText(QStringLiteral("editcxc_fecha"), ServerDate(ctx));
        if (const std::optional<Row> receivable = OpenModuleParameters(ctx, QStringLiteral("CXC"))) {
            m_panel->setText(QStringLiteral("edittdo_codigo"), receivable->text(QStringLiteral("tdo_ri")).trimmed());
            aPresentarCargo = receivable->text(QStringLiteral("presentar_cargo_recibo")).trimmed() == u"S";
            aNCAcuerdo = receivable->text(QStringLiteral("par_ncautomatica_acuerdopago")).trimmed() == u"S";
        }
        cxc_moneda = s.CompanyCurrency;
        // The type handed over (the menu's down-payment receipt, a receipt to show) is
        // taken here and at every later activation that finds one; a document of a
        // type the window does not take is left to its window.
        m_handedOver = TakeDocumentHandOver(ctx, ReceiptWindowTakesType);
        if (m_handedOver)
            m_panel->setText(QStringLiteral("edittdo_codigo"), m_handedOver->type);
    });
    if (!m_panel->text(QStringLiteral("edittdo_codigo")).isEmpty())
        m_panel->exits().run([this] { edittdo_codigoExit(); });
    m_panel->exits().run([this] { editcaj_codigoExit(); });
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
    else
        takeHandOver();
    m_activating = false;
}

// A window already open takes what was handed to it since: the type (the menu's
// down-payment receipt) starts a new receipt of that type, a receipt handed over is
// shown, read-only when it was handed to be looked at.
void TFProTransacciones::takeHandOver()
{
    std::optional<DocumentHandOver> handedOver;
    RunAction(m_dm.prompt(), [&] { handedOver = TakeDocumentHandOver(m_dm.context(), ReceiptWindowTakesType); });
    if (!handedOver)
        return;
    m_handedOver = handedOver;
    leaveViewOnly();
    btnLimpiarClick();
    showHandedReceipt();
}

// The receipt handed over, shown once: "Limpiar" then starts a new receipt of its type.
bool TFProTransacciones::showHandedReceipt()
{
    if (!m_handedOver || m_handedOver->number <= 0)
        return false;
    m_panel->setText(QStringLiteral("edittdo_codigo"), m_handedOver->type);
    m_panel->exits().run([this] { edittdo_codigoExit(); });
    m_panel->setText(QStringLiteral("editcxc_codigo"), QString::number(m_handedOver->number));
    m_handedOver->number = 0;
    m_panel->exits().run([this] { editcxc_codigoExit(); });
    // A receipt handed over to be looked at only: the window keeps that as its own mode
    // until another document is handed to it.
    if (m_handedOver->viewOnly) {
        m_viewOnly = true;
        applyViewOnly();
    }
    return true;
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
    if (m_panel->text(QStringLiteral("editmon_codigo")).isEmpty())
        m_panel->setText(QStringLiteral("editmon_codigo"), s.CompanyCurrency);
    m_panel->exits().run([this] { editmon_codigoExit(); });

    if (showHandedReceipt())
        return;
    // A queued receipt is collected as it was queued, under the window's own type: a
    // credit application's customer and down payment are left for the next receipt
    // window.
    if (queued.cxc_codigo > 0) {
        collectQueuedReceipt(queued);
        return;
    }
    if (!s.PresetCustomerCode.trimmed().isEmpty()) {
        m_panel->setText(QStringLiteral("editclt_codigo"), s.PresetCustomerCode.trimmed());
        s.PresetCustomerCode.clear();
        m_panel->exits().run([this] { editclt_codigoExit(); });
    }
    if (s.DownPaymentAmount > Money()) {
        const Money initial = s.DownPaymentAmount;
        const Money remaining = s.CreditApplicationPendingAmount;
        mmoconcepto->setPlainText(QStringLiteral("Monto Solicitado: ") + (initial + remaining).toText() +
                                  QStringLiteral("\nMonto Inicial: ") + initial.toText() +
                                  QStringLiteral("\nMonto Restante: ") + remaining.toText());
        RunAction(m_dm.prompt(), [this] {
            if (const std::optional<Row> receivable = OpenModuleParameters(m_dm.context(), QStringLiteral("CXC")))
                m_panel->setText(QStringLiteral("edittdo_codigo"), receivable->text(QStringLiteral("tdo_recibos_cr")).trimmed());
        });
        m_panel->exits().run([this] { edittdo_codigoExit(); });
        m_panel->setText(QStringLiteral("editmonto"), initial.toPlainText());
        m_panel->exits().run([this] { editmontoExit(); });
    }
    s.DownPaymentAmount = Money();
    s.CreditApplicationPendingAmount = Money();
}

// A receipt only shown: nothing the user types, clicks or presses changes it.
void TFProTransacciones::applyViewOnly()
{
    for (QLineEdit* field : m_panel->edits())
        field->setEnabled(false);
    mmoconcepto->setEnabled(false);
    for (QWidget* control : {static_cast<QWidget*>(btnGrabar), static_cast<QWidget*>(btnbalance),
                             static_cast<QWidget*>(cbfactura)})
        control->setEnabled(false);
    if (sgDetalle->editTriggers() != QAbstractItemView::NoEditTriggers)
        m_detailTriggers = sgDetalle->editTriggers();
    if (m_panel->journalGrid()->editTriggers() != QAbstractItemView::NoEditTriggers)
        m_journalTriggers = m_panel->journalGrid()->editTriggers();
    sgDetalle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_panel->journalGrid()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgBalance->hide();
}

// Back from a receipt only shown: the fields, buttons and grids take input again
// ("Limpiar" and the type's exit then set each as a new receipt has it).
void TFProTransacciones::leaveViewOnly()
{
    if (!m_viewOnly)
        return;
    m_viewOnly = false;
    for (QLineEdit* field : m_panel->edits())
        field->setEnabled(true);
    mmoconcepto->setEnabled(true);
    btnGrabar->setEnabled(true);
    cbfactura->setEnabled(true);
    sgDetalle->setEditTriggers(m_detailTriggers);
    m_panel->journalGrid()->setEditTriggers(m_journalTriggers);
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
    m_panel->clearInputs();
    clearReceiptShown();
    GetCajaLocalidad();
    m_panel->edit(QStringLiteral("editclt_codigo"))->setEnabled(true);
    btnGrabar->setEnabled(true);
    RunAction(m_dm.prompt(), [this] {
        const SessionContext ctx = m_dm.context();
        m_panel->setText(QStringLiteral("editcxc_fecha"), ServerDate(ctx));
        m_panel->setText(QStringLiteral("edittdo_codigo"), m_handedOver ? m_handedOver->type : QString());
        const std::optional<Row> billing = OpenModuleParameters(ctx, QStringLiteral("FAC"));
        m_panel->setText(QStringLiteral("editcaj_codigo"),
                m_userDrawer.isEmpty() && billing ? billing->text(QStringLiteral("caj_codigo")).trimmed()
                                                  : m_userDrawer);
    });
    m_panel->exits().run([this] { editcaj_codigoExit(); });
    RunAction(m_dm.prompt(), [this] {
        if (!m_panel->text(QStringLiteral("edittdo_codigo")).isEmpty())
            return;
        if (const std::optional<Row> receivable = OpenModuleParameters(m_dm.context(), QStringLiteral("CXC")))
            m_panel->setText(QStringLiteral("edittdo_codigo"), receivable->text(QStringLiteral("tdo_ri")).trimmed());
    });
    cxc_moneda = s.CompanyCurrency;
    if (m_panel->text(QStringLiteral("editmon_codigo")).isEmpty())
        m_panel->setText(QStringLiteral("editmon_codigo"), cxc_moneda);
    m_panel->exits().run([this] { editmon_codigoExit(); });
    if (!m_panel->text(QStringLiteral("edittdo_codigo")).isEmpty())
        m_panel->exits().run([this] { edittdo_codigoExit(); });
    if (m_viewOnly)
        applyViewOnly();
    else
        m_panel->focusField(QStringLiteral("editclt_codigo"));
}

void TFProTransacciones::SpeedButton1Click()
{
    if (!framedocumento->showForDocument(this, m_panel->text(QStringLiteral("edittdo_codigo")),
                                         m_panel->text(QStringLiteral("editcxc_codigo"))) &&
        m_panel->text(QStringLiteral("editcxc_codigo")).isEmpty())
        m_panel->focusField(QStringLiteral("edittdo_codigo"));
}

}  // namespace quorbit
