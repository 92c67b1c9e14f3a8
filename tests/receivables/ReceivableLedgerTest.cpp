/*
 * Checks the receivables reads and the instalment-order rule against a database that each test
 * seeds itself, so the SQL really runs. The fixture supplies the connection, the context and the
 * helpers that insert rows; a field a test leaves out takes the fixture's default, and a row
 * usually names just what sets it apart. Rows must be inserted before the call under test, since
 * the results are compared with what is stored at that moment. The suite is parameterized by
 * database engine and instantiated at the end, with one test limited to SQLite.
 */
#include "receivables/ReceivableLedger.h"

#include "platform/Errors.h"
#include "receivables/NotePrint.h"
#include "receivables/ReceivablesFixture.h"
#include "schema/BaseSchema.h"
#include "support/SqlitePlans.h"

#include <functional>

using namespace quorbit;
using namespace quorbit::test;

namespace {

class ReceivableLedger : public ReceivablesTest {
protected:
    // Rows keep the order they were returned in, so comparing the keys checks the sorting as well
    // as the selection. Invoice 200, instalment 01 becomes "FC-200/01".
    static QStringList Keys(const QList<OpenInstalment>& rows)
    {
        QStringList out;
        for (const OpenInstalment& i : rows)
            out << QString("%1-%2/%3").arg(i.tdo_codigo).arg(i.cxc_codigo).arg(i.pag_codigo);
        return out;
    }
};

TEST_P(ReceivableLedger, OpenInstalmentsOfTheCustomerAtTheLocationInDocumentOrder)
{
    // Inserted in reverse, 200 before 100 and item 2 before item 1, so that insertion order cannot
    // pass for document order.
    receivable({.number = 200, .item = 2, .pag = "02"});
    receivable({.number = 200, .item = 1, .pag = "01"});
    receivable({.number = 100, .pag = "01"});
    receivable({.number = 100, .item = 2, .pag = "02", .balance = "0"});   // paid
    receivable({.number = 300, .estado = "P"});                           // not posted
    receivable({.tdo = "FT2", .number = 400});                            // credit side
    receivable({.tdo = "RI", .number = 500});                             // not an invoice
    receivable({.number = 600, .customer = "C2"});                        // another customer
    receivable({.number = 700, .location = "02"});                        // another location

    EXPECT_EQ(Keys(OpenTrsCliente(ctx(), "C1")), QStringList({"FC-100/01", "FC-200/01", "FC-200/02"}));
    // "Por factura": that invoice only.
    EXPECT_EQ(Keys(OpenTrsCliente(ctx(), "C1", "FC", 200)), QStringList({"FC-200/01", "FC-200/02"}));
}

// A code is a value, not SQL: a quote in it finds its own rows and nothing else.
TEST_P(ReceivableLedger, AQuoteInACustomerCodeIsTakenLiterally)
{
    // The default customer's row is there too, so a condition that matched too much would return
    // it as well.
    receivable({.number = 100, .customer = "O'NEIL"});
    receivable({.number = 200});
    EXPECT_EQ(Keys(OpenTrsCliente(ctx(), "O'NEIL")), QStringList({"FC-100/01"}));
    // Pasted into the statement this text would make the condition true for stored rows; as a
    // value it equals no customer's code, so the list is empty.
    EXPECT_TRUE(OpenTrsCliente(ctx(), "C1' OR '1'='1").isEmpty());
}

// The reads of a customer's posted rows take the customer's rows by the customer's
// index (or a document's by its key), never the location's by the index of the
// pending ones, on SQLite, which plans without statistics.
TEST_P(ReceivableLedger, ReadsOfACustomersPostedRowsUseTheCustomersIndex)
{
    if (db().engine() != Engine::SQLite)
        GTEST_SKIP() << "the plans are SQLite's";
    receivable({.number = 100, .pag = "01"});
    receivable({.number = 300, .estado = "P"});
    const TableDef& ledger = BaseTable("transacciones_cxc");
    // The expected plan text is built from index 0, so the test stops here if another index takes
    // that position.
    ASSERT_EQ(ledger.indexes[0].columns, QStringList({"cia_codigo", "clt_codigo"}));
    // SQLite prints the columns it searches by after the index name. Both must appear: a search by
    // company alone would read "(cia_codigo=?)" and not match.
    const QString customers = IndexName(ledger, 0) + " (cia_codigo=? AND clt_codigo=?)";
    const struct {
        const char* name;
        std::function<void()> read;
    } cases[] = {
        {"the open instalments (receipt, note grid)", [this] { OpenTrsCliente(ctx(), "C1"); }},
        {"the open instalments of one invoice", [this] { OpenTrsCliente(ctx(), "C1", "FC", 100); }},
        {"a note's pending balance", [this] { NotePendingBalance(ctx(), "C1"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Must exist before the read runs, or its statements would not be recorded.
        RecordedStatements recorded(db());
        c.read();
        int read = 0;
        for (const StatementPlan& p : recorded.plans("transacciones_cxc")) {
            // Picks the statements on posted rows by their literal text; the others may use a
            // different plan.
            if (!p.sql.contains("cxc_estado = 'A'"))
                continue;
            ++read;
            // The ledger's search, not its lines'.
            for (const QString& line : p.plan) {
                // The trailing underscore looks for a name longer than the table's own, as index
                // names are; the detail table's name also fits that pattern and is excluded.
                if (line.contains("transacciones_cxc_") && !line.contains("transacciones_cxc_detalle")) {
                    EXPECT_TRUE(line.contains(customers) || line.contains("cxc_codigo=?"))
                        << line.toStdString() << "\n" << p.sql.toStdString();
                }
            }
        }
        // Without this count the test would pass with nothing examined if the condition on the
        // state were written differently.
        EXPECT_EQ(read, 1);
    }
}

TEST_P(ReceivableLedger, InstalmentOrderAgainstTheStoredDocument)
{
    // INI is left out of the result although 500 is open on it, and 01 counts as settled with 0.05
    // left, while 1.00 keeps 02 in the list.
    receivable({.item = 1, .pag = "INI", .balance = "500"});
    receivable({.item = 2, .pag = "01", .balance = "0.05"});
    receivable({.item = 3, .pag = "02", .balance = "1.00"});
    receivable({.item = 4, .pag = "03"});
    receivable({.item = 5, .pag = "CIN"});
    const QList<OpenInstalment> rows = UnsettledDocumentInstalments(ctx(), "C1", "FC", 100);
    EXPECT_EQ(Keys(rows), QStringList({"FC-100/02", "FC-100/03", "FC-100/CIN"}));

    // With 02, 03 and CIN open, 02 is the first in line and 03 must wait for it. CIN is accepted
    // although both are open, and INP although it is not among the rows.
    struct Case {
        const char* code;
        bool refused;
    } cases[] = {{"02", false}, {"03", true}, {"CIN", false}, {"INP", false}};
    for (const Case& c : cases)
        EXPECT_EQ([&] {
            // Turns the exception into a value so one comparison serves both outcomes. Only a
            // Refusal counts; any other exception fails the test.
            try {
                CheckInstalmentOrder(QString::fromLatin1(c.code), rows, {});
                return false;
            } catch (const Refusal&) {
                return true;
            }
        }(), c.refused) << c.code;
}

// On a document of more than 99 instalments the database gives "100" before "11".
TEST_P(ReceivableLedger, AHundredthInstalmentDoesNotBlockTheEleventh)
{
    // Instalment 10 is paid, which leaves 11 as the earliest open one.
    receivable({.item = 10, .pag = "10", .balance = "0"});
    receivable({.item = 11, .pag = "11"});
    receivable({.item = 100, .pag = "100"});
    const QList<OpenInstalment> rows = UnsettledDocumentInstalments(ctx(), "C1", "FC", 100);
    // As text "100" sorts before "11", because "0" comes before "1" in the second place. The check
    // therefore cannot rely on row order: 11 passes with 100 listed, and 100 is refused while 11
    // is open.
    EXPECT_NO_THROW(CheckInstalmentOrder("11", rows, {}));
    EXPECT_THROW(CheckInstalmentOrder("100", rows, {}), Refusal);
}

TEST_P(ReceivableLedger, AmountPaidCountsPostedIncomeReceiptsOnTheSameInvoices)
{
    // The receipt being printed (pending) and what others paid on the same invoice.
    application({.number = 9, .headerEstado = "P", .lineEstado = "P", .monto = "50"});
    // The discount counts as paid along with the amount, so this receipt contributes 105.
    application({.number = 1, .monto = "100", .descuento = "5"});
    application({.number = 2, .monto = "20"});
    application({.number = 3, .refPag = "INI", .monto = "500"});              // the down payment
    application({.number = 4, .lineEstado = "P", .monto = "70"});             // not posted
    application({.tdo = "NC", .number = 5, .monto = "40"});                   // a note
    application({.number = 6, .refNumber = 101, .monto = "80"});              // another invoice
    application({.number = 7, .monto = "90", .location = "02"});              // another location
    // 100 + 5 + 20 = 125. The printed receipt's own 50 is not in it, being still pending.
    EXPECT_EQ(getMontoPagado(ctx(), "RI", 9), M("125"));

    db().insert(BaseTable("facturas_desglose"), Row{{"cia_codigo", "01"},
                                                    {"loc_codigo", "01"},
                                                    {"tdo_codigo", "FC"},
                                                    {"fac_codigo", 100},
                                                    {"fac_anticipo", M("30").toVariant()},
                                                    {"fac_inicial", M("500").toVariant()}});
    // The invoice's breakdown adds 30 and 500 to the 125. The down payment comes from here and not
    // from receipt 3, which would otherwise bring the total to 1155.
    EXPECT_EQ(getMontoPagado(ctx(), "RI", 9), M("655"));
    // A receipt that does not exist gives zero rather than an error.
    EXPECT_EQ(getMontoPagado(ctx(), "RI", 404), Money());
}

TEST_P(ReceivableLedger, SettingsComeFromTheDivisionTheParametersAndTheUser)
{
    // The location is the link to the division, whose row holds the late fee percentage and its
    // days of grace.
    db().insert(BaseTable("localidades"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"div_codigo", "D1"}});
    db().insert(BaseTable("divisiones"), Row{{"cia_codigo", "01"},
                                             {"div_codigo", "D1"},
                                             {"div_porciento_mora", M("5").toVariant()},
                                             {"div_diasgracia_mora", 3}});
    db().insert(BaseTable("parametros_cxc"), Row{{"cia_codigo", "01"},
                                                 {"par_cargos_auto", "S"},
                                                 {"cargo_base_ultimo_pago", "N"},
                                                 {"cargo_acumulativo", "S"},
                                                 {"par_descuentos_auto", "S"},
                                                 {"par_descuentos", 2.5},
                                                 {"par_descuentos_gracia", 4},
                                                 {"cuotas_minimas_descuento", 3}});
    db().insert(BaseTable("usuarios"), Row{{"usr_codigo", "CAJERO"},
                                           {"usr_descuento_cobro", 10.0},
                                           {"usr_descuento_cargo", 50.0}});
    // One call gathers all three sources. "S" reads as true and "N" as false; the single "N" among
    // the four flags would expose a flag read from the wrong column.
    const ReceivableRuleSettings r = LoadReceivableRuleSettings(ctx());
    EXPECT_EQ(r.lateFeePercent, 5);
    EXPECT_EQ(r.lateFeeGraceDays, 3);
    EXPECT_TRUE(r.chargeLateFees);
    EXPECT_FALSE(r.baseOnLastPayment);
    EXPECT_TRUE(r.cumulativeLateFee);
    EXPECT_TRUE(r.proposeDiscount);
    EXPECT_EQ(r.discountPercent, 2.5);
    EXPECT_EQ(r.discountGraceDays, 4);
    EXPECT_EQ(r.minimumInstalmentsForDiscount, 3);
    EXPECT_EQ(r.userCapitalDiscountPercent, 10);
    EXPECT_EQ(r.userLateFeeDiscountPercent, 50);
}

TEST_P(ReceivableLedger, TheRelatedFlagComesWithTheCustomersGroup)
{
    db().insert(BaseTable("clientes_grupos"), Row{{"cia_codigo", "01"}, {"cgr_codigo", "REL"}, {"cgr_indicador_relacionado", "S"}});
    db().insert(BaseTable("clientes_grupos"), Row{{"cia_codigo", "01"}, {"cgr_codigo", "GEN"}, {"cgr_indicador_relacionado", "N"}});
    db().insert(BaseTable("clientes"), Row{{"cia_codigo", "01"}, {"clt_codigo", "C1"}, {"cgr_codigo", "REL"}});
    db().insert(BaseTable("clientes"), Row{{"cia_codigo", "01"}, {"clt_codigo", "C2"}, {"cgr_codigo", "GEN"}});
    EXPECT_TRUE(LoadReceivableCustomer(ctx(), "C1").RelatedCustomerFlag);
    EXPECT_FALSE(LoadReceivableCustomer(ctx(), "C2").RelatedCustomerFlag);
    // C9 is not stored: loading it does not throw, and the flag stays false.
    EXPECT_FALSE(LoadReceivableCustomer(ctx(), "C9").RelatedCustomerFlag);
    // Shows that C2 was really found, so its false flag comes from group GEN and not from a
    // missing customer.
    EXPECT_EQ(LoadReceivableCustomer(ctx(), "C2").clt_codigo, "C2");
}

QUORBIT_ON_ALL_ENGINES(ReceivableLedger);

}  // namespace
