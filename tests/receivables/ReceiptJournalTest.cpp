/*
 * Checks how a receipt becomes accounting lines and how those lines are totalled, edited by hand,
 * stored and read back. The fixture seeds a chart of accounts, accounting parameters, document
 * types and one customer; the tests then build a receipt in memory, pass it to DetalleContable and
 * compare the result as plain text. Totals from JournalTotals and the throwing
 * CheckReceiptJournalBalanced show whether debit equals credit. Later tests go through
 * WriteReceiptJournal and LoadReceiptJournal against the database. Refusals arrive as exceptions,
 * while messages to the user are recorded in the fixture's prompt, so tests look at the two
 * separately.
 */
#include "receivables/ReceiptJournal.h"
#include "receivables/ReceiptJournalEditing.h"
#include "receivables/ReceiptJournalRows.h"

#include "platform/Errors.h"
#include "receivables/ReceivablesFixture.h"

#include <functional>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// Given to receipts by receiptOf and expected again as tdc_fecha on the stored rows, so the writer
// has to date lines from the receipt and not from the current day.
const QDate kReceiptDate(2025, 3, 1);

// The text of the refusal a step throws; "accepted" when it throws none.
QString RefusalText(const std::function<void()>& step)
{
    // Catches Refusal and nothing else: an exception of another type leaves the helper and fails
    // the test instead of passing as a refusal.
    try {
        step();
    } catch (const Refusal& r) {
        return r.text();
    }
    return "accepted";
}

// A chart of detail accounts (and one group account "1000"), the accounting
// parameters, the customer C1 of type "TC" (receivable 1201, exchange difference
// 1202) and these receipt types, all keeping their own journal: "RI" (class RI,
// credit side, account 1101), "RB" (RI with a payment breakdown), "DB" and "DN"
// (debit side, with and without breakdown). Invoice FC-100's first instalment
// carries 200.00 of interest on a capital of 1,000.00. The company's currency is DOP.
class ReceiptJournal : public ReceivablesTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first; the settings, inserts and updates below build on what it
        // prepares.
        ReceivablesTest::SetUp();
        s.CompanyCurrency = "DOP";
        const QList<QPair<QString, QString>> accounts = {
            {"1101", "CAJA RECIBOS"},         {"1102", "EFECTIVO"},           {"1103", "TARJETAS POR COBRAR"},
            {"1104", "DIFERENCIA TARJETAS"}, {"1201", "CLIENTES"},           {"1202", "DIFERENCIA CAMBIARIA"},
            {"4101", "OTROS INGRESOS"},       {"4201", "DESCUENTOS RECIBOS"}, {"6101", "CARGO TARJETA"},
            {"1301", "ITBIS TARJETA"},        {"6901", "REDONDEO"},           {"2301", "INTERESES NO PERCIBIDOS"},
            {"4301", "INTERESES PERCIBIDOS"}};
        for (const auto& [code, name] : accounts)
            account(code, name, "D");
        account("1000", "ACTIVOS", "G");
        db().insert(BaseTable("parametros_con"), Row{{"cia_codigo", "01"},
                                                     {"cat_efectivo", "1102"},
                                                     {"cat_otros_ingresos", "4101"},
                                                     {"cat_descuento_recibos", "4201"},
                                                     {"cat_cargo_tarjeta", "6101"},
                                                     {"cat_itbis_tarjeta", "1301"},
                                                     {"cat_diferencia_redondeo", "6901"},
                                                     {"cat_intereses_nopercibidos", "2301"},
                                                     {"cat_intereses_percibidos", "4301"}});
        type("RB", "RI", "C");
        type("DB", "DB", "D");
        type("DN", "DB", "D");
        // Has no filter on the type, so it reaches all document types of company 01 present at
        // this moment. It must follow the type calls above, or RB, DB and DN would keep no account
        // 1101.
        db().execute("UPDATE tipos_documentos SET cat_codigo = ?, tdo_ediario_banco = ? WHERE cia_codigo = ?",
                     {"1101", "E", "01"});
        // The flag separates two ways of building the money side: RB and DB take it from the
        // receipt's payments, while RI takes one line from the receipt's net with the type's own
        // account.
        db().execute("UPDATE tipos_documentos SET tdo_presentar_desglose = ? WHERE tdo_codigo IN (?, ?)",
                     {"S", "RB", "DB"});
        // No expected list in these tests contains 1202, so a build that started posting exchange
        // differences there would fail the exact comparisons.
        db().insert(BaseTable("tipos_clientes"), Row{{"cia_codigo", "01"},
                                                     {"tcl_codigo", "TC"},
                                                     {"tcl_descripcion", "DETALLE"},
                                                     {"cat_codigo", "1201"},
                                                     {"cat_codigo_prima", "1202"}});
        db().insert(BaseTable("clientes"), Row{{"cia_codigo", "01"},
                                               {"clt_codigo", "C1"},
                                               {"clt_nombres", "CLIENTE"},
                                               {"clt_apellidos", "UNO"},
                                               {"tcl_codigo", "TC"}});
        db().insert(BaseTable("centros_costos"),
                    Row{{"cia_codigo", "01"}, {"cco_codigo", "ADM"}, {"cco_descripcion", "ADMINISTRACION"}});
        receivable({.balance = "1200"});
        // Capital 1,000 plus interest 200 makes the balance of 1,200. Applying 600.00 is expected
        // to carry 100.00 of interest, which is 600 × 200 / 1,200; dividing by the capital alone
        // would give 120.00.
        db().execute("UPDATE transacciones_cxc SET cxc_interes = ?, cxc_capital = ? WHERE tdo_codigo = ?",
                     {200, 1000, "FC"});
        prompt.watch(db());
    }

    // Adds an account to company 01. Kind "D" is a detail account that can be posted to; "G" is a
    // group, which the hand-editing check refuses.
    void account(const QString& code, const QString& name, const QString& kind)
    {
        db().insert(BaseTable("catalogo_cuentas"),
                    Row{{"cia_codigo", "01"}, {"cat_codigo", code}, {"cat_descripcion", name}, {"cat_tipo", kind}});
    }

    // A receipt of the type applying capital, late fee and discount to FC-100.
    static Receipt receiptOf(const QString& type, const char* capital, const char* fee = "0",
                             const char* discount = "0")
    {
        ReceiptLine line;
        line.tdo_codigo = "FC";
        line.cxc_codigo = "100";
        line.pag_codigo = "01";
        line.capital = M(capital);
        line.lateFeeCollected = M(fee);
        line.capitalDiscount = M(discount);
        Receipt r;
        r.tdo_codigo = type;
        r.cxc_fecha = kReceiptDate;
        r.clt_codigo = "C1";
        r.mon_codigo = "DOP";
        r.mon_tasa = 1;
        r.lines = {line};
        // The discount stays out of the net because no money comes in for it. With capital 1,000,
        // fee 50 and discount 20 the net is 1,050, while the receivable is credited 1,020 and the
        // fee 50, so the 20 needs a debit line of its own.
        r.net = line.capital + line.lateFeeCollected;
        return r;
    }

    // The charge and its ITBIS are amounts in the payment's currency, not percentages, and they
    // are part of the payment: 1,180 with 59 and 180 leaves 941 for the payment's account.
    static ReceiptPaymentLine payment(const char* amount, const QString& account, double charge = 0,
                                      double chargeItbis = 0)
    {
        ReceiptPaymentLine p;
        p.fpa_codigo = charge > 0 ? "TC" : "EF";
        p.amount = M(amount);
        p.mon_codigo = "DOP";
        p.mon_tasa = 1;
        p.charge = charge;
        p.chargeItbis = chargeItbis;
        p.cat_codigo = account;
        // Filled on each payment although no expected list contains 1104, so a line posted to this
        // second account would show up as a mismatch.
        p.cat_codigo_prima = "1104";
        return p;
    }

    // Each line as "account description D|C amount".
    static QStringList texts(const QList<ReceiptJournalLine>& lines)
    {
        QStringList out;
        for (const ReceiptJournalLine& l : lines) {
            // A line with zero on both sides reads as "C 0.00". The cost centre is not part of the
            // text, so tests that care about it must look at the field itself.
            const bool debit = !l.debit.isZero();
            // The arg overload with several strings replaces all markers in one pass, so a percent
            // sign inside a description is not taken for a marker. A line without account and
            // description keeps its separators and starts with two spaces.
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(l.cat_codigo, l.cat_descripcion, debit ? QStringLiteral("D") : QStringLiteral("C"),
                            (debit ? l.debit : l.credit).toText(2));
            // Without this mark a line carrying both amounts would print as an ordinary debit and
            // the credit would go unnoticed.
            if (!l.debit.isZero() && !l.credit.isZero())
                out.last() += " (both sides)";
        }
        return out;
    }
};

// The routine shows messages, so it must find no transaction open, and it writes
// nothing: the save calls it before its own transaction begins.
TEST_P(ReceiptJournal, BuildsTheLinesOfEachKindOfReceipt)
{
    // The receipt is a function so that a case can adjust a basic receipt right in the table; it
    // is built when the loop reaches the case.
    struct Case {
        const char* name;
        std::function<Receipt()> receipt;
        bool financing;
        QStringList lines;
    };
    const QList<Case> cases = {
        {"income receipt at rate 1: cash with the type's account, receivable with the customer type's",
         [] { return receiptOf("RI", "1000", "50", "20"); }, false,
         {"1101 CAJA RECIBOS D 1,050.00", "4201 DESCUENTOS RECIBOS D 20.00", "4101 OTROS INGRESOS C 50.00",
          "1201 CLIENTES C 1,020.00"}},
        {"the same in a foreign currency at 58.50: every line converted, the receivable too",
         [] {
             // At 58.50 the net of 1,050 becomes 61,425.00, the discount of 20 becomes 1,170.00,
             // the fee of 50 becomes 2,925.00 and the receivable of 1,020 becomes 59,670.00.
             Receipt r = receiptOf("RI", "1000", "50", "20");
             r.mon_codigo = "USD";
             r.mon_tasa = 58.5;
             return r;
         },
         false,
         {"1101 CAJA RECIBOS D 61,425.00", "4201 DESCUENTOS RECIBOS D 1,170.00", "4101 OTROS INGRESOS C 2,925.00",
          "1201 CLIENTES C 59,670.00"}},
        {"a card line with its charge and the charge's ITBIS; the grid's empty last line makes none",
         [] {
             // The three debits share the payment: 1,180 − 59 − 180 = 941 on the card's account,
             // then 59 and 180. The default-constructed second payment must not add a line or
             // disturb the balance.
             Receipt r = receiptOf("RB", "1180");
             r.payments = {payment("1180", "1103", 59, 180), ReceiptPaymentLine{}};
             return r;
         },
         false,
         {"1103 TARJETAS POR COBRAR D 941.00", "6101 CARGO TARJETA D 59.00", "1301 ITBIS TARJETA D 180.00",
          "1201 CLIENTES C 1,180.00"}},
        {"a payment in another currency: its line converted at its own rate, no difference line",
         [] {
             // The receipt is in pesos and 20 dollars at 58.50 are exactly 1,170.00, so both sides
             // agree without a rounding line.
             Receipt r = receiptOf("RB", "1170");
             ReceiptPaymentLine dollars = payment("20", "1103");
             dollars.mon_codigo = "USD";
             dollars.mon_tasa = 58.5;
             r.payments = {dollars};
             return r;
         },
         false,
         {"1103 TARJETAS POR COBRAR D 1,170.00", "1201 CLIENTES C 1,170.00"}},
        {"a credit invoice applies its whole net: cash account debited, the type's account credited",
         [] {
             // With the applied lines cleared, the amount can come from the net alone. It is set
             // by hand because receiptOf computed it from a capital of zero.
             Receipt r = receiptOf("FT2", "0");
             r.lines.clear();
             r.net = M("300");
             return r;
         },
         false, {"1102 EFECTIVO D 300.00", "1101 CAJA RECIBOS C 300.00"}},
        {"a difference of 0.40 gets a rounding line on the credit side",
         [] {
             // The payment exceeds the capital by 0.40, which is below the limit of 1.00, so the
             // build closes the gap with the rounding account instead of refusing.
             Receipt r = receiptOf("RB", "1000");
             r.payments = {payment("1000.40", "1102")};
             return r;
         },
         false, {"1102 EFECTIVO D 1,000.40", "1201 CLIENTES C 1,000.00", "6901 REDONDEO C 0.40"}},
        {"more credit than debit by 0.40 rounds on the debit side",
         [] {
             Receipt r = receiptOf("RB", "1000");
             r.payments = {payment("999.60", "1102")};
             return r;
         },
         false, {"1102 EFECTIVO D 999.60", "1201 CLIENTES C 1,000.00", "6901 REDONDEO D 0.40"}},
        {"a debit-side type without breakdown gets no lines",
         [] { return receiptOf("DN", "1000"); }, false, {}},
        {"a financing location adds the unearned interest the applied capital carries",
         [] { return receiptOf("RI", "600"); }, true,
         {"1101 CAJA RECIBOS D 600.00", "1201 CLIENTES C 600.00", "2301 INTERESES NO PERCIBIDOS D 100.00",
          "4301 INTERESES PERCIBIDOS C 100.00"}},
        {"elsewhere the same receipt has no interest lines", [] { return receiptOf("RI", "600"); }, false,
         {"1101 CAJA RECIBOS D 600.00", "1201 CLIENTES C 600.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, so the financing case cannot affect the one after it, which uses
        // the same receipt and expects no interest lines.
        s.LocationIsFinancial = c.financing;
        const qint64 rowsBefore = db().scalar("SELECT COUNT(*) FROM transacciones_cxc_contable").toLongLong();
        const QList<ReceiptJournalLine> lines = DetalleContable(ctx(), c.receipt());
        EXPECT_EQ(texts(lines), c.lines);
        const ReceiptJournalTotals totals = JournalTotals(lines);
        // Holds for the type without lines too, where both totals are zero.
        EXPECT_EQ(totals.debit, totals.credit);
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM transacciones_cxc_contable").toLongLong(), rowsBefore);
    }
    // The prompt is not cleared between cases, so one check after the loop covers messages from
    // all of them.
    EXPECT_EQ(prompt.shown, QStringList());
}

// A receipt of 35.40 USD at 60.50 (2,141.70 pesos) applied to an invoice in dollars:
// every line in pesos, each payment at its own rate, the residue of rounding on the
// receivable, no exchange-difference lines.
TEST_P(ReceiptJournal, ADollarReceiptIsBookedInPesos)
{
    // Amount, charge and ITBIS are all in dollars here and share the rate 60.5, unlike the plain
    // payment helper, which works in pesos at rate 1.
    const auto dollars = [](const char* amount, const QString& account, double charge = 0, double chargeItbis = 0) {
        ReceiptPaymentLine p = payment(amount, account, charge, chargeItbis);
        p.mon_codigo = "USD";
        p.mon_tasa = 60.5;
        return p;
    };
    struct Case {
        const char* name;
        QList<ReceiptPaymentLine> payments;
        QStringList lines;
    };
    const QList<Case> cases = {
        {"paid in dollars", {dollars("35.40", "1102")}, {"1102 EFECTIVO D 2,141.70", "1201 CLIENTES C 2,141.70"}},
        // 18.87 USD is 1,141.635, 1,141.64 pesos: the payments come to 2,141.64.
        {"paid partly in pesos", {payment("1000", "1102"), dollars("18.87", "1102")},
         {"1102 EFECTIVO D 1,000.00", "1102 EFECTIVO D 1,141.64", "1201 CLIENTES C 2,141.64"}},
        // A charge of 2.00 USD with 0.36 of ITBIS: 121.00 and 21.78 pesos, the card's
        // line the 33.04 USD left, 1,998.92 pesos.
        {"by card in dollars", {dollars("35.40", "1103", 2, 0.36)},
         {"1103 TARJETAS POR COBRAR D 1,998.92", "6101 CARGO TARJETA D 121.00", "1301 ITBIS TARJETA D 21.78",
          "1201 CLIENTES C 2,141.70"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Receipt r = receiptOf("RB", "35.40");
        r.mon_codigo = "USD";
        r.mon_tasa = 60.5;
        // Marks the applied line itself as dollars, which the earlier foreign-currency case does
        // not do. In the partly-peso case the payments come to 2,141.64 while 35.40 at 60.5 is
        // 2,141.70; the 0.06 is taken up by the receivable and no line goes to 6901.
        r.lines.first().mon_codigo = "USD";
        r.payments = c.payments;
        const QList<ReceiptJournalLine> lines = DetalleContable(ctx(), r);
        EXPECT_EQ(texts(lines), c.lines);
        const ReceiptJournalTotals totals = JournalTotals(lines);
        EXPECT_EQ(totals.debit, totals.credit);
    }
    EXPECT_EQ(prompt.shown, QStringList());
}

// Debit is 61,425 + 1,170 and credit is 2,925 + 59,670, both 62,595. It checks the amounts
// themselves, as equal totals alone could hide the same error on both sides.
TEST_P(ReceiptJournal, TheForeignCurrencyReceiptBalancesAt62595)
{
    Receipt r = receiptOf("RI", "1000", "50", "20");
    r.mon_codigo = "USD";
    r.mon_tasa = 58.5;
    const ReceiptJournalTotals totals = JournalTotals(DetalleContable(ctx(), r));
    EXPECT_EQ(totals.debit, M("62595"));
    EXPECT_EQ(totals.credit, M("62595"));
}

// From 1.00 of difference the build refuses; the caller shows the refusal.
TEST_P(ReceiptJournal, UnbalancedLinesFromOneAreRefused)
{
    struct Case {
        const char* name;
        Receipt receipt;
    };
    // 1,001 against 1,000 is a difference of exactly 1.00, the smallest that is refused; together
    // with the 0.40 cases it shows that the limit belongs to the refusal.
    Receipt oneOff = receiptOf("RB", "1000");
    oneOff.payments = {payment("1001", "1102")};
    // The build gives this type a debit of 1,000 for the payment and no receivable line, so the
    // difference is the whole amount.
    Receipt debitSide = receiptOf("DB", "1000");
    debitSide.payments = {payment("1000", "1102")};
    const QList<Case> cases = {{"a difference of 1.00", oneOff},
                               {"a debit-side type with a breakdown gets only its payment lines", debitSide}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        EXPECT_EQ(RefusalText([&] { DetalleContable(ctx(), c.receipt); }),
                  "Error en detalle contable. Débitos y Créditos no Balanceados.");
        // The build throws without showing anything itself; otherwise the user would see the error
        // twice once the caller shows the refusal.
        EXPECT_EQ(prompt.shown, QStringList());
    }
}

// The rounding line is still returned, with blank account and description, so the user can see the
// 0.40. JournalTotals skips it, which leaves 1,000.40 against 1,000.00.
TEST_P(ReceiptJournal, AMissingParameterAccountGivesALineThatIsNeitherCountedNorStored)
{
    db().execute("UPDATE parametros_con SET cat_diferencia_redondeo = NULL");
    Receipt r = receiptOf("RB", "1000");
    r.payments = {payment("1000.40", "1102")};
    r.journal = DetalleContable(ctx(), r);
    EXPECT_EQ(texts(r.journal), QStringList({"1102 EFECTIVO D 1,000.40", "1201 CLIENTES C 1,000.00", "  C 0.40"}));
    const ReceiptJournalTotals totals = JournalTotals(r.journal);
    EXPECT_EQ(totals.debit, M("1000.40"));
    EXPECT_EQ(totals.credit, M("1000"));
    EXPECT_EQ(prompt.shown, QStringList());

    // The save refuses what would be stored unbalanced.
    try {
        // Stricter than the build, which let this difference of 0.40 through: the check before
        // saving refuses it. Its text also differs from the build's, so the assertion shows which
        // of the two refused.
        CheckReceiptJournalBalanced(r.journal);
        FAIL() << "unbalanced lines were accepted";
    } catch (const Refusal& refusal) {
        EXPECT_STREQ(refusal.what(), "Debitos y Creditos no Balanceados en el detalle contable.");
    }
}

// RI takes its debit account from the document type, now 1999, which is not in the catalogue. That
// debit drops out of the totals, leaving 1,000 of credit alone, so the build refuses. The unknown
// account is reported through the prompt and the imbalance through the exception.
TEST_P(ReceiptJournal, AnAccountMissingFromTheCatalogueIsNamedAndLeftOutOfTheTotals)
{
    db().execute("UPDATE tipos_documentos SET cat_codigo = ? WHERE tdo_codigo = ?", {"1999", "RI"});
    const Receipt r = receiptOf("RI", "1000");
    EXPECT_EQ(RefusalText([&] { DetalleContable(ctx(), r); }),
              "Error en detalle contable. Débitos y Créditos no Balanceados.");
    EXPECT_EQ(prompt.shown, QStringList{"Cuenta no encontrada. Por favor verifique."});
}

// The number after "@" is the field the refusal sends the user back to. It matches the order of
// the fields in the line: 0 is the account, 2 the cost centre and 4 the credit.
TEST_P(ReceiptJournal, HandEditingChecksAccountCostCentreAndSides)
{
    const auto refusal = [](const std::function<void()>& step) -> QString {
        try {
            step();
        } catch (const Refusal& r) {
            return QString::fromUtf8(r.what()) + " @" + r.focus();
        }
        return "accepted";
    };
    // The description is left empty on purpose, so a description found afterwards must have been
    // filled in by the check.
    const auto line = [](const QString& account, const QString& costCentre, const char* debit, const char* credit) {
        return ReceiptJournalLine{account, {}, costCentre, M(debit), M(credit)};
    };
    struct Case {
        const char* name;
        std::function<void()> step;
        QString expected;
    };
    // Declared outside the table because the step captures it by reference and runs later in the
    // loop; its description is examined after that.
    ReceiptJournalLine edited = line("1101", {}, "0", "0");
    const QList<Case> cases = {
        {"unknown account", [&] { ReceiptJournalLine l = line("9999", {}, "0", "0"); JournalAccountLeft(ctx(), l); },
         "Cuenta no encontrada en el catalogo. @0"},
        {"group account", [&] { ReceiptJournalLine l = line("1000", {}, "0", "0"); JournalAccountLeft(ctx(), l); },
         "Esta Cuenta no es tipo detalle. @0"},
        {"detail account", [&] { JournalAccountLeft(ctx(), edited); }, "accepted"},
        {"blank account", [&] { ReceiptJournalLine l = line(" ", {}, "0", "0"); JournalAccountLeft(ctx(), l); },
         "accepted"},
        {"unknown cost centre", [&] { JournalCostCentreLeft(ctx(), line("1101", "VTA", "0", "0")); },
         "Centro de costo no encontrado. @2"},
        {"known cost centre", [&] { JournalCostCentreLeft(ctx(), line("1101", "ADM", "0", "0")); }, "accepted"},
        {"blank cost centre", [&] { JournalCostCentreLeft(ctx(), line("1101", "", "0", "0")); }, "accepted"},
        {"neither side", [&] { JournalLineEntered(line("1101", "", "0", "0")); },
         "Error al especificar debito o credito @4"},
        {"both sides", [&] { JournalLineEntered(line("1101", "", "5", "5")); },
         "Error al especificar debito o credito @4"},
        {"debit only", [&] { JournalLineEntered(line("1101", "", "5", "0")); }, "accepted"},
        {"credit only", [&] { JournalLineEntered(line("1101", "", "0", "0.01")); }, "accepted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusal(c.step), c.expected);
    }
    // Leaving a valid account does more than check it: the catalogue's name is written into the
    // line. Without that, JournalTotals would ignore the line.
    EXPECT_EQ(edited.cat_descripcion, "CAJA RECIBOS");
}

// The third row lacks both account and description, the fourth has an account but no description.
// Counting them would give 107.00 and 69.50.
TEST_P(ReceiptJournal, TotalsCountOnlyRowsWithAccountAndDescription)
{
    const QList<ReceiptJournalLine> lines = {{"1101", "CAJA RECIBOS", {}, M("100"), M("0")},
                                             {"1201", "CLIENTES", "ADM", M("0"), M("60.50")},
                                             {"", "", {}, M("7"), M("0")},
                                             {"1999", "", {}, M("0"), M("9")}};
    const ReceiptJournalTotals totals = JournalTotals(lines);
    EXPECT_EQ(totals.debit, M("100"));
    EXPECT_EQ(totals.credit, M("60.50"));
}

// The save stores the lines with an account from item 1, pending and dated, and a
// second save with fewer lines removes the rest; loading shows them with the
// catalogue's descriptions, also a line whose account has left the catalogue.
TEST_P(ReceiptJournal, WrittenLinesLoadBack)
{
    Receipt r = receiptOf("RI", "1000");
    // The blank second line carries 3.00 of debit. The balance check passes because it ignores
    // that line: 1,000 against 400 + 600.
    r.journal = {{"1101", "CAJA RECIBOS", "ADM", M("1000"), M("0")},
                 {"", "", {}, M("3"), M("0")},
                 {"4101", "OTROS INGRESOS", {}, M("0"), M("400")},
                 {"1201", "CLIENTES", {}, M("0"), M("600")}};
    CheckReceiptJournalBalanced(r.journal);
    // The result is the number of lines stored, three of the four given.
    EXPECT_EQ(WriteReceiptJournal(ctx(), r, 7), 3);
    // Another receipt's lines stay as they are.
    Receipt other = r;
    // Same number 7 under another type: the type is part of what identifies a journal, so
    // rewriting RI's lines later must leave these three alone.
    other.tdo_codigo = "RB";
    WriteReceiptJournal(ctx(), other, 7);

    const QList<Row> rows = db().rows(
        "SELECT tdc_item, cat_codigo, cco_codigo, tdc_debito, tdc_credito, tdc_estado, tdc_fecha "
        "FROM transacciones_cxc_contable WHERE tdo_codigo = ? AND cxc_codigo = ? ORDER BY tdc_item",
        {"RI", 7});
    ASSERT_EQ(rows.size(), 3);
    for (int i = 0; i < rows.size(); ++i) {
        // Items run 1, 2, 3 without a gap, although the skipped blank line stood second; the
        // number counts stored lines, not positions in the list.
        EXPECT_EQ(rows[i].integer("tdc_item"), i + 1);
        EXPECT_EQ(rows[i].text("tdc_estado"), "P");
        EXPECT_EQ(rows[i].date("tdc_fecha"), kReceiptDate);
    }
    EXPECT_EQ(rows[0].text("cco_codigo"), "ADM");
    EXPECT_EQ(rows[2].money("tdc_credito"), M("600"));

    EXPECT_EQ(texts(LoadReceiptJournal(ctx(), "RI", 7)),
              QStringList({"1101 CAJA RECIBOS D 1,000.00", "4101 OTROS INGRESOS C 400.00", "1201 CLIENTES C 600.00"}));

    // Storing asks for an account only, while the totals also ask for a description. The line for
    // 1999 is therefore written and loaded, though JournalTotals would not count it.
    r.journal = {{"1101", "CAJA RECIBOS", {}, M("600"), M("0")}, {"1999", "", {}, M("0"), M("600")}};
    EXPECT_EQ(WriteReceiptJournal(ctx(), r, 7), 2);
    const QList<ReceiptJournalLine> loaded = LoadReceiptJournal(ctx(), "RI", 7);
    EXPECT_EQ(texts(loaded), QStringList({"1101 CAJA RECIBOS D 600.00", "1999  C 600.00"}));
    // QString treats null and empty as equal here, so this holds whichever of the two the loader
    // returns for a blank cost centre.
    EXPECT_EQ(loaded[0].cco_codigo, "");
    EXPECT_EQ(LoadReceiptJournal(ctx(), "RB", 7).size(), 3);
    // A receipt without stored lines loads as an empty list, not as an error.
    EXPECT_TRUE(LoadReceiptJournal(ctx(), "RI", 8).isEmpty());
}

// Inside the save's transaction the writer joins it: a rollback leaves nothing.
TEST_P(ReceiptJournal, TheWriterJoinsTheSavesTransaction)
{
    Receipt r = receiptOf("RI", "1000");
    r.journal = {{"1101", "CAJA RECIBOS", {}, M("5"), M("0")}, {"1201", "CLIENTES", {}, M("0"), M("5")}};
    {
        // The inner block ends without a commit, so the transaction's destructor rolls back before
        // the count below.
        Transaction tx(db());
        WriteReceiptJournal(ctx(), r, 9);
        // Would fail if the writer had committed or closed the caller's transaction, in which case
        // the save could no longer undo the lines together with the rest of the receipt.
        EXPECT_TRUE(db().inTransaction());
    }
    // Counts the whole table without a filter, so the test also depends on the fixture leaving it
    // empty at the start.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM transacciones_cxc_contable").toLongLong(), 0);
}

}  // namespace

// TEST_P merely defines the tests; they run once the suite is instantiated with its parameters,
// here the database engines. A new test in this suite is picked up without further registration.
QUORBIT_ON_ALL_ENGINES(ReceiptJournal);
