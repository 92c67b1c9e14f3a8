#pragma once

#include <QObject>
#include <functional>

namespace quorbit {

// Calls its function once, on the event loop, after the first window of the program
// has been shown and painted (the first QWindow exposed): for work that must not
// delay that window.
class FirstWindowWatch : public QObject {
    Q_OBJECT
public:
    explicit FirstWindowWatch(std::function<void()> afterFirstWindow);
    ~FirstWindowWatch() override;

    bool fired() const { return m_fired; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_afterFirstWindow;
    bool m_fired = false;
};

}  // namespace quorbit
