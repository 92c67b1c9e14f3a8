/*
 * Tests card sales, returns, voids and closes against a shell script that plays the terminal
 * program, and the reading and printing of what they leave behind. A case usually writes the
 * script, runs one operation, then compares three traces: the message shown, the arguments the
 * script noted, and the rows of transaccion_tarjeta. Result files planted before a run show that
 * only what the run itself wrote counts. The remaining tests cover amount conversion, the close
 * report on ticket and fiscal printer, and the result file's parsing, limits and byte-exact
 * rewriting.
 */
#include "CardTerminalScript.h"
#include "PosFixture.h"
#include "output/RecordingFiscalPrinter.h"
#include "pos/CardCloseReport.h"
#include "pos/CardOperations.h"
#include "pos/CardResultFile.h"
#include "support/TicketBytes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace quorbit;

namespace {

// The terminal program's stand-in: a shell script named "cardnet.exe" in a settings
// folder whose name has a blank. It writes its arguments, one a line, to "args.txt"
// beside itself, refuses an argument count other than the one given, then runs the
// case's own lines (writing a result file, sleeping, failing).
class CardTerminal : public test::PosTest {
protected:
    // The blank in the settings folder's name makes a run fail if the program's path is ever split
    // at blanks. The one-second time-out keeps the cases whose script sleeps for twenty seconds
    // short. The user and terminal set here come back in the checks: CAJERO as the user who closes
    // or cancels, T001 as the terminal that saleVoucher uses by default.
    void SetUp() override
    {
        PosTest::SetUp();
        settings = m_root.filePath("settings folder");
        results = m_root.filePath("files");
        QDir().mkpath(settings);
        QDir().mkpath(results);
        setup.program = QDir(settings).filePath("cardnet.exe");
        setup.resultFolder = results;
        setup.timeoutMs = 1000;
        session.CurrentUser = "CAJERO";
        session.CardTerminalName = "VERIFON 1";
        session.CardTerminalId = "T001";
        session.CardTerminalAcceptsReturns = true;
    }

    // Replaces the script but leaves an args.txt from an earlier run in place. Sale, return and
    // void are started with five arguments, the close with four; with another count the script
    // exits with 9 before its body runs.
    void program(int argumentCount, const QString& body)
    {
        test::WriteCardTerminalScript(setup.program, argumentCount, body);
    }

    // Lines of the script that write the operation's result file.
    QString writes(CardOperation operation, const QString& keys) const
    {
        return test::CardResultWrites(results, operation, keys);
    }

    static QString voucherKeys(const QString& approval, const QString& amount, const QString& tax,
                               const QString& card = "4111111111111234")
    {
        return test::CardVoucherResultKeys(approval, amount, tax, card);
    }

    // Writes a result directly, without a run. Called before an operation, it plays the answer
    // left over from an earlier one.
    void resultFile(CardOperation operation, const QString& keys)
    {
        QFile f(QDir(results).filePath(CardResultFileName(operation)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[%1]\n%2").arg(CardResultSection(operation), keys).toUtf8());
    }

    QString resultText(CardOperation operation) const
    {
        QFile f(QDir(results).filePath(CardResultFileName(operation)));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Empty as long as no script has run in this test; otherwise the arguments of the latest run,
    // even if the script was replaced or removed since.
    QStringList arguments() const { return test::CardTerminalScriptArguments(setup.program); }

    // The refusal's or error's text, or "" when the step passed.
    static QString messageOf(const std::function<void()>& step)
    {
        // UserError alone is turned into text. Another kind of exception passes through and fails
        // the test, so it cannot be mistaken for a step that passed.
        try {
            step();
        } catch (const UserError& e) {
            return e.text();
        }
        return {};
    }

    // A sale voucher of sale FT 14 as the save writes it.
    void saleVoucher(const QString& approval, double amount, const QString& status = "activo",
                     const QString& terminal = "T001", const QString& closed = "N")
    {
        // The tax is 18 % of the amount, so 118.00 is stored with 21.24; returns therefore expect
        // 2124 as the tax argument, not the 1800 of a new sale. Host value 7 and reference 55 are
        // fixed, which is why the keys in the tests read approval, "7", "55". Each voucher is item
        // 1 of sale 14; a test that needs them apart updates the rows afterwards.
        insert("transaccion_tarjeta",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "trs_numero", "item", "transaction_authorizationnumber",
                "host_value", "transaction_reference", "amount", "tax", "voucher_status", "terminalid", "closed"},
               {"01", "001", "FT", 14, 1, approval, 7, 55, amount, amount * 0.18, status, terminal, closed});
    }

    // The condition is pasted into the SQL as it stands; values known only at run time go in as
    // parameters for the question marks.
    int count(const QString& where = "1 = 1", const QVariantList& params = {})
    {
        return value("SELECT COUNT(*) FROM transaccion_tarjeta WHERE " + where, params).toInt();
    }

    // Half of a sale of 236.00 with 36.00 tax is paid by card, so the tax share is 118 * 36 / 236
    // = 18.00, passed on as 1800 cents.
    CardSaleRequest cardRow(const QString& amount = "118.00") const
    {
        return {"TC", "T", amount, Money::parse("236.00"), Money::parse("36.00")};
    }

    QTemporaryDir m_root;
    QString settings;
    QString results;
    CardTerminalSetup setup;
};

TEST(CardAmounts, CentsOfTheParsedAmount)
{
    // A comma groups thousands, and missing decimals are filled: "1,234.5" is 123450 cents. Text
    // that is not a number, the empty string included, gives no value at all, which keeps it apart
    // from an amount of zero.
    const struct {
        const char* text;
        std::optional<qint64> cents;
    } cases[] = {
        {"118.00", 11800}, {"500", 50000}, {"1,234.5", 123450}, {" 0.07 ", 7}, {"12a", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AmountInCents(c.text), c.cents) << c.text;

    EXPECT_EQ(CardTaxShareCents(Money::parse("118.00"), Money::parse("236.00"), Money::parse("36.00")), 1800);
    // The share is rounded to the nearest cent: 45.50 * 100 / 300 is 15.1666..., hence 1517.
    EXPECT_EQ(CardTaxShareCents(Money::parse("100.00"), Money::parse("300.00"), Money::parse("45.50")), 1517);
    EXPECT_EQ(CardTerminalArguments(CardOperation::Sale, 11800, 1800),
              QStringList({"processnormalsale", "11800", "1800", "000", "1975"}));
    // For a void the two numbers are the host number and the reference, in that order, not
    // amounts.
    EXPECT_EQ(CardTerminalArguments(CardOperation::Void, 7, 55),
              QStringList({"ProcessAnnulment", "7", "55", "000", "0"}));
    // Year, month, day, hour, minute and second, each padded with zeros, make 14 digits.
    EXPECT_EQ(CardClosingNumber(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))), "20240305140709");
}

TEST(CardAmounts, CardNumbersKeepTheirLastFourDigitsAndNumbersMustBeWhole)
{
    // A number of four digits or fewer comes back whole, with no padding and no error.
    const struct {
        const char* written;
        const char* shown;
    } numbers[] = {{"4111111111111234", "1234"}, {"************9876", "9876"}, {"12", "12"}, {"", ""}};
    for (const auto& n : numbers)
        EXPECT_EQ(CardNumberShown(n.written), n.shown) << n.written;
    EXPECT_EQ(CentsAsAmount("11800"), "118.00");
    // Less than three digits are filled up with zeros, so 5 cents do not lose their place.
    EXPECT_EQ(CentsAsAmount("5"), "0.05");
    EXPECT_EQ(CardWholeNumber(" 42 ", "No. de Host"), 42);
    // Blanks around the number are allowed, but a blank inside it, a sign, a decimal point or any
    // other text is refused as a whole; no leading digits are picked out.
    for (const char* typed : {"1; rm -rf /", "7 8", "-3", "1.5"})
        EXPECT_THROW(CardWholeNumber(typed, "No. de Host"), UserError) << typed;
}

TEST_P(CardTerminal, SaleRunsAndTheirOutcomes)
{
    // The expected message doubles as the outcome: an empty one means approved. No result file and
    // a result without an approval number give the same refusal. With an error exit, an approval
    // already written is still reported, since the terminal has taken the charge by then.
    const struct {
        const char* name;
        QString body;          // the script's own lines
        QString stale;         // a result left by an earlier run
        bool programThere;
        QString message;       // "" : approved
    } cases[] = {
        {"approved", writes(CardOperation::Sale, voucherKeys("A1", "11800", "1800")), {}, true, ""},
        {"refused", writes(CardOperation::Sale, voucherKeys("", "11800", "1800")), {}, true,
         "STOP!!! MONTO NO AUTORIZADO EN EL VERIFON."},
        {"no result written", "exit 0\n", {}, true, "STOP!!! MONTO NO AUTORIZADO EN EL VERIFON."},
        {"a stale approval", "exit 0\n", voucherKeys("OLD9", "11800", "1800"), true,
         "STOP!!! MONTO NO AUTORIZADO EN EL VERIFON."},
        {"never ends", "exec sleep 20\n", {}, true,
         "STOP!!! El verifón no respondió a tiempo. Revise la terminal y trate nuevamente."},
        {"fails", writes(CardOperation::Sale, voucherKeys("A1", "11800", "1800")) + "exit 3\n", {}, true,
         "STOP!!! El programa del verifón terminó con error (código 3).\nEl verifón aprobó el cobro A1: quedó "
         "registrado. Anúlelo desde Reimpresión si no se usará."},
        {"missing", {}, {}, false, "STOP!!! No se encontró el programa del verifón: " + setup.program},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(setup.program);
        // Clears the previous case's result, so an old approval is present only in the case that
        // plants one.
        QFile::remove(QDir(results).filePath("ProcessNormalSale.ini"));
        if (c.programThere)
            program(5, c.body);
        // Planted before the run, and the script of that case writes nothing. A run that trusted
        // whatever file it found would report OLD9 as approved.
        if (!c.stale.isEmpty())
            resultFile(CardOperation::Sale, c.stale);
        QElapsedTimer clock;
        clock.start();
        CardVoucher voucher;
        EXPECT_EQ(messageOf([&] { voucher = RunCardSale(setup, ctx(), cardRow(), false); }), c.message);
        // The sleeping script would take 20 seconds; staying under 5 shows that the wait was cut
        // at the one-second time-out. The script uses exec, so the sleep is the started process
        // itself and not a child of the shell.
        EXPECT_LT(clock.elapsed(), 5000) << "the wait ends with the time-out";
        // Without a program, args.txt still holds the previous case's arguments, so there is
        // nothing to compare.
        if (c.programThere) {
            EXPECT_EQ(arguments(), QStringList({"processnormalsale", "11800", "1800", "000", "1975"}));
        }
        // A run that throws never assigns the voucher, so the default one must count as not
        // approved.
        EXPECT_EQ(voucher.approved(), c.message.isEmpty());
    }
}

TEST_P(CardTerminal, AnApprovedSaleKeepsOnlyTheLastFourDigitsAndWritesThePaymentMethod)
{
    program(5, writes(CardOperation::Sale, voucherKeys("A1", "11800", "1800")));
    const CardVoucher voucher = RunCardSale(setup, ctx(), cardRow("118"), false);
    EXPECT_EQ(voucher.approval, "A1");
    EXPECT_EQ(voucher.value("card_cardnumber"), "1234");
    EXPECT_EQ(voucher.value("fpa_codigo"), "TC");
    // The file on disk is checked as well as the voucher in memory: the number has to be cut in
    // both, and the payment method is added to the file so that a later reprint finds it.
    const QString file = resultText(CardOperation::Sale);
    EXPECT_FALSE(file.contains("4111111111111234")) << file.toStdString();
    EXPECT_TRUE(file.contains("card_cardnumber=1234"));
    EXPECT_TRUE(file.contains("fpa_codigo=TC"));

    // Reprinting reads the same result again without running the program.
    QFile::remove(setup.program);
    EXPECT_EQ(RunCardSale(setup, ctx(), cardRow(), true).approval, "A1");

    // The voucher carries its amount in cents, as the terminal wrote it. Posting turns "11800"
    // into 118.0 in the table and stores the sale's id, 99, beside it.
    CardVoucherGrid grid;
    grid.add(voucher);
    save([&](Notices&) {
        PostCardSaleVouchers(db(), "01", "001", "FT", 14, 99, grid);
        return 0;
    });
    EXPECT_EQ(value("SELECT card_cardnumber FROM transaccion_tarjeta").toString(), "1234");
    EXPECT_EQ(value("SELECT voucher_status FROM transaccion_tarjeta").toString(), "activo");
    EXPECT_EQ(value("SELECT amount FROM transaccion_tarjeta").toDouble(), 118.0);
    EXPECT_EQ(value("SELECT transaccionid FROM transaccion_tarjeta").toInt(), 99);
}

TEST_P(CardTerminal, SaleChecksComeBeforeTheRun)
{
    program(5, writes(CardOperation::Sale, voucherKeys("A1", "11800", "1800")));
    CardSaleRequest cash = cardRow();
    // Changes only the method's type, so the refusal can come from nothing else in the request.
    cash.methodType = "E";
    EXPECT_EQ(messageOf([&] { RunCardSale(setup, ctx(), cash, false); }),
              "STOP!!! FORMA DE PAGO NO VALIDA PARA ESTE VERIFON.");
    session.CardTerminalId.clear();
    EXPECT_EQ(messageOf([&] { RunCardSale(setup, ctx(), cardRow(), false); }),
              "STOP!!! La terminaid para este verifon no está definida.");
    // No args.txt exists, so both refusals came before the terminal was started, and no charge
    // could have been made.
    EXPECT_TRUE(arguments().isEmpty());
}

TEST_P(CardTerminal, ASecondVoucherIsItemTwoAndAResaveWithOneDeletesIt)
{
    CardVoucherGrid grid;
    grid.add({"A1", {{"transaction_authorizationnumber", "A1"}, {"amount", "10000"}}});
    grid.add({"A2", {{"transaction_authorizationnumber", "A2"}, {"amount", "1800"}}});
    // Posts to the same sale each time, as saving a document twice does.
    const auto post = [&](const CardVoucherGrid& g) {
        save([&](Notices&) {
            PostCardSaleVouchers(db(), "01", "001", "FT", 14, 1, g);
            return 0;
        });
    };
    post(grid);
    EXPECT_EQ(value("SELECT transaction_authorizationnumber FROM transaccion_tarjeta WHERE item = 2").toString(), "A2");
    // The second save holds one voucher, so item 2 of the first must go, while item 1 is neither
    // lost nor doubled.
    CardVoucherGrid one;
    one.add({"A1", {{"transaction_authorizationnumber", "A1"}, {"amount", "10000"}}});
    post(one);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(count("item = 1 AND transaction_authorizationnumber = 'A1'"), 1);
}

TEST_P(CardTerminal, ReturnsRecordOnlyWhatTheTerminalApproved)
{
    const CardVoucherKey key{"A1", "7", "55"};
    const struct {
        const char* name;
        QString body;
        QString message;
        // The status expected on the original sale's voucher. An approved return also adds a row
        // of its own with trs_numero 0, counted by returnRows; a refused or timed-out one changes
        // neither.
        const char* status;  // the voucher's afterwards
        int returnRows;
    } cases[] = {
        {"approved", writes(CardOperation::Return, voucherKeys("R1", "11800", "1800")), "", "Devuelto", 1},
        {"refused", writes(CardOperation::Return, voucherKeys("", "11800", "1800")),
         "STOP!!! DEVOLUCION NO AUTORIZADA EN EL VERIFON.", "activo", 0},
        {"never ends", "exec sleep 20\n",
         "STOP!!! El verifón no respondió a tiempo. Revise la terminal y trate nuevamente.", "activo", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with one open voucher, so that rows and statuses of the previous case
        // do not count. The last case leaves A1 active, which the return after the loop relies on.
        db().execute("DELETE FROM transaccion_tarjeta");
        saleVoucher("A1", 118.00);
        program(5, c.body);
        EXPECT_EQ(messageOf([&] { RunCardReturn(setup, ctx(), key, false); }), c.message);
        // The tax comes from the stored voucher: 118.00 * 0.18 = 21.24, sent as 2124.
        EXPECT_EQ(arguments(), QStringList({"ProcessReturn", "11800", "2124", "000", "1975"}));
        EXPECT_EQ(value("SELECT voucher_status FROM transaccion_tarjeta WHERE trs_numero = 14").toString(), c.status);
        EXPECT_EQ(count("trs_numero = 0 AND voucher_status = 'Devuelto' AND item = 1"), c.returnRows);
    }

    // Returning it again is refused; reprinting only reads the last result.
    program(5, writes(CardOperation::Return, voucherKeys("R1", "11800", "1800")));
    EXPECT_EQ(messageOf([&] { RunCardReturn(setup, ctx(), key, false); }), "");
    EXPECT_EQ(messageOf([&] { RunCardReturn(setup, ctx(), key, false); }), "STOP!!! Este Voucher está : [DEVUELTO]");
    // With the program gone, a reprint can succeed only by reading the last result file.
    QFile::remove(setup.program);
    EXPECT_EQ(RunCardReturn(setup, ctx(), key, true).approval, "R1");
    EXPECT_EQ(count("trs_numero = 0"), 1) << "reprinting records nothing";

    // A second return of the location does not collide with the first.
    saleVoucher("B2", 50.00);
    // saleVoucher files B2 under sale 14 like A1; this makes it the voucher of another sale.
    db().execute("UPDATE transaccion_tarjeta SET trs_numero = 15 WHERE transaction_authorizationnumber = 'B2'");
    program(5, writes(CardOperation::Return, voucherKeys("R2", "5000", "900")));
    EXPECT_EQ(messageOf([&] { RunCardReturn(setup, ctx(), {"B2", "7", "55"}, false); }), "");
    // Both returns sit under transaction 0 as item 1, so those two columns do not tell return rows
    // apart.
    EXPECT_EQ(count("trs_numero = 0 AND item = 1"), 2);
    EXPECT_EQ(value("SELECT card_cardnumber FROM transaccion_tarjeta WHERE transaction_authorizationnumber = 'R2'")
                  .toString(),
              "1234");

    // A1 is already returned here, yet the message is about the terminal's setting, so that check
    // comes before the voucher's status is looked at.
    session.CardTerminalAcceptsReturns = false;
    EXPECT_EQ(messageOf([&] { RunCardReturn(setup, ctx(), key, false); }),
              "STOP!!! Las devoluciones están desactivadas en ese verifón");
}

TEST_P(CardTerminal, ReprintPanelFieldsAreCheckedBeforeAnyRun)
{
    saleVoucher("A1", 118.00);
    program(5, writes(CardOperation::Return, voucherKeys("R1", "11800", "1800")));
    // An empty field is reported by its own message, and a host number or reference that is not a
    // whole number is refused before any lookup. The last key is well formed but matches no row:
    // host 8 instead of 7.
    const struct {
        CardVoucherKey key;
        const char* message;
    } cases[] = {
        {{"", "7", "55"}, "Digite un No. de Aprobación."},
        {{"A1", "7", ""}, "Digite un No. de Referencia."},
        {{"A1", "", "55"}, "Digite un No. de Host"},
        {{"A1", "7 && reboot", "55"}, "STOP!!! El No. de Host debe ser un número entero."},
        {{"A1", "7", "55' OR '1'='1"}, "STOP!!! El No. de Referencia debe ser un número entero."},
        {{"A1", "8", "55"}, "Voucher no encontrado. Por favor, revise los datos y trate nuevamente"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(messageOf([&] { RunCardReturn(setup, ctx(), c.key, false); }), c.message) << c.message;
        // The same checks guard the void, with the same messages.
        EXPECT_EQ(messageOf([&] { RunCardVoid(setup, ctx(), c.key, false); }), c.message) << c.message;
    }
    // None of the twelve calls started the script, and the stored voucher is still the only row.
    EXPECT_TRUE(arguments().isEmpty());
    EXPECT_EQ(count(), 1);
}

TEST_P(CardTerminal, VoidsRecordOnlyAConfirmedRunOfTheirOwn)
{
    const CardVoucherKey key{"A1", "7", "55"};
    // The confirmation is compared without regard to case or surrounding blanks: " Successful "
    // counts. Any other word, or a confirmation written before the run, leaves the voucher active.
    const struct {
        const char* name;
        QString body;
        QString stale;
        QString message;
        const char* status;
    } cases[] = {
        {"confirmed", writes(CardOperation::Void, "Status= Successful \n"), {}, "", "Anulado"},
        {"refused", writes(CardOperation::Void, "Status=declined\n"), {}, "STOP!!! VOUCHER NO ANULADO EN EL VERIFON.",
         "activo"},
        {"a stale confirmation", "exit 0\n", "Status=successful\n", "STOP!!! VOUCHER NO ANULADO EN EL VERIFON.",
         "activo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("DELETE FROM transaccion_tarjeta");
        saleVoucher("A1", 118.00);
        program(5, c.body);
        if (!c.stale.isEmpty())
            resultFile(CardOperation::Void, c.stale);
        EXPECT_EQ(messageOf([&] { RunCardVoid(setup, ctx(), key, false); }), c.message);
        EXPECT_EQ(arguments(), QStringList({"ProcessAnnulment", "7", "55", "000", "0"}));
        EXPECT_EQ(value("SELECT voucher_status FROM transaccion_tarjeta").toString(), c.status);
    }
    program(5, writes(CardOperation::Void, "Status=successful\n"));
    EXPECT_EQ(messageOf([&] { RunCardVoid(setup, ctx(), key, false); }), "");
    const QVariant stamped = value("SELECT cancellation_time FROM transaccion_tarjeta");
    // Replaces the stamp by a time that a new one would not match. Comparing with the first stamp
    // instead could miss a second write made within the same second.
    db().execute("UPDATE transaccion_tarjeta SET cancellation_time = '00:00:01'");
    const Row row = RunCardVoid(setup, ctx(), key, true);
    EXPECT_EQ(row.value("voucher_status").toString(), "Anulado");
    EXPECT_EQ(value("SELECT cancellation_time FROM transaccion_tarjeta").toString(), "00:00:01")
        << "reprinting does not stamp the void again (first: " << stamped.toString().toStdString() << ")";
    // A void changes the sale's own row and, unlike a return, adds none.
    EXPECT_EQ(count("trs_numero = 0"), 0);
}

TEST_P(CardTerminal, TheCloseClosesOnlyTheTerminalsOpenVouchersAfterAConfirmedRun)
{
    // Four vouchers, of which two are to be closed: A1, and A2, whose empty closed mark counts as
    // open and whose returned status does not matter. A3 belongs to another terminal, and A4 was
    // closed earlier under a number that has to survive.
    saleVoucher("A1", 100.00);
    saleVoucher("A2", 40.00, "Devuelto", "T001", "");
    saleVoucher("A3", 20.00, "activo", "T002");
    saleVoucher("A4", 30.00, "activo", "T001", "S");
    // saleVoucher makes each of them item 1 of sale 14; the row id gives them items of their own.
    db().execute("UPDATE transaccion_tarjeta SET item = id");
    db().execute("UPDATE transaccion_tarjeta SET closing_number = 'OLD' WHERE transaction_authorizationnumber = 'A4'");

    resultFile(CardOperation::Close, "Status=successful\n");
    program(4, "exit 0\n");
    EXPECT_EQ(messageOf([&] { RunCardClose(setup, ctx()); }), "STOP!!! Error al hacer cierre del verifón");
    EXPECT_EQ(arguments(), QStringList({"ProcessClose", "000", "000", "0"}));
    // The one closed row is A4, closed before the test's first run.
    EXPECT_EQ(count("closed = 'S'"), 1) << "a stale confirmation closes nothing";

    program(4, writes(CardOperation::Close, "Status=successful\n"));
    const QString number = RunCardClose(setup, ctx());
    EXPECT_EQ(number.size(), 14);
    // The closing number, the mark and the user are written together on A1 and A2.
    EXPECT_EQ(count("closing_number = ? AND closed = 'S' AND closing_user = 'CAJERO'", {number}), 2);
    EXPECT_EQ(count("transaction_authorizationnumber = 'A3' AND closed = 'N'"), 1);
    EXPECT_EQ(count("transaction_authorizationnumber = 'A4' AND closing_number = 'OLD'"), 1);
    // One entry after one failed and one confirmed close: the failed one was not logged.
    EXPECT_EQ(value("SELECT COUNT(*) FROM proceso_ejecutado WHERE proceso = 'cierreverifon'").toInt(), 1);
}

TEST_P(CardTerminal, RecordingRefusesATransactionItDidNotBegin)
{
    saleVoucher("A1", 118.00);
    // The voucher is stored before this transaction begins, so the rollback below does not remove
    // it. Both recorders refuse when a transaction is already open, and they leave it to the
    // caller to end. The same call passes once none is open.
    db().begin();
    EXPECT_THROW(RecordCardCancellation(ctx(), "Anulado", "A1", 7, 55), UserError);
    EXPECT_THROW(CloseCardVouchers(ctx(), "T001", "20240305140709"), UserError);
    EXPECT_TRUE(db().inTransaction()) << "the caller's transaction is left open";
    db().rollback();
    RecordCardCancellation(ctx(), "Anulado", "A1", 7, 55);
    EXPECT_EQ(value("SELECT voucher_status FROM transaccion_tarjeta").toString(), "Anulado");
    EXPECT_EQ(value("SELECT cancellation_user FROM transaccion_tarjeta").toString(), "CAJERO");
}

// A close of a sale of 100.00 (ITBIS 15.25), a return of 40.00 (ITBIS 6.10) and a
// void: two vouchers counted, 60.00 and 9.15 net; another terminal's voucher and a
// closed one stay out.
TEST_P(CardTerminal, TheCloseReportCountsSalesAndReturnsButNotVoids)
{
    // The status decides the sign and the caption: a sale counts as it is, a return is subtracted,
    // a void is listed with 0.00. ANULADO is in capitals here and is still taken for a void. Net
    // amount is 100.00 - 40.00 = 60.00, net tax 15.25 - 6.10 = 9.15, and the total counts two
    // vouchers.
    const struct {
        const char* approval;
        double amount, tax;
        const char* status;
        const char* card;
        int reference;
        const char* when;
    } vouchers[] = {
        {"A1", 100.00, 15.25, "activo", "4111111111111234", 55, "05/03/202414:07:09"},
        {"R1", 40.00, 6.10, "Devuelto", "5678", 56, "05/03/202414:10:00"},
        {"A3", 20.00, 3.05, "ANULADO", "9012", 57, "05/03/202414:20:00"},
    };
    // Numbers the retrieval references RRN1 to RRN3, so each printed line can be traced to its
    // voucher.
    int rrn = 0;
    for (const auto& v : vouchers)
        insert("transaccion_tarjeta",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "trs_numero", "item", "transaction_authorizationnumber",
                "amount", "tax", "voucher_status", "card_cardnumber", "transaction_reference",
                "transaction_retrievalreference", "transaction_datatime", "terminalid", "closed"},
               {"01", "001", "FT", 14, 1, v.approval, v.amount, v.tax, v.status, v.card, v.reference,
                QString("RRN%1").arg(++rrn), v.when, "T001", "N"});
    saleVoucher("X1", 10.00, "activo", "T002");
    saleVoucher("X2", 10.00, "activo", "T001", "S");

    // X1 is another terminal's and X2 is already closed, so three of the five rows remain.
    const QList<Row> rows = CardCloseRows(db(), "T001");
    ASSERT_EQ(rows.size(), 3);
    // Card numbers show twelve stars and the last four digits, whether the row holds the full
    // number or just those four. The date column keeps 16 characters, so "05/03/202414:07:09"
    // loses its last two. The final zero byte is appended on its own, because a QByteArray built
    // from a C string ends at the first zero. "\x1b" and "d" are separate literals, since d would
    // be read as another hex digit.
    const QByteArray expected = QByteArray(
        "                      PRINCIPAL                      \r\n"
        "                       CARDNET                       \r\n"
        "                  CIERRE DE VERIFON                  \r\n"
        "                    TERMINAL T001                    \r\n"
        "               #CIERRE 20240305140709               \r\n"
        " \r\n"
        "Mto/Itbis/Ref        Tarj/Aut/RRN    USR/Trn/Fec-Hor\r\n"
        "          ---------------------------------          \r\n"
        "       100.00    ************1234    CAJERO\r\n"
        "        15.25        A1              Venta\r\n"
        "           55        RRN1          05/03/202414:07:\r\n"
        "       -40.00    ************5678    CAJERO\r\n"
        "        -6.10        R1              Devolucion\r\n"
        "           56        RRN2          05/03/202414:10:\r\n"
        "         0.00    ************9012    CAJERO\r\n"
        "         0.00        A3              Anulacion\r\n"
        "           57        RRN3          05/03/202414:20:\r\n"
        "          ---------------------------------          \r\n"
        "                   TOTAL DE VENTAS                   \r\n"
        "          =================================          \r\n"
        "Ventas:  1          RD$               100.00\r\n"
        "ITBIS               RD$                15.25\r\n"
        "Devoluciones:  1    RD$                40.00\r\n"
        "ITBIS               RD$                 6.10\r\n"
        " \r\n"
        "TOTAL:  2           RD$                60.00\r\n"
        "ITBIS               RD$                 9.15\r\n"
        "          ---------------------------------          \r\n"
        "                  LOTE TRANSMITIDO                  \r\n"
        " \r\n"
        " \r\n"
        " \r\n"
        "\x1bi\r\n\x1b" "d") + QByteArray(1, '\0') + "\r\n";
    const QByteArray bytes = CardCloseReportBytes({"PRINCIPAL", "T001", "20240305140709", false, "CAJERO"}, rows);
    // Compared line by line first, so that a mismatch shows which line differs; the byte
    // comparison after it also covers the line ends.
    EXPECT_EQ(QString::fromLatin1(bytes).split("\r\n"), QString::fromLatin1(expected).split("\r\n"));
    EXPECT_EQ(bytes, expected);

    // On the fiscal printer: the same lines in one non-fiscal document.
    test::RecordingEpson epson;
    PrintCardCloseOnFiscalPrinter(epson, {"PRINCIPAL", "T001", "20240305140709", false, "CAJERO"}, rows);
    // One opening and one closing command mean that all the lines went into a single document. The
    // text of a line is the third field of its command.
    EXPECT_EQ(epson.commandsOf(0x0E, 0x01).size(), 1);
    EXPECT_EQ(epson.commandsOf(0x0E, 0x06).size(), 1);
    QStringList printed;
    for (const QStringList& c : epson.commandsOf(0x0E, 0x02))
        printed << c.value(2);
    QStringList textLines = QString::fromLatin1(expected).split("\r\n");
    textLines.erase(textLines.end() - 3, textLines.end());  // the cut, the feed and the end
    EXPECT_EQ(printed, textLines);

    // The reprint lists the vouchers closed under the number and says so.
    db().execute("UPDATE transaccion_tarjeta SET closed = 'S', closing_number = '20240305140709' WHERE "
                 "terminalid = 'T001' AND closed = 'N'");
    const QList<Row> closed = CardCloseRows(db(), "T001", "20240305140709");
    EXPECT_EQ(closed.size(), 3);
    // Once closed, the vouchers are found by their closing number only; a call without one lists
    // what is still open.
    EXPECT_TRUE(CardCloseRows(db(), "T001").isEmpty());
    EXPECT_EQ(CardCloseReportLines({"PRINCIPAL", "T001", "20240305140709", true, "CAJERO"}, closed).at(4).trimmed(),
              "REIMPRESION #CIERRE 20240305140709");
}

// The close report prints the terminal's stored values: the control characters they
// may hold (a drawer kick, a reset) reach neither the ticket nor the fiscal printer,
// and no line runs past the report's 53 columns; the ticket's own cut and feed stay.
TEST_P(CardTerminal, TheCloseReportKeepsControlCharactersOfStoredValuesOffThePrinter)
{
    const QString hostile = test::HostilePrinterText();
    // Puts control characters into the approval, the card number, the retrieval reference and the
    // date; the heading below has them in the place name and the user as well.
    insert("transaccion_tarjeta",
           {"cia_codigo", "loc_codigo", "tdo_codigo", "trs_numero", "item", "transaction_authorizationnumber", "amount",
            "tax", "voucher_status", "card_cardnumber", "transaction_reference", "transaction_retrievalreference",
            "transaction_datatime", "terminalid", "closed"},
           {"01", "001", "FT", 14, 1, hostile, 100.00, 15.25, "activo", QString("41111111\x1bp0\x19"), 55, hostile,
            QString("05/03/2024\x1b@14:07:09"), "T001", "N"});
    const QList<Row> rows = CardCloseRows(db(), "T001");
    ASSERT_EQ(rows.size(), 1);
    const CardCloseHeading heading{hostile, "T001", "20240305140709", false, hostile};

    const QByteArray bytes = CardCloseReportBytes(heading, rows);
    EXPECT_EQ(test::TicketByteFaults(bytes, 53, test::TicketCutAndFeed()), QStringList());
    // The two escapes left are the ticket's own, one for the cut and one for the feed.
    EXPECT_EQ(bytes.count('\x1b'), 2);

    test::RecordingEpson epson;
    PrintCardCloseOnFiscalPrinter(epson, heading, rows);
    QStringList faults;
    // The cut and the feed are not sent to this printer as text, so here any control character at
    // all is a fault. A line is reported once, however many it holds.
    for (const QStringList& c : epson.commandsOf(0x0E, 0x02)) {
        const QString line = c.value(2);
        if (line.size() > 53)
            faults << "wide: " + line;
        for (const QChar ch : line)
            if (ch.category() == QChar::Other_Control) {
                faults << "control: " + line;
                break;
            }
    }
    EXPECT_EQ(faults, QStringList());
}

TEST(CardResultFileTest, ClearsAndSetsKeysOfItsSectionOnly)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("r.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Two sections share the key Status, and one value contains an equals sign: only the first one
    // in a line separates key from value, so note reads "a=b". Sections and keys are found without
    // regard to case.
    f.write("[Other]\nStatus=keep\n[ProcessClose]\nstatus=successful\nnote=a=b\n");
    f.close();
    CardResultFile file = CardResultFile::read(dir.filePath("r.ini"));
    EXPECT_EQ(file.value("processclose", "NOTE"), "a=b");
    file.remove("ProcessClose", {"Status"});
    file.setValue("ProcessClose", "fpa_codigo", "TC");
    file.write();
    // Read again from disk, since the changes are made in memory and reach the file only with
    // write.
    const CardResultFile again = CardResultFile::read(dir.filePath("r.ini"));
    EXPECT_EQ(again.value("ProcessClose", "Status"), "");
    EXPECT_EQ(again.value("Other", "Status"), "keep");
    EXPECT_EQ(again.value("ProcessClose", "fpa_codigo"), "TC");
}

// The approval is recorded the moment it is read, without a sale, so that a program
// killed before the save leaves it voidable; the save then claims that row instead of
// writing a second one, and gives it the sale's id.
TEST_P(CardTerminal, AnApprovalIsRecordedWhenReadAndTheSaveClaimsIt)
{
    program(5, writes(CardOperation::Sale, voucherKeys("A1", "11800", "1800")));
    const CardVoucher voucher = RunCardSale(setup, ctx(), cardRow(), false);
    ASSERT_EQ(count(), 1);
    // Until a sale claims it, the row has an empty document type and zeros for the sale's number
    // and id.
    EXPECT_EQ(count("COALESCE(tdo_codigo, '') = '' AND trs_numero = 0 AND transaccionid = 0 AND "
                    "voucher_status = 'activo' AND transaction_authorizationnumber = 'A1'"),
              1);
    // The operator's three numbers already find the row, and it can be voided although no sale
    // exists.
    const CardVoucherFound found = GetCardVoucher(db(), "01", "A1", "7", "55", true, false);
    EXPECT_TRUE(found.voidEnabled);
    EXPECT_EQ(found.amount, "118.00");

    // Reprinting records nothing more.
    EXPECT_EQ(RunCardSale(setup, ctx(), cardRow(), true).approval, "A1");
    EXPECT_EQ(count(), 1);

    CardVoucherGrid grid;
    grid.add(voucher);
    save([&](Notices&) {
        PostCardSaleVouchers(db(), "01", "001", "FT", 14, 99, grid);
        return 0;
    });
    // The save recognised the recorded row by the voucher in its grid and filled in the sale's
    // keys.
    ASSERT_EQ(count(), 1) << "claimed, not written twice";
    EXPECT_EQ(count("tdo_codigo = 'FT' AND trs_numero = 14 AND item = 1 AND transaccionid = 99 AND "
                    "loc_codigo = '001' AND voucher_status = 'activo'"),
              1);
    // A cancelled payment panel later finds nothing of it left without a sale.
    EXPECT_EQ(RecordUnsoldCardVouchers(ctx(), grid), 0);
    EXPECT_EQ(count(), 1);
}

// However the run ends, no full card number stays in the result file: every
// card_cardnumber line, a second key and a second section of the same name and
// another section's included. An approval the program wrote before it failed or was
// stopped is recorded for voiding, and the message says so.
TEST_P(CardTerminal, EveryEndOfARunCutsEveryCardNumberAndKeepsTheApproval)
{
    const QString full = "4111111111111234";
    const QString file = QDir(results).filePath(CardResultFileName(CardOperation::Sale));
    // Builds a file with four card number lines: one from voucherKeys, a second in the same
    // section, one in another section, and one in a repeated section, written in capitals with
    // blanks around the equals sign. The quoted END keeps the shell from expanding anything in it.
    const auto result = [&](const QString& approval) {
        return QStringLiteral("cat > '%1' <<'END'\n[ProcessNormalSale]\n%2card_cardnumber=%3\n[Other]\n"
                              "card_cardnumber=%3\n[processnormalsale]\nCARD_CARDNUMBER = %3\nEND\n")
            .arg(file, voucherKeys(approval, "11800", "1800"), full);
    };
    const QString late = "\nEl verifón aprobó el cobro %1: quedó registrado. Anúlelo desde Reimpresión si no se usará.";
    // Each way to end, a normal exit, the time-out and an error exit, leaves the numbers cut. What
    // differs is the approval: where the file has one, it is recorded and named after the error;
    // where it is empty, the plain error is shown and no row is written.
    const struct {
        const char* name;
        QString body;
        QString message;   // "" : approved
        QString recorded;  // the approval recorded, or none
    } cases[] = {
        {"approved", result("A1"), "", "A1"},
        {"approved, then stopped at the time-out", result("A2") + "exec sleep 20\n",
         "STOP!!! El verifón no respondió a tiempo. Revise la terminal y trate nuevamente." + late.arg("A2"), "A2"},
        {"approved, then an error exit", result("A3") + "exit 3\n",
         "STOP!!! El programa del verifón terminó con error (código 3)." + late.arg("A3"), "A3"},
        {"refused, then stopped at the time-out", result("") + "exec sleep 20\n",
         "STOP!!! El verifón no respondió a tiempo. Revise la terminal y trate nuevamente.", ""},
        {"refused, then an error exit", result("") + "exit 4\n",
         "STOP!!! El programa del verifón terminó con error (código 4).", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("DELETE FROM transaccion_tarjeta");
        program(5, c.body);
        EXPECT_EQ(messageOf([&] { RunCardSale(setup, ctx(), cardRow(), false); }), c.message);
        const QString text = resultText(CardOperation::Sale);
        EXPECT_FALSE(text.contains(full)) << text.toStdString();
        // Both spellings are counted because the rewrite keeps a line's own spacing: three lines
        // without blanks and one with them make four.
        EXPECT_EQ(text.count("card_cardnumber=1234", Qt::CaseInsensitive) +
                      text.count("card_cardnumber = 1234", Qt::CaseInsensitive),
                  4)
            << text.toStdString();
        EXPECT_EQ(count(), c.recorded.isEmpty() ? 0 : 1);
        if (!c.recorded.isEmpty()) {
            EXPECT_EQ(count("transaction_authorizationnumber = ? AND trs_numero = 0 AND voucher_status = 'activo' "
                            "AND card_cardnumber = '1234'",
                            {c.recorded}),
                      1);
        }
    }
}

// The terminal gives its amounts as whole cents: anything else is refused with a
// message, never stored as 0.00.
TEST_P(CardTerminal, AnAmountThatIsNotWholeCentsIsRefused)
{
    // "118.50" could be taken for pesos or for cents, so it is refused, not converted. The message
    // names the approval and the field, because the terminal has already approved the charge.
    const struct {
        const char* name;
        QString amount;
        QString tax;
        QString shown;
    } cases[] = {
        {"a decimal amount", "118.50", "1800", "amount que no es un número entero de centavos: \"118.50\""},
        {"a word for the tax", "11800", "ITBIS", "tax que no es un número entero de centavos: \"ITBIS\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        program(5, writes(CardOperation::Sale, voucherKeys("A1", c.amount, c.tax)));
        const QString message = messageOf([&] { RunCardSale(setup, ctx(), cardRow(), false); });
        EXPECT_TRUE(message.startsWith("STOP!!! El verifón devolvió en la aprobación A1 un ")) << message.toStdString();
        EXPECT_TRUE(message.contains(c.shown)) << message.toStdString();
        EXPECT_EQ(count(), 0);
    }
}

TEST(CardTerminalSetupTest, TheWaitIsKeptBetweenOneSecondAndTenMinutes)
{
    // The bounds have to hold before a product can overflow. 4294968 * 1000 passes 2^32 and would
    // wrap to 704 ms in 32 bits; 2147484 * 1000 passes the largest signed 32-bit value and would
    // turn negative. Both must give the upper limit, while zero and negative seconds give one
    // second.
    const struct {
        int seconds;
        int ms;
    } cases[] = {{45, 45000}, {600, 600000}, {4294968, 600000}, {2147484, 600000}, {0, 1000}, {-5, 1000}};
    for (const auto& c : cases)
        EXPECT_EQ(CardTerminalSetupFor("/tmp", c.seconds).timeoutMs, c.ms) << c.seconds;
}

// The result file is read as a settings file: a FIFO, a link to a device and a file
// past the limit are refused at once, never read.
TEST(CardResultFileTest, OnlyABoundedRegularFileIsRead)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo.ini");
    // Opening a FIFO that nobody writes to blocks a reader, and /dev/zero has no end. The time
    // check below would show an attempt to read either.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.filePath("zero.ini");
    ASSERT_TRUE(QFile::link("/dev/zero", zero));
    const QString large = dir.filePath("large.ini");
    QFile f(large);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The section line comes on top of the limit, so the file is 20 bytes too long.
    f.write("[ProcessNormalSale]\n" + QByteArray(CardResultFile::kSizeLimit, 'x'));
    f.close();
    for (const QString& path : {fifo, zero, large, dir.path()}) {
        QElapsedTimer clock;
        clock.start();
        EXPECT_THROW(CardResultFile::read(path), UserError) << path.toStdString();
        EXPECT_LT(clock.elapsed(), 2000);
    }
    // A file that is not there is no error: the read succeeds and exists() tells the caller.
    EXPECT_FALSE(CardResultFile::read(dir.filePath("missing.ini")).exists());
}

// A refused result file is named for what it is, the terminal's result file.
TEST(CardResultFileTest, ARefusedFileIsNamedAsTheTerminalsResult)
{
    QTemporaryDir dir;
    const QString large = dir.filePath("ProcessClose.ini");
    QFile f(large);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One byte over, the smallest size that is refused.
    f.write(QByteArray(CardResultFile::kSizeLimit + 1, 'x'));
    f.close();
    const struct {
        QString path;
        QString text;
    } cases[] = {
        {large, "El archivo de resultado del verifón " + large + " es demasiado grande (más de 64 KB); no se lee."},
        {dir.path(), "El archivo de resultado del verifón " + dir.path() +
                         " no es un archivo normal (es una carpeta, un dispositivo o una tubería); no se lee."},
    };
    for (const auto& c : cases) {
        try {
            CardResultFile::read(c.path);
            // Reached only if the read did not throw; without it such a case would pass unnoticed.
            ADD_FAILURE() << "read " << c.path.toStdString();
        } catch (const UserError& e) {
            EXPECT_EQ(e.text(), c.text);
        }
    }
}

// Lines the program does not change are written back byte for byte: a Windows-1252
// holder name, mixed line ends and a last line without one.
TEST(CardResultFileTest, UnchangedLinesKeepTheirBytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("r.ini");
    // The literal is split before the A, which would otherwise be read as part of the hex escape.
    const QByteArray before = "[ProcessNormalSale]\r\ncard_holdername=JOS\xc9 PE\xd1" "A\r\nfpa_codigo=XX\n"
                              "card_cardnumber=4111111111111234\r\nnote= a=b \r\n[Other]\nlast=\x80";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(before);
    f.close();
    CardResultFile file = CardResultFile::read(path);
    EXPECT_EQ(file.value("ProcessNormalSale", "card_holdername"), QString("JOS") + QChar(0xc9) + " PE" + QChar(0xd1) + "A");
    // Byte 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so this tells
    // the two decodings apart.
    EXPECT_EQ(file.value("Other", "last"), QString(QChar(0x20ac)));
    file.setValue("ProcessNormalSale", "fpa_codigo", "TC");
    file.setValue("ProcessNormalSale", "note", "a=b");  // the same value: left as it is
    file.rewriteEvery("card_cardnumber", [](const QString& v) { return v.right(4); });
    // The file's last line has no end, so it must be given one first, or the new key would run on
    // from it. Both get a carriage return and line feed, while the changed fpa_codigo line keeps
    // its bare line feed.
    file.setValue("Other", "added", QString(QChar(0xd1)) + "o");
    file.write();
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("[ProcessNormalSale]\r\ncard_holdername=JOS\xc9 PE\xd1" "A\r\nfpa_codigo=TC\n"
                                          "card_cardnumber=1234\r\nnote= a=b \r\n[Other]\nlast=\x80\r\nadded=\xd1o\r\n"));
}

// Supplies the parameter for the TEST_P cases of CardTerminal; the plain TEST cases above run
// without it.
QUORBIT_ON_ALL_ENGINES(CardTerminal);

}  // namespace
