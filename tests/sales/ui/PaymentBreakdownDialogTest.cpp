#include "sales/ui/TFDesgloseFormasPagos.h"
#include "sales/ui/TFDesgloseFormasPagosMTR.h"

#include "sales/PaymentMethods.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include <QTableWidget>
#include <QTest>
#include <functional>
#include <ostream>

using namespace quorbit;
using namespace quorbit::test;

namespace {

Money Amount(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// The sample database (company 01, location 01, the card method TC) with a 3 %
// surcharge and 18 % ITBIS on TC; the cash invoice FC 5 of 1,000.00 in pesos.
class PaymentDialogColumns : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CompanyCurrency = "DOP";
        s.LocationPrintType = "FISCAL";
        dm.AttachMainDatabase(db());
        db().execute("UPDATE formas_pago SET fpa_porciento_cargo = ?, fpa_porciento_itbis = ? "
                     "WHERE cia_codigo = ? AND fpa_codigo = ?",
                     {3, 18, "01", "TC"});
        doc.tdo_codigo = "FC";
        doc.fac_codigo = 5;
        doc.fac_fecha = QDate(2026, 7, 1);
        doc.mon_codigo = "DOP";
        doc.exchangeRate = 1;
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    SaleDocument doc;
};

// Each dialog's grid, named by its own columns.
struct Grid {
    const char* dialog;
    std::function<std::unique_ptr<PaymentBreakdownDialog>(Tfdatamodulo&, const PaymentTerms&)> open;
    int method, amount, currency, rate, chargePercent, itbisPercent;
};

// Leaving a method fills its row from the method in either grid: the description,
// the company's currency, a rate only where none was typed, and hidden the surcharge
// and the ITBIS percent, which the breakdown hands back with the row.
TEST_P(PaymentDialogColumns, LeavingTheMethodFillsTheRowTheBreakdownHandsBack)
{
    using MTR = TFDesgloseFormasPagosMTR;
    const Grid grids[] = {
        {"TFDesgloseFormasPagos",
         [](Tfdatamodulo& dm, const PaymentTerms& terms) {
             return std::make_unique<TFDesgloseFormasPagos>(dm, terms, Amount("1000"));
         },
         PayMethod, PayAmount, PayCurrency, PayRate, PayChargePercent, PayItbisPercent},
        {"TFDesgloseFormasPagosMTR",
         [](Tfdatamodulo& dm, const PaymentTerms& terms) {
             return std::make_unique<MTR>(dm, terms, Amount("1000"));
         },
         MTR::Method, MTR::Amount, MTR::Currency, MTR::Rate, MTR::ChargePercent, MTR::ItbisPercent},
    };
    const struct {
        const char* typedRate;
        const char* rate;
        double exchangeRate;
    } rates[] = {{"", "1.00", 1}, {"2", "2", 2}};
    for (const Grid& g : grids) {
        for (const auto& r : rates) {
            SCOPED_TRACE(std::string(g.dialog) + " rate '" + r.typedRate + "'");
            const std::unique_ptr<PaymentBreakdownDialog> w = g.open(dm, PaymentTermsOf(doc));
            w->show();
            ASSERT_TRUE(w->FormActivate());
            auto* grid = w->findChild<QTableWidget*>("sgDesglose");
            ASSERT_NE(grid, nullptr);
            // The rate and the amount are in the row before the method is typed and left.
            auto put = [grid](int c, const char* text) {
                grid->setItem(1, c, new QTableWidgetItem(QString::fromLatin1(text)));
            };
            put(g.rate, r.typedRate);
            put(g.amount, "100");
            ASSERT_EQ(grid->currentColumn(), g.method);
            put(g.method, "tc");
            grid->setCurrentCell(1, g.amount);

            EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join("|").toStdString();
            auto cell = [grid](int c) { return grid->item(1, c) ? grid->item(1, c)->text() : QString(); };
            EXPECT_EQ(QStringList({cell(g.method), cell(g.currency), cell(g.rate), cell(g.chargePercent),
                                   cell(g.itbisPercent)}),
                      QStringList({"TC", "DOP", r.rate, "3.00", "18.00"}));
            EXPECT_TRUE(grid->isColumnHidden(g.chargePercent));
            EXPECT_TRUE(grid->isColumnHidden(g.itbisPercent));
            const PaymentItem item = w->breakdown().items.value(1);
            EXPECT_EQ(item.fpa_codigo, "TC");
            EXPECT_EQ(item.description, "TARJETA DE CREDITO");
            EXPECT_EQ(item.amount, Amount("100"));
            EXPECT_EQ(item.mon_codigo, "DOP");
            EXPECT_EQ(item.exchangeRate, r.exchangeRate);
            EXPECT_EQ(item.chargePercent, 3.0);
            EXPECT_EQ(item.chargeItbisPercent, 18.0);
            prompt.clear();
        }
    }
}

QUORBIT_ON_ALL_ENGINES(PaymentDialogColumns);

}  // namespace
