#include "returns/ReturnSaveFixture.h"
#include "support/Workstations.h"

#include <QSet>
#include <QThread>
#include <atomic>
#include <mutex>
#include <thread>

using namespace quorbit;

namespace {

class ReturnSaveConcurrency : public quorbit::test::ReturnSaveTest {};

// Four workstations save returns of one unit of the invoice at once, every fifth save
// stopped before its end: the returns saved get numbers without gaps and e-NCFs of
// their own, and the stopped saves leave nothing and consume no e-NCF.
TEST_P(ReturnSaveConcurrency, WorkstationsSavingAtOnceGetTheirOwnNumbersAndNcfs)
{
    db().execute("UPDATE facturas_detalle SET dfa_cantidad = ?, dfa_bruto = ?, dfa_impuesto = ?, dfa_neto = ? "
                 "WHERE fac_codigo = 100",
                 {1000, 500000, 90000, 590000});
    state.InvoiceNetTotal = Money::parse("1000000");
    const ReturnDocument one = returnOf("DV01", 1);

    constexpr int kWorkstations = 4;
    constexpr int kSaves = 10;
    std::mutex mutex;
    QList<qint64> numbers;
    QStringList ncfs;
    const QStringList errors = test::RunWorkstations(testDatabase(), kWorkstations, [&](Database& connection, int w) {
        Session s;
        s.CurrentCompany = "01";
        s.CurrentLocation = "001";
        s.CurrentUser = QStringLiteral("CAJA%1").arg(w);
        s.CompanyCurrency = "RD";
        s.CurrentInventoryType = "01";
        ScriptedPrompt p;
        const SessionContext context{connection, s, p};
        for (int i = 0; i < kSaves; ++i) {
            Notices notices;
            const bool stop = (i + w) % 5 == 4;
            try {
                const ReturnSaveResult r =
                    SaveReturn(context, SalesReturnKind(), one, state, QTime(10, 0), notices,
                               [stop](ReturnSaveStage stage) {
                                   if (stop && stage == ReturnSaveStage::Audit)
                                       throw Refusal("parada");
                               });
                std::lock_guard lock(mutex);
                numbers << r.number;
                ncfs << r.ncf;
            } catch (const Refusal&) {
                if (!stop)
                    throw;
            }
        }
    });
    ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();

    const int saved = kWorkstations * kSaves * 4 / 5;
    ASSERT_EQ(numbers.size(), saved);
    std::sort(numbers.begin(), numbers.end());
    for (int i = 0; i < saved; ++i)
        ASSERT_EQ(numbers[i], 15 + i) << "numbers are unique and without gaps";
    const QSet<QString> distinct(ncfs.begin(), ncfs.end());
    EXPECT_EQ(distinct.size(), saved) << "no e-NCF is given twice";
    EXPECT_EQ(ncfSequence(), QStringLiteral("%1").arg(9 + saved, 10, 10, QLatin1Char('0')))
        << "the stopped saves gave their e-NCF back";
    EXPECT_EQ(count("devoluciones_ventas"), saved);
    EXPECT_EQ(count("cuadre_caja_detalle"), saved);
    EXPECT_EQ(count("devoluciones_ventas_detalle"), saved);
}

// Two workstations give back the same three units of A1 of FT-100 (which also sold
// one A2) at once: the first holds its save open at the point it takes its number;
// the second saves meanwhile on its own connection. Credit (DV02) and cash (DV01)
// returns, in each order: the second is refused with what is left of the units, and
// the units are given back once.
TEST_P(ReturnSaveConcurrency, TwoWorkstationsReturningTheSameUnitsAtOnceGiveThemBackOnce)
{
    insert("articulos", {"cia_codigo", "tpi_codigo", "art_codigo", "art_descripcion", "unm_codigo"},
           {"01", "01", "A2", "ARTICULO DOS", "UND"});
    insert("facturas_detalle",
           {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "dfa_item", "alm_codigo", "art_codigo",
            "unm_codigo", "dfa_cantidad", "dfa_cantidad_devuelta", "dfa_precio", "dfa_porciento_itbis", "dfa_bruto",
            "dfa_impuesto", "dfa_neto"},
           {"01", "001", "FT", 100, 2, "01", "A2", "UND", 1, 0, 100, 18, 100, 18, 118});
    db().execute("UPDATE facturas SET fac_neto = ? WHERE fac_codigo = 100", {1888});
    db().execute("DELETE FROM facturas_desglose");
    makeCredit();
    db().execute("UPDATE transacciones_cxc SET cxc_monto_original = ?, cxc_balance = ? WHERE tdo_codigo = 'FT'",
                 {1888, 1888});
    state.InvoiceBalance = state.InvoiceNetTotal = Money::parse("1888");
    const std::unique_ptr<Database> watcher = testDatabase().connect();

    const struct {
        const char* name;
        const char* first;
        const char* second;
    } cases[] = {
        {"credit, then credit", "DV02", "DV02"},
        {"cash, then cash", "DV01", "DV01"},
        {"credit, then cash", "DV02", "DV01"},
        {"cash, then credit", "DV01", "DV02"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* table : {"devoluciones_ventas", "devoluciones_ventas_detalle", "cuadre_caja_detalle",
                                  "facturas_detalle_contable"})
            db().execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        const auto returnAs = [this](const QString& type, ReturnState& returnState) {
            returnState = state;
            returnState.bAfectaCXC = type == u"DV02";
            return returnOf(type, 3);
        };
        ReturnState firstState;
        ReturnState secondState;
        const ReturnDocument first = returnAs(c.first, firstState);
        const ReturnDocument second = returnAs(c.second, secondState);

        std::thread secondStation;
        std::atomic<bool> secondDone = false;
        QString secondRefusal = "saved";
        const ReturnSaveHook hook = [&](ReturnSaveStage stage) {
            if (stage != ReturnSaveStage::Number || secondStation.joinable())
                return;
            secondStation = std::thread([&] {
                const std::unique_ptr<Database> other = testDatabase().connect();
                Session otherSession = session;
                ScriptedPrompt otherPrompt;
                Notices notices;
                try {
                    SaveReturn({*other, otherSession, otherPrompt}, SalesReturnKind(), second, secondState,
                               QTime(9, 6), notices);
                } catch (const UserError& e) {
                    secondRefusal = e.text();
                }
                secondDone = true;
            });
            // SQLite lets one writer in at a time: the second's transaction begins once
            // this one ends; what it does before is given time to run. The server shows
            // who waits for a lock.
            if (GetParam() != Engine::PostgreSQL) {
                QThread::msleep(300);
                return;
            }
            for (int polls = 0; polls < 20000 && !secondDone; ++polls) {
                if (watcher->scalar("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                    "AND wait_event_type = 'Lock'")
                        .toInt()
                    > 0)
                    return;
                QThread::msleep(1);
            }
        };
        Notices notices;
        try {
            SaveReturn(ctx(), SalesReturnKind(), first, firstState, QTime(9, 5), notices, hook);
        } catch (const UserError& e) {
            ADD_FAILURE() << e.text().toStdString();
        }
        if (secondStation.joinable())
            secondStation.join();

        EXPECT_EQ(secondRefusal, "STOP!!! La cantidad a devolver del artículo A1 (3.00) es mayor que la cantidad "
                                 "disponible para devolver de la factura: 0.00");
        EXPECT_EQ(count("devoluciones_ventas"), 1);
        EXPECT_EQ(value("SELECT SUM(dde_cantidad) FROM devoluciones_ventas_detalle").toDouble(), 3.0);
    }
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(ReturnSaveConcurrency);
