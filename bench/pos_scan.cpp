// Time of ringing up a sale at the point of sale on SQLite (a file in a temporary
// folder) over a catalogue of 200,000 articles, 100,000 of them with a bar code:
// scanning 100 items into a sale (half by article code, half by bar code, every
// tenth a stock-controlled article), and the recalculation of a 300-line sale
// (costs and stock of every line, a global discount, amounts and totals).
//
// Then 100 bar-code ring-ups of articles that have an offer and a division price,
// beside their anchor: the same reads through SQLite's own C interface (the article
// by code, found by none, and by bar code, the offer, the customer's price and the
// division price; each statement prepared once and kept, as the program keeps its
// own, bound, stepped with every column of every row read as text, and reset). The
// two sides take turns, one run of 100 ring-ups each, --runs times; printed are the
// medians and the ratio program/raw (the median of the runs' ratios).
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
#include <array>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <variant>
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

// The articles of the bar-code ring-ups beside the anchor: odd positions (with a bar
// code) that the first scan leaves alone, each with an offer and a division price.
int OfferArticle(int i, int step) { return i * step + 3; }

void addOffersAndDivisionPrices(Database& db, int step)
{
    QList<Row> offers;
    QList<Row> prices;
    for (int i = 0; i < 100; ++i) {
        offers << Row{{"cia_codigo", "01"}, {"art_codigo", ArticleCode(OfferArticle(i, step))},
                      {"fecha_inicio", QDate(2026, 6, 1)}, {"fecha_fin", QDate(2026, 6, 30)},
                      {"cantidad_vendida", 1}, {"estado", "A"}, {"precio", 0}, {"porciento_descuento", 10}};
        prices << Row{{"cia_codigo", "01"}, {"tpi_codigo", "01"}, {"art_codigo", ArticleCode(OfferArticle(i, step))},
                      {"div_codigo", "D1"}, {"id_articulo", i + 1}, {"art_precio", 75}};
    }
    db.insertBatch(BaseTable("oferta_articulo"), offers);
    db.insertBatch(BaseTable("precio_articulo_division"), prices);
    db.exec(QStringLiteral("ANALYZE"));
}

// The reads of one bar-code ring-up through SQLite's C interface, with the program's
// statements and values.
class RawRingUp {
public:
    explicit RawRingUp(const QString& file)
    {
        if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw UserError(QStringLiteral("sqlite3_open_v2: %1").arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
        const char* const statements[] = {
            "SELECT * FROM articulos WHERE cia_codigo = ? AND tpi_codigo = ? AND art_codigo = ? LIMIT 1",
            "SELECT * FROM articulos WHERE cia_codigo = ? AND tpi_codigo = ? AND art_codigo_barra = ? LIMIT 1",
            "SELECT * FROM oferta_articulo WHERE cia_codigo = ? AND art_codigo = ? AND fecha_inicio <= ? "
            "AND fecha_fin >= ? AND cantidad_vendida <= ? AND estado = ? ORDER BY cantidad_vendida DESC LIMIT 1",
            "SELECT art_precio_detalle FROM articulo_cliente WHERE cia_codigo = ? AND clt_codigo = ? AND art_codigo = ?",
            "SELECT * FROM precio_articulo_division WHERE cia_codigo = ? AND tpi_codigo = ? AND art_codigo = ? "
            "AND div_codigo = ?"};
        for (size_t i = 0; i < m_statements.size(); ++i)
            if (sqlite3_prepare_v2(m_db, statements[i], -1, &m_statements[i], nullptr) != SQLITE_OK)
                throw UserError(QStringLiteral("sqlite3_prepare_v2: %1").arg(QString::fromUtf8(sqlite3_errmsg(m_db))));
    }
    ~RawRingUp()
    {
        for (sqlite3_stmt* statement : m_statements)
            sqlite3_finalize(statement);
        sqlite3_close(m_db);
    }
    RawRingUp(const RawRingUp&) = delete;
    RawRingUp& operator=(const RawRingUp&) = delete;

    // The rows the ring-up's reads of the bar code find: the article, its offer and its
    // division price.
    int ringUp(const QByteArray& barCode)
    {
        m_article.clear();
        int found = run(0, {"01", "01", barCode});
        found += run(1, {"01", "01", barCode});
        found += run(2, {"01", m_article, "2026-06-15", "2026-06-15", 1.0, "A"});
        found += run(3, {"01", "CONTADO", m_article});
        found += run(4, {"01", "01", m_article, "D1"});
        return found;
    }

private:
    using Value = std::variant<QByteArray, double>;

    int run(size_t which, std::initializer_list<Value> values)
    {
        sqlite3_stmt* statement = m_statements[which];
        int at = 1;
        for (const Value& value : values) {
            if (const auto* text = std::get_if<QByteArray>(&value))
                sqlite3_bind_text(statement, at++, text->constData(), int(text->size()), SQLITE_STATIC);
            else
                sqlite3_bind_double(statement, at++, std::get<double>(value));
        }
        int rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                sqlite3_column_text(statement, c);
            // The article's code, which the next reads take, as the program takes it.
            if (which <= 1)
                m_article = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(statement, codeColumn(statement))));
            ++rows;
        }
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return rows;
    }

    static int codeColumn(sqlite3_stmt* statement)
    {
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
            if (qstrcmp(sqlite3_column_name(statement, c), "art_codigo") == 0)
                return c;
        return 0;
    }

    sqlite3* m_db = nullptr;
    std::array<sqlite3_stmt*, 5> m_statements{};
    QByteArray m_article;
};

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

        // Bar-code ring-ups of articles with an offer and a division price, beside the
        // same reads through SQLite's C interface, one run of each in turn.
        addOffersAndDivisionPrices(db, step);
        RawRingUp raw(settings.database);
        QList<QByteArray> barCodes;
        for (int i = 0; i < 100; ++i)
            barCodes << BarCode(OfferArticle(i, step)).toUtf8();
        const auto programRun = [&] {
            PosSale sale = NewSale();
            QElapsedTimer clock;
            clock.start();
            for (const QByteArray& code : barCodes) {
                sale.entry.articleCode = QString::fromUtf8(code);
                PostEntryLine(ctx, sale, state, -1, false);
            }
            const double ms = clock.nsecsElapsed() / 1e6;
            if (sale.lines.size() != 100 || sale.lines.constFirst().price != 75
                || sale.lines.constFirst().discountPercent != 10)
                throw UserError(QStringLiteral("the ring-ups did not take the division price and the offer"));
            return ms;
        };
        const auto rawRun = [&] {
            QElapsedTimer clock;
            clock.start();
            int found = 0;
            for (const QByteArray& code : barCodes)
                found += raw.ringUp(code);
            const double ms = clock.nsecsElapsed() / 1e6;
            if (found != 300)
                throw UserError(QStringLiteral("the raw reads found %1 rows instead of 300").arg(found));
            return ms;
        };
        programRun();  // warm-up
        rawRun();
        std::vector<double> programTimes, rawTimes, ratios;
        for (int run = 0; run < runs; ++run) {
            double program = 0, sqlite = 0;
            if (run % 2 == 0) {
                program = programRun();
                sqlite = rawRun();
            } else {
                sqlite = rawRun();
                program = programRun();
            }
            programTimes.push_back(program);
            rawTimes.push_back(sqlite);
            ratios.push_back(program / sqlite);
        }
        std::printf("  100 bar-code ring-ups with an offer and a division price: program %8.2f ms, raw SQLite "
                    "%8.2f ms (the same reads), ratio program/raw %.2f\n",
                    median(programTimes), median(rawTimes), median(ratios));
    } catch (const UserError& e) {
        std::fprintf(stderr, "pos_scan: %s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
