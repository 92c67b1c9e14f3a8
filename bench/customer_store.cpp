// Time of leaving the RNC and cédula fields of a customer (the duplicate look-ups,
// the spouse's included) and of storing a new customer (checks, the code and id
// counters, the row and its audit row in one transaction) in a company with 1,000
// customers and in one with 200,000. SQLite always (files in a temporary folder);
// PostgreSQL when QUORBIT_TEST_PG names a server, in databases made for the run and
// dropped after.
//
//   customer_store [--saves N] [--engine sqlite|postgresql] [--large N]
//
// The two databases take turns, one exit and one store in each per run (in
// alternating order); printed are the medians and the ratio of the large to the small
// one (the median of the runs' ratios), whose target is at most 1.5: the checks read
// the customers through the indexes on cédula and RNC, never all of them.

#include "Median.h"
#include "SmallAndLargeDatabases.h"
#include "platform/DataSet.h"
#include "platform/Database.h"
#include "platform/Prompt.h"
#include "receivables/CustomerRecord.h"
#include "schema/BaseSchema.h"
#include "session/Session.h"

#include <QElapsedTimer>
#include <cstdio>

using namespace quorbit;
using quorbit::bench::interleaved;
using quorbit::bench::InterleavedTimes;
using quorbit::bench::median;
using quorbit::bench::reportLargeToSmall;

namespace {

class Store {
public:
    explicit Store(const ConnectionSettings& settings)
    {
        m_db.open(settings);
        m_session.CurrentCompany = "01";
        m_session.CurrentLocation = "01";
        m_session.CurrentUser = "BENCH";
        m_session.CustomerCodeSequence = "A";
    }
    SessionContext ctx() { return {m_db, m_session, m_prompt}; }

    void create(qint64 customers)
    {
        CreateBaseSchema(m_db);
        m_db.insert(BaseTable("tipos_clientes"), Row{{"cia_codigo", "01"}, {"tcl_codigo", "P"}, {"tcl_ind_corporativo", "N"}});
        m_db.insert(BaseTable("status_clientes"), Row{{"cia_codigo", "01"}, {"stc_codigo", "AC"}, {"stc_condicion", "A"}});
        QList<Row> batch;
        for (qint64 n = 1; n <= customers; ++n) {
            batch << Row{{"cia_codigo", "01"},
                         {"clt_codigo", QString::number(n)},
                         {"clt_nombres", QStringLiteral("CLIENTE %1").arg(n)},
                         {"tcl_codigo", "P"},
                         {"clt_cedula", QStringLiteral("4%1").arg(n, 10, 10, QLatin1Char('0'))},
                         {"clt_rnc", n % 3 == 0 ? QStringLiteral("1%1").arg(n, 8, 10, QLatin1Char('0')) : QString()}};
            if (batch.size() >= 2000) {
                m_db.insertBatch(BaseTable("clientes"), batch);
                batch.clear();
            }
        }
        if (!batch.isEmpty())
            m_db.insertBatch(BaseTable("clientes"), batch);
        m_db.insert(BaseTable("secuencias"), Row{{"cia_codigo", "01"}, {"sec_codigo", "clt"}, {"sec_ultimo", customers}});
        if (m_db.engine() == Engine::PostgreSQL)
            m_db.exec(QStringLiteral("ANALYZE"));
    }

    qint64 count() { return m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM clientes")).toLongLong(); }

    // Leaves the RNC and the cédula of a new customer whose numbers no one holds; ms.
    double leaveFields()
    {
        DataSet customer(m_db, BaseTable("clientes"));
        customer.setQuery(QStringLiteral("SELECT * FROM clientes WHERE cia_codigo = ? AND clt_codigo = ?"), {"01", "-1"});
        customer.open();
        customer.insert();
        ++m_serial;
        customer.setField(QStringLiteral("clt_rnc"), QStringLiteral("2-%1").arg(m_serial, 8, 10, QLatin1Char('0')));
        customer.setField(QStringLiteral("clt_cedula"), QStringLiteral("5%1").arg(m_serial, 10, 10, QLatin1Char('0')));
        QElapsedTimer timer;
        timer.start();
        const bool accepted = CustomerRncExit(ctx(), nullptr, customer, false) && CustomerCedulaExit(ctx(), customer);
        const double ms = timer.nsecsElapsed() / 1e6;
        if (!accepted)
            throw UserError(QStringLiteral("the exits refused a new number"));
        return ms;
    }

    // Stores a new customer; ms.
    double store()
    {
        ++m_serial;
        Row row{{"clt_nombres", "NUEVO"},  {"tcl_codigo", "P"}, {"cob_codigo", "01"}, {"ven_codigo", "01"},
                {"stc_codigo", "AC"},      {"clt_cedula", QStringLiteral("6%1").arg(m_serial, 10, 10, QLatin1Char('0'))},
                {"clt_rnc", QStringLiteral("3%1").arg(m_serial, 8, 10, QLatin1Char('0'))}};
        QElapsedTimer timer;
        timer.start();
        CheckCustomerBeforeStore(ctx(), row, true);
        StoreCustomer(ctx(), row, true, {}, QString());
        return timer.nsecsElapsed() / 1e6;
    }

private:
    Database m_db;
    Session m_session;
    ScriptedPrompt m_prompt;  // the new numbers raise no question
    int m_serial = 0;
};

void benchEngine(const char* name, const ConnectionSettings& smallSettings, const ConnectionSettings& largeSettings,
                 int saves, qint64 large)
{
    Store small(smallSettings);
    small.create(1000);
    Store big(largeSettings);
    QElapsedTimer timer;
    timer.start();
    big.create(large);
    std::printf("%s: %lld and %lld customers (the large one filled in %.1f s); %d runs\n", name,
                static_cast<long long>(small.count()), static_cast<long long>(big.count()), timer.elapsed() / 1000.0,
                saves);
    reportLargeToSmall(name, "leaving RNC and cédula", interleaved(saves, [&] { return small.leaveFields(); }, [&] { return big.leaveFields(); }));
    reportLargeToSmall(name, "storing a new customer", interleaved(saves, [&] { return small.store(); }, [&] { return big.store(); }));
}

}  // namespace

int main(int argc, char** argv)
{
    return quorbit::bench::RunOnSmallAndLargeDatabases("customer_store", argc, argv, 200000, benchEngine);
}
