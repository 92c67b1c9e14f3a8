/*
 * Checks printing and the promissory note on the invoice screen built with the
 * interest-transparent policy, against a test database. The fixture saves one credit invoice and
 * keeps its number, and each test types that number into a freshly opened screen and clicks a
 * button. Messages collect in the shared prompt and layout names in `runs`, so both are emptied
 * before the step whose result is compared. The printing test then reads the database for the
 * printed mark and the audit row, while the note test reads the filled file from disk.
 */
#include "variants/ui/InterestTransparentScreenPolicy.h"

#include "invoicing/InvoiceSave.h"
#include "invoicing/SampleInvoices.h"
#include "invoicing/ui/TFProFacturas.h"
#include "platform/Database.h"
#include "platform/Notices.h"
#include "platform/Paths.h"
#include "posting/InvoicePosting.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The interest-transparent screen over the sample company, with a saved credit
// invoice FT on instalments; the layouts run through a recording runner and the fixed
// folder is an empty temporary one (no contract template).
class InterestTransparentPrinting : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The variable belongs to the whole process, so the old value is kept here for TearDown to
        // put back; otherwise later tests would look in a temporary folder that is gone.
        previousHome = qgetenv("QUORBIT_HOME");
        qputenv("QUORBIT_HOME", home.path().toLocal8Bit());
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentInventoryType = "01";
        s.CompanyCurrency = "DOP";
        s.CompanyTaxRate = 18;
        s.LocationIssuesNcf = true;
        dm.AttachMainDatabase(db());
        prompt.watch(db());
        db().execute("UPDATE localidades SET par_loc_ecf = ? WHERE cia_codigo = ?", {"N", "01"});
        // Only type FT of company 01 changes: tdo_afecta_pagares becomes S and
        // tdo_formato_impresion becomes N. This comes before the save below, so the invoice is
        // saved under these settings.
        db().execute("UPDATE tipos_documentos SET tdo_afecta_pagares = ?, tdo_formato_impresion = ? "
                     "WHERE cia_codigo = ? AND tdo_codigo = ?",
                     {"S", "N", "01", "FT"});
        SaleDocument doc = SampleCreditInvoiceOnInstalments("2", "CLIENTE DE EJEMPLO UNO", "", "E32");
        Notices notices;
        number = SaveInvoice(dm, doc, SampleCreditInvoiceTotals(), std::nullopt, notices).number;
    }
    void TearDown() override
    {
        // Fails the test if a message appeared while a transaction was open. It runs while the
        // prompt still watches the database, before the base class tears down.
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        qputenv("QUORBIT_HOME", previousHome);
        DatabaseTest::TearDown();
    }

    std::unique_ptr<TFProFacturas> open()
    {
        auto w = std::make_unique<TFProFacturas>(dm, InterestTransparentScreenPolicy(dm));
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        // The runner notes the layout's name and reports success, so no real layout runs. It
        // captures the fixture, which therefore has to outlive the window.
        w->setLayoutRunner([this](const QString& layout, const InvoicePrintSettings&) {
            runs << layout;
            return LayoutRun{true};
        });
        prompt.clear();
        return w;
    }
    static QLineEdit* edit(QWidget* w, const char* name) { return w->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    void print(TFProFacturas* w, const QString& type, const QString& numberText)
    {
        edit(w, "editTdo_codigo")->setText(type);
        edit(w, "editfac_codigo")->setText(numberText);
        // Cleared after the boxes are filled and just before the click, so what remains comes from
        // this print alone.
        prompt.clear();
        runs.clear();
        w->findChild<QPushButton*>("btnImprimir")->click();
    }

    QTemporaryDir home;
    QByteArray previousHome;
    Session s;
    // Built from `s`, so it must stay declared after it: members are initialised in declaration
    // order.
    Tfdatamodulo dm{s, prompt};
    qint64 number = 0;
    QStringList runs;
};

// "Factura(F4)": a blank or non-numeric number is refused with a message; the saved
// invoice prints, is marked printed with its audit row, and the screen is cleared.
TEST_P(InterestTransparentPrinting, FacturaPrintsTheSavedInvoiceThenClearsTheScreen)
{
    auto w = open();
    QCheckBox* email = w->findChild<QCheckBox*>("chkemail");
    ASSERT_NE(email, nullptr);
    EXPECT_FALSE(email->isVisible());
    EXPECT_FALSE(email->isChecked());

    const QList<std::pair<QString, QString>> refused = {
        {"", "Debe especificar un número de factura.!"},
        {"1X", "'1X' no es un número entero válido."},
    };
    for (const auto& [text, message] : refused) {
        SCOPED_TRACE(text.toStdString());
        print(w.get(), "FT", text);
        EXPECT_EQ(prompt.shown, QStringList{message});
        // A refused number never reaches the layout runner, and the same window goes on to the
        // next case.
        EXPECT_EQ(runs, QStringList());
    }

    print(w.get(), "FT", QString::number(number));
    EXPECT_EQ(runs, QStringList{"ppReport1"}) << prompt.shown.join('\n').toStdString();
    const QVariantList key{"01", "01", "FT", number};
    EXPECT_EQ(db().scalar("SELECT fac_ind_impresa FROM facturas WHERE cia_codigo = ? AND loc_codigo = ? AND "
                          "tdo_codigo = ? AND fac_codigo = ?",
                          key)
                  .toString(),
              "S");
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM proceso_ejecutado WHERE proceso = ? AND numero = ?",
                          {"impresion", number})
                  .toInt(),
              1);
    EXPECT_EQ(edit(w.get(), "editfac_codigo")->text(), "") << "cleared for the next invoice";
    EXPECT_EQ(w->findChild<QTableWidget*>("sgDetalle")->rowCount(), 1);
}

// "Pagare" fills the promissory note with this screen's filler, which also knows the
// location's RNC, and shows it.
TEST_P(InterestTransparentPrinting, PagareFillsTheNoteWithTheLocationsRnc)
{
    // Opening a file for writing does not create its folder, and the temporary home starts empty.
    QDir().mkpath(FixedFolderPath("files"));
    QFile note(FixedFolderPath("files/pagare notarial.rtf"));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("{\\rtf1\\ansi Factura @numerofactura , RNC @rnclocalidad , cliente @cliente .\\par}");
    note.close();
    {
        // The posting is committed in its own block before the screen opens, so no transaction is
        // left open when the button is clicked.
        Transaction posting(db());
        PostInvoice(dm, "FT", number);
        posting.commit();
    }
    auto w = open();
    QList<ReportDocument> shown;
    w->setReportOutput([&shown](const ReportDocument& doc, bool) { shown << doc; });
    edit(w.get(), "editTdo_codigo")->setText("FT");
    edit(w.get(), "editfac_codigo")->setText(QString::number(number));
    w->findChild<QPushButton*>("btnPagare")->click();
    ASSERT_EQ(prompt.shown, QStringList());
    ASSERT_EQ(shown.size(), 1);
    QFile filled(w->promissoryNoteFile());
    ASSERT_TRUE(filled.open(QIODevice::ReadOnly)) << w->promissoryNoteFile().toStdString();
    const QByteArray text = filled.readAll();
    EXPECT_TRUE(text.contains("RNC 999000004")) << text.toStdString();
    // Together with the check above, this shows the marker was replaced and not merely followed by
    // the number.
    EXPECT_FALSE(text.contains("@rnclocalidad")) << text.toStdString();
}

QUORBIT_ON_ALL_ENGINES(InterestTransparentPrinting);

}  // namespace
