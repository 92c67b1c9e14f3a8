/*
 * Checks the XML files an electronic-invoice filler produces, by filling them from rows put into a
 * test database and reading the result back from disk. A test inserts lines and payments, prepares
 * an EcfIssueValues and passes it through fill or summarise, which parse the file at the path the
 * filler left in those values and validate it against a schema. The test then compares tags and
 * texts by XPath, along with the values the filler changed. Lines must be in the database before
 * the fill, and a summary is made from values that an earlier fill has completed. Rows and values
 * are tied together by the shared company, location, document type and number constants.
 */
#include "ecf/EcfFiles.h"
#include "ecf/InvoiceEcfFiller.h"
#include "ecf/SigningService.h"
#include "platform/Errors.h"
#include "schema/BaseSchema.h"
#include "session/Session.h"
#include "support/EcfIdentities.h"
#include "support/EcfTestSupport.h"
#include "support/TestCertificates.h"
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
    // Parsing may fail, for instance on the empty bytes ReadFile returns for a file it cannot
    // open; m_doc is then null and parsed() tells it. XML_PARSE_NONET keeps the parser from
    // fetching anything over the network.
    explicit SavedDocument(const QByteArray& xml)
        : m_xml(xml), m_doc(xmlReadMemory(xml.constData(), int(xml.size()), "saved.xml", nullptr, XML_PARSE_NONET))
    {
    }
    // The object owns the libxml2 tree. xmlFreeDoc accepts null, so a document that did not parse
    // needs no special case.
    ~SavedDocument() { xmlFreeDoc(m_doc); }
    // A copy would hold the same xmlDoc pointer and free it a second time, so the class is not
    // copyable; fill and summarise hand it out through a unique_ptr instead.
    SavedDocument(const SavedDocument&) = delete;
    SavedDocument& operator=(const SavedDocument&) = delete;

    bool parsed() const { return m_doc != nullptr; }
    // The bytes exactly as read from disk, for checks that parsing would hide: the XML
    // declaration, escapes such as "&amp;" and comparisons of whole files.
    const QByteArray& xml() const { return m_xml; }

    // The texts of the elements at the path, in document order.
    QStringList texts(const QString& path) const
    {
        QStringList result;
        forEach(path, [&](xmlNode* node) {
            // xmlNodeGetContent returns a newly allocated string that the caller owns, so it is
            // copied into a QString and then released with xmlFree.
            xmlChar* content = xmlNodeGetContent(node);
            result << QString::fromUtf8(reinterpret_cast<const char*>(content));
            xmlFree(content);
        });
        return result;
    }
    // The text of the one element at the path; nothing when it is absent.
    std::optional<QString> text(const QString& path) const
    {
        // Further matches are ignored here, so a test that cares how many elements there are has
        // to use texts. An element that is present but empty gives an empty string, which differs
        // from the nullopt of an absent one.
        const QStringList found = texts(path);
        if (found.isEmpty())
            return std::nullopt;
        return found.first();
    }
    // The tags of the child elements of the (first) element at the path.
    QStringList childTags(const QString& path) const
    {
        QStringList tags;
        // forEach cannot be stopped early, so this flag makes the callback ignore the matches
        // after the first: "/ECF/DetallesItems/Item" describes the first item even when there are
        // several.
        bool first = true;
        forEach(path, [&](xmlNode* node) {
            if (!first)
                return;
            first = false;
            // Text and comment nodes, such as the white space of an indented file, are skipped.
            // The order is that of the document, so comparing with a list checks order, presence
            // and absence at once. An absent element and one without children both give an empty
            // list.
            for (xmlNode* child = node->children; child; child = child->next)
                if (child->type == XML_ELEMENT_NODE)
                    tags << QString::fromUtf8(reinterpret_cast<const char*>(child->name));
        });
        return tags;
    }
    // The namespace declared on the root for the prefix.
    QString rootNamespace(const QString& prefix) const
    {
        // nsDef is the linked list of the declarations written on the root itself. A default
        // namespace has a null prefix and is passed over, and an undeclared prefix gives an empty
        // string. Needs a document that parsed.
        for (xmlNs* ns = xmlDocGetRootElement(m_doc)->nsDef; ns; ns = ns->next)
            if (ns->prefix && QString::fromUtf8(reinterpret_cast<const char*>(ns->prefix)) == prefix)
                return QString::fromUtf8(reinterpret_cast<const char*>(ns->href));
        return {};
    }

private:
    // Evaluates the path as XPath 1.0 and calls f with each matching node. No namespace prefix is
    // registered, so the plain names in the tests' paths match only elements that are in no
    // namespace. The nodes belong to m_doc, and f must not free them.
    template <class F>
    void forEach(const QString& path, F f) const
    {
        if (!m_doc)
            return;
        xmlXPathContext* context = xmlXPathNewContext(m_doc);
        // Held in a variable because the pointer handed to the evaluation must stay valid for the
        // whole call; path.toUtf8().constData() stored as a pointer would dangle.
        const QByteArray expr = path.toUtf8();
        xmlXPathObject* found = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expr.constData()), context);
        // The result is null for an expression that cannot be evaluated, and the node set may be
        // null when nothing matches; in both cases f is not called and the callers return their
        // empty results.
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
    // A missing file gives empty bytes rather than an error. In fill and summarise that shows up
    // as a document that did not parse, reported with its path.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

DgiiSchema SchemaOfType(int type)
{
    // Every type without a case of its own is checked against the type-31 schema, so a test for a
    // further type needs a case here first, or its document is validated against the wrong rules.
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
    // Nothing is computed from these fields: addLines inserts them as given, so a test must work
    // the amounts out itself and can also build lines that do not add up. For example 2 x 250
    // gives gross and subtotal 500.00, 18 % of it is tax 90.00, and net is 590.00; 4 x 95 = 380.00
    // less a discount of 38.00 gives subtotal 342.00.
    int item;
    const char* article;
    // Quantities and amounts are decimal text that Money::parse reads, so 0.1-like values do not
    // pass through a double first.
    const char* quantity;
    // A double, unlike the amounts, since some tests save prices of six decimals such as 33.333333
    // to see how the document rounds them.
    double price;
    const char* gross;
    const char* subtotal;
    const char* tax;
    const char* net;
    // The ITBIS rate in percent (18, 16, 0). It does not settle the treatment alone: a line at 18
    // with tax 0.00 is expected as exempt.
    int rate;
};

// The key that addLines and addPayment write on their rows and values() puts into the issue's
// values. The two sides have to agree, or the filler would look for a different invoice than the
// one inserted.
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
        // The base fixture goes first because the next statement already uses db().
        DatabaseTest::SetUp();
        prompt.watch(db());
        session.CurrentCompany = kCompany;
        session.CurrentLocation = kLocation;
        // A fatal failure in SetUp keeps gtest from running the test body, so no test goes on
        // without a place for its files.
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("ecf"));
        QDir(dir.path()).mkpath(QStringLiteral("ecf250"));
        // Both folders end in '/' because paths are built by plain concatenation, in the
        // expectations here (folder + fileName) as in the paths the filler returns.
        folder = dir.filePath(QStringLiteral("ecf")) + QLatin1Char('/');
        folder250 = dir.filePath(QStringLiteral("ecf250")) + QLatin1Char('/');
    }

    void TearDown() override
    {
        // Runs after every test of the fixture, so any of them fails if the prompt has recorded an
        // entry in shownInTransaction, whatever the test itself was about.
        EXPECT_TRUE(prompt.shownInTransaction.isEmpty());
        // Undoes the watch of SetUp while the database is still there, before the base class tears
        // down.
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    // Built afresh for each call from the fixture's own parts, which is why a test can read in
    // prompt what the filler showed during the call.
    SessionContext ctx() { return {db(), session, prompt}; }

    // Adds to the lines already stored. A test that loops over different sets of lines therefore
    // deletes facturas_detalle before each call, as the item numbers repeat from case to case.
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
            // Inserted as the double it is, without going through Money like the amounts around
            // it, so that all the decimals of a price such as 250.123456 are handed to the
            // database.
            r.insert("dfa_precio", l.price);
            r.insert("dfa_bruto", Money::parse(QString::fromLatin1(l.gross)).toVariant());
            r.insert("dfa_subtotal", Money::parse(QString::fromLatin1(l.subtotal)).toVariant());
            r.insert("dfa_impuesto", Money::parse(QString::fromLatin1(l.tax)).toVariant());
            r.insert("dfa_neto", Money::parse(QString::fromLatin1(l.net)).toVariant());
            r.insert("dfa_porciento_itbis", l.rate);
            // dfa_descuento is not among the columns set, even for lines whose subtotal is below
            // their gross. The test that needs a discount on the line sets it with an UPDATE
            // afterwards.
            db().insert(BaseTable(QStringLiteral("facturas_detalle")), r);
        }
    }

    // The item number fixes the place of the payment in the document's table of forms. The amounts
    // are not checked against the invoice here; a test chooses them to add up to its net.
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

    // Adds a payment method that the tests do not take for granted: CR and PT are created this
    // way, while EF, TC and CK are used without it. The kind, not the code, is what differs in
    // meaning; the code doubles as the description.
    void addPaymentMethod(const QString& code, const QString& kind)
    {
        Row r;
        r.insert("cia_codigo", kCompany);
        r.insert("fpa_codigo", code);
        r.insert("fpa_descripcion", code);
        r.insert("fpa_tipo", kind);
        db().insert(BaseTable(QStringLiteral("formas_pago")), r);
    }

    // A type-31 invoice of the sample's company customer "4" (RNC 999000012); the
    // tests change what they are about.
    EcfIssueValues values(int type, const char* tax, const char* net)
    {
        // Returns a new object each time, and the tests take one for each fill because the filler
        // writes results back into it (paths, cut tax ids, date text).
        EcfIssueValues v;
        v.company = kCompany;
        v.location = kLocation;
        v.documentType = kDocumentType;
        v.number = kNumber;
        v.ecfType = type;
        v.ecfTypeMark = QString::number(type);
        v.receiptType = QStringLiteral("E") + v.ecfTypeMark;
        // The trailing blank is deliberate input: the document and the file name are expected to
        // carry "E310000000017" without it.
        v.encf = QStringLiteral("E") + QString::number(type) + QStringLiteral("0000000017 ");
        v.customerCode = QStringLiteral("4");
        v.customerName = QStringLiteral("EMPRESA CLIENTE DE EJEMPLO, S.R.L.");
        v.sellerCode = QStringLiteral("01");
        v.buyerProvince = QStringLiteral("010000");
        v.buyerSector = QStringLiteral("010101");
        // "S" leads to an amount indicator of 1, items with their ITBIS included;
        // AmountIndicatorDecidesWhetherItemsIncludeItbis shows "N" with 0.
        v.transparentItbis = QStringLiteral("S");
        v.issuerName = QStringLiteral("EMPRESA DE EJEMPLO, S.R.L.");
        v.issuerRnc = QStringLiteral("999000004");
        v.issuerAddress = QStringLiteral("CALLE DE EJEMPLO NO. 1");
        v.buyerTaxId = QStringLiteral("999000012");
        // The header amounts come from the caller and are not added up from the lines, so a test
        // can set them apart on purpose, as the 250,000 limit test does.
        v.invoiceTax = Money::parse(QString::fromLatin1(tax));
        v.invoiceNet = Money::parse(QString::fromLatin1(net));
        v.invoiceTotal = v.invoiceNet;
        v.sequenceExpiryDate = QStringLiteral("31-12-2027");
        // Written as TipoPago. A test that sets 2 also gives paymentDueDate, which a full e-CF
        // then carries as FechaLimitePago.
        v.paymentKind = 1;
        v.issueDate = QStringLiteral("14-12-2026");
        v.signatureTime = QStringLiteral("09:05:07");
        // Starts as the bare date. The filler is expected to complete it with signatureTime,
        // giving "14-12-2026 09:05:07".
        v.signatureDateText = v.issueDate;
        v.settings.folder = folder;
        v.settings.folder250 = folder250;
        return v;
    }

    // Fills the invoice, checks that the saved document validates against its type's
    // schema (with the signature's placeholder) and returns it.
    std::unique_ptr<SavedDocument> fill(EcfIssueValues& v)
    {
        // Changes v: the test reads the path, the copy's path and the total text from it
        // afterwards. Errors thrown as UserError pass through, so tests that expect one call the
        // filler directly.
        GeneraFacturaXML_Local_E31(ctx(), v);
        auto doc = std::make_unique<SavedDocument>(ReadFile(v.ecfFilePath));
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions that return void.
        EXPECT_TRUE(doc->parsed()) << v.ecfFilePath.toStdString();
        // Comparing the list with an empty one makes a failure print the schema errors themselves,
        // not just that there were some.
        EXPECT_EQ(schemaErrors(doc->xml(), SchemaOfType(v.ecfType)), QStringList());
        return doc;
    }

    std::unique_ptr<SavedDocument> summarise(EcfIssueValues& v)
    {
        // Called with values that fill has already completed and whose securityCode the test has
        // set in between. The summary goes to the main path, so the file read below is no longer
        // the full e-CF; that one is found in the second folder.
        GeneraXMLResumenFCE(ctx(), v);
        auto doc = std::make_unique<SavedDocument>(ReadFile(v.ecfFilePath));
        EXPECT_TRUE(doc->parsed()) << v.ecfFilePath.toStdString();
        EXPECT_EQ(schemaErrors(doc->xml(), DgiiSchema::RFCE), QStringList());
        return doc;
    }

    // Lists names of regular files only, in name order. A subfolder is not counted, and a folder
    // that does not exist gives an empty list as an empty one does.
    QStringList filesIn(const QString& path) const { return QDir(path).entryList(QDir::Files); }

    Session session;
    // gtest builds a new fixture for each test, so each starts with an empty directory, which
    // QTemporaryDir deletes with the object.
    QTemporaryDir dir;
    // The main folder, which receives one file per invoice, and folder250, which additionally gets
    // the full e-CF of a consumer invoice under 250,000.
    QString folder;
    QString folder250;
};

// Restores the default locale at the end of a test that changes it.
class DefaultLocale {
public:
    // m_saved has already taken the old default when this body runs, because member initialisers
    // come first. Reading the default after this call would save the new locale and restore
    // nothing.
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved = QLocale();
};

TEST_P(InvoiceEcfFillerTest, TaxCreditInvoiceIsFilledElementByElementAndValid)
{
    // A workstation that writes "1.303,20": the document's amounts keep '.'.
    DefaultLocale german(QLocale(QLocale::German, QLocale::Germany));
    // The blanks around the contact are there to be trimmed: the document is expected to say "JUAN
    // PEREZ".
    db().execute(QStringLiteral("UPDATE clientes SET clt_contacto = ? WHERE cia_codigo = ? AND clt_codigo = ?"),
                 {QStringLiteral(" JUAN PEREZ "), kCompany, QStringLiteral("4")});
    // One line per treatment. Bases: 500.00 at 18 % and 320.00 at 16 % make 820.00 taxed, and
    // 342.00 is exempt after a discount of 38.00. Tax is 90.00 + 51.20 = 141.20, and 820.00 +
    // 342.00 + 141.20 = 1303.20, the net given to values().
    addLines({{1, "0001", "2", 250, "500.00", "500.00", "90.00", "590.00", 18},
              {2, "0002", "1", 320, "320.00", "320.00", "51.20", "371.20", 16},
              {3, "0005", "4", 95, "380.00", "342.00", "0.00", "342.00", 0}});
    // The two payments add up to the invoice's net, 1000.00 + 303.20 = 1303.20.
    addPayment(1, QStringLiteral("EF"), "1000.00");
    addPayment(2, QStringLiteral("TC"), "303.20");
    EcfIssueValues v = values(31, "141.20", "1303.20");

    auto doc = fill(v);

    // The name is the issuer's RNC followed by the trimmed e-NCF: 999000004 + E310000000017.
    const QString fileName = QStringLiteral("999000004E310000000017.xml");
    EXPECT_EQ(filesIn(folder), QStringList{fileName});
    // A type-31 invoice is not summarised, so the second folder stays empty and the two copy
    // fields below stay unset.
    EXPECT_EQ(filesIn(folder250), QStringList());
    EXPECT_EQ(v.ecfFilePath, folder + fileName);
    EXPECT_EQ(v.fullEcfCopyPath, QString());
    EXPECT_EQ(v.fullEcfCopyName, QString());
    EXPECT_EQ(v.signatureDateText, QStringLiteral("14-12-2026 09:05:07"));
    EXPECT_EQ(v.totalAmountText, QStringLiteral("1303.20"));

    // Checked on the raw bytes, as a parsed tree no longer shows how the declaration was spelled.
    EXPECT_TRUE(doc->xml().startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>")) << doc->xml().left(60).constData();
    EXPECT_EQ(doc->rootNamespace(QStringLiteral("xsi")), QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"));
    EXPECT_EQ(doc->rootNamespace(QStringLiteral("xsd")), QStringLiteral("http://www.w3.org/2001/XMLSchema"));
    // FechaHoraFirma is the last child: the filler leaves the document unsigned, and the signature
    // is added by a later step.
    EXPECT_EQ(doc->childTags("/ECF"), (QStringList{"Encabezado", "DetallesItems", "FechaHoraFirma"}));
    EXPECT_EQ(doc->text("/ECF/Encabezado/Version"), QStringLiteral("1.0"));

    // FechaLimitePago is missing from the list because the payment kind is 1; the list would fail
    // if the element appeared.
    EXPECT_EQ(doc->childTags("/ECF/Encabezado/IdDoc"),
              (QStringList{"TipoeCF", "eNCF", "FechaVencimientoSecuencia", "IndicadorMontoGravado", "TipoIngresos",
                           "TipoPago", "TablaFormasPago"}));
    EXPECT_EQ(doc->text("/ECF/Encabezado/IdDoc/TipoeCF"), QStringLiteral("31"));
    EXPECT_EQ(doc->text("/ECF/Encabezado/IdDoc/eNCF"), QStringLiteral("E310000000017"));
    EXPECT_EQ(doc->text("/ECF/Encabezado/IdDoc/FechaVencimientoSecuencia"), QStringLiteral("31-12-2027"));
    EXPECT_EQ(doc->text("/ECF/Encabezado/IdDoc/IndicadorMontoGravado"), QStringLiteral("1"));
    EXPECT_EQ(doc->text("/ECF/Encabezado/IdDoc/TipoIngresos"), QStringLiteral("01"));
    // The forms are written as numbers, EF as 1 and TC as 3, in the order of the payments' items.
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
    // The wildcard returns the values in the same order as the tags just checked, so the two lists
    // are to be read side by side: MontoGravadoTotal is 820.00, MontoGravadoI1 500.00, and so on.
    EXPECT_EQ(doc->texts("/ECF/Encabezado/Totales/*"),
              (QStringList{"820.00", "500.00", "320.00", "342.00", "18", "16", "141.20", "90.00", "51.20", "1303.20"}));

    EXPECT_EQ(doc->childTags("/ECF/DetallesItems/Item[1]"),
              (QStringList{"NumeroLinea", "IndicadorFacturacion", "NombreItem", "IndicadorBienoServicio", "CantidadItem",
                           "UnidadMedida", "PrecioUnitarioItem", "MontoItem"}));
    EXPECT_EQ(doc->texts("/ECF/DetallesItems/Item/NumeroLinea"), (QStringList{"1", "2", "3"}));
    // 1 stands for the 18 % line, 2 for the 16 % line and 4 for the exempt one.
    EXPECT_EQ(doc->texts("/ECF/DetallesItems/Item/IndicadorFacturacion"), (QStringList{"1", "2", "4"}));
    EXPECT_EQ(doc->texts("/ECF/DetallesItems/Item/NombreItem"),
              (QStringList{"ARROZ 5 LB (EJEMPLO)", "ACEITE 1 LT (EJEMPLO)", "LECHE 1 LT (EJEMPLO)"}));
    EXPECT_EQ(doc->texts("/ECF/DetallesItems/Item/CantidadItem"), (QStringList{"2.00", "1.00", "4.00"}));
    EXPECT_EQ(doc->texts("/ECF/DetallesItems/Item/UnidadMedida"), (QStringList{"43", "43", "43"}));
    // Net over quantity, since the amounts include the ITBIS: 590.00 / 2 = 295.00, 371.20 / 1 and
    // 342.00 / 4 = 85.50. None of them is the saved price.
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
    // totals and totalValues run in parallel, as do indicators, unitPrices and amounts with one
    // entry per line. All cases share the two lines above and the net 500.25 + 377.60 = 877.85.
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
    // Prices are expected with at least two and at most four decimals: 377.60, 250.125, and
    // 250.123456 rounded to 250.1235. MontoTotal is the header's 877.85 in each case.
    const QList<Case> cases{
        // A consumer invoice has no sequence expiry date; a line at 18 % without tax
        // is exempt, its indicator 4 as the totals count it, not in the 18 % base.
        {32, "57.60",
         {"TipoeCF", "eNCF", "IndicadorMontoGravado", "TipoIngresos", "TipoPago"},
         {"MontoGravadoTotal", "MontoGravadoI1", "MontoExento", "ITBIS1", "TotalITBIS", "TotalITBIS1", "MontoTotal"},
         {"320.00", "320.00", "500.25", "18", "57.60", "57.60", "877.85"},
         {"4", "1"},
         {"250.125", "377.60"},
         {"500.25", "377.60"}},
        // Special regimes: every line at 0 %, the saved prices (four decimals) and
        // subtotals, no taxable base, no amount indicator, and no tax total (the schema
        // has none) even with tax.
        {44, "57.60",
         {"TipoeCF", "eNCF", "FechaVencimientoSecuencia", "TipoIngresos", "TipoPago"},
         {"MontoExento", "MontoTotal"},
         {"500.25", "877.85"},
         {"4", "4"},
         {"250.1235", "320.00"},
         {"500.25", "320.00"}},
        // Exports: the six totals of the 0 % rate, whatever the lines hold, and every
        // item at the indicator of that rate.
        {46, "0.00",
         {"TipoeCF", "eNCF", "FechaVencimientoSecuencia", "TipoIngresos", "TipoPago"},
         {"MontoGravadoTotal", "MontoGravadoI3", "ITBIS3", "TotalITBIS", "TotalITBIS3", "MontoTotal"},
         {"877.85", "877.85", "0", "0.00", "0.00", "877.85"},
         {"3", "3"},
         {"250.125", "377.60"},
         {"500.25", "377.60"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The type is part of the e-NCF and so of the file name, which lets the cases share the
        // folder without replacing each other's files.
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


// A consumer invoice under 250,000 keeps its full e-CF in the summary folder too (its
// summary takes its place in the main folder later); one of exactly 250,000 is sent
// in full.
TEST_P(InvoiceEcfFillerTest, ConsumerInvoiceUnder250000IsAlsoWrittenToTheSummaryFolder)
{
    // The line alone comes to 236000.00 in both cases; only the header's net changes, so the test
    // shows that the limit is applied to that net.
    addLines({{1, "0001", "1", 200000, "200000.00", "200000.00", "36000.00", "236000.00", 18}});
    struct Case {
        const char* net;
        bool copied;
    };
    for (const Case& c : {Case{"249999.99", true}, Case{"250000.00", false}}) {
        SCOPED_TRACE(c.net);
        // Both cases produce the same file name. Without emptying the folders, the copy of the
        // first case would still be there when the second expects none. removeRecursively deletes
        // the folder too, hence the mkpath calls.
        QDir(folder).removeRecursively();
        QDir(folder250).removeRecursively();
        QDir().mkpath(folder);
        QDir().mkpath(folder250);
        EcfIssueValues v = values(32, "36000.00", c.net);
        auto doc = fill(v);
        const QString name = QStringLiteral("999000004E320000000017.xml");
        // The predicate has to agree with what the filler did, one cent below the limit and
        // exactly on it.
        EXPECT_EQ(IsSummarisedConsumerInvoice(v), c.copied);
        EXPECT_EQ(filesIn(folder), QStringList{name});
        EXPECT_EQ(v.ecfFilePath, folder + name);
        if (c.copied) {
            EXPECT_EQ(filesIn(folder250), QStringList{name});
            EXPECT_EQ(v.fullEcfCopyPath, folder250 + name);
            EXPECT_EQ(v.fullEcfCopyName, name);
            // Byte for byte the same as the main file, not merely an equivalent document.
            EXPECT_EQ(ReadFile(folder250 + name), doc->xml());
        } else {
            EXPECT_EQ(filesIn(folder250), QStringList());
            EXPECT_EQ(v.fullEcfCopyPath, QString());
            EXPECT_EQ(v.fullEcfCopyName, QString());
        }
    }
}

TEST_P(InvoiceEcfFillerTest, PaymentTypeAndFormsOfPayment)
{
    addLines({{1, "0001", "1", 250, "250.00", "250.00", "45.00", "295.00", 18}});
    addPaymentMethod(QStringLiteral("CR"), QStringLiteral("CREDITO"));
    addPaymentMethod(QStringLiteral("PT"), QStringLiteral("PUNTOS"));  // none of the four kinds
    // The items are numbered in an order that follows neither the codes nor the numbers the forms
    // become, so a table sorted by either would fail. The amounts add up to 295.00.
    addPayment(1, QStringLiteral("CK"), "50.00");
    addPayment(2, QStringLiteral("PT"), "45.00");
    addPayment(3, QStringLiteral("EF"), "100.00");
    addPayment(4, QStringLiteral("TC"), "60.00");
    addPayment(5, QStringLiteral("CR"), "40.00");

    EcfIssueValues cash = values(31, "45.00", "295.00");
    auto cashDoc = fill(cash);
    // TipoPago follows paymentKind and not the methods: it stays 1 although one of the payments is
    // of the kind CREDITO.
    EXPECT_EQ(cashDoc->text("/ECF/Encabezado/IdDoc/TipoPago"), QStringLiteral("1"));
    EXPECT_EQ(cashDoc->text("/ECF/Encabezado/IdDoc/FechaLimitePago"), std::nullopt);
    // In item order: CK 2, PT 8, EF 1, TC 3, CR 4. 8 is what a kind outside the four known ones
    // becomes, so the payment is still listed with its amount.
    EXPECT_EQ(cashDoc->texts("/ECF/Encabezado/IdDoc/TablaFormasPago/FormaDePago/FormaPago"),
              (QStringList{"2", "8", "1", "3", "4"}));
    EXPECT_EQ(cashDoc->texts("/ECF/Encabezado/IdDoc/TablaFormasPago/FormaDePago/MontoPago"),
              (QStringList{"50.00", "45.00", "100.00", "60.00", "40.00"}));

    // This fill writes to the same file name as the first. cashDoc is not affected, since it keeps
    // its own bytes and tree.
    EcfIssueValues credit = values(31, "45.00", "295.00");
    credit.paymentKind = 2;
    credit.paymentDueDate = QStringLiteral("13-01-2027");
    auto creditDoc = fill(credit);
    EXPECT_EQ(creditDoc->text("/ECF/Encabezado/IdDoc/TipoPago"), QStringLiteral("2"));
    EXPECT_EQ(creditDoc->text("/ECF/Encabezado/IdDoc/FechaLimitePago"), QStringLiteral("13-01-2027"));
}

TEST_P(InvoiceEcfFillerTest, InvoiceWithoutPaymentsHasNoTableOfForms)
{
    addLines({{1, "0001", "1", 250, "250.00", "250.00", "45.00", "295.00", 18}});
    EcfIssueValues v = values(31, "45.00", "295.00");
    auto doc = fill(v);
    // The element is left out altogether rather than written empty.
    EXPECT_EQ(doc->childTags("/ECF/Encabezado/IdDoc").contains(QStringLiteral("TablaFormasPago")), false);
}

// RNC and cédula are written, named in the file and kept with 11 characters.
TEST_P(InvoiceEcfFillerTest, TaxIdsLongerThan11CharactersAreCut)
{
    addLines({{1, "0001", "1", 250, "250.00", "250.00", "45.00", "295.00", 18}});
    EcfIssueValues v = values(31, "45.00", "295.00");
    // Trimming has to come before cutting: " 9990000041234 " becomes 9990000041234 and then
    // 99900000412. Cut first, the leading blank would use up one of the 11 characters.
    v.issuerRnc = QStringLiteral(" 9990000041234 ");
    v.buyerTaxId = QStringLiteral("0010000000199");
    auto doc = fill(v);
    // The cut ids are also written back into the values, so whatever uses them after the fill sees
    // the same ids as the document and the file name.
    EXPECT_EQ(v.issuerRnc, QStringLiteral("99900000412"));
    EXPECT_EQ(v.buyerTaxId, QStringLiteral("00100000001"));
    EXPECT_EQ(doc->text("/ECF/Encabezado/Emisor/RNCEmisor"), QStringLiteral("99900000412"));
    EXPECT_EQ(doc->text("/ECF/Encabezado/Comprador/RNCComprador"), QStringLiteral("00100000001"));
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("99900000412E310000000017.xml")});
}

// How each line's rate and tax count in the totals and its indicator.
TEST_P(InvoiceEcfFillerTest, LineRatesDecideIndicatorsAndTotals)
{
    struct Case {
        const char* name;
        QList<Line> lines;
        const char* tax;
        const char* net;
        QStringList indicators;  // per line
        QStringList totals;
        QStringList totalValues;
    };
    // In the last case the bases are subtotals after discount, 250.00 + 288.00 = 538.00, the tax
    // is 45.00 + 51.84 = 96.84, and together they make 634.84. In the first two no tax means no
    // taxable base, so the elements for taxed amounts are absent instead of zero.
    const QList<Case> cases{
        {"rate 8 without tax is exempt",
         {{1, "0001", "1", 250, "250.00", "250.00", "0.00", "250.00", 8}},
         "0.00", "250.00", {"4"},
         {"MontoExento", "MontoTotal"}, {"250.00", "250.00"}},
        {"rate 18 with tax 0 is exempt",
         {{1, "0001", "1", 250, "250.00", "250.00", "0.00", "250.00", 18}},
         "0.00", "250.00", {"4"},
         {"MontoExento", "MontoTotal"}, {"250.00", "250.00"}},
        {"lines at 18 % only",
         {{1, "0001", "1", 250, "250.00", "250.00", "45.00", "295.00", 18},
          {2, "0002", "2", 160, "320.00", "288.00", "51.84", "339.84", 18}},
         "96.84", "634.84", {"1", "1"},
         {"MontoGravadoTotal", "MontoGravadoI1", "ITBIS1", "TotalITBIS", "TotalITBIS1", "MontoTotal"},
         {"538.00", "538.00", "18", "96.84", "96.84", "634.84"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // addLines only adds, and the cases reuse item 1, so the lines of the previous case have
        // to go first.
        db().execute(QStringLiteral("DELETE FROM facturas_detalle"));
        addLines(c.lines);
        EcfIssueValues v = values(31, c.tax, c.net);
        auto doc = fill(v);
        EXPECT_EQ(doc->texts("/ECF/DetallesItems/Item/IndicadorFacturacion"), c.indicators);
        EXPECT_EQ(doc->childTags("/ECF/Encabezado/Totales"), c.totals);
        EXPECT_EQ(doc->texts("/ECF/Encabezado/Totales/*"), c.totalValues);
    }
}

// With the amounts shown with ITBIS the unit price is the line's total over the
// quantity to four decimals, and the amount always the line's own total. A price that
// misses that total within the tax authority's tolerance of 1.00 is kept without a
// discount: 1,000 x 33.333333 + 18 % is 39,333.33 at 1,000 x 39.3333 (39,333.30).
// Beyond it the price is rounded up and the rest written as the item's discount:
// 100,000 x 0.282486 + 18 % is 33,333.35, 100,000 x 0.3334 less 6.65 (100,000 x
// 0.3333 would miss it by 3.35).
TEST_P(InvoiceEcfFillerTest, UnitPriceToFourDecimalsKeepsTheLinesAmount)
{
    addLines({{1, "0001", "3", 33.333333, "100.00", "100.00", "0.00", "100.00", 0},
              {2, "0002", "1.5", 100, "150.00", "150.00", "0.00", "150.00", 0},
              {3, "0003", "1000", 33.333333, "33333.33", "33333.33", "6000.00", "39333.33", 18},
              {4, "0003", "100000", 0.282486, "28248.60", "28248.60", "5084.75", "33333.35", 18}});
    EcfIssueValues v = values(31, "11084.75", "72916.68");
    auto doc = fill(v);
    EXPECT_EQ(doc->texts("/ECF/DetallesItems/Item/CantidadItem"),
              (QStringList{"3.00", "1.50", "1000.00", "100000.00"}));
    EXPECT_EQ(doc->texts("/ECF/DetallesItems/Item/PrecioUnitarioItem"),
              (QStringList{"33.3333", "100.00", "39.3333", "0.3334"}));
    // A single value for four items, so only the fourth has a discount. Its price is rounded up
    // because a discount can only lower an amount: 33,340.00 - 6.65 = 33,333.35.
    EXPECT_EQ(doc->texts("/ECF/DetallesItems/Item/DescuentoMonto"), (QStringList{"6.65"}));
    EXPECT_EQ(doc->texts("/ECF/DetallesItems/Item/MontoItem"),
              (QStringList{"100.00", "150.00", "39333.33", "33333.35"}));
    // The rounding of unit prices does not reach the totals, which add up the lines as saved:
    // 33333.33 + 28248.60 = 61581.93. With the exempt 250.00 and the tax 11084.75 that gives
    // 72916.68.
    EXPECT_EQ(doc->text("/ECF/Encabezado/Totales/MontoGravadoTotal"), QStringLiteral("61581.93"));
    EXPECT_EQ(doc->text("/ECF/Encabezado/Totales/TotalITBIS"), QStringLiteral("11084.75"));
    EXPECT_EQ(doc->text("/ECF/Encabezado/Totales/MontoTotal"), QStringLiteral("72916.68"));
    EXPECT_EQ(BrokenEcfIdentities(doc->xml()), QStringList());
}

// The amount indicator decides whether an item includes its ITBIS: with 1 the price
// and the amount are the net over the quantity; with 0 the saved price (four decimals),
// the discount apart and the subtotal, which is what the 18 % base adds up.
TEST_P(InvoiceEcfFillerTest, AmountIndicatorDecidesWhetherItemsIncludeItbis)
{
    // Gross 100.00 less 10.00 is 90.00, plus 18 % (16.20) is 106.20. With the tax included the
    // price is 106.20 / 3 = 35.40 and the discount is already inside it; without the tax it is the
    // saved 33.3333, with the discount shown separately.
    addLines({{1, "0003", "3", 33.333333, "100.00", "90.00", "16.20", "106.20", 18}});
    // addLines leaves this column out. No WHERE is needed, as the test has just one line.
    db().execute(QStringLiteral("UPDATE facturas_detalle SET dfa_descuento = ?"), {Money::parse(QStringLiteral("10.00")).toVariant()});
    struct Case {
        const char* transparent;
        const char* indicator;
        QStringList itemTags;
        QStringList itemValues;  // from PrecioUnitarioItem on
    };
    const QList<Case> cases{
        {"S", "1", {"PrecioUnitarioItem", "MontoItem"}, {"35.40", "106.20"}},
        {"N", "0", {"PrecioUnitarioItem", "DescuentoMonto", "MontoItem"}, {"33.3333", "10.00", "90.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transparent);
        EcfIssueValues v = values(31, "16.20", "106.20");
        v.transparentItbis = QString::fromLatin1(c.transparent);
        auto doc = fill(v);
        EXPECT_EQ(doc->text("/ECF/Encabezado/IdDoc/IndicadorMontoGravado"), QString::fromLatin1(c.indicator));
        // The same base in both cases: the indicator changes how items are presented, not what is
        // taxed.
        EXPECT_EQ(doc->text("/ECF/Encabezado/Totales/MontoGravadoI1"), QStringLiteral("90.00"));
        // Skips the six elements before the price, from NumeroLinea to UnidadMedida. A new element
        // ahead of the price would shift this offset here and in the next line.
        EXPECT_EQ(doc->childTags("/ECF/DetallesItems/Item").mid(6), c.itemTags);
        EXPECT_EQ(doc->texts("/ECF/DetallesItems/Item/*").mid(6), c.itemValues);
    }
}

// Neither the order the lines were stored in nor their articles' order decides.
TEST_P(InvoiceEcfFillerTest, LinesAreWrittenInItemOrder)
{
    // Stored as items 3, 1, 2 with articles 0001, 0003, 0002, so insertion order, article order
    // and item order all give different sequences. Expected by item: 0003, 0002, 0001.
    addLines({{3, "0001", "1", 250, "250.00", "250.00", "0.00", "250.00", 0},
              {1, "0003", "1", 210, "210.00", "210.00", "0.00", "210.00", 0},
              {2, "0002", "1", 320, "320.00", "320.00", "0.00", "320.00", 0}});
    EcfIssueValues v = values(31, "0.00", "780.00");
    auto doc = fill(v);
    EXPECT_EQ(doc->texts("/ECF/DetallesItems/Item/NombreItem"),
              (QStringList{"AZUCAR 5 LB (EJEMPLO)", "ACEITE 1 LT (EJEMPLO)", "ARROZ 5 LB (EJEMPLO)"}));
    EXPECT_EQ(doc->texts("/ECF/DetallesItems/Item/NumeroLinea"), (QStringList{"1", "2", "3"}));
}

// Lines the document cannot describe stop the fill with a message naming them, before
// any file is written.
TEST_P(InvoiceEcfFillerTest, LineThatCannotBeWrittenStopsTheFill)
{
    struct Case {
        Line line;
        QStringList expected;  // parts of the message
    };
    // The same rate of 8 % is accepted as exempt when the line has no tax, as
    // LineRatesDecideIndicatorsAndTotals shows; here the line has a tax of 8.00 and cannot be
    // described.
    const QList<Case> cases{
        {{2, "9999", "1", 100, "100.00", "100.00", "0.00", "100.00", 0}, {"línea 2", "9999", "no existe"}},
        {{2, "0002", "0", 100, "100.00", "100.00", "0.00", "100.00", 0}, {"línea 2", "0002", "cantidad 0"}},
        // The schemas know the rates 18, 16 and 0 only.
        {{2, "0002", "1", 100, "100.00", "100.00", "8.00", "108.00", 8}, {"línea 2", "0002", "tasa de 8 %"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.last().toStdString());
        db().execute(QStringLiteral("DELETE FROM facturas_detalle"));
        // The bad line comes second, after one that can be written, so the empty folder checked
        // below also shows that no partly filled document was saved.
        addLines({{1, "0001", "1", 250, "250.00", "250.00", "0.00", "250.00", 0}, c.line});
        EcfIssueValues v = values(31, "0.00", "350.00");
        try {
            // Called directly and not through fill, which would go on to read and validate a file.
            // Only UserError is caught: gtest reports any other exception as a failure.
            GeneraFacturaXML_Local_E31(ctx(), v);
            ADD_FAILURE() << "the fill went on";
        } catch (const UserError& error) {
            // Each part has to appear somewhere in the message: the line, the article and the
            // reason. The rest of the wording is free to change.
            for (const QString& part : c.expected)
                EXPECT_TRUE(error.text().contains(part)) << error.text().toStdString();
        }
        EXPECT_EQ(filesIn(folder), QStringList());
    }
}

// A tax-credit invoice's schema requires the buyer's RNC and name; other types name
// an anonymous buyer by its contact only.
TEST_P(InvoiceEcfFillerTest, BuyerWithoutIdentification)
{
    addLines({{1, "0001", "1", 250, "250.00", "250.00", "45.00", "295.00", 18}});
    struct Refused {
        const char* name;
        QString taxId;
        QString customerName;
    };
    // A name made of blanks counts as missing, just like an empty tax id.
    for (const Refused& c : {Refused{"no tax id", QString(), QStringLiteral("CLIENTE")},
                             Refused{"no name", QStringLiteral("999000012"), QStringLiteral("  ")}}) {
        SCOPED_TRACE(c.name);
        EcfIssueValues v = values(31, "45.00", "295.00");
        v.buyerTaxId = c.taxId;
        v.customerName = c.customerName;
        // Longer than 11 characters on purpose. The unchanged value checked below shows that the
        // buyer is verified before the filler starts cutting ids in the caller's values.
        v.issuerRnc = QStringLiteral("9990000041234");
        try {
            GeneraFacturaXML_Local_E31(ctx(), v);
            ADD_FAILURE() << "a type-31 invoice was written without its buyer";
        } catch (const UserError& error) {
            EXPECT_EQ(error.text(), QStringLiteral("STOP!!! Un comprobante de crédito fiscal (E31) requiere el RNC "
                                                   "y el nombre del comprador."));
        }
        EXPECT_EQ(filesIn(folder), QStringList());
        EXPECT_EQ(v.issuerRnc, QStringLiteral("9990000041234"));
    }

    // The same lack of a tax id is accepted for type 32. The name then moves, trimmed, to
    // ContactoComprador, and neither RNCComprador nor RazonSocialComprador is written.
    EcfIssueValues consumer = values(32, "45.00", "295.00");
    consumer.buyerTaxId.clear();
    consumer.customerCode = QStringLiteral("1");
    consumer.customerName = QStringLiteral(" CLIENTE CONTADO ");
    auto doc = fill(consumer);
    EXPECT_EQ(doc->childTags("/ECF/Encabezado/Comprador"), QStringList{QStringLiteral("ContactoComprador")});
    EXPECT_EQ(doc->text("/ECF/Encabezado/Comprador/ContactoComprador"), QStringLiteral("CLIENTE CONTADO"));
}

// Special-regime (44) and export (46) invoices need the buyer's name as a tax-credit
// one does: nothing is written without it.
TEST_P(InvoiceEcfFillerTest, SpecialRegimeAndExportInvoicesNeedTheBuyersName)
{
    addLines({{1, "0001", "1", 250, "250.00", "250.00", "0.00", "250.00", 0}});
    struct Case {
        int type;
        const char* message;
    };
    for (const Case& c : {Case{44, "STOP!!! Un comprobante de regímenes especiales (E44) requiere el nombre del "
                                   "comprador."},
                          Case{46, "STOP!!! Un comprobante de exportaciones (E46) requiere el nombre del "
                                   "comprador."}}) {
        SCOPED_TRACE(c.type);
        EcfIssueValues v = values(c.type, "0.00", "250.00");
        v.customerName = QStringLiteral("  ");
        try {
            GeneraFacturaXML_Local_E31(ctx(), v);
            ADD_FAILURE() << "an invoice was written without its buyer's name";
        } catch (const UserError& error) {
            // Read as UTF-8 because one of the messages has an accented letter, which fromLatin1
            // would turn into two characters.
            EXPECT_EQ(error.text(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(filesIn(folder), QStringList());

        // The same invoice with its name goes through, which shows that the name was the reason
        // for the refusal.
        EcfIssueValues named = values(c.type, "0.00", "250.00");
        auto doc = fill(named);
        EXPECT_EQ(doc->text("/ECF/Encabezado/Comprador/RazonSocialComprador"),
                  QStringLiteral("EMPRESA CLIENTE DE EJEMPLO, S.R.L."));
        // The file just written would break the next case's check that the folder is empty.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }
}

// The database keeps texts of 200 characters where the schemas take 150 (names), 100
// (addresses) or 80 (contacts, item names): each is cut to its element's length, an
// accented letter or '&' counting as one character, and the document validates.
TEST_P(InvoiceEcfFillerTest, LongTextsAreCutToTheirElementsLengths)
{
    // Six characters repeated 34 times make 204, cut to 200. The '&' recurs in every group, so a
    // cut made after escaping, where it takes five characters, would give a shorter text than
    // expected. There are no blanks, so trimming cannot alter the expected result.
    const QString text200 = QStringLiteral("ÁÉ&ÑÜO").repeated(34).left(200);
    db().execute(QStringLiteral("UPDATE clientes SET clt_contacto = ?, clt_direccion = ? WHERE cia_codigo = ? AND "
                                "clt_codigo = ?"),
                 {text200, text200, kCompany, QStringLiteral("4")});
    db().execute(QStringLiteral("UPDATE articulos SET art_descripcion = ? WHERE cia_codigo = ? AND art_codigo = ?"),
                 {text200, kCompany, QStringLiteral("0001")});
    addLines({{1, "0001", "1", 250, "250.00", "250.00", "0.00", "250.00", 0}});

    struct Case {
        const char* path;
        int length;
    };
    const QList<Case> cases = {
        {"/ECF/Encabezado/Emisor/RazonSocialEmisor", 150},
        {"/ECF/Encabezado/Emisor/NombreComercial", 150},
        {"/ECF/Encabezado/Emisor/DireccionEmisor", 100},
        {"/ECF/Encabezado/Comprador/RazonSocialComprador", 150},
        {"/ECF/Encabezado/Comprador/ContactoComprador", 80},
        {"/ECF/Encabezado/Comprador/DireccionComprador", 100},
        {"/ECF/DetallesItems/Item/NombreItem", 80},
    };
    // These types name the buyer in RazonSocialComprador. The consumer invoice, which can have an
    // anonymous buyer, is handled after the loop.
    for (const int type : {31, 44, 46}) {
        SCOPED_TRACE(type);
        EcfIssueValues v = values(type, "0.00", "250.00");
        v.issuerName = text200;
        v.issuerAddress = text200;
        v.customerName = text200;
        auto doc = fill(v);
        for (const Case& c : cases)
            EXPECT_EQ(doc->text(QString::fromLatin1(c.path)), text200.left(c.length)) << c.path;
        // Looked up in the raw bytes, because the parsed texts compared above already have the
        // escapes undone.
        EXPECT_TRUE(doc->xml().contains("&amp;")) << "the XML writer escapes '&'";
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
    }

    // An anonymous buyer's name goes to the contact, cut to 80; the summary's issuer to 150.
    EcfIssueValues consumer = values(32, "0.00", "250.00");
    consumer.buyerTaxId.clear();
    consumer.issuerName = text200;
    consumer.customerName = text200;
    auto doc = fill(consumer);
    EXPECT_EQ(doc->text("/ECF/Encabezado/Comprador/ContactoComprador"), text200.left(80));
    // The summary carries this code in CodigoSeguridadeCF, so it is set before summarise and after
    // the fill that precedes it.
    consumer.securityCode = QStringLiteral("aB3dE9");
    auto summary = summarise(consumer);
    EXPECT_EQ(summary->text("/RFCE/Encabezado/Emisor/RazonSocialEmisor"), text200.left(150));
}

// A plain TEST, as the function works on a string and needs no database. XML 1.0 allows tab, line
// feed and carriage return but no other character below U+0020, nor surrogates on their own,
// U+FFFE or U+FFFF.
TEST(XmlForbiddenCharacters, AreDroppedAndEverythingElseKept)
{
    struct Case {
        const char* name;
        QString text;
        QString expected;
    };
    // Two QChars in memory. They must survive together, while the last case shows that either half
    // alone is dropped; a filter looking at one QChar at a time could not tell the two apart.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // a surrogate pair in UTF-16
    // The literals after \x escapes are split because a hex escape takes in every hex digit that
    // follows: "\x01B" would be the single character 0x1B instead of 0x01 and a 'B'.
    const QList<Case> cases{
        {"tab, line feed and carriage return", QStringLiteral("A\tB\nC\rD"), QStringLiteral("A\tB\nC\rD")},
        {"other controls", QString::fromUtf8("A\x01" "B\x0B" "C\x1F" "D"), QStringLiteral("ABCD")},
        {"accents and a pair", QString::fromUtf8("Peña ") + emoji, QString::fromUtf8("Peña ") + emoji},
        {"U+FFFE and U+FFFF", QStringLiteral("A") + QChar(0xFFFE) + QChar(0xFFFF) + QStringLiteral("B"),
         QStringLiteral("AB")},
        {"lone surrogates", QStringLiteral("A") + QChar(0xD800) + QStringLiteral("B") + QChar(0xDC00),
         QStringLiteral("AB")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WithoutXmlForbiddenCharacters(c.text), c.expected) << c.name;
}

// Names, address, contact and description read from the database lose what XML
// cannot carry, and the document stays valid.
TEST_P(InvoiceEcfFillerTest, DatabaseTextsLoseCharactersXmlCannotCarry)
{
    // The characters are removed, not replaced by a blank: "ARROZ\x07 5 LB" becomes "ARROZ 5 LB"
    // with the one blank it already had. XML 1.0 has no escape for them either, so a document
    // containing one would not parse.
    db().execute(QStringLiteral("UPDATE articulos SET art_descripcion = ? WHERE cia_codigo = ? AND art_codigo = ?"),
                 {QString::fromUtf8("ARROZ\x07 5 LB"), kCompany, QStringLiteral("0001")});
    db().execute(QStringLiteral("UPDATE clientes SET clt_contacto = ?, clt_direccion = ? WHERE cia_codigo = ? AND "
                                "clt_codigo = ?"),
                 {QString::fromUtf8("ANA\x1B"), QString::fromUtf8("CALLE\x0C 4"), kCompany, QStringLiteral("4")});
    addLines({{1, "0001", "1", 250, "250.00", "250.00", "45.00", "295.00", 18}});
    EcfIssueValues v = values(31, "45.00", "295.00");
    // These three reach the filler through the values, while the article's and the customer's
    // texts above come from tables, so both ways into the document are covered.
    v.issuerName = QString::fromUtf8("EMPRESA\x02 DE EJEMPLO");
    v.customerName = QString::fromUtf8("CLIENTE\x10 CUATRO");
    v.issuerAddress = QString::fromUtf8("CALLE 1\x08");
    auto doc = fill(v);
    EXPECT_EQ(doc->text("/ECF/DetallesItems/Item/NombreItem"), QStringLiteral("ARROZ 5 LB"));
    EXPECT_EQ(doc->text("/ECF/Encabezado/Comprador/ContactoComprador"), QStringLiteral("ANA"));
    EXPECT_EQ(doc->text("/ECF/Encabezado/Comprador/DireccionComprador"), QStringLiteral("CALLE 4"));
    EXPECT_EQ(doc->text("/ECF/Encabezado/Comprador/RazonSocialComprador"), QStringLiteral("CLIENTE CUATRO"));
    EXPECT_EQ(doc->text("/ECF/Encabezado/Emisor/RazonSocialEmisor"), QStringLiteral("EMPRESA DE EJEMPLO"));
    EXPECT_EQ(doc->text("/ECF/Encabezado/Emisor/DireccionEmisor"), QStringLiteral("CALLE 1"));
}

TEST_P(InvoiceEcfFillerTest, FolderThatDoesNotExistIsNamed)
{
    addLines({{1, "0001", "1", 250, "250.00", "250.00", "45.00", "295.00", 18}});
    struct Case {
        const char* name;
        int type;
        bool mainMissing;
    };
    // The second case is a consumer invoice of 295.00, well under 250,000, because only such an
    // invoice needs the summary folder.
    for (const Case& c : {Case{"e-CF folder", 31, true}, Case{"summary folder", 32, false}}) {
        SCOPED_TRACE(c.name);
        EcfIssueValues v = values(c.type, "45.00", "295.00");
        const QString missing = dir.filePath(QStringLiteral("no-such-folder")) + QLatin1Char('/');
        (c.mainMissing ? v.settings.folder : v.settings.folder250) = missing;
        try {
            GeneraFacturaXML_Local_E31(ctx(), v);
            ADD_FAILURE() << "the fill went on";
        } catch (const UserError& error) {
            EXPECT_TRUE(error.text().contains(QStringLiteral("no existe"))) << error.text().toStdString();
            EXPECT_TRUE(error.text().contains(missing)) << error.text().toStdString();
        }
        // In the summary case the main folder exists, so finding it empty shows that the second
        // folder is checked before the main file is written.
        EXPECT_EQ(filesIn(folder), QStringList());
    }
}

TEST_P(InvoiceEcfFillerTest, FileThatCannotBeWrittenIsAUserError)
{
    addLines({{1, "0001", "1", 250, "250.00", "250.00", "45.00", "295.00", 18}});
    EcfIssueValues v = values(31, "45.00", "295.00");
    // A folder where the file should be: it cannot be replaced by the document.
    QDir().mkpath(folder + QStringLiteral("999000004E310000000017.xml"));
    try {
        GeneraFacturaXML_Local_E31(ctx(), v);
        ADD_FAILURE() << "the fill went on";
    } catch (const UserError& error) {
        // The message must name the file concerned.
        EXPECT_TRUE(error.text().contains(QStringLiteral("999000004E310000000017.xml"))) << error.text().toStdString();
    }
}

TEST_P(InvoiceEcfFillerTest, MissingCustomerIsToldUnlessSilent)
{
    addLines({{1, "0001", "1", 250, "250.00", "250.00", "45.00", "295.00", 18}});
    EcfIssueValues shown = values(31, "45.00", "295.00");
    // No such customer is in the database. The fill still succeeds, because the buyer's RNC and
    // name come from the values; only the contact and the address, which come from the customer's
    // record, are left out.
    shown.customerCode = QStringLiteral("404");
    auto doc = fill(shown);
    EXPECT_EQ(prompt.shown, QStringList{QStringLiteral("Cliente no encontrado. Por favor verifique.")});
    EXPECT_EQ(doc->text("/ECF/Encabezado/Comprador/ContactoComprador"), std::nullopt);
    EXPECT_EQ(doc->text("/ECF/Encabezado/Comprador/DireccionComprador"), std::nullopt);

    // Without this the message of the first fill would still be in the list compared below.
    prompt.clear();
    EcfIssueValues silent = values(31, "45.00", "295.00");
    silent.customerCode = QStringLiteral("404");
    // The default of this last argument is to show the message, as the first fill has just done
    // without passing it.
    GeneraFacturaXML_Local_E31(ctx(), silent, MissingCustomerMessage::Silent);
    EXPECT_EQ(prompt.shown, QStringList());
}

// The summary of a consumer invoice: bases from the line amounts after discounts (as
// the full e-CF's), the header's tax and total, no due date, no buyer data, the full e-CF's security code; written
// over the main file.
TEST_P(InvoiceEcfFillerTest, ConsumerSummaryFromAmountsAfterDiscounts)
{
    // Discounts of 100.00 and 13.00 leave 900.00 taxed and 117.00 exempt; 18 % of 900.00 is
    // 162.00, and the three add up to 1179.00. Bases taken before the discounts would show as
    // 1000.00 and 130.00.
    addLines({{1, "0001", "2", 500, "1000.00", "900.00", "162.00", "1062.00", 18},
              {2, "0002", "1", 130, "130.00", "117.00", "0.00", "117.00", 0}});
    addPayment(1, QStringLiteral("EF"), "1179.00");
    EcfIssueValues v = values(32, "162.00", "1179.00");
    v.customerCode = QStringLiteral("2");
    v.customerName = QStringLiteral("CLIENTE DE EJEMPLO UNO");
    v.buyerTaxId = QStringLiteral("00000000001");
    // Credit with a due date, so that the two documents can be told apart: the full e-CF has
    // FechaLimitePago, while the summary has TipoPago 2 without it.
    v.paymentKind = 2;
    v.paymentDueDate = QStringLiteral("13-01-2027");

    auto full = fill(v);
    EXPECT_EQ(full->text("/ECF/Encabezado/IdDoc/FechaLimitePago"), QStringLiteral("13-01-2027"));
    EXPECT_EQ(full->text("/ECF/Encabezado/Totales/MontoGravadoTotal"), QStringLiteral("900.00"));
    EXPECT_EQ(full->text("/ECF/Encabezado/Totales/MontoExento"), QStringLiteral("117.00"));
    // Kept for comparison, since summarise receives the same values and could change the path.
    const QString mainPath = v.ecfFilePath;

    // Set between the two documents, because the summary quotes the code of the full e-CF.
    v.securityCode = QStringLiteral("aB3dE9");
    auto summary = summarise(v);
    EXPECT_EQ(v.ecfFilePath, mainPath);
    EXPECT_EQ(filesIn(folder), QStringList{QStringLiteral("999000004E320000000017.xml")});
    // After the summary has replaced the main file, this copy is the only full e-CF left on disk,
    // and it must still be the one the fill wrote.
    EXPECT_EQ(ReadFile(folder250 + QStringLiteral("999000004E320000000017.xml")), full->xml());
    EXPECT_EQ(v.totalAmountText, QStringLiteral("1179.00"));

    EXPECT_EQ(summary->rootNamespace(QStringLiteral("xsi")), QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"));
    EXPECT_EQ(summary->rootNamespace(QStringLiteral("xsd")), QStringLiteral("http://www.w3.org/2001/XMLSchema"));
    EXPECT_EQ(summary->childTags("/RFCE/Encabezado"),
              (QStringList{"Version", "IdDoc", "Emisor", "Comprador", "Totales", "CodigoSeguridadeCF"}));
    EXPECT_EQ(summary->childTags("/RFCE/Encabezado/IdDoc"),
              (QStringList{"TipoeCF", "eNCF", "TipoIngresos", "TipoPago", "TablaFormasPago"}));
    EXPECT_EQ(summary->text("/RFCE/Encabezado/IdDoc/TipoPago"), QStringLiteral("2"));
    EXPECT_EQ(summary->childTags("/RFCE/Encabezado/Emisor"),
              (QStringList{"RNCEmisor", "RazonSocialEmisor", "FechaEmision"}));
    // Comprador is present, as the tags of Encabezado show, but has no children. That check is
    // needed because childTags gives the same empty list for an absent element.
    EXPECT_EQ(summary->childTags("/RFCE/Encabezado/Comprador"), QStringList());
    // Unlike the full e-CF's totals, these have no ITBIS1 element with the rate.
    EXPECT_EQ(summary->childTags("/RFCE/Encabezado/Totales"),
              (QStringList{"MontoGravadoTotal", "MontoGravadoI1", "MontoExento", "TotalITBIS", "TotalITBIS1",
                           "MontoTotal"}));
    EXPECT_EQ(summary->texts("/RFCE/Encabezado/Totales/*"),
              (QStringList{"900.00", "900.00", "117.00", "162.00", "162.00", "1179.00"}));
    EXPECT_EQ(summary->text("/RFCE/Encabezado/CodigoSeguridadeCF"), QStringLiteral("aB3dE9"));
}

// The issue fills and signs in memory and writes the signed file once: its bytes are
// those of the document the filler saves, signed in place, for every kind of
// document and for texts the file escapes (ampersand, angle brackets, quotes, line
// breaks, accented letters).
TEST_P(InvoiceEcfFillerTest, SignedInMemoryAsTheSavedFileSignedInPlace)
{
    // Created in the test's temporary directory, outside the two e-CF folders whose contents are
    // checked below.
    const TestPkcs12 certificate = MakeTestPkcs12(dir.filePath(QStringLiteral("cert")));
    addLines({{1, "0001", "2", 500, "1000.00", "900.00", "162.00", "1062.00", 18},
              {2, "0002", "1", 130, "130.00", "117.00", "0.00", "117.00", 0}});
    addPayment(1, QStringLiteral("EF"), "1179.00");
    struct Case {
        const char* name;
        int type;
        bool summary;
        const char* description;  // of the first line's article
    };
    // The second description has a carriage return and line feed. An XML parser reads a raw pair
    // as a single line feed, so a document written and parsed again could differ from the tree in
    // memory and be signed differently.
    const QList<Case> cases = {
        {"tax-credit invoice", 31, false, "CEMENTO GRIS"},
        {"texts the file escapes", 31, false, "TUBO 1/2\" & CODO <PVC> 'GRIS'\r\nPIÑA CAÑÓN"},
        {"consumer invoice under 250,000", 32, false, "CEMENTO GRIS"},
        {"its summary", 32, true, "CEMENTO GRIS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute(QStringLiteral("UPDATE articulos SET art_descripcion = ? WHERE cia_codigo = ? AND art_codigo = ?"),
                     {QString::fromUtf8(c.description), kCompany, QStringLiteral("0001")});
        QDir(folder).removeRecursively();
        QDir(folder250).removeRecursively();
        QDir().mkpath(folder);
        QDir().mkpath(folder250);

        EcfIssueValues saved = values(c.type, "162.00", "1179.00");
        // The same fixed code in both passes, so that the two summaries can be equal.
        saved.securityCode = QStringLiteral("aB3dE9");
        GeneraFacturaXML_Local_E31(ctx(), saved);
        if (c.summary)
            GeneraXMLResumenFCE(ctx(), saved);
        // First pass: the file on disk is replaced by its signed form, which serves as the
        // expected bytes.
        ReciboDatosFirma(saved.ecfFilePath, certificate.path, certificate.password);
        const QByteArray signedInPlace = ReadFile(saved.ecfFilePath);
        // Fatal, since an unsigned or unreadable file would make the comparison below meaningless.
        ASSERT_TRUE(signedInPlace.contains("<SignatureValue>"));
        // Emptied again so that the checks at the end show what the second pass writes, and not
        // files left by the first.
        QDir(folder).removeRecursively();
        QDir(folder250).removeRecursively();
        QDir().mkpath(folder);
        QDir().mkpath(folder250);

        // New values and not the ones just used, because the first pass has already changed those.
        // Equal results afterwards show that both ways fill them alike.
        EcfIssueValues inMemory = values(c.type, "162.00", "1179.00");
        inMemory.securityCode = QStringLiteral("aB3dE9");
        // The invoice is filled first even when the summary is wanted, as in the first pass: the
        // summary continues from the values this call completes. Its result then replaces the full
        // document in filled.
        FilledEcfDocument filled = FillInvoiceEcf(ctx(), inMemory);
        if (c.summary)
            filled = FillConsumerSummary(ctx(), inMemory);
        EXPECT_EQ(inMemory.ecfFilePath, saved.ecfFilePath);
        EXPECT_EQ(inMemory.fullEcfCopyPath, saved.fullEcfCopyPath);
        EXPECT_EQ(inMemory.totalAmountText, saved.totalAmountText);
        // Takes the tree and its serialised bytes together. The comparison requires the signature
        // to be repeatable for the same content and key; the signing time comes from the fixed
        // values and not from the clock.
        EXPECT_EQ(SignedXml(filled.document->xmlDocument(), filled.xml, inMemory.ecfFilePath, certificate.path,
                            certificate.password),
                  signedInPlace);
        EXPECT_EQ(filesIn(folder), QStringList()) << "nothing is written before the signed file";
        EXPECT_EQ(filesIn(folder250), QStringList());
    }
}

}  // namespace

// TEST_P only defines tests; they run once the suite is instantiated with parameters, which has to
// happen here for every TEST_P above. The plain TEST for forbidden characters does not depend on
// it.
QUORBIT_ON_ALL_ENGINES(InvoiceEcfFillerTest);

}  // namespace quorbit::test
