#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// The project's copy of the tax authority's schemas is the published set with the two
// edits its README names: eleven files as published, e-CF 31 and RFCE 32 edited. A
// file changed on the way (line endings, an editor, a partial copy) shows here.
struct SchemaFile {
    const char* name;
    const char* sha256;
};

const SchemaFile kShipped[] = {
    {"e-CF 31 v.1.0.xsd", "b1c5ae272b26aef8653e5570e8aaa2a1fa3783a0492ff8833c1023687244d797"},  // edited
    {"e-CF 32 v.1.0.xsd", "ab66dff0b08d743e2f188242025a0dcef45203ad05687280860d3b07a475991b"},
    {"e-CF 33 v.1.0.xsd", "253225ec947a3aaf86f69b086638334d6c848c0917a49c78fdd69e3fba7c8fe1"},
    {"e-CF 34 v.1.0.xsd", "8c1d66122df7e69a1ad29be832e06d6c904d88f7315b1d50e54efd45343cfd17"},
    {"e-CF 41 v.1.0.xsd", "d36d96ea07025ec9b4b361cca9170d4db6e7405f443a6551d17fa9e635539a73"},
    {"e-CF 43 v.1.0.xsd", "3e95bd01d9a1bc4def4d89bc8f83669ea30f94ed2de2fc0eb39ab45b8cf82237"},
    {"e-CF 44 v.1.0.xsd", "5b9af26d7c232c5d695ea05b40706b3c6595357c9f8500e9556d32550932cbbc"},
    {"e-CF 45 v.1.0.xsd", "b462dbbef7fc1eb30aeccc87638db9fb9400f5257a0ae21e6a72024be43b5951"},
    {"e-CF 46 v.1.0.xsd", "caba94726458ff53ccbd2d6f82c92d5bae5484432cbac25981e3a5e1b8223889"},
    {"e-CF 47 v.1.0.xsd", "80948b4783ff428613d713f477a29979c10d52eb4638eb1363399b04430df17f"},
    {"RFCE 32 v.1.0.xsd", "0e60050d0352d52a31373b6e9ed3643d57dae479475827e1e90c09a0f1ccdadf"},  // edited
    {"Semilla v.1.0.xsd", "6c78a06a460f5204209d91d4f5eba5c731593bafaf3e3935a30c0bdf254df397"},
    {"ARECF v1.0.xsd", "c50b5c7f019d0b64cbcc0a0bdeeeed9aea4963e073b48c20f75d9ca744aebe50"},
};

TEST(SchemaCopy, EveryFileIsThePublishedOneWithTheTwoEdits)
{
    const QDir folder(QStringLiteral(QUORBIT_DGII_XSD_DIR));
    QStringList expected;
    for (const SchemaFile& file : kShipped) {
        expected << QString::fromUtf8(file.name);
        QFile in(folder.filePath(QString::fromUtf8(file.name)));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << file.name;
        const QByteArray text = in.readAll();
        EXPECT_EQ(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex().toStdString(), file.sha256)
            << file.name;
        // What the edits removed, and libxml2 cannot read, is in none of them.
        EXPECT_FALSE(text.contains("(?:")) << file.name;
        EXPECT_FALSE(text.contains("name=\" ")) << file.name;
    }
    QStringList present = folder.entryList({QStringLiteral("*.xsd")}, QDir::Files);
    present.sort();
    expected.sort();
    EXPECT_EQ(present, expected);
}

}  // namespace
