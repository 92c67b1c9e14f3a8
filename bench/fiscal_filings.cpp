// Time of the monthly fiscal filings over a month of 200,000 invoices (two payment
// rows each, one in twenty returned, one in a hundred voided): the 607 against its
// statements, and the 608. SQLite always (a file in a temporary
// folder); PostgreSQL when QUORBIT_TEST_PG names a server, in a database made for the
// run and dropped after.
//
//   fiscal_filings [--saves N] [--engine sqlite|postgresql] [--large N]
//
// (--large is the number of invoices, --saves the number of runs.) Printed are the
// medians, the ratio of the 607 to its statements run through the engine's own C
// interface (the month's rows of view607 in the 607's order and the period's payments;
// the median of the runs' ratios, goal at most 2) and the peak memory (goal under
// 150 MB): the 607 reads its rows in chunks (ReadInChunks: on PostgreSQL through a
// cursor on the server) and writes its lines as it makes them. The invoice list's
// median is not measured here yet: its query builder belongs to the report window.

#include "Median.h"
#include "RawStatements.h"
#include "SmallAndLargeDatabases.h"
#include "ecf/EcfPaymentForms.h"
#include "output/FiscalFilings.h"
#include "platform/Database.h"
#include "platform/Prompt.h"
#include "schema/BaseSchema.h"
#include "session/Session.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>

using namespace quorbit;
using quorbit::bench::median;

namespace {

// Equal to the batch size in flush(), so the customers go in as one full batch. Invoices take
// customer 1 + n % 2000, which stays within the codes 1 to 2000 that create() writes.
constexpr int kCustomers = 2000;

// One filled database and the session that files from it. create() must run once, before the timed
// calls, which read the rows it commits.
class Month {
public:
    // The session's company and location are the "01" that create() gives its rows. QUORBIT_HOME
    // is set for the whole process, so a later Month points it at its own temporary folder.
    explicit Month(const ConnectionSettings& settings)
    {
        m_db.open(settings);
        m_session.CurrentCompany = "01";
        m_session.CurrentLocation = "01";
        m_session.CurrentUser = "BENCH";
        qputenv("QUORBIT_HOME", m_home.path().toLocal8Bit());
    }
    SessionContext ctx() { return {m_db, m_session, m_prompt}; }

    // Writes the batch once it holds 2,000 rows, or whatever is left when forced, and empties it
    // for the caller to go on filling. An empty batch is left alone even when forced, so
    // insertBatch is not called without rows.
    void flush(const QString& table, QList<Row>& batch, bool force = false)
    {
        if (batch.size() >= 2000 || (force && !batch.isEmpty())) {
            m_db.insertBatch(BaseTable(table), batch);
            batch.clear();
        }
    }

    // Fills the tables in one transaction, with values computed from the invoice number alone, so
    // the same count gives the same rows on each engine and in each run.
    void create(qint64 invoices)
    {
        CreateBaseSchema(m_db);
        Transaction transaction(m_db);
        m_db.insert(BaseTable("companias"), Row{{"cia_codigo", "01"}, {"cia_descripcion", "BENCH"},
                                                {"cia_rnc", "131234567"}, {"mon_codigo", "DOP"}});
        m_db.insert(BaseTable("localidades"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"loc_descripcion", "L1"}});
        for (const auto& [code, credit] : {std::pair{"FC", "N"}, std::pair{"DV", "N"}})
            m_db.insert(BaseTable("tipos_documentos"), Row{{"cia_codigo", "01"}, {"tdo_codigo", code},
                                                           {"tdo_ind_ncf", "S"}, {"tdo_afecta_cxc", credit}});
        // The fpa_tipo texts matter: the CASE in benchEngine turns EFECTIVO into 1 and TARJETA
        // into 3, and another text could fall to its ELSE.
        for (const auto& [code, kind] : {std::pair{"EF", "EFECTIVO"}, std::pair{"TC", "TARJETA"}})
            m_db.insert(BaseTable("formas_pago"), Row{{"cia_codigo", "01"}, {"fpa_codigo", code},
                                                      {"fpa_descripcion", kind}, {"fpa_tipo", kind}});
        // One list per table being filled, since flush() sends a whole list to a single table.
        // `batch` serves the customers first and the invoices after them.
        QList<Row> batch, payments, returns;
        for (int n = 1; n <= kCustomers; ++n) {
            batch << Row{{"cia_codigo", "01"}, {"clt_codigo", QString::number(n)},
                         {"clt_nombres", QStringLiteral("CLIENTE %1").arg(n)},
                         {"clt_rnc", QStringLiteral("1%1").arg(n, 8, 10, QLatin1Char('0'))}};
            flush("clientes", batch);
        }
        // `batch` has to be empty before invoices go into it, or leftover customers would be
        // written to facturas. With 2,000 customers the loop has already emptied it; this covers a
        // count that is not a multiple of 2,000.
        flush("clientes", batch, true);
        const Money subtotal = Money::fromWhole(1000), tax = Money::fromWhole(180);
        for (qint64 n = 1; n <= invoices; ++n) {
            // May has 31 days, so 1 + n % 31 is a valid day: invoice 30 falls on the 31st and
            // invoice 31 on the 1st. Neighbouring numbers fall on different days, so the order of
            // insertion is not the date order the 607's rows are read in.
            const QDate date(2024, 5, int(1 + n % 31));
            // Invoice 42 gets the number B0100000042. Invoices 100, 200 and so on are the voided
            // ones, and as 100 is a multiple of 20, each of them also gets a return below.
            batch << Row{{"cia_codigo", "01"},
                         {"loc_codigo", "01"},
                         {"tdo_codigo", "FC"},
                         {"fac_codigo", n},
                         {"fac_fecha", date},
                         {"clt_codigo", QString::number(1 + n % kCustomers)},
                         {"fac_subtotal", subtotal.toVariant()},
                         {"fac_impuesto", tax.toVariant()},
                         {"fac_neto", (subtotal + tax).toVariant()},
                         {"fac_estado", n % 100 == 0 ? "R" : "A"},
                         {"ncf_codigo", "B01"},
                         {"fac_ncf", QStringLiteral("B01%1").arg(n, 8, 10, QLatin1Char('0'))},
                         {"mon_codigo", "DOP"},
                         {"mon_tasa", 1}};
            flush("facturas", batch);
            // Two payments of 590, one of each form, add up to the invoice's 1000 + 180 = 1180.
            // This list grows twice as fast as the invoices' and is written every 1,000 invoices.
            for (int item = 1; item <= 2; ++item) {
                payments << Row{{"cia_codigo", "01"},     {"loc_codigo", "01"}, {"tdo_codigo", "FC"},
                                {"fac_codigo", n},        {"fpa_item", item},   {"fpa_codigo", item == 1 ? "EF" : "TC"},
                                {"fpa_monto", Money::fromWhole(590).toVariant()}, {"mon_codigo", "DOP"},
                                {"mon_tasa", 1}};
                flush("facturas_formas_pago", payments);
            }
            // Returns are numbered without gaps: invoice 40 gives return 2, with number
            // B0400000002, pointing back to B0100000040 through fac_ncf. Date and customer are the
            // invoice's own.
            if (n % 20 == 0) {
                returns << Row{{"cia_codigo", "01"},
                               {"loc_codigo", "01"},
                               {"tdo_codigo", "DV"},
                               {"dev_codigo", n / 20},
                               {"dev_fecha", date},
                               {"clt_codigo", QString::number(1 + n % kCustomers)},
                               {"ncf_codigo", "B04"},
                               {"dev_ncf", QStringLiteral("B04%1").arg(n / 20, 8, 10, QLatin1Char('0'))},
                               {"fac_ncf", QStringLiteral("B01%1").arg(n, 8, 10, QLatin1Char('0'))},
                               {"dev_subtotal", Money::fromWhole(100).toVariant()},
                               {"dev_impuesto", Money::fromWhole(18).toVariant()},
                               {"dev_neto", Money::fromWhole(118).toVariant()},
                               {"dev_estado", "A"},
                               {"mon_codigo", "DOP"},
                               {"mon_tasa", 1}};
                flush("devoluciones_ventas", returns);
            }
        }
        // Writes the incomplete batches before the commit. At 200,000 invoices all three lists are
        // already empty, but 3,000 would leave 1,000 invoices and 150 returns here.
        flush("facturas", batch, true);
        flush("facturas_formas_pago", payments, true);
        flush("devoluciones_ventas", returns, true);
        transaction.commit();
        // Gives the planner statistics on the rows just loaded, instead of leaving the plans to
        // whether autovacuum has reached the tables yet.
        if (m_db.engine() == Engine::PostgreSQL)
            m_db.exec(QStringLiteral("ANALYZE"));
    }

    // The period has to cover the dates create() hands out and match the from and to of the
    // anchor's statements, or the two sides of the ratio would read different rows.
    static FiscalFilingRequest may()
    {
        FiscalFilingRequest r;
        r.from = QDate(2024, 5, 1);
        r.to = QDate(2024, 5, 31);
        r.companies = {QStringLiteral("01")};
        r.cancellationType = QStringLiteral("04");
        return r;
    }

    // Wall-clock milliseconds of one call. The anchor in benchEngine uses it too, so both sides
    // are timed the same way.
    template <class Work>
    static double timed(Work work)
    {
        QElapsedTimer timer;
        timer.start();
        work();
        return timer.nsecsElapsed() / 1e6;
    }

    // The callback drops each row, so this is the cost of reading the payments without any use
    // made of them.
    double payments()
    {
        return timed([this] { ReadPeriodPayments(m_db, "01", QDate(2024, 5, 1), QDate(2024, 5, 31), [](SavedPaymentRow&&) {}); });
    }

    // Overwritten by file607() and file608() alike, so a count must be printed before the other
    // filing runs.
    int lastLines = 0;
    double file607()
    {
        return timed([this] { lastLines = Get607(ctx(), may()).lines; });
    }
    double file608()
    {
        return timed([this] { lastLines = Get608(ctx(), may()).lines; });
    }

private:
    // Declared before m_db and so destroyed after it: the folder is still there while the database
    // closes.
    QTemporaryDir m_home;
    Database m_db;
    Session m_session;
    ScriptedPrompt m_prompt;
};

// Measures on the second database only; the first settings are left unnamed because nothing here
// uses them. A missed goal is printed and does not stop the run.
void benchEngine(const char* name, const ConnectionSettings&, const ConnectionSettings& settings, int runs,
                 qint64 invoices)
{
    Month month(settings);
    QElapsedTimer timer;
    timer.start();
    // The raw connection opened below is a separate one and sees only committed rows, so the fill
    // has to be finished first. Its time is printed apart from the medians.
    month.create(invoices);
    std::printf("%s: %lld invoices (filled in %.1f s); %d runs\n", name, static_cast<long long>(invoices),
                timer.elapsed() / 1000.0, runs);
    // The anchor: the 607's statements for the whole month (its rows of view607 in its
    // order, and the period's payments) through the engine's own C interface, every
    // value read.
    bench::RawConnection raw(settings);
    // Shared by both halves of the payments statement, so each of them must join formas_pago under
    // the alias fp. A form that is missing or has another type gives 8.
    const QString code = QStringLiteral(
        "CASE TRIM(fp.fpa_tipo) WHEN 'EFECTIVO' THEN 1 WHEN 'BANCO' THEN 2 WHEN 'TARJETA' THEN 3 "
        "WHEN 'CREDITO' THEN 4 ELSE 8 END");
    // Payments come with inicial 0 and the initial amounts of facturas_desglose with 1; both
    // halves must keep the same nine columns in the same order. The LEFT JOIN keeps an initial
    // amount whose form is unknown, while the first half drops such a payment. create() writes no
    // facturas_desglose rows, so here the second half costs little more than its lookup.
    const QString paymentsSql =
        QStringLiteral("SELECT fpa.loc_codigo, fpa.tdo_codigo, fpa.fac_codigo, 0 AS inicial, fpa.fpa_item AS item, ") +
        code +
        QStringLiteral(" AS forma, fpa.fpa_monto AS monto, fpa.mon_codigo, fpa.mon_tasa FROM facturas_formas_pago fpa "
                       "JOIN facturas f ON f.cia_codigo = fpa.cia_codigo AND f.loc_codigo = fpa.loc_codigo "
                       "AND f.tdo_codigo = fpa.tdo_codigo AND f.fac_codigo = fpa.fac_codigo "
                       "JOIN formas_pago fp ON fp.cia_codigo = fpa.cia_codigo AND fp.fpa_codigo = fpa.fpa_codigo "
                       "WHERE f.cia_codigo = ? AND f.fac_fecha >= ? AND f.fac_fecha <= ? UNION ALL "
                       "SELECT des.loc_codigo, des.tdo_codigo, des.fac_codigo, 1, 0, ") +
        code +
        QStringLiteral(", des.fac_inicial, NULL, NULL FROM facturas_desglose des "
                       "JOIN facturas f ON f.cia_codigo = des.cia_codigo AND f.loc_codigo = des.loc_codigo "
                       "AND f.tdo_codigo = des.tdo_codigo AND f.fac_codigo = des.fac_codigo "
                       "LEFT JOIN formas_pago fp ON fp.cia_codigo = des.cia_codigo AND fp.fpa_codigo = des.fpa_codigo "
                       "WHERE f.cia_codigo = ? AND f.fac_fecha >= ? AND f.fac_fecha <= ?");
    const QDate from(2024, 5, 1), to(2024, 5, 31);
    qint64 anchorRows = 0;
    // Both statements count as one time, because a 607 needs the rows and the payments. anchorRows
    // keeps the view's rows only, for printing beside the 607's lines.
    const auto anchor = [&] {
        return Month::timed([&] {
            anchorRows = raw.run(QStringLiteral("SELECT loc_codigo, tdo_codigo, documento, clase_documento, ncf_codigo, "
                                                "comprobante_fiscal, fecha_trs, rnc_cedula, ncf_modificado, monto, "
                                                "monto_itbis, mon_codigo, mon_tasa, credito FROM view607 "
                                                "WHERE cia_codigo = ? AND COALESCE(comprobante_fiscal, '') <> '' "
                                                "AND fecha_trs >= ? AND fecha_trs <= ? "
                                                "ORDER BY cia_codigo, fecha_trs, orden, comprobante_fiscal"),
                                 {"01", from, to});
            // Company, from and to appear twice, once for each half of the UNION ALL.
            raw.run(paymentsSql, {"01", from, to, "01", from, to});
        });
    };
    std::vector<double> voided;
    // Placed after the fill, so that the batches of create() do not count towards the peak.
    bench::ResetPeak();
    const bench::InterleavedTimes times = bench::interleaved(runs, [&] { return month.file607(); }, anchor, 1);
    // The ratios are turned over to print the 607 over its statements: a median of 0.5 becomes 2,
    // the limit of the goal. The peak is read here, before the payments and the 608 run, and so
    // covers the interleaved runs, the anchor's included.
    const double ratio = 1 / median(times.ratios), peak = bench::PeakMb();
    std::printf("%s: 607 of %d lines, median %.1f ms; its statements through the C interface (%lld rows of view607 "
                "and the payments) %.1f ms; ratio %.2f (goal at most 2): %s; peak %.0f MB (goal under 150 MB): %s\n",
                name, month.lastLines, median(times.first), static_cast<long long>(anchorRows), median(times.second),
                ratio, ratio <= 2 ? "met" : "NOT MET", peak, peak < 150 ? "met" : "NOT MET");
    std::vector<double> paid;
    // Timed on their own after the comparison, to show how much of the 607 goes into reading
    // payments.
    for (int i = 0; i < runs; ++i)
        paid.push_back(month.payments());
    std::printf("%s: of which the period's payments, median %.1f ms\n", name, median(paid));
    for (int i = 0; i < runs; ++i)
        voided.push_back(month.file608());
    std::printf("%s: 608 of %d lines, median %.1f ms\n", name, month.lastLines, median(voided));
    std::printf("%s: invoice list: not measured here\n", name);
}

}  // namespace

int main(int argc, char** argv)
{
    return quorbit::bench::RunOnSmallAndLargeDatabases("fiscal_filings", argc, argv, 200000, benchEngine, 5);
}
