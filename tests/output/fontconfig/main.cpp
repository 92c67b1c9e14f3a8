#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

// The machine's font matching, plus rules of the kind another font package brings
// (URW's, for one, makes "Arial" and "Helvetica" its Nimbus Sans): each common
// family resolves to an installed font of other metrics. Set before Qt starts, as
// fontconfig reads its configuration once.
static const char kForeignRules[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <match target="pattern">
    <test name="family"><string>Arial</string></test>
    <edit name="family" mode="assign" binding="strong"><string>DejaVu Serif</string></edit>
  </match>
  <match target="pattern">
    <test name="family"><string>Helvetica</string></test>
    <edit name="family" mode="assign" binding="strong"><string>DejaVu Serif</string></edit>
  </match>
  <match target="pattern">
    <test name="family"><string>Courier</string></test>
    <edit name="family" mode="assign" binding="strong"><string>DejaVu Serif</string></edit>
  </match>
  <match target="pattern">
    <test name="family"><string>Times New Roman</string></test>
    <edit name="family" mode="assign" binding="strong"><string>DejaVu Sans Mono</string></edit>
  </match>
</fontconfig>
)";

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    QFile rules(dir.filePath("fonts.conf"));
    if (!dir.isValid() || !rules.open(QIODevice::WriteOnly) || rules.write(kForeignRules) < 0) {
        std::fprintf(stderr, "cannot write the font rules\n");
        return 1;
    }
    rules.close();
    qputenv("FONTCONFIG_FILE", rules.fileName().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
