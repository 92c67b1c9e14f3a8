#include "variants/InterestTransparentSave.h"

#include "invoicing/InvoiceSave.h"
#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/Notices.h"
#include "posting/InvoicePosting.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "invoicing/SampleInvoices.h"
#include "support/TestDatabase.h"
#include "support/Workstations.h"

#include <barrier>
#include <mutex>

using namespace quorbit;
using namespace quorbit::test;

namespace {

Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// A line of the interest-transparent grid: priced without interest, sold at the price
// with interest, with its share of the initial per unit.
SaleLine FinancedLine(const QString& article, double quantity, double withoutInterest, double price, double share)
{
    SaleLine l = SampleLine(article, quantity, price);
    l.priceWithoutInterest = withoutInterest;
    l.initialShare = share;
    return l;
}

// The sample's financed credit invoice FF of customer 2 (term CF): 2 x 0001 and
// 1 x 0002 at 400 without interest (principal 1,200), an initial of 200 in cash, an
// applied advance AN-7 of 100, 10 instalments of 90 after 2 of grace; the breakdown
// covers the net total of 1,840.80.
class InterestTransparentSave : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The customer's advance AN-7 that the sales apply, holding more than any of them.
        db().execute("INSERT INTO transacciones_cxc (cia_codigo, loc_codigo, tdo_codigo, cxc_codigo, cxc_item, "
                     "cxc_estado, cxc_balance) VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {"01", "01", "AN", 7, 1, "A", 100000});
        SignInAsSampleCashier(s);
        dm.AttachMainDatabase(db());
        prompt.watch(db());
        doc = SampleInvoiceHeader("FF", "2", "CLIENTE DE EJEMPLO UNO", "E32");
        doc.creditDocument = true;
        doc.documentIsPromissory = true;
        doc.clt_rnc = "00000000001";
        doc.cpa_codigo = "CF";
        doc.lines = {FinancedLine("0001", 2, 400, 520, 66.666667), FinancedLine("0002", 1, 400, 520, 66.666666)};
        doc.financing.initialPayment = M("200");
        doc.financing.paymentMethod = "EF";
        doc.financing.remainder = M("1540.80");
        doc.financing.instalments = 10;
        doc.financing.graceInstalments = 2;
        doc.financing.instalmentAmount = M("90");
        doc.financing.financingPercent = 2;
        doc.financing.paymentDay = 31;
        doc.financing.firstInstalmentDue = QDate(2027, 1, 31);
        doc.advances = {{"01", "AN", 7, M("100"), M("100")}};
        doc.interestInitial = "200";
        doc.interestInstalments = "10";
        totals = {M("1560"), M("0"), M("1560"), M("280.80"), M("1840.80"), M("540")};
    }

    void TearDown() override
    {
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    SavedInvoice save(const std::function<void(SaveStage)>& hook = {},
                      const std::optional<PaymentBreakdown>& payments = std::nullopt)
    {
        return SaveInvoice(dm, doc, totals, payments, notices, hook, InterestTransparentSavePolicy());
    }

    QString refusal()
    {
        try {
            save();
        } catch (const UserError& e) {
            return e.text();
        }
        return QString();
    }

    // The refusal of the checks (empty: passed) and the box it names.
    std::pair<QString, QString> check()
    {
        prompt.clear();
        try {
            CheckInvoiceBeforeSave(dm, doc, totals, InterestTransparentSavePolicy());
        } catch (const Refusal& r) {
            ShowRefusal(prompt, r);
            return {prompt.shown.value(prompt.shown.size() - 1), r.focus()};
        } catch (const SilentAbort&) {
            return {prompt.shown.value(prompt.shown.size() - 1), "(no)"};
        }
        return {};
    }

    qint64 count(const QString& table, const QString& where = QString(), const QVariantList& params = {})
    {
        return db().scalar("SELECT COUNT(*) FROM " + table + (where.isEmpty() ? QString() : " WHERE " + where), params)
            .toLongLong();
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    SaleDocument doc;
    InvoiceTotals totals;
    Notices notices;
};

// Capital = (principal − (advances + initial)) / (instalments + grace); interest =
// instalment − capital. No instalment to divide by is refused.
TEST(InterestTransparentInstalmentParts, CapitalAndInterestOfEachInstalment)
{
    struct Case {
        const char* name;
        const char* principal;
        const char* advances;
        const char* initial;
        int instalments;
        int grace;
        const char* instalment;
        const char* capital;  // empty: refused
        const char* interest;
    };
    const Case cases[] = {
        {"with grace", "1200", "100", "200", 10, 2, "90", "75.00", "15.00"},
        {"without grace or advances", "1200", "0", "200", 10, 0, "110", "100.00", "10.00"},
        {"to the cent", "1000", "0", "0", 3, 0, "350", "333.33", "16.67"},
        {"no instalments", "1200", "0", "0", 0, 0, "90", "", ""},
        {"a negative grace cancelling them", "1200", "0", "0", 2, -2, "90", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!*c.capital) {
            EXPECT_THROW(InterestTransparentInstalmentParts(M(c.principal), M(c.advances), M(c.initial),
                                                            c.instalments, c.grace, M(c.instalment)),
                         Refusal);
            continue;
        }
        const InstalmentParts parts = InterestTransparentInstalmentParts(
            M(c.principal), M(c.advances), M(c.initial), c.instalments, c.grace, M(c.instalment));
        EXPECT_EQ(parts.capital.toText(2), c.capital);
        EXPECT_EQ(parts.interest.toText(2), c.interest);
    }
}

// The principal counts the written lines only, each product to the cent.
TEST(InterestTransparentPrincipal, SumsQuantityTimesPriceWithoutInterestOfWrittenLines)
{
    QList<SaleLine> lines = {FinancedLine("0001", 3, 33.333333, 40, 0), SaleLine{},
                             FinancedLine("0002", 1, 0.005, 1, 0)};
    lines[1].quantity = 5;
    lines[1].priceWithoutInterest = 100;  // a row without an article is not written
    EXPECT_EQ(InterestTransparentPrincipal(lines).toText(2), "100.01");
}

// The initial meets the sale once lines are priced: up to the sale's total it
// passes, above it it is refused naming both amounts, the cursor on the initial;
// with no line priced there is nothing to measure it against.
TEST(InterestTransparentInitial, AnInitialAboveThePricedSaleIsRefused)
{
    const QList<SaleLine> sale = {FinancedLine("0001", 2, 30, 25, 0), FinancedLine("0002", 1, 20, 18, 0), SaleLine{}};
    const QList<SaleLine> unpriced = {FinancedLine("0001", 2, 0, 0, 0), SaleLine{}};
    struct Case {
        const char* initial;
        const QList<SaleLine>* lines;
        const char* refusal;  // none: accepted
    } cases[] = {
        {"80", &sale, nullptr},
        {"80.00", &sale, nullptr},
        {"", &sale, nullptr},
        {"80.01", &sale,
         "STOP!!! El inicial (80.01) es mayor que el total de la venta (80.00): reduzca el inicial o agregue artículos."},
        {"1,200", &sale,
         "STOP!!! El inicial (1,200.00) es mayor que el total de la venta (80.00): reduzca el inicial o agregue "
         "artículos."},
        {"1200", &unpriced, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.initial);
        try {
            CheckInitialWithinSale(QString::fromLatin1(c.initial), *c.lines);
            EXPECT_EQ(c.refusal, nullptr);
        } catch (const Refusal& refusal) {
            EXPECT_EQ(refusal.text(), QString::fromUtf8(c.refusal ? c.refusal : ""));
            EXPECT_EQ(refusal.focus(), "editMontoInicial");
        }
    }
}

TEST_P(InterestTransparentSave, TheChecksDifferFromTheInvoicesWhereThisScreenDoes)
{
    struct Case {
        const char* name;
        std::function<void(SaleDocument&, InvoiceTotals&, Session&, Database&)> change;
        const char* message;
        const char* box;
    };
    using D = SaleDocument;
    using T = InvoiceTotals;
    const QList<Case> cases = {
        {"passes, no advances question", [](D&, T&, Session&, Database&) {}, "", ""},
        {"breakdown off by 0.50",
         [](D& d, T&, Session&, Database&) { d.financing.remainder = M("1540.30"); }, "", ""},
        {"breakdown off by 0.51",
         [](D& d, T&, Session&, Database&) { d.financing.remainder = M("1540.29"); },
         "STOP!!! Hay diferencia entre el desglose y el total de la factura.", "btnDesglose"},
        // With external codes the prices carry no interest: the plan finances
        // 200 + (1 + 10 × 2 %) × (1,840.80 − 200) = 2,168.96.
        {"external codes: the plan with interest",
         [](D& d, T&, Session& s, Database&) {
             s.ExternalCodesFlag = true;
             d.financing.remainder = M("1868.96");
         },
         "", ""},
        {"external codes: the total alone",
         [](D&, T&, Session& s, Database&) { s.ExternalCodesFlag = true; },
         "STOP!!! Hay diferencia entre el desglose y el total de la factura.", "btnDesglose"},
        {"no instalments", [](D& d, T&, Session&, Database&) { d.financing.instalments = 0; },
         "Debe definir el desglose.!", "btnDesglose"},
        {"grace cancelling the instalments", [](D& d, T&, Session&, Database&) { d.financing.graceInstalments = -10; },
         "STOP!!! La cantidad de meses de gracia no es válida.", "btnDesglose"},
        {"a cash-only customer on credit",
         [](D&, T&, Session&, Database& db) {
             db.execute("UPDATE clientes SET clt_indicador_contado = ? WHERE clt_codigo = ?", {"S", "2"});
         },
         "STOP!!! No puede usar este cliente en una factura a crédito!!!", "editclt_codigo"},
        {"a type not beginning with E", [](D& d, T&, Session&, Database&) { d.ncf_codigo = "B01"; },
         "STOP!!! Este tipo de comprobante no es válido.", "editncf_codigo"},
        {"250,000 with a blank RNC",
         [](D& d, T& t, Session&, Database& db) {
             db.execute("UPDATE clientes SET clt_limite_credito = ?, clt_rnc = ?, clt_cedula = ? WHERE clt_codigo = ?",
                        {0, "", "", "2"});
             d.documentIsPromissory = false;
             d.clt_rnc.clear();
             t.net = M("250000");
         },
         "STOP!!! Debe digitar el RNC o CEDULA para este cliente.", "editclt_rnc"},
        {"a cent less without fiscal credit",
         [](D& d, T& t, Session&, Database& db) {
             db.execute("UPDATE clientes SET clt_limite_credito = ?, clt_rnc = ?, clt_cedula = ? WHERE clt_codigo = ?",
                        {0, "", "", "2"});
             d.documentIsPromissory = false;
             d.clt_rnc.clear();
             t.net = M("249999.99");
         },
         "", ""},
        {"a posted invoice",
         [](D& d, T&, Session&, Database& db) {
             Row h;
             h.insert("cia_codigo", "01");
             h.insert("loc_codigo", "01");
             h.insert("tdo_codigo", "FF");
             h.insert("fac_codigo", 5);
             h.insert("fac_estado", "A");
             db.insert(BaseTable("facturas"), h);
             d.fac_codigo = 5;
             d.loadedKey = InvoiceKey{"FF", 5};
             d.documentLocation = "01";
         },
         "STOP!!! La factura FF-5 ya fue aplicada y no puede modificarse.", ""},
    };
    const SaleDocument original = doc;
    const InvoiceTotals originalTotals = totals;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transaction undo(db());
        doc = original;
        totals = originalTotals;
        s.ExternalCodesFlag = false;
        c.change(doc, totals, s, db());
        undo.commit();
        const auto [message, box] = check();
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(box, c.box);
        db().execute("UPDATE clientes SET clt_indicador_contado = ? WHERE clt_codigo = ?", {"N", "2"});
        db().execute("DELETE FROM facturas");
    }
}

// The minimum sale is asked of a cash invoice whatever the billing margin; a credit
// one is not asked.
TEST_P(InterestTransparentSave, ACashInvoiceBelowTheMinimumAsksACreditOneDoesNot)
{
    struct Case {
        const char* name;
        bool credit;
        bool asked;
    };
    for (const Case& c : {Case{"cash", false, true}, Case{"credit", true, false}}) {
        SCOPED_TRACE(c.name);
        doc.settings.locationMinimumSale = M("5000");
        doc.settings.billingMargin = 10;
        doc.creditDocument = c.credit;
        prompt.clear();
        prompt.queueAnswer(false);
        const auto [message, box] = check();
        EXPECT_EQ(box == "(no)", c.asked);
        EXPECT_EQ(prompt.shown.contains("El monto facturado es menor al monto mínimo para esta localidad. Desea "
                                        "continuar de todos modos ?"),
                  c.asked);
        prompt.clear();
    }
}

TEST_P(InterestTransparentSave, AFinancedInvoiceStoresItsLinesPlanAndMoneyRowsAndPostsOntoEveryInstalment)
{
    // The sample's FF 1 stands already.
    const SavedInvoice saved = save();
    ASSERT_EQ(saved.number, 2);
    EXPECT_EQ(saved.fiscalNumber, "E320000000001");
    const QVariantList key{"01", "01", "FF", saved.number};
    const QString where = "cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?";

    const QList<Row> lines = db().rows("SELECT dfa_precio, dfa_precio_sin_interes, dfa_proporcion_inicial FROM "
                                       "facturas_detalle WHERE " + where + " ORDER BY dfa_item", key);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].number("dfa_precio"), 520);
    EXPECT_EQ(lines[0].number("dfa_precio_sin_interes"), 400);
    EXPECT_DOUBLE_EQ(lines[0].number("dfa_proporcion_inicial"), 66.666667);
    EXPECT_DOUBLE_EQ(lines[1].number("dfa_proporcion_inicial"), 66.666666);

    const auto plan = db().row("SELECT * FROM facturas_desglose WHERE " + where, key);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->integer("fac_gracia"), 2);
    EXPECT_EQ(plan->money("fac_monto_capital").toText(2), "75.00");
    EXPECT_EQ(plan->money("fac_monto_interes").toText(2), "15.00");
    EXPECT_EQ(plan->money("fac_anticipo").toText(2), "100.00");
    const qint64 receipt = plan->integer("cxc_codigo");
    EXPECT_GT(receipt, 0);
    EXPECT_EQ(count("cuadre_caja_detalle", "tdo_codigo = ? AND trs_numero = ?", {"AN", receipt}), 1);
    EXPECT_EQ(count("anticipo_aplicado", "tdo_codigo_referencia = ? AND cxc_codigo_referencia = ?",
                    {"FF", saved.number}),
              1);
    EXPECT_EQ(count("facturas_formas_pago", where, key), 1);
    EXPECT_EQ(count("ecf_estados"), 1);
    EXPECT_EQ(count("proceso_ejecutado"), 0);
    EXPECT_GT(count("facturas_detalle_contable", where, key), 0);

    {
        Transaction posting(db());
        PostInvoice(dm, "FF", saved.number);
        posting.commit();
    }
    EXPECT_EQ(count("transacciones_cxc",
                    "cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND cxc_codigo = ? AND pag_codigo NOT IN "
                    "('INI', 'CIN', 'INP')",
                    key),
              12);
}

// A re-save keeps the initial's receipt and the e-NCF; one that takes the initial
// away keeps the receipt's number for a later initial but no drawer row of it, and
// advances of 0 delete the applications. A new invoice without an initial stores
// receipt 0 and no initial drawer row, and takes a receipt once saved with one.
TEST_P(InterestTransparentSave, AReSaveKeepsTheReceiptAndENcfAndLeavesNoStaleRows)
{
    const SavedInvoice first = save();
    const QVariantList key{"01", "01", "FF", first.number};
    const QString where = "cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?";
    const qint64 receipt = db().scalar("SELECT cxc_codigo FROM facturas_desglose WHERE " + where, key).toLongLong();
    ASSERT_GT(receipt, 0);
    const SavedInvoice again = save();
    EXPECT_EQ(again.number, first.number);
    EXPECT_TRUE(again.fiscalNumber.isEmpty());
    EXPECT_EQ(db().scalar("SELECT fac_ncf FROM facturas WHERE " + where, key).toString(), "E320000000001");
    EXPECT_EQ(db().scalar("SELECT cxc_codigo FROM facturas_desglose WHERE " + where, key).toLongLong(), receipt);
    EXPECT_EQ(count("cuadre_caja_detalle", "tdo_codigo = ?", {"AN"}), 1);

    doc.financing.initialPayment = Money();
    doc.advances.first().amount = Money();
    save();
    EXPECT_EQ(db().scalar("SELECT cxc_codigo FROM facturas_desglose WHERE " + where, key).toLongLong(), receipt);
    EXPECT_EQ(count("cuadre_caja_detalle", "tdo_codigo = ?", {"AN"}), 0);
    EXPECT_EQ(count("anticipo_aplicado"), 0);

    // A new invoice, as the screen starts one: no number and no e-NCF of its own yet.
    doc.fac_codigo = 0;
    doc.loadedKey = {};
    doc.ncf_secuencia.clear();
    const SavedInvoice fresh = save();
    const QVariantList freshKey{"01", "01", "FF", fresh.number};
    EXPECT_EQ(db().scalar("SELECT cxc_codigo FROM facturas_desglose WHERE " + where, freshKey).toLongLong(), 0);
    EXPECT_EQ(count("cuadre_caja_detalle", "tdo_codigo = ?", {"AN"}), 0);

    // Saved again with an initial, the plan stored with 0 takes a receipt number.
    doc.financing.initialPayment = M("200");
    save();
    const qint64 later = db().scalar("SELECT cxc_codigo FROM facturas_desglose WHERE " + where, freshKey).toLongLong();
    EXPECT_GT(later, receipt);
    EXPECT_EQ(count("cuadre_caja_detalle", "tdo_codigo = ? AND trs_numero = ?", {"AN", later}), 1);
}

// A document type outside the drawer balance writes no payment drawer rows, but the
// initial's receipt is a drawer movement all the same.
TEST_P(InterestTransparentSave, ATypeOutsideTheDrawerWritesOnlyTheInitialsDrawerRow)
{
    for (const char* inDrawer : {"S", "N"}) {
        SCOPED_TRACE(inDrawer);
        db().execute("DELETE FROM cuadre_caja_detalle");
        db().execute("UPDATE tipos_documentos SET tdo_ind_cuadre_caja = ? WHERE tdo_codigo = ?", {inDrawer, "FF"});
        doc.advances.clear();
        save();
        EXPECT_EQ(count("cuadre_caja_detalle", "tdo_codigo = ?", {"AN"}), 1);
        EXPECT_EQ(count("cuadre_caja_detalle", "tdo_codigo = ?", {"FF"}), QString(inDrawer) == "S" ? 1 : 0);
    }
}

// The rows this screen's save writes through the shared writers: the card charge's
// ITBIS on the base the parameters name, informative delivery notes, the mean
// commission, a walk-in customer without address.
TEST_P(InterestTransparentSave, TheRowsCarryWhatTheSharedWritersGiveThem)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* query;  // one value of the saved invoice (fac_codigo bound)
        const char* expected;
    };
    const auto cardOf1180 = [this](const char* base) {
        s.CardTaxBase = base;
        db().execute("UPDATE tipos_documentos SET tdo_presentar_desglose = ? WHERE tdo_codigo = ?", {"S", "FF"});
        totals = {M("1000"), M("0"), M("1000"), M("180"), M("1180"), M("720")};
    };
    const QList<Case> cases = {
        {"card ITBIS on the subtotal", [&] { cardOf1180("subtotal"); },
         "SELECT fpa_monto_itbis FROM facturas_formas_pago WHERE tdo_codigo = 'FF' AND fac_codigo = ?", "180.00"},
        {"card ITBIS on the net", [&] { cardOf1180("Neto"); },
         "SELECT fpa_monto_itbis FROM facturas_formas_pago WHERE tdo_codigo = 'FF' AND fac_codigo = ?", "212.40"},
        {"informative delivery notes: not withdrawn",
         [this] {
             db().execute("UPDATE parametros_fac SET par_conduce_informativo = ?", {"S"});
         },
         "SELECT MIN(art_despacho_conduce) FROM facturas_detalle WHERE tdo_codigo = 'FF' AND fac_codigo = ?", "N"},
        {"informative delivery notes: the quantity pending",
         [this] {
             db().execute("UPDATE parametros_fac SET par_conduce_informativo = ?", {"S"});
         },
         "SELECT SUM(dfa_entregadas) FROM facturas_detalle WHERE tdo_codigo = 'FF' AND fac_codigo = ?", "0.00"},
        {"commissions 2 and 4",
         [this] {
             doc.lines[0].commissionPercent = 2;
             doc.lines[1].commissionPercent = 4;
         },
         "SELECT ven_comision FROM facturas WHERE tdo_codigo = 'FF' AND fac_codigo = ?", "3.00"},
        {"a walk-in customer without address",
         [this] {
             doc.tdo_codigo = "FC";
             doc.creditDocument = doc.documentIsPromissory = false;
             doc.clt_codigo = "1";
             doc.cpa_codigo = "00";
             doc.advances.clear();
             doc.walkIn.address = "  ";
         },
         "SELECT clt_direccion FROM facturas_clientes_contado WHERE tdo_codigo = 'FC' AND fac_codigo = ?",
         "Republica Dominicana"},
    };
    const SaleDocument original = doc;
    const InvoiceTotals originalTotals = totals;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc = original;
        totals = originalTotals;
        db().execute("UPDATE parametros_fac SET par_conduce_informativo = ?", {"N"});
        c.arrange();
        PaymentItem card;
        card.fpa_codigo = "TC";
        card.amount = M("1180");
        card.chargeItbisPercent = 18;
        const SavedInvoice saved = save({}, PaymentBreakdown{{card}, M("1180"), Money()});
        const QVariant value = db().scalar(c.query, {saved.number});
        // Amounts compared to the cent (engines return numbers as numbers or texts).
        bool amount = false;
        QString(c.expected).toDouble(&amount);
        const QString text =
            amount ? Money::fromDouble(value.toDouble(), Rounding::RoundTo2Decimals()).toText(2) : value.toString();
        EXPECT_EQ(text, c.expected);
    }
}

// The numbers the save takes on this screen's path: the e-NCF warns near its end (10
// left) and not before (11), an exhausted range is refused with nothing written, and
// an initial whose receipt type has no counter at the location is refused rather than
// stored as receipt 0.
TEST_P(InterestTransparentSave, ItsNumbersWarnNearTheEndAndRefuseWhatIsMissing)
{
    const auto setSequence = [&](const char* current, const char* last) {
        db().execute("UPDATE clases_documentos SET ncf_secuencia = ?, ncf_secuencia_final = ? WHERE cia_codigo = ? "
                     "AND cld_codigo = ? AND ncf_codigo = ?",
                     {current, last, "01", "FT", "E32"});
    };
    const QString warning =
        "Advertencia de NCF!!! Comuníquese al DPTO de contabilidad para resolver esta situación.";
    struct Case {
        const char* current;  // of a range ending at 100: the next one leaves 11 or 10
        bool warned;
    };
    for (const Case& c : {Case{"0000000088", false}, Case{"0000000089", true}}) {
        SCOPED_TRACE(c.current);
        setSequence(c.current, "100");
        doc.fac_codigo = 0;
        doc.ncf_secuencia.clear();
        doc.loadedKey = {};
        notices = Notices();
        save();
        EXPECT_EQ(notices.texts().contains(warning), c.warned);
    }

    const qint64 invoices = count("facturas");
    setSequence("0000000100", "100");
    doc.fac_codigo = 0;
    doc.ncf_secuencia.clear();
    doc.loadedKey = {};
    EXPECT_EQ(refusal(), "STOP!!! Secuencia de NCF AGOTADA.");
    EXPECT_EQ(count("facturas"), invoices);

    setSequence("0000000000", "100");
    db().execute("DELETE FROM secuencia_documentos_loc WHERE tdo_codigo = ?", {"AN"});
    EXPECT_EQ(refusal(), "STOP!!! Secuencia de documento no encontrada en esta localidad");
    EXPECT_EQ(count("facturas"), invoices);
}

// A save interrupted at any of its points leaves nothing of the invoice, nor a taken
// number.
TEST_P(InterestTransparentSave, ASaveInterruptedAtAnyPointLeavesNothing)
{
    for (SaveStage stage : {SaveStage::Number, SaveStage::Header, SaveStage::Lines, SaveStage::Financing,
                            SaveStage::Advances, SaveStage::Payments, SaveStage::FiscalNumber, SaveStage::Completion}) {
        SCOPED_TRACE(int(stage));
        EXPECT_THROW(save([stage](SaveStage at) {
                         if (at == stage)
                             throw DatabaseError("conexión perdida");
                     }),
                     DatabaseError);
        for (const char* table : {"facturas", "facturas_detalle", "facturas_desglose", "anticipo_aplicado",
                                  "facturas_formas_pago", "cuadre_caja_detalle", "ecf_estados",
                                  "facturas_detalle_contable"})
            EXPECT_EQ(count(table, "tdo_codigo IN ('FF', 'AN')"), 0) << table;
        EXPECT_EQ(db().scalar("SELECT tdo_secuencia FROM secuencia_documentos_loc WHERE tdo_codigo = ?", {"AN"}).toInt(),
                  0);
        EXPECT_EQ(doc.fac_codigo, 0);
    }
}

// Two workstations saving at once get different document, receipt and e-NCF numbers.
TEST_P(InterestTransparentSave, TwoWorkstationsTakeDifferentNumbers)
{
    std::barrier start(2);
    std::mutex mutex;
    QStringList taken;
    const QStringList errors = RunWorkstations(testDatabase(), 2, [&](Database& connection, int) {
        Session session = s;
        ScriptedPrompt p;
        SaleDocument mine = doc;
        mine.advances.clear();
        Notices n;
        start.arrive_and_wait();
        const SavedInvoice saved =
            SaveInvoice({connection, session, p}, mine, totals, std::nullopt, n, {}, InterestTransparentSavePolicy());
        std::lock_guard lock(mutex);
        taken << saved.fiscalNumber;
    });
    ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    taken.sort();
    EXPECT_EQ(taken, (QStringList{"E320000000001", "E320000000002"}));
    const QList<Row> plans = db().rows("SELECT fac_codigo, cxc_codigo FROM facturas_desglose ORDER BY fac_codigo");
    ASSERT_EQ(plans.size(), 2);
    EXPECT_NE(plans[0].integer("fac_codigo"), plans[1].integer("fac_codigo"));
    EXPECT_NE(plans[0].integer("cxc_codigo"), plans[1].integer("cxc_codigo"));
}

// The interest-transparent invoice is saved through the shared save: a new one on the
// sample's closed drawer 02 is refused there, naming the drawer and the company, and
// nothing is written.
TEST_P(InterestTransparentSave, ANewInvoiceOnAClosedDrawerIsRefused)
{
    doc.caj_codigo = "02";
    doc.drawerShift.clear();
    const int invoices = db().scalar("SELECT COUNT(*) FROM facturas").toInt();
    EXPECT_EQ(refusal(), "La caja 02 no está abierta en la compañía 01.");
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM facturas").toInt(), invoices);
}

QUORBIT_ON_ALL_ENGINES(InterestTransparentSave);

}  // namespace
