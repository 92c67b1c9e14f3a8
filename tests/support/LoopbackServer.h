#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace quorbit::test {

// A TCP listener on 127.0.0.1 at a free port of its own, for the tests' stand-ins of
// network servers. Its connections are handed to `serve` one after another on a
// thread of its own, so that a client may block the test's thread while it talks to
// it; each socket is closed when `serve` returns. SIGPIPE is blocked on that thread:
// writing to a client that has gone fails with EPIPE instead of ending the test
// program. The listener stops with stop() or with the object; an owner whose `serve`
// uses its other members calls stop() first thing in its destructor.
class LoopbackServer {
public:
    explicit LoopbackServer(std::function<void(int socket)> serve);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    bool listening() const { return m_listener >= 0; }
    int port() const { return m_port; }
    // True once stop() has begun: a connection that waits should give up.
    bool stopping() const { return m_stop; }
    // Stops accepting, lets the connection being served end, and joins the thread.
    void stop();

private:
    void run();

    std::function<void(int)> m_serve;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

}  // namespace quorbit::test
