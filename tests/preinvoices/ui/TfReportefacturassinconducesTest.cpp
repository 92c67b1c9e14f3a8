/*
 * Drives the report window of invoices without delivery notes through its widgets and checks what
 * it prints or says. Each test seeds the fixture's invoices, opens the window, fills the location
 * memo and date boxes, then clicks a button. Results come back through two recorders shared with
 * the fixture: `printed` holds the documents and `prompt` the messages. Both accumulate, so a test
 * that loops over cases clears what it counts per case.
 */
#include "preinvoices/ui/DeliveryNoteReportWindowsFixture.h"
#include "preinvoices/ui/TfReportefacturassinconduces.h"

using namespace quorbit;

namespace {

class TfReportefacturassinconducesWindow : public quorbit::test::DeliveryNoteReportWindowsTest {
protected:
    TfReportefacturassinconduces* openLines()
    {
        return open<TfReportefacturassinconduces>("TfReportefacturassinconduces");
    }

    // Looked up by object name in the current window, so `openLines()` has to run first.
    QPlainTextEdit* memo() const { return window->findChild<QPlainTextEdit*>("mmoLocalidad"); }

    void typeAnyDate()
    {
        edit("editfac_fechad")->clear();
        edit("editfac_fechah")->clear();
    }

    // Pairs the two columns by row: types FT, FTC with numbers 10, 10 give FT-10, FTC-10.
    // `printed` must not be empty, because `last()` needs an element; a missing number leaves
    // "FT-" instead of reading out of range.
    QStringList printedInvoices() const
    {
        QStringList keys;
        const QStringList types = textsOf(printed.last(), "dbTdo_Codigo");
        const QStringList numbers = textsOf(printed.last(), "dbFac_Codigo");
        for (int i = 0; i < types.size(); ++i)
            keys << types[i] + "-" + numbers.value(i);
        return keys;
    }
};

TEST_P(TfReportefacturassinconducesWindow, OpensOnTodayAtTheCurrentLocationAndLimpiarPutsItBack)
{
    fiveInvoices();
    openLines();
    EXPECT_EQ(window->windowTitle(), "Relación de facturas sin conduces");
    EXPECT_EQ(edit("editfac_fechad")->text(), today());
    EXPECT_EQ(edit("editfac_fechah")->text(), today());
    EXPECT_EQ(memo()->toPlainText(), "001");

    typeAnyDate();
    click("btnImprimir");
    // Stops the test here if nothing was printed, since the checks below index `printed[0]`.
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printedInvoices(), (QStringList{"FT-10", "FTC-10"})) << "the two invoices of number 10 each by itself";
    EXPECT_EQ(textsOf(printed[0], "dbDfa_Pendientes"), (QStringList{"6", "3"}));
    EXPECT_EQ(textsOf(printed[0], "lblEstado"), QStringList{"Todas las facturas"});
    EXPECT_EQ(textsOf(printed[0], "lblTitulo"), QStringList{"Facturas sin conduces"});

    memo()->setPlainText("002\n003");
    click("btnLimpiar");
    EXPECT_EQ(memo()->toPlainText(), "001");
}

// Blank lines are skipped, so "\n002" prints just FT-12. A memo with nothing but blanks falls back
// to the user's locations, here giving the same three invoices as 001 and 002 together. The print
// order does not follow the memo: 002 before 001 still lists FT-10 first.
TEST_P(TfReportefacturassinconducesWindow, TheMemoListsItsNonBlankLinesOrTheUsersOwnLocations)
{
    fiveInvoices();
    logInWithLocationRows();
    const struct {
        const char* memo;
        QStringList invoices;
    } cases[] = {
        {"\n002", {"FT-12"}},
        {"002\n\n001\n", {"FT-10", "FTC-10", "FT-12"}},
        {"", {"FT-10", "FTC-10", "FT-12"}},
        {" \n \n", {"FT-10", "FTC-10", "FT-12"}},
    };
    openLines();
    typeAnyDate();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.memo);
        printed.clear();
        prompt.clear();
        memo()->setPlainText(c.memo);
        click("btnImprimir");
        EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" / ").toStdString();
        ASSERT_EQ(printed.size(), 1);
        EXPECT_EQ(printedInvoices(), c.invoices);
    }
}

// One location without access refuses the whole print, even with 001 beside it. A null `focus`
// means the cursor is not checked.
TEST_P(TfReportefacturassinconducesWindow, ThePrintIsRefusedOrEmptyWithItsMessage)
{
    fiveInvoices();
    logInWithLocationRows();
    openLines();
    const struct {
        const char* memo;
        const char* from;
        const char* message;
        const char* focus;
    } cases[] = {
        {"001\n003", "", "Usted no tiene acceso a esta localidad.", "mmoLocalidad"},
        {"001", "1/1/2026x", "'1/1/2026x' no es una fecha válida.", "editfac_fechad"},
        {"001", "01/01/2030", "No se encontraron registros.", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        prompt.clear();
        memo()->setPlainText(c.memo);
        edit("editfac_fechad")->setText(c.from);
        edit("editfac_fechah")->clear();
        // Parks the focus in another box, so the check below proves that the refusal moved it.
        edit("edittdo_codigo")->setFocus();
        click("btnImprimir");
        EXPECT_EQ(prompt.shown, QStringList{QString::fromUtf8(c.message)});
        if (c.focus) {
            // The memo is no line edit, so it needs its own lookup; the casts give both branches
            // one type.
            QWidget* expected = c.focus == std::string("mmoLocalidad") ? static_cast<QWidget*>(memo())
                                                                        : static_cast<QWidget*>(edit(c.focus));
            EXPECT_EQ(QApplication::focusWidget(), expected);
        }
    }
    // Not cleared inside the loop, so this covers all the cases at once.
    EXPECT_TRUE(printed.isEmpty());
}

QUORBIT_ON_ALL_ENGINES(TfReportefacturassinconducesWindow);

}  // namespace
