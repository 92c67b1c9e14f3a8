// Time of the cash desk's "Refrescar": the location's queued receipts still waiting,
// read with their customers' names, in a database whose location holds 100 queued
// receipts and in one that holds 100,000 (20 of them waiting in both, the others
// collected or rejected). SQLite always (files in a temporary folder); PostgreSQL when
// QUORBIT_TEST_PG names a server, in databases made for the run and dropped after.
//
//   receipt_queue [--saves N] [--engine sqlite|postgresql] [--large N]
//
// The two databases take turns, one refresh in each per run (in alternating order),
// --saves runs (200 by default); printed are the medians and the ratio of the large
// to the small one (the median of the runs' ratios), whose target is at most 1.5: the
// list may not slow down as the queue's history grows.

#include "Median.h"
#include "SmallAndLargeDatabases.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "receivables/QueuedReceiptCollection.h"
#include "schema/BaseSchema.h"
#include "session/Session.h"

#include <QElapsedTimer>
#include <cstdio>

using namespace quorbit;
using quorbit::bench::interleaved;
using quorbit::bench::InterleavedTimes;
using quorbit::bench::median;

namespace {

constexpr int kWaiting = 20;

class Queue {
public:
    explicit Queue(const ConnectionSettings& settings)
    {
        m_db.open(settings);
        m_session.CurrentCompany = "01";
        m_session.CurrentLocation = "01";
    }

    // `total` queued receipts at location 01, the last kWaiting of them waiting, for
    // 50 customers; a few at location 02 beside them.
    void create(qint64 total)
    {
        CreateBaseSchema(m_db);
        QList<Row> customers;
        for (int c = 0; c < 50; ++c)
            customers << Row{{"cia_codigo", "01"},
                             {"clt_codigo", QStringLiteral("C%1").arg(c)},
                             {"clt_nombres", QStringLiteral("NOMBRE %1").arg(c)},
                             {"clt_apellidos", QStringLiteral("APELLIDO %1").arg(c)}};
        m_db.insertBatch(BaseTable("clientes"), customers);
        QList<Row> batch;
        const auto flush = [&] {
            if (!batch.isEmpty())
                m_db.insertBatch(BaseTable("transaccion_cxc_cola"), batch);
            batch.clear();
        };
        for (qint64 n = 1; n <= total + 10; ++n) {
            const bool otherLocation = n > total;
            const bool waiting = !otherLocation && n > total - kWaiting;
            batch << Row{{"cia_codigo", "01"},
                         {"loc_codigo", otherLocation ? "02" : "01"},
                         {"tdo_codigo", "RP"},
                         {"cxc_codigo", n},
                         {"cxc_item", 1},
                         {"clt_codigo", QStringLiteral("C%1").arg(n % 50)},
                         {"cxc_fecha", QDate(2026, 1, 1).addDays(int(n % 365))},
                         {"cxc_monto_original", 100},
                         {"cxc_estado", waiting || otherLocation ? "P" : (n % 7 ? "A" : "R")},
                         {"mon_codigo", "DOP"},
                         {"mon_tasa", 1.0}};
            if (batch.size() >= 2000)
                flush();
        }
        flush();
        if (m_db.engine() == Engine::PostgreSQL)
            m_db.exec(QStringLiteral("ANALYZE"));
    }

    // One "Refrescar"; its milliseconds.
    double refresh()
    {
        QElapsedTimer timer;
        timer.start();
        const QList<QueuedReceiptListRow> rows = ReadReceiptQueue({m_db, m_session, m_prompt});
        const double ms = timer.nsecsElapsed() / 1e6;
        if (rows.size() != kWaiting)
            throw UserError(QStringLiteral("the queue lists %1 receipts").arg(rows.size()));
        return ms;
    }

private:
    Database m_db;
    Session m_session;
    ScriptedPrompt m_prompt;
};

void benchEngine(const char* name, const ConnectionSettings& smallSettings, const ConnectionSettings& bigSettings,
                 int runs, qint64 large)
{
    Queue small(smallSettings);
    small.create(100);
    Queue big(bigSettings);
    QElapsedTimer fill;
    fill.start();
    big.create(large);
    std::printf("%s: filled to %lld queued receipts in %.1f s\n", name, static_cast<long long>(large),
                fill.nsecsElapsed() / 1e9);
    const InterleavedTimes times = interleaved(runs, [&] { return small.refresh(); }, [&] { return big.refresh(); });
    const double ratio = median(times.ratios);
    std::printf("%s: %d runs, each one refresh of a queue of 100 and one of %lld (%d waiting in each)\n", name, runs,
                static_cast<long long>(large), kWaiting);
    std::printf("%s: median refresh %7.3f ms and %7.3f ms; ratio %.2f (median of the runs' ratios; target at most "
                "1.5): %s\n",
                name, median(times.first), median(times.second), ratio, ratio <= 1.5 ? "met" : "NOT MET");
}

}  // namespace

int main(int argc, char** argv)
{
    // A refresh takes a fraction of a millisecond, and PostgreSQL plans a kept statement
    // afresh on its first few runs before it settles on one plan: the median is taken
    // over 200 runs, which a refresh's whole session at the cash desk outlasts.
    return quorbit::bench::RunOnSmallAndLargeDatabases("receipt_queue", argc, argv, 100000, benchEngine, 200);
}
