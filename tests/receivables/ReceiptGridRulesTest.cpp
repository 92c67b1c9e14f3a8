/*
 * The receipt grid reacts each time the cursor leaves a column, and these tests call the routine
 * behind each column directly, without a window. A context made by grid() carries the settings,
 * customer, date and receipt class; the routine then fills in the line or throws a Refusal with a
 * text and the column to return to. The order of columns matters: type, number and instalment
 * identify what is owed, later columns split the money between fee, discount and capital, and the
 * capital column sums the receipt. Further tests cover picking from the pending list, deleting
 * lines, and lookups made on leaving the grid.
 */
#include "receivables/ReceiptGridRules.h"

#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "receivables/ReceivablesFixture.h"

#include <functional>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// What a routine refused with: its text and the grid column the cursor goes to;
// both empty when it did not refuse.
struct Refused {
    QString text;
    QString focus;
    // Comparing text and column together lets one EXPECT_EQ check both, and Refused{} stands for
    // "no refusal".
    bool operator==(const Refused&) const = default;
};

// GoogleTest prints a failed comparison through this operator; without it the message would show
// raw bytes.
std::ostream& operator<<(std::ostream& out, const Refused& r)
{
    return out << '"' << r.text.toStdString() << "\" at column \"" << r.focus.toStdString() << '"';
}

// Just a Refusal is turned into a value. Another exception, such as the SilentAbort after a
// declined question, passes through, so the tests that expect one catch it themselves.
Refused RefusalOf(const std::function<void()>& run)
{
    try {
        run();
    } catch (const Refusal& r) {
        return {r.text(), r.focus()};
    }
    return {};
}

// Customer C1 owes invoice FC-100 in two instalments of 100.00 (due 10/01 and
// 10/02/2025, in DOP); FC affects receivables and promissory notes. The receipt is an
// income receipt (RI, credit side) dated 20/01/2025 with 60.00 still to apply at rate 1.
class ReceiptGrid : public ReceivablesTest {
protected:
    void SetUp() override
    {
        ReceivablesTest::SetUp();
        typeAffects("FC", "S", "S");
        receivable({.item = 1, .pag = "01"});
        receivable({.item = 2, .pag = "02", .due = QDate(2025, 2, 10)});
        // A rate must be set, since the instalment and capital discount columns refuse a receipt
        // whose rate is 0.
        receipt.mon_tasa = 1;
        receipt.pendingToApply = M("60");
        // The grid starts with one blank line, which most tests overwrite through lines[0].
        receipt.lines << ReceiptLine();
    }

    // The context is built from the fixture's current values, so a test changes settings or
    // related before it calls this. The defaults describe an income receipt, where discounts and
    // the order of instalments apply.
    ReceiptGridContext grid(const QString& typeClass = "RI", bool creditSide = true)
    {
        return {ctx(), settings, {"C1", related}, kReceiptDate, typeClass, creditSide};
    }

    // The line holds the typed codes and no amounts. The number is text, as in the grid, so
    // malformed numbers can be tried too.
    static ReceiptLine Typed(const QString& type, const QString& number, const QString& pag = {})
    {
        ReceiptLine line;
        line.tdo_codigo = type;
        line.cxc_codigo = number;
        line.pag_codigo = pag;
        return line;
    }

    // Ten days after the first instalment falls due, so limits of 9 and 10 days fall on either
    // side of it.
    const QDate kReceiptDate{2025, 1, 20};
    ReceivableRuleSettings settings;
    bool related = false;
    Receipt receipt;
};

// Column 0: the type typed, as it stays in the line, or the refusal (cursor on column 0).
TEST_P(ReceiptGrid, LeavingTheTypeColumn)
{
    // Each extra type fails a different check: DV affects receivables but is of the credit side,
    // and FC2 would do except that the customer owes nothing under it.
    type("DV", "DV", "C");
    typeAffects("DV", "S", "N");
    type("FC2", "FT", "D");
    typeAffects("FC2", "S", "S");
    struct Case {
        const char* typed;
        const char* kept;
        const char* refusal;
    } cases[] = {
        {"fc", "FC", ""},
        {"", "", ""},
        {"ZZ", "ZZ", "Documento no encontrado. Por favor verifique."},
        {"F'C", "F'C", "Documento no encontrado. Por favor verifique."},
        {"nc", "nc", "Este documento no afecta CXC. Por favor verifique."},
        {"DV", "DV", "Documento no válido. Por favor verifique."},
        {"FC2", "FC2", "Documento no definido para este cliente. Por favor verifique."},
    };
    // The same answers whether each check reads the open instalments or the window keeps them.
    CustomerOpenTypes kept;
    // The cast gives both elements of the list the same type, which the deduction of the loop's
    // range needs. The null pointer makes each check read for itself, and the second pass shares
    // one store over all its cases.
    for (CustomerOpenTypes* openTypes : {static_cast<CustomerOpenTypes*>(nullptr), &kept}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            SCOPED_TRACE(openTypes ? "kept" : "read");
            ReceiptGridContext g = grid();
            g.openTypes = openTypes;
            ReceiptLine line = Typed(c.typed, {});
            const Refused refused = RefusalOf([&] { CheckReceiptLineType(g, line); });
            // A refusal text that is not empty also decides the expected column, so accepted cases
            // compare with an empty Refused.
            EXPECT_EQ(refused, (Refused{c.refusal, *c.refusal ? "0" : ""}));
            EXPECT_EQ(line.tdo_codigo, c.kept);
        }
    }
}

// With the window's kept types, a second line's type reads only the type itself; another
// customer, or types forgotten after a save, are read again.
TEST_P(ReceiptGrid, TheTypeColumnReadsTheOpenInstalmentsOncePerCustomer)
{
    CustomerOpenTypes kept;
    ReceiptGridContext g = grid();
    g.openTypes = &kept;
    // Counts the SQL statements of one check as the difference of the connection's counter, while
    // also verifying the answer. An unwanted extra query therefore fails the test even if the
    // result is right.
    const auto statements = [&](const char* typed, const char* refusal = "") {
        ReceiptLine line = Typed(typed, {});
        const quint64 before = db().statementsRun();
        EXPECT_EQ(RefusalOf([&] { CheckReceiptLineType(g, line); }).text, refusal) << typed;
        return db().statementsRun() - before;
    };
    EXPECT_EQ(statements("FC"), 2u) << "the type and the customer's open instalments";
    EXPECT_EQ(statements("fc"), 1u) << "a second line: the type alone";
    // The customer is changed in the context while the store stays the same, so the store has to
    // notice for itself that it holds someone else's types.
    g.customer.clt_codigo = "C2";
    EXPECT_EQ(statements("FC", "Documento no definido para este cliente. Por favor verifique."), 2u)
        << "another customer's open instalments";
    g.customer.clt_codigo = "C1";
    // Going back to the first customer costs a second read: the store keeps the types of one
    // customer at a time.
    EXPECT_EQ(statements("FC"), 2u);
    // After a save the open instalments may have changed, which is why the window must be able to
    // drop what it kept.
    kept.forget();
    EXPECT_EQ(statements("FC"), 2u) << "read again once forgotten";
    EXPECT_EQ(statements("FC"), 1u);
}

// Column 1: the document's currency, and on an income receipt without an instalment
// yet the document's authorised capital discount.
TEST_P(ReceiptGrid, LeavingTheNumberColumn)
{
    // Document 300 exists but belongs to C2, so it must get the same refusal as a number that does
    // not exist.
    receivable({.number = 300, .customer = "C2"});
    // The blank instalment code makes this a discount of the whole document, which is why a line
    // that already names instalment 01 does not receive the 15.
    authorised({.pag = "", .capital = "15"});
    struct Case {
        const char* type;
        const char* number;
        const char* pag;
        const char* typeClass;
        const char* discount;
        const char* refusal;
    } cases[] = {
        {"FC", "100", "", "RI", "15", ""},
        {"FC", "100", "01", "RI", "0", ""},
        {"FC", "100", "", "OI", "0", ""},
        {"FC", "", "", "RI", "0", ""},
        {"", "100", "", "RI", "0", "Debe especificar un tipo."},
        {"FC", "999", "", "RI", "0", "Transacción no definida para este cliente. Por favor verifique."},
        {"FC", "300", "", "RI", "0", "Transacción no definida para este cliente. Por favor verifique."},
        {"FC", "100'", "", "RI", "0", "Transacción no definida para este cliente. Por favor verifique."},
        {"FC", "1' OR '1'='1", "", "RI", "0", "Transacción no definida para este cliente. Por favor verifique."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.number) + "/" + c.typeClass);
        ReceiptLine line = Typed(c.type, c.number, c.pag);
        const Refused refused = RefusalOf([&] { CheckReceiptLineNumber(grid(c.typeClass), line); });
        EXPECT_EQ(refused, (Refused{c.refusal, *c.refusal ? "1" : ""}));
        EXPECT_EQ(line.capitalDiscount, M(c.discount));
        // The currency is set just when a number was given and accepted. A blank number passes
        // without a refusal and leaves the currency empty.
        EXPECT_EQ(line.mon_codigo, !*c.refusal && *c.number ? "DOP" : "");
    }
}

// Column 2 refusals: each leaves the line as it was, with the cursor on column 2.
TEST_P(ReceiptGrid, LeavingTheInstalmentColumnRefuses)
{
    type("FP", "FT", "D");
    // FP affects receivables but not notes, the one condition its case below has to break.
    typeAffects("FP", "S", "N");
    receivable({.tdo = "FP", .number = 500});
    // A remainder of 0.04 counts as nothing owed, so the instalment cannot be paid again.
    receivable({.number = 600, .pag = "01", .balance = "0.04"});
    // This line pays 40 of the 100 of instalment 01. It therefore leaves 02 blocked, and it also
    // makes a second line for 01 a duplicate.
    ReceiptLine paysFirst = Typed("FC", "100", "01");
    paysFirst.capital = M("40");
    struct Case {
        const char* name;
        ReceiptLine line;
        std::vector<ReceiptLine> others;
        double rate;
        const char* refusal;
    } cases[] = {
        {"no number", Typed("FC", "", "01"), {}, 1, "Debe especificar un numero."},
        {"no such instalment", Typed("FC", "100", "09"), {}, 1,
         "Cuota o pagaré no definida para este documento. Por favor verifique."},
        {"quote in the code", Typed("FC", "100", "0'1"), {}, 1,
         "Cuota o pagaré no definida para este documento. Por favor verifique."},
        {"quote in the number", Typed("FC", "100'", "01"), {}, 1,
         "Cuota o pagaré no definida para este documento. Por favor verifique."},
        {"quote in the type", Typed("F'C", "100", "01"), {}, 1,
         "Cuota o pagaré no definida para este documento. Por favor verifique."},
        {"type without notes", Typed("FP", "500", "01"), {}, 1,
         "Este tipo de documento no afecta pagaré. Por favor verifique."},
        {"nothing owed", Typed("FC", "600", "01"), {}, 1, "Este pagaré no tiene balance pendiente."},
        {"earlier instalment open", Typed("FC", "100", "02"), {}, 1, "Antes debe afectar el pagare anterior."},
        {"earlier instalment partly paid here", Typed("FC", "100", "02"), {paysFirst}, 1,
         "Antes debe afectar el pagare anterior."},
        {"instalment already on a line", Typed("FC", "100", "01"), {paysFirst}, 1,
         "Esta cuota ya existe en este documento!!!"},
        {"no rate", Typed("FC", "100", "01"), {}, 0, "Debe especificar una moneda."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Receipt r = receipt;
        r.mon_tasa = c.rate;
        // The other lines go in first, so the line under test is the last one and row points to
        // it.
        r.lines = QList<ReceiptLine>(c.others.begin(), c.others.end());
        r.lines << c.line;
        const int row = int(r.lines.size()) - 1;
        const Refused refused = RefusalOf([&] { CheckReceiptLineInstalment(grid(), r, row); });
        EXPECT_EQ(refused, (Refused{c.refusal, "2"}));
        // Balance, capital and due date still being unset shows that the refusal came before the
        // line was filled.
        EXPECT_EQ(r.lines.at(row).balance, Money());
        EXPECT_EQ(r.lines.at(row).capital, Money());
        EXPECT_FALSE(r.lines.at(row).fecha_vence.isValid());
    }
}

// The order of instalments passes once the earlier one is settled by another line of
// the receipt, and compares numeric codes as numbers.
TEST_P(ReceiptGrid, LeavingTheInstalmentColumnAcceptsInOrder)
{
    // As text "100" sorts before "11", so a text comparison would hold back the eleventh
    // instalment for the hundredth. The tenth is already paid and blocks nothing.
    receivable({.number = 700, .item = 10, .pag = "10", .balance = "0"});
    receivable({.number = 700, .item = 11, .pag = "11"});
    receivable({.number = 700, .item = 100, .pag = "100"});
    ReceiptLine settlesFirst = Typed("FC", "100", "01");
    // Capital of 95 and discount of 5 settle the 100 together; counting the capital alone would
    // leave 5 open and block instalment 02.
    settlesFirst.capital = M("95");
    settlesFirst.capitalDiscount = M("5");
    struct Case {
        const char* name;
        ReceiptLine line;
        std::vector<ReceiptLine> others;
        const char* typeClass;
    } cases[] = {
        {"earlier settled on the receipt", Typed("FC", "100", "02"), {settlesFirst}, "RI"},
        {"eleventh before the hundredth", Typed("FC", "700", "11"), {}, "RI"},
        {"no order outside income receipts", Typed("FC", "100", "02"), {}, "OI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Receipt r = receipt;
        r.lines = QList<ReceiptLine>(c.others.begin(), c.others.end());
        r.lines << c.line;
        const int row = int(r.lines.size()) - 1;
        EXPECT_EQ(RefusalOf([&] { CheckReceiptLineInstalment(grid(c.typeClass), r, row); }), Refused{});
        // The balance filled in shows that the routine ran to its end and did not merely avoid a
        // refusal.
        EXPECT_EQ(r.lines.at(row).balance, M("100"));
    }
}

struct InstalmentFill {
    const char* name;
    // Changes the settings for one case, starting from defaults that the test restores before each
    // case.
    std::function<void(ReceivableRuleSettings&)> setup;
    const char* typeClass;
    double rate;
    const char* typedCapital;
    // A fee already recorded on the instalment, which the rule's own fee is added to when one is
    // charged.
    const char* storedFee;
    bool related;
    // What the line holds after leaving column 2.
    const char* lateFee;
    const char* lateFeeDiscount;
    const char* capitalDiscount;
    const char* capital;
    const char* balanceAfter;
};

class ReceiptGridInstalmentFill : public ReceiptGrid {
protected:
    // Stores the instalment, types the line and leaves column 2. The steps have to keep this
    // order, because the check reads the settings, the stored row and the receipt's rate.
    void fill(const InstalmentFill& c)
    {
        c.setup(settings);
        related = c.related;
        receivable({.number = 200, .pag = "01", .storedFee = c.storedFee});
        receipt.mon_tasa = c.rate;
        receipt.lines[0] = Typed("FC", "200", "01");
        receipt.lines[0].capital = M(c.typedCapital);
        // A fee of 3 is put in beforehand to show whether the routine clears it: it does when it
        // proposes the capital and does not when the capital was typed.
        receipt.lines[0].lateFeeCollected = M("3");
        CheckReceiptLineInstalment(grid(c.typeClass), receipt, 0);
    }
};

// Invoice FC-200 owes 100.00 in instalment 01, due 10/01/2025; the receipt is dated ten
// days later with 60.00 to apply.
TEST_P(ReceiptGridInstalmentFill, FillsTheLine)
{
    // With 60 left to apply the capital proposed is 60, or 30 at a rate of 2. The balance after is
    // still the full 100 at this point, because the capital is taken off when its own column is
    // left; with a typed capital of 25 it is not touched and stays 0.
    const auto cases = {
        InstalmentFill{"capital from what is left to apply", [](auto&) {}, "RI", 1, "0", "0", false,
                       "0", "0", "0", "60", "100"},
        InstalmentFill{"at the receipt's rate", [](auto&) {}, "RI", 2, "0", "0", false, "0", "0", "0", "30", "100"},
        InstalmentFill{"a capital typed stays", [](auto&) {}, "RI", 1, "25", "0", false, "0", "0", "0", "25", "0"},
        InstalmentFill{"late fee of the rule plus the stored fee",
                       [](ReceivableRuleSettings& s) {
                           // The fee is 5% of 100 plus the 2 stored, 7 in all.
                           s.chargeLateFees = true;
                           s.lateFeePercent = 5;
                       },
                       "RI", 1, "0", "2", false, "7", "0", "0", "60", "100"},
        InstalmentFill{"no fee within the grace days",
                       [](ReceivableRuleSettings& s) {
                           // The receipt is exactly ten days late and ten days are allowed, so the
                           // last day still counts as within the grace. The stored fee of 2 is
                           // left out as well.
                           s.chargeLateFees = true;
                           s.lateFeePercent = 5;
                           s.lateFeeGraceDays = 10;
                       },
                       "RI", 1, "0", "2", false, "0", "0", "0", "60", "100"},
        InstalmentFill{"no fee for a related customer",
                       [](ReceivableRuleSettings& s) {
                           // The same settings that gave 7 above give nothing for a related
                           // customer, the stored fee included.
                           s.chargeLateFees = true;
                           s.lateFeePercent = 5;
                       },
                       "RI", 1, "0", "2", true, "0", "0", "0", "60", "100"},
        InstalmentFill{"stored fee when counting from the last payment",
                       [](ReceivableRuleSettings& s) { s.baseOnLastPayment = true; }, "RI", 1, "0", "2", false,
                       "2", "0", "0", "60", "100"},
        InstalmentFill{"prompt-payment discount within its days",
                       [](ReceivableRuleSettings& s) {
                           // The receipt is dated ten days after the due date and the limit is
                           // ten, so 10% of 100 is given. The next case lowers the limit to nine
                           // and gets none.
                           s.proposeDiscount = true;
                           s.discountPercent = 10;
                           s.discountGraceDays = 10;
                       },
                       "RI", 1, "0", "0", false, "0", "0", "10", "60", "100"},
        InstalmentFill{"no prompt-payment discount after its days",
                       [](ReceivableRuleSettings& s) {
                           s.proposeDiscount = true;
                           s.discountPercent = 10;
                           s.discountGraceDays = 9;
                       },
                       "RI", 1, "0", "0", false, "0", "0", "0", "60", "100"},
        InstalmentFill{"no discounts outside income receipts",
                       [](ReceivableRuleSettings& s) {
                           // These settings gave a discount of 10 on an income receipt; the class
                           // OI alone makes the difference here.
                           s.proposeDiscount = true;
                           s.discountPercent = 10;
                           s.discountGraceDays = 10;
                       },
                       "OI", 1, "0", "0", false, "0", "0", "0", "60", "100"},
    };
    for (const InstalmentFill& c : cases) {
        SCOPED_TRACE(c.name);
        // Settings, line and stored instalment are all reset, because each case changes just what
        // it needs and inserts FC-200 again.
        settings = {};
        receipt.lines = {ReceiptLine()};
        db().execute("DELETE FROM transacciones_cxc WHERE cxc_codigo = 200");
        fill(c);
        const ReceiptLine& line = receipt.lines.at(0);
        EXPECT_EQ(line.fecha_vence, QDate(2025, 1, 10));
        EXPECT_EQ(line.balance, M("100"));
        EXPECT_EQ(line.lateFee, M(c.lateFee));
        EXPECT_EQ(line.lateFeeDiscount, M(c.lateFeeDiscount));
        EXPECT_EQ(line.capitalDiscount, M(c.capitalDiscount));
        EXPECT_EQ(line.capital, M(c.capital));
        EXPECT_EQ(line.balanceAfter, M(c.balanceAfter));
        // A line filled here starts collecting no fee; a typed capital keeps its fee.
        EXPECT_EQ(line.lateFeeCollected, M(c.typedCapital) > Money() ? M("3") : Money());
    }
}

// Authorised discounts of the instalment win over the prompt-payment discount.
TEST_P(ReceiptGridInstalmentFill, TakesTheAuthorisedDiscounts)
{
    authorised({.number = 200, .capital = "12", .lateFee = "3"});
    // The larger amounts of instalment 02 are there to be ignored; a lookup by document alone
    // could return them.
    authorised({.number = 200, .pag = "02", .capital = "40", .lateFee = "40"});
    // The settings would propose 10, so a result of 12 can come just from the authorisation. The
    // expected figures inside this object are not read by fill; the checks below state them again.
    fill(InstalmentFill{"", [](ReceivableRuleSettings& s) {
                            s.proposeDiscount = true;
                            s.discountPercent = 10;
                            s.discountGraceDays = 10;
                        },
                        "RI", 1, "0", "0", false, "0", "3", "12", "60", "100"});
    EXPECT_EQ(receipt.lines.at(0).capitalDiscount, M("12"));
    EXPECT_EQ(receipt.lines.at(0).lateFeeDiscount, M("3"));
}

// Column 5: "Pendiente Aplicar" caps the fee collected, then the capital.
TEST_P(ReceiptGrid, LeavingTheLateFeeColumn)
{
    struct Case {
        const char* pending;
        const char* collected;
        const char* keptCollected;
        const char* keptCapital;
    } cases[] = {
        {"8", "0", "8", "0"},       // the fee takes all there is
        {"50", "10", "10", "40"},   // the rest goes to capital
        {"200", "10", "10", "70"},  // enough for all: nothing changes
        {"0", "0", "0", "70"},      // nothing left to apply: nothing changes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pending);
        // The reference points into the receipt's own list, so it shows what the routine writes.
        // It would dangle if a line were added or the list reallocated meanwhile.
        ReceiptLine& line = receipt.lines[0];
        line = Typed("FC", "100", "01");
        line.balance = M("100");
        line.lateFee = M("10");
        line.lateFeeCollected = M(c.collected);
        line.capital = M("70");
        receipt.pendingToApply = M(c.pending);
        LateFeeLeft(receipt, 0);
        EXPECT_EQ(line.lateFeeCollected, M(c.keptCollected));
        EXPECT_EQ(line.capital, M(c.keptCapital));
    }
}

// Column 6: the user may discount 10% of a fee of 10.00 without asking; beyond, the
// question; an authorised discount replaces the typed one.
TEST_P(ReceiptGrid, LeavingTheLateFeeDiscountColumn)
{
    // The authorisation belongs to instalment 02, so the rows for 01 depend on the user's
    // percentage alone.
    authorised({.number = 100, .pag = "02", .lateFee = "4"});
    settings.userLateFeeDiscountPercent = 10;
    struct Case {
        const char* pag;
        const char* typed;
        std::optional<bool> answer;  // none: no question may be asked
        bool stops;
        const char* discount;
        const char* collected;
        const char* mark;
    } cases[] = {
        {"01", "1", std::nullopt, false, "1", "9", ""},
        {"01", "5", true, false, "5", "5", "S"},
        {"01", "5", false, true, "0", "0", "N"},
        {"02", "2", std::nullopt, false, "4", "6", ""},
        {"02", "6", std::nullopt, false, "4", "6", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pag) + " " + c.typed);
        ScriptedPrompt asked;
        if (c.answer)
            asked.queueAnswer(*c.answer);
        ReceiptLine& line = receipt.lines[0];
        line = Typed("FC", "100", c.pag);
        line.lateFee = M("10");
        line.lateFeeDiscount = M(c.typed);
        // A declined question ends in a SilentAbort, which carries no message for the user because
        // the user has just answered.
        bool stopped = false;
        try {
            LateFeeDiscountLeft(grid(), receipt, 0, asked);
        } catch (const SilentAbort&) {
            stopped = true;
        }
        EXPECT_EQ(stopped, c.stops);
        // The text is compared as a list, so a question too many fails as surely as a missing one.
        EXPECT_EQ(asked.questions,
                  c.answer ? QStringList{"Descuento no autorizado. Desea enviar una solicitud de autorización?"}
                           : QStringList{});
        EXPECT_EQ(line.lateFeeDiscount, M(c.discount));
        EXPECT_EQ(line.lateFeeCollected, M(c.collected));
        EXPECT_EQ(line.authorisation, c.mark);
    }
}

// Column 8: 10% of a balance of 100.00 is the user's own; the capital comes from
// what is left to apply when none was typed, never beyond the balance less the
// discount.
TEST_P(ReceiptGrid, LeavingTheCapitalDiscountColumn)
{
    // Instalment 02 has 20 authorised, which replaces the 5 typed in the last row even though that
    // lies within the user's own 10.
    authorised({.number = 100, .pag = "02", .capital = "20"});
    settings.userCapitalDiscountPercent = 10;
    struct Case {
        const char* pag;
        const char* typed;
        const char* typedCapital;
        std::optional<bool> answer;
        bool stops;
        const char* discount;
        const char* capital;
        const char* after;
        const char* mark;
    } cases[] = {
        {"01", "10", "0", std::nullopt, false, "10", "60", "90", "N"},
        {"01", "10", "105", std::nullopt, false, "10", "90", "90", "N"},
        {"01", "10", "50", std::nullopt, false, "10", "50", "90", "N"},
        {"01", "25", "0", true, false, "25", "60", "75", "S"},
        {"01", "25", "0", false, true, "0", "0", "0", "N"},
        {"02", "5", "0", std::nullopt, false, "20", "60", "80", "N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pag) + " " + c.typed + " " + c.typedCapital);
        ScriptedPrompt asked;
        if (c.answer)
            asked.queueAnswer(*c.answer);
        ReceiptLine& line = receipt.lines[0];
        line = Typed("FC", "100", c.pag);
        line.balance = M("100");
        line.capitalDiscount = M(c.typed);
        line.capital = M(c.typedCapital);
        bool stopped = false;
        try {
            CapitalDiscountLeft(grid(), receipt, 0, asked);
        } catch (const SilentAbort&) {
            stopped = true;
        }
        EXPECT_EQ(stopped, c.stops);
        EXPECT_EQ(asked.questions.size(), c.answer ? 1 : 0);
        EXPECT_EQ(line.capitalDiscount, M(c.discount));
        EXPECT_EQ(line.capital, M(c.capital));
        EXPECT_EQ(line.balanceAfter, M(c.after));
        EXPECT_EQ(line.authorisation, c.mark);
    }
}

TEST_P(ReceiptGrid, ACapitalDiscountNeedsTheMinimumInstalments)
{
    settings.userCapitalDiscountPercent = 10;
    settings.minimumInstalmentsForDiscount = 3;
    receipt.lines[0] = Typed("FC", "100", "01");
    receipt.lines[0].balance = M("100");
    receipt.lines[0].capitalDiscount = M("5");
    // The document has two instalments and three are required, so even a discount within the
    // user's percentage is refused.
    const Refused tooFew{"STOP!!! Este descuento no está permitido para la cantidad de cuotas de esta factura.", "8"};
    EXPECT_EQ(RefusalOf([&] { CapitalDiscountLeft(grid(), receipt, 0, prompt); }), tooFew);
    EXPECT_TRUE(prompt.shown.isEmpty()) << "the window shows the refusal";
    EXPECT_EQ(receipt.lines[0].capitalDiscount, Money()) << "the discount is cleared";

    // A third instalment ("CI" does not count, a down payment neither).
    receivable({.item = 3, .pag = "CI"});
    receivable({.item = 4, .pag = "INI"});
    // The refusal cleared the discount, so it has to be typed again before each attempt; a
    // discount of zero would not put the rule to the test.
    receipt.lines[0].capitalDiscount = M("5");
    EXPECT_EQ(RefusalOf([&] { CapitalDiscountLeft(grid(), receipt, 0, prompt); }), tooFew);
    // Instalment 03 is the third that counts, which lifts the refusal.
    receivable({.item = 5, .pag = "03"});
    receipt.lines[0].capitalDiscount = M("5");
    EXPECT_NO_THROW(CapitalDiscountLeft(grid(), receipt, 0, prompt));
    EXPECT_EQ(receipt.lines[0].capitalDiscount, M("5"));
}

// Without a rate the grid takes no amount: the line stays as it was.
TEST_P(ReceiptGrid, ACapitalDiscountWithoutARateTakesNoCapital)
{
    settings.userCapitalDiscountPercent = 10;
    // What is left to apply is converted at the receipt's rate, so without one no capital can be
    // proposed.
    receipt.mon_tasa = 0;
    receipt.lines[0] = Typed("FC", "100", "01");
    receipt.lines[0].balance = M("100");
    receipt.lines[0].capitalDiscount = M("10");
    EXPECT_EQ(RefusalOf([&] { CapitalDiscountLeft(grid(), receipt, 0, prompt); }),
              (Refused{"Debe especificar una moneda.", "8"}));
    EXPECT_EQ(receipt.lines[0].capital, Money());
    EXPECT_EQ(receipt.lines[0].balanceAfter, Money());
    EXPECT_EQ(receipt.lines[0].authorisation, "");
}

// Column 9 on a credit-side receipt: capital plus discount may not pass the balance;
// the late fee collected gives no room.
TEST_P(ReceiptGrid, LeavingTheCapitalColumnBoundsTheCapital)
{
    struct Case {
        const char* capital;
        const char* discount;
        bool creditSide;
        const char* box;
        const char* after;
    } cases[] = {
        {"105", "0", true, "100-105", ""},
        {"95.5", "5", true, "100-100.5", ""},
        {"95", "5", true, "", "0"},
        {"60", "0", true, "", "40"},
        {"105", "0", false, "", "205"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.capital) + (c.creditSide ? " C" : " D"));
        ScriptedPrompt shown;
        ReceiptLine& line = receipt.lines[0];
        line = Typed("FC", "100", "01");
        line.balance = M("100");
        line.lateFee = M("10");
        // The 10 collected as fee must not widen the limit, so 105 is refused although fee and
        // balance together come to 110.
        line.lateFeeCollected = M("10");
        line.capitalDiscount = M(c.discount);
        line.capital = M(c.capital);
        // The copy is taken before the call because line refers to the same element the routine
        // works on.
        const ReceiptLine before = line;
        const Refused refused = RefusalOf([&] { CapitalLeft(grid("RI", c.creditSide), receipt, 0, shown); });
        if (*c.box) {
            EXPECT_EQ(refused, (Refused{"Este valor es mayor el balance pendiente.", "9"}));
            EXPECT_EQ(shown.shown, QStringList{c.box});
            EXPECT_EQ(line.balanceAfter, before.balanceAfter);
            // The totals are not summed when the line itself is refused.
            EXPECT_EQ(receipt.applied, Money());
        } else {
            EXPECT_EQ(refused, Refused{});
            EXPECT_EQ(line.balanceAfter, M(c.after));
            EXPECT_TRUE(shown.shown.isEmpty());
        }
    }
}

// Column 9's totals: "Aplicado" over every line; "Pendiente Aplicar" from "Monto a
// Pagar" when one was typed, else the net less "Aplicado" at the rate (0.00 below 1).
TEST_P(ReceiptGrid, LeavingTheCapitalColumnSumsTheReceipt)
{
    struct Case {
        const char* amountToPay;
        double rate;
        bool stops;
        const char* pending;
    } cases[] = {
        {"100", 1, false, "10"},
        {"0", 1, false, "0"},
        {"0", 2, false, "0"},
        {"80", 1, true, "-10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amountToPay);
        ScriptedPrompt shown;
        Receipt r = receipt;
        r.amountToPay = M(c.amountToPay);
        r.mon_tasa = c.rate;
        // This net is a leftover value to be replaced: after the sum it has to be 90, the amount
        // applied.
        r.net = M("500");
        r.lines = {Typed("FC", "100", "01"), Typed("FC", "100", "02")};
        r.lines[0].balance = M("100");
        r.lines[0].lateFeeCollected = M("10");
        r.lines[0].capital = M("50");
        r.lines[1].balance = M("100");
        r.lines[1].capital = M("30");
        const Refused beyondAmountToPay{"STOP!!! La total aplicado es mayor que el monto a pagar!!!", "9"};
        EXPECT_EQ(RefusalOf([&] { CapitalLeft(grid(), r, 1, shown); }), c.stops ? beyondAmountToPay : Refused{});
        EXPECT_TRUE(shown.shown.isEmpty());
        // Fee and capital of both lines count, 10 + 50 + 30 = 90. These totals are checked in the
        // refused case too, so they are written before the refusal is thrown.
        EXPECT_EQ(r.applied, M("90"));
        EXPECT_EQ(r.net, M("90"));
        EXPECT_EQ(r.pendingToApply, M(c.pending));
        EXPECT_EQ(r.lines[1].balanceAfter, M("70"));
    }
}

QList<PendingLine> PendingList()
{
    auto line = [](qint64 number, const char* pag, const char* balance, const char* fee, QDate due) {
        PendingLine p;
        p.tdo_codigo = "FC";
        p.cxc_codigo = number;
        p.pag_codigo = pag;
        p.fecha_vence = due;
        p.balance = Money::parse(balance);
        p.lateFee = Money::parse(fee);
        p.mon_codigo = "DOP";
        return p;
    };
    // Two instalments of one document, one of another that falls due a day after the second, and a
    // last line without a due date.
    return {line(100, "01", "100", "10", QDate(2025, 1, 10)), line(100, "02", "100", "0", QDate(2025, 1, 20)),
            line(200, "01", "50", "0", QDate(2025, 1, 21)), line(300, "01", "30", "0", QDate())};
}

// A double-click takes the whole balance as capital and the whole fee as collected;
// the second line of a document waits for the first.
TEST(ReceiptGridPendingList, TakingALine)
{
    struct Case {
        int listRow;
        const char* refusal;
        const char* capital;
        const char* collected;
    } cases[] = {
        {0, "", "100", "10"},
        {1, "STOP!!! Antes debe seleccionar el pago anterior.", "0", "0"},
        {2, "", "50", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listRow);
        Receipt receipt;
        receipt.lines << ReceiptLine();
        // These discounts are leftovers from an earlier choice, and taking a line has to clear
        // them, because the whole balance is then paid as capital.
        receipt.lines[0].lateFeeDiscount = Money::parse("1");
        receipt.lines[0].capitalDiscount = Money::parse("2");
        const Refused refused = RefusalOf([&] { TakePendingLine(receipt, 0, PendingList(), c.listRow); });
        EXPECT_EQ(refused.text, c.refusal);
        const ReceiptLine& line = receipt.lines.at(0);
        EXPECT_EQ(line.capital, Money::parse(c.capital));
        EXPECT_EQ(line.lateFeeCollected, Money::parse(c.collected));
        if (*c.refusal) {
            EXPECT_TRUE(line.isBlank());
            // After a refusal there is no taken line to compare the remaining fields with.
            continue;
        }
        const PendingLine taken = PendingList().at(c.listRow);
        EXPECT_EQ(line.tdo_codigo, "FC");
        EXPECT_EQ(line.cxc_codigo, QString::number(taken.cxc_codigo));
        EXPECT_EQ(line.pag_codigo, taken.pag_codigo);
        EXPECT_EQ(line.fecha_vence, taken.fecha_vence);
        EXPECT_EQ(line.balance, taken.balance);
        EXPECT_EQ(line.lateFee, taken.lateFee);
        EXPECT_EQ(line.lateFeeDiscount, Money());
        EXPECT_EQ(line.capitalDiscount, Money());
        EXPECT_EQ(line.mon_codigo, "DOP");
    }
}

// The overdue amount counts balance plus fee of the lines due on or before the
// receipt date, the receipt date itself included.
TEST(ReceiptGridPendingList, OverdueAmount)
{
    // Up to the 20th this counts 100 + 10 + 100 = 210. The line due on the 21st is left out, and
    // so is the one without a date: an invalid QDate sorts before any real date, so a bare
    // comparison would have added its 30.
    EXPECT_EQ(OverdueAmount(PendingList(), QDate(2025, 1, 20)), Money::parse("210"));
    EXPECT_EQ(OverdueAmount(PendingList(), QDate(2025, 1, 19)), Money::parse("110"));
    EXPECT_EQ(OverdueAmount(PendingList(), QDate(2025, 1, 9)), Money());
}

// The lines apply 10 + 50 + 30 = 90 of a net of 200; applied and pending are left for the routine
// under test to work out.
Receipt TwoLines()
{
    Receipt receipt;
    receipt.net = Money::parse("200");
    receipt.lines << ReceiptLine() << ReceiptLine();
    receipt.lines[0].tdo_codigo = "FC";
    receipt.lines[0].lateFeeCollected = Money::parse("10");
    receipt.lines[0].capital = Money::parse("50");
    receipt.lines[1].tdo_codigo = "FT";
    receipt.lines[1].capital = Money::parse("30");
    return receipt;
}

TEST(ReceiptGridKeys, CtrlDeleteRemovesTheLineAndSumsAgain)
{
    Receipt receipt = TwoLines();
    DeleteReceiptLine(receipt, 0);
    ASSERT_EQ(receipt.lines.size(), 1);
    EXPECT_EQ(receipt.lines[0].tdo_codigo, "FT");
    EXPECT_EQ(receipt.applied, Money::parse("30"));
    // The net stays at 200, so removing the line that applied 60 leaves 200 - 30 = 170 pending.
    EXPECT_EQ(receipt.pendingToApply, Money::parse("170"));

    // The only line is emptied, not removed.
    DeleteReceiptLine(receipt, 0);
    // The grid must keep a line for the cursor to stand on, so the count does not fall to zero.
    ASSERT_EQ(receipt.lines.size(), 1);
    EXPECT_TRUE(receipt.lines[0].isBlank());
    EXPECT_FALSE(receipt.lines[0].carriesMoney());
    EXPECT_EQ(receipt.applied, Money());
    EXPECT_EQ(receipt.pendingToApply, Money::parse("200"));
}

// Classes FT, RE and OI apply the whole net; the others their lines.
TEST(ReceiptGridKeys, LeavingTheNetToApply)
{
    struct Case {
        const char* typeClass;
        const char* applied;
        const char* pending;
    } cases[] = {{"FT", "200", "0"}, {"RE", "200", "0"}, {"OI", "200", "0"}, {"RI", "90", "110"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeClass);
        Receipt receipt = TwoLines();
        // An old figure that has to be overwritten in each case, so a class that skipped the sum
        // would be noticed.
        receipt.pendingToApply = Money::parse("7");
        NetToApplyLeft(receipt, c.typeClass);
        EXPECT_EQ(receipt.applied, Money::parse(c.applied));
        EXPECT_EQ(receipt.pendingToApply, Money::parse(c.pending));
    }
}

// Authorised discounts: of one instalment, or of the document when no instalment is
// given; codes and numbers are values, never SQL.
TEST_P(ReceiptGrid, AuthorisedDiscounts)
{
    authorised({.pag = "01", .capital = "12", .lateFee = "3"});
    authorised({.pag = "02", .capital = "20"});
    struct Case {
        const char* type;
        const char* number;
        const char* pag;
        const char* capital;
        const char* lateFee;
    } cases[] = {
        {"FC", "100", "01", "12", "3"}, {"FC", "100", "02", "20", "0"},  {"FC", "100", "", "12", "3"},
        {"FC", "100", "03", "0", "0"},  {"FC", "100", "0'1", "0", "0"}, {"FC", "100'", "01", "0", "0"},
        {"F'C", "100", "01", "0", "0"}, {"FC", "200", "01", "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "-" + c.number + "/" + c.pag);
        // Without an instalment the answer is 12 and 3, the figures of a single authorisation and
        // not the sum of 32. An unknown code, or one with a quote, gives zeros and no error.
        const AuthorisedDiscount found = GetDesctoAutorizado(ctx(), "C1", c.type, c.number, c.pag);
        EXPECT_EQ(found.capital, M(c.capital));
        EXPECT_EQ(found.lateFee, M(c.lateFee));
    }
}

// Leaving the grid: the instalment codes of a document, and the first line whose
// number has no known type.
TEST_P(ReceiptGrid, LeavingTheGrid)
{
    receivable({.item = 3, .pag = "INI"});
    // The same document number at another location must not make code 01 appear twice.
    receivable({.number = 100, .item = 1, .location = "02"});
    // The down payment is among the codes here, though it does not count towards the minimum for a
    // discount.
    EXPECT_EQ(DocumentInstalmentCodes(ctx(), "C1", "FC", "100"), QList<QString>({"01", "02", "INI"}));
    EXPECT_TRUE(DocumentInstalmentCodes(ctx(), "C1", "FC", "100'").isEmpty());
    EXPECT_TRUE(DocumentInstalmentCodes(ctx(), "C1", "F'C", "100").isEmpty());

    Receipt r;
    r.lines = {Typed("FC", "100", "01"), Typed("ZZ", "", ""), Typed("RI", "5")};
    // The unknown type ZZ passes because its line has no number, and -1 says that no line was
    // found.
    EXPECT_EQ(FirstLineWithUnknownType(ctx(), r), -1);
    r.lines << Typed("Z'Z", "7") << Typed("", "8");
    EXPECT_EQ(FirstLineWithUnknownType(ctx(), r), 3);
    r.lines.removeAt(3);
    // With that line removed the one with a number and no type moves up to 3, so a blank type
    // counts as unknown once there is a number.
    EXPECT_EQ(FirstLineWithUnknownType(ctx(), r), 3);
}

QUORBIT_ON_ALL_ENGINES(ReceiptGrid);
// A derived fixture forms a suite of its own in GoogleTest, so its tests need this second line to
// run.
QUORBIT_ON_ALL_ENGINES(ReceiptGridInstalmentFill);

}  // namespace
