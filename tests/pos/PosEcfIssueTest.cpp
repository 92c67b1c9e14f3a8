#include "ecf/EcfIssue.h"
#include "ecf/EcfStateRecord.h"
#include "pos/PosHeaderRules.h"
#include "pos/PosItemEntry.h"
#include "pos/PosSave.h"

#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "session/DataModule.h"
#include "support/EcfIdentities.h"
#include "support/EcfTestSupport.h"
#include "support/TaxAuthorityDouble.h"
#include "support/TaxAuthorityScope.h"
#include "support/TestCertificates.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <memory>

using namespace quorbit;
using namespace quorbit::test;
namespace model = quorbit::ecf_model::test;

namespace {

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The element texts of an e-CF: the buyer's, and each item's, by tag.
struct WrittenDocument {
    QMap<QString, QString> buyer;
    QList<QMap<QString, QString>> items;
};

WrittenDocument ReadDocument(const QByteArray& xml)
{
    WrittenDocument d;
    QXmlStreamReader reader(xml);
    QStringList path;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (reader.name() == QLatin1String("Item") && !path.isEmpty() && path.last() == "DetallesItems")
                d.items.append(QMap<QString, QString>());
            path << reader.name().toString();
        } else if (reader.isEndElement()) {
            path.removeLast();
        } else if (reader.isCharacters() && !reader.isWhitespace() && path.size() >= 2) {
            const QString& parent = path.at(path.size() - 2);
            if (parent == "Item" && !d.items.isEmpty())
                d.items.last()[path.last()] = reader.text().toString();
            else if (parent == "Comprador")
                d.buyer[path.last()] = reader.text().toString();
        }
    }
    return d;
}

// A counter line as the point of sale's grid leaves it: ITBIS 18 % when taxed.
PosLine Line(const QString& article, double quantity, double price, bool taxed = true)
{
    PosLine l;
    l.articleCode = article;
    l.quantity = quantity;
    l.priceWithoutItbis = price;
    l.price = taxed ? price * 1.18 : price;
    l.unit = "UND";
    l.taxed = taxed;
    l.itbisPercent = taxed ? 18 : 0;
    const Money gross = Money::fromProduct(quantity, price, Rounding::RoundTo2Decimals());
    l.itbis = taxed ? gross.times(0.18, Rounding::RoundTo2Decimals()) : Money();
    l.net = gross + l.itbis;
    l.unitCost = 100;
    return l;
}

// The sample company at an e-CF location with a throwaway certificate and the tax
// authority's double, and a counter sale of the cash type FC ready to save (drawer
// 01, shift "1"), issued through the point of sale's variant.
class PosEcfIssue : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentInventoryType = "01";
        s.CompanyCurrency = "DOP";
        s.CurrentUser = "CAJERO";
        s.LocationIssuesNcf = true;
        dm.AttachMainDatabase(db());
        prompt.watch(db());
        db().execute("UPDATE tipos_documentos SET tdo_ind_cuadre_caja = ? WHERE cia_codigo = ?", {"S", "01"});
        db().execute("UPDATE tipos_clientes SET cat_codigo_prima = ? WHERE cia_codigo = ? AND tcl_codigo = ?",
                     {"2301", "01", "01"});
        folder = dir.filePath("ecf");
        folder250 = dir.filePath("ecf250");
        QDir().mkpath(folder);
        QDir().mkpath(folder250);
        certificate = MakeTestPkcs12(dir.path());
        db().execute("UPDATE localidades SET par_loc_ecf = ?, ambientetrabajo = ?, rutaynombrecertificado = ?, "
                     "clavecertificado = ?, rutafacturacionecf = ?, rutafacturacionecf_250 = ? WHERE cia_codigo = ? "
                     "AND loc_codigo = ?",
                     {"S", "TesteCF", certificate.path, certificate.password, folder, folder250, "01", "01"});
        double_ = std::make_unique<TaxAuthorityDouble>();
        ASSERT_TRUE(double_->listening());
        authority = std::make_unique<TaxAuthorityScope>(*double_);

        sale.header.documentType = "FC";
        sale.header.sellerCode = "01";
        sale.header.drawerCode = "01";
        sale.header.saleDate = QDate(2026, 12, 14);
        form.warehouse = "01";
        form.drawerShift = "1";
        form.saleLocation = "01";
        form.defaultPaymentTerm = "00";
        form.docTypeAuthorize = true;
        form.ncfSequencesByCompany = true;
        form.paymentPanelPending = false;
        customer("1", "CLIENTE CONTADO", "E32");
        setLines({Line("0001", 2, 250)});
    }

    void TearDown() override
    {
        authority.reset();
        double_.reset();
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    void customer(const QString& code, const QString& name, const QString& receiptType)
    {
        sale.header.customerCode = code;
        sale.header.customerName = name;
        sale.header.receiptType = receiptType;
    }

    // The lines, the totals under the grid and one cash payment of the total.
    void setLines(const QList<PosLine>& lines)
    {
        sale.lines = lines;
        PosTotals t;
        for (const PosLine& l : lines) {
            t.gross += Money::fromProduct(l.quantity, l.priceWithoutItbis, Rounding::RoundTo2Decimals());
            t.itbis += l.itbis;
            t.total += l.net;
            t.cost += Money::fromProduct(l.quantity, l.unitCost, Rounding::RoundTo2Decimals());
        }
        t.grossLessDiscount = t.gross;
        sale.totals = t;
        payInCash();
    }

    // One cash payment of the sale's total.
    void payInCash()
    {
        PaymentItem cash;
        cash.fpa_codigo = "EF";
        cash.amount = sale.totals.total;
        cash.mon_codigo = "DOP";
        cash.exchangeRate = 1;
        sale.payment.rows = {cash};
        sale.payment.received = sale.totals.total;
    }

    qint64 save()
    {
        sale.header.saleNumber.clear();
        sale.header.ncfSequence.clear();
        const PosSaveResult r = SavePosSale(dm.context(), sale, form);
        EXPECT_TRUE(r.saved);
        return r.number;
    }

    bool issue(qint64 number, const QString& numberText = QString())
    {
        prompt.clear();
        v = EcfIssueValues{};
        return GenerareNCF(dm, "S", "S", sale.header.documentType,
                           numberText.isNull() ? QString::number(number) : numberText, v, {},
                           EcfIssueAgain::UnlessSent, EcfIssuingScreen::PointOfSale);
    }

    // The signed full e-CF of the last issue: in the summary folder for a consumer
    // sale under 250,000, in the main folder otherwise.
    QByteArray fullEcf()
    {
        return ReadFile(v.fullEcfMode ? v.ecfFilePath : v.fullEcfCopyPath);
    }

    void setState(qint64 number, const QString& state, const QString& sent)
    {
        db().execute("UPDATE ecf_estados SET fac_estado = ?, enviar_sn = ? WHERE cia_codigo = ? AND tdo_codigo = ? "
                     "AND fac_codigo = ?",
                     {state, sent, "01", "FC", number});
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    PosSale sale;
    PosFormState form;
    QTemporaryDir dir;
    QString folder, folder250;
    TestPkcs12 certificate;
    std::unique_ptr<TaxAuthorityDouble> double_;
    std::unique_ptr<TaxAuthorityScope> authority;
    EcfIssueValues v;
};

// The buyer of a counter sale: the walk-in record for the default cash customer, the
// customer master for any other, whatever identity was typed at the counter; the
// e-CF validates against its type's schema.
TEST_P(PosEcfIssue, TheBuyerIsTheWalkInRecordOnlyForTheDefaultCashCustomer)
{
    const struct Case {
        const char* name;
        const char* code;
        const char* customerName;
        const char* receipt;
        model::DgiiSchema schema;
        const char* buyerRnc;  // RNCComprador, empty when none is written
        const char* buyerContact;
    } cases[] = {
        {"cash customer with a typed cédula", "1", "JUAN PEREZ", "E32", model::DgiiSchema::ECF32, "00100000011",
         ""},
        {"customer with a cédula in the master", "3", "CLIENTE DE EJEMPLO DOS", "E32", model::DgiiSchema::ECF32,
         "00000000002", ""},
        {"company customer: its RNC wins over its cédula", "4", "EMPRESA CLIENTE DE EJEMPLO, S.R.L.", "E31",
         model::DgiiSchema::ECF31, "999000012", "ENCARGADO DE COMPRAS"},
    };
    db().execute("UPDATE clientes SET clt_contacto = ? WHERE cia_codigo = ? AND clt_codigo = ?",
                 {"ENCARGADO DE COMPRAS", "01", "4"});
    // Typed at the counter for every sale: only the cash customer's counts.
    form.walkInCustomer.idNumber = "001-0000001-1";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        customer(c.code, c.customerName, c.receipt);
        const qint64 number = save();
        ASSERT_TRUE(issue(number));
        EXPECT_EQ(prompt.shown, QStringList());
        const QByteArray xml = fullEcf();
        ASSERT_FALSE(xml.isEmpty());
        EXPECT_EQ(model::schemaErrors(xml, c.schema, false), QStringList());
        const WrittenDocument d = ReadDocument(xml);
        EXPECT_EQ(d.buyer.value("RNCComprador"), c.buyerRnc);
        EXPECT_EQ(d.buyer.value("ContactoComprador"), c.buyerContact);
        const auto r = OpenEcfEstado(dm, "FC", number);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->text("enviar_sn"), "S");
        EXPECT_EQ(r->text("codigo_seguridad"), v.securityCode);
    }
}

// A sale whose customer is not in the customer table says so once and is issued as
// a consumer sale without a buyer.
TEST_P(PosEcfIssue, AMissingCustomerIsToldOnceAndTheSaleHasNoBuyer)
{
    customer("3", "CLIENTE DE EJEMPLO DOS", "E32");
    const qint64 number = save();
    db().execute("UPDATE facturas SET clt_codigo = ? WHERE cia_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?",
                 {"99", "01", "FC", number});

    ASSERT_TRUE(issue(number));

    EXPECT_EQ(prompt.shown, QStringList{"Cliente no encontrado. Por favor verifique."});
    const QByteArray xml = fullEcf();
    EXPECT_EQ(model::schemaErrors(xml, model::DgiiSchema::ECF32, false), QStringList());
    EXPECT_FALSE(ReadDocument(xml).buyer.contains("RNCComprador"));
}

// The point of sale issues a sale again until the authority accepted it, whether it
// was sent or not, and the monitor's modes do not change that.
TEST_P(PosEcfIssue, OnlyAnAcceptedSaleIsRefused)
{
    const struct Case {
        const char* state;
        const char* sent;
        bool resendMode;
        bool issued;
    } cases[] = {
        {"1", "S", false, false},
        {"1", "S", true, false},
        {"1", "N", false, false},
        {"2", "S", false, true},
        {"P", "S", false, true},
    };
    const qint64 number = save();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + "/" + c.sent + (c.resendMode ? " resend" : ""));
        setState(number, c.state, c.sent);
        s.EcfResendMode = c.resendMode;
        const auto requests = double_->requests().size();
        EXPECT_EQ(issue(number), c.issued);
        if (c.issued) {
            EXPECT_EQ(prompt.shown, QStringList());
            EXPECT_GT(double_->requests().size(), requests);
        } else {
            EXPECT_EQ(prompt.shown, QStringList{"Esta Factura ya fue enviada a DGII"});
            EXPECT_EQ(double_->requests().size(), requests);
            EXPECT_EQ(OpenEcfEstado(dm, "FC", number)->text("fac_estado"), c.state);
        }
    }
}

// A blank number goes back to the comment field.
TEST_P(PosEcfIssue, ABlankNumberIsRefusedWithTheFocusOnTheComment)
{
    try {
        issue(0, "  ");
        FAIL() << "no refusal";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.text(), "Debe especificar un numero de Factura. Por favor Verifíque.!");
        EXPECT_EQ(r.focus(), "editdfa_comentario");
    }
}

// With prices including ITBIS, an item's amount is the line's own total and its unit
// price that total over the quantity to four decimals, also where that price times
// the quantity misses the total within the tax authority's tolerance (300 x 0.3333 is
// 99.99). Without ITBIS the items are the saved prices and subtotals.
TEST_P(PosEcfIssue, AnItemIsTheLinesOwnTotalWithAPriceThatGivesItBack)
{
    const struct Case {
        const char* name;
        const char* transparentItbis;
        PosLine line;
        const char* price;
        const char* discount;  // DescuentoMonto, empty when none is written
        const char* amount;
    } cases[] = {
        {"3 units of 100.00", "S", Line("0004", 3, 33.333333, false), "33.3333", "", "100.00"},
        {"taxed line", "S", Line("0001", 2, 250), "295.00", "", "590.00"},
        {"weighed quantity", "S", Line("0002", 2.5, 100), "118.00", "", "295.00"},
        {"7 units of 100.00", "S", Line("0004", 7, 14.285714, false), "14.2857", "", "100.00"},
        {"300 units of 100.00", "S", Line("0004", 300, 0.333333, false), "0.3333", "", "100.00"},
        {"without ITBIS", "N", Line("0001", 3, 33.333333), "33.3333", "", "100.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("UPDATE parametros_fac SET par_transparentar_itbis = ? WHERE cia_codigo = ?",
                     {c.transparentItbis, "01"});
        setLines({c.line});
        ASSERT_TRUE(issue(save()));
        const QByteArray xml = fullEcf();
        EXPECT_EQ(model::schemaErrors(xml, model::DgiiSchema::ECF32, false), QStringList());
        const WrittenDocument d = ReadDocument(xml);
        ASSERT_EQ(d.items.size(), 1);
        EXPECT_EQ(d.items[0].value("PrecioUnitarioItem"), c.price);
        EXPECT_EQ(d.items[0].value("DescuentoMonto"), c.discount);
        EXPECT_EQ(d.items[0].value("MontoItem"), c.amount);
    }
}

// The sample's counter sale (type PV, cash customer) of one 0001 at 250.00, rung up
// at the counter: whether prices are transparent or not, the price holds its ITBIS,
// so the stored line carries rate 18 and the 38.14 inside 250.00 on 211.86, and the
// e-CF declares the item taxed (indicator 1) with its identities holding.
TEST_P(PosEcfIssue, TheSamplesCounterSaleDeclaresTheItbisInsideItsPrice)
{
    const struct Case {
        const char* transparentItbis;
        const char* price;  // PrecioUnitarioItem: without ITBIS with amount indicator 0
        const char* amount;
    } cases[] = {
        {"N", "211.8644", "211.86"},
        {"S", "250.00", "250.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("par_transparentar_itbis ") + c.transparentItbis);
        db().execute("UPDATE parametros_fac SET par_transparentar_itbis = ? WHERE cia_codigo = ?",
                     {c.transparentItbis, "01"});
        form.transparentItbis = QString::fromLatin1(c.transparentItbis) == "S";
        sale.lines.clear();
        sale.header.documentType = "PV";
        sale.header.customerCode = "1";
        sale.entry = PosEntry{};
        sale.entry.articleCode = "0001";
        try {
            DocumentTypeExit(dm.context(), sale, form);
            CustomerExit(dm.context(), sale, form);
            ASSERT_EQ(PostEntryLine(dm.context(), sale, form, -1, false).outcome, PostOutcome::Posted);
        } catch (const Refusal& refusal) {
            FAIL() << refusal.text().toStdString();
        }
        EXPECT_EQ(sale.totals.itbis.toText(), "38.14");
        EXPECT_EQ(sale.totals.total.toText(), "250.00");
        // The payment panel was taken: the cash payment of the total.
        payInCash();
        form.paymentPanelPending = false;
        const qint64 number = save();
        const auto line = db().row("SELECT dfa_porciento_itbis, dfa_subtotal, dfa_impuesto, dfa_neto FROM "
                                   "facturas_detalle WHERE cia_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?",
                                   {"01", "PV", number});
        ASSERT_TRUE(line);
        EXPECT_EQ(line->integer("dfa_porciento_itbis"), 18);
        EXPECT_EQ(line->money("dfa_subtotal").toText(), "211.86");
        EXPECT_EQ(line->money("dfa_impuesto").toText(), "38.14");
        EXPECT_EQ(line->money("dfa_neto").toText(), "250.00");

        ASSERT_TRUE(issue(number));
        EXPECT_EQ(prompt.shown, QStringList());
        const QByteArray xml = fullEcf();
        EXPECT_EQ(model::schemaErrors(xml, model::DgiiSchema::ECF32, false), QStringList());
        EXPECT_EQ(BrokenEcfIdentities(xml), QStringList());
        const WrittenDocument d = ReadDocument(xml);
        ASSERT_EQ(d.items.size(), 1);
        EXPECT_EQ(d.items[0].value("IndicadorFacturacion"), "1");
        EXPECT_EQ(d.items[0].value("PrecioUnitarioItem"), c.price);
        EXPECT_EQ(d.items[0].value("MontoItem"), c.amount);
    }
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(PosEcfIssue);
