// Texts that XML cannot carry, the cost of appending list items and the reason a
// failed save gives.

#include "support/EcfTestSupport.h"

#include "ecf_model/EcfModel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <vector>

#include <sys/mount.h>
#include <unistd.h>

using namespace quorbit::ecf_model;
using namespace quorbit::ecf_model::test;

namespace {

template <class Action>
QString errorText(Action action)
{
    try {
        action();
    } catch (const XmlError& e) {
        return e.text();
    }
    return QStringLiteral("<no error>");
}

// ---- Characters of a text ---------------------------------------------------------

struct CharacterCase {
    const char* name;
    QString text;
    const char* refusedCode;  // "0001"; null when the text is written
};
void PrintTo(const CharacterCase& c, std::ostream* os) { *os << c.name; }

class TextCharacter : public testing::TestWithParam<CharacterCase> {};

QString withChar(char16_t c) { return QStringLiteral("A") + QChar(c) + QStringLiteral("B"); }

// Each way the model writes a text: a simple element's setter, a node's SetText and a
// text item of a list.
struct Writer {
    const char* element;
    bool elementReachedFirst;  // the element is got before its text is set
    std::function<void(const IXMLNode& root, const QString& text)> write;
};

const Writer kWriters[] = {
    {"RazonSocialComprador", false,
     [](const IXMLNode& root, const QString& text) {
         std::dynamic_pointer_cast<eCF31v10::TXMLECF>(root)->Get_Encabezado()->Get_Comprador()->Set_RazonSocialComprador(
             text);
     }},
    {"NombreItem", true, [](const IXMLNode& root, const QString& text) {
         std::dynamic_pointer_cast<eCF31v10::TXMLECF>(root)->Get_DetallesItems()->Add()->ChildNodes(
             QStringLiteral("NombreItem"))->SetText(text);
     }},
    {"TelefonoEmisor", false, [](const IXMLNode& root, const QString& text) {
         std::dynamic_pointer_cast<eCF31v10::TXMLECF>(root)->Get_Encabezado()->Get_Emisor()->Get_TablaTelefonoEmisor()->Add(
             text);
     }},
};

TEST_P(TextCharacter, IsWrittenWhenXmlCarriesItAndRefusedNamingTheElementOtherwise)
{
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.element);
        IXMLNode root = NewECF31();
        const QString message = errorText([&] { writer.write(root, GetParam().text); });
        const QByteArray after = root->OwnerDocument()->SaveToXML();
        if (GetParam().refusedCode) {
            EXPECT_EQ(message, QStringLiteral("El texto del elemento \"%1\" tiene un carácter que XML no admite (U+%2).")
                                   .arg(QString::fromLatin1(writer.element), QString::fromLatin1(GetParam().refusedCode)));
            // No text is written; a setter leaves no element of its own behind (parents
            // reached on the way stay, as any getter leaves them).
            const QByteArray tag = QByteArray("<") + writer.element + ">";
            if (writer.elementReachedFirst)
                EXPECT_TRUE(after.contains(tag + "</")) << after.constData();
            else
                EXPECT_FALSE(after.contains(tag)) << after.constData();
        } else {
            EXPECT_EQ(message, QStringLiteral("<no error>"));
            EXPECT_TRUE(after.contains(QByteArray("<") + writer.element)) << after.constData();
        }
        EXPECT_EQ(wellFormednessErrors(after), QStringList());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Characters, TextCharacter,
    testing::Values(CharacterCase{"Plain", QStringLiteral("JOSÉ PÉREZ, S.R.L."), nullptr},
                    CharacterCase{"Tab", withChar(0x09), nullptr},
                    CharacterCase{"LineFeed", withChar(0x0A), nullptr},
                    CharacterCase{"CarriageReturn", withChar(0x0D), nullptr},
                    CharacterCase{"LastBeforeSurrogates", withChar(0xD7FF), nullptr},
                    CharacterCase{"PrivateUse", withChar(0xE000), nullptr},
                    CharacterCase{"LastAllowedOfTheFirstPlane", withChar(0xFFFD), nullptr},
                    CharacterCase{"SurrogatePair", QStringLiteral("A\U0001F600B"), nullptr},
                    CharacterCase{"Empty", QString(), nullptr},
                    CharacterCase{"Nul", withChar(0x00), "0000"},
                    CharacterCase{"StartOfHeading", withChar(0x01), "0001"},
                    CharacterCase{"Backspace", withChar(0x08), "0008"},
                    CharacterCase{"VerticalTab", withChar(0x0B), "000B"},
                    CharacterCase{"FormFeed", withChar(0x0C), "000C"},
                    CharacterCase{"Escape", withChar(0x1B), "001B"},
                    CharacterCase{"UnitSeparator", withChar(0x1F), "001F"},
                    CharacterCase{"FFFE", withChar(0xFFFE), "FFFE"},
                    CharacterCase{"FFFF", withChar(0xFFFF), "FFFF"},
                    CharacterCase{"LoneHighSurrogate", withChar(0xD83D), "D83D"},
                    CharacterCase{"LoneLowSurrogate", withChar(0xDE00), "DE00"},
                    CharacterCase{"HighSurrogateAtTheEnd", QStringLiteral("AB") + QChar(char16_t(0xDBFF)), "DBFF"},
                    CharacterCase{"SwappedPair", QStringLiteral("A") + QChar(char16_t(0xDE00)) + QChar(char16_t(0xD83D)),
                                  "DE00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextCharacter, ARefusedTextLeavesTheElementsFormerText)
{
    auto buyer = NewECF31()->Get_Encabezado()->Get_Comprador();
    buyer->Set_RazonSocialComprador(QStringLiteral("CLIENTE"));
    EXPECT_THROW(buyer->Set_RazonSocialComprador(withChar(0x02)), XmlDocumentError);
    EXPECT_EQ(buyer->Get_RazonSocialComprador(), QStringLiteral("CLIENTE"));
}

// ---- Appending list items ---------------------------------------------------------

double medianMsToAppend(int items)
{
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        auto list = NewECF31()->Get_DetallesItems();
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < items; ++i)
            list->Add();
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

TEST(Append, TakesTimeInProportionToTheItems)
{
    // Eight times the items: about eight times the time when each append takes
    // constant time, sixty-four times when each one walks the items before it. The
    // bound leaves room for a loaded machine, and a burst of load on the machine gets
    // two more tries: a list that walks its items is slow every time.
    double small = 0;
    double large = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        small = std::max(medianMsToAppend(2000), 0.05);
        large = medianMsToAppend(16000);
        if (large / small < 24.0)
            break;
    }
    EXPECT_LT(large / small, 24.0) << "2000 items: " << small << " ms, 16000 items: " << large << " ms";
}

TEST(Append, AfterAnInsertStillAddsAtTheEnd)
{
    auto list = NewECF31()->Get_DetallesItems();
    list->Add()->Set_NombreItem(QStringLiteral("B"));
    list->Insert(0)->Set_NombreItem(QStringLiteral("A"));
    list->Add()->Set_NombreItem(QStringLiteral("C"));
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(list->Get_Item(0)->Get_NombreItem() + list->Get_Item(1)->Get_NombreItem()
                  + list->Get_Item(2)->Get_NombreItem(),
              QStringLiteral("ABC"));
}

// ---- The reason of a failed save --------------------------------------------------

struct ReasonCase {
    const char* name;
    QFileDevice::FileError error;
    int systemError;
    const char* errorString;
    const char* reason;
};
void PrintTo(const ReasonCase& c, std::ostream* os) { *os << c.name; }

class SaveFailureReason : public testing::TestWithParam<ReasonCase> {};

TEST_P(SaveFailureReason, NamesTheCause)
{
    EXPECT_EQ(FileWriteFailureReason(GetParam().error, GetParam().systemError,
                                     QString::fromUtf8(GetParam().errorString)),
              QString::fromUtf8(GetParam().reason));
}

INSTANTIATE_TEST_SUITE_P(
    Causes, SaveFailureReason,
    testing::Values(
        // A write that stopped short: Qt has no error and no text of its own.
        ReasonCase{"ShortWriteOnAFullDisk", QFileDevice::NoError, ENOSPC, "Unknown error",
                   "No hay espacio suficiente en el disco."},
        ReasonCase{"FlushOnAFullDisk", QFileDevice::WriteError, ENOSPC, "No space left on device",
                   "No hay espacio suficiente en el disco."},
        ReasonCase{"QuotaExceeded", QFileDevice::WriteError, EDQUOT, "Disk quota exceeded",
                   "No hay espacio suficiente en el disco."},
        ReasonCase{"QtTextKept", QFileDevice::OpenError, EACCES, "Permission denied", "Permission denied"},
        ReasonCase{"SystemTextWhereQtHasNone", QFileDevice::NoError, EIO, "Unknown error", "Input/output error"},
        ReasonCase{"NothingKnown", QFileDevice::NoError, 0, "Unknown error", "Unknown error"}),
    [](const auto& info) { return std::string(info.param.name); });

// A small file system that fills up, where the process may mount one (as root on a
// machine that allows it); the test is skipped elsewhere.
class FullDisk : public testing::Test {
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "mounting a small file system needs root";
        ASSERT_TRUE(m_folder.isValid());
        m_mount = m_folder.filePath(QStringLiteral("small"));
        QDir().mkpath(m_mount);
        if (mount("tmpfs", m_mount.toLocal8Bit().constData(), "tmpfs", 0, "size=64k") != 0)
            GTEST_SKIP() << "a small file system cannot be mounted here";
        m_mounted = true;
    }
    void TearDown() override
    {
        if (m_mounted)
            umount2(m_mount.toLocal8Bit().constData(), MNT_DETACH);
    }
    void fill(qint64 leave)
    {
        QFile filler(QDir(m_mount).filePath(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        filler.write(QByteArray(64 * 1024 - leave, '0'));
    }

    QTemporaryDir m_folder;
    QString m_mount;
    bool m_mounted = false;
};

TEST_F(FullDisk, SaveSaysSoAndKeepsTheOldFile)
{
    const QString path = QDir(m_mount).filePath(QStringLiteral("doc.xml"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    fill(0);
    for (const int items : {2, 2000}) {  // stopped by the final flush, and by a write that stops short
        SCOPED_TRACE(items);
        auto root = NewECF31();
        for (int i = 0; i < items; ++i)
            root->Get_DetallesItems()->Add()->Set_NombreItem(QStringLiteral("ARTICULO"));
        EXPECT_EQ(errorText([&] { root->OwnerDocument()->SaveToFile(path); }),
                  QStringLiteral("Cannot create file \"%1\". No hay espacio suficiente en el disco.")
                      .arg(QDir::toNativeSeparators(path)));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("old"));
        EXPECT_EQ(QDir(m_mount).entryList(QDir::Files).size(), 2) << "no temporary file is left";
    }
}

}  // namespace
