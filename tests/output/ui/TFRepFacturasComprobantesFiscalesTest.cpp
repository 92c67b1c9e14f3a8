/*
 * Drives the fiscal invoice list window through its controls, as a user would, and checks what it
 * hands over. The fixture replaces the window's output and filing callbacks with recorders, so
 * pressing the print button ends in a recorded document, a recorded filing request or a message in
 * the prompt, and the tests compare those. One test takes the document callback away to exercise
 * delivery through a page store, and another writes the recorded list as a PDF and reads it back.
 * Tests with a table of cases build a fresh window for each case, so nothing carries over from one
 * to the next.
 */
#include "output/ui/TFRepFacturasComprobantesFiscales.h"

#include "output/FiscalInvoiceListFixture.h"
#include "output/ReportPainter.h"
#include "output/ui/OutputWindows.h"
#include "platform/ui/WindowRegistry.h"
#include "session/MainMenu.h"

#include <gtest/gtest.h>

#include <poppler-qt6.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace quorbit::test {
namespace {

// Holds the window under test along with what its callbacks received. Each callback captures this
// fixture, which must therefore outlive the window.
class FiscalReceiptsWindow : public FiscalInvoiceListTest {
protected:
    // The base fixture is set up first, because registering the windows needs its dm; the window
    // can be created only after its class is registered.
    void SetUp() override
    {
        FiscalInvoiceListTest::SetUp();
        RegisterOutputWindows(registry, *dm);
        SetUpWindowAgain();
    }

    // A new window, nothing shown, printed or filed yet.
    void SetUpWindowAgain()
    {
        // The old window goes before the records are cleared, so that nothing it might still do
        // can leave a trace in the new case.
        window.reset();
        prompt.clear();
        printed.clear();
        filings.clear();
        requests.clear();
        // The cast gives null when the registry creates nothing or a window of another class, and
        // the assertion below then stops the setup.
        window.reset(qobject_cast<TFRepFacturasComprobantesFiscales*>(
            registry.create("TFRepFacturasComprobantesFiscales")));
        ASSERT_NE(window, nullptr);
        window->reportOutput = [this](const ReportDocument& doc) { printed.append(doc); };
        window->run607 = [this](SessionContext, const FiscalFilingRequest& r) { return filed("607", r); };
        window->run608 = [this](SessionContext, const FiscalFilingRequest& r) { return filed("608", r); };
        // The annex callback returns a document, not a result with a message, so the value of
        // filed is dropped here and only its recording matters.
        window->runAnexoIT1 = [this](SessionContext, const FiscalFilingRequest& r) {
            filed("IT-1", r);
            ReportDocument doc;
            doc.name = "ANEXO PARA EL IT-1";
            return doc;
        };
        window->show();
        window->activateWindow();
        // Focus is checked later through QApplication::focusWidget(), which reports a widget only
        // while the application has an active window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void TearDown() override
    {
        // The window is destroyed before the base fixture is torn down, since it comes from a
        // registry that was given the base's dm.
        window.reset();
        FiscalInvoiceListTest::TearDown();
    }

    // Appends to both lists together, so filings[i] names the filing that requests[i] was made
    // for. The message returned, such as "Archivo 607", is what the window is expected to show.
    FiscalFilingResult filed(const QString& filing, const FiscalFilingRequest& request)
    {
        filings << filing;
        requests << request;
        FiscalFilingResult result;
        result.message = "Archivo " + filing;
        return result;
    }

    // The lookup goes by object name and by type, so a control that was renamed or changed to
    // another class is reported here with the name that was asked for.
    template <typename Control>
    Control* control(const char* name) const
    {
        auto* c = window->findChild<Control*>(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    QLineEdit* edit(const char* name) const { return control<QLineEdit>(name); }
    void choose(const char* radio) const { control<QRadioButton>(radio)->click(); }
    void print() const { control<QPushButton>("btnImprimir")->click(); }

    void typeMay() const
    {
        edit("editfac_fechad")->setText("01/05/2024");
        edit("editfac_fechah")->setText("31/05/2024");
    }

    // The texts keep the order of findAll, so comparing the list checks the number and the order
    // of the rows as well as their contents.
    static QStringList textsOf(const ReportDocument& doc, const char* name)
    {
        QStringList texts;
        for (const ReportItem* item : doc.findAll(name))
            texts << item->text;
        return texts;
    }

    WindowRegistry registry;
    std::unique_ptr<TFRepFacturasComprobantesFiscales> window;
    QList<ReportDocument> printed;
    QStringList filings;
    QList<FiscalFilingRequest> requests;
};

// The window as it opens from "Reportes" > "Facturas", and how the filing choices
// enable one another.
TEST_P(FiscalReceiptsWindow, OpensOnTodayAndEnablesTheFilingChoices)
{
    bool named = false;
    // The ampersand marks a menu caption's shortcut letter and is removed before comparing.
    // Caption and window class must match in the same entry.
    for (const MenuEntry& entry : MainMenuEntries())
        named = named || (QString(entry.caption).remove('&') == "Facturas"
                          && entry.windowClass == "TFRepFacturasComprobantesFiscales");
    EXPECT_TRUE(named);
    EXPECT_EQ(window->windowTitle(), "Relación de Facturas (Comprobantes Fiscales)");
    const QString today = QDate::currentDate().toString("dd/MM/yyyy");
    EXPECT_EQ(edit("editfac_fechad")->text(), today);
    EXPECT_EQ(edit("editfac_fechah")->text(), today);
    EXPECT_TRUE(control<QRadioButton>("rgEstado0")->isChecked()) << "Activas";
    EXPECT_TRUE(control<QRadioButton>("rgOrden0")->isChecked()) << "NCF";

    auto* renta = control<QCheckBox>("cbRenta");
    auto* filing = control<QGroupBox>("rgRenta");
    auto* all = control<QCheckBox>("cbtodaempresas");
    auto* cancellation = control<QComboBox>("cbTipoAnulacion");
    EXPECT_FALSE(renta->isChecked());
    EXPECT_TRUE(all->isChecked());
    // The count is asserted first because index 9 is read below. Codes 01 to 10 sit at indexes 0
    // to 9, and an index of -1 means that nothing is selected.
    ASSERT_EQ(cancellation->count(), 10);
    EXPECT_EQ(cancellation->itemText(0), "01 Deterioro de factura pre-impresa");
    EXPECT_EQ(cancellation->itemText(9), "10 Pérdida o hurto de talonario(s)");
    EXPECT_EQ(cancellation->currentIndex(), -1) << "no default";

    // Writes the three enabled flags as digits, so "1 0 1" means that the filing group and the
    // cancellation type are enabled and the company box is not.
    const auto state = [&] {
        return QString("%1 %2 %3").arg(filing->isEnabled()).arg(all->isEnabled()).arg(cancellation->isEnabled());
    };
    // The steps build on one another: each acts on the state left by the one before, so their
    // order matters. The cancellation type opens only for the 608 and the company box only for the
    // annex.
    const struct {
        const char* step;
        std::function<void()> act;
        const char* enabled;  // rgRenta, cbtodaempresas, cbTipoAnulacion
    } steps[] = {
        {"opened", [] {}, "0 0 0"},
        {"Formato Renta ticked", [&] { renta->click(); }, "1 0 0"},
        {"608", [&] { choose("rgRenta1"); }, "1 0 1"},
        {"Anexo IT-1", [&] { choose("rgRenta2"); }, "1 1 0"},
        {"607", [&] { choose("rgRenta0"); }, "1 0 0"},
        {"Formato Renta cleared", [&] { renta->click(); }, "0 0 0"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.act();
        EXPECT_EQ(state(), s.enabled);
    }
    for (const char* radio : {"rgRenta0", "rgRenta1", "rgRenta2"})
        EXPECT_FALSE(control<QRadioButton>(radio)->isChecked()) << "cleared with Formato Renta";
}

// Without "Formato Renta" the list of the period is previewed; written as PDF it is
// one letter page with its totals.
TEST_P(FiscalReceiptsWindow, PreviewsTheInvoiceListThatPrintsToPdf)
{
    invoicesOfMay();
    typeMay();
    print();
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" / ").toStdString();
    ASSERT_EQ(printed.size(), 1);
    // The numbers come in ascending order because the window opens with the order by NCF chosen.
    EXPECT_EQ(textsOf(printed[0], "dbFac_Ncf"),
              (QStringList{"B0100000050", "B0100000060", "B0100000100", "B0100000123", "B0200000002",
                           "E310000000001", "E310000000045"}));
    EXPECT_EQ(textsOf(printed[0], "lblTotalNeto"), QStringList{"25,016.00"});

    // "Rechazadas", by invoice number, class B01, locations 001 and 002 typed with a blank line.
    printed.clear();
    choose("rgEstado1");
    choose("rgOrden1");
    // The class is typed as key events, so that the field's own handling of typing runs and turns
    // b01 into B01.
    QTest::keyClicks(edit("editncf_codigo"), "b01");
    EXPECT_EQ(edit("editncf_codigo")->text(), "B01");
    control<QPlainTextEdit>("mmoLocalidad")->setPlainText("001\n\n002\n");
    print();
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(textsOf(printed[0], "dbFac_Ncf"), QStringList{"B0100000070"});

    printed.clear();
    // Status, class and locations go back to what the first print used, while the order stays by
    // invoice number; the checks on the PDF's text don't depend on the order of the rows.
    choose("rgEstado0");
    edit("editncf_codigo")->clear();
    control<QPlainTextEdit>("mmoLocalidad")->clear();
    print();
    ASSERT_EQ(printed.size(), 1);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString path = dir.filePath("fiscal-invoice-list.pdf");
    // When this variable is set, the PDF is written to the path it holds and stays there;
    // otherwise it disappears with the temporary directory.
    if (const QString kept = qEnvironmentVariable("QUORBIT_FISCAL_INVOICE_LIST_SAMPLE"); !kept.isEmpty())
        path = kept;
    WriteReportPdf(printed[0], path);
    const std::unique_ptr<Poppler::Document> pdf = Poppler::Document::load(path);
    ASSERT_TRUE(pdf);
    ASSERT_EQ(pdf->numPages(), 1);
    EXPECT_NEAR(pdf->page(0)->pageSizeF().width(), 612, 1);
    // Runs of spaces and line breaks become single spaces, so that a phrase is found however the
    // page spaces its words.
    const QString text = pdf->page(0)->text(QRectF()).simplified();
    for (const char* expected : {"Relacion de Facturas", "CREDITO FISCAL ELECTRONICO", "Total Ventas", "25,016.00",
                                 "E310000000045", "MARIA LOPEZ"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << " in " << text.toStdString();
}

// Bad input is refused with a message naming the field, or said empty, and nothing
// is previewed or filed.
// Without a whole-document output (as the program runs) the list's pages go to the
// preview's page store as they are drawn: the same pages as the whole document's,
// but for the time they were printed at.
TEST_P(FiscalReceiptsWindow, ThePreviewGetsTheWholeDocumentsPagesAsTheyAreDrawn)
{
    invoicesOfMay();
    typeMay();
    print();
    ASSERT_EQ(printed.size(), 1);
    const ReportDocument whole = printed[0];
    std::shared_ptr<const ReportPageStore> shown;
    // With no callback for whole documents the window turns to reportPages. The count of printed
    // documents staying at 1 after the second print shows that the first route was not used.
    window->reportOutput = nullptr;
    window->reportPages = [&shown](std::shared_ptr<const ReportPageStore> pages) { shown = std::move(pages); };
    print();
    ASSERT_TRUE(shown);
    EXPECT_EQ(printed.size(), 1);
    EXPECT_EQ(shown->frame().name, "Relacion de Facturas");
    EXPECT_EQ(shown->frame().pageSizeMm, whole.pageSizeMm);
    // Page and item counts are asserted before indexing, since the loops below use the same index
    // on both sides.
    ASSERT_EQ(shown->pageCount(), whole.pages.size());
    for (int p = 0; p < shown->pageCount(); ++p) {
        const ReportPage page = shown->page(p);
        ASSERT_EQ(page.items.size(), whole.pages[p].items.size());
        for (qsizetype i = 0; i < page.items.size(); ++i) {
            const ReportItem& a = page.items[i];
            const ReportItem& e = whole.pages[p].items[i];
            SCOPED_TRACE(e.name.toStdString());
            EXPECT_EQ(a.name, e.name);
            EXPECT_EQ(a.kind, e.kind);
            EXPECT_EQ(a.rectMm, e.rectMm);
            EXPECT_EQ(a.font, e.font);
            if (e.name != "lblHora" && e.name != "lblFecha") {
                EXPECT_EQ(a.text, e.text);
            }
        }
    }
}

TEST_P(FiscalReceiptsWindow, BadInputSaysSoAndProducesNothing)
{
    invoicesOfMay();
    // Each act spoils one thing in a window that otherwise holds a valid May period. The controls
    // are looked up when the act runs, so they are those of the window made for that case.
    // 31/02/2024 has the right form but is no day of the calendar, and must be refused just like
    // "mayo".
    const struct {
        const char* name;
        std::function<void()> act;
        const char* message;
        const char* focus;
    } cases[] = {
        {"a Desde that is no date", [&] { edit("editfac_fechad")->setText("31/02/2024"); },
         "\"31/02/2024\" no es una fecha válida en Desde Fecha.", "editfac_fechad"},
        {"a Hasta that is no date", [&] { edit("editfac_fechah")->setText("mayo"); },
         "\"mayo\" no es una fecha válida en Hasta Fecha.", "editfac_fechah"},
        {"no invoice", [&] { edit("editncf_codigo")->setText("E32"); }, "No se encontraron registros.", nullptr},
        {"Formato Renta without a filing", [&] { control<QCheckBox>("cbRenta")->click(); },
         "Debe elegir el archivo a generar: 607, 608 o Anexo IT-1.", "rgRenta0"},
        {"a filing without Desde",
         [&] {
             control<QCheckBox>("cbRenta")->click();
             choose("rgRenta0");
             edit("editfac_fechad")->clear();
         },
         "Debe digitar la fecha en Desde Fecha.", "editfac_fechad"},
        {"a filing with a bad Hasta",
         [&] {
             control<QCheckBox>("cbRenta")->click();
             choose("rgRenta1");
             edit("editfac_fechah")->setText("32/05/2024");
         },
         "\"32/05/2024\" no es una fecha válida en Hasta Fecha.", "editfac_fechah"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpWindowAgain();
        typeMay();
        c.act();
        // The focus is first put on the button, so that finding it on the field afterwards proves
        // that the refusal moved it there.
        control<QPushButton>("btnImprimir")->setFocus();
        print();
        EXPECT_EQ(prompt.shown, QStringList{QString::fromUtf8(c.message)});
        EXPECT_TRUE(printed.isEmpty());
        EXPECT_TRUE(filings.isEmpty());
        // An empty result is not tied to one field, so that case names no control to check.
        if (c.focus) {
            EXPECT_EQ(QApplication::focusWidget(), window->findChild<QWidget*>(c.focus));
        }
    }
}

// The filings get the window's choices: the period, the current company (the annex:
// the user's companies while "Todas las Empresas" is ticked), the memo's locations,
// the class and the cancellation type; the closing message is shown, the annex
// previewed.
TEST_P(FiscalReceiptsWindow, TheFilingsGetTheChoicesLimitedToTheUsersCompanies)
{
    // Set before the windows of the cases are created. The annex must list these companies in this
    // same order, 03 before 01, whereas the 607 and the 608 get only the current company, 01.
    session.UserCompanyCodes = {"03", "01"};  // company 02 is not his
    const struct {
        const char* name;
        const char* radio;
        std::function<void()> act;
        const char* filing;
        QStringList companies;
        const char* cancellationType;
    } cases[] = {
        {"607", "rgRenta0", [] {}, "607", {"01"}, ""},
        {"608 of type 04", "rgRenta1", [&] { control<QComboBox>("cbTipoAnulacion")->setCurrentIndex(3); }, "608",
         {"01"}, "04"},
        {"608 without a type", "rgRenta1", [] {}, "608", {"01"}, ""},
        {"annex, every company of the user", "rgRenta2", [] {}, "IT-1", {"03", "01"}, ""},
        {"annex, the current company", "rgRenta2", [&] { control<QCheckBox>("cbtodaempresas")->click(); }, "IT-1",
         {"01"}, ""},
        {"a type chosen for the 608, then the 607", "rgRenta1",
         [&] {
             // The type is chosen while the 608 has the list enabled; after the change to the 607
             // the request must carry no type, although one was selected.
             control<QComboBox>("cbTipoAnulacion")->setCurrentIndex(3);
             choose("rgRenta0");
         },
         "607", {"01"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpWindowAgain();
        typeMay();
        // Empty lines and lines of spaces are dropped, which leaves 001 and O'1; the apostrophe
        // must reach the request unchanged.
        control<QPlainTextEdit>("mmoLocalidad")->setPlainText("\n001\n  \nO'1");
        QTest::keyClicks(edit("editncf_codigo"), "b01");
        control<QCheckBox>("cbRenta")->click();
        // The radio button comes before the act, because it enables the controls that the act
        // uses: a click on the company box does nothing while the box is disabled.
        choose(c.radio);
        c.act();
        print();
        // Exactly one filing must have run, which also guarantees that requests[0] exists.
        ASSERT_EQ(filings, QStringList{c.filing});
        const FiscalFilingRequest& r = requests[0];
        EXPECT_EQ(r.from, QDate(2024, 5, 1));
        EXPECT_EQ(r.to, QDate(2024, 5, 31));
        EXPECT_EQ(r.companies, c.companies);
        EXPECT_EQ(r.locations, (QStringList{"001", "O'1"}));
        EXPECT_EQ(r.documentClass, "B01");
        EXPECT_EQ(r.cancellationType, c.cancellationType);
        if (QString(c.filing) == "IT-1") {
            EXPECT_TRUE(prompt.shown.isEmpty());
            ASSERT_EQ(printed.size(), 1);
            EXPECT_EQ(printed[0].name, "ANEXO PARA EL IT-1");
        } else {
            EXPECT_EQ(prompt.shown, QStringList{QString("Archivo ") + c.filing});
            EXPECT_TRUE(printed.isEmpty());
        }
    }
}

QUORBIT_ON_ALL_ENGINES(FiscalReceiptsWindow);

}  // namespace
}  // namespace quorbit::test
