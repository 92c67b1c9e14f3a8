// Invoices of one article sold on several lines, in several units and at several
// prices, returned line by line and in parts through the program's own routines:
// each return gives back what its own sale lines took, its E34 holds the tax
// authority's arithmetic, and the returns of an invoice add up to it, with the stock,
// the inventory account, the invoice's returned quantities and its balance agreeing,
// on every engine.

#include "invoicing/InvoiceEcfIssueFixture.h"

#include "app/SampleReturnIssue.h"

#include "output/FiscalFilings.h"
#include "posting/InvoicePosting.h"
#include "support/EcfIdentities.h"
#include "support/EcfTestSupport.h"

#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>

using namespace quorbit;
using namespace quorbit::test;
namespace model = quorbit::ecf_model::test;

namespace {

// A line of the invoice: its article, unit, quantity, price and discount percent.
struct SoldLine {
    const char* article;
    const char* unit;
    double quantity;
    double price;
    double discountPercent;
};

// A line of a return: the invoice line it is picked from, and how much of it.
struct Given {
    int invoiceLine;
    double quantity;
    const char* unit = nullptr;  // another unit than the picked line's
    double price = 0;            // another price than the picked line's
};

class ReturnPoolsLife : public InvoiceEcfIssueFixture {
protected:
    void SetUp() override
    {
        InvoiceEcfIssueFixture::SetUp();
        sendOnline = "N";
        s.DefaultWarehouse = "01";
        dgii().setAnswer(DgiiService::Status, TaxAuthorityDouble::statusAccepted());
        db().execute("UPDATE clientes SET clt_limite_credito = ?, clt_contacto = ? WHERE cia_codigo = ? AND "
                     "clt_codigo = ?",
                     {0, "ENCARGADO DE COMPRAS", "01", "4"});
        db().execute("INSERT INTO monedas (mon_codigo, mon_descripcion) VALUES (?, ?)", {"USD", "DOLAR"});
        db().execute("INSERT INTO monedas_conversion (fecha, mon_codigo, mon_codigo_base, mon_tasa) VALUES (?, ?, ?, ?)",
                     {QDate(2026, 12, 1), "USD", "DOP", 58.7525});
        // A box of two of any article sold by the unit.
        db().execute("INSERT INTO unidades_medidas (unm_codigo, unm_descripcion) VALUES (?, ?)", {"CJ", "CAJA"});
        db().execute("INSERT INTO unidades_medidas_conversion (unm_codigo, unm_codigo_base, unm_cantidad) "
                     "VALUES (?, ?, ?)",
                     {"CJ", "UND", 2});
        db().execute("UPDATE articulos_almacen SET ara_existencia = 1000 WHERE cia_codigo = ? AND alm_codigo = ?",
                     {"01", "01"});
    }

    void returnsAffectReceivables(bool affect)
    {
        db().execute("UPDATE tipos_documentos SET tdo_afecta_cxc = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                     {affect ? "S" : "N", "01", "DV"});
    }

    // A credit E31 of the company customer 4, saved as the invoice screen saves it,
    // posted and issued.
    qint64 sell(const QList<SoldLine>& sold)
    {
        SaleDocument doc = SampleInvoiceHeader("FT", "4", "EMPRESA CLIENTE DE EJEMPLO, S.R.L.", "E31");
        doc.creditDocument = true;
        doc.clt_rnc = "999000012";
        doc.cpa_codigo = "30";
        doc.settings.locationIssuesNcf = true;
        for (const SoldLine& l : sold) {
            SaleLine line = SampleLine(l.article, l.quantity, l.price);
            line.unm_codigo = l.unit;
            line.discountPercent = l.discountPercent;
            line.taxable = true;
            ComputeLineAmounts(doc, line);
            doc.lines << line;
        }
        const qint64 number = save(doc, EntryTotals(doc));
        {
            Transaction posting(db());
            PostInvoice(dm, doc.tdo_codigo, number);
            posting.commit();
        }
        EXPECT_TRUE(issue(doc.tdo_codigo, number)) << prompt.shown.join(" | ").toStdString();
        return number;
    }

    static SampleReturn Picked(const QList<Given>& given)
    {
        SampleReturn r;
        r.type = "DV";
        r.reason = "DEVOLUCION";
        r.lines = [given](ReturnDocument& doc, const ReferenceInvoice& invoice, const PickerPriceSettings& prices) {
            for (const Given& g : given) {
                ReturnLine line = ReturnLineFromInvoiceLine(invoice.lines.at(g.invoiceLine), prices);
                line.quantity = g.quantity;
                if (g.unit)
                    line.unit = g.unit;
                if (g.price > 0)
                    line.price = g.price;
                doc.lines << line;
            }
        };
        return r;
    }

    // Saves, posts and issues the return; its E34 checked. Its number.
    qint64 giveBack(qint64 invoice, const QList<Given>& given)
    {
        ReturnEcfAttempt attempt;
        const qint64 number = SaveAndIssueSampleReturn(dm, db(), prompt, Picked(given), "FT", invoice, attempt);
        const QByteArray xml = readFile(attempt.v.ecfFilePath);
        EXPECT_FALSE(xml.isEmpty());
        EXPECT_EQ(model::schemaErrors(xml, model::DgiiSchema::ECF34, false), QStringList());
        EXPECT_EQ(BrokenEcfIdentities(xml), QStringList());
        return number;
    }

    // The refusal of the return's save; empty when it saved.
    QString refusalOf(qint64 invoice, const QList<Given>& given)
    {
        ReturnEcfAttempt attempt;
        try {
            SaveAndIssueSampleReturn(dm, db(), prompt, Picked(given), "FT", invoice, attempt);
        } catch (const Refusal& refusal) {
            return refusal.text();
        }
        return {};
    }

    Money returnNet(qint64 number)
    {
        return Money::fromVariant(db().scalar(
            "SELECT dev_neto FROM devoluciones_ventas WHERE cia_codigo = ? AND tdo_codigo = ? AND dev_codigo = ?",
            {"01", "DV", number}));
    }

    QList<Row> returnLines(qint64 number)
    {
        return db().rows("SELECT art_codigo, unm_codigo, dde_cantidad, dde_neto FROM devoluciones_ventas_detalle "
                         "WHERE cia_codigo = ? AND tdo_codigo = ? AND dev_codigo = ? ORDER BY dde_item",
                         {"01", "DV", number});
    }

    Row invoiceHeader(qint64 number)
    {
        return *db().row("SELECT fac_neto, fac_impuesto FROM facturas WHERE cia_codigo = ? AND tdo_codigo = ? AND "
                         "fac_codigo = ?",
                         {"01", "FT", number});
    }

    QList<Row> invoiceLines(qint64 number)
    {
        return db().rows("SELECT dfa_cantidad, dfa_cantidad_devuelta, dfa_neto FROM facturas_detalle WHERE "
                         "cia_codigo = ? AND tdo_codigo = ? AND fac_codigo = ? ORDER BY dfa_item",
                         {"01", "FT", number});
    }

    // What the invoice's instalments still hold.
    Money invoiceBalance(qint64 number)
    {
        return Money::fromVariant(db().scalar("SELECT COALESCE(SUM(cxc_balance), 0) FROM transacciones_cxc WHERE "
                                              "cia_codigo = ? AND tdo_codigo = ? AND cxc_codigo = ?",
                                              {"01", "FT", number}));
    }

    double onHand(const char* article)
    {
        return db().scalar("SELECT ara_existencia FROM articulos_almacen WHERE cia_codigo = ? AND alm_codigo = ? AND "
                           "art_codigo = ?",
                           {"01", "01", article})
            .toDouble();
    }

    // The inventory account's credits less its debits in the entries of a document.
    Money inventoryCredit(const QString& type, qint64 number)
    {
        Money credit;
        for (const Row& r : db().rows("SELECT tdc_debito, tdc_credito FROM facturas_detalle_contable WHERE "
                                      "cia_codigo = ? AND tdo_codigo = ? AND fac_codigo = ? AND cat_codigo = ?",
                                      {"01", type, number, "1301"}))
            credit += r.money("tdc_credito") - r.money("tdc_debito");
        return credit;
    }
};

// Every order of a list of indexes.
QList<QList<int>> Orders(int count)
{
    QList<int> order;
    for (int i = 0; i < count; ++i)
        order << i;
    QList<QList<int>> orders;
    do {
        orders << order;
    } while (std::next_permutation(order.begin(), order.end()));
    return orders;
}

// A return line takes from the invoice lines of its article, unit, price and
// discount: its gross, discount and ITBIS in proportion to its quantity, the last of
// them what is left. The three invoices returned line by line in every order, and in
// parts: no return line above what its units were sold for, each E34 adding up, the
// returns adding up to the invoice, every unit back in stock at the cost it left at,
// every invoice line's quantity returned and nothing left owing.
TEST_P(ReturnPoolsLife, EachReturnGivesBackWhatItsOwnSaleLinesTook)
{
    struct Case {
        const char* name;
        QList<SoldLine> sold;
        QList<QList<Given>> returns;  // empty: each line alone, in every order
        QStringList firstNets = {};   // the first return's lines, where a case pins them
    };
    const QList<SoldLine> twoPrices{{"0001", "UND", 1, 100, 0}, {"0001", "UND", 1, 1000, 0}};
    const QList<SoldLine> halfOff{{"0001", "UND", 1, 10, 0}, {"0001", "UND", 1, 1000, 50}};
    const QList<SoldLine> threeLines{
        {"0001", "UND", 4, 100, 0}, {"0001", "UND", 4, 125, 20}, {"0001", "UND", 4, 99.99, 5}};
    const QList<Case> cases = {
        {"1 at 100.00 and 1 at 1,000.00: the 100.00 unit first", twoPrices, {{{0, 1}}, {{1, 1}}}, {"118.00"}},
        {"1 at 100.00 and 1 at 1,000.00", twoPrices, {}},
        {"1 at 10.00 and 1 at 1,000.00 less 50 %: the 10.00 unit first", halfOff, {{{0, 1}}, {{1, 1}}}, {"11.80"}},
        {"1 at 10.00 and 1 at 1,000.00 less 50 %: the other first", halfOff, {{{1, 1}}, {{0, 1}}}, {"590.00"}},
        {"4 at 100.00, 4 at 125.00 less 20 %, 4 at 99.99 less 5 %", threeLines, {}},
        {"the same, three of the 125.00 line first",
         threeLines,
         {{{1, 3}}, {{0, 4}, {1, 1}}, {{2, 4}}},
         {"354.00"}},
        {"the same in parts of every line",
         threeLines,
         {{{0, 1}, {1, 1}, {2, 1}}, {{2, 2}, {0, 2}}, {{1, 3}, {0, 1}, {2, 1}}}},
        {"the same, one unit at a time of the 99.99 line, then the rest",
         threeLines,
         {{{2, 1}}, {{2, 1}}, {{2, 1}}, {{2, 1}, {1, 4}, {0, 4}}}},
    };
    returnsAffectReceivables(true);
    for (const Case& c : cases) {
        QList<QList<QList<Given>>> runs;
        if (!c.returns.isEmpty()) {
            runs << c.returns;
        } else {
            for (const QList<int>& order : Orders(int(c.sold.size()))) {
                QList<QList<Given>> run;
                for (int line : order)
                    run << QList<Given>{{line, c.sold.at(line).quantity}};
                runs << run;
            }
        }
        for (const QList<QList<Given>>& run : runs) {
            SCOPED_TRACE(c.name);
            const double before = onHand("0001");
            const qint64 invoice = sell(c.sold);
            const QList<Row> sold = invoiceLines(invoice);
            Money given;
            Money inventory = inventoryCredit("FT", invoice);
            for (qsizetype step = 0; step < run.size(); ++step) {
                const QList<Given>& lines = run.at(step);
                const qint64 r = giveBack(invoice, lines);
                const QList<Row> saved = returnLines(r);
                ASSERT_EQ(saved.size(), lines.size());
                QStringList nets;
                for (qsizetype i = 0; i < lines.size(); ++i) {
                    const Row& invoiceLine = sold.at(lines.at(i).invoiceLine);
                    // What its units were sold for, to the cent it may round up.
                    const Money paid = invoiceLine.money("dfa_neto").times(
                        lines.at(i).quantity / invoiceLine.number("dfa_cantidad"), Rounding::RoundTo2Decimals());
                    EXPECT_LE(saved.at(i).money("dde_neto"), paid + M("0.01")) << "step " << step << " line " << i;
                    EXPECT_GE(saved.at(i).money("dde_neto"), Money());
                    nets << saved.at(i).money("dde_neto").toText(2);
                }
                if (step == 0 && !c.firstNets.isEmpty()) {
                    EXPECT_EQ(nets, c.firstNets);
                }
                given += returnNet(r);
                inventory += inventoryCredit("DV", r);
            }
            EXPECT_EQ(given, invoiceHeader(invoice).money("fac_neto"));
            EXPECT_EQ(invoiceBalance(invoice), Money());
            EXPECT_DOUBLE_EQ(onHand("0001"), before);
            EXPECT_EQ(inventory, Money());
            for (const Row& line : invoiceLines(invoice))
                EXPECT_DOUBLE_EQ(line.number("dfa_cantidad_devuelta"), line.number("dfa_cantidad"));
        }
    }
}

// An article sold in a box of two at 1,000.00 and in 3 loose units at 500.00 + 18 %
// (2,950.00): the box gives back 1,180.00 and the units 1,770.00, each recorded on its
// own line in its own unit, the box bringing two units back into stock. The quantity
// that may come back is bounded on each pool and over the article in its units: seven
// units of an invoice of five are refused, also given back in cash.
TEST_P(ReturnPoolsLife, AnArticleSoldInBoxesAndUnitsComesBackInTheUnitsItWasSold)
{
    const QList<SoldLine> sold{{"0001", "CJ", 1, 1000, 0}, {"0001", "UND", 3, 500, 0}};
    const auto refusal = [](const char* quantity, const char* left) {
        return QString("STOP!!! La cantidad a devolver del artículo 0001 (%1) es mayor que la cantidad disponible "
                       "para devolver de la factura: %2")
            .arg(quantity, left);
    };
    for (const bool cash : {false, true}) {
        SCOPED_TRACE(cash ? "given back in cash" : "against the invoice's balance");
        returnsAffectReceivables(!cash);
        const double before = onHand("0001");
        const qint64 invoice = sell(sold);
        EXPECT_EQ(invoiceHeader(invoice).money("fac_neto"), M("2950.00"));
        EXPECT_DOUBLE_EQ(onHand("0001"), before - 5);

        EXPECT_EQ(refusalOf(invoice, {{1, 7}}), refusal("7.00", "3.00"));
        // Units at a price no line was sold at name no pool: bounded over the article.
        EXPECT_EQ(refusalOf(invoice, {{0, 7, "UND", 300}}), refusal("7.00", "5.00"));
        EXPECT_EQ(refusalOf(invoice, {{0, 2}}), refusal("2.00", "1.00"));
        EXPECT_EQ(refusalOf(invoice, {{1, 2}, {1, 2}}), refusal("2.00", "1.00"));

        const qint64 box = giveBack(invoice, {{0, 1}});
        EXPECT_EQ(returnNet(box), M("1180.00"));
        EXPECT_DOUBLE_EQ(onHand("0001"), before - 3);
        QList<Row> lines = invoiceLines(invoice);
        EXPECT_DOUBLE_EQ(lines.at(0).number("dfa_cantidad_devuelta"), 1);
        EXPECT_DOUBLE_EQ(lines.at(1).number("dfa_cantidad_devuelta"), 0);
        // Three units are left of the article: four at another price are refused.
        EXPECT_EQ(refusalOf(invoice, {{0, 4, "UND", 300}}), refusal("4.00", "3.00"));

        const qint64 units = giveBack(invoice, {{1, 3}});
        EXPECT_EQ(returnNet(units), M("1770.00"));
        EXPECT_DOUBLE_EQ(onHand("0001"), before);
        lines = invoiceLines(invoice);
        EXPECT_DOUBLE_EQ(lines.at(0).number("dfa_cantidad_devuelta"), 1);
        EXPECT_DOUBLE_EQ(lines.at(1).number("dfa_cantidad_devuelta"), 3);
        EXPECT_EQ(inventoryCredit("FT", invoice) + inventoryCredit("DV", box) + inventoryCredit("DV", units),
                  Money());
        if (!cash) {
            EXPECT_EQ(invoiceBalance(invoice), Money());
        }
        EXPECT_EQ(refusalOf(invoice, {{1, 1}}), "Esta factura fue devuelta anteriormente!!!");
    }
}

// An invoice line stores its gross and discount each rounded once and its net as
// their difference plus its ITBIS, as its screen shows it and its header adds it up:
// E31s of 1, 8, 100 and 200 lines of 1 x 1.05 less 10 % (1.11 a line), in pesos and in
// dollars at 58.7525, with prices without and with ITBIS, entered by the grid or
// recalculated before the save, returned whole: the return equals the invoice, its 607
// row the invoice's, and nothing is left owing.
TEST_P(ReturnPoolsLife, AWholeReturnOfLinesOfACentEachEqualsItsInvoice)
{
    // The 607 is written under a folder of this test's own, not one that the test
    // programs running beside it write theirs to.
    QTemporaryDir home;
    const QByteArray previousHome = qgetenv("QUORBIT_HOME");
    qputenv("QUORBIT_HOME", home.path().toLocal8Bit());
    const auto restoreHome = qScopeGuard([&] { qputenv("QUORBIT_HOME", previousHome); });
    returnsAffectReceivables(true);
    // The 607's amount and ITBIS of the document numbered `ncf`, or of the one that
    // modifies it.
    const auto filed = [this](const QString& ncf, int column) {
        FiscalFilingRequest period;
        period.from = QDate(2000, 1, 1);
        period.to = QDate(2099, 12, 31);
        period.companies = {"01"};
        const FiscalFilingResult result = Get607(dm.context(), period);
        for (const QByteArray& line : readFile(result.path).split('\n')) {
            const QStringList f = QString::fromLatin1(line.trimmed()).split('|');
            if (f.size() > 8 && f.at(column) == ncf)
                return f.at(7) + " / " + f.at(8);
        }
        return QString();
    };
    for (const int count : {1, 8, 100, 200})
        for (const bool dollars : {false, true})
            for (const bool itbisInPrices : {false, true})
                for (const bool recalculated : {false, true}) {
                    SCOPED_TRACE(QString("%1 lines%2%3%4")
                                     .arg(count)
                                     .arg(dollars ? " in dollars" : "")
                                     .arg(itbisInPrices ? ", ITBIS in the prices" : "")
                                     .arg(recalculated ? ", recalculated" : "")
                                     .toStdString());
                    db().execute("UPDATE parametros_fac SET par_transparentar_itbis = ? WHERE cia_codigo = ?",
                                 {itbisInPrices ? "S" : "N", "01"});
                    SaleDocument doc = SampleInvoiceHeader("FT", "4", "EMPRESA CLIENTE DE EJEMPLO, S.R.L.", "E31");
                    doc.creditDocument = true;
                    doc.clt_rnc = "999000012";
                    doc.cpa_codigo = "30";
                    doc.settings.locationIssuesNcf = true;
                    if (dollars) {
                        doc.mon_codigo = "USD";
                        doc.exchangeRate = 58.7525;
                        doc.rateOperator = "*";
                    }
                    for (int i = 0; i < count; ++i) {
                        SaleLine line = SampleLine("0003", 1, 1.05);
                        line.discountPercent = 10;
                        line.taxable = true;
                        if (recalculated)
                            RecalculateLineAmounts(doc, line);
                        else
                            ComputeLineAmounts(doc, line);
                        EXPECT_EQ(line.total, M("1.11"));
                        doc.lines << line;
                    }
                    const InvoiceTotals totals = recalculated ? RecalculatedTotals(doc) : EntryTotals(doc);
                    const qint64 invoice = save(doc, totals);
                    {
                        Transaction posting(db());
                        PostInvoice(dm, doc.tdo_codigo, invoice);
                        posting.commit();
                    }
                    ASSERT_TRUE(issue(doc.tdo_codigo, invoice)) << prompt.shown.join(" | ").toStdString();
                    const Money sold = invoiceHeader(invoice).money("fac_neto");
                    EXPECT_EQ(sold, Money::fromWhole(count).times(1.11, Rounding::RoundTo2Decimals()));
                    Money lines;
                    for (const Row& line : invoiceLines(invoice))
                        lines += line.money("dfa_neto");
                    EXPECT_EQ(lines, sold);

                    QList<Given> everyLine;
                    for (int i = 0; i < count; ++i)
                        everyLine << Given{i, 1};
                    const qint64 r = giveBack(invoice, everyLine);
                    EXPECT_EQ(returnNet(r), sold);
                    EXPECT_EQ(invoiceBalance(invoice), Money());
                    const QString invoiceNcf = db().scalar("SELECT fac_ncf FROM facturas WHERE cia_codigo = ? AND "
                                                           "tdo_codigo = ? AND fac_codigo = ?",
                                                           {"01", "FT", invoice})
                                                   .toString()
                                                   .trimmed();
                    const QString invoiceRow = filed(invoiceNcf, 2);
                    EXPECT_FALSE(invoiceRow.isEmpty());
                    EXPECT_EQ(filed(invoiceNcf, 3), invoiceRow);
                }
}

QUORBIT_ON_ALL_ENGINES(ReturnPoolsLife);

}  // namespace
