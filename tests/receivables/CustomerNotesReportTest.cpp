/*
 * Exercises the customer-notes report from selection to printed layout. Tests write notes through
 * the shared fixture, fill a NotesReportSelection, and pass it to ReadNotesReport, whose rows go
 * on to NotesDetailedReport or NotesSummaryReport. Some tests stop at the rows to check filtering,
 * ordering and refusals, while others search the finished document by item name. The local
 * selections named s hide the fixture's session of the same name, but ctx() still uses the
 * session.
 */
#include "receivables/CustomerNotesReport.h"

#include "platform/Errors.h"
#include "receivables/CustomerNotesFixture.h"

#include <algorithm>

using namespace quorbit;
using namespace quorbit::test;

namespace {

using CustomerNotesReport = CustomerNotesTest;

// Keeps the order of the rows, so comparing the result checks the sequence of notes as well as
// which ones were chosen.
QList<qint64> Numbers(const QList<QVariantMap>& rows)
{
    QList<qint64> numbers;
    for (const QVariantMap& r : rows)
        numbers << Row(r).integer("ncl_codigo");
    return numbers;
}

// Starting point for the cases: clearing followUpOnly lets notes of type 4, marked "N", take part.
// The other fields keep their defaults.
NotesReportSelection All()
{
    NotesReportSelection s;
    s.followUpOnly = false;
    return s;
}

// Each selection field narrows the notes; the dates bound the note date or the
// commitment date as "Fecha Registro" / "Fecha Relacion" says, and blank dates bound
// nothing.
TEST_P(CustomerNotesReport, TheSelectionChoosesTheNotes)
{
    // Notes 1 and 2 have their two dates swapped, 1 and 10 March, so a filter on the wrong date
    // picks the wrong note. Note 3 has 5 March for both and sits exactly on the bounds used below.
    note({.number = 1, .date = QDate(2025, 3, 1), .commitment = QDate(2025, 3, 10)});
    note({.number = 2, .customer = "6", .date = QDate(2025, 3, 10), .commitment = QDate(2025, 3, 1), .type = 4,
          .action = 2, .state = "C", .user = "LUIS", .collector = "02"});
    note({.number = 3, .date = QDate(2025, 3, 5), .commitment = QDate(2025, 3, 5), .action = 2});
    // Apart from its number this is an ordinary default note. Only its company keeps it out of
    // every expected list, since the session is in "01".
    note({.number = 4, .company = "02"});
    struct Case {
        const char* name;
        std::function<void(NotesReportSelection&)> set;
        QList<qint64> numbers;
    };
    // Dates are typed day first and bounds are inclusive: from 05/03/2025 keeps note 3, registered
    // that very day, and note 2 of the 10th. In the expected lists ANA's notes 1 and 3 precede
    // LUIS's note 2. The type " 4 " still finds note 2, so surrounding spaces do not matter.
    const Case cases[] = {
        {"everything", [](NotesReportSelection&) {}, {1, 3, 2}},
        {"registered from the 5th",
         [](NotesReportSelection& s) { s.from = "05/03/2025"; },
         {3, 2}},
        {"committed up to the 5th",
         [](NotesReportSelection& s) {
             // Written without leading zeros on purpose, and still read as 5 March. Commitments on
             // 5 March (note 3) and 1 March (note 2) qualify, while note 1 on the 10th does not.
             s.to = "5/3/2025";
             s.byCommitmentDate = true;
         },
         {3, 2}},
        {"committed today, both dates today",
         [](NotesReportSelection& s) {
             // Equal bounds select that single day. By commitment date this gives note 1; by note
             // date it would have been note 2.
             s.from = s.to = "10/03/2025";
             s.byCommitmentDate = true;
         },
         {1}},
        {"customer", [](NotesReportSelection& s) { s.customer = "6"; }, {2}},
        {"active", [](NotesReportSelection& s) { s.state = NoteStateFilter::Active; }, {1, 3}},
        {"closed", [](NotesReportSelection& s) { s.state = NoteStateFilter::Closed; }, {2}},
        {"author", [](NotesReportSelection& s) { s.user = "LUIS"; }, {2}},
        {"collector", [](NotesReportSelection& s) { s.collector = "02"; }, {2}},
        {"note type", [](NotesReportSelection& s) { s.noteType = " 4 "; }, {2}},
        {"next step", [](NotesReportSelection& s) { s.action = "2"; }, {3, 2}},
        {"follow-up notes only", [](NotesReportSelection& s) { s.followUpOnly = true; }, {1, 3}},
        {"a code with a quote is a code", [](NotesReportSelection& s) { s.customer = "5' OR '1'='1"; }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh selection per case keeps one case's fields from narrowing the next.
        NotesReportSelection s = All();
        c.set(s);
        EXPECT_EQ(Numbers(ReadNotesReport(ctx(), s)), c.numbers);
    }
}

// Whether a note counts as collection follow-up is its type's: a type marked 'N' (in
// any case) does not count; a type that does not say, or a note whose type has no row,
// counts as every note did before types said so.
TEST_P(CustomerNotesReport, FollowUpComesFromTheNoteType)
{
    // Type 5 leaves the follow-up mark unset, so its note 3 must still count.
    insert("status_nota", {{"status_notaid", 5}, {"cia_codigo", "01"}, {"descripcion", "SIN MARCA"}});
    insert("status_nota", {{"status_notaid", 6}, {"cia_codigo", "01"}, {"descripcion", "MINUSCULA"},
                           {"aplica_seguimiento_cliente", "n"}});
    // The same type number of another company does not decide for this one.
    insert("status_nota", {{"status_notaid", 7}, {"cia_codigo", "02"}, {"descripcion", "OTRA"},
                           {"aplica_seguimiento_cliente", "N"}});
    note({.number = 1, .type = 3});
    note({.number = 2, .type = 4});
    note({.number = 3, .type = 5});
    note({.number = 4, .type = 6});
    note({.number = 5, .type = 7});
    NotesReportSelection s = All();
    s.followUpOnly = true;
    s.order = NotesReportOrder::Status;
    QList<qint64> numbers = Numbers(ReadNotesReport(ctx(), s));
    // Sorted by number because only membership matters here, not where a note without a type row
    // falls in the Status order. Note 1 is marked "S", note 3 has no mark, and note 5 uses type 7,
    // which only company "02" defines; notes 2 and 4 drop out through "N" and "n".
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (QList<qint64>{1, 3, 5}));
}

// The detail shows the chosen date.
TEST_P(CustomerNotesReport, TheDetailShowsTheChosenDate)
{
    note({.number = 1, .date = QDate(2025, 3, 1), .commitment = QDate(2025, 3, 10)});
    for (bool commitment : {false, true}) {
        NotesReportSelection s = All();
        s.byCommitmentDate = commitment;
        const QList<QVariantMap> rows = ReadNotesReport(ctx(), s);
        // A fatal check, since rows.first() below needs a row to exist.
        ASSERT_EQ(rows.size(), 1);
        // The read already settles which date is shown and puts it in fecha_reporte: 1 March for
        // false, 10 March for true. The layout then prints it as day/month/year.
        EXPECT_EQ(Row(rows.first()).date("fecha_reporte"), commitment ? QDate(2025, 3, 10) : QDate(2025, 3, 1));
        const ReportDocument doc = NotesDetailedReport(rows, s, QDateTime(QDate(2025, 4, 1), QTime(10, 0)));
        EXPECT_EQ(doc.find("fecha")->text, commitment ? "10/03/2025" : "01/03/2025");
    }
}

// Dates run against the numbers (note 2 on the 1st, 3 on the 2nd, 1 on the 3rd), so ties inside a
// group reveal that the date decides. By action, LLAMAR holds 2 then 1, followed by VISITAR with
// 3. The summarised case keeps ANA's notes 1 and 3 together ahead of LUIS's note 2, although the
// chosen order is still Status.
TEST_P(CustomerNotesReport, TheOrderFollowsTheChoice)
{
    // Note 1: ANA, SEGUIMIENTO, LLAMAR; 2: LUIS, VISITA, LLAMAR; 3: ANA, VISITA, VISITAR.
    note({.number = 1, .date = QDate(2025, 3, 3), .type = 3, .action = 1, .user = "ANA"});
    note({.number = 2, .date = QDate(2025, 3, 1), .type = 4, .action = 1, .user = "LUIS"});
    note({.number = 3, .date = QDate(2025, 3, 2), .type = 4, .action = 2, .user = "ANA"});
    struct Case {
        NotesReportOrder order;
        bool summarised;
        QList<qint64> numbers;
    };
    const Case cases[] = {
        {NotesReportOrder::Status, false, {1, 2, 3}},
        {NotesReportOrder::User, false, {3, 1, 2}},
        {NotesReportOrder::Action, false, {2, 1, 3}},
        {NotesReportOrder::Status, true, {1, 3, 2}},
    };
    for (const Case& c : cases) {
        // Gives each pair its own number in failure messages: doubling the order leaves the lowest
        // bit for the summarised flag.
        SCOPED_TRACE(int(c.order) * 2 + c.summarised);
        NotesReportSelection s = All();
        s.order = c.order;
        s.summarised = c.summarised;
        EXPECT_EQ(Numbers(ReadNotesReport(ctx(), s)), c.numbers);
    }
}

// Dates and numeric codes arrive as typed text, and a value that cannot be converted must raise a
// Refusal that quotes it, names the field's label and carries the control to focus. 31/02/2025 has
// the right shape but is no real day, and "3 OR 1=1" is refused whole instead of being read as 3.
TEST_P(CustomerNotesReport, BadInputIsRefusedNamingItsField)
{
    struct Case {
        std::function<void(NotesReportSelection&)> set;
        const char* message;
        const char* focus;
    };
    const Case cases[] = {
        {[](NotesReportSelection& s) { s.from = "31/02/2025"; }, "\"31/02/2025\" no es una fecha válida en Fecha de Inicio.",
         "editFechad"},
        {[](NotesReportSelection& s) { s.to = "mañana"; }, "\"mañana\" no es una fecha válida en Fecha Fin.",
         "editfechah"},
        {[](NotesReportSelection& s) { s.noteType = "3 OR 1=1"; },
         "\"3 OR 1=1\" no es un número entero válido en Tipo.", "editstatus_nota"},
        {[](NotesReportSelection& s) { s.action = "A"; }, "\"A\" no es un número entero válido en Acción.",
         "Editcodigo_accion"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        NotesReportSelection s = All();
        c.set(s);
        try {
            ReadNotesReport(ctx(), s);
            ADD_FAILURE() << "not refused";
        } catch (const Refusal& r) {
            // The expected messages contain accented letters, so they are decoded explicitly as
            // UTF-8.
            EXPECT_EQ(r.text(), QString::fromUtf8(c.message));
            EXPECT_EQ(r.focus(), c.focus);
        }
    }
}

// The detailed layout: the range line as typed (empty dates read empty), one line per
// note and the count.
TEST_P(CustomerNotesReport, TheDetailedLayoutListsEveryNote)
{
    // Both notes share author, date and type, which leaves the customer's name to decide: ANA DIAZ
    // comes before JUAN PEREZ, so note 2 is listed first.
    note({.number = 1, .comment = "Primera"});
    note({.number = 2, .customer = "6", .comment = "Segunda"});
    NotesReportSelection s = All();
    const ReportDocument doc =
        NotesDetailedReport(ReadNotesReport(ctx(), s), s, QDateTime(QDate(2025, 4, 1), QTime(10, 0)));
    EXPECT_EQ(doc.name, "Reporte de Notas por Clientes");
    // With both dates empty the fixed words remain, which explains the double space and the
    // trailing one.
    EXPECT_EQ(doc.find("rango")->text, "Desde el  Hasta el ");
    EXPECT_EQ(doc.find("cia_descripcion")->text, "COMPAÑIA UNO");
    QStringList comments;
    for (const ReportItem* item : doc.findAll("ncl_comentario"))
        comments << item->text;
    // Ordered by author, date, type and the customer's name.
    EXPECT_EQ(comments, (QStringList{"Segunda", "Primera"}));
    EXPECT_EQ(doc.find("nombre_completo_cliente")->text, "ANA DIAZ");
    EXPECT_EQ(doc.find("cantidad")->text, "2");
    // The notes are dated 1 March, exactly on the lower bound. Only the range line is checked this
    // time, and it repeats the dates as typed.
    s.from = "01/03/2025";
    s.to = "31/03/2025";
    EXPECT_EQ(NotesDetailedReport(ReadNotesReport(ctx(), s), s, QDateTime::currentDateTime()).find("rango")->text,
              "Desde el 01/03/2025 Hasta el 31/03/2025");
}

// Two authors with two next steps each: two author groups of two step lines, with the
// counts of each and the total.
TEST_P(CustomerNotesReport, TheSummaryCountsPerAuthorAndNextStep)
{
    // The inner loop writes as many notes as the action's number for ANA and one per action for
    // LUIS: note 1, then 2 and 3, then 4 and 5.
    int number = 0;
    for (const char* user : {"ANA", "LUIS"})
        for (int action : {1, 2})
            for (int k = 0; k < (QString::fromLatin1(user) == "ANA" ? action : 1); ++k)
                note({.number = ++number, .action = action, .user = user});
    // ANA: LLAMAR 1, VISITAR 2; LUIS: LLAMAR 1, VISITAR 1.
    NotesReportSelection s = All();
    // Has to be set before the read, because NotesSummaryReport receives only the rows and the
    // time, not the selection.
    s.summarised = true;
    const ReportDocument doc = NotesSummaryReport(ReadNotesReport(ctx(), s), QDateTime::currentDateTime());
    QStringList authors;
    for (const ReportItem* item : doc.findAll("g_usr_nombre"))
        authors << item->text;
    EXPECT_EQ(authors, (QStringList{"USUARIA ANA", "USUARIA LUIS"}));
    QStringList steps;
    for (const ReportItem* item : doc.findAll("paso"))
        steps << item->text;
    QStringList stepCounts;
    for (const ReportItem* item : doc.findAll("paso_cantidad"))
        stepCounts << item->text;
    // Steps and counts are parallel lists, one entry per step line. LLAMAR and VISITAR appear
    // twice because they restart under the second author.
    EXPECT_EQ(steps, (QStringList{"LLAMAR", "VISITAR", "LLAMAR", "VISITAR"}));
    EXPECT_EQ(stepCounts, (QStringList{"1", "2", "1", "1"}));
    QStringList authorCounts;
    for (const ReportItem* item : doc.findAll("usuario_cantidad"))
        authorCounts << item->text;
    // Author counts add up their step lines, 1 + 2 = 3 for ANA and 1 + 1 = 2 for LUIS, and the
    // total below is 3 + 2 = 5.
    EXPECT_EQ(authorCounts, (QStringList{"3", "2"}));
    EXPECT_EQ(doc.find("cantidad")->text, "5");
    EXPECT_EQ(doc.findAll("ncl_comentario").size(), 0) << "no line per note";
}

// Takes the alias declared at the top, since that is the suite name the TEST_P lines use, rather
// than the fixture's own name.
QUORBIT_ON_ALL_ENGINES(CustomerNotesReport);

}  // namespace
