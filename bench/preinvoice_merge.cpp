// Time of merging picked pre-invoices into one invoice (what "Importar" reads: the
// picked pre-invoices' headers and their lines added up) at a location holding
// 200,000 pre-invoices with two lines each, for 10, 100 and 1,000 picked. Each is timed
// in turn with its anchor: the engine's best plan for the same rows, the headers and
// the grouped lines each read by one statement that names the picked numbers in one
// IN list on the key (the headers unordered: a few rows are put in order at once, and
// ordering them in the statement makes SQLite walk the location's dates), run through the engine's own C interface (sqlite3, libpq's
// PQexecParams) reading every value. Printed are the medians, the median of the runs'
// ratios (goal: at most 2) and the peak memory. SQLite in a file of a temporary
// folder; PostgreSQL on a scratch database when QUORBIT_TEST_PG names the test
// command's server.
//
//   build/bench/preinvoice_merge [--saves N] [--large N] [--engine sqlite|postgresql]

#include "Median.h"
#include "RawStatements.h"
#include "SmallAndLargeDatabases.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "sales/ReferenceDocuments.h"
#include "schema/BaseSchema.h"
#include "session/Session.h"

#include <QElapsedTimer>
#include <cstdio>

using namespace quorbit;
using quorbit::bench::interleaved;
using quorbit::bench::InterleavedTimes;
using quorbit::bench::median;

namespace {

// Pre-invoices "PF" 1..total at location 01 (and a few at 02), of 100 customers (the
// number's last two digits), over a year, two lines each.
void Fill(Database& db, qint64 total)
{
    CreateBaseSchema(db);
    QList<Row> heads, lines;
    const auto flush = [&](bool all) {
        if (heads.size() >= 2000 || (all && !heads.isEmpty())) {
            db.insertBatch(BaseTable("prefacturas"), heads);
            heads.clear();
        }
        if (lines.size() >= 4000 || (all && !lines.isEmpty())) {
            db.insertBatch(BaseTable("prefacturas_detalle"), lines);
            lines.clear();
        }
    };
    for (qint64 n = 1; n <= total + 10; ++n) {
        const QString location = n > total ? "02" : "01";
        heads << Row{{"cia_codigo", "01"},
                     {"loc_codigo", location},
                     {"tdo_codigo", "PF"},
                     {"prf_codigo", n},
                     {"clt_codigo", QString::number(n % 100)},
                     {"nombre_cliente", QStringLiteral("CLIENTE %1").arg(n % 100)},
                     {"ven_codigo", "01"},
                     {"cpa_codigo", "00"},
                     {"prf_estado", "P"},
                     {"prf_indicador_facturada", "N"},
                     {"mon_codigo", "DOP"},
                     {"mon_tasa", 1.0},
                     {"prf_fecha", QDate(2026, 1, 1).addDays(int(n % 365))}};
        for (int item = 1; item <= 2; ++item)
            lines << Row{{"cia_codigo", "01"},
                         {"loc_codigo", location},
                         {"tdo_codigo", "PF"},
                         {"prf_codigo", n},
                         {"dpf_item", item},
                         {"alm_codigo", "01"},
                         {"art_codigo", QStringLiteral("%1").arg(int(n % 50) + item, 4, 10, QLatin1Char('0'))},
                         {"unm_codigo", "UND"},
                         {"tpi_codigo", "01"},
                         {"dpf_cantidad", item},
                         {"dpf_precio", 100.0 * item},
                         {"dpf_precio_itbis", 118.0 * item},
                         {"dpf_costo_unitario", 80.0 * item},
                         {"dpf_estado", "P"}};
        flush(false);
    }
    flush(true);
    if (db.engine() == Engine::PostgreSQL)
        db.exec(QStringLiteral("ANALYZE"));
}

double timeOf(const std::function<void()>& work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e6;
}

// The anchor's statements: the headers and the grouped lines of the picked numbers,
// each in one statement with one IN list.
qint64 AnchorRead(bench::RawConnection& raw, const QList<qint64>& numbers)
{
    QStringList marks;
    QVariantList keys;
    for (qint64 n : numbers) {
        marks << QStringLiteral("?");
        keys << n;
    }
    const QString in = QStringLiteral(" AND %1.tdo_codigo = ? AND %1.prf_codigo IN (") + marks.join(',') + ')';
    const qint64 headers = raw.run(
        QStringLiteral("SELECT p.tdo_codigo, p.prf_codigo, p.prf_fecha, p.clt_codigo, p.nombre_cliente, "
                       "p.direccion_cliente, p.rnc_cliente, p.ven_codigo, p.cpa_codigo, p.prf_concepto, p.mon_codigo, "
                       "p.mon_tasa FROM prefacturas p WHERE p.cia_codigo = ? AND p.loc_codigo = ? "
                       "AND COALESCE(p.prf_indicador_facturada, 'N') = 'N' AND COALESCE(p.prf_estado, 'P') <> 'R' "
                       "AND COALESCE(p.prf_estado, 'P') <> 'N'") +
            in.arg("p"),
        QVariantList{"01", "01", "PF"} + keys);
    const qint64 lines = raw.run(
        QStringLiteral(
            "SELECT d.alm_codigo, d.art_codigo, d.unm_codigo, d.dpf_precio, d.dpf_precio_itbis, d.dpf_pdescuento, "
            "d.dpf_precio_sin_interes, d.dpf_proporcion_inicial, SUM(d.dpf_cantidad) AS dpf_cantidad, "
            "MAX(COALESCE(a.art_descripcion, d.art_descripcion)) AS art_descripcion, MAX(a.art_referencia), "
            "MAX(a.art_ind_impuesto), MAX(d.ven_comision), MAX(d.dpf_costo_unitario), MAX(a.lin_codigo), "
            "MAX(a.sbl_codigo) FROM prefacturas_detalle d LEFT JOIN articulos a ON a.cia_codigo = d.cia_codigo "
            "AND a.tpi_codigo = COALESCE(d.tpi_codigo, ?) AND a.art_codigo = d.art_codigo "
            "WHERE d.cia_codigo = ? AND d.loc_codigo = ?") +
            in.arg("d") +
            QStringLiteral(" GROUP BY d.alm_codigo, d.art_codigo, d.unm_codigo, d.dpf_precio, d.dpf_precio_itbis, "
                           "d.dpf_pdescuento, d.dpf_precio_sin_interes, d.dpf_proporcion_inicial "
                           "ORDER BY d.art_codigo, d.dpf_precio_itbis, d.alm_codigo"),
        QVariantList{"01", "01", "01", "PF"} + keys);
    return headers + lines;
}

void measure(const char* engine, const ConnectionSettings&, const ConnectionSettings& settings, int runs, qint64 large)
{
    Database db;
    db.open(settings);
    QElapsedTimer fillClock;
    fillClock.start();
    Fill(db, large);
    std::printf("%s: filled %lld pre-invoices (two lines each) in %.1f s\n", engine, qlonglong(large),
                fillClock.elapsed() / 1000.0);
    Session session;
    session.CurrentCompany = "01";
    session.CurrentLocation = "01";
    session.CurrentInventoryType = "01";
    session.CompanyCurrency = "DOP";
    ScriptedPrompt prompt;
    bench::RawConnection raw(settings);

    for (const int picked : {10, 100, 1000}) {
        // Numbers spread over the whole table, all of customer "0".
        const qint64 step = qMax<qint64>(100, (large / picked) / 100 * 100);
        PreInvoiceMergeFilter filter;
        QList<qint64> numbers;
        for (int i = 1; i <= picked; ++i) {
            numbers << i * step;
            filter.keys << PreInvoiceKey{"PF", i * step};
        }
        qsizetype merged = 0;
        bench::ResetPeak();
        const InterleavedTimes times = interleaved(
            runs,
            [&] {
                return timeOf([&] {
                    const auto m = ReadMergedPreInvoices({db, session, prompt}, filter);
                    if (!m)
                        throw UserError(QStringLiteral("nothing merged"));
                    merged = m->keys.size();
                });
            },
            [&] { return timeOf([&] { AnchorRead(raw, numbers); }); });
        const double ratio = 1 / median(times.ratios);
        std::printf("%s: %4d picked (%lld merged): median %8.2f ms, engine's best plan %8.2f ms; ratio %.2f "
                    "(goal at most 2): %s; peak %.0f MB\n",
                    engine, picked, qlonglong(merged), median(times.first), median(times.second), ratio,
                    ratio <= 2 ? "met" : "NOT MET", bench::PeakMb());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunOnSmallAndLargeDatabases("preinvoice_merge", argc, argv, 200000, measure, 30);
}
