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

    // Types text through the keyboard into row 0 of the application grid's column of
    // that caption and leaves the cell with Tab. Returns the column, -1 when there is none.
    static int typeIntoCellAndLeave(QWidget* screen, const QString& caption, const QString& text)
    {
        auto* lines = screen->findChild<RuleGrid*>("sgDetalle");
        int column = -1;
        for (int each = 0; each < lines->columnCount(); ++each)
            if (!lines->isColumnHidden(each) && lines->horizontalHeaderItem(each)->text() == caption)
                column = each;
        if (column < 0) {
            ADD_FAILURE() << "no column " << caption.toStdString();
            return -1;
        }
        lines->setFocus();
        lines->moveCursor(0, column);
        if (!lines->currentItem())
            lines->setItem(0, column, new QTableWidgetItem);
        lines->editItem(lines->currentItem());
        auto* editor = qobject_cast<QLineEdit*>(lines->indexWidget(lines->currentIndex()));
        if (!editor) {
            ADD_FAILURE() << "no editor in column " << caption.toStdString();
            return -1;
        }
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Tab);
        return column;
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

// Typed as the user types, through the keyboard and the event loop: the note's
// "Neto Aplicar" and "Tasa" and its cells "Cargo", "Descto" and "Aplicado" with a number
// that cannot be read, the queued receipt's "Neto Aplicar" and cells with an amount past
// any amount. Each shows its Spanish message and the cursor stays where it was typed;
// nothing reaches the event loop (the test program fails on that).
TEST_P(ApplicationWindowsTypoTest, TypedThroughTheKeyboardEachTypoShowsItsMessageAndKeepsTheCursor)
{
    const QString notANumber = "no es un número válido.";
    const QString outOfRange = "Monto fuera de rango.";
    const QString sixteenNines(16, QLatin1Char('9'));
    struct Case {
        const char* window;
        QString control;  // a box's name, or a grid column's caption
        QString typo;
        QString message;
    } cases[] = {
        {"Tfproregistronotasdebitocredito", "editNetoAplicar", "1.500.00", "'1.500.00' " + notANumber},
        {"Tfproregistronotasdebitocredito", "editNetoAplicar", "11--", "'11--' " + notANumber},
        {"Tfproregistronotasdebitocredito", "editmon_tasa", "1.500.00", "'1.500.00' " + notANumber},
        {"Tfproregistronotasdebitocredito", "editmon_tasa", "11--", "'11--' " + notANumber},
        {"Tfproregistronotasdebitocredito", "Cargo", "1.500.00", "'1.500.00' " + notANumber},
        {"Tfproregistronotasdebitocredito", "Cargo", "11--", "'11--' " + notANumber},
        {"Tfproregistronotasdebitocredito", "Descto", "1.500.00", "'1.500.00' " + notANumber},
        {"Tfproregistronotasdebitocredito", "Descto", "11--", "'11--' " + notANumber},
        {"Tfproregistronotasdebitocredito", "Aplicado", "1.500.00", "'1.500.00' " + notANumber},
        {"Tfproregistronotasdebitocredito", "Aplicado", "11--", "'11--' " + notANumber},
        {"TFProreciboscola", "editNetoAplicar", sixteenNines, outOfRange},
        {"TFProreciboscola", "editNetoAplicar", QString(26, QLatin1Char('9')), outOfRange},
        {"TFProreciboscola", "Cargo", sixteenNines, outOfRange},
        {"TFProreciboscola", "Descto", sixteenNines, outOfRange},
        {"TFProreciboscola", "Aplicado", sixteenNines, outOfRange},
        {"TFProTransacciones", "editmonto", "11--", "'11--' " + notANumber},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + c.control.toStdString() + " " + c.typo.toStdString());
        std::unique_ptr<QWidget> screen = openWindow(c.window);
        prompt.clear();
        if (QLineEdit* box = screen->findChild<QLineEdit*>(c.control)) {
            box->setFocus();
            box->selectAll();
            QTest::keyClicks(box, c.typo);
            QTest::keyClick(box, Qt::Key_Tab);
            EXPECT_TRUE(prompt.shown.contains(c.message)) << prompt.shown.join("|").toStdString();
            EXPECT_TRUE(box->hasFocus()) << "the cursor back in the box";
            screen->close();
            continue;
        }
        auto* lines = screen->findChild<RuleGrid*>("sgDetalle");
        const int column = typeIntoCellAndLeave(screen.get(), c.control, c.typo);
        ASSERT_GE(column, 0);
        EXPECT_TRUE(prompt.shown.contains(c.message)) << prompt.shown.join("|").toStdString();
        EXPECT_EQ(lines->currentRow(), 0);
        EXPECT_EQ(lines->currentColumn(), column) << "the cursor stays on the cell";
        screen->close();
    }
}

// One strict reading in every amount box, rate box and amount cell of the three
// windows: a text in another form than the program's ("1.500.00", "11--", "1e5",
// "0x10", "250,00", "1,00") is refused with its own message and the cursor stays where
// it was typed, never read as 0 or as another amount; the program's own form
// ("1,000.50") is read.
TEST_P(ApplicationWindowsTypoTest, EveryBoxAndCellReadsOneStrictWay)
{
    struct Place {
        const char* window;
        QString control;  // a box's name, or a grid column's caption
    } places[] = {
        {"TFProreciboscola", "editNetoAplicar"},
        {"TFProreciboscola", "editmon_tasa"},
        {"TFProreciboscola", "Aplicado"},
        {"TFProreciboscola", "Cargo"},
        {"TFProTransacciones", "editmon_tasa"},
        {"TFProTransacciones", "editmonto"},
        {"TFProTransacciones", "Aplicado"},
        {"TFProTransacciones", "Descto Pagaré"},
        {"Tfproregistronotasdebitocredito", "editNetoAplicar"},
        {"Tfproregistronotasdebitocredito", "editmon_tasa"},
        {"Tfproregistronotasdebitocredito", "Aplicado"},
    };
    const QStringList typos{"1.500.00", "11--", "1e5", "0x10", "250,00", "1,00", "RD$5"};
    for (const Place& place : places) {
        std::unique_ptr<QWidget> screen = openWindow(place.window);
        for (const QString& typo : typos) {
            SCOPED_TRACE(std::string(place.window) + " " + place.control.toStdString() + " " + typo.toStdString());
            prompt.clear();
            const QString message = "'" + typo + "' no es un número válido.";
            if (QLineEdit* box = screen->findChild<QLineEdit*>(place.control)) {
                box->setFocus();
                box->selectAll();
                QTest::keyClicks(box, typo);
                QTest::keyClick(box, Qt::Key_Tab);
                EXPECT_EQ(prompt.shown, QStringList{message});
                EXPECT_TRUE(box->hasFocus()) << "the cursor back in the box";
                box->clear();
                continue;
            }
            auto* lines = screen->findChild<RuleGrid*>("sgDetalle");
            const int column = typeIntoCellAndLeave(screen.get(), place.control, typo);
            ASSERT_GE(column, 0);
            EXPECT_EQ(prompt.shown, QStringList{message});
            EXPECT_EQ(lines->currentColumn(), column) << "the cursor stays on the cell";
            lines->withoutRules([&] { lines->setCell(0, column, QString()); });
        }
        screen->close();
    }
}

// Leaving the receipt's grid for a box, and "Grabar", read every line's amounts: an
// amount past any amount in a cell is refused there too ("Monto fuera de rango."),
// the cursor back in the grid.
TEST_P(ApplicationWindowsTypoTest, TheReceiptRefusesAnAmountPastAnyAmountWhenItReadsItsLines)
{
    std::unique_ptr<QWidget> screen = openWindow("TFProTransacciones");
    auto* lines = screen->findChild<RuleGrid*>("sgDetalle");
    lines->withoutRules([&] {
        lines->setCell(0, 0, "FC");
        lines->setCell(0, 9, QString(26, QLatin1Char('9')));
    });
    for (const char* step : {"leave the grid", "Grabar"}) {
        SCOPED_TRACE(step);
        lines->setFocus();
        lines->withoutRules([&] { lines->moveCursor(0, 9); });
        EXPECT_TRUE(lines->hasFocus());
        prompt.clear();
        if (QString(step) == "Grabar")
            screen->findChild<QPushButton*>("btnGrabar")->click();
        else
            screen->findChild<QLineEdit*>("editcxc_referencia")->setFocus();
        QCoreApplication::processEvents();
        EXPECT_TRUE(prompt.shown.contains("Monto fuera de rango.")) << prompt.shown.join("|").toStdString();
        if (QString(step) != "Grabar") {
            EXPECT_TRUE(lines->hasFocus()) << "the cursor back in the grid";
        }
    }
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM transacciones_cxc WHERE tdo_codigo = 'RI'").toInt(), 0);
}

QUORBIT_ON_ALL_ENGINES(ApplicationWindowsTypoTest);

}  // namespace
