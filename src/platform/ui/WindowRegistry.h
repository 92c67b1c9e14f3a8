#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

class QWidget;

namespace quorbit {

class DataNavigator;

// Windows of higher layers are created by class name ("TFProFacturas"), so that a
// lower layer can open them without including their headers. The application owns
// the one registry and each screen library registers its windows in it at start-up.
class WindowRegistry {
public:
    using Factory = std::function<QWidget*(QWidget* parent)>;

    void add(const QString& className, Factory factory);
    bool contains(const QString& className) const;
    // The new window, or nullptr when no window of that class is registered.
    QWidget* create(const QString& className, QWidget* parent = nullptr) const;
    QStringList classNames() const;
    void remove(const QString& className);

    // The main window's shared data navigator, which the setup windows created here
    // point at their data; the main window sets it when it builds its tool bar
    // (nullptr: none, as in tests without a main window). Forgotten when the
    // navigator is destroyed.
    void setNavigator(DataNavigator* navigator);
    DataNavigator* navigator() const;

private:
    std::map<QString, Factory> m_factories;
    QPointer<QObject> m_navigator;
};

}  // namespace quorbit
