/*
 * Checks and stores a user's new password and maintains the signature picture, which has a table
 * of its own. CheckPasswordChange only reads and returns the first refusal; SavePasswordChange
 * does not repeat the password checks, so it has to come after them. Password and signature are
 * written in one transaction, in which SaveFirma works on a row that SavePasswordChange has made
 * sure exists.
 */
#include "session/PasswordChange.h"

#include "schema/BaseSchema.h"
#include "session/DataModule.h"

#include "platform/Errors.h"

namespace quorbit {

namespace {

const QString kUserByCode = QStringLiteral("SELECT * FROM usuarios WHERE usr_codigo = ?");
const QString kUserMissing = QStringLiteral("STOP. Usuario no encontrado o no existe!!!");
const QString kSignatureExists = QStringLiteral("SELECT usr_codigo FROM usuario_firma_digital WHERE usr_codigo = ?");

}  // namespace

std::optional<PasswordChangeRefusal> CheckPasswordChange(Tfdatamodulo& dm, const PasswordChange& change)
{
    using F = PasswordChangeField;
    // Blankness is judged on the trimmed text, but the passwords are encoded further down as
    // typed, outer blanks included.
    if (change.currentPassword.trimmed().isEmpty())
        return PasswordChangeRefusal{F::Current, QStringLiteral("Debe especificar la contraseña actual.")};
    if (change.newPassword.trimmed().isEmpty())
        return PasswordChangeRefusal{F::New, QStringLiteral("Debe especificar la nueva contraseña.")};
    if (change.confirmation.trimmed().isEmpty())
        return PasswordChangeRefusal{F::Confirmation, QStringLiteral("Debe confirmar la nueva contraseña.")};
    const auto user = dm.db().row(kUserByCode, {change.user});
    if (!user)
        return PasswordChangeRefusal{F::None, kUserMissing};
    // usr_password holds the encoded form, so the typed password is encoded before the two are
    // compared.
    if (dm.EncodePassword(change.currentPassword) != user->value(QStringLiteral("usr_password")).toString())
        return PasswordChangeRefusal{F::Current, QStringLiteral("La contraseña actual no es válida.")};
    if (dm.EncodePassword(change.newPassword) != dm.EncodePassword(change.confirmation))
        return PasswordChangeRefusal{F::Confirmation,
                                     QStringLiteral("La nueva contraseña no coincide con su confirmación!!!")};
    return std::nullopt;
}

void SavePasswordChange(Tfdatamodulo& dm, const PasswordChange& change)
{
    Database& db = dm.db();
    Transaction t(db);
    // The row may have gone since the checks; a change of no row is no success.
    if (db.update(BaseTable(QStringLiteral("usuarios")), {{"usr_codigo", change.user}},
                  {{"usr_password", dm.EncodePassword(change.newPassword)}}) == 0)
        throw UserError(kUserMissing);
    if (change.signatureChanged) {
        // SaveFirma updates but never inserts, so a first picture needs its row in place
        // beforehand. If the picture is empty, a row inserted here is deleted again by SaveFirma.
        if (!db.row(kSignatureExists, {change.user}))
            db.insert(BaseTable(QStringLiteral("usuario_firma_digital")), {{"usr_codigo", change.user}});
        SaveFirma(db, change.user, change.signature);
    }
    t.commit();
}

void SaveFirma(Database& db, const QString& user, const QByteArray& picture)
{
    if (user.trimmed().isEmpty())
        return;
    if (picture.isEmpty())
        db.execute(QStringLiteral("DELETE FROM usuario_firma_digital WHERE usr_codigo = ?"), {user});
    else
        db.execute(QStringLiteral("UPDATE usuario_firma_digital SET firma_digital = ? WHERE usr_codigo = ?"),
                   {picture, user});
}

// Only reads, despite its name. A user without a row and a row whose picture is NULL both give an
// empty array.
QByteArray SaveUserSignatureImage(Database& db, const QString& user)
{
    const auto row =
        db.row(QStringLiteral("SELECT usr_codigo, firma_digital FROM usuario_firma_digital WHERE usr_codigo = ?"),
               {user});
    return row ? row->value(QStringLiteral("firma_digital")).toByteArray() : QByteArray();
}

}  // namespace quorbit
