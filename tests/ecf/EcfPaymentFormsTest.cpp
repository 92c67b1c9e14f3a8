/*
 * Checks how the payments saved with an invoice become the payment forms it declares, each a code
 * with a peso amount. One test maps kind names to codes; the other passes a table of saved
 * payments to DeclaredPaymentForms, on a database that holds a dollar rate. The expected lists
 * keep one rule: their amounts add up to the invoice total, even where the payments themselves
 * come to a little less or far more.
 */
#include "ecf/EcfPaymentForms.h"
#include "schema/BaseSchema.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

namespace quorbit::test {
namespace {

TEST(EcfPaymentFormCode, KindsGiveTheirCodes)
{
    // Trailing blanks do not change the code, and a kind outside the four names, the empty one
    // included, falls to 8.
    const struct {
        const char* kind;
        int code;
    } cases[] = {{"EFECTIVO", 1}, {"BANCO", 2}, {"TARJETA", 3}, {"CREDITO", 4}, {"TARJETA  ", 3}, {"BONO", 8}, {"", 8}};
    for (const auto& c : cases)
        EXPECT_EQ(PaymentFormCode(QString::fromLatin1(c.kind)), c.code) << c.kind;
}

// The forms an invoice declares, in pesos, adding up to its total. The dollar is
// stored against the peso at 58.50.
class DeclaredPaymentFormsTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        db().insert(BaseTable("monedas"), Row{{"mon_codigo", "USD"}, {"mon_descripcion", "DOLAR"}});
        db().insert(BaseTable("monedas_conversion"), Row{{"fecha", QDate(2024, 1, 1)},
                                                           {"mon_codigo", "USD"},
                                                           {"mon_codigo_base", "DOP"},
                                                           {"mon_tasa", 58.5}});
    }
};

TEST_P(DeclaredPaymentFormsTest, FormsAddUpToTheTotal)
{
    const auto m = [](const char* text) { return Money::parse(QString::fromLatin1(text)); };
    // What the down payment leaves open is declared under code 4: 11,800 - 1,800 = 10,000.
    InvoicePayments financed;
    financed.creditDocument = true;
    financed.downPayment = m("1800");
    financed.downPaymentCode = 1;
    // A down payment of 20,000 is cut to the 11,800 total, and no code 4 form follows because
    // nothing is left to finance.
    InvoicePayments overpaidDown = financed;
    overpaidDown.downPayment = m("20000");
    InvoicePayments mixed;
    // 100 + 10 x 58.50 = 685.00, one cent short of the 685.01 total, so the 585.00 form becomes
    // 585.01.
    mixed.payments = {{1, m("100"), "DOP", 1}, {3, m("10"), "USD", 58.5}};
    InvoicePayments dollarsOnly;
    dollarsOnly.payments = {{3, m("118"), "USD", 58.5}};
    // A dollar sale at 58.75 whose lines' peso figures are 111,606.39, its net at the
    // rate 111,602.68, paid in pesos: the forms declare the lines' figure.
    InvoicePayments pesosOnly;
    pesosOnly.payments = {{1, m("111602.68"), "DOP", 1}};
    InvoicePayments pesosAndCard;
    // These come to 111,602.68. In the dollar sale that is 3.71 below the total, so 100,000
    // becomes 100,003.71 and the card amount stays; in the peso sale it equals the total and
    // nothing moves.
    pesosAndCard.payments = {{1, m("100000"), "DOP", 1}, {3, m("11602.68"), "DOP", 1}};
    InvoicePayments pesosAndDollars;
    // 1,000 x 58.75 = 58,750 is the larger form here and takes the 3.71. Both payments have code 1
    // and still come out as two forms, so equal codes are not merged.
    pesosAndDollars.payments = {{1, m("52852.68"), "DOP", 1}, {1, m("1000"), "USD", 58.75}};
    struct Case {
        const char* name;
        InvoicePayments saved;
        QString currency;
        double rate;
        Money total;
        QList<std::pair<int, Money>> forms;
    } cases[] = {
        {"credit without down payment", InvoicePayments{true, {}, 4, {}}, "DOP", 1, m("5900"), {{4, m("5900")}}},
        {"credit with a cash down payment", financed, "DOP", 1, m("11800"), {{1, m("1800")}, {4, m("10000")}}},
        {"down payment above the total", overpaidDown, "DOP", 1, m("11800"), {{1, m("11800")}}},
        {"down payment of a dollar invoice", financed, "USD", 58.5, m("11800"), {{1, m("11800")}}},
        {"pesos and dollars, the largest takes the cents", mixed, "DOP", 1, m("685.01"),
         {{1, m("100")}, {3, m("585.01")}}},
        {"a dollar sale paid in dollars", dollarsOnly, "USD", 58.5, m("6903"), {{3, m("6903")}}},
        {"a dollar sale paid wholly in pesos", pesosOnly, "USD", 58.75, m("111606.39"), {{1, m("111606.39")}}},
        {"a dollar sale paid in pesos and by card in pesos, the largest takes the cents", pesosAndCard, "USD", 58.75,
         m("111606.39"), {{1, m("100003.71")}, {3, m("11602.68")}}},
        {"a dollar sale paid in pesos and in dollars", pesosAndDollars, "USD", 58.75, m("111606.39"),
         {{1, m("52852.68")}, {1, m("58753.71")}}},
        {"a peso sale paid in pesos is declared as paid", pesosAndCard, "DOP", 1, m("111602.68"),
         {{1, m("100000")}, {3, m("11602.68")}}},
    };
    for (const Case& c : cases) {
        const QList<EcfPaymentForm> forms =
            DeclaredPaymentForms(db(), c.saved, c.currency, "DOP", {c.rate, false}, QDate(2024, 5, 15), c.total);
        // Comparing lists of pairs makes the order of the forms count as well as their codes and
        // amounts.
        QList<std::pair<int, Money>> got;
        for (const EcfPaymentForm& f : forms)
            got.append({f.code, f.amount});
        EXPECT_EQ(got, c.forms) << c.name;
    }
}

QUORBIT_ON_ALL_ENGINES(DeclaredPaymentFormsTest);

}  // namespace
}  // namespace quorbit::test
