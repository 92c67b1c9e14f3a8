/*
 * Checks filling place-holders in an RTF template, by exact bytes and by the text RtfPlainText
 * reads back. Most cases wrap a short body with document(), pass it through FillRtfTemplate and
 * compare the result. The byte comparisons show that formatting and untouched content survive; the
 * text comparisons show that a reader sees the value. The last tests cover the page size and the
 * refusal of unbalanced or non-RTF input.
 */
#include "output/RtfTemplate.h"

#include "platform/Errors.h"

#include <gtest/gtest.h>

namespace quorbit::test {
namespace {

// A template's header as a word processor writes it: fonts, colours, generator.
const QByteArray kHeader =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0"
    "{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\froman Times New Roman;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
    "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n";

// Closes the group that kHeader opens with "{\rtf1", so a body must balance its own braces. The
// line end after the last brace is part of the accepted input.
QByteArray document(const QByteArray& body) { return kHeader + body + "}\r\n"; }

struct TextCase {
    const char* what;
    QByteArray body;
    QList<RtfPlaceholder> values;
    QString expected;  // the filled document's text
};

// Carries one TextCase per test; the table is bound to it by INSTANTIATE_TEST_SUITE_P below.
class RtfFillText : public ::testing::TestWithParam<TextCase> {};

TEST_P(RtfFillText, GivesTheExpectedText)
{
    const TextCase& c = GetParam();
    EXPECT_EQ(RtfPlainText(FillRtfTemplate(document(c.body), c.values)), c.expected) << c.what;
}

// The trailing blank belongs to the name and is replaced with it, so "@cliente debo" becomes "Ana
// Pérezdebo". It also ends the name: "@monto " does not match inside "@montoenletras ".
const QList<RtfPlaceholder> kCustomer = {{"@cliente ", "Ana Pérez"}, {"@monto ", "1,500.00"}};

// In the expected texts \par gives a line end, while the raw line ends of the RTF source give
// nothing. A value's own "\r", "\n" and "\r\n" each give one paragraph. The generated names use
// the index because GoogleTest accepts only letters, digits and underscores there, which the
// descriptions do not keep to.
INSTANTIATE_TEST_SUITE_P(
    Cases, RtfFillText,
    ::testing::Values(
        TextCase{"every place-holder of the table",
                 "\\pard\\f0\\fs24 Yo, @cliente debo @monto pesos.\\par\r\nFirma: @cliente \\par\r\n",
                 kCustomer, QString::fromUtf8("Yo, Ana Pérezdebo 1,500.00pesos.\nFirma: Ana Pérez\n")},
        // Two lines, eight occurrences: each one is filled, not one per line.
        TextCase{"repeated more often than the template has lines",
                 "@cliente @cliente @cliente @cliente \\par\r\n@cliente @cliente @cliente @cliente \\par\r\n",
                 {{"@cliente ", "X"}}, "XXXX\nXXXX\n"},
        TextCase{"shorter place-holder first leaves the longer ones alone",
                 "@montoenletras /@montocuotas /@monto /@montocuotasenletras /@monto.",
                 {{"@monto ", "1.00"}, {"@montocuotas ", "2.00"}},
                 "@montoenletras /2.00/1.00/@montocuotasenletras /@monto."},
        TextCase{"capitals and mixed case", "@CLIENTE y @Cliente ", {{"@cliente ", "Ana"}}, "Anay Ana"},
        TextCase{"a place-holder written with a code-page escape", "A\\'f1o @a\\'f1ofactura fin",
                 {{QString::fromUtf8("@añofactura "), "2024"}}, QString::fromUtf8("Año 2024fin")},
        TextCase{"escaped capital letter and Unicode escape",
                 "@A\\'d1OFACTURA /@a\\u241?ofactura /@a\\u241\\'f1ofactura ",
                 {{QString::fromUtf8("@añofactura "), "2024"}}, "2024/2024/2024"},
        TextCase{"a value holding the place-holder is not filled again", "[@cliente ][@cliente ]",
                 {{"@cliente ", "@cliente @cliente "}}, "[@cliente @cliente ][@cliente @cliente ]"},
        TextCase{"a later place-holder is not searched inside an earlier value", "@a @b ",
                 {{"@a ", "@b "}, {"@b ", "B"}}, "@b B"},
        TextCase{"text joined around a value does not make a place-holder", "@mo@x nto ",
                 {{"@x ", ""}, {"@monto ", "M"}}, "@monto "},
        TextCase{"no trailing blank in the name", "@prefijo@cliente ",
                 {{"@prefijo", "EL SR. "}, {"@cliente ", "Juan"}}, "EL SR. Juan"},
        TextCase{"a place-holder absent from the template", "nada", {{"@cliente ", "Ana"}}, "nada"},
        TextCase{"a value with line ends gives paragraphs", "Art\\'edculos:\\par @articulos fin",
                 {{"@articulos ", "2  Silla \r3  Mesa \n1  Lampara \r\n"}},
                 QString::fromUtf8("Artículos:\n2  Silla \n3  Mesa \n1  Lampara \nfin")}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Exact bytes: only the place-holder's characters change, the value takes the first
// character's formatting and the rest of the runs it spanned keeps its text.
TEST(RtfFill, ReplacesOnlyThePlaceholderBytes)
{
    struct Case {
        const char* what;
        QByteArray body;
        QByteArray expected;
    };
    // A value goes where the place-holder's first character stood. In "{\b @mon}{\i to }fin" the
    // '@' is in the bold run, so that run takes 1,500.00, while the italic run loses "to " and
    // stays as the empty group "{\i }".
    const QList<Case> cases = {
        {"inside one run", "{\\b\\fs24 Monto: @monto pesos}\\par", "{\\b\\fs24 Monto: 1,500.00pesos}\\par"},
        {"split across two runs", "{\\b @mon}{\\i to }fin", "{\\b 1,500.00}{\\i }fin"},
        {"split with text on both sides", "{\\b x @mo}{\\i\\cf1 nt}o y", "{\\b x 1,500.00}{\\i\\cf1 }y"},
        {"first character escaped right after a control word", "{\\b\\'40monto x}", "{\\b 1,500.00x}"},
        {"hidden groups are not searched",
         "{\\*\\bkmkstart @monto }{\\fldinst HYPERLINK \"@monto \"}{\\fldrslt @monto }",
         "{\\*\\bkmkstart @monto }{\\fldinst HYPERLINK \"@monto \"}{\\fldrslt 1,500.00}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FillRtfTemplate(document(c.body), {{"@monto ", "1,500.00"}}), document(c.expected)) << c.what;
}

// A dropped place-holder must not glue a control word to the text after it: "\fs24"
// followed by "5" would be read as "\fs245".
TEST(RtfFill, KeepsControlWordsApartWhenCharactersAreDropped)
{
    // \'40 is '@' written as an escape, so the place-holder starts directly after the control
    // word. Once it is gone, a blank must stand between "\fs24" and "5"; a reader takes that blank
    // as the control word's delimiter, which is why the plain text is "5abc" without it.
    const QByteArray filled = FillRtfTemplate(document("{\\fs24\\'40x 5}{\\b\\'40x abc}"), {{"@x ", ""}});
    EXPECT_EQ(filled, document("{\\fs24 5}{\\b abc}"));
    EXPECT_EQ(RtfPlainText(filled), "5abc");
}

TEST(RtfFill, WritesValuesAsEscapesAndReadsThemBack)
{
    struct Case {
        QString value;
        QByteArray written;
    };
    const QList<Case> cases = {
        {QString::fromUtf8("Peña Ñúñez"), "Pe\\'f1a \\'d1\\'fa\\'f1ez"},
        {QString::fromUtf8("€ 100"), "\\'80 100"},
        {QString::fromUtf8("Ωmega ☺"), "\\u937?mega \\u9786?"},
        {QString::fromUtf8("\xf0\x9f\x98\x80"), "\\u-10179?\\u-8704?"},  // a character beyond 16 bits
        {"C:\\{x}", "C:\\\\\\{x\\}"},
    };
    for (const Case& c : cases) {
        const QByteArray filled = FillRtfTemplate(document("[@v ]"), {{"@v ", c.value}});
        EXPECT_EQ(filled, document("[" + c.written + "]")) << c.value.toStdString();
        EXPECT_EQ(RtfPlainText(filled), "[" + c.value + "]") << c.value.toStdString();
    }
}

TEST(RtfFill, UnicodeFallbackFollowsTheDocumentUc)
{
    const QByteArray filled =
        FillRtfTemplate(document("{\\uc0 @v }{\\uc2 @v }"), {{"@v ", QString::fromUtf8("Ω")}});
    EXPECT_EQ(filled, document("{\\uc0 \\u937 }{\\uc2 \\u937??}"));
    EXPECT_EQ(RtfPlainText(filled), QString::fromUtf8("ΩΩ"));
}

// A whole template: every byte outside the replaced place-holders is kept.
TEST(RtfFill, KeepsTheRestOfTheTemplateByteForByte)
{
    // Two spots must stay as they are: "@cedulacliente,", which has no value in the list, and the
    // "@cliente " inside the \pict group, which is picture data.
    const QByteArray tmpl = document(
        "\\pard\\sa200\\sl276\\slmult1\\qc\\b\\f1\\fs28 PAGAR\\'c9 NOTARIAL\\b0\\par\r\n"
        "\\pard\\qj\\f0\\fs24 Yo, {\\b @cliente }mayor de edad, {\\i @estadocivil }, "
        "portador de la @cedulacliente, me obligo a pagar {\\cf1 RD$@monto }"
        "({\\ul @montoenletras }).\\par\r\n"
        "{\\pict\\wmetafile8\\picw10\\pich10 0100090000034a00 @cliente }\\par\r\n");
    const QList<RtfPlaceholder> values = {
        {"@cliente ", "Juan"}, {"@estadocivil ", "soltero"}, {"@monto ", "10.00"},
        {"@montoenletras ", "DIEZ PESOS"}};
    // The replacements include the surrounding group or "RD$", so that the "@cliente " in the
    // picture is not changed in the expected bytes too.
    QByteArray expected = tmpl;
    expected.replace("{\\b @cliente }", "{\\b Juan}")
        .replace("{\\i @estadocivil }", "{\\i soltero}")
        .replace("RD$@monto }", "RD$10.00}")
        .replace("{\\ul @montoenletras }", "{\\ul DIEZ PESOS}");
    EXPECT_EQ(FillRtfTemplate(tmpl, values), expected);
    // Nothing to fill: the template comes back as it was.
    EXPECT_EQ(FillRtfTemplate(tmpl, {}), tmpl);
}

TEST(RtfFill, SetsThePageSize)
{
    struct Case {
        const char* what;
        QByteArray rtf;
        QByteArray expected;
    };
    // A size already present is overwritten in place, keeping its position and what follows it. A
    // missing one is inserted with a trailing blank as delimiter, so that it cannot run into the
    // text or control word after it.
    const QList<Case> cases = {
        {"added after the header's tables", document("\\pard Hola\\par"),
         "{\\rtf1\\ansi\\ansicpg1252\\deff0"
         "{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\froman Times New Roman;}}\r\n"
         "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
         "{\\*\\generator Riched20 10.0.19041}\\paperw12240\\paperh18720 \\viewkind4\\uc1 \r\n"
         "\\pard Hola\\par}\r\n"},
        {"added after \\rtf1 when there are no tables", "{\\rtf1\\ansi Hola}",
         "{\\rtf1\\paperw12240\\paperh18720 \\ansi Hola}"},
        {"replaced where present", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\paperw11906\\paperh16838\\margl720 Hola}",
         "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\paperw12240\\paperh18720\\margl720 Hola}"},
        {"one present, the other added", "{\\rtf1{\\colortbl ;}\\paperh100 Hola}",
         "{\\rtf1{\\colortbl ;}\\paperw12240 \\paperh18720 Hola}"},
    };
    for (const Case& c : cases) {
        // The size is in twips, 1440 to the inch: 12240 × 18720 is 8.5 × 13 inches. An empty value
        // list still lets the page size be set.
        const QByteArray filled = FillRtfTemplate(c.rtf, {}, QSizeF(12240, 18720));
        EXPECT_EQ(filled, c.expected) << c.what;
        // The inserted blanks are delimiters, so the readable text must be the same before and
        // after.
        EXPECT_EQ(RtfPlainText(filled), RtfPlainText(c.rtf)) << c.what;
    }
}

TEST(RtfFill, RefusesMalformedDocuments)
{
    // In order: empty input, text without an RTF header, an outer group never closed, an inner
    // group left open, and one closing brace too many. Filling and reading must both refuse each
    // of them.
    for (const QByteArray& rtf : {QByteArray(), QByteArray("Hola @cliente "), QByteArray("{\\rtf1 sin cerrar"),
                                  QByteArray("{\\rtf1 {\\b abierto}"), QByteArray("{\\rtf1 de mas}}")}) {
        EXPECT_THROW(FillRtfTemplate(rtf, {{"@cliente ", "Ana"}}), UserError) << rtf.constData();
        EXPECT_THROW(RtfPlainText(rtf), UserError) << rtf.constData();
    }
}

}  // namespace
}  // namespace quorbit::test
