/*
 * Opens, reuses, activates and closes the windows of the MDI area. ShowChildForm looks for an open
 * window by the class name kept in a dynamic property, creates one through the registry if there
 * is none, and records it as the session's current form. OpenRelatedWindow goes the same way when
 * its caller sits in an MDI frame and otherwise opens a free window. ShowSystemMessage stores its
 * text in the session before opening anything, because Tfmensage reads it from there each time it
 * is activated. RegisterSessionWindows gives the registry the factories for the message and setup
 * windows.
 */
#include "session/ui/ChildWindows.h"

#include "platform/Database.h"
#include "platform/Prompt.h"
#include "platform/ui/WindowRegistry.h"
#include "session/HelpCatalogue.h"
#include "session/ui/TFDefCompanias.h"
#include "session/ui/TFCambiarClave.h"
#include "session/ui/TFPerfilesUsuarios.h"
#include "session/ui/TFdefClasesDocumentos.h"
#include "session/ui/TFdefComprobantesFiscales.h"
#include "session/DataModule.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorbit {

namespace {

// Set by ShowChildForm, searched by findOpen and removed by ForgetChildWindowClass; all three must
// use the same key.
const char* const kWindowClassProperty = "quorbitWindowClass";
// Object name of Tfmensage, by which ShowChildForm recognises the window it opens frameless and
// centred.
const QString kMessageWindowName = QStringLiteral("fmensage");

// Redrawing of the main window stays frozen while a child window is opened.
class UpdatesFrozen {
public:
    explicit UpdatesFrozen(QWidget* window)
        : m_window(window)
        , m_wasEnabled(window && window->updatesEnabled())
    {
        if (m_window)
            m_window->setUpdatesEnabled(false);
    }
    ~UpdatesFrozen()
    {
        if (m_window && m_wasEnabled)
            m_window->setUpdatesEnabled(true);
    }
    UpdatesFrozen(const UpdatesFrozen&) = delete;
    UpdatesFrozen& operator=(const UpdatesFrozen&) = delete;

private:
    QWidget* m_window;
    bool m_wasEnabled;
};

// The window's own object name wins; without one, the class name loses its leading T, so
// "TFDefCompanias" becomes "FDefCompanias".
QString componentName(const QWidget* window, const QString& windowClass)
{
    if (!window->objectName().isEmpty())
        return window->objectName();
    return windowClass.startsWith(QLatin1Char('T')) ? windowClass.mid(1) : windowClass;
}

// The match is exact and case-sensitive. Windows without the property compare as an empty text, so
// they are passed over.
QMdiSubWindow* findOpen(QMdiArea* area, const QString& windowClass)
{
    for (QMdiSubWindow* sub : area->subWindowList()) {
        QWidget* w = sub->widget();
        if (w && w->property(kWindowClassProperty).toString() == windowClass)
            return sub;
    }
    return nullptr;
}

// Watches a window for its activation: its own, or its MDI frame's once it has one.
class ActivationWatcher : public QObject {
public:
    // The watcher is a child of the window and is destroyed with it, so nobody has to keep or
    // delete it.
    ActivationWatcher(QWidget* window, std::function<void()> activated)
        : QObject(window)
        , m_activated(std::move(activated))
    {
        window->installEventFilter(this);
        // Covers a window that already sits in a frame; one framed later is caught through
        // ParentChange.
        watchFrame(window);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowActivate)
            m_activated();
        else if (event->type() == QEvent::ParentChange)
            watchFrame(static_cast<QWidget*>(watched));
        // Only observes: the window still handles the event itself.
        return false;
    }

private:
    void watchFrame(QWidget* window)
    {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
            connect(sub, &QMdiSubWindow::aboutToActivate, this, &ActivationWatcher::fire, Qt::UniqueConnection);
    }
    void fire() { m_activated(); }

    std::function<void()> m_activated;
};

}  // namespace

// The callback is copied into the watcher, so whatever it captures must live as long as the
// window.
void CallOnActivation(QWidget* window, const std::function<void()>& activated)
{
    new ActivationWatcher(window, activated);
}

QWidget* ShowChildForm(Tfdatamodulo& dm, const WindowRegistry& registry, QMdiArea* area, const QString& windowClass)
{
    Session& s = dm.session();
    // Lasts until the function returns, on the early return as well.
    UpdatesFrozen frozen(area->window());

    QWidget* window = nullptr;
    // With no child open the menu is the current form. The name stays only if no window can be
    // created; otherwise it is replaced at the end.
    if (area->subWindowList().isEmpty())
        s.CurrentFormName = QStringLiteral("FMENUPRINCIPAL");
    else if (QMdiSubWindow* open = findOpen(area, windowClass)) {
        window = open->widget();
        // Must be read before the activation below, after which the window would be current in
        // either case.
        const bool wasActive = area->currentSubWindow() == open;
        open->setWindowState(open->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        open->showNormal();
        open->raise();
        area->setActiveSubWindow(open);
        // Brought forward while already active: no activation comes, so the window is
        // told here, as each activation tells it, and takes what was handed to it (the
        // message window its newest text, a document window the document handed over).
        if (wasActive)
            emit open->aboutToActivate();
    }

    if (!window) {
        window = registry.create(windowClass, nullptr);
        // Leaves without a help entry.
        if (!window)
            return nullptr;
        // Marks the window so that the next request for this class finds it instead of creating a
        // second one.
        window->setProperty(kWindowClassProperty, windowClass);
        // Closing destroys the window, so a later request for the class starts with a fresh one.
        window->setAttribute(Qt::WA_DeleteOnClose);
        const QColor background = window->palette().color(QPalette::Window);
        // Only a window whose background is white keeps its own colour; the others all get the
        // same grey.
        if (background != QColor(Qt::white)) {
            QPalette palette = window->palette();
            palette.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
            window->setPalette(palette);
            window->setAutoFillBackground(true);
        }
        const bool isMessage = componentName(window, windowClass).compare(kMessageWindowName, Qt::CaseInsensitive) == 0;
        Qt::WindowFlags flags;
        if (isMessage)
            flags = Qt::FramelessWindowHint;
        QMdiSubWindow* sub = area->addSubWindow(window, flags);
        if (isMessage) {
            const QSize size = sub->sizeHint();
            sub->resize(size);
            // Centred, but never placed at a negative position: a window 340 wide in an area 300
            // wide would start at -20 and is put at 0 instead.
            sub->move(std::max(0, (area->viewport()->width() - size.width()) / 2),
                      std::max(0, (area->viewport()->height() - size.height()) / 2));
        } else {
            sub->move(0, 0);
        }
        sub->show();
        // A window larger than the area it opens in is shown at the area's size, so
        // that its close button and its captions stay in reach.
        const QSize room = area->viewport()->size();
        // Each dimension is limited separately: 900 by 700 in an area of 1000 by 600 becomes 900
        // by 600. A hidden area is skipped, as its size may not be final yet.
        if (area->isVisible() && (sub->width() > room.width() || sub->height() > room.height()))
            sub->resize(sub->size().boundedTo(room));
        area->setActiveSubWindow(sub);
    }

    const QString name = componentName(window, windowClass);
    s.CurrentFormName = name;
    // Runs for reused windows as well as new ones, but only when there is a database to write to.
    if (dm.hasMainDatabase())
        RegisterHelpEntry(dm.db(), name, window->windowTitle());
    return window;
}

QWidget* OpenRelatedWindow(Tfdatamodulo& dm, const WindowRegistry& registry, QWidget* from,
                           const QString& windowClass)
{
    // Checked first so that the user is told about an unknown class; ShowChildForm would just
    // return null.
    if (!registry.contains(windowClass)) {
        dm.prompt().info(QStringLiteral("Opción no disponible."));
        return nullptr;
    }
    if (auto* frame = qobject_cast<QMdiSubWindow*>(from->parentWidget()); frame && frame->mdiArea())
        return ShowChildForm(dm, registry, frame->mdiArea(), windowClass);
    // Outside an MDI area there is no search for an open window: each call creates another one.
    QWidget* window = registry.create(windowClass, nullptr);
    if (window) {
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
    }
    return window;
}

void ShowSystemMessage(Tfdatamodulo& dm, const WindowRegistry* registry, QWidget* from, const QString& text,
                       Prompt::Kind kind)
{
    // Must precede the opening, since the window copies this text when constructed and when
    // activated.
    dm.session().SystemMessageText = text;
    QWidget* shown = registry ? OpenRelatedWindow(dm, *registry, from, QStringLiteral("Tfmensage")) : nullptr;
    // Reached without a registry and also when the registry could not supply the window, so the
    // message is still shown.
    if (!shown) {
        auto* box = new Tfmensage(dm.session(), from);
        // Having a parent, the widget would otherwise be drawn inside the window that asked for
        // it.
        box->setWindowFlag(Qt::Window);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
        shown = box;
    }
    if (auto* message = qobject_cast<Tfmensage*>(shown)) {
        // The kind is set after opening because a new window starts as an error and a reused one
        // still has its last kind. The explicit FormActivate loads the text even if no activation
        // event arrives.
        message->setKind(kind);
        message->FormActivate();
    }
    // In front of the window that asked for it, and active: inside the MDI area its
    // frame, on its own the window itself.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(shown->parentWidget()); frame && frame->mdiArea()) {
        frame->raise();
        frame->mdiArea()->setActiveSubWindow(frame);
        shown->setFocus();
    } else {
        shown->raise();
        shown->activateWindow();
    }
}

bool CloseActiveWindow(QMdiArea* area)
{
    QMdiSubWindow* active = area->currentSubWindow();
    // With no current window, the most recently created one is taken, as the list is in creation
    // order.
    if (!active && !area->subWindowList().isEmpty())
        active = area->subWindowList().last();
    if (!active)
        return false;
    // The result of close is not looked at: true means that a window was asked to close, and it
    // may still refuse.
    active->close();
    return true;
}

void ForgetChildWindowClass(QWidget* window)
{
    // An invalid QVariant removes a dynamic property. The window stays open, but ShowChildForm no
    // longer finds it and creates a new one for its class.
    window->setProperty(kWindowClassProperty, QVariant());
}

void CloseChildWindow(QWidget* window)
{
    // In an MDI area the frame is closed, and it closes the widget it holds; closing the widget
    // alone would not close its frame.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
        sub->close();
    else
        window->close();
}

// ---------------------------------------------------------------------------

Tfmensage::Tfmensage(Session& session, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_text(new QPlainTextEdit(this))
{
    setObjectName(kMessageWindowName);
    setWindowTitle(QStringLiteral("Mensage del Sistema"));
    setFixedSize(339, 216);
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("lblStop"));
    QFont bold = m_heading->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 4);
    m_heading->setFont(bold);
    // Needs m_heading to exist already.
    setKind(Prompt::Kind::Error);
    m_text->setObjectName(QStringLiteral("memoMensaje"));
    m_text->setReadOnly(true);
    m_text->setFrameShape(QFrame::NoFrame);
    auto* accept = new QPushButton(QStringLiteral("Aceptar"), this);
    accept->setObjectName(QStringLiteral("btnAceptar"));
    accept->setFlat(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_heading);
    layout->addWidget(m_text, 1);
    layout->addWidget(accept, 0, Qt::AlignRight);
    connect(accept, &QPushButton::clicked, this, [this] { CloseChildWindow(this); });
    // Shows the text already waiting in the session without depending on a first activation.
    FormActivate();
}

void Tfmensage::FormActivate()
{
    m_text->setPlainText(m_session.SystemMessageText);
}

QString Tfmensage::shownText() const
{
    return m_text->toPlainText();
}

void Tfmensage::setKind(Prompt::Kind kind)
{
    // Any kind other than Information is shown as a red "Stop".
    const bool information = kind == Prompt::Kind::Information;
    m_heading->setText(information ? QStringLiteral("Información") : QStringLiteral("Stop"));
    m_heading->setStyleSheet(information ? QStringLiteral("color: navy;") : QStringLiteral("color: red;"));
}

QString Tfmensage::heading() const
{
    return m_heading->text();
}

bool Tfmensage::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    // Inside an MDI frame the activation reaches the frame, not this widget.
    if (e->type() == QEvent::ParentChange) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            connect(sub, &QMdiSubWindow::aboutToActivate, this, &Tfmensage::FormActivate, Qt::UniqueConnection);
    }
    return QWidget::event(e);
}

void Tfmensage::closeEvent(QCloseEvent* e)
{
    // Otherwise a later activation would bring the old message back.
    m_session.SystemMessageText.clear();
    // Shown again later, it speaks of a refusal unless told otherwise.
    setKind(Prompt::Kind::Error);
    QWidget::closeEvent(e);
}

// The factories keep pointers to the data module, its session and the registry, so all three must
// outlive every window opened through them.
void RegisterSessionWindows(WindowRegistry& registry, Tfdatamodulo& dm)
{
    Session* session = &dm.session();
    registry.add(QStringLiteral("Tfmensage"),
                 [session](QWidget* parent) -> QWidget* { return new Tfmensage(*session, parent); });
    Tfdatamodulo* module = &dm;
    // The setup windows edit through the main window's navigator, as the registry
    // holds it when the window opens.
    WindowRegistry* windows = &registry;
    registry.add(QStringLiteral("TFPerfilesUsuarios"), [module, windows](QWidget* parent) -> QWidget* {
        // The navigator is asked for on each opening, not at registration, so it may be set after
        // this function has run.
        return new TFPerfilesUsuarios(*module, windows->navigator(), parent);
    });
    registry.add(QStringLiteral("TFDefCompanias"), [module, windows](QWidget* parent) -> QWidget* {
        return new TFDefCompanias(*module, windows->navigator(), parent);
    });
    registry.add(QStringLiteral("TFCambiarClave"),
                 [module](QWidget* parent) -> QWidget* { return new TFCambiarClave(*module, parent); });
    registry.add(QStringLiteral("TFdefClasesDocumentos"), [module, windows](QWidget* parent) -> QWidget* {
        return new TFdefClasesDocumentos(*module, windows->navigator(), parent);
    });
    registry.add(QStringLiteral("TFdefComprobantesFiscales"), [module, windows](QWidget* parent) -> QWidget* {
        return new TFdefComprobantesFiscales(*module, windows->navigator(), parent);
    });
}

}  // namespace quorbit
