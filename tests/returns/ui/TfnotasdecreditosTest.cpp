#include "ecf/ReturnEcfIssue.h"
#include "output/RecordingFiscalPrinter.h"
#include "platform/ui/RuleGrid.h"
#include "platform/ui/WindowRegistry.h"
#include "returns/CreditNoteFixture.h"
#include "returns/ui/ReturnDetailGrid.h"
#include "returns/ui/ReturnInvoicePicker.h"
#include "returns/ui/ReturnTotalsStrip.h"
#include "returns/ui/ReturnsWindows.h"
#include "returns/ui/Tfnotasdecreditos.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace quorbit;
using quorbit::test::RecordingPrinterMaker;

namespace {

// The credit-note window on the credit-note fixture: invoice FT-200 of C1 (500.00 +
// 90.00, no warehouse on its header, open balance 590.00), the credit-note article NC,
// types NC01 to NC03 and the payment methods CR (credit) and EFE (cash).
class CreditNoteWindow : public quorbit::test::CreditNoteTest {
protected:
    void SetUp() override
    {
        CreditNoteTest::SetUp();
        session.SettingsFolder = settings.path();
        session.LocationIssuesNcf = true;
        session.LocationPrintType = "FISCAL";
        session.UserIsAdministrator = false;
        for (const char* warehouse : {"01", "02", "09"})
            insert("almacenes", {"cia_codigo", "alm_codigo", "alm_descripcion"},
                   {"01", warehouse, QString("ALMACEN ") + warehouse});
        insert("usuarios_localidades", {"cia_codigo", "loc_codigo", "usr_codigo"}, {"01", "001", "ANA"});
        insert("transacciones_cxc",
               {"cia_codigo", "loc_codigo", "tdo_codigo", "cxc_codigo", "cxc_item", "pag_codigo", "clt_codigo",
                "cxc_balance", "cxc_estado"},
               {"01", "001", "FT", 200, 1, "01", "C1", Money::parse("590").toVariant(), "A"});
        db().execute("UPDATE clientes SET clt_paga_itbis = ?", {"S"});
        insert("vendedores", {"cia_codigo", "ven_codigo", "ven_nombre"}, {"01", "V1", "VENDEDOR UNO"});
        insert("condiciones_pago", {"cia_codigo", "cpa_codigo", "cpa_descripcion"}, {"01", "CO", "CONTADO"});
        prompt.watch(db());
    }

    void TearDown() override
    {
        window.reset();
        CreditNoteTest::TearDown();
    }

    Tfnotasdecreditos* open()
    {
        window = std::make_unique<Tfnotasdecreditos>(*dm, nullptr, std::make_unique<RecordingPrinterMaker>());
        window->clock = [] { return QDateTime(QDate(2026, 12, 10), QTime(9, 5)); };
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window.get();
    }

    QLineEdit* edit(const char* name) { return window->findChild<QLineEdit*>(name); }
    QString text(const char* name) { return edit(name)->text(); }
    QPushButton* button(const char* name) { return window->findChild<QPushButton*>(name); }
    RuleGrid* grid() { return qobject_cast<RuleGrid*>(window->findChild<ReturnDetailGrid*>()->table()); }

    void type(const char* name, const QString& value)
    {
        QLineEdit* field = edit(name);
        field->setFocus();
        field->setText(value);
        QTest::keyClick(field, Qt::Key_Tab);
    }

    void callUpInvoice(int number = 200)
    {
        type("editTdo_codigo", "NC01");
        edit("editdev_fecha")->setText("10/12/2026");
        type("edittdo_codigo_referencia", "FT");
        type("editfac_codigo_referencia", QString::number(number));
    }

    QStringList firstLine()
    {
        QStringList cells;
        for (int c = 0; c < ReturnDetailGrid::kColumns; ++c)
            cells << grid()->cell(0, c);
        return cells;
    }

    QTemporaryDir settings;
    std::unique_ptr<Tfnotasdecreditos> window;
};

TEST_P(CreditNoteWindow, OpensFromTheRegistryAsTheReturnsWindowWithoutThePicker)
{
    session.LocationPrintType = "NOFISCAL";  // no printer port is touched
    WindowRegistry registry;
    RegisterReturnsWindows(registry, *dm);
    std::unique_ptr<QWidget> made(registry.create("Tfnotasdecreditos", nullptr));
    ASSERT_NE(qobject_cast<Tfnotasdecreditos*>(made.get()), nullptr);
    EXPECT_EQ(made->windowTitle(), "Notas de Creditos");
    made.reset();

    session.LocationPrintType = "FISCAL";
    open();
    EXPECT_EQ(session.CurrentFormName, "fnotasdecreditos");
    EXPECT_EQ(session.SearchDocumentClass, "NC");
    EXPECT_EQ(window->findChild<ReturnInvoicePicker*>(), nullptr);
    bool labelled = false;
    for (const QLabel* label : window->findChildren<QLabel*>())
        labelled = labelled || label->text() == "Factura Afectada";
    EXPECT_TRUE(labelled);
    edit("editcaj_codigo")->setFocus();
    QTest::keyClicks(edit("editcaj_codigo"), "ab");
    EXPECT_EQ(text("editcaj_codigo"), "AB");
}

// Calling up the invoice writes the credit-note article's single line with the
// invoice's amounts, the article's flag and the company's rate, in the location's
// default warehouse (the invoice header has none); no delivery note is asked.
TEST_P(CreditNoteWindow, TheInvoiceGivesItsSingleLine)
{
    db().execute("UPDATE parametros_fac SET par_utiliza_conduces = ?", {"S"});
    open();
    callUpInvoice();
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(text("editalm_codigo"), "09");
    EXPECT_EQ(text("editAlmacen"), "ALMACEN 09");
    EXPECT_EQ(grid()->rowCount(), 2);
    EXPECT_EQ(firstLine(), (QStringList{"09", "NC", "NOTA DE CREDITO", "UND", "1", "500.00", "0.00", "90.00",
                                        "590.00", "", "", "", "S", "18"}));
    EXPECT_EQ(window->findChild<ReturnTotalsStrip*>()->totals().net, Money::parse("590"));
    EXPECT_EQ(window->state().InvoiceBalance, Money::parse("590"));
}

// A user who is not an administrator types the price only; an administrator types
// anywhere.
TEST_P(CreditNoteWindow, AnOrdinaryUserTypesOnlyThePrice)
{
    open();
    callUpInvoice();
    struct Case {
        bool administrator;
        int column;
        const char* typed;
        const char* after;
    } cases[] = {
        {false, ReturnDetailGrid::ColQuantity, "2", "1"},
        {false, ReturnDetailGrid::ColDiscount, "5", "0.00"},
        {false, ReturnDetailGrid::ColPrice, "4", "4"},
        {true, ReturnDetailGrid::ColQuantity, "2", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        session.UserIsAdministrator = c.administrator;
        grid()->setFocus();
        grid()->moveCursor(0, c.column);
        QTest::keyClicks(grid()->focusWidget() ? grid()->focusWidget() : grid(), c.typed);
        grid()->commitEditor();
        EXPECT_EQ(grid()->cell(0, c.column), c.after) << c.administrator;
        QTest::keyClick(grid(), Qt::Key_Escape);
    }
}

// An administrator typing another article gets its taxed flag and, without a percent
// of its own, the company's rate.
TEST_P(CreditNoteWindow, LeavingTheArticleFillsItsTaxCells)
{
    session.UserIsAdministrator = true;
    db().execute("UPDATE articulos SET art_ind_impuesto = ?, art_porciento_itbis = ? WHERE art_codigo = ?",
                 {"S", 16.0, "A1"});
    open();
    callUpInvoice();
    struct Case {
        const char* article;
        const char* taxed;
        const char* percent;
    } cases[] = {{"A1", "S", "16"}, {"NC", "S", "18"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.article);
        grid()->setFocus();
        grid()->moveCursor(0, ReturnDetailGrid::ColArticle);
        grid()->setCell(0, ReturnDetailGrid::ColArticle, c.article);
        grid()->gotoCell(0, ReturnDetailGrid::ColDescription);
        EXPECT_EQ(grid()->cell(0, ReturnDetailGrid::ColTaxed), c.taxed);
        EXPECT_EQ(grid()->cell(0, ReturnDetailGrid::ColTaxPercent), c.percent);
    }
}

// Entered and saved through the window: 500.00 + 90.00 against the invoice, a credit
// payment method required when typed.
TEST_P(CreditNoteWindow, GrabarSavesTheCreditNote)
{
    open();
    callUpInvoice();
    type("editdev_concepto", "DESCUENTO");
    type("Editfpa_codigo", "EFE");
    EXPECT_EQ(prompt.shown, QStringList{QString::fromUtf8("STOP!!! Esta forma de pago debe ser tipo crédito")});
    type("Editfpa_codigo", "CR");
    EXPECT_EQ(text("Editformapago"), "CREDITO");
    type("editcaj_codigo", "01");
    prompt.clear();
    button("btnGrabar")->click();
    EXPECT_EQ(prompt.shown, QStringList{"Proceso terminado satisfactoriamente."});
    EXPECT_EQ(text("editdev_codigo"), "1");
    EXPECT_EQ(text("editncf_codigo"), "E340000000010");
    const Row h = *header("NC01", 1);
    EXPECT_EQ(h.money("dev_subtotal"), Money::parse("500"));
    EXPECT_EQ(h.money("dev_impuesto"), Money::parse("90"));
    EXPECT_EQ(h.money("dev_neto"), Money::parse("590"));
    EXPECT_EQ(h.text("alm_codigo"), "09");
    EXPECT_EQ(count("cuadre_caja_detalle"), 0);
    EXPECT_EQ(count("transacciones_cxc"), 1);  // the invoice's own
}

// A saved credit note whose payment method no longer touches receivables is still
// shown whole: the method is checked when typed and at save, not when loaded.
TEST_P(CreditNoteWindow, ASavedNoteLoadsWhateverItsPaymentMethodBecame)
{
    saveCredit();
    db().execute("UPDATE formas_pago SET fpa_afecta_cxc = ? WHERE fpa_codigo = ?", {"N", "CR"});
    open();
    type("editTdo_codigo", "NC01");
    type("editdev_codigo", "1");
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(text("Editformapago"), "CREDITO");
    EXPECT_EQ(grid()->cell(0, ReturnDetailGrid::ColArticle), "NC");
    EXPECT_EQ(window->findChild<ReturnTotalsStrip*>()->totals().net, Money::parse("590"));

    type("editdev_codigo", "2");
    EXPECT_EQ(prompt.shown, QStringList{QString::fromUtf8("Nota de crédito no encontrada.")});
}

// The e-CF monitor hands a credit note over in either mode, and the window shows the
// button of that mode in the one place they share.
TEST_P(CreditNoteWindow, TheMonitorHandsANoteOverInBothModes)
{
    saveCredit();
    for (bool resend : {true, false}) {
        SCOPED_TRACE(resend);
        session.EcfResendMode = resend;
        session.EcfReplaceMode = !resend;
        session.PresetDocumentType = "NC01";
        session.PresetDocumentNumber = 1;
        open();
        EXPECT_EQ(text("editdev_codigo"), "1");
        EXPECT_EQ(text("editclt_codigo"), "C1");
        EXPECT_EQ(button("btnReenviarencf")->isVisible(), resend);
        EXPECT_EQ(button("btncambiarencf")->isVisible(), !resend);
        // Both shown, they stand in one place.
        button(resend ? "btncambiarencf" : "btnReenviarencf")->show();
        window->layout()->activate();
        EXPECT_EQ(button("btnReenviarencf")->geometry(), button("btncambiarencf")->geometry());
        if (resend) {
            // " R eNCF" is the returns window's, under the credit note's texts; "No"
            // sends nothing.
            prompt.clear();
            prompt.queueAnswer(false);
            button("btnReenviarencf")->click();
            EXPECT_EQ(prompt.shown,
                      QStringList{CreditDocumentEcfTextsOf(CreditDocumentKind::CreditNote).resendQuestion});
            EXPECT_NE(CreditDocumentEcfTextsOf(CreditDocumentKind::CreditNote).resendQuestion,
                      CreditDocumentEcfTextsOf(CreditDocumentKind::SalesReturn).resendQuestion);
        }
        window->close();
        window.reset();
    }
}

// Without the credit-note article the window names it, not a missing invoice.
TEST_P(CreditNoteWindow, AMissingCreditNoteArticleIsNamed)
{
    db().execute("UPDATE parametros_fac SET art_codigo_nc = ?", {QVariant()});
    open();
    callUpInvoice();
    EXPECT_EQ(prompt.shown, QStringList{CreditNoteArticleMissingText()});
    EXPECT_EQ(text("editclt_codigo"), "");
    EXPECT_EQ(grid()->cell(0, ReturnDetailGrid::ColArticle), "");
}


// The totals strip shows the note, not the invoice it credits: its one line counted,
// and its own amounts, which follow a price typed below the invoice's.
TEST_P(CreditNoteWindow, TheTotalsStripShowsTheNoteNotTheInvoice)
{
    open();
    callUpInvoice();
    auto* strip = window->findChild<ReturnTotalsStrip*>();
    EXPECT_EQ(strip->sectionText(0), "1");
    EXPECT_EQ(strip->totals().net, Money::parse("590"));

    grid()->setFocus();
    grid()->moveCursor(0, ReturnDetailGrid::ColPrice);
    // The first key opens the cell's editor, which takes the rest.
    QTest::keyClicks(grid(), "3");
    QTest::keyClicks(QApplication::focusWidget(), "95");
    grid()->commitEditor();
    ASSERT_EQ(grid()->cell(0, ReturnDetailGrid::ColPrice), "395");
    // Leaving the discount works the line out, and the strip follows it.
    ASSERT_TRUE(grid()->gotoCell(0, ReturnDetailGrid::ColDiscount));
    grid()->gotoCell(0, ReturnDetailGrid::ColTax);
    EXPECT_EQ(grid()->cell(0, ReturnDetailGrid::ColNet), "466.10");
    EXPECT_EQ(strip->sectionText(0), "1");
    EXPECT_EQ(strip->totals().net, Money::parse("466.10"));
    EXPECT_EQ(window->state().InvoiceBalance, Money::parse("590")) << "the invoice stays what it was";
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(CreditNoteWindow);
