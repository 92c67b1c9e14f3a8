/*
 * Checks how document numbers, generic counters and e-NCFs are handed out, and that a refused or
 * rolled-back save uses none up. The tests compare what a routine returns with the counter read
 * straight from its table. Refusals are run in two ways: through the fixture's save, where the
 * user sees the messages, and inside an open Transaction, where the exception itself is examined.
 * The last test lets several connections compete for the same counters and then looks for
 * duplicates and gaps.
 */
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "session/DocumentNumbering.h"
#include "session/FiscalNumbering.h"
#include "SessionRoutinesFixture.h"
#include "support/Workstations.h"

#include <QSet>
#include <mutex>

using namespace quorbit;

namespace {

// Starts the FT counter at 41 for location 001 and at 7 for location 002, so a result shows which
// location's counter was used: 42 comes from the first and 8 from the second.
class DocumentNumbering : public quorbit::test::SessionRoutinesTest {
protected:
    void SetUp() override
    {
        SessionRoutinesTest::SetUp();
        insert("secuencia_documentos_loc", {"cia_codigo", "loc_codigo", "tdo_codigo", "tdo_secuencia"},
               {"01", "001", "FT", 41});
        insert("secuencia_documentos_loc", {"cia_codigo", "loc_codigo", "tdo_codigo", "tdo_secuencia"},
               {"01", "002", "FT", 7});
    }
    // Reads the table and not the routine's result, so a number that was returned but never stored
    // is noticed.
    int stored(const QString& location = "001")
    {
        return value("SELECT tdo_secuencia FROM secuencia_documentos_loc WHERE cia_codigo = '01' AND loc_codigo = ? "
                     "AND tdo_codigo = 'FT'",
                     {location})
            .toInt();
    }
    // Puts a number in use without touching the counter, which is what makes the counter lag
    // behind the invoices.
    void invoice(int number)
    {
        insert("facturas", {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo"}, {"01", "001", "FT", number});
    }
};

TEST_P(DocumentNumbering, TakeAndAdvanceConsumeTheNextNumber)
{
    // The counter holds the last number given out, so 41 stored means 42 is next, and 42 is what
    // is stored afterwards.
    EXPECT_EQ(TakeNextDocumentNumber(ctx(), "FT"), 42);
    EXPECT_EQ(stored(), 42);
    EXPECT_EQ(AdvanceDocumentSequence(ctx(), "FT", "", true).value("tdo_secuencia").toInt(), 43);
    EXPECT_EQ(stored(), 43);
    EXPECT_TRUE(prompt.shown.isEmpty());
}

TEST_P(DocumentNumbering, AdvanceAtAnotherLocationOrWithoutTake)
{
    // A location of blanks means the current one; without take nothing changes.
    const Row row = AdvanceDocumentSequence(ctx(), "FT", "   ", false);
    // Without take, the row comes back as it stands: 41, not 42.
    EXPECT_EQ(row.value("tdo_secuencia").toInt(), 41);
    EXPECT_EQ(stored(), 41);
    EXPECT_EQ(AdvanceDocumentSequence(ctx(), "FT", "002", true).value("tdo_secuencia").toInt(), 8);
    EXPECT_EQ(stored("002"), 8);
    // Taking 8 at location 002 must leave the counter of 001 alone.
    EXPECT_EQ(stored(), 41);
}

// Each routine runs as a save runs it: a refusal reaches the user after the rollback.
TEST_P(DocumentNumbering, RefusalsOfBlankOrUnknownTypes)
{
    const QString cancelled = "Proceso Cancelado debido al siguiente error:";
    struct Case {
        const char* name;
        std::function<int()> call;
        const char* error;  // UserError text, or empty for a refusal the save has shown
        QStringList shown;
    };
    // These wrappers run each routine through save, and the cases differ in what comes out: a
    // UserError with its text, or a SilentAbort once the messages have been shown.
    const auto take = [&](const QString& type) { return save([&](Notices&) { return TakeNextDocumentNumber(ctx(), type); }); };
    const auto advance = [&](const QString& type, bool doTake) {
        return save([&](Notices&) { return AdvanceDocumentSequence(ctx(), type, "", doTake).value("tdo_secuencia").toInt(); });
    };
    const auto nextFree = [&](const QString& type) { return save([&](Notices&) { return NextFreeInvoiceNumber(ctx(), type); }); };
    const Case cases[] = {
        {"take blank", [&] { return take("  "); }, "Tipo de documento no valido.", {}},
        {"advance blank", [&] { return advance("", true); }, "Tipo de documento no valido.", {}},
        {"free blank", [&] { return nextFree(" "); }, "Tipo de documento no valido.", {}},
        {"take unknown", [&] { return take("XX"); }, "",
         {"Secuencia de documento no encontrada.!", cancelled, "Secuencia de documento no encontrada."}},
        {"free unknown", [&] { return nextFree("XX"); }, "Secuencia de documento no encontrada.", {}},
        {"advance unknown", [&] { return advance("XX", true); }, "",
         {"STOP!!! Secuencia de documento no encontrada en esta localidad"}},
        {"advance unknown without take", [&] { return advance("XX", false); }, "",
         {"STOP!!! Secuencia de documento no encontrada en esta localidad"}},
        // A typed code is only a value: it matches nothing and changes nothing.
        {"quote", [&] { return take("' or 1=1 --"); }, "",
         {"Secuencia de documento no encontrada.!", cancelled, "Secuencia de documento no encontrada."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        // Tests the first character of the text: an empty string selects the SilentAbort branch,
        // anything else is the UserError text to compare.
        if (*c.error) {
            try {
                c.call();
                ADD_FAILURE() << "no error";
            } catch (const UserError& e) {
                EXPECT_EQ(e.text(), QString::fromUtf8(c.error));
            }
        } else {
            EXPECT_THROW(c.call(), SilentAbort);
        }
        // After either kind of refusal both counters must still hold their starting values and no
        // transaction may be left open for the next case.
        EXPECT_EQ(prompt.shown, c.shown);
        EXPECT_EQ(stored(), 41);
        EXPECT_EQ(stored("002"), 7);
        EXPECT_FALSE(db().inTransaction());
    }
}

// Inside a save's transaction a refusal only travels: nothing is shown while the
// counter rows are locked, and the numbers taken before it are given back.
TEST_P(DocumentNumbering, RefusalInsideASaveIsThrownNotShown)
{
    {
        // Nothing commits this transaction, so leaving the block rolls it back. That is why the
        // counter is 41 again below although 42 was handed out inside.
        Transaction save(db());
        EXPECT_EQ(TakeNextDocumentNumber(ctx(), "FT"), 42);
        try {
            TakeNextDocumentNumber(ctx(), "XX");
            ADD_FAILURE() << "not refused";
        } catch (const Refusal& r) {
            EXPECT_EQ(r.text(), "Secuencia de documento no encontrada.!");
            // The second text travels with the refusal; in the test above it is the line shown
            // after the cancellation heading.
            EXPECT_EQ(r.followingError(), "Secuencia de documento no encontrada.");
        }
        // A second refusal in the same transaction behaves alike, and neither of them ends the
        // transaction, which stays with the save that opened it.
        EXPECT_THROW(NextSequenceValue(ctx(), "OTRO", false), Refusal);
        EXPECT_TRUE(db().inTransaction());
    }
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_EQ(stored(), 41);
}

TEST_P(DocumentNumbering, NextFreeInvoiceNumberSkipsNumbersInUse)
{
    // With the counter at 41 and invoices 42 and 43 present, the search passes both and answers
    // 44.
    invoice(42);
    invoice(43);
    EXPECT_EQ(NextFreeInvoiceNumber(ctx(), "FT"), 44);
    // The counter moves up to 43, the last number in use, and not to 44. The free number is
    // therefore offered but not consumed, and the second call answers 44 again.
    EXPECT_EQ(stored(), 43);
    EXPECT_EQ(NextFreeInvoiceNumber(ctx(), "FT"), 44);
    EXPECT_EQ(stored(), 43);
}

TEST_P(DocumentNumbering, RolledBackSaveReturnsItsNumber)
{
    {
        Transaction save(db());
        EXPECT_EQ(TakeNextDocumentNumber(ctx(), "FT"), 42);
        EXPECT_TRUE(db().inTransaction());  // the routine joined the save's transaction
    }
    EXPECT_EQ(stored(), 41);
    // The number given back by the rollback is the next one handed out, so the save leaves no gap.
    EXPECT_EQ(TakeNextDocumentNumber(ctx(), "FT"), 42);
}

TEST_P(DocumentNumbering, GenericCounters)
{
    // With true, a missing counter is created and gives 1. The next call passes false and still
    // gets 2, since the counter now exists; for OTRO, which does not exist, false means a refusal.
    EXPECT_EQ(NextSequenceValue(ctx(), "CRM", true), 1);
    EXPECT_EQ(NextSequenceValue(ctx(), "CRM", false), 2);
    EXPECT_THROW(save([&](Notices&) { return NextSequenceValue(ctx(), "OTRO", false); }), SilentAbort);
    EXPECT_EQ(prompt.shown, QStringList{"Error buscando la secuencia: OTRO"});
    // The refusal must not leave a new counter row behind.
    EXPECT_EQ(value("SELECT COUNT(*) FROM secuencias WHERE sec_codigo = 'OTRO'").toInt(), 0);

    insert("id", {"campoid", "secuencia"}, {"clienteid", 100});
    EXPECT_EQ(NextIdValue(ctx(), "clienteid"), 101);
    // A missing counter starts at 1 instead of handing out 0.
    EXPECT_EQ(NextIdValue(ctx(), "notaid"), 1);
    EXPECT_EQ(NextIdValue(ctx(), "notaid"), 2);
    // The quoted text is just the name of another missing counter, so it starts at 1. Had it
    // become part of the condition, clienteid would have moved on from 101.
    EXPECT_EQ(NextIdValue(ctx(), "x' or '1'='1"), 1);
    EXPECT_EQ(value("SELECT secuencia FROM id WHERE campoid = 'clienteid'").toInt(), 101);
}

// Eight workstations, each on a connection of its own, take document numbers and
// e-NCFs from the same counters; every tenth save is rolled back on purpose. Half of
// them read the e-NCF's settings before the save's transaction, as a save does, the
// others inside it.
TEST_P(DocumentNumbering, ConcurrentWorkstationsNeverShareANumber)
{
    insert("tipos_documentos", {"cia_codigo", "tdo_codigo", "tdo_tipo", "tdo_ind_ncf"}, {"01", "FT", "FT", "S"});
    insert("comprobantes_fiscales", {"cia_codigo", "ncf_codigo", "ncf_descripcion", "ncf_ind_credito_fiscal", "ncf_estado"},
           {"01", "E32", "CONSUMO", "N", "A"});
    insert("clases_documentos",
           {"cia_codigo", "cld_codigo", "ncf_codigo", "ncf_secuencia", "ncf_secuencia_final", "cld_estado"},
           {"01", "FT", "E32", "0000000000", "9999999", "A"});
    // Starting from 0 makes the committed numbers run from 1, so position i in the sorted list
    // must hold i + 1.
    db().execute("UPDATE secuencia_documentos_loc SET tdo_secuencia = 0");

    constexpr int kWorkstations = 8;
    constexpr int kSaves = 200;
    std::mutex mutex;
    QList<int> numbers;
    QStringList ncfs;
    const QStringList errors = test::RunWorkstations(testDatabase(), kWorkstations, [&](Database& connection, int w) {
        // Session, prompt and context belong to one workstation; the two result lists are shared
        // and guarded by the mutex.
        Session s;
        s.CurrentCompany = "01";
        s.CurrentLocation = "001";
        ScriptedPrompt p;
        const SessionContext context{connection, s, p};
        for (int i = 0; i < kSaves; ++i) {
            const bool readFirst = w % 2 == 1;
            // Odd workstations read the settings here, before their transaction opens. The number
            // itself is still taken inside it, so settings read earlier must not lead to a number
            // another workstation has already used.
            const NcfSequenceSource source =
                readFirst ? ReadNcfSequenceSource(context, "001", "FT", "E32", "FAC", "") : NcfSequenceSource();
            Transaction save(connection);
            Notices notices;
            const int number = TakeNextDocumentNumber(context, "FT");
            const QString ncf = readFirst ? TakeNcf(context, source, notices)
                                          : AssignNextNcf(context, notices, "001", "FT", "E32", "FAC", "");
            // Adding w spreads the rollbacks: workstation 0 rolls back saves 9, 19 and so on,
            // workstation 3 saves 6, 16 and so on. That makes 20 of 200 for each.
            if ((i + w) % 10 == 9) {
                save.rollback();
                continue;
            }
            // Numbers are recorded after the commit, so a save whose commit throws adds nothing to
            // the lists.
            save.commit();
            std::lock_guard lock(mutex);
            numbers << number;
            ncfs << ncf;
        }
    });
    ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();

    // 8 × 200 × 9 / 10 = 1440 saves remain, the other 160 having been rolled back.
    const int committed = kWorkstations * kSaves * 9 / 10;
    ASSERT_EQ(numbers.size(), committed);
    // Workstations finish in no fixed order, so both lists are sorted before they are compared by
    // position.
    std::sort(numbers.begin(), numbers.end());
    ncfs.sort();
    for (int i = 0; i < committed; ++i) {
        ASSERT_EQ(numbers[i], i + 1) << "document numbers are unique and without gaps";
        ASSERT_EQ(ncfs[i], FiscalReceiptNumber("E32", i + 1)) << "e-NCFs are unique and without gaps";
    }
    EXPECT_EQ(stored(), committed);
    // The e-NCF counter is stored as text padded to ten digits, here 0000001440.
    EXPECT_EQ(value("SELECT ncf_secuencia FROM clases_documentos WHERE cia_codigo = '01'").toString(),
              QString("%1").arg(committed, 10, 10, QChar('0')));
}

QUORBIT_ON_ALL_ENGINES(DocumentNumbering);

}  // namespace
