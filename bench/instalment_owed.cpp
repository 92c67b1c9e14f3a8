// Time of the saves that check what each instalment they take owes now (the stored
// balance net of every other pending document on it, read under the customer's lock):
//
// 1. A 20-line income receipt (SaveReceipt) and a 20-line credit note left pending
//    (SaveNoteOnAccount), 1.00 on each of 20 instalments, for a customer whose
//    instalments carry 10,000 posted applications in all (500 each: receipts, credit
//    notes and collector receipts) and 10 pending ones each (pending receipts, notes
//    and collector receipts), against the same save for a customer of the same
//    database with no history (20 instalments nothing applies to). The database also
//    holds --large posted application lines of other customers and 50 pending
//    documents of theirs, and a tenth as many invoices of theirs (20 pending), with
//    posted credit returns and advances applied to them. Target: within 1.2 of the
//    customer with no history.
//
// 2. A 1,000-line income receipt, 1.00 on each of 1,000 instalments (100 invoices of
//    ten; each instalment with 10 posted applications and one pending), in a second
//    database that also holds 20,000 invoices of other customers as above, against the same receipt saved without the owed-now check. The save has
//    no switch that leaves the check out, so the check is timed alone: the same
//    routine (CheckTakesWithinOwed) over the same 1,000 takes, in a transaction that
//    first takes the customer's lock, as the save does, and is rolled back. The save
//    and the check alone take turns; each run's save without the check is its save
//    less its check, and the ratio is the median of the runs' save / (save - check).
//    Target: at most 1.2.
//
// 3. With --backlog N, instead of the above: the same 20-line receipt and 20-line
//    credit note of a customer with no history, in a database whose location also holds
//    N pending 20-line receipts and N pending sales of other customers (every tenth
//    taking an advance), against the same saves in the same database without them. The
//    two databases take turns, one save in each per run. Target: within 1.2 of the
//    database without the backlog (N = 2,000 in the target).
//
// Every save is undone after it is timed (its rows deleted, untimed), so each run
// finds the same database. SQLite always (files in a temporary folder); PostgreSQL
// when QUORBIT_TEST_PG names a server, in databases made for the run and dropped
// after.
//
//   instalment_owed [--saves N] [--engine sqlite|postgresql] [--large N] [--backlog N]
//
// --saves: runs of each 20-line save (the 1,000-line receipt runs a third as many, at
// least 5); --large: posted application lines of other customers (at least 2,000;
// 200,000 by default).

#include "Median.h"
#include "SmallAndLargeDatabases.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "receivables/NoteGridRules.h"
#include "receivables/NoteSave.h"
#include "receivables/ReceiptSave.h"
#include "sales/InstalmentOwed.h"
#include "schema/BaseSchema.h"
#include "session/Session.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <cstdio>
#include <utility>
#include <vector>

using namespace quorbit;
using quorbit::bench::interleaved;
using quorbit::bench::InterleavedTimes;
using quorbit::bench::median;

namespace {

const QDate kToday(2026, 12, 14);
constexpr int kInstalmentsPerInvoice = 10;
// The numbers the saved documents take start here, beyond the stored ones.
constexpr qint64 kFirstSavedNumber = 1000000;

QString instalmentCode(int item)
{
    return QStringLiteral("%1").arg(item, 2, 10, QLatin1Char('0'));
}

Row instalment(const QString& customer, qint64 number, int item)
{
    return Row{{"cia_codigo", "01"},
               {"loc_codigo", "01"},
               {"tdo_codigo", "FC"},
               {"cxc_codigo", number},
               {"cxc_item", item},
               {"pag_codigo", instalmentCode(item)},
               {"clt_codigo", customer},
               {"mon_codigo", "DOP"},
               {"mon_tasa", 1.0},
               {"cxc_fecha", QDate(2026, 1, 1)},
               {"cxc_fecha_vence", QDate(2027, 1, 1).addMonths(item)},
               {"cxc_monto_original", 100000},
               {"cxc_balance", 100000},
               {"cxc_mora_pendiente", 0},
               {"cxc_estado", "A"}};
}

// One instalment an application line refers to.
struct Target {
    qint64 invoice;
    int item;
};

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

    qint64 count(const char* table)
    {
        return m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toLongLong();
    }

    // The document types, counters, drawer and customers every database has.
    void createBase(const QStringList& customers)
    {
        CreateBaseSchema(m_db);
        const auto type = [&](const char* code, const char* kind, const char* side, const char* drawer,
                              const char* authorise) {
            m_db.insert(BaseTable("tipos_documentos"),
                        Row{{"cia_codigo", "01"}, {"tdo_codigo", code}, {"tdo_tipo", kind}, {"tdo_debito_credito", side},
                            {"tdo_estado", "A"}, {"tdo_afecta_cxc", "S"}, {"tdo_afecta_pagares", "S"},
                            {"tdo_ind_cuadre_caja", drawer}, {"tdo_secuencia_auto", "S"},
                            {"tdo_autorizar", authorise}});
        };
        type("FC", "FT", "D", "N", "N");
        type("RI", "RI", "C", "S", "N");
        // A credit note the save leaves pending (it is posted when authorised).
        type("NC", "NC", "C", "N", "S");
        type("CR", "RI", "C", "N", "N");
        for (const char* code : {"RI", "NC"})
            m_db.insert(BaseTable("secuencia_documentos_loc"),
                        Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", code},
                            {"tdo_secuencia", kFirstSavedNumber}, {"sdl_estado", "A"}});
        m_db.insert(BaseTable("caja"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"caj_codigo", "01"},
                                           {"caj_descripcion", "CAJA"}, {"caj_estado", "A"}, {"caj_turno", "1"}});
        for (const QString& c : customers)
            m_db.insert(BaseTable("clientes"),
                        Row{{"cia_codigo", "01"}, {"clt_codigo", c}, {"clt_nombres", c}, {"clt_balance", 0}});
    }

    // Documents of `kind` (RI, NC: receivable transactions; CR: collector receipts)
    // numbered from `first`, one per target list, each with a line of 1.00 on each of
    // its targets; `pending`: left pending, else posted.
    void addDocuments(const char* kind, qint64 first, const QList<QList<Target>>& documents, bool pending,
                      const QString& customer)
    {
        const bool collector = QLatin1String(kind) == QLatin1String("CR");
        QList<Row> headers, lines;
        const auto flush = [&](bool force) {
            if (force || lines.size() >= 2000) {
                if (!headers.isEmpty())
                    m_db.insertBatch(BaseTable(collector ? "cobrador_recibo" : "transacciones_cxc"), headers);
                if (!lines.isEmpty())
                    m_db.insertBatch(BaseTable(collector ? "cobrador_recibo_detalle" : "transacciones_cxc_detalle"),
                                     lines);
                headers.clear();
                lines.clear();
            }
        };
        qint64 number = first;
        for (const QList<Target>& targets : documents) {
            if (collector)
                headers << Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", kind},
                               {"cre_codigo", number}, {"cre_estado", pending ? "P" : "A"}};
            else
                headers << Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", kind},
                               {"cxc_codigo", number}, {"cxc_item", 1}, {"clt_codigo", customer},
                               {"cxc_fecha", QDate(2026, 6, 1)}, {"cxc_estado", pending ? "P" : "A"}};
            int item = 0;
            for (const Target& t : targets) {
                ++item;
                if (collector)
                    lines << Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", kind},
                                 {"cre_codigo", number}, {"crd_item", item}, {"clt_codigo", customer},
                                 {"tdo_codigo_referencia", "FC"}, {"cxc_codigo_referencia", t.invoice},
                                 {"pag_codigo_referencia", instalmentCode(t.item)}, {"crd_monto", 1},
                                 {"crd_descuento", 0}};
                else
                    lines << Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", kind},
                                 {"cxc_codigo", number}, {"dcc_item", item}, {"tdo_codigo_referencia", "FC"},
                                 {"cxc_codigo_referencia", t.invoice},
                                 {"pag_codigo_referencia", instalmentCode(t.item)}, {"dcc_monto", 1},
                                 {"dcc_descuento", 0}, {"dcc_estado", pending ? "P" : "A"}};
            }
            ++number;
            flush(false);
        }
        flush(true);
    }

    // `sales` posted invoices of other customers (numbered from 1,000,000 in type FV),
    // one in forty with a posted credit return and one in forty with a posted advance
    // applied to it, and 20 pending invoices; the tables the figure's pending returns
    // and pending advance uses are read from.
    void addSalesHistory(qint64 sales)
    {
        QList<Row> invoices, returns, advances;
        const auto flush = [&](bool force) {
            if (force || invoices.size() >= 2000) {
                for (const auto& [table, rows] : {std::pair{"facturas", &invoices},
                                                  std::pair{"devoluciones_ventas", &returns},
                                                  std::pair{"anticipo_aplicado", &advances}})
                    if (!rows->isEmpty()) {
                        m_db.insertBatch(BaseTable(table), *rows);
                        rows->clear();
                    }
            }
        };
        for (qint64 n = 0; n < sales + 20; ++n) {
            const qint64 number = 1000000 + n;
            const QString customer = QStringLiteral("C%1").arg(n % 997);
            const bool pending = n >= sales;
            invoices << Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FV"}, {"fac_codigo", number},
                            {"clt_codigo", customer}, {"fac_fecha", QDateTime(QDate(2026, 6, 1), QTime(9, 0))},
                            {"fac_neto", 1000}, {"fac_estado", pending ? "P" : "A"}};
            if (n % 40 == 0 && !pending)
                returns << Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "DV"},
                               {"dev_codigo", number}, {"clt_codigo", customer}, {"tdo_codigo_referencia", "FV"},
                               {"fac_codigo_referencia", number}, {"dev_neto", 100}, {"dev_estado", "A"}};
            if (n % 40 == 20)
                advances << Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "AN"},
                                {"cxc_codigo", n}, {"tdo_codigo_referencia", "FV"}, {"cxc_codigo_referencia", number},
                                {"clt_codigo", customer}, {"ana_monto", 100}, {"ana_estado", pending ? "P" : "A"}};
            flush(false);
        }
        flush(true);
    }

    void insertInstalments(const QString& customer, qint64 firstInvoice, int count)
    {
        QList<Row> batch;
        for (int n = 0; n < count; ++n) {
            batch << instalment(customer, firstInvoice + n / kInstalmentsPerInvoice, 1 + n % kInstalmentsPerInvoice);
            if (batch.size() >= 2000) {
                m_db.insertBatch(BaseTable("transacciones_cxc"), batch);
                batch.clear();
            }
        }
        if (!batch.isEmpty())
            m_db.insertBatch(BaseTable("transacciones_cxc"), batch);
    }

    // The database of the 20-line saves: customer HIST (invoice FC 1, instalments 01 to
    // 20) with 500 posted documents of 20 lines (450 receipts, 25 notes, 25 collector
    // receipts) and 10 pending ones (4 receipts, 3 notes, 3 collector receipts);
    // customer NEW (FC 2, instalments 01 to 20) with none; and `others` posted lines
    // of 20-line receipts over other customers' instalments (about 50 on each), with 50
    // pending receipts among them.
    void createHistory(qint64 others)
    {
        createBase({QStringLiteral("HIST"), QStringLiteral("NEW")});
        QList<Row> batch;
        for (int item = 1; item <= 20; ++item)
            batch << instalment("HIST", 1, item) << instalment("NEW", 2, item);
        m_db.insertBatch(BaseTable("transacciones_cxc"), batch);
        QList<Target> all20;
        for (int item = 1; item <= 20; ++item)
            all20 << Target{1, item};
        const auto times = [&](int n) { return QList<QList<Target>>(n, all20); };
        addDocuments("RI", 1, times(450), false, "HIST");
        addDocuments("NC", 1, times(25), false, "HIST");
        addDocuments("CR", 1, times(25), false, "HIST");
        addDocuments("RI", 1001, times(4), true, "HIST");
        addDocuments("NC", 1001, times(3), true, "HIST");
        addDocuments("CR", 1001, times(3), true, "HIST");

        // Other customers: invoices from 100 on, ten instalments each, about 50 lines
        // on each instalment.
        const int instalments = int(qMax<qint64>(kInstalmentsPerInvoice, others / 50));
        const int invoices = (instalments + kInstalmentsPerInvoice - 1) / kInstalmentsPerInvoice;
        for (int k = 0; k < invoices; ++k)
            insertInstalments(QStringLiteral("C%1").arg(k % 997), 100 + k, kInstalmentsPerInvoice);
        QList<QList<Target>> posted, pending;
        const qint64 documents = others / 20;
        for (qint64 d = 0; d < documents; ++d) {
            QList<Target> targets;
            for (int line = 0; line < 20; ++line) {
                const qint64 k = d * 20 + line;
                targets << Target{100 + (k * 7919) % invoices, 1 + int(k % kInstalmentsPerInvoice)};
            }
            (d % qMax<qint64>(1, documents / 50) == 0 && pending.size() < 50 ? pending : posted) << targets;
        }
        addDocuments("RI", 10000, posted, false, "C1");
        addDocuments("RI", 500000, pending, true, "C1");
        addSalesHistory(qMax<qint64>(2000, others / 10));
        if (m_db.engine() == Engine::PostgreSQL)
            m_db.exec(QStringLiteral("ANALYZE"));
    }

    // The database of the backlog's saves: customer NEW (FC 2, instalments 01 to 20) with
    // no history, 1,000 invoices of ten instalments of other customers (FC 100 on) and,
    // with a backlog, `pending` pending receipts of 20 lines over those instalments and
    // `pending` pending sales of other customers (FV from 1,000,000 on), every tenth
    // taking an advance of theirs.
    void createBacklog(int pending)
    {
        createBase({QStringLiteral("NEW")});
        QList<Row> batch;
        for (int item = 1; item <= 20; ++item)
            batch << instalment("NEW", 2, item);
        m_db.insertBatch(BaseTable("transacciones_cxc"), batch);
        constexpr int kInvoices = 1000;
        for (int k = 0; k < kInvoices; ++k)
            insertInstalments(QStringLiteral("C%1").arg(k % 997), 100 + k, kInstalmentsPerInvoice);
        QList<QList<Target>> receipts;
        for (int d = 0; d < pending; ++d) {
            QList<Target> targets;
            for (int line = 0; line < 20; ++line) {
                const qint64 k = qint64(d) * 20 + line;
                targets << Target{100 + (k * 7919) % kInvoices, 1 + int(k % kInstalmentsPerInvoice)};
            }
            receipts << targets;
        }
        addDocuments("RI", 500000, receipts, true, "C1");
        QList<Row> sales, advances;
        for (int n = 0; n < pending; ++n) {
            const qint64 number = 1000000 + n;
            const QString customer = QStringLiteral("C%1").arg(n % 997);
            sales << Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FV"}, {"fac_codigo", number},
                         {"clt_codigo", customer}, {"fac_fecha", QDateTime(QDate(2026, 12, 14), QTime(9, 0))},
                         {"fac_neto", 1000}, {"fac_estado", "P"}};
            if (n % 10 == 0)
                advances << Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "AN"}, {"cxc_codigo", n},
                                {"tdo_codigo_referencia", "FV"}, {"cxc_codigo_referencia", number},
                                {"clt_codigo", customer}, {"ana_monto", 100}, {"ana_estado", "P"}};
            if (sales.size() >= 2000) {
                m_db.insertBatch(BaseTable("facturas"), sales);
                sales.clear();
            }
        }
        if (!sales.isEmpty())
            m_db.insertBatch(BaseTable("facturas"), sales);
        if (!advances.isEmpty())
            m_db.insertBatch(BaseTable("anticipo_aplicado"), advances);
        if (m_db.engine() == Engine::PostgreSQL)
            m_db.exec(QStringLiteral("ANALYZE"));
    }

    // The database of the 1,000-line receipt: customer BULK with 1,000 instalments
    // (FC 1 to 100), each with 10 posted receipt lines and one pending.
    void createBulk()
    {
        createBase({QStringLiteral("BULK")});
        insertInstalments("BULK", 1, 1000);
        QList<QList<Target>> documents;
        for (int invoice = 1; invoice <= 100; ++invoice) {
            QList<Target> targets;
            for (int item = 1; item <= kInstalmentsPerInvoice; ++item)
                targets << Target{invoice, item};
            documents << targets;
        }
        QList<QList<Target>> posted;
        for (int n = 0; n < 10; ++n)
            posted << documents;
        addDocuments("RI", 1, posted, false, "BULK");
        addDocuments("RI", 5001, documents, true, "BULK");
        addSalesHistory(20000);
        if (m_db.engine() == Engine::PostgreSQL)
            m_db.exec(QStringLiteral("ANALYZE"));
    }

    // A document's lines of 1.00 on instalments 01 to `count` of invoices from
    // `firstInvoice` on (ten instalments each), with the figure its instalments owe.
    static QList<ReceiptLine> lines(qint64 firstInvoice, int count, Money owed)
    {
        QList<ReceiptLine> out;
        for (int n = 0; n < count; ++n) {
            const int item = count <= 20 ? n + 1 : 1 + n % kInstalmentsPerInvoice;
            const qint64 invoice = count <= 20 ? firstInvoice : firstInvoice + n / kInstalmentsPerInvoice;
            ReceiptLine l;
            l.tdo_codigo = "FC";
            l.cxc_codigo = QString::number(invoice);
            l.pag_codigo = instalmentCode(item);
            l.fecha_vence = QDate(2027, 1, 1).addMonths(item);
            l.balance = owed;
            l.capital = Money::fromWhole(1);
            l.balanceAfter = owed - l.capital;
            out << l;
        }
        return out;
    }

    static Receipt document(const char* type, const QString& customer)
    {
        Receipt r;
        r.tdo_codigo = type;
        r.cxc_fecha = kToday;
        r.clt_codigo = customer;
        r.clt_nombre = customer;
        r.cob_codigo = "01";
        r.ven_codigo = "01";
        r.caj_codigo = "01";
        r.mon_codigo = "DOP";
        return r;
    }

    // Deletes the rows a save wrote for a document (untimed).
    void undo(const char* type, qint64 number)
    {
        const QVariantList key{"01", "01", QString::fromLatin1(type), number};
        for (const char* table : {"transacciones_cxc", "transacciones_cxc_detalle", "mora_nocobrada_recibo",
                                  "transacciones_cxc_formas_pago", "transacciones_cxc_contable"})
            m_db.execute(QStringLiteral("DELETE FROM %1 WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? "
                                        "AND cxc_codigo = ?")
                             .arg(QLatin1String(table)),
                         key);
        m_db.execute(QStringLiteral("DELETE FROM cuadre_caja_detalle WHERE cia_codigo = ? AND loc_codigo = ? AND "
                                    "tdo_codigo = ? AND trs_numero = ?"),
                     key);
    }

    // Saves an income receipt of 1.00 on each of `count` instalments from invoice
    // `firstInvoice` on, then undoes it; the save's milliseconds.
    double saveReceipt(const QString& customer, qint64 firstInvoice, int count, Money owed)
    {
        Receipt r = document("RI", customer);
        r.lines = lines(firstInvoice, count, owed);
        r.net = r.applied = Money::fromWhole(count);
        QElapsedTimer timer;
        timer.start();
        const qint64 number = SaveReceipt(ctx(), r, m_settings, kToday, QTime(10, 0), QTime(10, 0)).number;
        const double ms = timer.nsecsElapsed() / 1e6;
        undo("RI", number);
        return ms;
    }

    // Saves a credit note (left pending) of 1.00 on each of the 20 instalments of the
    // invoice, then undoes it; the save's milliseconds.
    double saveNote(const QString& customer, qint64 invoice, Money owed)
    {
        NoteOnAccount note;
        note.doc = document("NC", customer);
        note.doc.caj_codigo.clear();
        note.doc.cxc_concepto = "AJUSTE";
        note.cdc_codigo = "01";
        note.doc.lines = lines(invoice, 20, owed);
        note.doc.net = note.doc.applied = Money::fromWhole(20);
        QElapsedTimer timer;
        timer.start();
        const NoteSaveResult result = SaveNoteOnAccount(ctx(), note, kToday, QTime(10, 0), QTime(10, 0));
        const double ms = timer.nsecsElapsed() / 1e6;
        if (result.posted)
            throw UserError(QStringLiteral("the note was posted at its save"));
        undo("NC", result.number);
        return ms;
    }

    // The owed-now check of the 1,000-line receipt alone: CheckTakesWithinOwed over its
    // takes, after the customer's lock, in a transaction rolled back; its milliseconds.
    double checkAlone(const QString& customer, qint64 firstInvoice, int count)
    {
        QList<InstalmentTake> takes;
        for (const ReceiptLine& l : lines(firstInvoice, count, Money()))
            takes << InstalmentTake{l.tdo_codigo, l.cxc_codigo, l.pag_codigo, l.capital + l.capitalDiscount};
        Transaction tx(m_db);
        LockCustomerForApplication(ctx(), customer);
        QElapsedTimer timer;
        timer.start();
        CheckTakesWithinOwed(ctx(), takes, QStringLiteral("RI"), 0, QStringLiteral("el recibo"));
        return timer.nsecsElapsed() / 1e6;
    }

private:
    Database m_db;
    Session m_session;
    ScriptedPrompt m_prompt;
    ReceivableRuleSettings m_settings;
};

void printPair(const char* engine, const char* what, const InterleavedTimes& times)
{
    const double ratio = median(times.ratios);
    std::printf("%s: %s: median %8.2f ms with no history, %8.2f ms with it; ratio %.2f (target at most 1.2): %s\n",
                engine, what, median(times.first), median(times.second), ratio, ratio <= 1.2 ? "met" : "NOT MET");
}

// The number of pending receipts and sales of --backlog; 0 when not given.
int g_backlog = 0;

// The 20-line receipt and note of a customer with no history, with and without the
// location's backlog of other customers' pending receipts and sales.
void benchBacklog(const char* name, const ConnectionSettings& noneSettings, const ConnectionSettings& backlogSettings,
                  int saves)
{
    Store none(noneSettings);
    none.createBacklog(0);
    QElapsedTimer timer;
    timer.start();
    Store backlog(backlogSettings);
    backlog.createBacklog(g_backlog);
    std::printf("%s: backlog of %lld pending receipts (%lld lines) and %lld pending sales filled in %.1f s\n", name,
                static_cast<long long>(backlog.count("transacciones_cxc") - none.count("transacciones_cxc")),
                static_cast<long long>(backlog.count("transacciones_cxc_detalle")),
                static_cast<long long>(backlog.count("facturas")), timer.elapsed() / 1000.0);
    const Money full = Money::fromWhole(100000);
    const auto report = [name](const char* what, const InterleavedTimes& times) {
        const double ratio = median(times.ratios);
        std::printf("%s: %s: median %8.2f ms with no backlog, %8.2f ms with it; ratio %.2f (target at most 1.2): "
                    "%s\n",
                    name, what, median(times.first), median(times.second), ratio, ratio <= 1.2 ? "met" : "NOT MET");
    };
    report("20-line receipt", interleaved(saves, [&] { return none.saveReceipt("NEW", 2, 20, full); },
                                          [&] { return backlog.saveReceipt("NEW", 2, 20, full); }));
    report("20-line credit note", interleaved(saves, [&] { return none.saveNote("NEW", 2, full); },
                                              [&] { return backlog.saveNote("NEW", 2, full); }));
}

void benchEngine(const char* name, const ConnectionSettings& bulkSettings, const ConnectionSettings& historySettings,
                 int saves, qint64 others)
{
    if (g_backlog > 0) {
        benchBacklog(name, bulkSettings, historySettings, saves);
        return;
    }
    QElapsedTimer timer;
    timer.start();
    Store history(historySettings);
    history.createHistory(others);
    std::printf("%s: filled to %lld receivable rows, %lld receivable lines and %lld collector lines in %.1f s\n", name,
                static_cast<long long>(history.count("transacciones_cxc")),
                static_cast<long long>(history.count("transacciones_cxc_detalle")),
                static_cast<long long>(history.count("cobrador_recibo_detalle")), timer.elapsed() / 1000.0);
    // HIST's instalments owe 100,000.00 less their 10 pending applications of 1.00.
    const Money full = Money::fromWhole(100000), lessPending = Money::fromWhole(99990);

    const InterleavedTimes receipts =
        interleaved(saves, [&] { return history.saveReceipt("NEW", 2, 20, full); },
                    [&] { return history.saveReceipt("HIST", 1, 20, lessPending); });
    printPair(name, "20-line receipt", receipts);
    const InterleavedTimes notes = interleaved(saves, [&] { return history.saveNote("NEW", 2, full); },
                                               [&] { return history.saveNote("HIST", 1, lessPending); });
    printPair(name, "20-line credit note", notes);

    Store bulk(bulkSettings);
    bulk.createBulk();
    const Money bulkOwed = Money::fromWhole(99999);
    const int bulkRuns = qMax(5, saves / 3);
    const InterleavedTimes bulkTimes = interleaved(
        bulkRuns, [&] { return bulk.saveReceipt("BULK", 1, 1000, bulkOwed); },
        [&] { return bulk.checkAlone("BULK", 1, 1000); }, 1);
    std::vector<double> without, ratios;
    for (size_t i = 0; i < bulkTimes.first.size(); ++i) {
        without.push_back(bulkTimes.first[i] - bulkTimes.second[i]);
        ratios.push_back(bulkTimes.first[i] / without.back());
    }
    const double ratio = median(ratios);
    std::printf("%s: 1,000-line receipt, %d runs: median save %8.2f ms, its check alone %8.2f ms, the save less its "
                "check %8.2f ms; ratio %.2f (target at most 1.2): %s\n",
                name, bulkRuns, median(bulkTimes.first), median(bulkTimes.second), median(without), ratio,
                ratio <= 1.2 ? "met" : "NOT MET");
}

}  // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArrayView(argv[i]) == "--backlog")
            g_backlog = qMax(1, QByteArray(argv[i + 1]).toInt());
    return quorbit::bench::RunOnSmallAndLargeDatabases("instalment_owed", argc, argv, 200000, benchEngine, 21);
}
