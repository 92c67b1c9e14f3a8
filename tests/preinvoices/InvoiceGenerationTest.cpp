/*
 * Checks the search for pre-invoices still to be invoiced, which first marks as applied those that
 * already have an invoice and then lists what remains. The tests run on the fixture's sample of
 * March 2026 and compare both the list returned and the states left in the table, since a search
 * changes data as well as reading it. Others call the marking directly, to see how it treats a
 * transaction already open, or make it fail to see that nothing stays changed. The last one looks
 * at the query plans of the two statements.
 */
#include "preinvoices/InvoiceGenerationFixture.h"

#include <QStringList>

namespace quorbit::test {
namespace {

// Turns each row into a text such as "PF 3" and keeps the order of the list, so comparing the
// result checks the order of the rows as well as which ones are there.
QStringList numbers(const QList<PendingPreInvoice>& rows)
{
    QStringList listed;
    for (const PendingPreInvoice& p : rows)
        listed << QStringLiteral("%1 %2").arg(p.tdo_codigo).arg(p.prf_codigo);
    return listed;
}

TEST_P(InvoiceGenerationTest, SearchMarksTheInvoicedPreInvoicesOfItsDatesAndListsThePendingOnes)
{
    const QList<PendingPreInvoice> listed = SearchPendingPreInvoices(ctx(), march());
    // PF 1 and PF 2 are gone because the marking ran before the list was read, PF 4 because of its
    // date, and PF 5 and PF 7 because of their states. PF 6 shows that state N still counts as
    // pending.
    EXPECT_EQ(numbers(listed), QStringList({"PF 3", "PF 6", "PF 8"}));

    // The states after the search, one row for each reason to be marked or left alone. PF 8 and PF
    // 9 both have an invoice at location 002, yet stay P: the first because the invoice belongs to
    // another location, the second because the pre-invoice itself does.
    const struct {
        const char* why;
        const char* location;
        qint64 number;
        const char* state;
    } states[] = {
        {"invoiced", "001", 1, "A"},
        {"invoiced twice", "001", 2, "A"},
        {"not invoiced", "001", 3, "P"},
        {"invoiced, after the dates", "001", 4, "P"},
        {"rejected", "001", 5, "R"},
        {"another state", "001", 6, "N"},
        {"referred to by another location's invoice", "001", 8, "P"},
        {"another location's", "002", 9, "P"},
    };
    for (const auto& s : states)
        EXPECT_EQ(state(s.location, s.number), s.state) << s.why;
    EXPECT_FALSE(db().inTransaction()) << "the marking is committed";

    const PendingPreInvoice& third = listed.first();
    EXPECT_EQ(third.prf_fecha, QDate(2026, 3, 12));
    EXPECT_EQ(third.prf_concepto, "Prefactura 3");
    EXPECT_EQ(third.clt_codigo, "C1");
    EXPECT_EQ(third.nombre_cliente, "Cliente C1");
    EXPECT_EQ(third.prf_neto.toText(2), "1,500.00");
    // A search that succeeds shows the user no message.
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
}

TEST_P(InvoiceGenerationTest, EachFilledCriterionNarrowsTheList)
{
    struct Case {
        const char* name;
        QString type, from, to, dateFrom, dateTo, customer;
        QStringList listed;
    };
    // The cases share one database and run in this order, so markings add up: PF 1 and PF 2 are
    // applied from the first case on. The case of the whole month has to be last, as it is the one
    // that reaches PF 4. That pre-invoice is marked before the list is read, so the list stays the
    // same as for the shorter range. From 4 to 7 only PF 6 remains, because PF 4 is out of the
    // dates, PF 5 is rejected and PF 7 is applied.
    const Case cases[] = {
        {"the dates alone", "", "", "", "01/03/2026", "15/03/2026", "", {"PF 3", "PF 6", "PF 8"}},
        {"the type", "PF", "", "", "01/03/2026", "15/03/2026", "", {"PF 3", "PF 6", "PF 8"}},
        {"a number range", "", "4", "7", "01/03/2026", "15/03/2026", "", {"PF 6"}},
        {"a number from", "", " 6 ", "", "01/03/2026", "15/03/2026", "", {"PF 6", "PF 8"}},
        {"one day", "", "", "", "12/03/2026", "12/03/2026", "", {"PF 3"}},
        {"single-digit day and month", "", "", "", "1/3/2026", "12/3/2026", "", {"PF 3"}},
        {"a customer", "", "", "", "01/03/2026", "15/03/2026", "C2", {"PF 6"}},
        {"a customer code holding a quote", "", "", "", "01/03/2026", "15/03/2026", "O'NEIL", {}},
        {"the whole month lists the late one", "", "", "", "01/03/2026", "31/03/2026", "", {"PF 3", "PF 6", "PF 8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InvoiceGenerationCriteria criteria{c.type, c.from, c.to, c.dateFrom, c.dateTo, c.customer};
        EXPECT_EQ(numbers(SearchPendingPreInvoices(ctx(), criteria)), c.listed);
    }
    EXPECT_EQ(state("001", 4), "A") << "the whole month marks PF 4 too";
}

// A criterion typed wrong is refused with its box before anything is marked.
TEST_P(InvoiceGenerationTest, CriteriaThatAreNotNumbersDatesOrAPreInvoiceTypeAreRefusedBeforeTheMarking)
{
    const QString stop = "STOP!!! No se pueden revisar las prefacturas autorizadas.";
    const QString notPreInvoice = "Este documento debe ser tipo Prefactura.";
    struct Case {
        const char* name;
        QString type, from, to, dateFrom, dateTo;
        QString text;
        QString focus;
    };
    // Each case has a single wrong criterion, so the text and the box expected can only come from
    // that one. 31/02/2026 has the form of a date but is not in the calendar, and a type must both
    // exist and be of the pre-invoice class.
    const Case cases[] = {
        {"a number from with decimals", "", "1.5", "", "01/03/2026", "15/03/2026",
         QString::fromUtf8("El número desde debe ser un número entero: 1.5"), "editfac_codigod"},
        {"a number to with SQL", "", "", "9 OR 1=1", "01/03/2026", "15/03/2026",
         QString::fromUtf8("El número hasta debe ser un número entero: 9 OR 1=1"), "editfac_codigoh"},
        {"a blank date from", "", "", "", "  /  /    ", "15/03/2026", stop, "editfac_fechad"},
        {"a date to that is no date", "", "", "", "01/03/2026", "31/02/2026", stop, "editfac_fechah"},
        {"an invoice type", "FT", "", "", "01/03/2026", "15/03/2026", notPreInvoice, "edittdo_codigo"},
        {"a type that does not exist", "ZZ", "", "", "01/03/2026", "15/03/2026", notPreInvoice, "edittdo_codigo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InvoiceGenerationCriteria criteria{c.type, c.from, c.to, c.dateFrom, c.dateTo, ""};
        try {
            SearchPendingPreInvoices(ctx(), criteria);
            // Reached only if the search returned. It records the failure and lets the loop go on,
            // so the remaining cases are still tried.
            ADD_FAILURE() << "not refused";
        } catch (const Refusal& r) {
            EXPECT_EQ(r.text(), c.text);
            EXPECT_EQ(r.focus(), c.focus);
        }
        // PF 1 has an invoice and lies within 01/03 to 15/03, so in the cases whose dates are
        // valid a marking run before the check would have turned it to A.
        EXPECT_EQ(state("001", 1), "P") << "nothing is marked";
    }
}

// A blank type gives an empty description instead of the refusal that an unknown type gets in a
// search.
TEST_P(InvoiceGenerationTest, ThePreInvoiceTypeFilterShowsItsDescription)
{
    EXPECT_EQ(CheckPreInvoiceType(ctx(), "PF"), "PREFACTURA");
    EXPECT_EQ(CheckPreInvoiceType(ctx(), "  "), "") << "a blank type is no filter";
}

// The marking runs in a transaction of its own: with one open on the connection it
// is refused, and the open one is neither committed nor rolled back.
TEST_P(InvoiceGenerationTest, TheMarkingNeverEndsATransactionItDidNotBegin)
{
    db().begin();
    // Leaves uncommitted work in the open transaction. If the marking committed it, the rollback
    // below could not bring the old text back; if it rolled it back, the transaction would no
    // longer be open.
    db().execute("UPDATE prefacturas SET prf_concepto = ? WHERE loc_codigo = ? AND prf_codigo = ?", {"X", "001", 3});
    EXPECT_THROW(MarkInvoicedPreInvoices(ctx(), CriteriaDates(march())), UserError);
    EXPECT_TRUE(db().inTransaction());
    EXPECT_EQ(state("001", 1), "P");
    db().rollback();
    EXPECT_EQ(value("SELECT prf_concepto FROM prefacturas WHERE loc_codigo = ? AND prf_codigo = ?", {"001", 3}),
              "Prefactura 3");

    // The same call succeeds once no transaction is open. The result counts pre-invoices, not
    // invoices: PF 1 and PF 2 make 2, although three invoices refer to them.
    EXPECT_EQ(MarkInvoicedPreInvoices(ctx(), CriteriaDates(march())), 2);
    EXPECT_FALSE(db().inTransaction());
}

// A marking that fails is rolled back and refused with its text and the database's.
TEST_P(InvoiceGenerationTest, AFailingMarkingIsRolledBackAndRefused)
{
    // PostgreSQL's views of the invoices go with the table.
    db().exec(GetParam() == Engine::PostgreSQL ? "DROP TABLE facturas CASCADE" : "DROP TABLE facturas");
    try {
        SearchPendingPreInvoices(ctx(), march());
        ADD_FAILURE() << "not refused";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.text(), "STOP!!! No se pueden revisar las prefacturas autorizadas.");
        EXPECT_FALSE(r.followingError().isEmpty()) << "the database's text follows";
    }
    EXPECT_FALSE(db().inTransaction());
    // Read from the pre-invoices, which still exist: only the invoices' table was dropped, so the
    // failure comes from the marking's look at the invoices.
    EXPECT_EQ(state("001", 1), "P");
}

// The searches read few rows: the marking finds a pre-invoice's invoices through the
// index of the invoices' reference, and both statements walk the location's
// pre-invoices of the dates.
TEST_P(InvoiceGenerationTest, SqlitePlansUseTheSearchIndexes)
{
    if (GetParam() != Engine::SQLite)
        GTEST_SKIP() << "the plans are SQLite's";
    // Asks SQLite how it would run the statement, without running it, and joins the steps into one
    // text in which an index can be looked for by name. The statement's own parameters are bound,
    // so the plan is that of the real query.
    const auto plan = [this](const InvoiceGenerationStatement& s) {
        QStringList steps;
        for (const Row& r : db().rows("EXPLAIN QUERY PLAN " + s.sql, s.params))
            steps << r.text("detail");
        return steps.join(" | ");
    };
    const QString marking = plan(InvoicedPreInvoiceMarking(session, CriteriaDates(march())));
    EXPECT_TRUE(marking.contains("ix_facturas_5")) << marking.toStdString();
    EXPECT_TRUE(marking.contains("ix_prefacturas_3")) << marking.toStdString();
    // Only the pre-invoices' index is expected here: the list relies on the states the marking has
    // left.
    const QString list = plan(PendingPreInvoiceQuery(session, march()));
    EXPECT_TRUE(list.contains("ix_prefacturas_3")) << list.toStdString();
}

}  // namespace

// Stands outside the unnamed namespace, in the one that holds the fixture. Tests written with
// TEST_P run only once they are instantiated with parameters, here the engines that GetParam()
// returns.
QUORBIT_ON_ALL_ENGINES(InvoiceGenerationTest);

}  // namespace quorbit::test
