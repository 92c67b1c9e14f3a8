/*
 * Exercises a panel whose layout and rules come from a policy: boxes, grid columns, and callbacks
 * for the cell check, the pending list, the pick and the save. What is typed is read into a
 * Receipt by document(), the cell rule changes that receipt, and the results go back to the grid
 * and the totals. Callbacks and exits refuse by throwing; the tests then read the message from the
 * scripted prompt and look where the focus went. No database is attached, so the policy supplies
 * its own rows.
 */
#include "receivables/ui/ReceivableApplicationPanel.h"

#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ui/RuleGrid.h"
#include "session/DataModule.h"
#include "session/Session.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace quorbit;

namespace {

// The panel composed in a bare window with a policy of its own: seven columns (the
// receipt's without its late-fee and discount columns), "Abono" for the capital, a
// pending list of two instalments and a save that records the document it was given.
class ApplicationPanelTest : public testing::Test {
protected:
    // Used as grid column indexes, so the order must follow p.grid.columns below; Paid is 5, the
    // Abono column that holds the capital.
    enum Column { Type, Number, Instalment, DueDate, Pending, Paid, BalanceAfter };

    void SetUp() override
    {
        ApplicationPanelPolicy p;
        for (const char* name : {"edittdo_codigo", "editcxc_codigo", "editcxc_fecha", "editclt_codigo",
                                 "editNetoAplicar"})
            p.boxes << ApplicationBox{name};
        for (const char* name : {"editclt_nombre", "editaplicado", "editpendienteaplicar"})
            p.boxes << ApplicationBox{name, false};
        p.grid.columns = {{ApplicationField::Type, "Tipo", false, true},
                          {ApplicationField::Number, "Número", false, true},
                          {ApplicationField::Instalment, "Pag", false, true},
                          {ApplicationField::DueDate, "Fecha Vence", false, false},
                          {ApplicationField::Pending, "Pendiente", false, false},
                          {ApplicationField::Capital, "Abono", false, true},
                          {ApplicationField::BalanceAfter, "Balance", false, false}};
        p.listCaptions = {"Tipo", "Número", "Pag", "Fecha Vence", "Pendiente"};
        p.saveCaption = "Guardar";
        p.cellRule = [](Receipt& r, int row, int column, const QString&) {
            if (column != Paid)
                return;
            ReceiptLine& line = r.lines[row];
            // Refused before anything is changed, so a rejected amount leaves the receipt as it
            // was. An amount equal to the balance passes and leaves zero. For a cell the focus is
            // a column number as text; for a box it is the object name.
            if (line.capital > line.balance)
                throw Refusal("Este valor es mayor el balance pendiente.").withFocus(QString::number(Paid));
            line.balanceAfter = line.balance - line.capital;
            // Summed again from zero, so retyping an amount does not count it twice. With a net of
            // 150.00 and 50.00 paid on a balance of 80.00, the line keeps 30.00, 50.00 is applied
            // and 100.00 is still to apply.
            r.applied = Money();
            for (const ReceiptLine& l : std::as_const(r.lines))
                r.applied += l.capital;
            r.pendingToApply = r.net - r.applied;
        };
        // The panel pointer is still null here; the callbacks read it when they run, which must be
        // after it is assigned below.
        p.balance = [this] {
            panel->showPendingRows({{"FC", "100", "01", "10/01/2025", "100.00"},
                                    {"FC", "100", "02", "10/02/2025", "80.00"}});
        };
        // The list row alone decides the line, so it must agree with the rows shown by balance:
        // row 1 gives instalment 02, due 10/02/2025, with 80.00. The cursor ends on Paid, ready
        // for the amount.
        p.pick = [this](int listRow) {
            ReceiptLine line;
            line.tdo_codigo = "FC";
            line.cxc_codigo = "100";
            line.pag_codigo = listRow == 0 ? "01" : "02";
            line.fecha_vence = QDate(2025, listRow + 1, 10);
            line.balance = Money::parse(listRow == 0 ? "100.00" : "80.00");
            panel->writeLines({line});
            panel->hidePendingList();
            panel->grid()->setFocus();
            panel->grid()->moveCursor(0, Paid);
        };
        p.save = [this] { saved.push_back(panel->document()); };
        panel = new ReceivableApplicationPanel(dm, window, p);
        // Runs when the box is left: document() already has the new net, so 150 with nothing
        // applied shows 150.00 pending.
        panel->addAmountExit("editNetoAplicar", [this] {
            Receipt r = panel->document();
            r.pendingToApply = r.net - r.applied;
            panel->showTotals(r);
        });
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void type(const char* name, const QString& text)
    {
        // The box needs the focus first, or Tab would not leave it and its exit would not run.
        QLineEdit* box = panel->edit(name);
        box->setFocus();
        box->setText(text);
        QTest::keyClick(box, Qt::Key_Tab);
    }

    // Types into the grid's cell and leaves it to the right.
    bool typeCell(int row, int column, const QString& text)
    {
        RuleGrid* grid = panel->grid();
        grid->moveCursor(row, column);
        grid->setCell(row, column, text);
        // The move to the right runs the cell's rule; false means it was refused and the cursor
        // stayed.
        return grid->gotoCell(row, column + 1);
    }

    Session s;
    ScriptedPrompt prompt;
    Tfdatamodulo dm{s, prompt};
    QWidget window;
    ReceivableApplicationPanel* panel = nullptr;
    std::vector<Receipt> saved;
};

TEST_F(ApplicationPanelTest, PicksABalanceTypesAnAmountAndSaves)
{
    EXPECT_EQ(panel->grid()->columnCount(), 7);
    EXPECT_EQ(panel->grid()->horizontalHeaderItem(Paid)->text(), "Abono");
    EXPECT_EQ(window.findChild<QPushButton*>("btnGrabar")->text(), "Guardar");

    type("editNetoAplicar", "150");
    EXPECT_EQ(panel->text("editpendienteaplicar"), "150.00");

    window.findChild<QPushButton*>("btnBalance")->click();
    QTableWidget* list = window.findChild<QTableWidget*>("sgBalance");
    ASSERT_TRUE(list->isVisible());
    list->setCurrentCell(1, 0);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(panel->grid()->cell(0, Instalment), "02");
    EXPECT_EQ(panel->grid()->cell(0, DueDate), "10/02/2025");

    ASSERT_TRUE(typeCell(0, Paid, "50"));
    EXPECT_EQ(panel->grid()->cell(0, Paid), "50.00");
    EXPECT_EQ(panel->grid()->cell(0, BalanceAfter), "30.00");
    EXPECT_EQ(panel->text("editaplicado"), "50.00");
    EXPECT_EQ(panel->text("editpendienteaplicar"), "100.00");

    window.findChild<QPushButton*>("btnGrabar")->click();
    ASSERT_EQ(saved.size(), 1u);
    ASSERT_EQ(saved[0].lines.size(), 1);
    EXPECT_EQ(saved[0].lines[0].pag_codigo, "02");
    EXPECT_EQ(saved[0].lines[0].capital, Money::parse("50.00"));
    EXPECT_EQ(saved[0].net, Money::parse("150.00"));
}

// A refused cell keeps the cursor on the column the rule names; an amount that cannot
// be read, in a box or a cell, is refused with its message and the cursor goes back:
// nothing escapes to end the program.
TEST_F(ApplicationPanelTest, RefusedAmountsKeepTheCursor)
{
    window.findChild<QPushButton*>("btnBalance")->click();
    window.findChild<QTableWidget*>("sgBalance")->setCurrentCell(0, 0);
    // Puts the 100.00 instalment in the grid without going through the list, so the 120 below is
    // over its balance.
    panel->policy().pick(0);

    EXPECT_FALSE(typeCell(0, Paid, "120"));
    EXPECT_TRUE(prompt.contains("Este valor es mayor el balance pendiente."));
    EXPECT_EQ(panel->grid()->currentColumn(), int(Paid));

    for (const QString& typo : {QString("1.500.00"), QString("11--"), QString(16, QLatin1Char('9'))}) {
        SCOPED_TRACE(typo.toStdString());
        prompt.clear();
        EXPECT_FALSE(typeCell(0, Paid, typo));
        EXPECT_FALSE(prompt.shown.isEmpty());
        EXPECT_EQ(panel->grid()->currentColumn(), int(Paid));
        // The bad text is taken out with the rules off, so the next message can only come from the
        // box; the box is emptied below before the next typo goes into the cell.
        panel->grid()->withoutRules([&] { panel->grid()->setCell(0, Paid, QString()); });

        prompt.clear();
        type("editNetoAplicar", typo);
        EXPECT_FALSE(prompt.shown.isEmpty());
        EXPECT_TRUE(panel->edit("editNetoAplicar")->hasFocus());
        panel->setText("editNetoAplicar", QString());
    }
    EXPECT_TRUE(saved.empty());
}

// Every box's exit runs inside an action, not only the amounts': whatever it lets out
// (a date or code it cannot read) shows its message and the cursor goes back to the
// box; the buttons' steps as well.
TEST_F(ApplicationPanelTest, EveryExitAndButtonRunsInsideAnAction)
{
    const QString cancelled = "Proceso Cancelado debido al siguiente error:";
    panel->addExit("editcxc_fecha", [this] {
        if (panel->text("editcxc_fecha") == "31/02/2026")
            throw UserError("'31/02/2026' no es una fecha válida.");
    });
    type("editcxc_fecha", "31/02/2026");
    // A UserError shows the cancel heading and then its text; the Refusal further down shows its
    // text alone.
    EXPECT_EQ(prompt.shown, (QStringList{cancelled, "'31/02/2026' no es una fecha válida."}));
    EXPECT_TRUE(panel->edit("editcxc_fecha")->hasFocus());
    // With the date put right, this exit no longer throws when the focus moves on to the next box.
    panel->setText("editcxc_fecha", "01/03/2026");

    prompt.clear();
    panel->addExit("editclt_codigo", [] { throw Refusal("Cliente no encontrado.").withFocus("edittdo_codigo"); });
    type("editclt_codigo", "NaN");
    EXPECT_EQ(prompt.shown, QStringList{"Cliente no encontrado."});
    EXPECT_TRUE(panel->edit("edittdo_codigo")->hasFocus()) << "the refusal's own focus";

    prompt.clear();
    // Replaced after the panel was built and still used, so the panel takes save from its policy
    // at the click.
    panel->policy().save = [] { throw UserError("'1e400' no es un número válido."); };
    window.findChild<QPushButton*>("btnGrabar")->click();
    EXPECT_EQ(prompt.shown, (QStringList{cancelled, "'1e400' no es un número válido."}));
}

}  // namespace
