/*
 * Checks that the cash drawer gets its opening bytes, and where they go. Opening it by hand
 * depends on the sale having no items, while the kick after a save is sent without looking at the
 * sale. In both the form state picks the way out: a file at the ticket port, or the print queue
 * when the port is a printer. A recording queue and temporary folders stand in for the devices.
 */
#include "pos/PosCashDrawer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorbit;

namespace {

// The length is given because the third byte is zero, where a plain C string would end.
const QByteArray kKick("\x1Bp\x00ii\r\n", 7);

// Keeps each printer name with its bytes, so a test can also tell that nothing was sent.
struct RecordingQueue : RawPrintQueue {
    void sendRaw(const QString& printer, const QByteArray& bytes) override { sent.append({printer, bytes}); }
    QList<std::pair<QString, QByteArray>> sent;
};

QByteArray ContentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

}  // namespace

TEST(PosCashDrawer, F12KicksTheDrawerOnlyWithoutItems)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        bool withItem;
        bool kicked;
    };
    const Case cases[] = {{"empty sale: the drawer opens", false, true}, {"an item in the grid: nothing", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own port file, so the kick of the first is not read in the second.
        const QString port = dir.filePath(QStringLiteral("puerto-%1").arg(c.withItem));
        PosSale sale;
        if (c.withItem) {
            sale.lines.append(PosLine());
            sale.lines.last().articleCode = QStringLiteral("A1");
        }
        PosFormState state;
        state.ticketPort = port;
        RecordingQueue queue;
        EXPECT_EQ(OpenPosCashDrawer(sale, state, queue), c.kicked);
        EXPECT_EQ(ContentOf(port), c.kicked ? kKick : QByteArray("<none>"));
        EXPECT_TRUE(queue.sent.isEmpty());
    }
}

TEST(PosCashDrawer, ADefaultPrinterTakesTheKickRawThroughTheQueue)
{
    QTemporaryDir home;
    const QByteArray previousHome = qgetenv("QUORBIT_HOME");
    // The home folder is an empty temporary one, where a file written by mistake would be found.
    qputenv("QUORBIT_HOME", home.path().toUtf8());
    PosSale sale;
    PosFormState state;
    state.ticketPort = QStringLiteral("Caja Epson");
    state.ticketPortIsPrinter = true;
    RecordingQueue queue;
    EXPECT_TRUE(OpenPosCashDrawer(sale, state, queue));
    ASSERT_EQ(queue.sent.size(), 1);
    EXPECT_EQ(queue.sent[0].first, "Caja Epson");
    EXPECT_EQ(queue.sent[0].second, kKick);
    EXPECT_TRUE(QDir(home.path()).entryList(QDir::Files).isEmpty()) << "no file named after the printer";
    // An unset variable reads as empty, so it is unset again and not left defined without a value.
    if (previousHome.isEmpty())
        qunsetenv("QUORBIT_HOME");
    else
        qputenv("QUORBIT_HOME", previousHome);
}

// A sale saved without printing opens the drawer with its items still on screen,
// through the port file or the default printer's queue.
TEST(PosCashDrawer, TheKickOfASavedSaleGoesOutWhateverTheSaleHolds)
{
    QTemporaryDir dir;
    const QByteArray previousHome = qgetenv("QUORBIT_HOME");
    qputenv("QUORBIT_HOME", dir.path().toUtf8());
    struct Case {
        const char* name;
        bool printer;
    };
    const Case cases[] = {{"port file", false}, {"default printer", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PosFormState state;
        state.ticketPort = c.printer ? QStringLiteral("Caja Epson") : dir.filePath(QStringLiteral("puerto"));
        state.ticketPortIsPrinter = c.printer;
        RecordingQueue queue;
        // The kick takes no sale, so items on screen cannot hold it back.
        KickPosCashDrawer(state, queue);
        if (c.printer) {
            ASSERT_EQ(queue.sent.size(), 1);
            EXPECT_EQ(queue.sent[0].second, kKick);
        } else {
            EXPECT_EQ(ContentOf(state.ticketPort), kKick);
            EXPECT_TRUE(queue.sent.isEmpty());
        }
    }
    // The environment belongs to the whole process, and later tests would otherwise see a
    // temporary folder that is gone.
    if (previousHome.isEmpty())
        qunsetenv("QUORBIT_HOME");
    else
        qputenv("QUORBIT_HOME", previousHome);
}
