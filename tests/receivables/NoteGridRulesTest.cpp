/*
 * Checks the rules of the grid in which a credit or debit note is applied to a customer's
 * instalments. The tests follow a line's path: NotePendingList offers what is still available, the
 * column checks accept type, number and instalment, and NoteAppliedLeft works out the balance left
 * and the note's totals. distribuirpago fills the whole grid at once, and hayDuplicado looks for
 * repeated lines. What is available depends on stored balances, on other unposted work and on the
 * note's own lines, so most cases arrange those three and compare an amount or a refusal text. The
 * table-driven tests that store rows clear them before each case.
 */
#include "receivables/NoteGridRules.h"

#include "platform/Errors.h"
#include "receivables/ReceivablesFixture.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

// Customer C1 owes invoice FC-100 in instalments 01 (due 10/01) and 02 (due 10/02) of
// 100.00 each; the credit note type NC and the debit note type ND affect receivables.
class NoteGrid : public ReceivablesTest {
protected:
    // The net of 200.00 equals the two instalments together, so by default the note's own amount
    // does not limit what a case can apply.
    void SetUp() override
    {
        ReceivablesTest::SetUp();
        type("ND", "ND", "D");
        type("CR", "RI", "C");  // a collector receipt's type
        // A type needs this entry before a note may be applied to its documents;
        // TypeAndNumberChecks shows the refusals when the entry is absent or its second flag is N.
        for (const QString code : {"FC", "FT2", "NC", "ND", "RI"})
            typeAffects(code, "S", "S");
        receivable({.pag = "01", .due = QDate(2025, 1, 10)});
        receivable({.item = 2, .pag = "02", .due = QDate(2025, 2, 10)});
        note.doc.tdo_codigo = "NC";
        note.doc.clt_codigo = "C1";
        note.doc.net = M("200");
        note.doc.pendingToApply = M("200");
    }

    // The result is dereferenced at once, so the code must be one that the fixture has set up.
    NoteType noteType(const QString& code = "NC") { return *ReadNoteType(ctx(), code); }

public:
    // What the cases of a table arrange.
    using ReceivablesTest::application;
    using ReceivablesTest::receivable;
    using DatabaseTest::db;

    // Header and detail share the fixed key CR-7, so a case can hold one such receipt and the
    // tables must be emptied before the next. The state is stored on the header alone: P makes the
    // detail count against the instalment, A does not.
    void collectorReceipt(const char* amount, const QString& state, const QString& pag = "01")
    {
        db().insert(BaseTable("cobrador_recibo"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "CR"},
                                                      {"cre_codigo", 7}, {"cre_estado", state}});
        db().insert(BaseTable("cobrador_recibo_detalle"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "CR"}, {"cre_codigo", 7},
                        {"crd_item", 1}, {"clt_codigo", "C1"}, {"tdo_codigo_referencia", "FC"},
                        {"cxc_codigo_referencia", 100}, {"pag_codigo_referencia", pag},
                        {"crd_monto", M(amount).toVariant()}, {"crd_descuento", Money().toVariant()}});
    }

protected:
    // Builds a grid line on FC-100 without a balance. Tests that call NoteAppliedLeft directly set
    // the balance themselves, while CheckNoteLineInstalment fills it in.
    static ReceiptLine Line(const QString& pag, const char* applied = "0", const char* discount = "0")
    {
        ReceiptLine l;
        l.tdo_codigo = "FC";
        l.cxc_codigo = "100";
        l.pag_codigo = pag;
        l.capital = M(applied);
        l.capitalDiscount = M(discount);
        return l;
    }

    // The refusal text of a routine; empty when it passed.
    template <class F>
    QString refusalOf(F f)
    {
        // Only a Refusal becomes text; another exception, such as a database error, escapes and
        // fails the test instead of passing for a refusal.
        try {
            f();
        } catch (const Refusal& r) {
            return r.text();
        }
        return {};
    }

    NoteOnAccount note;
};

// What other unposted work does to an instalment: pending lines of credit-side
// transactions lower it, of debit-side ones raise it; posted or rejected work, other
// instalments, processed collector receipts and the note's own rows count for nothing.
TEST_P(NoteGrid, UnpostedApplicationsNetOtherPendingWork)
{
    // Each arrange function receives the fixture because the table is built before the cases run,
    // and the rows must be inserted after the clean-up in the loop.
    struct Case {
        const char* name;
        std::function<void(NoteGrid&)> arrange;
        const char* expected;
    };
    // The sign follows the side of the pending work. A pending receipt of 30 with a discount of 5
    // gives -35, since the discount also uses up the balance, while a pending debit note of 12
    // gives +12. Cases expecting 0 differ from a counted one in a single respect, such as state,
    // instalment or location.
    const QList<Case> cases{
        {"nothing", [](NoteGrid&) {}, "0"},
        {"pending receipt", [](NoteGrid& t) { t.application({.headerEstado = "P", .lineEstado = "P", .monto = "30", .descuento = "5"}); }, "-35"},
        {"posted receipt", [](NoteGrid& t) { t.application({.monto = "30"}); }, "0"},
        {"pending debit note", [](NoteGrid& t) { t.application({.tdo = "ND", .headerEstado = "P", .lineEstado = "P", .monto = "12"}); }, "12"},
        {"other instalment", [](NoteGrid& t) { t.application({.headerEstado = "P", .lineEstado = "P", .refPag = "02", .monto = "30"}); }, "0"},
        {"other location", [](NoteGrid& t) { t.application({.headerEstado = "P", .lineEstado = "P", .monto = "30", .location = "02"}); }, "0"},
        {"the note itself", [](NoteGrid& t) { t.application({.tdo = "NC", .number = 4, .headerEstado = "P", .lineEstado = "P", .monto = "30"}); }, "0"},
        {"pending collector receipt", [](NoteGrid& t) { t.collectorReceipt("40", "P"); }, "-40"},
        {"processed collector receipt", [](NoteGrid& t) { t.collectorReceipt("40", "A"); }, "0"},
        {"collector receipt of another instalment", [](NoteGrid& t) { t.collectorReceipt("40", "P", "02"); }, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The FC rows are the instalments themselves and stay; whatever an earlier case added
        // goes, or the amounts would pile up from case to case.
        db().execute("DELETE FROM transacciones_cxc WHERE tdo_codigo <> 'FC'");
        db().execute("DELETE FROM transacciones_cxc_detalle");
        db().execute("DELETE FROM cobrador_recibo");
        db().execute("DELETE FROM cobrador_recibo_detalle");
        c.arrange(*this);
        // The last two arguments name the note being edited, NC-4. Its own stored rows must not
        // count, or a note opened again would reduce the balance available to itself.
        EXPECT_EQ(UnpostedApplications(ctx(), "FC", 100, "01", "NC", 4), M(c.expected));
    }
}

// The pending list leaves out an instalment that unposted work or the note's own
// lines take whole, and lists the rest with what is left of it.
TEST_P(NoteGrid, PendingListShowsWhatIsLeftAvailable)
{
    struct Case {
        const char* name;
        std::function<void(NoteGrid&)> arrange;
        QList<ReceiptLine> lines;
        QStringList expected;  // instalment=available
    };
    // A small remainder counts as taken: 99.96 of 100.00 leaves 0.04 and the instalment disappears
    // from the list. With 60 pending it stays, showing 40.00. In the last case nothing is stored;
    // the grid line's 90 and its discount of 10 together cover the instalment.
    const QList<Case> cases{
        {"both open", [](NoteGrid&) {}, {}, {"01=100.00", "02=100.00"}},
        {"taken by an unposted receipt", [](NoteGrid& t) { t.application({.headerEstado = "P", .lineEstado = "P", .monto = "99.96"}); }, {}, {"02=100.00"}},
        {"partly taken by an unposted receipt", [](NoteGrid& t) { t.application({.headerEstado = "P", .lineEstado = "P", .monto = "60"}); }, {}, {"01=40.00", "02=100.00"}},
        {"taken by a collector receipt", [](NoteGrid& t) { t.collectorReceipt("100", "P"); }, {}, {"02=100.00"}},
        {"taken by the note's own line", [](NoteGrid&) {}, {Line("01", "90", "10")}, {"02=100.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("DELETE FROM transacciones_cxc WHERE tdo_codigo <> 'FC'");
        db().execute("DELETE FROM transacciones_cxc_detalle");
        db().execute("DELETE FROM cobrador_recibo");
        db().execute("DELETE FROM cobrador_recibo_detalle");
        c.arrange(*this);
        note.doc.lines = c.lines;
        // Joining instalment and balance into one text lets a single comparison check membership,
        // amounts and order.
        QStringList listed;
        for (const ReceiptLine& l : NotePendingList(ctx(), note, noteType()))
            listed << l.pag_codigo + "=" + l.balance.toText(2);
        EXPECT_EQ(listed, c.expected);
    }
}

// The pending list reads what every open document of the customer owes at once: a
// customer with six open invoices costs it the statements one with a single invoice
// does, and each invoice shows its own figure, reference and fiscal number.
TEST_P(NoteGrid, PendingListReadsAllOpenDocumentsAtOnce)
{
    // The list is built before the counter is read again. Calling NotePendingList inside the pair,
    // after the subtraction, would leave its statements out of the count.
    const auto statements = [this] {
        const quint64 before = db().statementsRun();
        const QList<ReceiptLine> listed = NotePendingList(ctx(), note, noteType());
        return std::pair{db().statementsRun() - before, listed};
    };
    const auto [one, single] = statements();
    ASSERT_EQ(single.size(), 2);
    // Each added invoice gets a reference and a fiscal number made from its own number, 101 giving
    // REF 101 and B0100000101, so data attached to the wrong document would show in the list.
    for (qint64 number = 101; number <= 105; ++number) {
        receivable({.number = number, .pag = "01"});
        db().execute("UPDATE transacciones_cxc SET cxc_referencia = ? WHERE tdo_codigo = ? AND cxc_codigo = ?",
                     {QStringLiteral("REF %1").arg(number), "FC", number});
        db().insert(BaseTable("facturas"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"},
                                               {"fac_codigo", number}, {"clt_codigo", "C1"}, {"fac_estado", "A"},
                                               {"fac_ncf", QStringLiteral("B01%1").arg(number, 8, 10, QLatin1Char('0'))}});
    }
    // Pending work on just one of the six invoices shows that adjustments are matched per
    // document: 103 drops to 70.00 and the others keep 100.00.
    application({.headerEstado = "P", .lineEstado = "P", .refNumber = 103, .monto = "30"});
    const auto [six, listed] = statements();
    // Equality is the point here: one extra statement per document would already make the second
    // count larger.
    EXPECT_EQ(six, one);
    QStringList shown;
    for (const ReceiptLine& l : listed)
        shown << QStringLiteral("%1/%2=%3 %4 %5").arg(l.cxc_codigo, l.pag_codigo, l.balance.toText(2), l.cxc_referencia,
                                                        l.fac_ncf);
    // Invoice 100 shows neither reference nor fiscal number, so its entries end in the two
    // separating spaces.
    EXPECT_EQ(shown, QStringList({"100/01=100.00  ", "100/02=100.00  ", "101/01=100.00 REF 101 B0100000101",
                                  "102/01=100.00 REF 102 B0100000102", "103/01=70.00 REF 103 B0100000103",
                                  "104/01=100.00 REF 104 B0100000104", "105/01=100.00 REF 105 B0100000105"}));
}

// Refunding a down payment lists the credit-side invoice rows only; a note on account
// the debit-side ones.
TEST_P(NoteGrid, RefundModeListsCreditSideRowsOnly)
{
    receivable({.tdo = "FT2", .number = 300, .pag = "INI", .balance = "50"});
    // The stored rows are the same for both calls; the flag alone decides which side is listed.
    note.refundMode = true;
    const QList<ReceiptLine> refund = NotePendingList(ctx(), note, noteType());
    ASSERT_EQ(refund.size(), 1);
    EXPECT_EQ(refund[0].tdo_codigo, "FT2");
    note.refundMode = false;
    for (const ReceiptLine& l : NotePendingList(ctx(), note, noteType()))
        EXPECT_EQ(l.tdo_codigo, "FC");
}

// A credit note on a later instalment waits until the earlier ones are covered, by the
// note's other lines or by unposted work; the down payment and the closing instalment
// never block.
TEST_P(NoteGrid, EarlierInstalmentsComeFirst)
{
    // The lines in before are placed ahead of a line for instalment 02, which is the one checked.
    struct Case {
        const char* name;
        std::function<void(NoteGrid&)> arrange;
        QList<ReceiptLine> before;
        const char* expected;
    };
    const QString blocked = "Antes debe afectar el pagare anterior.";
    // Covering means the whole balance: 90 on instalment 01 leaves 10 open and still blocks 02,
    // while 95 plus a discount of 5 makes 100 and lets it pass.
    const QList<Case> cases{
        {"01 still open", [](NoteGrid&) {}, {}, "Antes debe afectar el pagare anterior."},
        {"01 partly covered in the grid", [](NoteGrid&) {}, {Line("01", "90")}, "Antes debe afectar el pagare anterior."},
        {"01 covered in the grid", [](NoteGrid&) {}, {Line("01", "95", "5")}, ""},
        {"01 covered by an unposted receipt", [](NoteGrid& t) { t.application({.headerEstado = "P", .lineEstado = "P", .monto = "100"}); }, {}, ""},
        {"01 covered by a collector receipt", [](NoteGrid& t) { t.collectorReceipt("100", "P"); }, {}, ""},
        {"01 paid, INI and CI open",
         [](NoteGrid& t) {
             t.db().execute("UPDATE transacciones_cxc SET cxc_balance = 0 WHERE pag_codigo = '01'");
             // Both rows fall due in December 2024, ahead of instalment 02, so by date alone they
             // would count as earlier open instalments and block it.
             t.receivable({.item = 3, .pag = "INI", .due = QDate(2024, 12, 1)});
             t.receivable({.item = 4, .pag = "CI", .due = QDate(2024, 12, 2)});
         },
         {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // INI and CI are removed by instalment code because a filter on type alone would keep FC
        // rows. The balance reset that follows undoes the case that sets instalment 01 to 0.
        db().execute("DELETE FROM transacciones_cxc WHERE tdo_codigo <> 'FC' OR pag_codigo IN ('INI', 'CI')");
        db().execute("UPDATE transacciones_cxc SET cxc_balance = 100");
        db().execute("DELETE FROM transacciones_cxc_detalle");
        db().execute("DELETE FROM cobrador_recibo");
        db().execute("DELETE FROM cobrador_recibo_detalle");
        c.arrange(*this);
        note.doc.lines = c.before;
        // The line under check carries no amounts and goes last, so its row index is the size less
        // one.
        note.doc.lines << Line("02");
        const int row = int(note.doc.lines.size()) - 1;
        EXPECT_EQ(refusalOf([&] { CheckNoteLineInstalment(ctx(), note, noteType(), row); }), QString(c.expected));
    }
    Q_UNUSED(blocked);
}

// The instalment check takes the available balance and what the note has left to apply.
TEST_P(NoteGrid, InstalmentCheckFillsTheLine)
{
    // The pending 30 leaves 70 of the instalment available, and the note has 50 left to apply. The
    // line receives the smaller figure, 50, in place of the 80 it came with, and also the
    // instalment's due date.
    application({.headerEstado = "P", .lineEstado = "P", .monto = "30"});
    note.doc.pendingToApply = M("50");
    note.doc.lines = {Line("01", "80")};
    CheckNoteLineInstalment(ctx(), note, noteType(), 0);
    EXPECT_EQ(note.doc.lines[0].balance, M("70"));
    EXPECT_EQ(note.doc.lines[0].capital, M("50"));
    EXPECT_EQ(note.doc.lines[0].fecha_vence, QDate(2025, 1, 10));

    // A debit note takes the stored balance as it stands.
    NoteOnAccount debit = note;
    debit.doc.tdo_codigo = "ND";
    CheckNoteLineInstalment(ctx(), debit, noteType("ND"), 0);
    // The pending 30 is still stored, yet the balance is 100 and not 70: unposted work is left out
    // for a debit note.
    EXPECT_EQ(debit.doc.lines[0].balance, M("100"));

    note.doc.lines = {Line("09")};
    EXPECT_EQ(refusalOf([&] { CheckNoteLineInstalment(ctx(), note, noteType(), 0); }), "Pagaré no encontrado.");
}

// A credit note may apply up to "Pendiente" + "Cargo" and one cent more.
TEST_P(NoteGrid, AppliedMayExceedPendingAndChargeByOneCent)
{
    struct Case {
        const char* applied;
        const char* discount;
        const char* charge;
        const char* expected;
    };
    // Applied amount and discount are added before the comparison: 95 + 5.01 = 100.01 just passes
    // against a balance of 100. A charge of 5 moves the limit to 105.01, so 105 passes and 105.02
    // is refused.
    const QList<Case> cases{
        {"100.01", "0", "0", ""},
        {"100.02", "0", "0", "Este valor es mayor el balance pendiente."},
        {"95", "5.01", "0", ""},
        {"105", "0", "5", ""},
        {"105.02", "0", "5", "Este valor es mayor el balance pendiente."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.applied) + "/" + c.discount + "/" + c.charge);
        // A net of 300 keeps the check against the note's net out of play. Both figures are set
        // again for each case because NoteAppliedLeft rewrites the pending amount.
        note.doc.net = M("300");
        note.doc.pendingToApply = M("300");
        ReceiptLine l = Line("01", c.applied, c.discount);
        l.lateFeeCollected = M(c.charge);
        l.balance = M("100");
        note.doc.lines = {l};
        EXPECT_EQ(refusalOf([&] { NoteAppliedLeft(ctx(), note, noteType(), 0); }), QString(c.expected));
    }
}

// The line's balance after the note and the note's totals.
TEST_P(NoteGrid, AppliedLeftComputesBalanceAndTotals)
{
    struct Case {
        const char* name;
        QString type;
        const char* applied;
        const char* discount;
        const char* charge;
        const char* balanceAfter;
        const char* total;
    };
    // A discount lowers the instalment but is not part of the note's total: 40 with a discount of
    // 10 leaves 50 and totals 40. A charge comes out of the total, 40 - 5 = 35. A debit note adds
    // to the instalment, 100 + 40 = 140.
    const QList<Case> cases{
        {"credit, plain", "NC", "40", "0", "0", "60", "40"},
        {"credit, discount", "NC", "40", "10", "0", "50", "40"},
        {"credit, charge and discount", "NC", "40", "10", "5", "60", "35"},
        {"debit raises", "ND", "40", "0", "0", "140", "40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        note.doc.tdo_codigo = c.type;
        note.doc.net = M("100");
        note.doc.pendingToApply = M("100");
        ReceiptLine l = Line("01", c.applied, c.discount);
        l.lateFeeCollected = M(c.charge);
        l.balance = M("100");
        note.doc.lines = {l};
        NoteAppliedLeft(ctx(), note, noteType(c.type), 0);
        EXPECT_EQ(note.doc.lines[0].balanceAfter, M(c.balanceAfter));
        EXPECT_EQ(note.doc.applied, M(c.total));
        EXPECT_EQ(note.doc.pendingToApply, M("100") - M(c.total));
    }
    // Applying 40 is within the instalment's 100 but above the net of 30, so the refusal can only
    // come from the net.
    note.doc.tdo_codigo = "NC";
    note.doc.net = M("30");
    note.doc.lines = {Line("01", "40")};
    note.doc.lines[0].balance = M("100");
    EXPECT_EQ(refusalOf([&] { NoteAppliedLeft(ctx(), note, noteType(), 0); }),
              "El monto aplicado es mayor al neto a aplicar.");
    // The 40 applied is above a net of 0 too, so the different message shows that a missing net is
    // tested first.
    note.doc.net = Money();
    EXPECT_EQ(refusalOf([&] { NoteAppliedLeft(ctx(), note, noteType(), 0); }), "Debe especificar un neto a aplicar.");
}

// The automatic distribution spreads the amount in the list's order and refuses a grid
// that already has lines.
TEST_P(NoteGrid, DistributionSpreadsInOrder)
{
    note.doc.net = M("150");
    // A single blank row still counts as an empty grid, so the distribution accepts it.
    note.doc.lines = {ReceiptLine{}};
    distribuirpago(ctx(), note, noteType(), M("150"));
    ASSERT_EQ(note.doc.lines.size(), 3);
    EXPECT_EQ(note.doc.lines[0].capital, M("100"));
    EXPECT_EQ(note.doc.lines[0].balanceAfter, Money());
    EXPECT_EQ(note.doc.lines[1].capital, M("50"));
    EXPECT_EQ(note.doc.lines[1].balanceAfter, M("50"));
    // A blank row follows the two filled ones, ready for the next entry.
    EXPECT_TRUE(note.doc.lines[2].isBlank());
    EXPECT_EQ(note.doc.applied, M("150"));
    EXPECT_EQ(note.doc.pendingToApply, Money());
    // The grid now has lines, and the call is refused whatever the amount.
    EXPECT_EQ(refusalOf([&] { distribuirpago(ctx(), note, noteType(), M("10")); }),
              "No se puede distribuir el monto debido a que el detalle no está en blanco.");

    // A debit note raises the balances it is spread over.
    NoteOnAccount debit;
    debit.doc.tdo_codigo = "ND";
    debit.doc.clt_codigo = "C1";
    debit.doc.net = M("30");
    distribuirpago(ctx(), debit, noteType("ND"), M("30"));
    // The balance starts from 100 again, so spreading the credit note above changed only that note
    // in memory and not the stored instalment.
    EXPECT_EQ(debit.doc.lines[0].balanceAfter, M("130"));
}

// Column checks of type and number.
TEST_P(NoteGrid, TypeAndNumberChecks)
{
    // DVX has the entry for affecting receivables but with N as its second flag, and OTRO has no
    // entry at all; the two lead to different refusals.
    type("DVX", "DV", "C");
    typeAffects("DVX", "S", "N");
    type("OTRO", "FT", "D");
    struct Case {
        QString type;
        QString number;
        const char* expected;
    };
    // Lower-case fc is accepted as a type. A number that is not numeric, 1x, gets the same refusal
    // as one the customer does not have, and a number without a type is refused for the missing
    // type.
    const QList<Case> cases{
        {"fc", "", ""},
        {"ZZ", "", "Documento no encontrado. Por favor verifique."},
        {"OTRO", "", "Este documento no afecta CXC. Por favor verifique."},
        {"DVX", "", "Documento no válido. Por favor verifique."},
        {"FC", "100", ""},
        {"FC", "101", "Transacción no definida para este cliente. Por favor verifique."},
        {"FC", "1x", "Transacción no definida para este cliente. Por favor verifique."},
        {"", "100", "Debe especificar un tipo de documento."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.type + "/" + c.number).toStdString());
        ReceiptLine l;
        l.tdo_codigo = c.type;
        l.cxc_codigo = c.number;
        const QString text = refusalOf([&] {
            // An empty number selects the type check and a filled one the number check, so each
            // case exercises one of them.
            if (c.number.isEmpty())
                CheckNoteLineType(ctx(), note, noteType(), l);
            else
                CheckNoteLineNumber(ctx(), note, l);
        });
        EXPECT_EQ(text, QString(c.expected));
    }
}

// A repeated line is the same type, number and instalment; blank lines are not lines.
TEST_P(NoteGrid, DuplicatesCompareTypeNumberAndInstalment)
{
    struct Case {
        const char* name;
        QList<ReceiptLine> lines;
        bool expected;
    };
    // This line differs from Line("01") in its type only, so a comparison of number and instalment
    // alone would report it as a repeat.
    ReceiptLine otherType = Line("01");
    otherType.tdo_codigo = "FT2";
    // Two blank rows agree in type, number and instalment, so they must be skipped before the
    // comparison or an untouched grid would count as having duplicates.
    const QList<Case> cases{
        {"same instalment twice", {Line("01"), Line("01")}, true},
        {"two instalments", {Line("01"), Line("02")}, false},
        {"same number and instalment of another type", {Line("01"), otherType}, false},
        {"two blank rows", {ReceiptLine{}, ReceiptLine{}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        note.doc.lines = c.lines;
        EXPECT_EQ(hayDuplicado(note), c.expected);
    }
}

// Without this instantiation the TEST_P cases above would not run.
QUORBIT_ON_ALL_ENGINES(NoteGrid);

}  // namespace
