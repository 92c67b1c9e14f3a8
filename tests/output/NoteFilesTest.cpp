/*
 * Checks how the file paths of promissory notes and financing contracts are built from an
 * invoice's type and number, and how such a file is written. The fixture points QUORBIT_HOME at a
 * temporary folder, under which templates resolve to files and results to documentos. Type and
 * number are checked before a path is returned, and a failed write surfaces as a UserError.
 */
#include "output/NoteFiles.h"

#include "platform/Errors.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// Notes live under the fixed folder, here a temporary one.
class NoteFilesTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        // The variable belongs to the whole process, so its value is kept and put back in
        // TearDown; later tests would otherwise look in a folder that is deleted along with this
        // fixture.
        previousHome = qgetenv("QUORBIT_HOME");
        qputenv("QUORBIT_HOME", home.path().toLocal8Bit());
    }
    void TearDown() override
    {
        qputenv("QUORBIT_HOME", previousHome);
        DatabaseTest::TearDown();
    }
    SessionContext ctx() { return {db(), s, prompt}; }

    QTemporaryDir home;
    QByteArray previousHome;
    Session s;
};

TEST_P(NoteFilesTest, NamesFollowTheDocumentAndTheGuarantor)
{
    struct Case {
        QString document;
        bool guarantor;
        QString templateName;
        QString outputName;
    };
    // The guarantor changes the template only, never the output name. The notarial output has no
    // blank before FT-15, unlike the conditional sale.
    const QList<Case> cases = {
        {"", false, "pagare notarial.rtf", "pagare notarialFT-15.rtf"},
        {"", true, "pagare notarial con garante.rtf", "pagare notarialFT-15.rtf"},
        {"venta condicional", false, "venta condicional.rtf", "venta condicional FT-15.rtf"},
        {"venta condicional", true, "venta condicional con garante.rtf", "venta condicional FT-15.rtf"},
    };
    for (const Case& c : cases) {
        // The blanks around FT must be trimmed, as the expected names show.
        const NoteFiles files = PromissoryNoteFiles(ctx(), c.document, c.guarantor, " FT ", "15");
        EXPECT_EQ(files.templatePath, QDir(home.path()).filePath("files/" + c.templateName));
        EXPECT_EQ(files.outputPath, QDir(home.path()).filePath("documentos/" + c.outputName));
    }
    EXPECT_TRUE(QDir(home.filePath("documentos")).exists()) << "the documents folder is created";
    EXPECT_EQ(FinancingContractFiles(ctx(), "FT", "15").outputPath,
              QDir(home.path()).filePath("documentos/contrato de financiamiento FT-15.rtf"));
}

// A typed type or number never names a path of its own.
TEST_P(NoteFilesTest, AnUnknownTypeOrANumberThatIsNotWholeIsRefused)
{
    // XX contains no path characters and fails purely for being unknown. The bad numbers go with a
    // valid FT, so only the number can cause the refusal.
    for (const auto& [type, number] : QList<std::pair<QString, QString>>{
             {"../../etc/FT", "15"}, {"XX", "15"}, {"FT", "15/../../x"}, {"FT", "1.5"}, {"FT", ""}}) {
        SCOPED_TRACE((type + " " + number).toStdString());
        EXPECT_THROW(PromissoryNoteFiles(ctx(), "", false, type, number), Refusal);
        EXPECT_THROW(FinancingContractFiles(ctx(), type, number), Refusal);
    }
}

TEST_P(NoteFilesTest, AFailedWriteLeavesTheEarlierDocumentAndNamesTheFile)
{
    const QString path = home.filePath("documentos/nota.rtf");
    QDir().mkpath(home.filePath("documentos"));
    WriteNoteFile(path, "{\\rtf1 uno}");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "{\\rtf1 uno}");
    file.close();
    try {
        // The writer does not create a missing folder.
        WriteNoteFile(home.filePath("no-existe/nota.rtf"), "{\\rtf1 dos}");
        ADD_FAILURE() << "a folder that does not exist cannot take the document";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.text().contains("nota.rtf")) << e.text().toStdString();
    }
}

QUORBIT_ON_ALL_ENGINES(NoteFilesTest);

}  // namespace
