#include "platform/ui/Translations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

using namespace quorbit;

namespace {

// The translator for the scope of a test, taken out again afterwards.
class Installed {
public:
    explicit Installed(const QString& folder = QString())
        : m_translator(InstallQtSpanishTranslations(*QCoreApplication::instance(), folder)) {}
    ~Installed()
    {
        if (m_translator) {
            QCoreApplication::removeTranslator(m_translator);
            delete m_translator;
        }
    }
    QTranslator* get() const { return m_translator; }

private:
    QTranslator* m_translator;
};

TEST(QtSpanishTranslations, StandardButtonsOfMessageBoxesSpeakSpanish)
{
    Installed installed;
    ASSERT_NE(installed.get(), nullptr) << "qtbase_es.qm is not installed (Debian package qt6-translations-l10n)";

    // Qt 6 names the standard buttons in the context of the platform theme.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK"), "Aceptar");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Sí");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&No"), "&No");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancelar");

    // What a user sees: the buttons of a message box built after the installation.
    QMessageBox box(QMessageBox::Question, "Confirmación", "¿Continuar?",
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), "&Sí");
    EXPECT_EQ(box.button(QMessageBox::No)->text(), "&No");
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), "Aceptar");
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), "Cancelar");
}

TEST(QtSpanishTranslations, MissingFileLeavesQtsOwnTexts)
{
    QTemporaryDir empty;
    Installed installed(empty.path());
    EXPECT_EQ(installed.get(), nullptr);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK"), "OK");
}

}  // namespace
