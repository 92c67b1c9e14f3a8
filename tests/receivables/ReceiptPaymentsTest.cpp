/*
 * Exercises the payment breakdown of a receipt: how its rows open, what leaving each column fills
 * in or refuses, and what the total and the save check. The tests share one unsaved receipt that
 * the fixture resets before each of them, and build rows with Pay(), changing only what a case
 * needs. Refusals arrive as thrown exceptions, so a helper turns them into a focus to compare and
 * keeps their text aside. A numeric focus is the grid column to return to, while other focuses are
 * control names. Tables of cases run inside a single test, so receipt and text carry over from one
 * case to the next unless reset.
 */
#include "receivables/ReceiptPayments.h"

#include "platform/Errors.h"
#include "receivables/ReceiptPaymentsFixture.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

// A new income receipt of 100.00 on 01/03/2025 in the company currency.
class ReceiptPayments : public ReceiptPaymentsTest {
protected:
    // The base SetUp runs first because the receipt and the prompt are then set on top of what it
    // prepares, including the database that the prompt watches.
    void SetUp() override
    {
        ReceiptPaymentsTest::SetUp();
        receipt.tdo_codigo = "RI";
        receipt.cxc_fecha = QDate(2025, 3, 1);
        receipt.mon_codigo = "DOP";
        receipt.mon_tasa = 1;
        receipt.net = M("100");
        prompt.watch(db());
    }

    // The focus of the refusal the action threw; "" when it went through.
    template <typename F>
    QString refusedAt(F action)
    {
        // Only Refusal is caught. Another exception leaves the helper and fails the test instead
        // of passing for a refusal.
        try {
            action();
        } catch (const Refusal& r) {
            // The text is stored on a refusal only, so after an accepted action lastText still
            // holds the previous one. Tests that compare it in both outcomes clear it first.
            lastText = r.text();
            return r.focus();
        }
        return {};
    }

    Receipt receipt;
    QString lastText;
};

// One card tax base with the texts expected in the charge cells. They are compared as text, so 59
// must not come out as 59.00.
struct ChargeCase {
    const char* base;
    const char* charge;
    const char* itbis;
};

// A card line of 1,180.00 (charge 5 %, its ITBIS 18 %, the company's ITBIS 18 %): the
// ITBIS is on the amount less the company's ITBIS only with the base "subtotal".
TEST_P(ReceiptPayments, TheChargeAndItsItbisFollowTheCardTaxBase)
{
    // The charge is 1180 x 5 % = 59 in all four cases. With "subtotal", the company's ITBIS is
    // taken out first: 1180 / 1.18 = 1000, and 18 % of that is 180. Otherwise 18 % applies to the
    // full 1180, giving 212.4. "Subtotal " shows that letter case and a trailing space do not
    // matter, and an empty base behaves like "neto".
    for (const ChargeCase& c : {ChargeCase{"subtotal", "59", "180"}, ChargeCase{"Subtotal ", "59", "180"},
                                ChargeCase{"neto", "59", "212.4"}, ChargeCase{"", "59", "212.4"}}) {
        SCOPED_TRACE(c.base);
        s.CardTaxBase = c.base;
        QList<ReceiptPaymentLine> lines{Pay("tc", "1180")};
        // The last argument is the index of the row whose method was left. The lowercase "tc" must
        // still find the card method.
        PaymentMethodLeft(ctx(), receipt, lines, 0);
        const QStringList cells = ReceiptPaymentCells(lines[0]);
        EXPECT_EQ(cells[RpCharge], c.charge);
        EXPECT_EQ(cells[RpChargeItbis], c.itbis);
        EXPECT_EQ(cells[RpChargePercent], "5");
        EXPECT_EQ(cells[RpItbisPercent], "18");
    }
}

TEST_P(ReceiptPayments, LeavingTheMethodFillsTheRowFromTheMethodAndTheReceipt)
{
    // A foreign-currency receipt proves that the row takes its currency and rate from the receipt,
    // since Pay() is given a blank currency and the rate is zeroed below.
    receipt.mon_codigo = "USD";
    receipt.mon_tasa = 58.5;
    QList<ReceiptPaymentLine> lines{Pay("dp", "0", ""), ReceiptPaymentLine()};
    // A zero rate counts as not given, so the 58.50 expected below can only have been filled in by
    // the call.
    lines[0].mon_tasa = 0;
    PaymentMethodLeft(ctx(), receipt, lines, 0);
    const QStringList cells = ReceiptPaymentCells(lines[0]);
    EXPECT_EQ(cells[RpMethod], "DP");
    EXPECT_EQ(cells[RpDescription], "DEPOSITO");
    EXPECT_EQ(cells[RpAmount], "100.00") << "a blank amount takes the receipt's net";
    EXPECT_EQ(cells[RpCurrency], "USD") << "a blank currency takes the receipt's";
    EXPECT_EQ(cells[RpRate], "58.50");
    EXPECT_EQ(cells[RpMethodAccount], "1101DP");
    EXPECT_EQ(cells[RpPremiumAccount], "7001");
    EXPECT_EQ(cells[RpBankMarker], "banco");

    // A method that is not on file sends the focus back to column 0, the method itself.
    QList<ReceiptPaymentLine> unknown{Pay("ZZ", "10")};
    EXPECT_EQ(refusedAt([&] { PaymentMethodLeft(ctx(), receipt, unknown, 0); }), "0");
    EXPECT_EQ(lastText, "Forma de Pago no encontrada. Por favor verifique.");
}

// The payment rows are kept one per method: a second line of a method is refused.
TEST_P(ReceiptPayments, ASecondLineOfAMethodIsRefused)
{
    // The codes differ in letter case only, which still makes them the same method. Index 1 is the
    // second line, the one being left.
    QList<ReceiptPaymentLine> lines{Pay("EF", "60"), Pay("ef", "40")};
    EXPECT_EQ(refusedAt([&] { PaymentMethodLeft(ctx(), receipt, lines, 1); }), "0");
    EXPECT_TRUE(lastText.startsWith("STOP!!! Esta forma de pago ya está en el desglose."));
    EXPECT_EQ(lines[1].fpa_codigo, "ef") << "the line is left as it was";
    // The save repeats the duplicate check over all the rows, so a repeated method is caught even
    // when the column check did not stop it.
    EXPECT_EQ(refusedAt([&] { CheckReceiptPaymentsForSave(lines); }), "0");
}

// A breakdown, the currency and rate of the receipt it pays, and whether the total is close enough
// to 100.00.
struct TotalCase {
    const char* name;
    QList<ReceiptPaymentLine> lines;
    const char* receiptCurrency;
    double receiptRate;
    bool accepted;
};

// The total in the receipt's currency may differ from the amount to cover (100.00) by
// 0.20 at most; every line is converted by its rate over the receipt's.
TEST_P(ReceiptPayments, TheBreakdownTotalIsInTheReceiptsCurrencyWithinTwentyCents)
{
    // Worked for a USD receipt at 58.5 paid in both currencies: 40 USD stays 40, 3510 DOP becomes
    // 3510 x 1 / 58.5 = 60, and the total is 100. For the DOP receipt, 1.7094 USD x 58.5 =
    // 99.9999, which falls within the tolerance. The cases at 0.15 and 0.25 lie on either side of
    // the limit, both over and under.
    const QList<TotalCase> cases{
        {"0.15 over", {ReceiptPaymentsTest::Pay("EF", "60"), Pay("TC", "40.15")}, "DOP", 1, true},
        {"0.15 under", {Pay("EF", "99.85")}, "DOP", 1, true},
        {"0.25 over", {Pay("EF", "60"), Pay("TC", "40.25")}, "DOP", 1, false},
        {"0.25 under", {Pay("EF", "99.75")}, "DOP", 1, false},
        {"USD receipt paid in USD", {Pay("EF", "100", "USD", 58.5)}, "USD", 58.5, true},
        {"USD receipt paid in DOP", {Pay("EF", "5850")}, "USD", 58.5, true},
        {"USD receipt paid in both", {Pay("EF", "40", "USD", 58.5), Pay("TC", "3510")}, "USD", 58.5, true},
        {"DOP receipt paid in USD", {Pay("EF", "1.7094", "USD", 58.5)}, "DOP", 1, true},
        {"lines without amount count nothing", {Pay("EF", "100"), ReceiptPaymentLine()}, "DOP", 1, true},
    };
    for (const TotalCase& c : cases) {
        SCOPED_TRACE(c.name);
        receipt.mon_codigo = c.receiptCurrency;
        receipt.mon_tasa = c.receiptRate;
        const QString focus = refusedAt([&] { CheckReceiptPaymentsTotal(ctx(), c.lines, receipt, M("100")); });
        // A refused total points at column 2, the amount.
        EXPECT_EQ(focus, c.accepted ? "" : "2");
        if (!c.accepted) {
            EXPECT_EQ(lastText, "El monto Desglosado debe ser igual al Monto de la Factura.");
        }
    }
    // The loop leaves the receipt in the currency of its last case, DOP, so it is set to USD again
    // before the total itself is compared.
    receipt.mon_codigo = "USD";
    receipt.mon_tasa = 58.5;
    EXPECT_EQ(ReceiptPaymentsTotal(ctx(), {Pay("EF", "40", "USD", 58.5), Pay("TC", "3510")}, receipt), M("100"));
}

// What is typed, whether it counts as a card, the digits the line keeps, and the text its grid
// cell shows.
struct CardCase {
    const char* typed;
    bool card;
    const char* kept;
    const char* cell;
};

// Eight characters and more are a card, kept as its last four digits; a shorter text
// is a cheque or lot number.
TEST_P(ReceiptPayments, ColumnFiveKeepsACardsLastFourDigitsOrAChequeNumber)
{
    // Hyphens count towards the length but are not masked one by one: the cell shows twelve
    // asterisks and the last four digits either way. Typing the masked cell again gives the same
    // card, because it is sixteen characters long and ends in the kept digits. Cheque numbers are
    // trimmed and stay text, so " 0042 " keeps its leading zeros.
    for (const CardCase& c : {CardCase{"4111111111111111", true, "1111", "************1111"},
                              CardCase{"4111-1111-1111-4321", true, "4321", "************4321"},
                              CardCase{"************9876", true, "9876", "************9876"},
                              CardCase{"12345", false, "12345", "12345"},
                              CardCase{" 0042 ", false, "0042", "0042"},
                              CardCase{"", false, "", ""}}) {
        SCOPED_TRACE(c.typed);
        ReceiptPaymentLine line = Pay("TC", "10");
        CardOrChequeLeft(line, c.typed);
        EXPECT_EQ(line.isCard, c.card);
        EXPECT_EQ(line.cardOrCheque, c.kept);
        const QStringList cells = ReceiptPaymentCells(line);
        EXPECT_EQ(cells[RpCardOrCheque], c.cell);
        // The kept "1111" alone is too short to count as a card. The mask in the cell is what lets
        // the row be recognised as a card when it is read back.
        const ReceiptPaymentLine back = ReceiptPaymentLineOfCells(cells);
        EXPECT_EQ(back.isCard, c.card) << "read back from the grid it stays what it was";
        EXPECT_EQ(back.cardOrCheque, c.kept);
    }
}

TEST_P(ReceiptPayments, AChequeNumberMustBeDigits)
{
    // Each text is shorter than eight characters, so it is taken as a cheque number and not as a
    // card.
    for (const char* typed : {"12A45", "12-45", "CK 1"}) {
        SCOPED_TRACE(typed);
        ReceiptPaymentLine line = Pay("CK", "10");
        // A known earlier value shows that a refused entry does not overwrite what the line held.
        line.cardOrCheque = "99";
        EXPECT_EQ(refusedAt([&] { CardOrChequeLeft(line, typed); }), "5");
        EXPECT_EQ(lastText, "El número de cheque o de lote solo puede contener dígitos. Por favor verifique.");
        EXPECT_EQ(line.cardOrCheque, "99");
        // Written straight into the line, past the column check, so that the save has to find the
        // bad number by itself.
        line.cardOrCheque = typed;
        EXPECT_EQ(refusedAt([&] { CheckReceiptPaymentsForSave({line}); }), "5");
    }
}

// The document being edited, the card and approval typed on its line, and the refusal expected.
struct ApprovalCase {
    const char* name;
    const char* type;
    const char* number;
    const char* card;
    const char* approval;
    const char* refusedWith;  // nullptr: accepted
};

// Invoice FT-55 carries approval 777 of card ...1111; receipt RI-7 approval 888 of
// card ...2222.
TEST_P(ReceiptPayments, AnApprovalUsedOnAnotherDocumentIsRefused)
{
    // The invoice row is in location 02 and the receipt row in 01, and a used approval must be
    // found in both.
    db().insert(BaseTable("facturas_formas_pago"), Row{{"cia_codigo", "01"}, {"loc_codigo", "02"},
                                                       {"tdo_codigo", "FT"}, {"fac_codigo", 55},
                                                       {"fpa_item", 1}, {"fpa_codigo", "TC"},
                                                       {"fpa_numero_tarjeta", "1111"},
                                                       {"fpa_numero_aprobacion", "777"}, {"fpa_estado", "P"}});
    db().insert(BaseTable("transacciones_cxc_formas_pago"),
                Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "RI"}, {"cxc_codigo", 7},
                    {"fpa_item", 1}, {"fpa_codigo", "TC"}, {"fpa_numero_tarjeta", "2222"},
                    {"fpa_numero_aprobacion", "888"}, {"fpa_estado", "P"}});
    // Card and approval must both match for a refusal: 777 with a card ending in 9999 is accepted
    // although FT-55 used 777 with 1111. Receipt RI-7 may keep its own 888, while RI-8 may not use
    // it. An empty approval is not looked for.
    const QList<ApprovalCase> cases{
        {"used on an invoice", "RI", "", "4111111111111111", "777",
         "STOP!!! Esta aprobacion ya existe para la siguiente transacción: FT-55"},
        {"used on another receipt", "RI", "8", "5500000000002222", "888",
         "STOP!!! Esta aprobacion ya existe para la siguiente transacción: RI-7"},
        {"on its own receipt", "RI", "7", "5500000000002222", "888", nullptr},
        {"the same approval of another card", "RI", "", "4111111111119999", "777", nullptr},
        {"no approval", "RI", "", "4111111111111111", "", nullptr},
    };
    for (const ApprovalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The prompt is emptied for each case because the accepted ones check that nothing was
        // shown.
        prompt.clear();
        receipt.tdo_codigo = c.type;
        receipt.cxc_codigo = c.number;
        ReceiptPaymentLine line = Pay("TC", "10");
        // The card column is left before the approval is checked, since the stored rows hold four
        // digits and the line must have been cut down to the same form.
        CardOrChequeLeft(line, c.card);
        line.approval = c.approval;
        if (c.refusedWith) {
            EXPECT_EQ(refusedAt([&] { PaymentApprovalLeft(ctx(), receipt, line); }), "6");
            EXPECT_EQ(lastText, c.refusedWith);
        } else {
            EXPECT_NO_THROW(PaymentApprovalLeft(ctx(), receipt, line));
            EXPECT_TRUE(prompt.shown.isEmpty());
        }
    }
}

TEST_P(ReceiptPayments, TheCurrencyGivesTheRateOfTheReceiptDate)
{
    // The rate starts at 0, so 58.5 for USD and 1 for DOP must come from the call.
    ReceiptPaymentLine line = Pay("EF", "10", "USD", 0);
    PaymentCurrencyLeft(ctx(), line, receipt.cxc_fecha);
    EXPECT_EQ(line.mon_tasa, 58.5);
    line = Pay("EF", "10", "DOP", 0);
    PaymentCurrencyLeft(ctx(), line, receipt.cxc_fecha);
    EXPECT_EQ(line.mon_tasa, 1);
    // An unknown currency is refused and the rate already on the line, 3, stays as it was.
    line = Pay("EF", "10", "XXX", 3);
    EXPECT_EQ(refusedAt([&] { PaymentCurrencyLeft(ctx(), line, receipt.cxc_fecha); }), "3");
    EXPECT_EQ(lastText, "Moneda no encontrada.");
    EXPECT_EQ(line.mon_tasa, 3);
}

TEST_P(ReceiptPayments, AnUnknownBankOrAccountIsToldAndEmptied)
{
    // The account is looked up under the line's bank, so both are valid at first. After that each
    // one is replaced by an unknown code in turn.
    ReceiptPaymentLine line = Pay("DP", "10");
    line.ban_codigo = "B1";
    line.cta_numero = "123";
    EXPECT_EQ(PaymentBankLeft(ctx(), line), "BANCO UNO");
    EXPECT_EQ(PaymentAccountLeft(ctx(), line), "CUENTA CORRIENTE");

    // B1 is still a valid bank here, so the refusal concerns the account alone. Unlike a bad
    // cheque number, an unknown code is wiped from the line.
    line.cta_numero = "999";
    EXPECT_EQ(refusedAt([&] { PaymentAccountLeft(ctx(), line); }), "8");
    EXPECT_EQ(lastText, "Esta cuenta no existe para este banco. Por favor, revise y trate nuevamente.");
    EXPECT_EQ(line.cta_numero, "");
    line.ban_codigo = "B9";
    EXPECT_EQ(refusedAt([&] { PaymentBankLeft(ctx(), line); }), "7");
    EXPECT_EQ(lastText, "Este banco no existe. Por favor, revise y trate nuevamente.");
    EXPECT_EQ(line.ban_codigo, "");
    EXPECT_TRUE(prompt.shown.isEmpty()) << "the panel shows the refusals";
}

// A row with the column and message expected when Enter is pressed on it. An empty focus and text
// mean the row is accepted.
struct EnterCase {
    const char* name;
    ReceiptPaymentLine line;
    const char* focus;
    const char* text;
};

TEST_P(ReceiptPayments, EnterOnTheLastColumnChecksTheRow)
{
    // needsBank is what makes bank and account compulsory. Each of these rows adds one field to
    // the one before, so a case fails for a single reason.
    ReceiptPaymentLine deposit = Pay("DP", "10");
    deposit.needsBank = true;
    ReceiptPaymentLine noAccount = deposit;
    noAccount.ban_codigo = "B1";
    ReceiptPaymentLine complete = noAccount;
    complete.cta_numero = "123";
    const QList<EnterCase> cases{
        {"no method", Pay("", "10"), "0", "Debe especificar un Forma de Pago"},
        {"no amount", Pay("EF", "0"), "2", "Debe especificar un Monto."},
        {"no currency", Pay("EF", "10", ""), "3", "Debe especificar una moneda."},
        {"deposit without bank", deposit, "7", "Antes de continuar, debe digitar un banco y una cuenta de banco."},
        {"deposit without account", noAccount, "8", "Antes de continuar, debe digitar un banco y una cuenta de banco."},
        {"complete deposit", complete, "", ""},
    };
    for (const EnterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared because the complete row refuses nothing and would otherwise be compared with
        // the text of the case before it.
        lastText.clear();
        EXPECT_EQ(refusedAt([&] { CheckPaymentRowOnEnter(c.line); }), c.focus);
        EXPECT_EQ(lastText, c.text);
    }
}

// Payment rows and the amount received, with the refusal or the change expected. An empty change
// means that none is compared.
struct ReceivedCase {
    const char* name;
    QList<ReceiptPaymentLine> lines;
    const char* received;
    const char* focus;
    const char* text;
    const char* change;
};

TEST_P(ReceiptPayments, LeavingReceivedChecksTheRowsAndGivesTheChange)
{
    ReceiptPaymentLine deposit = Pay("DP", "100");
    deposit.needsBank = true;
    // The change is the received amount less the total: 150 - 100 = 50. The 0.20 tolerance of the
    // breakdown does not apply here, as 99.99 is already refused. A problem in the rows gives
    // focus "0", whereas a short amount points at the edit field.
    const QList<ReceivedCase> cases{
        {"exact", {Pay("EF", "100")}, "100", "", "", "0"},
        {"change", {Pay("EF", "100")}, "150", "", "", "50"},
        {"below the total", {Pay("EF", "100")}, "99.99", "editValorPagado",
         "El monto recibido no puede ser menor que el monto de la factura.", ""},
        {"amount without method", {Pay("", "100")}, "100", "0",
         "STOP!!! Por favor, revise la forma de pago y el monto antes de continuar.", ""},
        {"deposit without bank", {deposit}, "100", "0",
         "STOP!!! Por favor, revise el banco y la cuenta de banco antes de continuar.", ""},
    };
    for (const ReceivedCase& c : cases) {
        SCOPED_TRACE(c.name);
        lastText.clear();
        Money change;
        EXPECT_EQ(refusedAt([&] { change = ReceivedLeft(c.lines, M(c.received), M("100")); }), c.focus);
        EXPECT_EQ(lastText, c.text);
        if (*c.change) {
            EXPECT_EQ(change, M(c.change));
        }
    }
}

TEST_P(ReceiptPayments, ANewReceiptOpensWithTheDefaultMethodForTheNet)
{
    // The single default row is followed by a blank one, ready for the next entry.
    const QList<ReceiptPaymentLine> lines = OpeningReceiptPayments(ctx(), receipt);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].fpa_codigo, "EF");
    EXPECT_EQ(lines[0].fpa_descripcion, "EFECTIVO");
    EXPECT_EQ(lines[0].amount, M("100"));
    EXPECT_EQ(lines[0].mon_codigo, "DOP");
    EXPECT_EQ(lines[0].mon_tasa, 1);
    EXPECT_EQ(lines[0].cat_codigo, "1101EF");
    EXPECT_TRUE(IsBlankPaymentLine(lines[1]));

    // With no default method in the parameters, the grid still opens with two rows, and the first
    // is blank.
    db().execute("UPDATE parametros_fac SET par_fpa_codigo = ?", {""});
    const QList<ReceiptPaymentLine> none = OpeningReceiptPayments(ctx(), receipt);
    ASSERT_EQ(none.size(), 2);
    EXPECT_TRUE(IsBlankPaymentLine(none[0]));
}

// A saved receipt opens with its stored rows; a card row stays a card row.
TEST_P(ReceiptPayments, ASavedReceiptOpensWithItsStoredRows)
{
    // Stores one payment row of receipt RI-9. Passing a null cheque or card is what makes the row
    // a card or a cheque row.
    const auto stored = [this](int item, const char* method, const QVariant& cheque, const QVariant& card) {
        db().insert(BaseTable("transacciones_cxc_formas_pago"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "RI"}, {"cxc_codigo", 9},
                        {"fpa_item", item}, {"fpa_codigo", method}, {"fpa_monto", 50.0}, {"mon_codigo", "DOP"},
                        {"mon_tasa", 1.0}, {"chk_numero", cheque}, {"fpa_numero_tarjeta", card},
                        {"fpa_porciento_cargo", 5.0}, {"fpa_monto_cargo", 2.5}, {"fpa_estado", "P"}});
    };
    // Item 2 is inserted before item 1, so the order expected below must come from the item number
    // and not from insertion.
    stored(2, "CK", 12345, QVariant());
    stored(1, "TC", QVariant(), "1111");
    // Having a number is what makes the receipt a saved one, whose rows are read and not proposed.
    receipt.cxc_codigo = "9";
    const QList<ReceiptPaymentLine> lines = OpeningReceiptPayments(ctx(), receipt);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].fpa_codigo, "TC");
    EXPECT_TRUE(lines[0].isCard);
    EXPECT_EQ(lines[0].cardOrCheque, "1111");
    EXPECT_EQ(lines[0].fpa_descripcion, "TARJETA");
    EXPECT_EQ(lines[0].charge, 2.5) << "the stored charge is kept";
    EXPECT_EQ(ReceiptPaymentCells(lines[0])[RpCardOrCheque], "************1111");
    EXPECT_EQ(lines[1].fpa_codigo, "CK");
    EXPECT_FALSE(lines[1].isCard);
    EXPECT_EQ(lines[1].cardOrCheque, "12345");
    EXPECT_TRUE(IsBlankPaymentLine(lines[2]));
}

TEST_P(ReceiptPayments, TheSaveNeedsAtLeastOneLine)
{
    // A blank row does not count as a line, so a grid holding nothing else is refused. After a
    // real row it is simply passed over.
    EXPECT_EQ(refusedAt([&] { CheckReceiptPaymentsForSave({ReceiptPaymentLine()}); }), "sgDesglose");
    EXPECT_EQ(lastText, "Debe especificar las formas de pago del recibo en el desglose.");
    EXPECT_EQ(refusedAt([&] { CheckReceiptPaymentsForSave({Pay("EF", "100"), ReceiptPaymentLine()}); }), "");
}

// Tests written with TEST_P run only once their suite is instantiated, so a new suite needs a line
// like this one.
QUORBIT_ON_ALL_ENGINES(ReceiptPayments);

}  // namespace
