/*
 * Checks the table of maximum text lengths against the schema files themselves, and the function
 * that cuts a text to them. The schemas are read as plain XML to collect each element's maxLength,
 * which is then compared with the table in both directions: no length may differ, and no table
 * entry may be unknown to the schemas. The cutting test counts characters as XML does, not UTF-16
 * units.
 */
#include "ecf/EcfTextLengths.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

namespace quorbit {
namespace {

// The maxLength of every element of one schema file that has one, by element name:
// from its named simple type or from its own restriction.
QHash<QString, int> ElementMaxLengths(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QXmlStreamReader xml(&file);
    // A type may be declared after the elements that use it, so lengths and type names are
    // collected apart and joined once the whole file is read.
    QHash<QString, int> typeLengths;
    QHash<QString, QString> elementTypes;  // element -> type, or element itself for an inline restriction
    QHash<QString, int> inlineLengths;
    QString simpleType, element;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto attributes = xml.attributes();
            // An element's own restriction sits in a simpleType without a name. That leaves this
            // variable empty, and the maxLength inside goes to the element instead of a type.
            if (xml.name() == QLatin1String("simpleType") && attributes.hasAttribute(QStringLiteral("name")))
                simpleType = attributes.value(QStringLiteral("name")).toString();
            if (xml.name() == QLatin1String("element")) {
                element = attributes.value(QStringLiteral("name")).toString();
                if (attributes.hasAttribute(QStringLiteral("type")))
                    elementTypes.insert(element, attributes.value(QStringLiteral("type")).toString());
            }
            if (xml.name() == QLatin1String("maxLength")) {
                const int length = attributes.value(QStringLiteral("value")).toInt();
                if (!simpleType.isEmpty())
                    typeLengths.insert(simpleType, length);
                else if (!element.isEmpty())
                    inlineLengths.insert(element, length);
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("simpleType")) {
            // Without this, the next inline maxLength would be credited to the last named type.
            simpleType.clear();
        }
    }
    // The reader also reports its end after an error, so this tells a complete file from one that
    // stopped halfway.
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    QHash<QString, int> lengths = inlineLengths;
    for (auto it = elementTypes.cbegin(); it != elementTypes.cend(); ++it)
        if (typeLengths.contains(it.value()))
            lengths.insert(it.key(), typeLengths.value(it.value()));
    return lengths;
}

// Every element of the table has, in every schema that declares it, the length the
// table gives; and every one is declared somewhere.
TEST(EcfTextLengths, AgreeWithTheSchemas)
{
    const QDir folder(QStringLiteral(QUORBIT_DGII_XSD_DIR));
    const QStringList files =
        folder.entryList({QStringLiteral("e-CF *.xsd"), QStringLiteral("RFCE *.xsd")}, QDir::Files, QDir::Name);
    // Stops at once if a schema file is absent or the folder is wrong, instead of comparing
    // against fewer schemas.
    ASSERT_EQ(files.size(), 11);
    QHash<QString, int> declaredIn;
    for (const QString& name : files) {
        const QHash<QString, int> lengths = ElementMaxLengths(folder.filePath(name));
        for (const EcfTextLength& entry : EcfTextLengths()) {
            const QString element = QString::fromLatin1(entry.element);
            // Not every type declares every element, so absence from one schema is no fault.
            if (!lengths.contains(element))
                continue;
            ++declaredIn[element];
            EXPECT_EQ(lengths.value(element), entry.maxLength) << name.toStdString() << ": " << entry.element;
        }
    }
    // A misspelt name in the table would be skipped in each schema above and pass unnoticed; its
    // count of 0 fails here.
    for (const EcfTextLength& entry : EcfTextLengths())
        EXPECT_GT(declaredIn.value(QString::fromLatin1(entry.element)), 0) << entry.element;
}

TEST(EcfTextLengths, CutAtWholeCharacters)
{
    const QString face = QString::fromUcs4(U"\U0001F600");  // one character, two UTF-16 units
    struct Case {
        const char* name;
        QString text;
        QString cut;
    };
    // The element used has a limit of 20. With 18 letters before "É&Ñ" the text has 21 characters,
    // so only Ñ goes; the ampersand counts as one although it is escaped longer in XML. Nineteen
    // letters and the pair make 20 characters in 21 units and are kept whole, and 25 pairs are cut
    // to 20, which is 40 units.
    const QList<Case> cases = {
        {"short text kept", QStringLiteral("CALLE 1"), QStringLiteral("CALLE 1")},
        {"exactly 20 kept", QString(20, QLatin1Char('A')), QString(20, QLatin1Char('A'))},
        {"accents and & count one each", QString(18, QLatin1Char('A')) + QStringLiteral("É&Ñ"),
         QString(18, QLatin1Char('A')) + QStringLiteral("É&")},
        {"pair at the end kept whole", QString(19, QLatin1Char('A')) + face + QStringLiteral("B"),
         QString(19, QLatin1Char('A')) + face},
        {"pair past the end dropped whole", QString(20, QLatin1Char('A')) + face, QString(20, QLatin1Char('A'))},
        {"pairs count one each", face.repeated(25), face.repeated(20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CutToEcfLength("CodigoInternoComprador", c.text), c.cut);
    }
    // An element the table does not know throws, so a wrong name in the calling code cannot let a
    // text through uncut.
    EXPECT_THROW(CutToEcfLength("Desconocido", QStringLiteral("A")), std::logic_error);
}

}  // namespace
}  // namespace quorbit
