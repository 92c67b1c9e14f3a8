// Time of the field lookup of articles by part of their description over a
// catalogue of 200,000 articles on SQLite (a file in a temporary folder): the
// generic lookup (the first rows in description order, as the lookup window shows
// them) and, for comparison, the article search window's query (every matching
// article with its price including tax and its total stock, no row limit).
//
//   lookup [--articles N] [--runs N] [--database FILE]
//
// --database keeps the catalogue in that file and takes it from there on later runs.
//
// Each term is looked up --runs times; the median is printed next to the 100 ms
// the lookup has to answer within.

#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "schema/BaseSchema.h"
#include "session/FieldLookup.h"
#include "session/SearchWindowsQueries.h"
#include "session/Session.h"
#include "session/SessionContext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

using namespace quorbit;

namespace {

constexpr double kTargetMs = 100.0;

// Descriptions as a hardware and building-supplies store writes them: product,
// kind, size and brand, with the supplier's model number.
QString description(std::mt19937& random, int index)
{
    static const char* const products[] = {
        "CEMENTO", "BLOQUE", "VARILLA", "TUBO PVC", "CODO PVC", "PINTURA", "TORNILLO", "CLAVO", "ALAMBRE",
        "CABLE ELECTRICO", "BOMBILLO LED", "INTERRUPTOR", "TOMACORRIENTE", "LLAVE DE PASO", "MANGUERA",
        "CERAMICA PISO", "PORCELANATO", "INODORO", "LAVAMANOS", "FREGADERO", "BROCHA", "RODILLO", "SELLADOR",
        "IMPERMEABILIZANTE", "ZINC", "PLYWOOD", "MADERA PINO", "CANDADO", "BISAGRA", "CERRADURA", "TALADRO",
        "SIERRA", "MARTILLO", "DESTORNILLADOR", "ALICATE", "CINTA METRICA", "NIVEL", "CARRETILLA", "PALA", "PICO"};
    static const char* const kinds[] = {"GRIS", "BLANCO", "GALVANIZADO", "ACRILICO", "ESMALTE", "SATINADO",
                                        "INOXIDABLE", "REFORZADO", "DOBLE", "SENCILLO", "INDUSTRIAL",
                                        "ECONOMICO", "PROFESIONAL", "ROSCADO", "LISO", "NEGRO", "ROJO"};
    static const char* const sizes[] = {"1/2\"", "3/4\"", "1\"", "2\"", "3/8", "6\"", "8\"", "42.5KG", "GALON",
                                        "CUBETA", "1 LB", "10 PIES", "20 PIES", "12 AWG", "60X60", "4X8"};
    static const char* const brands[] = {"CEMEX", "TROPICAL", "POPULAR", "TRUPER", "STANLEY", "AMANCO",
                                         "PHILIPS", "LEVITON", "CORONA", "DURAPLAST", "SHERWIN", "BOSCH",
                                         "MAKITA", "YALE", "PHELPS DODGE", "INDUSTRIAS NACIONALES"};
    auto pick = [&random](const auto& list) {
        return QString::fromUtf8(list[std::uniform_int_distribution<size_t>(0, std::size(list) - 1)(random)]);
    };
    return QStringLiteral("%1 %2 %3 %4 MOD %5")
        .arg(pick(products), pick(kinds), pick(sizes), pick(brands))
        .arg(100000 + index * 7 % 900000);
}

void prepare(Database& db, int articles)
{
    CreateBaseSchema(db);
    db.insert(BaseTable("companias"), {{"cia_codigo", "01"}, {"cia_descripcion", "FERRETERIA DE PRUEBA"}});
    std::mt19937 random(20260610);
    QList<Row> rows;
    QList<Row> stock;
    Transaction tx(db);
    for (int i = 0; i < articles; ++i) {
        const QString code = QStringLiteral("ART%1").arg(i, 6, 10, QLatin1Char('0'));
        rows.append(Row{{"cia_codigo", "01"},
                        {"tpi_codigo", "01"},
                        {"art_codigo", code},
                        {"art_descripcion", description(random, i)},
                        {"art_referencia", QStringLiteral("R-%1").arg(i)},
                        {"art_codigo_barra", QStringLiteral("746%1").arg(i, 9, 10, QLatin1Char('0'))},
                        {"art_precio", 10 + i % 5000},
                        {"art_estado", "A"}});
        stock.append(Row{{"cia_codigo", "01"}, {"tpi_codigo", "01"}, {"alm_codigo", "01"}, {"art_codigo", code},
                         {"ara_existencia", i % 250}});
        if (i % 3 == 0)
            stock.append(Row{{"cia_codigo", "01"}, {"tpi_codigo", "01"}, {"alm_codigo", "02"}, {"art_codigo", code},
                             {"ara_existencia", i % 40}});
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

struct Timing {
    double medianMs = 0;
    qsizetype rows = 0;
};

Timing measure(int runs, const std::function<qsizetype()>& lookup)
{
    std::vector<double> times;
    Timing timing;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        timing.rows = lookup();
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    timing.medianMs = times[times.size() / 2];
    return timing;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int articles = 200000;
    int runs = 11;
    QString file;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--articles")
            articles = qMax(1, args[i + 1].toInt());
        else if (args[i] == "--runs")
            runs = qMax(1, args[i + 1].toInt());
        else if (args[i] == "--database")
            file = args[i + 1];
    }
    bool allUnder = true;
    try {
        QTemporaryDir dir;
        ConnectionSettings settings;
        settings.engine = Engine::SQLite;
        settings.database = file.isEmpty() ? dir.filePath("bench.db") : file;
        const bool existing = !file.isEmpty() && QFileInfo::exists(file);
        Database db;
        db.open(settings);
        QElapsedTimer clock;
        clock.start();
        if (existing)
            articles = db.scalar(QStringLiteral("SELECT COUNT(*) FROM articulos")).toInt();
        else
            prepare(db, articles);
        std::printf("lookup: %d articles on SQLite (written in %.1f s), median of %d runs\n", articles,
                    clock.elapsed() / 1000.0, runs);

        Session session;
        session.CurrentCompany = "01";
        session.CurrentInventoryType = "01";
        session.CompanyTaxRate = 18;
        ScriptedPrompt prompt;
        SessionContext ctx{db, session, prompt};
        const FieldLookupSource source = PrepareFieldLookup(ctx, QStringLiteral("ART_CODIGO_COMPONENTE"));

        // A frequent word, a rarer phrase, one model number, and a text no article holds.
        const QStringList terms = {"cemento", "tubo pvc gris", "mod 100700", "zzz no existe"};
        std::printf("\ngeneric lookup by description (first %d rows in description order):\n",
                    kFieldLookupRowLimit);
        for (const QString& term : terms) {
            const Timing t = measure(runs, [&] {
                return RunFieldLookup(ctx, source, LookupSearchBy::Description, term).size();
            });
            const bool under = t.medianMs < kTargetMs;
            allUnder = allUnder && under;
            std::printf("  %-16s %6.1f ms  %4lld rows  %s\n", qPrintable('"' + term + '"'), t.medianMs,
                        static_cast<long long>(t.rows), under ? "under 100 ms" : "OVER 100 ms");
        }
        std::printf("\narticle search window query (every match, price with tax and stock):\n");
        for (const QString& term : terms) {
            const Timing t = measure(runs, [&] {
                return SearchArticles(ctx, ArticleSearchBy::Description, term).rows.size();
            });
            std::printf("  %-16s %6.1f ms  %6lld rows\n", qPrintable('"' + term + '"'), t.medianMs,
                        static_cast<long long>(t.rows));
        }
    } catch (const UserError& e) {
        std::fprintf(stderr, "lookup: %s\n", qPrintable(e.text()));
        return 1;
    }
    std::printf("\ngeneric lookup %s\n", allUnder ? "under 100 ms for every term" : "OVER 100 ms for some term");
    return allUnder ? 0 : 2;
}
