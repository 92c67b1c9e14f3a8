// Time of the save of a 300-line credit pre-invoice (SavePreInvoice: the interest
// check that reads each line's article, number, header, lines, audit row in one
// transaction) in a database with 1,000 articles stored and in one with 200,000 (each
// with its warehouse row, and a stored pre-invoice per 100 articles). SQLite always
// (files in a temporary folder); PostgreSQL when QUORBIT_TEST_PG names a server, in
// databases made for the run and dropped after.
//
//   preinvoice_save [--saves N] [--engine sqlite|postgresql] [--large N]
//
// The two databases take turns, one save in each per run (in alternating order), so
// that a burst of load on the machine falls on both sizes alike; the ratio of the
// large to the small one is the median of the runs' ratios, whose target is at most
// 1.5: a pre-invoice may not take longer to save as the catalogue grows.

#include "Median.h"
#include "SmallAndLargeDatabases.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "preinvoices/PreInvoiceSave.h"
#include "schema/BaseSchema.h"
#include "schema/SampleData.h"
#include "session/DataModule.h"
#include "session/Session.h"

#include <QElapsedTimer>
#include <cstdio>
#include <vector>

using namespace quorbit;
using quorbit::bench::interleaved;
using quorbit::bench::InterleavedTimes;
using quorbit::bench::median;

namespace {

constexpr int kLines = 300;

QString ArticleCode(qint64 n) { return QStringLiteral("B%1").arg(n, 7, 10, QLatin1Char('0')); }

// `count` articles with a credit margin, 100 of each in warehouse 01, and a stored
// pre-invoice of two lines for every 100 articles.
void fill(Database& db, qint64 count)
{
    const int chunk = 2000;
    qint64 preInvoices = 0;
    for (qint64 start = 1; start <= count; start += chunk) {
        QList<Row> articles, stock, headers, lines;
        for (qint64 n = start; n < start + chunk && n <= count; ++n) {
            articles << Row{{"cia_codigo", "01"}, {"tpi_codigo", "01"}, {"art_codigo", ArticleCode(n)},
                            {"art_descripcion", "ARTICULO " + ArticleCode(n)}, {"unm_codigo", "UND"},
                            {"art_precio", 100}, {"art_markup_credito", 10}, {"art_porciento_itbis", 18},
                            {"art_controla_existencia", "S"}, {"art_ind_impuesto", "S"}};
            stock << Row{{"cia_codigo", "01"}, {"tpi_codigo", "01"}, {"alm_codigo", "01"}, {"art_codigo", ArticleCode(n)},
                         {"ara_existencia", 100}, {"ara_costo_promedio", 50}};
            if (n % 100 == 0) {
                ++preInvoices;
                headers << Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "PF"},
                               {"prf_codigo", preInvoices}, {"idprefactura", preInvoices}, {"prf_estado", "P"},
                               {"prf_fecha", QDate(2026, 1, 1).addDays(n % 300)}, {"clt_codigo", "2"},
                               {"prf_neto", 236}};
                for (int item = 1; item <= 2; ++item)
                    lines << Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "PF"},
                                 {"prf_codigo", preInvoices}, {"dpf_item", item}, {"idprefactura", preInvoices},
                                 {"art_codigo", ArticleCode(n - item)}, {"dpf_cantidad", 1}};
            }
        }
        db.insertBatch(BaseTable("articulos"), articles);
        db.insertBatch(BaseTable("articulos_almacen"), stock);
        if (!headers.isEmpty()) {
            db.insertBatch(BaseTable("prefacturas"), headers);
            db.insertBatch(BaseTable("prefacturas_detalle"), lines);
        }
    }
    db.execute("UPDATE secuencia_documentos_loc SET tdo_secuencia = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
               {preInvoices, "01", "PF"});
    // The database numbers pre-invoices on from the stored ones.
    if (db.engine() == Engine::PostgreSQL) {
        db.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('prefacturas', 'idprefactura'), %1)")
                    .arg(qMax<qint64>(preInvoices, 1)));
        // As the server's autovacuum would after such a load: the planner learns the sizes.
        db.exec(QStringLiteral("ANALYZE"));
    }
}

// 300 lines over articles spread across the catalogue.
PreInvoice creditPreInvoice(qint64 articles)
{
    PreInvoice pi;
    SaleDocument& d = pi.sale;
    d.tdo_codigo = "PF";
    d.fac_fecha = QDate(2026, 12, 14);
    d.clt_codigo = "2";
    d.customerName = "CLIENTE DE EJEMPLO UNO";
    d.ven_codigo = "01";
    d.cpa_codigo = "30";
    d.paymentTermDays = 30;
    d.caj_codigo = "01";
    d.mon_codigo = "DOP";
    d.exchangeRate = 1;
    d.financing.instalments = 4;
    pi.header.alm_codigo = "01";
    pi.header.stateWord = "P";
    for (int i = 0; i < kLines; ++i) {
        SaleLine l;
        l.alm_codigo = "01";
        l.art_codigo = ArticleCode(1 + qint64(i) * (articles - 1) / kLines);
        l.art_descripcion = "ARTICULO " + l.art_codigo;
        l.unm_codigo = "UND";
        l.quantity = 1;
        l.price = 118;
        l.netPrice = 100;
        l.itbis = Money::fromWhole(18);
        l.total = Money::fromWhole(118);
        l.unitCost = 50;
        l.taxable = true;
        pi.totals.gross += Money::fromWhole(100);
        pi.totals.itbis += Money::fromWhole(18);
        d.lines << l;
    }
    pi.totals.subtotal = pi.totals.gross;
    pi.totals.net = pi.totals.gross + pi.totals.itbis;
    return pi;
}

class Store {
public:
    explicit Store(const ConnectionSettings& settings) : m_dm(m_session, m_prompt)
    {
        m_db.open(settings);
        m_session.CurrentCompany = "01";
        m_session.CurrentLocation = "01";
        m_session.CurrentInventoryType = "01";
        m_session.CompanyCurrency = "DOP";
        m_session.CurrentUser = "BENCH";
    }

    void create(qint64 articles)
    {
        CreateBaseSchema(m_db);
        CreateSampleData(m_db, {});
        fill(m_db, articles);
        m_dm.AttachMainDatabase(m_db);
        m_preInvoice = creditPreInvoice(articles);
    }

    // Saves one pre-invoice; its milliseconds.
    double save()
    {
        QElapsedTimer timer;
        timer.start();
        const PreInvoiceSaveResult result = SavePreInvoice(m_dm.context(), m_preInvoice, AcceptingInterest());
        const double ms = timer.nsecsElapsed() / 1e6;
        if (!result.saved)
            throw UserError(QStringLiteral("the pre-invoice was not saved"));
        return ms;
    }

private:
    Database m_db;
    Session m_session;
    ScriptedPrompt m_prompt;
    Tfdatamodulo m_dm;
    PreInvoice m_preInvoice;
};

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
    std::printf("%s: filled to %lld articles in %.1f s\n", name, static_cast<long long>(large),
                timer.elapsed() / 1000.0);
    const InterleavedTimes times = interleaved(saves, [&] { return small.save(); }, [&] { return big.save(); });
    const std::vector<double>& smallTimes = times.first;
    const std::vector<double>& bigTimes = times.second;
    const std::vector<double>& ratios = times.ratios;
    std::printf("%s: %d runs, each one save of %d lines with %lld articles stored and one with %lld\n", name, saves,
                kLines, static_cast<long long>(kSmall), static_cast<long long>(large));
    std::printf("%s: median save %7.2f ms and %7.2f ms; ratio %.2f (median of the runs' ratios; target 1.5 or "
                "less: %s)\n",
                name, median(smallTimes), median(bigTimes), median(ratios), median(ratios) <= 1.5 ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv)
{
    return quorbit::bench::RunOnSmallAndLargeDatabases("preinvoice_save", argc, argv, 200000, benchEngine);
}
