/*
 * These tests follow a receipt waiting in the queue through its possible ends: it is listed,
 * rejected, or read into a Receipt for collection. A queued receipt is named by its type and
 * number together, and several tests store two that share the number 1. The collection path has
 * two steps: ReadQueuedReceiptForCollection builds the receipt and flags discounts, then
 * CheckQueuedReceiptStillOwed compares its lines with what the instalments owe at that moment.
 * Loops over cases clear the tables they fill first, so that rows do not carry over from one case
 * to the next.
 */
#include "receivables/QueuedReceiptCollection.h"

#include "platform/Errors.h"
#include "receivables/ReceivablesFixture.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

// Customer C1 "ANA PEREZ" with queued receipts at locations 01 and 02.
class ReceiptQueueDesk : public ReceivablesTest {
protected:
    void SetUp() override
    {
        // The base set-up prepares the database into which the customer is inserted, so it has to
        // run first.
        ReceivablesTest::SetUp();
        db().insert(BaseTable("clientes"), Row{{"cia_codigo", "01"},
                                               {"clt_codigo", "C1"},
                                               {"clt_nombres", "ANA"},
                                               {"clt_apellidos", "PEREZ"}});
        prompt.watch(db());
    }

    // The text of the refusal of a rejection; one that went through fails.
    QString rejection(const QueuedReceiptKey& key)
    {
        try {
            RejectQueuedReceipt(ctx(), key);
        } catch (const UserError& e) {
            // A refused rejection must leave no transaction open, or the caller's next work would
            // run inside it.
            EXPECT_FALSE(db().inTransaction());
            return e.text();
        }
        ADD_FAILURE() << "the rejection went through";
        // The empty text differs from each message the tests expect, so the caller's comparison
        // fails as well.
        return {};
    }

    QStringList listed()
    {
        QStringList out;
        for (const QueuedReceiptListRow& r : ReadReceiptQueue(ctx()))
            out << r.tdo_codigo + "-" + QString::number(r.cxc_codigo);
        return out;
    }
};

// The rows are inserted out of date order, so the expected order cannot come from insertion. RP-1
// and RQ-1 share a date and come in order of type; the receipts in state A or R and the one at
// location 02 are left out.
TEST_P(ReceiptQueueDesk, TheListHoldsTheLocationsWaitingReceiptsOldestFirst)
{
    queued({.tdo = "RP", .number = 2, .fecha = QDate(2025, 3, 2), .monto = "75.5"});
    queued({.tdo = "RP", .number = 1, .fecha = QDate(2025, 3, 1)});
    queued({.tdo = "RQ", .number = 1, .fecha = QDate(2025, 3, 1)});
    queued({.tdo = "RP", .number = 3, .estado = "A"});
    queued({.tdo = "RP", .number = 4, .estado = "R"});
    queued({.tdo = "RP", .number = 5, .location = "02"});
    EXPECT_EQ(listed(), (QStringList{"RP-1", "RQ-1", "RP-2"}));

    const QList<QueuedReceiptListRow> rows = ReadReceiptQueue(ctx());
    const QueuedReceiptListRow& last = rows.last();
    EXPECT_EQ(last.cxc_fecha, QDate(2025, 3, 2));
    EXPECT_EQ(last.clt_codigo, "C1");
    EXPECT_EQ(last.clt_nombres, "ANA");
    EXPECT_EQ(last.clt_apellidos, "PEREZ");
    EXPECT_EQ(last.cxc_monto_original, M("75.50"));
    EXPECT_EQ(last.key(), (QueuedReceiptKey{"RP", 2}));
}

// Two types number their queued receipts on their own: the key names one of them.
TEST_P(ReceiptQueueDesk, ARejectionClosesOnlyTheReceiptOfItsTypeAndNumber)
{
    queued({.tdo = "RP", .number = 1});
    queued({.tdo = "RQ", .number = 1});
    RejectQueuedReceipt(ctx(), {"RQ", 1});
    // Had the update gone by number alone, RP-1 would be closed as well.
    EXPECT_EQ(queuedState("RQ", 1), "R");
    EXPECT_EQ(queuedState("RP", 1), "P");
    EXPECT_EQ(listed(), QStringList{"RP-1"});
}

// The refusal names the state found in the database, and that state must be unchanged afterwards.
TEST_P(ReceiptQueueDesk, OnlyAWaitingReceiptIsRejected)
{
    const struct {
        const char* name;
        QString estado;  // blank: no such queued receipt
        QString text;
    } cases[] = {
        {"collected meanwhile", "A", "STOP!!! Este recibo en cola ha cambiado de Status: A"},
        {"rejected already", "R", "STOP!!! Este recibo en cola ha cambiado de Status: R"},
        {"gone", "", "Recibo de cola no encontrado."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case stores the same key RP-1, so header and lines of the previous case have to go
        // first.
        db().execute("DELETE FROM transaccion_cxc_cola");
        db().execute("DELETE FROM transaccion_cxc_cola_detalle");
        if (!c.estado.isEmpty())
            queued({.estado = c.estado});
        EXPECT_EQ(rejection({"RP", 1}), c.text);
        // For the missing receipt both sides are blank, which also shows that the refusal created
        // no row.
        EXPECT_EQ(queuedState("RP", 1), c.estado);
    }
}

// A rejection started while the caller holds a transaction is refused instead of joining it, so
// its outcome cannot depend on the caller's commit or rollback.
TEST_P(ReceiptQueueDesk, ARejectionOwnsItsTransaction)
{
    queued({});
    {
        Transaction other(db());
        EXPECT_THROW(RejectQueuedReceipt(ctx(), {"RP", 1}), UserError);
        other.rollback();
    }
    EXPECT_EQ(queuedState("RP", 1), "P");
}

// The collection reads the queued receipt by its whole key: header, totals and lines
// in their order; the number stays blank for the receipt's own.
TEST_P(ReceiptQueueDesk, ACollectionReadsTheQueuedReceiptOfItsTypeAndNumber)
{
    // Both receipts carry number 1 with different totals, 140 and 30, so reading by number alone
    // would show in the amounts.
    queued({.tdo = "RP", .number = 1});
    queued({.tdo = "RQ", .number = 1, .monto = "30", .lines = {QueuedLine{.capital = "30"}}});
    ReceivableRuleSettings settings;
    const std::optional<Receipt> r = ReadQueuedReceiptForCollection(ctx(), {"RP", 1}, settings);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->queued, (QueuedReceiptKey{"RP", 1}));
    EXPECT_EQ(r->cxc_codigo, "");
    EXPECT_EQ(r->clt_codigo, "C1");
    EXPECT_EQ(r->clt_nombre, "ANA PEREZ");
    EXPECT_EQ(r->cxc_fecha, QDate(2025, 3, 1));
    EXPECT_EQ(r->cxc_concepto, "PAGO EN COLA");
    EXPECT_EQ(r->applied, M("140"));
    EXPECT_EQ(r->net, M("140"));
    EXPECT_EQ(r->pendingToApply, Money());
    ASSERT_EQ(r->lines.size(), 2);
    EXPECT_EQ(r->lines[0].pag_codigo, "01");
    EXPECT_EQ(r->lines[1].pag_codigo, "02");
    EXPECT_EQ(r->lines[1].capital, M("40"));
    // The second line owed 100 and applies 40, which leaves 60.
    EXPECT_EQ(r->lines[1].balanceAfter, M("60"));
    EXPECT_EQ(r->lines[1].lateFee, Money()) << "the late fee generated is not queued";

    EXPECT_EQ(ReadQueuedReceiptForCollection(ctx(), {"RQ", 1}, settings)->applied, M("30"));
    EXPECT_FALSE(ReadQueuedReceiptForCollection(ctx(), {"RP", 2}, settings));
    EXPECT_FALSE(ReadQueuedReceiptForCollection(ctx(), {"", 1}, settings)) << "the number alone names none";
    // A header without lines gives no receipt, the same answer as a key that does not exist.
    queued({.tdo = "RP", .number = 9, .lines = {}});
    EXPECT_FALSE(ReadQueuedReceiptForCollection(ctx(), {"RP", 9}, settings)) << "no application lines";
}

// A queued discount passes the receipt's own bound: beyond the user's percent and
// above the authorised discount it needs an authorisation.
TEST_P(ReceiptQueueDesk, AQueuedDiscountBeyondTheUsersBoundAwaitsAuthorisation)
{
    const struct {
        const char* name;
        double userPercent;
        const char* authorisedCapital;
        const char* discount;
        const char* flag;
    } cases[] = {
        {"within the user's percent", 10, "0", "10", "N"},
        {"beyond the percent, none authorised", 10, "0", "25", "S"},
        {"beyond the percent, within the authorised", 10, "25", "25", "N"},
        {"beyond the percent and the authorised", 10, "20", "25", "S"},
        {"no discount", 0, "0", "0", "N"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("DELETE FROM transaccion_cxc_cola");
        db().execute("DELETE FROM transaccion_cxc_cola_detalle");
        db().execute("DELETE FROM transacciones_cxc_descuento");
        // For "0" no authorisation row is stored at all, which is the ordinary case of a customer
        // without one.
        if (M(c.authorisedCapital) > Money())
            authorised({.capital = c.authorisedCapital});
        queued({.monto = "75", .lines = {QueuedLine{.capital = "75", .discount = c.discount}}});
        ReceivableRuleSettings settings;
        settings.userCapitalDiscountPercent = c.userPercent;
        const std::optional<Receipt> r = ReadQueuedReceiptForCollection(ctx(), {"RP", 1}, settings);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->lines[0].authorisation, c.flag);
        // The excess is flagged and not cut, so whoever authorises it sees the amount that was
        // queued.
        EXPECT_EQ(r->lines[0].capitalDiscount, M(c.discount)) << "the queued amount is kept";
    }
}

// A queued line passes while the instalment still owes its capital and discount, a
// cent of rounding let through; one paid in part since is refused naming the document,
// the instalment and what it owes now, one paid whole with the instalment's message.
TEST_P(ReceiptQueueDesk, AQueuedLineAboveWhatItsInstalmentOwesNowIsRefused)
{
    const struct {
        const char* name;
        const char* owed;
        QString refusal;  // empty: collected
    } cases[] = {
        {"owed whole", "100", ""},
        {"a cent less", "99.99", ""},
        {"two cents less", "99.98",
         "STOP!!! El pagaré 01 del documento FC-100 debe ahora 99.98; el recibo en cola le aplica 100.00."},
        {"paid in part by a note", "40",
         "STOP!!! El pagaré 01 del documento FC-100 debe ahora 40.00; el recibo en cola le aplica 100.00."},
        {"paid", "0", "Este pagaré no tiene balance pendiente."},
    };
    // The line applies 75 of capital and 25 of discount, 100 in all. Against 99.99 the excess is
    // 0.01 and passes; against 99.98 it is 0.02 and is refused.
    queued({.monto = "75", .lines = {QueuedLine{.capital = "75", .discount = "25"}}});
    const std::optional<Receipt> r = ReadQueuedReceiptForCollection(ctx(), {"RP", 1}, ReceivableRuleSettings{});
    ASSERT_TRUE(r);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The receipt was read once before the loop and just the instalment changes, so the check
        // has to read the balance afresh on each call.
        db().execute("DELETE FROM transacciones_cxc");
        receivable({.balance = c.owed});
        // It stays empty when nothing is thrown, which is what the accepted cases expect.
        QString refused;
        try {
            CheckQueuedReceiptStillOwed(ctx(), *r);
        } catch (const Refusal& e) {
            refused = e.text();
        }
        EXPECT_EQ(refused, c.refusal);
    }
}

QUORBIT_ON_ALL_ENGINES(ReceiptQueueDesk);

}  // namespace
