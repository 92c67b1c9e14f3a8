/*
 * Checks the printing of a credit application's promissory note, from the place-holder values up
 * to the file on disk. One test builds the values from plain rows without a database; the others
 * call ImprimirPagareSCR, which takes a template from the files folder and leaves the filled note
 * in documentos. Both folders lie under a temporary home that the fixture names in QUORBIT_HOME,
 * so a test must write its template before it prints. What was printed is then read back as bytes
 * or as plain text.
 */
#include "output/RtfTemplate.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "receivables/CreditApplicationFixture.h"
#include "receivables/CreditApplicationNote.h"
#include "schema/SampleTemplates.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorbit::test {
namespace {

// Opens the RTF group that writeTemplate closes with its final brace, so a body must balance its
// own braces. The space after \fs20 ends that control word; without it a body starting with a
// digit would change the font size.
const QByteArray kHeader =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\r\n\\pard\\f0\\fs20 ";

// The applications of the fixture under a temporary fixed folder; application 1's
// customer C1 has the cédula 00112345678, the address "Calle 5" and the telephone
// 809-555-0101, and a guarantor with a cédula.
class CreditApplicationNote : public CreditApplicationTest {
protected:
    void SetUp() override
    {
        CreditApplicationTest::SetUp();
        // Kept before it is overwritten, because the environment belongs to the whole process and
        // outlives this fixture.
        previousHome = qgetenv("QUORBIT_HOME");
        qputenv("QUORBIT_HOME", home.path().toLocal8Bit());
        prompt.watch(db());
        // Selected by customer, so each of C1's applications gets these values, not only
        // application 1. The fixture's application() leaves the three columns unset.
        db().execute("UPDATE solicitud_credito SET clt_cedula = ?, clt_direccion = ?, clt_telefono = ? "
                     "WHERE codigo_cliente = ?",
                     {"00112345678", "Calle 5", "809-555-0101", "C1"});
        // The guarantor hangs on the customer code C1 and not on an application number.
        insert("fiadores_clientes",
               {"cia_codigo", "clt_codigo", "fcl_nombre", "fcl_cedula", "fcl_telefono", "fcl_direccion"},
               {"01", "C1", "PEDRO GOMEZ", "00299999999", "809-555-0202", "Calle Duarte 8"});
    }

    void TearDown() override
    {
        // The temporary folder is deleted with the fixture object, so the variable must stop
        // naming it before other tests run.
        qputenv("QUORBIT_HOME", previousHome);
        CreditApplicationTest::TearDown();
    }

    // Writes body as the note's template, replacing an earlier one. The ASSERT leaves only this
    // helper when it fails, not the calling test. The file is closed when the function returns, so
    // its bytes are on disk before a print reads them.
    void writeTemplate(const QByteArray& body)
    {
        QDir().mkpath(home.filePath("files"));
        QFile file(home.filePath("files/pagare notarial scr.rtf"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kHeader + body + "}\r\n");
    }

    // A file that cannot be opened gives empty bytes, so a note that was not written shows up as a
    // failed comparison.
    static QByteArray bytesOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The path expected for a type SCR note; number goes in as given, so pass it without blanks.
    QString document(const QString& number) const
    {
        return home.filePath("documentos/pagare notarial SCR-" + number + ".rtf");
    }

    QTemporaryDir home;
    QByteArray previousHome;
};

// The values of the fifteen place-holders, the identification phrase after the first
// character of the cédula.
TEST(CreditApplicationNoteValues, PlaceHoldersTakeTheApplicationAndGuarantor)
{
    Row application{{"clt_cedula", "00112345678"},    {"clt_telefono", "809-555-0101"},
                    {"clt_fecha_ingreso", QDate(2024, 3, 1)}, {"clt_nombres", "JUAN"},
                    {"clt_apellidos", "PEREZ"},         {"clt_direccion", "Calle 5"}};
    // Short values unlike the applicant's, so a value taken from the wrong row is noticed.
    const Row guarantor{{"fcl_nombre", "PEDRO"}, {"fcl_cedula", "002"}, {"fcl_telefono", "809"}, {"fcl_direccion", "C/8"}};
    const QList<std::pair<const char*, const char*>> expected = {
        {"@codeudor ", "PEDRO"},
        {"@cedulacodeudor ", "002"},
        {"@telefonocodeudor ", "809"},
        {"@direccioncodeudor ", "C/8"},
        {"@telefonocliente ", "809-555-0101"},
        {"@identificacion ", "00112345678"},
        {"@fechafactura ", "01/03/2024"},
        {"@diafactura ", "01"},
        {"@diafacturaenletras ", "un dia "},
        {"@mesfactura ", "Marzo"},
        {"@mesfacturaenletras ", "Marzo"},
        {"@añofactura ", "2024"},
        {"@cliente ", "JUAN PEREZ"},
        {"@cedulacliente ", "cédula de identidad y electoral No. 00112345678"},
        {"@direccioncliente ", "Calle 5"},
    };
    // The order of the list is checked too, and the lookup at position 13 below relies on it. Each
    // name includes its closing space, which keeps "@mesfactura " from matching the start of
    // "@mesfacturaenletras ".
    QList<RtfPlaceholder> values = CreditApplicationNoteValues(application, guarantor);
    ASSERT_EQ(values.size(), expected.size());
    for (int i = 0; i < values.size(); ++i) {
        EXPECT_EQ(values.at(i).name, QString::fromUtf8(expected.at(i).first));
        EXPECT_EQ(values.at(i).value, QString::fromUtf8(expected.at(i).second)) << expected.at(i).first;
    }

    // A leading letter or an empty value gives the passport wording. A leading blank counts as a
    // cédula, and the value is not trimmed, hence the two spaces after "No." in the second phrase.
    const std::pair<const char*, const char*> identities[] = {
        {"A1234567", "Pasaporte No. A1234567"},
        {" 00112345678", "cédula de identidad y electoral No.  00112345678"},
        {"", "Pasaporte No. "},
    };
    for (const auto& [cedula, phrase] : identities) {
        application.insert("clt_cedula", cedula);
        EXPECT_EQ(CreditApplicationNoteValues(application, Row()).at(13).value, QString::fromUtf8(phrase)) << cedula;
    }
    // Without a date or guarantor their values are empty.
    application.insert("clt_fecha_ingreso", QVariant());
    // Ten of the fifteen names contain one of the two words: six for the date and four for the
    // guarantor.
    for (const RtfPlaceholder& v : CreditApplicationNoteValues(application, Row())) {
        if (v.name.contains("factura") || v.name.contains("codeudor")) {
            EXPECT_TRUE(v.value.isEmpty()) << v.name.toStdString();
        }
    }
}

// Every occurrence is replaced, also beyond the template's count of lines, and the
// note is rewritten in place at each print.
TEST_P(CreditApplicationNote, FillsEveryOccurrenceAndRewritesTheSameFile)
{
    // Holds "@cliente " four times on three lines, twice on the first. The space after
    // "@mesfactura" belongs to the name and goes with it, so the two months come out joined as
    // "MarzoMarzo".
    writeTemplate("@cliente y @cliente \\par\r\n@cliente \\par\r\n@cliente (@cedulacliente ) @mesfactura @mesfacturaenletras  \\par\r\n");
    const QString path = ImprimirPagareSCR(ctx(), "SCR", "1");
    EXPECT_EQ(path, document("1"));
    const QString text = RtfPlainText(bytesOf(path));
    EXPECT_EQ(text.count("JUAN PEREZ"), 4) << text.toStdString();
    EXPECT_FALSE(text.contains('@')) << text.toStdString();
    EXPECT_TRUE(text.contains("(cédula de identidad y electoral No. 00112345678)")) << text.toStdString();
    EXPECT_TRUE(text.contains("MarzoMarzo")) << text.toStdString();

    // Only the application's own copy of the name changes; the customer record still says JUAN, so
    // finding JUANA shows which of the two the note uses.
    db().execute("UPDATE solicitud_credito SET clt_nombres = ? WHERE clt_codigo = ?", {"JUANA", "1"});
    // The blanks around the number must be dropped before the file name is built, or a second file
    // would appear.
    EXPECT_EQ(ImprimirPagareSCR(ctx(), "SCR", " 1 "), path);
    EXPECT_EQ(RtfPlainText(bytesOf(path)).count("JUANA PEREZ"), 4);
    EXPECT_EQ(QDir(home.filePath("documentos")).entryList(QDir::Files).size(), 1);
}

// Refusals write nothing: an application the view does not return, a number or type
// that could name a path, a missing template.
TEST_P(CreditApplicationNote, RefusalsWriteNothing)
{
    writeTemplate("@cliente \\par\r\n");
    const struct {
        const char* type;
        const char* number;
        const char* message;
    } cases[] = {
        {"SCR", "8", "No se encontró la solicitud de crédito 8."},
        {"SCR", "../1", "STOP!!! El número de solicitud \"../1\" no es válido."},
        {"SCR", "1 OR 1=1", "STOP!!! El número de solicitud \"1 OR 1=1\" no es válido."},
        {"../SCR", "1", "STOP!!! El tipo de documento \"../SCR\" no es válido."},
    };
    // The template is in place, so each refusal comes from the type or number alone. Number 8 is
    // well formed but is missing from the fixture's applications.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        try {
            ImprimirPagareSCR(ctx(), c.type, c.number);
            ADD_FAILURE() << "printed";
        } catch (const UserError& e) {
            EXPECT_EQ(e.text(), QString::fromUtf8(c.message));
        }
    }
    // Application 1 is printable, which leaves the missing template as the reason to refuse.
    QFile::remove(home.filePath("files/pagare notarial scr.rtf"));
    EXPECT_THROW(ImprimirPagareSCR(ctx(), "SCR", "1"), UserError);
    // Also holds when documentos was never created, since listing a missing folder gives an empty
    // list.
    EXPECT_TRUE(QDir(home.filePath("documentos")).entryList(QDir::Files).isEmpty());
}

// The sample template filled for application 1, byte for byte.
TEST_P(CreditApplicationNote, SampleTemplateFilledMatchesTheFixture)
{
    WriteSampleTemplates(home.filePath("files"));
    const QByteArray filled = bytesOf(ImprimirPagareSCR(ctx(), "SCR", "1", QSizeF(12240, 20160)));
    const QString fixturePath = QStringLiteral(QUORBIT_TESTS_DIR) + "/receivables/fixtures/credit-application-note.rtf";
    // With this variable set the expected file is replaced by the current result, and the byte
    // comparison below then passes by construction. The inner block closes the file before it is
    // opened again for reading.
    if (qEnvironmentVariableIsSet("QUORBIT_WRITE_FIXTURES")) {
        QFile out(fixturePath);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(filled);
    }
    QFile fixture(fixturePath);
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    EXPECT_EQ(filled, fixture.readAll());
    EXPECT_FALSE(RtfPlainText(filled).contains('@'));
}

// Supplies the parameter of the TEST_P cases. The place-holder test is a plain TEST, which
// googletest does not allow in the same suite as TEST_P, hence its separate suite name.
QUORBIT_ON_ALL_ENGINES(CreditApplicationNote);

}  // namespace
}  // namespace quorbit::test
