/*
 * Drives the pre-invoice generation window through its real widgets and checks the list it shows,
 * the screens it opens and the hand-over values it leaves in the session. The fixture registers
 * openers that write down the session's values at the moment of the call, so one string proves
 * both the screen and what it would have received. A test normally calls open(), searches with
 * btnBuscar, picks a grid row and clicks an action. The window, the openers and the assertions
 * share one session, so values left by one case are seen by the next unless they are cleared.
 */
#include "preinvoices/InvoiceGenerationFixture.h"
#include "preinvoices/ui/TFproGeneracionFacturas.h"

#include "platform/ui/WindowRegistry.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <memory>

using namespace quorbit;

namespace {

const char* const kScreens[] = {"TFProFacturas", "TFProFacturasTI", "TFProFacturasMTR", "TfproPrefacturas",
                                "TfproPrefacturasti"};

// The window on the generation's pre-invoices, its dates set to the searched ones;
// the screens it opens are recorded by class name with the hand-over values they
// found.
class InvoiceGenerationWindow : public quorbit::test::InvoiceGenerationTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the openers and the window rely on what it
        // provides, such as the session and dm.
        InvoiceGenerationTest::SetUp();
        for (const char* name : kScreens)
            registry.add(QString::fromLatin1(name), [this, name](QWidget*) -> QWidget* {
                // The text is built when the screen opens, not afterwards, so it shows what that
                // screen would find. An empty type leaves two spaces: "TFProFacturas ref PF 6 doc
                // 0" means reference PF 6 and no document.
                opened << QStringLiteral("%1 ref %2 %3 doc %4 %5")
                              .arg(QString::fromLatin1(name), session.PresetReferenceType)
                              .arg(session.PresetReferenceNumber)
                              .arg(session.PresetDocumentType)
                              .arg(session.PresetDocumentNumber);
                return new QWidget;
            });
    }

    void TearDown() override
    {
        // The recorded screens are created without a parent, so nothing shown here closes the ones
        // left visible. The window under test is skipped because the reset below destroys it, and
        // that has to happen before the base fixture takes down the data module the window was
        // built on.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != window.get() && w->isVisible())
                w->close();
        window.reset();
        InvoiceGenerationTest::TearDown();
    }

    TFproGeneracionFacturas& open()
    {
        // Assigning a new window destroys the one from an earlier call, so a loop can call open()
        // for each case and start with fresh fields.
        window = std::make_unique<TFproGeneracionFacturas>(*dm, registry);
        field("editfac_fechad")->setText("01/03/2026");
        field("editfac_fechah")->setText("15/03/2026");
        return *window;
    }

    // Widgets are found by object name, so the names set in the window are part of what these
    // tests depend on.
    QLineEdit* field(const char* name) { return window->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    QTableWidget* grid() { return window->findChild<QTableWidget*>("sgTransacciones"); }
    QString page() { return window->findChild<QTabWidget*>("PageControl1")->currentWidget()->objectName(); }
    // A cell without an item reads as an empty string, so a row can be compared whole whether or
    // not its blank cells hold items.
    QStringList row(int r)
    {
        QStringList cells;
        for (int c = 0; c < grid()->columnCount(); ++c)
            cells << (grid()->item(r, c) ? grid()->item(r, c)->text() : QString());
        return cells;
    }
    // click() runs the connected slot before it returns, so results can be checked on the next
    // line. It does nothing on a disabled button.
    void click(const char* name) { window->findChild<QPushButton*>(QString::fromLatin1(name))->click(); }

    // Declared before the window, which is given a reference to it, so the registry is destroyed
    // after the window.
    WindowRegistry registry;
    std::unique_ptr<TFproGeneracionFacturas> window;
    QStringList opened;
};

TEST_P(InvoiceGenerationWindow, SearchShowsThePendingPreInvoicesOnTheListPage)
{
    open();
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Generación de Facturas"));
    EXPECT_EQ(page(), "tsCriterio");
    // Each page has its own window size: 503 by 203 for the criteria and 777 by 556 for the list.
    EXPECT_EQ(window->size(), QSize(503, 203));
    click("btnBuscar");
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(page(), "tsFacturas");
    EXPECT_EQ(window->size(), QSize(777, 556));
    ASSERT_EQ(grid()->rowCount(), 3);
    EXPECT_EQ(row(0), QStringList({"", "PF", "3", "12/03/2026", "Prefactura 3", "C1", "Cliente C1", "1,500.00"}));
    EXPECT_EQ(row(2).at(TFproGeneracionFacturas::kColNumber), "8");
    EXPECT_TRUE(grid()->item(0, TFproGeneracionFacturas::kColAmount)->textAlignment() & Qt::AlignRight);
    // The search itself changes the state: it reads "P" after a refused search and "A" after this
    // one.
    EXPECT_EQ(state("001", 1), "A");

    // Changing the tab directly, without a button, must resize the window as well.
    window->findChild<QTabWidget*>("PageControl1")->setCurrentIndex(0);
    EXPECT_EQ(window->size(), QSize(503, 203));
    click("btnBuscar2");
    EXPECT_EQ(grid()->rowCount(), 3) << "the list page searches again";
    EXPECT_EQ(page(), "tsFacturas");
    // Its two other buttons say what each does, and the second goes back to the criteria.
    const QString again = window->findChild<QPushButton*>("btnBuscar2")->text();
    const QString criteria = window->findChild<QPushButton*>("btnBuscar3")->text();
    EXPECT_EQ(again, "Buscar de Nuevo");
    EXPECT_EQ(criteria, "Cambiar Criterio");
    click("btnBuscar3");
    EXPECT_EQ(page(), "tsCriterio");
}

// The marking is committed even when nothing is left to list.
TEST_P(InvoiceGenerationWindow, AnEmptyListStaysOnTheCriteriaWithItsMessage)
{
    open();
    // Pre-invoice 3 is dated 12/03/2026, one day after this range ends, so it is not listed.
    field("editfac_fechad")->setText("10/03/2026");
    field("editfac_fechah")->setText("11/03/2026");
    click("btnBuscar");
    EXPECT_EQ(prompt.shown, QStringList{"No se encontraron registros."});
    EXPECT_EQ(page(), "tsCriterio");
    EXPECT_EQ(state("001", 1), "A");
    EXPECT_EQ(state("001", 2), "A");
}

TEST_P(InvoiceGenerationWindow, ARefusedCriterionMarksNothing)
{
    open();
    // A comma makes this no whole number. The criterion is checked before the marking, which is
    // why the state below is still "P".
    field("editfac_codigod")->setText("3,5");
    click("btnBuscar");
    EXPECT_EQ(prompt.shown, QStringList{QString::fromUtf8("El número desde debe ser un número entero: 3,5")});
    EXPECT_EQ(state("001", 1), "P");
    // One row is what the grid holds before a list is filled; the clear button, by contrast,
    // leaves none.
    EXPECT_EQ(grid()->rowCount(), 1) << "no list";
}

// "Generar Factura" (or a double click) hands the chosen pre-invoice over as the
// reference of the invoice screen of the company's kind; with one promissory-note
// format nothing opens and the hand-over waits.
TEST_P(InvoiceGenerationWindow, TheChosenPreInvoiceIsHandedToTheInvoiceScreenOfTheCompanysKind)
{
    struct Case {
        const char* name;
        const char* business;
        bool interestTransparent;
        const char* singleNote;
        QStringList opened;
    };
    const Case cases[] = {
        {"standard", "", false, "N", {"TFProFacturas ref PF 6 doc  0"}},
        {"interest shown in the prices", "", true, "N", {"TFProFacturasTI ref PF 6 doc  0"}},
        {"transport vehicles", "GRANCERA", false, "N", {"TFProFacturasMTR ref PF 6 doc  0"}},
        {"one promissory-note format", "", false, "S", {}},
    };
    insert("parametros_fac", {"cia_codigo", "par_formato_pagare_unico"}, {"01", "N"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().execute("UPDATE parametros_fac SET par_formato_pagare_unico = ? WHERE cia_codigo = ?",
                     {c.singleNote, "01"});
        session.CompanyBusinessType = c.business;
        session.InterestTransparentInvoicing = c.interestTransparent;
        // The session outlives each case. Without this reset, the PF 6 left by the previous case
        // would satisfy the checks even if nothing were handed over.
        session.PresetReferenceType.clear();
        session.PresetReferenceNumber = 0;
        opened.clear();
        open();
        click("btnBuscar");
        // The search lists 3, 6 and 8, so row 1 is pre-invoice 6.
        grid()->setCurrentCell(1, TFproGeneracionFacturas::kColNumber);
        click("btnActualizar");
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(session.PresetReferenceType, "PF");
        EXPECT_EQ(session.PresetReferenceNumber, 6);
        // The chosen row leaves the grid only: the next case searches again and finds 6 in row 1
        // once more.
        ASSERT_EQ(grid()->rowCount(), 2);
        EXPECT_EQ(row(0).at(TFproGeneracionFacturas::kColNumber), "3");
        EXPECT_EQ(row(1).at(TFproGeneracionFacturas::kColNumber), "8");
    }
}

TEST_P(InvoiceGenerationWindow, PrintOpensTheChosenPreInvoiceInThePreInvoiceScreen)
{
    for (const bool interestTransparent : {false, true}) {
        SCOPED_TRACE(interestTransparent ? "interest shown in the prices" : "standard");
        session.InterestTransparentInvoicing = interestTransparent;
        opened.clear();
        open();
        click("btnBuscar");
        grid()->setCurrentCell(0, TFproGeneracionFacturas::kColType);
        click("btnImprimir");
        const QString screen = interestTransparent ? "TfproPrefacturasti" : "TfproPrefacturas";
        // Printing fills the document pair and leaves the reference pair empty, the reverse of
        // generating an invoice.
        EXPECT_EQ(opened, QStringList{screen + " ref  0 doc PF 3"});
        EXPECT_EQ(grid()->rowCount(), 2);
        window->close();
        EXPECT_EQ(session.PresetDocumentType, "") << "closing clears the document handed over";
        EXPECT_EQ(session.PresetDocumentNumber, 0);
    }
}

TEST_P(InvoiceGenerationWindow, AnEmptyListHandsNothingOver)
{
    open();
    field("editfac_fechad")->setText("10/03/2026");
    field("editfac_fechah")->setText("11/03/2026");
    click("btnBuscar");
    // The handlers are called directly because an empty list offers no row to double-click.
    window->sgTransaccionesDblClick();
    window->btnImprimirClick();
    EXPECT_TRUE(opened.isEmpty()) << opened.join(" | ").toStdString();
    EXPECT_EQ(session.PresetReferenceNumber, 0);
    EXPECT_EQ(session.PresetDocumentNumber, 0);
}

TEST_P(InvoiceGenerationWindow, TheTypeFilterMustBeAPreInvoiceType)
{
    open();
    const struct {
        const char* typed;
        QString description;
        QStringList shown;
    } cases[] = {
        {"PF", "PREFACTURA", {}},
        {"FT", "", {"Este documento debe ser tipo Prefactura."}},
        {"", "", {}},
    };
    // The cases share one window, so the order matters: "FT" must also wipe the description that
    // "PF" has just filled in.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        prompt.clear();
        field("edittdo_codigo")->setText(c.typed);
        window->edittdo_codigoExit();
        EXPECT_EQ(field("editDocumento")->text(), c.description);
        EXPECT_EQ(prompt.shown, c.shown);
    }
}

TEST_P(InvoiceGenerationWindow, ClearingKeepsTheDates)
{
    open();
    field("edittdo_codigo")->setText("PF");
    field("editfac_codigod")->setText("3");
    field("editclt_codigo")->setText("C1");
    click("btnBuscar");
    click("btnLimpiar");
    EXPECT_EQ(field("edittdo_codigo")->text(), "");
    EXPECT_EQ(field("editfac_codigod")->text(), "");
    EXPECT_EQ(field("editclt_codigo")->text(), "");
    EXPECT_EQ(field("editfac_fechad")->text(), "01/03/2026");
    EXPECT_EQ(field("editfac_fechah")->text(), "15/03/2026");
    // Clearing empties the grid as well as the fields, so no row of the old search can still be
    // chosen.
    EXPECT_EQ(grid()->rowCount(), 0);
}

}  // namespace

// TEST_P only defines test patterns; without an instantiation of the suite none of them would run.
QUORBIT_ON_ALL_ENGINES(InvoiceGenerationWindow);
