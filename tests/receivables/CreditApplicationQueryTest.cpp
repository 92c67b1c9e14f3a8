/*
 * Checks which credit applications a filter selects, in what order they come and how their codes
 * are put into words. Most tests fill a CreditApplicationFilter, pass it to ReadCreditApplications
 * and compare the rows with the fixture's known applications. The listing mode and the calling
 * screen matter as much as the filter, since they decide whether the location and the state choice
 * apply. Bounds are given as typed text, so refusing malformed ones is tested here as well.
 */
#include "platform/Errors.h"
#include "receivables/CreditApplicationQuery.h"
#include "receivables/CreditApplicationFixture.h"

#include <gtest/gtest.h>

namespace quorbit::test {
namespace {

using State = CreditApplicationStateChoice;
using Order = CreditApplicationOrder;

class CreditApplicationQuery : public CreditApplicationTest {
protected:
    // Reduces the rows to application numbers and keeps their order, so a comparison checks both
    // the selection and the sorting.
    QList<int> numbers(const CreditApplicationFilter& f, CreditApplicationListing listing, bool fromInvoiceScreen)
    {
        QList<int> listed;
        for (const Row& r : ReadCreditApplications(ctx(), f, listing, fromInvoiceScreen))
            listed << r.text("clt_codigo").toInt();
        return listed;
    }
};

TEST_P(CreditApplicationQuery, ListsWhatEachCallerAndFilterSelect)
{
    // An empty customer code selects all customers.
    const auto filter = [](const char* customer, State state, Order order = Order::Date) {
        CreditApplicationFilter f;
        f.customerCode = QString::fromUtf8(customer);
        f.state = state;
        f.order = order;
        return f;
    };
    // Fills either the date pair or the number pair and leaves the other empty. An empty end is
    // open: from " 9" with no upper number gives 9 and 10. Both ends are included, so 02/03/2024
    // to 4/3/2024 gives applications 2, 3 and 4.
    const auto bounded = [&](const char* from, const char* to, bool dates) {
        CreditApplicationFilter f = filter("", State::All);
        (dates ? f.dateFrom : f.numberFrom) = QString::fromLatin1(from);
        (dates ? f.dateTo : f.numberTo) = QString::fromLatin1(to);
        return f;
    };
    // Application 2 has a null invoiced mark and must still count as not invoiced in the first
    // case; a bare SQL comparison with "S" would drop it. The second case omits application 5
    // because opening keeps to the current location, 001, whichever window asks. Ordering by first
    // names puts 6 (ANA) before 1 (JUAN) within 1 March, but never across dates.
    const struct {
        const char* name;
        CreditApplicationFilter filter;
        CreditApplicationListing listing;
        bool fromInvoiceScreen;
        QList<int> listed;
    } cases[] = {
        // The invoice screen: the customer's applications of the location that are
        // neither annulled nor invoiced, whatever the state choice; none without goods.
        {"from the invoice screen", filter("C1", State::Pending), CreditApplicationListing::AtOpening, true, {1, 2}},
        {"from another window the state choice holds", filter("C1", State::Pending),
         CreditApplicationListing::AtOpening, false, {1}},
        {"Consultar covers every location", filter("C1", State::Pending), CreditApplicationListing::Consult, true,
         {1, 5}},
        {"all", filter("C1", State::All), CreditApplicationListing::Consult, false, {1, 2, 3, 4, 5}},
        {"approved", filter("C1", State::Approved), CreditApplicationListing::Consult, false, {2, 4}},
        {"invoiced", filter("C1", State::Invoiced), CreditApplicationListing::Consult, false, {4}},
        {"annulled", filter("C1", State::Annulled), CreditApplicationListing::Consult, false, {3}},
        // Compared as text "9" would come after "10" and fall outside 9..10.
        {"numbers compared as integers", bounded("9", "10", false), CreditApplicationListing::Consult, false, {9, 10}},
        {"numbers from", bounded(" 9", "", false), CreditApplicationListing::Consult, false, {9, 10}},
        {"dates", bounded("02/03/2024", "4/3/2024", true), CreditApplicationListing::Consult, false, {2, 3, 4}},
        {"a quoted code is only a code", filter("C1' OR '1'='1", State::All), CreditApplicationListing::Consult,
         false, {}},
        {"by date, then number", filter("", State::All, Order::Date), CreditApplicationListing::Consult, false,
         {1, 6, 2, 3, 4, 5, 9, 10}},
        {"by first names within a date", filter("", State::All, Order::FirstNames), CreditApplicationListing::Consult,
         false, {6, 1, 2, 3, 4, 5, 9, 10}},
        {"by customer code within a date", filter("", State::Pending, Order::CustomerCode),
         CreditApplicationListing::Consult, false, {1, 6, 5, 9, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(numbers(c.filter, c.listing, c.fromInvoiceScreen), c.listed);
    }
}

// One row per application: its goods summed and counted, its state and invoicing in words.
TEST_P(CreditApplicationQuery, EachApplicationIsOneRowWithItsGoodsTotal)
{
    // The order is left at its default, which must give 1 to 5 for the position checks below to
    // match.
    CreditApplicationFilter f;
    f.customerCode = "C1";
    f.state = State::All;
    const QList<Row> rows = ReadCreditApplications(ctx(), f, CreditApplicationListing::Consult, false);
    ASSERT_EQ(rows.size(), 5);
    // The sum of application 1's two goods lines, 1,500.00 and 3,500.00. A plain join would have
    // returned the application twice.
    EXPECT_EQ(rows.at(0).money("art_total"), Money::parse("5000.00"));
    const QStringList states = {"Pendiente", "Aprobada", "Nula", "Aprobada", "Pendiente"};
    // The second entry comes from a null mark, which reads as "No".
    const QStringList invoiced = {"No", "No", "No", "Si", "No"};
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows.at(i).text("cltestado"), states.at(i)) << i;
        EXPECT_EQ(rows.at(i).text("cltindfacturada"), invoiced.at(i)) << i;
    }
}

// A bound that is not a whole number or a date is refused with the focus on its field
// before anything is read.
TEST_P(CreditApplicationQuery, RefusesBoundsThatAreNotNumbersOrDates)
{
    // "10a" must not be read as 10, and a date in year-month-day order is refused although it
    // names a real day. Each field name is also the focus expected in the refusal.
    const struct {
        const char* field;
        const char* typed;
        const char* message;
    } cases[] = {
        {"editdnumero", "1 OR 1=1", "'1 OR 1=1' no es un número entero válido."},
        {"edithnumero", "10a", "'10a' no es un número entero válido."},
        {"editdfecha", "32/01/2024", "'32/01/2024' no es una fecha válida."},
        {"edithfecha", "2024-03-01", "'2024-03-01' no es una fecha válida."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        CreditApplicationFilter f;
        // The conditional below yields a reference to one of the four bounds, so only the field
        // under test is filled and the refusal can only concern that one.
        const QString field = QString::fromLatin1(c.field);
        (field == "editdnumero"   ? f.numberFrom
         : field == "edithnumero" ? f.numberTo
         : field == "editdfecha"  ? f.dateFrom
                                  : f.dateTo) = QString::fromLatin1(c.typed);
        // Taken just before the call: an equal count afterwards shows that the bounds were checked
        // before any statement ran.
        const quint64 before = db().statementsRun();
        try {
            ReadCreditApplications(ctx(), f, CreditApplicationListing::Consult, false);
            // Reached only when no exception came. Only a Refusal is caught, since it carries the
            // focus; another kind of exception would fail the test.
            ADD_FAILURE() << "accepted";
        } catch (const Refusal& r) {
            EXPECT_EQ(r.text(), QString::fromUtf8(c.message));
            EXPECT_EQ(r.focus(), field);
        }
        EXPECT_EQ(db().statementsRun(), before);
    }
}

TEST(CreditApplicationWords, StatesChoicesAndDateRange)
{
    const std::pair<const char*, const char*> states[] = {{"P", "Pendiente"}, {"A", "Aprobada"}, {"N", "Nula"},
                                                           {"X", ""},         {"", ""}};
    // An unknown letter gives an empty text, not an error.
    for (const auto& [state, word] : states)
        EXPECT_EQ(CreditApplicationStateText(state), QString::fromLatin1(word)) << state;
    EXPECT_EQ(CreditApplicationInvoicedText("S"), "Si");
    EXPECT_EQ(CreditApplicationInvoicedText("N"), "No");
    // Everything but "S" tried here reads as "No", the empty text included.
    EXPECT_EQ(CreditApplicationInvoicedText(""), "No");
    EXPECT_EQ(CreditApplicationStateChoiceWord(State::Invoiced), "Facturadas");
    EXPECT_TRUE(IsStandardInvoiceScreen("FProFacturas"));
    // The whole name must match: a longer name that starts with the standard one is a different
    // screen.
    EXPECT_FALSE(IsStandardInvoiceScreen("FProFacturasMTR"));

    // Dates are printed again with two-digit days and months, so "1/3/2024" becomes "01/03/2024".
    // The upper half brings its own leading space, which stays when there is no lower date.
    const struct {
        const char* from;
        const char* to;
        const char* range;
    } ranges[] = {{"", "", ""},
                  {"1/3/2024", "", "Desde el 01/03/2024"},
                  {"", "31/03/2024", " Hasta el 31/03/2024"},
                  {"01/03/2024", "31/03/2024", "Desde el 01/03/2024 Hasta el 31/03/2024"}};
    for (const auto& r : ranges) {
        CreditApplicationFilter f;
        f.dateFrom = r.from;
        f.dateTo = r.to;
        EXPECT_EQ(CreditApplicationDateRange(f), QString::fromLatin1(r.range));
    }
}

// Runs the TEST_P cases; the test of the words needs no database and stands outside as a plain
// TEST.
QUORBIT_ON_ALL_ENGINES(CreditApplicationQuery);

}  // namespace
}  // namespace quorbit::test
