/*
 * Accepts loopback connections on one background thread and runs the handler on each before
 * accepting the next. The constructor starts the thread only once the socket listens, so a failed
 * setup leaves no thread and a negative listener. Stopping sets a flag and joins, and the socket
 * is closed only after that.
 */
#include "support/LoopbackServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace quorbit::test {

LoopbackServer::LoopbackServer(std::function<void(int socket)> serve)
    : m_serve(std::move(serve))
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname then writes back into
    // `address`.
    address.sin_port = 0;
    socklen_t size = sizeof(address);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 16) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(fd);
        return;
    }
    m_listener = fd;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
}

LoopbackServer::~LoopbackServer()
{
    stop();
    if (m_listener >= 0)
        ::close(m_listener);
}

void LoopbackServer::stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void LoopbackServer::run()
{
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    while (!m_stop) {
        pollfd p{m_listener, POLLIN, 0};
        // The 50 ms limit lets the loop see the stop flag even when no client connects.
        if (poll(&p, 1, 50) <= 0)
            continue;
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        m_serve(connection);
        ::close(connection);
    }
}

}  // namespace quorbit::test
