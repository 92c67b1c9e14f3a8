#include "ecf/EcfFiles.h"
#include "ecf/InvoiceEcfFiller.h"
#include "platform/Errors.h"
#include "session/BaseSchema.h"
#include "session/Session.h"
#include "support/EcfTestSupport.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <memory>
#include <optional>

namespace quorbit::test {
namespace {

using ecf_model::test::DgiiSchema;
using ecf_model::test::schemaErrors;

// A saved document, read back for its values by path ("/ECF/Encabezado/IdDoc/eNCF").
class SavedDocument {
public:
    explicit SavedDocument(const QByteArray& xml)
        : m_xml(xml), m_doc(xmlReadMemory(xml.constData(), int(xml.size()), "saved.xml", nullptr, XML_PARSE_NONET))
    {
    }
    ~SavedDocument() { xmlFreeDoc(m_doc); }
    SavedDocument(const SavedDocument&) = delete;
    SavedDocument& operator=(const SavedDocument&) = delete;

    bool parsed() const { return m_doc != nullptr; }
    const QByteArray& xml() const { return m_xml; }

    // The texts of the elements at the path, in document order.
    QStringList texts(const QString& path) const
    {
        QStringList result;
        forEach(path, [&](xmlNode* node) {
            xmlChar* content = xmlNodeGetContent(node);
            result << QString::fromUtf8(reinterpret_cast<const char*>(content));
            xmlFree(content);
        });
        return result;
    }
    // The text of the one element at the path; nothing when it is absent.
    std::optional<QString> text(const QString& path) const
    {
        const QStringList found = texts(path);
        if (found.isEmpty())
            return std::nullopt;
        return found.first();
    }
    // The tags of the child elements of the (first) element at the path.
    QStringList childTags(const QString& path) const
    {
        QStringList tags;
        bool first = true;
        forEach(path, [&](xmlNode* node) {
            if (!first)
                return;
            first = false;
            for (xmlNode* child = node->children; child; child = child->next)
                if (child->type == XML_ELEMENT_NODE)
                    tags << QString::fromUtf8(reinterpret_cast<const char*>(child->name));
        });
        return tags;
    }
    // The namespace declared on the root for the prefix.
    QString rootNamespace(const QString& prefix) const
    {
        for (xmlNs* ns = xmlDocGetRootElement(m_doc)->nsDef; ns; ns = ns->next)
            if (ns->prefix && QString::fromUtf8(reinterpret_cast<const char*>(ns->prefix)) == prefix)
                return QString::fromUtf8(reinterpret_cast<const char*>(ns->href));
        return {};
    }

private:
    template <class F>
    void forEach(const QString& path, F f) const
    {
        if (!m_doc)
            return;
        xmlXPathContext* context = xmlXPathNewContext(m_doc);
        const QByteArray expr = path.toUtf8();
        xmlXPathObject* found = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expr.constData()), context);
        if (found && found->nodesetval)
            for (int i = 0; i < found->nodesetval->nodeNr; ++i)
                f(found->nodesetval->nodeTab[i]);
        xmlXPathFreeObject(found);
        xmlXPathFreeContext(context);
    }

    QByteArray m_xml;
    xmlDoc* m_doc;
};

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

DgiiSchema SchemaOfType(int type)
{
    switch (type) {
    case 32: return DgiiSchema::ECF32;
    case 44: return DgiiSchema::ECF44;
    case 46: return DgiiSchema::ECF46;
    default: return DgiiSchema::ECF31;
    }
}

// One saved invoice line as the save writes it: gross = quantity x price, subtotal =
// gross less discount, net = subtotal + tax.
struct Line {
    int item;
    const char* article;
    const char* quantity;
    double price;
    const char* gross;
    const char* subtotal;
    const char* tax;
    const char* net;
    int rate;
};

const QString kCompany = QStringLiteral("01");
const QString kLocation = QStringLiteral("01");
const QString kDocumentType = QStringLiteral("FT");
constexpr qint64 kNumber = 1001;

// The sample company's invoice 1001, its rows inserted as the save writes them, and
// the values the issue prepares before the filler runs.
class InvoiceEcfFillerTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        prompt.watch(db());
        session.CurrentCompany = kCompany;
        session.CurrentLocation = kLocation;
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("ecf"));
        QDir(dir.path()).mkpath(QStringLiteral("ecf250"));
        folder = dir.filePath(QStringLiteral("ecf")) + QLatin1Char('/');
        folder250 = dir.filePath(QStringLiteral("ecf250")) + QLatin1Char('/');
    }

    void TearDown() override
    {
        EXPECT_TRUE(prompt.shownInTransaction.isEmpty());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    SessionContext ctx() { return {db(), session, prompt}; }

    void addLines(const QList<Line>& lines)
    {
        for (const Line& l : lines) {
            Row r;
            r.insert("cia_codigo", kCompany);
            r.insert("loc_codigo", kLocation);
            r.insert("tdo_codigo", kDocumentType);
            r.insert("fac_codigo", kNumber);
            r.insert("dfa_item", l.item);
            r.insert("alm_codigo", "01");
            r.insert("tpi_codigo", "01");
            r.insert("art_codigo", QString::fromLatin1(l.article));
            r.insert("dfa_cantidad", Money::parse(QString::fromLatin1(l.quantity)).toVariant());
            r.insert("dfa_precio", l.price);
            r.insert("dfa_bruto", Money::parse(QString::fromLatin1(l.gross)).toVariant());
            r.insert("dfa_subtotal", Money::parse(QString::fromLatin1(l.subtotal)).toVariant());
            r.insert("dfa_impuesto", Money::parse(QString::fromLatin1(l.tax)).toVariant());
            r.insert("dfa_neto", Money::parse(QString::fromLatin1(l.net)).toVariant());
            r.insert("dfa_porciento_itbis", l.rate);
            db().insert(BaseTable(QStringLiteral("facturas_detalle")), r);
        }
    }

    void addPayment(int item, const QString& method, const char* amount)
    {
        Row r;
        r.insert("cia_codigo", kCompany);
        r.insert("loc_codigo", kLocation);
        r.insert("tdo_codigo", kDocumentType);
        r.insert("fac_codigo", kNumber);
        r.insert("fpa_item", item);
        r.insert("fpa_codigo", method);
        r.insert("fpa_monto", Money::parse(QString::fromLatin1(amount)).toVariant());
        db().insert(BaseTable(QStringLiteral("facturas_formas_pago")), r);
    }

    void addPaymentMethod(const QString& code, const QString& kind)
    {
        Row r;
        r.insert("cia_codigo", kCompany);
        r.insert("fpa_codigo", code);
        r.insert("fpa_descripcion", code);
        r.insert("fpa_tipo", kind);
        db().insert(BaseTable(QStringLiteral("formas_pago")), r);
    }

    // A type-31 invoice of the sample's company customer "4" (RNC 999000002); the
    // tests change what they are about.
    EcfIssueValues values(int type, const char* tax, const char* net)
    {
        EcfIssueValues v;
        v.company = kCompany;
        v.location = kLocation;
        v.documentType = kDocumentType;
        v.number = kNumber;
        v.ecfType = type;
        v.ecfTypeMark = QString::number(type);
        v.receiptType = QStringLiteral("E") + v.ecfTypeMark;
        v.encf = QStringLiteral("E") + QString::number(type) + QStringLiteral("0000000017 ");
        v.customerCode = QStringLiteral("4");
        v.customerName = QStringLiteral("EMPRESA CLIENTE DE EJEMPLO, S.R.L.");
        v.sellerCode = QStringLiteral("01");
        v.buyerProvince = QStringLiteral("010000");
        v.buyerSector = QStringLiteral("010101");
        v.transparentItbis = QStringLiteral("S");
        v.issuerName = QStringLiteral("EMPRESA DE EJEMPLO, S.R.L.");
        v.issuerRnc = QStringLiteral("999000001");
        v.issuerAddress = QStringLiteral("CALLE DE EJEMPLO NO. 1");
        v.buyerTaxId = QStringLiteral("999000002");
        v.invoiceTax = Money::parse(QString::fromLatin1(tax));
        v.invoiceNet = Money::parse(QString::fromLatin1(net));
        v.invoiceTotal = v.invoiceNet;
        v.sequenceExpiryDate = QStringLiteral("31-12-2027");
        v.paymentKind = 1;
        v.issueDate = QStringLiteral("14-12-2026");
        v.signatureTime = QStringLiteral("09:05:07");
        v.signatureDateText = v.issueDate;
        v.settings.folder = folder;
        v.settings.folder250 = folder250;
        return v;
    }

    // Fills the invoice, checks that the saved document validates against its type's
    // schema (with the signature's placeholder) and returns it.
    std::unique_ptr<SavedDocument> fill(EcfIssueValues& v)
    {
        GeneraFacturaXML_Local_E31(ctx(), v);
        auto doc = std::make_unique<SavedDocument>(ReadFile(v.ecfFilePath));
        EXPECT_TRUE(doc->parsed()) << v.ecfFilePath.toStdString();
        EXPECT_EQ(schemaErrors(doc->xml(), SchemaOfType(v.ecfType)), QStringList());
        return doc;
    }

    std::unique_ptr<SavedDocument> summarise(EcfIssueValues& v)
    {
        GeneraXMLResumenFCE(ctx(), v);
        auto doc = std::make_unique<SavedDocument>(ReadFile(v.ecfFilePath));
        EXPECT_TRUE(doc->parsed()) << v.ecfFilePath.toStdString();
        EXPECT_EQ(schemaErrors(doc->xml(), DgiiSchema::RFCE), QStringList());
        return doc;
    }

    QStringList filesIn(const QString& path) const { return QDir(path).entryList(QDir::Files); }

    Session session;
    QTemporaryDir dir;
    QString folder;
    QString folder250;
};

// Restores the default locale at the end of a test that changes it.
class DefaultLocale {
public:
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved = QLocale();
};

TEST_P(InvoiceEcfFillerTest, TaxCreditInvoiceIsFilledElementByElementAndValid)
{
    // A workstation that writes "1.303,20": the document's amounts keep '.'.
    DefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    db().execute(QStringLiteral("UPDATE clientes SET clt_contacto = ? WHERE cia_codigo = ? AND clt_codigo = ?"),
                 {QStringLiteral(" JUAN PEREZ "), kCompany, QStringLiteral("4")});
    addLines({{1, "0001", "2", 250, "500.00", "500.00", "90.00", "590.00", 18},
              {2, "0002", "1", 320, "320.00", "320.00", "51.20", "371.20", 16},
              {3, "0005", "4", 95, "380.00", "342.00", "0.00", "342.00", 0}});
    addPayment(1, QStringLiteral("EF"), "1000.00");
    addPayment(2, QStringLiteral("TC"), "303.20");
    EcfIssueValues v = values(31, "141.20", "1303.20");

    auto doc = fill(v);

    const QString fileName = QStringLiteral("999000001E310000000017.xml");
    EXPECT_EQ(filesIn(folder), QStringList{fileName});
    EXPECT_EQ(filesIn(folder250), QStringList());
    EXPECT_EQ(v.ecfFilePath, folder + fileName);
    EXPECT_EQ(v.fullEcfCopyPath, QString());
    EXPECT_EQ(v.fullEcfCopyName, QString());
    EXPECT_EQ(v.signatureDateText, QStringLiteral("14-12-2026 09:05:07"));
    EXPECT_EQ(v.totalAmountText, QStringLiteral("1303.20"));

    EXPECT_TRUE(doc->xml().startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>")) << doc->xml().left(60).constData();
    EXPECT_EQ(doc->rootNamespace(QStringLiteral("xsi")), QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"));
    EXPECT_EQ(doc->rootNamespace(QStringLiteral("xsd")), QStringLiteral("http://www.w3.org/2001/XMLSchema"));
    EXPECT_EQ(doc->childTags("/ECF"), (QStringList{"Encabezado", "DetallesItems", "FechaHoraFirma"}));
    EXPECT_EQ(doc->text("/ECF/Encabezado/Version"), QStringLiteral("1.0"));

    EXPECT_EQ(doc->childTags("/ECF/Encabezado/IdDoc"),
              (QStringList{"TipoeCF", "eNCF", "FechaVencimientoSecuencia", "IndicadorMontoGravado", "TipoIngresos",
                           "TipoPago", "TablaFormasPago"}));
    EXPECT_EQ(doc->text("/ECF/Encabezado/IdDoc/TipoeCF"), QStringLiteral("31"));
    EXPECT_EQ(doc->text("/ECF/Encabezado/IdDoc/eNCF"), QStringLiteral("E310000000017"));
    EXPECT_EQ(doc->text("/ECF/Encabezado/IdDoc/FechaVencimientoSecuencia"), QStringLiteral("31-12-2027"));
    EXPECT_EQ(doc->text("/ECF/Encabezado/IdDoc/IndicadorMontoGravado"), QStringLiteral("1"));
    EXPECT_EQ(doc->text("/ECF/Encabezado/IdDoc/TipoIngresos"), QStringLiteral("01"));
    EXPECT_EQ(doc->texts("/ECF/Encabezado/IdDoc/TablaFormasPago/FormaDePago/FormaPago"), (QStringList{"1", "3"}));
    EXPECT_EQ(doc->texts("/ECF/Encabezado/IdDoc/TablaFormasPago/FormaDePago/MontoPago"),
              (QStringList{"1000.00", "303.20"}));

    EXPECT_EQ(doc->childTags("/ECF/Encabezado/Emisor"),
              (QStringList{"RNCEmisor", "RazonSocialEmisor", "NombreComercial", "DireccionEmisor", "Municipio",
                           "Provincia", "CodigoVendedor", "NumeroFacturaInterna", "FechaEmision"}));
    EXPECT_EQ(doc->text("/ECF/Encabezado/Emisor/NumeroFacturaInterna"), QStringLiteral("1001"));
    EXPECT_EQ(doc->text("/ECF/Encabezado/Emisor/FechaEmision"), QStringLiteral("14-12-2026"));

    EXPECT_EQ(doc->childTags("/ECF/Encabezado/Comprador"),
              (QStringList{"RNCComprador", "RazonSocialComprador", "ContactoComprador", "DireccionComprador",
                           "MunicipioComprador", "ProvinciaComprador", "FechaEntrega", "CodigoInternoComprador"}));
    EXPECT_EQ(doc->text("/ECF/Encabezado/Comprador/ContactoComprador"), QStringLiteral("JUAN PEREZ"));
    EXPECT_EQ(doc->text("/ECF/Encabezado/Comprador/DireccionComprador"), QStringLiteral("CALLE DE EJEMPLO NO. 4"));

    EXPECT_EQ(doc->childTags("/ECF/Encabezado/Totales"),
              (QStringList{"MontoGravadoTotal", "MontoGravadoI1", "MontoGravadoI2", "MontoExento", "ITBIS1", "ITBIS2",
                           "TotalITBIS", "TotalITBIS1", "TotalITBIS2", "MontoTotal"}));
    EXPECT_EQ(doc->texts("/ECF/Encabezado/Totales/*"),
              (QStringList{"820.00", "500.00", "320.00", "342.00", "18", "16", "141.20", "90.00", "51.20", "1303.20"}));

    EXPECT_EQ(doc->childTags("/ECF/DetallesItems/Item[1]"),
              (QStringList{"NumeroLinea", "IndicadorFacturacion", "NombreItem", "IndicadorBienoServicio", "CantidadItem",
                           "UnidadMedida", "PrecioUnitarioItem", "MontoItem"}));
    EXPECT_EQ(doc->texts("/ECF/DetallesItems/Item/NumeroLinea"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(doc->texts("/ECF/DetallesItems/Item/IndicadorFacturacion"), (QStringList{"1", "2", "4"}));
    EXPECT_EQ(doc->texts("/ECF/DetallesItems/Item/NombreItem"),
              (QStringList{"ARROZ 5 LB (EJEMPLO)", "ACEITE 1 LT (EJEMPLO)", "LECHE 1 LT (EJEMPLO)"}));
    EXPECT_EQ(doc->texts("/ECF/DetallesItems/Item/CantidadItem"), (QStringList{"2.00", "1.00", "4.00"}));
    EXPECT_EQ(doc->texts("/ECF/DetallesItems/Item/UnidadMedida"), (QStringList{"43", "43", "43"}));
    EXPECT_EQ(doc->texts("/ECF/DetallesItems/Item/PrecioUnitarioItem"), (QStringList{"295.00", "371.20", "85.50"}));
    EXPECT_EQ(doc->texts("/ECF/DetallesItems/Item/MontoItem"), (QStringList{"590.00", "371.20", "342.00"}));
    EXPECT_EQ(doc->text("/ECF/FechaHoraFirma"), QStringLiteral("14-12-2026 09:05:07"));
}

// The elements each type decides, and that the document of each type validates.
TEST_P(InvoiceEcfFillerTest, EachTypeWritesItsOwnElements)
{
    // Line 1: a saved price of six decimals, net 500.25 for 2 units (500.25 / 2 =
    // 250.125). Line 2: taxed at 18 %.
    addLines({{1, "0001", "2", 250.123456, "500.25", "500.25", "0.00", "500.25", 18},
              {2, "0002", "1", 320, "320.00", "320.00", "57.60", "377.60", 18}});
    struct Case {
        int type;
        const char* tax;
        QStringList idDoc;
        QStringList totals;
        QStringList totalValues;
        QStringList indicators;
        QStringList unitPrices;
        QStringList amounts;
    };
    const QList<Case> cases{
        // A consumer invoice has no sequence expiry date; a line at 18 % without tax
        // carries indicator 1 and counts as exempt, not in the 18 % base.
        {32, "57.60",
         {"TipoeCF", "eNCF", "IndicadorMontoGravado", "TipoIngresos", "TipoPago"},
         {"MontoGravadoTotal", "MontoGravadoI1", "MontoExento", "ITBIS1", "TotalITBIS", "TotalITBIS1", "MontoTotal"},
         {"320.00", "320.00", "500.25", "18", "57.60", "57.60", "877.85"},
         {"1", "1"},
         {"250.13", "377.60"},
         {"500.26", "377.60"}},
        // Special regimes: every line at 0 %, the saved prices, no taxable base, no
        // amount indicator.
        {44, "0.00",
         {"TipoeCF", "eNCF", "FechaVencimientoSecuencia", "TipoIngresos", "TipoPago"},
         {"MontoExento", "MontoTotal"},
         {"500.25", "877.85"},
         {"4", "4"},
         {"250.12", "320.00"},
         {"500.24", "320.00"}},
        // Exports: the six totals of the 0 % rate, whatever the lines hold.
        {46, "0.00",
         {"TipoeCF", "eNCF", "FechaVencimientoSecuencia", "TipoIngresos", "TipoPago"},
         {"MontoGravadoTotal", "MontoGravadoI3", "ITBIS3", "TotalITBIS", "TotalITBIS3", "MontoTotal"},
         {"877.85", "877.85", "0", "0.00", "0.00", "877.85"},
         {"1", "1"},
         {"250.13", "377.60"},
         {"500.26", "377.60"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EcfIssueValues v = values(c.type, c.tax, "877.85");
        auto doc = fill(v);
        EXPECT_EQ(doc->childTags("/ECF/Encabezado/IdDoc"), c.idDoc);
        EXPECT_EQ(doc->childTags("/ECF/Encabezado/Totales"), c.totals);
        EXPECT_EQ(doc->texts("/ECF/Encabezado/Totales/*"), c.totalValues);
        EXPECT_EQ(doc->texts("/ECF/DetallesItems/Item/IndicadorFacturacion"), c.indicators);
        EXPECT_EQ(doc->texts("/ECF/DetallesItems/Item/PrecioUnitarioItem"), c.unitPrices);
        EXPECT_EQ(doc->texts("/ECF/DetallesItems/Item/MontoItem"), c.amounts);
    }
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(InvoiceEcfFillerTest);

}  // namespace quorbit::test
