/*
 * Plays the server's side of a TDS connection just far enough to capture the login a client sends.
 * For each connection serve() reads the PRELOGIN message, answers that encryption is not
 * supported, so that the LOGIN7 message comes readable, and decodes the fields of that message
 * into the list. The login itself gets no answer. A connection that stalls or sends another
 * message type records nothing. The list is guarded by a mutex, as tests read it while connections
 * are served.
 */
#include "support/TdsLoginDouble.h"

#include "support/LoopbackServer.h"

#include <poll.h>
#include <sys/socket.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QtEndian>
#include <iterator>

namespace quorbit::test {

namespace {

constexpr int kWaitMs = 5000;             // per connection, for all of its packets
constexpr int kMaxMessage = 64 * 1024;    // a login is far smaller
constexpr quint8 kPreLogin = 0x12;
constexpr quint8 kLogin7 = 0x10;
constexpr quint8 kReply = 0x04;

// Reads exactly size bytes unless the time runs out or the peer closes.
bool readExactly(int fd, char* buffer, int size, const QElapsedTimer& clock)
{
    int done = 0;
    while (done < size) {
        // The clock runs for the whole connection, so a peer that sends byte by byte cannot
        // stretch the reading beyond kWaitMs.
        const int left = kWaitMs - int(clock.elapsed());
        if (left <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, left) <= 0)
            return false;
        const ssize_t n = ::recv(fd, buffer + done, size_t(size - done), 0);
        if (n <= 0)
            return false;
        done += int(n);
    }
    return true;
}

// One TDS message (its packets up to the one marked last); type 0 on failure.
quint8 readMessage(int fd, QByteArray& payload, const QElapsedTimer& clock)
{
    payload.clear();
    quint8 type = 0;
    for (;;) {
        char header[8];
        if (!readExactly(fd, header, 8, clock))
            return 0;
        // The length is big-endian, unlike the numbers inside LOGIN7, and counts the header's own
        // 8 bytes: 0x00 0x2F is 47, which leaves 39 bytes of payload.
        const int length = qFromBigEndian<quint16>(header + 2);
        if (length < 8 || payload.size() + length > kMaxMessage)
            return 0;
        type = quint8(header[0]);
        QByteArray part(length - 8, Qt::Uninitialized);
        if (!readExactly(fd, part.data(), int(part.size()), clock))
            return 0;
        payload += part;
        if (quint8(header[1]) & 0x01)
            return type;
    }
}

void sendAll(int fd, const QByteArray& data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE
        // and end the test process.
        const ssize_t n = ::send(fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += n;
    }
}

// PRELOGIN answer: version, encryption not supported, instance accepted, no MARS.
QByteArray preLoginReply()
{
    struct Option {
        quint8 token;
        QByteArray data;
    };
    // The version's length is given explicitly, because its zero bytes would end a plain C string
    // early.
    const Option options[] = {{0x00, QByteArray("\x0F\x00\x07\xD0\x00\x00", 6)},
                              {0x01, QByteArray(1, '\x02')},
                              {0x02, QByteArray(1, '\x00')},
                              {0x04, QByteArray(1, '\x00')}};
    // An entry takes 5 bytes (token, offset, length) and one 0xFF ends the list: 4 * 5 + 1 = 21.
    // Offsets count from the start of the payload, so the data lie at 21, 27, 28 and 29.
    const int headerSize = int(std::size(options)) * 5 + 1;
    QByteArray head, data;
    for (const Option& o : options) {
        char entry[5];
        entry[0] = char(o.token);
        qToBigEndian<quint16>(quint16(headerSize + data.size()), entry + 1);
        qToBigEndian<quint16>(quint16(o.data.size()), entry + 3);
        head.append(entry, 5);
        data += o.data;
    }
    head += char(0xFF);
    const QByteArray payload = head + data;
    char header[8] = {char(kReply), 0x01, 0, 0, 0, 0, 1, 0};
    // The packet length includes the header: 21 + 9 bytes of payload and 8 more make 38.
    qToBigEndian<quint16>(quint16(payload.size() + 8), header + 2);
    return QByteArray(header, 8) + payload;
}

// A UTF-16LE field of LOGIN7 given by the offset/length pair at 'at'.
QString field(const QByteArray& login, int at, bool scrambled)
{
    if (login.size() < at + 4)
        return {};
    const int offset = qFromLittleEndian<quint16>(login.constData() + at);
    const int chars = qFromLittleEndian<quint16>(login.constData() + at + 2);
    // The length counts UTF-16 units, hence the doubling. A field reaching past the message gives
    // an empty string.
    if (offset + chars * 2 > login.size())
        return {};
    QByteArray bytes = login.mid(offset, chars * 2);
    if (scrambled) {
        // The client swapped the nibbles of each byte, then XOR-ed it with 0xA5.
        for (char& c : bytes) {
            // Undone in reverse order, XOR first: 'a' (0x61) arrives as 0xB3, which becomes 0x16
            // and, swapped, 0x61 again.
            const quint8 b = quint8(c) ^ 0xA5;
            c = char(quint8((b << 4) | (b >> 4)));
        }
    }
    QString text(chars, Qt::Uninitialized);
    for (int i = 0; i < chars; ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(bytes.constData() + 2 * i));
    return text;
}

}  // namespace

TdsLoginDouble::TdsLoginDouble()
    : m_server(std::make_unique<LoopbackServer>([this](int connection) { serve(connection); }))
{
}

TdsLoginDouble::~TdsLoginDouble()
{
    m_server->stop();
}

bool TdsLoginDouble::listening() const
{
    return m_server->listening();
}

int TdsLoginDouble::port() const
{
    return m_server->port();
}

QList<TdsLogin> TdsLoginDouble::logins() const
{
    std::lock_guard lock(m_mutex);
    return m_logins;
}

void TdsLoginDouble::clear()
{
    std::lock_guard lock(m_mutex);
    m_logins.clear();
}

void TdsLoginDouble::serve(int connection)
{
    QElapsedTimer clock;
    clock.start();
    QByteArray message;
    if (readMessage(connection, message, clock) != kPreLogin)
        return;
    sendAll(connection, preLoginReply());
    if (readMessage(connection, message, clock) != kLogin7)
        return;
    TdsLogin login;
    // The numbers are the places of the offset/length pairs in the LOGIN7 payload, counted without
    // the packet header. Only the password is scrambled.
    login.hostName = field(message, 36, false);
    login.userName = field(message, 40, false);
    login.password = field(message, 44, true);
    login.appName = field(message, 48, false);
    login.serverName = field(message, 52, false);
    login.database = field(message, 68, false);
    // Locked only now, so that waiting for a slow client never blocks logins() or clear().
    std::lock_guard lock(m_mutex);
    m_logins << login;
}

}  // namespace quorbit::test
