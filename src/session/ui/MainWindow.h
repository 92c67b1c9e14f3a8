#pragma once

#include "session/MainMenu.h"
#include "session/MenuRights.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QAction;
class QFrame;
class QLabel;
class QLockFile;
class QMdiArea;
class QMenu;
class QPlainTextEdit;
class QTimer;
class QToolButton;

namespace quorbit {

class DataNavigator;
class Tfdatamodulo;
class UpdateNotice;
class WindowRegistry;

// The start-up dialogs and the single-copy lock of the main window; the program uses
// the standard ones, a test puts its own in their place.
struct MainWindowHooks {
    std::function<bool(Tfdatamodulo&, QWidget*)> login;
    std::function<bool(Tfdatamodulo&, QWidget*)> selectCompanyAndLocation;
    std::function<bool(Tfdatamodulo&, QWidget*)> selectInventoryType;
    QString lockFile;  // the single-copy lock; empty: no check

    static MainWindowHooks standard();
};

// The program's home and the MDI parent of every business window. Its creation
// completes the start-up (login, single copy, company, location and inventory type,
// menu permissions, status bar, banner); its menus and quick-access panel open the
// business windows; closing it ends the program.
class TFMenuPrincipal : public QMainWindow {
    Q_OBJECT
public:
    TFMenuPrincipal(Tfdatamodulo& dm, WindowRegistry& registry, QWidget* parent = nullptr);
    TFMenuPrincipal(Tfdatamodulo& dm, WindowRegistry& registry, MainWindowHooks hooks,
                    QWidget* parent = nullptr);
    ~TFMenuPrincipal() override;

    // True when the start-up ended the program (login refused, second copy): the
    // caller must not show the window and must end.
    bool startupRefused() const { return m_refused; }

    QMdiArea* mdiArea() const { return m_mdi; }
    // The shared data navigator of the tool bar.
    DataNavigator* navigator() const { return m_navigator; }
    // What the user may open: the option groups' answer, which the menu shows.
    const MenuRights& rights() const { return m_rights; }

    // The one routine through which every entry point (menu item, quick-access
    // button, shortcut) runs: refuses an option the user may not use, then runs the
    // steps, showing their refusals and errors. An empty option is one that no menu
    // item governs (quick-access buttons of windows without a menu item).
    void RunOption(const QString& option, const std::function<void()>& steps);
    // Opens a business window by class through ShowChildForm; "Opción no disponible."
    // when that window is not part of this program yet. prepare runs just before the
    // window is opened (hand-over values). Returns the window or nullptr.
    QWidget* OpenChildWindow(const QString& windowClass, const std::function<void()>& prepare = {});
    // The same for screens that reach the main window by name only (they cannot see
    // this class): true when the window was opened or brought to the front.
    Q_INVOKABLE bool openWindow(const QString& windowClass) { return OpenChildWindow(windowClass) != nullptr; }
    // Triggers the menu item of that component name as a click would.
    bool TriggerMenuOption(const QString& option);
    // Clicks the quick-access button with that caption.
    bool ClickQuickAccess(const QString& caption);

    // The steps of every activation of the main window (certificate, location,
    // invoicing parameters, cashier's point of sale, audit row).
    void FormActivate();
    // Runs the activation steps when they are due: not while a dialog is open or a
    // transaction of the main connection is active.
    void MainWindowActivated();
    bool ActivationStepsDue() const;

    void ApplyMenuPermissions();
    void RefreshStatusBar();
    void MostrarBanner(const QString& text);

    // Tool-bar handlers.
    void spCiaLocClick();
    void notifyLocationChanged();
    void spTipoInvClick();
    void spBuscarClick();
    void sbReconnectClick();
    void imgLogoClick();
    void pnlHelpDeskClick();
    void pnlErpClick();
    void sbreleaseClick();
    void Btn_SalirClick();

    // The release check and update notice (sbrelease, sbDownload, Timer1).
    UpdateNotice* updateNotice() const { return m_updateNotice; }

    // The field lookup (SearchByFieldCode on the focused control); a test may put its own.
    std::function<void(const QString& fieldCode)> searchByFieldCode;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    bool startSessionSteps();
    void settleInventoryType();
    void buildMenus();
    void buildToolBar();
    void buildQuickAccess();
    void buildStatusBar();
    void buildBanner();
    void runStep(MenuStep step, const QString& windowClass, unsigned guards, MenuPreset preset, bool fromMenu);
    void openPointOfSale();
    void restrictMenu();
    void focusChanged(QWidget* now);
    void scrollBanner();

    Tfdatamodulo& m_dm;
    WindowRegistry& m_registry;
    MainWindowHooks m_hooks;
    MenuRights m_rights = MenuRights::everything();
    QPointer<QWidget> m_focused;
    bool m_refused = false;
    bool m_activateOnReturn = true;
    bool m_closing = false;
    std::unique_ptr<QLockFile> m_lock;
    QMdiArea* m_mdi = nullptr;
    QFrame* pnlAccesosOperaciones = nullptr;
    QFrame* pnlbanner = nullptr;
    QLabel* lblBanner = nullptr;
    QPlainTextEdit* memoRelease = nullptr;
    QLabel* m_panels[5] = {};
    QTimer* tmrScroll = nullptr;
    QToolButton* spBuscar = nullptr;
    QToolButton* spTipoInv = nullptr;
    QToolButton* spCiaLoc = nullptr;
    QToolButton* sbDownload = nullptr;
    UpdateNotice* m_updateNotice = nullptr;
    DataNavigator* m_navigator = nullptr;
};

}  // namespace quorbit
