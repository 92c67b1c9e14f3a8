/*
 * Takes return, refund-receipt and e-NCF numbers inside database transactions, and sums what an
 * invoice has already had returned. The fixture seeds the counters; the numbering tests then open
 * a Transaction, take numbers through it and commit it or let it roll back. They rest on one rule:
 * a number belongs to its save, so a commit keeps it and a rollback frees it for the next save.
 * The last test checks this with several connections at once, and its expected values follow from
 * the seeded counters and the share of saves rolled back.
 */
#include "platform/Errors.h"
#include "platform/Notices.h"
#include "returns/ReturnNcf.h"
#include "returns/ReturnNumbers.h"
#include "session/SessionRoutinesFixture.h"
#include "support/Workstations.h"

#include <QSet>
#include <mutex>

using namespace quorbit;

namespace {

// Counters of the return type DV (last number 41) and the refund-receipt type RD
// (last 7) at the current location 001; DV at location 002 is a counter of its own.
class ReturnNumbers : public quorbit::test::SessionRoutinesTest {
protected:
    void SetUp() override
    {
        SessionRoutinesTest::SetUp();
        const QStringList counter{"cia_codigo", "loc_codigo", "tdo_codigo", "tdo_secuencia"};
        insert("secuencia_documentos_loc", counter, {"01", "001", "DV", 41});
        insert("secuencia_documentos_loc", counter, {"01", "001", "RD", 7});
        // A control row: a take that ignored the location could move this counter away from 3.
        insert("secuencia_documentos_loc", counter, {"01", "002", "DV", 3});
    }

    // Reads the counter from its table, not through the code under test. Inside an open save it
    // sees that save's own change, such as 43 before the commit.
    int stored(const QString& type, const QString& location = "001")
    {
        return value("SELECT tdo_secuencia FROM secuencia_documentos_loc WHERE cia_codigo = '01' AND loc_codigo = ? "
                     "AND tdo_codigo = ?",
                     {location, type})
            .toInt();
    }

    void returnRow(const QString& location, const QString& type, int number, const QString& state,
                   const QString& invoiceType, int invoice, double net)
    {
        insert("devoluciones_ventas",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "dev_codigo", "dev_estado", "tdo_codigo_referencia",
                "fac_codigo_referencia", "dev_neto"},
               {"01", location, type, number, state, invoiceType, invoice, net});
    }
};

TEST_P(ReturnNumbers, TheReturnAndTheRefundReceiptTakeTheirOwnNextNumbers)
{
    Transaction save(db());
    EXPECT_EQ(TakeReturnNumber(ctx(), "DV"), 42);
    EXPECT_EQ(TakeReturnNumber(ctx(), "RD"), 8);
    EXPECT_EQ(TakeReturnNumber(ctx(), "DV"), 43);
    EXPECT_EQ(stored("DV"), 43);
    EXPECT_EQ(stored("RD"), 8);
    EXPECT_EQ(stored("DV", "002"), 3);
    save.commit();
}

// Inside the save nothing is shown; after the rollback the refusal shows only its
// text, and no counter moved.
TEST_P(ReturnNumbers, AMissingCounterIsRefused)
{
    try {
        Transaction save(db());
        // This take succeeds and moves DV to 42 inside the save, so finding 41 at the end proves
        // that the refusal also undid the work before it.
        TakeReturnNumber(ctx(), "DV");
        TakeReturnNumber(ctx(), "XX");
        ADD_FAILURE() << "not refused";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.text(), "Secuencia de documento no encontrada.");
        EXPECT_TRUE(r.followingError().isEmpty());
        // Unwinding destroys save before the handler runs, and with no commit its destructor rolls
        // back.
        EXPECT_FALSE(db().inTransaction());
    }
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_EQ(stored("DV"), 41);
}

TEST_P(ReturnNumbers, ARolledBackSaveGivesItsNumberBack)
{
    {
        // Leaving this scope without a commit is the rollback: the counter returns to 41.
        Transaction save(db());
        EXPECT_EQ(TakeReturnNumber(ctx(), "DV"), 42);
    }
    Transaction save(db());
    EXPECT_EQ(TakeReturnNumber(ctx(), "DV"), 42);
    save.commit();
}

// What an invoice already had returned: pending and posted returns and credit notes
// of this location that refer to it.
TEST_P(ReturnNumbers, WhatTheInvoiceAlreadyHadReturned)
{
    // For FT 5 the counted rows give 100.10 + 200.20 + 0.01 = 300.31. Each row left out fails one
    // condition and has its own amount, so a wrong sum shows which condition was lost.
    returnRow("001", "DV", 1, "P", "FT", 5, 100.10);
    returnRow("001", "DV", 2, "A", "FT", 5, 200.20);
    returnRow("001", "NC", 1, "P", "FT", 5, 0.01);   // a credit note counts against the same limit
    returnRow("001", "DV", 3, "N", "FT", 5, 500.00); // annulled
    returnRow("001", "DV", 4, "P", "FX", 5, 700.00); // another invoice type
    returnRow("001", "DV", 5, "P", "FT", 6, 40.00);
    returnRow("002", "DV", 1, "P", "FT", 5, 900.00); // another location
    struct Case {
        const char* name;
        const char* type;
        qint64 invoice;
        const char* expected;
    };
    // The last type would make the condition true for other rows if it were pasted into the
    // statement; as a bound value it equals no stored type.
    const Case cases[] = {
        {"pending, posted and a credit note", "FT", 5, "300.31"},
        {"one pending return", "FT", 6, "40.00"},
        {"none", "FT", 7, "0.00"},
        {"a type that is text, not SQL", "FT' OR '1'='1", 5, "0.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReturnedAmount(ctx(), c.type, c.invoice), Money::parse(c.expected)) << c.name;
}

// Four workstations save returns at once, each taking the return's number, a
// refund-receipt number and an e-NCF in its save; every fifth save is rolled back.
// Numbers held at another location of the RNC are skipped by all of them.
TEST_P(ReturnNumbers, WorkstationsSavingAtOnceNeverShareANumber)
{
    const QStringList cf{"cia_codigo", "ncf_codigo", "ncf_descripcion", "ncf_ind_credito_fiscal", "ncf_estado"};
    insert("comprobantes_fiscales", cf, {"01", "E31", "CREDITO FISCAL", "S", "A"});
    insert("comprobantes_fiscales", cf, {"01", "E34", "NOTA DE CREDITO", "N", "A"});
    insert("tipos_documentos", {"cia_codigo", "tdo_codigo", "tdo_tipo", "tdo_ind_ncf", "ncf_codigo", "tdo_estado"},
           {"01", "DV", "DV", "S", "E34", "A"});
    insert("clases_documentos",
           {"cia_codigo", "cld_codigo", "ncf_codigo", "ncf_secuencia", "ncf_secuencia_final", "cld_estado"},
           {"01", "NC", "E34", "0000000000", "9999999", "A"});
    insert("localidades", {"cia_codigo", "loc_codigo", "loc_descripcion", "loc_tipo_impresion", "loc_rnc"},
           {"01", "002", "SUCURSAL", "FISCAL", "101000001"});
    // All three lie early in the sequence, so the run must pass them: 3 and 4 force two skips in a
    // row, 20 a single one later.
    const QSet<QString> heldElsewhere{"E340000000003", "E340000000004", "E340000000020"};
    int held = 0;
    for (const QString& ncf : heldElsewhere)
        insert("devoluciones_ventas", {"cia_codigo", "loc_codigo", "tdo_codigo", "dev_codigo", "dev_ncf"},
               {"01", "002", "DV", ++held, ncf});

    constexpr int kWorkstations = 4;
    constexpr int kSaves = 25;
    std::mutex mutex;
    QList<int> numbers;
    QList<int> receipts;
    QStringList ncfs;
    // Each workstation has its own connection, Session and prompt, so they compete in the database
    // alone; the result lists they share are guarded by the mutex.
    const QStringList errors = test::RunWorkstations(testDatabase(), kWorkstations, [&](Database& connection, int w) {
        Session s;
        s.CurrentCompany = "01";
        s.CurrentLocation = "001";
        ScriptedPrompt p;
        const SessionContext context{connection, s, p};
        for (int i = 0; i < kSaves; ++i) {
            Transaction save(connection);
            Notices notices;
            // Every save takes its numbers in this same order. Taken crosswise, two saves could
            // each hold the counter the other waits for.
            const int number = TakeReturnNumber(context, "DV");
            const int receipt = TakeReturnNumber(context, "RD");
            const QString ncf = TakeNewReturnNcf(context, notices, {"001", "DV", "E34", "E310000000001"});
            Row row;
            row.insert("cia_codigo", "01");
            row.insert("loc_codigo", "001");
            row.insert("tdo_codigo", "DV");
            row.insert("dev_codigo", number);
            row.insert("dev_ncf", ncf);
            connection.insert(BaseTable("devoluciones_ventas"), row);
            // Over 25 saves each workstation rolls back exactly 5: workstation 0 at i = 4, 9, 14,
            // 19 and 24, workstation 1 at 3, 8 and so on. Adding w staggers them among the others'
            // commits, and continue keeps the abandoned numbers out of the lists.
            if ((i + w) % 5 == 4) {
                save.rollback();
                continue;
            }
            save.commit();
            // Locked only after the commit, so that the mutex does not serialise the saves meant
            // to overlap.
            std::lock_guard lock(mutex);
            numbers << number;
            receipts << receipt;
            ncfs << ncf;
        }
    });
    ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();

    // Evaluated from the left: 4 * 25 * 4 / 5 = 80, whereas 4 / 5 on its own would be 0. It holds
    // while kSaves is a multiple of 5.
    const int committed = kWorkstations * kSaves * 4 / 5;
    ASSERT_EQ(numbers.size(), committed);
    // Threads append in any order, so the lists are sorted first. Then returns must run from 42 to
    // 121 and receipts from 8 to 87; a duplicate or gap would put some element off its place.
    std::sort(numbers.begin(), numbers.end());
    std::sort(receipts.begin(), receipts.end());
    for (int i = 0; i < committed; ++i) {
        ASSERT_EQ(numbers[i], 42 + i) << "return numbers are unique and without gaps";
        ASSERT_EQ(receipts[i], 8 + i) << "refund-receipt numbers are unique and without gaps";
    }
    // The e-NCFs are checked as a set, not as a run, because skipping the held numbers leaves
    // gaps.
    const QSet<QString> distinct(ncfs.begin(), ncfs.end());
    EXPECT_EQ(distinct.size(), committed) << "no e-NCF is given twice";
    EXPECT_FALSE(distinct.intersects(heldElsewhere)) << "numbers held at the other location are skipped";
    EXPECT_EQ(stored("DV"), 41 + committed);
}

}  // namespace

// A TEST_P body runs only for the parameters instantiated for it, which this line supplies.
QUORBIT_ON_ALL_ENGINES(ReturnNumbers);
