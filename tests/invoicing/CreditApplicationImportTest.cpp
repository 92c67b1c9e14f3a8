#include "invoicing/CreditApplicationImport.h"

#include "invoicing/InvoiceHeader.h"
#include "sales/InvoicePricing.h"
#include "invoicing/SampleInvoices.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include <ostream>
#include <tuple>

using namespace quorbit;
using namespace quorbit::test;

namespace {

Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// The sample database with a new fiscal cash invoice FC of customer 3 (who pays
// ITBIS) at a location issuing NCF, a company ITBIS rate of 16 % (so that a fixed
// 18 % shows), the last cost as cost method, and application 77 of customer 3,
// approved: 2 x 0001 from warehouse 01 (last cost 100, stock 100; the same warehouse
// also holds the article under another inventory type) and 1 x 0002 from warehouse
// 09, which holds no row of it.
class CreditApplicationImport : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentInventoryType = "01";
        s.CompanyCurrency = "DOP";
        s.LocationIssuesNcf = true;
        s.CompanyTaxRate = 16;
        s.CostMethod = "U";
        dm.AttachMainDatabase(db());
        prompt.watch(db());
        doc.settings = LoadInvoiceSettings(dm);
        LoadHeaderSettings(dm, doc.settings);
        doc.tdo_codigo = "FC";
        DocumentTypeExit(dm, doc, view);
        doc.settings.companyTaxRate = 16;
        doc.settings.costMethod = "U";
        doc.clt_codigo = "3";
        doc.customerPaysItbis = true;
        doc.lines = {SampleLine("0005", 1, 10), SaleLine()};

        db().execute("UPDATE articulos_almacen SET ara_ultimo_costo = ? WHERE art_codigo = ?", {100, "0001"});
        db().insert(BaseTable("articulos_almacen"), Row{{"cia_codigo", "01"}, {"tpi_codigo", "02"}, {"alm_codigo", "01"},
                                                        {"art_codigo", "0001"}, {"ara_existencia", 5},
                                                        {"ara_ultimo_costo", 40}});
        application({});
        for (const auto& [article, warehouse, quantity] :
             QList<std::tuple<QString, QString, double>>{{"0001", "01", 2}, {"0002", "09", 1}})
            db().insert(BaseTable("solicitud_credito_articulo"),
                        Row{{"cia_codigo", "01"}, {"clt_codigo", 77}, {"alm_codigo", warehouse}, {"tpi_codigo", "01"},
                            {"art_codigo", article}, {"art_cantidad", quantity}, {"art_precio", 300}});
    }

    void TearDown() override
    {
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    // Application 77 of customer 3, approved and not invoiced, with `changes`.
    void application(const Row& changes)
    {
        db().execute("DELETE FROM solicitud_credito");
        Row r{{"cia_codigo", "01"}, {"clt_codigo", "77"},  {"codigo_cliente", "3"},       {"clt_estado", "A"},
              {"clt_ind_facturada", "N"}, {"cuotas", 12}, {"clt_limite_credito", 25000}};
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            r.insert(it.key(), it.value());
        db().insert(BaseTable("solicitud_credito"), r);
    }

    CreditApplicationOutcome leave(const QString& number)
    {
        doc.creditApplicationNumber = number;
        return CreditApplicationExit(dm, doc);
    }

    QStringList articles() const
    {
        QStringList list;
        for (const SaleLine& l : doc.lines)
            list << l.art_codigo;
        return list;
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    SaleDocument doc;
    InvoiceHeaderView view;
};

// With a billing margin the price comes from the last cost raised by the company's
// rate and the margin; ITBIS shown apart takes it out of the net price. A warehouse
// without the article gives cost and stock 0 and marks the line sold without stock.
TEST_P(CreditApplicationImport, AnApprovedApplicationFillsTheGrid)
{
    doc.settings.billingMargin = 10;
    doc.settings.itbisShownApart = true;
    const CreditApplicationOutcome outcome = leave("77");
    EXPECT_EQ(outcome.result, CreditApplicationResult::Imported);
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(doc.creditApplicationLimit, M("25000"));
    EXPECT_EQ(doc.creditApplicationInstalments, 12);
    // One line per goods row: the other inventory type's stock row adds none.
    ASSERT_EQ(articles(), QStringList({"0001", "0002", ""}));

    const SaleLine& stocked = doc.lines.at(0);
    EXPECT_EQ(stocked.alm_codigo, "01");
    EXPECT_EQ(stocked.quantity, 2);
    EXPECT_EQ(stocked.unitCost, 100);
    EXPECT_EQ(stocked.stock, 100);
    EXPECT_DOUBLE_EQ(stocked.price, 127.60);   // 100 x 1.16 x 1.10
    EXPECT_DOUBLE_EQ(stocked.netPrice, 110);   // 127.60 / 1.16
    EXPECT_EQ(stocked.itbis, M("35.20"));      // 16 % of 2 x 110
    EXPECT_EQ(stocked.total, M("255.20"));
    EXPECT_TRUE(stocked.stockControlled);
    EXPECT_FALSE(stocked.soldWithoutStock);

    const SaleLine& missing = doc.lines.at(1);
    EXPECT_EQ(missing.alm_codigo, "09");
    EXPECT_EQ(missing.unitCost, 0);
    EXPECT_EQ(missing.stock, 0);
    EXPECT_TRUE(missing.soldWithoutStock);
}

// Without a margin the line takes the application's price, or the article's list
// price with the external posting codes; an untaxed customer pays no ITBIS.
TEST_P(CreditApplicationImport, WithoutAMarginTheApplicationsOrTheListPriceApplies)
{
    struct Case {
        const char* name;
        bool externalCodes;
        bool customerPaysItbis;
        double price;
        Money itbis;
    };
    // The sample's list price of 0001 differs from the application's 300.
    const double listPrice = db().scalar("SELECT art_precio FROM articulos WHERE art_codigo = ?", {"0001"}).toDouble();
    const Case cases[] = {
        {"application price", false, true, 300, M("96")},
        {"list price", true, true, listPrice, Money::fromDouble(2 * listPrice * 0.16, Rounding::RoundTo2Decimals())},
        {"customer without ITBIS", false, false, 300, Money()},
    };
    doc.settings.billingMargin = 0;
    doc.settings.itbisShownApart = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.ExternalCodesFlag = c.externalCodes;
        doc.customerPaysItbis = c.customerPaysItbis;
        ASSERT_EQ(leave("77").result, CreditApplicationResult::Imported);
        EXPECT_EQ(doc.lines.at(0).price, c.price);
        EXPECT_EQ(doc.lines.at(0).itbis, c.itbis);
    }
}

// Each refusal shows its message, empties the box (a refused application is not
// saved with the invoice) and leaves the grid as it was.
TEST_P(CreditApplicationImport, RefusedApplicationsEmptyTheBox)
{
    struct Case {
        const char* name;
        Row changes;
        const char* number;
        QString customer;
        bool approvalRequired;
        QString message;  // empty: accepted
        QString focus;
    };
    const QString box = "editnumero_solicitud_credito";
    const Case cases[] = {
        {"no customer", {}, "77", "", false, "Debe especificar un cliente.", "editclt_codigo"},
        {"not whole", {}, "77.5", "3", false, "El número de solicitud de crédito debe ser un número entero.", box},
        {"not a number", {}, "77 OR 1=1", "3", false, "El número de solicitud de crédito debe ser un número entero.",
         box},
        {"missing", {}, "78", "3", false, "Esta solicitud de credito no existe!!!", box},
        {"without goods", {{"clt_codigo", "79"}}, "79", "3", false, "Esta solicitud de credito no existe!!!", box},
        {"another customer's", {}, "77", "2", false,
         "Esta solicitud de credito no corresponde al cliente seleccionado!!!", box},
        {"annulled", {{"clt_estado", "N"}}, "77", "3", false, "Esta solicitud de credito fue ANULADA!!!", box},
        {"pending, approval required", {{"clt_estado", "P"}}, "77", "3", true,
         "Esta solicitud de crédito esta PENDIENTE DE APROBACION!!!", box},
        {"pending, no approval required", {{"clt_estado", "P"}}, "77", "3", false, "", ""},
        {"invoiced", {{"clt_ind_facturada", "S"}}, "77", "3", false, "Esta solicitud de credito ya fue FACTURADA!!!",
         box},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        application(c.changes);
        prompt.clear();
        doc.lines = {SampleLine("0005", 1, 10), SaleLine()};
        doc.clt_codigo = c.customer;
        doc.settings.creditApplicationNeedsApproval = c.approvalRequired;
        const CreditApplicationOutcome outcome = leave(c.number);
        if (c.message.isEmpty()) {
            EXPECT_EQ(outcome.result, CreditApplicationResult::Imported);
            EXPECT_EQ(doc.creditApplicationNumber, c.number);
            continue;
        }
        EXPECT_EQ(outcome.result, CreditApplicationResult::Refused);
        EXPECT_EQ(prompt.shown, QStringList{c.message});
        EXPECT_EQ(outcome.focus, c.focus);
        EXPECT_EQ(doc.creditApplicationNumber, "");
        EXPECT_EQ(articles(), QStringList({"0005", ""}));
    }
}

// On a saved invoice the exit does nothing, nor for 0 (how an invoice without
// application reads back).
TEST_P(CreditApplicationImport, NothingHappensOnASavedInvoiceOrForNoApplication)
{
    EXPECT_EQ(leave("0").result, CreditApplicationResult::Skipped);
    doc.fac_codigo = 5;
    EXPECT_EQ(leave("77").result, CreditApplicationResult::Skipped);
    EXPECT_EQ(articles(), QStringList({"0005", ""}));
    EXPECT_EQ(prompt.shown, QStringList());
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(CreditApplicationImport);
