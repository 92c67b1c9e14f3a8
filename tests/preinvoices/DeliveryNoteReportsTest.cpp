/*
 * Loads the note list and the pending-deliveries report from fixture rows and checks which lines
 * come back, in what order and under which captions. It also checks what typed input is refused
 * and how a user's locations narrow or block a load. A test first inserts its rows and sets up the
 * session, then calls a loader with a filter; the loader returns a report or throws a Refusal, and
 * the helpers turn either into strings that a table of cases can compare.
 */
#include "preinvoices/DeliveryNoteReports.h"
#include "preinvoices/DeliveryNoteReportsFixture.h"

#include <functional>

using namespace quorbit;

namespace {

// The two key helpers differ only in the columns they read: con_numero and con_item for notes,
// fac_codigo and dfa_item for invoice lines. They read reports, whereas the fixture's note and
// line insert rows.
class DeliveryNoteReports : public quorbit::test::DeliveryNoteReportsTest {
protected:
    // "location/type-number/item" of each listed note line, in report order.
    static QStringList notes(const DeliveryNoteReport& report)
    {
        // The first arg call fills %1 and %2 together and the next two fill %3 and %4, so item 2
        // of note CD-1 at location 001 becomes "001/CD-1/2".
        QStringList keys;
        for (const Row row : report.rows)
            keys << QStringLiteral("%1/%2-%3/%4")
                        .arg(row.text("loc_codigo"), row.text("tdo_codigo"))
                        .arg(row.integer("con_numero"))
                        .arg(row.integer("con_item"));
        return keys;
    }

    // "location/type-number/item" of each listed invoice line, in report order.
    static QStringList lines(const DeliveryNoteReport& report)
    {
        QStringList keys;
        for (const Row row : report.rows)
            keys << QStringLiteral("%1/%2-%3/%4")
                        .arg(row.text("loc_codigo"), row.text("tdo_codigo"))
                        .arg(row.integer("fac_codigo"))
                        .arg(row.integer("dfa_item"));
        return keys;
    }

    // The refusal's text and focus, "" when the load went through.
    template <typename Load>
    std::pair<QString, QString> refusalOf(Load load)
    {
        // Only a Refusal is caught. Another exception, such as a database error, leaves the helper
        // and fails the test, which is what the test with the dropped views relies on.
        try {
            load();
        } catch (const Refusal& r) {
            return {r.text(), r.focus()};
        }
        return {};
    }
};

// The type sorts ahead of the location: CDX-1 of location 001 comes last, after CD-4 of location
// 003. The comparisons below check this order as well as the contents.
const QStringList kAllNotes{"001/CD-1/0", "001/CD-1/2", "001/CD-2/0", "002/CD-3/0", "003/CD-4/0", "001/CDX-1/0"};

TEST_P(DeliveryNoteReports, TheNoteListSelectsByEachFilter)
{
    sixNoteLines();
    using Set = std::function<void(DeliveryNoteListFilter&)>;
    // Blanks around a number are ignored, so " 3 " ends the range at 3. Range ends are inclusive:
    // CD-4, dated 10 May, is listed when the range ends on 10/05/2026. mid(0, 5) is the full list
    // without its last entry, the CDX line.
    const struct {
        const char* name;
        Set set;
        QStringList expected;
    } cases[] = {
        {"no filter", [](auto&) {}, kAllNotes},
        {"note type", [](auto& f) { f.documentType = "CD"; }, kAllNotes.mid(0, 5)},
        {"number range", [](auto& f) { f.numberFrom = "2"; f.numberTo = " 3 "; },
         {"001/CD-2/0", "002/CD-3/0"}},
        {"date range", [](auto& f) { f.dateFrom = "01/05/2026"; f.dateTo = "10/05/2026"; },
         {"001/CD-1/0", "001/CD-1/2", "003/CD-4/0", "001/CDX-1/0"}},
        {"date of one-digit day and month", [](auto& f) { f.dateFrom = "1/6/2026"; }, {"002/CD-3/0"}},
        {"customer code", [](auto& f) { f.customerCode = "C2"; }, {"002/CD-3/0"}},
        {"customer code wins over the name", [](auto& f) { f.customerCode = "C2"; f.customerName = "JUAN"; },
         {"002/CD-3/0"}},
        {"article", [](auto& f) { f.article = "A2"; }, {"001/CD-1/2", "001/CDX-1/0"}},
        {"location", [](auto& f) { f.location = "002"; }, {"002/CD-3/0"}},
        {"every filter at once",
         [](auto& f) {
             // The filters narrow each other. Type CD, customer C1 and article A1 leave item 0 of
             // CD-1 and CD-4, and location 003 then drops the first of these.
             f.documentType = "CD";
             f.numberFrom = "1";
             f.numberTo = "4";
             f.dateFrom = "01/05/2026";
             f.dateTo = "31/05/2026";
             f.customerCode = "C1";
             f.article = "A1";
             f.location = "003";
         },
         {"003/CD-4/0"}},
        {"a quote in a value is part of the value", [](auto& f) { f.article = "A1' OR '1'='1"; }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a default filter, so only the fields it sets can select.
        DeliveryNoteListFilter filter;
        c.set(filter);
        EXPECT_EQ(notes(LoadDeliveryNoteList(ctx(), filter)), c.expected);
    }
}

// Without a customer code the name is compared with the customer's first names as
// they are: no part of them, no full name, no other case.
TEST_P(DeliveryNoteReports, TheCustomerNameMatchesTheFirstNamesExactly)
{
    sixNoteLines();
    // "JUAN" finds the four lines of C1 but not C2, whose first names are "JUAN CARLOS". "juan"
    // has to find nothing on each engine the suite runs on, whatever its default comparison of
    // case. The quote in "O'BRIEN" must give an empty list and no database error.
    const struct {
        const char* name;
        QStringList expected;
    } cases[] = {
        {"JUAN", {"001/CD-1/0", "001/CD-1/2", "003/CD-4/0", "001/CDX-1/0"}},
        {"JUAN CARLOS", {"002/CD-3/0"}},
        {"JUAN PEREZ", {}},
        {"JUA", {}},
        {"juan", {}},
        {"O'BRIEN", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeliveryNoteListFilter filter;
        filter.customerName = c.name;
        EXPECT_EQ(notes(LoadDeliveryNoteList(ctx(), filter)), c.expected);
    }
}

TEST_P(DeliveryNoteReports, TheNoteListCaptionsItsDatesAndUnderlinesByTheLocation)
{
    sixNoteLines();
    // The end part brings its own two leading spaces, so they also open the caption when there is
    // no start date. Dates are rewritten with two digits: "1/5/2026" prints as 01/05/2026.
    const struct {
        const char* from;
        const char* to;
        const char* caption;
    } cases[] = {
        {"", "", ""},
        {"1/5/2026", "", "Desde el 01/05/2026"},
        {"", "31/05/2026", "  Hasta el 31/05/2026"},
        {"01/05/2026", "31/05/2026", "Desde el 01/05/2026  Hasta el 31/05/2026"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        DeliveryNoteListFilter filter;
        filter.dateFrom = c.from;
        filter.dateTo = c.to;
        const DeliveryNoteReport report = LoadDeliveryNoteList(ctx(), filter);
        EXPECT_EQ(report.dateCaption, c.caption);
        EXPECT_FALSE(report.underlinedTitle);
    }
    // The same session gave a plain title just above, so the indicator has to be read anew with
    // each load. Both reports follow it.
    db().execute("UPDATE localidades SET loc_indicador = ? WHERE cia_codigo = ? AND loc_codigo = ?", {"S", "01", "001"});
    EXPECT_TRUE(LoadDeliveryNoteList(ctx(), {}).underlinedTitle);
    EXPECT_TRUE(LoadPendingDeliveries(ctx(), {}).underlinedTitle);
}

TEST_P(DeliveryNoteReports, NothingSelectedGivesNoRows)
{
    sixNoteLines();
    DeliveryNoteListFilter filter;
    // An unknown type is not refused; it just matches nothing. The second report is empty because
    // this test inserts notes but no invoices.
    filter.documentType = "ZZ";
    EXPECT_TRUE(LoadDeliveryNoteList(ctx(), filter).rows.isEmpty());
    EXPECT_TRUE(LoadPendingDeliveries(ctx(), {}).rows.isEmpty()) << "no invoices";
}

// Typed numbers and dates are checked before anything is read: with the views gone,
// a query would fail with a database error instead of the refusal.
TEST_P(DeliveryNoteReports, ANumberNotWholeOrABadDateIsRefusedBeforeTheQuery)
{
    db().exec("DROP VIEW viewconduces");
    db().exec("DROP VIEW vwfacturas_detalle");
    using SetList = std::function<void(DeliveryNoteListFilter&)>;
    // The refusal quotes the input as typed and names the field to go back to, a different one for
    // each end of a range. "31/02/2026" has the right form but is no real day, and the ISO form is
    // refused as typed input even though rows may carry it.
    const struct {
        SetList set;
        const char* text;
        const char* focus;
    } listCases[] = {
        {[](auto& f) { f.numberFrom = "1.5"; }, "'1.5' no es un número entero válido.", "editfac_codigod"},
        {[](auto& f) { f.numberTo = "1 OR 1=1"; }, "'1 OR 1=1' no es un número entero válido.", "editfac_codigoh"},
        {[](auto& f) { f.dateFrom = "31/02/2026"; }, "'31/02/2026' no es una fecha válida.", "editfac_fechad"},
        {[](auto& f) { f.dateTo = "2026-05-01"; }, "'2026-05-01' no es una fecha válida.", "editfac_fechah"},
    };
    for (const auto& c : listCases) {
        SCOPED_TRACE(c.text);
        DeliveryNoteListFilter filter;
        c.set(filter);
        // Text and focus are compared as one pair. Had the load gone through, the pair would be
        // empty and the case would fail.
        EXPECT_EQ(refusalOf([&] { LoadDeliveryNoteList(ctx(), filter); }),
                  std::make_pair(QString::fromUtf8(c.text), QString::fromLatin1(c.focus)));
    }
    using SetLines = std::function<void(PendingDeliveryFilter&)>;
    // The date fields have the same focus names as in the note list, so both filters report a bad
    // start date on "editfac_fechad".
    const struct {
        SetLines set;
        const char* text;
        const char* focus;
    } lineCases[] = {
        {[](auto& f) { f.dateFrom = "32/01/2026"; }, "'32/01/2026' no es una fecha válida.", "editfac_fechad"},
        {[](auto& f) { f.dateTo = "hoy"; }, "'hoy' no es una fecha válida.", "editfac_fechah"},
    };
    for (const auto& c : lineCases) {
        SCOPED_TRACE(c.text);
        PendingDeliveryFilter filter;
        c.set(filter);
        EXPECT_EQ(refusalOf([&] { LoadPendingDeliveries(ctx(), filter); }),
                  std::make_pair(QString::fromUtf8(c.text), QString::fromLatin1(c.focus)));
    }
}

TEST_P(DeliveryNoteReports, TheNoteListCoversOnlyTheUsersLocations)
{
    sixNoteLines();
    logInUserOfTwoLocations();
    // With no location given, the list shrinks silently to the user's own, which drops CD-4 of
    // 003. Naming a location outside them is refused, and "009", which the fixture does not have,
    // gets the same text as the existing "003".
    const struct {
        const char* location;
        QStringList expected;
        const char* refusal;
    } cases[] = {
        {"", {"001/CD-1/0", "001/CD-1/2", "001/CD-2/0", "002/CD-3/0", "001/CDX-1/0"}, ""},
        {"002", {"002/CD-3/0"}, ""},
        {"003", {}, "Usted no tiene acceso a esta localidad."},
        {"009", {}, "Usted no tiene acceso a esta localidad."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        DeliveryNoteListFilter filter;
        filter.location = c.location;
        // Declared outside the lambda so that it stays empty when the load throws before the
        // assignment, matching the empty expectation of the refused cases.
        QStringList listed;
        const auto refusal = refusalOf([&] { listed = notes(LoadDeliveryNoteList(ctx(), filter)); });
        EXPECT_EQ(refusal.first, QString::fromUtf8(c.refusal));
        // True when the expected text is not empty, so the focus is checked just for refused
        // cases.
        if (*c.refusal) {
            EXPECT_EQ(refusal.second, "editloc_codigo");
        }
        EXPECT_EQ(listed, c.expected);
    }
    // For a logged-in user an empty list of locations means none and not all: the load is not
    // refused, but it returns no rows.
    session.UserLocationCodes.clear();
    EXPECT_TRUE(LoadDeliveryNoteList(ctx(), {}).rows.isEmpty()) << "a user without locations sees none";
}

// Four of the six lines fiveInvoices adds: item 2 of FT-10 is fully delivered and FT-14 is voided.
// Here the location sorts first, so FTC-10 of 001 precedes FT-12 of 002, unlike in the note list.
const QStringList kPendingLines{"001/FT-10/1", "001/FTC-10/1", "002/FT-12/1", "003/FT-13/1"};

// Never a voided invoice nor a line delivered in full.
TEST_P(DeliveryNoteReports, TheLinesReportSelectsByEachFilter)
{
    fiveInvoices();
    using Set = std::function<void(PendingDeliveryFilter&)>;
    // Warehouse "02" gives only FT-13, because the FT-10 line from that warehouse has nothing
    // pending. The memo holds one location per line; codes are trimmed, blank lines skipped, and a
    // memo of blanks alone filters nothing. The order typed does not matter: " 003 \n\n 001" still
    // lists 001 first.
    const struct {
        const char* name;
        Set set;
        QStringList expected;
    } cases[] = {
        {"no filter", [](auto&) {}, kPendingLines},
        {"invoice type", [](auto& f) { f.documentType = "FTC"; }, {"001/FTC-10/1"}},
        {"date range", [](auto& f) { f.dateFrom = "01/05/2026"; f.dateTo = "31/05/2026"; },
         {"001/FT-10/1", "001/FTC-10/1", "003/FT-13/1"}},
        {"from date", [](auto& f) { f.dateFrom = "01/06/2026"; }, {"002/FT-12/1"}},
        {"warehouse of the line", [](auto& f) { f.warehouse = "02"; }, {"003/FT-13/1"}},
        {"locations of the memo", [](auto& f) { f.locations = "002\n003"; }, {"002/FT-12/1", "003/FT-13/1"}},
        {"memo with a blank first line", [](auto& f) { f.locations = "\n002"; }, {"002/FT-12/1"}},
        {"memo with blanks around a code and blank lines between", [](auto& f) { f.locations = " 003 \n\n 001"; },
         {"001/FT-10/1", "001/FTC-10/1", "003/FT-13/1"}},
        {"memo of blank lines", [](auto& f) { f.locations = " \n\n  "; }, kPendingLines},
        {"a quote in a value is part of the value", [](auto& f) { f.warehouse = "01' OR '1'='1"; }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PendingDeliveryFilter filter;
        c.set(filter);
        EXPECT_EQ(lines(LoadPendingDeliveries(ctx(), filter)), c.expected);
    }
}

TEST_P(DeliveryNoteReports, TheLinesReportCaptionsAndKeysItsInvoices)
{
    fiveInvoices();
    PendingDeliveryFilter filter;
    filter.dateFrom = "01/05/2026";
    filter.dateTo = "31/05/2026";
    const DeliveryNoteReport report = LoadPendingDeliveries(ctx(), filter);
    EXPECT_EQ(report.dateCaption, "Desde el: 01/05/2026  Hasta el: 31/05/2026");
    EXPECT_EQ(report.stateCaption, "Todas las facturas");
    QStringList keys;
    for (const QVariantMap& row : report.rows)
        keys << row.value(kPendingDeliveryInvoiceKey).toString();
    // There is one key per row, not per invoice; the two agree here because each invoice has a
    // single pending line. FT-12 is missing for its date, 1 June, and FT-14 because it is voided.
    EXPECT_EQ(keys, (QStringList{"FT-10", "FTC-10", "FT-13"}));
}

TEST_P(DeliveryNoteReports, TheLinesReportCoversOnlyTheUsersLocations)
{
    fiveInvoices();
    logInUserOfTwoLocations();
    // One forbidden code refuses the whole load: "002\n003" does not fall back to the lines of
    // 002. A memo of blanks counts as empty and covers the user's own locations.
    const struct {
        const char* memo;
        QStringList expected;
        const char* refusal;
    } cases[] = {
        {"", {"001/FT-10/1", "001/FTC-10/1", "002/FT-12/1"}, ""},
        {"\n \n", {"001/FT-10/1", "001/FTC-10/1", "002/FT-12/1"}, ""},
        {"002", {"002/FT-12/1"}, ""},
        {"002\n003", {}, "Usted no tiene acceso a esta localidad."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.memo);
        PendingDeliveryFilter filter;
        filter.locations = c.memo;
        QStringList listed;
        const auto refusal = refusalOf([&] { listed = lines(LoadPendingDeliveries(ctx(), filter)); });
        EXPECT_EQ(refusal.first, QString::fromUtf8(c.refusal));
        if (*c.refusal) {
            // The focus goes to the memo, where the note list names its single location field.
            EXPECT_EQ(refusal.second, "mmoLocalidad");
        }
        EXPECT_EQ(listed, c.expected);
    }
    // As in the note list, a user with no locations gets an empty report and no refusal.
    session.UserLocationCodes.clear();
    EXPECT_TRUE(LoadPendingDeliveries(ctx(), {}).rows.isEmpty()) << "a user without locations sees none";
}

QUORBIT_ON_ALL_ENGINES(DeliveryNoteReports);

}  // namespace
