/*
 * Checks the rules for customer notes: the list query, the defaults of a new note, who may change
 * one, the checks before storing and the printed report. The fixture supplies the database, a
 * session context, a scripted prompt and helpers that insert rows, so a test names only the fields
 * that matter to it. Refusals arrive as exceptions carrying a text and sometimes a field to focus,
 * and the tests compare those texts exactly. Tests that need no database are plain TESTs; the
 * others are parameterised and instantiated at the end.
 */
#include "receivables/CustomerNotes.h"

#include "platform/Errors.h"
#include "receivables/CustomerNotesFixture.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

using CustomerNotes = CustomerNotesTest;

// Keeps the rows in the order the query returns them, so comparing the result checks the sorting
// as well as the filter.
QList<qint64> Numbers(Database& db, const BoundQuery& q)
{
    QList<qint64> numbers;
    for (const Row& r : db.rows(q.sql, q.params))
        numbers << r.integer("ncl_codigo");
    return numbers;
}

TEST_P(CustomerNotes, TheListShowsTheCustomersNotesOfTheStateNewestFirst)
{
    note({.number = 1, .date = QDate(2025, 3, 1), .state = "A"});
    note({.number = 2, .date = QDate(2025, 3, 3), .state = "C"});
    note({.number = 3, .date = QDate(2025, 3, 2), .state = "A"});
    // Notes 4 and 5 belong to another customer and another company. They must be missing from each
    // expected list below, even under the filter All.
    note({.number = 4, .customer = "6"});
    note({.number = 5, .company = "02"});
    struct Case {
        NoteStateFilter state;
        QList<qint64> numbers;
    };
    // The dates run against the numbers: note 2 is of 3 March, note 3 of 2 March and note 1 of 1
    // March. Under All, newest first gives 2, 3, 1, where sorting by number downwards would give
    // 3, 2, 1.
    const Case cases[] = {
        {NoteStateFilter::Active, {3, 1}},
        {NoteStateFilter::Closed, {2}},
        {NoteStateFilter::All, {2, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.state));
        EXPECT_EQ(Numbers(db(), CustomerNotesQuery("01", "5", c.state)), c.numbers);
    }
    // The list's "Status" is the type's description.
    const BoundQuery q = CustomerNotesQuery("01", "5", NoteStateFilter::Active);
    EXPECT_EQ(db().rows(q.sql, q.params).first().text("descripcion_status_nota"), "SEGUIMIENTO");
    // The customer's code is a bound value: a code with a quote is just a code.
    note({.number = 6, .customer = "O'NEIL"});
    EXPECT_EQ(Numbers(db(), CustomerNotesQuery("01", "O'NEIL", NoteStateFilter::All)), QList<qint64>{6});
}

TEST_P(CustomerNotes, ANewNoteStartsWithTheServerDateActiveByTheUser)
{
    Row n;
    // Company, location and user come from the session in the context; only the customer's code is
    // passed in.
    NewCustomerNoteDefaults(ctx(), n, "5");
    EXPECT_EQ(n.text("cia_codigo"), "01");
    EXPECT_EQ(n.text("loc_codigo"), "01");
    EXPECT_EQ(n.text("clt_codigo"), "5");
    // The defaults leave the number at 0; they do not pick one.
    EXPECT_EQ(n.integer("ncl_codigo"), 0);
    EXPECT_EQ(n.date("ncl_fecha"), db().serverDate());
    EXPECT_EQ(n.text("usr_codigo"), "ANA");
    EXPECT_EQ(n.text("ncl_estado"), "A");
    EXPECT_EQ(n.text("ncl_comentario"), "");
}

TEST(CustomerNoteAuthor, OnlyTheAuthorMayChangeOrDeleteANote)
{
    struct Case {
        const char* author;
        const char* user;
        bool allowed;
    };
    // Spaces around either code do not count, so "ANA " and " ANA" are the same user. A note with
    // a blank author belongs to nobody and is refused too.
    const Case cases[] = {
        {"ANA", "ANA", true},
        {"ANA ", " ANA", true},
        {"ANA", "LUIS", false},
        {"", "LUIS", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.author) + "/" + c.user);
        const Row n{{"usr_codigo", c.author}};
        if (c.allowed) {
            EXPECT_NO_THROW(CheckNoteAuthor(n, c.user));
        } else {
            // The refusal is caught by hand because its text is checked as well. If the call
            // returns, ADD_FAILURE records it and the loop goes on to the next case.
            try {
                CheckNoteAuthor(n, c.user);
                ADD_FAILURE() << "not refused";
            } catch (const Refusal& r) {
                EXPECT_EQ(r.text(), "Esta nota no puede ser modificada por usted!!!");
            }
        }
    }
}

// A type with maximo_dias 15 and a note of 1 March: up to 16 March is accepted.
TEST_P(CustomerNotes, TheCommitmentDateMayLieUpToTheTypesDaysAfterTheNote)
{
    struct Case {
        int type;
        QDate commitment;
        bool accepted;
    };
    // For type 3 the limit is inclusive: 1 March plus 15 days is 16 March, so the 17th is one day
    // too late. Type 4 takes the note's own day and refuses the next one, as a limit of 0 days
    // does.
    const Case cases[] = {
        {3, QDate(2025, 3, 16), true},
        {3, QDate(2025, 3, 17), false},
        {3, QDate(2025, 3, 1), true},
        {4, QDate(2025, 3, 1), true},
        {4, QDate(2025, 3, 2), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.commitment.toString() + " type " + QString::number(c.type)).toStdString());
        Row n{{"status_notaid", c.type}, {"ncl_fecha", QDate(2025, 3, 1)}};
        if (c.accepted) {
            CheckNoteBeforeStore(ctx(), n, c.commitment);
            // An accepted check also writes the commitment date into the row, so the caller must
            // store this same row.
            EXPECT_EQ(n.date("ncl_fecha_relacion"), c.commitment);
        } else {
            try {
                CheckNoteBeforeStore(ctx(), n, c.commitment);
                ADD_FAILURE() << "not refused";
            } catch (const Refusal& r) {
                EXPECT_EQ(r.text(), "STOP!!! Fecha de compromiso no permitida.");
            }
        }
    }
    EXPECT_TRUE(prompt.shown.isEmpty());
}

// A type that is not the company's, or none, is refused with the cursor sent back to
// the type; nothing is shown before, so the refusal's message follows any rollback.
TEST_P(CustomerNotes, ANoteWithoutAKnownTypeIsRefusedAtTheType)
{
    // Type 5 exists and is active, but for company 02. A lookup by number alone would find it and
    // wrongly accept the note.
    insert("status_nota", {{"status_notaid", 5}, {"cia_codigo", "02"}, {"descripcion", "OTRA"}, {"estado", "A"},
                           {"maximo_dias", 15}});
    for (const QVariant& type : {QVariant(99), QVariant(5), QVariant(QString())}) {
        SCOPED_TRACE(type.toString().toStdString());
        prompt.clear();
        Row n{{"status_notaid", type}, {"ncl_fecha", QDate(2025, 3, 1)}};
        try {
            CheckNoteBeforeStore(ctx(), n, QDate(2025, 3, 1));
            ADD_FAILURE() << "not refused";
        } catch (const Refusal& r) {
            EXPECT_EQ(r.text(), "Status de nota no encontrado. favor verifique.");
            // Caught apart so that a stop without a message is reported for its own type.
            // Uncaught, it would leave the test and skip the remaining types.
            EXPECT_EQ(r.focus(), "dblTipo");
        } catch (const SilentAbort&) {
            ADD_FAILURE() << "stopped silently";
        }
        EXPECT_EQ(prompt.shown, QStringList());
    }
}

TEST(CustomerNoteLines, ArticleAndContactLinesAppendToTheMemo)
{
    LookupResult article;
    // The stray spaces are deliberate: each part is trimmed before the line is put together, so "
    // 0004 " becomes [0004].
    article.row = Row{{"art_codigo", " 0004 "}, {"art_descripcion", "SILLA "}, {"art_referencia", " S-4"}};
    EXPECT_EQ(NoteArticleLine(article), "[0004] SILLA S-4");
    QString memo;
    const Row contacts[] = {
        {{"nombre", "MARIA"}, {"telefono", "809-1"}, {"telefono_trabajo", "809-2"}},
        {{"nombre", "PEDRO"}, {"telefono", "809-3"}, {"telefono_trabajo", ""}},
        {{"nombre", "ROSA"}, {"telefono", ""}, {"telefono_trabajo", "809-4"}},
    };
    for (const Row& c : contacts)
        memo = AppendNoteLine(memo, NoteContactLine(c));
    // Each contact ends with a line break, the last one included, so the next append starts on a
    // fresh line. A missing phone leaves its label in place with nothing after it.
    EXPECT_EQ(memo, "MARIA Tel: 809-1 Tel. Trabajo: 809-2\nPEDRO Tel: 809-3 Tel. Trabajo: \n"
                    "ROSA Tel:  Tel. Trabajo: 809-4\n");
}

TEST_P(CustomerNotes, TheContactsAreTheCustomersOwnByTypeAndName)
{
    insert("referencias_clientes", {{"cia_codigo", "01"}, {"clt_codigo", "5"}, {"rcl_codigo", 1},
                                    {"rcl_nombre", "ZOILA"}, {"rcl_telefono", "1"}});
    insert("fiadores_clientes", {{"cia_codigo", "01"}, {"clt_codigo", "5"}, {"fcl_nombre", "BETO"}});
    // Has the same reference number as the first row but another customer, so it must not be
    // listed.
    insert("referencias_clientes", {{"cia_codigo", "01"}, {"clt_codigo", "6"}, {"rcl_codigo", 1},
                                    {"rcl_nombre", "OTRO"}});
    QStringList names;
    for (const Row& r : RelatedContacts(ctx(), "5"))
        names << r.text("tipo") + ":" + r.text("nombre");
    // No tipo was inserted: the value tells which of the two tables a row came from. The guarantor
    // was inserted second and is still listed first.
    EXPECT_EQ(names, (QStringList{"FIADOR:BETO", "REFERENCIA:ZOILA"}));
}

// The printout finds a note whose type, next step or author has no row (blank there);
// only a note that is not there is "not found".
TEST_P(CustomerNotes, ANoteWithMissingLookupsStillPrints)
{
    struct Case {
        const char* name;
        Note note;
        const char* type;
        const char* step;
        const char* author;
    };
    // Each case after the first breaks one lookup, so just that text turns blank while the other
    // two keep their values.
    const Case cases[] = {
        {"complete", {.number = 1}, "SEGUIMIENTO", "LLAMAR", "USUARIA ANA"},
        {"no such type", {.number = 2, .type = 77}, "", "LLAMAR", "USUARIA ANA"},
        {"no next step", {.number = 3, .action = 0}, "SEGUIMIENTO", "", "USUARIA ANA"},
        {"no such author", {.number = 4, .user = "NADIE"}, "SEGUIMIENTO", "LLAMAR", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        note(c.note);
        const std::optional<Row> row = ReadCustomerNoteForPrint(ctx(), "5", c.note.number);
        // Stops the test here when there is no row, because the lines below dereference it.
        ASSERT_TRUE(row);
        EXPECT_EQ(row->text("descripcion"), c.type);
        EXPECT_EQ(row->text("descripcion_accion"), c.step);
        EXPECT_EQ(row->text("usr_nombre"), c.author);
        const ReportDocument doc = CustomerNoteReport(*row);
        ASSERT_NE(doc.find("descripcion_accion"), nullptr);
        EXPECT_EQ(doc.find("descripcion_accion")->text, c.step);
        EXPECT_EQ(doc.name, QStringLiteral("Nota de cliente %1").arg(c.note.number));
    }
    EXPECT_FALSE(ReadCustomerNoteForPrint(ctx(), "5", 99));
    // Number 1 was stored above for customer 5, so the number alone is not enough to find a note.
    EXPECT_FALSE(ReadCustomerNoteForPrint(ctx(), "6", 1)) << "another customer's number";
}

TEST_P(CustomerNotes, ThePrintoutShowsTheNoteAndItsCustomer)
{
    note({.number = 7, .comment = "Promete pagar el viernes."});
    const ReportDocument doc = CustomerNoteReport(*ReadCustomerNoteForPrint(ctx(), "5", 7));
    const QStringList texts = doc.texts();
    // contains() compares whole entries, not parts of them, so "7" must be a text of its own and
    // the two spaces in the customer's line count.
    for (const char* expected : {"COMPAÑIA UNO", "SEGUIMIENTO", "Fecha:", "01/03/2025", "Número:", "7", "Cliente:",
                                 "5  JUAN PEREZ", "Descrpción:", "CALLE 5", "Telefono:", "809-5", "Referencia:", "R7",
                                 "Promete pagar el viernes.", "Realizado por", "USUARIA ANA", "Próximo paso:", "LLAMAR"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected;
}

// A TEST_P body runs only once it is instantiated, which happens here for the engines; the plain
// TESTs above do not depend on it.
QUORBIT_ON_ALL_ENGINES(CustomerNotes);

}  // namespace
