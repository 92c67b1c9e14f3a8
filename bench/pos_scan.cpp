// Time of ringing up a sale at the point of sale on SQLite (a file in a temporary
// folder) over a catalogue of 200,000 articles, 100,000 of them with a bar code:
// scanning 100 items into a sale (half by article code, half by bar code, every
// tenth a stock-controlled article), and the recalculation of a 300-line sale
// (costs and stock of every line, a global discount, amounts and totals).
//
//   pos_scan [--articles N] [--runs N]
//
// Each measure is taken --runs times; the median is printed.

#include "Median.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "pos/PosItemEntry.h"
#include "pos/PosRecalculation.h"
#include "schema/BaseSchema.h"
#include "session/Session.h"
#include "session/SessionContext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace quorbit;
using quorbit::bench::median;

namespace {

QString ArticleCode(int i) { return QStringLiteral("ART%1").arg(i, 6, 10, QLatin1Char('0')); }
QString BarCode(int i) { return QStringLiteral("746%1").arg(i, 9, 10, QLatin1Char('0')); }

void prepare(Database& db, int articles)
{
    CreateBaseSchema(db);
    db.insert(BaseTable("companias"), {{"cia_codigo", "01"}, {"cia_descripcion", "FERRETERIA DE PRUEBA"}});
    QList<Row> rows;
    QList<Row> stock;
    Transaction tx(db);
    for (int i = 0; i < articles; ++i) {
        const bool controlled = i % 10 == 0;
        Row row{{"cia_codigo", "01"},
                {"tpi_codigo", "01"},
                {"art_codigo", ArticleCode(i)},
                {"art_descripcion", QStringLiteral("ARTICULO %1").arg(i)},
                {"art_precio", 100 + i % 5000},
                {"art_estado", "A"},
                {"unm_codigo", "UND"},
                {"art_ind_facturable", "S"},
                {"art_ind_impuesto", "S"},
                {"art_porciento_itbis", 18},
                {"art_aplica_descuento", "S"},
                {"art_controla_existencia", controlled ? "S" : "N"}};
        if (i % 2 == 1)
            row.insert("art_codigo_barra", BarCode(i));
        rows.append(row);
        stock.append(Row{{"cia_codigo", "01"}, {"tpi_codigo", "01"}, {"alm_codigo", "01"}, {"art_codigo", ArticleCode(i)},
                         {"ara_existencia", 1000000}, {"ara_costo_promedio", 50}});
        if (rows.size() == 5000) {
            db.insertBatch(BaseTable("articulos"), rows);
            db.insertBatch(BaseTable("articulos_almacen"), stock);
            rows.clear();
            stock.clear();
        }
    }
    db.insertBatch(BaseTable("articulos"), rows);
    db.insertBatch(BaseTable("articulos_almacen"), stock);
    tx.commit();
    db.exec(QStringLiteral("ANALYZE"));
}


PosSale NewSale()
{
    PosSale sale;
    sale.header.documentType = "FT";
    sale.header.customerCode = "CONTADO";
    sale.header.drawerCode = "C1";
    sale.header.receiptTypeDigits = "32";
    sale.header.saleDate = QDate(2026, 6, 15);
    return sale;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int articles = 200000;
    int runs = 7;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--articles")
            articles = qMax(1000, args[i + 1].toInt());
        else if (args[i] == "--runs")
            runs = qMax(1, args[i + 1].toInt());
    }
    try {
        QTemporaryDir dir;
        ConnectionSettings settings;
        settings.engine = Engine::SQLite;
        settings.database = dir.filePath("bench.db");
        Database db;
        db.open(settings);
        QElapsedTimer clock;
        clock.start();
        prepare(db, articles);
        std::printf("pos_scan: %d articles, %d bar codes on SQLite (written in %.1f s), median of %d runs\n",
                    articles, articles / 2, clock.elapsed() / 1000.0, runs);

        Session session;
        session.CurrentCompany = "01";
        session.CurrentLocation = "001";
        session.CurrentInventoryType = "01";
        session.CurrentDivision = "D1";
        session.LocationIssuesNcf = true;
        session.CostMethod = "P";
        session.StockControlEnabled = true;
        session.UserIsCashier = true;
        ScriptedPrompt prompt;
        SessionContext ctx{db, session, prompt};
        PosFormState state;
        state.warehouse = "01";
        state.transparentItbis = true;

        const int step = articles / 100;
        const double scan = median(runs, [&] {
            PosSale sale = NewSale();
            for (int i = 0; i < 100; ++i) {
                // Even positions by article code, odd ones by bar code.
                const int index = i * step + (i % 2);
                sale.entry.articleCode = i % 2 == 0 ? ArticleCode(index) : BarCode(index);
                PostEntryLine(ctx, sale, state, -1, false);
            }
            if (sale.lines.size() != 100)
                throw UserError(QStringLiteral("%1 lines rung up instead of 100").arg(sale.lines.size()));
        });
        std::printf("  scanning 100 items into a sale  %8.1f ms  (%.2f ms an item)\n", scan, scan / 100);

        PosSale large = NewSale();
        for (int i = 0; i < 300; ++i) {
            large.entry.articleCode = ArticleCode(i * (articles / 300));
            PostEntryLine(ctx, large, state, -1, false);
        }
        large.header.globalDiscountPercent = 5;
        const double recalculation = median(runs, [&] {
            PosSale sale = large;
            Recalcular(ctx, sale, state);
        });
        std::printf("  Recalcular of a 300-line sale   %8.1f ms\n", recalculation);
    } catch (const UserError& e) {
        std::fprintf(stderr, "pos_scan: %s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
