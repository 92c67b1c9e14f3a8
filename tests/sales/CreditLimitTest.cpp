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
        for (const char* company : {"01", "02"})
            for (const auto& [type, kind, side] : {std::tuple{"FT", "FT", "D"}, std::tuple{"NC", "FT", "C"},
                                                   std::tuple{"ND", "ND", "D"}})
                db().insert(BaseTable("tipos_documentos"), Row{{"cia_codigo", company}, {"tdo_codigo", type},
                                                               {"tdo_tipo", kind}, {"tdo_debito_credito", side}});
        int number = 0;
        const auto receivable = [&](const char* company, const char* location, const char* type,
                                    const char* customer, int balance) {
            db().insert(BaseTable("transacciones_cxc"),
                        Row{{"cia_codigo", company}, {"loc_codigo", location}, {"tdo_codigo", type},
                            {"cxc_codigo", ++number}, {"cxc_item", 1}, {"clt_codigo", customer},
                            {"cxc_balance", balance}});
        };
        receivable("01", "01", "FT", "2", 600);
        receivable("01", "02", "FT", "2", 300);
        receivable("01", "01", "NC", "2", 50);
        receivable("01", "01", "ND", "2", 70);
        receivable("01", "01", "FT", "3", 1000);
        receivable("02", "01", "FT", "2", 1000);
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

// A sale reaching the limit exactly passes; above it is refused with the cursor on
// the focus named; without a limit nothing is checked.
TEST_P(CreditLimit, ASaleAboveTheLimitIsRefused)
{
    struct Case {
        const char* limit;
        const char* amount;
        const char* focus;
        QString refused;  // "text @ focus"; empty: accepted
    };
    const QList<Case> cases{
        {"1000", "100", nullptr, ""},
        {"1000", "100.01", nullptr, "Limite de Credito Excedido. @ editclt_codigo"},
        {"1000", "100.01", "editCliente", "Limite de Credito Excedido. @ editCliente"},
        {"0", "1000000", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.limit) + " " + c.amount);
        QString refused;
        try {
            if (c.focus)
                CheckCreditLimit(ctx(), "2", M(c.limit), M(c.amount), c.focus);
            else
                CheckCreditLimit(ctx(), "2", M(c.limit), M(c.amount));
        } catch (const Refusal& r) {
            refused = r.text() + " @ " + r.focus();
        }
        EXPECT_EQ(refused, c.refused);
    }
}

QUORBIT_ON_ALL_ENGINES(CreditLimit);

}  // namespace
