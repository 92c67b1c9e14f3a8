/*
 * Drives credit applications through their whole life against a real database: numbering, copying
 * the customer, storing, goods lines, taking over a pre-invoice and approval. SetUp seeds the
 * rows, file() and addLine() build an application through the same calls a window would make, and
 * the checks read the tables back. A rule that says no throws a Refusal, which refusalOf() turns
 * into text, so most tables of cases compare messages. Apart from the plain totals test, the tests
 * share the session s, and its settings are read anew through ctx() at each call. Calls follow one
 * order: new row, customer copied in, typed values on top, store, then lines.
 */
#include "platform/Errors.h"
#include "receivables/CreditApplications.h"
#include "receivables/CustomerChangeRequests.h"
#include "schema/BaseSchema.h"
#include "session/SessionContext.h"
#include "support/TestDatabase.h"
#include "support/Workstations.h"

#include <gtest/gtest.h>

#include <barrier>
#include <mutex>

namespace quorbit::test {
namespace {

// Company "01", location "01", the 'scr' counter at 20, pre-invoices of type "PF".
// Customer "C1" (limit 20,000.00, remarks "VIEJO", cédula 00112345678) and "C2".
// Warehouse "01" sells, "02" does not. Articles: "A1" stock-controlled (average cost
// 100, last cost 120 in warehouse 01), "A2" without stock control, "A3"
// stock-controlled without a warehouse row, "A4" stock-controlled at cost 0.
// Pre-invoice PF 5 at location 01 (pending: 1,000.00 down, 4 instalments, lines of
// 1,500.00 and 3,500.00) and PF 5 at location 02 (one line of 9,999.00).
class CreditApplications : public DatabaseTest {
protected:
    // The rows these tests count on come from SetUp or from the test itself. Checks such as zero
    // rows in solicitud_credito rely on those tables starting empty.
    Contents contents() const override { return Contents::Schema; }

    void SetUp() override
    {
        // The base class goes first, because the lines below already use db() and prompt.
        DatabaseTest::SetUp();
        prompt.watch(db());
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentUser = "ANA";
        s.CurrentInventoryType = "01";
        s.DefaultWarehouse = "01";
        // With "P" a line's cost is ara_costo_promedio, with "U" it is ara_ultimo_costo.
        // LineChecksCostAndMargin switches between them.
        s.CostMethod = "P";
        // sec_ultimo holds the last number taken, so the first application stored in a test gets
        // 21.
        db().insert(BaseTable("secuencias"), Row{{"cia_codigo", "01"}, {"sec_codigo", "scr"}, {"sec_ultimo", 20}});
        // The take-over looks for pre-invoices of the type named here, so it must match the
        // tdo_codigo that preInvoice() writes.
        db().insert(BaseTable("parametros_fac"), Row{{"cia_codigo", "01"}, {"tdo_prefactura", "PF"}});
        db().insert(BaseTable("almacenes"), Row{{"cia_codigo", "01"}, {"alm_codigo", "01"}, {"alm_ind_facturable", "S"}});
        db().insert(BaseTable("almacenes"), Row{{"cia_codigo", "01"}, {"alm_codigo", "02"}, {"alm_ind_facturable", "N"}});
        article("A1", "S");
        article("A2", "N");
        article("A3", "S");
        article("A4", "S");
        stock("A1", "100", "120");
        stock("A4", "0", "0");
        customer("C1", "00112345678");
        customer("C2", "00299999999");
        // The two lines add up to 5,000.00. Less 1,000.00 down that leaves 4,000.00, which over 4
        // instalments gives 1,000.00 each, the amounts the take-over test expects.
        preInvoice("01", {{"A1", "1500"}, {"A2", "3500"}});
        // It has the same type and number as the one above and differs by location, so a look-up
        // that ignored the location would show up in the results.
        preInvoice("02", {{"A2", "9999"}});
    }

    // Built at each call, so a test can change s and the next call works with the new setting.
    SessionContext ctx() { return {db(), s, prompt}; }

    void article(const QString& code, const QString& stockControl)
    {
        db().insert(BaseTable("articulos"), Row{{"cia_codigo", "01"},
                                                {"tpi_codigo", "01"},
                                                {"art_codigo", code},
                                                {"art_descripcion", "ARTICULO " + code},
                                                {"art_controla_existencia", stockControl}});
    }
    // Writes the costs for warehouse 01. An article without this row is stored with cost 0, which
    // the "no warehouse row" case relies on.
    void stock(const QString& code, const QString& average, const QString& last)
    {
        db().insert(BaseTable("articulos_almacen"), Row{{"cia_codigo", "01"},
                                                        {"tpi_codigo", "01"},
                                                        {"alm_codigo", "01"},
                                                        {"art_codigo", code},
                                                        {"ara_costo_promedio", Money::parse(average).toVariant()},
                                                        {"ara_ultimo_costo", Money::parse(last).toVariant()}});
    }
    // The cédula goes in without dashes, the form the identity checks compare with. The reference
    // "77", the limit of 20,000.00 and the remarks "VIEJO" are there to be recognised: a test sees
    // at once whether they were copied, kept or replaced.
    void customer(const QString& code, const QString& cedula)
    {
        db().insert(BaseTable("clientes"), Row{{"cia_codigo", "01"},
                                               {"clt_codigo", code},
                                               {"clt_nombres", "JUAN"},
                                               {"clt_cedula", cedula},
                                               {"tcl_codigo", "01"},
                                               {"cob_codigo", "01"},
                                               {"ven_codigo", "01"},
                                               {"loc_codigo", "01"},
                                               {"clt_observaciones", "VIEJO"},
                                               {"ref_codigo", "77"},
                                               {"clt_limite_credito", Money::parse("20000").toVariant()}});
    }
    // The number is 5 at whatever location, and each line has quantity 1, so price and net amount
    // are the same figure.
    void preInvoice(const QString& location, const QList<std::pair<QString, QString>>& lines)
    {
        db().insert(BaseTable("prefacturas"), Row{{"cia_codigo", "01"},
                                                  {"loc_codigo", location},
                                                  {"tdo_codigo", "PF"},
                                                  {"prf_codigo", 5},
                                                  {"prf_estado", "P"},
                                                  {"prf_inicial", Money::parse("1000").toVariant()},
                                                  {"prf_cantidad_cuotas", 4},
                                                  {"prf_monto_cuota", Money::parse("1000").toVariant()}});
        // Incremented before use, so the items count from 1.
        int item = 0;
        for (const auto& [code, amount] : lines)
            db().insert(BaseTable("prefacturas_detalle"), Row{{"cia_codigo", "01"},
                                                              {"loc_codigo", location},
                                                              {"tdo_codigo", "PF"},
                                                              {"prf_codigo", 5},
                                                              {"dpf_item", ++item},
                                                              {"alm_codigo", "01"},
                                                              {"tpi_codigo", "01"},
                                                              {"art_codigo", code},
                                                              {"dpf_cantidad", 1},
                                                              {"dpf_precio_itbis", Money::parse(amount).toVariant()},
                                                              {"dpf_neto", Money::parse(amount).toVariant()},
                                                              {"art_descripcion", "ARTICULO " + code}});
    }

    // A new application of a customer, copied from him, with the values given, stored.
    QString file(const QString& customerCode = "C1", const Row& typed = {})
    {
        // The typed values must come after the copy, because the copy overwrites what the row
        // already holds. A row with clt_nombres "TYPED" comes out of it as "JUAN".
        Row application = NewCreditApplication(ctx());
        application.insert("codigo_cliente", customerCode);
        CopyCustomerIntoApplication(ctx(), application);
        for (auto it = typed.cbegin(); it != typed.cend(); ++it)
            application.insert(it.key(), it.value());
        // The store puts the number it took into the row, so the value returned below is the
        // stored number and not the preview from NewCreditApplication. A refusal passes through to
        // the caller, which is why tests can wrap file() in refusalOf().
        StoreCreditApplication(ctx(), application, true);
        return application.text("clt_codigo");
    }
    // Adds a line as a new one, with its checks left to the store. A refusal is not caught here,
    // so callers can test for it.
    void addLine(const QString& number, const QString& article, const QString& price, double quantity = 1,
                 const QString& warehouse = "01")
    {
        Row line = NewCreditApplicationLine(s, number);
        line.insert("alm_codigo", warehouse);
        line.insert("art_codigo", article);
        line.insert("art_precio", Money::parse(price).toVariant());
        line.insert("art_cantidad", quantity);
        StoreCreditApplicationLine(ctx(), line, true);
    }

    // Dereferences the result without a check, so the application must exist.
    Row application(const QString& number) { return *ReadCreditApplication(ctx(), number); }
    Row customerRow(const QString& code = "C1")
    {
        return *db().row("SELECT * FROM clientes WHERE cia_codigo = '01' AND clt_codigo = ?", {code});
    }
    // Filters by location alone, which is enough because SetUp gives each location one
    // pre-invoice.
    QString preInvoiceState(const QString& location = "01")
    {
        return db().scalar("SELECT prf_estado FROM prefacturas WHERE loc_codigo = ?", {location}).toString();
    }
    // Counts the lines of all applications together. A test that wants the count of one case has
    // to delete the earlier lines first.
    int goodsCount()
    {
        return db().scalar("SELECT COUNT(*) FROM solicitud_credito_articulo").toInt();
    }
    // The last number taken, not the next one: 20 before the first store, 21 after it.
    int counter() { return db().scalar("SELECT sec_ultimo FROM secuencias WHERE sec_codigo = 'scr'").toInt(); }
    // Returns the text of the Refusal, or an empty string when the action went through, so
    // comparing with "" asserts success. Other exceptions are not caught and fail the test.
    QString refusalOf(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const Refusal& r) {
            return r.text();
        }
        return QString();
    }

    // GoogleTest builds a new fixture object for each test, so changes made to these settings do
    // not reach the next test.
    Session s;
};

// The requested amount is the goods total, the pending amount is that less the down payment, and
// the instalment is the pending amount divided by the number of instalments, or 0 when there are
// none. 1,000 over 3 gives 333.33. Goods of 500 with 600 down give -100 pending and -50 per
// instalment: a negative result is passed on, not cut to 0.
TEST(CreditApplicationTotals, GoodsDownPaymentAndInstalmentsGiveTheAmounts)
{
    struct Case {
        const char* name;
        const char* goods;
        const char* down;
        int instalments;
        const char* requested;
        const char* pending;
        const char* instalment;
    } cases[] = {
        {"the worked example", "5000", "1000", 4, "5000.00", "4000.00", "1000.00"},
        {"no instalments give no instalment", "5000", "1000", 0, "5000.00", "4000.00", "0.00"},
        {"thirds round to cents", "1000", "0", 3, "1000.00", "1000.00", "333.33"},
        {"a down payment above the goods", "500", "600", 2, "500.00", "-100.00", "-50.00"},
    };
    for (const Case& c : cases) {
        const CreditApplicationTotals t = ComputeCreditApplicationTotals(Money::parse(c.goods), Money::parse(c.down), c.instalments);
        // Comparing the printed text also pins the two decimals, so a zero must come out as
        // "0.00".
        EXPECT_EQ(t.requested.toPlainText(), c.requested) << c.name;
        EXPECT_EQ(t.pending.toPlainText(), c.pending) << c.name;
        EXPECT_EQ(t.instalment.toPlainText(), c.instalment) << c.name;
    }
}

// The preview is the counter plus one, 20 giving 21, and reading it leaves the counter alone. Two
// windows opened together therefore show the same number until one stores.
TEST_P(CreditApplications, NewApplicationShowsTheNextNumberAndNeedsTheCounter)
{
    const Row fresh = NewCreditApplication(ctx());
    EXPECT_EQ(fresh.text("clt_codigo"), "21");
    EXPECT_EQ(fresh.text("clt_estado"), "P");
    EXPECT_EQ(fresh.text("clt_ind_facturada"), "N");
    EXPECT_EQ(fresh.text("loc_codigo"), "01");
    EXPECT_EQ(counter(), 20) << "the number is only shown until the store";

    // Without a counter row there is no number to start from, and the call refuses instead of
    // beginning at 1.
    db().execute("DELETE FROM secuencias");
    EXPECT_EQ(refusalOf([&] { NewCreditApplication(ctx()); }),
              "Debe definir la secuencia para las Solicitudes de Credito ==> \"SCR\"");
}

// Copying replaces typed values with the customer's, except for ref_codigo. On a customer that
// column holds his own reference, here "77", but on an application it names a pre-invoice to take
// over, so a copied value would send the store looking for pre-invoice 77.
TEST_P(CreditApplications, CopyOfTheCustomerLeavesThePreInvoiceReference)
{
    Row fresh = NewCreditApplication(ctx());
    fresh.insert("codigo_cliente", "C1");
    // Blank beforehand, so a copied "77" could not go unnoticed.
    fresh.insert("ref_codigo", "");
    fresh.insert("clt_nombres", "TYPED");
    CopyCustomerIntoApplication(ctx(), fresh);
    EXPECT_EQ(fresh.text("clt_nombres"), "JUAN");
    EXPECT_EQ(fresh.money("clt_limite_credito").toPlainText(), "20000.00");
    EXPECT_EQ(fresh.text("ref_codigo"), "") << "the customer's reference would name a pre-invoice";

    fresh.insert("codigo_cliente", "NOBODY");
    EXPECT_EQ(refusalOf([&] { CopyCustomerIntoApplication(ctx(), fresh); }),
              "Cliente NO encontrado o no existe. Por favor, verifique el codigo y trate nuevamente.");
}

// The typed identity is compared after its dashes are dropped: "001-1234567-8" becomes
// 00112345678, the cédula of C1. The refusal names the customer who holds it. The applicant's own
// number passes, and so does a blank one.
TEST_P(CreditApplications, IdentityOfAnotherCustomerComparesWithoutDashesAndSparesTheApplicant)
{
    // SetUp gives nobody an RNC, so C2 gets one here for the RNC cases to run into.
    db().execute("UPDATE clientes SET clt_rnc = '101123456' WHERE clt_codigo = 'C2'");
    struct Case {
        const char* name;
        const char* applicant;
        const char* column;
        const char* typed;
        const char* refusal;
    } cases[] = {
        {"cédula typed with dashes", "C2", "clt_cedula", "001-1234567-8", "Esta CEDULA esta asignado al cliente No.: C1"},
        {"cédula of the applicant himself", "C1", "clt_cedula", "001-1234567-8", ""},
        {"RNC typed with dashes", "C1", "clt_rnc", "1-01-12345-6", "Este RNC esta asignado al cliente No.: C2"},
        {"RNC of the applicant himself", "C2", "clt_rnc", "101123456", ""},
        {"blank", "C2", "clt_cedula", "", ""},
    };
    for (const Case& c : cases) {
        // The row carries two columns and nothing else, so these checks must manage with the
        // customer code and the identity.
        const Row application{{"codigo_cliente", c.applicant}, {c.column, c.typed}};
        const QString refusal = refusalOf([&] {
            if (QString(c.column) == "clt_cedula")
                CheckRequestCedula(ctx(), application);
            else
                CheckRequestRncTaken(ctx(), application);
        });
        EXPECT_EQ(refusal, c.refusal) << c.name;
    }
}

// Each case blanks one required column of an otherwise complete application, so the message can
// come from that column alone.
TEST_P(CreditApplications, StoreChecksInOrderAndWritesNothingWhenRefused)
{
    struct Case {
        const char* name;
        const char* column;
        const char* text;
    } cases[] = {
        {"customer", "codigo_cliente", "Debe digitar un cliente."},
        {"type", "tcl_codigo", "Debe especificar un tipo de cliente."},
        {"collector", "cob_codigo", "Debe especificar un cobrador."},
        {"seller", "ven_codigo", "Debe especificar un vendedor."},
    };
    for (const Case& c : cases) {
        Row fresh = NewCreditApplication(ctx());
        fresh.insert("codigo_cliente", "C1");
        CopyCustomerIntoApplication(ctx(), fresh);
        // Blanked after the copy, which would otherwise fill the column again and, for the
        // customer code, needs it to find the customer.
        fresh.insert(c.column, "");
        EXPECT_EQ(refusalOf([&] { StoreCreditApplication(ctx(), fresh, true); }), c.text) << c.name;
    }
    // Four refused stores leave the counter at 20 and the table empty.
    EXPECT_EQ(counter(), 20);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM solicitud_credito").toInt(), 0);
}

TEST_P(CreditApplications, StoringTakesTheNumberAndOnePendingPerCustomer)
{
    const QString first = file("C1", {{"clt_observaciones", "quiere nevera"}});
    EXPECT_EQ(first, "21");
    EXPECT_EQ(counter(), 21);
    // Remarks typed in lower case are stored in capitals.
    EXPECT_EQ(application(first).text("clt_observaciones"), "QUIERE NEVERA");
    EXPECT_EQ(PendingCreditApplication(ctx(), "C1").value_or(""), "21");
    EXPECT_FALSE(PendingCreditApplication(ctx(), "C2").has_value());

    // Number 21 of C1 is still pending, so a second one for him is refused, while C2 would be free
    // to file.
    EXPECT_EQ(refusalOf([&] { file("C1"); }), "Este cliente ya tiene una solicitud de crédito abierta.");
    EXPECT_EQ(counter(), 21) << "the refused store gives its number back";

    // An approved application no longer blocks a new one.
    db().execute("UPDATE solicitud_credito SET clt_estado = 'A'");
    // The number is 22 and not 23, which also shows that the refused store above left no gap.
    EXPECT_EQ(file("C1"), "22");
}

// The amounts on the application are derived from its lines, and each store or removal of a line
// recomputes them. Two pieces at 750 and one at 3,500 make 5,000, less 1,000 down leaves 4,000,
// and 4 instalments make 1,000 each.
TEST_P(CreditApplications, GoodsLinesComputeTheApplicationsAmounts)
{
    const QString number = file("C1", {{"monto_inicial", Money::parse("1000").toVariant()}, {"cuotas", 4}});
    EXPECT_EQ(application(number).money("clt_limite_credito").toPlainText(), "20000.00")
        << "until goods are saved the amount is the customer's limit";
    addLine(number, "A1", "750", 2);
    addLine(number, "A2", "3500");
    const Row stored = application(number);
    EXPECT_EQ(stored.money("clt_limite_credito").toPlainText(), "5000.00");
    EXPECT_EQ(stored.money("monto_pendiente").toPlainText(), "4000.00");
    EXPECT_EQ(stored.money("monto_cuota").toPlainText(), "1000.00");

    const QList<Row> goods = ReadCreditApplicationGoods(ctx(), number);
    ASSERT_EQ(goods.size(), 2);
    // The line total is quantity times price, 2 x 750.00.
    EXPECT_EQ(goods.at(0).money("art_total").toPlainText(), "1500.00");
    EXPECT_EQ(goods.at(0).text("referencia_articulo"), "A1");
    EXPECT_EQ(goods.at(0).text("descripcion_articulo"), "ARTICULO A1");

    // The amounts follow a changed down payment at the next store, and a removed line.
    Row edited = application(number);
    // Pending becomes 5,000 - 2,000 = 3,000, and with 0 instalments the instalment is 0.00, not a
    // division by zero.
    edited.insert("monto_inicial", Money::parse("2000").toVariant());
    edited.insert("cuotas", 0);
    StoreCreditApplication(ctx(), edited, false);
    EXPECT_EQ(application(number).money("monto_pendiente").toPlainText(), "3000.00");
    EXPECT_EQ(application(number).money("monto_cuota").toPlainText(), "0.00");
    // Takes off the A2 line of 3,500.00, leaving the 1,500.00 of A1 as the requested amount.
    RemoveCreditApplicationLine(ctx(), goods.at(1));
    EXPECT_EQ(application(number).money("clt_limite_credito").toPlainText(), "1500.00");
}

// The margin is a percentage of the cost. At price 150 it is (150 - 100) / 100 = 50 with the
// average cost and (150 - 120) / 120 = 25 with the last cost. A cost of 0 gives a margin of 100,
// as there is nothing to divide by. The price must be strictly above the cost, so 100 against 100
// is refused and so is 0 against 0.
TEST_P(CreditApplications, LineChecksCostAndMargin)
{
    const QString number = file();
    struct Case {
        const char* name;
        const char* warehouse;
        const char* article;
        const char* price;
        const char* costMethod;
        const char* refusal;
        const char* cost;
        double margin;
    } cases[] = {
        {"average cost", "01", "A1", "150", "P", "", "100.00", 50},
        {"last cost", "01", "A1", "150", "U", "", "120.00", 25},
        {"price not above the cost", "01", "A1", "100", "P", "STOP!!! El precio debe ser mayor que el costo.", "", 0},
        {"no stock control", "01", "A2", "1", "P", "", "0.00", 100},
        {"no stock control, price 0", "01", "A2", "0", "P", "STOP!!! El precio debe ser mayor que el costo.", "", 0},
        {"no warehouse row", "01", "A3", "10", "P", "", "0.00", 100},
        {"cost 0", "01", "A4", "10", "P", "", "0.00", 100},
        {"unknown article", "01", "ZZ", "10", "P", "Artículo no encontrado.", "", 0},
        {"blank warehouse", "", "A2", "10", "P", "Debe especificar un almacen.", "", 0},
        {"warehouse that does not sell", "02", "A2", "10", "P",
         "Almace no valido. Por favor, verifique y trate nuevamente.", "", 0},
        {"unknown warehouse", "99", "A2", "10", "P", "Almacén no encontrado: 99", "", 0},
    };
    for (const Case& c : cases) {
        // An application takes an article once, and the check below reads the first line, so the
        // line of the previous case has to go.
        db().execute("DELETE FROM solicitud_credito_articulo");
        s.CostMethod = c.costMethod;
        Row line = NewCreditApplicationLine(s, number);
        line.insert("alm_codigo", c.warehouse);
        line.insert("art_codigo", c.article);
        // Price and quantity go in as text here, unlike in addLine(), so the store has to cope
        // with both forms.
        line.insert("art_precio", c.price);
        line.insert("art_cantidad", "1");
        EXPECT_EQ(refusalOf([&] { StoreCreditApplicationLine(ctx(), line, true); }), c.refusal) << c.name;
        // The first character of the expected message is the terminating zero when no refusal is
        // expected. Refused cases end here, as there is no stored line whose cost could be read.
        if (*c.refusal) {
            EXPECT_EQ(goodsCount(), 0) << c.name;
            continue;
        }
        // value(0) gives an empty Row when the list is empty, so a missing line fails the checks
        // below instead of reading outside the list.
        const Row stored = ReadCreditApplicationGoods(ctx(), number).value(0);
        EXPECT_EQ(stored.money("art_costo_unitario").toPlainText(), c.cost) << c.name;
        EXPECT_DOUBLE_EQ(stored.number("art_margen_beneficio"), c.margin) << c.name;
    }
}

TEST_P(CreditApplications, LinesGoOnlyOnAPendingApplicationOncePerArticle)
{
    const QString number = file();
    addLine(number, "A2", "10");
    // Another price does not make it another line: the article alone decides whether it is a
    // repeat.
    EXPECT_EQ(refusalOf([&] { addLine(number, "A2", "20"); }), "Este código ya fue digitado en esta transacción.");

    // Changing the line keeps it one row.
    Row line = ReadCreditApplicationGoods(ctx(), number).value(0);
    // A copy from before the edit. The store receives it beside the changed row to find the stored
    // line, so it must be taken before the inserts below.
    const Row key = line;
    line.insert("art_precio", "25");
    line.insert("art_cantidad", "2");
    StoreCreditApplicationLine(ctx(), line, false, key);
    EXPECT_EQ(goodsCount(), 1);
    // 2 x 25 replaces the earlier 1 x 10. If the old line had stayed beside it, the amount would
    // be 60.00.
    EXPECT_EQ(application(number).money("clt_limite_credito").toPlainText(), "50.00");

    for (const char* state : {"A", "N"}) {
        db().execute("UPDATE solicitud_credito SET clt_estado = ?", {state});
        // A1 is not on the application yet and its price is above the cost, so the state is the
        // one thing left to refuse.
        EXPECT_EQ(refusalOf([&] { addLine(number, "A1", "500"); }),
                  QString(state) == "A" ? "No puede modificar una Solicitud Aprobada."
                                        : "No puede modificar una Solicitud Nula.");
    }
    EXPECT_EQ(goodsCount(), 1);
}

// One store takes the number, copies the lines of the pre-invoice, derives the amounts and moves
// the pre-invoice from "P" to "A". A refusal on the way must undo all of it, which the second half
// checks by reading every part back.
TEST_P(CreditApplications, TakingAPreInvoiceOverIsOneStore)
{
    // A new application: saved with its number, the lines, the amounts and the mark.
    const QString number = file("C1", {{"ref_codigo", "5"}});
    const Row stored = application(number);
    EXPECT_EQ(stored.text("ref_codigo"), "5");
    EXPECT_EQ(stored.money("clt_limite_credito").toPlainText(), "5000.00");
    // Only the reference was typed, so the down payment and the 4 instalments behind the next
    // figures come from the pre-invoice.
    EXPECT_EQ(stored.money("monto_inicial").toPlainText(), "1000.00");
    EXPECT_EQ(stored.money("monto_pendiente").toPlainText(), "4000.00");
    EXPECT_EQ(stored.money("monto_cuota").toPlainText(), "1000.00");
    EXPECT_EQ(goodsCount(), 2);
    EXPECT_EQ(preInvoiceState("01"), "A");
    EXPECT_EQ(preInvoiceState("02"), "P") << "another location's pre-invoice of the same number";

    // Storing it again does not append the lines twice.
    Row again = application(number);
    // The pre-invoice is no longer pending at this point. The store must accept the reference it
    // already holds, neither refusing it as taken nor copying its lines again.
    StoreCreditApplication(ctx(), again, false);
    EXPECT_EQ(goodsCount(), 2);

    // On an edited application: the one already taken is refused (location 02 still
    // has a pending PF 5, which is not this location's), and so is a number in letters.
    const QString other = file("C2");
    for (const char* reference : {"5", "5x"}) {
        Row edited = application(other);
        edited.insert("ref_codigo", reference);
        // A marker value: if a refused store had saved part of the row, the down payment read at
        // the end would be 3.00 and not 0.00.
        edited.insert("monto_inicial", Money::parse("3").toVariant());
        // "5x" must not be read as 5 with the rest ignored, so both references end in the same
        // message.
        EXPECT_EQ(refusalOf([&] { StoreCreditApplication(ctx(), edited, false); }), "STOP!!! Esta prefactura no existe.")
            << reference;
    }
    EXPECT_EQ(goodsCount(), 2);
    EXPECT_TRUE(application(other).text("ref_codigo").isEmpty());
    EXPECT_EQ(application(other).money("monto_inicial").toPlainText(), "0.00");
}

// The pre-invoice PF 5 is untouched and pending, but the parameters now name type "PX", so no
// pre-invoice matches. The whole filing is refused, and the counter stays at 20.
TEST_P(CreditApplications, PreInvoiceOfAnotherTypeIsNotTakenOver)
{
    db().execute("UPDATE parametros_fac SET tdo_prefactura = 'PX'");
    EXPECT_EQ(refusalOf([&] { file("C1", {{"ref_codigo", "5"}}); }), "STOP!!! Esta prefactura no existe.");
    EXPECT_EQ(counter(), 20);
    EXPECT_EQ(preInvoiceState("01"), "P");
    EXPECT_EQ(goodsCount(), 0);
}

TEST_P(CreditApplications, ApprovalMakesTheAmountTheLimitAndCopiesTheRemarks)
{
    struct Case {
        const char* name;
        const char* remarks;
        // Without a value the stored remarks are used. With one, it takes their place, even though
        // the application was stored with others.
        std::optional<QString> typed;
        const char* expected;
    } cases[] = {
        {"stored remarks", "buen cliente", std::nullopt, "BUEN CLIENTE"},
        {"empty remarks replace the customer's", "", std::nullopt, ""},
        {"remarks typed in the window", "x", QString("aprobado por gerencia"), "APROBADO POR GERENCIA"},
    };
    for (const Case& c : cases) {
        // The next case needs a clean start: no earlier application or lines, and the customer
        // back at the limit and remarks the approval has just replaced. The counter is not reset,
        // so the numbers keep rising from case to case.
        db().execute("DELETE FROM solicitud_credito");
        db().execute("DELETE FROM solicitud_credito_articulo");
        db().execute("UPDATE clientes SET clt_limite_credito = 20000, clt_observaciones = 'VIEJO'");
        const QString number = file("C1", {{"clt_observaciones", c.remarks}});
        // One A2 line has cost 0 and passes the margin check, and its 85,000.00 stands well apart
        // from the old limit of 20,000.00.
        addLine(number, "A2", "85000");
        EXPECT_EQ(ApproveCreditApplication(ctx(), number, c.typed),
                  "Solicitud de crédito fue aprobada satisfactoriamente. Los datos del cliente han sido actualizados!!!")
            << c.name;
        EXPECT_EQ(customerRow().money("clt_limite_credito").toPlainText(), "85000.00") << c.name;
        // Empty remarks also replace "VIEJO": the approval does not treat blank as "keep what the
        // customer had".
        EXPECT_EQ(customerRow().text("clt_observaciones"), c.expected) << c.name;
        EXPECT_EQ(application(number).text("clt_estado"), "A") << c.name;
    }
}

// All cases share one application, and each bends it in a single way before the approval. The
// customer must keep his limit and remarks whatever the reason. The "customer gone" case points
// the application at a code that does not exist rather than deleting C1, so customerRow() still
// has a row to read.
TEST_P(CreditApplications, RefusedApprovalChangesNothing)
{
    const QString number = file("C1", {{"clt_observaciones", "primera"}});
    addLine(number, "A2", "85000");
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString number;
        std::optional<QString> remarks;
        const char* refusal;
    } cases[] = {
        {"no application shown", [] {}, "", std::nullopt, "Cliente no encontrado."},
        {"approved", [&] { db().execute("UPDATE solicitud_credito SET clt_estado = 'A'"); }, number, std::nullopt,
         "No puede modificar una Solicitud Aprobada."},
        {"annulled", [&] { db().execute("UPDATE solicitud_credito SET clt_estado = 'N'"); }, number, std::nullopt,
         "No puede modificar una Solicitud Nula."},
        {"no seller", [&] { db().execute("UPDATE solicitud_credito SET ven_codigo = NULL"); }, number, std::nullopt,
         "Debe especificar un vendedor."},
        {"customer gone", [&] { db().execute("UPDATE solicitud_credito SET codigo_cliente = 'GONE'"); }, number,
         std::nullopt,
         "El codigo del cliente no pudo ser encontrado o no existe. Por favor, revise y trate nuevamente."},
        {"remarks longer than the customer's column", [] {}, number, QString(101, QChar('x')),
         "Las observaciones no pueden pasar de 100 caracteres."},
    };
    for (const Case& c : cases) {
        // Puts back what an earlier case may have changed. It has to run before arrange(), or it
        // would wipe out the very condition under test.
        db().execute("UPDATE solicitud_credito SET clt_estado = 'P', ven_codigo = '01', codigo_cliente = 'C1'");
        c.arrange();
        EXPECT_EQ(refusalOf([&] { ApproveCreditApplication(ctx(), c.number, c.remarks); }), c.refusal) << c.name;
        EXPECT_EQ(customerRow().money("clt_limite_credito").toPlainText(), "20000.00") << c.name;
        EXPECT_EQ(customerRow().text("clt_observaciones"), "VIEJO") << c.name;
    }
}

// After the first approval the application is final for approving, editing and storing alike. Each
// of the three entry points has to refuse on its own, since a window may still hold a row it read
// earlier.
TEST_P(CreditApplications, ApprovingTwiceEndsWithTheApprovedRefusal)
{
    const QString number = file();
    addLine(number, "A2", "85000");
    ApproveCreditApplication(ctx(), number);
    // A limit of 1 that the second approval would overwrite with 85,000.00 if it got as far as the
    // customer.
    db().execute("UPDATE clientes SET clt_limite_credito = 1");
    EXPECT_EQ(refusalOf([&] { ApproveCreditApplication(ctx(), number); }), "No puede modificar una Solicitud Aprobada.");
    EXPECT_EQ(customerRow().money("clt_limite_credito").toPlainText(), "1.00");
    Row edited = application(number);
    // This check works on the row it is given, without a context, so it can run before an edit
    // begins. The store repeats it.
    EXPECT_EQ(refusalOf([&] { CheckCreditApplicationEditable(edited); }), "No puede modificar una Solicitud Aprobada.");
    EXPECT_EQ(refusalOf([&] { StoreCreditApplication(ctx(), edited, false); }), "No puede modificar una Solicitud Aprobada.");
}

// Round 0 files two applications at the same moment and expects two numbers. Round 1 adds the same
// pre-invoice to both and expects one winner: the other station gets the refusal and leaves no
// lines behind.
TEST_P(CreditApplications, TwoStationsAtOnceGetTwoNumbersAndOneTakesThePreInvoice)
{
    for (int round = 0; round < 2; ++round) {
        const bool takeOver = round == 1;
        db().execute("DELETE FROM solicitud_credito");
        db().execute("DELETE FROM solicitud_credito_articulo");
        db().execute("UPDATE prefacturas SET prf_estado = 'P'");
        // Both stations read their preview and copy the customer before either stores. They hold
        // the same preview number, so the difference has to come from the store.
        std::barrier start(2);
        std::mutex mutex;
        QStringList numbers;
        QStringList refusals;
        const QStringList errors = RunWorkstations(testDatabase(), 2, [&](Database& connection, int station) {
            // Session, prompt and connection belong to one station each. The lists and the mutex
            // are what the two share.
            Session session = s;
            ScriptedPrompt p;
            SessionContext c{connection, session, p};
            Row fresh = NewCreditApplication(c);
            // Two customers, because a second pending application for the same one would be
            // refused before the numbers could be compared.
            fresh.insert("codigo_cliente", station == 0 ? "C1" : "C2");
            CopyCustomerIntoApplication(c, fresh);
            if (takeOver)
                fresh.insert("ref_codigo", "5");
            start.arrive_and_wait();
            // Losing the pre-invoice is an expected result, so the refusal is recorded here and
            // does not leave the station as an error.
            try {
                StoreCreditApplication(c, fresh, true);
                std::lock_guard lock(mutex);
                numbers << fresh.text("clt_codigo");
            } catch (const Refusal& r) {
                std::lock_guard lock(mutex);
                refusals << r.text();
            }
        });
        ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
        if (!takeOver) {
            // ASSERT rather than EXPECT, because the next line reads both elements.
            ASSERT_EQ(numbers.size(), 2);
            EXPECT_NE(numbers.at(0), numbers.at(1));
        } else {
            EXPECT_EQ(numbers.size(), 1);
            EXPECT_EQ(refusals, QStringList{"STOP!!! Esta prefactura no existe."});
            // Two lines belong to the winner. Four would mean that both stations copied the
            // pre-invoice.
            EXPECT_EQ(goodsCount(), 2);
        }
    }
}

// Tests written with TEST_P run once their suite is given parameters, so without this line none of
// the fixture's tests would run. The plain TEST on the totals does not depend on it.
QUORBIT_ON_ALL_ENGINES(CreditApplications);

}  // namespace
}  // namespace quorbit::test
