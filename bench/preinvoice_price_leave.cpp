// Time of the pre-invoice grid's work that touches every line of a 300-line credit
// pre-invoice, in a database with 1,000 articles and in one with 200,000: leaving a
// price cell (the price checks of the line, then the recalculation of every line and
// the totals, as the grid does) and the save's recalculation (`recalcular` with the
// expected-interest check, which reads every line's article once more). SQLite always
// (files in a temporary folder); PostgreSQL when QUORBIT_TEST_PG names a server, in
// databases made for the run and dropped after.
//
//   preinvoice_price_leave [--saves N] [--engine sqlite|postgresql] [--large N]
//
// The two databases take turns, in alternating order, so that a burst of load on the
// machine falls on both sizes alike; the ratio of the large to the small one is the
// median of the runs' ratios, and must stay at 1.5 or less.

#include "Median.h"
#include "SmallAndLargeDatabases.h"
#include "preinvoices/PreInvoiceGrid.h"
#include "platform/Database.h"
#include "platform/Prompt.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "session/Session.h"

#include <QElapsedTimer>
#include <cstdio>
#include <vector>

using namespace quorbit;
using quorbit::bench::median;

namespace {

constexpr int kLines = 300;

QString ArticleCode(qint64 i) { return QStringLiteral("ART%1").arg(i, 6, 10, QLatin1Char('0')); }

// A database with the articles, each with its stock row in warehouse 01.
class Store {
public:
    explicit Store(const ConnectionSettings& settings)
        : m_dm(m_session, m_prompt)
    {
        m_db.open(settings);
    }

    void create(qint64 articles)
    {
        CreateBaseSchema(m_db);
        m_db.insert(BaseTable("companias"), {{"cia_codigo", "01"}, {"cia_descripcion", "EMPRESA DE PRUEBA"}});
        m_db.insert(BaseTable("localidades"), {{"cia_codigo", "01"},
                                               {"loc_codigo", "01"},
                                               {"loc_descripcion", "PRINCIPAL"},
                                               {"loc_descuento_ventas", 10}});
        m_db.insert(BaseTable("parametros_fac"), {{"cia_codigo", "01"},
                                                  {"par_transparentar_itbis", "S"},
                                                  {"par_controlar_existencia_pos", "S"},
                                                  {"par_porciento_interes", 2}});
        Transaction tx(m_db);
        QList<Row> rows, stock;
        for (qint64 i = 0; i < articles; ++i) {
            rows << Row{{"cia_codigo", "01"},
                        {"tpi_codigo", "01"},
                        {"art_codigo", ArticleCode(i)},
                        {"art_descripcion", QStringLiteral("ARTICULO %1").arg(i)},
                        {"art_precio", 100 + i % 500},
                        {"art_estado", "A"},
                        {"unm_codigo", "UND"},
                        {"art_ind_impuesto", "S"},
                        {"art_porciento_itbis", 18},
                        {"art_controla_existencia", "S"},
                        {"art_modificar_precio", "S"},
                        {"art_margen_minimo_venta", 10},
                        {"art_markup_credito", 20}};
            stock << Row{{"cia_codigo", "01"},  {"tpi_codigo", "01"},          {"alm_codigo", "01"},
                         {"art_codigo", ArticleCode(i)}, {"ara_existencia", 1000000}, {"ara_costo_promedio", 50}};
            if (rows.size() == 5000) {
                m_db.insertBatch(BaseTable("articulos"), rows);
                m_db.insertBatch(BaseTable("articulos_almacen"), stock);
                rows.clear();
                stock.clear();
            }
        }
        if (!rows.isEmpty()) {
            m_db.insertBatch(BaseTable("articulos"), rows);
            m_db.insertBatch(BaseTable("articulos_almacen"), stock);
        }
        tx.commit();
        // As the server's autovacuum would after such a load: the planner learns the sizes.
        if (m_db.engine() == Engine::PostgreSQL)
            m_db.exec(QStringLiteral("ANALYZE"));
        m_articles = articles;
    }

    // The session and a 300-line credit pre-invoice over articles spread across the
    // catalogue, each line entered through the grid's article and quantity rules.
    void attach()
    {
        m_dm.AttachMainDatabase(m_db);
        m_session.CurrentCompany = "01";
        m_session.CurrentLocation = "01";
        m_session.CurrentInventoryType = "01";
        m_session.CompanyTaxRate = 18;
        m_session.CostMethod = "P";
        m_session.LocationIssuesNcf = true;
        const SessionContext ctx = m_dm.context();
        LoadPreInvoiceGridSettings(ctx, m_doc, m_state);
        m_state.warehouse = "01";
        m_state.stateWord = "P";
        m_doc.fac_fecha = QDate(2026, 6, 15);
        m_doc.cpa_codigo = "30";
        m_doc.paymentTermDays = 30;
        m_doc.mon_codigo = "DOP";
        m_doc.exchangeRate = 1;
        m_doc.financing.instalments = 6;
        for (int i = 0; i < kLines; ++i) {
            SaleLine line;
            line.art_codigo = ArticleCode(i * (m_articles / kLines));
            m_doc.lines << line;
            PreInvoiceArticleLeave(ctx, m_doc, m_state, i, CellLeaveEntry());
            m_doc.lines[i].quantity = 2;
            PreInvoiceQuantityLeave(ctx, m_doc, m_state, i);
        }
    }

    // One price left on the line in the middle of the document, then the save's
    // recalculation: the time of each, in milliseconds.
    std::pair<double, double> leavePriceAndRecalculate()
    {
        const SessionContext ctx = m_dm.context();
        const int row = kLines / 2;
        m_doc.lines[row].price = m_doc.lines[row].price == 150 ? 151 : 150;
        QElapsedTimer timer;
        timer.start();
        PreInvoicePriceLeave(ctx, m_doc, row);
        recalcular(ctx, m_doc, m_state, false);
        const double leave = timer.nsecsElapsed() / 1e6;
        timer.restart();
        const PreInvoiceRecalculation save = recalcular(ctx, m_doc, m_state, true);
        if (save.totals.net <= Money())
            throw UserError(QStringLiteral("the pre-invoice has no total"));
        return {leave, timer.nsecsElapsed() / 1e6};
    }

private:
    Database m_db;
    Session m_session;
    ScriptedPrompt m_prompt;
    Tfdatamodulo m_dm;
    SaleDocument m_doc;
    PreInvoiceGridState m_state;
    qint64 m_articles = 0;
};

void benchEngine(const char* name, const ConnectionSettings& smallSettings, const ConnectionSettings& largeSettings,
                 int runs, qint64 large)
{
    constexpr qint64 kSmall = 1000;
    Store small(smallSettings);
    small.create(kSmall);
    small.attach();
    Store big(largeSettings);
    QElapsedTimer timer;
    timer.start();
    big.create(large);
    std::printf("%s: filled to %lld articles in %.1f s\n", name, static_cast<long long>(large),
                timer.elapsed() / 1000.0);
    big.attach();

    for (int i = 0; i < 3; ++i) {  // warm-up
        small.leavePriceAndRecalculate();
        big.leavePriceAndRecalculate();
    }
    std::vector<double> smallLeave, bigLeave, smallSave, bigSave, ratios;
    for (int i = 0; i < runs; ++i) {
        std::pair<double, double> s, b;
        if (i % 2 == 0) {
            s = small.leavePriceAndRecalculate();
            b = big.leavePriceAndRecalculate();
        } else {
            b = big.leavePriceAndRecalculate();
            s = small.leavePriceAndRecalculate();
        }
        smallLeave.push_back(s.first);
        bigLeave.push_back(b.first);
        smallSave.push_back(s.second);
        bigSave.push_back(b.second);
        ratios.push_back((b.first + b.second) / (s.first + s.second));
    }
    std::printf("%s: %d runs on a %d-line credit pre-invoice, %lld articles and %lld\n", name, runs, kLines,
                static_cast<long long>(kSmall), static_cast<long long>(large));
    std::printf("%s: median price leave            %7.2f ms and %7.2f ms\n", name, median(smallLeave),
                median(bigLeave));
    std::printf("%s: median save's recalculation   %7.2f ms and %7.2f ms\n", name, median(smallSave),
                median(bigSave));
    std::printf("%s: ratio of both %.2f (median of the runs' ratios; target 1.5 or less: %s)\n", name,
                median(ratios), median(ratios) <= 1.5 ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunOnSmallAndLargeDatabases("preinvoice_price_leave", argc, argv, 200000, benchEngine);
}
