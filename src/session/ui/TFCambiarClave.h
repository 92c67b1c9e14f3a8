#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quorbit {

class Tfdatamodulo;

// "Cambio de Contraseña": the logged-in user changes his password and keeps a picture
// of his signature. The stored signature is shown from the database on every
// activation; it is replaced or removed only when the user chose another picture or
// cleared the "Firma" field.
class TFCambiarClave : public QWidget {
    Q_OBJECT
public:
    explicit TFCambiarClave(Tfdatamodulo& dm, QWidget* parent = nullptr);

    void FormActivate();
    void btnFirmaClick();
    void btnAceptarClick();
    void btnCancelarClick();

    // The file dialog of ".."; returns the chosen file, empty when cancelled. A test
    // puts its own in its place.
    std::function<QString()> chooseSignatureFile;

    // True when the user chose another picture or cleared the field since the window
    // opened.
    bool signatureChanged() const { return m_signatureChanged; }
    // The picture shown, as read from the database or from the chosen file.
    bool showsSignature() const;

private:
    void showPicture(const QByteArray& bytes);
    // The bytes of a picture file; refuses (message, focus on "Firma") a file that
    // cannot be read or is not a picture.
    bool readPictureFile(const QString& path, QByteArray& bytes);

    Tfdatamodulo& m_dm;
    bool m_signatureChanged = false;
    QLabel* lblUsuario;
    QLineEdit* edtClaveActual;
    QLineEdit* edtClaveNueva;
    QLineEdit* edtConfirmarClave;
    QLineEdit* edtFirma;
    QPushButton* btnFirma;
    QLabel* imgFirma;
    QPushButton* btnAceptar;
    QPushButton* btnCancelar;
};

}  // namespace quorbit
