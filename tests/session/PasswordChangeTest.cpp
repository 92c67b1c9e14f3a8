/*
 * Checks the change of a user's password together with the signature picture saved along with it.
 * CheckPasswordChange returns the first objection, with the field it concerns, or nothing;
 * SavePasswordChange then writes the password and, if signatureChanged is set, stores or removes
 * the picture. The results are read back from the tables, through CheckCredentials and through
 * SaveUserSignatureImage, which returns the stored picture. A save that fails has to leave both
 * tables as they were.
 */
#include "session/PasswordChange.h"

#include "SessionRoutinesFixture.h"
#include "session/LoginRoutines.h"

using namespace quorbit;
using quorbit::test::SessionRoutinesTest;

namespace {

class PasswordChangeTest : public SessionRoutinesTest {
protected:
    void SetUp() override
    {
        SessionRoutinesTest::SetUp();
        // The password is stored encoded, so "CLAVE" is what the tests must give as the current
        // one.
        insert("usuarios", {"usr_codigo", "cia_codigo", "usr_nombre", "usr_password", "usr_estado"},
               {"ANA", "01", "ANA PEREZ", dm->EncodePassword("CLAVE"), "A"});
        session.CurrentUser = "ANA";
    }

    // Leaves signatureChanged and signature at their defaults, which means the picture is not
    // touched; tests about the signature set them afterwards.
    PasswordChange change(const QString& current, const QString& fresh, const QString& confirmation)
    {
        PasswordChange c;
        c.user = "ANA";
        c.currentPassword = current;
        c.newPassword = fresh;
        c.confirmation = confirmation;
        return c;
    }

    QString storedPassword() { return value("SELECT usr_password FROM usuarios WHERE usr_codigo = ?", {"ANA"}).toString(); }
    // Counts instead of reading, so that a second row for the same user would show.
    int signatureRows() { return value("SELECT COUNT(*) FROM usuario_firma_digital WHERE usr_codigo = ?", {"ANA"}).toInt(); }

    // Bytes of every value, a NUL among them, as a picture file may hold.
    static QByteArray binaryPicture()
    {
        QByteArray bytes;
        // 512 bytes run through all 256 values twice. The very first is the NUL, so anything
        // treating the picture as text that ends there would keep nothing of it.
        for (int i = 0; i < 512; ++i)
            bytes.append(char(i % 256));
        return bytes;
    }
};

TEST_P(PasswordChangeTest, ChecksRefuseInTheirOrder)
{
    using F = PasswordChangeField;
    struct Case {
        const char* name;
        QString user, current, fresh, confirmation;
        F field;
        QString text;
    };
    // Several cases break more than one rule, and the expected field shows which check comes
    // first. The first has all three entries blank and reports the current password; the unknown
    // user and the wrong current password also have N against M, but the mismatch is not what gets
    // reported. An unknown user belongs to no entry, hence F::None.
    const QList<Case> cases = {
        {"current blank after trimming", "ANA", "  ", "", "", F::Current, "Debe especificar la contraseña actual."},
        {"new blank", "ANA", "X", " ", "", F::New, "Debe especificar la nueva contraseña."},
        {"confirmation blank", "ANA", "X", "N", "", F::Confirmation, "Debe confirmar la nueva contraseña."},
        {"unknown user", "NADIE", "CLAVE", "N", "M", F::None, "STOP. Usuario no encontrado o no existe!!!"},
        {"wrong current before the mismatch", "ANA", "OTRA", "N", "M", F::Current,
         "La contraseña actual no es válida."},
        {"current compared exactly as typed", "ANA", "clave", "N", "N", F::Current,
         "La contraseña actual no es válida."},
        {"mismatch", "ANA", "CLAVE", "NUEVA", "NUEVO", F::Confirmation,
         "La nueva contraseña no coincide con su confirmación!!!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PasswordChange ch = change(c.current, c.fresh, c.confirmation);
        ch.user = c.user;
        const auto refusal = CheckPasswordChange(*dm, ch);
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->field, c.field);
        EXPECT_EQ(refusal->text, c.text);
    }
    EXPECT_FALSE(CheckPasswordChange(*dm, change("CLAVE", "NUEVA", "NUEVA")).has_value());
}

TEST_P(PasswordChangeTest, SavingWithoutATouchedSignatureKeepsIt)
{
    insert("usuario_firma_digital", {"usr_codigo", "firma_digital"}, {"ANA", binaryPicture()});
    SavePasswordChange(*dm, change("CLAVE", "NUEVA", "NUEVA"));

    EXPECT_EQ(storedPassword(), dm->EncodePassword("NUEVA"));
    // Goes through the login check as well, so the new password is shown to work and not just to
    // be stored.
    EXPECT_EQ(CheckCredentials(*dm, "ANA", "NUEVA"), CredentialCheck::Accepted);
    EXPECT_EQ(SaveUserSignatureImage(db(), "ANA"), binaryPicture());
}

TEST_P(PasswordChangeTest, AChosenPictureIsStoredWhetherOrNotARowExisted)
{
    for (const bool rowBefore : {false, true}) {
        SCOPED_TRACE(rowBefore ? "row before" : "no row before");
        // Clears the picture saved by the round before, so that the first branch really starts
        // without a row.
        db().execute("DELETE FROM usuario_firma_digital");
        if (rowBefore)
            insert("usuario_firma_digital", {"usr_codigo", "firma_digital"}, {"ANA", QByteArray("old")});
        PasswordChange c = change("CLAVE", "NUEVA", "NUEVA");
        c.signatureChanged = true;
        c.signature = binaryPicture();
        // In the second round the stored password is already NUEVA while the change still names
        // CLAVE, and the save is expected to work. The current password is therefore judged by
        // CheckPasswordChange, which has to be called before saving.
        SavePasswordChange(*dm, c);
        // One row in both rounds: an existing picture is replaced, not joined by a second.
        EXPECT_EQ(signatureRows(), 1);
        EXPECT_EQ(SaveUserSignatureImage(db(), "ANA"), binaryPicture());
    }
}

TEST_P(PasswordChangeTest, AClearedSignatureRemovesTheRow)
{
    insert("usuario_firma_digital", {"usr_codigo", "firma_digital"}, {"ANA", binaryPicture()});
    PasswordChange c = change("CLAVE", "NUEVA", "NUEVA");
    // Marked as changed with no picture given: this is how a cleared signature is told from an
    // untouched one.
    c.signatureChanged = true;
    SavePasswordChange(*dm, c);
    EXPECT_EQ(signatureRows(), 0);
    EXPECT_TRUE(SaveUserSignatureImage(db(), "ANA").isEmpty());
}

TEST_P(PasswordChangeTest, AUserGoneSinceTheChecksFailsAndChangesNothing)
{
    insert("usuario_firma_digital", {"usr_codigo", "firma_digital"}, {"ANA", binaryPicture()});
    PasswordChange c = change("CLAVE", "NUEVA", "NUEVA");
    // Stands for a user deleted between the checks and the save; no such row exists.
    c.user = "NADIE";
    c.signatureChanged = true;
    try {
        SavePasswordChange(*dm, c);
        // Without this the test would pass if nothing were thrown.
        ADD_FAILURE() << "no failure";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(), "STOP. Usuario no encontrado o no existe!!!");
    }
    // The failed save must also have ended its transaction, or later work on this connection would
    // fall into it.
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(storedPassword(), dm->EncodePassword("CLAVE"));
    EXPECT_EQ(value("SELECT COUNT(*) FROM usuario_firma_digital").toInt(), 1);
}

TEST_P(PasswordChangeTest, SaveFirmaWithABlankUserDoesNothing)
{
    insert("usuario_firma_digital", {"usr_codigo", "firma_digital"}, {"ANA", binaryPicture()});
    // One call would remove a picture and the other store one; with a blank user, spaces or empty,
    // ANA's must stay as it is.
    SaveFirma(db(), "  ", {});
    SaveFirma(db(), "", QByteArray("x"));
    EXPECT_EQ(SaveUserSignatureImage(db(), "ANA"), binaryPicture());
}

QUORBIT_ON_ALL_ENGINES(PasswordChangeTest);

}  // namespace
