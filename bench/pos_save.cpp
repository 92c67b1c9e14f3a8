// Time of the save of a 20-line counter sale (SavePosSale: number, header, walk-in
// customer, lines, payment row and drawer movement, e-NCF, e-CF state row, drawer
// check and accounting lines in one transaction) in a database with 1,000 sales and
// in one with 200,000. SQLite always (files in a temporary folder); PostgreSQL when
// QUORBIT_TEST_PG names a server, in databases made for the run and dropped after.
//
//   pos_save [--saves N] [--engine sqlite|postgresql] [--large N]
//
// The two databases take turns, one save in each per run (in alternating order), so
// that a burst of load on the machine falls on both sizes alike; the ratio of the
// large to the small one is the median of the runs' ratios, and must stay near 1: a
// sale may not take longer to save as the business grows.

#include "Median.h"
#include "SmallAndLargeDatabases.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "pos/PosSave.h"
#include "schema/BaseSchema.h"
#include "schema/SampleData.h"
#include "session/DataModule.h"
#include "session/Session.h"
#include "support/TestServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>
#include <cstdio>
#include <vector>

using namespace quorbit;
using quorbit::bench::interleaved;
using quorbit::bench::InterleavedTimes;
using quorbit::bench::median;

namespace {

QString FiscalNumber(qint64 n) { return QStringLiteral("E32%1").arg(n, 10, 10, QLatin1Char('0')); }

// Stored sales numbered from 1 to `count`, each with two lines, a payment, a drawer
// movement, its e-CF state row and five accounting lines, as earlier saves leave them.
void fill(Database& db, qint64 count)
{
    const int chunk = 2000;
    for (qint64 start = 1; start <= count; start += chunk) {
        QList<Row> headers, lines, payments, drawer, states, entry;
        for (qint64 n = start; n < start + chunk && n <= count; ++n) {
            const Row key{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"}, {"fac_codigo", n}};
            Row h = key;
            h.insert("fac_estado", "A");
            h.insert("fac_fecha", QDate(2026, 1, 1).addDays(n % 300));
            h.insert("clt_codigo", "3");
            h.insert("fac_neto", 236);
            h.insert("fac_ncf", FiscalNumber(n));
            headers << h;
            for (int item = 1; item <= 2; ++item) {
                Row l = key;
                l.insert("dfa_item", item);
                l.insert("art_codigo", "0001");
                l.insert("dfa_cantidad", 1);
                lines << l;
            }
            Row p = key;
            p.insert("fpa_item", 1);
            p.insert("fpa_codigo", "EF");
            p.insert("fpa_monto", 236);
            payments << p;
            drawer << Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"}, {"trs_numero", n},
                          {"ccd_item", 1}, {"trs_monto", 236}};
            Row e = key;
            e.insert("ncf_codigo", "E32");
            e.insert("fac_estado", "1");
            e.insert("comprobante", FiscalNumber(n));
            states << e;
            for (int item = 1; item <= 5; ++item) {
                Row a = key;
                a.insert("tdc_item", item);
                a.insert("cat_codigo", "1101");
                entry << a;
            }
        }
        db.insertBatch(BaseTable("facturas"), headers);
        db.insertBatch(BaseTable("facturas_detalle"), lines);
        db.insertBatch(BaseTable("facturas_formas_pago"), payments);
        db.insertBatch(BaseTable("cuadre_caja_detalle"), drawer);
        db.insertBatch(BaseTable("ecf_estados"), states);
        db.insertBatch(BaseTable("facturas_detalle_contable"), entry);
    }
    db.execute("UPDATE secuencia_documentos_loc SET tdo_secuencia = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
               {count, "01", "FC"});
    db.execute("UPDATE clases_documentos SET ncf_secuencia = ? WHERE cia_codigo = ? AND ncf_codigo = ?",
               {QStringLiteral("%1").arg(count, 10, 10, QLatin1Char('0')), "01", "E32"});
    if (db.engine() == Engine::PostgreSQL)
        db.exec(QStringLiteral("ANALYZE"));
}

// A cash sale of 20 lines of 100 plus ITBIS to the sample's customer 3.
PosSale counterSale()
{
    PosSale sale;
    sale.header.documentType = "FC";
    sale.header.customerCode = "3";
    sale.header.customerName = "CLIENTE DE EJEMPLO DOS";
    sale.header.sellerCode = "01";
    sale.header.drawerCode = "01";
    sale.header.receiptType = "E32";
    sale.header.saleDate = QDate(2026, 12, 14);
    for (int i = 0; i < 20; ++i) {
        PosLine l;
        l.articleCode = QStringLiteral("%1").arg(i % 12 + 1, 4, 10, QLatin1Char('0'));
        l.unit = "UND";
        l.quantity = 1;
        l.priceWithoutItbis = 100;
        l.price = 118;
        l.itbis = Money::fromWhole(18);
        l.net = Money::fromWhole(118);
        l.unitCost = 70;
        l.taxed = true;
        sale.lines << l;
    }
    sale.totals.gross = sale.totals.grossLessDiscount = Money::fromWhole(2000);
    sale.totals.itbis = Money::fromWhole(360);
    sale.totals.total = Money::fromWhole(2360);
    sale.totals.cost = Money::fromWhole(1400);
    return sale;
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
        m_session.LocationIssuesNcf = true;
    }

    void create(qint64 count)
    {
        CreateBaseSchema(m_db);
        CreateSampleData(m_db, {});
        m_db.execute("UPDATE clases_documentos SET ncf_secuencia_final = ? WHERE cia_codigo = ?",
                     {"9999999999", "01"});
        m_db.execute("UPDATE tipos_documentos SET tdo_ind_cuadre_caja = ? WHERE cia_codigo = ?", {"S", "01"});
        fill(m_db, count);
        m_dm.AttachMainDatabase(m_db);
    }

    qint64 sales() { return m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM facturas")).toLongLong(); }

    // Saves one sale; its milliseconds.
    double save()
    {
        PosSale sale = counterSale();
        PosFormState form;
        form.warehouse = "01";
        form.drawerShift = "1";
        form.saleLocation = "01";
        form.defaultPaymentTerm = "00";
        form.docTypeAuthorize = true;
        form.ncfSequencesByCompany = true;  // the sample company keeps one sequence
        QElapsedTimer timer;
        timer.start();
        SavePosSale(m_dm.context(), sale, form);
        return timer.nsecsElapsed() / 1e6;
    }

private:
    Database m_db;
    Session m_session;
    ScriptedPrompt m_prompt;
    Tfdatamodulo m_dm;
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
    std::printf("%s: filled to %lld sales in %.1f s\n", name, static_cast<long long>(big.sales()),
                timer.elapsed() / 1000.0);
    const InterleavedTimes times = interleaved(saves, [&] { return small.save(); }, [&] { return big.save(); });
    const std::vector<double>& smallTimes = times.first;
    const std::vector<double>& bigTimes = times.second;
    const std::vector<double>& ratios = times.ratios;
    std::printf("%s: %d runs, each one save with %lld sales stored and one with %lld\n", name, saves,
                static_cast<long long>(kSmall), static_cast<long long>(large));
    std::printf("%s: median save %7.2f ms and %7.2f ms; ratio %.2f (median of the runs' ratios; target 1.2 or "
                "less: %s)\n",
                name, median(smallTimes), median(bigTimes), median(ratios), median(ratios) <= 1.2 ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv)
{
    return quorbit::bench::RunOnSmallAndLargeDatabases("pos_save", argc, argv, 200000, benchEngine);
}
