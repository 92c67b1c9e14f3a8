/*
 * Sends mail to a local SMTP double and examines what arrived there, what the user was shown and
 * what the call returned. A test takes a working account from AccountOf, alters it or the server
 * where a failure is wanted, and calls SendSmtpMail; the double then hands back the envelope,
 * headers, body and attachments it received. The last tests cover where the inputs come from: the
 * mail account and signature in the ini file, and the administrators' addresses in the database.
 * The prompt collects messages across calls, so loops clear it before each case.
 */
#include "schema/BaseSchema.h"
#include "session/Settings.h"
#include "net/SmtpMail.h"
#include "support/SmtpDouble.h"
#include "support/TestDatabase.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace quorbit;
using quorbit::test::ReceivedMail;
using quorbit::test::SmtpDouble;

namespace {

const QString kUser = QStringLiteral("envios@empresa.example");
const QString kPassword = QStringLiteral("Clave de correo 1");
// Failures to send carry this prefix. The notice about a missing attachment does not, because that
// mail still goes out.
const QString kErrorPrefix = QStringLiteral("Error al enviar email: ");

// The account of the double, trusting its certificate.
SmtpAccount AccountOf(const SmtpDouble& server)
{
    SmtpAccount account;
    account.host = QStringLiteral("127.0.0.1");
    account.port = server.port();
    account.user = kUser;
    account.password = kPassword;
    account.sender = kUser;
    // Without this file the double's certificate is not trusted and the connection is refused,
    // which one of the failure cases uses.
    account.caFile = server.caFile();
    return account;
}

// The text of a header made of RFC 2047 encoded words (or plain).
QString DecodedHeader(const QByteArray& value)
{
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?="));
    // The bytes of all the words are joined before UTF-8 is decoded, so a character split between
    // two words still comes out whole.
    QByteArray text;
    qsizetype at = 0;
    const QString v = QString::fromLatin1(value);
    auto matches = word.globalMatch(v);
    // A plain header has no encoded word and is returned as it stands.
    if (!matches.hasNext())
        return v;
    while (matches.hasNext()) {
        const auto m = matches.next();
        at = m.capturedEnd();
        text += QByteArray::fromBase64(m.captured(1).toLatin1());
    }
    // What follows the last word is kept. The blanks between words are left out, since RFC 2047
    // counts them as folding and not as text.
    return QString::fromUtf8(text) + v.mid(at);
}

QString BodyOf(const ReceivedMail& mail) { return mail.body(); }

QByteArray AttachmentBytes(const ReceivedMail& mail, const QByteArray& fileName) { return mail.attachment(fileName); }

class SmtpMail : public testing::Test {
protected:
    ScriptedPrompt prompt;
    QTemporaryDir folder;
};

TEST_F(SmtpMail, TwoRecipientsAreAddressedInOneMessageOverTlsAfterLogin)
{
    SmtpDouble server;
    ASSERT_TRUE(server.listening());
    // The blanks around both addresses must be gone from the envelope and from the To header. The
    // dash and the ordinal sign in the subject are outside ASCII and force it to be encoded.
    EXPECT_TRUE(SendSmtpMail(AccountOf(server), prompt, QStringLiteral(" ana@cliente.example ,luis@cliente.example "),
                             QStringLiteral("CUMPLIMIENTO DE ACUERDO DE VENTA — Factura Nº 15"),
                             QStringLiteral("Cliente: [C1] JUAN PEREZ\n\nCausa o motivo: CUMPLIMIENTO DE ACUERDO DE "
                                            "VENTA, nota de crédito"),
                             QString()));

    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join('\n').toStdString();
    const QList<ReceivedMail> mails = server.messages();
    // An assertion that ends the test, because first() on an empty list is invalid.
    ASSERT_EQ(mails.size(), 1);
    const ReceivedMail& mail = mails.first();
    EXPECT_TRUE(mail.overTls);
    EXPECT_EQ(mail.authenticatedAs, kUser.toUtf8());
    EXPECT_EQ(mail.mailFrom, kUser.toUtf8());
    EXPECT_EQ(mail.recipients, (QList<QByteArray>{"ana@cliente.example", "luis@cliente.example"}));
    EXPECT_EQ(mail.header("To"), "ana@cliente.example, luis@cliente.example");
    EXPECT_TRUE(mail.header("From").contains(kUser.toUtf8()));
    EXPECT_EQ(DecodedHeader(mail.header("Subject")), QStringLiteral("CUMPLIMIENTO DE ACUERDO DE VENTA — Factura Nº 15"));
    EXPECT_TRUE(mail.header("Content-Type").startsWith("multipart/mixed"));
    // Lines of the plain-text body end in CR LF.
    EXPECT_EQ(BodyOf(mail), QStringLiteral("Cliente: [C1] JUAN PEREZ\r\n\r\nCausa o motivo: CUMPLIMIENTO DE ACUERDO "
                                           "DE VENTA, nota de crédito"));
    // An empty path means that no attachment part is written at all.
    EXPECT_FALSE(mail.data.contains("filename="));
}

TEST_F(SmtpMail, ALineBreakInTheSubjectStaysInsideTheSubject)
{
    SmtpDouble server;
    // Written raw, the line break would end the Subject header and the rest would be read as a Bcc
    // header. Encoded, it is mere data, and decoding gives back the same text.
    const QString subject = QStringLiteral("Factura FT-15\r\nBcc: otro@x.example");
    SendSmtpMail(AccountOf(server), prompt, QStringLiteral("ana@cliente.example"), subject, QStringLiteral("Texto"),
                 QString());
    const QList<ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_EQ(DecodedHeader(mails.first().header("Subject")), subject);
    EXPECT_TRUE(mails.first().header("Bcc").isEmpty());
    // The address inside the subject must not reach the envelope either.
    EXPECT_EQ(mails.first().recipients, QList<QByteArray>{"ana@cliente.example"});
}

TEST_F(SmtpMail, APdfAttachmentArrivesAsABase64PartWithItsFileName)
{
    SmtpDouble server;
    QByteArray pdf = "%PDF-1.4\n";
    // 3000 bytes run through all 256 values eleven times and then on to 183, so no value is missed
    // by the encoding.
    for (int i = 0; i < 3000; ++i)
        pdf += char(i % 256);  // NULs, line breaks, dots at line starts: every byte
    const QString path = folder.filePath(QStringLiteral("Factura FT-15.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    // Closing writes out the buffered bytes; the send opens the file by its path and has to find
    // it complete.
    file.close();

    SendSmtpMail(AccountOf(server), prompt, QStringLiteral("ana@cliente.example"), QStringLiteral("Su factura"),
                 QStringLiteral("Adjunto su factura."), QStringLiteral("  ") + path + QStringLiteral(" "));

    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join('\n').toStdString();
    const QList<ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 1);
    const ReceivedMail& mail = mails.first();
    EXPECT_TRUE(mail.data.contains("Content-Type: application/pdf"));
    EXPECT_TRUE(mail.data.contains("Content-Transfer-Encoding: base64"));
    // Compared byte for byte after decoding, so a changed line break or a lost NUL would show.
    EXPECT_EQ(AttachmentBytes(mail, "Factura FT-15.pdf"), pdf);
    EXPECT_EQ(BodyOf(mail), "Adjunto su factura.");
}

TEST_F(SmtpMail, AMissingAttachmentIsReportedAndTheMailStillGoes)
{
    SmtpDouble server;
    const QString path = folder.filePath(QStringLiteral("no-existe.pdf"));
    // Sent, without the attachment.
    EXPECT_TRUE(SendSmtpMail(AccountOf(server), prompt, QStringLiteral("ana@cliente.example"),
                             QStringLiteral("Su factura"), QStringLiteral("Adjunto su factura."), path));

    // The list must hold this one message and nothing else: the missing file is reported once and
    // no sending error follows.
    EXPECT_EQ(prompt.shown, QStringList{QStringLiteral("El archivo ") + path
                                        + QStringLiteral(" no fue encontrado. Por favor, revise y trate nuevamente.")});
    const QList<ReceivedMail> mails = server.messages();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_FALSE(mails.first().data.contains("filename="));
    EXPECT_EQ(BodyOf(mails.first()), "Adjunto su factura.");
}

// Cases settled before the server is reached: nothing is sent.
TEST_F(SmtpMail, RecipientTextsThatSendNothing)
{
    struct Case {
        const char* name;
        QString to;
        QString shown;  // empty: nothing shown
    };
    // The first two are not treated as mistakes: the call returns false and stays silent. Commas
    // alone are not blank, so they do get a message. In the fourth case one bad address out of two
    // is enough to refuse both.
    const Case cases[] = {
        {"blank", QStringLiteral(" \t "), QString()},
        {"empty", QString(), QString()},
        {"only commas", QStringLiteral(" , ,"), QStringLiteral("no se indicó ninguna dirección de destino.")},
        {"no at sign", QStringLiteral("ana@cliente.example, luis"),
         QStringLiteral("la dirección de destino \"luis\" no es válida.")},
        // A line break would end the envelope command and start another one.
        {"command in an address", QStringLiteral("ana@cliente.example\r\nRCPT TO:<otro@x.example>"),
         QStringLiteral("la dirección de destino \"ana@cliente.example\r\nRCPT TO:<otro@x.example>\" no es válida.")},
        {"display name", QStringLiteral("Ana <ana@cliente.example>"),
         QStringLiteral("la dirección de destino \"Ana <ana@cliente.example>\" no es válida.")},
    };
    // One server serves the whole loop, so that its connection count can be checked over all the
    // cases at the end.
    SmtpDouble server;
    for (const Case& c : cases) {
        prompt.clear();
        EXPECT_FALSE(SendSmtpMail(AccountOf(server), prompt, c.to, QStringLiteral("Asunto"), QStringLiteral("Texto"),
                                  QString()))
            << c.name;
        EXPECT_EQ(prompt.shown, c.shown.isEmpty() ? QStringList() : QStringList{kErrorPrefix + c.shown}) << c.name;
    }
    // Not even a connection was opened, so the addresses are checked before the server is
    // contacted.
    EXPECT_EQ(server.connections(), 0);
    EXPECT_TRUE(server.messages().isEmpty());
}

// Each failure is shown once, names nothing of the account, and sends nothing.
TEST_F(SmtpMail, FailuresAreShownOnceWithoutTheAccount)
{
    struct Case {
        const char* name;
        SmtpDouble::Security security;
        // Applied to the working account, so each case differs from a successful send in the one
        // thing it names.
        std::function<void(SmtpAccount&)> change;
        QString says;  // part of the text after the prefix
        // The default lets the cases leave this field out; only the refused recipient sets its
        // own.
        QString to = QStringLiteral("ana@cliente.example");
    };
    // A wrong password and an unknown user must give the same text, so the message does not tell
    // which of the two was wrong. Port 1 stands for a port on which nothing listens.
    const Case cases[] = {
        {"wrong password", SmtpDouble::Security::StartTls, [](SmtpAccount& a) { a.password = "otra clave"; },
         QStringLiteral("no aceptó el usuario o la clave")},
        {"unknown user", SmtpDouble::Security::StartTls, [](SmtpAccount& a) { a.user = "nadie@empresa.example"; },
         QStringLiteral("no aceptó el usuario o la clave")},
        // TLS is required: a server without STARTTLS never gets the login.
        {"server without STARTTLS", SmtpDouble::Security::PlainOnly, [](SmtpAccount&) {},
         QStringLiteral("no ofrece una conexión segura (STARTTLS)")},
        // The certificate is verified: a self-signed one that is not trusted is refused.
        {"untrusted certificate", SmtpDouble::Security::StartTls, [](SmtpAccount& a) { a.caFile.clear(); },
         QStringLiteral("no se pudo establecer una conexión segura")},
        {"nothing listening", SmtpDouble::Security::StartTls, [](SmtpAccount& a) { a.port = 1; },
         QStringLiteral("no se pudo conectar con el servidor de correo")},
        {"no account", SmtpDouble::Security::StartTls, [](SmtpAccount& a) { a.host.clear(); },
         QStringLiteral("no hay una cuenta de correo configurada")},
        // One refused recipient stops the message for all: nobody gets half a mailing.
        {"recipient refused", SmtpDouble::Security::StartTls, [](SmtpAccount&) {},
         QStringLiteral("no aceptó el mensaje (RCPT failed: 550)"),
         QStringLiteral("ana@cliente.example, rechazado@cliente.example")},
    };
    for (const Case& c : cases) {
        // How the server handles TLS is fixed when it is made, so each case needs its own; its
        // message list then belongs to that case alone.
        SmtpDouble server(c.security);
        SmtpAccount account = AccountOf(server);
        c.change(account);
        prompt.clear();
        EXPECT_FALSE(SendSmtpMail(account, prompt, c.to, QStringLiteral("Asunto"), QStringLiteral("Texto"), QString()))
            << c.name;
        // One message exactly, and the test stops here otherwise, because first() below needs it.
        ASSERT_EQ(prompt.shown.size(), 1) << c.name;
        const QString shown = prompt.shown.first();
        EXPECT_TRUE(shown.startsWith(kErrorPrefix) && shown.contains(c.says)) << c.name << ": " << shown.toStdString();
        // Where a case has replaced the password or the user, account holds the replacement;
        // kPassword is added so that the original password is looked for as well.
        for (const QString& secret : {account.password, account.user, kPassword})
            EXPECT_FALSE(shown.contains(secret)) << c.name << ": " << shown.toStdString();
        EXPECT_TRUE(server.messages().isEmpty()) << c.name;
    }
}

// A server that stops answering is given up after the read time-out (here 1 s).
TEST_F(SmtpMail, AServerThatStopsAnsweringIsGivenUpAfterTheReadTimeOut)
{
    // Three points of the dialogue: before the server has said anything, in the middle of the
    // envelope, and after the whole text has been sent, when only the final reply is missing.
    const SmtpDouble::Stall stalls[] = {SmtpDouble::Stall::AtGreeting, SmtpDouble::Stall::AtMailFrom,
                                        SmtpDouble::Stall::AtEndOfData};
    for (const SmtpDouble::Stall stall : stalls) {
        SmtpDouble server;
        server.setStall(stall);
        SmtpAccount account = AccountOf(server);
        // Shortened from the default of 10000 ms, which also makes the upper bound below
        // meaningful.
        account.readTimeoutMs = 1000;
        prompt.clear();
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(SendSmtpMail(account, prompt, QStringLiteral("ana@cliente.example"), QStringLiteral("Asunto"),
                                  QStringLiteral("Texto"), QString()));
        const qint64 elapsed = clock.elapsed();
        // At least 900 ms shows that the call really waited, with a little room for timer
        // differences. Under 4000 shows that the account's own time-out was used and that the wait
        // was not repeated many times.
        EXPECT_GE(elapsed, 900) << int(stall);
        EXPECT_LT(elapsed, 4000) << int(stall);
        EXPECT_EQ(prompt.shown, QStringList{kErrorPrefix + QStringLiteral("el servidor de correo no respondió a tiempo.")})
            << int(stall);
    }
}

TEST(SmtpSettings, TheAccountIsReadFromTheIniWithItsPasswordScrambled)
{
    QTemporaryDir dir;
    // The folder has no ini file yet, so these are the defaults: no account, and port 587.
    EXPECT_FALSE(ProgramSettings::load(dir.path()).mailAccount.isConfigured());
    EXPECT_EQ(ProgramSettings::load(dir.path()).mailAccount.port, 587);

    QFile ini(dir.filePath("quorbit.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The section name is in capitals here and in small letters in the next test; both must be
    // read. The password is scrambled with the same key that the security section names, or it
    // could not be read back. It stands in quotes because its outer blanks and the semicolon would
    // otherwise be at risk in an ini file.
    ini.write(("[security]\nscramble_key=7\n[MAIL]\nhost=smtp.operador.example\nport=2525\n"
               "user=avisos@operador.example\npassword=\"" + ScrambleText(QStringLiteral(" Clave;ñ=1 "), 7)
               + "\"\nsender=avisos@operador.example\nca_file=/etc/quorbit/ca.pem\n")
                  .toUtf8());
    // Closed before loading, so that the settings are read from a complete file.
    ini.close();
    const SmtpAccount account = ProgramSettings::load(dir.path()).mailAccount;
    EXPECT_TRUE(account.isConfigured());
    EXPECT_EQ(account.host, "smtp.operador.example");
    EXPECT_EQ(account.port, 2525);
    EXPECT_EQ(account.user, "avisos@operador.example");
    // The blanks, the semicolon, the equals sign and the accented letter all have to survive
    // unscrambling.
    EXPECT_EQ(account.password, " Clave;ñ=1 ");
    EXPECT_EQ(account.sender, "avisos@operador.example");
    EXPECT_EQ(account.caFile, "/etc/quorbit/ca.pem");
    // The ini file gives no time-out, so the default remains.
    EXPECT_EQ(account.readTimeoutMs, 10000);
}

TEST(SmtpSettings, TheInvoiceMailLinkAndSignatureAreReadAsWritten)
{
    QTemporaryDir dir;
    const InvoiceMailText none = ProgramSettings::load(dir.path()).invoiceMail;
    // Missing keys give empty texts.
    EXPECT_EQ(none.uploadAddress, "");
    EXPECT_EQ(none.organisation, "");

    QFile ini(dir.filePath("quorbit.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The values are not quoted. The comma in the signature name must not split it into a list,
    // and the slashes of the web address must not be taken for a comment.
    ini.write("[mail]\nupload_address=https://pagos.operador.example\nsignature_name=Operador, S.R.L.\n"
              "signature_email=info@operador.example\nsignature_web=https://www.operador.example\n");
    ini.close();
    const InvoiceMailText text = ProgramSettings::load(dir.path()).invoiceMail;
    EXPECT_EQ(text.uploadAddress, "https://pagos.operador.example");
    EXPECT_EQ(text.organisation, "Operador, S.R.L.");
    EXPECT_EQ(text.email, "info@operador.example");
    EXPECT_EQ(text.website, "https://www.operador.example");
}

class LocationAdminEmails : public quorbit::test::DatabaseTest {
protected:
    // Asks the base fixture for the Schema contents; the rows that the test relies on are the ones
    // it inserts itself.
    test::Contents contents() const override { return test::Contents::Schema; }

    void insert(const QString& table, const QStringList& columns, const QVariantList& values)
    {
        Row row;
        // The column list sets the number of fields. Where the value list is shorter, value(i)
        // gives a null QVariant instead of failing.
        for (int i = 0; i < columns.size(); ++i)
            row.insert(columns.at(i), values.value(i));
        db().insert(BaseTable(table), row);
    }

    // A user of the location 01/loc.
    void user(const QString& code, const QString& location, const QString& administrator, const QVariant& email)
    {
        // A user takes two rows: the administrator mark and the address belong to the user, while
        // the link to the location is a row of its own. The query has to bring the two together.
        insert("usuarios", {"usr_codigo", "usr_ind_administrador", "usr_email"}, {code, administrator, email});
        insert("usuarios_localidades", {"cia_codigo", "loc_codigo", "usr_codigo"}, {"01", location, code});
    }
};

TEST_P(LocationAdminEmails, AdministratorsWithAnAddressJoinedByCommas)
{
    // The locations are entered before the user links that name them.
    insert("localidades", {"cia_codigo", "loc_codigo", "loc_descripcion"}, {"01", "001", "PRINCIPAL"});
    insert("localidades", {"cia_codigo", "loc_codigo", "loc_descripcion"}, {"01", "002", "SUCURSAL"});
    insert("localidades", {"cia_codigo", "loc_codigo", "loc_descripcion"}, {"01", "003", "ALMACEN"});
    user("ADM1", "001", "S", "primero@empresa.example");
    user("ADM2", "001", "S", QVariant());                  // no address
    user("ADM3", "001", "S", "");                          // blank address
    user("CAJ1", "001", "N", "cajero@empresa.example");    // not an administrator
    user("ADM4", "001", "S", "segundo@empresa.example");
    user("ADM5", "002", "S", "otra@empresa.example");      // another location
    user("CAJ2", "003", "N", "cajero2@empresa.example");

    // Of the five users at 001, two lack an address and one is no administrator, which leaves ADM1
    // and ADM4. They are expected in the order of their codes, which is also the order of
    // insertion.
    EXPECT_EQ(GetLocationAdminEmails(db(), "01", "001"), "primero@empresa.example, segundo@empresa.example");
    EXPECT_EQ(GetLocationAdminEmails(db(), "01", "002"), "otra@empresa.example");
    // The only user here is no administrator, so the result is an empty text.
    EXPECT_EQ(GetLocationAdminEmails(db(), "01", "003"), "");
    // The same location code under another company must not match: both codes count.
    EXPECT_EQ(GetLocationAdminEmails(db(), "02", "001"), "");
    // The quotes are part of the code looked for, and no location has such a code. Pasted into the
    // SQL text, they would turn the condition into one that holds for every row.
    EXPECT_EQ(GetLocationAdminEmails(db(), "01", "001' OR '1'='1"), "");
}

QUORBIT_ON_ALL_ENGINES(LocationAdminEmails);

}  // namespace
