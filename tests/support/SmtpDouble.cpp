/*
 * Plays the server side of an SMTP session for tests and keeps each message it accepts. The
 * loopback server's thread calls serve(), which reads lines and passes them to handle() until that
 * returns false, the client goes away or the double stops. Session state lives in a Connection on
 * that thread's stack. The account and the message list are shared with the test's thread under a
 * mutex, while the stall setting and connection count are atomic.
 */
#include "support/SmtpDouble.h"

#include "support/LoopbackServer.h"
#include "support/TestCertificates.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

namespace quorbit::test {

namespace {

constexpr int kIoTimeoutSeconds = 5;  // per read or write of a connection
constexpr qsizetype kMaxLine = 64 * 1024;
// Tested before each line of DATA is added, so a message can pass it by the length of one line.
constexpr qsizetype kMaxData = 32 * 1024 * 1024;

}  // namespace

// `ssl` stays null until STARTTLS, and reads and writes choose their path by it. The socket is not
// closed here, since LoopbackServer does that after serve() returns.
struct SmtpDouble::Connection {
    int socket = -1;
    SSL* ssl = nullptr;
    QByteArray buffer;
    bool tls = false;
    QByteArray user;         // authenticated as
    int authStep = 0;        // 1: the user name is due, 2: the password
    QByteArray pendingUser;
    ReceivedMail mail;       // the message being given

    ~Connection()
    {
        if (ssl) {
            SSL_shutdown(ssl);
            SSL_free(ssl);
        }
        // OpenSSL's error queue belongs to the thread, and this thread goes on to serve the next
        // client, so errors left behind would carry over.
        ERR_clear_error();
    }

    bool readSome()
    {
        char chunk[16 * 1024];
        const int n = ssl ? SSL_read(ssl, chunk, sizeof chunk) : int(::recv(socket, chunk, sizeof chunk, 0));
        // Covers a closed connection, an error and the socket's timeout alike; each ends the
        // session.
        if (n <= 0)
            return false;
        buffer.append(chunk, n);
        return true;
    }

    // Bytes after the line stay buffered for the next call: "NOOP\r\nQUIT\r\n" gives "NOOP" and
    // leaves "QUIT\r\n".
    bool readLine(QByteArray& line)
    {
        qsizetype end;
        while ((end = buffer.indexOf("\r\n")) < 0)
            if (buffer.size() > kMaxLine || !readSome())
                return false;
        line = buffer.left(end);
        buffer.remove(0, end + 2);
        return true;
    }

    bool write(const QByteArray& data)
    {
        qsizetype done = 0;
        while (done < data.size()) {
            // Either call may take only part of the data, hence the loop. SSL_write has no
            // counterpart to MSG_NOSIGNAL and relies on SIGPIPE being blocked on this thread.
            const qsizetype n = ssl ? SSL_write(ssl, data.constData() + done, int(data.size() - done))
                                    : ::send(socket, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }

    bool reply(const QByteArray& line) { return write(line + "\r\n"); }
};

QByteArray ReceivedMail::header(const QByteArray& name) const
{
    const qsizetype end = data.indexOf("\r\n\r\n");
    QByteArray head = data.left(end < 0 ? data.size() : end);
    // Joins folded lines before the split, so "Subject: uno\r\n dos" is read as "Subject: uno
    // dos". The carriage return that the split leaves at each line's end goes with the trimming.
    head.replace("\r\n ", " ").replace("\r\n\t", " ");
    for (const QByteArray& line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

// Where the MIME part that starts at `start` ends: at the next line of the message's
// boundary (a body line may itself begin with "--").
static qsizetype PartEnd(const ReceivedMail& mail, qsizetype start)
{
    QByteArray boundary = mail.header("Content-Type");
    const qsizetype at = boundary.indexOf("boundary=");
    // 9 is the length of "boundary=". From `boundary="abc"; charset=x` this leaves `"abc"`, the
    // quotes go next, and the search is for "\r\n--abc".
    boundary = at < 0 ? QByteArray() : boundary.mid(at + 9).split(';').first().trimmed();
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    return mail.data.indexOf("\r\n--" + boundary, start);
}

QString ReceivedMail::body() const
{
    const qsizetype encoding = data.indexOf("Content-Transfer-Encoding: quoted-printable");
    if (encoding < 0)
        return {};
    const qsizetype start = data.indexOf("\r\n\r\n", encoding) + 4;
    const QByteArray encoded = data.mid(start, PartEnd(*this, start) - start);
    QByteArray text;
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        if (encoded.at(i) != '=') {
            text += encoded.at(i);
        } else if (encoded.mid(i + 1, 2) == "\r\n") {
            i += 2;  // soft line break
        } else {
            // Adds a byte, not a character: "=C3=B1" becomes two bytes that only together form
            // "ñ", so UTF-8 is decoded after the loop.
            text += char(encoded.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        }
    }
    return QString::fromUtf8(text);
}

QByteArray ReceivedMail::attachment(const QByteArray& fileName) const
{
    const qsizetype name = data.indexOf("filename=\"" + fileName + '"');
    if (name < 0)
        return {};
    const qsizetype start = data.indexOf("\r\n\r\n", name) + 4;
    const qsizetype end = PartEnd(*this, start);
    // Base64 decoding skips the line breaks that wrap the content.
    return QByteArray::fromBase64(data.mid(start, end - start));
}

SmtpDouble::SmtpDouble(Security security)
    : m_security(security)
    , m_dir(std::make_unique<QTemporaryDir>())
    , m_user("envios@empresa.example")
    , m_password("Clave de correo 1")
{
    const TestPemCertificate certificate = MakeTestPemCertificate(m_dir->filePath(QStringLiteral("smtp")));
    m_caFile = certificate.certificatePath;
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (!context
        || SSL_CTX_use_certificate_file(context, QFile::encodeName(certificate.certificatePath).constData(),
                                        SSL_FILETYPE_PEM)
               != 1
        || SSL_CTX_use_PrivateKey_file(context, QFile::encodeName(certificate.keyPath).constData(), SSL_FILETYPE_PEM)
               != 1) {
        SSL_CTX_free(context);
        throw std::runtime_error("SmtpDouble: no TLS context");
    }
    m_context = context;
    // Comes last because the server's thread may call serve() at once, and serve() needs the TLS
    // context.
    m_server = std::make_unique<LoopbackServer>([this](int socket) { serve(socket); });
}

SmtpDouble::~SmtpDouble()
{
    // Joins the serving thread first; until then a session may still be using the context freed
    // next.
    m_server->stop();
    SSL_CTX_free(static_cast<SSL_CTX*>(m_context));
}

bool SmtpDouble::listening() const
{
    return m_server->listening();
}

int SmtpDouble::port() const
{
    return m_server->port();
}

void SmtpDouble::setAccount(const QByteArray& user, const QByteArray& password)
{
    std::lock_guard lock(m_mutex);
    m_user = user;
    m_password = password;
}

QList<ReceivedMail> SmtpDouble::messages() const
{
    std::lock_guard lock(m_mutex);
    return m_messages;
}

void SmtpDouble::stall(Connection& c)
{
    // Silent until the client hangs up (or the double stops).
    char chunk[4096];
    while (!m_server->stopping()) {
        pollfd p{c.socket, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        // Reads the raw socket even in a TLS session, as the bytes are thrown away and need no
        // decrypting.
        if (::recv(c.socket, chunk, sizeof chunk, 0) <= 0)
            return;
    }
}

void SmtpDouble::serve(int socket)
{
    // Set on the socket itself, so the limits also hold for reads and writes through TLS.
    timeval timeout{kIoTimeoutSeconds, 0};
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    // Counted before any stall, so a connection that never gets a greeting counts too.
    ++m_connections;
    Connection c;
    c.socket = socket;
    if (m_stall == Stall::AtGreeting) {
        stall(c);
        return;
    }
    if (!c.reply("220 127.0.0.1 ESMTP double"))
        return;
    QByteArray line;
    while (!m_server->stopping() && c.readLine(line))
        if (!handle(c, line))
            return;
}

bool SmtpDouble::handle(Connection& c, const QByteArray& line)
{
    // Has to come before the command checks: during a login the line is base64 data, not a
    // command.
    if (c.authStep == 1) {
        c.pendingUser = QByteArray::fromBase64(line);
        c.authStep = 2;
        return c.reply("334 UGFzc3dvcmQ6");  // "Password:"
    }
    if (c.authStep == 2) {
        // Cleared whatever the outcome, so after a refused password the next line is read as a
        // command again.
        c.authStep = 0;
        std::lock_guard lock(m_mutex);
        if (c.pendingUser != m_user || QByteArray::fromBase64(line) != m_password)
            return c.reply("535 5.7.8 Authentication credentials invalid");
        c.user = c.pendingUser;
        return c.reply("235 2.7.0 Authentication successful");
    }

    const QByteArray upper = line.toUpper();
    const bool tlsOffered = m_security == Security::StartTls && !c.tls;
    auto address = [&line] {
        const qsizetype open = line.indexOf('<'), close = line.indexOf('>', open);
        return open < 0 || close < 0 ? QByteArray() : line.mid(open + 1, close - open - 1);
    };

    if (upper.startsWith("EHLO")) {
        QByteArray answer = "250-127.0.0.1 greets you\r\n";
        // "250-" marks a line with more to follow, and "250 " with a space ends the answer.
        answer += tlsOffered ? "250-STARTTLS\r\n" : "250-AUTH LOGIN\r\n";
        return c.write(answer + "250 8BITMIME\r\n");
    }
    if (upper.startsWith("HELO"))
        return c.reply("250 127.0.0.1");
    if (upper == "STARTTLS") {
        if (!tlsOffered)
            return c.reply("502 5.5.1 STARTTLS not available");
        if (!c.reply("220 2.0.0 Ready to start TLS"))
            return false;
        // Drops whatever arrived in clear text after the command, so that it cannot be taken for
        // part of the TLS session.
        c.buffer.clear();
        c.ssl = SSL_new(static_cast<SSL_CTX*>(m_context));
        if (!c.ssl || SSL_set_fd(c.ssl, c.socket) != 1 || SSL_accept(c.ssl) != 1)
            return false;  // the client refused the certificate, or went away
        c.tls = true;
        // The session starts afresh under TLS: an earlier login or half-given message no longer
        // counts.
        c.user.clear();
        c.mail = ReceivedMail();
        return true;
    }
    if (upper.startsWith("AUTH LOGIN")) {
        if (tlsOffered)
            return c.reply("530 5.7.0 Must issue a STARTTLS command first");
        // 10 is the length of "AUTH LOGIN". A client may send the user name on the same line, in
        // which case only the password is asked for.
        const QByteArray initial = line.mid(10).trimmed();
        if (!initial.isEmpty()) {
            c.pendingUser = QByteArray::fromBase64(initial);
            c.authStep = 2;
            return c.reply("334 UGFzc3dvcmQ6");
        }
        c.authStep = 1;
        return c.reply("334 VXNlcm5hbWU6");  // "Username:"
    }
    if (upper.startsWith("AUTH"))
        return c.reply("504 5.5.4 Unrecognized authentication type");
    if (upper.startsWith("MAIL FROM:")) {
        // Tested before the login check, so a client that has not logged in meets the stall too.
        if (m_stall == Stall::AtMailFrom) {
            stall(c);
            return false;
        }
        if (c.user.isEmpty())
            return c.reply("530 5.7.0 Authentication required");
        c.mail = ReceivedMail();
        c.mail.overTls = c.tls;
        c.mail.authenticatedAs = c.user;
        c.mail.mailFrom = address();
        return c.reply("250 2.1.0 OK");
    }
    if (upper.startsWith("RCPT TO:")) {
        if (c.mail.mailFrom.isEmpty())
            return c.reply("503 5.5.1 MAIL first");
        // A refused address is not recorded, but the message goes on with the others; if all are
        // refused, DATA gets 503.
        if (address().startsWith("rechazado@"))
            return c.reply("550 5.1.1 Mailbox unavailable");
        c.mail.recipients << address();
        return c.reply("250 2.1.5 OK");
    }
    if (upper == "DATA") {
        if (c.mail.recipients.isEmpty())
            return c.reply("503 5.5.1 RCPT first");
        if (!c.reply("354 End data with <CR><LF>.<CR><LF>"))
            return false;
        QByteArray dataLine;
        for (;;) {
            if (!c.readLine(dataLine) || c.mail.data.size() > kMaxData)
                return false;
            if (dataLine == ".")
                break;
            // A sender doubles a leading dot, so "..hola" is stored as ".hola". The lone dot is
            // tested first, on the line as sent. readLine() removed the line end, which is put
            // back here.
            c.mail.data += (dataLine.startsWith('.') ? dataLine.mid(1) : dataLine) + "\r\n";
        }
        // The message has arrived whole but is not recorded, and the client gets no answer to it.
        if (m_stall == Stall::AtEndOfData) {
            stall(c);
            return false;
        }
        {
            // Recorded before the 250 goes out, so a client that has read the answer will find its
            // message in messages().
            std::lock_guard lock(m_mutex);
            m_messages << c.mail;
        }
        // Clears the message but not the login, so another MAIL FROM can follow on the same
        // connection.
        c.mail = ReceivedMail();
        return c.reply("250 2.0.0 OK queued");
    }
    if (upper == "RSET") {
        c.mail = ReceivedMail();
        return c.reply("250 2.0.0 OK");
    }
    if (upper == "NOOP")
        return c.reply("250 2.0.0 OK");
    if (upper == "QUIT") {
        c.reply("221 2.0.0 Bye");
        return false;
    }
    return c.reply("502 5.5.2 Command not recognized");
}

}  // namespace quorbit::test
