/*
 * Maps class names to factories and builds windows through them, beside a guarded pointer to the
 * shared navigator.
 */
#include "platform/ui/WindowRegistry.h"

#include "platform/ui/DataNavigator.h"

namespace quorbit {

void WindowRegistry::add(const QString& className, Factory factory)
{
    // A second registration under the same name replaces the first.
    m_factories[className] = std::move(factory);
}

bool WindowRegistry::contains(const QString& className) const
{
    return m_factories.count(className) > 0;
}

QWidget* WindowRegistry::create(const QString& className, QWidget* parent) const
{
    auto it = m_factories.find(className);
    return it == m_factories.end() ? nullptr : it->second(parent);
}

QStringList WindowRegistry::classNames() const
{
    QStringList names;
    // The names come out sorted, in the order of the map's keys.
    for (const auto& [name, factory] : m_factories)
        names << name;
    return names;
}

void WindowRegistry::remove(const QString& className)
{
    m_factories.erase(className);
}

void WindowRegistry::setNavigator(DataNavigator* navigator)
{
    m_navigator = navigator;
}

DataNavigator* WindowRegistry::navigator() const
{
    // The downcast holds because only setNavigator, which takes a DataNavigator, writes
    // m_navigator.
    return static_cast<DataNavigator*>(m_navigator.data());
}

}  // namespace quorbit
