// Time of the invoice list "Relacion de Facturas" over a month of a store's invoices
// (200,000 by default, at two locations, in the classes E31 and E32, one in fifty in
// dollars stored by the inverse pair, one in a hundred voided): what "Imprimir"
// does without "Formato Renta" (the lookups, then the rows read one at a time and
// drawn), timed in turn with the same statement run through the engine's own C
// interface (sqlite3, libpq), every value of every row read. It prints both medians
// and their ratio. SQLite in a file of a
// temporary folder; PostgreSQL on a scratch database when QUORBIT_TEST_PG names the
// test command's server.
//
//   build/bench/fiscal_invoice_list [--runs N] [--invoices N] [--engine sqlite|postgresql]

#include "Engines.h"
#include "Median.h"
#include "RawStatements.h"
#include "SampleWithSecondLocation.h"
#include "output/FiscalInvoiceList.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Money.h"
#include "platform/Prompt.h"
#include "session/Session.h"
#include "support/TestServer.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

using namespace quorbit;

namespace {

void fillMonth(Database& db, int invoices)
{
    db.insert(BaseTable("tipos_documentos"),
              Row{{"cia_codigo", "01"}, {"tdo_codigo", "FN"}, {"tdo_descripcion", "FACTURA CON NCF"},
                  {"tdo_tipo", "FT"}, {"tdo_afecta_cxc", "N"}, {"tdo_ind_ncf", "S"}});
    db.insert(BaseTable("monedas_conversion"), Row{{"fecha", QDate(2024, 1, 1)}, {"mon_codigo", "DOP"},
                                                   {"mon_codigo_base", "USD"}, {"mon_tasa", 0.0171}});
    const char* const customers[] = {"2", "3", "4"};
    Transaction tx(db);
    QList<Row> batch;
    for (int i = 1; i <= invoices; ++i) {
        const bool dollars = i % 50 == 0;
        const bool e31 = i % 4 == 0;
        const Money gross = Money::fromWhole(100 + i % 900);
        const Money tax = gross.times(0.18, Rounding::RoundTo2Decimals());
        batch << Row{{"cia_codigo", "01"},
                     {"loc_codigo", i % 3 ? "01" : "02"},
                     {"tdo_codigo", "FN"},
                     {"fac_codigo", i},
                     {"fac_fecha", QDateTime(QDate(2024, 5, 1 + i % 31), QTime(8 + i % 10, i % 60))},
                     {"ncf_codigo", e31 ? "E31" : "E32"},
                     {"fac_ncf", QString(e31 ? "E31" : "E32") + QString::number(i).rightJustified(10, '0')},
                     {"clt_codigo", customers[i % 3]},
                     {"fac_bruto", gross.toVariant()},
                     {"fac_descuento", Money().toVariant()},
                     {"fac_subtotal", gross.toVariant()},
                     {"fac_impuesto", tax.toVariant()},
                     {"fac_neto", (gross + tax).toVariant()},
                     {"fac_estado", i % 100 == 0 ? "R" : "A"},
                     {"mon_codigo", dollars ? "USD" : "DOP"},
                     {"mon_tasa", dollars ? 0.0171 : 1.0}};
        if (batch.size() == 5000) {
            db.insertBatch(BaseTable("facturas"), batch);
            batch.clear();
        }
    }
    if (!batch.isEmpty())
        db.insertBatch(BaseTable("facturas"), batch);
    tx.commit();
}

void measure(const char* engine, const ConnectionSettings& settings, int runs, int invoices)
{
    Database db;
    bench::OpenSampleWithSecondLocation(db, settings);
    fillMonth(db, invoices);
    Session session;
    session.CurrentCompany = "01";
    session.CurrentLocation = "01";
    ScriptedPrompt prompt;
    SessionContext ctx{db, session, prompt};

    FiscalInvoiceFilter filter;
    filter.company = "01";
    filter.from = QDate(2024, 5, 1);
    filter.to = QDate(2024, 5, 31);
    const BoundQuery bare = FiscalInvoiceQuery(filter);
    bench::RawConnection raw(settings);
    qint64 bareRows = 0;
    qint64 listPages = 0;
    FiscalInvoiceListLayout layout;
    const bench::InterleavedTimes times = bench::interleaved(
        runs,
        [&] {
            QElapsedTimer clock;
            clock.start();
            bareRows = raw.run(bare.sql, bare.params);
            return clock.nsecsElapsed() / 1e6;
        },
        [&] {
            QElapsedTimer clock;
            clock.start();
            FiscalInvoiceListReading reading(ctx, filter);
            const ReportDocument doc = layout.renderFrom([&reading](QVariantMap& row) { return reading.next(row); },
                                                         QDateTime::currentDateTime());
            listPages = doc.pages.size();
            return clock.nsecsElapsed() / 1e6;
        },
        1);
    std::printf("%s: %lld invoices of the month read through the engine's C interface in %.1f ms (median); the list "
                "of %lld pages in %.1f ms; "
                "ratio %.2f\n",
                engine, static_cast<long long>(bareRows), bench::median(times.first),
                static_cast<long long>(listPages), bench::median(times.second), bench::median(times.ratios));
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int runs = 3;
    int invoices = 200000;
    QString engine;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--runs")
            runs = qMax(1, args[++i].toInt());
        else if (args[i] == "--invoices")
            invoices = qMax(1, args[++i].toInt());
        else if (args[i] == "--engine")
            engine = args[++i].toLower();
    }
    return bench::MeasureOnEngines("fiscal_invoice_list", engine,
                                   [&](const char* name, const ConnectionSettings& settings) {
        measure(name, settings, runs, invoices);
    });
}
