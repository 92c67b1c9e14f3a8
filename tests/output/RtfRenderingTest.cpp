/*
 * Runs ConvertRtfToPdf once against the installed soffice and then against small shell scripts
 * that fail in known ways. The first test reads the PDF back through Poppler to check page size
 * and text; the second checks the refusal message, the time taken and that the program's child is
 * stopped. In both, a TemporaryFolderRedirect must be alive before the conversion starts, because
 * leftBehind() lists only what lands in its folder.
 */
#include "output/RtfRendering.h"

#include "output/RtfConversionFixture.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <poppler-qt6.h>

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTemporaryDir>

#include <memory>

namespace quorbit::test {
namespace {

using namespace std::chrono_literals;

const QString kDocument = QStringLiteral("pagare notarial.rtf");

// True once the process is gone (or only a zombie waiting to be reaped).
bool processEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    // The process name stands in parentheses and may itself hold blanks or a ')', so the search
    // runs from the end. The state letter follows ") ": in "812 (sleep) Z 1" the text two places
    // after the last ')' is "Z".
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && line.mid(close + 2, 1) == "Z";
}

TEST(RtfRenderingTest, LibreOfficeConvertsTheDocumentAtItsPageSize)
{
    if (!HaveLibreOffice())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    // Legal paper, so that the page size visibly comes from the document.
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss DejaVu Sans;}}"
        "\\paperw12240\\paperh20160\\margl1440\\margr1440\\margt1440\\margb1440\n"
        "\\pard\\f0\\fs24 Pagar\\'e9 a la orden de Juan P\\'e9rez la suma de RD$ 1,234.50.\\par\n}";
    TemporaryFolderRedirect tmp;
    const QByteArray pdf = ConvertRtfToPdf(rtf, kDocument);
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_EQ(tmp.leftBehind(), QStringList()) << "the conversion leaves nothing in the temporary folder";

    const std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(pdf);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->numPages(), 1);
    const std::unique_ptr<Poppler::Page> page = doc->page(0);
    // The paper size is in twentieths of a point: 12240 / 20 = 612 and 20160 / 20 = 1008.
    EXPECT_NEAR(page->pageSizeF().width(), 612, 0.5);
    EXPECT_NEAR(page->pageSizeF().height(), 1008, 0.5);
    const QString text = page->text(QRectF()).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Pagaré a la orden de Juan Pérez la suma de RD$ 1,234.50.")))
        << text.toStdString();
}

TEST(RtfRenderingTest, FailedConversionsAreRefusedNamingTheDocument)
{
    // Created before any TemporaryFolderRedirect, so the scripts and the pid file lie outside the
    // folder that leftBehind() lists.
    QTemporaryDir dir;
    const QString pidFile = dir.filePath("office.pid");
    struct Case {
        const char* what;
        QString program;
        std::chrono::milliseconds timeout;
        QString reason;  // part of the message after the document's name
    };
    // The first script writes two lines to its error output, and the expected reason holds only
    // the second, straight after the exit code.
    const QList<Case> cases = {
        {"exits with an error", WriteScript(dir, "fails.sh", "echo 'Warning: aviso' >&2\necho 'fallo interno' >&2\nexit 1"), 60s,
         "terminó con el código 1 (fallo interno)"},
        // The office it started (here a sleep) must be stopped with it.
        {"outlives the time-out",
         WriteScript(dir, "hangs.sh", "sleep 60 &\necho $! > '" + pidFile.toLocal8Bit() + "'\nwait"), 1500ms,
         "no terminó en 1.5 segundos"},
        {"does not exist", dir.filePath("no-such-office"), 60s, "no se pudo iniciar el programa"},
        {"writes no PDF", WriteScript(dir, "silent.sh", "exit 0"), 60s, "no se generó el archivo PDF"},
        {"writes an empty PDF",
         WriteScript(dir, "empty.sh",
                     "while [ $# -gt 1 ]; do [ \"$1\" = --outdir ] && out=\"$2\"; shift; done\n"
                     ": > \"$out/$(basename \"$1\" .rtf).pdf\""),
         60s, "el PDF generado está vacío"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryFolderRedirect tmp;
        QElapsedTimer clock;
        clock.start();
        try {
            ConvertRtfToPdf("{\\rtf1 hola}", kDocument, {c.program, c.timeout});
            ADD_FAILURE() << "no refusal";
        } catch (const UserError& e) {
            EXPECT_TRUE(e.text().startsWith("No se pudo convertir el documento \"pagare notarial.rtf\" a PDF: "))
                << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(c.reason)) << e.text().toStdString();
        }
        // Half of the 60 seconds the script's sleep lasts, so a conversion that waits for the
        // sleep to end by itself fails here.
        EXPECT_LT(clock.elapsed(), 30000);
        EXPECT_EQ(tmp.leftBehind(), QStringList());
    }

    QFile pid(pidFile);
    ASSERT_TRUE(pid.open(QIODevice::ReadOnly)) << "the hanging program ran";
    const qint64 officePid = pid.readAll().trimmed().toLongLong();
    ASSERT_GT(officePid, 0);
    bool ended = processEnded(officePid);
    // The child may take a moment to disappear after the refusal, so it is polled for up to 50 ×
    // 100 ms, about five seconds.
    for (int i = 0; i < 50 && !ended; ++i) {
        QThread::msleep(100);
        ended = processEnded(officePid);
    }
    EXPECT_TRUE(ended) << "what the timed-out program started is stopped too";
}

}  // namespace
}  // namespace quorbit::test
