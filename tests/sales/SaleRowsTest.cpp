#include "sales/SaleRows.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "schema/BaseSchema.h"
#include "support/TestDatabase.h"
#include "support/Workstations.h"

#include <barrier>
#include <functional>

using namespace quorbit;
using namespace quorbit::test;

namespace {

Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

SaleLine Line(const char* article, double quantity, double price)
{
    SaleLine l;
    l.alm_codigo = "01";
    l.art_codigo = article;
    l.quantity = quantity;
    l.price = price;
    l.netPrice = price;
    l.total = Money::fromProduct(quantity, price, Rounding::TiesToEven());
    return l;
}

PaymentItem Payment(const char* method, const char* amount)
{
    PaymentItem p;
    p.fpa_codigo = method;
    p.amount = M(amount);
    p.mon_codigo = "DOP";
    return p;
}

// Sale FC-9 of company 01 at location 01, on an empty schema.
class SaleRows : public DatabaseTest {
protected:
    Contents contents() const override { return Contents::Schema; }

    void SetUp() override
    {
        DatabaseTest::SetUp();
        sale.user = "CAJERO";
        sale.date = QDate(2026, 12, 14);
        sale.currency = "DOP";
        sale.companyCurrency = "DOP";
        sale.cashBox = "CJ1";
        // The sale's drawer, open in shift 1.
        db().insert(BaseTable("caja"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"caj_codigo", "CJ1"},
                                           {"caj_estado", "A"}, {"caj_turno", "1"}});
        sale.customerName = "CLIENTE DE EJEMPLO";
        customer = {"3", "CLIENTE DE EJEMPLO", "00100000001", {}};
    }

    qint64 count(const QString& table, const QString& where, const QVariantList& params)
    {
        return db().scalar("SELECT COUNT(*) FROM " + table + " WHERE " + where, params).toLongLong();
    }
    qint64 rowsOfSale(const QString& table)
    {
        return count(table, "cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?",
                     {"01", "01", "FC", 9});
    }
    qint64 movements(const QString& type, qint64 number)
    {
        return count("cuadre_caja_detalle", "cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND trs_numero = ?",
                     {"01", "01", type, number});
    }

    SaleKey key{"01", "01", "FC", 9};
    SaleContext sale;
    SaleCustomer customer;
};

// Each writer removes the sale's rows it owns before it writes them: run twice it
// leaves one set, whatever the other writers did.
TEST_P(SaleRows, EachWriterRunTwiceLeavesOneSetOfRows)
{
    int receiptsTaken = 0;
    const TakeDocumentNumber takeReceipt = [&](const QString&) { return qint64(++receiptsTaken); };
    SaleFinancing financing;
    financing.onInstalments = true;
    financing.breakdown.initialPayment = M("100");
    financing.breakdown.paymentMethod = "EF";
    financing.initialReceiptType = "AN";
    financing.net = M("1000");
    SalePayments byDefault;
    byDefault.defaultMethod = "EF";
    byDefault.countsInDrawer = true;
    byDefault.totals.net = M("1000");
    SalePayments byDialog = byDefault;
    byDialog.presentsBreakdown = true;
    byDialog.breakdown = PaymentBreakdown{{Payment("EF", "600"), Payment("TC", "0"), Payment("TC", "400")},
                                          M("1000"), M("0")};

    struct Case {
        const char* writer;
        std::function<void()> write;
        QList<std::pair<std::function<qint64()>, qint64>> expected;
    };
    const QList<Case> cases{
        {"walk-in", [&] { WriteSaleWalkIn(db(), key, customer, false); },
         {{[&] { return rowsOfSale("facturas_clientes_contado"); }, 1}}},
        {"lines", [&] { WriteSaleLines(db(), key, sale, {}, {Line("0001", 2, 250), SaleLine{}, Line("0002", 1, 320)}); },
         {{[&] { return rowsOfSale("facturas_detalle"); }, 2}}},
        {"financing", [&] { WriteSaleFinancing(db(), key, sale, financing, takeReceipt); },
         {{[&] { return rowsOfSale("facturas_desglose"); }, 1},
          {[&] { return movements("AN", 1); }, 1},
          {[&] { return qint64(receiptsTaken); }, 1}}},
        {"advances",
         [&] {
             WriteSaleAdvances(db(), key, sale, "3",
                               {{"01", "AN", 7, M("100"), M("100")}, {"", "AN", 8, M("0"), M("50")}});
         },
         {{[&] { return count("anticipo_aplicado", "cxc_codigo_referencia = ?", {9}); }, 1}}},
        {"default payment", [&] { WriteSalePayments(db(), key, sale, byDefault); },
         {{[&] { return rowsOfSale("facturas_formas_pago"); }, 1}, {[&] { return movements("FC", 9); }, 1}}},
        {"dialog's payments", [&] { WriteSalePayments(db(), key, sale, byDialog); },
         {{[&] { return rowsOfSale("facturas_formas_pago"); }, 2}, {[&] { return movements("FC", 9); }, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.writer);
        c.write();
        c.write();
        for (const auto& [counted, expected] : c.expected)
            EXPECT_EQ(counted(), expected);
    }
    EXPECT_EQ(db().scalar("SELECT cxc_codigo FROM facturas_desglose WHERE fac_codigo = ?", {9}).toInt(), 1)
        << "a second save keeps the initial receipt's number";
}

// A sale in dollars paid by default (no payment dialog) records its drawer movement in
// dollars at its rate, as its payment row: not 35.40 "pesos".
TEST_P(SaleRows, TheDefaultPaymentOfADollarSaleEntersTheDrawerInDollars)
{
    sale.currency = "USD";
    sale.rate = 60.5;
    SalePayments byDefault;
    byDefault.defaultMethod = "EF";
    byDefault.countsInDrawer = true;
    byDefault.totals.net = M("35.40");
    WriteSalePayments(db(), key, sale, byDefault);
    const auto payment = db().row("SELECT fpa_monto, mon_codigo, mon_tasa FROM facturas_formas_pago WHERE "
                                  "tdo_codigo = 'FC' AND fac_codigo = 9");
    const auto movement = db().row("SELECT trs_monto, mon_codigo, mon_tasa FROM cuadre_caja_detalle WHERE "
                                   "tdo_codigo = 'FC' AND trs_numero = 9");
    ASSERT_TRUE(payment && movement);
    for (const Row* r : {&*payment, &*movement}) {
        EXPECT_EQ(r->text("mon_codigo"), "USD");
        EXPECT_DOUBLE_EQ(r->number("mon_tasa"), 60.5);
    }
    EXPECT_EQ(movement->money("trs_monto"), M("35.40"));
}

// A rewrite of the advances removes every one the sale applied, and only those: the
// same number at another location, another number and another type keep theirs.
TEST_P(SaleRows, RewrittenAdvancesReplaceOnlyTheSalesOwn)
{
    const auto applied = [this](const char* location, qint64 advance, const char* type, qint64 number) {
        db().insert(BaseTable("anticipo_aplicado"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", location}, {"tdo_codigo", "AN"}, {"cxc_codigo", advance},
                        {"tdo_codigo_referencia", type}, {"cxc_codigo_referencia", number}, {"ana_monto", 10}});
    };
    applied("02", 5, "FC", 9);
    applied("01", 6, "FC", 10);
    applied("01", 6, "FT", 9);
    WriteSaleAdvances(db(), key, sale, "3", {{"", "AN", 7, M("100"), M("100")}, {"", "AN", 8, M("50"), M("50")}});
    EXPECT_EQ(count("anticipo_aplicado", "loc_codigo = '01' AND tdo_codigo_referencia = 'FC' AND "
                                         "cxc_codigo_referencia = 9", {}),
              2);
    WriteSaleAdvances(db(), key, sale, "3", {{"", "AN", 4, M("30"), M("30")}});
    const QList<Row> rows = db().rows("SELECT loc_codigo, cxc_codigo, tdo_codigo_referencia, cxc_codigo_referencia "
                                      "FROM anticipo_aplicado ORDER BY cxc_codigo, loc_codigo, tdo_codigo_referencia");
    QStringList left;
    for (const Row& r : rows)
        left << QString("%1 AN-%2 %3-%4")
                    .arg(r.text("loc_codigo"), r.text("cxc_codigo"), r.text("tdo_codigo_referencia"),
                         r.text("cxc_codigo_referencia"));
    EXPECT_EQ(left, QStringList({"01 AN-4 FC-9", "02 AN-5 FC-9", "01 AN-6 FC-10", "01 AN-6 FT-9"}));
}

// A credit sale has no walk-in row: one left by an earlier cash save goes.
TEST_P(SaleRows, ACreditSaleHasNoWalkInRow)
{
    WriteSaleWalkIn(db(), key, customer, false);
    WriteSaleWalkIn(db(), key, customer, true);
    EXPECT_EQ(rowsOfSale("facturas_clientes_contado"), 0);
}

// The header is inserted once; a loaded sale is rewritten, one not loaded is refused.
TEST_P(SaleRows, TheHeaderWriterSaysWhetherItInserted)
{
    SaleHeader header;
    header.customer = customer;
    header.totals.net = M("967.60");
    header.ncf_codigo = " E32 ";

    EXPECT_TRUE(WriteSaleHeader(db(), key, sale, header));
    EXPECT_THROW(WriteSaleHeader(db(), key, sale, header), Refusal);
    header.loaded = true;
    header.totals.net = M("1000");
    EXPECT_FALSE(WriteSaleHeader(db(), key, sale, header));

    EXPECT_EQ(rowsOfSale("facturas"), 1);
    const auto h = db().row("SELECT * FROM facturas WHERE fac_codigo = ?", {9});
    ASSERT_TRUE(h);
    EXPECT_EQ(h->money("fac_neto"), M("1000"));
    EXPECT_EQ(h->text("ncf_codigo"), "E32");
    EXPECT_EQ(h->text("usr_codigo_add"), "CAJERO");
    EXPECT_EQ(h->text("usr_codigo_mod"), "CAJERO");
}

// Each new sale gets its own id, whatever its type or location (an older sale's id
// counted too: on SQLite one more than the largest, where the database numbers the
// rows the next it gives); a rewrite keeps it.
TEST_P(SaleRows, EachNewSaleGetsTheNextSaleIdOfTheDatabase)
{
    SaleHeader header;
    header.customer = customer;
    const auto id = [this](const SaleKey& k) {
        return db()
            .scalar("SELECT facturaid FROM facturas WHERE loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?",
                    {k.location, k.documentType, k.number})
            .toLongLong();
    };
    SaleKey other = key;
    other.documentType = "FT";
    SaleKey elsewhere = key;
    elsewhere.location = "02";
    WriteSaleHeader(db(), key, sale, header);
    WriteSaleHeader(db(), other, sale, header);
    db().execute("UPDATE facturas SET facturaid = 40 WHERE tdo_codigo = ?", {"FT"});
    WriteSaleHeader(db(), elsewhere, sale, header);
    EXPECT_EQ(id(key), 1);
    EXPECT_EQ(id(other), 40);
    EXPECT_EQ(id(elsewhere), GetParam() == Engine::SQLite ? 41 : 3);
    header.loaded = true;
    WriteSaleHeader(db(), key, sale, header);
    EXPECT_EQ(id(key), 1);
}

// Two workstations saving the first sales of an empty table at once never share an
// id: on a server database both have drawn theirs before either commits.
TEST_P(SaleRows, TwoFirstSalesAtOnceTakeDifferentIds)
{
    SaleHeader header;
    header.customer = customer;
    // SQLite lets one save write at a time: the second waits for the first's commit.
    const bool together = GetParam() != Engine::SQLite;
    std::barrier drawn(together ? 2 : 1);
    const QStringList errors = RunWorkstations(testDatabase(), 2, [&](Database& connection, int workstation) {
        SaleKey mine = key;
        mine.number = 20 + workstation;
        Transaction tx(connection);
        WriteSaleHeader(connection, mine, sale, header);
        if (together)
            drawn.arrive_and_wait();
        tx.commit();
    });
    ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM facturas").toInt(), 2);
    EXPECT_EQ(db().scalar("SELECT COUNT(DISTINCT facturaid) FROM facturas").toInt(), 2);
}

// A document that writes more than the standard rows names its columns: the header's
// on insert and on rewrite, the lines' per line by their position in the grid (an
// empty line keeps its position). A column named there wins over the standard value.
TEST_P(SaleRows, ExtraColumnsAreWrittenWithTheStandardRows)
{
    SaleHeader header;
    header.customer = customer;
    header.extraColumns = Row{{"mtr_codigo", "CAMION-7"}, {"fac_concepto", "FLETE"}};
    WriteSaleHeader(db(), key, sale, header);
    const auto stored = [this](const char* column) {
        return db().scalar(QString("SELECT %1 FROM facturas WHERE fac_codigo = ?").arg(column), {9}).toString();
    };
    EXPECT_EQ(stored("mtr_codigo"), "CAMION-7");
    EXPECT_EQ(stored("fac_concepto"), "FLETE");
    header.loaded = true;
    header.extraColumns.insert("mtr_codigo", "CAMION-8");
    WriteSaleHeader(db(), key, sale, header);
    EXPECT_EQ(stored("mtr_codigo"), "CAMION-8");

    SaleLineTerms terms;
    terms.lineExtras = [](const SaleLine& line, int index) {
        return Row{{"dfa_precio_sin_interes", line.price - 10}, {"dfa_comentario", QString("linea %1").arg(index)}};
    };
    WriteSaleLines(db(), key, sale, terms, {Line("0001", 2, 250), SaleLine{}, Line("0002", 1, 320)});
    QStringList lines;
    for (const Row& r : db().rows("SELECT dfa_item, dfa_precio_sin_interes, dfa_comentario FROM facturas_detalle "
                                  "WHERE fac_codigo = ? ORDER BY dfa_item",
                                  {9}))
        lines << r.text("dfa_item") + " " + r.money("dfa_precio_sin_interes").toPlainText(2) + " " +
                     r.text("dfa_comentario");
    EXPECT_EQ(lines, (QStringList{"1 240.00 linea 0", "3 310.00 linea 2"}));
}

// The payments put the amounts received and returned on the header.
TEST_P(SaleRows, PaymentsPutTheAmountsReceivedAndReturnedOnTheHeader)
{
    SaleHeader header;
    header.customer = customer;
    WriteSaleHeader(db(), key, sale, header);
    SalePayments payments;
    payments.presentsBreakdown = true;
    payments.breakdown = PaymentBreakdown{{Payment("EF", "1000")}, M("1200"), M("200")};
    WriteSalePayments(db(), key, sale, payments);
    const auto h = db().row("SELECT fac_monto_recibido, fac_monto_devuelto FROM facturas WHERE fac_codigo = ?", {9});
    ASSERT_TRUE(h);
    EXPECT_EQ(h->money("fac_monto_recibido"), M("1200"));
    EXPECT_EQ(h->money("fac_monto_devuelto"), M("200"));
    EXPECT_EQ(movements("FC", 9), 0) << "a document type outside the drawer writes no movement";
}

// However a card number reaches the writer, no more than its last four digits are stored.
TEST_P(SaleRows, CardNumbersAreStoredAsTheirLastFourDigits)
{
    SaleHeader header;
    header.customer = customer;
    WriteSaleHeader(db(), key, sale, header);
    const char* typed[] = {"4111111111111234", "4111-1111-1111-5678", "987", ""};
    PaymentBreakdown breakdown{{}, M("400"), M("0")};
    for (const char* card : typed) {
        PaymentItem p = Payment("TC", "100");
        p.cardNumber = card;
        breakdown.items << p;
    }
    SalePayments payments;
    payments.presentsBreakdown = true;
    payments.breakdown = breakdown;
    WriteSalePayments(db(), key, sale, payments);
    QStringList stored;
    for (const Row& r : db().rows("SELECT fpa_numero_tarjeta FROM facturas_formas_pago WHERE fac_codigo = ? "
                                  "ORDER BY fpa_item",
                                  {9}))
        stored << r.text("fpa_numero_tarjeta").trimmed();
    EXPECT_EQ(stored, (QStringList{"1234", "5678", "987", ""}));
}

QUORBIT_ON_ALL_ENGINES(SaleRows);

TEST(SaleRowsAmounts, CardItbisFollowsTheTaxBaseAndASubtotalOfZeroGivesNoRatio)
{
    const InvoiceTotals taxed{M("1000"), M("0"), M("1000"), M("180"), M("1180"), M("0")};
    const InvoiceTotals zero{M("0"), M("0"), M("0"), M("0"), M("0"), M("0")};
    EXPECT_EQ(CardChargeItbis(M("1000"), 18, taxed, "subtotal"), M("152.54"));
    EXPECT_EQ(CardChargeItbis(M("1000"), 18, taxed, "neto"), M("180"));
    EXPECT_EQ(CardChargeItbis(M("1000"), 18, zero, "subtotal"), M("180"));
}

}  // namespace
