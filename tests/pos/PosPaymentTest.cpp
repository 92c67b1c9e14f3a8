/*
 * Tests the rules for paying a sale: what each payment row is worth in the company's currency,
 * whether the rows cover the invoice, which methods and cards are refused, and what accepting or
 * cancelling the payment panel leaves behind. The fixture stores currencies, rates and payment
 * methods, and the tests mostly run tables of cases that load the shared sale, call one step and
 * compare the refusal text, where an empty text means the step went through. The sale, session and
 * panel state survive from one case to the next, so each loop must set again the fields its step
 * depends on.
 */
#include "pos/PosPayment.h"
#include "PosFixture.h"

using namespace quorbit;

namespace {

// Amounts are parsed from text, not from a double, so cents compare exactly and a value such as
// 250.003 keeps the third decimal that the received-amount test relies on.
Money Amount(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// Currencies DOP (the company's), USD (60 pesos a dollar, a direct pair) and EUR
// (kept only as the inverse pair: 1 peso = 0.02 euros); payment methods EF (cash),
// TC (card, 5 % surcharge), AD (not for fiscal locations) and FI (not for "adm"
// locations).
class PosPayment : public test::PosTest {
protected:
    void SetUp() override
    {
        // An override replaces the base SetUp, so it has to be called explicitly, and before the
        // session values and inserts below.
        PosTest::SetUp();
        session.CompanyCurrency = "DOP";
        session.LocationPrintType = "FISCAL";
        const QStringList currency{"mon_codigo", "mon_descripcion"};
        insert("monedas", currency, {"DOP", "PESO"});
        insert("monedas", currency, {"USD", "DOLAR"});
        insert("monedas", currency, {"EUR", "EURO"});
        const QStringList conversion{"fecha", "mon_codigo", "mon_codigo_base", "mon_tasa"};
        insert("monedas_conversion", conversion, {QDate(2026, 1, 1), "USD", "DOP", 60});
        // Only the peso-to-euro direction is stored. Adding a direct EUR to DOP pair would take
        // away the case where a row has to be divided by its rate.
        insert("monedas_conversion", conversion, {QDate(2026, 1, 1), "DOP", "EUR", 0.02});
        const QStringList method{"cia_codigo",     "fpa_codigo",          "fpa_descripcion", "fpa_ind_adm",
                                 "fpa_ind_fiscal", "fpa_porciento_cargo", "fpa_ind_tarjeta"};
        insert("formas_pago", method, {"01", "EF", "EFECTIVO", "S", "S", 0, "N"});
        // The card mark is a lower-case "s" on purpose: the accept test expects a TC row to tick
        // the card box, so the mark must be read without regard to case.
        insert("formas_pago", method, {"01", "TC", "TARJETA", "S", "S", 5, "s"});
        insert("formas_pago", method, {"01", "AD", "SOLO ADMINISTRATIVA", "S", "N", 0, "N"});
        insert("formas_pago", method, {"01", "FI", "SOLO FISCAL", "N", "S", 0, "N"});
    }

    // Builds a row as the cashier would have typed it. The description stays unset, and an empty
    // currency or a rate of 0 can be passed, so that a test can see what leaving a cell fills in.
    PaymentItem row(const QString& method, const char* amount, const QString& currency = "DOP", double rate = 1)
    {
        PaymentItem i;
        i.fpa_codigo = method;
        i.amount = Amount(amount);
        i.mon_codigo = currency;
        i.exchangeRate = rate;
        return i;
    }

    // Runs the step and returns the focus its Refusal carries, or an empty string when nothing is
    // refused. Any other exception passes through and fails the test.
    static QString focusOf(const std::function<void()>& step)
    {
        try {
            step();
        } catch (const Refusal& refusal) {
            return refusal.focus();
        }
        return {};
    }
};

// The tolerance includes its limit on the short side: against 1000.00, a sum of 999.80 passes and
// 999.79 is refused. Above the invoice, 1000.15 passes and 1000.25 is refused.
TEST_P(PosPayment, TheBreakdownMustMatchTheInvoiceWithinTwentyCents)
{
    const QString mismatch = "El monto Desglosado debe ser igual al Monto de la Factura.";
    struct Case {
        const char* name;
        QList<PaymentItem> rows;
        QString refusal;
        std::optional<PosPaymentColumn> column;
    };
    // The rows without a method and with ZZ add up to exactly 1000, so the sum alone would not
    // refuse them. An amount without a method gets the mismatch text, while an unknown code gets
    // its own text and points at the method column.
    const Case cases[] = {
        {"600.00 + 400.15: 0.15 over", {row("EF", "600"), row("TC", "400.15")}, "", std::nullopt},
        {"600.00 + 400.25: 0.25 over", {row("EF", "600"), row("TC", "400.25")}, mismatch, PosPayAmount},
        {"600.00 + 399.80: 0.20 short", {row("EF", "600"), row("TC", "399.80")}, "", std::nullopt},
        {"600.00 + 399.79: 0.21 short", {row("EF", "600"), row("TC", "399.79")}, mismatch, PosPayAmount},
        {"an amount without a method", {row("EF", "600"), row("", "400")}, mismatch, PosPayAmount},
        {"a method that does not exist",
         {row("EF", "600"), row("ZZ", "400")},
         "Forma de Pago no encontrada. Por favor verifique.",
         PosPayMethod},
        {"lower-case codes are taken as upper case", {row("ef", "1000", "dop")}, "", std::nullopt},
    };
    for (const Case& c : cases) {
        // The trace adds the case name to a failure, which otherwise shows the same line for every
        // case in the loop.
        SCOPED_TRACE(c.name);
        sale.payment.invoiceAmount = Amount("1000");
        sale.payment.rows = c.rows;
        EXPECT_EQ(refusalOf([&] { CheckPosPaymentBreakdown(ctx(), sale); }), c.refusal);
        // The check runs a second time just for the focus, so it has to give the same answer on
        // rows it has already been over. An empty focus maps to no column.
        const QString focus = focusOf([&] { CheckPosPaymentBreakdown(ctx(), sale); });
        EXPECT_EQ(PosPaymentColumnOfFocus(focus), c.column);
    }
    // These lines read the rows left by the last case, so the lower-case case must stay last. They
    // show that the check writes the upper-case codes back into the sale itself.
    EXPECT_EQ(sale.payment.rows[0].fpa_codigo, "EF");
    EXPECT_EQ(sale.payment.rows[0].mon_codigo, "DOP");
}

TEST_P(PosPayment, AnInversePairIsDividedByTheRowsOwnRate)
{
    struct Case {
        const char* name;
        PaymentItem row;
        const char* value;
    };
    // The stored pair decides the direction, not the size of the rate: 10 dollars at 60 give 10 x
    // 60 = 600, while 100 euros at 0.02 give 100 / 0.02 = 5000. A negative amount is worth 0, so
    // it cannot reduce the total.
    const Case cases[] = {
        {"pesos at 1", row("EF", "250.50"), "250.50"},
        {"dollars, direct pair: times 60", row("EF", "10", "USD", 60), "600"},
        {"euros, inverse pair: divided by 0.02", row("EF", "100", "EUR", 0.02), "5000"},
        {"no currency: the company's", row("EF", "75", "", 1), "75"},
        {"no amount counts nothing", row("EF", "0", "EUR", 0.02), "0"},
        {"a negative amount counts nothing", row("EF", "-5"), "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PosPaymentRowValue(ctx(), c.row, sale.header.saleDate), Amount(c.value));
    }

    // Leaving the currency cell shows the rate as kept; the pending amount follows.
    sale.payment.invoiceAmount = Amount("5600");
    // The euro row starts in lower case with rate 0, so both must be filled on leaving the cell.
    // Then 100 / 0.02 = 5000 plus 10 x 60 = 600 makes 5600, which leaves nothing pending.
    sale.payment.rows = {row("EF", "100", "eur", 0), row("EF", "10", "USD", 60)};
    LeavePosPaymentCell(ctx(), sale, 0, PosPayCurrency);
    EXPECT_EQ(sale.payment.rows[0].mon_codigo, "EUR");
    // The row carries the rate as stored, 0.02, and not its reciprocal 50; the division happens
    // only when the row is valued.
    EXPECT_DOUBLE_EQ(sale.payment.rows[0].exchangeRate, 0.02);
    EXPECT_EQ(sale.payment.pending, Amount("0"));
    EXPECT_NO_THROW(CheckPosPaymentBreakdown(ctx(), sale));

    sale.payment.rows[1].mon_codigo = "XXX";
    EXPECT_EQ(refusalOf([&] { LeavePosPaymentCell(ctx(), sale, 1, PosPayCurrency); }), "Moneda no encontrada.");
}

TEST_P(PosPayment, ReceivedAmountAndChange)
{
    struct Case {
        const char* name;
        const char* invoice;
        const char* received;
        QString refusal;
        const char* change;
    };
    // Change is received less invoice: 500 - 350.50 = 149.50. One cent short is refused. The
    // decimals rule looks at the value and not at the digits typed, so 300.0000 passes and 250.003
    // does not, although it covers the invoice.
    const Case cases[] = {
        {"500.00 on 350.50", "350.50", "500", "", "149.50"},
        {"exactly the invoice", "350.50", "350.50", "", "0"},
        {"below the invoice", "350.50", "350.49",
         "El monto recibido no puede ser menor que el monto de la factura.", "0"},
        {"more than two decimals", "250", "250.003", "El monto recibido no puede tener más de dos decimales.", "0"},
        {"trailing zeros are two decimals", "250", "300.0000", "", "50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sale.payment.invoiceAmount = Amount(c.invoice);
        sale.payment.received = Amount(c.received);
        // A stale 99 is planted so that a refused amount must be seen to reset the change to 0,
        // not merely leave it alone.
        sale.payment.change = Amount("99");
        EXPECT_EQ(refusalOf([&] { LeaveAmountReceived(sale); }), c.refusal);
        EXPECT_EQ(sale.payment.change, Amount(c.change));
    }

    // "Aceptar" keeps no received amount in fractions of a cent either.
    sale.payment.invoiceAmount = Amount("250");
    sale.payment.received = Amount("250.003");
    EXPECT_EQ(refusalOf([&] { AcceptPaymentPanel(ctx(), sale, state); }),
              "El monto recibido no puede tener más de dos decimales.");
}

TEST_P(PosPayment, MethodsRefusedByDiscountOrLocation)
{
    const QString surcharge = "<<<FORMA DE PAGO NO VALIDA PARA ESTA FACTURA>>>";
    const QString adm = "STOP!!! Esta forma de pago no es válidad. Por favor, revise y trate nuevamente.";
    const QString fiscal = "STOP!!! No puede usar esa forma de pago en esta localidad.";
    struct Case {
        const char* name;
        const char* printType;
        QString method;
        const char* discount;
        bool cardTicked;
        QString refusal;
    };
    // A surcharge method is refused only when the sale has a discount and the card box is not
    // ticked. The location's print type picks which mark of the method counts: at an adm location
    // AD passes despite its fiscal mark "N", and at a fiscal one FI passes despite its adm mark
    // "N".
    const Case cases[] = {
        {"surcharge on a discounted sale", "FISCAL", "tc", "10", false, surcharge},
        {"surcharge on a discounted card sale", "FISCAL", "TC", "10", true, ""},
        {"surcharge without a discount", "FISCAL", "TC", "0", false, ""},
        {"no surcharge on a discounted sale", "FISCAL", "EF", "10", false, ""},
        {"adm location, method not for adm", "ADM", "FI", "0", false, adm},
        {"adm location, method not for fiscal", "adm", "AD", "0", false, ""},
        {"fiscal location, method not for fiscal", "FISCAL", "AD", "0", false, fiscal},
        {"fiscal location, method not for adm", "FISCAL", "FI", "0", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.LocationPrintType = c.printType;
        sale.totals.discount = Amount(c.discount);
        sale.payment.cardTicked = c.cardTicked;
        sale.payment.invoiceAmount = Amount("100");
        // Currency and rate are left blank so that an accepted method has to fill them with DOP
        // and 1, along with the description.
        sale.payment.rows = {row(c.method, "100", "", 0)};
        EXPECT_EQ(refusalOf([&] { LeavePosPaymentCell(ctx(), sale, 0, PosPayMethod); }), c.refusal);
        const PaymentItem& left = sale.payment.rows[0];
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(left.fpa_codigo, c.method.toUpper());
            EXPECT_FALSE(left.description.isEmpty());
            EXPECT_EQ(left.mon_codigo, "DOP");
            EXPECT_EQ(left.exchangeRate, 1);
            EXPECT_EQ(sale.payment.pending, Amount("0"));
        } else {
            // A refused method is wiped from the row. Without a method its 100 no longer counts,
            // so the whole invoice is pending again.
            EXPECT_TRUE(left.fpa_codigo.isEmpty());
            EXPECT_EQ(sale.payment.pending, Amount("100"));
        }
    }
}

TEST_P(PosPayment, EnterChecksTheRowAndMovesOn)
{
    struct Case {
        const char* name;
        PaymentItem row;
        QString refusal;
    };
    const Case cases[] = {
        {"complete", row("EF", "10"), ""},
        {"no method", row("", "10"), "Debe especificar un Forma de Pago"},
        {"no amount", row("EF", "0"), "Debe especificar una Monto."},
        {"no currency", row("EF", "10", ""), "Debe especificar una moneda."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sale.payment.rows = {c.row};
        // The -1 survives a refusal because the exception leaves before the assignment. A complete
        // row appends a blank one and returns its index, 1.
        int next = -1;
        EXPECT_EQ(refusalOf([&] { next = EnterOnPosPaymentRow(sale, 0); }), c.refusal);
        EXPECT_EQ(sale.payment.rows.size(), c.refusal.isEmpty() ? 2 : 1);
        EXPECT_EQ(next, c.refusal.isEmpty() ? 1 : -1);
    }
}

TEST_P(PosPayment, AcceptMarksACardSaleOnlyWithoutCardControl)
{
    struct Case {
        const char* name;
        bool cardControl;
        QList<PaymentItem> rows;
        bool ticked;
    };
    // A TC row ticks the sale as a card sale only if it carries an amount, and only while card
    // control is off. With card control on, even a TC row of 100 leaves the box as it was.
    const Case cases[] = {
        {"a card row", false, {row("EF", "50"), row("TC", "50")}, true},
        {"a card row without amount", false, {row("EF", "100"), row("TC", "0")}, false},
        {"cash only", false, {row("EF", "100")}, false},
        {"card control decides by the box", true, {row("TC", "100")}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state.cardControl = c.cardControl;
        // Set again for each case, since accepting clears it and a later case would otherwise pass
        // without proving anything.
        state.paymentPanelPending = true;
        sale.payment.cardTicked = false;
        sale.payment.rows = c.rows;
        EXPECT_EQ(AcceptPaymentPanel(ctx(), sale, state), PaymentPanelNext::Save);
        EXPECT_EQ(sale.payment.cardTicked, c.ticked);
        EXPECT_FALSE(state.paymentPanelPending);
    }
    // This flag alone changes where accepting leads: back to the print flow in place of the save.
    state.paymentPanelFromPrint = true;
    EXPECT_EQ(AcceptPaymentPanel(ctx(), sale, state), PaymentPanelNext::PrintFlow);

    // Cancelling arms the panel again and drops the rows, so a later attempt starts from an empty
    // breakdown.
    CancelPaymentPanel(sale, state);
    EXPECT_TRUE(state.paymentPanelPending);
    EXPECT_TRUE(sale.payment.rows.isEmpty());
}

TEST_P(PosPayment, ACardKeepsItsLastFourDigitsAndAnApprovalIsUsedOnce)
{
    struct Case {
        const char* typed;
        const char* kept;
    };
    // Only the last four characters are kept, whatever separators or masking come before them, and
    // shorter input is kept whole.
    const Case cases[] = {
        {"4111 1111 1111 1234", "1234"},
        {"************5678", "5678"},
        {"4111-1111-1111-9876", "9876"},
        {"12", "12"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(CardNumberKept(QString::fromLatin1(c.typed)), QString::fromLatin1(c.kept));
    }

    insert("facturas_formas_pago",
           {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "fpa_item", "fpa_codigo", "fpa_monto",
            "fpa_numero_tarjeta", "fpa_numero_aprobacion", "fpa_estado"},
           {"01", "001", "FT", 7, 1, "TC", 100, "1234", "A1", "P"});
    sale.payment.rows = {row("TC", "100")};
    EXPECT_EQ(refusalOf([&] { SetCardApproval(ctx(), sale, 0, "4111111111111234", "A1"); }),
              "STOP!!! Esta aprobacion ya existe para la siguiente transacción: FT-7");
    EXPECT_TRUE(sale.payment.rows[0].approvalNumber.isEmpty());

    // The same approval A1 is accepted with another card: a duplicate needs both the approval and
    // the last four digits to match the stored payment.
    SetCardApproval(ctx(), sale, 0, "4111111111115678", "A1");
    EXPECT_EQ(sale.payment.rows[0].cardNumber, "5678");
    EXPECT_EQ(sale.payment.rows[0].approvalNumber, "A1");

    // The sale's own payment is no duplicate of itself.
    sale.header.saleNumber = "7";
    EXPECT_NO_THROW(SetCardApproval(ctx(), sale, 0, "4111111111111234", "A1"));
}

TEST_P(PosPayment, TheFinancingBreakdownNeedsADateAndAnAmount)
{
    struct Case {
        const char* name;
        QDate date;
        const char* total;
        QString refusal;
    };
    // Each refused case has the other value valid, so it can only fail for the rule it names.
    const Case cases[] = {
        {"both", QDate(2026, 6, 15), "100", ""},
        {"no date", QDate(), "100", "Debe especificar una fecha.!"},
        {"nothing to break down", QDate(2026, 6, 15), "0", "No existe ningun monto a ser desglosado.!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sale.header.saleDate = c.date;
        sale.totals.total = Amount(c.total);
        EXPECT_EQ(refusalOf([&] { CheckFinancingMayOpen(sale); }), c.refusal);
    }
}

// TEST_P only defines test patterns; without this instantiation, which supplies the engine
// parameter, none of the tests above would run.
QUORBIT_ON_ALL_ENGINES(PosPayment);

}  // namespace
