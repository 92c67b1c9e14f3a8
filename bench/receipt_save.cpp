// Time of the receipt's pending list and automatic distribution for a customer with
// 5,000 open instalments (open instalments read, pending list filled with late fees,
// the amount spread), and of the save of a 20-line income receipt (checks, number,
// header, lines, uncollected late fee, drawer movement and audit row in one
// transaction) in a database with 1,000 rows in transacciones_cxc and in one with
// 200,000. SQLite always (files in a temporary folder); PostgreSQL when
// QUORBIT_TEST_PG names a server, in databases made for the run and dropped after.
//
//   receipt_save [--saves N] [--engine sqlite|postgresql] [--large N]
//
// The two databases take turns, one save in each per run (in alternating order); the
// ratio of the large to the small one is the median of the runs' ratios and should
// stay near 1: a receipt may not take longer to save as the ledger grows.
//
// Then, in the small database, the save of a new income receipt taking 1.00 on one
// instalment of a customer with 20, 500 and 5,000 overdue instalments: the save writes
// one uncollected late-fee row per overdue instalment. The three customers take turns,
// one save each per run (the order turning from run to run), --saves runs; printed are
// the medians and the ratio of the 5,000 to the 20 (the median of the runs' ratios),
// whose target is at most 1.5. `--large 2000` makes a quick run.

#include "Median.h"
#include "RawStatements.h"
#include "SmallAndLargeDatabases.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "receivables/PaymentDistribution.h"
#include "receivables/ReceivableLedger.h"
#include "receivables/ReceiptSave.h"
#include "schema/BaseSchema.h"
#include "session/Session.h"
#include "support/TestServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>
#include <cstdio>
#include <memory>
#include <vector>

using namespace quorbit;
using quorbit::bench::interleaved;
using quorbit::bench::InterleavedTimes;
using quorbit::bench::median;

namespace {

const QDate kToday(2026, 12, 14);
constexpr int kInstalmentsPerInvoice = 10;

Row instalment(const QString& customer, qint64 number, int item)
{
    return Row{{"cia_codigo", "01"},
               {"loc_codigo", "01"},
               {"tdo_codigo", "FC"},
               {"cxc_codigo", number},
               {"cxc_item", item},
               {"pag_codigo", QStringLiteral("%1").arg(item, 2, 10, QLatin1Char('0'))},
               {"clt_codigo", customer},
               {"mon_codigo", "DOP"},
               {"mon_tasa", 1.0},
               {"cxc_fecha", QDate(2026, 1, 1)},
               {"cxc_fecha_vence", QDate(2026, 1, 1).addMonths(item)},
               {"cxc_monto_original", 100},
               {"cxc_balance", 100},
               {"cxc_mora_pendiente", 0},
               {"cxc_estado", "A"}};
}

class Store {
public:
    explicit Store(const ConnectionSettings& settings) : m_connection(settings)
    {
        m_db.open(settings);
        m_session.CurrentCompany = "01";
        m_session.CurrentLocation = "01";
        m_session.CompanyCurrency = "DOP";
        m_session.CurrentUser = "BENCH";
        m_settings.chargeLateFees = true;
        m_settings.lateFeePercent = 5;
        m_settings.lateFeeGraceDays = 5;
    }

    SessionContext ctx() { return {m_db, m_session, m_prompt}; }

    // `rows` receivable rows: invoices of ten instalments spread over many customers,
    // the receipt customer's invoice of 20 instalments among them.
    void create(qint64 rows)
    {
        CreateBaseSchema(m_db);
        m_db.insert(BaseTable("tipos_documentos"), Row{{"cia_codigo", "01"}, {"tdo_codigo", "FC"}, {"tdo_tipo", "FT"},
                                                       {"tdo_debito_credito", "D"}, {"tdo_estado", "A"}});
        m_db.insert(BaseTable("tipos_documentos"),
                    Row{{"cia_codigo", "01"}, {"tdo_codigo", "RI"}, {"tdo_tipo", "RI"}, {"tdo_debito_credito", "C"},
                        {"tdo_estado", "A"}, {"tdo_ind_cuadre_caja", "S"}, {"tdo_secuencia_auto", "S"}});
        m_db.insert(BaseTable("secuencia_documentos_loc"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"},
                                                               {"tdo_codigo", "RI"}, {"tdo_secuencia", 0},
                                                               {"sdl_estado", "A"}});
        m_db.insert(BaseTable("caja"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"caj_codigo", "01"},
                                           {"caj_descripcion", "CAJA"}, {"caj_estado", "A"}, {"caj_turno", "1"}});
        QList<Row> batch;
        for (int item = 1; item <= 20; ++item)
            batch << instalment("RCPT", 1, item);
        qint64 number = 2;
        for (qint64 n = 20; n < rows; ++number) {
            for (int item = 1; item <= kInstalmentsPerInvoice && n < rows; ++item, ++n)
                batch << instalment(QStringLiteral("C%1").arg(number % 997), number, item);
            if (batch.size() >= 2000) {
                m_db.insertBatch(BaseTable("transacciones_cxc"), batch);
                batch.clear();
            }
        }
        if (!batch.isEmpty())
            m_db.insertBatch(BaseTable("transacciones_cxc"), batch);
        if (m_db.engine() == Engine::PostgreSQL)
            m_db.exec(QStringLiteral("ANALYZE"));
    }

    // A customer with `count` open instalments of 100.00 (invoices from 10,000,000 on).
    void addBigCustomer(int count)
    {
        QList<Row> batch;
        for (int n = 0; n < count; ++n)
            batch << instalment("BIG", 10000000 + n / kInstalmentsPerInvoice, 1 + n % kInstalmentsPerInvoice);
        m_db.insertBatch(BaseTable("transacciones_cxc"), batch);
        if (m_db.engine() == Engine::PostgreSQL)
            m_db.exec(QStringLiteral("ANALYZE"));
    }

    qint64 rows() { return m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM transacciones_cxc")).toLongLong(); }

    // The pending list of the big customer and 250,000.00 spread over it; its milliseconds.
    double distribute()
    {
        QElapsedTimer timer;
        timer.start();
        Receipt receipt;
        receipt.net = Money::fromWhole(250000);
        const QList<PendingLine> pending =
            FillPendingList(m_settings, {"BIG", false}, OpenTrsCliente(ctx(), "BIG"), {}, kToday);
        distribuirpago(receipt, m_settings, pending, receipt.net, kToday);
        const double ms = timer.nsecsElapsed() / 1e6;
        if (pending.size() < 5000 || receipt.lines.isEmpty())
            throw UserError(QStringLiteral("the pending list is short"));
        return ms;
    }

    // A new income receipt of the customer in drawer 01, without lines.
    static Receipt incomeReceipt(const QString& customer, const QString& name)
    {
        Receipt r;
        r.tdo_codigo = "RI";
        r.cxc_fecha = kToday;
        r.clt_codigo = customer;
        r.clt_nombre = name;
        r.cob_codigo = "01";
        r.ven_codigo = "01";
        r.caj_codigo = "01";
        r.mon_codigo = "DOP";
        return r;
    }

    // A line taking 1.00 of an instalment of 100.00 of invoice FC `invoice`.
    static ReceiptLine oneOnInstalment(qint64 invoice, int item, const QDate& due)
    {
        ReceiptLine l;
        l.tdo_codigo = "FC";
        l.cxc_codigo = QString::number(invoice);
        l.pag_codigo = QStringLiteral("%1").arg(item, 2, 10, QLatin1Char('0'));
        l.fecha_vence = due;
        l.balance = Money::fromWhole(100);
        l.capital = Money::fromWhole(1);
        l.balanceAfter = Money::fromWhole(99);
        return l;
    }

    // Saves a receipt of 1.00 on each of the receipt customer's 20 instalments; its
    // milliseconds.
    double save()
    {
        Receipt r = incomeReceipt("RCPT", "CLIENTE DE RECIBOS");
        for (int item = 1; item <= 20; ++item)
            r.lines << oneOnInstalment(1, item, QDate(2026, 1, 1).addMonths(item));
        r.net = r.applied = Money::fromWhole(20);
        QElapsedTimer timer;
        timer.start();
        SaveReceipt(ctx(), r, m_settings, kToday, QTime(10, 0), QTime(10, 0));
        return timer.nsecsElapsed() / 1e6;
    }

    // A customer with `count` open instalments of 100.00, all overdue (due in 2025), on
    // invoices of ten instalments numbered from `firstInvoice`.
    void addOverdueCustomer(const QString& customer, int count, qint64 firstInvoice)
    {
        QList<Row> batch;
        for (int n = 0; n < count; ++n) {
            Row row = instalment(customer, firstInvoice + n / kInstalmentsPerInvoice, 1 + n % kInstalmentsPerInvoice);
            row.insert("cxc_fecha", QDate(2025, 1, 1));
            row.insert("cxc_fecha_vence", QDate(2025, 1, 1).addDays(n % 300));
            batch << row;
        }
        m_db.insertBatch(BaseTable("transacciones_cxc"), batch);
        if (m_db.engine() == Engine::PostgreSQL)
            m_db.exec(QStringLiteral("ANALYZE"));
    }

    // Saves a new income receipt of 1.00 on the first instalment of the customer's
    // invoice; its milliseconds. Fails unless every other overdue instalment kept its
    // uncollected late fee.
    double saveOnOneInstalment(const QString& customer, qint64 invoice, int overdue)
    {
        Receipt r = incomeReceipt(customer, "CLIENTE CON MORA");
        r.lines << oneOnInstalment(invoice, 1, QDate(2025, 1, 1));
        r.net = r.applied = Money::fromWhole(1);
        QElapsedTimer timer;
        timer.start();
        const qint64 number = SaveReceipt(ctx(), r, m_settings, kToday, QTime(10, 0), QTime(10, 0)).number;
        const double ms = timer.nsecsElapsed() / 1e6;
        const int rows = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM mora_nocobrada_recibo WHERE tdo_codigo = ? "
                                                    "AND cxc_codigo = ?"),
                                     {QStringLiteral("RI"), number})
                             .toInt();
        if (rows != overdue)
            throw UserError(QStringLiteral("%1 uncollected late fees written instead of %2").arg(rows).arg(overdue));
        return ms;
    }

    // The floor of that save: what it must read and write, run through the engine's
    // own C interface on a second connection in one transaction: the customer's open
    // instalments read, the counter taken, the header, the line, one uncollected late
    // fee per other overdue instalment (in INSERTs of 500 rows), the drawer movement
    // and the audit row; its milliseconds.
    double floorOnOneInstalment(const QString& customer, int overdue)
    {
        if (!m_raw)
            m_raw = std::make_unique<bench::RawConnection>(m_connection, false);
        const qint64 number = ++m_floorNumber;
        QElapsedTimer timer;
        timer.start();
        m_raw->run(QStringLiteral("BEGIN"), {});
        m_raw->run(QStringLiteral(
                       "SELECT t.tdo_codigo, t.cxc_codigo, t.cxc_item, t.pag_codigo, t.clt_codigo, t.cxc_fecha, "
                       "t.cxc_fecha_vence, t.cxc_fecha_ultimo_pago, t.cxc_monto_original, t.cxc_balance, "
                       "t.cxc_mora_pendiente, t.mon_codigo, t.mon_tasa FROM transacciones_cxc t "
                       "INNER JOIN tipos_documentos tdo ON tdo.cia_codigo = t.cia_codigo AND tdo.tdo_codigo = "
                       "t.tdo_codigo WHERE t.cia_codigo = ? AND t.loc_codigo = ? AND t.clt_codigo = ? "
                       "AND t.cxc_balance > 0 AND t.cxc_estado = 'A' AND tdo.tdo_tipo = 'FT' "
                       "AND tdo.tdo_debito_credito = ?"),
                   {"01", "01", customer, "D"});
        m_raw->run(QStringLiteral("UPDATE secuencia_documentos_loc SET tdo_secuencia = tdo_secuencia + 1 WHERE "
                                  "cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ?"),
                   {"01", "01", "RI"});
        m_raw->run(QStringLiteral("INSERT INTO transacciones_cxc (cia_codigo, loc_codigo, tdo_codigo, cxc_codigo, "
                                  "cxc_item, clt_codigo, cob_codigo, ven_codigo, caj_codigo, cxc_fecha, "
                                  "cxc_monto_original, cxc_monto_pagado, cxc_balance, cxc_estado, mon_codigo, "
                                  "mon_tasa, usr_codigo_add) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {"01", "01", "RF", number, 1, customer, "01", "01", "01", kToday, 1, 1, 0, "P", "DOP", 1, "BENCH"});
        m_raw->run(QStringLiteral("INSERT INTO transacciones_cxc_detalle (cia_codigo, loc_codigo, tdo_codigo, "
                                  "cxc_codigo, dcc_item, tdo_codigo_referencia, cxc_codigo_referencia, "
                                  "pag_codigo_referencia, dcc_monto, dcc_capital_pagado, dcc_balance_factura, "
                                  "dcc_balance_actual, dcc_estado) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {"01", "01", "RF", number, 1, "FC", 1, "01", 1, 1, 100, 99, "P"});
        for (int first = 1; first < overdue; first += 500) {
            const int count = qMin(500, overdue - first);
            QStringList groups;
            QVariantList values;
            for (int i = 0; i < count; ++i) {
                groups << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
                values << "01" << "01" << "RF" << number << first + i << "FC" << first + i << "01" << 100 << 5;
            }
            m_raw->run(QStringLiteral("INSERT INTO mora_nocobrada_recibo (cia_codigo, loc_codigo, tdo_codigo, "
                                      "cxc_codigo, cxc_item, tdo_codigo_referencia, cxc_codigo_referencia, "
                                      "pag_codigo_referencia, cxc_balance, cxc_mora_pendiente) VALUES ") +
                           groups.join(", "),
                       values);
        }
        m_raw->run(QStringLiteral("INSERT INTO cuadre_caja_detalle (cia_codigo, loc_codigo, tdo_codigo, trs_numero, "
                                  "ccd_item, caj_codigo, ccd_turno, trs_fecha, trs_hora, trs_monto, mon_codigo, "
                                  "fpa_codigo, usr_codigo, ccd_estado) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {"01", "01", "RF", number, 1, "01", "1", kToday, "10:00:00", 1, "DOP", "EF", "BENCH", "A"});
        m_raw->run(QStringLiteral("INSERT INTO proceso_ejecutado (proceso, tdo_codigo, numero, comentario, "
                                  "usr_codigo, cia_codigo, loc_codigo) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   {"RECIBO", "RF", number, "Cliente: " + customer, "BENCH", "01", "01"});
        m_raw->run(QStringLiteral("COMMIT"), {});
        return timer.nsecsElapsed() / 1e6;
    }

private:
    ConnectionSettings m_connection;
    std::unique_ptr<bench::RawConnection> m_raw;
    qint64 m_floorNumber = 0;
    Database m_db;
    Session m_session;
    ScriptedPrompt m_prompt;
    ReceivableRuleSettings m_settings;
};

// The save of a receipt of 1.00 on one instalment for customers with 20, 500 and
// 5,000 overdue instalments, one save of each in turn.
void benchOverdueCustomers(const char* name, Store& store, int saves)
{
    struct Customer {
        QString code;
        int overdue;
        qint64 invoice;
        std::vector<double> times;
    };
    std::vector<Customer> customers{{"MORA20", 20, 20000000, {}},
                                    {"MORA500", 500, 21000000, {}},
                                    {"MORA5000", 5000, 22000000, {}}};
    for (const Customer& c : customers)
        store.addOverdueCustomer(c.code, c.overdue, c.invoice);
    for (int i = 0; i < 2; ++i)  // warm-up
        for (Customer& c : customers)
            store.saveOnOneInstalment(c.code, c.invoice, c.overdue);
    std::vector<double> ratios;
    for (int run = 0; run < saves; ++run) {
        for (size_t k = 0; k < customers.size(); ++k) {
            Customer& c = customers[(run + k) % customers.size()];
            c.times.push_back(store.saveOnOneInstalment(c.code, c.invoice, c.overdue));
        }
        ratios.push_back(customers.back().times.back() / customers.front().times.back());
    }
    std::printf("%s: %d runs, each one receipt of 1.00 on one instalment saved for customers with 20, 500 and "
                "5,000 overdue instalments\n",
                name, saves);
    std::printf("%s: median save %7.2f ms, %7.2f ms and %7.2f ms\n", name, median(customers[0].times),
                median(customers[1].times), median(customers[2].times));
    const double ratio = median(ratios);
    std::printf("%s: ratio 5,000 vs 20 overdue instalments %.2f (median of the runs' ratios)\n", name, ratio);

    // The 5,000 against the floor of its rows, in turn.
    Customer& most = customers.back();
    const InterleavedTimes floor = interleaved(
        saves, [&] { return store.saveOnOneInstalment(most.code, most.invoice, most.overdue); },
        [&] { return store.floorOnOneInstalment(most.code, most.overdue); });
    const double toFloor = 1 / median(floor.ratios);
    std::printf("%s: 5,000 overdue: median save %7.2f ms, its rows read and written through the C interface %7.2f ms; "
                "ratio %.2f (median of the runs' ratios; goal at most 2): %s\n",
                name, median(floor.first), median(floor.second), toFloor, toFloor <= 2 ? "met" : "NOT MET");
}

void benchEngine(const char* name, const ConnectionSettings& smallSettings, const ConnectionSettings& largeSettings,
                 int saves, qint64 large)
{
    constexpr qint64 kSmall = 1000;
    Store small(smallSettings);
    small.create(kSmall);
    Store big(largeSettings);
    QElapsedTimer timer;
    timer.start();
    big.create(large);
    std::printf("%s: filled to %lld receivable rows in %.1f s\n", name, static_cast<long long>(big.rows()),
                timer.elapsed() / 1000.0);

    small.addBigCustomer(5000);
    small.distribute();  // warm-up
    const double distribution = median(qMax(5, saves / 3), [&] { small.distribute(); });
    std::printf("%s: pending list and distribution over 5,000 open instalments: median %.2f ms\n", name,
                distribution);

    const InterleavedTimes times = interleaved(saves, [&] { return small.save(); }, [&] { return big.save(); });
    const std::vector<double>& smallTimes = times.first;
    const std::vector<double>& bigTimes = times.second;
    const std::vector<double>& ratios = times.ratios;
    std::printf("%s: %d runs, each one 20-line receipt saved with about %lld rows stored and one with %lld\n", name,
                saves, static_cast<long long>(kSmall), static_cast<long long>(large));
    std::printf("%s: median save %7.2f ms and %7.2f ms; ratio %.2f (median of the runs' ratios)\n", name,
                median(smallTimes), median(bigTimes), median(ratios));

    benchOverdueCustomers(name, small, saves);
}

}  // namespace

int main(int argc, char** argv)
{
    return quorbit::bench::RunOnSmallAndLargeDatabases("receipt_save", argc, argv, 200000, benchEngine);
}
