/*
 * Checks how pre-invoices are saved, loaded, authorised and filled from quotations, and how their
 * payment plan is worked out. The fixture prepares a session on a test database and builds one
 * valid credit document. Each database test bends that document or the sample rows, runs it
 * through the real save or load calls, and reads the tables back with plain SQL, so that results
 * are not judged by the loader alone. Most saves go through a helper that accepts the interest
 * question beforehand. The payment plan test at the end works on values in memory and needs no
 * database.
 */
#include "preinvoices/PreInvoiceGrid.h"
#include "preinvoices/PreInvoiceLoad.h"
#include "preinvoices/PreInvoicePaymentPlan.h"
#include "preinvoices/PreInvoiceSave.h"

#include "platform/Errors.h"
#include "schema/BaseSchema.h"
#include "schema/SchemaUpgrade.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"
#include "support/Workstations.h"

#include <QSet>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The sample (company 01, location 01, warehouse 01 with 100 of each article, seller
// 01, customers 1 (the cash customer) and 2, terms 00 and 30, pre-invoice type PF
// numbered from 0, quotation type CT) and a credit pre-invoice of customer 2.
class PreInvoiceSave : public DatabaseTest {
protected:
    // The base class goes first because db() is needed from here on. The session values name the
    // company, location and warehouse of the sample, and the saves look for their rows under those
    // keys. The prompt is watched last, once the database is attached.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentDivision = "01";
        s.CurrentInventoryType = "01";
        s.CurrentUser = "OPERADOR";
        s.CompanyCurrency = "DOP";
        s.DefaultWarehouse = "01";
        dm.AttachMainDatabase(db());
        prompt.watch(db());
    }

    void TearDown() override
    {
        // Checked after each test of the fixture, so a prompt recorded during an open transaction
        // fails whichever test caused it. The prompt is unwatched before the base class tears
        // down, while db() can still be used.
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    SessionContext ctx() { return dm.context(); }

    // Builds a grid line whose amounts agree with each other. For quantity 2 at 100 the price with
    // tax is 118, the gross 200.00, the ITBIS 36.00 and the total 236.00. A cost of 40 gives a
    // minimum price of 48. Article 0002 alone is marked for later delivery, so a test can tell
    // whether that flag survives the round trip.
    static SaleLine line(const QString& article, double quantity, double price, double cost = 40)
    {
        SaleLine l;
        l.alm_codigo = "01";
        l.art_codigo = article;
        l.art_descripcion = "ARTICULO " + article;
        l.art_referencia = "REF-" + article;
        l.unm_codigo = "UND";
        l.quantity = quantity;
        l.netPrice = price;
        l.price = price * 1.18;
        // The gross is rounded to cents before the tax is taken from it, and the tax is rounded in
        // turn. The total is then a sum of two amounts already in cents and needs no rounding of
        // its own.
        const Money gross = Money::fromProduct(quantity, price, Rounding::TiesToEven()).roundTo2Decimals();
        l.itbis = gross.times(0.18, Rounding::TiesToEven()).roundTo2Decimals();
        l.total = gross + l.itbis;
        l.taxable = true;
        l.unitCost = cost;
        l.maximumDiscountPercent = 10;
        l.priceChangeAllowed = true;
        l.dpf_precio_minimo = cost * 1.2;
        l.deliveredLater = article == "0002";
        return l;
    }

    // Adds up the lines the way the tests expect the header to hold them. It knows no discount, so
    // the subtotal equals the gross; a test with discounts has to replace these totals. The two
    // default lines give 200 + 150 = 350 gross, 36 + 27 = 63 ITBIS and 413 net.
    static InvoiceTotals totalsOf(const QList<SaleLine>& lines)
    {
        InvoiceTotals t;
        for (const SaleLine& l : lines) {
            // A row with a blank description is not stored by the save, so counting it here would
            // make the header differ from the sum of its stored lines.
            if (l.art_descripcion.trimmed().isEmpty())
                continue;
            t.gross += Money::fromProduct(l.quantity, l.netPrice, Rounding::TiesToEven()).roundTo2Decimals();
            t.itbis += l.itbis;
        }
        t.subtotal = t.gross;
        t.net = t.gross + t.itbis;
        return t;
    }

    // A document that passes the save's checks as it stands, so a test that changes one field
    // knows which change caused the refusal. Customer 2 on a 30 day term makes it a credit
    // document. The totals are computed once from the given lines: whoever changes the lines
    // afterwards must set the totals again. The financing figures are fixed by hand and do not
    // follow from the net.
    PreInvoice preInvoice(const QList<SaleLine>& lines = {line("0001", 2, 100), line("0002", 3, 50)})
    {
        PreInvoice pi;
        SaleDocument& d = pi.sale;
        d.tdo_codigo = "PF";
        d.fac_fecha = QDate(2026, 12, 16);
        d.clt_codigo = "2";
        d.customerName = "CLIENTE DOS";
        d.clt_rnc = "00100000001";
        d.ven_codigo = "01";
        d.cpa_codigo = "30";
        d.paymentTermDays = 30;
        d.caj_codigo = "01";
        d.mon_codigo = "DOP";
        d.exchangeRate = 1;
        d.fac_concepto = "PRUEBA";
        d.orderNumbers = "OC-1";
        d.financing.initialPayment = Money::fromWhole(100);
        d.financing.instalments = 2;
        d.financing.instalmentAmount = Money::fromWhole(50);
        d.lines = lines;
        pi.header.alm_codigo = "01";
        pi.header.address = "CALLE 2";
        pi.header.phone = "809-555-0002";
        pi.header.delivery = true;
        pi.header.stateWord = "P";
        pi.totals = totalsOf(lines);
        return pi;
    }

    PreInvoiceSaveResult save(const PreInvoice& pi, PreInvoiceSaveOptions options = {})
    {
        // The options are taken by value, so only this copy is changed and a caller's afterStep
        // hook is kept. Tests about the interest question itself must call SavePreInvoice
        // directly, because this helper would answer it for them.
        options.interestAccepted = true;
        return SavePreInvoice(ctx(), pi, options);
    }

    // Expects the save to be refused and returns the message, with the name of the field to focus
    // if asked for. The transaction must already be closed when the refusal arrives. An exception
    // that is not a Refusal passes through and fails the test; a save that succeeds is recorded as
    // a failure and gives back an empty text.
    QString refusal(const PreInvoice& pi, QString* focus = nullptr)
    {
        try {
            save(pi);
        } catch (const Refusal& e) {
            EXPECT_FALSE(db().inTransaction());
            if (focus)
                *focus = e.focus();
            return e.text();
        }
        ADD_FAILURE() << "saved";
        return {};
    }

    // Reads any single integer, not just a COUNT: the tests also use it for the sequence and for a
    // stored idprefactura.
    qint64 count(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params).toLongLong(); }

    // Everything a pre-invoice save writes, counted.
    qint64 writtenRows()
    {
        // None of the counts can be negative, so a sum of 0 proves that all four places are empty.
        // The walk-in and audit tables are narrowed to type PF; the two pre-invoice tables are
        // counted whole.
        return count("SELECT COUNT(*) FROM prefacturas") + count("SELECT COUNT(*) FROM prefacturas_detalle") +
               count("SELECT COUNT(*) FROM facturas_clientes_contado WHERE tdo_codigo = 'PF'") +
               count("SELECT COUNT(*) FROM proceso_ejecutado WHERE tdo_codigo = 'PF'");
    }

    // The last number handed out, not the next one: it is 0 in the sample, and after the first
    // save both the document's number and this value are 1.
    qint64 sequence() { return count("SELECT tdo_secuencia FROM secuencia_documentos_loc WHERE tdo_codigo = 'PF'"); }

    // Returns the item numbers in order, so a gap left by a row that was not stored stays visible,
    // as in 1, 3.
    QList<qint64> items(qint64 number)
    {
        QList<qint64> result;
        for (const Row& r : db().rows("SELECT dpf_item FROM prefacturas_detalle WHERE tdo_codigo = 'PF' AND "
                                      "prf_codigo = ? ORDER BY dpf_item",
                                      {number}))
            result << r.integer("dpf_item");
        return result;
    }

    // Stores a quotation with one line whose figures agree: 3 x 100.00 = 300.00, less 10 % =
    // 270.00, plus 18 % = 48.60 gives 318.60. The state is a parameter because it decides whether
    // the quotation can be taken over.
    void quotation(qint64 number, const QString& state)
    {
        db().insert(BaseTable("cotizaciones"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "CT"}, {"cot_codigo", number},
                        {"clt_codigo", "2"}, {"clt_nombres", "CLIENTE COTIZADO"}, {"clt_direccion", "CALLE 9"},
                        {"clt_telefono", "809-555-0009"}, {"ven_codigo", "01"}, {"cpa_codigo", "30"},
                        {"alm_codigo", "01"}, {"cot_concepto", "COTIZADO"}, {"cot_estado", state},
                        {"mon_codigo", "DOP"}, {"mon_tasa", 1}, {"cot_bruto", "300.00"},
                        {"cot_monto_descuento", "30.00"}, {"cot_subtotal", "270.00"}, {"cot_impuesto", "48.60"},
                        {"cot_neto", "318.60"}, {"cot_porciento_descuento", 10}});
        // The line stored without a unit: it takes the article's.
        db().insert(BaseTable("cotizaciones_detalle"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "CT"}, {"cot_codigo", number},
                        {"dco_item", 1}, {"alm_codigo", "01"}, {"art_codigo", "0003"},
                        {"art_descripcion", "ARTICULO COTIZADO"}, {"tpi_codigo", "01"}, {"dco_cantidad", 3},
                        {"dco_precio", "100.00"}, {"dco_precio_itbis", "118.00"}, {"dco_impuesto", "48.60"},
                        {"dco_neto", "318.60"}, {"dco_costo_unitario", "45.50"}});
    }

    // The session is declared before the data module because members are built in the order of
    // declaration and dm takes s in its constructor.
    Session s;
    Tfdatamodulo dm{s, prompt};
};

TEST_P(PreInvoiceSave, SavesLoadsAndSavesAgainUnderItsNumberAndId)
{
    // The first save has no loaded key, so it must insert: number 1 from a sequence at 0, and an
    // id the database gives. The type does not ask for authorisation, so the document stays
    // unauthorised.
    const PreInvoiceSaveResult first = save(preInvoice());
    ASSERT_TRUE(first.saved);
    EXPECT_TRUE(first.inserted);
    EXPECT_EQ(first.number, 1);
    EXPECT_GT(first.idprefactura, 0);
    EXPECT_FALSE(first.authorised);

    const auto header = db().row("SELECT * FROM prefacturas WHERE tdo_codigo = 'PF' AND prf_codigo = 1");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->text("prf_delivery"), "S");
    EXPECT_EQ(header->text("prf_estado"), "P");
    EXPECT_EQ(header->text("prf_indicador_autorizada"), "N");
    // 2 x 40 + 3 x 40: the cost total the posting reads.
    EXPECT_EQ(header->money("prf_costo"), Money::fromWhole(200));
    // The lines carry the header's id as well as its number. Filtering by both shows that the id
    // reached the two lines, not only the header.
    EXPECT_EQ(count("SELECT COUNT(*) FROM prefacturas_detalle WHERE prf_codigo = 1 AND idprefactura = ?",
                    {first.idprefactura}),
              2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM proceso_ejecutado WHERE tdo_codigo = 'PF' AND numero = '1' AND "
                    "proceso = 'insertando' AND comentario = 'Delivery: S'"),
              1);

    // The reference points into the load result, which therefore has to live as long as pi is
    // used. The load also sets loadedKey, and that key is what makes the second save below an
    // update.
    PreInvoiceLoadResult loaded = LoadPreInvoice(ctx(), "PF", 1);
    PreInvoice& pi = loaded.preInvoice;
    EXPECT_TRUE(loaded.messages.isEmpty());
    EXPECT_EQ(pi.header.stateWord, "P");
    EXPECT_EQ(pi.sale.loadedKey, (InvoiceKey{"PF", 1}));
    EXPECT_EQ(pi.sale.customerName, "CLIENTE DOS");
    EXPECT_EQ(pi.header.address, "CALLE 2");
    EXPECT_EQ(pi.header.alm_codigo, "01");
    EXPECT_TRUE(pi.header.delivery);
    EXPECT_EQ(pi.sale.financing.initialPayment, Money::fromWhole(100));
    EXPECT_EQ(pi.sale.financing.instalments, 2);
    EXPECT_EQ(pi.totals.net, preInvoice().totals.net);
    ASSERT_EQ(pi.sale.lines.size(), 2);
    // The second line is the one examined because it is marked for later delivery. Its minimum
    // price of 48 is the cost of 40 times 1.2.
    const SaleLine& l = pi.sale.lines.at(1);
    EXPECT_EQ(l.art_codigo, "0002");
    EXPECT_EQ(l.unm_codigo, "UND");
    EXPECT_EQ(l.quantity, 3);
    EXPECT_EQ(l.netPrice, 50);
    EXPECT_EQ(l.unitCost, 40);
    EXPECT_EQ(l.dpf_precio_minimo, 48);
    EXPECT_TRUE(l.deliveredLater);

    // Saved again with a line fewer and another delivery: same number and id.
    pi.sale.lines.removeLast();
    pi.header.delivery = false;
    // Removing a line does not touch the totals, so they are computed again: with only 2 x 100
    // left the gross is 200 and the net 236.
    pi.totals = totalsOf(pi.sale.lines);
    const PreInvoiceSaveResult second = save(pi);
    EXPECT_FALSE(second.inserted);
    EXPECT_EQ(second.number, 1);
    EXPECT_EQ(second.idprefactura, first.idprefactura);
    EXPECT_EQ(items(1), QList<qint64>{1});
    EXPECT_EQ(count("SELECT COUNT(*) FROM prefacturas"), 1);
    // An update draws no number, so the sequence stays where the insert left it.
    EXPECT_EQ(sequence(), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM proceso_ejecutado WHERE tdo_codigo = 'PF' AND proceso = 'modificando' AND "
                    "comentario = 'Delivery: N'"),
              1);
    // The line that remains still belongs to the same header id, although the document was written
    // a second time.
    EXPECT_EQ(count("SELECT idprefactura FROM prefacturas_detalle WHERE prf_codigo = 1"), first.idprefactura);
}

// Five stored lines, saved again from grids of fewer rows: a row whose description
// is blank writes nothing and leaves nothing of its old line; rows beyond the grid's
// are gone.
TEST_P(PreInvoiceSave, KeepsOnlyTheLinesTheSaveWrites)
{
    struct Case {
        const char* name;
        QList<double> grossOfRows;  // 0: a row with its description emptied
        QList<qint64> kept;
    };
    const Case cases[] = {
        {"gross 50, 0, 30", {50, 0, 30}, {1, 3}},
        {"gross 50, 30 and an empty last row", {50, 30, 0}, {1, 2}},
        {"one row left", {50}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new document in the same database. The documents of earlier
        // cases stay there, which is why the checks below filter by number.
        const qint64 number = save(preInvoice({line("0001", 1, 10), line("0002", 1, 10), line("0003", 1, 10),
                                               line("0004", 1, 10), line("0005", 1, 10)}))
                                  .number;
        PreInvoice pi = LoadPreInvoice(ctx(), "PF", number).preInvoice;
        QList<SaleLine> rows;
        int i = 0;
        for (double gross : c.grossOfRows) {
            // The counter advances for blank rows too, so an article's code follows its position
            // in the grid. Item numbers behave the same way: rows of 50, blank, 30 are stored as
            // items 1 and 3, not 1 and 2.
            SaleLine l = line(QStringLiteral("000%1").arg(++i), 1, gross);
            if (gross == 0)
                l.art_descripcion = "  ";
            rows << l;
        }
        pi.sale.lines = rows;
        pi.totals = totalsOf(rows);
        save(pi);
        EXPECT_EQ(items(number), c.kept);
        // The sum shows that no old amount survived. For 50, blank, 30 it must be 80, the same as
        // the new footer; any of the five old lines of 10 left behind would raise it.
        EXPECT_EQ(db().scalar("SELECT SUM(dpf_bruto) FROM prefacturas_detalle WHERE prf_codigo = ?", {number})
                      .toDouble(),
                  pi.totals.gross.toDouble());
    }
}

TEST_P(PreInvoiceSave, RefusesInTheScreensOrderAndWritesNothing)
{
    struct Case {
        const char* text;
        const char* focus;
        std::function<void(PreInvoice&)> change;
    };
    // Several cases break the next check as well, which proves the order: with both the type blank
    // and the date missing, the message must be the one about the type. Likewise the date is
    // reported before the warehouse, the warehouse before the customer, and the customer before
    // the seller. The table has to follow the order of the checks in the save.
    const Case cases[] = {
        {"Debe especificar un tipo de documento", "editTdo_codigo", [](PreInvoice& p) {
             p.sale.tdo_codigo = " ";
             p.sale.fac_fecha = {};
         }},
        {"Este documento debe ser tipo Prefactura.", "editTdo_codigo", [](PreInvoice& p) { p.sale.tdo_codigo = "FT"; }},
        {"Debe especificar una fecha.", "editPrf_Fecha", [](PreInvoice& p) {
             p.sale.fac_fecha = {};
             p.header.alm_codigo.clear();
         }},
        {"Debe especificar un almacen.!", "editAlm_Codigo", [](PreInvoice& p) {
             p.header.alm_codigo.clear();
             p.sale.customerName.clear();
         }},
        // The seller is asked for only once the customer's name is there.
        {"Debe especificar un cliente.", "editCliente", [](PreInvoice& p) {
             p.sale.customerName = "  ";
             p.sale.ven_codigo.clear();
         }},
        {"Debe especificar un Vendedor.", "editVen_Codigo", [](PreInvoice& p) { p.sale.ven_codigo.clear(); }},
        {"STOP!!! No puede usar este cliente en una PreFactura a crédito!!!", "editClt_Codigo",
         [](PreInvoice& p) { p.sale.clt_codigo = "1"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PreInvoice pi = preInvoice();
        c.change(pi);
        QString focus;
        EXPECT_EQ(refusal(pi, &focus), c.text);
        EXPECT_EQ(focus, c.focus);
    }
    // The cash customer on a cash term is saved.
    PreInvoice cash = preInvoice();
    cash.sale.clt_codigo = "1";
    cash.sale.cpa_codigo = "00";
    cash.sale.paymentTermDays = 0;
    // From here on the type requires an NCF type. The cash document is otherwise valid, so the
    // missing ncf_codigo is the only reason left to refuse it, and filling it in is enough for the
    // save to pass.
    db().execute("UPDATE tipos_documentos SET tdo_ind_ncf = 'S' WHERE tdo_codigo = 'PF'");
    QString focus;
    EXPECT_EQ(refusal(cash, &focus), "STOP!!! Debe digitar un tipo de ncf.");
    EXPECT_EQ(focus, "editncf_codigo");
    // Nothing has been saved in this test so far, so this one check covers the refusals of the
    // loop above as well as the last one.
    EXPECT_EQ(writtenRows(), 0);
    cash.sale.ncf_codigo = "B02";
    EXPECT_TRUE(save(cash).saved);

    // A document shown as authorised or applied is not saved.
    PreInvoice shown = preInvoice();
    shown.header.stateWord = "A";
    // Here the save returns with saved false instead of throwing a Refusal. The caller has to look
    // at the result, since no exception will tell it that nothing was written. The single stored
    // row is the cash document.
    EXPECT_FALSE(save(shown).saved);
    EXPECT_EQ(count("SELECT COUNT(*) FROM prefacturas"), 1);
}

TEST_P(PreInvoiceSave, InterestQuestionAnsweredNoSavesNothing)
{
    // A credit margin of 50 % on a cost of 100: 150 + ITBIS expected for a price of 100.
    db().execute("UPDATE articulos SET art_markup_credito = 50, art_porciento_itbis = 18 WHERE art_codigo = '0001'");
    const PreInvoice pi = preInvoice({line("0001", 1, 100, 100)});
    EXPECT_TRUE(PreInvoiceInterestQuestionApplies(ctx(), pi));
    // Empty options leave the question unanswered, which ends as a decline: a result with declined
    // set, not an exception. The sequence is still 0, so no number was used up for it.
    const PreInvoiceSaveResult declined = SavePreInvoice(ctx(), pi, {});
    EXPECT_TRUE(declined.declined);
    EXPECT_FALSE(declined.saved);
    EXPECT_EQ(writtenRows(), 0);
    EXPECT_EQ(sequence(), 0);

    // A related party, or a cash term, is not asked.
    PreInvoice related = pi;
    related.sale.customerIsRelatedParty = true;
    EXPECT_FALSE(PreInvoiceInterestQuestionApplies(ctx(), related));
    PreInvoice cash = pi;
    cash.sale.paymentTermDays = 0;
    EXPECT_FALSE(PreInvoiceInterestQuestionApplies(ctx(), cash));
    EXPECT_TRUE(SavePreInvoice(ctx(), pi, AcceptingInterest()).saved);
}

TEST_P(PreInvoiceSave, WalkInRowOnlyOutsideReceivables)
{
    for (const char* affects : {"N", "S"}) {
        SCOPED_TRACE(affects);
        // The flag says whether the type affects receivables. With N the customer's details must
        // be stored in a walk-in row of their own; with S no such row may exist.
        db().execute("UPDATE tipos_documentos SET tdo_afecta_cxc = ? WHERE tdo_codigo = 'PF'", {affects});
        PreInvoice pi = preInvoice();
        pi.sale.walkIn.address = "CALLE 9";
        const qint64 number = save(pi).number;
        const auto walkIn = db().row("SELECT * FROM facturas_clientes_contado WHERE tdo_codigo = 'PF' AND "
                                     "fac_codigo = ?",
                                     {number});
        EXPECT_EQ(walkIn.has_value(), QString(affects) == "N");
        if (walkIn) {
            EXPECT_EQ(walkIn->text("clt_codigo"), "2");
            // Only the address was set in the walk-in data, so this name comes from the sale's
            // customerName.
            EXPECT_EQ(walkIn->text("clt_nombres"), "CLIENTE DOS");
        }
    }
}

TEST_P(PreInvoiceSave, AuthorisesAtSaveWhenTheTypeSaysSo)
{
    // The type now asks for authorisation at save and moves stock outwards. The sample holds 100
    // of each article, so 4 of article 0001 leave 96.
    db().execute("UPDATE tipos_documentos SET tdo_autorizar = 'S', tdo_afecta_existencia = 'S', "
                 "tdo_entrada_salida = 'S' WHERE tdo_codigo = 'PF'");
    const PreInvoiceSaveResult stocked = save(preInvoice({line("0001", 4, 100)}));
    EXPECT_TRUE(stocked.authorised);
    EXPECT_TRUE(stocked.authorisationRefusal.isEmpty());
    EXPECT_EQ(db().scalar("SELECT ara_existencia FROM articulos_almacen WHERE art_codigo = '0001' AND "
                          "alm_codigo = '01'")
                  .toDouble(),
              96);
    EXPECT_EQ(db().scalar("SELECT prf_indicador_autorizada FROM prefacturas WHERE prf_codigo = ?", {stocked.number})
                  .toString(),
              "S");

    // Short of stock: saved, not authorised, the shortage alone comes back.
    const PreInvoiceSaveResult shortOne = save(preInvoice({line("0002", 500, 100)}));
    EXPECT_TRUE(shortOne.saved);
    EXPECT_FALSE(shortOne.authorised);
    EXPECT_EQ(shortOne.authorisationRefusal, "Existencia insuficiente para los siguientes articulos: 0002");
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(db().scalar("SELECT prf_indicador_autorizada FROM prefacturas WHERE prf_codigo = ?", {shortOne.number})
                  .toString(),
              "N");
    EXPECT_EQ(items(shortOne.number), QList<qint64>{1});
    // The refused authorisation must leave no inventory movement behind, or stock would have been
    // moved for a document that still counts as unauthorised.
    EXPECT_EQ(count("SELECT COUNT(*) FROM transacciones_inv WHERE tdo_codigo = 'PF' AND tri_codigo = ?",
                    {shortOne.number}),
              0);
}

// A save stopped at any of its steps leaves nothing: no rows, no audit row, and the
// sequence's number given back; a document saved again and stopped keeps its old
// rows.
TEST_P(PreInvoiceSave, StoppedSaveLeavesAllOrNothing)
{
    const PreInvoiceSaveStep steps[] = {PreInvoiceSaveStep::Number, PreInvoiceSaveStep::Header,
                                        PreInvoiceSaveStep::WalkIn, PreInvoiceSaveStep::Lines,
                                        PreInvoiceSaveStep::Audit};
    // Builds options whose hook throws once the given step reports itself done. The step is
    // captured by value because the hook is called after this lambda has returned.
    const auto stopAt = [](PreInvoiceSaveStep at) {
        PreInvoiceSaveOptions options;
        options.afterStep = [at](PreInvoiceSaveStep done) {
            if (done == at)
                throw UserError("corte de luz");
        };
        return options;
    };
    for (PreInvoiceSaveStep at : steps) {
        SCOPED_TRACE(int(at));
        // A step that never reported itself would let the save finish, and the missing exception
        // would fail the test. So the list also proves that each of these steps is reached, both
        // for a new document and, below, for a loaded one.
        EXPECT_THROW(save(preInvoice(), stopAt(at)), UserError);
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(writtenRows(), 0);
        EXPECT_EQ(sequence(), 0);
    }
    // The retry is a new document under the number the failures gave back.
    EXPECT_EQ(save(preInvoice()).number, 1);
    // The loaded copy has one line fewer than the stored document. If a stopped save kept part of
    // its work, the row count or the items 1 and 2 would change, even when the stop comes after
    // the new lines were written.
    const qint64 before = writtenRows();
    PreInvoice loaded = LoadPreInvoice(ctx(), "PF", 1).preInvoice;
    loaded.sale.lines.removeLast();
    for (PreInvoiceSaveStep at : steps) {
        SCOPED_TRACE(int(at));
        EXPECT_THROW(save(loaded, stopAt(at)), UserError);
        EXPECT_EQ(writtenRows(), before);
        EXPECT_EQ(items(1), (QList<qint64>{1, 2}));
    }
}

// A number left on screen by a failed save, or typed, is not a loaded document: the
// save inserts a new one and leaves the stored one alone. A loaded document keeps its
// own type when the screen's type changes (the seller's own pre-invoice type).
TEST_P(PreInvoiceSave, WritesOnlyTheLoadedDocumentUnderItsKey)
{
    save(preInvoice());
    PreInvoice left = preInvoice({line("0005", 1, 10)});
    // Only the number on screen is set; loadedKey stays empty. The save goes by the loaded key, so
    // this becomes document 2 and the two lines of document 1 remain.
    left.sale.fac_codigo = 1;
    const PreInvoiceSaveResult fresh = save(left);
    EXPECT_TRUE(fresh.inserted);
    EXPECT_EQ(fresh.number, 2);
    EXPECT_EQ(items(1), (QList<qint64>{1, 2}));

    // A second type of the same kind, PF, so the changed type on screen passes the type check. The
    // document must still be written as PF 1, with no row under PX, while the changed customer
    // name is stored.
    db().insert(BaseTable("tipos_documentos"), Row{{"cia_codigo", "01"}, {"tdo_codigo", "PX"},
                                                    {"tdo_descripcion", "PREFACTURA DEL VENDEDOR"},
                                                    {"tdo_tipo", "PF"}, {"tdo_estado", "A"}});
    PreInvoice loaded = LoadPreInvoice(ctx(), "PF", 1).preInvoice;
    loaded.sale.tdo_codigo = "PX";
    loaded.sale.customerName = "OTRO NOMBRE";
    const PreInvoiceSaveResult again = save(loaded);
    EXPECT_EQ(again.number, 1);
    EXPECT_FALSE(again.inserted);
    EXPECT_EQ(count("SELECT COUNT(*) FROM prefacturas WHERE tdo_codigo = 'PX'"), 0);
    EXPECT_EQ(db().scalar("SELECT nombre_cliente FROM prefacturas WHERE tdo_codigo = 'PF' AND prf_codigo = 1")
                  .toString(),
              "OTRO NOMBRE");

    // Authorised since it was loaded: refused, left as it is.
    db().execute("UPDATE prefacturas SET prf_indicador_autorizada = 'S' WHERE prf_codigo = 1");
    // The copy in memory was loaded before the indicator changed and knows nothing of it, so the
    // refusal has to come from reading the stored row at save time.
    EXPECT_EQ(refusal(loaded), "Esta Pre-Factura está Autorizada.!");
}

TEST_P(PreInvoiceSave, LoadShowsTheStateAndRefusesAMissingNumber)
{
    struct Case {
        const char* estado;
        const char* autorizada;
        QStringList messages;
        const char* stateWord;
    };
    // The state and the authorised indicator are independent, so both messages can appear, the
    // authorised one first. Either of them gives the state word A, and a rejected document gives
    // N. The document is read-only whenever there is a message, so P with N is the only editable
    // row here.
    const Case cases[] = {
        {"P", "N", {}, "P"},
        {"P", "S", {"Esta Pre-Factura está Autorizada.!"}, "A"},
        {"A", "N", {"Esta Pre-Factura está actualizada.!"}, "A"},
        {"A", "S", {"Esta Pre-Factura está Autorizada.!", "Esta Pre-Factura está actualizada.!"}, "A"},
        {"R", "N", {"Este Pre-factura fué Rechazada.!"}, "N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.estado) + c.autorizada);
        const qint64 number = save(preInvoice()).number;
        // The states are written straight into the table because a plain save always leaves P and
        // N here.
        db().execute("UPDATE prefacturas SET prf_estado = ?, prf_indicador_autorizada = ? WHERE prf_codigo = ?",
                     {c.estado, c.autorizada, number});
        const PreInvoiceLoadResult loaded = LoadPreInvoice(ctx(), "PF", number);
        EXPECT_EQ(loaded.messages, c.messages);
        EXPECT_EQ(loaded.preInvoice.header.stateWord, c.stateWord);
        EXPECT_EQ(loaded.readOnly, !c.messages.isEmpty());
    }
    try {
        // The loop has stored numbers 1 to 5, so 99 does not exist.
        LoadPreInvoice(ctx(), "PF", 99);
        ADD_FAILURE() << "loaded";
    } catch (const Refusal& e) {
        EXPECT_EQ(e.text(), "Número de Prefactura no Encontrado. Verifíque.!");
        EXPECT_EQ(e.focus(), "editPrf_Codigo");
    }
}

TEST_P(PreInvoiceSave, TakesAQuotationOverWholeAndRefusesOthers)
{
    struct Case {
        qint64 number;
        const char* state;
        const char* refusal;
        const char* focus;
    };
    const Case cases[] = {
        {7, nullptr, "Transacción no encontrada.!", "editPrf_Codigo_Referencia"},
        {2, "R", "Esta cotización está Rechazada.", ""},
        {3, "A", "Esta Cotización ya fue convertida en factura anteriormente.", "editPrf_Codigo_Referencia"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        // A case without a state inserts nothing, which is how number 7 comes to be not found.
        if (c.state)
            quotation(c.number, c.state);
        try {
            TakeOverQuotation(ctx(), preInvoice(), "CT", c.number);
            ADD_FAILURE() << "taken over";
        } catch (const Refusal& e) {
            EXPECT_EQ(e.text(), c.refusal);
            EXPECT_EQ(e.focus(), c.focus);
        }
    }

    quotation(1, "P");
    // These settings are on the article, not on the quotation's line. The checks below show that
    // the takeover looks them up there: later delivery, a maximum discount of 15 and a price that
    // may be changed.
    db().execute("UPDATE articulos SET art_despacho_conduce = 'S', art_descuento_maximo = 15, "
                 "art_modificar_precio = 'S' WHERE art_codigo = '0003'");
    // The document starts with no lines and no customer code, so what is found there afterwards
    // came from the quotation.
    PreInvoice blank = preInvoice({});
    blank.sale.clt_codigo.clear();
    const PreInvoice pi = TakeOverQuotation(ctx(), blank, "CT", 1);
    EXPECT_EQ(pi.sale.tdo_codigo_referencia, "CT");
    EXPECT_EQ(pi.sale.fac_codigo_referencia, 1);
    EXPECT_EQ(pi.sale.clt_codigo, "2");
    EXPECT_EQ(pi.sale.walkIn.address, "CALLE 9");
    EXPECT_EQ(pi.header.alm_codigo, "01");
    EXPECT_EQ(pi.totals.net, Money::parse("318.60"));
    ASSERT_EQ(pi.sale.lines.size(), 1);
    const SaleLine& l = pi.sale.lines.first();
    EXPECT_EQ(l.unm_codigo, "UND");
    EXPECT_EQ(l.unitCost, 45.5);
    EXPECT_TRUE(l.deliveredLater);
    EXPECT_EQ(l.maximumDiscountPercent, 15);
    EXPECT_TRUE(l.priceChangeAllowed);
    // The 10 % stands in the quotation's header; the stored line has no percentage of its own.
    EXPECT_EQ(l.discountPercent, 10);

    const qint64 number = save(pi).number;
    const auto stored = db().row("SELECT * FROM prefacturas_detalle WHERE prf_codigo = ?", {number});
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->text("unm_codigo"), "UND");
    // The cost is carried over from the quotation's line: 3 x 45.50 = 136.50.
    EXPECT_EQ(stored->money("dpf_costo_total"), Money::parse("136.50"));
    EXPECT_EQ(stored->text("art_despacho_conduce"), "S");
    EXPECT_EQ(db().scalar("SELECT prf_codigo_referencia FROM prefacturas WHERE prf_codigo = ?", {number}).toString(),
              "1");
    // Saving the pre-invoice does not mark the quotation as converted. It stays at P, while state
    // A is the one refused above as already converted.
    EXPECT_EQ(db().scalar("SELECT cot_estado FROM cotizaciones WHERE cot_codigo = 1").toString(), "P");
}

// Two workstations saving at once never share a number or an id.
TEST_P(PreInvoiceSave, TwoWorkstationsGetDifferentNumbersAndIds)
{
    const PreInvoice pi = preInvoice();
    const QStringList failures = RunWorkstations(testDatabase(), 2, [&](Database& connection, int) {
        // Each workstation has its own connection, a copy of the session and its own prompt, so
        // the database is the only thing both of them write to.
        Session session = s;
        ScriptedPrompt quiet;
        SessionContext context{connection, session, quiet};
        for (int i = 0; i < 5; ++i)
            SavePreInvoice(context, pi, AcceptingInterest());
    });
    EXPECT_EQ(failures, QStringList());
    QSet<qint64> numbers, ids;
    for (const Row& r : db().rows("SELECT prf_codigo, idprefactura FROM prefacturas")) {
        numbers << r.integer("prf_codigo");
        ids << r.integer("idprefactura");
    }
    // Two workstations with five saves each make 10 documents. The sets drop duplicates, so a
    // smaller size would mean a shared number or id. The sequence at 10 also shows that no number
    // was skipped.
    EXPECT_EQ(numbers.size(), 10);
    EXPECT_EQ(ids.size(), 10);
    EXPECT_EQ(sequence(), 10);
    // The join matches the id besides the key. A line stored with another document's id would drop
    // out, and the count would fall below 10 x 2 = 20.
    EXPECT_EQ(count("SELECT COUNT(*) FROM prefacturas_detalle d INNER JOIN prefacturas p ON p.cia_codigo = "
                    "d.cia_codigo AND p.loc_codigo = d.loc_codigo AND p.tdo_codigo = d.tdo_codigo AND p.prf_codigo = "
                    "d.prf_codigo AND p.idprefactura = d.idprefactura"),
              20);
}

// A database that an earlier upgrade left with a numeric DELIVERY flag and a plain
// idprefactura: the upgrade turns them into the base schema's, and a save works.
TEST_P(PreInvoiceSave, SavesOnAnUpgradedDatabase)
{
    // Rebuilds the older column shapes on PostgreSQL only. The identity must go before NOT NULL,
    // because PostgreSQL does not let an identity column accept nulls. USING NULL throws the old
    // values away, which costs nothing while the table is still empty.
    if (GetParam() == Engine::PostgreSQL) {
        db().exec("ALTER TABLE prefacturas ALTER COLUMN idprefactura DROP IDENTITY");
        db().exec("ALTER TABLE prefacturas ALTER COLUMN idprefactura DROP NOT NULL");
        db().exec("ALTER TABLE prefacturas ALTER COLUMN prf_delivery TYPE NUMERIC(18,2) USING NULL");
    }
    // Two old rows, one with id 7 and flag 1, the other without an id and with flag 0. Their
    // numbers 40 and 41 stay clear of the number the save below takes from the sequence.
    db().execute("INSERT INTO prefacturas (cia_codigo, loc_codigo, tdo_codigo, prf_codigo, idprefactura, "
                 "prf_delivery) VALUES ('01', '01', 'PF', 40, 7, 1)");
    db().execute("INSERT INTO prefacturas (cia_codigo, loc_codigo, tdo_codigo, prf_codigo, prf_delivery) "
                 "VALUES ('01', '01', 'PF', 41, 0)");
    UpgradeDatabaseSchema(db());
    const PreInvoiceSaveResult saved = save(preInvoice());
    ASSERT_TRUE(saved.saved);
    // The ids given after the upgrade have to start above the highest one already stored, or a new
    // document could collide with row 40.
    EXPECT_GT(saved.idprefactura, 7);
    EXPECT_EQ(db().scalar("SELECT prf_delivery FROM prefacturas WHERE prf_codigo = ?", {saved.number}).toString(),
              "S");
    if (GetParam() == Engine::PostgreSQL) {
        // The numeric flags become letters, 1 to S and 0 to N, and the row that had no id receives
        // one above 7.
        EXPECT_EQ(db().scalar("SELECT prf_delivery FROM prefacturas WHERE prf_codigo = 40").toString(), "S");
        EXPECT_EQ(db().scalar("SELECT prf_delivery FROM prefacturas WHERE prf_codigo = 41").toString(), "N");
        EXPECT_GT(count("SELECT idprefactura FROM prefacturas WHERE prf_codigo = 41"), 7);
    }
}

// Lines of 0.5 x 5.09 less 50 %, taxed at 18 %, as the footer recalculates them: each
// stored line holds its subtotal plus its ITBIS as its net, and the stored lines add
// up to the footer the header stores (gross 2.545 to 2.55, discount 1.2725 to 1.27,
// ITBIS 0.23, net 1.51).
TEST_P(PreInvoiceSave, StoredLinesAddUpToTheFooter)
{
    struct Case {
        const char* name;
        int lines;
        const char* gross;
        const char* discount;
        const char* itbis;
        const char* net;
    };
    // The eight line case shows that amounts are rounded per line and then added: 8 x 2.55 =
    // 20.40, whereas rounding only the sum of 8 x 2.545 would give 20.36. In the same way 8 x 1.27
    // = 10.16, 8 x 0.23 = 1.84 and 8 x 1.51 = 12.08.
    const Case cases[] = {
        {"one line", 1, "2.55", "1.27", "0.23", "1.51"},
        {"eight lines", 8, "20.40", "10.16", "1.84", "12.08"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<SaleLine> lines;
        for (int i = 1; i <= c.lines; ++i) {
            SaleLine l = line(QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), 0.5, 5.09, 1);
            l.price = 5.09;
            l.discountPercent = 50;
            l.maximumDiscountPercent = 0;
            lines << l;
        }
        PreInvoice pi = preInvoice(lines);
        PreInvoiceGridState state;
        LoadPreInvoiceGridSettings(ctx(), pi.sale, state);
        // Set after the grid settings are loaded, so that the load cannot replace the values this
        // test relies on.
        pi.sale.settings.companyTaxRate = 18;
        pi.sale.settings.locationIssuesNcf = true;
        pi.sale.settings.itbisShownApart = false;
        // The totals from preInvoice() ignore discounts, so the footer's own calculation replaces
        // them. Per line, 2.55 - 1.27 = 1.28, its tax of 0.2304 becomes 0.23, and the net is 1.51.
        pi.totals = recalcular(ctx(), pi.sale, state, false).totals;
        ASSERT_EQ(pi.totals.discount.toText(), c.discount);

        const qint64 number = save(pi).number;
        const auto header = db().row("SELECT * FROM prefacturas WHERE tdo_codigo = 'PF' AND prf_codigo = ?", {number});
        ASSERT_TRUE(header);
        EXPECT_EQ(header->money("prf_bruto").toText(), c.gross);
        EXPECT_EQ(header->money("prf_descuento").toText(), c.discount);
        EXPECT_EQ(header->money("prf_impuesto").toText(), c.itbis);
        EXPECT_EQ(header->money("prf_neto").toText(), c.net);
        InvoiceTotals sums;
        const QList<Row> stored =
            db().rows("SELECT * FROM prefacturas_detalle WHERE tdo_codigo = 'PF' AND prf_codigo = ?", {number});
        ASSERT_EQ(stored.size(), c.lines);
        // First each line has to agree with itself, then the sums with the header. Checking only
        // the sums could hide two lines that are wrong by opposite amounts.
        for (const Row& r : stored) {
            EXPECT_EQ(r.money("dpf_bruto") - r.money("dpf_descuento"), r.money("dpf_subtotal"));
            EXPECT_EQ(r.money("dpf_subtotal") + r.money("dpf_impuesto"), r.money("dpf_neto"));
            sums.gross += r.money("dpf_bruto");
            sums.discount += r.money("dpf_descuento");
            sums.subtotal += r.money("dpf_subtotal");
            sums.itbis += r.money("dpf_impuesto");
            sums.net += r.money("dpf_neto");
        }
        EXPECT_EQ(sums.gross, header->money("prf_bruto"));
        EXPECT_EQ(sums.discount, header->money("prf_descuento"));
        EXPECT_EQ(sums.subtotal, header->money("prf_subtotal"));
        EXPECT_EQ(sums.itbis, header->money("prf_impuesto"));
        EXPECT_EQ(sums.net, header->money("prf_neto"));
    }
}

// The tests above are parameterised by engine and run only through an instantiation like this one;
// GetParam() gives them the engine. The payment plan test below is a plain TEST and runs once.
QUORBIT_ON_ALL_ENGINES(PreInvoiceSave);

// The payment plan: what it empties goes first, then the remainder is computed.
TEST(PreInvoicePaymentPlan, EmptiesFirstThenComputes)
{
    struct Case {
        const char* name;
        const char* net;
        const char* initial;
        const char* topUp;
        const char* unpaid;
        int instalments;
        const char* remainder;
        const char* each;
    };
    // In the first row 1000 - 200 = 800 makes 4 instalments of 200. In the third, with no initial,
    // the unpaid initial of 100 is what comes off: 900 in 3 instalments of 300.
    const Case cases[] = {
        {"initial 200 in 4", "1000.00", "200", "0", "0", 4, "800.00", "200.00"},
        // With an initial the unpaid initial is emptied, and not taken off.
        {"initial and unpaid initial", "1000.00", "200", "0", "100", 4, "800.00", "200.00"},
        // Without an initial the top-up is emptied, and not taken off.
        {"top-up without initial", "1000.00", "0", "300", "100", 3, "900.00", "300.00"},
        {"no instalments count as one", "1000.00", "0", "0", "0", 0, "1000.00", "1000.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FinancingBreakdown plan;
        plan.initialPayment = Money::parse(c.initial);
        plan.initialTopUp = Money::parse(c.topUp);
        // Both due dates are filled in for every case, even where the amount is zero, so the
        // checks below can see that a date is cleared together with its amount.
        plan.topUpDue = QDate(2027, 1, 1);
        plan.unpaidInitial = Money::parse(c.unpaid);
        plan.unpaidInitialDue = QDate(2027, 1, 2);
        plan.instalments = c.instalments;
        EXPECT_TRUE(GetTotalDesglose(plan, Money::parse(c.net)));
        EXPECT_EQ(plan.remainder, Money::parse(c.remainder));
        EXPECT_EQ(plan.instalmentAmount, Money::parse(c.each));
        EXPECT_EQ(plan.topUpDue.isValid(), !plan.initialTopUp.isZero());
        EXPECT_EQ(plan.unpaidInitialDue.isValid(), !plan.unpaidInitial.isZero());
        EXPECT_GE(plan.instalments, 1);
    }
    FinancingBreakdown none;
    none.initialPayment = Money::fromWhole(5);
    // With a net of zero there is nothing to divide and the call returns false. It still leaves
    // the instalments at 1, but does not touch the initial payment.
    EXPECT_FALSE(GetTotalDesglose(none, Money()));
    EXPECT_EQ(none.instalments, 1);
    EXPECT_EQ(none.initialPayment, Money::fromWhole(5));
}

}  // namespace
