#include "ecf/EcfSchemaCheck.h"

#include "platform/Errors.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>
#include <libxml/xmlversion.h>

#include <map>
#include <memory>
#include <mutex>

// The schemas are a resource of a static library: its registration is called by name
// (outside any namespace) before the first read, or the linker may leave it out.
static void RegisterDgiiSchemaResources() { Q_INIT_RESOURCE(dgii_xsd); }

namespace quorbit {

namespace {

#if LIBXML_VERSION >= 21200
using ErrorArgument = const xmlError*;
#else
using ErrorArgument = xmlError*;
#endif

const char* const kSignatureNamespace = "http://www.w3.org/2000/09/xmldsig#";

QString SchemaFileName(int ecfType, bool summary)
{
    if (summary)
        return ecfType == 32 ? QStringLiteral("RFCE 32 v.1.0.xsd") : QString();
    static const QSet<int> types = {31, 32, 33, 34, 41, 43, 44, 45, 46, 47};
    return types.contains(ecfType) ? QStringLiteral("e-CF %1 v.1.0.xsd").arg(ecfType) : QString();
}

// Each compiled schema by file name. The schemas live as long as the process (a
// validation may be using one at any time) and are freed at its end.
struct SchemaCache {
    std::mutex mutex;
    std::map<QString, xmlSchema*> loaded;

    SchemaCache() = default;
    SchemaCache(const SchemaCache&) = delete;
    SchemaCache& operator=(const SchemaCache&) = delete;
    ~SchemaCache()
    {
        for (const auto& [name, schema] : loaded)
            xmlSchemaFree(schema);
    }
};

SchemaCache& Cache()
{
    static SchemaCache cache;
    return cache;
}

void CollectSchemaError(void* context, ErrorArgument error)
{
    if (error->level == XML_ERR_WARNING || error->level == XML_ERR_NONE)
        return;
    static_cast<QStringList*>(context)->append(QString::fromUtf8(error->message).trimmed());
}

// One failure of a validation, kept until the document is gone through.
struct Failure {
    int code = 0;
    xmlNode* node = nullptr;
    QString message;
};

void CollectFailure(void* context, ErrorArgument error)
{
    if (error->level == XML_ERR_WARNING || error->level == XML_ERR_NONE)
        return;
    static_cast<QList<Failure>*>(context)->append(
        {error->code, static_cast<xmlNode*>(error->node), QString::fromUtf8(error->message).trimmed()});
}

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct ParserFree {
    void operator()(xmlParserCtxt* parser) const { xmlFreeParserCtxt(parser); }
};
struct ValidatorFree {
    void operator()(xmlSchemaValidCtxt* validator) const { xmlSchemaFreeValidCtxt(validator); }
};

QString NameOf(const xmlNode* node)
{
    return node && node->name ? QString::fromUtf8(reinterpret_cast<const char*>(node->name)) : QString();
}

QString ContentOf(xmlNode* node)
{
    if (!node)
        return {};
    xmlChar* content = xmlNodeGetContent(node);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return text.size() > 60 ? text.left(57) + QStringLiteral("...") : text;
}

// The texts libxml2 quotes in its message ('160', '150'), in order.
QStringList Quoted(const QString& message)
{
    static const QRegularExpression quoted(QStringLiteral("'([^']*)'"));
    QStringList texts;
    for (auto it = quoted.globalMatch(message); it.hasNext();)
        texts << it.next().captured(1);
    return texts;
}

// The element names of "Expected is ( A )" or "Expected is one of ( A, B, C )".
QStringList ExpectedElements(const QString& message)
{
    static const QRegularExpression expected(QStringLiteral("Expected is (?:one of )?\\( (.*) \\)"));
    const QRegularExpressionMatch m = expected.match(message);
    if (!m.hasMatch())
        return {};
    QStringList names = m.captured(1).split(QStringLiteral(", "), Qt::SkipEmptyParts);
    for (QString& name : names) {
        // A namespaced name is written "{namespace}Name".
        const qsizetype close = name.lastIndexOf(QLatin1Char('}'));
        if (close >= 0)
            name = name.mid(close + 1);
        name = name.trimmed();
    }
    return names;
}

QString ListText(const QStringList& names)
{
    if (names.size() <= 1)
        return names.value(0);
    return QStringList(names.mid(0, names.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" o ") +
           names.last();
}

bool IsAmountElement(const QString& element)
{
    static const QRegularExpression amount(
        QStringLiteral("Monto|^Total|Precio|^Valor|^Descuento|^Recargo|^Subtotal|Retenido|Retencion|^ITBIS\\D"));
    return amount.match(element).hasMatch();
}

// What the value should have been, from the element's name and the pattern it broke.
QString ValueKind(const QString& element, const QString& rule)
{
    const bool datePattern = rule.contains(QLatin1String("3[01]"));
    if (datePattern && rule.contains(QLatin1Char(':')))
        return QStringLiteral("una fecha y hora válida (dd-mm-aaaa hh:mm:ss)");
    if (datePattern)
        return QStringLiteral("una fecha válida (dd-mm-aaaa)");
    if (rule.contains(QLatin1Char('@')))
        return QStringLiteral("un correo electrónico válido");
    if (rule.contains(QLatin1String("\\d{3}-\\d{3}-\\d{4}")))
        return QStringLiteral("un teléfono válido (999-999-9999)");
    if (rule.contains(QLatin1String("[0-9]{11}|[0-9]{9}")))
        return QStringLiteral("un RNC o cédula válido");
    if (rule.contains(QLatin1String("{13")))
        return QStringLiteral("un e-NCF válido");
    if (rule.contains(QStringLiteral("ñÑ")))
        return QStringLiteral("un texto de solo letras");
    const bool numeric = rule.contains(QLatin1String("[0-9]")) || rule.contains(QLatin1String("\\d"));
    if (numeric && IsAmountElement(element))
        return QStringLiteral("un monto válido");
    if (numeric)
        return QStringLiteral("un número válido");
    return QStringLiteral("un valor con el formato que exige la DGII");
}

// Whether an element named `name` follows `node` (or is `node`) among its siblings.
bool AmongFollowing(const xmlNode* node, const QString& name)
{
    for (const xmlNode* n = node; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && NameOf(n) == name)
            return true;
    return false;
}

// The wrong place of an element, or the required element missing before it, at the
// end of its parent or at the end of the document. Of the elements libxml2 lists as
// expected in a sequence, the optional ones come first and the last is the one that
// may not be left out.
QString ContentSentence(const Failure& f, const QString& element)
{
    const QStringList expected = ExpectedElements(f.message);
    const QString required = expected.isEmpty() ? QString() : expected.last();
    if (f.message.contains(QLatin1String("Missing child"))) {
        if (required.isEmpty())
            return QStringLiteral("Faltan elementos obligatorios dentro de %1.").arg(element);
        return QStringLiteral("Falta el elemento obligatorio %1 dentro de %2.").arg(required, element);
    }
    // The signature's stand-in, the root's last child, found where an element was
    // still due: the document ends too early.
    const bool atEnd = f.node && !f.node->next && f.node->parent && f.node->parent->type == XML_ELEMENT_NODE &&
                       !f.node->parent->parent->parent && element == QLatin1String("Signature");
    if (atEnd && !required.isEmpty())
        return QStringLiteral("Falta el elemento obligatorio %1 al final del documento.").arg(required);
    if (!required.isEmpty() && !AmongFollowing(f.node, required))
        return QStringLiteral("Falta el elemento obligatorio %1 antes de %2.").arg(required, element);
    if (expected.isEmpty())
        return QStringLiteral("El elemento %1 no corresponde en ese lugar.").arg(element);
    return QStringLiteral("El elemento %1 no corresponde en ese lugar; se esperaba %2.").arg(element, ListText(expected));
}

// One failure as the user reads it.
QString Sentence(const Failure& f)
{
    const QString element = NameOf(f.node);
    const QString value = ContentOf(f.node);
    // The message without its "Element 'X': [facet 'pattern'] " start.
    static const QRegularExpression start(QStringLiteral("^Element '[^']*': (\\[facet '[^']*'\\] )?"));
    const QStringList quoted = Quoted(QString(f.message).remove(start));
    const QString has = QStringLiteral("El elemento %1 tiene el valor '%2', ").arg(element, value);
    switch (f.code) {
    case XML_SCHEMAV_CVC_PATTERN_VALID:
        return has + QStringLiteral("que no es %1.").arg(ValueKind(element, quoted.value(1)));
    case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_1:
    case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_2:
    case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_3:
        // The schemas' types are texts, decimals and integers: only a number fails to
        // parse as its type.
        if (IsAmountElement(element))
            return has + QStringLiteral("que no es un monto válido.");
        if (quoted.value(1).contains(QLatin1String("Decimal")))
            return has + QStringLiteral("que no es un número válido.");
        return has + QStringLiteral("que no es un número entero válido.");
    case XML_SCHEMAV_CVC_MAXLENGTH_VALID:
        return QStringLiteral("El elemento %1 tiene %2 caracteres y admite como máximo %3.")
            .arg(element, quoted.value(0), quoted.value(1));
    case XML_SCHEMAV_CVC_MINLENGTH_VALID:
        return QStringLiteral("El elemento %1 tiene %2 caracteres y requiere al menos %3.")
            .arg(element, quoted.value(0), quoted.value(1));
    case XML_SCHEMAV_CVC_LENGTH_VALID:
        return QStringLiteral("El elemento %1 tiene %2 caracteres y debe tener exactamente %3.")
            .arg(element, quoted.value(0), quoted.value(1));
    case XML_SCHEMAV_CVC_ENUMERATION_VALID:
        return has + QStringLiteral("que no es uno de los admitidos (%1).").arg(quoted.mid(1).join(QStringLiteral(", ")));
    case XML_SCHEMAV_CVC_MININCLUSIVE_VALID:
        return has + QStringLiteral("que es menor que el mínimo admitido (%1).").arg(quoted.value(1));
    case XML_SCHEMAV_CVC_MINEXCLUSIVE_VALID:
        return has + QStringLiteral("que debe ser mayor que %1.").arg(quoted.value(1));
    case XML_SCHEMAV_CVC_MAXINCLUSIVE_VALID:
        return has + QStringLiteral("que es mayor que el máximo admitido (%1).").arg(quoted.value(1));
    case XML_SCHEMAV_CVC_MAXEXCLUSIVE_VALID:
        return has + QStringLiteral("que debe ser menor que %1.").arg(quoted.value(1));
    case XML_SCHEMAV_CVC_TOTALDIGITS_VALID:
        return has + QStringLiteral("que tiene más dígitos de los %1 admitidos.").arg(quoted.value(1));
    case XML_SCHEMAV_CVC_FRACTIONDIGITS_VALID:
        return has + QStringLiteral("que tiene más decimales de los %1 admitidos.").arg(quoted.value(1));
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_2_3:
        return QStringLiteral("El elemento %1 no admite texto, solo otros elementos.").arg(element);
    case XML_SCHEMAV_ELEMENT_CONTENT:
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_2_4:
        return ContentSentence(f, element);
    default:
        if (f.message.contains(QLatin1String("Expected is")))
            return ContentSentence(f, element);
        if (element.isEmpty())
            return QStringLiteral("El documento no cumple el formato exigido.");
        return QStringLiteral("El elemento %1 no cumple el formato exigido.").arg(element);
    }
}

}  // namespace

bool HasEcfSchema(int ecfType, bool summary) { return !SchemaFileName(ecfType, summary).isEmpty(); }

xmlSchema* LoadedEcfSchema(int ecfType, bool summary)
{
    const QString name = SchemaFileName(ecfType, summary);
    if (name.isEmpty())
        throw UserError(QStringLiteral("No hay formato de la DGII para el comprobante electrónico de tipo %1.")
                            .arg(ecfType));
    SchemaCache& cache = Cache();
    const std::lock_guard<std::mutex> lock(cache.mutex);
    const auto found = cache.loaded.find(name);
    if (found != cache.loaded.end())
        return found->second;

    RegisterDgiiSchemaResources();
    QFile file(QStringLiteral(":/dgii-xsd/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("No se encontró el formato de la DGII \"%1\".").arg(name));
    const QByteArray text = file.readAll();
    QStringList errors;
    xmlSchemaParserCtxt* parser = xmlSchemaNewMemParserCtxt(text.constData(), int(text.size()));
    xmlSchemaSetParserStructuredErrors(parser, &CollectSchemaError, &errors);
    xmlSchema* schema = xmlSchemaParse(parser);
    xmlSchemaFreeParserCtxt(parser);
    if (!schema)
        throw UserError(QStringLiteral("No se pudo cargar el formato de la DGII \"%1\": %2")
                            .arg(name, errors.join(QLatin1Char(' '))));
    cache.loaded[name] = schema;
    return schema;
}

namespace {

// The problems of the document against the schema. The signature every schema
// requires as the root's last child is stood in for by an empty one while the
// document is checked, and taken out again.
QStringList ProblemsOf(xmlDoc* doc, xmlSchema* schema)
{
    xmlNode* root = doc ? xmlDocGetRootElement(doc) : nullptr;
    if (!root)
        return {QStringLiteral("El documento no es un XML bien formado.")};

    xmlNode* signature = xmlNewDocNode(doc, nullptr, BAD_CAST "Signature", nullptr);
    if (!signature)
        throw std::bad_alloc();
    struct Placeholder {
        xmlNode* node;
        ~Placeholder()
        {
            xmlUnlinkNode(node);
            xmlFreeNode(node);
        }
    } placeholder{signature};
    xmlSetNs(signature, xmlNewNs(signature, BAD_CAST kSignatureNamespace, nullptr));
    xmlAddChild(root, signature);

    QList<Failure> failures;
    const std::unique_ptr<xmlSchemaValidCtxt, ValidatorFree> validator(xmlSchemaNewValidCtxt(schema));
    if (!validator)
        throw std::bad_alloc();
    xmlSchemaSetValidStructuredErrors(validator.get(), &CollectFailure, &failures);
    const int result = xmlSchemaValidateDoc(validator.get(), doc);

    // One sentence per element: a value that breaks two facets is told once.
    QStringList problems;
    QSet<const xmlNode*> told;
    for (const Failure& f : failures) {
        if (f.node && told.contains(f.node))
            continue;
        told.insert(f.node);
        problems << Sentence(f);
    }
    if (result != 0 && problems.isEmpty())
        problems << QStringLiteral("El documento no cumple el formato exigido.");
    return problems;
}

}  // namespace

QStringList EcfSchemaProblems(const QByteArray& unsignedXml, int ecfType, bool summary)
{
    xmlSchema* schema = LoadedEcfSchema(ecfType, summary);

    const std::unique_ptr<xmlParserCtxt, ParserFree> parser(xmlNewParserCtxt());
    if (!parser)
        throw std::bad_alloc();
    const std::unique_ptr<xmlDoc, DocFree> doc(
        xmlCtxtReadMemory(parser.get(), unsignedXml.constData(), int(unsignedXml.size()), "ecf.xml", nullptr,
                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    return ProblemsOf(doc.get(), schema);
}

QStringList EcfSchemaProblems(xmlDoc* unsignedDocument, int ecfType, bool summary)
{
    return ProblemsOf(unsignedDocument, LoadedEcfSchema(ecfType, summary));
}

}  // namespace quorbit
