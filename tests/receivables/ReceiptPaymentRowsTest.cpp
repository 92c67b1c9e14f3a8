/*
 * Saves a receipt paid with several methods and reads the tables back to check what was stored.
 * The fixture seeds the drawer, the number sequence and two open instalments, and fills in memory
 * a receipt whose breakdown adds up to its net. A test may first alter that receipt or the
 * document type's row, then calls save() and compares the payment rows, the drawer movements or
 * the accounting lines. Refused and interrupted saves are checked by counting what is left in the
 * tables.
 */
#include "receivables/ReceiptPaymentRows.h"

#include "platform/Errors.h"
#include "receivables/ReceiptPaymentsFixture.h"
#include "receivables/ReceiptPayments.h"
#include "receivables/ReceiptSave.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

// Serves both as the receipt's date and as the date argument of the save, and falls before both
// due dates.
const QDate kDate(2025, 3, 1);

// An income receipt type "RB" that presents the breakdown and counts in the drawer,
// drawer "01" open in shift "T7", invoice FC-100 owing 100.00 and 40.00; the receipt
// pays 140.00 in cash 40.00, by card 60.00 and by cheque 40.00, the entry row last.
class ReceiptPaymentRows : public ReceiptPaymentsTest {
protected:
    void SetUp() override
    {
        // The base goes first because it fills the `s` values, the card tax base among them, that
        // are passed to ComputePaymentCharges below.
        ReceiptPaymentsTest::SetUp();
        type("RB", "RI", "C");
        db().execute("UPDATE tipos_documentos SET tdo_ind_cuadre_caja = ?, tdo_secuencia_auto = ?, "
                     "tdo_presentar_desglose = ? WHERE tdo_codigo = ?",
                     {"S", "S", "S", "RB"});
        // The sequence starts at 0, so the first receipt saved takes number 1. The tests that save
        // twice rely on this when they set cxc_codigo to "1".
        db().insert(BaseTable("secuencia_documentos_loc"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"},
                                                               {"tdo_codigo", "RB"}, {"tdo_secuencia", 0},
                                                               {"sdl_estado", "A"}});
        db().insert(BaseTable("caja"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"caj_codigo", "01"},
                                           {"caj_descripcion", "CAJA"}, {"caj_estado", "A"}, {"caj_turno", "T7"}});
        receivable({.pag = "01", .balance = "100", .due = QDate(2025, 4, 10)});
        receivable({.item = 2, .pag = "02", .balance = "40", .due = QDate(2025, 5, 10)});
        prompt.watch(db());

        receipt.tdo_codigo = "RB";
        receipt.cxc_fecha = kDate;
        receipt.clt_codigo = "C1";
        receipt.clt_nombre = "CLIENTE UNO";
        receipt.cob_codigo = "COB1";
        receipt.ven_codigo = "V1";
        receipt.caj_codigo = "01";
        receipt.mon_codigo = "DOP";
        receipt.mon_tasa = 1;
        // Each line pays its instalment in full, with balance and capital equal: 100 + 40 = 140,
        // the net set below.
        for (const auto& [pag, amount] : {std::pair{"01", "100"}, std::pair{"02", "40"}}) {
            ReceiptLine l;
            l.tdo_codigo = "FC";
            l.cxc_codigo = "100";
            l.pag_codigo = pag;
            l.fecha_vence = QDate(2025, 4, 10);
            l.balance = M(amount);
            l.capital = M(amount);
            receipt.lines << l;
        }
        receipt.net = receipt.applied = M("140");
        // Pay() leaves the percentages at their defaults, so they are set by hand, and this must
        // happen before ComputePaymentCharges: on 60.00, 5 % gives a charge of 3.00 and 18 % gives
        // an ITBIS of 10.80.
        ReceiptPaymentLine card = Pay("TC", "60");
        CardOrChequeLeft(card, "4111111111111111");
        card.approval = "777";
        card.chargePercent = 5;
        card.itbisPercent = 18;
        ComputePaymentCharges(s, card);
        ReceiptPaymentLine cheque = Pay("CK", "40");
        CardOrChequeLeft(cheque, "12345");
        cheque.ban_codigo = "B1";
        // The methods add up to the net, 40 + 60 + 40 = 140. The default line at the end has no
        // method and must not produce a stored row.
        receipt.payments = {Pay("EF", "40"), card, cheque, ReceiptPaymentLine()};
    }

    // The two times differ, so a stored hour tells which one was used: the movements carry "0905",
    // from the second. With the default empty hook nothing interrupts the save.
    ReceiptSaveResult save(const ReceiptSaveHook& hook = {})
    {
        return SaveReceipt(ctx(), receipt, settings, kDate, QTime(10, 0), QTime(9, 5), hook);
    }

    // Filters by type only, so the rows of every stored RB receipt come back. The order by item
    // lets the tests check lines by position.
    QList<Row> paymentRows()
    {
        return db().rows("SELECT * FROM transacciones_cxc_formas_pago WHERE tdo_codigo = ? ORDER BY fpa_item", {"RB"});
    }
    // Ordered by item like paymentRows(), so that index i in both lists means the same payment
    // line.
    QList<Row> movements()
    {
        return db().rows("SELECT * FROM cuadre_caja_detalle WHERE tdo_codigo = ? ORDER BY ccd_item", {"RB"});
    }

    // Tests change it in place between saves, so a second save starts from whatever the test left
    // in it, the number in cxc_codigo included.
    Receipt receipt;
    ReceivableRuleSettings settings;
};

TEST_P(ReceiptPaymentRows, TheSaveStoresARowAndAMovementPerLine)
{
    const ReceiptSaveResult r = save();
    ASSERT_EQ(r.number, 1);

    const QList<Row> rows = paymentRows();
    ASSERT_EQ(rows.size(), 3) << "the entry row is not stored";
    EXPECT_EQ(rows[0].text("fpa_codigo"), "EF");
    EXPECT_EQ(rows[0].integer("cxc_codigo"), 1);
    EXPECT_EQ(rows[0].money("fpa_monto"), M("40"));
    EXPECT_EQ(rows[0].date("cxc_fecha"), kDate);
    EXPECT_EQ(rows[0].text("fpa_estado"), "P");
    EXPECT_EQ(rows[1].text("fpa_codigo"), "TC");
    EXPECT_EQ(rows[1].integer("fpa_item"), 2);
    // The number typed for a line is stored by method: the card's 4111111111111111 ends as "1111"
    // in fpa_numero_tarjeta with chk_numero null, while the cheque's 12345 goes to chk_numero and
    // leaves the card number empty.
    EXPECT_EQ(rows[1].text("fpa_numero_tarjeta"), "1111") << "a card keeps its last four digits only";
    EXPECT_TRUE(rows[1].valueOf("chk_numero").isNull());
    EXPECT_EQ(rows[1].text("fpa_numero_aprobacion"), "777");
    EXPECT_EQ(rows[1].money("fpa_monto_cargo"), M("3"));
    EXPECT_EQ(rows[1].money("fpa_monto_itbis"), M("10.8"));
    EXPECT_EQ(rows[1].number("fpa_porciento_cargo"), 5);
    EXPECT_EQ(rows[2].text("fpa_codigo"), "CK");
    EXPECT_EQ(rows[2].integer("chk_numero"), 12345);
    EXPECT_EQ(rows[2].text("fpa_numero_tarjeta"), "");
    EXPECT_EQ(rows[2].text("ban_codigo"), "B1");

    const QList<Row> m = movements();
    ASSERT_EQ(m.size(), 3) << "one movement per line, none for the whole net";
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m[i].integer("ccd_item"), i + 1);
        EXPECT_EQ(m[i].text("fpa_codigo"), rows[i].text("fpa_codigo"));
        EXPECT_EQ(m[i].money("trs_monto"), rows[i].money("fpa_monto"));
        EXPECT_EQ(m[i].text("mon_codigo"), "DOP");
        EXPECT_EQ(m[i].text("ccd_turno"), "T7");
        EXPECT_EQ(m[i].text("trs_hora"), "0905");
        EXPECT_EQ(m[i].text("cliente_suplidor_beneficiario"), "CLIENTE UNO");
    }
}

// Saved again without the card, the card's row and the surplus movement go.
TEST_P(ReceiptPaymentRows, ASecondSaveDeletesTheMethodsNoLongerInTheBreakdown)
{
    save();
    // With its stored number set, the receipt is saved over receipt 1 instead of being added as a
    // new one.
    receipt.cxc_codigo = "1";
    // Three lines become two and the cheque moves from item 3 to item 1, with 100 instead of 40,
    // so the stored rows must follow the new order as well as shrink. The total stays 140.
    receipt.payments = {Pay("CK", "100"), Pay("EF", "40")};
    CardOrChequeLeft(receipt.payments[0], "12345");
    save();
    const QList<Row> rows = paymentRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].text("fpa_codigo"), "CK");
    EXPECT_EQ(rows[0].money("fpa_monto"), M("100"));
    EXPECT_EQ(rows[1].text("fpa_codigo"), "EF");
    const QList<Row> m = movements();
    ASSERT_EQ(m.size(), 2);
    EXPECT_EQ(m[0].text("fpa_codigo"), "CK");
    EXPECT_EQ(m[1].text("fpa_codigo"), "EF");
}

// A card row loaded from the stored rows is saved again as a card, not as cheque 1111.
TEST_P(ReceiptPaymentRows, ALoadedCardRowStaysACardRow)
{
    save();
    receipt.cxc_codigo = "1";
    QList<ReceiptPaymentLine> loaded;
    // Passes each loaded line through its cells and back. The card number returns as "1111", all
    // digits and so also valid as a cheque number, which is why the method has to decide the
    // column.
    for (const ReceiptPaymentLine& line : OpeningReceiptPayments(ctx(), receipt))
        loaded << ReceiptPaymentLineOfCells(ReceiptPaymentCells(line));
    receipt.payments = loaded;
    save();
    // Searching by method alone is enough here, since a single receipt with one card line is
    // stored.
    const std::optional<Row> card = db().row(
        "SELECT chk_numero, fpa_numero_tarjeta FROM transacciones_cxc_formas_pago WHERE fpa_codigo = ?", {"TC"});
    ASSERT_TRUE(card);
    EXPECT_EQ(card->text("fpa_numero_tarjeta"), "1111");
    EXPECT_TRUE(card->valueOf("chk_numero").isNull());
}

TEST_P(ReceiptPaymentRows, ATypeOutsideTheDrawerStoresRowsWithoutMovements)
{
    // Replaces the "S" written by SetUp, and has to come before the save for the type to count as
    // outside the drawer.
    db().execute("UPDATE tipos_documentos SET tdo_ind_cuadre_caja = ? WHERE tdo_codigo = ?", {"N", "RB"});
    save();
    EXPECT_EQ(paymentRows().size(), 3);
    EXPECT_EQ(movements().size(), 0);
}

// One breakdown to refuse: the name labels the case in a failure's trace, and the text must equal
// the whole message of the refusal.
struct RefusedCase {
    const char* name;
    QList<ReceiptPaymentLine> payments;
    const char* text;
};

TEST_P(ReceiptPaymentRows, ABreakdownThatCannotBeStoredIsRefusedBeforeAnythingIsWritten)
{
    ReceiptPaymentLine cheque = Pay("CK", "40");
    cheque.cardOrCheque = "12A";
    // The last three cases still add up to 140, the receipt's net, so a wrong total cannot be what
    // gets them refused.
    const QList<RefusedCase> cases{
        {"no lines", {}, "Debe especificar las formas de pago del recibo en el desglose."},
        {"only the entry row", {ReceiptPaymentLine()}, "Debe especificar las formas de pago del recibo en el desglose."},
        {"a method twice", {Pay("EF", "100"), Pay("EF", "40")},
         "STOP!!! Esta forma de pago ya está en el desglose. Modifique la línea existente en lugar de agregar otra."},
        {"a cheque number with letters", {Pay("EF", "100"), cheque},
         "El número de cheque o de lote solo puede contener dígitos. Por favor verifique."},
        {"an amount without method", {Pay("", "140")},
         "STOP!!! Por favor, revise la forma de pago y el monto antes de continuar."},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        receipt.payments = c.payments;
        try {
            save();
            // ADD_FAILURE does not leave the test, so the row count below is still checked for
            // this case.
            ADD_FAILURE() << "saved";
        } catch (const Refusal& r) {
            EXPECT_EQ(r.text(), c.text);
        }
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM transacciones_cxc WHERE tdo_codigo = ?", {"RB"}).toInt(), 0);
    }
}

// Stopped after the payment rows, the save leaves neither rows nor movements.
TEST_P(ReceiptPaymentRows, AnInterruptedSaveLeavesNothing)
{
    // The hook lets the other stages pass and throws at Audit. The exception must reach the caller
    // as a UserError, with the rows written so far undone.
    EXPECT_THROW(save([](ReceiptSaveStage stage) {
                     if (stage == ReceiptSaveStage::Audit)
                         throw UserError("corte");
                 }),
                 UserError);
    EXPECT_EQ(paymentRows().size(), 0);
    EXPECT_EQ(movements().size(), 0);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM transacciones_cxc WHERE tdo_codigo = ?", {"RB"}).toInt(), 0);
}

// A type with its own journal stores the accounting lines built from its payment
// lines: each method's account, the card's charge and its ITBIS, against the customer
// type's receivable account. Without that account the lines cannot balance: the save
// stops before its transaction and stores nothing.
TEST_P(ReceiptPaymentRows, ATypeWithItsOwnJournalStoresItsBalancedLines)
{
    // The type's own account 1100 appears in none of the expected lines: the debits use the
    // payment, charge and ITBIS accounts, and the credit uses the customer type's.
    db().execute("UPDATE tipos_documentos SET tdo_ediario_banco = ?, cat_codigo = ? WHERE tdo_codigo = ?",
                 {"E", "1100", "RB"});
    for (const auto& [code, name] : {std::pair{"1101EF", "EFECTIVO"}, std::pair{"1101TC", "TARJETAS"},
                                     std::pair{"1101CK", "CHEQUES"}, std::pair{"1201", "CLIENTES"},
                                     std::pair{"6101", "CARGO TARJETA"}, std::pair{"1301", "ITBIS TARJETA"}})
        db().insert(BaseTable("catalogo_cuentas"),
                    Row{{"cia_codigo", "01"}, {"cat_codigo", code}, {"cat_descripcion", name}, {"cat_tipo", "D"}});
    db().insert(BaseTable("parametros_con"),
                Row{{"cia_codigo", "01"}, {"cat_cargo_tarjeta", "6101"}, {"cat_itbis_tarjeta", "1301"}});
    // This "TC" is a customer type code, unrelated to the card method with the same code.
    db().insert(BaseTable("tipos_clientes"), Row{{"cia_codigo", "01"}, {"tcl_codigo", "TC"},
                                                 {"tcl_descripcion", "DETALLE"}, {"cat_codigo", "1201"}});
    db().insert(BaseTable("clientes"), Row{{"cia_codigo", "01"}, {"clt_codigo", "C1"}, {"clt_nombres", "CLIENTE"},
                                           {"clt_apellidos", "UNO"}, {"tcl_codigo", "TC"}});
    // Pay() does not fill the account, so it is set here. The entry row is skipped because an
    // account of "1101" would stop it from being blank.
    for (ReceiptPaymentLine& p : receipt.payments)
        if (!p.fpa_codigo.isEmpty())
            p.cat_codigo = "1101" + p.fpa_codigo;

    const ReceiptSaveResult saved = save();
    const QList<Row> lines = db().rows(
        "SELECT * FROM transacciones_cxc_contable WHERE tdo_codigo = ? AND cxc_codigo = ? ORDER BY tdc_item",
        {"RB", saved.number});
    QStringList texts;
    for (const Row& l : lines)
        texts << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(l.integer("tdc_item"))
                     .arg(l.text("cat_codigo"), l.money("tdc_debito").toText(2), l.money("tdc_credito").toText(2),
                          l.text("tdc_estado"));
    // The card's 60.00 is split into 46.20 for its account, 3.00 of charge and 10.80 of ITBIS. The
    // debits are 40.00 + 46.20 + 3.00 + 10.80 + 40.00 = 140.00, equal to the credit.
    EXPECT_EQ(texts, QStringList({"1 1101EF 40.00 0.00 P", "2 1101TC 46.20 0.00 P", "3 6101 3.00 0.00 P",
                                  "4 1301 10.80 0.00 P", "5 1101CK 40.00 0.00 P", "6 1201 0.00 140.00 P"}));
    EXPECT_EQ(saved.journal.size(), 6) << "the window shows the lines stored";
    EXPECT_EQ(paymentRows().size(), 3);

    // A null account takes away the credit side, leaving 140.00 of debits with no counterpart.
    db().execute("UPDATE tipos_clientes SET cat_codigo = ? WHERE tcl_codigo = ?", {QVariant(), "TC"});
    // An empty number makes this a new receipt, so if it were stored the count below would be 2.
    receipt.cxc_codigo.clear();
    try {
        save();
        ADD_FAILURE() << "saved";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.text(), "Error en detalle contable. Débitos y Créditos no Balanceados.");
    }
    EXPECT_FALSE(prompt.contains("no Balanceados")) << "the handler shows the refusal";
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM transacciones_cxc WHERE tdo_codigo = ?", {"RB"}).toInt(), 1)
        << "only the first receipt is stored";
}

// TEST_P bodies run only for an instantiated suite; a new test on this fixture needs no further
// registration.
QUORBIT_ON_ALL_ENGINES(ReceiptPaymentRows);

}  // namespace
