// Time of the save of a 20-line credit invoice (SaveInvoice: number, header, lines,
// payment, drawer movement, e-NCF, e-CF state row and audit row in one transaction)
// and of its posting (PostInvoice in a transaction of its own: stock, inventory
// transaction, receivables and installments, states) with 1,000 and with 200,000
// invoices already in the database. SQLite always (a
// file in a temporary folder); PostgreSQL when QUORBIT_TEST_PG names a server, in a
// database made for the run and dropped after.
//
//   invoice_save [--saves N] [--engine sqlite|postgresql] [--large N]
//
// Prints the median of N saves at each size and the ratio of the large to the small
// database, which must stay near 1: a save may not slow down as the business grows.

#include "invoicing/InvoiceSave.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Notices.h"
#include "platform/Prompt.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "posting/InvoicePosting.h"
#include "schema/SampleData.h"
#include "session/Session.h"
#include "support/TestServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace quorbit;

namespace {

QString FiscalNumber(qint64 n) { return QStringLiteral("E31%1").arg(n, 10, 10, QLatin1Char('0')); }

// Stored invoices numbered from+1 to to, each with two lines, a payment, a drawer
// movement and an applied advance, as earlier saves leave them.
void fill(Database& db, qint64 from, qint64 to)
{
    const int chunk = 2000;
    for (qint64 start = from + 1; start <= to; start += chunk) {
        QList<Row> headers, lines, payments, drawer, advances;
        for (qint64 n = start; n < start + chunk && n <= to; ++n) {
            headers << Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FT"}, {"fac_codigo", n},
                           {"fac_estado", "A"}, {"fac_fecha", QDate(2026, 1, 1).addDays(n % 300)},
                           {"clt_codigo", "2"}, {"fac_neto", 1180}, {"fac_ncf", FiscalNumber(n)}};
            for (int item = 1; item <= 2; ++item)
                lines << Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FT"}, {"fac_codigo", n},
                             {"dfa_item", item}, {"art_codigo", "0001"}, {"dfa_cantidad", 1}};
            payments << Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FT"}, {"fac_codigo", n},
                            {"fpa_item", 1}, {"fpa_codigo", "EF"}, {"fpa_monto", 1180}};
            drawer << Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FT"}, {"trs_numero", n},
                          {"ccd_item", 1}, {"trs_monto", 1180}};
            advances << Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "AN"}, {"cxc_codigo", n},
                            {"tdo_codigo_referencia", "FT"}, {"cxc_codigo_referencia", n}, {"ana_monto", 10}};
        }
        db.insertBatch(BaseTable("facturas"), headers);
        db.insertBatch(BaseTable("facturas_detalle"), lines);
        db.insertBatch(BaseTable("facturas_formas_pago"), payments);
        db.insertBatch(BaseTable("cuadre_caja_detalle"), drawer);
        db.insertBatch(BaseTable("anticipo_aplicado"), advances);
    }
    db.execute("UPDATE secuencia_documentos_loc SET tdo_secuencia = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
               {to, "01", "FT"});
    // As the server's autovacuum would after such a load: the planner learns the sizes.
    if (db.engine() == Engine::PostgreSQL)
        db.exec(QStringLiteral("ANALYZE"));
}

InvoiceDocument creditInvoice()
{
    InvoiceDocument doc;
    doc.tdo_codigo = "FT";
    doc.creditDocument = true;
    doc.documentIssuesNcf = true;
    doc.settings.ncfByCompany = true;
    doc.settings.companyTaxRate = 18;
    doc.fac_fecha = QDate(2026, 12, 14);
    doc.clt_codigo = "2";
    doc.customerName = "CLIENTE DE EJEMPLO UNO";
    doc.clt_rnc = "00000000001";
    doc.ven_codigo = "01";
    doc.cpa_codigo = "30";
    doc.caj_codigo = "01";
    doc.mon_codigo = "DOP";
    doc.ncf_codigo = "E32";
    for (int i = 0; i < 20; ++i) {
        InvoiceLine l;
        l.alm_codigo = "01";
        l.art_codigo = QStringLiteral("%1").arg(i % 12 + 1, 4, 10, QLatin1Char('0'));
        l.unm_codigo = "UND";
        l.quantity = 1;
        l.price = l.netPrice = 100;
        l.itbis = Money::fromWhole(18);
        l.total = Money::fromWhole(118);
        l.unitCost = 70;
        doc.lines << l;
    }
    return doc;
}

struct Medians {
    double save = 0;
    double post = 0;
};

double median(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

Medians medianSave(Tfdatamodulo& dm, int saves)
{
    const InvoiceTotals totals{Money::fromWhole(2000), Money(), Money::fromWhole(2000), Money::fromWhole(360),
                               Money::fromWhole(2360), Money::fromWhole(1400)};
    std::vector<double> saveMs, postMs;
    for (int i = 0; i < saves; ++i) {
        InvoiceDocument doc = creditInvoice();
        Notices notices;
        QElapsedTimer timer;
        timer.start();
        SaveInvoice(dm, doc, totals, std::nullopt, notices);
        saveMs.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        Transaction posting(dm.db());
        PostInvoice(dm, doc.tdo_codigo, doc.fac_codigo);
        posting.commit();
        postMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    return {median(saveMs), median(postMs)};
}

void benchEngine(const char* name, const ConnectionSettings& settings, int saves, qint64 large)
{
    Database db;
    db.open(settings);
    CreateBaseSchema(db);
    CreateSampleData(db, {});
    db.execute("UPDATE clases_documentos SET ncf_secuencia_final = ? WHERE cia_codigo = ?", {"9999999999", "01"});
    db.execute("UPDATE tipos_documentos SET tdo_ind_cuadre_caja = ? WHERE cia_codigo = ?", {"S", "01"});
    Session s;
    s.CurrentCompany = "01";
    s.CurrentLocation = "01";
    s.CurrentInventoryType = "01";
    s.CompanyCurrency = "DOP";
    s.CurrentUser = "BENCH";
    s.LocationIssuesNcf = true;
    ScriptedPrompt prompt;
    Tfdatamodulo dm(s, prompt);
    dm.AttachMainDatabase(db);

    fill(db, 0, 1000);
    medianSave(dm, 3);  // warm-up
    const Medians small = medianSave(dm, saves);
    QElapsedTimer timer;
    timer.start();
    fill(db, 1000 + saves + 3, large);
    std::printf("%s: filled to %lld invoices in %.1f s\n", name, static_cast<long long>(large),
                timer.elapsed() / 1000.0);
    medianSave(dm, 3);
    const Medians big = medianSave(dm, saves);
    std::printf("%s: median save %.2f ms with 1,000 invoices, %.2f ms with %lld; ratio %.2f\n", name, small.save,
                big.save, static_cast<long long>(large), big.save / small.save);
    std::printf("%s: median post %.2f ms with 1,000 invoices, %.2f ms with %lld; ratio %.2f\n", name, small.post,
                big.post, static_cast<long long>(large), big.post / small.post);
    std::printf("%s: median save and post %.2f ms with 1,000 invoices, %.2f ms with %lld; ratio %.2f\n", name,
                small.save + small.post, big.save + big.post, static_cast<long long>(large),
                (big.save + big.post) / (small.save + small.post));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int saves = 30;
    qint64 large = 200000;
    QString engine;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--saves")
            saves = qMax(1, args[i + 1].toInt());
        else if (args[i] == "--engine")
            engine = args[i + 1].toLower();
        else if (args[i] == "--large")
            large = qMax<qint64>(2000, args[i + 1].toLongLong());
    }
    try {
        QTemporaryDir dir;
        ConnectionSettings sqlite;
        sqlite.engine = Engine::SQLite;
        sqlite.database = dir.filePath("bench.db");
        if (engine.isEmpty() || engine == "sqlite")
            benchEngine("SQLite", sqlite, saves, large);
        const bool wantPostgres = engine.isEmpty() || engine == "postgresql";
        if (wantPostgres && !qEnvironmentVariableIsEmpty("QUORBIT_TEST_PG")) {
            const QString name = "quorbit_bench_" + QUuid::createUuid().toString(QUuid::Id128);
            {
                Database admin;
                admin.open(test::TestPostgresServer("postgres"));
                admin.exec("CREATE DATABASE " + name);
            }
            auto drop = [&] {
                Database admin;
                admin.open(test::TestPostgresServer("postgres"));
                admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
            };
            try {
                benchEngine("PostgreSQL", test::TestPostgresServer(name), saves, large);
            } catch (...) {
                drop();
                throw;
            }
            drop();
        } else if (wantPostgres) {
            std::printf("PostgreSQL: not measured (QUORBIT_TEST_PG is not set)\n");
        }
    } catch (const UserError& e) {
        std::fprintf(stderr, "invoice_save: %s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
