#include "sales/CreditLimit.h"

#include "platform/Errors.h"
#include "schema/BaseSchema.h"
#include "support/TestDatabase.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// Customer 2 of company 01 with receivables of several document types: an invoice
// type FT (debit sales), a credit note type NC (FT, credit), a debit note type ND
// (another class, debit), at two locations, beside another customer's and another
// company's receivables.
class CreditLimit : public DatabaseTest {
protected:
    Contents contents() const override { return Contents::Schema; }

    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CompanyCurrency = "DOP";
        for (const char* company : {"01", "02"})
            for (const auto& [type, kind, side] : {std::tuple{"FT", "FT", "D"}, std::tuple{"NC", "FT", "C"},
                                                   std::tuple{"ND", "ND", "D"}})
                db().insert(BaseTable("tipos_documentos"), Row{{"cia_codigo", company}, {"tdo_codigo", type},
                                                               {"tdo_tipo", kind}, {"tdo_debito_credito", side}});
        int number = 0;
        const auto receivable = [&](const char* company, const char* location, const char* type,
                                    const char* customer, int balance, const char* currency = nullptr,
                                    double rate = 0) {
            Row row{{"cia_codigo", company}, {"loc_codigo", location}, {"tdo_codigo", type},
                    {"cxc_codigo", ++number}, {"cxc_item", 1}, {"clt_codigo", customer},
                    {"cxc_balance", balance}, {"cxc_fecha", QDate(2026, 3, 2)}};
            if (currency)
                row.insert("mon_codigo", currency), row.insert("mon_tasa", rate);
            db().insert(BaseTable("transacciones_cxc"), row);
        };
        receivable("01", "01", "FT", "2", 600);
        receivable("01", "02", "FT", "2", 300);
        receivable("01", "01", "NC", "2", 50);
        receivable("01", "01", "ND", "2", 70);
        receivable("01", "01", "FT", "3", 1000);
        receivable("02", "01", "FT", "2", 1000);
        // Customer 4 owes 100 dollars at 58.50 and 200 pesos of an instalment that
        // names the company's currency.
        receivable("01", "01", "FT", "4", 100, "USD", 58.5);
        receivable("01", "02", "FT", "4", 200, "DOP", 1);
    }

    SessionContext ctx() { return {db(), s, prompt}; }

    Session s;
};

// The open balance is the company's debit sales documents of the customer at every
// location: 600 + 300.
TEST_P(CreditLimit, TheOpenBalanceCountsTheCustomersDebitSalesAtEveryLocation)
{
    EXPECT_EQ(CustomerOpenBalance(ctx(), "2"), M("900"));
    EXPECT_EQ(CustomerOpenBalance(ctx(), "9"), Money());
}

// An instalment in another currency counts at its own rate in the company's
// currency: 100 dollars at 58.50 are 5,850 pesos.
TEST_P(CreditLimit, AForeignInstalmentCountsInTheCompanysCurrency)
{
    EXPECT_EQ(CustomerOpenBalance(ctx(), "4"), M("6050"));
}

// A sale reaching the limit exactly passes; above it is refused with the cursor on
// the focus named; without a limit nothing is checked. A sale in another currency
// counts at its rate in the company's currency, as the limit does.
TEST_P(CreditLimit, ASaleAboveTheLimitIsRefused)
{
    struct Case {
        const char* limit;
        const char* amount;
        const char* focus;
        QString refused;  // "text @ focus"; empty: accepted
        const char* customer = "2";
        const char* currency = "DOP";
        double rate = 1;
    };
    const QList<Case> cases{
        {"1000", "100", nullptr, ""},
        {"1000", "100.01", nullptr, "Limite de Credito Excedido. @ editclt_codigo"},
        {"1000", "100.01", "editCliente", "Limite de Credito Excedido. @ editCliente"},
        {"0", "1000000", nullptr, ""},
        // 6,050 pesos owed, a dollar instalment among them.
        {"6100", "50", nullptr, "", "4"},
        {"6100", "50.01", nullptr, "Limite de Credito Excedido. @ editclt_codigo", "4"},
        // 900 pesos owed: 2 dollars at 58.50 are 117 pesos, above the 100 left;
        // 1.70 dollars are 99.45 pesos, within it.
        {"1000", "2", nullptr, "Limite de Credito Excedido. @ editclt_codigo", "2", "USD", 58.5},
        {"1000", "1.70", nullptr, "", "2", "USD", 58.5},
        // A sale in the company's currency keeps its amount whatever rate it carries.
        {"1000", "100", nullptr, "", "2", "DOP", 58.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.customer) + " " + c.limit + " " + c.amount + " " + c.currency);
        QString refused;
        try {
            if (c.focus)
                CheckCreditLimit(ctx(), c.customer, M(c.limit), M(c.amount), c.currency, c.rate, QDate(2026, 3, 2),
                                 c.focus);
            else
                CheckCreditLimit(ctx(), c.customer, M(c.limit), M(c.amount), c.currency, c.rate, QDate(2026, 3, 2));
        } catch (const Refusal& r) {
            refused = r.text() + " @ " + r.focus();
        }
        EXPECT_EQ(refused, c.refused);
    }
}

QUORBIT_ON_ALL_ENGINES(CreditLimit);

}  // namespace
