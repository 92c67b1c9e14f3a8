#include "sales/CustomerNoteWriter.h"

#include "platform/Database.h"
#include "schema/BaseSchema.h"
#include "session/Session.h"
#include "support/TestDatabase.h"

#include <QDateTime>

using namespace quorbit;
using namespace quorbit::test;

namespace {

class CustomerNoteWriter : public DatabaseTest {
protected:
    Contents contents() const override { return Contents::Schema; }
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "02";
        s.CurrentUser = "ANA";
    }
    SessionContext ctx() { return {db(), s, prompt}; }
    void counterAt(int last)
    {
        db().insert(BaseTable("secuencias"), Row{{"cia_codigo", "01"}, {"sec_codigo", "CRM"}, {"sec_ultimo", last}});
    }
    Row stored(qint64 number)
    {
        return db().row("SELECT * FROM nota_cliente WHERE cia_codigo = ? AND ncl_codigo = ?", {"01", number}).value_or(Row());
    }
    Row note(const QString& reference = {})
    {
        return Row{{"cia_codigo", "99"},
                   {"loc_codigo", "02"},
                   {"clt_codigo", "5"},
                   {"ncl_codigo", 0},
                   {"status_notaid", 3},
                   {"codigo_accion", 1},
                   {"ncl_estado", "C"},
                   {"usr_codigo", "OTRO"},
                   {"ncl_referencia", reference},
                   {"ncl_fecha", QDateTime(QDate(2025, 3, 1), QTime(15, 30))},
                   {"ncl_fecha_relacion", QDateTime(QDate(2025, 3, 5), QTime(9, 0))},
                   {"descripcion_status_nota", "NO ES COLUMNA"}};
    }
    Session s;
};

// A new note is the current company's, active, by the writing user, numbered from the
// company's "CRM" counter (created when missing), its dates without time.
TEST_P(CustomerNoteWriter, ANewNoteKeepsTheRulesOfEveryNote)
{
    Row first = note("FF-1");
    InsertCustomerNote(ctx(), first);
    EXPECT_EQ(first.integer("ncl_codigo"), 1) << "the counter is created";
    const Row n = stored(1);
    EXPECT_EQ(n.text("cia_codigo"), "01");
    EXPECT_EQ(n.text("ncl_estado"), "A");
    EXPECT_EQ(n.text("usr_codigo"), "ANA");
    EXPECT_EQ(n.text("ncl_referencia"), "FF-1");
    EXPECT_EQ(n.date("ncl_fecha"), QDate(2025, 3, 1));
    EXPECT_EQ(n.date("ncl_fecha_relacion"), QDate(2025, 3, 5));
    // Stored as plain dates: compared with a date, the note of that day is found.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM nota_cliente WHERE ncl_fecha = ? AND ncl_fecha_relacion = ?",
                          {QDate(2025, 3, 1), QDate(2025, 3, 5)})
                  .toInt(),
              1);

    Row second = note();
    InsertCustomerNote(ctx(), second);
    EXPECT_EQ(second.integer("ncl_codigo"), 2);
}

TEST_P(CustomerNoteWriter, ABlankReferenceBecomesTypeAndNumber)
{
    struct Case {
        const char* name;
        const char* typed;
        const char* stored;
    };
    const Case cases[] = {
        {"blank", "", "3-120"},
        {"blanks only", "   ", "3-120"},
        {"typed", "FT-15", "FT-15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("DELETE FROM nota_cliente");
        db().execute("DELETE FROM secuencias");
        counterAt(119);
        Row n = note(QString::fromUtf8(c.typed));
        InsertCustomerNote(ctx(), n);
        EXPECT_EQ(stored(120).text("ncl_referencia"), c.stored);
    }
}

// A changed note keeps its company; the writer numbers an older note stored without a
// number, and keeps the number of one that has it.
TEST_P(CustomerNoteWriter, AChangedNoteIsWrittenByKey)
{
    counterAt(6);
    Row n = note("X");
    InsertCustomerNote(ctx(), n);
    ASSERT_EQ(n.integer("ncl_codigo"), 7);
    n.insert("ncl_estado", "C");
    n.insert("ncl_comentario", "cerrada");
    n.insert("cia_codigo", "99");
    EXPECT_EQ(UpdateCustomerNotes(ctx(), Row{{"cia_codigo", "01"}, {"ncl_codigo", 7}}, n), 1);
    EXPECT_EQ(stored(7).text("ncl_estado"), "C");
    EXPECT_EQ(stored(7).text("ncl_comentario"), "cerrada");
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM nota_cliente WHERE cia_codigo = '99'").toInt(), 0);
    EXPECT_EQ(UpdateCustomerNotes(ctx(), Row{{"cia_codigo", "01"}, {"ncl_codigo", 8}}, n), 0);
}

// The number is taken inside the caller's transaction: a save that is rolled back
// leaves neither the note nor the counter's step.
TEST_P(CustomerNoteWriter, TheCallersRollbackTakesTheNumberBack)
{
    counterAt(4);
    {
        Transaction tx(db());
        Row n = note();
        InsertCustomerNote(ctx(), n);
        EXPECT_EQ(n.integer("ncl_codigo"), 5);
    }
    EXPECT_EQ(db().scalar("SELECT sec_ultimo FROM secuencias WHERE sec_codigo = 'CRM'").toInt(), 4);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM nota_cliente").toInt(), 0);
}

QUORBIT_ON_ALL_ENGINES(CustomerNoteWriter);

}  // namespace
