/*
 * Turns each printer call into one tab-separated line of text written to a port and, where a reply
 * channel exists, reads one tab-separated line back as its answer. Three adapters give this the
 * shape of the Epson, VMAX and DASCOM interfaces; they differ in how they read a missing or odd
 * answer. An answer carries no call name, so it is matched to its call by order alone. The
 * adapters of one maker share a single line, with its open files and unread bytes, so a call has
 * to finish before the next begins.
 */
#include "output/FiscalPrinterLine.h"

#include "output/AnsiText.h"
#include "platform/Errors.h"

#include <QDeadlineTimer>
#include <QThread>

namespace quorbit {

namespace {

// Keeps an argument inside its field: a raw tab would start a new field and a raw CR or LF would
// end the command. The backslash is doubled so that typed text such as \t stays distinct from an
// escaped tab. Other control characters become two upper-case hex digits, so 0x1B goes out as
// \x1B.
QString escaped(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\n': out += QLatin1String("\\n"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                out += QStringLiteral("\\x") + QString::number(c.unicode(), 16).rightJustified(2, QLatin1Char('0')).toUpper();
            else
                out += c;
        }
    }
    return out;
}

// Only the first field counts. No reply or a blank first field is 0, which the VMAX interface
// reads as success, so a caller that must tell silence from success checks for it first, as
// answerOf does. Text that is not a whole number throws.
int resultCode(const QStringList& reply)
{
    if (reply.isEmpty() || reply.first().trimmed().isEmpty())
        return 0;
    bool ok = false;
    const int code = reply.first().trimmed().toInt(&ok);
    if (!ok)
        throw UserError(QStringLiteral("Respuesta no válida de la impresora fiscal: %1").arg(reply.first()));
    return code;
}

// Only "0" means no; a blank or missing answer means yes. Callers with a reply channel therefore
// have to rule out a time-out before asking.
bool yes(const QStringList& reply)
{
    return reply.isEmpty() || reply.first().trimmed() != QLatin1String("0");
}

// The same text as the time-out of WaitEpsonReady, so the user sees one message for a silent
// printer whichever wait gave up.
UserError noAnswer()
{
    return UserError(QStringLiteral("La impresora fiscal no responde."));
}

// A call's answer: with a reply channel a missing answer throws.
QStringList answerOf(FiscalPrinterLine& line, const QString& name, const QStringList& args = {})
{
    // An empty list means a time-out here, not a blank answer: a blank line still comes back as
    // one empty field and passes.
    QStringList reply = line.call(name, args);
    if (reply.isEmpty() && line.hasReplies())
        throw noAnswer();
    return reply;
}

class LineEpson : public EpsonFiscalPrinter {
public:
    explicit LineEpson(std::shared_ptr<FiscalPrinterLine> line) : m_line(std::move(line)) {}
    // The last argument, false, means no answer is awaited. The other end must not send one for
    // these settings, or it would be taken as the answer to the next call.
    void setCommPort(int v) override { m_line->call(QStringLiteral("CommPort"), {QString::number(v)}, false); }
    void setBaudRate(int v) override { m_line->call(QStringLiteral("BaudRate"), {QString::number(v)}, false); }
    void setProtocolType(int v) override { m_line->call(QStringLiteral("ProtocolType"), {QString::number(v)}, false); }
    // A printer that does not answer is not ready, and its port did not open.
    int state() override
    {
        // Without a reply channel the state is always 1, so WaitEpsonReady returns at once instead
        // of running to its time-out. With one, silence gives 0 and the wait goes on polling.
        const QStringList reply = m_line->call(QStringLiteral("State"));
        if (reply.isEmpty())
            return m_line->hasReplies() ? 0 : 1;
        return resultCode(reply);
    }
    bool openPort() override
    {
        const QStringList reply = m_line->call(QStringLiteral("OpenPort"));
        // The time-out is tested first because yes() would accept an empty reply as an opened
        // port.
        return !(reply.isEmpty() && m_line->hasReplies()) && yes(reply);
    }
    void closePort() override { m_line->call(QStringLiteral("ClosePort"), {}, false); }
    // The fields of a command travel together, on the line of SendCommand.
    void addDataField(const QString& field) override { m_fields << field; }
    void sendCommand() override
    {
        // The answer is kept apart from later calls, so the State polls that GetUltimoNIF makes
        // between sending and reading do not overwrite it. A missing answer does not throw here;
        // it leaves the list empty.
        m_answer = m_line->call(QStringLiteral("SendCommand"), m_fields);
        m_fields.clear();
    }
    // Fields count from 1, so field 1 is index 0. A number past the end gives an empty string.
    QString getExtraField(int number) override { return m_answer.value(number - 1); }

private:
    std::shared_ptr<FiscalPrinterLine> m_line;
    QStringList m_fields;
    QStringList m_answer;
};

class LineVmax : public VmaxFiscalPrinter {
public:
    explicit LineVmax(std::shared_ptr<FiscalPrinterLine> line) : m_line(std::move(line)) {}
    int AbrirPuerto(int port) override { return code("AbrirPuerto", {QString::number(port)}); }
    int CerrarPuerto() override { return code("CerrarPuerto"); }
    int AbrirCFC(int copies, int type, int logo, const QString& branch, const QString& drawer, const QString& ncf,
                 const QString& customerName, const QString& taxId, const QString& referenceNcf) override
    {
        return code("AbrirCFC", {QString::number(copies), QString::number(type), QString::number(logo), branch, drawer,
                                 ncf, customerName, taxId, referenceNcf});
    }
    int ItemCF(int type, const QStringList& descriptions, const QString& description, qint64 quantity, qint64 price,
               int rate) override
    {
        QStringList args{QString::number(type)};
        // Exactly nine descriptions go out, so the later arguments keep their positions: two given
        // descriptions are followed by seven empty fields, and a tenth would be left out. The call
        // has 13 arguments in all.
        for (int i = 0; i < 9; ++i)
            args << descriptions.value(i);
        args << description << QString::number(quantity) << QString::number(price) << QString::number(rate);
        return code("ItemCF", args);
    }
    int SubtotalCF() override { return code("SubtotalCF"); }
    int InformacionPago() override { return code("InformacionPago"); }
    int InformacionComprobanteFiscal() override { return code("InformacionComprobanteFiscal"); }
    int PagoCF(int type, int form, qint64 amount, const QString& a, const QString& b, const QString& c) override
    {
        return code("PagoCF", {QString::number(type), QString::number(form), QString::number(amount), a, b, c});
    }
    int LineaComentario(const QString& line) override { return code("LineaComentario", {line}); }
    int AbrirGaveta(int kind) override { return code("AbrirGaveta", {QString::number(kind)}); }
    int CerrarCF() override { return code("CerrarCF"); }
    int CancelarCF() override { return code("CancelarCF"); }
    int AbrirDNF() override { return code("AbrirDNF"); }
    int LineaDNF(const QString& line) override { return code("LineaDNF", {line}); }
    int CerrarDNF() override { return code("CerrarDNF"); }
    // Without a reply channel the number is an empty string; with one, silence throws.
    QString infComprobante_nif() override { return answerOf(*m_line, QStringLiteral("infComprobante_nif")).value(0); }

private:
    // The common path of the VMAX calls: without a reply channel it returns 0, and a time-out
    // throws instead of returning a code.
    int code(const char* name, const QStringList& args = {})
    {
        return resultCode(answerOf(*m_line, QString::fromLatin1(name), args));
    }
    std::shared_ptr<FiscalPrinterLine> m_line;
};

class LineDascom : public DascomFiscalPrinter {
public:
    explicit LineDascom(std::shared_ptr<FiscalPrinterLine> line) : m_line(std::move(line)) {}
    // No library is loaded on this route, since commands travel as text, so every entry point is
    // reported as present.
    bool loaded() const override { return true; }
    bool hasEntryPoint(const char*) const override { return true; }
    bool OpenFpctrl(const QByteArray& port) override
    {
        return yes(answerOf(*m_line, QStringLiteral("OpenFpctrl"), {QString::fromLatin1(port)}));
    }
    bool CloseFpctrl() override { return yes(answerOf(*m_line, QStringLiteral("CloseFpctrl"))); }
    void SendCmd(int& status, int& error, const QByteArray& command) override
    {
        // The command comes in the code page; the line writes it back in the same bytes.
        // The answer is the library's two outputs, the status and the error, each a
        // whole number; any other answer is refused rather than read as success.
        const QStringList reply = answerOf(*m_line, QStringLiteral("SendCmd"), {FromWindows1252(command)});
        // With no channel to hear from, the command counts as taken: both outputs are 0.
        if (!m_line->hasReplies()) {
            status = 0;
            error = 0;
            return;
        }
        bool statusRead = false;
        bool errorRead = false;
        const int readStatus = reply.value(0).trimmed().toInt(&statusRead);
        const int readError = reply.value(1).trimmed().toInt(&errorRead);
        // The caller's outputs are assigned only after both numbers have been read, so a refused
        // answer leaves them unchanged. "0" alone is refused for its missing error field, while
        // "0", tab, "0" is accepted.
        if (reply.size() != 2 || !statusRead || !errorRead)
            throw UserError(QStringLiteral("Respuesta no válida de la impresora fiscal DASCOM a SendCmd: «%1»; se "
                                           "esperaban el estado y el error, dos números.")
                                .arg(reply.join(QLatin1Char(' '))));
        status = readStatus;
        error = readError;
    }

private:
    std::shared_ptr<FiscalPrinterLine> m_line;
};

}  // namespace

// Nothing is opened here; the first call opens the port, so a wrong path shows up only then.
FiscalPrinterLine::FiscalPrinterLine(const QString& port, const QString& replies, int replyTimeoutMs)
    : m_port(port), m_replies(replies), m_replyTimeoutMs(replyTimeoutMs)
{
}

QString FiscalPrinterReplyPath(const QString& portPath)
{
    return portPath + QStringLiteral("-reply");
}

// Each argument brings its own leading tab, so empty ones keep their place: ItemCF with "1" and ""
// ends in a tab. The name is written unescaped and must hold no tab or line end.
QString FiscalPrinterLine::encode(const QString& name, const QStringList& args)
{
    QString line = name;
    for (const QString& arg : args)
        line += QLatin1Char('\t') + escaped(arg);
    return line;
}

// Returns the answer's fields, or an empty list when no answer is wanted, no reply channel exists
// or the wait timed out. Failures to open or write the port throw.
QStringList FiscalPrinterLine::call(const QString& name, const QStringList& args, bool answers)
{
    if (!m_port.isOpen() && !m_port.open(QIODevice::WriteOnly | QIODevice::Append))
        throw UserError(QStringLiteral("No se puede abrir el puerto de la impresora fiscal %1: %2")
                            .arg(m_port.fileName(), m_port.errorString()));
    // The line end is added after escaping, so it is the only raw CR LF in the command.
    const QByteArray line = ToWindows1252(encode(name, args)) + "\r\n";
    // The flush pushes the line out of the buffer before the wait below; otherwise both ends could
    // wait for each other.
    if (m_port.write(line) != line.size() || !m_port.flush())
        throw UserError(QStringLiteral("No se puede escribir en el puerto de la impresora fiscal %1: %2")
                            .arg(m_port.fileName(), m_port.errorString()));
    if (!answers || !hasReplies())
        return {};
    // The answer is a whole line; the channel may not exist yet, or its line may still
    // be on its way, until the time-out (a last line without its end is taken then).
    // The channel is read a bounded piece at a time, never past one line of
    // kReplyLineLimit bytes: a channel that pours out bytes without a line end (a
    // device such as /dev/zero, a runaway driver) is refused, not held in memory.
    const QDeadlineTimer deadline(m_replyTimeoutMs);
    // The order of the tests matters: a complete line is accepted before the size and the deadline
    // are looked at, so an answer arriving in the last pass still counts.
    for (;;) {
        if (!m_replies.isOpen())
            m_replies.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        // One byte beyond the limit may be read, which is what lets the size test below recognise
        // an overlong line.
        if (m_replies.isOpen() && m_pending.size() <= kReplyLineLimit)
            m_pending += m_replies.read(kReplyLineLimit + 1 - m_pending.size());
        if (m_pending.contains('\n'))
            break;
        if (m_pending.size() > kReplyLineLimit) {
            // Dropped so that the next call does not fail again on the same bytes.
            m_pending.clear();
            throw UserError(QStringLiteral("Respuesta no válida de la impresora fiscal a %1: una línea de más de %2 "
                                           "caracteres, más de lo que la impresora responde.")
                                .arg(name)
                                .arg(kReplyLineLimit));
        }
        if (deadline.hasExpired()) {
            if (m_pending.isEmpty())
                return {};
            break;
        }
        QThread::msleep(5);
    }
    const qsizetype end = m_pending.indexOf('\n');
    QString reply = QString::fromLatin1(end < 0 ? m_pending : m_pending.left(end + 1));
    // Bytes after the line end wait for the next call: from "0\r\n5\r\n" this call takes "0" and
    // leaves "5\r\n".
    m_pending = end < 0 ? QByteArray() : m_pending.mid(end + 1);
    while (reply.endsWith(QLatin1Char('\n')) || reply.endsWith(QLatin1Char('\r')))
        reply.chop(1);
    // A field is outside input kept in columns of kReplyFieldLimit characters (the
    // printer's NIF, its numbers): its control characters go, and a wider one is
    // refused rather than cut or stored.
    QStringList fields = reply.split(QLatin1Char('\t'));
    // Cleaning comes after the split because the tabs are needed to find the fields. Escapes are
    // not decoded in this direction: a backslash sequence in an answer stays as it came.
    for (QString& field : fields) {
        field = PrintableText(field);
        if (field.size() > kReplyFieldLimit)
            throw UserError(QStringLiteral("Respuesta no válida de la impresora fiscal a %1: un campo de %2 "
                                           "caracteres, más de los %3 que admite.")
                                .arg(name)
                                .arg(field.size())
                                .arg(kReplyFieldLimit));
    }
    return fields;
}

// One line object serves every printer this maker gives out, so they write through the same open
// port.
LineFiscalPrinterMaker::LineFiscalPrinterMaker(const QString& port, const QString& replies, int replyTimeoutMs)
    : m_line(std::make_shared<FiscalPrinterLine>(port, replies, replyTimeoutMs))
{
}

// Each call gives a new adapter with its own state over the shared line. The pointer is shared, so
// a printer stays usable after its maker is gone.
std::shared_ptr<EpsonFiscalPrinter> LineFiscalPrinterMaker::makeEpson() { return std::make_shared<LineEpson>(m_line); }
std::shared_ptr<VmaxFiscalPrinter> LineFiscalPrinterMaker::makeVmax() { return std::make_shared<LineVmax>(m_line); }
std::shared_ptr<DascomFiscalPrinter> LineFiscalPrinterMaker::loadDascom() { return std::make_shared<LineDascom>(m_line); }

}  // namespace quorbit
