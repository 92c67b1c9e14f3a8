#include "pos/ui/Tffondopuntoventa.h"

#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "session/DataModule.h"
#include "session/SettingsFiles.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QTimer>

namespace quorbit {

Tffondopuntoventa::Tffondopuntoventa(Tfdatamodulo& dm, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("ffondopuntoventa"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    try {
        const PointOfSalePorts ports = ReadPointOfSalePorts(dm.session().SettingsFolder);
        if (ports.fileFound && ports.borderSwitch.toLower() == QLatin1String("s"))
            setWindowFlags(Qt::Window | Qt::CustomizeWindowHint);
    } catch (const UserError& e) {
        dm.prompt().warning(e.text());
    }
    // The backdrop covers the screen by its own geometry: a full-screen or maximise
    // request is only a wish to the window manager, and without one (a kiosk, Xvfb)
    // nothing would grant it.
    if (const QScreen* shown = screen())
        setGeometry(shown->availableGeometry());
}

void Tffondopuntoventa::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void Tffondopuntoventa::FormActivate()
{
    const Session& s = m_dm.session();
    if (s.PointOfSaleClosed) {
        // Not inside the activation itself.
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    if (!s.PointOfSaleOpen)
        return;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("FProPuntoVenta") && w->isVisible()) {
            w->raise();
            w->activateWindow();
        }
    }
}

}  // namespace quorbit
