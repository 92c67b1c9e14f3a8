#include "preinvoices/DeliveryNoteReports.h"
#include "preinvoices/DeliveryNoteReportsFixture.h"
#include "preinvoices/DeliveryNoteReportsLayout.h"
#include "support/ReportItems.h"

using namespace quorbit;

namespace {

// The reports drawn as the windows draw them, from rows read one at a time, against the
// same reports drawn from their lists, over enough rows for several pages and groups.
class DeliveryNoteReportsReading : public quorbit::test::DeliveryNoteReportsTest {
protected:
    // 150 note lines: notes of both types at the three locations over May, two lines
    // each, customers with long names among them (their lines grow).
    void manyNotes()
    {
        db().execute("UPDATE clientes SET clt_nombres = ? WHERE clt_codigo = ?",
                     {"DISTRIBUIDORA NACIONAL DE MATERIALES DE CONSTRUCCION DEL CIBAO", "C2"});
        const char* const locations[] = {"001", "002", "003"};
        for (int n = 1; n <= 75; ++n)
            for (int item = 0; item < 2; ++item)
                note({locations[n % 3], n % 4 ? "CD" : "CDX", n, item, QDate(2026, 5, 1 + n % 28), n % 5 ? "FT" : "FTC",
                      100 + n, n % 2 ? "C1" : "C2", item ? "A2" : "A1", double(n % 7 + item)});
    }

    // 60 invoices of both types at the three locations, two lines each: one in six
    // voided, one line in four delivered in full; an FT and an FTC of one location share
    // their number and date.
    void manyInvoices()
    {
        const char* const locations[] = {"001", "002", "003"};
        for (int n = 1; n <= 60; ++n) {
            const char* type = n % 2 ? "FT" : "FTC";
            const int number = 200 + n / 6;
            invoice(locations[n % 3], type, number, QDate(2026, 5, 1 + number % 20), n % 3 ? "C1" : "C2",
                    n % 6 == 0 ? "R" : "A");
            for (int item = 1; item <= 2; ++item) {
                const double quantity = 2 + (n + item) % 9;
                line(locations[n % 3], type, number, item, item == 1 ? "01" : "02", item == 1 ? "A1" : "A2", quantity,
                     (n + item) % 4 == 0 ? quantity : quantity / 2);
            }
        }
    }

    // The reading's rows (less the invoice key) and, once it has ended, its statement's
    // rows read all at once, as the reports read them before.
    void expectTheStatementsRows(DeliveryNoteReportReading reading)
    {
        QList<QVariantMap> rows;
        QVariantMap row;
        while (reading.next(row)) {
            row.remove(kPendingDeliveryInvoiceKey);
            rows << row;
        }
        const QList<Row> all = db().rows(reading.statement().sql, reading.statement().params);
        EXPECT_EQ(rows, QList<QVariantMap>(all.begin(), all.end()));
        EXPECT_FALSE(rows.isEmpty());
    }

    // The report from its list and from its reading, with one clock for both.
    template <typename Layout>
    void expectTheSamePages(const DeliveryNoteReport& listed, DeliveryNoteReportReading reading, int minPages,
                            const char* groupField, int minGroups)
    {
        const QDateTime printedAt(QDate(2026, 6, 1), QTime(9, 5, 7));
        DeliveryNoteReport list = listed;
        list.printedAt = printedAt;
        DeliveryNoteReport header = reading.header();
        header.printedAt = printedAt;
        Layout layout;
        const ReportDocument fromList = layout.render(list);
        ASSERT_FALSE(reading.empty());
        const ReportDocument fromReading =
            layout.renderFrom(header, [&reading](QVariantMap& row) { return reading.next(row); });
        EXPECT_GE(fromList.pages.size(), minPages);
        EXPECT_GE(fromList.findAll(groupField).size(), minGroups);
        EXPECT_EQ(fromReading.pages.size(), fromList.pages.size());
        EXPECT_EQ(quorbit::test::ReportItemLines(fromReading), quorbit::test::ReportItemLines(fromList));
        // The connection is free again once the reading has given its last row.
        EXPECT_NO_THROW(value("SELECT COUNT(*) FROM conduces"));
    }
};

TEST_P(DeliveryNoteReportsReading, TheNoteListReadOneRowAtATimePrintsTheListedPages)
{
    manyNotes();
    const struct {
        const char* name;
        DeliveryNoteListFilter filter;
        int minPages;
    } cases[] = {
        {"every note", {}, 3},
        {"May's first half of location 002, with serials",
         {"", "", "", "01/05/2026", "15/05/2026", "", "", "002", "", true}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DeliveryNoteReport listed = LoadDeliveryNoteList(ctx(), c.filter);
        expectTheStatementsRows(ReadDeliveryNoteList(ctx(), c.filter));
        expectTheSamePages<DeliveryNoteListLayout>(listed, ReadDeliveryNoteList(ctx(), c.filter), c.minPages,
                                                   "dbTdo_Codigo", 2);
    }
}

TEST_P(DeliveryNoteReportsReading, TheLinesReportReadOneRowAtATimePrintsTheListedPages)
{
    manyInvoices();
    const struct {
        const char* name;
        PendingDeliveryFilter filter;
        int minPages;
        int minInvoices;
    } cases[] = {
        {"every line", {}, 2, 40},
        {"two locations in May's first five days", {"", "01/05/2026", "05/05/2026", "003\n001", ""}, 1, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DeliveryNoteReport listed = LoadPendingDeliveries(ctx(), c.filter);
        expectTheStatementsRows(ReadPendingDeliveries(ctx(), c.filter));
        expectTheSamePages<PendingDeliveriesLayout>(listed, ReadPendingDeliveries(ctx(), c.filter), c.minPages,
                                                    "dbFac_Codigo", c.minInvoices);
    }
}

// A reading left before its end lets the connection go: the next statement runs.
TEST_P(DeliveryNoteReportsReading, AReadingLeftHalfWayFreesTheConnection)
{
    manyNotes();
    {
        DeliveryNoteReportReading reading = ReadDeliveryNoteList(ctx(), {});
        QVariantMap row;
        ASSERT_TRUE(reading.next(row));
        ASSERT_TRUE(reading.next(row));
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM conduces").toInt(), 150);
}

QUORBIT_ON_ALL_ENGINES(DeliveryNoteReportsReading);

}  // namespace
