// Time of accepting a price in the item grid of the invoice that shows the financing
// interest inside each item's price: the price checks of the line, the interest rule
// over every line and the recalculation of every line and the totals, as the grid
// does when the price cell is left. On a 30-line and a 300-line credit invoice of one
// SQLite database (a file in a temporary folder) with 300 articles; the time per line
// of the large invoice must stay within 1.5 times that of the small one.
//
//   invoice_ti_price [--runs N]
//
// The two invoices take turns, in alternating order, so that a burst of load on the
// machine falls on both alike; the ratio is the median of the runs' ratios.

#include "Median.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "session/Session.h"
#include "variants/InterestTransparentGrid.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

using namespace quorbit;
using quorbit::bench::median;

namespace {

constexpr int kArticles = 300;

QString ArticleCode(int i) { return QStringLiteral("ART%1").arg(i, 6, 10, QLatin1Char('0')); }

void Fill(Database& db)
{
    CreateBaseSchema(db);
    db.insert(BaseTable("companias"), {{"cia_codigo", "01"}, {"cia_descripcion", "EMPRESA DE PRUEBA"}});
    db.insert(BaseTable("localidades"),
              {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"loc_descripcion", "PRINCIPAL"}});
    db.insert(BaseTable("parametros_fac"), {{"cia_codigo", "01"}, {"par_transparentar_itbis", "S"}});
    db.insert(BaseTable("tipos_documentos"),
              {{"cia_codigo", "01"}, {"tdo_codigo", "FT"}, {"tdo_descripcion", "FACTURA"}, {"tdo_afecta_cxc", "S"}});
    Transaction tx(db);
    QList<Row> articles, stock;
    for (int i = 0; i < kArticles; ++i) {
        articles << Row{{"cia_codigo", "01"},
                        {"tpi_codigo", "01"},
                        {"art_codigo", ArticleCode(i)},
                        {"art_descripcion", QStringLiteral("ARTICULO %1").arg(i)},
                        {"art_precio", 1000 + i},
                        {"art_estado", "A"},
                        {"unm_codigo", "UND"},
                        {"art_ind_impuesto", "S"},
                        {"art_porciento_itbis", 18},
                        {"art_controla_existencia", "S"},
                        {"art_modificar_precio", "S"}};
        stock << Row{{"cia_codigo", "01"},          {"tpi_codigo", "01"},         {"alm_codigo", "01"},
                     {"art_codigo", ArticleCode(i)}, {"ara_existencia", 1000000}, {"ara_costo_promedio", 50 + i}};
    }
    db.insertBatch(BaseTable("articulos"), articles);
    db.insertBatch(BaseTable("articulos_almacen"), stock);
    tx.commit();
}

// A credit invoice of `lines` lines over the articles, each line entered through the
// grid's article, quantity and price rules.
class Invoice {
public:
    Invoice(Database& db, int lines)
        : m_dm(m_session, m_prompt)
    {
        m_dm.AttachMainDatabase(db);
        m_session.CurrentCompany = "01";
        m_session.CurrentLocation = "01";
        m_session.CurrentInventoryType = "01";
        m_session.CompanyTaxRate = 18;
        m_session.CostMethod = "P";
        m_session.LocationIssuesNcf = true;
        const SessionContext ctx = m_dm.context();
        LoadInterestTransparentGridSettings(ctx, m_doc, m_state);
        m_state.initialAmount = Money::fromWhole(5000);
        m_state.interestPercent = 2;
        m_state.instalments = 12;
        m_doc.tdo_codigo = "FT";
        m_doc.creditDocument = true;
        m_doc.fac_fecha = QDate(2026, 6, 15);
        m_doc.mon_codigo = "DOP";
        m_doc.exchangeRate = 1;
        for (int i = 0; i < lines; ++i) {
            SaleLine line;
            line.alm_codigo = QStringLiteral("01");
            line.art_codigo = ArticleCode(i * (kArticles / lines));
            m_doc.lines << line;
            InterestTransparentArticleLeave(ctx, m_doc, m_state, i, CellLeaveEntry());
            m_doc.lines[i].quantity = 2;
            InterestTransparentQuantityLeave(ctx, m_doc, i, ItemGridPolicy());
            InterestTransparentPriceLeave(ctx, m_doc, m_state, i);
        }
        m_doc.lines << SaleLine();  // the entry row
    }

    int lines() const { return int(m_doc.lines.size()) - 1; }

    // One price accepted on the line in the middle of the invoice, in milliseconds.
    double acceptPrice()
    {
        const SessionContext ctx = m_dm.context();
        SaleLine& line = m_doc.lines[lines() / 2];
        line.priceWithoutInterest = line.priceWithoutInterest == 1500 ? 1501 : 1500;
        QElapsedTimer timer;
        timer.start();
        const auto totals = InterestTransparentPriceLeave(ctx, m_doc, m_state, lines() / 2);
        const double elapsed = timer.nsecsElapsed() / 1e6;
        if (!totals || totals->net <= Money())
            throw UserError(QStringLiteral("the invoice has no total"));
        return elapsed;
    }

private:
    Session m_session;
    ScriptedPrompt m_prompt;
    Tfdatamodulo m_dm;
    SaleDocument m_doc;
    InterestTransparentGridState m_state;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int runs = 200;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == "--runs")
            runs = qMax(1, args[i + 1].toInt());
    try {
        QTemporaryDir dir;
        ConnectionSettings settings;
        settings.engine = Engine::SQLite;
        settings.database = dir.filePath("invoice.db");
        Database db;
        db.open(settings);
        Fill(db);
        Invoice small(db, 30);
        Invoice large(db, 300);
        for (int i = 0; i < 5; ++i) {  // warm-up
            small.acceptPrice();
            large.acceptPrice();
        }
        std::vector<double> smallTimes, largeTimes, ratios;
        for (int i = 0; i < runs; ++i) {
            double s = 0, l = 0;
            if (i % 2 == 0) {
                s = small.acceptPrice();
                l = large.acceptPrice();
            } else {
                l = large.acceptPrice();
                s = small.acceptPrice();
            }
            smallTimes.push_back(s);
            largeTimes.push_back(l);
            ratios.push_back((l / large.lines()) / (s / small.lines()));
        }
        std::printf("SQLite: %d runs, accepting a price on a %d-line and a %d-line invoice\n", runs, small.lines(),
                    large.lines());
        std::printf("SQLite: median %7.3f ms (%.4f ms a line) and %7.3f ms (%.4f ms a line)\n", median(smallTimes),
                    median(smallTimes) / small.lines(), median(largeTimes), median(largeTimes) / large.lines());
        const double ratio = median(ratios);
        std::printf("SQLite: ratio of the time a line %.2f (median of the runs' ratios; target 1.5 or less: %s)\n",
                    ratio, ratio <= 1.5 ? "met" : "MISSED");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "invoice_ti_price: %s\n", e.what());
        return 1;
    }
}
