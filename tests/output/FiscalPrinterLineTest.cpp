/*
 * Checks the printer objects that talk through plain files: a call is written as one tab-separated
 * text line to the port file, and its answer is read as one line of the replies file. A
 * LineFiscalPrinterMaker ties the two paths together and hands out the Epson, Vmax and DASCOM
 * printers that share them, so replies have to be queued in the order in which the calls will ask
 * for them. With an empty replies path calls report success unanswered; with a path given, silence
 * and malformed answers have to surface as failures.
 */
#include "output/FiscalPrinterEpson.h"
#include "output/FiscalPrinterLine.h"
#include "output/FiscalPrinterSetup.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "session/Session.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <thread>
#include <gtest/gtest.h>

namespace quorbit::test {
namespace {

class FiscalPrinterLineTest : public testing::Test {
protected:
    QString port() const { return dir.filePath("port"); }
    QString replies() const { return dir.filePath("replies"); }

    // Opening with WriteOnly truncates, so a second call replaces the queued replies instead of
    // adding to them. A failed ASSERT leaves only this helper; the test that called it goes on.
    void writeReplies(const QByteArray& text)
    {
        QFile file(replies());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // A port file that cannot be opened reads as empty, so a missing file shows up as a failed
    // comparison in the test.
    QByteArray written() const
    {
        QFile file(port());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

TEST_F(FiscalPrinterLineTest, ArgumentsAreEscapedSoThatEachCallStaysOneLine)
{
    struct Case {
        QStringList args;
        QString line;
    };
    // The tab separates arguments and the line end separates calls, so both are escaped inside an
    // argument, and so is the backslash, or a typed one would look like the start of an escape.
    // The bytes 0A 02 become \n\x02 on the line. An empty argument keeps its tab, as in the last
    // case, so the number of arguments can still be read from the line.
    const Case cases[] = {
        {{QString(QChar(0x0A)) + QChar(0x02), QString(QChar(0)) + QChar(3)}, "Call\t\\n\\x02\t\\x00\\x03"},
        {{"a\tb", "c\r\nd", "back\\slash"}, "Call\ta\\tb\tc\\r\\nd\tback\\\\slash"},
        {{"Peña", ""}, "Call\tPeña\t"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FiscalPrinterLine::encode("Call", c.args), c.line);
}

TEST_F(FiscalPrinterLineTest, EpsonCallsGoOutAsLinesAndReadTheirAnswers)
{
    // The five replies pair up with OpenPort, State, State, SendCommand and State. The three
    // setting calls that go out before OpenPort take no reply; one queued for them would shift
    // each later answer by a call.
    writeReplies("1\n0\n1\n00000555\t7\n1\n");
    LineFiscalPrinterMaker maker(port(), replies());
    Session session;
    session.LocationPrintType = "FISCAL";
    ScriptedPrompt prompt;
    FiscalPrinterSetup setup = OpenFiscalPrinter(session, prompt, "IMP-1", maker);
    ASSERT_TRUE(setup.FiscalPrinterReady);

    WaitEpsonReady(*setup.epson);  // reads "0", then "1"
    EXPECT_EQ(GetUltimoNIF(*setup.epson), "00000555");
    // The command word 0A 30 goes out as \n0, because 30 is the printable character 0, and its
    // extension of two zero bytes as \x00\x00.
    EXPECT_EQ(written(), QByteArray("CommPort\t0\r\nBaudRate\t3\r\nProtocolType\t1\r\nOpenPort\r\n"
                                    "State\r\nState\r\nSendCommand\t\\n0\t\\x00\\x00\r\nState\r\n"));
}

TEST_F(FiscalPrinterLineTest, VmaxResultCodesComeFromTheRepliesAndNoChannelMeansSuccess)
{
    writeReplies("3\n");
    LineFiscalPrinterMaker maker(port(), replies(), 20);
    const auto vmax = maker.makeVmax();
    EXPECT_EQ(vmax->AbrirPuerto(1), 3);

    // An empty replies path is different from a channel that stays silent: nothing is waited for,
    // the numeric call answers 0 and the text call an empty string.
    LineFiscalPrinterMaker unanswered(dir.filePath("port3"), QString());
    EXPECT_EQ(unanswered.makeVmax()->CerrarPuerto(), 0);
    EXPECT_EQ(unanswered.makeVmax()->infComprobante_nif(), "");

    // A reply that is no number has to throw. Read as 0 it would pass for the success code.
    writeReplies("x\n");
    LineFiscalPrinterMaker garbled(dir.filePath("port2"), replies());
    EXPECT_THROW(garbled.makeVmax()->AbrirPuerto(1), UserError);
}

// A reply is outside input: its fields lose their control characters, and a field
// wider than the 100-character columns that keep it is refused, never cut or stored.
TEST_F(FiscalPrinterLineTest, ReplyFieldsLoseTheirControlsAndMayNotOutgrowTheirColumns)
{
    // The zero byte is appended as an array of its own because a QByteArray built from a plain
    // literal ends at the first zero. Stripping 1B, 07 and 00 leaves the printable p, hence
    // "E3100p0000001".
    writeReplies(QByteArray("E3100\x1bp\x07") + QByteArray(1, '\0') + "0000001\n" + QByteArray(100, '7') + "\n" +
                 QByteArray(101, '9') + "\n");
    LineFiscalPrinterMaker maker(port(), replies(), 50);
    const auto vmax = maker.makeVmax();
    EXPECT_EQ(vmax->infComprobante_nif(), "E3100p0000001");
    // Successive calls take successive lines, so this one meets the 100 sevens, the widest field
    // still accepted, and the next one the 101 nines.
    EXPECT_EQ(vmax->infComprobante_nif(), QString(100, '7'));
    try {
        vmax->infComprobante_nif();
        ADD_FAILURE() << "a field of 101 characters was taken";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(), "Respuesta no válida de la impresora fiscal a infComprobante_nif: un campo de 101 "
                            "caracteres, más de los 100 que admite.");
    }
}

// The reply channel is read a bounded piece at a time: a line longer than any answer
// (no line end in sight) is refused, never read whole; the next answer is read again.
TEST_F(FiscalPrinterLineTest, AReplyLinePastItsBoundIsRefused)
{
    writeReplies(QByteArray(FiscalPrinterLine::kReplyLineLimit + 500, '7') + "\n");
    LineFiscalPrinterMaker maker(port(), replies(), 50);
    const auto vmax = maker.makeVmax();
    try {
        vmax->infComprobante_nif();
        ADD_FAILURE() << "a reply line past the bound was taken";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(), "Respuesta no válida de la impresora fiscal a infComprobante_nif: una línea de más de 4096 "
                            "caracteres, más de lo que la impresora responde.");
    }
}

// The DASCOM library answers a command with its status and its error, two whole
// numbers; any other answer is refused rather than read as "took the command".
TEST_F(FiscalPrinterLineTest, DascomStatusRepliesAreTwoWholeNumbers)
{
    // Blanks around a number are accepted, as in " 2 \t 3 ". Refused are a missing or a third
    // field, a fraction, and 99999999999, which does not fit a 32-bit int.
    const struct {
        const char* reply;
        bool taken;
        int status, error;
    } cases[] = {
        {"0\t0", true, 0, 0},      {"1\t137", true, 1, 137}, {" 2 \t 3 ", true, 2, 3},
        {"x\t0", false, 0, 0},     {"0\tz", false, 0, 0},    {"0", false, 0, 0},
        {"", false, 0, 0},          {"0\t0\t9", false, 0, 0}, {"99999999999\t0", false, 0, 0},
        {"1.5\t0", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        writeReplies(QByteArray(c.reply) + "\n");
        LineFiscalPrinterMaker maker(port(), replies(), 50);
        // Starting from -1, a value no case expects to read, shows that a refused reply leaves
        // both outputs untouched.
        int status = -1;
        int error = -1;
        if (c.taken) {
            maker.loadDascom()->SendCmd(status, error, "101");
            EXPECT_EQ(status, c.status);
            EXPECT_EQ(error, c.error);
        } else {
            EXPECT_THROW(maker.loadDascom()->SendCmd(status, error, "101"), UserError);
            EXPECT_EQ(status, -1) << "nothing read";
        }
    }
    // The loop checks that bad replies throw; this one also pins the message, which quotes the
    // reply as it came.
    writeReplies("ok\n");
    LineFiscalPrinterMaker maker(port(), replies(), 50);
    int status = -1;
    int error = -1;
    try {
        maker.loadDascom()->SendCmd(status, error, "101");
        ADD_FAILURE() << "a status that is no number was taken";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(), "Respuesta no válida de la impresora fiscal DASCOM a SendCmd: «ok»; se esperaban el "
                            "estado y el error, dos números.");
    }
}

// With its reply channel configured, a printer that stops answering (or never
// answered: no channel file at all) is seen on every kind instead of reading success.
TEST_F(FiscalPrinterLineTest, APrinterThatDoesNotAnswerIsSeen)
{
    struct Case {
        const char* name;
        QByteArray replies;  // nothing written: the channel file does not exist
        bool writeFile;
    };
    const Case cases[] = {{"channel ended", "1\n", true}, {"no channel file", "", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second case needs the channel file to be absent, and the first one has left its own
        // behind.
        QFile::remove(replies());
        if (c.writeFile)
            writeReplies(c.replies);
        LineFiscalPrinterMaker maker(port(), replies(), 20);
        const auto epson = maker.makeEpson();
        // Uses up the single "1", so that the calls below meet a channel that has run dry.
        if (c.writeFile)
            WaitEpsonReady(*epson, 200);  // the one answer: ready
        // Without an answer the Epson calls report not ready and not open rather than throwing. It
        // is the wait built on them that turns lasting silence into an error.
        EXPECT_EQ(epson->state(), 0);
        EXPECT_FALSE(epson->openPort());
        try {
            WaitEpsonReady(*epson, 50);
            ADD_FAILURE() << "the wait for ready gives up";
        } catch (const UserError& e) {
            EXPECT_EQ(e.text(), "La impresora fiscal no responde.");
        }
        // These printers come from the same maker and go on where the Epson stopped reading: the
        // "1" already taken is not served again, so the call throws instead of returning 1.
        EXPECT_THROW(maker.makeVmax()->CerrarCF(), UserError);
        int status = 0;
        int error = 0;
        EXPECT_THROW(maker.loadDascom()->SendCmd(status, error, "101"), UserError);
    }
}

TEST_F(FiscalPrinterLineTest, AnAnswerWrittenWhileTheCallWaitsIsRead)
{
    LineFiscalPrinterMaker maker(port(), replies(), 5000);
    const auto epson = maker.makeEpson();
    // Plays the printer: the channel file comes into being about 50 ms after the thread starts,
    // far inside the limit of 5000. The path is captured by value, as replies() returns a
    // temporary.
    std::thread printer([path = replies()] {
        QThread::msleep(50);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write("1\n");
    });
    // An EXPECT and not an ASSERT, which would return before the join; destroying a thread that is
    // still joinable ends the whole test program.
    EXPECT_EQ(epson->state(), 1);
    printer.join();
}

TEST_F(FiscalPrinterLineTest, DascomCommandsKeepTheirCodePageBytes)
{
    LineFiscalPrinterMaker maker(port(), QString());
    const auto dascom = maker.loadDascom();
    int status = -1;
    int error = -1;
    // The bytes E9 and 80 have to reach the port as single bytes. Taken through UTF-8 text, E9
    // would become two bytes and the command would differ from what the printer was sent.
    dascom->SendCmd(status, error, QByteArray("iS0Caf\xe9 \x80"));
    EXPECT_EQ(written(), QByteArray("SendCmd\tiS0Caf\xe9 \x80\r\n"));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(error, 0);
}

TEST_F(FiscalPrinterLineTest, APortThatCannotBeOpenedIsAnError)
{
    // QFile creates a missing file but not a missing folder, so the port cannot be opened. As
    // there is no reply channel, the call would report success if the failed write were not raised
    // as an error.
    LineFiscalPrinterMaker maker(dir.filePath("no-such-folder/port"), QString());
    EXPECT_THROW(maker.makeVmax()->AbrirPuerto(1), UserError);
}

}  // namespace
}  // namespace quorbit::test
