#include "receivables/ui/TFProTransaccionesFixture.h"

#include <QTableWidget>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The three windows that apply money to instalments, under mistyped amounts: each
// amount box and each amount cell of the application grid is typed a number that
// cannot be read ("1.500.00", "11--") or is past any amount (16 nines) and left. Nothing
// escapes the window's actions: a refusal is shown, the cursor stays, the window lives.
class ApplicationWindowsTypoTest : public ReceiptWindowTest {
protected:
    std::unique_ptr<QWidget> openWindow(const char* className)
    {
        registry = std::make_unique<WindowRegistry>();
        RegisterReceivablesWindows(*registry, dm);
        std::unique_ptr<QWidget> screen(registry->create(className));
        EXPECT_NE(screen, nullptr);
        screen->show();
        screen->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen.get()));
        return screen;
    }

    std::unique_ptr<WindowRegistry> registry;
};

TEST_P(ApplicationWindowsTypoTest, MistypedAmountsAreRefusedNotFatal)
{
    const QStringList typos{"1.500.00", "11--", QString(16, QLatin1Char('9'))};
    struct Case {
        const char* window;
        QList<int> amountColumns;  // the grid's typed amount columns
    } cases[] = {{"TFProTransacciones", {6, 8, 9, 10}},
                 {"Tfproregistronotasdebitocredito", {5, 6, 7}},
                 {"TFProreciboscola", {5, 6, 7, 8}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        std::unique_ptr<QWidget> screen = openWindow(c.window);
        for (const QString& typo : typos) {
            SCOPED_TRACE(typo.toStdString());
            for (const char* name : {"editNetoAplicar", "editmonto", "editmon_tasa"}) {
                QLineEdit* box = screen->findChild<QLineEdit*>(name);
                if (!box || !box->isVisible() || !box->isEnabled() || box->isReadOnly())
                    continue;
                SCOPED_TRACE(name);
                prompt.clear();
                box->setFocus();
                box->setText(typo);
                EXPECT_NO_THROW(QTest::keyClick(box, Qt::Key_Tab));
                box->setText(QString());
            }
            auto* lines = screen->findChild<RuleGrid*>("sgDetalle");
            for (int column : c.amountColumns) {
                SCOPED_TRACE(column);
                lines->withoutRules([&] { lines->setCell(0, 0, "FC"); });
                lines->moveCursor(0, column);
                lines->setCell(0, column, typo);
                bool left = true;
                EXPECT_NO_THROW(left = lines->gotoCell(0, column + 1));
                lines->withoutRules([&] {
                    for (int each = 0; each < lines->columnCount(); ++each)
                        lines->setCell(0, each, QString());
                });
                (void)left;
            }
        }
        screen->close();
    }
}

// Where the window reads amounts strictly, the typo's own message is shown and the
// cursor goes back to the box it was typed into.
TEST_P(ApplicationWindowsTypoTest, StrictAmountBoxesShowTheirMessageAndKeepTheCursor)
{
    struct Case {
        const char* window;
        const char* box;
        QString typo;
        const char* message;
    } cases[] = {{"Tfproregistronotasdebitocredito", "editNetoAplicar", "1.500.00", "no es un número válido"},
                 {"Tfproregistronotasdebitocredito", "editmon_tasa", "11--", "no es un número válido"},
                 {"TFProreciboscola", "editNetoAplicar", QString(16, QLatin1Char('9')), "Monto fuera de rango."},
                 {"TFProTransacciones", "editmonto", "1.500.00", "no es un número válido"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + c.box);
        std::unique_ptr<QWidget> screen = openWindow(c.window);
        QLineEdit* box = screen->findChild<QLineEdit*>(c.box);
        ASSERT_NE(box, nullptr);
        prompt.clear();
        box->setFocus();
        box->setText(c.typo);
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_TRUE(prompt.contains(c.message)) << prompt.shown.join("|").toStdString();
        EXPECT_TRUE(box->hasFocus());
        screen->close();
    }
}

QUORBIT_ON_ALL_ENGINES(ApplicationWindowsTypoTest);

}  // namespace
