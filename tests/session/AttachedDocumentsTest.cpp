/*
 * Checks attached documents from storage in the database to the files written out for viewing. The
 * database tests attach small generated files to an invoice key, list them to learn their ids, and
 * use those ids to read or replace the contents. They also cover refused uploads and a table that
 * lacks the id key. The remaining tests need no database: they cover the cleaning of stored names,
 * the choice of what opens without a question, and the temporary folder that holds written copies.
 */
#include "session/AttachedDocuments.h"

#include "platform/Errors.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// An empty database standing for the companion documents database.
class AttachedDocuments : public DatabaseTest {
protected:
    // The base schema is left out, so the table under test comes from EnsureAttachedDocumentTable
    // in SetUp.
    Contents contents() const override { return Contents::Empty; }

    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no test
        // runs without a folder for its files.
        ASSERT_TRUE(files.isValid());
        EnsureAttachedDocumentTable(db());
    }

    // A file to attach, in a folder of its own so that two may share a name.
    QString file(const QString& name, const QByteArray& content)
    {
        // The counter gives folders 1, 2, 3 and so on, so a second cedula.jpg does not overwrite
        // the first.
        const QString folder = files.filePath(QString::number(++fileCount));
        QDir().mkpath(folder);
        QFile f(folder + '/' + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        // The file object closes as it goes out of scope, which flushes the bytes to disk before
        // the caller hands the path on.
        return f.fileName();
    }

    QTemporaryDir files;
    int fileCount = 0;
    // Company, location, document type and number, the same four values the hand-written row of
    // the older table carries, so that row is listed under this key too.
    const AttachedDocumentKey invoice{"01", "01", "FT", 15};
};

TEST_P(AttachedDocuments, AFileIsAttachedListedAndReadBack)
{
    AttachDocument(db(), invoice, file("Contrato.PDF", "%PDF-1.4 contrato"), "firmado", "ADMIN");
    // Differs from the invoice only in its number, so the single row listed below shows that the
    // whole key filters.
    AttachDocument(db(), {"01", "01", "FT", 16}, file("otro.pdf", "%PDF otro"), "", "ADMIN");

    const QList<AttachedDocument> list = ListAttachedDocuments(db(), invoice);
    // Fatal on purpose: the checks below index the first element, which must exist.
    ASSERT_EQ(list.size(), 1);
    EXPECT_GT(list[0].id, 0);
    EXPECT_EQ(list[0].nombre_archivo, "Contrato.PDF");
    EXPECT_EQ(list[0].extension, ".PDF") << "stored as chosen";
    EXPECT_EQ(list[0].comentario, "firmado");
    EXPECT_EQ(list[0].usr_codigo, "ADMIN");
    EXPECT_EQ(list[0].fecha, db().serverDate());
    EXPECT_EQ(AttachmentContent(db(), list[0].id), QByteArray("%PDF-1.4 contrato"));
    // The upload must close whatever transaction it opened, or later work on this connection would
    // join it.
    EXPECT_FALSE(db().inTransaction());
}

TEST_P(AttachedDocuments, TwoFilesOfTheSameNameKeepTheirOwnContents)
{
    // Both uploads share key and file name, so only the id can tell their contents apart.
    AttachDocument(db(), invoice, file("cedula.jpg", "front"), "frente", "");
    AttachDocument(db(), invoice, file("cedula.jpg", "back"), "dorso", "");

    const QList<AttachedDocument> list = ListAttachedDocuments(db(), invoice);
    ASSERT_EQ(list.size(), 2);
    EXPECT_NE(list[0].id, list[1].id);
    EXPECT_EQ(AttachmentContent(db(), list[0].id), QByteArray("front"));
    EXPECT_EQ(AttachmentContent(db(), list[1].id), QByteArray("back"));

    // Changing one leaves the other as it was.
    UpdateAttachment(db(), list[1].id, file("cedula.jpg", "back, again"), "dorso nuevo");
    EXPECT_EQ(AttachmentContent(db(), list[0].id), QByteArray("front"));
    EXPECT_EQ(AttachmentContent(db(), list[1].id), QByteArray("back, again"));
    EXPECT_EQ(ListAttachedDocuments(db(), invoice)[1].comentario, "dorso nuevo");
}

TEST_P(AttachedDocuments, AFailedUploadWritesNothingAndLeavesNoTransactionOpen)
{
    AttachDocument(db(), invoice, file("a.pdf", "a"), "", "");
    // The id is read back from the list because the attach call's result is not used here.
    const qint64 id = ListAttachedDocuments(db(), invoice)[0].id;

    // No file, or one that cannot be read: refused before anything is written.
    EXPECT_THROW(AttachDocument(db(), invoice, QString(), "", ""), UserError);
    // This path lies in a valid folder but was never created, so opening it fails, unlike the
    // empty path above.
    EXPECT_THROW(AttachDocument(db(), invoice, files.filePath("missing.pdf"), "", ""), UserError);
    EXPECT_THROW(UpdateAttachment(db(), id, files.filePath("missing.pdf"), "x"), UserError);
    // A failure inside the transaction (the row is gone) rolls it back.
    EXPECT_THROW(UpdateAttachment(db(), id + 100, file("b.pdf", "b"), "x"), UserError);
    // A transaction left open by the failed update would show here.
    EXPECT_FALSE(db().inTransaction());

    // One row with its first comment and content shows that neither the refused uploads nor the
    // update carrying "x" left a trace.
    const QList<AttachedDocument> list = ListAttachedDocuments(db(), invoice);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].comentario, "");
    EXPECT_EQ(AttachmentContent(db(), id), QByteArray("a"));
    EXPECT_THROW(AttachmentContent(db(), id + 100), UserError);
}

TEST_P(AttachedDocuments, AnOlderTableGetsItsKeyOnTheServerEngines)
{
    // Replaces the table made in SetUp with one that has no id column, which is what the upgrade
    // must cope with.
    db().execute("DROP TABLE documento_adjunto");
    // The binary column's type name differs between engines, so the dialect supplies it.
    db().execute("CREATE TABLE documento_adjunto (cia_codigo VARCHAR(20), loc_codigo VARCHAR(20), "
                 "tdo_codigo VARCHAR(20), trs_numero INTEGER, nombre_archivo VARCHAR(100), extension VARCHAR(20), "
                 "archivo " + db().dialect().typeName(ColumnType::Blob, 0, 0) +
                 ", comentario VARCHAR(200), fecha DATE, usr_codigo VARCHAR(20))");
    // The date is left out and stays null, which sets this row apart from the dated one in the
    // ordering check below.
    db().execute("INSERT INTO documento_adjunto (cia_codigo, loc_codigo, tdo_codigo, trs_numero, nombre_archivo) "
                 "VALUES (?, ?, ?, ?, ?)",
                 {"01", "01", "FT", 15, "viejo.pdf"});
    if (db().engine() == Engine::SQLite) {
        // The program makes that database itself, always with the key.
        EXPECT_THROW(EnsureAttachedDocumentTable(db()), DatabaseError);
        return;
    }
    EnsureAttachedDocumentTable(db());
    // The second call finds the key already there and must leave the table usable, since the
    // routine may run again on an upgraded database.
    EnsureAttachedDocumentTable(db());
    AttachDocument(db(), invoice, file("nuevo.pdf", "n"), "", "");
    const QList<AttachedDocument> list = ListAttachedDocuments(db(), invoice);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].nombre_archivo, "nuevo.pdf") << "the dated row first";
    EXPECT_EQ(list[1].nombre_archivo, "viejo.pdf");
    EXPECT_NE(list[0].id, list[1].id);
    // The row that existed before the upgrade also received a usable id, so its content can be
    // addressed like any other.
    EXPECT_GT(list[1].id, 0);
}

QUORBIT_ON_ALL_ENGINES(AttachedDocuments);

TEST(AttachedDocumentFiles, OnlyTheBaseNameIsWritten)
{
    // Both slash and backslash count as separators, whatever the platform. The part after the last
    // one is kept, characters such as a colon or question mark become underscores, and when
    // nothing usable remains, as with ".." or "dir/", the name is "documento".
    const struct {
        const char* stored;
        const char* written;
    } cases[] = {
        {"contrato.pdf", "contrato.pdf"},
        {"../../.bashrc", ".bashrc"},
        {"../../../tmp/evil.sh", "evil.sh"},
        {"..\\..\\Windows\\evil.bat", "evil.bat"},
        {"C:\\quorbit\\documentos\\foto.jpg", "foto.jpg"},
        {"a:b?.pdf", "a_b_.pdf"},
        {"..", "documento"},
        {"dir/", "documento"},
        {"", "documento"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SafeAttachmentFileName(c.stored), c.written) << c.stored;
}

TEST(AttachedDocumentFiles, DocumentsAndPicturesOpenWithoutAQuestion)
{
    // The last extension decides, ignoring case: x.pdf.exe counts as exe and is asked about. A
    // name that is only ".pdf" has no base name and is asked about too.
    const struct {
        const char* name;
        bool withoutAsking;
    } cases[] = {
        {"contrato.pdf", true},  {"CONTRATO.PDF", true}, {"foto.JPEG", true},  {"carta.docx", true},
        {"cuadre.xlsx", true},   {"nota.txt", true},     {"scan.tiff", true},  {"../../x.pdf", true},
        {"programa.exe", false}, {"script.sh", false},   {"x.pdf.exe", false}, {"acceso.desktop", false},
        {"macro.vbs", false},    {"pagina.html", false}, {"sinextension", false}, {".pdf", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpensWithoutAsking(c.name), c.withoutAsking) << c.name;
}

TEST(AttachedDocumentFiles, PicturesPreviewedByTheirLowerCasedExtension)
{
    // The extension is passed with its dot, as it is stored, and an empty one is no picture.
    const struct {
        const char* extension;
        bool picture;
    } cases[] = {{".jpg", true}, {".JPG", true}, {".jpeg", true}, {".png", true}, {".Bmp", true},
                 {".gif", false}, {".pdf", false}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsPreviewPicture(c.extension), c.picture) << c.extension;
}

TEST(AttachedDocumentFiles, WrittenInAPrivateFolderEachUnderItsKey)
{
    AttachmentFolder folder;
    // Taken literally from subfolder 7, this name would land one level above the private folder,
    // the place checked below.
    const QString first = folder.write(7, "../../escape.pdf", "one");
    const QString second = folder.write(8, "escape.pdf", "two");
    const QDir root(folder.path());
    // An empty path would make the QDir above mean the current directory, and the comparisons
    // would prove nothing.
    ASSERT_FALSE(folder.path().isEmpty());
    EXPECT_EQ(QFileInfo(first).absoluteFilePath(), root.absoluteFilePath("7/escape.pdf"));
    EXPECT_EQ(QFileInfo(second).absoluteFilePath(), root.absoluteFilePath("8/escape.pdf"));
    EXPECT_FALSE(QFileInfo::exists(root.absoluteFilePath("../escape.pdf")));
    QFile a(first), b(second);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), QByteArray("one"));
    EXPECT_EQ(b.readAll(), QByteArray("two"));

    // The mask holds the group and other bits only, so the owner's own permissions are left out of
    // the check.
    constexpr auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFile::permissions(folder.path()) & others, 0);
    EXPECT_EQ(QFile::permissions(first) & others, 0);

    // Held by pointer so the test can choose the moment of destruction.
    auto gone = std::make_unique<AttachmentFolder>();
    gone->write(1, "x.pdf", "x");
    // The path is copied first because the object cannot be asked once it is destroyed.
    const QString goneFolder = gone->path();
    EXPECT_TRUE(QFileInfo::exists(goneFolder));
    gone.reset();
    EXPECT_FALSE(QFileInfo::exists(goneFolder)) << "removed with the object";
}

}  // namespace
