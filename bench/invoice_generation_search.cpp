// Time of the invoice generation's "Buscar" for one month: the marking of the
// pre-invoices an invoice already refers to, in its own transaction, then the list of
// the pending ones, over 200,000 pre-invoices and 200,000 invoices (2025, two
// locations; half the invoices made from a pre-invoice, one pre-invoice in fifty
// rejected). It is timed in turn with its anchor, the same two statements with the
// same bound values run through the engine's own C interface (sqlite3, libpq's
// PQexecParams) reading every value, and the medians and their ratio are printed
// (goal: at most 2). The first unmeasured turns mark what the month has to mark; the
// measured ones find it marked, as a second search of the day does. SQLite in a file
// of a temporary folder; PostgreSQL on a scratch database when QUORBIT_TEST_PG names
// the test command's server.
//
//   build/bench/invoice_generation_search [--runs N] [--documents N] [--engine sqlite|postgresql]
//
// e.g. QUORBIT_TEST_PG="host=127.0.0.1;port=54329;user=postgres" build/bench/invoice_generation_search

#include "Engines.h"
#include "Median.h"
#include "RawStatements.h"
#include "SampleWithSecondLocation.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "preinvoices/InvoiceGeneration.h"
#include "schema/BaseSchema.h"
#include "schema/SampleData.h"
#include "session/DataModule.h"
#include "session/Session.h"
#include "support/TestServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <stdexcept>

using namespace quorbit;
using quorbit::bench::interleaved;
using quorbit::bench::InterleavedTimes;
using quorbit::bench::median;

namespace {

const char* const kCustomers[] = {"2", "3", "4"};

// The sample company with a second location, open in a data module at location 01.
class Store {
public:
    explicit Store(const ConnectionSettings& settings) : m_dm(m_session, m_prompt)
    {
        m_session.CurrentCompany = "01";
        m_session.CurrentLocation = "01";
        bench::OpenSampleWithSecondLocation(m_db, settings);
        m_dm.AttachMainDatabase(m_db);
    }

    Database& db() { return m_db; }
    SessionContext ctx() { return m_dm.context(); }

    // `documents` pre-invoices and as many invoices over 2025 at locations 01 and 02;
    // invoice n is made from pre-invoice n for half of them at each location.
    void fill(int documents)
    {
        const QDate first(2025, 1, 1);
        QList<Row> preInvoices, invoices;
        auto flush = [&](bool all) {
            if (preInvoices.size() >= 2000 || (all && !preInvoices.isEmpty())) {
                m_db.insertBatch(BaseTable("prefacturas"), preInvoices);
                preInvoices.clear();
            }
            if (invoices.size() >= 2000 || (all && !invoices.isEmpty())) {
                m_db.insertBatch(BaseTable("facturas"), invoices);
                invoices.clear();
            }
        };
        for (int n = 1; n <= documents; ++n) {
            const QString location = n % 2 ? "01" : "02";
            const QDate date = first.addDays(n % 365);
            const QString customer = kCustomers[n % 3];
            preInvoices << Row{{"cia_codigo", "01"},
                               {"loc_codigo", location},
                               {"tdo_codigo", "PF"},
                               {"prf_codigo", n},
                               {"prf_fecha", date},
                               {"prf_estado", n % 50 == 0 ? "R" : "P"},
                               {"clt_codigo", customer},
                               {"nombre_cliente", QStringLiteral("CLIENTE %1").arg(customer)},
                               {"prf_concepto", QStringLiteral("PREFACTURA %1").arg(n)},
                               {"prf_neto", Money::fromWhole(100 + n % 900).toVariant()}};
            Row invoice{{"cia_codigo", "01"}, {"loc_codigo", location}, {"tdo_codigo", "FT"}, {"fac_codigo", n},
                        {"fac_fecha", date},  {"clt_codigo", customer}, {"fac_estado", "A"}};
            if (n % 4 < 2) {
                invoice.insert("tdo_codigo_referencia", "PF");
                invoice.insert("fac_codigo_referencia", n);
            }
            invoices << invoice;
            flush(false);
        }
        flush(true);
        if (m_db.engine() == Engine::PostgreSQL)
            m_db.exec("ANALYZE");
    }

private:
    Session m_session;
    ScriptedPrompt m_prompt;
    Database m_db;
    Tfdatamodulo m_dm;
};

void measure(const char* engine, const ConnectionSettings& settings, int runs, int documents)
{
    Store store(settings);
    QElapsedTimer fillClock;
    fillClock.start();
    store.fill(documents);
    std::printf("%s: filled %d pre-invoices and %d invoices in %.1f s\n", engine, documents, documents,
                fillClock.elapsed() / 1000.0);

    // The same statements through the engine's own C interface; the marking writes.
    bench::RawConnection raw(settings, false);

    InvoiceGenerationCriteria march;
    march.fac_fechad = "01/03/2025";
    march.fac_fechah = "31/03/2025";
    const InvoiceGenerationStatement marking = InvoicedPreInvoiceMarking(store.ctx().session, CriteriaDates(march));
    const InvoiceGenerationStatement list = PendingPreInvoiceQuery(store.ctx().session, march);

    qint64 listed = 0, rawListed = 0;
    const InterleavedTimes times = interleaved(
        runs,
        [&] {
            QElapsedTimer clock;
            clock.start();
            listed = SearchPendingPreInvoices(store.ctx(), march).size();
            return clock.nsecsElapsed() / 1e6;
        },
        [&] {
            QElapsedTimer clock;
            clock.start();
            raw.run(marking);
            rawListed = raw.run(list);
            return clock.nsecsElapsed() / 1e6;
        });
    if (listed != rawListed)
        std::printf("%s: %lld pre-invoices listed, but the statement gives %lld\n", engine, qlonglong(listed),
                    qlonglong(rawListed));
    const qint64 marked =
        store.db().scalar("SELECT COUNT(*) FROM prefacturas WHERE cia_codigo = ? AND loc_codigo = ? AND prf_estado = ?",
                          {"01", "01", "A"})
            .toLongLong();
    const double ours = median(times.first), theirs = median(times.second);
    std::printf("%s: a month's search: %lld listed, %lld marked; median of %d searches %.1f ms, C interface %.1f ms, "
                "ratio %.2f (median of the turns' ratios %.2f; goal <= 2)\n",
                engine, qlonglong(listed), qlonglong(marked), runs, ours, theirs, theirs > 0 ? ours / theirs : 0.0,
                1.0 / median(times.ratios));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int runs = 21;
    int documents = 200000;
    QString engine;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--runs")
            runs = qMax(1, args[++i].toInt());
        else if (args[i] == "--documents")
            documents = qMax(1, args[++i].toInt());
        else if (args[i] == "--engine")
            engine = args[++i].toLower();
    }
    return bench::MeasureOnEngines("invoice_generation_search", engine,
                                   [&](const char* name, const ConnectionSettings& settings) {
        measure(name, settings, runs, documents);
    });
}
