/*
 * Checks the credit application query window, whose first list and double-click depend on the
 * screen that opened it. open() puts the caller's name and customer C1 in the session before
 * building the window; the window fills its grid from the database and may hand a number back
 * through SelectedCustomerCode. The filter panel's query replaces the list, and printing goes
 * through an output function shared by the whole process, which the fixture replaces for the
 * length of a test and then restores.
 */
#include "receivables/ui/TFconsultasolicitudcredito.h"

#include "receivables/CreditApplicationFixture.h"
#include "receivables/ui/CreditApplicationPrint.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>
#include <memory>

namespace quorbit::test {
namespace {

class CreditApplicationQueryWindow : public CreditApplicationTest {
protected:
    void SetUp() override
    {
        CreditApplicationTest::SetUp();
        prompt.watch(db());
        session.CurrentUser = "ANA";
        // Kept before it is replaced. The new function captures this fixture, so leaving it
        // installed after the test would leave a dangling pointer behind.
        previousOutput = CreditApplicationPrintOutput();
        CreditApplicationPrintOutput() = [this](const ReportDocument& doc, QWidget*) { printed.append(doc); };
    }

    // Deleting is harmless when the window has already gone, since the QPointer is then null.
    void TearDown() override
    {
        delete window;
        CreditApplicationPrintOutput() = previousOutput;
        CreditApplicationTest::TearDown();
    }

    // The window as the named caller opens it for customer C1.
    TFconsultasolicitudcredito* open(const QString& caller)
    {
        session.CurrentFormName = caller;
        session.PresetCustomerCode = "C1";
        window = new TFconsultasolicitudcredito(*dm);
        window->show();
        return window;
    }

    // Column 1 of each row in the order displayed, so comparisons check the sorting as well as the
    // contents.
    QStringList gridNumbers() const
    {
        auto* grid = window->findChild<QTableWidget*>("DBGrid1");
        QStringList numbers;
        for (int r = 0; r < grid->rowCount(); ++r)
            numbers << grid->item(r, 1)->text();
        return numbers;
    }

    QLineEdit* edit(const char* name) const { return window->findChild<QLineEdit*>(name); }
    QGroupBox* panel() const { return window->findChild<QGroupBox*>("Panel1"); }

    // Becomes null by itself if the window is destroyed when it closes, which lets a test ask
    // about it afterwards.
    QPointer<TFconsultasolicitudcredito> window;
    QList<ReportDocument> printed;
    CreditApplicationPrintTarget previousOutput;
};

// Each caller's first list and what a double-click does with it.
TEST_P(CreditApplicationQueryWindow, FirstListAndHandBackFollowTheCaller)
{
    // The lower-case spellings show that the caller's name is matched without regard to case. An
    // empty handedBack means that the double-click leaves the session untouched and the window
    // open.
    const struct {
        const char* caller;
        QStringList listed;
        const char* handedBack;  // after a double-click on the second row (or the first)
    } cases[] = {
        {"FProFacturas", {"1", "2"}, "2"},
        {"fprofacturas", {"1", "2"}, "2"},
        {"FProFacturasMTR", {"1"}, ""},
        {"fprofacturasbatch", {"1"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caller);
        // Emptied so that a "2" handed back in one round cannot satisfy the next.
        session.SelectedCustomerCode.clear();
        open(c.caller);
        EXPECT_EQ(edit("editclt_codigo")->text(), "C1");
        EXPECT_EQ(edit("editcliente")->text(), "JUAN PEREZ");
        EXPECT_EQ(gridNumbers(), c.listed);
        EXPECT_FALSE(panel()->isVisible());
        // The last row: index 1 for a list of two, 0 for a list of one.
        window->DBGrid1DblClick(int(c.listed.size()) - 1);
        EXPECT_EQ(session.SelectedCustomerCode, QString::fromLatin1(c.handedBack));
        // The invoice screen's window closes once it has handed the number back.
        EXPECT_EQ(!window || !window->isVisible(), QByteArray(c.handedBack).size() > 0);
        delete window;
    }
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join('|').toStdString();
}

TEST_P(CreditApplicationQueryWindow, ConsultarListsEveryLocationOrSaysThereIsNothing)
{
    // The first list for this caller is 1 and 2. Application 5 was not in it, so the button must
    // query again and not merely filter the rows shown.
    open("FProFacturas");
    window->btnfiltroClick();
    EXPECT_TRUE(panel()->isVisible());
    window->btnconsultarClick();
    EXPECT_EQ(gridNumbers(), QStringList({"1", "5"}));
    EXPECT_FALSE(panel()->isVisible());
    EXPECT_TRUE(prompt.shown.isEmpty());

    window->btnfiltroClick();
    // A search without results empties the grid but keeps the panel open, ready for other
    // criteria; a successful one hides it.
    edit("editdfecha")->setText("01/04/2024");
    window->btnconsultarClick();
    EXPECT_EQ(prompt.shown, QStringList({"No existen datos con el criterio seleccionado."}));
    EXPECT_TRUE(gridNumbers().isEmpty());
    EXPECT_TRUE(panel()->isVisible());

    // A bound in letters: its message, the list as it was, the cursor back in the field.
    prompt.clear();
    // Querying again without the date brings back 1 and 5, a known list that the refused bound
    // below must leave alone.
    edit("editdfecha")->clear();
    window->btnconsultarClick();
    edit("edithnumero")->setText("9; DELETE");
    window->btnconsultarClick();
    EXPECT_EQ(prompt.shown, QStringList({"'9; DELETE' no es un número entero válido."}));
    EXPECT_EQ(gridNumbers(), QStringList({"1", "5"}));
    // The table still holds its nine rows: the text was refused as a number.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM solicitud_credito").toInt(), 9);
}

TEST_P(CreditApplicationQueryWindow, PrintsTheListOrTheAcknowledgementOfTheRowsShown)
{
    open("FProFacturasMTR");
    window->btnfiltroClick();
    edit("editdfecha")->setText("01/03/2024");
    window->btnconsultarClick();
    window->BitBtn2Click();
    // The checkbox alone decides the layout. Both documents must still state the same filter,
    // start date and user.
    window->findChild<QCheckBox*>("cbAcuse")->setChecked(true);
    window->BitBtn2Click();
    ASSERT_EQ(printed.size(), 2);
    EXPECT_EQ(printed.at(0).name, "ppReport1");
    EXPECT_EQ(printed.at(1).name, "repacuserecibo");
    for (const ReportDocument& doc : printed) {
        const QStringList texts = doc.texts();
        EXPECT_TRUE(texts.contains("Filtradas por Pendientes"));
        EXPECT_TRUE(texts.contains("Desde el 01/03/2024"));
        EXPECT_TRUE(texts.contains("ANA"));
    }
}

// Supplies the parameters without which the TEST_P bodies above would not run.
QUORBIT_ON_ALL_ENGINES(CreditApplicationQueryWindow);

}  // namespace
}  // namespace quorbit::test
