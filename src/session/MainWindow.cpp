/*
 * Builds the program's main window and starts the session from inside its constructor: the widgets
 * come first, then FormCreate runs the login, the single-session lock, the company choice and the
 * menu permissions. A menu item or quick-access button goes through RunOption, which checks the
 * permission stored under the item's component name, runs the steps and catches their errors; most
 * steps end in OpenChildWindow, which looks the class up in WindowRegistry. State is shared
 * through the data module's Session, which the business windows also read. Later activations go
 * through ActivationStepsDue to FormActivate, and a refused or already confirmed closing is
 * remembered in flags that closeEvent reads.
 */
#include "session/MainWindow.h"

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/WindowRegistry.h"
#include "session/AuditLog.h"
#include "session/ChildWindows.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"
#include "session/Login.h"
#include "session/MainWindowRoutines.h"
#include "session/MenuPermissions.h"
#include "session/ModuleParameters.h"
#include "session/TFPerfilesUsuarios.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QLineEdit>
#include <QLockFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QSysInfo>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace quorbit {

namespace {

// Shown both for window classes that are not in the registry and for buttons that have nothing to
// run.
const QString kNotAvailable = QStringLiteral("Opción no disponible.");
const QString kReleaseCaption = QStringLiteral("V20.0.2026.06.10");
const QString kReleaseNotes = QStringLiteral(
    "V20.0.2026.06.10\n"
    "- Facturación electrónica (e-CF) en todas las pantallas de facturación.\n"
    "- Permisos del menú por grupos de opciones.\n");

// Component name of a menu item from its caption: letters and digits of the caption
// followed by a number, as the option groups of existing databases name them.
QString componentStem(const QString& caption)
{
    // Accented letters are dropped, not replaced: "Solicitud de crédito" gives
    // "Solicituddecrdito". Stored option names depend on this, so a change here would detach them
    // from their items.
    QString stem;
    for (const QChar c : caption) {
        // The limit of 128 is needed because isLetterOrNumber also accepts letters such as é and
        // ñ. The '&' of an accelerator and blanks fail the second test.
        if (c.unicode() < 128 && c.isLetterOrNumber())
            stem += c;
    }
    return stem;
}

}  // namespace

// Hooks for normal use. The other constructor accepts different ones, so the start-up sequence can
// run with replaced dialogs; an empty lockFile there switches the single-session lock off.
MainWindowHooks MainWindowHooks::standard()
{
    MainWindowHooks hooks;
    hooks.login = RunStartupLogin;
    hooks.selectCompanyAndLocation = SelectCompanyAndLocation;
    hooks.selectInventoryType = SelectInventoryType;
    hooks.lockFile = FixedFolderPath(QStringLiteral("quorbit.lock"));
    return hooks;
}

TFMenuPrincipal::TFMenuPrincipal(Tfdatamodulo& dm, QWidget* parent)
    : TFMenuPrincipal(dm, MainWindowHooks::standard(), parent)
{
}

// Everything is built before FormCreate because the start-up steps already change the menu bar,
// the tool buttons, the quick-access panel, the status panels and the banner. The session start
// runs within construction, and a refusal does not stop the object from being completed: it only
// sets m_refused.
TFMenuPrincipal::TFMenuPrincipal(Tfdatamodulo& dm, MainWindowHooks hooks, QWidget* parent)
    : QMainWindow(parent)
    , m_dm(dm)
    , m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("FMenuPrincipal"));
    setWindowTitle(QStringLiteral("Quorbit"));
    resize(1280, 800);
    setWindowState(Qt::WindowMaximized);

    m_mdi = new QMdiArea;
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    // The gradient is laid out in pixels, not in proportion to the area: below 900 pixels the last
    // colour simply continues.
    QLinearGradient background(0, 0, 0, 900);
    background.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
    background.setColorAt(1, QColor(0xd6, 0xe4, 0xf0));
    m_mdi->setBackground(background);

    // These calls create pnlAccesosOperaciones and pnlbanner, which the layout below places, so
    // they must come before it.
    buildMenus();
    buildToolBar();
    buildQuickAccess();
    buildBanner();
    buildStatusBar();

    memoRelease = new QPlainTextEdit;
    memoRelease->setObjectName(QStringLiteral("memoRelease"));
    memoRelease->setReadOnly(true);
    memoRelease->setPlainText(kReleaseNotes);
    memoRelease->setMaximumHeight(120);
    memoRelease->hide();

    // The quick-access panel stands on the left over the full height. In the column beside it only
    // the MDI area has a stretch factor, so it gives up room when the release notes or the banner
    // appear and takes it back when they hide.
    auto* central = new QWidget;
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(pnlAccesosOperaciones);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(m_mdi, 1);
    column->addWidget(memoRelease);
    column->addWidget(pnlbanner);
    row->addLayout(column, 1);
    setCentralWidget(central);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    tmrScroll = new QTimer(this);
    tmrScroll->setObjectName(QStringLiteral("tmrScroll"));
    tmrScroll->setInterval(15);
    connect(tmrScroll, &QTimer::timeout, this, &TFMenuPrincipal::scrollBanner);

    // The profile editor is registered here and not with the other windows because it needs this
    // window's menu bar to list the options. If the name is already registered, that entry stays
    // and m_ownsProfileEditor is not set here.
    if (!WindowRegistry::instance().contains(QStringLiteral("TFPerfilesUsuarios"))) {
        // The factory keeps plain pointers to the data module and to this window, so it must not
        // outlive them; the destructor removes it for that reason.
        Tfdatamodulo* module = &m_dm;
        TFMenuPrincipal* home = this;
        WindowRegistry::instance().add(QStringLiteral("TFPerfilesUsuarios"), [module, home](QWidget* parent) -> QWidget* {
            return new TFPerfilesUsuarios(*module, home->menuBar(), parent);
        });
        m_ownsProfileEditor = true;
    }

    FormCreate();
}

// Removing the event filter does nothing when a refused start never installed it. The registry
// entry is removed only by the window that added it, so an entry from elsewhere survives.
TFMenuPrincipal::~TFMenuPrincipal()
{
    qApp->removeEventFilter(this);
    if (m_ownsProfileEditor)
        WindowRegistry::instance().remove(QStringLiteral("TFPerfilesUsuarios"));
}

// ---------------------------------------------------------------------------------
// Building the window

QAction* TFMenuPrincipal::addOption(QMenu* menu, const QString& caption, const std::function<void()>& steps,
                                    const QString& name)
{
    // Without a given name, the item is named by its stem and the next number for that stem. The
    // top menu "Clientes" takes Clientes1, so the item "Clientes" inside it becomes Clientes2. A
    // given name is used as it stands and does not advance the count.
    QAction* action = menu->addAction(caption);
    QString component = name;
    if (component.isEmpty()) {
        const QString stem = componentStem(caption);
        component = stem + QString::number(++m_nameCounts[stem]);
    }
    action->setObjectName(component);
    // The name and the steps are captured by value because the click comes long after the
    // arguments are gone.
    connect(action, &QAction::triggered, this, [this, component, steps] { RunOption(component, steps); });
    return action;
}

// The order of creation is part of the stored data: numbers are handed out as items are added.
// "Facturas" under Procesos is Facturas1 and the one under Reportes is Facturas2; another item
// with the same stem placed before them would shift both, and the saved permissions would then
// point to the wrong items.
void TFMenuPrincipal::buildMenus()
{
    QMenuBar* bar = menuBar();
    QFont bold = bar->font();
    bold.setBold(true);
    bar->setFont(bold);

    auto topMenu = [this, bar](const QString& caption) {
        QMenu* menu = bar->addMenu(caption);
        const QString stem = componentStem(caption);
        const QString component = stem + QString::number(++m_nameCounts[stem]);
        // The menu and the action that shows it in the bar are separate objects, and both carry
        // the name, so either one can be matched to an option.
        menu->setObjectName(component);
        menu->menuAction()->setObjectName(component);
        return menu;
    };
    // An item that sits directly in the bar, without a submenu. It draws its number from the same
    // counter and passes through the same permission check as the items inside the menus.
    auto topItem = [this, bar](const QString& caption, const std::function<void()>& steps) {
        QAction* action = bar->addAction(caption);
        const QString stem = componentStem(caption);
        const QString component = stem + QString::number(++m_nameCounts[stem]);
        action->setObjectName(component);
        connect(action, &QAction::triggered, this, [this, component, steps] { RunOption(component, steps); });
        return action;
    };
    // Only the class name is bound here. The registry is asked at the click, so a window may be
    // registered after the menus are built.
    auto open = [this](const QString& cls) { return [this, cls] { OpenChildWindow(cls); }; };

    QMenu* setup = topMenu(QStringLiteral("&Parametrización"));
    addOption(setup, QStringLiteral("Compañías y sucursales"), open(QStringLiteral("TFDefCompanias")));
    addOption(setup, QStringLiteral("Comprobantes fiscales"), open(QStringLiteral("TFdefComprobantesFiscales")));
    addOption(setup, QStringLiteral("Clasificación de comprobantes"), open(QStringLiteral("TFdefClasesDocumentos")));
    QAction* profiles = addOption(setup, QStringLiteral("Perfiles de Usuarios"), open(QStringLiteral("TFPerfilesUsuarios")));
    profiles->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+P")));

    QMenu* customers = topMenu(QStringLiteral("Clientes"));
    addOption(customers, QStringLiteral("Clientes"), open(QStringLiteral("TFdefClientes")));
    addOption(customers, QStringLiteral("Solicitud de cambio de datos"), open(QStringLiteral("TfCambioDatosClientes")));
    addOption(customers, QStringLiteral("Aprobación Solicitud de Cambio"),
              open(QStringLiteral("Tfaprobacionsolicitudcambiodatoscliente")));
    addOption(customers, QStringLiteral("Anulación Solicitud de Cambio"),
              open(QStringLiteral("Tfanulacionsolicitudcambiodatoscliente")));
    addOption(customers, QStringLiteral("Solicitud de crédito"), open(QStringLiteral("TFdefsolicitudcredito")));
    addOption(customers, QStringLiteral("Aprobación de solicitud de crédito"),
              open(QStringLiteral("TFAprobacionsolicitudcredito")));

    // The steps below keep a reference to this session, so the data module must outlive the menu.
    Session& s = m_dm.session();
    QMenu* processes = topMenu(QStringLiteral("Procesos"));
    addOption(processes, QStringLiteral("Abrir caja"), open(QStringLiteral("TFProAbrircaja")));
    addOption(processes, QStringLiteral("Cierre de caja parcial"), open(QStringLiteral("TFProCerrarcaja")));
    addOption(processes, QStringLiteral("Cuadre de Caja"), open(QStringLiteral("TFRepCuadreCajaTurno2")));
    addOption(processes, QStringLiteral("Cotizaciones"), open(QStringLiteral("TFFacProCotizaciones")));
    addOption(processes, QStringLiteral("PreFacturas"), [this] { openPreInvoiceScreen(true); });
    addOption(processes, QStringLiteral("Generación de Facturas"), [this] {
        // The result is not tested: a check that refuses leaves by an exception, which RunOption
        // catches, and the window is then never opened.
        RequireLocationRnc(m_dm);
        OpenChildWindow(QStringLiteral("TFproGeneracionFacturas"));
    });
    // The fixed name takes the place of the one the caption would give, which would have been
    // PuntoVenta1.
    addOption(processes, QStringLiteral("Punto Venta"), [this] { openPointOfSale(true); },
              QStringLiteral("mniPuntoVenta1"));
    addOption(processes, QStringLiteral("Facturas"), [this] { openInvoiceScreen(true); });
    addOption(processes, QStringLiteral("Devoluciones"), [this] {
        RequireLocationRnc(m_dm);
        RequireValidCertificate(m_dm);
        OpenChildWindow(QStringLiteral("TFProDevoluciones"));
    });
    // The document type is set in the prepare step, so it is in place before the window is created
    // and stays untouched when the window is not available. Without receivables parameters it
    // becomes empty, which also clears a value left by an earlier option.
    addOption(processes, QStringLiteral("Recibo de Inicial"), [this, &s] {
        OpenChildWindow(QStringLiteral("TFProTransacciones"), [this, &s] {
            const auto p = OpenModuleParameters(m_dm, QStringLiteral("CXC"));
            s.PresetDocumentType = p ? p->value(QStringLiteral("tdo_recibos_cr")).toString() : QString();
        });
    });
    addOption(processes, QStringLiteral("Recibos en cola"), open(QStringLiteral("TFProreciboscola")));
    addOption(processes, QStringLiteral("Impresión de recibos en cola"), open(QStringLiteral("TFProimpresionreciboscola")));
    addOption(processes, QStringLiteral("Recibos de Ingresos"), open(QStringLiteral("TFProTransacciones")));
    // Works like the down-payment receipt, but the type comes from the invoicing parameters (FAC)
    // instead of the receivables (CXC), and the return mode is switched on before the window is
    // created.
    addOption(processes, QStringLiteral("Devolución de Inicial"), [this, &s] {
        OpenChildWindow(QStringLiteral("Tfproregistronotasdebitocredito"), [this, &s] {
            const auto p = OpenModuleParameters(m_dm, QStringLiteral("FAC"));
            s.PresetDocumentType = p ? p->value(QStringLiteral("tdo_devolucion_inicial")).toString() : QString();
            s.DownPaymentReturnMode = true;
        });
    });
    addOption(processes, QStringLiteral("Desembolsos y otros ingresos"), open(QStringLiteral("TFProDesembolsosCaja")));
    addOption(processes, QStringLiteral("Notas de créditos"), open(QStringLiteral("Tfnotasdecreditos")));
    addOption(processes, QStringLiteral("Autorizar reimpresión"),
              open(QStringLiteral("TFAutorizacionReImpresionTransacciones")));

    topItem(QStringLiteral("Monitoreo de eCF"), open(QStringLiteral("TFConsultaEstadosECF_Estados")));

    QMenu* reports = topMenu(QStringLiteral("Reportes"));
    addOption(reports, QStringLiteral("Reporte de Cuadre de Caja"), [this, &s] {
        OpenChildWindow(QStringLiteral("TFRepCuadreCajaTurno"), [&s] { s.CashReportShiftState.clear(); });
    });
    addOption(reports, QStringLiteral("Facturas"), open(QStringLiteral("TFRepFacturasComprobantesFiscales")));

    topItem(QStringLiteral("Cambiar Constraseña"), open(QStringLiteral("TFCambiarClave")));
    // As a menu item, leaving is subject to a permission; the exit button of the tool bar calls
    // the same handler directly and is not.
    topItem(QStringLiteral("Sa&lir"), [this] { Btn_SalirClick(); });
}

// The buttons call their handlers directly, not through RunOption, so no menu permission applies
// to them and errors are not caught on the way: a handler that can fail has to deal with that
// itself.
void TFMenuPrincipal::buildToolBar()
{
    QToolBar* bar = addToolBar(QStringLiteral("Herramientas"));
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QStyle* st = style();

    auto button = [this, bar](const QString& name, const QString& text, const QString& hint, const QIcon& icon,
                              const std::function<void()>& click) {
        auto* b = new QToolButton;
        b->setObjectName(name);
        b->setText(text);
        b->setToolTip(hint);
        b->setIcon(icon);
        b->setAutoRaise(true);
        b->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
        connect(b, &QToolButton::clicked, this, [click] { click(); });
        bar->addWidget(b);
        return b;
    };

    spBuscar = button(QStringLiteral("spBuscar"), QString(), QStringLiteral("Buscar"),
                      st->standardIcon(QStyle::SP_FileDialogContentsView), [this] { spBuscarClick(); });
    spTipoInv = button(QStringLiteral("spTipoInv"), QString(), QStringLiteral("Tipo Inventario"),
                       st->standardIcon(QStyle::SP_FileDialogDetailedView), [this] { spTipoInvClick(); });
    spCiaLoc = button(QStringLiteral("spCiaLoc"), QString(), QStringLiteral("Companias/Localidades"),
                      st->standardIcon(QStyle::SP_DirHomeIcon), [this] { spCiaLocClick(); });
    // All three wait for the session: startSessionSteps settles the company and inventory buttons
    // from the number of records, and focusChanged switches the search button with each change of
    // focus.
    spBuscar->setEnabled(false);
    spTipoInv->setEnabled(false);
    spCiaLoc->setEnabled(false);
    bar->addSeparator();

    // The shared data navigator: the business windows bind it to their data.
    auto* navigator = new QToolBar;
    navigator->setObjectName(QStringLiteral("gbl_Toolbar"));
    navigator->setIconSize(QSize(16, 16));
    const std::pair<QString, QStyle::StandardPixmap> steps[] = {
        {QStringLiteral("Primer Registro"), QStyle::SP_MediaSkipBackward},
        {QStringLiteral("Registro Anterior"), QStyle::SP_MediaSeekBackward},
        {QStringLiteral("Siguiente Registro"), QStyle::SP_MediaSeekForward},
        {QStringLiteral("Ultimo Registro"), QStyle::SP_MediaSkipForward},
        {QStringLiteral("Insertar Registro"), QStyle::SP_FileIcon},
        {QStringLiteral("Borrar Registro"), QStyle::SP_TrashIcon},
        {QStringLiteral("Modificar Registro"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("Grabar Registro"), QStyle::SP_DialogSaveButton},
        {QStringLiteral("Cancelar Edición"), QStyle::SP_DialogCancelButton},
        {QStringLiteral("Refrescar Datos"), QStyle::SP_BrowserReload}};
    for (const auto& [hint, icon] : steps) {
        QAction* a = navigator->addAction(st->standardIcon(icon), hint);
        a->setToolTip(hint);
        // The actions get no handler here and start out disabled, so they do nothing until a
        // window takes them over.
        a->setEnabled(false);
    }
    bar->addWidget(navigator);
    bar->addSeparator();

    auto* logo = button(QStringLiteral("imgLogo"), QStringLiteral("Quorbit"), QString(),
                        st->standardIcon(QStyle::SP_ComputerIcon), [this] { imgLogoClick(); });
    QFont bold = logo->font();
    bold.setBold(true);
    logo->setFont(bold);
    button(QStringLiteral("pnlHelpDesk"), QStringLiteral("Help Desk"), QString(),
           st->standardIcon(QStyle::SP_DialogHelpButton), [this] { pnlHelpDeskClick(); });
    button(QStringLiteral("pnlERP"), QStringLiteral("ERP"), QString(), st->standardIcon(QStyle::SP_DesktopIcon),
           [this] { pnlErpClick(); });
    auto* spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    button(QStringLiteral("sbrelease"), kReleaseCaption, QStringLiteral("Versión"),
           st->standardIcon(QStyle::SP_MessageBoxInformation), [this] { sbreleaseClick(); });
    QToolButton* version = button(QStringLiteral("sbversion"), m_dm.session().ProgramVersionCaption, QString(), QIcon(),
                                  [] {});
    // In a QToolBar an added widget is shown or hidden through its action; hiding the button
    // itself has no lasting effect. The last action belongs to the button just added, so this line
    // must directly follow its creation.
    bar->actions().last()->setVisible(false);
    Q_UNUSED(version);
    button(QStringLiteral("sbReconnect"), QString(), QStringLiteral("Reconectar el sistema"),
           st->standardIcon(QStyle::SP_BrowserReload), [this] { sbReconnectClick(); });
    sbDownload = button(QStringLiteral("sbDownload"), QString(), QStringLiteral("Descargar korvel"),
                        st->standardIcon(QStyle::SP_ArrowDown), [this] { m_dm.prompt().info(kNotAvailable); });
    bar->actions().last()->setVisible(false);
    QToolButton* exit = button(QStringLiteral("Btn_Salir"), QString(), QStringLiteral("Salir (Ctrl F4)"),
                               st->standardIcon(QStyle::SP_DialogCloseButton), [this] { Btn_SalirClick(); });
    // The shortcut runs the same handler as a click, so with child windows open Ctrl+F4 closes the
    // front one and does not end the program.
    exit->setShortcut(QKeySequence(QStringLiteral("Ctrl+F4")));
}

// The button is checked under the name of the menu item it mirrors, not under its own object name.
// With an empty option RunOption skips the check, and the button works for every user who can see
// the panel.
void TFMenuPrincipal::addQuickAccess(const QString& caption, const QString& option, const std::function<void()>& steps,
                                     const QString& hint)
{
    auto* b = new QPushButton(caption);
    b->setObjectName(QStringLiteral("btnAcceso") + componentStem(caption));
    b->setToolTip(hint);
    b->setMinimumHeight(30);
    connect(b, &QPushButton::clicked, this, [this, option, steps] { RunOption(option, steps); });
    pnlAccesosOperaciones->layout()->addWidget(b);
}

void TFMenuPrincipal::buildQuickAccess()
{
    pnlAccesosOperaciones = new QFrame;
    pnlAccesosOperaciones->setObjectName(QStringLiteral("pnlAccesosOperaciones"));
    pnlAccesosOperaciones->setFrameShape(QFrame::StyledPanel);
    pnlAccesosOperaciones->setFixedWidth(180);
    auto* layout = new QVBoxLayout(pnlAccesosOperaciones);
    auto* title = new QLabel(QStringLiteral("Operaciones"));
    QFont font = title->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    title->setFont(font);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    // Each button that mirrors a menu item is governed by that item's permission.
    auto open = [this](const QString& cls) { return [this, cls] { OpenChildWindow(cls); }; };
    // Clientes2 and not Clientes1, because the top menu of the same caption took the first number.
    // These names must match what buildMenus produces.
    addQuickAccess(QStringLiteral("Clientes"), QStringLiteral("Clientes2"), open(QStringLiteral("TFdefClientes")));
    addQuickAccess(QStringLiteral("Recibo de ingreso"), QStringLiteral("RecibosdeIngresos1"),
                   open(QStringLiteral("TFProTransacciones")));
    // Passing false leaves out the single promissory-note test, so this button opens the standard
    // invoice screen even where the menu item opens nothing.
    addQuickAccess(QStringLiteral("Facturas"), QStringLiteral("Facturas1"), [this] { openInvoiceScreen(false); });
    // The missing "é" is intended: the name is the ASCII stem of the menu caption.
    addQuickAccess(QStringLiteral("Solicitud crédito"), QStringLiteral("Solicituddecrdito1"),
                   open(QStringLiteral("TFdefsolicitudcredito")));
    addQuickAccess(QStringLiteral("Prefacturas"), QStringLiteral("PreFacturas1"), [this] { openPreInvoiceScreen(false); });
    addQuickAccess(QStringLiteral("Notas"), QString(), open(QStringLiteral("TFDefNotasClientes")),
                   QStringLiteral("Registro de notas a clientes"));
    addQuickAccess(QStringLiteral("Reporte de notas"), QString(), open(QStringLiteral("TFRepNotasClientes")));
    addQuickAccess(QStringLiteral("Conduces"), QString(), open(QStringLiteral("TFproGeneracionConduces")));
    addQuickAccess(QStringLiteral("Imprimir conduce"), QString(), open(QStringLiteral("TFproImprimirConduces")));
    // Goes through the menu item itself, so the document type is preset by the same code as from
    // the menu. The permission is checked twice, once for the button and once for the item.
    addQuickAccess(QStringLiteral("Recibo de inicial"), QStringLiteral("RecibodeInicial1"),
                   [this] { TriggerMenuOption(QStringLiteral("RecibodeInicial1")); });
    addQuickAccess(QStringLiteral("Consulta CXC"), QString(), open(QStringLiteral("TFConCuentasporCobrarAvanzada")));
    addQuickAccess(QStringLiteral("Cotizaciones"), QStringLiteral("Cotizaciones1"),
                   open(QStringLiteral("TFFacProCotizaciones")));
    auto* spare = new QPushButton;
    spare->setEnabled(false);
    spare->setMinimumHeight(30);
    layout->addWidget(spare);
    layout->addStretch(1);
    auto* hide = new QPushButton(QStringLiteral("Ocultar"));
    hide->setObjectName(QStringLiteral("btnAccesoOcultar"));
    connect(hide, &QPushButton::clicked, pnlAccesosOperaciones, &QWidget::hide);
    layout->addWidget(hide);
}

// The panels are filled by position: 0 user, 1 date, 2 location, 3 inventory type, 4 a fixed text.
// RefreshStatusBar and the inventory handlers rely on these indexes. The minimum widths add up to
// 1100 pixels, within the initial width of 1280.
void TFMenuPrincipal::buildStatusBar()
{
    const int widths[5] = {150, 250, 350, 300, 50};
    for (int i = 0; i < 5; ++i) {
        m_panels[i] = new QLabel;
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        m_panels[i]->setMinimumWidth(widths[i]);
        if (i < 4)
            statusBar()->addWidget(m_panels[i]);
    }
    m_panels[4]->setText(QStringLiteral("Facturación electrónica"));
    m_panels[4]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A permanent widget stays at the right edge and is not covered by temporary status messages,
    // unlike the first four.
    statusBar()->addPermanentWidget(m_panels[4]);
}

// The label is a plain child of the panel with no layout, because a layout would undo the moves
// that scroll it. Both get the event filter, since a double click on the text reaches the label
// and not the panel. The banner stays hidden until MostrarBanner has a text.
void TFMenuPrincipal::buildBanner()
{
    pnlbanner = new QFrame;
    pnlbanner->setObjectName(QStringLiteral("pnlbanner"));
    pnlbanner->setToolTip(QStringLiteral("Doble clic para ocultar"));
    pnlbanner->setFixedHeight(26);
    pnlbanner->setFrameShape(QFrame::StyledPanel);
    pnlbanner->setStyleSheet(QStringLiteral("#pnlbanner { background: #fff8dc; }"));
    lblBanner = new QLabel(pnlbanner);
    lblBanner->setObjectName(QStringLiteral("lblBanner"));
    QFont font = lblBanner->font();
    font.setBold(true);
    lblBanner->setFont(font);
    pnlbanner->installEventFilter(this);
    lblBanner->installEventFilter(this);
    pnlbanner->hide();
}

// ---------------------------------------------------------------------------------
// Creation

void TFMenuPrincipal::FormCreate()
{
    // Session values are reset before the login hook runs, so the hook and the windows after it
    // start from a known state.
    Session& s = m_dm.session();
    s.EcfAutomaticMode = false;
    giRepeat = 0;
    s.PointOfSaleOpen = false;
    s.NotesDueToday = false;
    s.QueuedReceiptNumber = 0;
    s.Leaving = false;
    s.ModuleCode = QStringLiteral("PVTA");
    s.ProgramFolder = ProgramFolder();
    s.StationName = QSysInfo::machineHostName();
    try {
        // The working date comes from the database server, so a wrong clock on the station does
        // not affect it. The test for notes due today uses it.
        s.SessionDate = ServerDate(m_dm);
        if (!startSessionSteps()) {
            // From here on the window is only waiting to be closed: ActivationStepsDue skips its
            // work and closeEvent accepts without asking. The return also leaves out the event
            // filter and the focus tracking below.
            m_refused = true;
            return;
        }
    } catch (const SilentAbort&) {
    } catch (const UserError& e) {
        m_dm.prompt().error(e.text());
    }
    // Enter and F5 for the whole application, and the focus tracking of the search
    // button, once the session has started.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusChanged(now); });
}

bool TFMenuPrincipal::startSessionSteps()
{
    // Returns false only when the session must not go on: no login, or a second session on this
    // station. The order matters, since the lock, the notes, the company choice and the
    // permissions all depend on the user the login has set.
    Session& s = m_dm.session();

    // Every session starts with a login, also on a company without option groups
    // (the login creates the first administrator of an empty users table).
    if (!m_hooks.login || !m_hooks.login(m_dm, this) || s.CurrentUser.trimmed().isEmpty())
        return false;
    // Read later by spCiaLocClick, which reloads permissions only after a finished login.
    s.LoginDone = true;

    // Users allowed several sessions never take the lock, so they neither block others nor are
    // blocked.
    if (!s.UserMaySeveralSessions && !m_hooks.lockFile.isEmpty()) {
        m_lock = std::make_unique<QLockFile>(m_hooks.lockFile);
        // Zero means that a lock does not grow stale by age. A session lasts far longer than
        // QLockFile's default of 30 seconds, after which a second start could otherwise take the
        // lock over. A lock left by a process that no longer runs can still be recognised.
        m_lock->setStaleLockTime(0);
        // Does not wait: a lock in use means the other session is still open. On success m_lock
        // keeps it until the object is destroyed.
        if (!m_lock->tryLock(0)) {
            m_lock.reset();
            m_dm.prompt().warning(QStringLiteral("STOP!!! No puede abrir el sistema más de una ves en este equipo."));
            m_dm.LeaveSystem();
            return false;
        }
    }

    if (s.UserFollowUp)
        s.NotesDueToday = CustomerNotesDue(m_dm, s.SessionDate);

    // Three cases: a user with a default company gets the permissions at once; with several
    // companies or locations the choice comes first; with a single one there is nothing to ask.
    // One company with two locations, for example, brings up the dialog. If it is cancelled, the
    // menu is cut down to the items with tag 99.
    if (!s.UserDefaultCompany.trimmed().isEmpty()) {
        ApplyMenuPermissions();
    } else if (m_dm.qry_companias.recordCount() > 1 || m_dm.qryLocalidades.recordCount() >= 2) {
        spCiaLoc->setEnabled(true);
        if (m_hooks.selectCompanyAndLocation && m_hooks.selectCompanyAndLocation(m_dm, this))
            ApplyMenuPermissions();
        else
            RestrictMenuToTag99(menuBar());
    } else {
        ApplyMenuPermissions();
    }

    const auto user = m_dm.db().row(QStringLiteral("SELECT usr_accesos_operaciones, usr_ver_costo FROM usuarios "
                                                   "WHERE usr_codigo = ?"),
                                    {s.CurrentUser});
    // Without a user row both the panel and the cost format stay as they were. Unless
    // usr_ver_costo is "S", the cost format becomes "*", which stands in the place of the amount
    // format.
    if (user) {
        pnlAccesosOperaciones->setVisible(user->value(QStringLiteral("usr_accesos_operaciones")).toString() == "S");
        s.CostFormat = user->value(QStringLiteral("usr_ver_costo")).toString() == "S" ? s.AmountFormat
                                                                                     : QStringLiteral("*");
    }

    // Must come before RefreshStatusBar, whose fourth panel shows the inventory type settled here.
    settleInventoryType();

    RefreshStatusBar();
    spCiaLoc->setEnabled(m_dm.qry_companias.recordCount() > 1 || m_dm.qryLocalidades.recordCount() > 1);
    spTipoInv->setEnabled(m_dm.qry_tipos_inventario.recordCount() > 1);
    MostrarBanner(LoadStartupMessages(m_dm));
    // The release check comes with the program update; until then no notice blinks.
    Timer1->stop();
    return true;
}

void TFMenuPrincipal::ApplyMenuPermissions()
{
    // The single place that decides between the user's own options and the tag 99 set at start-up;
    // a blank user always gets the restricted menu.
    const QString user = m_dm.session().CurrentUser.trimmed();
    if (!user.isEmpty())
        LoadUserMenuPermissions(m_dm, user, menuBar());
    else
        RestrictMenuToTag99(menuBar());
}

void TFMenuPrincipal::RefreshStatusBar()
{
    const Session& s = m_dm.session();
    setWindowTitle(QStringLiteral("[ ") + s.LocationDescription + QStringLiteral(" ]"));
    m_panels[0]->setText(s.CurrentUser);
    // The date is written in Spanish whatever the system language, and is taken from the station's
    // clock at this moment; it does not advance by itself at midnight.
    m_panels[1]->setText(QLocale(QLocale::Spanish).toString(QDate::currentDate(), QStringLiteral("dd-MMMM-yyyy")));
    m_panels[2]->setText(s.LocationDescription);
    // Past the end there is no current record to read, so the panel is left empty.
    m_panels[3]->setText(m_dm.qry_tipos_inventario.eof() ? QString()
                                                         : m_dm.qry_tipos_inventario.text(QStringLiteral("tpi_descripcion")));
}

// ---------------------------------------------------------------------------------
// Activation

bool TFMenuPrincipal::ActivationStepsDue() const
{
    // The database must be known to exist before it is asked about a transaction at the end.
    if (m_refused || m_closing || !m_dm.hasMainDatabase())
        return false;
    // The activation steps can open messages of their own and the point of sale, which must not
    // appear behind or on top of a dialog that is still waiting for an answer.
    if (QApplication::activeModalWidget())
        return false;
    // A handler that opened a transaction is still running: its work comes first.
    return !m_dm.db().inTransaction();
}

void TFMenuPrincipal::MainWindowActivated()
{
    // The conditions are tested here, when the delayed call arrives, because a dialog or a
    // transaction may have started since it was queued.
    if (ActivationStepsDue())
        FormActivate();
}

void TFMenuPrincipal::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow()) {
        // Queued for the next pass of the event loop, because FormActivate can show modal messages
        // and these should not run inside the handling of the activation event.
        if (m_activateOnReturn)
            QTimer::singleShot(0, this, &TFMenuPrincipal::MainWindowActivated);
        return;
    }
    // Returning from a dialog or from another program is not an activation of the
    // main window; returning from another window of the program (the point of sale)
    // is.
    QWidget* next = QApplication::activeWindow();
    // Decided while losing activation and used when it comes back. A null next window means that
    // another program came to the front.
    m_activateOnReturn = next != nullptr && QApplication::activeModalWidget() == nullptr
                         && qobject_cast<QDialog*>(next) == nullptr;
}

void TFMenuPrincipal::FormActivate()
{
    Session& s = m_dm.session();
    Prompt& prompt = m_dm.prompt();
    try {
        // Read again at each activation, so a renewed certificate or another division counts at
        // once. The warning starts at 30 days: 30 gives the message, 31 does not.
        s.CertificateDaysLeft = LoadCertificateDaysLeft(m_dm, s.CurrentDivision);
        if (s.CertificateDaysLeft <= 30)
            prompt.info(CertificateWarningText(s.CertificateDaysLeft));
        // Ends modes that an earlier task may have left on, so that they do not carry over to the
        // next document.
        s.EcfReplaceMode = false;
        s.EcfResendMode = false;
        FindLocation(m_dm, s.CurrentLocation, false);
        // A location without a print type falls back to "ADM", so later readers do not find a
        // blank.
        if (s.LocationPrintType.trimmed().isEmpty())
            s.LocationPrintType = QStringLiteral("ADM");
        LoadDivisionLateFee(m_dm, s.CurrentCompany, s.CurrentLocation);
        // Leaving is set while the closing question is open or confirmed; the point of sale must
        // not open and no entry must be logged then.
        if (!s.Leaving) {
            if (!m_dm.qry_tipos_inventario.isEmpty()) {
                spTipoInv->setEnabled(m_dm.qry_tipos_inventario.recordCount() >= 2);
                m_panels[3]->setText(m_dm.qry_tipos_inventario.text(QStringLiteral("tpi_descripcion")));
            }
            ReadInvoicingParameters(m_dm);
            if (s.ExternalCodesFlag) {
                LoadExternalCodes(m_dm, s.CurrentLocation);
            } else {
                // Without external codes the company's own codes take their place, so readers of
                // these two fields need no case of their own.
                s.ExternalCompanyCode = s.CurrentCompany;
                s.ExternalLocationCode = s.CurrentLocation;
            }
            // A cashier is taken straight to the point of sale. The test on the current form keeps
            // it from being opened a second time when it is already in front; the comparison is in
            // upper case because form names vary in case.
            if (s.UserIsCashier && s.PointOfSaleInvoicing
                && s.CurrentFormName.toUpper() != QLatin1String("FPROPUNTOVENTA")) {
                s.PointOfSaleClosed = false;
                if (s.CertificateDaysLeft <= 30)
                    prompt.info(CertificateWarningText(s.CertificateDaysLeft));
                // At 0 days or fewer the cashier gets the expiry message instead of the point of
                // sale. The return also skips the log entry and the background window below.
                if (s.CertificateDaysLeft <= 0) {
                    prompt.warning(QString::fromUtf8(kCertificateExpiredText));
                    return;
                }
                openPointOfSale(false);
            }
            LogProcess(m_dm, QStringLiteral("entradaalsistema"), QStringLiteral("erp"), QStringLiteral("0"),
                       s.CompanyName + QStringLiteral(" | ") + s.LocationDescription, false);
        }
        // The full-screen background has no pointer kept here, so it is found among the top-level
        // windows by its object name, ignoring case. Renaming that window would break this.
        if (s.PointOfSaleOpen) {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName().compare(QLatin1String("ffondopuntoventa"), Qt::CaseInsensitive) == 0)
                    w->show();
            }
        }
    } catch (const SilentAbort&) {
    } catch (const UserError& e) {
        prompt.error(e.text());
    }
}

// ---------------------------------------------------------------------------------
// Opening the business windows

void TFMenuPrincipal::RunOption(const QString& option, const std::function<void()>& steps)
{
    // The permission is looked up at each click in the menu bar as it stands, so permissions
    // reloaded after a change of company apply at once. An empty option means that nothing governs
    // the step.
    Prompt& prompt = m_dm.prompt();
    try {
        // refuse has to leave by an exception, since steps() follows with no else. The SilentAbort
        // handler then ends the click without a further message.
        if (!option.isEmpty() && !MenuOptionAllowed(menuBar(), option))
            prompt.refuse(QStringLiteral("STOP!!! Usted no tiene acceso a esta opción."));
        steps();
    } catch (const SilentAbort&) {
    } catch (const UserError& e) {
        prompt.error(e.text());
    }
}

QWidget* TFMenuPrincipal::OpenChildWindow(const QString& windowClass, const std::function<void()>& prepare)
{
    // Tested before prepare, so an unavailable window leaves no preset values behind in the
    // session for the next one. The null result tells the caller that nothing was opened.
    if (!WindowRegistry::instance().contains(windowClass)) {
        m_dm.prompt().info(kNotAvailable);
        return nullptr;
    }
    if (prepare)
        prepare();
    return ShowChildForm(m_dm, m_mdi, windowClass);
}

bool TFMenuPrincipal::TriggerMenuOption(const QString& option)
{
    for (const MenuOption& item : ListMenuOptions(menuBar())) {
        if (item.name == option) {
            // Runs through the item's own connection, so RunOption checks the permission and
            // handles errors. True means that the item was found, not that its window opened: a
            // disabled action ignores the trigger.
            item.action->trigger();
            return true;
        }
    }
    return false;
}

bool TFMenuPrincipal::ClickQuickAccess(const QString& caption)
{
    // The caption must match exactly, including case: "Prefacturas" finds the button,
    // "PreFacturas" does not. The search also covers "Ocultar", which hides the panel.
    for (QPushButton* b : pnlAccesosOperaciones->findChildren<QPushButton*>()) {
        if (b->text() == caption) {
            b->click();
            return true;
        }
    }
    return false;
}

void TFMenuPrincipal::openInvoiceScreen(bool fromMenu)
{
    const Session& s = m_dm.session();
    // Both checks come before the choice of screen, so they hold for all three. The business type
    // GRANCERA wins over interest-transparent invoicing when both apply.
    RequireLocationRnc(m_dm);
    RequireValidCertificate(m_dm);
    if (s.CompanyBusinessType == QLatin1String("GRANCERA")) {
        OpenChildWindow(QStringLiteral("TFProFacturasMTR"));
    } else if (s.InterestTransparentInvoicing) {
        OpenChildWindow(QStringLiteral("TFProFacturasTI"));
    } else {
        // With par_formato_pagare_unico set to "S" the menu item opens nothing, without a message.
        // Only the standard screen is subject to this; the two special ones are opened before the
        // test is reached.
        if (fromMenu) {
            const auto p = OpenModuleParameters(m_dm, QStringLiteral("FAC"));
            if (p && p->value(QStringLiteral("par_formato_pagare_unico")).toString() == QLatin1String("S"))
                return;
        }
        OpenChildWindow(QStringLiteral("TFProFacturas"));
    }
}

void TFMenuPrincipal::openPreInvoiceScreen(bool fromMenu)
{
    // Unlike the invoice screen, this one asks for no valid certificate and has no variant for the
    // business type.
    RequireLocationRnc(m_dm);
    const auto p = OpenModuleParameters(m_dm, QStringLiteral("FAC"));
    if (m_dm.session().InterestTransparentInvoicing) {
        OpenChildWindow(QStringLiteral("TfproPrefacturasti"));
        return;
    }
    // When the parameters cannot be read, p is empty and the standard screen opens as if the
    // single format were off.
    if (fromMenu && p && p->value(QStringLiteral("par_formato_pagare_unico")).toString() == QLatin1String("S"))
        return;
    OpenChildWindow(QStringLiteral("TfproPrefacturas"));
}

void TFMenuPrincipal::openPointOfSale(bool checked)
{
    Session& s = m_dm.session();
    // The menu item passes true. FormActivate passes false for a cashier, after testing the
    // certificate itself.
    if (checked) {
        RequireLocationRnc(m_dm);
        RequireValidCertificate(m_dm);
        const auto p = OpenModuleParameters(m_dm, QStringLiteral("FAC"));
        const QString customer = p ? p->value(QStringLiteral("par_clt_codigo")).toString().trimmed() : QString();
        // Missing parameters and a blank code end in the same refusal, because both give an empty
        // customer here.
        if (customer.isEmpty())
            m_dm.prompt().refuse(QStringLiteral("STOP!!! Antes de abrir esta opción, debe definir el cliente de contado "
                                                "por defecto en los parámetros de facturación."));
        if (!FindCustomer(m_dm, customer, true).found())
            m_dm.prompt().refuse(QStringLiteral("STOP!!! El cliente de contado por defecto no existe."));
    }
    WindowRegistry& registry = WindowRegistry::instance();
    // Both windows must be available before either is created; otherwise the full-screen
    // background could appear with no point of sale in front of it.
    if (!registry.contains(QStringLiteral("Tffondopuntoventa")) || !registry.contains(QStringLiteral("TFProPuntoVenta"))) {
        m_dm.prompt().info(kNotAvailable);
        return;
    }
    s.PointOfSaleClosed = false;
    // The background is shown first so that the point of sale comes to lie above it. Both are
    // created without a parent, as windows of their own outside the MDI area, and no pointer to
    // them is kept here.
    if (QWidget* background = registry.create(QStringLiteral("Tffondopuntoventa"), nullptr))
        background->showFullScreen();
    if (QWidget* pos = registry.create(QStringLiteral("TFProPuntoVenta"), nullptr))
        pos->show();
}

// ---------------------------------------------------------------------------------
// Tool bar

void TFMenuPrincipal::settleInventoryType()
{
    Session& s = m_dm.session();
    // With one type it is taken without asking; with none the current type keeps its old value.
    // From two on the user chooses, and a cancelled choice is not treated specially here.
    if (m_dm.qry_tipos_inventario.recordCount() < 2) {
        spTipoInv->setEnabled(false);
        if (!m_dm.qry_tipos_inventario.eof())
            s.CurrentInventoryType = m_dm.qry_tipos_inventario.text(QStringLiteral("tpi_codigo"));
    } else {
        spTipoInv->setEnabled(true);
        if (m_hooks.selectInventoryType)
            m_hooks.selectInventoryType(m_dm, this);
    }
}

void TFMenuPrincipal::spCiaLocClick()
{
    Session& s = m_dm.session();
    try {
        if (m_hooks.selectCompanyAndLocation && m_hooks.selectCompanyAndLocation(m_dm, this)) {
            // Options can differ by company, so the permissions are loaded again for the new one.
            if (!s.CurrentUser.trimmed().isEmpty() && s.LoginDone)
                LoadUserMenuPermissions(m_dm, s.CurrentUser, menuBar());
            RefreshStatusBar();
        } else {
            // Cancelling also cuts the menu down to the tag 99 items, even when full permissions
            // were loaded before.
            RestrictMenuToTag99(menuBar());
        }
        // The new location can have other inventory types. The status bar is refreshed once more
        // afterwards because its fourth panel depends on the result.
        settleInventoryType();
        RefreshStatusBar();
    } catch (const SilentAbort&) {
    } catch (const UserError& e) {
        m_dm.prompt().error(e.text());
    }
}

void TFMenuPrincipal::spTipoInvClick()
{
    if (m_hooks.selectInventoryType)
        m_hooks.selectInventoryType(m_dm, this);
    if (!m_dm.session().Leaving && !m_dm.qry_tipos_inventario.eof())
        m_panels[3]->setText(m_dm.qry_tipos_inventario.text(QStringLiteral("tpi_descripcion")));
}

void TFMenuPrincipal::spBuscarClick()
{
    // Clicking a QToolButton does not take the focus by default, so the recorded control is still
    // the field the user was in.
    QWidget* focused = m_dm.session().FocusedControl;
    QString field;
    if (auto* edit = qobject_cast<QLineEdit*>(focused)) {
        // A blank field leaves the previous search text in place.
        if (!edit->text().trimmed().isEmpty())
            m_dm.session().SearchText = edit->text();
        // The field name is the object name without its first four characters: "abc_clt_codigo"
        // gives "clt_codigo". A name of four characters or fewer gives an empty field, and the
        // search ends without a message.
        field = edit->objectName().mid(4);
    } else if (qobject_cast<QTableWidget*>(focused) && !m_dm.session().SearchFieldOfGrid.isEmpty()) {
        auto* grid = static_cast<QTableWidget*>(focused);
        // A grid without a current cell keeps the earlier search text but still searches by its
        // field.
        if (QTableWidgetItem* cell = grid->currentItem())
            m_dm.session().SearchText = cell->text();
        field = m_dm.session().SearchFieldOfGrid;
    }
    if (field.isEmpty())
        return;
    // The search itself is supplied from outside through this callback; as long as none is set,
    // the user only gets the notice.
    if (searchByFieldCode)
        searchByFieldCode(field);
    else
        m_dm.prompt().info(kNotAvailable);
}

void TFMenuPrincipal::sbReconnectClick()
{
    Session& s = m_dm.session();
    if (s.CurrentFormName.compare(QLatin1String("fpropuntoventa"), Qt::CaseInsensitive) == 0)
        return;
    // Open child windows may still be working with the present connections, so they have to be
    // closed before these are replaced.
    if (!m_mdi->subWindowList().isEmpty()) {
        m_dm.prompt().warning(QStringLiteral("STOP!!! Antes de reconectar debe cerrar todas las opciones abiertas."));
        return;
    }
    // A new choice is offered only after a successful connection and only where there is more than
    // one company or location, which is what the enabled button stands for.
    if (m_dm.ConnectDatabases(false) && spCiaLoc->isEnabled())
        spCiaLocClick();
}

void TFMenuPrincipal::imgLogoClick()
{
    // The schema upgrade is for the users who hold the administrator right.
    if (!m_dm.session().UserIsAdministrator)
        return;
    if (m_dm.prompt().confirm(QStringLiteral("Desea actualizar la base de datos?")))
        m_dm.prompt().info(kNotAvailable);
}

void TFMenuPrincipal::pnlHelpDeskClick()
{
    // The page is opened without the division's help-desk credentials: a password
    // in an address ends up in the browser's history and the server's logs.
    const QString url = m_dm.settings().helpdeskUrl.trimmed();
    if (url.isEmpty()) {
        m_dm.prompt().info(kNotAvailable);
        return;
    }
    QDesktopServices::openUrl(QUrl(url));
}

void TFMenuPrincipal::pnlErpClick()
{
    // Only the program's own folder: a working folder can be anyone's.
    const QString program = m_dm.session().ProgramFolder + QStringLiteral("korvel.exe");
    if (!QFileInfo::exists(program)) {
        m_dm.prompt().info(QStringLiteral("No existe el archivo korvel.exe. Por favor, revise y trate nuevamente."));
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(program));
}

void TFMenuPrincipal::sbreleaseClick()
{
    memoRelease->setVisible(!memoRelease->isVisible());
}

void TFMenuPrincipal::Btn_SalirClick()
{
    // Each call closes one level: the front child window if there is one, otherwise the main
    // window, which then asks for confirmation in closeEvent.
    if (!CloseActiveWindow(m_mdi))
        close();
}

// ---------------------------------------------------------------------------------
// Banner, keyboard and focus

void TFMenuPrincipal::MostrarBanner(const QString& text)
{
    // A blank text also stops the timer, so a hidden banner does not go on scrolling.
    if (text.trimmed().isEmpty()) {
        tmrScroll->stop();
        pnlbanner->hide();
        return;
    }
    pnlbanner->show();
    lblBanner->setText(text);
    // With no layout the label does not follow its text by itself; it must be resized before its
    // height is used for centring. In the 26-pixel panel a label 16 pixels high sits at y = 5. It
    // starts just beyond the right edge.
    lblBanner->adjustSize();
    lblBanner->move(pnlbanner->width(), (pnlbanner->height() - lblBanner->height()) / 2);
    tmrScroll->start();
}

void TFMenuPrincipal::scrollBanner()
{
    // Two pixels every 15 milliseconds make about 133 pixels a second. A label 300 pixels wide is
    // still kept at x = -300; the next step, at -302, has it fully outside and sends it back to
    // the right edge.
    int x = lblBanner->x() - 2;
    if (x + lblBanner->width() < 0)
        x = pnlbanner->width();
    lblBanner->move(x, lblBanner->y());
}

void TFMenuPrincipal::focusChanged(QWidget* now)
{
    Session& s = m_dm.session();
    if (s.Leaving)
        return;
    // Switched off first, so that each way out leaves it off. It comes on only when a child window
    // is open and the focused control carries the tag 99; when the focus leaves the program, now
    // is null and the button stays off.
    spBuscar->setEnabled(false);
    s.FocusedControl = now;
    if (now && !m_mdi->subWindowList().isEmpty() && now->property("tag").toInt() == 99)
        spBuscar->setEnabled(true);
}

bool TFMenuPrincipal::eventFilter(QObject* watched, QEvent* event)
{
    // Handles the double click on either the frame or the moving text; stopping the timer saves
    // the work of scrolling a hidden label.
    if ((watched == pnlbanner || watched == lblBanner) && event->type() == QEvent::MouseButtonDblClick) {
        tmrScroll->stop();
        pnlbanner->hide();
        return true;
    }
    if (event->type() == QEvent::KeyPress && !m_dm.session().Leaving) {
        auto* key = static_cast<QKeyEvent*>(event);
        // An application-wide filter sees the same key press for several receivers, the native
        // window and then the widgets. Comparing with the focused control makes it act just once.
        QWidget* focused = m_dm.session().FocusedControl;
        if (key->key() == Qt::Key_F5 && watched == focused) {
            spBuscarClick();
            return true;
        }
        // Enter moves on to the next field in plain edits; grids keep their own Enter.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && watched == focused
            && qobject_cast<QLineEdit*>(focused) && key->modifiers() == Qt::NoModifier) {
            // The Tab goes straight to the field, whose normal handling moves the focus on. It
            // passes through this filter again but matches neither key, so there is no loop.
            // Returning true uses up the Enter, so the field does not react to it as well.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QCoreApplication::sendEvent(focused, &tab);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------
// Closing

void TFMenuPrincipal::closeEvent(QCloseEvent* event)
{
    Session& s = m_dm.session();
    // Nobody is asked after a refused start, nor a second time once the closing is confirmed.
    if (m_refused || m_closing) {
        event->accept();
        return;
    }
    // Set before the question, so that focus tracking, the F5 and Enter handling and the main part
    // of FormActivate stand still while the dialog is open. A "no" has to set it back, or they
    // would stay off for the rest of the session.
    s.Leaving = true;
    if (!m_dm.prompt().confirm(QStringLiteral("¿Realmente desea cerrar la aplicación?"))) {
        s.Leaving = false;
        event->ignore();
        return;
    }
    // Set before LeaveSystem, so that a further close event during the shutdown is accepted
    // without a new question.
    m_closing = true;
    event->accept();
    m_dm.LeaveSystem();
}

}  // namespace quorbit
