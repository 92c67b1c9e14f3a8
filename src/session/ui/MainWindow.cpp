/*
 * Drives the program's main window: it builds the menu, tool bar, quick-access panel, banner and
 * status bar, starts the session, and opens the business windows inside its MDI area. The
 * constructor builds the widgets first and then calls FormCreate, which runs the login and the
 * company, location and inventory-type choices on them. Menu items and quick-access buttons go
 * through RunOption, which checks the user's rights, and then runStep, which opens the window. The
 * data module's Session is the state shared by these steps, while m_focused links the focus
 * tracking to the search button and F5. After the start, activation reads the company's settings
 * again, and closing asks for confirmation before LeaveSystem runs.
 */
#include "session/ui/MainWindow.h"

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/ActionHandler.h"
#include "platform/ui/DataNavigator.h"
#include "platform/ui/OwnEnterKey.h"
#include "platform/ui/WindowRegistry.h"
#include "session/AuditLog.h"
#include "session/ui/ChildWindows.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"
#include "session/SystemExit.h"
#include "session/ui/Login.h"
#include "session/ExternalCodes.h"
#include "session/MainWindowRoutines.h"
#include "session/MainMenu.h"
#include "session/ui/MenuPermissions.h"
#include "session/ui/SearchByFieldCode.h"
#include "session/ui/UpdateNotice.h"
#include "session/ModuleParameters.h"
#include "schema/SchemaUpgrade.h"
#include "net/SmtpMail.h"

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
#include <QAbstractItemView>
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

const QString kNotAvailable = QStringLiteral("Opción no disponible.");

// The grid whose cell the edit box is typed into, or nothing for a plain edit.
QAbstractItemView* GridOfCellEditor(QWidget* widget)
{
    // The walk starts at the parent, so a grid does not count as its own cell editor. It climbs
    // all the way up because an editor is a child of the view's viewport, not of the view itself.
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget())
        if (auto* view = qobject_cast<QAbstractItemView*>(w))
            return view;
    return nullptr;
}

bool IsCellEditor(QWidget* widget) { return GridOfCellEditor(widget) != nullptr; }
const QString kReleaseNotes = QStringLiteral(
    "V20.0.2026.06.10\n"
    "- Facturación electrónica (e-CF) en todas las pantallas de facturación.\n"
    "- Permisos del menú por grupos de opciones.\n");

}  // namespace

// The ordinary choices for the steps that open windows or touch the disk. An empty login makes
// startSessionSteps refuse the start, an empty selection function skips its window, and an empty
// lockFile switches off the check for a second session.
MainWindowHooks MainWindowHooks::standard()
{
    MainWindowHooks hooks;
    hooks.login = RunStartupLogin;
    hooks.selectCompanyAndLocation = SelectCompanyAndLocation;
    hooks.selectInventoryType = SelectInventoryType;
    hooks.lockFile = FixedFolderPath(QStringLiteral("quorbit.lock"));
    return hooks;
}

TFMenuPrincipal::TFMenuPrincipal(Tfdatamodulo& dm, WindowRegistry& registry, QWidget* parent)
    : TFMenuPrincipal(dm, registry, MainWindowHooks::standard(), parent)
{
}

TFMenuPrincipal::TFMenuPrincipal(Tfdatamodulo& dm, WindowRegistry& registry, MainWindowHooks hooks,
                                 QWidget* parent)
    : QMainWindow(parent)
    , m_dm(dm)
    , m_registry(registry)
    , m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("FMenuPrincipal"));
    setWindowTitle(QStringLiteral("Quorbit"));
    resize(1280, 800);
    setWindowState(Qt::WindowMaximized);

    m_mdi = new QMdiArea;
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    QLinearGradient background(0, 0, 0, 900);
    background.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
    background.setColorAt(1, QColor(0xd6, 0xe4, 0xf0));
    m_mdi->setBackground(background);

    // These five calls create the panels that the layout below places, and the buttons and labels
    // that FormCreate enables and fills.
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

    tmrScroll = new QTimer(this);
    tmrScroll->setObjectName(QStringLiteral("tmrScroll"));
    // With the 2 pixels that scrollBanner moves per tick, 15 ms gives about 133 pixels a second.
    tmrScroll->setInterval(15);
    connect(tmrScroll, &QTimer::timeout, this, &TFMenuPrincipal::scrollBanner);

    // The lookup is held as a replaceable function; spBuscarClick says the option is not available
    // when it is empty. m_focused is read at the call, so the lookup gets the field that is
    // current then.
    searchByFieldCode = [this](const QString& field) {
        RunAction(m_dm.prompt(), [this, &field] { SearchByFieldCode(m_dm, m_focused.data(), field, this); });
    };

    // Must come last: it opens the login with this window as parent and then enables buttons,
    // fills panels and applies rights to the finished menu.
    FormCreate();
}

TFMenuPrincipal::~TFMenuPrincipal()
{
    // After a refused start the filter was never installed; Qt ignores the removal in that case.
    qApp->removeEventFilter(this);
    // The focus moves while the child windows are destroyed: the half-destroyed
    // window must not follow it.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    // The registry holds a plain pointer to the navigator, which goes with this window. It is
    // cleared only if it is still this one, so a navigator set by another window stays.
    if (m_registry.navigator() == m_navigator)
        m_registry.setNavigator(nullptr);
}

// ---------------------------------------------------------------------------------
// Building the window

void TFMenuPrincipal::runStep(MenuStep step, const QString& windowClass, unsigned guards, MenuPreset preset,
                              bool fromMenu)
{
    // Nothing here tests a result, so a guard stops the step by throwing; RunOption's RunAction
    // then ends the option before a window is touched.
    RunMenuGuards(m_dm, guards);
    switch (step) {
    case MenuStep::Submenu:
        break;
    case MenuStep::OpenWindow:
        // The preset is handed over rather than applied here, so that OpenChildWindow can first
        // make sure that the window exists.
        OpenChildWindow(windowClass, [this, preset] { ApplyMenuPreset(m_dm, preset); });
        break;
    case MenuStep::InvoiceScreen:
        // The class depends on the company's settings and on whether the request came from the
        // menu or from a quick-access button. An empty name means there is nothing to open.
        if (const QString cls = InvoiceWindowClass(m_dm, fromMenu); !cls.isEmpty())
            OpenChildWindow(cls);
        break;
    case MenuStep::PreInvoiceScreen:
        if (const QString cls = PreInvoiceWindowClass(m_dm, fromMenu); !cls.isEmpty())
            OpenChildWindow(cls);
        break;
    case MenuStep::PointOfSale:
        openPointOfSale();
        break;
    case MenuStep::TriggerOption:
        // For this step windowClass carries the name of another menu option, not of a window.
        TriggerMenuOption(windowClass);
        break;
    case MenuStep::Exit:
        Btn_SalirClick();
        break;
    }
}

void TFMenuPrincipal::buildMenus()
{
    QMenuBar* bar = menuBar();
    QFont bold = bar->font();
    bold.setBold(true);
    bar->setFont(bold);

    // The menu is the table of MainMenuEntries: a sub-menu for each entry that has
    // sub-items, an action for every other one, each named by its component name.
    const QList<MenuEntry>& entries = MainMenuEntries();
    // Has one place per entry and is filled only for sub-menus, so an entry's parent index finds
    // its menu directly: an entry with parent 2 is added to menus[2]. A parent must therefore
    // stand before its children in the table and be a sub-menu itself, or its place is still null.
    // A negative parent means the menu bar.
    QList<QMenu*> menus(entries.size(), nullptr);
    for (int i = 0; i < entries.size(); ++i) {
        const MenuEntry& e = entries[i];
        QAction* action = nullptr;
        if (e.step == MenuStep::Submenu) {
            QMenu* menu = e.parent < 0 ? bar->addMenu(e.caption) : menus[e.parent]->addMenu(e.caption);
            menu->setObjectName(e.name);
            menus[i] = menu;
            action = menu->menuAction();
        } else {
            action = e.parent < 0 ? bar->addAction(e.caption) : menus[e.parent]->addAction(e.caption);
            const QString name = e.name;
            // The handler keeps the index and the name and reads the entry again at the click. The
            // name is what RunOption checks against the user's rights.
            connect(action, &QAction::triggered, this, [this, name, i] {
                const MenuEntry& entry = MainMenuEntries()[i];
                RunOption(name, [this, &entry] { runStep(entry.step, entry.windowClass, entry.guards, entry.preset, true); });
            });
        }
        action->setObjectName(e.name);
        if (!e.shortcut.isEmpty())
            action->setShortcut(QKeySequence(e.shortcut));
    }
}

void TFMenuPrincipal::buildToolBar()
{
    QToolBar* bar = addToolBar(QStringLiteral("Herramientas"));
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QStyle* st = style();

    // Appends a button at the end of the bar, so straight after a call bar->actions().last() is
    // that button's action; the code below relies on this twice. The click handler is copied into
    // the connection and outlives the call.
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
    // The search button waits for focusChanged to find a searchable field; the other two wait for
    // the session start to count the companies, locations and inventory types.
    spBuscar->setEnabled(false);
    spTipoInv->setEnabled(false);
    spCiaLoc->setEnabled(false);
    bar->addSeparator();

    // The shared data navigator: the business windows bind it to their data sets and
    // are given it by the window registry that creates them.
    auto* navigator = new QToolBar;
    navigator->setObjectName(QStringLiteral("gbl_Toolbar"));
    navigator->setIconSize(QSize(16, 16));
    // The navigator gets a tool bar of its own, placed inside the main one, and is registered
    // before a business window can be created.
    m_navigator = new DataNavigator(navigator, m_dm.prompt(), this);
    m_registry.setNavigator(m_navigator);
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
    QToolButton* sbrelease = button(QStringLiteral("sbrelease"), m_dm.settings().releaseText, QStringLiteral("Versión"),
                                    st->standardIcon(QStyle::SP_MessageBoxInformation), [this] { sbreleaseClick(); });
    QToolButton* version = button(QStringLiteral("sbversion"), m_dm.session().ProgramVersionCaption, QString(), QIcon(),
                                  [] {});
    // A widget in a tool bar is shown or hidden through its action; hiding the button itself would
    // not last. This must follow the creation of sbversion directly.
    bar->actions().last()->setVisible(false);
    Q_UNUSED(version);
    button(QStringLiteral("sbReconnect"), QString(), QStringLiteral("Reconectar el sistema"),
           st->standardIcon(QStyle::SP_BrowserReload), [this] { sbReconnectClick(); });
    // The handler uses m_updateNotice, which is set on the next statement; that is early enough,
    // since it is read at the click.
    sbDownload = button(QStringLiteral("sbDownload"), QString(), QStringLiteral("Descargar korvel"),
                        st->standardIcon(QStyle::SP_ArrowDown), [this] { m_updateNotice->sbDownloadClick(); });
    // Takes the last action of the bar as the one of sbDownload, so no button may be added between
    // the two statements.
    m_updateNotice = new UpdateNotice(m_dm, sbrelease, sbDownload, bar->actions().last(), this);
    QToolButton* exit = button(QStringLiteral("Btn_Salir"), QString(), QStringLiteral("Salir (Ctrl F4)"),
                               st->standardIcon(QStyle::SP_DialogCloseButton), [this] { Btn_SalirClick(); });
    exit->setShortcut(QKeySequence(QStringLiteral("Ctrl+F4")));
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
    const QList<QuickAccessEntry>& entries = QuickAccessEntries();
    for (int i = 0; i < entries.size(); ++i) {
        const QuickAccessEntry& e = entries[i];
        auto* b = new QPushButton(e.caption);
        b->setObjectName(QStringLiteral("btnAcceso") + ComponentStem(e.caption));
        b->setToolTip(e.hint);
        b->setMinimumHeight(30);
        // The click takes the same road as a menu item, with no preset and with fromMenu false.
        // The right checked is the one of entry.option; RunOption lets an empty option through
        // without a check.
        connect(b, &QPushButton::clicked, this, [this, i] {
            const QuickAccessEntry& entry = QuickAccessEntries()[i];
            RunOption(entry.option,
                      [this, &entry] { runStep(entry.step, entry.windowClass, entry.guards, MenuPreset::None, false); });
        });
        layout->addWidget(b);
    }
    // An empty, disabled button that only fills a place after the last entry.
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

// Panels 0 to 3 show the user, the date, the location and the inventory type, and are filled by
// RefreshStatusBar. Panel 4 keeps its fixed text and is added as a permanent widget, so it stays
// on the right and temporary messages do not cover it. The widths are minimums.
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
    statusBar()->addPermanentWidget(m_panels[4]);
}

void TFMenuPrincipal::buildBanner()
{
    pnlbanner = new QFrame;
    pnlbanner->setObjectName(QStringLiteral("pnlbanner"));
    pnlbanner->setToolTip(QStringLiteral("Doble clic para ocultar"));
    pnlbanner->setFixedHeight(26);
    pnlbanner->setFrameShape(QFrame::StyledPanel);
    pnlbanner->setStyleSheet(QStringLiteral("#pnlbanner { background: #fff8dc; }"));
    // The label is in no layout, because a layout would undo the positions that scrollBanner gives
    // it.
    lblBanner = new QLabel(pnlbanner);
    lblBanner->setObjectName(QStringLiteral("lblBanner"));
    QFont font = lblBanner->font();
    font.setBold(true);
    lblBanner->setFont(font);
    // Both are watched so that a double-click hides the banner whether it lands on the moving text
    // or beside it.
    pnlbanner->installEventFilter(this);
    lblBanner->installEventFilter(this);
    pnlbanner->hide();
}

// ---------------------------------------------------------------------------------
// Creation

void TFMenuPrincipal::FormCreate()
{
    // Clears what an earlier session could have left in these fields before the login starts to
    // fill the session.
    Session& s = m_dm.session();
    s.EcfAutomaticMode = false;
    s.PointOfSaleOpen = false;
    s.NotesDueToday = false;
    s.QueuedReceiptNumber = 0;
    s.QueuedReceiptType.clear();
    s.Leaving = false;
    s.ModuleCode = QStringLiteral("PVTA");
    s.ProgramFolder = ProgramFolder();
    s.StationName = QSysInfo::machineHostName();
    bool refused = false;
    RunAction(m_dm.prompt(), [this, &s, &refused] {
        // The date comes before the steps because CustomerNotesDue is asked for that day's notes.
        s.SessionDate = ServerDate(m_dm);
        refused = !startSessionSteps();
    });
    if (refused) {
        // From here on closeEvent closes without asking and ActivationStepsDue stays false, so a
        // window without a session starts no work.
        m_refused = true;
        return;
    }
    // Enter and F5 for the whole application, and the focus tracking of the search
    // button, once the session has started.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusChanged(now); });
}

// Runs the start of the session in a fixed order: login, single-session lock, company and location
// with the menu rights, inventory type, settings, and then the displays that show them. False
// comes only from a missing login or a lock already held. Cancelling the company choice does not
// end the start: it leaves the menu without rights until a company is chosen.
bool TFMenuPrincipal::startSessionSteps()
{
    Session& s = m_dm.session();

    // Every session starts with a login, also on a company without option groups
    // (the login creates the first administrator of an empty users table).
    if (!m_hooks.login || !m_hooks.login(m_dm, this) || s.CurrentUser.trimmed().isEmpty())
        return false;
    s.LoginDone = true;

    // Tested after the login because it depends on the user who signed in. Users allowed several
    // sessions take no lock at all.
    if (!s.UserMaySeveralSessions && !m_hooks.lockFile.isEmpty()) {
        m_lock = std::make_unique<QLockFile>(m_hooks.lockFile);
        // Zero keeps the lock from being taken over just because it is old, as a session may stay
        // open for many hours. A lock left by a process that no longer runs is still recognised by
        // QLockFile.
        m_lock->setStaleLockTime(0);
        // Does not wait: if another session holds the lock, the start ends here. When it succeeds,
        // m_lock keeps the file locked as long as the object lives.
        if (!m_lock->tryLock(0)) {
            m_lock.reset();
            m_dm.prompt().warning(QStringLiteral("STOP!!! No puede abrir el sistema más de una ves en este equipo."));
            LeaveSystem(m_dm);
            return false;
        }
    }

    if (s.UserFollowUp)
        s.NotesDueToday = CustomerNotesDue(m_dm, s.SessionDate);

    // A user with a default company is not asked. Otherwise the choice is offered when there is
    // something to choose: one company with two locations opens the window, one company with one
    // location goes straight to the rights.
    if (!s.UserDefaultCompany.trimmed().isEmpty()) {
        ApplyMenuPermissions();
    } else if (m_dm.qry_companias.recordCount() > 1 || m_dm.qryLocalidades.recordCount() >= 2) {
        spCiaLoc->setEnabled(true);
        if (m_hooks.selectCompanyAndLocation && m_hooks.selectCompanyAndLocation(m_dm, this))
            ApplyMenuPermissions();
        else
            restrictMenu();
    } else {
        ApplyMenuPermissions();
    }

    if (const auto user = ReadMainWindowUserFlags(m_dm, s.CurrentUser)) {
        // The user's row decides whether the quick-access panel is seen, and costs take the amount
        // format or "*" according to his right to see them.
        pnlAccesosOperaciones->setVisible(user->operationsAccess);
        s.CostFormat = user->seesCost ? s.AmountFormat : QStringLiteral("*");
    }

    // Follows the choice of company, since the inventory types offered are the company's.
    settleInventoryType();
    // The menu's invoice screens follow the company's settings from the first one
    // opened; the main window's activation reads them again.
    RunAction(m_dm.prompt(), [this] { ReadInvoicingParameters(m_dm); });

    RefreshStatusBar();
    // Counted again for each path above, so a user with a default company also gets the button
    // when there is more than one company or location.
    spCiaLoc->setEnabled(m_dm.qry_companias.recordCount() > 1 || m_dm.qryLocalidades.recordCount() > 1);
    spTipoInv->setEnabled(m_dm.qry_tipos_inventario.recordCount() > 1);
    MostrarBanner(LoadStartupMessages(m_dm));
    s.LocationAdminEmails = GetLocationAdminEmails(m_dm.db(), s.CurrentCompany, s.CurrentLocation);
    m_updateNotice->CheckRelease();
    return true;
}

// The rights are applied to the menu and also kept in m_rights, because RunOption asks them again
// at each opening; this covers the quick-access buttons, which ApplyMenuRights is not given.
// Without a current user there are no rights.
void TFMenuPrincipal::ApplyMenuPermissions()
{
    const QString user = m_dm.session().CurrentUser.trimmed();
    m_rights = user.isEmpty() ? MenuRights::nothing() : LoadUserMenuRights(m_dm, user);
    ApplyMenuRights(menuBar(), m_rights);
}

// Used when no company was chosen. m_rights must change together with the menu, or the
// quick-access buttons would still follow the earlier rights.
void TFMenuPrincipal::restrictMenu()
{
    m_rights = MenuRights::nothing();
    ApplyMenuRights(menuBar(), m_rights);
}

void TFMenuPrincipal::RefreshStatusBar()
{
    const Session& s = m_dm.session();
    setWindowTitle(QStringLiteral("[ ") + s.LocationDescription + QStringLiteral(" ]"));
    m_panels[0]->setText(s.CurrentUser);
    // The computer's date, with the month written in Spanish whatever the system's language; the
    // session's own date comes from the server.
    m_panels[1]->setText(QLocale(QLocale::Spanish).toString(QDate::currentDate(), QStringLiteral("dd-MMMM-yyyy")));
    m_panels[2]->setText(s.LocationDescription);
    // With no current inventory type the panel is blanked instead of reading a field of a row that
    // is not there.
    m_panels[3]->setText(m_dm.qry_tipos_inventario.eof() ? QString()
                                                         : m_dm.qry_tipos_inventario.text(QStringLiteral("tpi_descripcion")));
}

// ---------------------------------------------------------------------------------
// Activation

bool TFMenuPrincipal::ActivationStepsDue() const
{
    // The main database is tested here, before the last line asks it about a transaction.
    if (m_refused || m_closing || !m_dm.hasMainDatabase())
        return false;
    // While a modal window is open its caller is still waiting for an answer, so the steps must
    // not change the session beneath it.
    if (QApplication::activeModalWidget())
        return false;
    // A handler that opened a transaction is still running: its work comes first.
    return !m_dm.db().inTransaction();
}

// Runs from the event queue, after changeEvent has returned, so the conditions are tested now and
// not when the activation was noticed.
void TFMenuPrincipal::MainWindowActivated()
{
    if (ActivationStepsDue())
        FormActivate();
}

void TFMenuPrincipal::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    if (isActiveWindow()) {
        // The flag was set when the window last lost the activation. The zero timer lets Qt finish
        // the activation first, since the steps can show messages and open windows.
        if (m_activateOnReturn)
            QTimer::singleShot(0, this, &TFMenuPrincipal::MainWindowActivated);
        return;
    }
    // Returning from a dialog or from another program is not an activation of the
    // main window; returning from another window of the program (the point of sale)
    // is.
    QWidget* next = QApplication::activeWindow();
    // Going to another program gives no active window, so the flag is false; so it is for a dialog
    // of the program. The point of sale, a window of its own that is not a dialog, sets it.
    m_activateOnReturn = next != nullptr && QApplication::activeModalWidget() == nullptr
                         && qobject_cast<QDialog*>(next) == nullptr;
}

// Brings the session up to date each time the window counts as activated: certificate, location,
// late fee, settings and codes. For a cashier who invoices at the point of sale it then opens that
// screen. The steps share one RunAction, so the first that throws ends the rest.
void TFMenuPrincipal::FormActivate()
{
    Session& s = m_dm.session();
    Prompt& prompt = m_dm.prompt();
    RunAction(prompt, [this, &s, &prompt] {
        s.CertificateDaysLeft = LoadCertificateDaysLeft(m_dm, s.CurrentDivision);
        // The limit is included: 30 days left warns, 31 does not.
        if (s.CertificateDaysLeft <= 30)
            prompt.info(CertificateWarningText(s.CertificateDaysLeft));
        s.EcfReplaceMode = false;
        s.EcfResendMode = false;
        FindLocation(m_dm, s.CurrentLocation, false);
        // A location without a print type is treated as "ADM" from here on.
        if (s.LocationPrintType.trimmed().isEmpty())
            s.LocationPrintType = QStringLiteral("ADM");
        LoadDivisionLateFee(m_dm, s.CurrentCompany, s.CurrentLocation);
        if (!s.Leaving) {
            if (!m_dm.qry_tipos_inventario.isEmpty()) {
                spTipoInv->setEnabled(m_dm.qry_tipos_inventario.recordCount() >= 2);
                m_panels[3]->setText(m_dm.qry_tipos_inventario.text(QStringLiteral("tpi_descripcion")));
            }
            ReadInvoicingParameters(m_dm);
            // Without external codes the session's own company and location codes take their
            // place, so readers of these two fields need no case of their own.
            if (s.ExternalCodesFlag) {
                LoadExternalCodes(m_dm, s.CurrentLocation);
            } else {
                s.ExternalCompanyCode = s.CurrentCompany;
                s.ExternalLocationCode = s.CurrentLocation;
            }
            // The form name is compared in upper case. When the point of sale is already the
            // current form it is not opened a second time.
            if (s.UserIsCashier && s.PointOfSaleInvoicing
                && s.CurrentFormName.toUpper() != QLatin1String("FPROPUNTOVENTA")) {
                s.PointOfSaleClosed = false;
                if (s.CertificateDaysLeft <= 30)
                    prompt.info(CertificateWarningText(s.CertificateDaysLeft));
                // Zero or fewer days left ends the whole activation here, so neither the point of
                // sale nor the log entry follows. With 12 days left there is a warning and the
                // screen opens.
                if (s.CertificateDaysLeft <= 0) {
                    prompt.warning(QString::fromUtf8(kCertificateExpiredText));
                    return;
                }
                openPointOfSale();
            }
            LogProcess(m_dm, QStringLiteral("entradaalsistema"), QStringLiteral("erp"), QStringLiteral("0"),
                       s.CompanyName + QStringLiteral(" | ") + s.LocationDescription, false);
        }
        // Finds the background of the point of sale by its object name among the top-level
        // windows, since no pointer to it is kept here, and shows it again if it was hidden.
        if (s.PointOfSaleOpen) {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName().compare(QLatin1String("ffondopuntoventa"), Qt::CaseInsensitive) == 0)
                    w->show();
            }
        }
    });
}

// ---------------------------------------------------------------------------------
// Opening the business windows

void TFMenuPrincipal::RunOption(const QString& option, const std::function<void()>& steps)
{
    // The single gate for menu items and quick-access buttons. An option that is not empty must be
    // among the user's rights; otherwise the Refusal is thrown inside RunAction and the steps do
    // not run.
    RunAction(m_dm.prompt(), [this, &option, &steps] {
        if (!option.isEmpty() && !m_rights.mayOpen(option))
            throw Refusal(QStringLiteral("STOP!!! Usted no tiene acceso a esta opción."));
        steps();
    });
}

QWidget* TFMenuPrincipal::OpenChildWindow(const QString& windowClass, const std::function<void()>& prepare)
{
    // Tested before prepare(), so that a preset does not change the session for a window that
    // cannot be opened. The caller gets null in that case.
    if (!m_registry.contains(windowClass)) {
        m_dm.prompt().info(kNotAvailable);
        return nullptr;
    }
    if (prepare)
        prepare();
    return ShowChildForm(m_dm, m_registry, m_mdi, windowClass);
}

bool TFMenuPrincipal::TriggerMenuOption(const QString& option)
{
    // trigger() does what a click on the item does, the check of the rights included. True tells
    // that the name was found, not that a window opened: Qt ignores trigger() on a disabled
    // action.
    for (const MenuOption& item : ListMenuOptions(menuBar())) {
        if (item.name == option) {
            item.action->trigger();
            return true;
        }
    }
    return false;
}

bool TFMenuPrincipal::ClickQuickAccess(const QString& caption)
{
    // Looks through all the push buttons of the panel, "Ocultar" included, and compares the whole
    // caption; the first match is clicked.
    for (QPushButton* b : pnlAccesosOperaciones->findChildren<QPushButton*>()) {
        if (b->text() == caption) {
            b->click();
            return true;
        }
    }
    return false;
}

void TFMenuPrincipal::openPointOfSale()
{
    Session& s = m_dm.session();
    const WindowRegistry& registry = m_registry;
    // Both classes are needed before either is created, or the full-screen background could be
    // left standing without its sales window.
    if (!registry.contains(QStringLiteral("Tffondopuntoventa")) || !registry.contains(QStringLiteral("TFProPuntoVenta"))) {
        m_dm.prompt().info(kNotAvailable);
        return;
    }
    s.PointOfSaleClosed = false;
    // The main window owns both (they stay windows of their own): they go with it,
    // before the data module they work on.
    if (QWidget* background = registry.create(QStringLiteral("Tffondopuntoventa"), this))
        background->showFullScreen();
    // Shown after the background, so that it opens in front of it.
    if (QWidget* pos = registry.create(QStringLiteral("TFProPuntoVenta"), this))
        pos->show();
}

// ---------------------------------------------------------------------------------
// Tool bar

void TFMenuPrincipal::settleInventoryType()
{
    // With fewer than two types there is nothing to choose: a single one becomes the current type,
    // and with none the session's value stays. From two on the user is asked, and the result is
    // not tested, because cancelling puts back the type that was current.
    Session& s = m_dm.session();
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
    // A choice brings the new company's rights and tells the open windows; cancelling takes the
    // menu's rights away until a choice is made. What follows the condition runs in both cases.
    RunAction(m_dm.prompt(), [this, &s] {
        if (m_hooks.selectCompanyAndLocation && m_hooks.selectCompanyAndLocation(m_dm, this)) {
            if (!s.CurrentUser.trimmed().isEmpty() && s.LoginDone)
                ApplyMenuPermissions();
            RefreshStatusBar();
            notifyLocationChanged();
        } else {
            restrictMenu();
        }
        settleInventoryType();
        // Needed again although a choice has already refreshed the bar, because
        // settleInventoryType may have moved the inventory type shown in panel 3.
        RefreshStatusBar();
        s.LocationAdminEmails = GetLocationAdminEmails(m_dm.db(), s.CurrentCompany, s.CurrentLocation);
        // The menu's invoice screens follow the company now chosen.
        ReadInvoicingParameters(m_dm);
    });
}

void TFMenuPrincipal::notifyLocationChanged()
{
    // The open business windows that keep settings of the location read them again.
    for (QMdiSubWindow* sub : m_mdi->subWindowList()) {
        // The method is looked up by name, so the main window need not know the classes of its
        // children; a child without it is passed over. The direct call finishes in one window
        // before the next is told.
        QWidget* child = sub->widget();
        if (child && child->metaObject()->indexOfMethod("LocationChanged()") >= 0)
            QMetaObject::invokeMethod(child, "LocationChanged", Qt::DirectConnection);
    }
}

void TFMenuPrincipal::spTipoInvClick()
{
    if (m_hooks.selectInventoryType)
        m_hooks.selectInventoryType(m_dm, this);
    // Also runs after a cancelled choice, and then writes the type that was put back.
    if (!m_dm.session().Leaving && !m_dm.qry_tipos_inventario.eof())
        m_panels[3]->setText(m_dm.qry_tipos_inventario.text(QStringLiteral("tpi_descripcion")));
}

void TFMenuPrincipal::spBuscarClick()
{
    // Finds which column to look up from the focused widget: the grid's named field for a cell or
    // its edit box, the fieldCode property or the object name for a plain edit. On the way it
    // hands what was typed to the session as SearchText; blank text leaves SearchText as it was.
    QWidget* focused = m_focused.data();
    QString field;
    // A cell being typed into: the grid takes what was typed (its edit box closes
    // when the grid takes the focus back) and the lookup starts from it.
    if (auto* edit = qobject_cast<QLineEdit*>(focused); edit && IsCellEditor(edit)) {
        auto* grid = qobject_cast<QTableWidget*>(GridOfCellEditor(edit));
        if (!grid || m_dm.session().SearchFieldOfGrid.isEmpty())
            return;
        // Read before the grid takes the focus, because that closes the edit box and may destroy
        // it.
        const QString typed = edit->text();
        grid->setFocus();
        // searchByFieldCode passes m_focused to the lookup, which must get the grid and not the
        // edit box that has just closed.
        m_focused = grid;
        if (!typed.trimmed().isEmpty())
            m_dm.session().SearchText = typed;
        field = m_dm.session().SearchFieldOfGrid;
    } else if (auto* edit = qobject_cast<QLineEdit*>(focused)) {
        if (!edit->text().trimmed().isEmpty())
            m_dm.session().SearchText = edit->text();
        // An edit named after its control rather than "edit" + column names its
        // column in the property "fieldCode".
        field = edit->property("fieldCode").toString();
        // Drops the four letters of "edit": "editABC" gives "ABC". A name of four letters or fewer
        // gives an empty field, and the search ends below.
        if (field.isEmpty())
            field = edit->objectName().mid(4);
    } else if (qobject_cast<QTableWidget*>(focused) && !m_dm.session().SearchFieldOfGrid.isEmpty()) {
        auto* grid = static_cast<QTableWidget*>(focused);
        // A cell that was never filled has no item, so there is no text to start from.
        if (QTableWidgetItem* cell = grid->currentItem())
            m_dm.session().SearchText = cell->text();
        field = m_dm.session().SearchFieldOfGrid;
    }
    if (field.isEmpty())
        return;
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
    // Open windows work on the present connection, so they must be closed before it is replaced.
    if (!m_mdi->subWindowList().isEmpty()) {
        m_dm.prompt().warning(QStringLiteral("STOP!!! Antes de reconectar debe cerrar todas las opciones abiertas."));
        return;
    }
    // After a successful reconnection the company and location are chosen again, but only where
    // the button says there is a choice.
    if (m_dm.ConnectDatabases(false) && spCiaLoc->isEnabled())
        spCiaLocClick();
}

void TFMenuPrincipal::imgLogoClick()
{
    // The schema upgrade is for the users who hold the administrator right.
    if (!m_dm.session().UserIsAdministrator)
        return;
    if (!m_dm.prompt().confirm(QStringLiteral("Desea actualizar la base de datos?")))
        return;
    // A UserError from the upgrade is thrown again as a Refusal with the lead text in front, so
    // the user reads that the database was not updated along with the cause. The success message
    // depends on RunAction's result and does not follow a failure.
    const bool upgraded = RunAction(m_dm.prompt(), [this] {
        try {
            UpgradeDatabaseSchema(m_dm.db());
        } catch (const UserError& e) {
            throw Refusal(QStringLiteral("Base de datos NO ACTUALIZADA. Por favor, revise el siguiente mensaje: ") + e.text());
        }
    });
    if (upgraded)
        m_dm.prompt().info(QStringLiteral("Base de datos ACTUALIZADA correctamente."));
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
    // The name is joined to ProgramFolder without a separator, so the folder must end in one.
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
    // Each press closes one window: the active business window if there is one, and the program
    // only when none was there to close. The second case goes through closeEvent and its question.
    if (!CloseActiveWindow(m_mdi))
        close();
}

// ---------------------------------------------------------------------------------
// Banner, keyboard and focus

void TFMenuPrincipal::MostrarBanner(const QString& text)
{
    // An empty text also stops the timer, so a hidden banner costs no ticks.
    if (text.trimmed().isEmpty()) {
        tmrScroll->stop();
        pnlbanner->hide();
        return;
    }
    pnlbanner->show();
    lblBanner->setText(text);
    // The label must have its final size before the move, which uses its height to centre it. It
    // starts just beyond the right edge and slides in from there.
    lblBanner->adjustSize();
    lblBanner->move(pnlbanner->width(), (pnlbanner->height() - lblBanner->height()) / 2);
    tmrScroll->start();
}

// Moves the text 2 pixels to the left and starts it again at the right once it is wholly out of
// sight. With a text 400 wide in a panel of 1200, x = -400 is still kept because the sum is 0; the
// next step, -402, goes back to 1200.
void TFMenuPrincipal::scrollBanner()
{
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
    // Disabled first, so moving to a widget without the tag, or to none, leaves the search off.
    spBuscar->setEnabled(false);
    // Clicking a tool button does not take the focus, as QToolButton accepts it by Tab alone, so
    // m_focused is still the field when the search button is clicked.
    m_focused = now;
    // A property that is not set reads as 0, so only widgets marked with 99 count, and only while
    // a business window is open.
    if (now && !m_mdi->subWindowList().isEmpty() && now->property("tag").toInt() == 99)
        spBuscar->setEnabled(true);
}

bool TFMenuPrincipal::eventFilter(QObject* watched, QEvent* event)
{
    // These two also reach this filter through their own installation in buildBanner, which works
    // before the filter on the whole application is in place.
    if ((watched == pnlbanner || watched == lblBanner) && event->type() == QEvent::MouseButtonDblClick) {
        tmrScroll->stop();
        pnlbanner->hide();
        return true;
    }
    if (event->type() == QEvent::KeyPress && !m_dm.session().Leaving) {
        auto* key = static_cast<QKeyEvent*>(event);
        QWidget* focused = m_focused.data();
        // The filter sees events for each object of the application, and Qt passes an unhandled
        // key on to the parents. Acting only when the watched object is the focused one runs the
        // search once per press.
        if (key->key() == Qt::Key_F5 && watched == focused) {
            spBuscarClick();
            return true;
        }
        // Enter moves on to the next field in plain edits; grids keep their own Enter,
        // also in the edit box of the cell being typed into.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && watched == focused
            && qobject_cast<QLineEdit*>(focused) && !IsCellEditor(focused) && !KeepsOwnEnterKey(focused)
            && key->modifiers() == Qt::NoModifier) {
            // Enter is replaced by a Tab sent to the edit, so Qt's own tab order decides the next
            // field. The new event passes through this filter too and goes on untouched, being
            // neither F5 nor Enter.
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
    // Covers a start that was refused and a close event that arrives once closing has been
    // confirmed; neither asks again or calls LeaveSystem a second time.
    if (m_refused || m_closing) {
        event->accept();
        return;
    }
    // Set before the question, so that focusChanged and the key handling stand still while the
    // question takes the focus. A "no" clears it, and the window works on as before.
    s.Leaving = true;
    if (!m_dm.prompt().confirm(QStringLiteral("¿Realmente desea cerrar la aplicación?"))) {
        s.Leaving = false;
        event->ignore();
        return;
    }
    // Set before LeaveSystem, so that a further close event during it is accepted at once and the
    // activation steps stay off.
    m_closing = true;
    event->accept();
    LeaveSystem(m_dm);
}

}  // namespace quorbit
