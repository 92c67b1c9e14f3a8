// Time of the article searches over a catalogue of articles on SQLite (a file in a
// temporary folder, or the one --database names), each beside the same statements
// run through SQLite's own C interface, as the sqlite3 shell runs them:
//
//   - the article search window ("Consulta de Productos") opening with no text: its
//     first page, prices with tax and stock of the rows shown;
//   - the same window with a typed term (first page);
//   - scrolling that window down to row 1,000 (the pages read one after another);
//   - the generic field lookup of articles by description, once per key as a term is
//     typed (the window itself waits for a pause in the typing before it asks).
//
//   lookup [--articles N] [--runs N] [--database FILE]
//
// --database keeps the catalogue in that file and takes it from there on later runs
// (brought up to the current schema's indexes first). Each measure is the median of
// --runs runs; the ratio is the program's time over SQLite's own. For a typed term
// SQLite runs what the program runs: the count of the index's candidates (through
// the trigram table for a term of three characters or more, through the index of
// short terms for one of one or two) and then the search with or without them, as
// the count decided. Beside it, "plain LIKE" is SQLite running the search
// without the index, reading every description. The process's peak memory
// (ru_maxrss) is printed at the end.

#include "Median.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "schema/ArticleTrigramIndex.h"
#include "schema/BaseSchema.h"
#include "schema/SchemaUpgrade.h"
#include "session/DescriptionCandidates.h"
#include "session/FieldLookup.h"
#include "session/SearchPageModel.h"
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
#include <optional>
#include <random>
#include <sqlite3.h>
#include <sys/resource.h>
#include <vector>

using namespace quorbit;
using quorbit::bench::median;

namespace {

constexpr double kTargetMs = 100.0;
constexpr int kScrollRows = 1000;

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
        const QString code = QStringLiteral("ART%1").arg(i, 7, 10, QLatin1Char('0'));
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


// The same statements through SQLite's C interface: prepared, bound, every column
// of every row read as text, finalized.
class RawSqlite {
public:
    explicit RawSqlite(const QString& file)
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw UserError(QStringLiteral("sqlite3_open_v2: %1").arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
    }
    ~RawSqlite() { sqlite3_close(m_db); }
    RawSqlite(const RawSqlite&) = delete;
    RawSqlite& operator=(const RawSqlite&) = delete;

    qsizetype run(const BoundStatement& statement)
    {
        sqlite3_stmt* stmt = nullptr;
        const QByteArray sql = statement.sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
            throw UserError(QStringLiteral("sqlite3_prepare_v2: %1").arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
        int at = 1;
        for (const QVariant& value : statement.params) {
            switch (value.metaType().id()) {
            case QMetaType::Int:
            case QMetaType::LongLong: sqlite3_bind_int64(stmt, at, value.toLongLong()); break;
            case QMetaType::Double: sqlite3_bind_double(stmt, at, value.toDouble()); break;
            default: {
                const QByteArray text = value.toString().toUtf8();
                sqlite3_bind_text(stmt, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
            }
            ++at;
        }
        qsizetype rows = 0;
        qsizetype bytes = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                sqlite3_column_text(stmt, c);
                bytes += sqlite3_column_bytes(stmt, c);
            }
            ++rows;
        }
        sqlite3_finalize(stmt);
        return bytes >= 0 ? rows : 0;
    }

private:
    sqlite3* m_db = nullptr;
};

struct Line {
    QString what;
    double programMs = 0;
    double sqliteMs = 0;
    qsizetype rows = 0;
    double plainLikeMs = -1;  // none: the search reads no description by LIKE
};

void print(const Line& line)
{
    const QString plain = line.plainLikeMs < 0 ? QString() : QString::asprintf("%8.1f ms", line.plainLikeMs);
    std::printf("  %-44s %8.1f ms %8.1f ms %6.2fx %7lld rows %11s %s\n", qPrintable(line.what), line.programMs,
                line.sqliteMs, line.sqliteMs > 0 ? line.programMs / line.sqliteMs : 0.0,
                static_cast<long long>(line.rows), qPrintable(plain),
                line.programMs < kTargetMs ? "" : "OVER 100 ms");
}

// The count the program runs before a search of a typed description term, when it
// runs one (the database has an index that can answer for the term).
std::optional<BoundStatement> candidatesCount(Database& db, const QString& term)
{
    const DescriptionCandidates candidates = PossibleDescriptionCandidates(db, term.toUpper());
    if (candidates.isEmpty())
        return std::nullopt;
    return DescriptionCandidatesCount(candidates);
}

long peakMemoryMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;  // kilobytes on Linux
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int articles = 200000;
    int runs = 5;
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
        if (existing) {
            UpgradeDatabaseSchema(db);
            articles = db.scalar(QStringLiteral("SELECT COUNT(*) FROM articulos")).toInt();
        } else {
            prepare(db, articles);
        }
        std::printf("lookup: %d articles on SQLite (%s in %.1f s, %s trigram index, %s index of short terms), "
                    "median of %d runs; memory before the searches %ld MB\n",
                    articles, existing ? "upgraded" : "written", clock.elapsed() / 1000.0,
                    HasArticleTrigramIndex(db) ? "with" : "without", HasArticleShortTermIndex(db) ? "with" : "without",
                    runs, peakMemoryMb());
        RawSqlite raw(settings.database);

        Session session;
        session.CurrentCompany = "01";
        session.CurrentInventoryType = "01";
        session.CompanyTaxRate = 18;
        ScriptedPrompt prompt;
        SessionContext ctx{db, session, prompt};

        std::printf("\n  %-44s %11s %11s %7s %12s %11s\n", "", "program", "sqlite3 C", "ratio", "",
                    "plain LIKE");
        std::printf("article search window (pages of %d rows):\n", SearchPageModel::kDefaultPageSize);
        // The window chooses the candidates once for the typed text, then reads pages.
        auto windowQuery = [&](ArticleSearchBy by, const QString& text, const DescriptionCandidates& candidates) {
            return [&, by, text, candidates](int offset, int rows) {
                return ArticleSearchQuery(db.dialect(), session, by, text, {offset, rows}, candidates);
            };
        };
        const struct {
            const char* what;
            ArticleSearchBy by;
            QString text;
        } opens[] = {
            {"no text, first page", ArticleSearchBy::Description, ""},
            {"by code, no text, first page", ArticleSearchBy::Code, ""},
            {"typed \"cemento\", first page", ArticleSearchBy::Description, "CEMENTO"},
            {"typed \"tubo pvc gris\", first page", ArticleSearchBy::Description, "TUBO PVC GRIS"},
            {"typed \"mod 100700\", first page", ArticleSearchBy::Description, "MOD 100700"},
            {"typed \"zz\", first page", ArticleSearchBy::Description, "ZZ"},
            {"bar code 746000012345", ArticleSearchBy::BarCode, "746000012345"},
        };
        for (const auto& open : opens) {
            SearchPageModel model;
            Line line;
            line.what = QString::fromUtf8(open.what);
            line.programMs = median(runs, [&] {
                model.start(db, windowQuery(open.by, open.text, ArticleDescriptionCandidates(db, open.by, open.text)));
            });
            line.rows = model.rowCount();
            const DescriptionCandidates candidates = ArticleDescriptionCandidates(db, open.by, open.text);
            const BoundStatement first = windowQuery(open.by, open.text, candidates)(0, model.pageSize());
            const auto count = open.by == ArticleSearchBy::Description && !open.text.isEmpty()
                                   ? candidatesCount(db, open.text)
                                   : std::nullopt;
            line.sqliteMs = median(runs, [&] {
                if (count)
                    raw.run(*count);
                raw.run(first);
            });
            if (open.by == ArticleSearchBy::Description && !open.text.isEmpty()) {
                const BoundStatement plain = windowQuery(open.by, open.text, {})(0, model.pageSize());
                line.plainLikeMs = median(runs, [&] { raw.run(plain); });
            }
            allUnder = allUnder && line.programMs < kTargetMs;
            print(line);
        }
        {
            Line line;
            line.what = QStringLiteral("no text, scrolled to row %1").arg(kScrollRows);
            const auto query = windowQuery(ArticleSearchBy::Description, QString(), {});
            line.programMs = median(runs, [&] {
                SearchPageModel model;
                model.start(db, query);
                while (model.rowCount() < kScrollRows && model.canFetchMore())
                    model.fetchMore();
                line.rows = model.rowCount();
            });
            line.sqliteMs = median(runs, [&] {
                for (int offset = 0; offset < kScrollRows; offset += SearchPageModel::kDefaultPageSize)
                    raw.run(query(offset, SearchPageModel::kDefaultPageSize));
            });
            print(line);
        }

        const FieldLookupSource source = PrepareFieldLookup(ctx, QStringLiteral("ART_CODIGO_COMPONENTE"));
        std::printf("\nfield lookup by description, per key (first %d rows; slowest key / all keys):\n",
                    kFieldLookupRowLimit);
        for (const QString& term : {QStringLiteral("CEMENTO"), QStringLiteral("MOD 100700"), QStringLiteral("ZZZ")}) {
            double slowest = 0, slowestRaw = 0, slowestPlain = 0, total = 0, totalRaw = 0, totalPlain = 0;
            qsizetype rows = 0;
            for (int length = 1; length <= term.size(); ++length) {
                const QString typed = term.left(length);
                const double ms = median(runs, [&] {
                    rows = RunFieldLookup(ctx, source, LookupSearchBy::Description, typed).size();
                });
                const BoundStatement statement =
                    FieldLookupQuery(db.dialect(), session, source, LookupSearchBy::Description, typed,
                                     kFieldLookupRowLimit,
                                     FieldLookupCandidates(db, source, LookupSearchBy::Description, typed));
                const auto count = candidatesCount(db, typed);
                const double rawMs = median(runs, [&] {
                    if (count)
                        raw.run(*count);
                    raw.run(statement);
                });
                const BoundStatement plain =
                    FieldLookupQuery(db.dialect(), session, source, LookupSearchBy::Description, typed);
                const double plainMs = median(runs, [&] { raw.run(plain); });
                slowest = std::max(slowest, ms);
                slowestRaw = std::max(slowestRaw, rawMs);
                slowestPlain = std::max(slowestPlain, plainMs);
                total += ms;
                totalRaw += rawMs;
                totalPlain += plainMs;
            }
            allUnder = allUnder && slowest < kTargetMs;
            print({QStringLiteral("typing \"%1\", slowest key").arg(term), slowest, slowestRaw, rows, slowestPlain});
            print({QStringLiteral("typing \"%1\", all %2 keys").arg(term).arg(term.size()), total, totalRaw, rows,
                   totalPlain});
        }
    } catch (const UserError& e) {
        std::fprintf(stderr, "lookup: %s\n", qPrintable(e.text()));
        return 1;
    }
    std::printf("\npeak memory: %ld MB\n", peakMemoryMb());
    std::printf("%s\n", allUnder ? "every search and key under 100 ms" : "OVER 100 ms for some search or key");
    return allUnder ? 0 : 2;
}
