/*
 * Drives two cash report windows as a user would, typing into their fields and clicking their
 * buttons, on the database of the drawer balancing fixture. A test saves movements with move(),
 * opens a window through the registry, types a period and prints; the reportOutput hook collects
 * the resulting document in printed, while messages to the user are read from prompt.shown. The
 * database is attached and the windows are registered before a test opens one, and the windows are
 * destroyed before the base fixture is torn down.
 */
#include "cash/DrawerBalancingFixture.h"
#include "cash/ui/CashWindows.h"
#include "cash/ui/TFRepCuadreCajaTipoDocumento.h"
#include "cash/ui/TFRepCuadreCajaTurno.h"

#include "platform/ui/WindowRegistry.h"
#include "session/DataModule.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

using namespace quorbit;
using namespace quorbit::test;

namespace {

const QString kNoRecords = "No se encontraron registros. Por favor verífique los criterios indicados!.";

class BalancingWindows : public DrawerBalancingFixture {
protected:
    void SetUp() override
    {
        DrawerBalancingFixture::SetUp();
        dm.AttachMainDatabase(db());
        RegisterCashWindows(registry, dm);
    }

    void TearDown() override
    {
        // The owned windows go first: if the loop below deleted one while byType still held it,
        // the pointer would delete it a second time. What the loop then finds is a window that
        // btnTipoDocumento opened, which no pointer of this fixture owns.
        byType.reset();
        window.reset();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "FRepCuadreCajaTipoDocumento")
                delete w;
        DrawerBalancingFixture::TearDown();
    }

    template <typename Window>
    Window* open(std::unique_ptr<Window>& slot, const char* windowClass)
    {
        // The new window is created before reset() destroys the one the slot held, so for a moment
        // both exist; a test that needs the old one gone first resets the pointer itself. A class
        // other than Window makes the cast null.
        slot.reset(qobject_cast<Window*>(registry.create(windowClass)));
        EXPECT_NE(slot, nullptr);
        slot->reportOutput = [this](const ReportDocument& doc) { printed.append(doc); };
        slot->show();
        slot->activateWindow();
        // Keyboard focus needs an active window, and several tests compare
        // QApplication::focusWidget(). These checks are EXPECT because ASSERT only compiles in a
        // function that returns void.
        EXPECT_TRUE(QTest::qWaitForWindowActive(slot.get()));
        return slot.get();
    }

    TFRepCuadreCajaTurno* openByShift() { return open(window, "TFRepCuadreCajaTurno"); }

    static QLineEdit* edit(QWidget* w, const char* name) { return w->findChild<QLineEdit*>(name); }
    static void click(QWidget* w, const char* name) { w->findChild<QPushButton*>(name)->click(); }

    void typePeriod(QWidget* w, const QString& from, const QString& to)
    {
        edit(w, "editfac_fechad")->setText(from);
        edit(w, "editfac_fechah")->setText(to);
    }

    // One text per dbTrs_Numero item, so the list tells which movements were printed and in what
    // order.
    static QStringList numbers(const ReportDocument& doc)
    {
        QStringList texts;
        for (const ReportItem* item : doc.findAll("dbTrs_Numero"))
            texts << item->text;
        return texts;
    }

    // Declared before the registry and the window pointers, so it is destroyed after them.
    Tfdatamodulo dm{s, prompt};
    WindowRegistry registry;
    std::unique_ptr<TFRepCuadreCajaTurno> window;
    std::unique_ptr<TFRepCuadreCajaTipoDocumento> byType;
    QList<ReportDocument> printed;
};

TEST_P(BalancingWindows, OpenedFromTheCashCountItListsClosedMovementsAndClosingEmptiesTheFilter)
{
    move("01", "RI", 1, "100.00", "C");
    // The last argument is the movement's state. With the filter at "C" just number 1 is listed;
    // with the filter empty numbers 1 and 2 are, so "R" stays out both times.
    move("01", "RI", 2, "10.00", "A");
    move("01", "RI", 3, "5.00", "R");
    s.CashReportShiftState = "C";
    TFRepCuadreCajaTurno* w = openByShift();
    EXPECT_EQ(edit(w, "editdiv_codigo")->text(), "01");  // the location's division
    typePeriod(w, "09/05/2024", "09/05/2024");
    click(w, "btnImprimir");
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(numbers(printed[0]), QStringList{"1"});

    w->close();
    EXPECT_TRUE(s.CashReportShiftState.isEmpty());
    window.reset();
    // Makes the second report printed[0] again, with a size of 1.
    printed.clear();
    w = openByShift();
    typePeriod(w, "09/05/2024", "09/05/2024");
    click(w, "btnImprimir");
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(numbers(printed[0]), (QStringList{"1", "2"}));
}

// Each case spoils one of the two dates; in the third the text is complete but there is no day 40.
// The refusal has to leave the focus in the field at fault and print nothing.
TEST_P(BalancingWindows, BothPeriodDatesAreRequired)
{
    move("01", "RI", 1, "100.00");
    const struct {
        const char* from;
        const char* to;
        const char* focus;
    } cases[] = {
        {"", "09/05/2024", "editfac_fechad"},
        {"09/05/2024", "", "editfac_fechah"},
        {"09/05/2024", "40/05/2024", "editfac_fechah"},
    };
    TFRepCuadreCajaTurno* w = openByShift();
    for (const auto& c : cases) {
        // Without this the messages of the earlier cases would still be in shown and the
        // comparison with a single message would fail.
        prompt.clear();
        typePeriod(w, c.from, c.to);
        click(w, "btnImprimir");
        EXPECT_EQ(prompt.shown, QStringList{"Fecha no válida."}) << c.focus;
        EXPECT_EQ(QApplication::focusWidget(), edit(w, c.focus)) << c.focus;
    }
    EXPECT_TRUE(printed.isEmpty());
}

TEST_P(BalancingWindows, AnEmptyListingPrintsNothing)
{
    move("01", "RI", 1, "100.00");
    TFRepCuadreCajaTurno* w = openByShift();
    // One day after the 09/05/2024 under which the first test finds its movements, so the period
    // is valid but matches nothing.
    typePeriod(w, "10/05/2024", "10/05/2024");
    click(w, "btnImprimir");
    EXPECT_EQ(prompt.shown, QStringList{kNoRecords});
    EXPECT_TRUE(printed.isEmpty());
}

TEST_P(BalancingWindows, TheDrawerFieldFillsTheShiftAndTheCashierOfItsOpenMovements)
{
    move("01", "RI", 1, "100.00");
    TFRepCuadreCajaTurno* w = openByShift();
    QLineEdit* drawer = edit(w, "editcaj_codigo");
    drawer->setFocus();
    drawer->setText("01");
    QTest::keyClick(drawer, Qt::Key_Tab);
    EXPECT_EQ(edit(w, "editcaja")->text(), "CAJA DE EJEMPLO");
    EXPECT_EQ(edit(w, "editcaj_turno")->text(), "1");
    EXPECT_EQ(edit(w, "editusr_codigo")->text(), "CAJERO");
    // Nothing shown so far means the one message compared below comes from drawer 99.
    EXPECT_TRUE(prompt.shown.isEmpty());

    drawer->setFocus();
    drawer->setText("99");
    QTest::keyClick(drawer, Qt::Key_Tab);
    EXPECT_EQ(prompt.shown, QStringList{"Caja no encontrada."});
    EXPECT_EQ(QApplication::focusWidget(), drawer);
}

TEST_P(BalancingWindows, AnUnknownDivisionIsRefused)
{
    TFRepCuadreCajaTurno* w = openByShift();
    EXPECT_EQ(edit(w, "editdivision")->text(), "DIVISION DE EJEMPLO");
    QLineEdit* division = edit(w, "editdiv_codigo");
    division->setFocus();
    division->setText("99");
    QTest::keyClick(division, Qt::Key_Tab);
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! Esta división no es válidad."});
    EXPECT_EQ(QApplication::focusWidget(), division);
    // The name found for the previous code must go too, or it would stand beside a code it doesn't
    // belong to.
    EXPECT_TRUE(edit(w, "editdivision")->text().isEmpty());
}

TEST_P(BalancingWindows, TipoDocmtoOpensTheReportByDocumentTypeWhichKeepsItsTypedPeriod)
{
    move("01", "RI", 1, "100.00");
    TFRepCuadreCajaTurno* w = openByShift();
    click(w, "btnTipoDocumento");
    QWidget* opened = nullptr;
    // The click hands back no pointer, so the window is looked up by its object name. It is
    // deleted here because the one used below has to come from open(), which sets its
    // reportOutput.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "FRepCuadreCajaTipoDocumento")
            opened = top;
    ASSERT_NE(opened, nullptr);
    delete opened;

    TFRepCuadreCajaTipoDocumento* t = open(byType, "TFRepCuadreCajaTipoDocumento");
    const QString today = QDate::currentDate().toString("dd/MM/yyyy");
    EXPECT_EQ(edit(t, "editfac_fechad")->text(), today);
    // A date other than today's, so that a return to the default on activation would be noticed.
    typePeriod(t, "09/05/2024", "09/05/2024");
    // Another window comes to the front and goes away again: the period stays.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    t->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(t));
    EXPECT_EQ(edit(t, "editfac_fechad")->text(), "09/05/2024");
    click(t, "btnImprimir");
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0].name, "ppCuadreCajaTipoDocumento");
}

QUORBIT_ON_ALL_ENGINES(BalancingWindows);

}  // namespace
