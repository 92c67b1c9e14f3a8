#include "platform/Errors.h"
#include "session/CodeLookups.h"
#include "session/CurrencyConversion.h"
#include "SessionRoutinesFixture.h"


using namespace quorbit;

namespace {

class CodeLookups : public quorbit::test::SessionRoutinesTest {
protected:
    void SetUp() override
    {
        SessionRoutinesTest::SetUp();
        insert("clientes", {"cia_codigo", "clt_codigo", "clt_nombres", "clt_apellidos"},
               {"01", "C1", "  JUAN ", " PEREZ  "});
        insert("clientes", {"cia_codigo", "clt_codigo", "clt_nombres", "clt_apellidos"},
               {"01", "O'NEIL", "ANA", "O'NEIL"});
        insert("almacenes", {"cia_codigo", "alm_codigo", "alm_descripcion"}, {"01", "A1", "PRINCIPAL"});
        insert("sectores", {"cia_codigo", "pro_codigo", "sec_codigo", "sec_descripcion"}, {"01", "P1", "S1", "CENTRO"});
        insert("divisiones", {"cia_codigo", "div_codigo", "descripcion", "div_descripcion"},
               {"01", "D1", "DIVISION UNO", "DIVISION UNO"});
        insert("condiciones_pago", {"cia_codigo", "cpa_codigo", "cpa_descripcion"}, {"01", "30", "30 DIAS"});
        insert("monedas", {"mon_codigo", "mon_descripcion"}, {"USD", " DOLAR "});
    }
};

TEST_P(CodeLookups, FoundCodesGiveTheirDescription)
{
    EXPECT_EQ(FindCustomer(*dm, "C1", true).text, "JUAN PEREZ");
    EXPECT_EQ(FindCustomer(*dm, "O'NEIL", true).text, "ANA O'NEIL");
    EXPECT_EQ(FindWarehouse(*dm, "A1", false).text, "PRINCIPAL");
    EXPECT_EQ(FindSector(*dm, "01", "P1", "S1").text, "CENTRO");
    EXPECT_EQ(DivisionDescription(*dm, "D1"), "DIVISION UNO");
    EXPECT_EQ(FindPaymentTerm(*dm, "30", true).text, "30 DIAS");
    EXPECT_EQ(FindCurrency(*dm, "USD").text, "DOLAR");  // trimmed
    EXPECT_EQ(FindLocation(*dm, "001", true).value("loc_rnc").toString(), "101000001");
    EXPECT_TRUE(prompt.shown.isEmpty());
}

// The three fixed reactions to a missing code, also for codes that look like SQL.
TEST_P(CodeLookups, MissingCodes)
{
    enum Reaction { Nothing, Message, Raise };
    struct Case {
        const char* name;
        std::function<QString()> call;
        Reaction reaction;
        QString text;      // message or error text
        QString result;    // what a silent or message lookup returns
    };
    const QString quote = "' or 1=1 --";
    const Case cases[] = {
        {"customer silent", [&] { return FindCustomer(*dm, "X", false).text; }, Nothing, "", ""},
        {"customer message", [&] { return FindCustomer(*dm, "X", true).text; }, Message,
         "Cliente no encontrado. Por favor verifique.", ""},
        {"customer quote", [&] { return FindCustomer(*dm, quote, true).text; }, Message,
         "Cliente no encontrado. Por favor verifique.", ""},
        {"customer half quote", [&] { return FindCustomer(*dm, "O'", false).text; }, Nothing, "", ""},
        {"article", [&] { return FindArticle(*dm, quote).text; }, Message, "Artículo no encontrado.", ""},
        {"warehouse", [&] { return FindWarehouse(*dm, quote, false).text; }, Raise,
         "Almacén no encontrado: " + quote, ""},
        {"payment term optional", [&] { return FindPaymentTerm(*dm, "99", false).text; }, Nothing, "", ""},
        {"payment term required", [&] { return FindPaymentTerm(*dm, "99", true).text; }, Raise,
         "Condición no encontrada.", ""},
        {"sector", [&] { return FindSector(*dm, "01", "P1", quote).text; }, Nothing, "", "Sector no valido."},
        {"division", [&] { return DivisionDescription(*dm, quote); }, Nothing, "", "DIVISION NO EXISTE!!!"},
        {"unit of measure", [&] { return FindUnitOfMeasure(*dm, "KG").text; }, Message,
         "Unidad de Medida no ncontrada. Por favor verifique.", ""},
        {"bank required", [&] { return FindBank(*dm, "B", true).text; }, Raise,
         "Banco no encontrado. Por favor verifique.", ""},
        {"debit/credit concept", [&] { return FindDebitCreditConcept(*dm, "C").text; }, Raise,
         "Concepto no encontrado.", ""},
        {"location silent", [&] { return FindLocation(*dm, "999", false).text; }, Nothing, "", ""},
        {"location message", [&] { return FindLocation(*dm, "999", true).text; }, Message,
         "Localidad no encontrada. Por favor verifique.", ""},
        {"user", [&] { return FindUser(*dm, quote).text; }, Nothing, "", ""},
        {"printer", [&] { return DefaultPrinterOfDocumentType(*dm, "001", "FT"); }, Nothing, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        if (c.reaction == Raise) {
            try {
                c.call();
                ADD_FAILURE() << "no error";
            } catch (const UserError& e) {
                EXPECT_EQ(e.text(), c.text);
            }
        } else {
            EXPECT_EQ(c.call(), c.result);
        }
        EXPECT_EQ(prompt.shown, c.reaction == Message ? QStringList{c.text} : QStringList{});
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM clientes").toInt(), 2);
}

TEST_P(CodeLookups, ExchangeRateOfTheLatestDay)
{
    const QStringList cols{"mon_codigo", "mon_codigo_base", "fecha", "mon_tasa"};
    insert("monedas_conversion", cols, {"USD", "DOP", QDate(2026, 3, 1), 58.5});
    insert("monedas_conversion", cols, {"USD", "DOP", QDate(2026, 3, 15), 59.25});
    struct Case {
        const char* from;
        const char* to;
        QDate date;
        double rate;
        const char* op;
    };
    const Case cases[] = {
        {"USD", "DOP", QDate(2026, 3, 10), 58.5, "*"}, {"DOP", "USD", QDate(2026, 3, 10), 58.5, "/"},
        {"USD", "DOP", QDate(2026, 3, 15), 59.25, "*"}, {"USD", "DOP", QDate(2026, 2, 28), 0, ""},
        {"EUR", "DOP", QDate(2026, 3, 10), 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + c.to + c.date.toString().toStdString());
        prompt.clear();
        const ExchangeRate rate = GetExchangeRate(*dm, c.from, c.to, c.date);
        EXPECT_DOUBLE_EQ(rate.rate, c.rate);
        EXPECT_EQ(rate.rateOperator, c.op);
        EXPECT_EQ(prompt.shown.size(), *c.op ? 0 : 1);
    }
}

// A saved document's amounts in the company's currency: its rate multiplies when the
// pair is stored as asked, divides when only the inverse pair is; the company's own
// currency and a blank one convert at 1, and nothing is shown.
TEST_P(CodeLookups, SavedDocumentAmountsInTheCompanysCurrency)
{
    const QStringList cols{"mon_codigo", "mon_codigo_base", "fecha", "mon_tasa"};
    insert("monedas_conversion", cols, {"USD", "DOP", QDate(2026, 3, 1), 60.0});
    insert("monedas_conversion", cols, {"DOP", "EUR", QDate(2026, 3, 1), 65.0});
    const auto M = [](const char* text) { return Money::parse(QString::fromLatin1(text)); };
    struct Case {
        const char* currency;
        double rate;
        const char* amount;
        const char* pesos;
        double unitPesos;  // of a unit price of 1.5
    };
    const Case cases[] = {
        {"USD", 60.0, "20.13", "1207.80", 90.0},   // direct pair: times the rate
        {"USD", 60.5, "0.01", "0.61", 90.75},      // the typed rate, rounded to the cent
        {"EUR", 65.0, "100.00", "1.54", 1.5 / 65},  // only the inverse pair: divided
        {"DOP", 1.0, "20.13", "20.13", 1.5},
        {"", 58.0, "20.13", "20.13", 1.5},          // blank: the company's currency
        {"GBP", 70.0, "2.00", "140.00", 105.0},     // no pair stored: direct
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currency);
        const DocumentRate rate = SavedDocumentRate(db(), c.currency, "DOP", c.rate, QDate(2026, 3, 10));
        EXPECT_EQ(InCompanyCurrency(M(c.amount), rate), M(c.pesos));
        EXPECT_DOUBLE_EQ(InCompanyCurrency(1.5, rate), c.unitPesos);
    }
    EXPECT_EQ(InCompanyCurrency(M("20.13"), DocumentRate{0, false}), M("20.13"));
    EXPECT_TRUE(prompt.shown.isEmpty());
}

// A converted amount is rounded to the cent once, halves away from zero on its decimal
// value, whether the rate multiplies or divides; a unit price keeps its decimals.
TEST_P(CodeLookups, ConvertedAmountsRoundHalfCentsAwayFromZero)
{
    const auto M = [](const char* text) { return Money::parse(QString::fromLatin1(text)); };
    struct Case {
        const char* name;
        DocumentRate rate;
        const char* amount;
        const char* converted;
    };
    const Case cases[] = {
        {"a half cent up", {60.5, false}, "0.25", "15.13"},
        {"a half cent of a negative amount", {60.5, false}, "-0.25", "-15.13"},
        {"a half cent below in binary (2.675)", {53.5, false}, "0.05", "2.68"},
        {"under a half cent", {60.5, false}, "0.01", "0.61"},
        {"divided: a half cent up", {8, true}, "1.00", "0.13"},
        {"divided: to the nearest cent", {65, true}, "1.00", "0.02"},
        {"a large amount", {60.5, false}, "4999.66", "302479.43"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InCompanyCurrency(M(c.amount), c.rate), M(c.converted));
    }
    EXPECT_DOUBLE_EQ(InCompanyCurrency(33.333333, DocumentRate{60.5, false}), 33.333333 * 60.5);
    EXPECT_DOUBLE_EQ(InCompanyCurrency(19.99, DocumentRate{65, true}), 19.99 / 65);
}

// A line of a document in another currency in the company's currency: its amount and
// discount converted to the cent, its ITBIS its rate on the converted amount to the
// cent (halves away from zero, exactly), none without tax; a tax at no rate is
// converted as it is.
TEST(LineInCompanyCurrency, TheTaxIsItsRateOnTheConvertedAmount)
{
    const auto M = [](const char* text) { return Money::parse(QString::fromLatin1(text)); };
    struct Case {
        const char* name;
        const char* amount;
        const char* discount;
        const char* tax;
        double percent;
        DocumentRate rate;
        const char* pesos;          // amount
        const char* pesoDiscount;
        const char* pesoTax;
    };
    const Case cases[] = {
        // 10.46 USD is 614.525, 614.53; 18 % of it 110.6154 (1.88 USD converted: 110.45).
        {"12.34 with its ITBIS inside", "10.46", "0.00", "1.88", 18, {58.75, false}, "614.53", "0.00", "110.62"},
        {"0.30 after 0.03 off", "0.30", "0.03", "0.05", 18, {58.75, false}, "17.63", "1.76", "3.17"},
        // 0.25 at 1 is 0.25: 18 % of it 0.045, a half cent up.
        {"a half cent of tax", "0.25", "0.00", "0.05", 18, {1, false}, "0.25", "0.00", "0.05"},
        {"16 %", "100.00", "0.00", "16.00", 16, {60.5, false}, "6050.00", "0.00", "968.00"},
        {"exempt", "7.00", "0.00", "0.00", 18, {58.75, false}, "411.25", "0.00", "0.00"},
        {"a tax at no rate", "10.00", "0.00", "1.00", 0, {60.5, false}, "605.00", "0.00", "60.50"},
        {"divided", "100.00", "0.00", "18.00", 18, {65, true}, "1.54", "0.00", "0.28"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LineInCompanyCurrency line = ConvertDocumentLine(M(c.amount), M(c.discount), M(c.tax), c.percent, c.rate);
        EXPECT_EQ(line.amount, M(c.pesos));
        EXPECT_EQ(line.discount, M(c.pesoDiscount));
        EXPECT_EQ(line.tax, M(c.pesoTax));
        EXPECT_EQ(line.net(), line.amount + line.tax);
        EXPECT_EQ(line.gross(), line.amount + line.discount);
    }
}

// An entry converted line by line loses cents to rounding; the line that settles the
// document takes them on its own side, so the entry balances.
TEST(JournalInCompanyCurrency, RoundingResidueGoesOnTheSettlingLine)
{
    const auto M = [](const char* text) { return Money::parse(QString::fromLatin1(text)); };
    struct Line {
        Money debit;
        Money credit;
    };
    struct Case {
        const char* name;
        int settling;
        const char* settledDebit;
        const char* settledCredit;
    };
    // 35.41 USD owed for 30.01 of goods and 5.40 of tax, at 60.57: 2144.78 owed
    // against 1817.71 + 327.08 = 2144.79 credited.
    const Case cases[] = {
        {"the receivable, a debit, absorbs it", 0, "2144.79", "0.00"},
        {"a credit line absorbs it on its credit", 1, "0.00", "1817.70"},
        {"no settling line leaves the entry as it is", -1, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<Line> lines{{M("35.41"), Money()}, {Money(), M("30.01")}, {Money(), M("5.40")}};
        ConvertJournalLines(lines, DocumentRate{60.57, false});
        EXPECT_EQ(lines[0].debit, M("2144.78"));
        EXPECT_EQ(lines[1].credit, M("1817.71"));
        EXPECT_EQ(lines[2].credit, M("327.08"));
        SettleJournalResidue(lines, c.settling);
        if (c.settling < 0) {
            EXPECT_EQ(lines[0].debit, M("2144.78"));
            EXPECT_EQ(lines[1].credit, M("1817.71"));
            continue;
        }
        Money debits, credits;
        for (const Line& line : lines) {
            debits += line.debit;
            credits += line.credit;
        }
        EXPECT_EQ(debits, credits);
        EXPECT_EQ(lines[c.settling].debit, M(c.settledDebit));
        EXPECT_EQ(lines[c.settling].credit, M(c.settledCredit));
    }
}

// Without a date the rate is the one in force on the server's day, whatever the
// workstation's clock says.
TEST_P(CodeLookups, ExchangeRateWithoutDateTakesTheServersDay)
{
    if (GetParam() == Engine::SQLite)
        GTEST_SKIP() << "an embedded database has the workstation's clock";
    // UTC+14 and UTC-12 are 26 hours apart: one of them is on another day than here.
    const QDate workstation = QDate::currentDate();
    db().execute("SET TIME ZONE 14");
    if (db().serverDate() == workstation)
        db().execute("SET TIME ZONE -12");
    const QDate server = db().serverDate();
    ASSERT_NE(server, workstation);

    const QStringList cols{"mon_codigo", "mon_codigo_base", "fecha", "mon_tasa"};
    insert("monedas_conversion", cols, {"USD", "DOP", server.addDays(-10), 58.5});
    insert("monedas_conversion", cols, {"USD", "DOP", server, 60.25});
    insert("monedas_conversion", cols, {"USD", "DOP", workstation, 61.0});
    const ExchangeRate rate = GetExchangeRate(*dm, "USD", "DOP", QDate());
    EXPECT_DOUBLE_EQ(rate.rate, 60.25);
    EXPECT_EQ(rate.rateOperator, "*");
}

TEST_P(CodeLookups, InvoiceAndCompanyLocation)
{
    insert("facturas", {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "fac_ncf"},
           {"01", "001", "FT", 5, "E320000000001"});
    const auto invoice = FindInvoice(*dm, "01", "001", "FT", 5);
    ASSERT_TRUE(invoice.has_value());
    EXPECT_EQ(invoice->value("fac_ncf").toString(), "E320000000001");
    EXPECT_FALSE(FindInvoice(*dm, "01", "001", "FT", 6).has_value());

    db().execute("UPDATE localidades SET loc_indicador = 'S'");
    session.LocationIndicator = false;
    const auto location = FindCompanyLocation(*dm, "001");
    ASSERT_TRUE(location.has_value());
    EXPECT_TRUE(location->flag("loc_indicador"));
    EXPECT_EQ(location->text("loc_rnc"), "101000001");
    EXPECT_FALSE(session.LocationIndicator);  // the lookup changes nothing
    EXPECT_FALSE(FindCompanyLocation(*dm, "999").has_value());
    session.CurrentCompany = "99";
    EXPECT_FALSE(FindCompanyLocation(*dm, "001").has_value());
}

QUORBIT_ON_ALL_ENGINES(CodeLookups);

}  // namespace
