#include "invoicing/ui/TFProFacturas.h"

#include "invoicing/ui/InvoiceGridTyping.h"
#include "output/ui/TFrameSolicitudReImpresion.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <ostream>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The sample database: the screen opens on a cash invoice FC of the default cash
// customer; a line of 2 x 0001 (250, 18 % ITBIS) is typed into the grid.
class InvoiceScreenSave : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentInventoryType = "01";
        s.CompanyCurrency = "DOP";
        s.CompanyTaxRate = 18;
        s.LocationIssuesNcf = true;
        dm.AttachMainDatabase(db());
        prompt.watch(db());
    }

    void TearDown() override
    {
        EXPECT_EQ(prompt.shownInTransaction, QStringList());
        prompt.unwatch(db());
        DatabaseTest::TearDown();
    }

    std::unique_ptr<TFProFacturas> openWithLine()
    {
        auto w = std::make_unique<TFProFacturas>(dm);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        grid = w->findChild<QTableWidget*>("sgDetalle");
        TypeInvoiceLine(grid, {"01", "0001", "2"});
        prompt.clear();
        return w;
    }

    QString box(QWidget* w, const char* name) { return w->findChild<QLineEdit*>(QString::fromLatin1(name))->text(); }
    void grabar(QWidget* w) { w->findChild<QPushButton*>("btnGrabar")->click(); }
    qint64 count(const QString& table)
    {
        return db().scalar("SELECT COUNT(*) FROM " + table).toLongLong();
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    QTableWidget* grid = nullptr;
};

TEST_P(InvoiceScreenSave, GrabarSavesTheEnteredInvoiceAndShowsItAgain)
{
    auto w = openWithLine();
    grabar(w.get());

    EXPECT_EQ(prompt.shown.value(prompt.shown.size() - 1), "Proceso terminado satisfactoriamente.");
    EXPECT_EQ(box(w.get(), "editfac_codigo"), "1");
    EXPECT_EQ(box(w.get(), "editncf_secuencia"), "0000000001");
    const auto h = db().row("SELECT * FROM facturas WHERE tdo_codigo = ? AND fac_codigo = ?", {"FC", 1});
    ASSERT_TRUE(h);
    EXPECT_EQ(h->text("fac_ncf"), "E320000000001");
    EXPECT_EQ(h->money("fac_neto"), Money::parse("590"));
    EXPECT_EQ(count("facturas_detalle"), 1);
    EXPECT_EQ(count("facturas_formas_pago"), 1);
    EXPECT_EQ(count("ecf_estados"), 1);
    EXPECT_EQ(w->document().loadedKey, (InvoiceKey{"FC", 1}));
    // Read back by the screen itself: nothing is handed over to the next window.
    EXPECT_EQ(s.PresetDocumentType, "");
    EXPECT_EQ(s.PresetDocumentNumber, 0);

    // Saved again as loaded: the same invoice, no new numbers.
    prompt.clear();
    grabar(w.get());
    EXPECT_EQ(prompt.shown.value(prompt.shown.size() - 1), "Proceso terminado satisfactoriamente.");
    EXPECT_EQ(count("facturas"), 1);
    EXPECT_EQ(db().scalar("SELECT ncf_secuencia FROM clases_documentos WHERE ncf_codigo = ?", {"E32"}).toString(),
              "0000000001");
}

// Grabar on an empty grid: the refusal, the cursor back in the grid, and nothing
// saved or numbered.
TEST_P(InvoiceScreenSave, GrabarWithoutLinesRefusesAndGoesBackToTheGrid)
{
    auto w = std::make_unique<TFProFacturas>(dm);
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QLineEdit* customer = w->findChild<QLineEdit*>("editclt_codigo");
    ASSERT_TRUE(customer);
    customer->setFocus();
    prompt.clear();
    grabar(w.get());
    EXPECT_EQ(prompt.shown, QStringList{"Debe especificar al menos un artículo."});
    EXPECT_TRUE(w->findChild<QTableWidget*>("sgDetalle")->hasFocus());
    EXPECT_EQ(count("facturas"), 0);
    EXPECT_EQ(count("ecf_estados"), 0);
    EXPECT_EQ(box(w.get(), "editfac_codigo"), "");
}

// A save started while the cursor is on the grid's new empty row shows its one
// message: the cursor moving to the button clicked (the save, the preview box) is
// not a leaving of the grid that stops the cashier with "STOP!!!".
TEST_P(InvoiceScreenSave, ASaveFromTheGridsEmptyRowShowsOneMessage)
{
    struct Case {
        const char* name;
        QStringList clicked;  // clicked in turn with the mouse; empty: F3 in the grid
    };
    const Case cases[] = {
        {"Grabar clicked", {"btnGrabar"}},
        {"Grabar, then V.P. clicked", {"btnGrabar", "chkVistaPrevia"}},
        {"F3 in the grid", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = openWithLine();
        ASSERT_EQ(grid->currentRow(), 1);
        ASSERT_TRUE(grid->hasFocus());
        if (c.clicked.isEmpty())
            QTest::keyClick(grid, Qt::Key_F3);
        for (const QString& name : c.clicked) {
            auto* control = w->findChild<QAbstractButton*>(name);
            ASSERT_NE(control, nullptr);
            QTest::mouseClick(control, Qt::LeftButton);
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});
    }
}

// The payment-method dialog runs before the transaction; when it is not accepted
// nothing is saved.
TEST_P(InvoiceScreenSave, ThePaymentDialogComesFirstAndItsCancelSavesNothing)
{
    db().execute("UPDATE tipos_documentos SET tdo_presentar_desglose = ? WHERE tdo_codigo = ?", {"S", "FC"});
    auto w = openWithLine();
    bool inTransaction = true;
    std::optional<PaymentBreakdown> answer;
    w->setPaymentDialog([&](const SaleDocument&, const InvoiceTotals& totals) {
        inTransaction = db().inTransaction();
        EXPECT_EQ(totals.net, Money::parse("590"));
        return answer;
    });
    grabar(w.get());
    EXPECT_FALSE(inTransaction);
    EXPECT_TRUE(prompt.shown.contains("Proceso cancelado en el desglose de pago.")) << prompt.shown.join(" / ").toStdString();
    EXPECT_EQ(count("facturas"), 0);
    EXPECT_EQ(box(w.get(), "editfac_codigo"), "");
    EXPECT_EQ(s.PresetDocumentType, "") << "the dialog is handed the invoice, not the session";
    EXPECT_EQ(s.PresetDocumentNumber, 0);

    PaymentItem card;
    card.fpa_codigo = "TC";
    card.amount = Money::parse("590");
    answer = PaymentBreakdown{{card}, Money::parse("590"), Money()};
    prompt.clear();
    grabar(w.get());
    EXPECT_EQ(db().scalar("SELECT fpa_codigo FROM facturas_formas_pago WHERE fac_codigo = ?", {1}).toString(), "TC");
}

// The type's number sequence at the location is gone by the time the save takes its
// number (removed while the cashier was in the payment dialog): the refusal's text
// as a warning, then its error as a failure, and nothing saved.
TEST_P(InvoiceScreenSave, GrabarWithoutTheTypesSequenceShowsTheRefusalAndItsError)
{
    db().execute("UPDATE tipos_documentos SET tdo_presentar_desglose = ? WHERE tdo_codigo = ?", {"S", "FC"});
    auto w = openWithLine();
    w->setPaymentDialog([&](const SaleDocument&, const InvoiceTotals& totals) {
        db().execute("DELETE FROM secuencia_documentos_loc WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ?",
                     {"01", "01", "FC"});
        PaymentItem cash;
        cash.fpa_codigo = "EF";
        cash.amount = totals.net;
        return std::optional<PaymentBreakdown>(PaymentBreakdown{{cash}, totals.net, Money()});
    });
    grabar(w.get());
    EXPECT_EQ(prompt.shown, (QStringList{"Secuencia de documento no encontrada.!",
                                         "Proceso Cancelado debido al siguiente error:",
                                         "Secuencia de documento no encontrada."}));
    EXPECT_EQ(count("facturas"), 0);
    EXPECT_EQ(box(w.get(), "editfac_codigo"), "");
    EXPECT_EQ(s.PresetDocumentType, "");
    EXPECT_EQ(s.PresetDocumentNumber, 0);
}

// "Factura(F4)" on the saved invoice: posted at its first print, the letter layout
// run, "Grabar" disabled; a second print by a cashier asks for a reprint request; a
// preview is not a print.
TEST_P(InvoiceScreenSave, F4PrintsTheSavedInvoiceAndASecondPrintNeedsARequest)
{
    // The e-CF issue has tests of its own; here the location prints without it.
    db().execute("UPDATE localidades SET par_loc_ecf = ? WHERE cia_codigo = ?", {"N", "01"});
    auto w = openWithLine();
    grabar(w.get());
    QStringList runs;
    w->setLayoutRunner([&runs](const QString& layout, const InvoicePrintSettings& settings) {
        runs << layout + (settings.toScreen ? " (preview)" : "");
        return LayoutRun{!settings.toScreen};
    });
    w->findChild<QCheckBox*>("chkVistaPrevia")->setChecked(true);
    w->findChild<QPushButton*>("btnImprimir")->click();
    EXPECT_EQ(runs, QStringList{"ppReport1 (preview)"}) << prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(db().scalar("SELECT fac_estado FROM facturas WHERE fac_codigo = ?", {1}).toString(), "A");
    EXPECT_FALSE(w->findChild<QPushButton*>("btnGrabar")->isEnabled());

    w->findChild<QCheckBox*>("chkVistaPrevia")->setChecked(false);
    QTest::keyClick(grid, Qt::Key_F4);
    EXPECT_EQ(runs, (QStringList{"ppReport1 (preview)", "ppReport1"}));
    EXPECT_EQ(db().scalar("SELECT fac_ind_impresa FROM facturas WHERE fac_codigo = ?", {1}).toString(), "S");

    w->findChild<QPushButton*>("btnImprimir")->click();
    EXPECT_EQ(runs.size(), 2);
    EXPECT_TRUE(w->reprintFrame()->isVisible());
    EXPECT_EQ(w->reprintFrame()->request().number, 1);
}

QUORBIT_ON_ALL_ENGINES(InvoiceScreenSave);

}  // namespace
