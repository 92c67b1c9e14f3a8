// Time of the save of a 20-line credit invoice (SaveInvoice: number, header, lines,
// payment, drawer movement, e-NCF, e-CF state row and audit row in one transaction)
// and of its posting (PostInvoice in a transaction of its own: stock, inventory
// transaction, receivables and installments, states) in a database with 1,000
// invoices and in one with 1,000,000, each invoice with its stock movement and every
// second one made from an authorised pre-invoice whose goods its authorisation moved
// (so the posting's look-up of the pre-invoices merged into the invoice meets a
// store's history of both). SQLite always (files in a temporary folder);
// PostgreSQL when QUORBIT_TEST_PG names a server, in databases made for the run and
// dropped after.
//
//   invoice_save [--saves N] [--engine sqlite|postgresql] [--large N] [--database NAME] [--case ti|tv]
//
// The two databases take turns, one save and post in each per run (in alternating
// order), so that a burst of load on the machine falls on both sizes alike; the
// ratio of the large to the small one is the median of the runs' ratios, and must
// stay near 1: a save may not slow down as the business grows.
//
// --case ti measures instead a 20-line financed invoice of the screen that shows the
// interest inside its prices (type FF on term CF: an initial with its receipt and
// drawer movement, 10 instalments and 2 of grace with their capital and interest),
// saved under that screen's policy, among stored invoices of its type; --large
// 200000 is the size to compare it at.
//
// --case tv measures a 20-line cash invoice of the transport-vehicle screen (type FC,
// vehicle 01: its payment row, drawer movement, e-NCF and state row, and the cash
// documents' accounting lines in the save's transaction), saved under that screen's
// policy among stored invoices of its type; --large 200000 as well.
//
// --database keeps the large database and takes it from there on later runs: on
// SQLite the file NAME, on PostgreSQL the database quorbit_bench_ followed by NAME's
// base name (letters, digits and underscores).

#include "Median.h"
#include "invoicing/InvoiceSave.h"
#include "variants/InterestTransparentSave.h"
#include "variants/TransportVehicleSave.h"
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
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace quorbit;
using quorbit::bench::median;

namespace {

QString FiscalNumber(qint64 n) { return QStringLiteral("E31%1").arg(n, 10, 10, QLatin1Char('0')); }

// The stock movement of document `type` `number` (its header and two lines), as its
// posting leaves it.
void addStockMovement(QList<Row>& headers, QList<Row>& lines, const QString& type, qint64 number, const QDate& date)
{
    headers << Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", type}, {"tri_codigo", number},
                   {"tri_fecha", date}, {"alm_codigo", "01"}, {"tri_costo_bruto", 140}, {"tri_costo_neto", 140},
                   {"tri_estado", "A"}};
    for (int item = 1; item <= 2; ++item)
        lines << Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", type}, {"tri_codigo", number},
                     {"dti_item", item}, {"dti_fecha", date}, {"alm_codigo", "01"}, {"tpi_codigo", "01"},
                     {"art_codigo", "0001"}, {"unm_codigo", "UND"}, {"dti_cantidad", 1}, {"dti_costo_unitario", 70},
                     {"dti_costo_total", 70}, {"dti_costo_neto", 70}, {"dti_estado", "A"}};
}

// Stored invoices of `type` numbered from+1 to to, each with two lines, a payment, a
// drawer movement, an applied advance and its stock movement, as earlier saves and
// postings leave them; every second one was made from an authorised pre-invoice
// (PF of the invoice's number) whose authorisation moved its goods.
void fill(Database& db, qint64 from, qint64 to, const QString& type)
{
    const int chunk = 2000;
    for (qint64 start = from + 1; start <= to; start += chunk) {
        QList<Row> headers, lines, payments, drawer, advances, movements, movementLines, preInvoices;
        for (qint64 n = start; n < start + chunk && n <= to; ++n) {
            const QDate date = QDate(2026, 1, 1).addDays(n % 300);
            headers << Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", type}, {"fac_codigo", n},
                           {"fac_estado", "A"}, {"fac_fecha", date},
                           {"clt_codigo", "2"}, {"fac_neto", 1180}, {"fac_ncf", FiscalNumber(n)}};
            for (int item = 1; item <= 2; ++item)
                lines << Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", type}, {"fac_codigo", n},
                             {"dfa_item", item}, {"art_codigo", "0001"}, {"dfa_cantidad", 1}};
            addStockMovement(movements, movementLines, type, n, date);
            if (n % 2 == 0) {
                preInvoices << Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "PF"},
                                   {"prf_codigo", n}, {"prf_fecha", date}, {"clt_codigo", "2"}, {"prf_neto", 1180},
                                   {"prf_estado", "A"}, {"prf_indicador_autorizada", "S"},
                                   {"prf_indicador_facturada", "S"}, {"tdo_codigo_factura", type},
                                   {"numero_factura", n}};
                addStockMovement(movements, movementLines, QStringLiteral("PF"), n, date);
            }
            payments << Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", type}, {"fac_codigo", n},
                            {"fpa_item", 1}, {"fpa_codigo", "EF"}, {"fpa_monto", 1180}};
            drawer << Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", type}, {"trs_numero", n},
                          {"ccd_item", 1}, {"trs_monto", 1180}};
            advances << Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "AN"}, {"cxc_codigo", n},
                            {"tdo_codigo_referencia", type}, {"cxc_codigo_referencia", n}, {"ana_monto", 10}};
        }
        db.insertBatch(BaseTable("facturas"), headers);
        db.insertBatch(BaseTable("facturas_detalle"), lines);
        db.insertBatch(BaseTable("facturas_formas_pago"), payments);
        db.insertBatch(BaseTable("cuadre_caja_detalle"), drawer);
        db.insertBatch(BaseTable("anticipo_aplicado"), advances);
        db.insertBatch(BaseTable("transacciones_inv"), movements);
        db.insertBatch(BaseTable("transacciones_inv_detalle"), movementLines);
        db.insertBatch(BaseTable("prefacturas"), preInvoices);
    }
    db.execute("UPDATE secuencia_documentos_loc SET tdo_secuencia = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
               {to, "01", type});
    // As the server's autovacuum would after such a load: the planner learns the sizes.
    if (db.engine() == Engine::PostgreSQL)
        db.exec(QStringLiteral("ANALYZE"));
}

SaleDocument creditInvoice()
{
    SaleDocument doc;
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
        SaleLine l;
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

// The same 20 lines sold on the financed type with the interest inside their prices:
// 80.00 without interest, 100.00 with it; 200.00 down in cash, then 10 instalments
// and 2 of grace of 180.00.
SaleDocument financedInterestTransparentInvoice()
{
    SaleDocument doc = creditInvoice();
    doc.tdo_codigo = "FF";
    doc.cpa_codigo = "CF";
    doc.documentIsPromissory = true;
    for (SaleLine& l : doc.lines) {
        l.priceWithoutInterest = 80;
        l.initialShare = 10;
    }
    FinancingBreakdown& f = doc.financing;
    f.initialPayment = Money::fromWhole(200);
    f.paymentMethod = "EF";
    f.remainder = Money::fromWhole(2160);
    f.instalments = 10;
    f.graceInstalments = 2;
    f.instalmentAmount = Money::fromWhole(180);
    f.financingPercent = 2.5;
    f.paymentDay = 14;
    f.firstInstalmentDue = QDate(2027, 1, 14);
    return doc;
}

// The 20 lines sold for cash on the transport-vehicle screen's type FC.
SaleDocument transportVehicleInvoice()
{
    SaleDocument doc = creditInvoice();
    doc.tdo_codigo = "FC";
    doc.creditDocument = false;
    doc.cpa_codigo = "00";
    return doc;
}

// Which invoice a run saves.
enum class BenchCase { Credit, InterestTransparent, TransportVehicle };

// One database of the comparison, with its session, as the invoice screen has them.
class Store {
public:
    Store(const ConnectionSettings& settings, BenchCase which)
        : m_dm(m_session, m_prompt), m_case(which)
    {
        m_db.open(settings);
        m_session.CurrentCompany = "01";
        m_session.CurrentLocation = "01";
        m_session.CurrentInventoryType = "01";
        m_session.CompanyCurrency = "DOP";
        m_session.CurrentUser = "BENCH";
        m_session.LocationIssuesNcf = true;
    }

    // The session starts on the database once it holds the sample company.
    void attach() { m_dm.AttachMainDatabase(m_db); }

    Database& db() { return m_db; }

    qint64 invoices() { return m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM facturas")).toLongLong(); }

    // The sample company with `count` invoices already stored.
    void create(qint64 count)
    {
        CreateBaseSchema(m_db);
        CreateSampleData(m_db, {});
        m_db.execute("UPDATE clases_documentos SET ncf_secuencia_final = ? WHERE cia_codigo = ?",
                     {"9999999999", "01"});
        m_db.execute("UPDATE tipos_documentos SET tdo_ind_cuadre_caja = ? WHERE cia_codigo = ?", {"S", "01"});
        // The pre-invoices' authorisation takes their goods out of stock.
        m_db.execute("UPDATE tipos_documentos SET tdo_afecta_existencia = ?, tdo_entrada_salida = ? "
                     "WHERE cia_codigo = ? AND tdo_codigo = ?",
                     {"S", "S", "01", "PF"});
        // The sample holds FF 1 already.
        if (m_case == BenchCase::InterestTransparent)
            fill(m_db, 1, count, QStringLiteral("FF"));
        else if (m_case == BenchCase::TransportVehicle)
            fill(m_db, 0, count, QStringLiteral("FC"));
        else
            fill(m_db, 0, count, QStringLiteral("FT"));
    }

    // Saves and posts one invoice; the milliseconds of each.
    std::pair<double, double> saveAndPost()
    {
        static const InvoiceTotals totals{Money::fromWhole(2000), Money(), Money::fromWhole(2000),
                                          Money::fromWhole(360), Money::fromWhole(2360), Money::fromWhole(1400)};
        static const SavePolicy standard = StandardInvoiceSavePolicy();
        static const SavePolicy interestTransparent = InterestTransparentSavePolicy();
        static const SavePolicy transportVehicle = TransportVehicleSavePolicy([] { return QStringLiteral("01"); });
        SaleDocument doc = m_case == BenchCase::InterestTransparent ? financedInterestTransparentInvoice()
                           : m_case == BenchCase::TransportVehicle  ? transportVehicleInvoice()
                                                                    : creditInvoice();
        const SavePolicy& policy = m_case == BenchCase::InterestTransparent ? interestTransparent
                                   : m_case == BenchCase::TransportVehicle  ? transportVehicle
                                                                            : standard;
        Notices notices;
        QElapsedTimer timer;
        timer.start();
        SaveInvoice(m_dm, doc, totals, std::nullopt, notices, {}, policy);
        const double save = timer.nsecsElapsed() / 1e6;
        timer.restart();
        Transaction posting(m_db);
        PostInvoice(m_dm, doc.tdo_codigo, doc.fac_codigo);
        posting.commit();
        return {save, timer.nsecsElapsed() / 1e6};
    }

private:
    Database m_db;
    Session m_session;
    ScriptedPrompt m_prompt;
    Tfdatamodulo m_dm;
    BenchCase m_case = BenchCase::Credit;
};

struct Times {
    std::vector<double> save, post, both;
};

void benchEngine(const char* name, const ConnectionSettings& smallSettings, const ConnectionSettings& largeSettings,
                 int saves, qint64 large, BenchCase which)
{
    constexpr qint64 kSmall = 1000;
    Store small(smallSettings, which);
    small.create(kSmall);
    small.attach();
    Store big(largeSettings, which);
    QElapsedTimer timer;
    timer.start();
    if (big.db().tableExists(QStringLiteral("facturas"))) {
        if (big.invoices() < large)
            throw UserError(QStringLiteral("the kept database holds fewer than %1 invoices: remove it").arg(large));
        if (big.db().scalar(QStringLiteral("SELECT COUNT(*) FROM prefacturas")).toLongLong() == 0)
            throw UserError(QStringLiteral("the kept database holds no pre-invoices (an older fill): remove it"));
        std::printf("%s: %lld invoices taken from the kept database\n", name, static_cast<long long>(big.invoices()));
    } else {
        big.create(large);
        std::printf("%s: filled to %lld invoices in %.1f s\n", name, static_cast<long long>(large),
                    timer.elapsed() / 1000.0);
    }
    big.attach();
    const qint64 bigCount = big.invoices();

    for (int i = 0; i < 3; ++i) {  // warm-up
        small.saveAndPost();
        big.saveAndPost();
    }
    Times smallTimes, bigTimes;
    std::vector<double> ratios;
    for (int i = 0; i < saves; ++i) {
        // Alternating order: neither size always runs right after the other.
        std::pair<double, double> s, b;
        if (i % 2 == 0) {
            s = small.saveAndPost();
            b = big.saveAndPost();
        } else {
            b = big.saveAndPost();
            s = small.saveAndPost();
        }
        smallTimes.save.push_back(s.first);
        smallTimes.post.push_back(s.second);
        smallTimes.both.push_back(s.first + s.second);
        bigTimes.save.push_back(b.first);
        bigTimes.post.push_back(b.second);
        bigTimes.both.push_back(b.first + b.second);
        ratios.push_back((b.first + b.second) / (s.first + s.second));
    }
    std::printf("%s: %d runs, each one save and post with %lld invoices and one with %lld\n", name, saves,
                static_cast<long long>(kSmall), static_cast<long long>(bigCount));
    std::printf("%s: median save          %7.2f ms and %7.2f ms\n", name, median(smallTimes.save),
                median(bigTimes.save));
    std::printf("%s: median post          %7.2f ms and %7.2f ms\n", name, median(smallTimes.post),
                median(bigTimes.post));
    std::printf("%s: median save and post %7.2f ms and %7.2f ms; ratio %.2f (median of the runs' ratios; "
                "target 1.2 or less: %s)\n",
                name, median(smallTimes.both), median(bigTimes.both), median(ratios),
                median(ratios) <= 1.2 ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int saves = 30;
    qint64 large = 1000000;
    QString engine;
    QString kept;
    BenchCase which = BenchCase::Credit;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--saves")
            saves = qMax(1, args[i + 1].toInt());
        else if (args[i] == "--engine")
            engine = args[i + 1].toLower();
        else if (args[i] == "--large")
            large = qMax<qint64>(2000, args[i + 1].toLongLong());
        else if (args[i] == "--database")
            kept = args[i + 1];
        else if (args[i] == "--case")
            which = args[i + 1].toLower() == "ti"   ? BenchCase::InterestTransparent
                    : args[i + 1].toLower() == "tv" ? BenchCase::TransportVehicle
                                                    : BenchCase::Credit;
    }
    try {
        QTemporaryDir dir;
        if (engine.isEmpty() || engine == "sqlite") {
            ConnectionSettings small;
            small.engine = Engine::SQLite;
            small.database = dir.filePath("small.db");
            ConnectionSettings big = small;
            big.database = kept.isEmpty() ? dir.filePath("large.db") : kept;
            benchEngine("SQLite", small, big, saves, large, which);
        }
        const bool wantPostgres = engine.isEmpty() || engine == "postgresql";
        if (wantPostgres && !qEnvironmentVariableIsEmpty("QUORBIT_TEST_PG")) {
            const auto admin = [](const QString& sql, const QVariantList& params = {}) {
                Database db;
                db.open(test::TestPostgresServer("postgres"));
                return db.scalar(sql, params);
            };
            const QString scratch = QUuid::createUuid().toString(QUuid::Id128);
            const QString smallName = "quorbit_bench_" + scratch + "_small";
            QString bigName = "quorbit_bench_" + scratch + "_large";
            if (!kept.isEmpty())
                bigName = "quorbit_bench_" +
                          QFileInfo(kept).completeBaseName().toLower().replace(QRegularExpression("[^a-z0-9_]"), "_");
            QStringList made{smallName};
            admin("CREATE DATABASE " + smallName);
            if (!admin("SELECT 1 FROM pg_database WHERE datname = ?", {bigName}).isValid()) {
                admin("CREATE DATABASE " + bigName);
                if (kept.isEmpty())
                    made << bigName;
            }
            const auto drop = [&] {
                for (const QString& name : made)
                    admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
            };
            try {
                benchEngine("PostgreSQL", test::TestPostgresServer(smallName), test::TestPostgresServer(bigName),
                            saves, large, which);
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
