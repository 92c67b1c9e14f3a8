#pragma once

#include "platform/Database.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace quorbit {

class Tfdatamodulo;

// The field of the password-change window that a refusal sends the user back to.
enum class PasswordChangeField { None, Current, New, Confirmation };

struct PasswordChangeRefusal {
    PasswordChangeField field = PasswordChangeField::None;
    QString text;
};

// What "Aceptar" of the password-change window hands over. The passwords are as
// typed (the window's edits turn them upper case). The signature is touched only when
// the user chose another picture or cleared the field: then `signature` holds the new
// picture's bytes, or is empty to remove the stored one.
struct PasswordChange {
    QString user;
    QString currentPassword;
    QString newPassword;
    QString confirmation;
    bool signatureChanged = false;
    QByteArray signature;
};

// The checks of "Aceptar" in their order (blank current, new and confirmation
// passwords, the user's row, the current password, the confirmation); the first
// refusal, or nothing when the change may be saved.
std::optional<PasswordChangeRefusal> CheckPasswordChange(Tfdatamodulo& dm, const PasswordChange& change);

// Stores the scrambled new password in the user's row and, when the signature was
// changed, stores or removes it; all of it or nothing (joins the open transaction of
// the main connection or runs in one of its own). Throws on failure.
void SavePasswordChange(Tfdatamodulo& dm, const PasswordChange& change);

// Stores the picture as the user's signature, or removes his signature row when the
// picture is empty. A blank user does nothing. The user's row of usuario_firma_digital
// must exist for a picture to be stored.
void SaveFirma(Database& db, const QString& user, const QByteArray& picture);

// The user's stored signature picture; empty when he has none.
QByteArray SaveUserSignatureImage(Database& db, const QString& user);

}  // namespace quorbit
