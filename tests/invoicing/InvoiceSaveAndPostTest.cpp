/*
 * Takes one credit invoice from a filled-in document through saving and posting, then reads the
 * tables back to see what was written. The fixture fills the session, attaches the test database
 * to the data module and lets the FT type sell on instalments before the test body starts. The
 * number SaveInvoice returns is what PostInvoice and the later queries work from, so saving has to
 * succeed first. Posting runs in a transaction that the test opens and commits itself.
 */
#include "invoicing/InvoiceSave.h"
#include "platform/Notices.h"
#include "session/DataModule.h"
#include "session/InvoicePosting.h"
#include "support/TestDatabase.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// The sample company from the screen to the books: a credit invoice with a down
// payment and three instalments is saved, then posted as printing posts it.
class InvoiceSaveAndPost : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentInventoryType = "01";
        s.CompanyCurrency = "DOP";
        s.CurrentUser = "CAJERO";
        s.LocationIssuesNcf = true;
        dm.AttachMainDatabase(db());
        prompt.watch(db());
        // FT sells on instalments (promissory notes).
        db().execute("UPDATE tipos_documentos SET tdo_afecta_pagares = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                     {"S", "01", "FT"});
    }

    void TearDown() override
    {
        // The prompt has watched the database since SetUp. A dialog inside an open transaction
        // would keep its locks while waiting for the user, so the list must be empty. EXPECT lets
        // the clean-up below run even when this fails.
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    Session s;
    // Constructed from s, so s must stay declared above it: members are built in declaration
    // order.
    Tfdatamodulo dm{s, prompt};
};

TEST_P(InvoiceSaveAndPost, ACreditInvoiceOnInstalmentsIsSavedAndPosted)
{
    InvoiceDocument doc;
    doc.settings.ncfByCompany = true;
    doc.settings.companyTaxRate = 18;
    doc.tdo_codigo = "FT";
    doc.creditDocument = true;
    doc.documentIsPromissory = true;
    doc.documentIssuesNcf = true;
    doc.fac_fecha = QDate(2026, 12, 14);
    doc.clt_codigo = "2";
    doc.customerName = "CLIENTE DE EJEMPLO UNO";
    doc.clt_rnc = "00000000001";
    doc.ven_codigo = "01";
    doc.cpa_codigo = "30";
    doc.caj_codigo = "01";
    doc.mon_codigo = "DOP";
    doc.ncf_codigo = "E32";
    doc.drawerShift = "1";
    InvoiceLine line;
    line.alm_codigo = "01";
    line.art_codigo = "0001";
    line.unm_codigo = "UND";
    line.quantity = 4;
    // 4 units at 250 make 1,000; tax at 18% adds 180, which gives the line total of 1,180.
    line.price = line.netPrice = 250;
    line.itbis = M("180");
    line.total = M("1180");
    line.unitCost = 180;
    doc.lines = {line};
    // The down payment and the remainder make up the total, 280 + 900 = 1,180, and the remainder
    // is three instalments of 300.
    doc.financing.initialPayment = M("280");
    doc.financing.remainder = M("900");
    doc.financing.instalments = 3;
    doc.financing.instalmentAmount = M("300");
    doc.financing.paymentDay = 31;
    doc.financing.firstInstalmentDue = "31/01/2027";
    const InvoiceTotals totals{M("1000"), M("0"), M("1000"), M("180"), M("1180"), M("720")};

    Notices notices;
    const SavedInvoice saved = SaveInvoice(dm, doc, totals, std::nullopt, notices);
    // ASSERT ends the test here, because posting and the queries below need a real number.
    ASSERT_GT(saved.number, 0);
    EXPECT_EQ(db().scalar("SELECT fac_estado FROM facturas WHERE tdo_codigo = ? AND fac_codigo = ?",
                          {"FT", saved.number}).toString(), "P");

    {
        Transaction posting(db());
        PostInvoice(dm, "FT", saved.number);
        posting.commit();
    }
    // Company, location, type, number: the placeholders of the three queries that use this key
    // follow the same order.
    const QVariantList key{"01", "01", "FT", saved.number};
    EXPECT_EQ(db().scalar("SELECT fac_estado FROM facturas WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? "
                          "AND fac_codigo = ?", key).toString(), "A");
    EXPECT_EQ(db().scalar("SELECT ara_existencia FROM articulos_almacen WHERE cia_codigo = ? AND alm_codigo = ? "
                          "AND art_codigo = ?", {"01", "01", "0001"}).toDouble(), 96);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM transacciones_inv_detalle WHERE cia_codigo = ? AND loc_codigo = ? "
                          "AND tdo_codigo = ? AND tri_codigo = ?", key).toInt(), 1);
    // The instalments fall on the payment day, capped at the month's last day.
    const QList<Row> instalments = db().rows(
        "SELECT pag_codigo, cxc_fecha_vence FROM transacciones_cxc WHERE cia_codigo = ? AND loc_codigo = ? "
        "AND tdo_codigo = ? AND cxc_codigo = ? AND pag_codigo NOT IN ('INI', 'CIN', 'INP') ORDER BY pag_codigo", key);
    QStringList dues;
    for (const Row& r : instalments)
        dues << r.date("cxc_fecha_vence").toString("dd/MM/yyyy");
    // Day 31 gives 28 February in 2027 and then 31 March again, so the capped date must not become
    // the base of the next one. The inner parentheses keep the macro from splitting the list at
    // its commas.
    EXPECT_EQ(dues, (QStringList{"31/01/2027", "28/02/2027", "31/03/2027"}));
    EXPECT_GT(db().scalar("SELECT clt_balance FROM clientes WHERE cia_codigo = ? AND clt_codigo = ?", {"01", "2"})
                  .toDouble(), 0);
}

QUORBIT_ON_ALL_ENGINES(InvoiceSaveAndPost);

}  // namespace
