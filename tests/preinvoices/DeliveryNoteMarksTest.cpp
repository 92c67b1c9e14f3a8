/*
 * Checks the two steps around a delivery note's print against the fixture's notes.
 * CheckDeliveryNoteReprint runs before the output and either allows it, handing back the requests
 * to use, or describes the note whose request is missing; MarkDeliveryNotesPrinted runs afterwards
 * with those requests and sets the marks. The tests follow the outcome through three tables: the
 * marks in conduces, the requests in autorizacion_reimpresion and the log in proceso_ejecutado.
 */
#include "preinvoices/DeliveryNotePrintFixture.h"
#include "preinvoices/DeliveryNoteMarks.h"

namespace quorbit::test {
namespace {

using DeliveryNoteMarks = DeliveryNotePrintTest;

// What a print of the invoice's notes does after its output reached the printer.
void printed(SessionContext ctx, const QList<DeliveryNoteLine>& lines, const DeliveryNoteReprintCheck& check)
{
    // The requests come from the check made before the output, so the marks use up the ones that
    // allowed this print.
    MarkDeliveryNotesPrinted(ctx, DeliveryNotesOf(lines), check.requestsToUse, false);
}

TEST_P(DeliveryNoteMarks, AFirstPrintMarksEveryNoteOfTheResult)
{
    const QList<DeliveryNoteLine> lines = notesOfInvoice();
    const DeliveryNoteReprintCheck check = CheckDeliveryNoteReprint(ctx(), lines);
    EXPECT_TRUE(check.allowed);
    EXPECT_TRUE(check.requestsToUse.isEmpty());
    printed(ctx(), lines, check);
    // CD 1 has two lines, so "S" needs both rows marked; one marked row out of two would read
    // "mixed".
    EXPECT_EQ(printedMark(1), "S");
    EXPECT_EQ(printedMark(2), "S");
    EXPECT_EQ(printedMark(3), "N") << "another invoice's note";
    // Location 002 has a CD 1 of its own, which printedMark cannot see because it reads location
    // 001; a mark set by note number alone would show up here.
    EXPECT_EQ(value("SELECT COUNT(*) FROM conduces WHERE loc_codigo = ? AND con_ind_impreso = 'S'", {"002"}).toInt(), 0)
        << "the note of another location";
    EXPECT_EQ(value("SELECT COUNT(*) FROM proceso_ejecutado").toInt(), 0) << "a report's first print logs nothing";
    EXPECT_FALSE(db().inTransaction());
}

// Every printed note of the result is checked, not only the one of the first line;
// the frame is filled for the first that lacks a request.
TEST_P(DeliveryNoteMarks, ANonAdministratorNeedsARequestForEachPrintedNote)
{
    struct Case {
        const char* name;
        QList<qint64> printedNotes;
        QList<qint64> authorisedRequests;
        QList<qint64> unauthorisedRequests;
        qint64 asksFor;  // 0: allowed
        QList<qint64> uses;
    };
    // In the fourth case note 1 could print, but the request of note 2 is not authorised: the
    // check asks for 2 and hands back no requests, not even the one of note 1.
    const Case cases[] = {
        {"both printed, no request", {1, 2}, {}, {}, 1, {}},
        {"only the second note printed", {2}, {}, {}, 2, {}},
        {"both printed, the first authorised", {1, 2}, {1}, {}, 2, {}},
        {"both printed, the second only asked for", {1, 2}, {1}, {2}, 2, {}},
        {"both printed and authorised", {1, 2}, {1, 2}, {}, 0, {1, 2}},
        {"the printed one authorised, the other new", {2}, {2}, {}, 0, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database. Without this reset note 1 would still be printed in the
        // second case, and the check would ask for 1 instead of 2.
        db().execute("UPDATE conduces SET con_ind_impreso = 'N'");
        db().execute("DELETE FROM autorizacion_reimpresion");
        for (qint64 n : c.printedNotes)
            markPrinted(n);
        for (qint64 n : c.authorisedRequests)
            requestReprint(n, true);
        for (qint64 n : c.unauthorisedRequests)
            requestReprint(n, false);

        const DeliveryNoteReprintCheck check = CheckDeliveryNoteReprint(ctx(), notesOfInvoice());
        EXPECT_EQ(check.allowed, c.asksFor == 0);
        QList<qint64> uses;
        for (const DeliveryNoteKey& k : check.requestsToUse)
            uses << k.con_numero;
        // QList compares in order, so the requests must come back with note 1 before note 2.
        EXPECT_EQ(uses, c.uses);
        if (c.asksFor == 0) {
            EXPECT_FALSE(check.missingRequest.has_value());
            continue;
        }
        // ASSERT leaves the whole test, since reading an empty optional below would be undefined.
        ASSERT_TRUE(check.missingRequest.has_value());
        const ReprintRequest& frame = *check.missingRequest;
        EXPECT_EQ(frame.number, c.asksFor);
        EXPECT_EQ(frame.documentType, "CD");
        EXPECT_EQ(frame.documentDescription, "CONDUCE DE ENTREGA");
        EXPECT_EQ(frame.dateText, "15/03/2026");
        // The customer field of the frame carries the invoice: type, number and date.
        EXPECT_EQ(frame.customer, "FT - 1001 D/F: 15/03/2026");
        EXPECT_EQ(frame.amount, Money());
        EXPECT_TRUE(frame.cause.isEmpty());
    }
    // Nothing clears this table between the cases, so one count covers the whole loop.
    EXPECT_EQ(value("SELECT COUNT(*) FROM proceso_ejecutado").toInt(), 0);
}

// An authorised request serves one print: the marks use it up, and the next print of
// the note asks again.
TEST_P(DeliveryNoteMarks, AnAuthorisedRequestPrintsOnceAndIsUsedUp)
{
    // Without the mark this would be a first print, which passes without a request.
    markPrinted(2);
    requestReprint(2, true);
    const QList<DeliveryNoteLine> note = search({"", "", "2", "", "", "", ""});
    const DeliveryNoteReprintCheck check = CheckDeliveryNoteReprint(ctx(), note);
    ASSERT_TRUE(check.allowed);
    printed(ctx(), note, check);
    EXPECT_EQ(value("SELECT indicador_impresa FROM autorizacion_reimpresion WHERE numero_transaccion = ?", {2})
                  .toString()
                  .trimmed(),
              "S");
    // The note was already marked "S" at the first check; what differs now is the request's
    // indicador_impresa, and a request with "S" there no longer counts.
    const DeliveryNoteReprintCheck again = CheckDeliveryNoteReprint(ctx(), search({"", "", "2", "", "", "", ""}));
    EXPECT_FALSE(again.allowed);
    ASSERT_TRUE(again.missingRequest.has_value());
    EXPECT_EQ(again.missingRequest->number, 2);
}

TEST_P(DeliveryNoteMarks, AnAdministratorsReprintLogsOneRowPerPrintedNote)
{
    session.UserIsAdministrator = true;
    struct Case {
        const char* name;
        QList<qint64> printedNotes;
        int rowsOfNote1;
        int rowsOfNote2;
    };
    // CD 1 has two lines yet expects one row in the last case: the log counts notes, not lines.
    const Case cases[] = {
        {"a first print", {}, 0, 0},
        {"one printed note", {2}, 0, 1},
        {"both printed", {1, 2}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("UPDATE conduces SET con_ind_impreso = 'N'");
        // Left in place, the row of note 2 from the second case would make the third count 2
        // instead of 1.
        db().execute("DELETE FROM proceso_ejecutado");
        for (qint64 n : c.printedNotes)
            markPrinted(n);
        // The check itself writes the log rows: this test sets no marks through
        // MarkDeliveryNotesPrinted, yet the rows are counted right after the check.
        const DeliveryNoteReprintCheck check = CheckDeliveryNoteReprint(ctx(), notesOfInvoice());
        EXPECT_TRUE(check.allowed);
        EXPECT_TRUE(check.requestsToUse.isEmpty());
        EXPECT_EQ(auditRows("reimpresion", 1), c.rowsOfNote1);
        EXPECT_EQ(auditRows("reimpresion", 2), c.rowsOfNote2);
        EXPECT_FALSE(db().inTransaction());
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM autorizacion_reimpresion").toInt(), 0);
}

// The marks run in a transaction of their own: inside someone else's they refuse and
// leave it open, and a failure rolls back every mark and request of the print.
TEST_P(DeliveryNoteMarks, MarksRunInTheirOwnTransaction)
{
    const QList<DeliveryNoteKey> notes{{"CD", 1}, {"CD", 2}};
    db().begin();
    EXPECT_THROW(MarkDeliveryNotesPrinted(ctx(), notes, {}, false), UserError);
    EXPECT_TRUE(db().inTransaction()) << "the caller's transaction is left as it was";
    // Left open, this transaction would make the next call fail for the wrong reason, before the
    // request of note 2 mattered.
    db().rollback();

    // The request of note 2 was never authorised (or was used by another print meanwhile).
    requestReprint(2, false);
    try {
        MarkDeliveryNotesPrinted(ctx(), notes, {{"CD", 2}}, true);
        ADD_FAILURE() << "not refused";
    } catch (const Refusal& r) {
        EXPECT_TRUE(r.text().startsWith("Proceso cancelado debido al siguiente mensaje: ")) << r.text().toStdString();
    }
    EXPECT_FALSE(db().inTransaction());
    // Note 1 was passed without a request, so its "N" shows that the failure over note 2 keeps it
    // unmarked too.
    EXPECT_EQ(printedMark(1), "N");
    EXPECT_EQ(printedMark(2), "N");
    EXPECT_EQ(auditRows("impresion", 1), 0);
}

QUORBIT_ON_ALL_ENGINES(DeliveryNoteMarks);

}  // namespace
}  // namespace quorbit::test
