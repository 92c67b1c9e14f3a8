#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quorbit;

namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A new file and an existing one get the bytes whole; nothing else stays in the folder.
TEST(WriteFileAtomically, WritesOrReplacesTheWholeFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("plantilla.rtf"));
    for (const QByteArray& bytes : {QByteArray("primera versión, más larga"), QByteArray("segunda"), QByteArray()}) {
        SCOPED_TRACE(bytes.toStdString());
        EXPECT_EQ(WriteFileAtomically(path, bytes), std::nullopt);
        EXPECT_EQ(contentOf(path), bytes);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("plantilla.rtf")});
    }
}

// A file that cannot be written reports why and leaves the old one, or none, behind.
TEST(WriteFileAtomically, AFailureSaysWhyAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("no-existe/archivo.txt"));
    const std::optional<QString> failure = WriteFileAtomically(missing, "datos");
    ASSERT_TRUE(failure.has_value());
    EXPECT_FALSE(failure->isEmpty());
    EXPECT_FALSE(QFile::exists(missing));

    // A folder in the file's place: the write fails and the folder stays as it was.
    const QString folder = dir.filePath(QStringLiteral("carpeta"));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(WriteFileAtomically(folder, "datos").has_value());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

}  // namespace
