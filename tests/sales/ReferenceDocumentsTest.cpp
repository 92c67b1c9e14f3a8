/*
 * Checks how a sale finds the documents it refers to: a scanned label is split into type and
 * number, a single quotation or pre-invoice is read, several pre-invoices are merged into one, and
 * the picker's search lists candidates. The label test needs no database. The others store rows
 * through the fixture's helpers, call a reader with the data module and compare what comes back,
 * or the exception and the prompt's message when a merge is refused. They are parameterised by
 * database engine and instantiated at the end.
 */
#include "sales/ReferenceDocuments.h"

#include "sales/ReferenceDocumentsFixture.h"
#include "platform/Errors.h"

#include <ostream>
#include <tuple>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// Sets the keys alone and leaves the filter's other criteria at their defaults, so a test chooses
// its pre-invoices purely by type and number.
PreInvoiceMergeFilter Picked(const QList<PreInvoiceKey>& keys)
{
    PreInvoiceMergeFilter filter;
    filter.keys = keys;
    return filter;
}

using ReferenceDocuments = ReferenceDocumentsTest;

TEST(ScannedLabel, SplitsTypeAndNumber)
{
    struct Case {
        const char* text;
        std::optional<ReferenceLabel> label;
    };
    // The expected values fit a split at a fixed width: trim the text, take four characters as the
    // type in capitals without padding, and keep the rest as the number. So " pe0007 " gives PE00
    // and 07, not PE and 0007, and "pf  45" gives PF and 45. The number stays text, with its
    // leading zero, and "123" is too short to hold a type.
    const Case cases[] = {
        {"PF01123", ReferenceLabel{"PF01", "123"}},
        {"pf  45", ReferenceLabel{"PF", "45"}},
        {" pe0007 ", ReferenceLabel{"PE00", "07"}},
        {"123", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto label = SplitScannedLabel(c.text);
        // Stops the test when one side has a label and the other has none, so the comparisons
        // below can dereference both.
        ASSERT_EQ(label.has_value(), c.label.has_value());
        if (label) {
            EXPECT_EQ(label->type, c.label->type);
            EXPECT_EQ(label->number, c.label->number);
        }
    }
}

// A document is read with its state; one that is missing, lists no lines or (a
// quotation) names an unknown seller or payment term reads as nothing.
TEST_P(ReferenceDocuments, ReadersFindOnlyCompleteDocuments)
{
    // State A does not hide a quotation from the reader: it is returned with its state, and
    // judging that state is left to the caller.
    quotation(4, "A", {{"0001", "01", 1, 118, 100}});
    quotation(5, "P", {});
    // Seller 99, like term 99 on the next quotation, is not in the sample database; the line is
    // valid, so the unknown code alone makes the document unreadable.
    quotation(6, "P", {{"0001", "01", 1, 118, 100}}, {{"ven_codigo", "99"}});
    quotation(7, "P", {{"0001", "01", 1, 118, 100}}, {{"cpa_codigo", "99"}});
    preInvoice("PF", 8, "3", {{"0001", "01", 1, 118, 100}}, {{"prf_estado", "R"}});
    preInvoice("PF", 9, "3", {});
    struct Case {
        const char* name;
        bool quotation;
        qint64 number;
        // Empty where the reader has to return nothing.
        std::optional<QString> state;
    };
    // Number 8 exists as a pre-invoice and 4 as a quotation, so the two "missing" cases also show
    // that a reader does not pick up the other kind of document with the same number.
    const Case cases[] = {
        {"invoiced quotation", true, 4, QString("A")},
        {"quotation without lines", true, 5, std::nullopt},
        {"quotation of an unknown seller", true, 6, std::nullopt},
        {"quotation of an unknown term", true, 7, std::nullopt},
        {"missing quotation", true, 8, std::nullopt},
        {"rejected pre-invoice", false, 8, QString("R")},
        {"pre-invoice without lines", false, 9, std::nullopt},
        {"missing pre-invoice", false, 4, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto ref = c.quotation ? ReadQuotation(dm, "CT", c.number) : ReadPreInvoice(dm, "PF", c.number);
        ASSERT_EQ(ref.has_value(), c.state.has_value());
        if (ref) {
            EXPECT_EQ(ref->state, *c.state);
            EXPECT_EQ(ref->quotation, c.quotation);
            EXPECT_EQ(ref->number, c.number);
            EXPECT_EQ(ref->lines.size(), 1);
        }
    }
}

// Pre-invoices of several customers are not merged into one invoice.
TEST_P(ReferenceDocuments, PreInvoicesOfSeveralCustomersAreRefused)
{
    // The two differ in customer but agree in article, price and currency, so nothing else can
    // cause the refusal.
    preInvoice("PF", 1, "3", {{"0001", "01", 1, 118, 100}});
    preInvoice("PF", 2, "2", {{"0001", "01", 1, 118, 100}});
    // The reader shows the message itself and then throws SilentAbort to end the operation, so
    // both the exception and the prompt's text are checked.
    EXPECT_THROW(ReadMergedPreInvoices(dm, Picked({{"PF", 1}, {"PF", 2}})), SilentAbort);
    EXPECT_EQ(prompt.shown, QStringList{"Las PRE-FACTURAS seleccionadas son de clientes distintos. Seleccione "
                                        "PRE-FACTURAS de un solo cliente."});
}

// Prices in several currencies, or in one at several rates, are not added up into one
// invoice; pre-invoices of one currency and rate merge and keep them, and one without
// a currency is in pesos whatever rate it stores.
TEST_P(ReferenceDocuments, PreInvoicesOfSeveralCurrenciesOrRatesAreRefused)
{
    const Row usd{{"mon_codigo", "USD"}, {"mon_tasa", 60.5}};
    preInvoice("PF", 1, "3", {{"0001", "01", 1, 11.8, 10}}, usd);
    preInvoice("PF", 2, "3", {{"0001", "01", 1, 11.8, 10}}, usd);
    preInvoice("PF", 3, "3", {{"0001", "01", 1, 118, 100}});
    preInvoice("PF", 4, "3", {{"0001", "01", 1, 11.8, 10}}, {{"mon_codigo", "USD"}, {"mon_tasa", 61}});
    // An explicit DOP at rate 0, to be merged with PF 3, which names no currency.
    preInvoice("PF", 5, "3", {{"0002", "01", 1, 59, 50}}, {{"mon_codigo", "DOP"}, {"mon_tasa", 0}});
    const QString refused = "Las PRE-FACTURAS seleccionadas son de monedas o tasas distintas. Seleccione "
                            "PRE-FACTURAS de una sola moneda y tasa.";
    // The first pair mixes dollars with pesos; the second is all dollars, but at 60.5 and 61.
    for (const QList<PreInvoiceKey>& picked :
         {QList<PreInvoiceKey>{{"PF", 1}, {"PF", 3}}, QList<PreInvoiceKey>{{"PF", 1}, {"PF", 4}}}) {
        // The messages shown add up, so without this the second pair would be compared against two
        // of them.
        prompt.clear();
        EXPECT_THROW(ReadMergedPreInvoices(dm, Picked(picked)), SilentAbort);
        EXPECT_EQ(prompt.shown, QStringList{refused});
    }
    const auto dollars = ReadMergedPreInvoices(dm, Picked({{"PF", 1}, {"PF", 2}}));
    ASSERT_TRUE(dollars.has_value());
    EXPECT_EQ(dollars->mon_codigo, "USD");
    EXPECT_DOUBLE_EQ(dollars->exchangeRate, 60.5);
    // A missing currency counts as DOP, and the rates of peso documents are not compared, so PF 3
    // and PF 5 merge.
    const auto pesos = ReadMergedPreInvoices(dm, Picked({{"PF", 3}, {"PF", 5}}));
    ASSERT_TRUE(pesos.has_value());
    EXPECT_EQ(pesos->keys.size(), 2);
}

// Invoiced, rejected and null pre-invoices are left out of a merge even when picked.
TEST_P(ReferenceDocuments, InvoicedRejectedAndNullPreInvoicesAreLeftOut)
{
    preInvoice("PF", 1, "3", {{"0001", "01", 1, 118, 100}});
    // The invoiced mark is a column apart from the state: this one is still in state P and has to
    // be left out because of the mark.
    preInvoice("PF", 2, "3", {{"0002", "01", 1, 59, 50}}, {{"prf_indicador_facturada", "S"}});
    // This and the next belong to customer 2, while PF 1 is customer 3's. The merge therefore
    // succeeds only if they are dropped before customers are compared; otherwise it would be
    // refused with SilentAbort.
    preInvoice("PF", 3, "2", {{"0003", "01", 1, 59, 50}}, {{"prf_estado", "R"}});
    preInvoice("PF", 4, "2", {{"0004", "01", 1, 59, 50}}, {{"prf_estado", "N"}});
    const auto merged = ReadMergedPreInvoices(dm, Picked({{"PF", 1}, {"PF", 2}, {"PF", 3}, {"PF", 4}}));
    ASSERT_TRUE(merged.has_value());
    EXPECT_EQ(merged->keys, (QList<PreInvoiceKey>{{"PF", 1}}));
    ASSERT_EQ(merged->lines.size(), 1);
    EXPECT_EQ(merged->lines.at(0).art_codigo, "0001");
    // When nothing picked is left to merge the result is empty, without an exception.
    EXPECT_FALSE(ReadMergedPreInvoices(dm, Picked({{"PF", 2}})).has_value());
}

// A pre-invoice whose prices carry the financing interest is read with its terms and
// each line's price without interest and initial share; merged, its lines add up
// only where those agree too.
TEST_P(ReferenceDocuments, PreInvoicesCarryTheirPricesWithoutInterest)
{
    preInvoice("PF", 1, "3", {{"0001", "01", 1, 118, 100}},
               {{"prf_interes", 5}, {"prf_inicial", 400}, {"prf_cantidad_cuotas", 10}});
    preInvoice("PF", 2, "3", {{"0001", "01", 2, 118, 100}});
    preInvoice("PF", 3, "3", {{"0001", "01", 4, 118, 100}});
    // The helper does not write these two columns, so they are set afterwards. PF 1 and PF 2 agree
    // on 80 and 10, while PF 3 differs in both.
    for (const auto& [number, withoutInterest, share] :
         QList<std::tuple<int, double, double>>{{1, 80, 10}, {2, 80, 10}, {3, 90, 5}})
        db().execute("UPDATE prefacturas_detalle SET dpf_precio_sin_interes = ?, dpf_proporcion_inicial = ? "
                     "WHERE prf_codigo = ?",
                     {withoutInterest, share, number});

    const auto one = ReadPreInvoice(dm, "PF", 1);
    ASSERT_TRUE(one.has_value());
    EXPECT_DOUBLE_EQ(one->interestPercent, 5);
    EXPECT_EQ(one->initial, Money::fromWhole(400));
    EXPECT_EQ(one->instalments, 10);
    ASSERT_EQ(one->lines.size(), 1);
    EXPECT_DOUBLE_EQ(one->lines.at(0).priceWithoutInterest, 80);
    EXPECT_DOUBLE_EQ(one->lines.at(0).initialShare, 10);

    // PF 1 alone has financing terms on its header, and that difference does not stop the merge.
    const auto merged = ReadMergedPreInvoices(dm, Picked({{"PF", 1}, {"PF", 2}, {"PF", 3}}));
    ASSERT_TRUE(merged.has_value());
    QStringList lines;
    for (const SaleLine& line : merged->lines)
        lines << QString("%1 x %2 (%3, %4)")
                     .arg(line.quantity)
                     .arg(line.priceWithoutInterest)
                     .arg(line.initialShare)
                     .arg(line.price);
    // Sorted so that the check does not depend on the order of the merged lines.
    lines.sort();
    // All three lines are article 0001 at 118, yet they give two: 1 + 2 = 3 units where 80 and 10
    // agree, and PF 3's 4 units apart. The price compared is the one with ITBIS, 118 rather than
    // 100.
    EXPECT_EQ(lines, (QStringList{"3 x 80 (10, 118)", "4 x 90 (5, 118)"}));
}

// A thousand pre-invoices picked at once merge as a few would: each read once, in date
// and number order whatever order they were picked in, their lines added up across
// all of them.
TEST_P(ReferenceDocuments, AThousandPreInvoicesMerge)
{
    QList<PreInvoiceKey> picked;
    {
        // One transaction covers all the inserts, and the block ends it before the merge reads
        // them.
        Transaction t(db());
        for (qint64 number = 1; number <= 1000; ++number) {
            QList<StoredLine> lines{{"0001", "01", 1, 118, 100}};
            // Every tenth pre-invoice adds 2 units of a second article: 100 * 2 = 200 in the
            // total, beside 1000 * 1 of the first.
            if (number % 10 == 0)
                lines << StoredLine{"0002", "01", 2, 59, 50};
            // The date follows the remainder by 5: number 5 falls on 1 December and number 1 on
            // the 2nd, so date order differs from number order.
            preInvoice("PF", number, "3", lines, {{"prf_fecha", QDate(2026, 12, 1).addDays(number % 5)}});
            // Prepending leaves the picks running from 1000 down to 1, so the expected order
            // cannot come from the pick list.
            picked.prepend({"PF", number});
        }
        t.commit();
    }
    const auto merged = ReadMergedPreInvoices(dm, Picked(picked));
    ASSERT_TRUE(merged.has_value());
    ASSERT_EQ(merged->keys.size(), 1000);
    for (qsizetype i = 1; i < merged->keys.size(); ++i) {
        const qint64 a = merged->keys.at(i - 1).prf_codigo, b = merged->keys.at(i).prf_codigo;
        // The remainder stands for the date, so the order must run 5, 10, ... 1000, then 1, 6 and
        // so on. The comparison is strict, so a key read twice would fail here too.
        ASSERT_TRUE(a % 5 < b % 5 || (a % 5 == b % 5 && a < b)) << a << " before " << b;
    }
    QStringList lines;
    for (const SaleLine& line : merged->lines)
        lines << QString("%1 x %2 at %3").arg(line.art_codigo).arg(line.quantity).arg(line.price);
    EXPECT_EQ(lines, (QStringList{"0001 x 1000 at 118", "0002 x 200 at 59"}));
}

// The picker's search: the state choice, the invoiced boxes (neither ticked counts
// as both), customer, type and dates.
TEST_P(ReferenceDocuments, ThePickersSearchFollowsItsCriteria)
{
    // Stored without lines: the search lists headers, while the readers require lines. Apart from
    // PF 7, all keep the helper's date of 10 December.
    preInvoice("PF", 1, "3", {});
    preInvoice("PF", 2, "3", {}, {{"prf_estado", "A"}, {"prf_indicador_facturada", "S"}});
    preInvoice("PF", 3, "3", {}, {{"prf_estado", "R"}});
    preInvoice("PF", 4, "3", {}, {{"prf_estado", "N"}});
    preInvoice("PF", 5, "2", {}, {{"prf_indicador_facturada", "S"}});
    preInvoice("PE", 6, "3", {});
    // Before the searched range of 1 to 31 December, so it is expected in none of the cases.
    preInvoice("PF", 7, "3", {}, {{"prf_fecha", QDate(2026, 11, 1)}});
    struct Case {
        const char* name;
        PreInvoiceStateFilter state;
        bool invoiced;
        bool notInvoiced;
        QString customer;
        QString type;
        // In the order the search must return them: the date being equal, PE 6 comes before the PF
        // ones, which follow by number.
        QList<qint64> numbers;
    };
    using F = PreInvoiceStateFilter;
    // State and invoiced mark are separate criteria: PF 5 is pending and invoiced, so it appears
    // under Pending and under "invoiced only", next to the authorised PF 2. The null PF 4 is found
    // only when its state is asked for, and the rejected PF 3 is in no list.
    const Case cases[] = {
        {"pending, neither box", F::Pending, false, false, "", "", {6, 1, 5}},
        {"pending, both boxes", F::Pending, true, true, "", "", {6, 1, 5}},
        {"all but rejected and null", F::All, false, false, "", "", {6, 1, 2, 5}},
        {"authorised", F::Authorised, false, false, "", "", {2}},
        {"null", F::Null, false, false, "", "", {4}},
        {"invoiced only", F::All, true, false, "", "", {2, 5}},
        {"not invoiced only", F::All, false, true, "", "", {6, 1}},
        {"one customer", F::All, false, false, "2", "", {5}},
        {"one type", F::All, false, false, "", "PE", {6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PreInvoiceSearch search;
        search.from = QDate(2026, 12, 1);
        search.to = QDate(2026, 12, 31);
        search.state = c.state;
        search.invoiced = c.invoiced;
        search.notInvoiced = c.notInvoiced;
        search.customer = c.customer;
        search.type = c.type;
        QList<qint64> numbers;
        for (const PreInvoiceListRow& row : SearchPreInvoices(dm, search))
            numbers << row.key.prf_codigo;
        EXPECT_EQ(numbers, c.numbers);
    }
}

}  // namespace

// A TEST_P suite runs only once it is instantiated; this does so for the database tests above,
// through the alias that names them.
QUORBIT_ON_ALL_ENGINES(ReferenceDocuments);
