/*
 * Checks that promissory notes and the financing contract are filled correctly from a stored
 * credit invoice. Each database test starts from the rows SetUp inserts, changes some of them if
 * needed, writes an RTF template into the temporary home folder and calls one of three routines
 * through run(), which returns the path of the saved document. The test then reads that document
 * back as plain text and compares it. The wording tests call the small text functions directly and
 * need no database.
 */
#include "output/PromissoryNotes.h"

#include "output/RtfTemplate.h"
#include "platform/Errors.h"
#include "schema/SampleTemplates.h"
#include "session/TextHelpers.h"
#include "session/SessionRoutinesFixture.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <functional>

namespace quorbit::test {
namespace {

// Leaves the outermost RTF group open; writeTemplate adds the closing brace. The formatting test
// repeats the first line of this text, so the two must change together.
const QByteArray kHeader =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\r\n"
    "\\viewkind4\\uc1\\pard\\f0\\fs20 ";

// How a word processor spells the text in a code-page 1252 document: "ñ" as \'f1.
QByteArray RtfSpelling(const QString& text)
{
    QByteArray out;
    for (const QChar ch : text) {
        // Input must stay within ASCII and U+00A0 to U+00FF, where the Unicode number is also the
        // code-page 1252 byte: "ñ" is U+00F1 and becomes \'f1. Braces and backslashes are copied
        // as they are, so they would act as RTF and not as text.
        if (ch.unicode() < 0x80)
            out += char(ch.unicode());
        else
            out += "\\'" + QByteArray::number(ch.unicode(), 16);
    }
    return out;
}

// Names the routine that run() calls, so that one test can loop over several of them with the same
// request.
enum class Routine { Screen, Full, Contract };

// Texts compared as UTF-8, so that a failure shows them.
std::string Utf8(const QString& text) { return text.toStdString(); }

// Company "01", location "001" of division "D1", and the credit invoice FT 15 of
// customer C1 (a woman, single, with a cédula and a guarantor): 1,180.00 with two
// lines stored out of order, a breakdown (250.00 down, 30.00 advance, 100.00
// completion, two instalments of 400.00) and two receivables still owing 650.00. The
// fixed folder is a temporary one.
class PromissoryNotesTest : public SessionRoutinesTest {
protected:
    // The home variable is set before a routine runs, so that templates and saved documents stay
    // in the temporary folder. It belongs to the whole process, hence the copy kept for TearDown.
    void SetUp() override
    {
        SessionRoutinesTest::SetUp();
        previousHome = qgetenv("QUORBIT_HOME");
        qputenv("QUORBIT_HOME", home.path().toLocal8Bit());
        prompt.watch(db());
        db().execute("UPDATE localidades SET loc_direccion = ?, loc_telefono = ? WHERE cia_codigo = ?",
                     {"Av. Duarte 12", "809-555-0100", "01"});
        insert("divisiones", {"cia_codigo", "div_codigo", "div_descripcion"}, {"01", "D1", "DIVISIÓN NORTE"});
        // The customer row points here through pai_codigo, which is where the note's nationality
        // comes from.
        insert("paises", {"pai_codigo", "pai_gentilicio"}, {"DO", "dominicana"});
        // With tdo_autorizar_imprimir at "S", an invoice in state "P" must be printed before its
        // note can be filled. The tests of pending invoices rely on this value.
        insert("tipos_documentos", {"cia_codigo", "tdo_codigo", "tdo_descripcion", "tdo_afecta_cxc",
                                    "tdo_autorizar_imprimir"},
               {"01", "FT", "FACTURA A CRÉDITO", "S", "S"});
        insert("clientes",
               {"cia_codigo", "clt_codigo", "clt_nombres", "clt_apellidos", "clt_cedula", "clt_sexo",
                "clt_estado_civil", "clt_telefono", "clt_direccion", "pai_codigo"},
               {"01", "C1", "María José", "Peña Núñez", "001-1234567-8", "F", "Soltera", "809-555-0101",
                "Calle Ñ 5, Santiago", "DO"});
        insert("facturas",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "fac_fecha", "clt_codigo", "fac_neto",
                "fac_estado", "numero_solicitud_credito"},
               {"01", "001", "FT", 15, QDate(2026, 12, 14), "C1", "1180.00", "A", 0});
        // The parts add up to the net: 250.00 + 30.00 + 100.00 + 800.00 = 1180.00, and the 800.00
        // is two instalments of 400.00. The due date here, 28/02/2027, differs on purpose from the
        // last receivable's, 01/03/2027, so that a test can tell which of the two a place-holder
        // shows.
        insert("facturas_desglose",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "fac_inicial", "fac_anticipo",
                "fac_completivo_inicial", "fac_vence_completivo", "fac_cuotas", "fac_monto_cuotas", "fac_restante",
                "fac_vence_pcuota", "fac_fecha_vence", "fac_neto"},
               {"01", "001", "FT", 15, "250.00", "30.00", "100.00", "15/01/2027", 2, "400.00", "800.00",
                "31/01/2027", QDate(2027, 2, 28), "1180.00"});
        insert("articulos", {"cia_codigo", "tpi_codigo", "art_codigo", "art_descripcion"},
               {"01", "01", "A1", "Café molido 1 lb"});
        insert("articulos", {"cia_codigo", "tpi_codigo", "art_codigo", "art_descripcion"},
               {"01", "01", "A2", "Azúcar crema"});
        line(2, "A2", "1.5");
        line(1, "A1", "4");
        // The two open rows give the balance: 400.00 + 250.00 = 650.00. The zero row falls due
        // latest, so it would show up as the last instalment if its code were ignored, and the two
        // rows of 999.00 would spoil the balance if type or number were left out of the query.
        receivable("FT", 15, 1, "400.00", "01", QDate(2027, 1, 31));
        receivable("FT", 15, 2, "250.00", "02", QDate(2027, 3, 1));
        receivable("FT", 15, 3, "0.00", "INP", QDate(2027, 4, 15));  // not an instalment
        receivable("FT", 16, 1, "999.00");  // another invoice's
        receivable("RC", 15, 1, "999.00");  // another type's
        guarantor("Pedro Gómez", "002-7654321-0");
    }

    void TearDown() override
    {
        // Put back before the base class cleans up, so that tests of other fixtures in the same
        // process do not look for their files in this one's folder.
        qputenv("QUORBIT_HOME", previousHome);
        SessionRoutinesTest::TearDown();
    }

    void line(int item, const QString& article, const QString& quantity)
    {
        insert("facturas_detalle",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "dfa_item", "tpi_codigo", "art_codigo",
                "dfa_cantidad"},
               {"01", "001", "FT", 15, item, "01", article, quantity});
    }

    // Company, location and customer are fixed, so a row meant not to count differs from the
    // invoice's own by its type or number alone.
    void receivable(const QString& type, int number, int item, const QString& balance, const QString& code = "01",
                    const QDate& due = QDate(2027, 1, 31))
    {
        insert("transacciones_cxc",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "cxc_codigo", "cxc_item", "clt_codigo", "cxc_balance",
                "pag_codigo", "cxc_fecha_vence"},
               {"01", "001", type, number, item, "C1", balance, code, due});
    }

    // The cédula is a QVariant so that a test can store NULL as well as blank or empty text; the
    // other details are the same for each guarantor.
    void guarantor(const QString& name, const QVariant& cedula)
    {
        insert("fiadores_clientes",
               {"cia_codigo", "clt_codigo", "fcl_nombre", "fcl_cedula", "fcl_telefono", "fcl_direccion",
                "fcl_estado_civil"},
               {"01", "C1", name, cedula, "809-555-0202", "Calle Duarte 8", "Casado"});
    }

    // The body is RTF, not plain text: a new paragraph needs \par, since a bare line break in the
    // source adds nothing to the text. A template of the same name is replaced. The fatal check
    // leaves only this helper, so the calling test still goes on.
    void writeTemplate(const QString& name, const QByteArray& body)
    {
        QDir().mkpath(home.filePath("files"));
        QFile file(home.filePath("files/" + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kHeader + body + "}\r\n");
    }

    // Gives back the path of the saved document and passes on whatever the routine throws. No
    // paper size is sent, so a test about paper has to call the routine itself.
    QString run(Routine routine, const QString& type = "FT", const QString& number = "15",
                const QString& documentName = {})
    {
        const PromissoryNoteRequest request{type, number, documentName, std::nullopt};
        switch (routine) {
        case Routine::Screen:
            return ImprimirPagare(ctx(), request);
        case Routine::Full:
            return FillPromissoryNote(ctx(), request);
        case Routine::Contract:
            return FillFinancingContract(ctx(), request);
        }
        return {};
    }

    // If the file cannot be opened the failure is recorded and the result is empty, so a
    // comparison that follows fails too.
    static QByteArray bytesOf(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }
    // The saved document's text, as UTF-8.
    static std::string textOf(const QString& path) { return Utf8(RtfPlainText(bytesOf(path))); }

    // Lists nothing both when the folder is empty and when it does not exist, so a refused
    // document passes whether or not the folder was made first.
    QStringList savedDocuments() const
    {
        return QDir(home.filePath("documentos")).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }

    QTemporaryDir home;
    QByteArray previousHome;
};

// Every place-holder of the note in one template, each between brackets on its own
// line; the screen's note leaves the three that only the full note fills.
TEST_P(PromissoryNotesTest, FillsEveryPlaceholderOfTheNote)
{
    // With fullNoteOnly set, the screen's note is expected to show the place-holder itself,
    // untouched.
    struct Case {
        const char* placeholder;
        QString value;
        bool fullNoteOnly = false;
    };
    // Expected amounts in words come from the same function the program offers, so this test
    // proves that the right amount reaches each place-holder, not how it is worded. Literal
    // wording is checked in the test of the initial and completion texts.
    const auto words = [](int whole) { return AmountInWords(true, Money::fromWhole(whole)); };
    // The blank that ends most names belongs to the place-holder and disappears with it. Derived
    // values: the initial payment is 250.00 + 30.00 = 280.00, with the completion of 100.00 kept
    // apart; the amount paid is 1,180.00 - 650.00 = 530.00. The last instalment's date comes from
    // the receivables and the document's due date from the breakdown. The customer's marital state
    // is put in lower case, the guarantor's is printed as stored.
    const QList<Case> cases = {
        {"@codeudor ", "Pedro Gómez"},
        {"@cedulacodeudor ", "002-7654321-0"},
        {"@telefonocodeudor ", "809-555-0202"},
        {"@direccioncodeudor ", "Calle Duarte 8"},
        {"@telefonocliente ", "809-555-0101"},
        {"@identificacion ", "001-1234567-8"},
        {"@estadocivil ", "soltera"},
        {"@estadocivilcodeudor ", "Casado"},
        {"@prefijo", "LA SRA."},
        {"@division ", "DIVISIÓN NORTE", true},
        {"@rnclocalidad ", "101000001", true},
        {"@numerofactura ", "15"},
        {"@fechafactura ", "14/12/2026"},
        {"@diafacturaenletras ", "catorce dias "},
        {"@diafactura ", "14"},
        {"@mesfactura ", "Diciembre"},
        {"@mesfacturaenletras ", "Diciembre"},
        {"@añofactura ", "2026"},
        {"@cliente ", "María José Peña Núñez"},
        {"@cedulacliente ", "cédula de identidad y electoral No. 001-1234567-8"},
        {"@direccioncliente ", "Calle Ñ 5, Santiago"},
        {"@nacionalidad ", "dominicana"},
        {"@cuotas ", "2"},
        {"@cuotasenletras ", AmountInWords(false, Money::fromWhole(2)), true},
        {"@venceprimeracuota ", "31/01/2027"},
        {"@diaprimeracuota ", "31"},
        {"@mesletraprimeracuota ", "Enero"},
        {"@añoprimeracuota ", "2027"},
        {"@venceultimacuota ", "01/03/2027"},
        {"@diaultimacuota ", "01"},
        {"@mesletraultimacuota ", "Marzo"},
        {"@añoultimacuota ", "2027"},
        {"@añovencefactura ", "2027"},
        {"@diavencefactura ", "28"},
        {"@mesletravencefactura ", "Febrero"},
        {"@restanteenletras ", words(800)},
        {"@restante ", "800.00"},
        {"@montoenletras ", words(1180)},
        {"@monto ", "1,180.00"},
        {"@montocuotasenletras ", words(400)},
        {"@montocuotas ", "400.00"},
        {"@descripcioninicial ", "un pago inicial de " + words(280) + " (RD$280.00)"},
        {"@descripcioncompletivoinicial ", "un pago por valor de 100.00 en fecha 15/01/2027 y "},
        {"@fechavence ", QLocale::system().toString(QDate(2027, 2, 28), QLocale::ShortFormat)},
        {"@codigoclt ", "C1"},
        // The lines in their order, one paragraph each.
        {"@articulos ", "4  Café molido 1 lb \n1.5  Azúcar crema \n"},
        {"@balance ", "650.00"},
        {"@montopagado ", "530.00"},
    };
    QByteArray body;
    // The names are UTF-8 in this source and are respelled for the template, so "@añofactura " is
    // written as "@a\'f1ofactura ". The brackets reveal blanks left over or lost around a value.
    for (const Case& c : cases)
        body += "[" + RtfSpelling(QString::fromUtf8(c.placeholder)) + "]\\par\r\n";
    writeTemplate("pagare notarial con garante.rtf", body);

    for (const Routine routine : {Routine::Full, Routine::Screen}) {
        SCOPED_TRACE(routine == Routine::Full ? "FillPromissoryNote" : "ImprimirPagare");
        const QStringList lines = RtfPlainText(bytesOf(run(routine))).split('\n');
        int at = 0;
        for (const Case& c : cases) {
            QString expected = c.value;
            if (c.fullNoteOnly && routine == Routine::Screen)
                expected = QString::fromUtf8(c.placeholder);
            // A value may span lines: the articles make three, "[4  Café molido 1 lb ", "1.5
            // Azúcar crema " and the closing "]". The comparison therefore takes as many lines as
            // the expected text has.
            const QStringList expectedLines = ("[" + expected + "]").split('\n');
            EXPECT_EQ(Utf8(lines.mid(at, expectedLines.size()).join('\n')), Utf8(expectedLines.join('\n')))
                << c.placeholder;
            // Moves on by the same number of lines; a fixed step of one would misalign the cases
            // after the articles.
            at += expectedLines.size();
        }
    }
}

// How the business writes its templates: place-holders repeated, in capitals, split
// across formatting runs, with escapes, or beginning another one.
TEST_P(PromissoryNotesTest, FindsThePlaceholdersHoweverTheTemplateWritesThem)
{
    struct Case {
        const char* what;
        QByteArray body;
        std::string expected;
    };
    const std::string net = Utf8(AmountInWords(true, Money::fromWhole(1180)));
    const std::string instalment = Utf8(AmountInWords(true, Money::fromWhole(400)));
    // Since the closing blank goes with the name, repeated values run together: "@monto @monto "
    // gives "1,180.001,180.00". That blank also tells "@monto " from "@montoenletras ". "@prefijo"
    // has none, so the blank written after it stays and separates title and name. Capitals match
    // as well, including the Ñ written as \'d1.
    const QList<Case> cases = {
        {"repeated more often than the template has lines",
         "@monto @monto @monto \\par\r\n@monto @monto @monto @monto @monto .",
         "1,180.001,180.001,180.00\n1,180.001,180.001,180.001,180.001,180.00."},
        {"a shorter one leaves the longer ones it begins",
         "@montoenletras |@montocuotas |@monto |@montocuotasenletras ",
         net + "|400.00|1,180.00|" + instalment},
        {"in capitals and mixed case", "@CLIENTE y @Cliente .", "María José Peña Núñezy María José Peña Núñez."},
        {"split across two formatting runs", "{\\b @mon}{\\i to }fin", "1,180.00fin"},
        {"with a code-page escape", "@a\\'f1ofactura /@A\\'d1OFACTURA fin", "2026/2026fin"},
        {"the title has no trailing blank", "@prefijo @cliente ", "LA SRA. María José Peña Núñez"},
    };
    for (const Case& c : cases) {
        // Overwrites the previous case's template under the name the routine picks when the
        // invoice's customer has a guarantor with a cédula.
        writeTemplate("pagare notarial con garante.rtf", c.body);
        EXPECT_EQ(textOf(run(Routine::Full)), c.expected) << c.what;
    }
}

// The sample company's note: the last instalment falls due after the first, on the date
// of its receivable, in the words the note's other dates use; a breakdown whose due
// date is the invoice's own (as a save stores it) does not change that.
TEST_P(PromissoryNotesTest, TheSampleNoteNamesTheLastInstalmentsDate)
{
    // Without a guarantor the routine takes the plain template, "pagare notarial.rtf".
    db().execute("DELETE FROM fiadores_clientes");
    // Sets the breakdown's due date to the invoice's own. If the last instalment were read from
    // it, the sentence would end in 2026, which the check for "2026 (" below would catch.
    db().execute("UPDATE facturas_desglose SET fac_fecha_vence = ?", {QDate(2026, 12, 14)});
    WriteSampleTemplates(home.filePath("files"));

    // Line breaks and runs of blanks are reduced to single blanks, so the sentence is found
    // however the template wraps it.
    const QString text = QString::fromStdString(textOf(run(Routine::Screen))).simplified();
    EXPECT_TRUE(text.contains("la primera vence el 31 de Enero de 2027 y la última el 01 de Marzo de 2027 (01/03/2027)."))
        << Utf8(text);
    EXPECT_FALSE(text.contains("2026 (")) << Utf8(text);
    // An "@" left in the text would mean a place-holder that was not filled.
    EXPECT_FALSE(text.contains("@")) << Utf8(text);
}

TEST_P(PromissoryNotesTest, KeepsTheTemplatesFormattingAndSetsThePaper)
{
    writeTemplate("pagare notarial con garante.rtf", "{\\b\\i Deudor:} @cliente \\par\r\n");
    // The size is in twips: 12240 by 18720 is 8.5 by 13 inches. The template sets no paper size,
    // so the \paperw and \paperh found below can only come from the request.
    const QByteArray saved =
        bytesOf(ImprimirPagare(ctx(), {"FT", "15", "", QSizeF(12240, 18720)}));
    // The opening must survive byte for byte through the font table, which means that the paper
    // size has to be written after it.
    EXPECT_TRUE(saved.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}"));
    EXPECT_TRUE(saved.contains("{\\b\\i Deudor:} ")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("\\paperw12240") && saved.contains("\\paperh18720")) << saved.toStdString();
}

TEST(PromissoryNoteWording, TitleAndMaritalStateFollowTheSex)
{
    struct Case {
        const char* sex;
        const char* maritalState;
        const char* title;
        const char* state;
    };
    // "M" in either case gives the masculine forms, and the other values here, empty included,
    // give the feminine. The state counts as single when it begins with "s" after leading blanks,
    // in either case; the rest, such as "" or "Unión libre", become married. So "F" with "  s"
    // gives "soltera", and "M" with nothing gives "casado".
    for (const Case& c : std::initializer_list<Case>{
             {"m", "Soltero", "EL SR.", "soltero"},
             {"M", "Casado", "EL SR.", "casado"},
             {"M", "", "EL SR.", "casado"},
             {"F", "Soltera", "LA SRA.", "soltera"},
             {"F", "  s", "LA SRA.", "soltera"},
             {"F", "Casada", "LA SRA.", "casada"},
             {"F", "", "LA SRA.", "casada"},
             {"", "Unión libre", "LA SRA.", "casada"},
         }) {
        SCOPED_TRACE(std::string(c.sex) + "/" + c.maritalState);
        EXPECT_EQ(Utf8(PromissoryNoteTitle(c.sex)), c.title);
        EXPECT_EQ(Utf8(PromissoryNoteMaritalState(c.sex, QString::fromUtf8(c.maritalState))), c.state);
    }
}

TEST(PromissoryNoteWording, IdentityByTheCedulasFirstCharacter)
{
    // Leading blanks are skipped when the first character is judged but kept in the text, so "
    // 4021234567" is still a cédula and shows two blanks after "No.". A text that does not start
    // with a digit, an empty one included, is worded as a passport.
    for (const auto& [cedula, expected] : std::initializer_list<std::pair<const char*, const char*>>{
             {"001-1234567-8", "cédula de identidad y electoral No. 001-1234567-8"},
             {" 4021234567", "cédula de identidad y electoral No.  4021234567"},
             {"PA1234567", "Pasaporte No. PA1234567"},
             {"", "Pasaporte No. "},
             {"   ", "Pasaporte No.    "},
         })
        EXPECT_EQ(Utf8(PromissoryNoteIdentity(QString::fromUtf8(cedula))), expected);
}

// The template with a guarantor only when one has a cédula; otherwise the guarantor's
// place-holders are emptied.
TEST_P(PromissoryNotesTest, TheGuarantorChoosesTheTemplate)
{
    struct Case {
        const char* what;
        QList<std::pair<QString, QVariant>> guarantors;  // name, cédula
        QString documentName;
        const char* expected;
        const char* savedAs;
    };
    // The first guarantor with a cédula is used even if another comes before. NULL, blanks and
    // empty text all count as no cédula, and then not even the name is printed. The saved names
    // differ by a blank: the default document gives "pagare notarialFT-15.rtf", a named one "venta
    // condicional FT-15.rtf".
    const QList<Case> cases = {
        {"one with a cédula after one without",
         {{"Ana Sin Cédula", QVariant()}, {"Pedro Gómez", "002-7654321-0"}},
         "",
         "CON [Pedro Gómez][002-7654321-0][809-555-0202][Calle Duarte 8][Casado]",
         "pagare notarialFT-15.rtf"},
        {"only ones without a cédula",
         {{"Ana Sin Cédula", QVariant()}, {"Luis Blanco", "   "}, {"Eva Vacía", ""}},
         "",
         "SIN [][][][][]",
         "pagare notarialFT-15.rtf"},
        {"none", {}, "", "SIN [][][][][]", "pagare notarialFT-15.rtf"},
        {"a named document with a guarantor",
         {{"Pedro Gómez", "002-7654321-0"}},
         "venta condicional",
         "VC CON [Pedro Gómez][002-7654321-0][809-555-0202][Calle Duarte 8][Casado]",
         "venta condicional FT-15.rtf"},
        {"a named document without", {}, "venta condicional", "VC SIN [][][][][]", "venta condicional FT-15.rtf"},
    };
    const QByteArray fields =
        "[@codeudor ][@cedulacodeudor ][@telefonocodeudor ][@direccioncodeudor ][@estadocivilcodeudor ]";
    // Each template begins with its own mark, so the text of the saved document shows which one
    // was read.
    writeTemplate("pagare notarial con garante.rtf", "CON " + fields);
    writeTemplate("pagare notarial.rtf", "SIN " + fields);
    writeTemplate("venta condicional con garante.rtf", "VC CON " + fields);
    writeTemplate("venta condicional.rtf", "VC SIN " + fields);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the guarantor from SetUp and those of the previous case. Several cases save under
        // the same name, so each result has to be read before the next run replaces it.
        db().execute("DELETE FROM fiadores_clientes");
        for (const auto& [name, cedula] : c.guarantors)
            guarantor(name, cedula);
        const QString path = run(Routine::Screen, "FT", "15", c.documentName);
        EXPECT_EQ(Utf8(path), Utf8(home.filePath(QStringLiteral("documentos/") + c.savedAs)));
        EXPECT_EQ(textOf(path), c.expected);
    }
}

// With the credit-application template present, an invoice made from an application
// carries the application's date in every part of the document date.
TEST_P(PromissoryNotesTest, TheDocumentDateComesFromTheCreditApplicationWhenTheBusinessKeepsItsTemplate)
{
    // Application 77 belongs to company "01" and 78 to company "02". An invoice of "01" that
    // carries number 78 must therefore find no application and keep its own date.
    insert("solicitud_credito", {"cia_codigo", "clt_codigo", "clt_fecha_ingreso"}, {"01", "77", QDate(2026, 11, 3)});
    insert("solicitud_credito", {"cia_codigo", "clt_codigo", "clt_fecha_ingreso"}, {"02", "78", QDate(2025, 1, 9)});
    writeTemplate("pagare notarial con garante.rtf",
                  "[@fechafactura ][@diafacturaenletras ][@diafactura ][@mesfactura ][@mesfacturaenletras ]"
                  "[@a\\'f1ofactura ]");
    struct Case {
        const char* what;
        bool applicationTemplate;
        int application;
        const char* expected;
    };
    // The presence of "pagare notarial scr.rtf" is what switches the date; its text does not reach
    // the result, which is still made from the template with a guarantor. All six parts must
    // change together: 3 November gives "03", "tres dias " and "Noviembre", never a mix with 14
    // December.
    const QList<Case> cases = {
        {"template and application", true, 77, "[03/11/2026][tres dias ][03][Noviembre][Noviembre][2026]"},
        {"no application template", false, 77, "[14/12/2026][catorce dias ][14][Diciembre][Diciembre][2026]"},
        {"no application", true, 0, "[14/12/2026][catorce dias ][14][Diciembre][Diciembre][2026]"},
        {"an application of another company", true, 78,
         "[14/12/2026][catorce dias ][14][Diciembre][Diciembre][2026]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removed in each round because an earlier case may have written it; removing a file that
        // is not there does nothing.
        QFile::remove(home.filePath("files/pagare notarial scr.rtf"));
        if (c.applicationTemplate)
            writeTemplate("pagare notarial scr.rtf", "scr");
        db().execute("UPDATE facturas SET numero_solicitud_credito = ? WHERE fac_codigo = ?", {c.application, 15});
        EXPECT_EQ(textOf(run(Routine::Full)), c.expected);
    }
}

TEST_P(PromissoryNotesTest, TheInitialAndCompletionTextsFollowTheBreakdown)
{
    writeTemplate("pagare notarial con garante.rtf",
                  "[@descripcioninicial ][@descripcioncompletivoinicial ][@cuotas ][@cuotasenletras ][@restante ]");
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* expected;
    };
    // The cases build on each other and depend on their order. The first clears the initial
    // payment and the completion, leaving the advance of 30.00; the second clears that too, so the
    // sentence disappears instead of naming 0.00. The last deletes the row, and then the count of
    // instalments is empty while the remaining amount prints as 0.00.
    const QList<Case> cases = {
        {"only an advance",
         [&] {
             db().execute("UPDATE facturas_desglose SET fac_inicial = ?, fac_completivo_inicial = ?", {"0", "0"});
         },
         "[un pago inicial de TREINTA PESOS CON 00/100 (RD$30.00)][][2][DOS][800.00]"},
        {"nothing down and no completion",
         [&] { db().execute("UPDATE facturas_desglose SET fac_anticipo = ?", {"0"}); },
         "[][][2][DOS][800.00]"},
        {"no breakdown row", [&] { db().execute("DELETE FROM facturas_desglose"); }, "[][][][][0.00]"},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_EQ(textOf(run(Routine::Full)), c.expected) << c.what;
    }
}

TEST_P(PromissoryNotesTest, TheBalanceIsWhatTheInvoicesReceivablesStillOwe)
{
    writeTemplate("pagare notarial con garante.rtf", "[@balance ][@montopagado ]");
    struct Case {
        const char* what;
        // Must end without a WHERE clause, because the loop adds one.
        const char* change;  // run on the invoice's own receivables
        const char* expected;
    };
    // The paid amount is the invoice's net less the balance: 1,180.00 - 650.00 = 530.00. Having no
    // receivables reads the same as having paid them all: balance 0.00 and 1,180.00 paid.
    const QList<Case> cases = {
        {"two instalments owing", "", "[650.00][530.00]"},
        {"fully paid", "UPDATE transacciones_cxc SET cxc_balance = 0", "[0.00][1,180.00]"},
        {"no receivable row", "DELETE FROM transacciones_cxc", "[0.00][1,180.00]"},
    };
    for (const Case& c : cases) {
        // An empty change leaves the rows from SetUp alone. The added condition keeps both rows of
        // 999.00 in place, so they would still show in the balance if the routine read too widely.
        if (*c.change)
            db().execute(QString::fromUtf8(c.change) + " WHERE tdo_codigo = ? AND cxc_codigo = ?", {"FT", 15});
        EXPECT_EQ(textOf(run(Routine::Full)), c.expected) << c.what;
    }
}

TEST_P(PromissoryNotesTest, FillsEveryPlaceholderOfTheContract)
{
    // A guarantor without a cédula does not push out the one who has one.
    guarantor("Ana Sin Cédula", QVariant());
    // Unlike the note's, these names have no closing blank, and some are spelled differently, such
    // as "@montocuota". Values are plainer too: the cédula comes without its introduction, and the
    // due date has a fixed day/month/year form where the note uses the system's short format.
    const QList<std::pair<const char*, const char*>> cases = {
        {"@nombrecompania", "EMPRESA DE PRUEBA"},
        {"@nombrelocalidad", "PRINCIPAL"},
        {"@direccionlocalidad", "Av. Duarte 12"},
        {"@telefonolocalidad", "809-555-0100"},
        {"@rnclocalidad", "101000001"},
        {"@numerofactura", "15"},
        {"@fechafactura", "14/12/2026"},
        {"@fechavence", "28/02/2027"},
        {"@nombrecliente", "María José Peña Núñez"},
        {"@codigocliente", "C1"},
        {"@cedulacliente", "001-1234567-8"},
        {"@direccioncliente", "Calle Ñ 5, Santiago"},
        {"@telefonocliente", "809-555-0101"},
        {"@nombrecodeudor", "Pedro Gómez"},
        {"@cedulacodeudor", "002-7654321-0"},
        {"@direccioncodeudor", "Calle Duarte 8"},
        {"@telefonocodeudor", "809-555-0202"},
        {"@cuotas", "2"},
        {"@montocuota", "400.00"},
        {"@montorestante", "800.00"},
        {"@montoinicial", "280.00"},
    };
    QByteArray body;
    QString expected;
    for (const auto& [placeholder, value] : cases) {
        // These names are plain ASCII and can go into the RTF without RtfSpelling.
        body += QByteArray("[") + placeholder + "]\\par\r\n";
        // Each \par reads back as a line break, the last one included, so the whole document can
        // be compared at once.
        expected += "[" + QString::fromUtf8(value) + "]\n";
    }
    writeTemplate("contrato de financiamiento.rtf", body);
    const QString path = run(Routine::Contract);
    EXPECT_EQ(Utf8(path), Utf8(home.filePath("documentos/contrato de financiamiento FT-15.rtf")));
    EXPECT_EQ(textOf(path), Utf8(expected));

    // Without a breakdown the contract still names the invoice.
    db().execute("DELETE FROM facturas_desglose");
    writeTemplate("contrato de financiamiento.rtf", "[@numerofactura][@fechavence][@cuotas][@montoinicial]");
    // Dates and counts come out empty without a breakdown, while the initial amount prints as
    // 0.00.
    EXPECT_EQ(textOf(run(Routine::Contract)), "[15][][][0.00]");
}

// Nothing is saved when the document cannot be filled.
TEST_P(PromissoryNotesTest, RefusesWhatItCannotFillAndSavesNothing)
{
    // The kind of exception is part of what is tested. Being a scoped enum, its UserError does not
    // hide the exception type of that name in the catch clause below.
    enum class Kind { Refusal, UserError };
    struct Case {
        const char* what;
        std::function<void()> setUp;
        QString type;
        QString number;
        QList<Routine> routines;
        Kind kind;
        const char* names;  // a part of the message
    };
    const QList<Routine> all = {Routine::Screen, Routine::Full, Routine::Contract};
    const auto noChange = [] {};
    // Unusable arguments and a pending invoice raise Refusal; a template or invoice that cannot be
    // found raises UserError. The type becomes part of the saved file's name, so "../FT" would
    // lead out of the documents folder. The pending case leaves out the contract, which is filled
    // in that state.
    const QList<Case> cases = {
        {"missing template",
         [&] {
             QFile::remove(home.filePath("files/pagare notarial con garante.rtf"));
             QFile::remove(home.filePath("files/contrato de financiamiento.rtf"));
         },
         "FT", "15", all, Kind::UserError, ".rtf"},
        {"invoice the view does not return", noChange, "FT", "99", all, Kind::UserError, "FT-99"},
        {"type naming a folder", noChange, "../FT", "15", all, Kind::Refusal, "../FT"},
        {"number with a fraction", noChange, "FT", "15.5", all, Kind::Refusal, "15.5"},
        {"number that is no number", noChange, "FT", "abc", all, Kind::Refusal, "abc"},
        {"invoice waiting for its posting at print",
         [&] { db().execute("UPDATE facturas SET fac_estado = ? WHERE fac_codigo = ?", {"P", 15}); },
         "FT", "15", {Routine::Screen, Routine::Full}, Kind::Refusal, "imprima primero la factura"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Templates and invoice state are restored before each case, because the one before may
        // have deleted or changed them. Otherwise a later case could fail for an earlier one's
        // reason.
        writeTemplate("pagare notarial con garante.rtf", "@cliente ");
        writeTemplate("contrato de financiamiento.rtf", "@nombrecliente");
        db().execute("UPDATE facturas SET fac_estado = ? WHERE fac_codigo = ?", {"A", 15});
        c.setUp();
        for (const Routine routine : c.routines) {
            try {
                run(routine, c.type, c.number);
                // Reached only if nothing was thrown; it records the failure and the loop goes on
                // to the next routine.
                ADD_FAILURE() << "routine " << int(routine) << " filled the document";
            } catch (const Refusal& e) {
                EXPECT_EQ(c.kind, Kind::Refusal) << e.text().toStdString();
                EXPECT_TRUE(e.text().contains(c.names)) << e.text().toStdString();
            } catch (const UserError& e) {
                EXPECT_EQ(c.kind, Kind::UserError) << e.text().toStdString();
                EXPECT_TRUE(e.text().contains(c.names)) << e.text().toStdString();
            }
        }
        // The folder is not emptied between cases, so a document saved by one would fail the check
        // in the later ones as well.
        EXPECT_EQ(savedDocuments(), QStringList());
    }
    // The missing template is named.
    db().execute("UPDATE facturas SET fac_estado = ? WHERE fac_codigo = ?", {"A", 15});
    // The loop only asked for ".rtf" in the message; here the exact file name is required.
    QFile::remove(home.filePath("files/pagare notarial con garante.rtf"));
    try {
        run(Routine::Full);
        ADD_FAILURE() << "filled without its template";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.text().contains("pagare notarial con garante.rtf")) << e.text().toStdString();
    }
}

// Only an invoice whose type posts at print waits for it; the contract does not read
// the receivables and is filled all the same.
TEST_P(PromissoryNotesTest, APendingInvoiceOfATypeThatPostsLaterIsFilled)
{
    writeTemplate("pagare notarial con garante.rtf", "@balance ");
    writeTemplate("contrato de financiamiento.rtf", "@numerofactura");
    db().execute("UPDATE facturas SET fac_estado = ? WHERE fac_codigo = ?", {"P", 15});
    // The type still posts at print at this point, so this shows that the contract does not wait
    // for it.
    EXPECT_EQ(textOf(run(Routine::Contract)), "15");
    db().execute("UPDATE tipos_documentos SET tdo_autorizar_imprimir = ? WHERE tdo_codigo = ?", {"N", "FT"});
    // Once the type is set to "N" the same pending invoice is accepted, with the balance of its
    // two open receivables, 400.00 + 250.00.
    EXPECT_EQ(textOf(run(Routine::Full)), "650.00");
}

// The TEST_P tests above are only definitions until the fixture is instantiated, which this line
// does; without it they would not run. The plain TEST cases do not depend on it.
QUORBIT_ON_ALL_ENGINES(PromissoryNotesTest);

}  // namespace
}  // namespace quorbit::test
