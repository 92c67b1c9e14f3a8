/*
 * Checks how a customer's open receivable rows are added up into not-due, overdue and late-fee
 * figures, and how the customer's classification is refreshed. The InquirySummaryRows tests build
 * rows in memory and hand them to SummariseRows with a fixed day, so the fee rules are pinned down
 * without a database. The InquirySummaryTest cases store rows first, read the rule settings with
 * InquiryLateFeeSettings and pass them to GetResumen, which adds row selection, companies and
 * stored last payments. The last two cases check that RefreshCustomerClassification respects a
 * caller's transaction and returns a failure as text.
 */
#include "receivables/InquirySummary.h"

#include "platform/Errors.h"
#include "receivables/ReceivablesFixture.h"
#include "session/AuditLog.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

// SummariseRows receives the day as an argument and Due counts back from it, so the in-memory
// cases do not depend on the clock.
const QDate kToday(2025, 6, 30);

// Five percent after 5 days of grace means that a balance of 1000 costs 50 per period; only the
// two switches vary between cases.
ReceivableRuleSettings Settings(bool cumulative, bool baseOnLastPayment)
{
    ReceivableRuleSettings s;
    s.chargeLateFees = true;
    s.lateFeePercent = 5;
    s.lateFeeGraceDays = 5;
    s.cumulativeLateFee = cumulative;
    s.baseOnLastPayment = baseOnLastPayment;
    return s;
}

// The document number is derived from the age, so rows of different ages are different documents:
// Due(10) is number 110 and Due(11) is 111. Two calls with the same age give the same number, and
// a test that needs separate documents must then set cxc_codigo itself.
SummaryRow Due(int daysAgo, const char* balance = "1000", const char* storedFee = "0", bool related = false)
{
    SummaryRow r;
    r.cia_codigo = "01";
    r.loc_codigo = "01";
    r.tdo_codigo = "FC";
    r.cxc_codigo = 100 + daysAgo;
    r.clt_codigo = "C1";
    r.cxc_fecha_vence = kToday.addDays(-daysAgo);
    r.cxc_balance = Money::parse(QString::fromLatin1(balance));
    r.cxc_mora_pendiente = Money::parse(QString::fromLatin1(storedFee));
    r.relatedCustomer = related;
    return r;
}

TEST(InquirySummaryRows, LateFeeByDaysOverdueGraceAndCustomer)
{
    // Being overdue and being charged are separate: a row 5 days late counts as overdue but is
    // still within grace. At 70 days, 65 remain after grace, and the cumulative rule charges 3 x
    // 50 = 150 where the other charges 50 once. The last case has neither a document's nor a
    // customer's payment date, so the fee counts from the due date and 50 + 12.50 makes 62.50.
    struct Case {
        const char* name;
        SummaryRow row;
        bool cumulative;
        bool baseOnLastPayment;
        const char* fee;
        int overdue;  // rows counted overdue (the rest not yet due)
    } cases[] = {
        {"due today: not overdue, no fee", Due(0), false, false, "0", 0},
        {"5 days ago, 5 days of grace: no fee", Due(5), false, false, "0", 1},
        {"6 days ago: one period", Due(6), false, false, "50", 1},
        {"65 days past base and grace, cumulative: three periods", Due(70), true, false, "150", 1},
        {"65 days past base and grace, not cumulative: one period", Due(70), false, false, "50", 1},
        {"related customer: no fee", Due(70, "1000", "12.50", true), true, false, "0", 1},
        {"related customer counting from the last payment: the stored fee", Due(70, "1000", "12.50", true), true,
         true, "12.50", 1},
        {"stored fee added to the rule's fee", Due(6, "1000", "12.50"), false, true, "62.50", 1},
    };
    for (const Case& c : cases) {
        const InquirySummary s = SummariseRows(Settings(c.cumulative, c.baseOnLastPayment), {c.row}, kToday, {});
        EXPECT_EQ(s.lateFee, Money::parse(QString::fromLatin1(c.fee))) << c.name;
        EXPECT_EQ(s.countOverdue, c.overdue) << c.name;
        // Each case holds a single row, so a row that is not overdue must turn up in the not-due
        // count.
        EXPECT_EQ(s.countNotDue, 1 - c.overdue) << c.name;
        EXPECT_EQ(s.total(), c.row.cxc_balance + s.lateFee) << c.name;
    }
}

// Each fee is kept whole and the sum is what is shown: three fees of 1.6665 make
// 5.00, where fees rounded one by one would make 5.01.
TEST(InquirySummaryRows, FeesSummedBeforeRounding)
{
    const InquirySummary s =
        SummariseRows(Settings(false, false), {Due(10, "33.33"), Due(11, "33.33"), Due(12, "33.33")}, kToday, {});
    EXPECT_EQ(s.lateFee.toText(2), "5.00");
    // The overdue amount is principal only, 3 x 33.33; fees stay apart in lateFee.
    EXPECT_EQ(s.overdue, Money::parse("99.99"));
    EXPECT_EQ(s.count(), 3);
}

// The base date is each document's own last payment (asked once per document), else
// the customer's; it counts only for a row that carries a stored fee.
TEST(InquirySummaryRows, EachDocumentsOwnLastPaymentElseTheCustomers)
{
    SummaryRow first = Due(40, "1000", "1");
    first.cxc_codigo = 1;
    // A second row of document 1 shows that the lookup's answer is reused: three rows lead to two
    // questions.
    SummaryRow firstSecondRow = first;
    SummaryRow second = Due(40, "1000", "1");
    second.cxc_codigo = 2;
    second.clt_fecha_ultimo_pago = kToday.addDays(-8);  // the customer's, 3 days past grace
    QList<qint64> asked;
    const DocumentLastPayment lastPayment = [&](const SummaryRow& row) {
        asked << row.cxc_codigo;
        // The null date says that document 2 has no payment of its own, which sends it to the
        // customer's date.
        return row.cxc_codigo == 1 ? kToday.addDays(-3) : QDate();
    };
    const InquirySummary s =
        SummariseRows(Settings(false, true), {first, firstSecondRow, second}, kToday, lastPayment);
    EXPECT_EQ(asked, (QList<qint64>{1, 2}));
    // Document 1 counts from 3 days ago (within grace): only its stored fees; document
    // 2 from the customer's date: one period of 50 plus its stored fee.
    EXPECT_EQ(s.lateFee, Money::parse("53"));
}

// Customer C1 exists in both companies, but only company 01 holds a last payment for it, 20 days
// ago. Reading the date from the wrong company would therefore change the fee.
class InquirySummaryTest : public ReceivablesTest {
protected:
    void SetUp() override
    {
        ReceivablesTest::SetUp();
        // GetResumen is given no date, so the rows are dated from the server's day; with a fixed
        // day their ages would change from run to run.
        today = QDate::fromString(ServerDate(ctx()), "dd/MM/yyyy");
        db().insert(BaseTable("parametros_cxc"), Row{{"cia_codigo", "01"},
                                                     {"par_cargos", 5.0},
                                                     {"par_cargos_gracia", 5},
                                                     {"par_cargos_auto", "S"},
                                                     {"cargo_base_ultimo_pago", "S"},
                                                     {"cargo_acumulativo", "N"}});
        db().insert(BaseTable("clientes"), Row{{"cia_codigo", "01"},
                                               {"clt_codigo", "C1"},
                                               {"clt_cedula", "001"},
                                               {"clt_fecha_ultimo_pago", today.addDays(-20)}});
        db().insert(BaseTable("clientes"), Row{{"cia_codigo", "02"}, {"clt_codigo", "C1"}, {"clt_cedula", "001"}});
        db().insert(BaseTable("tipos_documentos"),
                    Row{{"cia_codigo", "02"}, {"tdo_codigo", "FC"}, {"tdo_tipo", "FT"}, {"tdo_debito_credito", "D"}});
    }
    QDate today;
};

TEST_P(InquirySummaryTest, SettingsFromTheReceivableParameters)
{
    // The expected values come from the parameters row in SetUp. The cumulative flag is the only
    // one stored as N, so mixing it up with another flag would show.
    const ReceivableRuleSettings s = InquiryLateFeeSettings(ctx());
    EXPECT_EQ(s.lateFeePercent, 5.0);
    EXPECT_EQ(s.lateFeeGraceDays, 5.0);
    EXPECT_TRUE(s.chargeLateFees);
    EXPECT_TRUE(s.baseOnLastPayment);
    EXPECT_FALSE(s.cumulativeLateFee);
}

// Rows of 0.5 or less are left out; each document reads its own last payment, at its
// own company: a document of company 02 with a recent payment there charges nothing,
// although company 01 holds the same number without one.
TEST_P(InquirySummaryTest, RowsOfTheCustomerWithTheirOwnLastPayment)
{
    receivable({.number = 100, .pag = "01", .balance = "1000", .due = today.addDays(-30), .storedFee = "1"});
    receivable({.number = 100, .item = 2, .pag = "02", .balance = "0.50", .due = today.addDays(-30)});
    receivable({.number = 200, .pag = "01", .balance = "1000", .due = today.addDays(-30),
                .lastPaid = today.addDays(-2), .storedFee = "1"});
    // This must run while only one document 200 exists; after the next insert it would move the
    // company 01 copy as well.
    db().execute("UPDATE transacciones_cxc SET cia_codigo = '02' WHERE cxc_codigo = 200");
    receivable({.number = 200, .pag = "01", .balance = "0", .due = today.addDays(-30)});
    // With no company set the filter takes in both companies, hence two overdue rows and 1000 +
    // 1000. Narrowed to company 02 below, it leaves document 200 alone with its stored fee of 1.
    InquiryFilter all;
    const InquirySummary s = GetResumen(ctx(), InquiryLateFeeSettings(ctx()), all, "C1");
    EXPECT_EQ(s.countOverdue, 2);
    EXPECT_EQ(s.overdue, M("2000"));
    // Document 100 counts from the customer's date (20 days ago): 50 + 1; document 200
    // of company 02 from its own payment 2 days ago: only its stored 1.
    EXPECT_EQ(s.lateFee, M("52"));
    EXPECT_EQ(s.total(), M("2052"));

    InquiryFilter company02;
    company02.company = "02";
    EXPECT_EQ(GetResumen(ctx(), InquiryLateFeeSettings(ctx()), company02, "C1").lateFee, M("1"));
}

TEST_P(InquirySummaryTest, ClassificationEndsOnlyItsOwnTransaction)
{
    // One class spans days 0 to 999, so the outcome turns on transaction handling and not on an
    // exact number of days.
    db().insert(BaseTable("clasificacion_cliente"), Row{{"cia_codigo", "01"},
                                                        {"ccl_codigo", "A"},
                                                        {"ccl_descripcion", "Al dia"},
                                                        {"ccl_estado", "A"},
                                                        {"ccl_desde_dia", 0},
                                                        {"ccl_hasta_dia", 999},
                                                        {"ccl_ind_default", "N"}});
    {
        // The rollback must take the refresh's result with it; a commit inside the refresh would
        // leave class A behind. Called again below with no transaction open, the refresh commits
        // its own work and A stays.
        Transaction outer(db());
        EXPECT_FALSE(RefreshCustomerClassification(ctx(), "C1").has_value());
        EXPECT_TRUE(db().inTransaction());  // the caller's transaction is still open
        outer.rollback();
    }
    EXPECT_EQ(db().scalar("SELECT ccl_codigo FROM clientes WHERE cia_codigo = '01' AND clt_codigo = 'C1'").toString(),
              "");
    EXPECT_FALSE(RefreshCustomerClassification(ctx(), "C1").has_value());
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(db().scalar("SELECT ccl_codigo FROM clientes WHERE cia_codigo = '01' AND clt_codigo = 'C1'").toString(),
              "A");
}

TEST_P(InquirySummaryTest, ClassificationFailureIsReturnedAfterTheRollback)
{
    // The missing table forces a database error. Only the fixed start of the message is compared,
    // so the detail after the colon may differ between engines.
    db().execute("DROP TABLE clasificacion_cliente");
    const std::optional<QString> message = RefreshCustomerClassification(ctx(), "C1");
    ASSERT_TRUE(message.has_value());
    EXPECT_TRUE(message->startsWith("Ha ocurrido un error actualizando lo dias promedio de atraso en el pago de "
                                    "este cliente: "))
        << message->toStdString();
    EXPECT_FALSE(db().inTransaction());
}

// TEST_P cases run only once their fixture is instantiated with parameters; the plain TEST cases
// above do not depend on this.
QUORBIT_ON_ALL_ENGINES(InquirySummaryTest);

}  // namespace
