// Time of the receivables inquiry's three reads on a small and a large ledger, both
// with 20,000 customers: the search of one customer in the company (the customer
// list of "Buscar" with a customer and a company typed), that customer's summary
// (the rows, each document's last payment date, the late fees) and one invoice's
// history ("Detalle por cliente": its instalments and the lines applied to each). The
// small ledger holds 2,000 invoice-side rows and 5,000 application lines, the large
// one 200,000 rows and 500,000 lines; the customer measured has the same two invoices
// and receipts in both. SQLite always (files in a temporary folder); PostgreSQL when
// QUORBIT_TEST_PG names a server, in databases made for the run and dropped after.
//
//   receivables_inquiry [--saves N] [--engine sqlite|postgresql] [--large N]
//
// (--large is the number of invoice-side rows of the large ledger; the application
// lines are two and a half times as many.) The two databases take turns; printed are
// the medians and the ratio of the large to the small one (the median of the runs'
// ratios), whose target is at most 1.5: the reads go through the indexes by customer
// and by referenced document, never through the whole ledger.
//
// Then "Buscar" with only the company on a ledger of 100,000 customers (400,000
// instalments, twice --large): the median time of its first page (goal under 100 ms)
// and the peak memory (goal under 150 MB), and, for comparison, the whole list read
// at once.

#include "Median.h"
#include "RawStatements.h"
#include "SmallAndLargeDatabases.h"
#include "platform/Database.h"
#include "platform/Prompt.h"
#include "receivables/InquirySummary.h"
#include "receivables/ReceivablesInquiry.h"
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

constexpr int kCustomers = 20000;
constexpr int kInstalments = 4;
constexpr int kLinesPerReceipt = 5;
const QString kMeasured = QStringLiteral("MEDIDO");

class Ledger {
public:
    explicit Ledger(const ConnectionSettings& settings, int customers = kCustomers) : m_customers(customers)
    {
        m_db.open(settings);
        m_session.CurrentCompany = "01";
        m_session.CurrentLocation = "01";
        m_session.CurrentUser = "BENCH";
    }
    SessionContext ctx() { return {m_db, m_session, m_prompt}; }

    void flush(const QString& table, QList<Row>& batch, bool force = false)
    {
        if (batch.size() >= 2000 || (force && !batch.isEmpty())) {
            m_db.insertBatch(BaseTable(table), batch);
            batch.clear();
        }
    }

    void create(qint64 rows)
    {
        CreateBaseSchema(m_db);
        Transaction transaction(m_db);
        m_db.insert(BaseTable("companias"), Row{{"cia_codigo", "01"}, {"cia_descripcion", "BENCH"}});
        m_db.insert(BaseTable("localidades"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"loc_descripcion", "L1"}});
        m_db.insert(BaseTable("usuarios_localidades"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"usr_codigo", "BENCH"}});
        for (const auto& [code, kind, side] : {std::tuple{"FC", "FT", "D"}, std::tuple{"RI", "RI", "C"}})
            m_db.insert(BaseTable("tipos_documentos"),
                        Row{{"cia_codigo", "01"}, {"tdo_codigo", code}, {"tdo_tipo", kind}, {"tdo_debito_credito", side}});
        m_db.insert(BaseTable("parametros_cxc"), Row{{"cia_codigo", "01"},
                                                     {"par_cargos", 5.0},
                                                     {"par_cargos_gracia", 5},
                                                     {"par_cargos_auto", "S"},
                                                     {"cargo_base_ultimo_pago", "S"},
                                                     {"cargo_acumulativo", "S"}});
        QList<Row> batch;
        for (int n = 1; n <= m_customers; ++n) {
            batch << Row{{"cia_codigo", "01"},
                         {"clt_codigo", n == 1 ? kMeasured : QString::number(n)},
                         {"clt_nombres", QStringLiteral("CLIENTE %1").arg(n)},
                         {"clt_apellidos", "BENCH"},
                         {"clt_cedula", QStringLiteral("4%1").arg(n, 10, 10, QLatin1Char('0'))},
                         {"cob_codigo", "01"}};
            flush("clientes", batch);
        }
        flush("clientes", batch, true);

        const QDate start(2024, 1, 15);
        const qint64 invoices = rows / kInstalments;
        QList<Row> lines;
        qint64 receipt = 0;
        int receiptLines = 0;
        for (qint64 inv = 1; inv <= invoices; ++inv) {
            // The measured customer holds the first two invoices in both ledgers.
            const QString customer = inv <= 2 ? kMeasured : QString::number(2 + inv % (m_customers - 1));
            for (int k = 1; k <= kInstalments; ++k) {
                const bool paid = k <= 2;
                batch << Row{{"cia_codigo", "01"},
                             {"loc_codigo", "01"},
                             {"tdo_codigo", "FC"},
                             {"cxc_codigo", inv},
                             {"cxc_item", k},
                             {"pag_codigo", QStringLiteral("0%1").arg(k)},
                             {"clt_codigo", customer},
                             {"ven_codigo", "01"},
                             {"cxc_fecha", start},
                             {"cxc_fecha_vence", start.addMonths(k)},
                             {"cxc_monto_original", Money::fromWhole(1000).toVariant()},
                             {"cxc_balance", (paid ? Money::fromWhole(500) : Money::fromWhole(1000)).toVariant()},
                             {"cxc_mora_pendiente", Money::fromWhole(paid ? 10 : 0).toVariant()},
                             {"cxc_estado", "A"}};
                if (paid)
                    batch.last().insert("cxc_fecha_ultimo_pago", start.addMonths(k).addDays(3));
                flush("transacciones_cxc", batch);
                // Two and a half application lines per instalment, five to a receipt.
                const int perInstalment = (k % 2 == 0) ? 3 : 2;
                for (int l = 0; l < perInstalment; ++l) {
                    if (receiptLines == 0) {
                        ++receipt;
                        batch << Row{{"cia_codigo", "01"},  {"loc_codigo", "01"},        {"tdo_codigo", "RI"},
                                     {"cxc_codigo", receipt}, {"cxc_item", 1},            {"clt_codigo", customer},
                                     {"cob_codigo", "01"},   {"cxc_fecha", start},       {"cxc_estado", "A"},
                                     {"cxc_balance", Money().toVariant()}};
                        flush("transacciones_cxc", batch);
                    }
                    lines << Row{{"cia_codigo", "01"},
                                 {"loc_codigo", "01"},
                                 {"tdo_codigo", "RI"},
                                 {"cxc_codigo", receipt},
                                 {"dcc_item", receiptLines + 1},
                                 {"tdo_codigo_referencia", "FC"},
                                 {"cxc_codigo_referencia", inv},
                                 {"pag_codigo_referencia", QStringLiteral("0%1").arg(k)},
                                 {"dcc_fecha", start.addMonths(k)},
                                 {"dcc_monto", Money::fromWhole(100).toVariant()},
                                 {"dcc_cargo", Money::fromWhole(5).toVariant()},
                                 {"dcc_estado", "A"}};
                    flush("transacciones_cxc_detalle", lines);
                    receiptLines = (receiptLines + 1) % kLinesPerReceipt;
                }
            }
        }
        flush("transacciones_cxc", batch, true);
        flush("transacciones_cxc_detalle", lines, true);
        transaction.commit();
        if (m_db.engine() == Engine::PostgreSQL)
            m_db.exec(QStringLiteral("ANALYZE"));
    }

    qint64 count(const char* table)
    {
        return m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table)).toLongLong();
    }

    template <class Work>
    double timed(Work work)
    {
        QElapsedTimer timer;
        timer.start();
        work();
        return timer.nsecsElapsed() / 1e6;
    }

    double search()
    {
        return timed([this] {
            InquiryFilterFields f;
            f.clt_codigo = kMeasured;
            f.cia_codigo = "01";
            if (SearchInquiryCustomers(ctx(), f).customers.size() != 1)
                throw UserError(QStringLiteral("the search did not find the customer"));
        });
    }

    double summary()
    {
        const ReceivableRuleSettings settings = InquiryLateFeeSettings(ctx());
        return timed([&] {
            // The search writes the company it used into the filter.
            InquiryFilter filter;
            filter.company = "01";
            if (GetResumen(ctx(), settings, filter, kMeasured).count() != 2 * kInstalments)
                throw UserError(QStringLiteral("the summary missed rows"));
        });
    }

    double history()
    {
        const Row invoice{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"}, {"cxc_codigo", 2}};
        return timed([&] {
            if (GetDetalle(ctx(), InquiryFilter(), invoice).isEmpty())
                throw UserError(QStringLiteral("the history is empty"));
        });
    }

    // "Buscar" with only the company: its first page of customers as the window reads
    // it, or (pageSize 0) the whole list as it was read before; the customers listed.
    double companySearch(int pageSize, qsizetype& listed)
    {
        return timed([&] {
            InquiryFilterFields f;
            f.cia_codigo = "01";
            listed = SearchInquiryCustomers(ctx(), f, pageSize).customers.size();
        });
    }

private:
    int m_customers;
    Database m_db;
    Session m_session;
    ScriptedPrompt m_prompt;
};

// A database of its own for one more ledger: SQLite's file beside the small one; on
// PostgreSQL the small database emptied (its ledger is no longer used).
ConnectionSettings companySettings(const ConnectionSettings& small)
{
    ConnectionSettings settings = small;
    if (settings.engine == Engine::SQLite) {
        settings.database += QStringLiteral(".company");
    } else {
        Database db;
        db.open(settings);
        db.exec(QStringLiteral("SET client_min_messages = warning"));
        db.exec(QStringLiteral("DROP SCHEMA public CASCADE"));
        db.exec(QStringLiteral("CREATE SCHEMA public"));
    }
    return settings;
}

void benchEngine(const char* name, const ConnectionSettings& smallSettings, const ConnectionSettings& largeSettings,
                 int runs, qint64 large)
{
    QElapsedTimer timer;
    {
    Ledger small(smallSettings);
    small.create(2000);
    Ledger big(largeSettings);
    timer.start();
    big.create(large);
    std::printf("%s: %lld customers; %lld and %lld ledger rows, %lld and %lld application lines (the large one "
                "filled in %.1f s); %d runs\n",
                name, static_cast<long long>(big.count("clientes")),
                static_cast<long long>(small.count("transacciones_cxc")),
                static_cast<long long>(big.count("transacciones_cxc")),
                static_cast<long long>(small.count("transacciones_cxc_detalle")),
                static_cast<long long>(big.count("transacciones_cxc_detalle")), timer.elapsed() / 1000.0, runs);
    reportLargeToSmall(name, "search of a customer in the company",
           interleaved(runs, [&] { return small.search(); }, [&] { return big.search(); }));
    reportLargeToSmall(name, "the customer's summary", interleaved(runs, [&] { return small.summary(); }, [&] { return big.summary(); }));
    reportLargeToSmall(name, "an invoice's history", interleaved(runs, [&] { return small.history(); }, [&] { return big.history(); }));
    }

    // The company-wide search at a store's scale: 100,000 customers over 400,000
    // instalments and their receipts, some 650,000 ledger rows (at other sizes,
    // twice --large's instalments, four to a customer).
    const qint64 rows = qMax<qint64>(large * 2, 8000);
    Ledger company(companySettings(smallSettings), int(rows / 4));
    timer.restart();
    company.create(rows);
    std::printf("%s: company-wide search over %lld customers and %lld ledger rows (filled in %.1f s)\n", name,
                static_cast<long long>(company.count("clientes")),
                static_cast<long long>(company.count("transacciones_cxc")), timer.elapsed() / 1000.0);
    qsizetype listed = 0;
    bench::ResetPeak();
    std::vector<double> firstPage;
    for (int i = 0; i < runs; ++i)
        firstPage.push_back(company.companySearch(100, listed));
    const double pageMs = median(firstPage), pagePeak = bench::PeakMb();
    std::printf("%s: the first page (%lld customers): median %.1f ms (goal under 100 ms): %s; peak %.0f MB (goal under "
                "150 MB): %s\n",
                name, static_cast<long long>(listed), pageMs, pageMs < 100 ? "met" : "NOT MET", pagePeak,
                pagePeak < 150 ? "met" : "NOT MET");
    bench::ResetPeak();
    const double wholeMs = company.companySearch(0, listed);
    std::printf("%s: for comparison, the whole list read at once (%lld customers): %.0f ms, peak %.0f MB\n", name,
                static_cast<long long>(listed), wholeMs, bench::PeakMb());
}

}  // namespace

int main(int argc, char** argv)
{
    return quorbit::bench::RunOnSmallAndLargeDatabases("receivables_inquiry", argc, argv, 200000, benchEngine);
}
