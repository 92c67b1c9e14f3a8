// Time of entering one line on the transport-vehicle invoice's item grid, on a
// document that already holds 9 lines (the 10th line) and on one that holds 299 (the
// 300th): the article typed and its cell left (the line filled, its price proposed,
// every line recomputed), the quantity, the proposed price and the discount each
// left with Enter, which adds the next row. The grid is the screen's own panel with
// the transport-vehicle layout and policy, a vehicle chosen (its capacity is each
// article's quantity), over a catalogue of 1,000 articles. SQLite always (a file in a
// temporary folder); PostgreSQL when QUORBIT_TEST_PG names a server, in a database
// made for the run and dropped after.
//
//   transport_vehicle_grid [--runs N] [--engine sqlite|postgresql]
//
// The two documents take turns, in alternating order, so that a burst of load on the
// machine falls on both alike; the ratio of the 300th line to the 10th is the median
// of the runs' ratios, and must stay at 1.5 or less.

#include "Median.h"
#include "variants/TransportVehicleGrid.h"
#include "sales/InvoicePricing.h"
#include "sales/ui/ItemGridPanel.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ui/RuleGrid.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "session/Session.h"
#include "support/TestServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>
#include <cstdio>
#include <memory>

using namespace quorbit;

namespace {

constexpr int kArticles = 1000;
constexpr int kArticleColumn = 1;
constexpr int kQuantityColumn = 6;

QString ArticleCode(int i) { return QStringLiteral("ART%1").arg(i, 6, 10, QLatin1Char('0')); }

void CreateCatalogue(Database& db)
{
    CreateBaseSchema(db);
    db.insert(BaseTable("companias"), {{"cia_codigo", "01"}, {"cia_descripcion", "EMPRESA DE PRUEBA"}});
    db.insert(BaseTable("localidades"),
              {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"loc_descripcion", "PRINCIPAL"},
               {"loc_descuento_ventas", 10}});
    db.insert(BaseTable("parametros_fac"), {{"cia_codigo", "01"}, {"par_transparentar_itbis", "S"}});
    db.insert(BaseTable("tipos_documentos"), {{"cia_codigo", "01"}, {"tdo_codigo", "FC"},
                                              {"tdo_descripcion", "FACTURA CONTADO"}, {"tdo_afecta_cxc", "N"}});
    db.insert(BaseTable("unidades_medidas"), {{"unm_codigo", "UND"}, {"unm_descripcion", "UNIDAD"}});
    Transaction tx(db);
    QList<Row> rows, stock;
    for (int i = 0; i < kArticles; ++i) {
        rows << Row{{"cia_codigo", "01"},          {"tpi_codigo", "01"},
                    {"art_codigo", ArticleCode(i)}, {"art_descripcion", QStringLiteral("ARTICULO %1").arg(i)},
                    {"art_precio", 100 + i % 500},  {"art_otro_precio", 90 + i % 500},
                    {"art_estado", "A"},            {"unm_codigo", "UND"},
                    {"art_ind_impuesto", "S"},      {"art_controla_existencia", "S"},
                    {"art_modificar_precio", "S"},  {"art_margen_minimo_venta", 10}};
        stock << Row{{"cia_codigo", "01"},          {"tpi_codigo", "01"},         {"alm_codigo", "01"},
                     {"art_codigo", ArticleCode(i)}, {"ara_existencia", 1000000}, {"ara_costo_promedio", 50}};
    }
    db.insertBatch(BaseTable("articulos"), rows);
    db.insertBatch(BaseTable("articulos_almacen"), stock);
    tx.commit();
    if (db.engine() == Engine::PostgreSQL)
        db.exec(QStringLiteral("ANALYZE"));
}

// One invoice on the panel, holding `lines` - 1 lines entered through the grid; each
// run enters the next one on top of them.
class Invoice {
public:
    Invoice(const ConnectionSettings& settings, int lines)
        : m_dm(m_session, m_prompt)
        , m_line(lines - 1)
    {
        m_db.open(settings);
        m_dm.AttachMainDatabase(m_db);
        m_session.CurrentCompany = "01";
        m_session.CurrentLocation = "01";
        m_session.CurrentInventoryType = "01";
        m_session.CompanyCurrency = "DOP";
        m_session.CompanyTaxRate = 18;
        m_session.CostMethod = "P";
        m_session.DefaultWarehouse = "01";
        m_session.LocationIssuesNcf = true;
        m_session.StockControlEnabled = true;
        m_doc.settings = LoadInvoiceSettings(m_dm.context());
        m_doc.settings.userMayChangePrices = true;
        m_doc.tdo_codigo = "FC";
        m_doc.documentIssuesNcf = true;
        m_doc.mon_codigo = "DOP";
        m_doc.exchangeRate = 1;
        m_doc.fac_fecha = QDate(2026, 6, 15);
        m_state->vehicleCapacity = 5;
        m_panel = std::make_unique<ItemGridPanel>(m_dm, m_doc, TransportVehicleItemGridLayout(),
                                                  TransportVehicleItemGridPolicy(m_state));
        m_panel->show();
        for (int i = 0; i < m_line; ++i)
            enter(i);
        m_panel->readLines();
        m_entered = m_doc.lines.mid(0, m_line);
    }

    // The next line entered on the lines already there, in milliseconds.
    double enterNext()
    {
        m_doc.lines = m_entered;
        m_panel->showLines();
        m_panel->grid()->setRowCount(m_line + 1);
        QElapsedTimer timer;
        timer.start();
        enter(m_line);
        const double elapsed = timer.nsecsElapsed() / 1e6;
        if (m_panel->grid()->rowCount() != m_line + 2 || !m_prompt.shown.isEmpty())
            throw UserError(QStringLiteral("line %1 was not entered: %2").arg(m_line + 1).arg(m_prompt.shown.join(" | ")));
        return elapsed;
    }

private:
    // Article, then Enter through the quantity, the price and the discount.
    void enter(int row)
    {
        RuleGrid* grid = m_panel->grid();
        grid->moveCursor(row, kArticleColumn);
        m_panel->enterCell();
        grid->setCell(row, kArticleColumn, ArticleCode(row * (kArticles / 300)));
        m_panel->keyDown(Qt::Key_Return, Qt::NoModifier);
        grid->setCell(row, kQuantityColumn, QStringLiteral("2"));
        for (int i = 0; i < 3; ++i)
            m_panel->keyDown(Qt::Key_Return, Qt::NoModifier);
    }

    Database m_db;
    Session m_session;
    ScriptedPrompt m_prompt;
    Tfdatamodulo m_dm;
    SaleDocument m_doc;
    std::shared_ptr<TransportVehicleGridState> m_state = std::make_shared<TransportVehicleGridState>();
    std::unique_ptr<ItemGridPanel> m_panel;
    int m_line;
    QList<SaleLine> m_entered;
};

void Measure(const char* engine, const ConnectionSettings& settings, int runs)
{
    {
        Database db;
        db.open(settings);
        CreateCatalogue(db);
    }
    Invoice tenth(settings, 10);
    Invoice threeHundredth(settings, 300);
    const bench::InterleavedTimes times =
        bench::interleaved(runs, [&] { return tenth.enterNext(); }, [&] { return threeHundredth.enterNext(); });
    std::printf("%s: %d runs, %d articles\n", engine, runs, kArticles);
    bench::reportLargeToSmall(engine, "entering the 10th line and the 300th", times);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int runs = 50;
    QString engine;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--runs")
            runs = qMax(1, args[i + 1].toInt());
        else if (args[i] == "--engine")
            engine = args[i + 1].toLower();
    }
    try {
        QTemporaryDir dir;
        if (engine.isEmpty() || engine == "sqlite") {
            ConnectionSettings sqlite;
            sqlite.engine = Engine::SQLite;
            sqlite.database = dir.filePath("grid.db");
            Measure("SQLite", sqlite, runs);
        }
        const bool wantPostgres = engine.isEmpty() || engine == "postgresql";
        if (wantPostgres && !qEnvironmentVariableIsEmpty("QUORBIT_TEST_PG")) {
            const auto admin = [](const QString& sql) {
                Database db;
                db.open(test::TestPostgresServer("postgres"));
                db.exec(sql);
            };
            const QString name = "quorbit_bench_" + QUuid::createUuid().toString(QUuid::Id128) + "_grid";
            admin("CREATE DATABASE " + name);
            try {
                Measure("PostgreSQL", test::TestPostgresServer(name), runs);
            } catch (...) {
                admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
                throw;
            }
            admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        } else if (wantPostgres) {
            std::printf("PostgreSQL: not measured (QUORBIT_TEST_PG is not set)\n");
        }
    } catch (const UserError& e) {
        std::fprintf(stderr, "transport_vehicle_grid: %s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
