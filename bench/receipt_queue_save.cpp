// Time of the save of a new 20-line queued receipt with two payment lines (checks,
// document balances, number passed over while queued, header, lines and payment
// lines in one transaction) with 100 queued receipts at the location and with
// 100,000 (each with three lines and two payment lines). SQLite always (files in a
// temporary folder); PostgreSQL when QUORBIT_TEST_PG names a server, in databases made
// for the run and dropped after.
//
//   receipt_queue_save [--saves N] [--engine sqlite|postgresql] [--large N]
//
// The two databases take turns, one save in each per run (in alternating order); the
// ratio of the large to the small one is the median of the runs' ratios, whose target
// is at most 1.5: a queued receipt may not take longer to save as the queue grows.

#include "Median.h"
#include "SmallAndLargeDatabases.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "receivables/ReceiptQueue.h"
#include "schema/BaseSchema.h"
#include "session/Session.h"

#include <QElapsedTimer>
#include <cstdio>
#include <vector>

using namespace quorbit;
using quorbit::bench::interleaved;
using quorbit::bench::InterleavedTimes;
using quorbit::bench::median;

namespace {

const QDate kToday(2026, 12, 14);

Row key(qint64 number)
{
    return Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "RI"}, {"cxc_codigo", number}};
}

class Store {
public:
    explicit Store(const ConnectionSettings& settings)
    {
        m_db.open(settings);
        m_session.CurrentCompany = "01";
        m_session.CurrentLocation = "01";
        m_session.CompanyCurrency = "DOP";
        m_session.CurrentUser = "BENCH";
    }

    SessionContext ctx() { return {m_db, m_session, m_prompt}; }

    // The customer's invoice of 20 instalments and `queued` queued receipts, numbered
    // from 1; the type's counter stands at the last of them.
    void create(qint64 queued)
    {
        CreateBaseSchema(m_db);
        m_db.insert(BaseTable("tipos_documentos"), Row{{"cia_codigo", "01"}, {"tdo_codigo", "FC"}, {"tdo_tipo", "FT"},
                                                       {"tdo_debito_credito", "D"}, {"tdo_estado", "A"}});
        m_db.insert(BaseTable("tipos_documentos"),
                    Row{{"cia_codigo", "01"}, {"tdo_codigo", "RI"}, {"tdo_tipo", "RI"}, {"tdo_debito_credito", "C"},
                        {"tdo_estado", "A"}, {"tdo_secuencia_auto", "S"}, {"tdo_presentar_desglose", "S"}});
        m_db.insert(BaseTable("secuencia_documentos_loc"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"},
                                                               {"tdo_codigo", "RI"}, {"tdo_secuencia", queued},
                                                               {"sdl_estado", "A"}});
        QList<Row> instalments;
        for (int item = 1; item <= 20; ++item)
            instalments << Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"}, {"cxc_codigo", 1},
                               {"cxc_item", item}, {"pag_codigo", QStringLiteral("%1").arg(item, 2, 10, QChar('0'))},
                               {"clt_codigo", "QCLT"}, {"cxc_balance", 100}, {"cxc_monto_original", 100},
                               {"cxc_fecha_vence", QDate(2026, 1, 1).addMonths(item)}, {"cxc_estado", "A"}};
        m_db.insertBatch(BaseTable("transacciones_cxc"), instalments);
        QList<Row> headers, lines, payments;
        const auto flush = [&] {
            m_db.insertBatch(BaseTable("transaccion_cxc_cola"), headers);
            m_db.insertBatch(BaseTable("transaccion_cxc_cola_detalle"), lines);
            m_db.insertBatch(BaseTable("transaccion_cxc_cola_formas_pago"), payments);
            headers.clear();
            lines.clear();
            payments.clear();
        };
        for (qint64 n = 1; n <= queued; ++n) {
            Row h = key(n);
            h.insert("cxc_item", 1);
            h.insert("clt_codigo", QStringLiteral("C%1").arg(n % 997));
            h.insert("cxc_fecha", kToday);
            h.insert("cxc_monto_original", 300);
            h.insert("cxc_estado", n % 5000 < 20 ? "P" : "A");
            h.insert("mon_codigo", "DOP");
            h.insert("mon_tasa", 1.0);
            headers << h;
            for (int item = 1; item <= 3; ++item) {
                Row l = key(n);
                l.insert("dcc_item", item);
                l.insert("tdo_codigo_referencia", "FC");
                l.insert("cxc_codigo_referencia", 1000 + n);
                l.insert("pag_codigo_referencia", QStringLiteral("0%1").arg(item));
                l.insert("dcc_monto", 100);
                lines << l;
            }
            for (int item = 1; item <= 2; ++item) {
                Row p = key(n);
                p.insert("fpa_item", item);
                p.insert("fpa_codigo", item == 1 ? "EF" : "TC");
                p.insert("fpa_monto", 150);
                payments << p;
            }
            if (headers.size() >= 1000)
                flush();
        }
        if (!headers.isEmpty())
            flush();
        if (m_db.engine() == Engine::PostgreSQL)
            m_db.exec(QStringLiteral("ANALYZE"));
    }

    qint64 queued() { return m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM transaccion_cxc_cola")).toLongLong(); }

    // Saves a new queued receipt of 1.00 on each of the customer's 20 instalments, paid
    // in cash and by card; its milliseconds.
    double save()
    {
        Receipt r;
        r.tdo_codigo = "RI";
        r.cxc_fecha = kToday;
        r.clt_codigo = "QCLT";
        r.cob_codigo = "01";
        r.ven_codigo = "01";
        r.mon_codigo = "DOP";
        r.mon_tasa = 1;
        for (int item = 1; item <= 20; ++item) {
            ReceiptLine l;
            l.tdo_codigo = "FC";
            l.cxc_codigo = "1";
            l.pag_codigo = QStringLiteral("%1").arg(item, 2, 10, QChar('0'));
            l.fecha_vence = QDate(2026, 1, 1).addMonths(item);
            l.balance = Money::fromWhole(100);
            l.capital = Money::fromWhole(1);
            l.balanceAfter = Money::fromWhole(99);
            r.lines << l;
        }
        r.net = r.applied = Money::fromWhole(20);
        for (const char* method : {"EF", "TC"}) {
            ReceiptPaymentLine p;
            p.fpa_codigo = QString::fromLatin1(method);
            p.amount = Money::fromWhole(10);
            p.mon_codigo = "DOP";
            p.mon_tasa = 1;
            r.payments << p;
        }
        QElapsedTimer timer;
        timer.start();
        SaveQueuedReceipt(ctx(), r, kToday, QTime(10, 0));
        return timer.nsecsElapsed() / 1e6;
    }

private:
    Database m_db;
    Session m_session;
    ScriptedPrompt m_prompt;
};

void benchEngine(const char* name, const ConnectionSettings& smallSettings, const ConnectionSettings& largeSettings,
                 int saves, qint64 large)
{
    constexpr qint64 kSmall = 100;
    Store small(smallSettings);
    small.create(kSmall);
    Store big(largeSettings);
    QElapsedTimer timer;
    timer.start();
    big.create(large);
    std::printf("%s: filled to %lld queued receipts in %.1f s\n", name, static_cast<long long>(big.queued()),
                timer.elapsed() / 1000.0);
    for (int i = 0; i < 2; ++i) {  // warm-up
        small.save();
        big.save();
    }
    const InterleavedTimes times = interleaved(saves, [&] { return small.save(); }, [&] { return big.save(); });
    std::printf("%s: %d runs, each one 20-line queued receipt saved with %lld queued receipts and with %lld\n", name,
                saves, static_cast<long long>(kSmall), static_cast<long long>(large));
    const double ratio = median(times.ratios);
    std::printf("%s: median save %7.2f ms and %7.2f ms; ratio %.2f (median of the runs' ratios; target at most "
                "1.5): %s\n",
                name, median(times.first), median(times.second), ratio, ratio <= 1.5 ? "ok" : "above the target");
}

}  // namespace

int main(int argc, char** argv)
{
    return quorbit::bench::RunOnSmallAndLargeDatabases("receipt_queue_save", argc, argv, 100000, benchEngine);
}
