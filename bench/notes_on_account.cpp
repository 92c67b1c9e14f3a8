// Time of a note on account's pending list for a customer with 50 open instalments
// (open instalments read, each netted by the unposted receipts, notes and collector
// receipts that apply to it), and of the save and posting of a 20-line credit note
// (checks, number, header, lines, posting of each line to its instalment and audit
// row in one transaction), in a database with 1,000 rows in transacciones_cxc and
// 2,500 application lines, and in one with 200,000 rows and 500,000 lines. SQLite
// always (files in a temporary folder); PostgreSQL when QUORBIT_TEST_PG names a
// server, in databases made for the run and dropped after.
//
//   notes_on_account [--saves N] [--engine sqlite|postgresql] [--large N]
//
// The two databases take turns, one measure in each per run (in alternating order);
// the ratio of the large to the small one is the median of the runs' ratios and should
// stay near 1: a note may not take longer as the ledger grows. `--large 2000` makes a
// quick run.

#include "Median.h"
#include "SmallAndLargeDatabases.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "receivables/NoteGridRules.h"
#include "receivables/NoteSave.h"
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
               {"cxc_monto_original", 1000},
               {"cxc_balance", 1000},
               {"cxc_estado", "A"}};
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

    // `rows` receivable rows (invoices of ten instalments over many customers, the
    // customers NOTE with 50 open instalments and SAVE with 20 among them) and
    // `lines` application lines of receipts on them, one receipt in forty still
    // pending, one line in ten of a pending collector receipt.
    void create(qint64 rows, qint64 lines)
    {
        CreateBaseSchema(m_db);
        const auto type = [&](const char* code, const char* kind, const char* side) {
            m_db.insert(BaseTable("tipos_documentos"),
                        Row{{"cia_codigo", "01"}, {"tdo_codigo", code}, {"tdo_tipo", kind}, {"tdo_debito_credito", side},
                            {"tdo_estado", "A"}, {"tdo_afecta_cxc", "S"}, {"tdo_afecta_pagares", "S"},
                            {"tdo_secuencia_auto", "S"}, {"tdo_autorizar", "N"}});
        };
        type("FC", "FT", "D");
        type("RI", "RI", "C");
        type("NC", "NC", "C");
        type("CR", "RI", "C");
        m_db.insert(BaseTable("secuencia_documentos_loc"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"},
                                                               {"tdo_codigo", "NC"}, {"tdo_secuencia", 0},
                                                               {"sdl_estado", "A"}});
        m_db.insert(BaseTable("clientes"), Row{{"cia_codigo", "01"}, {"clt_codigo", "SAVE"}, {"clt_nombres", "CLIENTE"},
                                               {"clt_balance", 20000}});
        QList<Row> batch;
        const auto flush = [&](const char* table, bool force) {
            if (!batch.isEmpty() && (force || batch.size() >= 2000)) {
                m_db.insertBatch(BaseTable(table), batch);
                batch.clear();
            }
        };
        for (int n = 0; n < 50; ++n)
            batch << instalment("NOTE", 1 + n / kInstalmentsPerInvoice, 1 + n % kInstalmentsPerInvoice);
        for (int item = 1; item <= 20; ++item)
            batch << instalment("SAVE", 10, item);
        qint64 number = 11;
        for (qint64 n = 70; n < rows; ++number) {
            for (int item = 1; item <= kInstalmentsPerInvoice && n < rows; ++item, ++n)
                batch << instalment(QStringLiteral("C%1").arg(number % 997), number, item);
            flush("transacciones_cxc", false);
        }
        flush("transacciones_cxc", true);
        const qint64 invoices = number - 11;

        // Receipts of ten lines each on the other customers' instalments.
        QList<Row> headers;
        QList<Row> collectorHeaders;
        for (qint64 k = 0; k < lines; ++k) {
            const qint64 receipt = 1 + k / 10;
            const qint64 invoice = 11 + (k * 7919) % qMax<qint64>(1, invoices);
            const int item = 1 + int(k % kInstalmentsPerInvoice);
            const bool collector = k % 10 == 9;
            if (k % 10 == 0)
                headers << Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "RI"}, {"cxc_codigo", receipt},
                               {"cxc_item", 1}, {"clt_codigo", "C1"}, {"cxc_estado", receipt % 40 == 0 ? "P" : "A"}};
            if (collector) {
                collectorHeaders << Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "CR"},
                                        {"cre_codigo", k}, {"cre_estado", "P"}};
                m_collectorLines << Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "CR"},
                                        {"cre_codigo", k}, {"crd_item", 1}, {"clt_codigo", "C1"},
                                        {"tdo_codigo_referencia", "FC"}, {"cxc_codigo_referencia", invoice},
                                        {"pag_codigo_referencia", QStringLiteral("%1").arg(item, 2, 10, QLatin1Char('0'))},
                                        {"crd_monto", 1}, {"crd_descuento", 0}};
                continue;
            }
            batch << Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "RI"}, {"cxc_codigo", receipt},
                         {"dcc_item", int(k % 10) + 1}, {"tdo_codigo_referencia", "FC"},
                         {"cxc_codigo_referencia", invoice},
                         {"pag_codigo_referencia", QStringLiteral("%1").arg(item, 2, 10, QLatin1Char('0'))},
                         {"dcc_monto", 1}, {"dcc_descuento", 0}, {"dcc_estado", receipt % 40 == 0 ? "P" : "A"}};
            flush("transacciones_cxc_detalle", false);
            if (headers.size() >= 2000) {
                m_db.insertBatch(BaseTable("transacciones_cxc"), headers);
                headers.clear();
            }
            if (collectorHeaders.size() >= 2000) {
                m_db.insertBatch(BaseTable("cobrador_recibo"), collectorHeaders);
                m_db.insertBatch(BaseTable("cobrador_recibo_detalle"), m_collectorLines);
                collectorHeaders.clear();
                m_collectorLines.clear();
            }
        }
        flush("transacciones_cxc_detalle", true);
        if (!headers.isEmpty())
            m_db.insertBatch(BaseTable("transacciones_cxc"), headers);
        if (!collectorHeaders.isEmpty()) {
            m_db.insertBatch(BaseTable("cobrador_recibo"), collectorHeaders);
            m_db.insertBatch(BaseTable("cobrador_recibo_detalle"), m_collectorLines);
            m_collectorLines.clear();
        }
        if (m_db.engine() == Engine::PostgreSQL)
            m_db.exec(QStringLiteral("ANALYZE"));
    }

    qint64 count(const char* table)
    {
        return m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toLongLong();
    }

    // The pending list of customer NOTE for a credit note; its milliseconds.
    double pendingList()
    {
        NoteOnAccount note;
        note.doc.tdo_codigo = "NC";
        note.doc.clt_codigo = "NOTE";
        const NoteType type = *ReadNoteType(ctx(), "NC");
        QElapsedTimer timer;
        timer.start();
        const QList<ReceiptLine> pending = NotePendingList(ctx(), note, type);
        const double ms = timer.nsecsElapsed() / 1e6;
        if (pending.size() != 50)
            throw UserError(QStringLiteral("%1 pending instalments listed instead of 50").arg(pending.size()));
        return ms;
    }

    // A credit note of 1.00 on each of customer SAVE's 20 instalments, saved and
    // posted; its milliseconds.
    double save()
    {
        NoteOnAccount note;
        Receipt& d = note.doc;
        d.tdo_codigo = "NC";
        d.cxc_fecha = kToday;
        d.clt_codigo = "SAVE";
        d.clt_nombre = "CLIENTE";
        d.cob_codigo = "01";
        d.ven_codigo = "01";
        d.mon_codigo = "DOP";
        d.cxc_concepto = "AJUSTE";
        note.cdc_codigo = "01";
        for (int item = 1; item <= 20; ++item) {
            ReceiptLine l;
            l.tdo_codigo = "FC";
            l.cxc_codigo = "10";
            l.pag_codigo = QStringLiteral("%1").arg(item, 2, 10, QLatin1Char('0'));
            l.balance = Money::fromWhole(1000);
            l.capital = Money::fromWhole(1);
            l.balanceAfter = Money::fromWhole(999);
            d.lines << l;
        }
        d.net = d.applied = Money::fromWhole(20);
        QElapsedTimer timer;
        timer.start();
        const NoteSaveResult result = SaveNoteOnAccount(ctx(), note, kToday, QTime(10, 0), QTime(10, 0));
        const double ms = timer.nsecsElapsed() / 1e6;
        if (!result.posted)
            throw UserError(QStringLiteral("the note was not posted"));
        return ms;
    }

private:
    Database m_db;
    Session m_session;
    ScriptedPrompt m_prompt;
    QList<Row> m_collectorLines;
};

void benchEngine(const char* name, const ConnectionSettings& smallSettings, const ConnectionSettings& largeSettings,
                 int saves, qint64 large)
{
    constexpr qint64 kSmall = 1000;
    Store small(smallSettings);
    small.create(kSmall, kSmall * 5 / 2);
    Store big(largeSettings);
    QElapsedTimer timer;
    timer.start();
    big.create(large, large * 5 / 2);
    std::printf("%s: filled to %lld receivable rows and %lld application lines in %.1f s\n", name,
                static_cast<long long>(big.count("transacciones_cxc")),
                static_cast<long long>(big.count("transacciones_cxc_detalle") + big.count("cobrador_recibo_detalle")),
                timer.elapsed() / 1000.0);

    small.pendingList();  // warm-up
    big.pendingList();
    const InterleavedTimes lists =
        interleaved(saves, [&] { return small.pendingList(); }, [&] { return big.pendingList(); });
    std::printf("%s: pending list of 50 open instalments: median %7.2f ms and %7.2f ms; ratio %.2f\n", name,
                median(lists.first), median(lists.second), median(lists.ratios));

    const InterleavedTimes notes = interleaved(saves, [&] { return small.save(); }, [&] { return big.save(); });
    std::printf("%s: %d runs, each one 20-line credit note saved and posted: median %7.2f ms and %7.2f ms; "
                "ratio %.2f (median of the runs' ratios)\n",
                name, saves, median(notes.first), median(notes.second), median(notes.ratios));
}

}  // namespace

int main(int argc, char** argv)
{
    return quorbit::bench::RunOnSmallAndLargeDatabases("notes_on_account", argc, argv, 200000, benchEngine);
}
