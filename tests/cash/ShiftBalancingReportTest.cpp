/*
 * Tests the two drawer balancing reports, by shift and by document type, from their sign tables up
 * to the printed items. Most tests write movements with move() and shift floats and counts with
 * shiftRow(), load a report, and compare its figures or the texts of named items once it is
 * rendered. The later fixtures check that a summary printed from figures grouped beforehand is the
 * same document as one run over the whole listing, both on a large mixed set and on movements that
 * share numbers. The last test covers the checks on the drawer typed for the by-type report.
 */
#include "cash/BalancingWindowChecks.h"
#include "cash/DocumentTypeBalancingLayout.h"
#include "cash/ShiftBalancingLayouts.h"
#include "cash/DrawerBalancingFixture.h"

#include "platform/Errors.h"
#include "support/ReportItems.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

class ShiftBalancingTest : public DrawerBalancingFixture {
protected:
    // A period of one day in division 01; tests change the copy they get to add further filters.
    ShiftBalancingCriteria criteria()
    {
        ShiftBalancingCriteria c;
        c.from = day();
        c.to = day();
        c.division = "01";
        return c;
    }

    // credit asks for the credit invoices to be loaded as well; printing them is a separate
    // choice, made in layouts.render().
    ShiftBalancingReport load(const ShiftBalancingCriteria& c, bool credit = false)
    {
        return LoadShiftBalancing(ctx(), c, credit);
    }

    ShiftBalancingReport load() { return load(criteria()); }

    // The texts of every item of that name, on every page, in order.
    static QStringList textsOf(const ReportDocument& doc, const QString& name)
    {
        QStringList texts;
        for (const ReportItem* item : doc.findAll(name))
            texts << item->text;
        return texts;
    }

    ShiftBalancingLayouts layouts;
};

TEST(DrawerBalancingSigns, EachReportCountsTheClassesOfItsOwnTable)
{
    // The two reports disagree on two classes: RE adds in the by-shift report and subtracts in the
    // by-type one, and DE subtracts in the first but is ignored by the second. Lower-case ri must
    // sign like RI, and PF or an empty class counts as zero.
    const struct {
        const char* cls;
        int byShift;
        int byType;
    } cases[] = {
        {"OI", 1, 1}, {"RI", 1, 1}, {"FT", 1, 1}, {"RE", 1, -1}, {"DV", -1, -1}, {"NC", -1, -1},
        {"ND", -1, -1}, {"DE", -1, 0}, {"PF", 0, 0}, {"", 0, 0}, {"ri", 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShiftReportSign(c.cls), c.byShift) << c.cls;
        EXPECT_EQ(DocumentTypeReportSign(c.cls), c.byType) << c.cls;
    }
}

TEST(DrawerBalancingPeriod, BothDatesAreRequiredAndMustBeDates)
{
    const struct {
        // Dates are read day first, with or without leading zeros and surrounding blanks.
        // 31/02/2024 has the right form but is no day of the calendar, so it is refused like plain
        // words.
        const char* typed;
        QDate expected;  // null: refused
    } cases[] = {
        {"09/05/2024", QDate(2024, 5, 9)},
        {" 9/5/2024 ", QDate(2024, 5, 9)},
        {"", QDate()},
        {"   ", QDate()},
        {"31/02/2024", QDate()},
        {"hoy", QDate()},
    };
    for (const auto& c : cases) {
        QString refusal, focus;
        QDate date;
        try {
            // When this throws, date keeps its null value, which is what the refused cases expect;
            // text and focus are then checked as well.
            date = BalancingPeriodDate(c.typed, "editfac_fechah");
        } catch (const Refusal& e) {
            refusal = e.text();
            focus = e.focus();
        }
        EXPECT_EQ(date, c.expected) << c.typed;
        if (c.expected.isNull()) {
            EXPECT_EQ(refusal, "Fecha no válida.") << c.typed;
            EXPECT_EQ(focus, "editfac_fechah") << c.typed;
        }
    }
}

TEST(DrawerBalancingCount, TheFinalBalanceAgainstTheCountGivesTheCaptionAndDifference)
{
    const struct {
        const char* counted;
        const char* caption;
        const char* narrow;
        const char* difference;
    } cases[] = {
        {"1000.00", "CAJA CUADRADA", "CUADRADA", "0.00"},
        {"990.00", "FALTANTE: ", "FALTANTE: ", "10.00"},
        {"1005.00", "SOBRANTE: ", "SOBRANTE: ", "5.00"},
    };
    for (const auto& c : cases) {
        // The count comes first and the computed balance second; swapping them would turn a
        // shortage into a surplus. Against a balance of 1,000.00, a count of 990.00 is 10.00 short
        // and one of 1,005.00 is 5.00 over, and the difference is given without a sign.
        const OverShort r = CompareWithCount(Money::parse(c.counted), Money::parse("1000.00"));
        EXPECT_EQ(OverShortCaption(r.verdict), c.caption) << c.counted;
        // The narrow wording shortens just the balanced caption, from CAJA CUADRADA to CUADRADA.
        EXPECT_EQ(OverShortCaption(r.verdict, true), c.narrow) << c.counted;
        EXPECT_EQ(r.difference.toText(2), c.difference) << c.counted;
    }
}

TEST_P(ShiftBalancingTest, EachReportSignsTheMovementsByItsOwnTable)
{
    // By shift these give 100 + 50 - 30 = 120.00. By type RE is subtracted and DE ignored, which
    // gives 100 - 50 = 50.00 from the same rows. PF counts in neither.
    move("01", "RI", 1, "100.00");
    move("01", "RE", 2, "50.00");
    move("01", "DE", 3, "30.00");
    move("01", "PF", 4, "20.00");

    const ShiftBalancingReport byShift = load();
    EXPECT_EQ(byShift.rows.size(), 4);  // a class of neither list is listed, not counted
    EXPECT_EQ(byShift.net.toText(2), "120.00");
    ASSERT_EQ(byShift.drawers.size(), 1);
    EXPECT_EQ(byShift.drawers[0].net.toText(2), "120.00");
    EXPECT_EQ(byShift.paymentFormNet("DOP", "01", "EF").toText(2), "120.00");

    DocumentTypeBalancingCriteria c;
    c.from = day();
    c.to = day();
    const DocumentTypeBalancingReport byType = LoadDocumentTypeBalancing(ctx(), c);
    ASSERT_EQ(byType.drawers.size(), 1);
    EXPECT_EQ(byType.drawers[0].net.toText(2), "50.00");
}

TEST_P(ShiftBalancingTest, TheFinalBalanceIsComparedWithTheShiftsCount)
{
    const struct {
        const char* counted;
        const char* caption;
        const char* difference;
    } cases[] = {
        {"1000.00", "CAJA CUADRADA", "0.00"},
        {"990.00", "FALTANTE: ", "10.00"},
        {"1005.00", "SOBRANTE: ", "5.00"},
    };
    // The float of 600.00 and the 400.00 received make a final balance of 1,000.00. The count of 0
    // written here is replaced in each case.
    move("01", "RI", 1, "400.00");
    shiftRow("01", "600.00", "0");
    for (const auto& c : cases) {
        db().execute("UPDATE cuadre_caja_moneda SET total = ?", {Money::parse(c.counted).toVariant()});
        // The report is loaded again for each count, because render() takes its figures from r and
        // would not see the new total.
        const ShiftBalancingReport r = load();
        const ReportDocument doc = layouts.render(r, BalancingFormat::Large, BalancingDetail::Detail, false);
        EXPECT_EQ(textsOf(doc, "lblBalanceInicial"), QStringList{"600.00"}) << c.counted;
        EXPECT_EQ(textsOf(doc, "lblBalanceFinal"), QStringList{"1,000.00"}) << c.counted;
        EXPECT_EQ(textsOf(doc, "lblSobranteFaltante"), QStringList{c.caption}) << c.counted;
        EXPECT_EQ(textsOf(doc, "lblDiferencia"), QStringList{c.difference}) << c.counted;
    }
}

TEST_P(ShiftBalancingTest, EachDrawerIsComparedWithItsOwnCount)
{
    move("01", "RI", 1, "50.00");
    move("02", "RI", 2, "50.00");
    // Both drawers should hold 150.00; the second was counted at 140.00 and is 10.00 short, which
    // must not spill over into the first.
    shiftRow("01", "100.00", "150.00");
    shiftRow("02", "100.00", "140.00");

    const ReportDocument doc = layouts.render(load(), BalancingFormat::Large, BalancingDetail::Summary, false);
    EXPECT_EQ(textsOf(doc, "dbCaj_Codigo"), (QStringList{"01", "02"}));
    EXPECT_EQ(textsOf(doc, "lblSobranteFaltante"), (QStringList{"CAJA CUADRADA", "FALTANTE: "}));
    EXPECT_EQ(textsOf(doc, "lblDiferencia"), (QStringList{"0.00", "10.00"}));
}

TEST_P(ShiftBalancingTest, TheNarrowLayoutBalancesEachCurrencyWithItsOwnNetAndFloats)
{
    move("01", "RI", 1, "10.00");
    move("02", "RI", 2, "20.00");
    move("01", "RI", 3, "1.00", "A", "USD");
    // In DOP the narrow layout sets floats of 200.00 plus 30.00 received against a joint count of
    // 230.00 and finds it balanced, although drawer 01 alone would be 20.00 over (130.00 against
    // 110.00) and drawer 02 20.00 short (100.00 against 120.00). The dollars are balanced apart:
    // 5.00 + 1.00 = 6.00.
    shiftRow("01", "100.00", "130.00");
    shiftRow("02", "100.00", "100.00");
    shiftRow("01", "5.00", "6.00", "USD");

    const ReportDocument doc = layouts.render(load(), BalancingFormat::Narrow, BalancingDetail::Detail, false);
    EXPECT_EQ(textsOf(doc, "dbMon_Descripcion4"), (QStringList{"PESO DOMINICANO", "DOLAR"}));
    EXPECT_EQ(textsOf(doc, "lblNeto2"), (QStringList{"30.00", "1.00"}));
    EXPECT_EQ(textsOf(doc, "lblBalanceInicial2"), (QStringList{"200.00", "5.00"}));
    EXPECT_EQ(textsOf(doc, "lblBalanceFinal2"), (QStringList{"230.00", "6.00"}));
    EXPECT_EQ(textsOf(doc, "lblSobranteFaltante2"), (QStringList{"CUADRADA", "CUADRADA"}));
}

TEST_P(ShiftBalancingTest, CreditInvoicesAreListedAsInformation)
{
    move("01", "RI", 1, "10.00");
    // Three invoices of 100 with state P are the ones that should appear, giving a count of 3 and
    // a total of 300.00.
    for (int number = 1; number <= 3; ++number)
        db().insert(BaseTable("facturas"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "TFC"}, {"fac_codigo", number},
                        {"fac_fecha", day()}, {"mon_codigo", "DOP"}, {"caj_codigo", "01"}, {"fac_estado", "P"},
                        {"fac_neto", 100}, {"clt_nombres", "CLIENTE A CREDITO"}, {"usr_codigo_add", "CAJERO"}});
    // Neither a voided invoice nor another drawer's.
    db().insert(BaseTable("facturas"),
                Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "TFC"}, {"fac_codigo", 4},
                    {"fac_fecha", day()}, {"mon_codigo", "DOP"}, {"caj_codigo", "01"}, {"fac_estado", "N"},
                    {"fac_neto", 100}});
    db().insert(BaseTable("facturas"),
                Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "TFC"}, {"fac_codigo", 5},
                    {"fac_fecha", day()}, {"mon_codigo", "DOP"}, {"caj_codigo", "02"}, {"fac_estado", "A"},
                    {"fac_neto", 100}});

    const ShiftBalancingReport r = load(criteria(), true);
    ASSERT_EQ(r.drawers.size(), 1);
    EXPECT_EQ(r.drawers[0].net.toText(2), "10.00");  // the invoices change no balance

    // The summary drops the invoice lines but keeps their heading, count and total, so the checks
    // below are the same for both.
    const struct {
        BalancingDetail detail;
        int lines;
    } cases[] = {{BalancingDetail::Detail, 3}, {BalancingDetail::Summary, 0}};
    for (const auto& c : cases) {
        const ReportDocument doc = layouts.render(r, BalancingFormat::Large, c.detail, true);
        EXPECT_EQ(doc.findAll("dbFac_Codigo").size(), c.lines);
        EXPECT_EQ(textsOf(doc, "lblFacturasCredito"), QStringList{"FACTURAS A CREDITO"});
        EXPECT_EQ(textsOf(doc, "lblCantidadFacturasCredito"), QStringList{"3.00"});
        EXPECT_EQ(textsOf(doc, "lblFacturas"), QStringList{"Factura(s)"});
        EXPECT_EQ(textsOf(doc, "lblMontoFacturasCredito"), QStringList{"300.00"});
        EXPECT_EQ(textsOf(doc, "lblBalanceFinal"), QStringList{"10.00"});
    }
    // Without the parameter the list is not printed at all.
    const ReportDocument without = layouts.render(r, BalancingFormat::Large, BalancingDetail::Detail, false);
    EXPECT_TRUE(without.findAll("lblFacturasCredito").isEmpty());
}

TEST_P(ShiftBalancingTest, TheStateFilterNarrowsTheListingButNotTheNets)
{
    // A net of 110.00 is the closed 100.00 plus the open 10.00. The voided 1,000.00 is large
    // enough to show at once if it were counted.
    move("01", "RI", 1, "100.00", "C");
    move("01", "RI", 2, "10.00", "A");
    move("01", "RI", 3, "1000.00", "R");

    const struct {
        const char* filter;
        QList<qint64> numbers;
    } cases[] = {{"C", {1}}, {"", {1, 2}}};
    for (const auto& c : cases) {
        ShiftBalancingCriteria criteria = this->criteria();
        criteria.stateFilter = c.filter;
        const ShiftBalancingReport r = load(criteria);
        QList<qint64> numbers;
        for (const QVariantMap& row : r.rows)
            numbers << Row(row).integer("trs_numero");
        EXPECT_EQ(numbers, c.numbers) << c.filter;
        ASSERT_EQ(r.drawers.size(), 1);
        EXPECT_EQ(r.drawers[0].net.toText(2), "110.00") << c.filter;
    }
}

TEST_P(ShiftBalancingTest, TypedCodesAreValuesOneForEachLine)
{
    db().insert(BaseTable("localidades"), Row{{"cia_codigo", "01"}, {"loc_codigo", "02"}, {"div_codigo", "01"},
                                              {"loc_descripcion", "SEGUNDA"}});
    // A location of division 02 whose code contains a quote: it has to be matched as plain data,
    // and it tells the division filter apart from a typed list of locations.
    db().insert(BaseTable("localidades"), Row{{"cia_codigo", "01"}, {"loc_codigo", "0'3"}, {"div_codigo", "02"},
                                              {"loc_descripcion", "TERCERA"}});
    // The amounts are powers of two, so each expected net names its movements: 11.00 can only be 1
    // + 2 + 8, and 6.00 only 2 + 4.
    move("01", "RI", 1, "1.00", "A", "DOP", "EF", "01");
    move("01", "RI", 2, "2.00", "A", "DOP", "EF", "02");
    move("01", "RI", 3, "4.00", "A", "DOP", "EF", "0'3");
    move("0'2", "RI", 4, "8.00");

    const struct {
        const char* name;
        const char* locations;
        const char* division;
        const char* drawer;
        const char* others;
        const char* net;
    } cases[] = {
        {"every location", "", "", "", "", "15.00"},
        {"the division's locations", "", "01", "", "", "11.00"},
        {"a blank line, then two codes", "\n02\n0'3", "01", "", "", "6.00"},
        {"a code with a quote", "0'3", "", "", "", "4.00"},
        {"the drawer", "", "", "0'2", "", "8.00"},
        {"the drawer and other drawers", "", "", "01", "\n0'2\n", "15.00"},
        {"other drawers only", "", "", "", "0'2", "8.00"},
    };
    for (const auto& c : cases) {
        ShiftBalancingCriteria criteria = this->criteria();
        criteria.locations = CodeLines(c.locations);
        criteria.division = c.division;
        criteria.drawer = c.drawer;
        criteria.otherDrawers = CodeLines(c.others);
        EXPECT_EQ(load(criteria).net.toText(2), c.net) << c.name;
    }
}

TEST_P(ShiftBalancingTest, EachTypeHidesItsBands)
{
    move("01", "RI", 1, "100.00");
    move("01", "RE", 2, "50.00");
    const ShiftBalancingReport r = load();
    const struct {
        BalancingFormat format;
        BalancingDetail detail;
        // The item that prints one movement; heading, below, is the item of a group's heading
        // band. A summary must contain neither.
        const char* line;
        const char* heading;
        int lines;
        int headings;
    } cases[] = {
        {BalancingFormat::Large, BalancingDetail::Detail, "dbTrs_Monto", "dbFpa_Descripcion", 2, 1},
        {BalancingFormat::Large, BalancingDetail::Summary, "dbTrs_Monto", "dbFpa_Descripcion", 0, 0},
        {BalancingFormat::Narrow, BalancingDetail::Detail, "dbTrs_Monto2", "dbMon_Descripcion3", 2, 1},
        {BalancingFormat::Narrow, BalancingDetail::Summary, "dbTrs_Monto2", "dbMon_Descripcion3", 0, 0},
    };
    for (const auto& c : cases) {
        const ReportDocument doc = layouts.render(r, c.format, c.detail, false);
        EXPECT_EQ(doc.findAll(c.line).size(), c.lines) << c.line;
        EXPECT_EQ(doc.findAll(c.heading).size(), c.headings) << c.heading;
    }
    // The large summary keeps the payment-form net and drops the document-type lines.
    const ReportDocument summary = layouts.render(r, BalancingFormat::Large, BalancingDetail::Summary, false);
    // RE counts as income in this report, so 100 + 50 = 150.00 remains even though no movement is
    // printed.
    EXPECT_EQ(textsOf(summary, "lblNetoFormaPago"), QStringList{"150.00"});
    EXPECT_TRUE(summary.findAll("lblSumaTipo").isEmpty());
    const ReportDocument detail = layouts.render(r, BalancingFormat::Large, BalancingDetail::Detail, false);
    EXPECT_EQ(textsOf(detail, "lblSumaTipo"), (QStringList{"50.00", "100.00"}));  // TRE, then TRI
}

TEST_P(ShiftBalancingTest, TheByTypeReportTotalsTheFinalBalancesOfEachCurrency)
{
    // Each DOP drawer ends at 50 + 50 = 100.00, so the currency total is 200.00. The DE movement
    // leaves drawer 02's balance alone, but its 7.00 is still printed as a type sum. The dollar
    // drawer starts from 0.00, not 90.00, because its shift row has state C.
    move("01", "RI", 1, "50.00");
    move("02", "RI", 2, "50.00");
    move("02", "DE", 3, "7.00");  // not counted here
    shiftRow("01", "50.00", "0");
    shiftRow("02", "50.00", "0");
    move("01", "RI", 4, "10.00", "A", "USD");
    shiftRow("01", "90.00", "0", "USD", "C");  // a closed shift's float is not taken

    DocumentTypeBalancingCriteria c;
    c.from = day();
    c.to = day();
    const DocumentTypeBalancingReport r = LoadDocumentTypeBalancing(ctx(), c);
    DocumentTypeBalancingLayout layout;
    const ReportDocument doc = layout.render(r);
    EXPECT_EQ(textsOf(doc, "lblBalanceInicial"), (QStringList{"50.00", "50.00", "0.00"}));
    EXPECT_EQ(textsOf(doc, "lblBalanceFinal"), (QStringList{"100.00", "100.00", "10.00"}));
    EXPECT_EQ(textsOf(doc, "lblTotalMoneda"), (QStringList{"200.00", "10.00"}));
    EXPECT_EQ(textsOf(doc, "lblSumaTipo"), (QStringList{"50.00", "7.00", "50.00", "10.00"}));
    EXPECT_TRUE(doc.findAll("dbTrs_Numero").isEmpty());
}

QUORBIT_ON_ALL_ENGINES(ShiftBalancingTest);

// A month of a store in miniature, for the grouped figures: twelve drawers (enough
// for the summary to break pages), two currencies, two payment forms, two
// locations taking turns (the first and last movement of a group stand in
// different ones), two shifts, every state and every class the report signs,
// a class it does not sign among them, and amounts with cents.
class ShiftBalancingGroupsTest : public ShiftBalancingTest {
protected:
    void SetUp() override
    {
        ShiftBalancingTest::SetUp();
        db().insert(BaseTable("localidades"), Row{{"cia_codigo", "01"}, {"loc_codigo", "02"}, {"div_codigo", "01"},
                                                  {"loc_descripcion", "SUCURSAL"}, {"loc_telefono", "809-222-2222"}});
        const char* const classes[] = {"RI", "OI", "FT", "RE", "DV", "NC", "ND", "DE", "PF"};
        for (int n = 1; n <= 240; ++n) {
            // Drawers run from 01 to 12 and change with each number, so movement 12 is written to
            // drawer 01 and 13 to drawer 02.
            const QString drawer = QStringLiteral("%1").arg(1 + n % 12, 2, 10, QLatin1Char('0'));
            // The test for seven comes first, so 28, a multiple of both, is voided and not closed.
            const QString state = n % 7 == 0 ? "R" : n % 4 == 0 ? "C" : "A";
            // Number 3 gives 9.11: 3 * 3 units and 3 * 37 % 100 = 11 cents. The cents are padded
            // to two digits, so that 9 cents would read .09 and not .9.
            const QString amount = QStringLiteral("%1.%2").arg(n * 3).arg(n * 37 % 100, 2, 10, QLatin1Char('0'));
            // Movements of one drawer lie twelve numbers apart and the location changes every
            // twelve, so a drawer's neighbouring movements stand in different locations. The other
            // cycles, nine classes, every fifth in dollars and every third with payment form TC,
            // have different lengths, which mixes the combinations.
            move(drawer, classes[n % 9], n, amount, state, n % 5 == 0 ? "USD" : "DOP", n % 3 == 0 ? "TC" : "EF",
                 n / 12 % 2 ? "01" : "02");
        }
        // Numbers 201 to 240 move to shift 2, for the case that filters by shift.
        db().execute("UPDATE cuadre_caja_detalle SET ccd_turno = ? WHERE trs_numero > ?", {"2", 200});
        for (int d = 1; d <= 12; ++d)
            shiftRow(QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0')), "100.00", "250.50");
    }

    // The listing's figures as the report once added them up, movement by movement.
    struct ListingFigures {
        // The nets are signed by class; the two kinds of sums below add plain amounts, so money
        // out makes them larger too.
        Money net;
        QHash<QString, Money> currencyNets;
        QHash<QString, Money> paymentFormSums;
        QHash<QString, Money> documentTypeSums;
        QStringList drawers;  // currency and drawer, in listing order
    };
    static ListingFigures addUp(const QList<QVariantMap>& listing)
    {
        ListingFigures f;
        for (const QVariantMap& record : listing) {
            const Row row(record);
            const QString mon = row.text("mon_codigo");
            const QString caj = row.text("caj_codigo");
            const QString fpa = row.text("fpa_codigo");
            const Money amount = row.money("trs_monto");
            const int sign = ShiftReportSign(row.text("tdo_tipo"));
            // A class without a sign contributes zero to the nets but still adds to the sums, and
            // its drawer is still listed.
            const Money signedAmount = sign > 0 ? amount : sign < 0 ? -amount : Money();
            f.net += signedAmount;
            f.currencyNets[mon] += signedAmount;
            f.paymentFormSums[BalancingGroupKey({mon, caj, fpa})] += amount;
            f.documentTypeSums[BalancingGroupKey({mon, caj, fpa, row.text("tdo_codigo")})] += amount;
            // Keeps the order of first appearance, which is the order the report's drawers must
            // have.
            if (!f.drawers.contains(BalancingGroupKey({mon, caj})))
                f.drawers << BalancingGroupKey({mon, caj});
        }
        return f;
    }

    // The first item where two documents differ, or nothing when they are alike.
    static QString firstDifference(const ReportDocument& a, const ReportDocument& b)
    {
        // Items are compared as text lines. The first unequal pair is returned for the failure
        // message; if the shorter document is a prefix of the longer one, the two counts are
        // returned instead. An empty result means that they are equal.
        const QStringList left = quorbit::test::ReportItemLines(a);
        const QStringList right = quorbit::test::ReportItemLines(b);
        for (qsizetype i = 0; i < std::min(left.size(), right.size()); ++i)
            if (left[i] != right[i])
                return left[i] + QStringLiteral("  <>  ") + right[i];
        return left.size() == right.size() ? QString() : QStringLiteral("%1 items <> %2").arg(left.size()).arg(right.size());
    }

    static ReportLayout::RowSource listOf(const QList<QVariantMap>& rows)
    {
        // The position is held by a shared_ptr, so copies of the returned function go on from one
        // common place. The rows are captured by reference: the list has to outlive the source,
        // which is used up after one rendering.
        auto index = std::make_shared<qsizetype>(0);
        return [&rows, index](QVariantMap& row) {
            if (*index >= rows.size())
                return false;
            row = rows.at((*index)++);
            return true;
        };
    }

    struct Case {
        const char* name;
        const char* stateFilter;
        const char* shift;
        const char* currency;
    };
    static constexpr Case cases[] = {
        {"every movement not voided", "", "", ""},
        {"closed movements only", "C", "", ""},
        {"the second shift", "", "2", ""},
        {"dollars, closed", "C", "", "USD"},
    };

    // Leaves the day and division of criteria() in place and adds the case's filters, where an
    // empty string means no filter.
    ShiftBalancingCriteria criteriaOf(const Case& c)
    {
        ShiftBalancingCriteria criteria = this->criteria();
        criteria.stateFilter = c.stateFilter;
        criteria.shift = c.shift;
        criteria.currency = c.currency;
        return criteria;
    }
};

TEST_P(ShiftBalancingGroupsTest, TheGroupedFiguresAreThoseOfTheListingAddedUp)
{
    for (const Case& c : cases) {
        const ShiftBalancingReport r = load(criteriaOf(c));
        ASSERT_FALSE(r.rows.isEmpty()) << c.name;
        const ListingFigures expected = addUp(r.rows);
        // r.net and the currency nets follow the listing's state filter. The nets of single
        // drawers and payment forms do not, so they are left to the next test.
        EXPECT_EQ(r.net, expected.net) << c.name;
        EXPECT_EQ(r.paymentFormSums, expected.paymentFormSums) << c.name;
        EXPECT_EQ(r.documentTypeSums, expected.documentTypeSums) << c.name;
        QStringList drawers;
        for (const ShiftBalancingDrawer& d : r.drawers)
            drawers << BalancingGroupKey({d.currency, d.drawer});
        EXPECT_EQ(drawers, expected.drawers) << c.name;
        QHash<QString, Money> currencyNets;
        for (const ShiftBalancingCurrency& currency : r.currencies)
            currencyNets.insert(currency.currency, currency.net);
        EXPECT_EQ(currencyNets, expected.currencyNets) << c.name;
    }
}

TEST_P(ShiftBalancingGroupsTest, TheNetsCountEveryMovementNotVoidedWhateverTheListingShows)
{
    for (const Case& c : cases) {
        // Shift and currency stay as in the case; just the state filter is lifted, which gives the
        // listing of movements that the nets must count.
        ShiftBalancingCriteria every = criteriaOf(c);
        every.stateFilter.clear();
        QHash<QString, DrawerFlow> paymentForms;
        QHash<QString, DrawerFlow> drawers;
        for (const QVariantMap& record : load(every).rows) {
            const Row row(record);
            const QString mon = row.text("mon_codigo");
            const QString caj = row.text("caj_codigo");
            paymentForms[BalancingGroupKey({mon, caj, row.text("fpa_codigo")})].add(row.text("tdo_tipo"),
                                                                                  row.money("trs_monto"));
            drawers[BalancingGroupKey({mon, caj})].add(row.text("tdo_tipo"), row.money("trs_monto"));
        }

        const ShiftBalancingReport r = load(criteriaOf(c));
        ASSERT_FALSE(r.drawers.isEmpty()) << c.name;
        for (const ShiftBalancingDrawer& d : r.drawers)
            EXPECT_EQ(d.net, drawers.value(BalancingGroupKey({d.currency, d.drawer})).net())
                << c.name << ": " << d.currency.toStdString() << " " << d.drawer.toStdString();
        // A payment form may have a net although the filtered listing shows nothing of it, so the
        // number of entries is compared below as well as their values.
        for (auto it = r.paymentFormNets.cbegin(); it != r.paymentFormNets.cend(); ++it)
            EXPECT_EQ(it.value(), paymentForms.value(it.key()).net()) << c.name;
        EXPECT_EQ(r.paymentFormNets.size(), paymentForms.size()) << c.name;
    }
}

TEST_P(ShiftBalancingGroupsTest, TheSummaryOfTheGroupsPrintsAsTheSummaryOfTheWholeListing)
{
    for (const Case& c : cases) {
        const ShiftBalancingReport r = load(criteriaOf(c), true);
        for (const BalancingFormat format : {BalancingFormat::Large, BalancingFormat::Narrow}) {
            // Passing a row source makes the summary run over each movement; without one, as
            // below, it is printed from the groups that the report already holds.
            const ReportDocument whole =
                layouts.render(r, format, BalancingDetail::Summary, true, listOf(r.rows));
            const ReportDocument groups = layouts.render(r, format, BalancingDetail::Summary, true);
            EXPECT_EQ(firstDifference(groups, whole), "") << c.name;
        }
    }
    // The large summary breaks pages, so the headers of later pages were compared
    // too (their location is that of the movement where the page broke).
    const ReportDocument summary =
        layouts.render(load(criteriaOf(cases[0])), BalancingFormat::Large, BalancingDetail::Summary, false);
    EXPECT_GE(summary.pages.size(), 2);
}

TEST_P(ShiftBalancingGroupsTest, TheDetailDrawnFromTheCursorIsTheDetailOfTheListRead)
{
    const ShiftBalancingCriteria criteria = criteriaOf(cases[0]);
    const ShiftBalancingReport r = load(criteria, true);
    for (const BalancingFormat format : {BalancingFormat::Large, BalancingFormat::Narrow}) {
        const ReportDocument read = layouts.render(r, format, BalancingDetail::Detail, true);
        // A cursor is read forward to its end by one rendering, so each format opens its own.
        RowCursor listing = OpenShiftBalancingListing(ctx(), criteria);
        Row row;
        const ReportDocument drawn =
            layouts.render(r, format, BalancingDetail::Detail, true, [&](QVariantMap& record) {
                if (!listing.next(row))
                    return false;
                record = row;
                return true;
            });
        EXPECT_EQ(firstDifference(drawn, read), "");
    }
}

QUORBIT_ON_ALL_ENGINES(ShiftBalancingGroupsTest);

// Groups whose movements share numbers: one document number in several locations,
// several items of one document. The listing orders a group's movements by number,
// then location, then item; the summary's first and last movement of each group must
// be the ones the listing shows there, whatever order the rows were written in.
class ShiftBalancingTiesTest : public ShiftBalancingGroupsTest {
protected:
    struct Movement {
        qint64 number;
        const char* location;
        int item;
    };
    struct TieCase {
        const char* name;
        QList<Movement> written;  // in the order written
        const char* first;        // location of the group's first movement
        const char* last;         // and of its last
    };
    // Sorted by number, location and item, the first case becomes 10 at 01, 10 at 02, 11 at 03,
    // hence 01 and 03. The case of opposite order shows that the number ranks above the location:
    // 3 at 03 comes before 8 at 01.
    static QList<TieCase> tieCases()
    {
        return {
            {"the lowest number in two locations, the later one written first",
             {{10, "02", 1}, {10, "01", 1}, {11, "03", 1}}, "01", "03"},
            {"the highest number in two locations, the later one written first",
             {{5, "01", 1}, {9, "03", 1}, {9, "02", 1}}, "01", "03"},
            {"one number in three locations", {{7, "03", 1}, {7, "01", 1}, {7, "02", 1}}, "01", "03"},
            {"items of one document and its number in an earlier location",
             {{4, "02", 2}, {4, "02", 1}, {4, "01", 1}}, "01", "02"},
            {"locations in the opposite order of their numbers", {{3, "03", 1}, {8, "01", 1}}, "03", "01"},
            {"one movement", {{6, "02", 1}}, "02", "02"},
        };
    }
    static QString drawerOf(int index) { return QStringLiteral("%1").arg(index + 1, 2, 10, QLatin1Char('0')); }
    static constexpr const char* kClasses[] = {"RI", "FT", "DV", "NC"};

    void SetUp() override
    {
        // Calls the set-up of ShiftBalancingTest, not that of the direct base, so the 240 mixed
        // movements are not written. The direct base is used for its helpers listOf() and
        // firstDifference().
        ShiftBalancingTest::SetUp();
        for (const char* location : {"02", "03"})
            db().insert(BaseTable("localidades"),
                        Row{{"cia_codigo", "01"}, {"loc_codigo", location}, {"div_codigo", "01"},
                            {"loc_descripcion", QStringLiteral("SUCURSAL ") + location},
                            {"loc_telefono", QStringLiteral("809-000-00") + location}});
        // Every case in two drawers and four classes: enough groups for the summary
        // to break pages.
        const QList<TieCase> cases = tieCases();
        // Six cases in two drawers each make 12 drawers, and with four classes 48 groups; drawers
        // d and d + 6 get the same case.
        for (int d = 0; d < 2 * cases.size(); ++d)
            for (const char* cls : kClasses)
                for (const Movement& m : cases.at(d % cases.size()).written) {
                    DrawerMovement row;
                    row.cia_codigo = "01";
                    row.loc_codigo = m.location;
                    row.tdo_codigo = QStringLiteral("T") + cls;
                    // Drawer 02 has d = 1, so its number 10 is stored as 110; this works while the
                    // numbers of the cases stay below 100.
                    row.trs_numero = 100 * d + m.number;  // each drawer's documents numbered apart
                    row.ccd_item = m.item;
                    row.usr_codigo = "CAJERO";
                    row.caj_codigo = drawerOf(d);
                    row.trs_fecha = day();
                    row.trs_hora = "0900";
                    // Number and item make up the amount, 42.25 for number 4, item 2, so the
                    // movements of a group differ in it except where they differ by location
                    // alone.
                    row.trs_monto = Money::parse(QStringLiteral("%1.25").arg(m.number * 10 + m.item));
                    row.mon_codigo = "DOP";
                    row.fpa_codigo = "EF";
                    row.ccd_turno = "1";
                    row.cliente_suplidor_beneficiario = "CLIENTE";
                    WriteDrawerMovement(db(), row);
                }
    }
};

TEST_P(ShiftBalancingTiesTest, EachGroupBeginsAndEndsWhereTheListingDoes)
{
    const ShiftBalancingReport r = load(criteria());
    const QList<TieCase> cases = tieCases();
    // Two rows for each group, its first and its last movement: 2 * 12 * 4 = 96. A group of one
    // movement has two rows as well.
    ASSERT_EQ(r.summaryRows.size(), 2 * 2 * cases.size() * qsizetype(std::size(kClasses)));

    // The locations of each group's first and last movement, as the summary has them
    // and as the listing shows them.
    QHash<QString, QStringList> summary;
    for (const QVariantMap& record : r.summaryRows) {
        const Row row(record);
        // Currency and payment form are the same throughout, so drawer and document type are
        // enough to name a group.
        summary[BalancingGroupKey({row.text("caj_codigo"), row.text("tdo_codigo")})]
            << row.text("loc_codigo") + " " + row.text("loc_descripcion");
    }
    QHash<QString, QStringList> listing;
    for (const QVariantMap& record : r.rows) {
        const Row row(record);
        // The first movement seen fills both places, and each later one replaces the last, so a
        // single movement is both ends of its group.
        QStringList& edges = listing[BalancingGroupKey({row.text("caj_codigo"), row.text("tdo_codigo")})];
        const QString location = row.text("loc_codigo") + " " + row.text("loc_descripcion");
        if (edges.isEmpty())
            edges << location << location;
        else
            edges.last() = location;
    }

    for (int d = 0; d < 2 * cases.size(); ++d) {
        const TieCase& c = cases.at(d % cases.size());
        for (const char* cls : kClasses) {
            const QString key = BalancingGroupKey({drawerOf(d), QStringLiteral("T") + cls});
            const QStringList edges = summary.value(key);
            ASSERT_EQ(edges.size(), 2) << c.name;
            EXPECT_TRUE(edges[0].startsWith(QString::fromLatin1(c.first) + " ")) << c.name << ": " << edges[0].toStdString();
            EXPECT_TRUE(edges[1].startsWith(QString::fromLatin1(c.last) + " ")) << c.name << ": " << edges[1].toStdString();
            EXPECT_EQ(edges, listing.value(key)) << c.name;
        }
    }

    // Where a page breaks at a group's header or footer, the page prints that
    // movement's location: the summary of the groups prints as the summary run over
    // the whole listing, on every page.
    for (const BalancingFormat format : {BalancingFormat::Large, BalancingFormat::Narrow}) {
        const ReportDocument whole = layouts.render(r, format, BalancingDetail::Summary, false, listOf(r.rows));
        const ReportDocument groups = layouts.render(r, format, BalancingDetail::Summary, false);
        EXPECT_EQ(firstDifference(groups, whole), "");
    }
    EXPECT_GE(layouts.render(r, BalancingFormat::Large, BalancingDetail::Summary, false).pages.size(), 2);
}

QUORBIT_ON_ALL_ENGINES(ShiftBalancingTiesTest);


}  // namespace

namespace {

using DocumentTypeDrawerCheck = DrawerBalancingFixture;

TEST_P(DocumentTypeDrawerCheck, TheDrawerMustExistBeOpenAndHaveOpenMovements)
{
    // The checks are met one after another: drawer 02 has a movement and is still refused for
    // being closed, and drawer 01 without one gets past that check to be refused for its lack of
    // movements.
    const struct {
        const char* drawer;
        bool movement;
        const char* refusal;
        const char* user;
    } cases[] = {
        {"99", false, "Caja no encontrada.", ""},
        {"02", true, "Esta caja no está abierta!!!", ""},
        {"01", false, "No se encontraron registros.", ""},
        {"01", true, "", "CAJERO"},
    };
    for (const auto& c : cases) {
        // Clears what the previous case wrote, so the movement flag alone decides whether the
        // drawer has any.
        db().execute("DELETE FROM cuadre_caja_detalle");
        if (c.movement)
            move(c.drawer, "RI", 1, "10.00");
        QString refusal, focus;
        DocumentTypeReportDrawer found;
        try {
            // On a refusal the assignment does not happen and found.user stays empty, as the table
            // expects.
            found = CheckDocumentTypeReportDrawer(ctx(), c.drawer);
        } catch (const Refusal& e) {
            refusal = e.text();
            focus = e.focus();
        }
        EXPECT_EQ(refusal, c.refusal) << c.drawer;
        EXPECT_EQ(found.user, c.user) << c.drawer;
        if (!refusal.isEmpty()) {
            EXPECT_EQ(focus, "editcaj_codigo") << c.drawer;
        }
    }
}

QUORBIT_ON_ALL_ENGINES(DocumentTypeDrawerCheck);

}  // namespace
