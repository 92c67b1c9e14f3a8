/*
 * Tests the agreement a customer makes on an invoice, from opening it with the invoice's net
 * amount, through checking the amount and accepting the terms, to storing it as a row of
 * nota_cliente. Saving draws a number from the CRM counter in secuencias and finds an earlier note
 * again by its reference, such as FT-15. The steps refuse bad input by throwing, so the tests
 * check the exception's text and that the prompt stayed empty. Only the opening test passes
 * refusals on to the prompt.
 */
#include "invoicing/SaleAgreement.h"

#include "invoicing/InvoiceHeader.h"
#include "platform/ActionHandler.h"
#include "session/SessionRoutinesFixture.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The helpers read the tables with plain SQL, so the checks on stored notes do not depend on the
// code under test.
class SaleAgreement : public SessionRoutinesTest {
protected:
    void SetUp() override
    {
        SessionRoutinesTest::SetUp();
        // The stored note is expected to carry this user in usr_codigo.
        session.CurrentUser = "ADMIN";
        session.CompanyCurrency = "DOP";
    }

    // Thirty days from 15 January 2024 give 14 February: 16 days to the end of January and 14
    // more. Amount, ceiling and reference keep their defaults, and tests that need them set them.
    SaleAgreementTerms terms(const QString& detail)
    {
        SaleAgreementTerms t;
        t.days = 30;
        t.date = QDate(2024, 1, 15);
        t.due = QDate(2024, 2, 14);
        t.detail = detail;
        return t;
    }

    std::optional<Row> note(const QString& reference)
    {
        return db().row("SELECT * FROM nota_cliente WHERE cia_codigo = ? AND ncl_referencia = ?", {"01", reference});
    }
    // Counts over every company and reference, so a duplicate stored under another key would show
    // up too.
    int notes() { return value("SELECT COUNT(*) FROM nota_cliente").toInt(); }
};

TEST_P(SaleAgreement, TheNoteIsWrittenWithTheNextCrmNumberAndUpdatedOnTheNextSave)
{
    save([&](Notices&) {
        SaveAcuerdo(ctx(), terms("Pagará el 50 %"), "3", "FT-15", 4, 7);
        return 0;
    });
    std::optional<Row> n = note("FT-15");
    // Stops the test here when no note was found, because the lines below dereference the
    // optional.
    ASSERT_TRUE(n);
    EXPECT_EQ(n->integer("ncl_codigo"), 1) << "the counter is created";
    EXPECT_EQ(value("SELECT sec_ultimo FROM secuencias WHERE cia_codigo = ? AND sec_codigo = ?", {"01", "CRM"}), 1);
    EXPECT_EQ(n->text("loc_codigo"), "001");
    EXPECT_EQ(n->integer("status_notaid"), 4);
    EXPECT_EQ(n->integer("codigo_accion"), 7);
    EXPECT_EQ(n->text("clt_codigo"), "3");
    EXPECT_EQ(n->text("usr_codigo"), "ADMIN");
    EXPECT_EQ(n->date("ncl_fecha"), QDate(2024, 1, 15));
    // Both dates come from the agreement's date; the due date, 14 February, goes into neither.
    EXPECT_EQ(n->date("ncl_fecha_relacion"), QDate(2024, 1, 15));
    EXPECT_EQ(n->text("ncl_estado"), "A");
    EXPECT_EQ(n->text("ncl_comentario"), "Pagará el 50 %");

    // Saving the invoice again changes the same note.
    SaveAcuerdo(ctx(), terms("Otro acuerdo"), "3", "FT-15", 4, 7);
    // One row that still has number 1 shows that the second save matched the reference and drew no
    // new number.
    EXPECT_EQ(notes(), 1);
    EXPECT_EQ(note("FT-15")->text("ncl_comentario"), "Otro acuerdo");
    EXPECT_EQ(note("FT-15")->integer("ncl_codigo"), 1);

    // Another invoice takes the next number; an existing counter goes on from its value.
    db().execute("UPDATE secuencias SET sec_ultimo = 41 WHERE cia_codigo = ? AND sec_codigo = ?", {"01", "CRM"});
    SaveAcuerdo(ctx(), terms("x"), "3", "FT-16", 4, 7);
    // sec_ultimo holds the last number given out, not the next one, so 41 leads to 42.
    EXPECT_EQ(note("FT-16")->integer("ncl_codigo"), 42);
    EXPECT_EQ(notes(), 2);
}

TEST_P(SaleAgreement, WithoutNoteTypeOrActionTheSaveFailsAndWritesNothing)
{
    // Either value missing is enough to refuse, and negative values count as missing just as zero
    // does.
    for (const auto& [type, action] : {std::pair{0, 7}, std::pair{4, 0}, std::pair{-1, -1}}) {
        try {
            save([&](Notices&) {
                // Written before the refusal in the same save, so the empty secuencias below
                // proves that earlier writes are undone as well, not just those of SaveAcuerdo. It
                // also lets the next pass start from an empty table.
                db().execute("INSERT INTO secuencias (cia_codigo, sec_codigo, sec_ultimo) VALUES (?, ?, ?)",
                             {"01", "OTRO", 1});
                SaveAcuerdo(ctx(), terms("x"), "3", "FT-15", type, action);
                return 0;
            });
            // Reached only when nothing was thrown. The failure is not fatal, so the remaining
            // pairs still run.
            ADD_FAILURE() << "no refusal";
        } catch (const UserError& e) {
            EXPECT_EQ(e.text(), "STOP!!! Antes de continuar, debe completar el tipo de nota y acción en los "
                                "parámetros de facturación.");
        }
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(notes(), 0);
        EXPECT_EQ(value("SELECT COUNT(*) FROM secuencias").toInt(), 0) << "the whole save rolled back";
    }
    EXPECT_TRUE(prompt.shown.isEmpty());
}

TEST_P(SaleAgreement, DueDateDaysAfterTheInvoiceDate)
{
    const QDate invoice(2024, 1, 15);
    EXPECT_EQ(AgreementDueDate(invoice, 30), QDate(2024, 2, 14));
    // 2024 is a leap year, so the day after 28 February is the 29th, not 1 March.
    EXPECT_EQ(AgreementDueDate(QDate(2024, 2, 28), 1), QDate(2024, 2, 29));
    // Zero or negative days mean there is no due date, which is expressed as a null QDate rather
    // than the invoice date.
    EXPECT_EQ(AgreementDueDate(invoice, 0), QDate());
    EXPECT_EQ(AgreementDueDate(invoice, -5), QDate());
    EXPECT_EQ(AgreementReference("FT", 15), "FT-15");
    EXPECT_EQ(AgreementReference("FT", 0), "FT-") << "a new invoice has no number yet";
}

TEST_P(SaleAgreement, TheAmountAtMostTheInvoiceTotalWithADetailLineBelowIt)
{
    const Money total = Money::fromWhole(1000);
    // The line is written only when the amount is below the ceiling and the detail is empty: 800
    // and 0 get one, 1000 equals the ceiling and gets none, and text already typed is kept. The
    // currency comes from the second argument and the date from the due date.
    const struct {
        const char* amount;
        const char* detail;
        const char* detailAfter;
    } cases[] = {
        {"800", "", "DOP$ 800.00 si paga a mas tardar el 14/02/2024"},
        {"800", "ya escrito", "ya escrito"},
        {"1000", "", ""},
        {"0", "", "DOP$ 0.00 si paga a mas tardar el 14/02/2024"},
    };
    for (const auto& c : cases) {
        SaleAgreementTerms t = terms(c.detail);
        t.ceiling = total;
        t.amount = Money::parse(c.amount);
        AgreementAmountExit(t, "DOP");
        EXPECT_EQ(t.detail, c.detailAfter) << c.amount;
    }
    EXPECT_TRUE(prompt.shown.isEmpty());

    SaleAgreementTerms above = terms("");
    above.ceiling = total;
    // One cent over the ceiling is refused, while the 1000 above passed, so the limit is
    // inclusive.
    above.amount = Money::parse("1000.01");
    try {
        AgreementAmountExit(above, "DOP");
        ADD_FAILURE() << "no refusal";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.text(), "STOP!!! Este monto debe ser menor o igual al monto de la factura.");
        EXPECT_EQ(r.focus(), "editmonto");
    }
    EXPECT_TRUE(prompt.shown.isEmpty());
    // A refused amount must leave the detail as it was.
    EXPECT_EQ(above.detail, "");
}

TEST_P(SaleAgreement, AcceptNeedsADetailOnlyWithDays)
{
    // The detail is blank here and still accepted, since it is required only when there are days.
    // The due date set below must be cleared.
    SaleAgreementTerms none = terms("");
    none.days = 0;
    none.due = QDate(2024, 2, 14);
    AgreementAccept(none);
    EXPECT_EQ(none.due, QDate()) << "no days, no due date";

    SaleAgreementTerms withDetail = terms("Paga en 30 días");
    // Starts without a due date to show that accepting works it out again from the date and the 30
    // days.
    withDetail.due = QDate();
    AgreementAccept(withDetail);
    EXPECT_EQ(withDetail.due, QDate(2024, 2, 14));
    EXPECT_TRUE(prompt.shown.isEmpty());

    // Spaces alone count as an empty detail, and the 30 days from terms() make one necessary.
    SaleAgreementTerms blank = terms("  ");
    try {
        AgreementAccept(blank);
        ADD_FAILURE() << "no refusal";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.text(), "STOP!!! Debe digitar el detalle del acuerdo.");
        EXPECT_EQ(r.focus(), "memdetalle");
    }
    EXPECT_TRUE(prompt.shown.isEmpty());
}

TEST_P(SaleAgreement, OpeningNeedsTheCustomerAndTheLinesAndKeepsAnEarlierAmount)
{
    SaleDocument doc;
    doc.tdo_codigo = "FT";
    // Returns the refusal's focus, or "(opened)" when nothing was thrown, so a refusal with an
    // empty focus can still be told from success. The document is captured by reference, and what
    // one call changes is carried into the next.
    auto refusedIn = [&](Money net) {
        try {
            OpenAgreement(ctx(), doc, net);
        } catch (const Refusal& r) {
            ShowRefusal(prompt, r);
            return r.focus();
        }
        return QStringLiteral("(opened)");
    };
    EXPECT_EQ(refusedIn(Money::fromWhole(1000)), "editclt_codigo");
    // The date is filled in even though the same call refuses for lack of a customer.
    EXPECT_EQ(doc.fac_fecha, db().serverDate()) << "a blank date takes the server's";
    doc.clt_codigo = "3";
    // A zero net amount is taken to mean that no products were entered. This refusal names no
    // field to focus.
    EXPECT_EQ(refusedIn(Money()), "");
    EXPECT_EQ(prompt.shown,
              (QStringList{"STOP!!! Antes debe elegir el cliente.",
                           "STOP!!! Antes de definir el acuerdo, debe digitar todos los productos de la factura."}));

    doc.fac_fecha = QDate(2024, 1, 15);
    EXPECT_EQ(refusedIn(Money::fromWhole(1000)), "(opened)");
    // The first opening takes the net amount as both the agreed amount and its ceiling.
    EXPECT_EQ(doc.agreement.amount, Money::fromWhole(1000));
    EXPECT_EQ(doc.agreement.ceiling, Money::fromWhole(1000));
    EXPECT_EQ(doc.agreement.date, QDate(2024, 1, 15));
    EXPECT_EQ(doc.agreement.reference, "FT-");

    doc.agreement.amount = Money::fromWhole(800);
    doc.fac_codigo = 15;
    // On reopening with a net of 1200, the amount stays 800 and the ceiling 1000, but the
    // reference is rebuilt and picks up the number 15.
    EXPECT_EQ(refusedIn(Money::fromWhole(1200)), "(opened)");
    EXPECT_EQ(doc.agreement.amount, Money::fromWhole(800)) << "an agreement opened before keeps its amount";
    EXPECT_EQ(doc.agreement.ceiling, Money::fromWhole(1000));
    EXPECT_EQ(doc.agreement.reference, "FT-15");
}

// The TEST_P bodies above run only once the suite is instantiated with its parameters.
QUORBIT_ON_ALL_ENGINES(SaleAgreement);

}  // namespace
