#include "preinvoices/QuotationRules.h"
#include "preinvoices/QuotationStore.h"
#include "sales/InvoiceAmounts.h"
#include "sales/ReferenceDocuments.h"

#include "platform/ActionHandler.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"
#include "support/Workstations.h"

#include <gtest/gtest.h>

#include <QSet>
#include <mutex>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The sample: company 01, location 01, the quotation type CT (counter at 0), seller
// 01, term 00, warehouse 01, pesos; article 0001 at 250.00 (other price 237.50),
// taxed at 18 %, issued at a location that issues NCF.
class QuotationTest : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentInventoryType = "01";
        s.CurrentUser = "ANA";
        s.CompanyTaxRate = 18;
        s.LocationIssuesNcf = true;
        dm.AttachMainDatabase(db());
        settings = LoadQuotationSettings(ctx());
    }

    SessionContext ctx() { return dm.context(); }

    // A quotation ready to save: CT, today, seller 01, term 00, warehouse 01, pesos at 1.
    Quotation ready()
    {
        Quotation q;
        q.tdo_codigo = "CT";
        q.cot_fecha = QDate(2026, 12, 16);
        q.ven_codigo = "01";
        q.cpa_codigo = "00";
        q.alm_codigo = "01";
        q.mon_codigo = "DOP";
        q.exchangeRate = 1;
        return q;
    }

    // Types the article and then quantity and price into a new row, as the grid's
    // leave rules do.
    void typeLine(Quotation& q, const QString& article, double quantity, std::optional<double> price = std::nullopt)
    {
        QuotationLine line;
        line.art_codigo = article;
        q.lines << line;
        const int row = int(q.lines.size()) - 1;
        QuotationArticleLeave(ctx(), settings, q, row, QString());
        q.lines[row].quantity = quantity;
        if (price)
            q.lines[row].price = *price;
        QuotationAmountLeave(ctx(), settings, q, row);
    }

    int counter() { return db().scalar("SELECT tdo_secuencia FROM secuencia_documentos_loc WHERE cia_codigo = ? AND "
                                       "loc_codigo = ? AND tdo_codigo = ?", {"01", "01", "CT"}).toInt(); }
    int count(const QString& table) { return db().scalar("SELECT COUNT(*) FROM " + table).toInt(); }

    // The save as the screen runs it: checks, then the transaction; a refusal is
    // shown after the rollback. The number, or 0 when refused.
    qint64 save(const Quotation& q)
    {
        qint64 number = 0;
        RunAction(prompt, [&] {
            CheckQuotationBeforeSave(ctx(), q);
            number = SaveQuotation(ctx(), q).number;
        });
        return number;
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    QuotationSettings settings;
};

// The amounts of a line and the totals: the typed price at two decimals, without
// ITBIS when prices include it, the header's discount and the ITBIS of a taxed sale.
TEST_P(QuotationTest, LineAmountsAndTotals)
{
    struct Case {
        const char* name;
        bool pricesIncludeItbis;
        bool customerPays;
        bool issuesNcf;
        double discountPercent;
        QList<std::pair<double, double>> lines;  // quantity, price
        const char* gross;
        const char* discount;
        const char* subtotal;
        const char* itbis;
        const char* net;
    };
    const Case cases[] = {
        {"118 with ITBIS included", true, true, true, 0, {{1, 118}}, "100.00", "0.00", "100.00", "18.00", "118.00"},
        {"ITBIS added on top", false, true, true, 0, {{1, 100}}, "100.00", "0.00", "100.00", "18.00", "118.00"},
        {"3 x 0.333", false, false, true, 0, {{3, 0.333}}, "0.99", "0.00", "0.99", "0.00", "0.99"},
        {"a customer who pays no ITBIS", true, false, true, 0, {{2, 118}}, "236.00", "0.00", "236.00", "0.00", "236.00"},
        {"a location without NCF", false, true, false, 0, {{1, 100}}, "100.00", "0.00", "100.00", "0.00", "100.00"},
        {"10 % off two lines", false, true, true, 10, {{2, 250}, {1, 99.99}},
         "599.99", "60.00", "539.99", "97.20", "637.19"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.pricesIncludeItbis = c.pricesIncludeItbis;
        settings.locationIssuesNcf = c.issuesNcf;
        Quotation q = ready();
        q.customerPaysItbis = c.customerPays;
        q.discountPercent = c.discountPercent;
        for (const auto& [quantity, price] : c.lines)
            typeLine(q, "0001", quantity, price);
        const QuotationTotals t = QuotationTotalsOf(q);
        EXPECT_EQ(t.gross.toText(), c.gross);
        EXPECT_EQ(t.discount.toText(), c.discount);
        EXPECT_EQ(t.subtotal.toText(), c.subtotal);
        EXPECT_EQ(t.itbis.toText(), c.itbis);
        EXPECT_EQ(t.net.toText(), c.net);
    }
}

// Every stored line holds its subtotal plus its ITBIS as its net, its gross and discount
// taken to the cent once as a sale line takes them, and the stored lines add up to the
// header's totals.
TEST_P(QuotationTest, StoredLinesAddUpToTheHeader)
{
    struct Case {
        const char* name;
        int lines;
        double quantity;
        double price;
        double discountPercent;
        const char* gross;
        const char* discount;
        const char* subtotal;
        const char* itbis;
        const char* net;
    };
    const Case cases[] = {
        // Each line 1.05 - 0.11 = 0.94, ITBIS 0.17, net 1.11.
        {"100 lines of 1 x 1.05 less 10 %", 100, 1, 1.05, 10, "105.00", "11.00", "94.00", "17.00", "111.00"},
        // 2.545 to 2.55 less 1.2725 to 1.27: the discount of the product, not of the
        // gross already rounded.
        {"0.5 x 5.09 less 50 %", 1, 0.5, 5.09, 50, "2.55", "1.27", "1.28", "0.23", "1.51"},
    };
    settings.pricesIncludeItbis = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quotation q = ready();
        q.discountPercent = c.discountPercent;
        for (int i = 0; i < c.lines; ++i)
            typeLine(q, "0001", c.quantity, c.price);
        const qint64 number = save(q);
        ASSERT_GT(number, 0) << prompt.shown.join(" | ").toStdString();
        const auto record = ReadQuotationRecord(ctx(), "CT", number);
        ASSERT_TRUE(record);
        const Row& h = record->header;
        EXPECT_EQ(h.money("cot_bruto").toText(), c.gross);
        EXPECT_EQ(h.money("cot_monto_descuento").toText(), c.discount);
        EXPECT_EQ(h.money("cot_subtotal").toText(), c.subtotal);
        EXPECT_EQ(h.money("cot_impuesto").toText(), c.itbis);
        EXPECT_EQ(h.money("cot_neto").toText(), c.net);
        ASSERT_EQ(record->lines.size(), c.lines);
        QuotationTotals sums;
        for (const Row& r : record->lines) {
            EXPECT_EQ(r.money("dco_bruto") - r.money("dco_monto_descuento"), r.money("dco_subtotal"));
            EXPECT_EQ(r.money("dco_subtotal") + r.money("dco_impuesto"), r.money("dco_neto"));
            sums.gross += r.money("dco_bruto");
            sums.discount += r.money("dco_monto_descuento");
            sums.subtotal += r.money("dco_subtotal");
            sums.itbis += r.money("dco_impuesto");
            sums.net += r.money("dco_neto");
        }
        EXPECT_EQ(sums.gross, h.money("cot_bruto"));
        EXPECT_EQ(sums.discount, h.money("cot_monto_descuento"));
        EXPECT_EQ(sums.subtotal, h.money("cot_subtotal"));
        EXPECT_EQ(sums.itbis, h.money("cot_impuesto"));
        EXPECT_EQ(sums.net, h.money("cot_neto"));
    }
}

// A changed discount percent reaches every row when the quotation is recalculated.
TEST_P(QuotationTest, AChangedDiscountRecalculatesEveryRow)
{
    Quotation q = ready();
    typeLine(q, "0001", 2);
    typeLine(q, "0002", 1);
    q.discountPercent = 10;
    RecalculateQuotation(ctx(), settings, q);
    const QuotationTotals t = QuotationTotalsOf(q);
    EXPECT_EQ(t.discount.toText(), QString::number(0.1 * (2 * q.lines[0].price + q.lines[1].price), 'f', 2));
    EXPECT_DOUBLE_EQ(q.lines[0].discount, 0.1 * q.lines[0].gross);
    EXPECT_DOUBLE_EQ(q.lines[1].discount, 0.1 * q.lines[1].gross);
}

TEST_P(QuotationTest, TheArticleCellFillsTheRow)
{
    db().execute("UPDATE articulos SET art_ultimo_costo = ?, art_costo_estandar = ? WHERE art_codigo = ?",
                 {200, 150, "0001"});
    db().execute("DELETE FROM articulos_almacen WHERE art_codigo = ?", {"0001"});
    settings.costMethod = "U";
    struct Case {
        const char* name;
        bool wholesale;
        double rate;
        double priceBefore;
        const char* articleBefore;
        double price;
        double unitCost;
    };
    const Case cases[] = {
        {"retail price", false, 1, 0, "", 250, 200},
        {"wholesale price", true, 1, 0, "", 237.5, 200},
        {"dollars at 50", false, 50, 0, "", 250, 4},
        // A rate not typed yet leaves the cost undivided instead of dividing by 0.
        {"no rate yet", false, 0, 0, "", 250, 200},
        {"a typed price kept for the same article", false, 1, 300, "0001", 300, 200},
        {"another article takes its own price", false, 1, 300, "0002", 250, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quotation q = ready();
        q.wholesale = c.wholesale;
        q.exchangeRate = c.rate;
        QuotationLine line;
        line.art_codigo = "0001";
        line.price = c.priceBefore;
        line.quantity = 2;
        q.lines << line;
        QuotationArticleLeave(ctx(), settings, q, 0, c.articleBefore);
        const QuotationLine& l = q.lines[0];
        EXPECT_DOUBLE_EQ(l.price, c.price);
        EXPECT_DOUBLE_EQ(l.unitCost, c.unitCost);
        EXPECT_DOUBLE_EQ(l.totalCost, 2 * c.unitCost);
        EXPECT_TRUE(l.taxed);
        EXPECT_EQ(l.unm_codigo, "UND");
        EXPECT_FALSE(l.art_descripcion.isEmpty());
    }

    // An unknown code goes to the lookup; still unknown, it is refused.
    Quotation q = ready();
    q.lines << QuotationLine();
    q.lines[0].art_codigo = "NOEXISTE";
    QString lookedUp;
    QuotationArticleLeave(ctx(), settings, q, 0, QString(), [&](const QString& typed) {
        lookedUp = typed;
        return QString("0002");
    });
    EXPECT_EQ(lookedUp, "NOEXISTE");
    EXPECT_EQ(q.lines[0].art_codigo, "0002");
    q.lines[0].art_codigo = "NOEXISTE";
    EXPECT_THROW(QuotationArticleLeave(ctx(), settings, q, 0, QString()), Refusal);
}

// The cost as a share of the price comes from the row's own article, whichever
// article was read last.
TEST_P(QuotationTest, TheStandardShareIsTheRowsOwnArticles)
{
    db().execute("UPDATE articulos SET art_porciento_estandar = ? WHERE art_codigo = ?", {50, "0001"});
    db().execute("UPDATE articulos SET art_porciento_estandar = ? WHERE art_codigo = ?", {0, "0002"});
    Quotation q = ready();
    typeLine(q, "0002", 1);
    const double ownCost = q.lines[0].unitCost;
    typeLine(q, "0001", 1, 100);
    EXPECT_DOUBLE_EQ(q.lines[1].unitCost, 50);
    // Back on the first row: its article has no share, its cost stays.
    QuotationAmountLeave(ctx(), settings, q, 0);
    EXPECT_DOUBLE_EQ(q.lines[0].unitCost, ownCost);
}

// The price right: only the working user's own, and only an active one's.
TEST_P(QuotationTest, NoPriceRightWithoutAnActiveUser)
{
    db().execute("INSERT INTO usuarios (cia_codigo, usr_codigo, usr_nombre, usr_estado, usr_modifica_precio) "
                 "VALUES (?, ?, ?, ?, ?)", {"01", "JEFE", "JEFE", "A", "S"});
    db().execute("INSERT INTO usuarios (cia_codigo, usr_codigo, usr_nombre, usr_estado, usr_modifica_precio) "
                 "VALUES (?, ?, ?, ?, ?)", {"01", "VIEJO", "VIEJO", "I", "S"});
    struct Case {
        const char* user;
        bool right;
    };
    for (const Case& c : {Case{"", false}, Case{"NADIE", false}, Case{"VIEJO", false}, Case{"JEFE", true}}) {
        SCOPED_TRACE(c.user);
        s.CurrentUser = c.user;
        EXPECT_EQ(LoadQuotationSettings(ctx()).userMayChangePrices, c.right);
    }
}

TEST_P(QuotationTest, SaveReopenAndSaveAgain)
{
    Quotation q = ready();
    q.clt_codigo = "2";
    q.clt_nombres = "CLIENTE DOS";
    q.cot_concepto = "PRUEBA";
    typeLine(q, "0001", 2);
    q.lines << QuotationLine();  // the empty last row
    typeLine(q, "0002", 1);
    const qint64 number = save(q);
    ASSERT_EQ(number, 1) << prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(counter(), 1);
    EXPECT_EQ(count("cotizaciones_detalle"), 2) << "the empty row is not stored";
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM proceso_ejecutado WHERE proceso = ?", {"creada"}).toInt(), 1);

    const auto record = ReadQuotationRecord(ctx(), "CT", number);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->header.text("usr_codigo_add"), "ANA");
    EXPECT_EQ(record->header.text("ven_nombre").isEmpty(), false);
    LoadedQuotation loaded = QuotationOfRecord(ctx(), *record);
    EXPECT_TRUE(loaded.editable());
    Quotation& again = loaded.quotation;
    EXPECT_EQ(again.loadedNumber, number);
    EXPECT_EQ(again.clt_nombres, "CLIENTE DOS");
    ASSERT_EQ(again.lines.size(), 2);
    EXPECT_EQ(again.lines[1].art_codigo, "0002");
    EXPECT_EQ(QuotationTotalsOf(again).net, QuotationTotalsOf(q).net);

    // Saved again with its first row cleared: one line left, the stamps of the
    // change written, the creation kept, the counter untouched.
    again.lines[0] = QuotationLine();
    s.CurrentUser = "LUIS";
    EXPECT_EQ(save(again), number);
    EXPECT_EQ(counter(), 1);
    const auto rewritten = ReadQuotationRecord(ctx(), "CT", number);
    ASSERT_EQ(rewritten->lines.size(), 1);
    EXPECT_EQ(rewritten->lines[0].text("art_codigo"), "0002");
    EXPECT_EQ(rewritten->lines[0].integer("dco_item"), 1);
    EXPECT_EQ(rewritten->header.text("usr_codigo_add"), "ANA");
    EXPECT_EQ(rewritten->header.text("usr_codigo_mod"), "LUIS");
    EXPECT_EQ(rewritten->header.text("cot_estado"), "P");

    // A new quotation always takes a number of its own, never the one on screen.
    Quotation second = ready();
    typeLine(second, "0003", 1);
    EXPECT_EQ(save(second), 2);
    EXPECT_EQ(count("cotizaciones"), 2);
}

// A quotation whose customer has gone, or that has no lines, is still found; a
// missing one is not.
TEST_P(QuotationTest, LoadingFindsWhatWasSaved)
{
    Quotation q = ready();
    q.clt_codigo = "999";
    const qint64 number = save(q);
    ASSERT_GT(number, 0);
    const auto record = ReadQuotationRecord(ctx(), "CT", number);
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->lines.isEmpty());
    EXPECT_FALSE(ReadQuotationRecord(ctx(), "CT", number + 1));
    EXPECT_EQ(QuotationNotFoundText("CT", 15),
              "La Cotización 'CT-15' no se encuentra. Asegúrese de que ha digitado correctamente el tipo de "
              "documento y el número e inténtelo nuevamente.");

    // Loading derives the customer's ITBIS flag from the customer.
    db().execute("UPDATE clientes SET clt_paga_itbis = ? WHERE clt_codigo = ?", {"N", "2"});
    db().execute("UPDATE cotizaciones SET clt_codigo = ?", {"2"});
    EXPECT_FALSE(QuotationOfRecord(ctx(), *ReadQuotationRecord(ctx(), "CT", number)).quotation.customerPaysItbis);
    db().execute("UPDATE cotizaciones SET clt_codigo = ?", {""});
    EXPECT_TRUE(QuotationOfRecord(ctx(), *ReadQuotationRecord(ctx(), "CT", number)).quotation.customerPaysItbis);
}

TEST_P(QuotationTest, TheChecksBeforeASaveWriteNothing)
{
    struct Case {
        const char* name;
        std::function<void(Quotation&)> spoil;
        const char* refusal;
        const char* focus;
    };
    const Case cases[] = {
        {"no seller", [](Quotation& q) { q.ven_codigo.clear(); }, "Debe especificar un vendedor", "editven_codigo"},
        {"no term", [](Quotation& q) { q.cpa_codigo = " "; }, "Debe especificar una condicion de pago", "editcpa_codigo"},
        {"no type", [](Quotation& q) { q.tdo_codigo.clear(); }, "Debe especificar un tipo de documento", "editTdo_codigo"},
        {"an invoice type", [](Quotation& q) { q.tdo_codigo = "FT"; },
         "Este documento debe ser tipo Cotizacion de Ventas.", "editTdo_codigo"},
        {"no date", [](Quotation& q) { q.cot_fecha = QDate(); }, "Debe especificar una fecha.", "editcot_fecha"},
        {"no currency", [](Quotation& q) { q.mon_codigo.clear(); }, "Debe especificar una moneda.", "editmon_codigo"},
        {"no rate", [](Quotation& q) { q.exchangeRate = 0; }, "Debe especificar una tasa.", "editmon_codigo"},
        {"a discount percent below 0", [](Quotation& q) { q.discountPercent = -5; },
         "Porcentaje de descuento no válido.", "editcot_porciento_descuento"},
        // A row that holds anything is whole or refused, never dropped, the cursor sent
        // to the cell to correct.
        {"an article left at quantity 0",
         [this](Quotation& q) {
             q.lines << QuotationLine();
             typeLine(q, "0002", 0);
         },
         "No ha especificado ninguna Cantidad.", "dfa_cantidad"},
        {"an article at price 0",
         [this](Quotation& q) { typeLine(q, "0002", 2, 0); },
         "No ha especificado ningún precio.", "dfa_precio"},
        // Below 0 both, the row's gross is above 0.
        {"a quantity and a price below 0", [this](Quotation& q) { typeLine(q, "0002", -5, -3); },
         "No ha especificado ninguna Cantidad.", "dfa_cantidad"},
        {"an article that does not exist", [](Quotation& q) {
             QuotationLine line;
             line.art_codigo = "ZZZ";
             line.quantity = 1;
             line.price = line.priceWithoutItbis = 10;
             line.gross = 10;
             q.lines << line;
         },
         "Articulo no encontrado.", "art_codigo"},
        {"a price without an article", [](Quotation& q) {
             QuotationLine line;
             line.quantity = 1;
             line.price = 10;
             q.lines << line;
         },
         "Articulo no encontrado.", "art_codigo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quotation q = ready();
        typeLine(q, "0001", 1);
        c.spoil(q);
        try {
            CheckQuotationBeforeSave(ctx(), q);
            ADD_FAILURE() << "not refused";
        } catch (const Refusal& refusal) {
            EXPECT_EQ(refusal.text(), c.refusal);
            EXPECT_EQ(refusal.focus(), c.focus);
        }
    }
    Quotation q = ready();
    q.clt_codigo.clear();
    EXPECT_NO_THROW(CheckQuotationBeforeSave(ctx(), q)) << "the customer is not required";
    EXPECT_EQ(count("cotizaciones"), 0);
    EXPECT_EQ(counter(), 0);
}

// Prices that include ITBIS are stored without it to the six decimals the quotation
// computed: 3 x 140.00 keeps 118.644068, and an invoice made from the quotation
// (its lines read as the invoice reads them, its totals as the invoice's header
// recalculates them) adds up to the quotation's 420.00.
TEST_P(QuotationTest, PricesWithoutItbisKeepTheirDecimals)
{
    settings.pricesIncludeItbis = true;
    Quotation q = ready();
    q.customerPaysItbis = true;
    typeLine(q, "0001", 3, 140);
    ASSERT_EQ(QuotationTotalsOf(q).net, Money::fromWhole(420));
    const qint64 number = save(q);
    ASSERT_GT(number, 0) << prompt.shown.join(" | ").toStdString();

    const auto stored = db().row("SELECT dco_precio, dco_precio_itbis FROM cotizaciones_detalle WHERE cot_codigo = ?",
                                 {number});
    ASSERT_TRUE(stored);
    EXPECT_NEAR(stored->number("dco_precio"), 118.644068, 1e-6);
    EXPECT_EQ(stored->number("dco_precio_itbis"), 140);

    const std::optional<ReferenceDocument> ref = ReadQuotation(ctx(), "CT", number);
    ASSERT_TRUE(ref);
    SaleDocument invoice;
    invoice.lines = ref->lines;
    Money lines;
    for (const SaleLine& line : invoice.lines)
        lines += line.total;
    const InvoiceTotals header = RecalculatedTotals(invoice);
    EXPECT_EQ(lines, Money::fromWhole(420));
    EXPECT_EQ(header.net, lines);
    EXPECT_EQ(header.gross, Money::parse("355.93"));
}

// A save that fails at any point leaves nothing of it and gives its number back.
TEST_P(QuotationTest, AnAbortedSaveLeavesAllOrNothing)
{
    struct Case {
        const char* name;
        const char* before;  // a statement that makes the save fail
        const char* after;   // undoes it
    };
    const Case cases[] = {
        {"no counter of the type", "UPDATE secuencia_documentos_loc SET tdo_codigo = 'XX' WHERE tdo_codigo = 'CT'",
         "UPDATE secuencia_documentos_loc SET tdo_codigo = 'CT' WHERE tdo_codigo = 'XX'"},
        {"the header cannot be written", "ALTER TABLE cotizaciones RENAME TO cotizaciones_fuera",
         "ALTER TABLE cotizaciones_fuera RENAME TO cotizaciones"},
        {"the lines cannot be written", "ALTER TABLE cotizaciones_detalle RENAME TO detalle_fuera",
         "ALTER TABLE detalle_fuera RENAME TO cotizaciones_detalle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quotation q = ready();
        typeLine(q, "0001", 1);
        db().execute(c.before);
        prompt.clear();
        EXPECT_EQ(save(q), 0);
        EXPECT_FALSE(db().inTransaction());
        EXPECT_FALSE(prompt.shown.isEmpty());
        db().execute(c.after);
        EXPECT_EQ(count("cotizaciones"), 0);
        EXPECT_EQ(count("cotizaciones_detalle"), 0);
        EXPECT_EQ(counter(), 0);
    }
    // The next save takes the number the failures gave back.
    Quotation q = ready();
    typeLine(q, "0001", 1);
    EXPECT_EQ(save(q), 1);

    // A loaded quotation closed meanwhile (at another workstation) is not rewritten.
    Quotation loaded = QuotationOfRecord(ctx(), *ReadQuotationRecord(ctx(), "CT", 1)).quotation;
    ASSERT_TRUE(CloseQuotation(ctx(), "CT", 1));
    loaded.lines.clear();
    prompt.clear();
    EXPECT_EQ(save(loaded), 0);
    EXPECT_EQ(prompt.shown, QStringList{"Esta cotización está Cerrada."});
    EXPECT_EQ(count("cotizaciones_detalle"), 1);
}

TEST_P(QuotationTest, ClosingAndTheStatesThatStopASave)
{
    EXPECT_FALSE(CloseQuotation(ctx(), "CT", 7)) << "a missing number is not reported closed";
    EXPECT_EQ(count("cotizaciones"), 0);

    Quotation q = ready();
    typeLine(q, "0001", 1);
    const qint64 number = save(q);
    s.CurrentUser = "LUIS";
    ASSERT_TRUE(CloseQuotation(ctx(), "CT", number));
    const auto record = ReadQuotationRecord(ctx(), "CT", number);
    EXPECT_EQ(record->header.text("cot_ind_cerrada"), "S");
    EXPECT_EQ(record->header.text("usr_codigo_mod"), "LUIS");
    EXPECT_EQ(record->header.date("cot_fecha_cierre"), QDate::currentDate());
    EXPECT_EQ(QuotationOfRecord(ctx(), *record).stateMessages, QStringList{"Esta cotización está Cerrada."});

    struct Case {
        const char* state;
        const char* message;
    };
    db().execute("UPDATE cotizaciones SET cot_ind_cerrada = ?", {"N"});
    for (const Case& c : {Case{"A", "Esta cotización está actualizada."}, Case{"R", "Esta cotización está Rechazada."}}) {
        db().execute("UPDATE cotizaciones SET cot_estado = ?", {c.state});
        EXPECT_EQ(QuotationOfRecord(ctx(), *ReadQuotationRecord(ctx(), "CT", number)).stateMessages,
                  QStringList{c.message});
    }
}

// Two workstations saving at once get two numbers.
TEST_P(QuotationTest, TwoWorkstationsGetDifferentNumbers)
{
    std::mutex guard;
    QSet<qint64> numbers;
    const QStringList errors = RunWorkstations(testDatabase(), 2, [&](Database& connection, int w) {
        Session ws = s;
        ws.CurrentUser = QStringLiteral("CAJA%1").arg(w);
        ScriptedPrompt p;
        const SessionContext context{connection, ws, p};
        Quotation q = ready();
        QuotationLine line;
        line.art_codigo = "0001";
        line.quantity = 1;
        line.price = line.priceWithoutItbis = line.gross = 100;
        q.lines << line;
        const qint64 number = SaveQuotation(context, q).number;
        const std::lock_guard lock(guard);
        numbers << number;
    });
    ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    EXPECT_EQ(numbers, (QSet<qint64>{1, 2}));
    EXPECT_EQ(count("cotizaciones_detalle"), 2);
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(QuotationTest);
