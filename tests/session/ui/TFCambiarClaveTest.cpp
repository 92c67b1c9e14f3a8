/*
 * Drives the password window through its widgets and checks what it leaves in the database: the
 * password, as CheckCredentials judges it, and the signature picture, as SaveUserSignatureImage
 * reads it back. The fixture logs ANA in and registers the windows; a test then stores a signature
 * if it needs one, calls open(), types, and clicks. The signature has to be stored before open(),
 * because the window is expected to show it from the start. Messages are collected in prompt.shown
 * instead of being answered by a person, so a test can compare the exact text.
 */
#include "platform/ui/WindowRegistry.h"
#include "session/LoginRoutines.h"
#include "session/PasswordChange.h"
#include "session/ui/ChildWindows.h"
#include "session/ui/LoginFixture.h"
#include "session/ui/TFCambiarClave.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTest>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// A small picture, as the bytes of an image file.
QByteArray pictureBytes(QColor colour)
{
    // A plain fill is enough: blue and red give different bytes, so a test can tell the stored
    // picture from the chosen one.
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    // The buffer writes straight into bytes, which is why bytes is declared first and outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// ANA (password CLAVE) is logged in; the window is opened as the main menu opens it.
class PasswordWindow : public LoginFixture {
protected:
    void SetUp() override
    {
        LoginFixture::SetUp();
        s.CurrentCompany = "01";
        s.CurrentUser = "ANA";
        // The name differs from the code, so the label check can tell which of the two the window
        // shows.
        db().execute("UPDATE usuarios SET usr_nombre = ? WHERE usr_codigo = ?", {"ANA PEREZ", "ANA"});
        main.setCentralWidget(area);
        main.show();
        // Has to run before open(), which asks the registry for the window by its class name.
        RegisterSessionWindows(registry, dm);
    }

    // The cast gives null if no window opens or it is of another type. ASSERT cannot be used in a
    // function that returns a value, so the failure is only recorded here and callers stop with
    // their own ASSERT_NE.
    TFCambiarClave* open()
    {
        auto* w = qobject_cast<TFCambiarClave*>(ShowChildForm(dm, registry, area, "TFCambiarClave"));
        EXPECT_NE(w, nullptr);
        return w;
    }

    void storeSignature(const QByteArray& bytes)
    {
        db().execute("INSERT INTO usuario_firma_digital (usr_codigo, firma_digital) VALUES (?, ?)", {"ANA", bytes});
    }

    // The file is closed, and so flushed, when the QFile goes out of scope; the window can read it
    // as soon as the path is returned.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Types the passwords the way a person does, in lower case.
    static void typePasswords(TFCambiarClave* w, const QString& current, const QString& fresh,
                              const QString& confirmation)
    {
        // Key clicks pass through the edit as real typing does; setText would skip textEdited and
        // could not show how the field treats lower case.
        QTest::keyClicks(child<QLineEdit>(w, "edtClaveActual"), current);
        QTest::keyClicks(child<QLineEdit>(w, "edtClaveNueva"), fresh);
        QTest::keyClicks(child<QLineEdit>(w, "edtConfirmarClave"), confirmation);
    }

    // Declared before main and so destroyed after it: windows still open in the area go while the
    // registry exists.
    WindowRegistry registry;
    QMainWindow main;
    // Owned by main once setCentralWidget has taken it, hence never deleted here.
    QMdiArea* area = new QMdiArea;
    QTemporaryDir dir;
};

// With the signature field left alone, saving must not touch the stored picture, byte for byte.
TEST_P(PasswordWindow, ChangingThePasswordKeepsTheStoredSignature)
{
    const QByteArray signature = pictureBytes(Qt::blue);
    storeSignature(signature);
    TFCambiarClave* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(child<QLabel>(w, "lblUsuario")->text(), "ANA PEREZ");
    EXPECT_TRUE(w->showsSignature());
    EXPECT_EQ(child<QLineEdit>(w, "edtClaveActual")->echoMode(), QLineEdit::Password);

    // Typed in lower case, compared in upper case.
    typePasswords(w, "clave", "nueva", "nueva");
    // The field itself holds the upper-case text, so "clave" matches the stored CLAVE.
    EXPECT_EQ(child<QLineEdit>(w, "edtClaveActual")->text(), "CLAVE");
    child<QPushButton>(w, "btnAceptar")->click();

    EXPECT_EQ(prompt.shown, QStringList{"Contraseña cambiada correctamente."});
    // Disabled after a success; after a refusal it stays enabled for another try.
    EXPECT_FALSE(child<QPushButton>(w, "btnAceptar")->isEnabled());
    EXPECT_EQ(CheckCredentials(dm, "ANA", "NUEVA"), CredentialCheck::Accepted);
    EXPECT_EQ(SaveUserSignatureImage(db(), "ANA"), signature);
    EXPECT_TRUE(w->showsSignature());
}

TEST_P(PasswordWindow, AChosenPictureKeepsItsPathAndIsStored)
{
    storeSignature(pictureBytes(Qt::blue));
    const QByteArray chosen = pictureBytes(Qt::red);
    // The name says .jpg but the bytes are PNG, so the choice is accepted by content and not by
    // extension. The blanks in the name must survive too.
    const QString path = writeFile("Firma de Ana.jpg", chosen);
    TFCambiarClave* w = open();
    ASSERT_NE(w, nullptr);
    // Stands in for the file dialog, and has to be set before the click that asks for a file.
    w->chooseSignatureFile = [path] { return path; };
    child<QPushButton>(w, "btnFirma")->click();
    EXPECT_EQ(child<QLineEdit>(w, "edtFirma")->text(), path);
    EXPECT_TRUE(w->signatureChanged());

    typePasswords(w, "clave", "nueva", "nueva");
    child<QPushButton>(w, "btnAceptar")->click();
    EXPECT_EQ(prompt.shown, QStringList{"Contraseña cambiada correctamente."});
    EXPECT_EQ(SaveUserSignatureImage(db(), "ANA"), chosen);
}

TEST_P(PasswordWindow, ACancelledOrUnreadableChoiceLeavesTheFieldAsItWas)
{
    const QByteArray signature = pictureBytes(Qt::blue);
    storeSignature(signature);
    const QString notAPicture = writeFile("firma.jpg", "esto no es una imagen");
    TFCambiarClave* w = open();
    ASSERT_NE(w, nullptr);

    // An empty path is how a cancelled dialog looks; it must pass without any message.
    w->chooseSignatureFile = [] { return QString(); };
    child<QPushButton>(w, "btnFirma")->click();
    EXPECT_TRUE(prompt.shown.isEmpty());

    w->chooseSignatureFile = [notAPicture] { return notAPicture; };
    child<QPushButton>(w, "btnFirma")->click();
    // Stops here if nothing was shown, since first() needs a non-empty list.
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_TRUE(prompt.shown.first().contains("no es una imagen")) << prompt.shown.first().toStdString();
    EXPECT_EQ(child<QLineEdit>(w, "edtFirma")->text(), "");
    // The refused file does not count as a change, which is why the save below keeps the blue
    // picture.
    EXPECT_FALSE(w->signatureChanged());
    EXPECT_TRUE(w->showsSignature());

    prompt.clear();
    typePasswords(w, "clave", "nueva", "nueva");
    child<QPushButton>(w, "btnAceptar")->click();
    EXPECT_EQ(SaveUserSignatureImage(db(), "ANA"), signature);
}

TEST_P(PasswordWindow, AClearedFieldRemovesTheSignature)
{
    storeSignature(pictureBytes(Qt::blue));
    const QString path = writeFile("firma.png", pictureBytes(Qt::red));
    TFCambiarClave* w = open();
    ASSERT_NE(w, nullptr);
    w->chooseSignatureFile = [path] { return path; };
    child<QPushButton>(w, "btnFirma")->click();
    auto* field = child<QLineEdit>(w, "edtFirma");
    field->selectAll();
    // Delete on an already empty field would change no text, so a file is chosen first. An
    // untouched empty field keeps the signature; one emptied by editing removes it.
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_FALSE(w->showsSignature());

    typePasswords(w, "clave", "nueva", "nueva");
    child<QPushButton>(w, "btnAceptar")->click();
    EXPECT_EQ(prompt.shown, QStringList{"Contraseña cambiada correctamente."});
    EXPECT_TRUE(SaveUserSignatureImage(db(), "ANA").isEmpty());
    // The row itself is gone, not just its picture.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM usuario_firma_digital").toInt(), 0);
}

TEST_P(PasswordWindow, ATypedPathThatIsNoPictureIsRefusedBeforeSaving)
{
    const QString notAPicture = writeFile("firma.jpg", "texto");
    TFCambiarClave* w = open();
    ASSERT_NE(w, nullptr);
    // Typing the path goes round the chooser and its check, so the file is first refused on
    // btnAceptar.
    QTest::keyClicks(child<QLineEdit>(w, "edtFirma"), notAPicture);
    typePasswords(w, "clave", "nueva", "nueva");
    child<QPushButton>(w, "btnAceptar")->click();
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_TRUE(prompt.shown.first().contains("no es una imagen"));
    EXPECT_TRUE(child<QPushButton>(w, "btnAceptar")->isEnabled());
    // The old password still works: the picture is checked before the new password is written, so
    // a refusal leaves nothing half saved.
    EXPECT_EQ(CheckCredentials(dm, "ANA", "CLAVE"), CredentialCheck::Accepted);
}

TEST_P(PasswordWindow, ARefusalShowsItsTextAndCancelarEmptiesThePasswords)
{
    TFCambiarClave* w = open();
    ASSERT_NE(w, nullptr);
    typePasswords(w, "otra", "nueva", "nueva");
    child<QPushButton>(w, "btnAceptar")->click();
    EXPECT_EQ(prompt.shown, QStringList{"La contraseña actual no es válida."});
    EXPECT_TRUE(child<QPushButton>(w, "btnAceptar")->isEnabled());

    child<QPushButton>(w, "btnCancelar")->click();
    for (const char* name : {"edtClaveActual", "edtClaveNueva", "edtConfirmarClave"})
        EXPECT_EQ(child<QLineEdit>(w, name)->text(), "") << name;
    EXPECT_EQ(CheckCredentials(dm, "ANA", "CLAVE"), CredentialCheck::Accepted);
}

// TEST_P bodies run only when their suite is instantiated, which this line does.
QUORBIT_ON_ALL_ENGINES(PasswordWindow);

}  // namespace
