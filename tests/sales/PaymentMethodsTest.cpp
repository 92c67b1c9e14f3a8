/*
 * Exercises the payment breakdown of an invoice from opening it to accepting it. The fixture seeds
 * currencies, rates, payment methods and a bank account, and leaves an invoice in `doc` that tests
 * change before asking for its terms again. The tests follow a payment row on its way: it is
 * opened from the default method or from saved payments, completed as the clerk leaves its cells,
 * then judged for completeness, total and amount received. A refused entry is checked by the text
 * and focus of the thrown `Refusal`, and in several places by the field it blanks. The column test
 * at the end uses no fixture.
 */
#include "sales/PaymentMethods.h"
#include "session/SessionRoutinesFixture.h"

using namespace quorbit;

namespace {

// Amounts are given as text so that figures such as 1234.56 reach Money without passing through a
// double. Latin-1 is enough because the texts hold only digits, a point and no accents.
Money Amount(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// Company 01 at location 001 (FISCAL) with currencies DOP (the company's) and USD
// (58.50 pesos from 2026-01-01, 60.00 from 2026-06-01), EUR without conversion,
// payment methods EF (default), TC (card, charge 5 %, ITBIS 18 %), DP (deposit,
// "d"), TR (transfer, "T"), AD (not for fiscal locations), FI (not for "adm"
// locations), bank BP with account 100.
class PaymentMethods : public quorbit::test::SessionRoutinesTest {
protected:
    // Runs before each test on a new fixture object, so a test may change `session` or `doc`
    // without restoring them.
    void SetUp() override
    {
        // The base goes first: the lines below use the session and the `insert` helper that come
        // from it.
        SessionRoutinesTest::SetUp();
        session.CompanyCurrency = "DOP";
        session.LocationPrintType = "FISCAL";
        const QStringList currency{"mon_codigo", "mon_descripcion"};
        insert("monedas", currency, {"DOP", "PESO"});
        insert("monedas", currency, {"USD", "DOLAR"});
        insert("monedas", currency, {"EUR", "EURO"});
        const QStringList conversion{"fecha", "mon_codigo", "mon_codigo_base", "mon_tasa"};
        insert("monedas_conversion", conversion, {QDate(2026, 1, 1), "USD", "DOP", 58.5});
        // Two dated rates for the same pair let a test tell a lookup by date from one that takes
        // just any row: 2026-03-01 must give 58.5 and 2026-07-01 must give 60.
        insert("monedas_conversion", conversion, {QDate(2026, 6, 1), "USD", "DOP", 60});
        const QStringList method{"cia_codigo",          "fpa_codigo",          "fpa_descripcion",     "fpa_deposito_transferencia",
                                 "fpa_ind_adm",         "fpa_ind_fiscal",      "fpa_porciento_cargo", "fpa_porciento_itbis"};
        insert("formas_pago", method, {"01", "EF", "EFECTIVO", "N", "S", "S", 0, 0});
        insert("formas_pago", method, {"01", "TC", "TARJETA", "N", "S", "S", 5, 18});
        // The deposit flag is lower case here and the transfer flag upper case in the next row.
        // Both methods are expected to require a bank, so the flag has to be compared without
        // regard to case.
        insert("formas_pago", method, {"01", "DP", "DEPOSITO", "d", "S", "S", 0, 0});
        insert("formas_pago", method, {"01", "TR", "TRANSFERENCIA", "T", "S", "S", 0, 0});
        insert("formas_pago", method, {"01", "AD", "SOLO ADMINISTRATIVA", "N", "S", "N", 0, 0});
        insert("formas_pago", method, {"01", "FI", "SOLO FISCAL", "N", "N", "S", 0, 0});
        // The default is stored as "ef" while the method is "EF". The opening test expects "EF"
        // with its description, so the lookup must bridge the difference in case.
        insert("parametros_fac", {"cia_codigo", "par_fpa_codigo"}, {"01", "ef"});
        insert("bancos", {"cia_codigo", "ban_codigo", "ban_descripcion"}, {"01", "BP", "BANCO POPULAR"});
        insert("bancos_cuentas", {"cia_codigo", "ban_codigo", "cta_numero", "cta_descripcion"},
               {"01", "BP", "100", "CUENTA CORRIENTE"});
        // No `loadedKey` is set, so saved payments are looked up by this type and number until a
        // test sets one. The date lies after the second dollar rate.
        doc.tdo_codigo = "FC";
        doc.fac_codigo = 5;
        doc.fac_fecha = QDate(2026, 7, 1);
        doc.mon_codigo = "DOP";
        doc.exchangeRate = 1;
    }

    // Stores a saved payment of company 01 in pesos at rate 1. The default state "P" makes it
    // count, while "R" and "N" are the states the tests expect to be left out. `item` is the
    // payment's place within its invoice, and the order of the opened rows depends on it.
    void payment(const QString& location, const QString& type, qint64 number, int item, const QString& method,
                 const char* amount, const QString& card = {}, const QString& approval = {},
                 const QString& state = "P")
    {
        insert("facturas_formas_pago",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "fpa_item", "fpa_codigo", "fpa_monto",
                "fpa_numero_tarjeta", "fpa_numero_aprobacion", "fpa_estado", "mon_codigo", "mon_tasa"},
               {"01", location, type, number, item, method, Amount(amount).toVariant(), card, approval, state, "DOP",
                1});
    }

    // Builds a row in memory only, as typed in the grid. Description, bank flag, bank and card
    // stay at their defaults, so a test that skips LeavePaymentMethod has to set `bankRequired`
    // itself.
    PaymentItem item(const QString& method, const char* amount, const QString& currency = "DOP", double rate = 1)
    {
        PaymentItem i;
        i.fpa_codigo = method;
        i.amount = Amount(amount);
        i.mon_codigo = currency;
        i.exchangeRate = rate;
        return i;
    }

    SaleDocument doc;
};

TEST_P(PaymentMethods, OpensWithTheDefaultMethodForTheNetTotal)
{
    // No payment is stored for FC 5 in this test, so the breakdown falls back to a single row with
    // the default method for the whole net total.
    PaymentBreakdown opened = OpeningBreakdown(ctx(), PaymentTermsOf(doc), Amount("1234.56"));
    ASSERT_EQ(opened.items.size(), 1);
    EXPECT_EQ(opened.items[0].fpa_codigo, "EF");
    EXPECT_EQ(opened.items[0].description, "EFECTIVO");
    EXPECT_EQ(opened.items[0].amount, Amount("1234.56"));
    EXPECT_EQ(opened.items[0].mon_codigo, "DOP");
    EXPECT_EQ(opened.amountReceived, Amount("1234.56"));
    EXPECT_TRUE(opened.change.isZero());

    // An invoice in dollars: the amount in dollars, the invoice's currency and rate.
    doc.mon_codigo = "USD";
    doc.exchangeRate = 58.5;
    // The net total is passed in pesos: 5850.00 / 58.5 gives a row of 100 dollars, while the
    // amount received stays at 5850.00 pesos.
    opened = OpeningBreakdown(ctx(), PaymentTermsOf(doc), Amount("5850.00"));
    EXPECT_EQ(opened.items[0].amount, Amount("100"));
    EXPECT_EQ(opened.items[0].mon_codigo, "USD");
    EXPECT_EQ(opened.items[0].exchangeRate, 58.5);
    EXPECT_EQ(opened.amountReceived, Amount("5850.00"));
}

TEST_P(PaymentMethods, OpensWithTheSavedPaymentsOfTheInvoiceLeavingOutVoidedOnes)
{
    // Item 2 is inserted before item 1, so the expected order TC, TR can't come from the order of
    // insertion. The lower-case "tr" must come back as "TR" with its bank flag set.
    payment("001", "FC", 5, 2, "tr", "300");
    payment("001", "FC", 5, 1, "TC", "700", "4111", "A1");
    payment("001", "FC", 5, 3, "EF", "50", {}, {}, "R");
    payment("001", "FC", 5, 4, "EF", "60", {}, {}, "N");
    payment("001", "FC", 6, 1, "EF", "999");   // another invoice
    payment("002", "FC", 5, 1, "EF", "999");   // the same number at another location
    const PaymentBreakdown opened = OpeningBreakdown(ctx(), PaymentTermsOf(doc), Amount("1000"));
    ASSERT_EQ(opened.items.size(), 2);
    EXPECT_EQ(opened.items[0].fpa_codigo, "TC");
    EXPECT_EQ(opened.items[0].cardNumber, "4111");
    EXPECT_EQ(opened.items[0].approvalNumber, "A1");
    EXPECT_EQ(opened.items[1].fpa_codigo, "TR");
    EXPECT_TRUE(opened.items[1].bankRequired);
    EXPECT_EQ(opened.items[1].amount, Amount("300"));

    // The loaded invoice is the one whose payments are read, not a number typed since.
    doc.fac_codigo = 6;
    // Number 6 has one saved payment and number 5 has two that count, so a size of 2 shows that
    // the loaded key wins over the number in the field.
    doc.loadedKey = {"FC", 5};
    EXPECT_EQ(OpeningBreakdown(ctx(), PaymentTermsOf(doc), Amount("1000")).items.size(), 2);
}

TEST_P(PaymentMethods, LeavingTheMethodCompletesOrRefusesTheRow)
{
    struct Case {
        const char* printType;
        const char* typed;
        const char* refusal;  // empty: accepted
        bool bank;
    };
    // AD carries "N" in `fpa_ind_fiscal` and FI carries "N" in `fpa_ind_adm`, so each is refused
    // at one kind of location and accepted at the other. "adm" and "ADM" both occur because the
    // print type must match in either case.
    const Case cases[] = {
        {"FISCAL", "tc", "", false},
        {"FISCAL", "DP", "", true},
        {"FISCAL", "tr", "", true},
        {"FISCAL", "AD", "STOP!!! No puede usar esa forma de pago en esta localidad.", false},
        {"FISCAL", "FI", "", false},
        {"adm", "AD", "", false},
        {"ADM", "FI", "STOP!!! Esta forma de pago no es válidad. Por favor, revise y trate nuevamente.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.printType) + " " + c.typed);
        session.LocationPrintType = c.printType;
        // An empty currency and a zero rate make the row depend on LeavePaymentMethod to fill in
        // DOP and 1, which the accepted cases check below.
        PaymentItem row = item(c.typed, "100", "");
        row.exchangeRate = 0;
        if (*c.refusal) {
            try {
                LeavePaymentMethod(ctx(), row);
                // Without this line a call that returns normally would skip the catch block, and
                // its checks on text and focus would silently not run.
                ADD_FAILURE() << "accepted";
            } catch (const Refusal& refusal) {
                EXPECT_EQ(refusal.text(), QString::fromUtf8(c.refusal));
                EXPECT_EQ(refusal.focus(), PaymentColumnFocus(PayMethod));
            }
            // The row is changed even though the call throws: a refused code must not remain in
            // the cell, nor a description belonging to it.
            EXPECT_TRUE(row.fpa_codigo.isEmpty());
            EXPECT_TRUE(row.description.isEmpty());
            continue;
        }
        LeavePaymentMethod(ctx(), row);
        EXPECT_EQ(row.fpa_codigo, QString::fromLatin1(c.typed).toUpper());
        EXPECT_FALSE(row.description.isEmpty());
        EXPECT_EQ(row.bankRequired, c.bank);
        EXPECT_EQ(row.mon_codigo, "DOP");
        EXPECT_EQ(row.exchangeRate, 1);
    }

    // The card's charge percentages; a currency already chosen stays.
    PaymentItem card = item("TC", "100", "USD", 60);
    LeavePaymentMethod(ctx(), card);
    EXPECT_EQ(card.chargePercent, 5);
    EXPECT_EQ(card.chargeItbisPercent, 18);
    EXPECT_EQ(card.mon_codigo, "USD");
    EXPECT_EQ(card.exchangeRate, 60);

    PaymentItem unknown = item("ZZ", "100");
    EXPECT_THROW(LeavePaymentMethod(ctx(), unknown), Refusal);
    EXPECT_TRUE(unknown.fpa_codigo.isEmpty());
}

TEST_P(PaymentMethods, LeavingTheCurrencyTakesItsRateOnTheInvoiceDate)
{
    // The rate cell starts at 0 and the same row is left twice with different dates, so the second
    // call must replace 58.5 with 60 and not keep a rate already present.
    PaymentItem row = item("EF", "100", "USD", 0);
    LeavePaymentCurrency(ctx(), row, QDate(2026, 3, 1));
    EXPECT_EQ(row.exchangeRate, 58.5);
    LeavePaymentCurrency(ctx(), row, QDate(2026, 7, 1));
    EXPECT_EQ(row.exchangeRate, 60);
    // The company's own currency needs no conversion row.
    row.mon_codigo = "DOP";
    LeavePaymentCurrency(ctx(), row, QDate(2026, 7, 1));
    EXPECT_EQ(row.exchangeRate, 1);
    // Has to stand before the unknown currency below, which does show a message.
    EXPECT_TRUE(prompt.shown.isEmpty());

    // XXX is missing from `monedas`. The clerk sees one prompt, and the refusal that stops the row
    // carries a shorter text of its own, so both are checked.
    row.mon_codigo = "XXX";
    try {
        LeavePaymentCurrency(ctx(), row, QDate(2026, 7, 1));
        ADD_FAILURE() << "accepted";
    } catch (const Refusal& refusal) {
        EXPECT_EQ(refusal.text(), "Moneda no encontrada.");
        EXPECT_EQ(refusal.focus(), PaymentColumnFocus(PayCurrency));
    }
    EXPECT_EQ(prompt.shown, QStringList{"Moneda no encontrada. Por favor verifique."});
}

TEST_P(PaymentMethods, AnApprovalNumberIsRefusedWhenAnotherTransactionCarriesIt)
{
    payment("001", "FC", 5, 1, "TC", "100", "4111", "A-THIS");
    payment("001", "FC", 7, 1, "TC", "100", "4111", "A-OTHER");
    payment("001", "FC", 8, 1, "TC", "100", "4111", "A-VOID", "R");
    // The receipt lives in another table and at location 002, so finding A-RECEIPT proves that the
    // search covers receipts as well as invoices and is not limited to the session's location.
    insert("transacciones_cxc_formas_pago",
           {"cia_codigo", "loc_codigo", "tdo_codigo", "cxc_codigo", "fpa_item", "fpa_numero_tarjeta",
            "fpa_numero_aprobacion", "fpa_estado"},
           {"01", "002", "RI", 40, 1, "5222", "A-RECEIPT", "P"});
    struct Case {
        const char* card;
        const char* approval;
        const char* refusal;  // empty: accepted
    };
    const Case cases[] = {
        {"4111", "A-THIS", ""},                     // this invoice's own payment
        {"4111", "A-OTHER", "FC-7"},                // another invoice
        {"", "A-OTHER", "FC-7"},                    // no card: the approval alone
        {"9999", "A-OTHER", ""},                    // another card
        {"", "A-RECEIPT", "RI-40"},                 // a receipt of another location
        {"4111", "A-VOID", ""},                     // a voided payment
        {"4111", "", ""},                           // no approval: never checked
    };
    // This key is left out of the search. Otherwise reopening a saved invoice would refuse its own
    // approval A-THIS.
    const InvoiceKey onScreen{"FC", 5};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.card) + "/" + c.approval);
        PaymentItem row = item("TC", "100");
        row.cardNumber = c.card;
        row.approvalNumber = c.approval;
        if (!*c.refusal) {
            EXPECT_NO_THROW(CheckPaymentApproval(ctx(), row, onScreen));
            continue;
        }
        try {
            CheckPaymentApproval(ctx(), row, onScreen);
            ADD_FAILURE() << "accepted";
        } catch (const Refusal& refusal) {
            // The text ends with the type and number of the document that holds the approval, such
            // as FC-7, so the clerk can find it.
            EXPECT_EQ(refusal.text(), QStringLiteral("STOP!!! Esta aprobacion ya existe para la siguiente transacción: ") +
                                          c.refusal);
            EXPECT_EQ(refusal.focus(), PaymentColumnFocus(PayApproval));
        }
    }
    // Without an invoice to leave out, this invoice's own payment counts too.
    EXPECT_TRUE(CardApprovalAlreadyUsed(ctx(), "4111", "A-THIS"));
    // A blank approval is no match even for a card that has payments, since rows without an
    // approval would otherwise collide with each other.
    EXPECT_FALSE(CardApprovalAlreadyUsed(ctx(), "4111", ""));
}

TEST_P(PaymentMethods, BankAndAccountMustExist)
{
    PaymentItem row = item("TR", "100");
    row.ban_codigo = "BP";
    row.cta_numero = "100";
    // Both calls return the description for display and throw when the code is not found.
    EXPECT_EQ(LeavePaymentBank(ctx(), row), "BANCO POPULAR");
    EXPECT_EQ(LeavePaymentAccount(ctx(), row), "CUENTA CORRIENTE");

    row.cta_numero = "999";
    EXPECT_THROW(LeavePaymentAccount(ctx(), row), Refusal);
    EXPECT_TRUE(row.cta_numero.isEmpty());
    // Account 100 exists, but under BP. With bank XX it must be refused, so the account is looked
    // up together with its bank. The account is tried before the bank because LeavePaymentBank
    // blanks the bank code when it refuses.
    row.ban_codigo = "XX";
    row.cta_numero = "100";  // the account of another bank
    EXPECT_THROW(LeavePaymentAccount(ctx(), row), Refusal);
    EXPECT_THROW(LeavePaymentBank(ctx(), row), Refusal);
    EXPECT_TRUE(row.ban_codigo.isEmpty());
}

TEST_P(PaymentMethods, ARowIsCompleteWithMethodAmountCurrencyAndForABankMethodItsAccount)
{
    struct Case {
        PaymentItem row;
        const char* refusal;
        PaymentColumn column;
    };
    // Each row extends the one before: no bank, bank without account, then both. The first two get
    // the same text, so only the focus tells which cell is still missing.
    PaymentItem bank = item("TR", "100");
    bank.bankRequired = true;
    PaymentItem bankOnly = bank;
    bankOnly.ban_codigo = "BP";
    PaymentItem full = bankOnly;
    full.cta_numero = "100";
    const Case cases[] = {
        {item("", "100"), "Debe especificar un Forma de Pago", PayMethod},
        {item("EF", "0"), "Debe especificar una Monto.", PayAmount},
        {item("EF", "100", " "), "Debe especificar una moneda.", PayCurrency},
        {bank, "Antes de continuar, debe digitar un banco y una cuenta de banco.", PayBank},
        {bankOnly, "Antes de continuar, debe digitar un banco y una cuenta de banco.", PayAccount},
        {full, "", PayMethod},
        {item("EF", "100"), "", PayMethod},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        // For accepted rows the `column` of the case is just a filler and is not looked at.
        if (!*c.refusal) {
            EXPECT_NO_THROW(CheckPaymentRowComplete(c.row));
            continue;
        }
        try {
            CheckPaymentRowComplete(c.row);
            ADD_FAILURE() << "accepted";
        } catch (const Refusal& refusal) {
            EXPECT_EQ(refusal.text(), c.refusal);
            EXPECT_EQ(refusal.focus(), PaymentColumnFocus(c.column));
        }
    }
}

TEST_P(PaymentMethods, TheBreakdownMustMatchTheInvoiceWithinTwentyCents)
{
    // Pesos as typed, dollars at the row's rate.
    const QList<PaymentItem> rows{item("EF", "400.15"), item("TC", "10", "USD", 60), item("", "0")};
    // 400.15 pesos plus 10 dollars at 60 makes 1000.15, and the blank row adds nothing. Against
    // 1000 that is 15 cents over and passes, as does 15 cents under at 999.85. A difference of 25
    // cents is refused in both directions.
    const Money total = BreakdownTotal(ctx(), rows, PaymentTermsOf(doc));
    EXPECT_EQ(total, Amount("1000.15"));
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_NO_THROW(CheckBreakdownTotal(total, Amount("1000")));
    EXPECT_NO_THROW(CheckBreakdownTotal(Amount("999.85"), Amount("1000")));
    EXPECT_THROW(CheckBreakdownTotal(Amount("1000.25"), Amount("1000")), Refusal);
    EXPECT_THROW(CheckBreakdownTotal(Amount("999.75"), Amount("1000")), Refusal);

    // An invoice in dollars: a dollar row at its rate, a peso row (the inverse pair)
    // divided by the invoice's rate.
    doc.mon_codigo = "USD";
    doc.exchangeRate = 60;
    // The dollar row adds 10 x 60 = 600 and the peso row adds 600 / 60 = 10, which gives 610.
    EXPECT_EQ(BreakdownTotal(ctx(), {item("EF", "10", "USD", 60), item("EF", "600", "DOP", 1)}, PaymentTermsOf(doc)),
              Amount("610"));
    // A row without a currency counts at 1, whatever its rate cell holds.
    doc.mon_codigo = "DOP";
    doc.exchangeRate = 1;
    // The rate cell holds 0. Multiplying by it would lose the payment, whereas counting at 1 keeps
    // the 10.
    EXPECT_EQ(BreakdownTotal(ctx(), {item("EF", "10", "", 0)}, PaymentTermsOf(doc)), Amount("10"));

    // A row without a method counts unless only the rows that name one are asked for.
    const QList<PaymentItem> withoutMethod{item("EF", "800"), item("", "200")};
    EXPECT_EQ(BreakdownTotal(ctx(), withoutMethod, PaymentTermsOf(doc)), Amount("1000"));
    EXPECT_EQ(BreakdownTotal(ctx(), withoutMethod, PaymentTermsOf(doc), BreakdownRows::WithMethodAndAmount),
              Amount("800"));
}

TEST_P(PaymentMethods, TheAmountReceivedCoversTheInvoiceAndGivesTheChange)
{
    // Covers nothing received and one cent too little. Both must point at the amount field of the
    // dialog instead of a grid column.
    for (const Money& received : {Money(), Amount("99.99")}) {
        try {
            CheckAmountReceived(received, Amount("100"));
            ADD_FAILURE() << "accepted";
        } catch (const Refusal& refusal) {
            EXPECT_EQ(refusal.focus(), "editValorPagado");
        }
    }
    EXPECT_NO_THROW(CheckAmountReceived(Amount("100"), Amount("100")));
    EXPECT_EQ(ChangeDue(Amount("150"), Amount("100")), Amount("50"));
    // With nothing received the change is zero, not -100.
    EXPECT_TRUE(ChangeDue(Money(), Amount("100")).isZero());

    PaymentItem noBank = item("TR", "50");
    noBank.bankRequired = true;
    // A row with neither method nor amount is ignored, so the spare blank row of a grid raises no
    // fault. An empty text means that no row fails.
    EXPECT_EQ(BreakdownRowsFault({item("EF", "50"), item("", "0")}), "");
    // The last failing row gives the message.
    EXPECT_EQ(BreakdownRowsFault({noBank, item("", "20")}),
              "STOP!!! Por favor, revise la forma de pago y el monto antes de continuar.");
    EXPECT_EQ(BreakdownRowsFault({item("", "20"), noBank}),
              "STOP!!! Por favor, revise el banco y la cuenta de banco antes de continuar.");

    EXPECT_NO_THROW(CheckBreakdownAccepted({item("EF", "100")}, Amount("120"), Amount("100")));
    try {
        // The second row lacks its bank account, and the rows add up to 150 against an invoice of
        // 100. The refusal has a general text, different from both that BreakdownRowsFault gives
        // above.
        CheckBreakdownAccepted({item("EF", "100"), noBank}, Amount("120"), Amount("100"));
        ADD_FAILURE() << "accepted";
    } catch (const Refusal& refusal) {
        EXPECT_EQ(refusal.text(), "STOP!!! Revise la forma de pago digitada.");
    }
}

// A refusal's focus names a column by its field and the dialog finds the column again.
TEST(PaymentColumns, EachColumnHasItsOwnFocus)
{
    QStringList fields;
    // Relies on the column values running from 0 to `kPaymentColumns` - 1 without gaps, since each
    // number is cast straight to a column.
    for (int c = 0; c < kPaymentColumns; ++c) {
        fields << PaymentColumnFocus(PaymentColumn(c));
        EXPECT_EQ(PaymentColumnOfFocus(fields.last()), PaymentColumn(c)) << fields.last().toStdString();
    }
    // `removeDuplicates` returns how many entries it dropped, so 0 means that no two columns share
    // a focus name. It alters the list, which is not used afterwards.
    EXPECT_EQ(fields.removeDuplicates(), 0);
    // This is the focus CheckAmountReceived uses. It must yield no column, so that the caller can
    // tell a field outside the grid from a cell in it.
    EXPECT_FALSE(PaymentColumnOfFocus("editValorPagado"));
}

// TEST_P bodies are only templates until they are instantiated with parameters, which happens here
// for the PaymentMethods suite. PaymentColumns is a plain TEST and doesn't depend on it.
QUORBIT_ON_ALL_ENGINES(PaymentMethods);

}  // namespace
