#pragma once

#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

namespace quorbit {

// The monitor's clock for its automatic re-check: an interval, started and stopped,
// and a tick. The window uses a QTimer; the tests use one whose ticks they fire.
class MonitorTimer {
public:
    virtual ~MonitorTimer() = default;
    virtual void setInterval(int ms) = 0;
    virtual int interval() const = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

    std::function<void()> onTick;
};

class QtMonitorTimer : public MonitorTimer {
public:
    QtMonitorTimer();
    void setInterval(int ms) override { m_timer.setInterval(ms); }
    int interval() const override { return m_timer.interval(); }
    void start() override { m_timer.start(); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

// Opens a web address in the user's browser. The window opens only http(s)
// addresses, through QDesktopServices; the tests record what would be opened.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual bool open(const QString& url) = 0;
};

class DesktopUrlOpener : public UrlOpener {
public:
    bool open(const QString& url) override;
};

// What the monitor window is given to reach outside itself.
struct EcfMonitorPorts {
    std::unique_ptr<MonitorTimer> timer;   // none: a QtMonitorTimer
    std::shared_ptr<UrlOpener> urlOpener;  // none: a DesktopUrlOpener
    // A pause of the given milliseconds that keeps events flowing; none: a local
    // event loop for that long.
    std::function<void(int)> pause;
};

}  // namespace quorbit
