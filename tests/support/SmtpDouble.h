#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>

class QTemporaryDir;

namespace quorbit::test {

class LoopbackServer;

// One message as the double received it.
struct ReceivedMail {
    bool overTls = false;        // the session had switched to TLS before MAIL FROM
    QByteArray authenticatedAs;  // the user of a successful AUTH LOGIN; empty without
    QByteArray mailFrom;         // the MAIL FROM address, without the brackets
    QList<QByteArray> recipients;  // the RCPT TO addresses, in order
    QByteArray data;             // what followed DATA, up to the final dot, un-dot-stuffed

    // The value of a header of the message (the first of that name), unfolded.
    QByteArray header(const QByteArray& name) const;
    // The text of the quoted-printable part (the body), decoded; empty without one.
    QString body() const;
    // The base64 content of the MIME part that carries `fileName`, decoded; empty when
    // no part carries it.
    QByteArray attachment(const QByteArray& fileName) const;
};

// A stand-in for a mail-submission server on 127.0.0.1 (a LoopbackServer). It
// speaks EHLO, STARTTLS (with a throwaway certificate for 127.0.0.1 and localhost,
// made when it starts), AUTH LOGIN, MAIL FROM, RCPT TO, DATA, RSET, NOOP and QUIT,
// one connection after another, and records what arrives. AUTH is offered only once
// the session is in TLS, or at once when the double offers no STARTTLS. A recipient
// whose address starts with "rechazado@" is refused (550). The double stops with the
// object.
class SmtpDouble {
public:
    enum class Security {
        StartTls,  // EHLO offers STARTTLS
        PlainOnly  // no TLS at all
    };
    // The command at which the double stops answering (it reads on, says nothing,
    // and waits for the client to give up).
    enum class Stall { Never, AtGreeting, AtMailFrom, AtEndOfData };

    explicit SmtpDouble(Security security = Security::StartTls);
    ~SmtpDouble();
    SmtpDouble(const SmtpDouble&) = delete;
    SmtpDouble& operator=(const SmtpDouble&) = delete;

    bool listening() const;
    int port() const;
    // The PEM file of the double's certificate, for the client to trust.
    QString caFile() const { return m_caFile; }

    // The account that AUTH LOGIN accepts.
    void setAccount(const QByteArray& user, const QByteArray& password);
    void setStall(Stall stall) { m_stall = stall; }

    QList<ReceivedMail> messages() const;
    int connections() const { return m_connections; }

private:
    struct Connection;
    void serve(int socket);
    bool handle(Connection& c, const QByteArray& line);
    void stall(Connection& c);

    Security m_security;
    std::atomic<Stall> m_stall{Stall::Never};
    std::atomic<int> m_connections{0};
    QString m_caFile;
    std::unique_ptr<QTemporaryDir> m_dir;
    void* m_context = nullptr;  // SSL_CTX
    mutable std::mutex m_mutex;
    QByteArray m_user;
    QByteArray m_password;
    QList<ReceivedMail> m_messages;
    std::unique_ptr<LoopbackServer> m_server;
};

}  // namespace quorbit::test
