/*
 * Checks that an e-CF document is validated against the schema of its type and that each problem
 * comes back as a Spanish sentence. The tests start from one valid invoice and break it in a
 * single place, then check it twice: as bytes, and as a libxml2 tree that must not change. The
 * rest covers the loaded schemas, which are shared by type for the whole process, and checks that
 * run on several threads at once.
 */
#include "ecf/EcfSchemaCheck.h"

#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <thread>
#include <vector>

namespace quorbit {
namespace {

// A small consumer invoice (E32) that its schema accepts once the signature's place
// is taken, as the issue leaves it before signing.
const QByteArray kValidConsumerInvoice =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<ECF xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
    "<Encabezado><Version>1.0</Version>"
    "<IdDoc><TipoeCF>32</TipoeCF><eNCF>E320000000123</eNCF><TipoIngresos>01</TipoIngresos><TipoPago>1</TipoPago>"
    "</IdDoc>"
    "<Emisor><RNCEmisor>999000004</RNCEmisor><RazonSocialEmisor>EMPRESA DE EJEMPLO</RazonSocialEmisor>"
    "<DireccionEmisor>CALLE PRIMERA 1</DireccionEmisor><FechaEmision>15-12-2026</FechaEmision></Emisor>"
    "<Comprador/>"
    "<Totales><MontoGravadoTotal>500.00</MontoGravadoTotal><MontoGravadoI1>500.00</MontoGravadoI1>"
    "<ITBIS1>18</ITBIS1><TotalITBIS>90.00</TotalITBIS><TotalITBIS1>90.00</TotalITBIS1>"
    "<MontoTotal>590.00</MontoTotal></Totales></Encabezado>"
    "<DetallesItems><Item><NumeroLinea>1</NumeroLinea><IndicadorFacturacion>1</IndicadorFacturacion>"
    "<NombreItem>ARTICULO</NombreItem><IndicadorBienoServicio>1</IndicadorBienoServicio>"
    "<CantidadItem>2.00</CantidadItem><PrecioUnitarioItem>250.00</PrecioUnitarioItem><MontoItem>500.00</MontoItem>"
    "</Item></DetallesItems>"
    "<FechaHoraFirma>15-12-2026 10:30:00</FechaHoraFirma></ECF>";

// Replaces every occurrence of the given text, so it has to be specific: "<TotalITBIS>90.00" with
// its bracket leaves TotalITBIS1 alone. The check that the text is present matters because a
// replacement that finds nothing would return the valid invoice and the case would test no fault
// at all. It is an EXPECT because an ASSERT cannot be used in a function that returns a value.
QByteArray Broken(const char* from, const QByteArray& to)
{
    QByteArray xml = kValidConsumerInvoice;
    EXPECT_TRUE(xml.contains(from)) << from;
    return xml.replace(from, to);
}

// The problems as one readable text.
std::string Told(const QStringList& problems) { return problems.join(QStringLiteral(" | ")).toStdString(); }

// Lets unique_ptr release a libxml2 document, which must go through xmlFreeDoc and not delete.
struct FreeDoc {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

QByteArray Dumped(xmlDoc* doc)
{
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpMemory(doc, &text, &size);
    // Copied before the xmlFree below, since libxml2 allocates the dump and leaves its release to
    // the caller.
    const QByteArray bytes(reinterpret_cast<const char*>(text), size);
    xmlFree(text);
    return bytes;
}

// The problems of the document held in memory as a tree, as the issue checks the
// filled document before signing it; the tree must be left as it was.
std::string ToldOfTree(const QByteArray& xml)
{
    const std::unique_ptr<xmlDoc, FreeDoc> doc(xmlReadMemory(xml.constData(), int(xml.size()), "ecf.xml", nullptr, 0));
    // A text that matches neither the empty result nor a problem sentence, so a document that does
    // not parse fails the calling test.
    if (!doc)
        return "<not parsed>";
    // Comparing the serialized text before and after catches any node the check might add and
    // leave behind, which would otherwise end up in the document to be signed.
    const QByteArray before = Dumped(doc.get());
    const std::string told = Told(EcfSchemaProblems(doc.get(), 32, false));
    EXPECT_EQ(Dumped(doc.get()), before) << "the tree is left as it was";
    return told;
}

TEST(EcfSchemaCheck, AValidDocumentHasNoProblems)
{
    EXPECT_EQ(Told(EcfSchemaProblems(kValidConsumerInvoice, 32, false)), "");
    EXPECT_EQ(ToldOfTree(kValidConsumerInvoice), "");
}

// Each broken document gives one Spanish sentence that names the element and what is
// wrong with its value, as the user reads it before the document is refused.
TEST(EcfSchemaCheck, EachProblemIsToldInSpanishNamingItsElement)
{
    struct Case {
        const char* name;
        QByteArray xml;
        QString problem;
    };
    // Each case breaks one rule and expects one sentence. "-1" is a number and "12,5" is not, yet
    // both are told as an invalid amount. For a missing element the sentence depends on what
    // follows the gap: the next sibling if there is one, the parent if the gap is at its end, or
    // the end of the document. Where Totales is missing, optional elements could stand there too,
    // but just the required one is named.
    const QList<Case> cases = {
        {"amount with a decimal comma", Broken("<MontoTotal>590.00", "<MontoTotal>12,5"),
         "El elemento MontoTotal tiene el valor '12,5', que no es un monto válido."},
        {"amount outside its pattern", Broken("<TotalITBIS>90.00", "<TotalITBIS>-1"),
         "El elemento TotalITBIS tiene el valor '-1', que no es un monto válido."},
        {"text too long", Broken("EMPRESA DE EJEMPLO", QByteArray(160, 'X')),
         "El elemento RazonSocialEmisor tiene 160 caracteres y admite como máximo 150."},
        {"text too short", Broken("<eNCF>E320000000123", "<eNCF>E32"),
         "El elemento eNCF tiene 3 caracteres y requiere al menos 13."},
        {"unknown enumeration value", Broken("<TipoPago>1", "<TipoPago>7"),
         "El elemento TipoPago tiene el valor '7', que no es uno de los admitidos (1, 2, 3)."},
        {"date in another order", Broken("<FechaEmision>15-12-2026", "<FechaEmision>2026-12-15"),
         "El elemento FechaEmision tiene el valor '2026-12-15', que no es una fecha válida (dd-mm-aaaa)."},
        {"quantity of zero", Broken("<CantidadItem>2.00", "<CantidadItem>0"),
         "El elemento CantidadItem tiene el valor '0', que debe ser mayor que 0."},
        {"line number that is no number", Broken("<NumeroLinea>1", "<NumeroLinea>uno"),
         "El elemento NumeroLinea tiene el valor 'uno', que no es un número entero válido."},
        {"missing required element", Broken("<NombreItem>ARTICULO</NombreItem>", ""),
         "Falta el elemento obligatorio NombreItem antes de IndicadorBienoServicio."},
        {"missing required element after optional ones",
         Broken("<Totales><MontoGravadoTotal>500.00</MontoGravadoTotal><MontoGravadoI1>500.00</MontoGravadoI1>"
                "<ITBIS1>18</ITBIS1><TotalITBIS>90.00</TotalITBIS><TotalITBIS1>90.00</TotalITBIS1>"
                "<MontoTotal>590.00</MontoTotal></Totales>",
                ""),
         "Falta el elemento obligatorio Totales dentro de Encabezado."},
        {"missing signature time", Broken("<FechaHoraFirma>15-12-2026 10:30:00</FechaHoraFirma>", ""),
         "Falta el elemento obligatorio FechaHoraFirma al final del documento."},
        {"element out of place", Broken("<Comprador/>", "<Comprador/><Vendedor/>"),
         "El elemento Vendedor no corresponde en ese lugar; se esperaba InformacionesAdicionales, Transporte o "
         "Totales."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Told(EcfSchemaProblems(c.xml, 32, false)), c.problem.toStdString());
        EXPECT_EQ(ToldOfTree(c.xml), c.problem.toStdString());
    }
}

TEST(EcfSchemaCheck, ADocumentThatIsNotXmlIsOneProblem)
{
    // Encabezado is never closed, so parsing fails before the schema is consulted and one general
    // sentence replaces the parser's own messages.
    EXPECT_EQ(Told(EcfSchemaProblems("<ECF><Encabezado></ECF>", 32, false)), "El documento no es un XML bien formado.");
}

// Every type's schema and the summary's come with the program and load under libxml2.
TEST(EcfSchemaCheck, EachTypesSchemaLoads)
{
    for (int type : {31, 32, 33, 34, 41, 43, 44, 45, 46, 47}) {
        SCOPED_TRACE(type);
        EXPECT_TRUE(HasEcfSchema(type, false));
        EXPECT_NE(LoadedEcfSchema(type, false), nullptr);
        // Equal pointers show that the second call returns the same object instead of parsing the
        // schema again. Callers share it, so none of them may free it.
        EXPECT_EQ(LoadedEcfSchema(type, false), LoadedEcfSchema(type, false)) << "loaded once";
    }
    // The second argument selects the summary's schema, which exists for type 32 and not for 31. A
    // type without a schema, such as 35, can be asked about quietly through HasEcfSchema but
    // throws when loaded.
    EXPECT_NE(LoadedEcfSchema(32, true), nullptr);
    EXPECT_FALSE(HasEcfSchema(35, false));
    EXPECT_FALSE(HasEcfSchema(31, true));
    EXPECT_THROW(LoadedEcfSchema(35, false), UserError);
}

// Checks running at once share the loaded schemas and keep their problems apart.
TEST(EcfSchemaCheck, ChecksOnSeveralThreadsKeepTheirOwnProblems)
{
    const QByteArray broken = Broken("<TipoPago>1", "<TipoPago>7");
    // Sized before the threads start, so the vector does not move while they run. Each thread
    // writes its own element and no lock is needed.
    std::vector<QStringList> results(8);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop goes on changing it; the documents and
    // results are captured by reference and outlive the threads, which are joined below.
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] {
            for (int round = 0; round < 20; ++round)
                results[i] = EcfSchemaProblems(i % 2 ? broken : kValidConsumerInvoice, 32, false);
        });
    for (std::thread& t : threads)
        t.join();
    // Odd threads checked the broken document and even ones the valid one. A problem that strayed
    // between threads would show as a wrong count on either side.
    for (size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(results[i].size(), i % 2 ? 1 : 0) << i;
}

}  // namespace
}  // namespace quorbit
