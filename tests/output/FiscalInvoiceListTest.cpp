/*
 * Checks the fiscal invoice list at three depths: the statement and bound values built from a
 * filter, the rows read from a test database, and the rendered report. The plain tests need no
 * stored data, since they inspect only the SQL text and its parameters. The parameterised ones
 * first store invoices through the fixture, then read them with a filter and compare fiscal
 * numbers, peso amounts or report texts. Messages raised while reading collect in the fixture's
 * prompt, so a test can also assert that none came up.
 */
#include "output/FiscalInvoiceList.h"

#include "output/FiscalInvoiceListFixture.h"
#include "platform/Errors.h"
#include "platform/TypedFilterValues.h"

#include <gtest/gtest.h>

namespace quorbit::test {
namespace {

// The location memo: its non-blank lines become one bound IN list under the query's
// alias; no code reaches the statement's text.
TEST(FiscalInvoiceQuery, TheMemoGivesOneBoundListOfItsNonBlankLines)
{
    // Spaces around a code are cut and a line of spaces alone counts as blank, so "\r\n 001 \r\n"
    // yields just "001". Quotes and semicolons stay part of the code.
    const struct {
        const char* memo;
        QStringList codes;
    } cases[] = {
        {"", {}},
        {"001\n002", {"001", "002"}},
        {"\n001\n\n   \n002\n", {"001", "002"}},
        {"\r\n 001 \r\n", {"001"}},
        {"O'1", {"O'1"}},
        {"001\n'; DROP TABLE facturas; --", {"001", "'; DROP TABLE facturas; --"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.memo);
        const QStringList codes = CodeLines(QString::fromLatin1(c.memo));
        EXPECT_EQ(codes, c.codes);
        FiscalInvoiceFilter filter;
        filter.company = "0'1";
        filter.receiptClass = "B'01";
        filter.locations = codes;
        const BoundQuery q = FiscalInvoiceQuery(filter);
        // The company and class hold a quote too, so neither can turn up in the statement by
        // chance and each must be found among the parameters instead.
        for (const QString& value : codes + QStringList{"0'1", "B'01"}) {
            EXPECT_FALSE(q.sql.contains(value)) << q.sql.toStdString();
            EXPECT_TRUE(q.params.contains(value)) << value.toStdString();
        }
        // With no codes the condition must be absent altogether, because an empty IN () is a
        // syntax error in many SQL engines. Two codes give one condition with "?, ?", not two
        // conditions.
        EXPECT_EQ(q.sql.count("loc.loc_codigo IN ("), codes.isEmpty() ? 0 : 1);
        QStringList marks;
        for (qsizetype i = 0; i < codes.size(); ++i)
            marks << "?";
        if (!codes.isEmpty()) {
            EXPECT_TRUE(q.sql.contains("loc.loc_codigo IN (" + marks.join(", ") + ")")) << q.sql.toStdString();
        }
    }
}

TEST(FiscalInvoiceQuery, TheLocationListTakesTheAliasOfItsQuery)
{
    for (const char* column : {"loc.loc_codigo", "dve.loc_codigo", "loc_codigo"}) {
        BoundConditions where;
        where.add("cia_codigo = ?", {"01"});
        where.addIn(column, {"001", "002"});
        // Placeholders are matched to values by position, so the parameters must keep the order of
        // the add calls: "01" for the company first, then "001" and "002" for the list.
        EXPECT_EQ(where.sql, QString(" WHERE cia_codigo = ? AND %1 IN (?, ?)").arg(column));
        EXPECT_EQ(where.params, (QVariantList{"01", "001", "002"}));
    }
    // An empty list adds nothing, not even the word WHERE, so a filter without locations leaves
    // the query open to all of them.
    BoundConditions none;
    none.addIn("loc_codigo", {});
    EXPECT_TRUE(none.sql.isEmpty());
}

class FiscalInvoiceList : public FiscalInvoiceListTest {
protected:
    // Keeps the rows in the order they were read, so one comparison with the expected list checks
    // both the selection and the sorting.
    QStringList numbersOf(const FiscalInvoiceFilter& filter)
    {
        QStringList numbers;
        for (const QVariantMap& row : ReadFiscalInvoiceList(ctx(), filter))
            numbers << row.value("fac_ncf").toString();
        return numbers;
    }

    // State, order, class and locations keep their defaults; the first case of the selection test
    // shows that these mean active invoices by fiscal number.
    static FiscalInvoiceFilter may()
    {
        FiscalInvoiceFilter f;
        f.company = "01";
        f.from = QDate(2024, 5, 1);
        f.to = QDate(2024, 5, 31);
        return f;
    }
};

// Which invoices the list takes and in which order: the company's own, of types that
// carry a fiscal number, in the period (the last day whole), by state, class and
// locations, ordered by class, then fiscal or invoice number.
TEST_P(FiscalInvoiceList, SelectsAndOrdersTheInvoicesByItsChoices)
{
    invoicesOfMay();
    using State = FiscalInvoiceState;
    using Order = FiscalInvoiceOrder;
    // State "P" counts as active along with "A", hence B0200000002 in the first case, while "R" is
    // voided. By invoice number, class B01 runs FT 1, 3, 5, 6, giving 123, 100, 050, 060 across
    // locations; the class still comes first, so B02's FT 7 precedes E31's FT 2. A null end date
    // lifts the upper limit and lets in June's B0100000200.
    const struct {
        const char* name;
        std::function<void(FiscalInvoiceFilter&)> change;
        QStringList numbers;
    } cases[] = {
        {"active, by fiscal number", [](FiscalInvoiceFilter&) {},
         {"B0100000050", "B0100000060", "B0100000100", "B0100000123", "B0200000002", "E310000000001",
          "E310000000045"}},
        {"active, by invoice number", [](FiscalInvoiceFilter& f) { f.order = Order::Invoice; },
         {"B0100000123", "B0100000100", "B0100000050", "B0100000060", "B0200000002", "E310000000045",
          "E310000000001"}},
        {"voided", [](FiscalInvoiceFilter& f) { f.state = State::Voided; }, {"B0100000070", "B0200000001"}},
        {"class B02", [](FiscalInvoiceFilter& f) { f.receiptClass = "B02"; }, {"B0200000002"}},
        {"class B02, voided",
         [](FiscalInvoiceFilter& f) {
             f.receiptClass = "B02";
             f.state = State::Voided;
         },
         {"B0200000001"}},
        {"location 002", [](FiscalInvoiceFilter& f) { f.locations = {"002"}; }, {"B0100000050"}},
        {"locations 001 and 002", [](FiscalInvoiceFilter& f) { f.locations = CodeLines("001\n\n002\n"); },
         {"B0100000050", "B0100000100", "B0100000123", "B0200000002", "E310000000001", "E310000000045"}},
        {"a location with a quote", [](FiscalInvoiceFilter& f) { f.locations = {"O'1"}; }, {"B0100000060"}},
        {"the last day alone, at 18:00", [](FiscalInvoiceFilter& f) { f.from = QDate(2024, 5, 31); },
         {"B0200000002"}},
        {"no upper bound", [](FiscalInvoiceFilter& f) { f.to = QDate(); },
         {"B0100000050", "B0100000060", "B0100000100", "B0100000123", "B0100000200", "B0200000002",
          "E310000000001", "E310000000045"}},
        {"a class without invoices", [](FiscalInvoiceFilter& f) { f.receiptClass = "E32"; }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh filter, so a class or state set by one can't leak into the
        // next.
        FiscalInvoiceFilter filter = may();
        c.change(filter);
        EXPECT_EQ(numbersOf(filter), c.numbers);
    }
    // Checked after all cases: every customer and class was found, and a list without rows gives
    // no message either.
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" / ").toStdString();
}

// Amounts in pesos: dollars stored by their inverse pair are divided by the rate,
// euros multiplied; the customer's name and the class's description come along.
TEST_P(FiscalInvoiceList, AmountsComeInPesosWithTheCustomerAndTheClass)
{
    invoicesOfMay();
    // US$ 100.00 / 0.02 = 5,000 and 18.00 / 0.02 = 900; € 10.00 x 65 = 650 and 1.80 x 65 = 117, a
    // net of 767. The second case shows that the subtotal is net of discount, 5,100 - 100, and
    // that tax is added to it.
    const struct {
        const char* ncf;
        const char* gross;
        const char* discount;
        const char* subtotal;
        const char* tax;
        const char* net;
        const char* customer;
        const char* description;
    } cases[] = {
        {"B0100000123", "10000", "0", "10000", "1800", "11800", "JUAN PEREZ", "CREDITO FISCAL"},
        {"E310000000045", "5100", "100", "5000", "900", "5900", "MARIA LOPEZ", "CREDITO FISCAL ELECTRONICO"},
        {"B0100000100", "5000", "0", "5000", "900", "5900", "MARIA LOPEZ", "CREDITO FISCAL"},
        {"E310000000001", "650", "0", "650", "117", "767", "JUAN PEREZ", "CREDITO FISCAL ELECTRONICO"},
    };
    FiscalInvoiceFilter filter;
    filter.company = "01";
    filter.from = QDate(2024, 5, 1);
    filter.to = QDate(2024, 5, 31);
    const QList<QVariantMap> rows = ReadFiscalInvoiceList(ctx(), filter);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ncf);
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&](const QVariantMap& r) { return r.value("fac_ncf").toString() == c.ncf; });
        // Must stop the test here, since the lines below dereference the iterator.
        ASSERT_NE(row, rows.end());
        EXPECT_EQ(Money::fromVariant(row->value("fac_bruto")), Money::parse(c.gross));
        EXPECT_EQ(Money::fromVariant(row->value("fac_descuento")), Money::parse(c.discount));
        EXPECT_EQ(Money::fromVariant(row->value("fac_subtotal")), Money::parse(c.subtotal));
        EXPECT_EQ(Money::fromVariant(row->value("fac_impuesto")), Money::parse(c.tax));
        EXPECT_EQ(Money::fromVariant(row->value("fac_neto")), Money::parse(c.net));
        EXPECT_EQ(row->value("cliente").toString(), c.customer);
        EXPECT_EQ(row->value("ncf_descripcion").toString(), c.description);
    }
}

// An invoice in another currency shows its lines in pesos, each converted as its
// e-CF and its 607 row declare it: 30 lines (quantities 1 to 3, prices 10.07 + 1.13 x
// i, 18 %) of € 1,609.90 + 289.72 at 58.75 are 94,581.67 + 17,024.72, not its header
// at the rate (94,581.63 + 17,021.05).
TEST_P(FiscalInvoiceList, AnInvoiceInAnotherCurrencyShowsItsLinesInPesos)
{
    // The invoice carries its own rate of 58.75, while the rate table holds 65 for the euro; the
    // expected pesos follow the invoice's rate.
    invoice({"001", "FT", 11, day(8), "E31", "E310000000011", "C1", "1609.90", "289.72", "A", "EUR", 58.75});
    for (int i = 0; i < 30; ++i) {
        const double quantity = i % 3 + 1;
        const double price = 10.07 + 1.13 * i;
        // The gross is rounded before the tax is taken from it: the second line is 2 x 11.20 =
        // 22.40, with a tax of 4.032 rounded to 4.03.
        const Money gross = Money::fromProduct(quantity, price, Rounding::RoundTo2Decimals());
        const Money tax = gross.times(0.18, Rounding::RoundTo2Decimals());
        insert("facturas_detalle",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "dfa_item", "art_codigo", "dfa_cantidad",
                "dfa_precio", "dfa_bruto", "dfa_descuento", "dfa_subtotal", "dfa_impuesto", "dfa_neto",
                "dfa_porciento_itbis"},
               {"01", "001", "FT", 11, i + 1, "0001", quantity, price, gross.toVariant(), 0, gross.toVariant(),
                tax.toVariant(), (gross + tax).toVariant(), 18});
    }
    const QList<QVariantMap> rows = ReadFiscalInvoiceList(ctx(), may());
    // Thirty lines must still give one row for their invoice; the check also guards first(), which
    // needs a list that isn't empty.
    ASSERT_EQ(rows.size(), 1);
    const QVariantMap& row = rows.first();
    EXPECT_EQ(Money::fromVariant(row.value("fac_bruto")), Money::parse("94581.67"));
    EXPECT_EQ(Money::fromVariant(row.value("fac_descuento")), Money());
    EXPECT_EQ(Money::fromVariant(row.value("fac_subtotal")), Money::parse("94581.67"));
    // This is within 0.02 of 18 % of the peso gross (17,024.70), whereas the header's 289.72 at
    // the rate falls 3.67 short.
    EXPECT_EQ(Money::fromVariant(row.value("fac_impuesto")), Money::parse("17024.72"));
    EXPECT_EQ(Money::fromVariant(row.value("fac_neto")), Money::parse("111606.39"));
}

// A customer missing from the file leaves the name empty after its message; a class
// missing from the receipt classes stops the list with its message.
TEST_P(FiscalInvoiceList, AMissingCustomerOrClassSaysSo)
{
    invoice({"001", "FT", 1, day(3), "B01", "B0100000123", "C9", "10.00", "0"});
    FiscalInvoiceFilter filter;
    filter.company = "01";
    const QList<QVariantMap> rows = ReadFiscalInvoiceList(ctx(), filter);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("cliente").toString(), "");
    EXPECT_EQ(prompt.shown, QStringList{"Cliente no encontrado. Por favor verifique."});

    // The first invoice is still stored, so its customer message can come up again in the next
    // read. That is why the last check looks for the class message among those shown instead of
    // expecting it alone.
    prompt.clear();
    invoice({"001", "FT", 2, day(4), "B14", "B1400000001", "C1", "10.00", "0"});
    EXPECT_THROW(ReadFiscalInvoiceList(ctx(), filter), SilentAbort);
    EXPECT_TRUE(prompt.shown.contains("Comprobante Fiscal no encontrado.")) << prompt.shown.join(" / ").toStdString();
}

// The rendered list: a group per class with its description and sums, a line per
// invoice, "Total Ventas" with the four sums, all in pesos.
TEST_P(FiscalInvoiceList, TheReportGroupsByClassAndSumsInPesos)
{
    invoicesOfMay();
    FiscalInvoiceFilter filter;
    filter.company = "01";
    filter.from = QDate(2024, 5, 1);
    filter.to = QDate(2024, 5, 31);
    FiscalInvoiceListLayout layout;
    const ReportDocument doc =
        layout.render(ReadFiscalInvoiceList(ctx(), filter), QDateTime(QDate(2024, 6, 3), QTime(9, 30)));
    EXPECT_EQ(doc.name, "Relacion de Facturas");
    // Gathers the texts of all items with one name in the order findAll gives them. Reading them
    // with value(0) yields an empty string when there is no such item, so the comparison fails
    // without an out-of-range access.
    const auto texts = [&](const char* name) {
        QStringList found;
        for (const ReportItem* item : doc.findAll(name))
            found << item->text;
        return found;
    };
    EXPECT_EQ(texts("lblTitulo").value(0), "Relacion de Facturas");
    EXPECT_EQ(texts("dbCia_Descripcion").value(0), "EMPRESA DE PRUEBA");
    EXPECT_EQ(texts("lblFecha").value(0), "03/06/2024");
    // Groups follow the class codes B01, B02, E31, not the alphabet of their descriptions.
    EXPECT_EQ(texts("lblncf_descripcion"),
              (QStringList{"CREDITO FISCAL", "CONSUMIDOR FINAL", "CREDITO FISCAL ELECTRONICO"}));
    // The first line is FT 5 of location 002, because B0100000050 is the lowest fiscal number in
    // class B01, although FT 1 has an earlier date.
    EXPECT_EQ(texts("dbFac_Fecha").value(0), "21/05/2024");
    EXPECT_EQ(texts("lblclt_nombre").value(0), "JUAN PEREZ");
    EXPECT_EQ(texts("dbFac_Bruto"), (QStringList{"200.00", "300.00", "5,000.00", "10,000.00", "50.00", "650.00",
                                                  "5,100.00"}));
    // B01 adds 200 + 300 + 5,000 + 10,000 = 15,500 and E31 adds 650 + 5,100 = 5,750, with the
    // foreign invoices already in pesos.
    EXPECT_EQ(texts("lblSumaBruto"), (QStringList{"15,500.00", "50.00", "5,750.00"}));
    EXPECT_EQ(texts("lblSumaImpuesto"), (QStringList{"2,790.00", "9.00", "1,017.00"}));
    EXPECT_EQ(texts("lblSumaNeto"), (QStringList{"18,290.00", "59.00", "6,667.00"}));
    EXPECT_EQ(texts("lblTotalVentas"), QStringList{"Total Ventas"});
    EXPECT_EQ(texts("lblTotalBruto"), QStringList{"21,300.00"});
    EXPECT_EQ(texts("lblTotalDescuento"), QStringList{"100.00"});
    EXPECT_EQ(texts("lblTotalImpuesto"), QStringList{"3,816.00"});
    // Agrees with the other totals: 21,300 - 100 + 3,816 = 25,016.
    EXPECT_EQ(texts("lblTotalNeto"), QStringList{"25,016.00"});

    // A second render of the same layout starts its sums from nothing.
    filter.receiptClass = "B02";
    // Only FT 7 is left in class B02; sums carried over from the first render would show 21,350.00
    // here instead of 50.00.
    const ReportDocument again = layout.render(ReadFiscalInvoiceList(ctx(), filter), QDateTime::currentDateTime());
    EXPECT_EQ(again.find("lblTotalBruto")->text, "50.00");
}

// GoogleTest runs TEST_P bodies only for suites that are instantiated, so the suite has to be
// named here.
QUORBIT_ON_ALL_ENGINES(FiscalInvoiceList);

}  // namespace
}  // namespace quorbit::test
