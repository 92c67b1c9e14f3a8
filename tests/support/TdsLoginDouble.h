#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <mutex>

namespace quorbit::test {

class LoopbackServer;

// What a SQL Server client sent in its LOGIN7 packet.
struct TdsLogin {
    QString hostName;    // the client's machine
    QString userName;
    QString password;    // unscrambled
    QString appName;
    QString serverName;  // the server name as the client wrote it
    QString database;
};

// A stand-in for a SQL Server that only listens to the login: it accepts TCP
// connections on 127.0.0.1 (a port of its own), answers PRELOGIN with "encryption
// not supported", reads the LOGIN7 packet, records its fields and closes. The
// client's connect then fails; a test reads what arrived. Each connection is bounded
// in size and time, and the listener stops with the object.
class TdsLoginDouble {
public:
    TdsLoginDouble();
    ~TdsLoginDouble();
    TdsLoginDouble(const TdsLoginDouble&) = delete;
    TdsLoginDouble& operator=(const TdsLoginDouble&) = delete;

    bool listening() const;
    int port() const;
    // Logins received so far, oldest first.
    QList<TdsLogin> logins() const;
    void clear();

private:
    void serve(int connection);

    mutable std::mutex m_mutex;
    QList<TdsLogin> m_logins;
    std::unique_ptr<LoopbackServer> m_server;
};

}  // namespace quorbit::test
