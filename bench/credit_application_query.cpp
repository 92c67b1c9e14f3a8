// Times of the credit-application query. First, its list as the invoice screen opens
// it (one customer's open applications at the current location) on a database of
// 500 applications and on one of 50,000 applications with 150,000 goods lines: the
// customer has the same four applications in both, so the ratio of the medians shows
// what the size of the table costs (goal: at most 1.5). Second, "Consultar" for one
// month (every location, every state, ordered by names) on the large database, timed
// in turn with its anchor, the same statement with the same bound values run through
// the engine's own C interface (sqlite3, libpq's PQexecParams) reading every value
// (goal: at most 2). SQLite in files of a temporary folder; PostgreSQL on scratch
// databases when QUORBIT_TEST_PG names the test command's server.
//
//   build/bench/credit_application_query [--saves N] [--large N] [--engine sqlite|postgresql]
//
// e.g. QUORBIT_TEST_PG="host=127.0.0.1;port=54329;user=postgres" build/bench/credit_application_query

#include "Median.h"
#include "RawStatements.h"
#include "SampleWithSecondLocation.h"
#include "SmallAndLargeDatabases.h"
#include "platform/Database.h"
#include "platform/Prompt.h"
#include "receivables/CreditApplicationQuery.h"
#include "schema/BaseSchema.h"
#include "schema/SampleData.h"
#include "session/Session.h"

#include <QElapsedTimer>
#include <cstdio>

using namespace quorbit;
using quorbit::bench::interleaved;
using quorbit::bench::InterleavedTimes;
using quorbit::bench::median;

namespace {

const QString kCustomer = QStringLiteral("BENCH");

// The sample company with a second location and `applications` credit applications
// over 2025 at locations 01 and 02, of 2,000 customers, three goods lines each; one in
// ten approved, one in twenty annulled, one in eight invoiced. Customer BENCH has the
// same four applications at location 01 whatever the size: two open, one annulled,
// one invoiced.
class Store {
public:
    Store(const ConnectionSettings& settings, int applications)
    {
        m_session.CurrentCompany = "01";
        m_session.CurrentLocation = "01";
        bench::OpenSampleWithSecondLocation(m_db, settings);
        fill(applications);
        if (m_db.engine() == Engine::PostgreSQL)
            m_db.exec("ANALYZE");
    }

    Database& db() { return m_db; }
    SessionContext ctx() { return {m_db, m_session, m_prompt}; }

private:
    void fill(int applications)
    {
        const QDate first(2025, 1, 1);
        QList<Row> heads, lines;
        const auto flush = [&](bool all) {
            if (heads.size() >= 2000 || (all && !heads.isEmpty())) {
                m_db.insertBatch(BaseTable("solicitud_credito"), heads);
                heads.clear();
            }
            if (lines.size() >= 6000 || (all && !lines.isEmpty())) {
                m_db.insertBatch(BaseTable("solicitud_credito_articulo"), lines);
                lines.clear();
            }
        };
        const auto add = [&](int n, const QString& location, const QString& customer, const QDate& date,
                             const QString& state, const QString& invoiced) {
            heads << Row{{"cia_codigo", "01"},
                         {"clt_codigo", QString::number(n)},
                         {"loc_codigo", location},
                         {"codigo_cliente", customer},
                         {"clt_fecha_ingreso", date},
                         {"clt_estado", state},
                         {"clt_ind_facturada", invoiced},
                         {"clt_nombres", QStringLiteral("NOMBRE %1").arg(customer)},
                         {"clt_apellidos", QStringLiteral("APELLIDO %1").arg(n % 97)},
                         {"ven_codigo", "01"},
                         {"cob_codigo", "01"}};
            for (int item = 1; item <= 3; ++item)
                lines << Row{{"cia_codigo", "01"},
                             {"clt_codigo", n},
                             {"alm_codigo", "01"},
                             {"tpi_codigo", "01"},
                             {"art_codigo", QStringLiteral("%1").arg(item, 4, 10, QLatin1Char('0'))},
                             {"art_cantidad", 1},
                             {"art_precio", Money::fromWhole(100 * item).toVariant()},
                             {"art_total", Money::fromWhole(100 * item).toVariant()}};
            flush(false);
        };
        const char* const customerStates[][2] = {{"P", "N"}, {"A", "N"}, {"N", "N"}, {"A", "S"}};
        for (int i = 0; i < 4; ++i)
            add(i + 1, "01", kCustomer, first.addDays(40 + i), customerStates[i][0], customerStates[i][1]);
        for (int n = 5; n <= applications; ++n) {
            const QString state = n % 20 == 0 ? "N" : n % 10 == 0 ? "A" : "P";
            add(n, n % 2 ? "01" : "02", QString::number(n % 2000 + 10), first.addDays(n % 365), state,
                n % 8 == 0 ? "S" : "N");
        }
        flush(true);
    }

    Session m_session;
    ScriptedPrompt m_prompt;
    Database m_db;
};

double timeOf(const std::function<void()>& work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return clock.nsecsElapsed() / 1e6;
}

void measure(const char* engine, const ConnectionSettings& smallSettings, const ConnectionSettings& largeSettings,
             int runs, qint64 large)
{
    QElapsedTimer fillClock;
    fillClock.start();
    Store small(smallSettings, 500);
    Store big(largeSettings, int(large));
    std::printf("%s: filled 500 and %lld applications (three goods lines each) in %.1f s\n", engine, qlonglong(large),
                fillClock.elapsed() / 1000.0);

    CreditApplicationFilter invoiceScreen;
    invoiceScreen.customerCode = kCustomer;
    qint64 smallListed = 0, largeListed = 0;
    const InterleavedTimes opening = interleaved(
        runs,
        [&] {
            return timeOf([&] {
                smallListed = ReadCreditApplications(small.ctx(), invoiceScreen, CreditApplicationListing::AtOpening,
                                                     true)
                                  .size();
            });
        },
        [&] {
            return timeOf([&] {
                largeListed = ReadCreditApplications(big.ctx(), invoiceScreen, CreditApplicationListing::AtOpening,
                                                     true)
                                  .size();
            });
        });
    const double smallMs = median(opening.first), largeMs = median(opening.second);
    std::printf("%s: the invoice screen's list: %lld and %lld listed; median of %d over 500 %.2f ms, over %lld "
                "%.2f ms, ratio %.2f (goal <= 1.5)\n",
                engine, qlonglong(smallListed), qlonglong(largeListed), runs, smallMs, qlonglong(large), largeMs,
                smallMs > 0 ? largeMs / smallMs : 0.0);

    CreditApplicationFilter month;
    month.dateFrom = "01/03/2025";
    month.dateTo = "31/03/2025";
    month.state = CreditApplicationStateChoice::All;
    const CreditApplicationStatement statement =
        CreditApplicationQueryStatement(big.ctx().session, month, CreditApplicationListing::Consult, false);
    bench::RawConnection raw(largeSettings);
    qint64 listed = 0, rawListed = 0;
    const InterleavedTimes consult = interleaved(
        runs,
        [&] {
            return timeOf([&] {
                listed = ReadCreditApplications(big.ctx(), month, CreditApplicationListing::Consult, false).size();
            });
        },
        [&] { return timeOf([&] { rawListed = raw.run(statement); }); });
    if (listed != rawListed)
        std::printf("%s: %lld applications listed, but the statement gives %lld\n", engine, qlonglong(listed),
                    qlonglong(rawListed));
    const double ours = median(consult.first), theirs = median(consult.second);
    std::printf("%s: \"Consultar\" for March: %lld listed; median of %d %.1f ms, C interface %.1f ms, ratio %.2f "
                "(goal <= 2)\n",
                engine, qlonglong(listed), runs, ours, theirs, theirs > 0 ? ours / theirs : 0.0);
}

}  // namespace

int main(int argc, char** argv)
{
    return bench::RunOnSmallAndLargeDatabases("credit_application_query", argc, argv, 50000, measure);
}
