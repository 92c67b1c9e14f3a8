#include "returns/ReturnSaveFixture.h"
#include "support/Workstations.h"

#include <QSet>
#include <mutex>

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

}  // namespace

QUORBIT_ON_ALL_ENGINES(ReturnSaveConcurrency);
