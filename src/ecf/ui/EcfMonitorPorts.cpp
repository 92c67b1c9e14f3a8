/*
 * Connects the monitor's ports to Qt: timer ticks reach onTick if one is set, and addresses go to
 * QDesktopServices.
 */
#include "ecf/ui/EcfMonitorPorts.h"

#include <QDesktopServices>
#include <QUrl>

namespace quorbit {

QtMonitorTimer::QtMonitorTimer()
{
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        if (onTick)
            onTick();
    });
}

bool DesktopUrlOpener::open(const QString& url)
{
    return QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode));
}

}  // namespace quorbit
