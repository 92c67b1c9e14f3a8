#pragma once

#include "support/TestDatabase.h"

#include <QStringList>
#include <functional>

namespace quorbit::test {

// Runs `count` workstations at once, each a thread with a connection of its own to
// the test's database, and waits for them. Returns the texts of the failures that
// escaped a workstation's work (empty when every one ran to its end).
QStringList RunWorkstations(const TestDatabase& database, int count,
                            const std::function<void(Database& connection, int workstation)>& work);

}  // namespace quorbit::test
