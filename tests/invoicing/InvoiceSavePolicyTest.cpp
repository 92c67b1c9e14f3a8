#include "invoicing/InvoiceSave.h"

#include "platform/Notices.h"
#include "session/DataModule.h"
#include "invoicing/SampleInvoices.h"
#include "support/TestDatabase.h"

#include <stdexcept>

using namespace quorbit;
using namespace quorbit::test;

namespace {

Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// The sample's credit invoice FT on instalments (books its accounting lines at the
// save), its 4 x 0001 split over two lines of 3 and 1, saved under each policy.
class InvoiceSavePolicy : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        SignInAsSampleCashier(s);
        dm.AttachMainDatabase(db());
        prompt.watch(db());
        db().execute("UPDATE tipos_documentos SET tdo_afecta_pagares = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                     {"S", "01", "FT"});
        doc = SampleCreditInvoiceOnInstalments("2", "CLIENTE DE EJEMPLO UNO", "00000000001", "E32");
        doc.lines = {SampleLine("0001", 3, 250), SampleLine("0001", 1, 250)};
    }

    void TearDown() override
    {
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    qint64 count(const QString& table, qint64 number)
    {
        return db().scalar("SELECT COUNT(*) FROM " + table + " WHERE cia_codigo = ? AND loc_codigo = ? AND "
                           "tdo_codigo = ? AND fac_codigo = ?",
                           {"01", "01", "FT", number})
            .toLongLong();
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    SaleDocument doc;
    Notices notices;
};

// A stored value as the table shows it: "-" for a column left unwritten.
QString shown(const Row& row, const char* column, bool amount = false)
{
    const QVariant v = row.value(column);
    if (v.isNull())
        return "-";
    return amount ? Money::fromVariant(v).toPlainText(2) : v.toString().trimmed();
}

// What each policy writes: the extra header column, the lines' extras, the
// breakdown's grace, capital and interest, and the steps beside the rows (e-CF state
// row, audit row, and the accounting lines as the save's last stage sees them inside
// its transaction and once the save has returned).
TEST_P(InvoiceSavePolicy, EachPolicyWritesItsRowsAndRunsItsSteps)
{
    const auto standard = [] { return StandardInvoiceSavePolicy(); };
    SavePolicy vehicle = standard();
    vehicle.extraHeaderColumns = Row{{"mtr_codigo", "CAMION-7"}};
    vehicle.lineExtras = [](const SaleLine& line, int index) {
        return Row{{"dfa_proporcion_inicial", line.quantity / 4}, {"dfa_precio_sin_interes", 200 + index}};
    };
    SavePolicy transparent = standard();
    transparent.writesInstalmentParts = true;
    SavePolicy stepsOff = standard();
    stepsOff.writesEcfState = false;
    stepsOff.writesAuditRow = false;
    stepsOff.accounting = SaveAccounting::None;
    SavePolicy afterCommit = standard();
    afterCommit.accounting = SaveAccounting::AfterCommit;

    struct Case {
        const char* name;
        SavePolicy policy;
        const char* header;      // facturas.mtr_codigo
        QStringList lines;       // item: dfa_proporcion_inicial dfa_precio_sin_interes
        const char* financing;   // fac_gracia fac_monto_capital fac_monto_interes
        const char* steps;       // e-CF rows, audit rows, accounting lines at the last stage / after the save
    };
    const QList<Case> cases{
        {"standard", standard(), "-", {"1: - 250.00", "2: - 250.00"}, "- - -", "ecf 1, audit 1, entry 6/6"},
        {"extra header column and line extras", vehicle, "CAMION-7", {"1: 0.75 200.00", "2: 0.25 201.00"}, "- - -",
         "ecf 1, audit 1, entry 6/6"},
        {"grace, capital and interest", transparent, "-", {"1: - 250.00", "2: - 250.00"}, "1 250.00 50.00",
         "ecf 1, audit 1, entry 6/6"},
        {"no e-CF state, audit or accounting", stepsOff, "-", {"1: - 250.00", "2: - 250.00"}, "- - -",
         "ecf 0, audit 0, entry 0/0"},
        {"accounting after the commit", afterCommit, "-", {"1: - 250.00", "2: - 250.00"}, "- - -",
         "ecf 1, audit 1, entry 0/6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every breakdown holds its grace, capital and interest: only a policy that
        // writes them stores them.
        SaleDocument saved = doc;
        saved.financing.graceInstalments = 1;
        saved.financing.instalmentCapital = M("250");
        saved.financing.instalmentInterest = M("50");
        // The accounting lines as the save's last stage sees them, inside its
        // transaction: those written since the save began.
        const auto entryLines = [this] {
            return db().scalar("SELECT COUNT(*) FROM facturas_detalle_contable").toLongLong();
        };
        const qint64 before = entryLines();
        qint64 entryAtCompletion = -1;
        const auto hook = [&](SaveStage stage) {
            if (stage == SaveStage::Completion)
                entryAtCompletion = entryLines() - before;
        };
        const qint64 number =
            SaveInvoice(dm, saved, SampleCreditInvoiceTotals(), std::nullopt, notices, hook, c.policy).number;

        const QVariantList key{"01", "01", "FT", number};
        const auto header = db().row("SELECT mtr_codigo FROM facturas WHERE cia_codigo = ? AND loc_codigo = ? AND "
                                     "tdo_codigo = ? AND fac_codigo = ?",
                                     key);
        ASSERT_TRUE(header);
        EXPECT_EQ(shown(*header, "mtr_codigo"), c.header);
        QStringList lines;
        for (const Row& r : db().rows("SELECT dfa_item, dfa_proporcion_inicial, dfa_precio_sin_interes FROM "
                                      "facturas_detalle WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? "
                                      "AND fac_codigo = ? ORDER BY dfa_item",
                                      key))
            lines << r.text("dfa_item") + ": " + shown(r, "dfa_proporcion_inicial", true) + " " +
                         shown(r, "dfa_precio_sin_interes", true);
        EXPECT_EQ(lines, c.lines);
        const auto financing = db().row("SELECT fac_gracia, fac_monto_capital, fac_monto_interes FROM "
                                        "facturas_desglose WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? "
                                        "AND fac_codigo = ?",
                                        key);
        ASSERT_TRUE(financing);
        EXPECT_EQ(shown(*financing, "fac_gracia") + " " + shown(*financing, "fac_monto_capital", true) + " " +
                      shown(*financing, "fac_monto_interes", true),
                  c.financing);
        const qint64 ecf = db().scalar("SELECT COUNT(*) FROM ecf_estados WHERE tdo_codigo = ? AND fac_codigo = ?",
                                       {"FT", number})
                               .toLongLong();
        const qint64 audit = db().scalar("SELECT COUNT(*) FROM proceso_ejecutado WHERE tdo_codigo = ? AND numero = ?",
                                         {"FT", QString::number(number)})
                                 .toLongLong();
        EXPECT_EQ(QString("ecf %1, audit %2, entry %3/%4")
                      .arg(ecf)
                      .arg(audit)
                      .arg(entryAtCompletion)
                      .arg(count("facturas_detalle_contable", number)),
                  c.steps);
    }
}

// A posted invoice is never rewritten: a policy that says otherwise is a mistake of
// its author, refused before anything is read or written.
TEST_P(InvoiceSavePolicy, APolicyThatWouldRewriteAPostedInvoiceIsRefused)
{
    SavePolicy policy = StandardInvoiceSavePolicy();
    policy.rewritesPostedDocument = true;
    EXPECT_THROW(SaveInvoice(dm, doc, SampleCreditInvoiceTotals(), std::nullopt, notices, {}, policy),
                 std::logic_error);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM facturas").toLongLong(), 0);
}

QUORBIT_ON_ALL_ENGINES(InvoiceSavePolicy);

}  // namespace
