/*
 * Builds the password form and carries its entries into one PasswordChange, which is checked first
 * and saved afterwards. The signature travels beside the passwords: m_signatureChanged records
 * that the user touched it, and decides both whether an activation reloads the stored picture and
 * whether a save touches the signature at all. Picture bytes are not kept between choosing and
 * saving; only the path in edtFirma is, and the file is read again on "Aceptar". The button
 * handlers run through RunAction with the data module's prompt.
 */
#include "session/ui/TFCambiarClave.h"

#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ActionHandler.h"
#include "platform/ui/UpperCaseEdit.h"
#include "platform/ui/WindowActivation.h"
#include "schema/BaseSchema.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"
#include "session/PasswordChange.h"

#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorbit {

namespace {

QLineEdit* passwordEdit(const char* name)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    edit->setEchoMode(QLineEdit::Password);
    // The entry limit follows the usr_password column, so the three password fields accept the
    // same length.
    edit->setMaxLength(ColumnWidth(QStringLiteral("usuarios"), QStringLiteral("usr_password")));
    MakeUpperCase(edit);
    return edit;
}

}  // namespace

TFCambiarClave::TFCambiarClave(Tfdatamodulo& dm, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , lblUsuario(new QLabel)
    , edtClaveActual(passwordEdit("edtClaveActual"))
    , edtClaveNueva(passwordEdit("edtClaveNueva"))
    , edtConfirmarClave(passwordEdit("edtConfirmarClave"))
    , edtFirma(new QLineEdit)
    , btnFirma(new QPushButton(QStringLiteral("..")))
    , imgFirma(new QLabel)
    , btnAceptar(new QPushButton(QStringLiteral("Aceptar")))
    , btnCancelar(new QPushButton(QStringLiteral("Cancelar")))
{
    setObjectName(QStringLiteral("FCambiarClave"));
    setWindowTitle(QStringLiteral("Cambio de Contraseña"));
    lblUsuario->setObjectName(QStringLiteral("lblUsuario"));
    QFont bold = lblUsuario->font();
    bold.setBold(true);
    lblUsuario->setFont(bold);
    edtFirma->setObjectName(QStringLiteral("edtFirma"));
    btnFirma->setObjectName(QStringLiteral("btnFirma"));
    btnFirma->setFixedWidth(28);
    imgFirma->setObjectName(QStringLiteral("imgFirma"));
    // The picture is stretched to the fixed 300 by 110 box whatever its own proportions are.
    imgFirma->setScaledContents(true);
    imgFirma->setFrameShape(QFrame::Box);
    imgFirma->setFixedSize(300, 110);
    btnAceptar->setObjectName(QStringLiteral("btnAceptar"));
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblUsuario);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Contraseña Actual"), edtClaveActual);
    form->addRow(QStringLiteral("Nueva Contraseña"), edtClaveNueva);
    form->addRow(QStringLiteral("Confirmar Contraseña"), edtConfirmarClave);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(edtFirma, 1);
    fileRow->addWidget(btnFirma);
    form->addRow(QStringLiteral("Firma"), fileRow);
    form->addRow(QString(), imgFirma);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnAceptar);
    buttons->addWidget(btnCancelar);
    layout->addLayout(buttons);
    // Ties the window to the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    chooseSignatureFile = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Firma"), QString(),
                                            QStringLiteral("Imagen JPEG (*.jpg *.jpeg)"));
    };

    // Turns a member function into a slot that runs it inside RunAction. The returned lambda holds
    // copies of this and of the handler pointer, so it stays valid after the constructor has
    // ended.
    auto guarded = [this](void (TFCambiarClave::*handler)()) {
        return [this, handler] { RunAction(m_dm.prompt(), [this, handler] { (this->*handler)(); }); };
    };
    connect(btnFirma, &QPushButton::clicked, this, guarded(&TFCambiarClave::btnFirmaClick));
    connect(btnAceptar, &QPushButton::clicked, this, guarded(&TFCambiarClave::btnAceptarClick));
    connect(btnCancelar, &QPushButton::clicked, this, guarded(&TFCambiarClave::btnCancelarClick));
    // A path typed or erased by hand changes the signature too; an emptied field
    // removes it on "Aceptar".
    connect(edtFirma, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_signatureChanged = true;
        // Blanks count as empty here and in btnAceptarClick, so a field holding only spaces means
        // removal in both. A typed path leaves the picture in view alone, since the file is read
        // only on "Aceptar".
        if (text.trimmed().isEmpty())
            showPicture({});
    });

    RunAction(m_dm.prompt(), [this] { lblUsuario->setText(FindUser(m_dm, m_dm.session().CurrentUser).text); });
    // The stored signature is read at every activation, the first one included.
    OnWindowActivated(this, [this] { RunAction(m_dm.prompt(), [this] { FormActivate(); }); });
}

void TFCambiarClave::FormActivate()
{
    // The picture the user chose but has not saved yet stays in view.
    if (!m_signatureChanged)
        showPicture(SaveUserSignatureImage(m_dm.db(), m_dm.session().CurrentUser));
}

void TFCambiarClave::showPicture(const QByteArray& bytes)
{
    QImage image;
    if (!bytes.isEmpty())
        image.loadFromData(bytes);
    // Empty bytes and bytes that do not decode both end in a null image, which clears the label.
    // showsSignature relies on that null pixmap.
    imgFirma->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

bool TFCambiarClave::showsSignature() const
{
    return !imgFirma->pixmap().isNull();
}

bool TFCambiarClave::readPictureFile(const QString& path, QByteArray& bytes)
{
    QFile file(path);
    QImage image;
    if (file.open(QIODevice::ReadOnly)) {
        bytes = file.readAll();
        image.loadFromData(bytes);
    }
    // One test covers both failures: a file that did not open leaves the image null just as
    // undecodable content does. In the second case bytes has already been filled, so callers must
    // drop it when false is returned.
    if (image.isNull()) {
        edtFirma->setFocus();
        m_dm.prompt().warning(QStringLiteral("El archivo \"%1\" no es una imagen que se pueda leer.").arg(path));
        return false;
    }
    return true;
}

void TFCambiarClave::btnFirmaClick()
{
    const QString path = chooseSignatureFile();
    // A cancelled dialog leaves the field and the picture as they were.
    if (path.isEmpty())
        return;
    QByteArray bytes;
    if (!readPictureFile(path, bytes))
        return;
    edtFirma->setText(path);
    // setText does not emit textEdited, so the handler connected in the constructor does not run
    // and the flag has to be set here.
    m_signatureChanged = true;
    showPicture(bytes);
}

void TFCambiarClave::btnCancelarClick()
{
    // Only the passwords are cleared. A chosen signature, its path and its flag stay, and the
    // window remains open.
    edtClaveActual->clear();
    edtClaveNueva->clear();
    edtConfirmarClave->clear();
}

void TFCambiarClave::btnAceptarClick()
{
    PasswordChange change;
    change.user = m_dm.session().CurrentUser;
    change.currentPassword = edtClaveActual->text();
    change.newPassword = edtClaveNueva->text();
    change.confirmation = edtConfirmarClave->text();
    if (const auto refusal = CheckPasswordChange(m_dm, change)) {
        switch (refusal->field) {
        case PasswordChangeField::Current: edtClaveActual->setFocus(); break;
        case PasswordChangeField::New: edtClaveNueva->setFocus(); break;
        case PasswordChangeField::Confirmation: edtConfirmarClave->setFocus(); break;
        case PasswordChangeField::None: break;
        }
        // The focus is moved before the message is shown; a refusal tied to no field shows the
        // message alone.
        m_dm.prompt().info(refusal->text);
        return;
    }
    change.signatureChanged = m_signatureChanged;
    const QString path = edtFirma->text().trimmed();
    // With the flag set and an empty path, change.signature stays empty, which stands for removal.
    // With the flag clear the path is ignored, even if one is still in the field from an earlier
    // save.
    if (change.signatureChanged && !path.isEmpty() && !readPictureFile(path, change.signature))
        return;

    // The save rolls back before its failure is shown.
    try {
        SavePasswordChange(m_dm, change);
    } catch (const UserError& e) {
        // Returning here keeps the flag, the entries and the enabled button, so the user can
        // correct the cause and press "Aceptar" again.
        m_dm.prompt().error(QStringLiteral("Proceso cancelado debido al siguiente mensaje: ") + e.text());
        return;
    } catch (const std::exception& e) {
        m_dm.prompt().error(QStringLiteral("Proceso cancelado debido al siguiente mensaje: ") +
                            QString::fromUtf8(e.what()));
        return;
    }
    // With the flag down, the next activation shows the stored signature again. Nothing in this
    // class re-enables the button disabled below, so one window makes one successful change.
    m_signatureChanged = false;
    m_dm.prompt().info(QStringLiteral("Contraseña cambiada correctamente."));
    btnAceptar->setEnabled(false);
}

}  // namespace quorbit
