/*
 * Runs the same work on several threads at once and gathers the exceptions they throw into one
 * list guarded by a mutex.
 */
#include "support/Workstations.h"

#include "platform/Errors.h"

#include <mutex>
#include <thread>
#include <vector>

namespace quorbit::test {

QStringList RunWorkstations(const TestDatabase& database, int count,
                            const std::function<void(Database& connection, int workstation)>& work)
{
    std::mutex mutex;
    QStringList errors;
    std::vector<std::thread> threads;
    for (int w = 0; w < count; ++w) {
        // `w` is copied because the loop changes it while threads run; the references stay valid
        // because every thread is joined below.
        threads.emplace_back([&, w] {
            try {
                // Connecting inside the try turns a failed connection into a reported error too.
                auto connection = database.connect();
                work(*connection, w);
            } catch (const UserError& e) {
                std::lock_guard lock(mutex);
                errors << e.text();
            } catch (const std::exception& e) {
                std::lock_guard lock(mutex);
                errors << QString::fromUtf8(e.what());
            }
        });
    }
    for (auto& t : threads)
        t.join();
    // No lock is needed after the joins; texts stand in the order the failures were caught, not by
    // workstation.
    return errors;
}

}  // namespace quorbit::test
