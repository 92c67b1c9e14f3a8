#include "invoicing/ui/TFProFacturas.h"

#include "session/DataModule.h"
#include "session/Settings.h"
#include "session/ui/Login.h"
#include "session/ui/LoginFixture.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <functional>
#include <ostream>
#include <utility>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The sample database: company 01, location 01 issuing NCF, warehouse 01, document
// type FC (a cash invoice, with the sample's cash term and open cash box), articles 0001 (250.00, cost 180.00, bar code
// 0000000001) to 0012, 100 of each in stock, 18 % ITBIS.
class InvoiceGrid : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CompanyCurrency = "DOP";
        s.CompanyTaxRate = 18;
        s.LocationIssuesNcf = true;
        dm.AttachMainDatabase(db());
    }

    // `scriptedSupervisor`: the supervisor's answer comes from `supervisor` instead of
    // the screen's own login prompt.
    std::unique_ptr<TFProFacturas> open(bool scriptedSupervisor = true)
    {
        auto w = std::make_unique<TFProFacturas>(dm);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        grid = w->findChild<QTableWidget*>("sgDetalle");
        grid->setFocus();
        settle();
        prompt.clear();
        if (scriptedSupervisor)
            w->setSupervisorAuthorisation([this] {
                ++authorisations;
                return supervisor;
            });
        w->setGridLookup([this](const QString& field) {
            lookups << field + ":" + s.SearchText;
            if (!lookupChoice.isEmpty())
                grid->currentItem()->setText(lookupChoice);
        });
        return w;
    }

    QString cell(int row, int column) const
    {
        const QTableWidgetItem* item = grid->item(row, column);
        return item ? item->text() : QString();
    }
    // What the user types into a cell (the cursor is on it).
    void type(const QString& text)
    {
        QTableWidgetItem* item = grid->currentItem();
        if (!item)
            grid->setItem(grid->currentRow(), grid->currentColumn(), item = new QTableWidgetItem);
        item->setText(text);
    }
    void enter() { QTest::keyClick(grid, Qt::Key_Return); }
    std::pair<int, int> cursor() const { return {grid->currentRow(), grid->currentColumn()}; }
    QString totals(QWidget* w, int section)
    {
        auto* header = w->findChild<QHeaderView*>("HeaderControl3");
        return header->model()->headerData(section, Qt::Horizontal).toString();
    }
    // Types a line from its warehouse cell: warehouse, article, quantity, Enter after each.
    void typeLine(const QString& article, const QString& quantity)
    {
        type("01");
        enter();
        type(article);
        enter();
        type(quantity);
        enter();
    }
    // Two lines from the first row, 0001 × 1 and 0002 × 2, and the empty row after them.
    void typeTwoLines()
    {
        grid->setCurrentCell(0, 0);
        typeLine("0001", "1");
        enter();
        enter();
        typeLine("0002", "2");
        enter();
        enter();
    }
    // Focus moves and what they start run once the event loop has its turn.
    void settle() { QCoreApplication::processEvents(); }

    Session s;
    Tfdatamodulo dm{s, prompt};
    QTableWidget* grid = nullptr;
    std::optional<Row> supervisor;
    int authorisations = 0;
    QStringList lookups;
    QString lookupChoice;
};

TEST_P(InvoiceGrid, EnterWalksTheLineAndAppendsARow)
{
    auto w = open();
    grid->setFocus();
    settle();
    grid->setCurrentCell(0, 0);
    type("01");
    enter();
    EXPECT_EQ(cursor(), std::pair(0, 1));
    type("0000000001");  // a bar code
    enter();
    EXPECT_EQ(cell(0, 1), "0001") << "the bar code gives way to the article code";
    EXPECT_EQ(cell(0, 2), "ARROZ 5 LB (EJEMPLO)");
    EXPECT_EQ(cell(0, 5), "UND");
    EXPECT_EQ(cell(0, 7), "250.00");
    EXPECT_EQ(cursor(), std::pair(0, 6)) << "from the article to the quantity";
    type("2");
    enter();
    EXPECT_EQ(cursor(), std::pair(0, 7));
    enter();
    EXPECT_EQ(cursor(), std::pair(0, 8));
    enter();
    // The discount of the last complete row: amounts, totals, a new row.
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(cursor(), std::pair(1, 0));
    EXPECT_EQ(cell(0, 9), "90.00");
    EXPECT_EQ(cell(0, 10), "590.00");
    EXPECT_EQ(totals(w.get(), 0), "1");
    EXPECT_EQ(totals(w.get(), 1), "500.00");
    EXPECT_EQ(totals(w.get(), 4), "90.00");
    EXPECT_EQ(totals(w.get(), 5), "590.00");
    EXPECT_EQ(totals(w.get(), 6), "360");
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();

    typeLine("0002", "1");
    enter();
    enter();
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(totals(w.get(), 0), "2");
    // On a middle row the discount's Enter goes to the next row's article.
    grid->setCurrentCell(0, 8);
    enter();
    EXPECT_EQ(cursor(), std::pair(1, 1));
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(s.SearchFieldOfGrid, "art_codigo");
    EXPECT_EQ(s.SearchArticleForUnits, "0002");

    // An incomplete row: the cursor goes to what is missing.
    grid->setCurrentCell(2, 8);
    enter();
    EXPECT_EQ(cursor(), std::pair(2, 0));
    EXPECT_EQ(prompt.shown, QStringList{"Debe especificar un almacen.!"});
}

TEST_P(InvoiceGrid, RefusalsKeepTheCursorInTheCell)
{
    auto w = open();
    // The prices below are written straight into the cell: a supervisor approves them.
    Row right;
    right.insert("usr_modifica_precio", "S");
    supervisor = right;
    grid->setCurrentCell(0, 0);
    typeLine("0001", "1");
    ASSERT_EQ(cursor(), std::pair(0, 7));
    prompt.clear();

    // Every way of moving runs the cell's leave rules: Enter, Tab, arrows, mouse.
    type("0");
    enter();
    EXPECT_EQ(cursor(), std::pair(0, 7));
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(cursor(), std::pair(0, 7));
    QTest::keyClick(grid, Qt::Key_Left);
    EXPECT_EQ(cursor(), std::pair(0, 7));
    const QRect other = grid->visualRect(grid->model()->index(0, 2));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, other.center());
    EXPECT_EQ(cursor(), std::pair(0, 7));
    EXPECT_EQ(prompt.shown, QStringList(4, "El precio debe ser mayor que cero(0)."));

    // Below cost: the price is set to 0.00 and the cursor stays.
    prompt.clear();
    type("100");
    enter();
    EXPECT_EQ(cursor(), std::pair(0, 7));
    EXPECT_EQ(cell(0, 7), "0.00");
    EXPECT_EQ(prompt.shown, QStringList{"El precio debe ser mayor que el costo.!"});
    type("300");
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(cursor(), std::pair(0, 8));
}

TEST_P(InvoiceGrid, DuplicateArticleAndBarCodes)
{
    auto w = open();
    grid->setCurrentCell(0, 0);
    typeLine("0001", "1");
    enter();
    enter();
    ASSERT_EQ(cursor(), std::pair(1, 0));
    prompt.clear();
    type("01");
    enter();
    type("0001");
    enter();
    EXPECT_EQ(prompt.shown, QStringList{"Este código ya fue digitado en esta transacción."});
    EXPECT_EQ(cursor(), std::pair(1, 1));

    // An unknown text opens the lookup with it; the chosen article fills the line.
    prompt.clear();
    lookupChoice = "0003";
    type("AZUCAR");
    enter();
    EXPECT_EQ(lookups, QStringList{"art_codigo:AZUCAR"});
    EXPECT_EQ(s.SearchText, "");
    EXPECT_EQ(cell(1, 1), "0003");
    EXPECT_EQ(cell(1, 2), "AZUCAR 5 LB (EJEMPLO)");
    EXPECT_EQ(cursor(), std::pair(1, 6));
}

TEST_P(InvoiceGrid, WarehouseOfAnotherLocationIsRefusedAndEmptied)
{
    // Warehouse 02 invoices, but for location 02 only.
    db().execute("INSERT INTO almacenes (cia_codigo, alm_codigo, alm_descripcion, alm_ind_facturable, loc_codigo) "
                 "VALUES (?, ?, ?, ?, ?)",
                 {"01", "02", "OTRO", "S", "02"});
    db().execute("INSERT INTO localidades (cia_codigo, loc_codigo, loc_descripcion) VALUES (?, ?, ?)",
                 {"01", "02", "SUCURSAL"});
    auto w = open();
    grid->setCurrentCell(0, 0);
    type("02");
    enter();
    EXPECT_EQ(prompt.shown, QStringList{"Este almacén no es válido para la localidad actual."});
    EXPECT_EQ(cursor(), std::pair(0, 0));
    EXPECT_EQ(cell(0, 0), "");
    type("01");
    enter();
    EXPECT_EQ(cursor(), std::pair(0, 1));
}

TEST_P(InvoiceGrid, GenericArticleCopiesTheLineOfTheRowAboveFromRowTwo)
{
    db().execute("UPDATE articulos SET lin_codigo = ?, sbl_codigo = ?", {"L", "S"});
    db().execute("UPDATE articulos SET lin_codigo = ?, sbl_codigo = ? WHERE art_codigo = ?", {"L2", "S2", "0002"});
    db().execute("UPDATE articulos SET art_ind_generico = ?, lin_codigo = ?, sbl_codigo = ? WHERE art_codigo IN (?, ?)",
                 {"S", "LG", "SG", "0009", "0010"});
    auto w = open();
    grid->setCurrentCell(0, 0);
    for (const char* article : {"0001", "0009", "0002", "0010"}) {
        typeLine(article, "1");
        enter();
        enter();
    }
    ASSERT_EQ(grid->rowCount(), 5);
    EXPECT_EQ(cell(1, 19), "LG") << "row 1 keeps the generic article's own line";
    EXPECT_EQ(cell(1, 20), "SG");
    EXPECT_EQ(cell(3, 19), "L2") << "from row 2 on, the row above's";
    EXPECT_EQ(cell(3, 20), "S2");
    EXPECT_EQ(w->document().lines.at(3).lin_codigo, "L2");
}

TEST_P(InvoiceGrid, CtrlDeleteNeedsTheRight)
{
    auto w = open();
    typeTwoLines();
    ASSERT_EQ(grid->rowCount(), 3);
    grid->setCurrentCell(0, 6);
    prompt.clear();

    // No right, authorisation cancelled: nothing deleted, nothing shown.
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(authorisations, 1);
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_TRUE(prompt.shown.isEmpty());

    // A supervisor without the right.
    Row noRight;
    noRight.insert("usr_borra_item", "N");
    supervisor = noRight;
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(prompt.shown, QStringList{"Usted no puede borrar item."});

    // Delete alone deletes nothing.
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(authorisations, 2);

    // With the right: the rows below move up, the totals and the item count follow.
    Row right;
    right.insert("usr_borra_item", "S");
    supervisor = right;
    prompt.clear();
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(cell(0, 1), "0002");
    EXPECT_EQ(cell(0, 7), "320.00") << "the price is not proposed again";
    EXPECT_EQ(cursor(), std::pair(0, 1));
    EXPECT_EQ(totals(w.get(), 1), "640.00");
    EXPECT_EQ(totals(w.get(), 0), "1");
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
}

// The screen's own supervisor prompt: the approver's row decides (his right to delete
// an item), and the working user's session stays as it was, whatever the prompt's end.
TEST_P(InvoiceGrid, TheSupervisorPromptLeavesTheSessionAlone)
{
    db().execute("INSERT INTO usuarios (usr_codigo, cia_codigo, usr_nombre, usr_password, usr_estado, usr_borra_item) "
                 "VALUES (?, ?, ?, ?, ?, ?)",
                 {"JEFA", "01", "SUPERVISORA", ScrambleText("CLAVE", ProgramSettings().scrambleKey), "A", "S"});
    s.CurrentUser = "CAJERO";
    s.UserLocationCodes = {"01", "02"};
    auto w = open(false);
    typeTwoLines();
    ASSERT_EQ(grid->rowCount(), 3);
    const auto session = [&] {
        return QStringList{s.CurrentUser, s.CurrentCompany, s.CurrentLocation, s.UserLocationCodes.join(',')};
    };
    const QStringList before = session();

    struct Case {
        const char* name;
        QStringList press;  // user and password; empty: the prompt is cancelled
        int rowsAfter;
    };
    const QList<Case> cases = {
        {"cancelled", {}, 3},
        {"approved", {"JEFA", "CLAVE"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->setCurrentCell(0, 6);
        prompt.clear();
        const QStringList press = c.press;
        WhenModal<TFPassWord>([press](TFPassWord* d) {
            if (!press.isEmpty()) {
                child<QLineEdit>(d, "UserName")->setText(press[0]);
                d->UserNameExit();
                child<QLineEdit>(d, "Password")->setText(press[1]);
                child<QPushButton>(d, "btnOK")->click();
            }
            if (d->isVisible())
                child<QPushButton>(d, "btnCancelBtn")->click();
        });
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(grid->rowCount(), c.rowsAfter);
        EXPECT_EQ(session(), before);
        EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
    }
    EXPECT_EQ(cell(0, 1), "0002");
}

TEST_P(InvoiceGrid, LeavingTheGrid)
{
    auto w = open();
    auto* conceptBox = w->findChild<QLineEdit*>("editfac_concepto");
    grid->setFocus();
    settle();
    grid->setCurrentCell(0, 0);
    type("01");
    enter();
    type("0001");
    enter();
    type("1");
    // From the quantity of a filled row not yet confirmed.
    prompt.clear();
    conceptBox->setFocus();
    settle();
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! Presione ENTER para continuar."});
    EXPECT_TRUE(grid->hasFocus());

    // Confirmed with Enter, the cursor on the new empty row: the grid may be left.
    enter();
    enter();
    enter();
    ASSERT_EQ(cursor(), std::pair(1, 0));
    prompt.clear();
    conceptBox->setFocus();
    settle();
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
    EXPECT_TRUE(conceptBox->hasFocus());

    // Entering takes the receipt type from the NCF type box.
    grid->setFocus();
    settle();
    EXPECT_EQ(w->document().receiptType, "32");

    // Without a currency or a rate the grid says so, and lets the cursor in.
    SaleDocument doc = w->document();
    doc.mon_codigo.clear();
    doc.exchangeRate = 0;
    w->setDocument(doc);
    prompt.clear();
    w->sgDetalleEnter();
    EXPECT_EQ(prompt.shown,
              (QStringList{"Debe especificar un código de moneda.!", "Conversión de moneda invalido.!"}));
}

// A prompt whose message box lets the event loop run while it is shown: `whileShown`
// runs once, at the next message, as the user could close a window meanwhile.
class PromptThatLetsWindowsClose : public ScriptedPrompt {
public:
    void message(const QString& text, Kind kind) override
    {
        ScriptedPrompt::message(text, kind);
        if (whileShown)
            std::exchange(whileShown, {})();
    }
    std::function<void()> whileShown;
};

// In the main window's MDI area, every subwindow shares one window: the cursor going
// to another subwindow is no leaving of the grid, and closing the invoice window then
// shows no stop and ends nothing. A stop that is shown while its window is closed
// touches the window no more.
TEST_P(InvoiceGrid, AnotherWindowOfTheMdiAreaIsNoLeavingOfTheGrid)
{
    PromptThatLetsWindowsClose closingPrompt;
    Tfdatamodulo mdiDm{s, closingPrompt};
    mdiDm.AttachMainDatabase(db());
    QMdiArea area;
    area.resize(1000, 700);
    auto* other = new QLineEdit;
    other->setObjectName("otherScreen");
    QMdiSubWindow* otherFrame = area.addSubWindow(other);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));

    // Article 0001 in the grid and Enter on an empty quantity: the line has none.
    const auto openInvoice = [&] {
        auto* invoice = new TFProFacturas(mdiDm);
        QMdiSubWindow* frame = area.addSubWindow(invoice);
        frame->setAttribute(Qt::WA_DeleteOnClose);
        frame->show();
        area.setActiveSubWindow(frame);
        grid = invoice->findChild<QTableWidget*>("sgDetalle");
        grid->setFocus();
        settle();
        grid->setCurrentCell(0, 0);
        type("01");
        enter();
        type("0001");
        enter();
        enter();
        settle();
        closingPrompt.clear();
        return QPointer<QMdiSubWindow>(frame);
    };
    const QString stop = "STOP!!! Hay productos productos con cantidad cero (0) en esta factura.";

    QPointer<QMdiSubWindow> invoiceFrame = openInvoice();
    area.setActiveSubWindow(otherFrame);
    other->setFocus();
    settle();
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(closingPrompt.shown, QStringList()) << "another subwindow took the cursor";

    invoiceFrame->close();
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    EXPECT_TRUE(invoiceFrame.isNull());
    EXPECT_EQ(closingPrompt.shown, QStringList()) << "a window being closed shows no stop";

    // Leaving the grid for a box of its own window shows the stop; the window closed
    // while it shows is not touched afterwards.
    invoiceFrame = openInvoice();
    auto* conceptBox = invoiceFrame->findChild<QLineEdit*>("editfac_concepto");
    closingPrompt.whileShown = [&] { delete invoiceFrame.data(); };
    conceptBox->setFocus();
    settle();
    EXPECT_EQ(closingPrompt.shown, QStringList{stop});
    EXPECT_TRUE(invoiceFrame.isNull());
    settle();
}

TEST_P(InvoiceGrid, RetiroDoubleClickTurnsNIntoS)
{
    db().execute("UPDATE articulos SET art_despacho_conduce = ? WHERE art_codigo = ?", {"N", "0001"});
    auto w = open();
    grid->setCurrentCell(0, 0);
    typeLine("0001", "1");
    ASSERT_EQ(cell(0, 11), "N");
    enter();
    enter();
    grid->setCurrentCell(0, 11);
    grid->scrollTo(grid->model()->index(0, 11));
    const QPoint at = grid->visualRect(grid->model()->index(0, 11)).center();
    // The press that a double-click starts with, then the double-click.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(cell(0, 11), "S");
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(cell(0, 11), "S") << "nothing turns S back";
    EXPECT_TRUE(w->document().lines.at(0).deliveredLater);
}

TEST_P(InvoiceGrid, QuantityAboveStockWithBackOrders)
{
    db().execute("UPDATE parametros_fac SET par_controlar_existencia_pos = ?", {"S"});
    s.BackorderAllowed = true;
    auto w = open();
    grid->setCurrentCell(0, 0);
    type("01");
    enter();
    type("0001");
    enter();
    type("150");
    prompt.queueAnswer(true);
    enter();
    EXPECT_EQ(prompt.questions, QStringList{"Cantidad mayor que existencia. Desea continuar de todos modos?"});
    EXPECT_EQ(cursor(), std::pair(0, 7));
    EXPECT_EQ(cell(0, 23), "S");
    EXPECT_TRUE(w->document().lines.at(0).soldWithoutStock);

    // A No empties the quantity and keeps the cursor there.
    grid->setCurrentCell(0, 6);
    type("160");
    prompt.clear();
    prompt.queueAnswer(false);
    enter();
    EXPECT_EQ(cursor(), std::pair(0, 6));
    EXPECT_EQ(cell(0, 6), "");
    EXPECT_EQ(prompt.shown.last(), "STOP!!!");
}

TEST_P(InvoiceGrid, TypingKeys)
{
    // The sample's prices may not be changed; 0001's may.
    db().execute("UPDATE articulos SET art_modificar_precio = ? WHERE art_codigo = ?", {"S", "0001"});
    auto w = open();
    grid->setFocus();
    grid->setCurrentCell(0, 0);
    type("01");
    enter();
    type("0001");
    enter();
    type("1");
    enter();
    ASSERT_EQ(cursor(), std::pair(0, 7));
    prompt.clear();

    // The Enter into the price cell armed the check: the first character asks, and a
    // cancelled authorisation discards it.
    QTest::keyClick(grid, Qt::Key_9);
    EXPECT_EQ(authorisations, 1);
    EXPECT_EQ(prompt.shown, QStringList{"Usted no puede modificar este precio."});
    EXPECT_EQ(cell(0, 7), "250.00");
    EXPECT_EQ(grid->indexWidget(grid->currentIndex()), nullptr) << "no edit started";

    // A supervisor with the right: the characters go into an editor, Enter takes them.
    Row right;
    right.insert("usr_modifica_precio", "S");
    supervisor = right;
    prompt.clear();
    QTest::keyClick(grid, Qt::Key_3);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, grid);
    QTest::keyClicks(editor, "00");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(cell(0, 7), "300.00");
    EXPECT_EQ(cursor(), std::pair(0, 8));
    EXPECT_EQ(authorisations, 2);
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();

    // An article whose price is fixed takes no typing at all.
    db().execute("UPDATE articulos SET art_modificar_precio = ? WHERE art_codigo = ?", {"N", "0001"});
    grid->setCurrentCell(0, 7);
    QTest::keyClick(grid, Qt::Key_5);
    EXPECT_EQ(grid->indexWidget(grid->currentIndex()), nullptr);
    EXPECT_EQ(cell(0, 7), "300.00");

    // Typing is ignored in the reference, unit, ITBIS and total cells.
    for (int column : {3, 5, 9, 10}) {
        SCOPED_TRACE(column);
        grid->setCurrentCell(0, column);
        const QString before = cell(0, column);
        QTest::keyClick(grid, Qt::Key_7);
        EXPECT_EQ(cell(0, column), before);
        EXPECT_EQ(cursor(), std::pair(0, column));
    }

    // F9 clears the screen, totals included.
    QTest::keyClick(grid, Qt::Key_F9);
    EXPECT_EQ(cell(0, 1), "");
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(totals(w.get(), 5), "0.00");
    EXPECT_EQ(totals(w.get(), 6), "0");

    // F6 on the article cell runs the lookup of articles with the cell's text.
    grid->setCurrentCell(0, 1);
    type("ARR");
    QTest::keyClick(grid, Qt::Key_F6);
    EXPECT_EQ(lookups, QStringList{"art_codigo:ARR"});
}

TEST_P(InvoiceGrid, RecalculationShowsTotalsAndLabels)
{
    auto w = open();
    SaleDocument doc = w->document();
    doc.settings.showOtherPrice = true;
    doc.settings.showStock = true;
    w->setDocument(doc);
    grid->setCurrentCell(0, 0);
    type("01");
    enter();
    type("0004");
    enter();
    EXPECT_EQ(w->findChild<QLabel*>("lblotroprecio")->text(), "375.25");
    EXPECT_EQ(w->findChild<QLabel*>("lblExistencia")->text(), "100.00");
    EXPECT_TRUE(w->findChild<QLabel*>("lblExistencia")->isVisibleTo(w.get()));
    EXPECT_FALSE(w->findChild<QLabel*>("lblCosto")->isVisibleTo(w.get()));
    type("3");
    enter();

    w->Recalcular(true);
    EXPECT_EQ(totals(w.get(), 1), "1,185.00");
    EXPECT_EQ(totals(w.get(), 3), "1,185.00");
    EXPECT_EQ(totals(w.get(), 4), "213.30");
    EXPECT_EQ(totals(w.get(), 5), "1,398.30");
    EXPECT_EQ(totals(w.get(), 6), "870");
    EXPECT_EQ(cell(0, 10), "1,398.30");
    EXPECT_TRUE(w->outOfStockArticles().isEmpty());

    // The totals without the last row leave out the only line.
    w->showTotales();
    EXPECT_EQ(totals(w.get(), 5), "0.00");
}

// The keyboard as the cashier uses it: each key opens the cell's editor, Enter
// commits it and moves on.
TEST_P(InvoiceGrid, TypingALineWithTheKeyboard)
{
    auto w = open();
    grid->setCurrentCell(0, 0);
    auto typeKeys = [&](const QString& text) {
        // The first key opens the editor, which takes the rest.
        QTest::keyClicks(grid, text.left(1));
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        settle();
    };
    typeKeys("01");
    EXPECT_EQ(cursor(), std::pair(0, 1));
    typeKeys("0000000001");
    EXPECT_EQ(cell(0, 1), "0001");
    EXPECT_EQ(cursor(), std::pair(0, 6));
    typeKeys("3");
    EXPECT_EQ(cell(0, 6), "3");
    EXPECT_EQ(cursor(), std::pair(0, 7));
    enter();
    EXPECT_EQ(cursor(), std::pair(0, 8));
    enter();
    EXPECT_EQ(cursor(), std::pair(1, 0));
    EXPECT_EQ(cell(0, 10), "885.00");
    EXPECT_EQ(prompt.shown, QStringList());
}

// "Total Items" counts the lines as they come and go: typed, then cleared with
// "Limpiar(F9)".
TEST_P(InvoiceGrid, TotalItemsFollowsTheLines)
{
    auto w = open();
    grid->setCurrentCell(0, 0);
    typeLine("0001", "1");
    enter();
    enter();
    typeLine("0002", "1");
    enter();
    enter();
    EXPECT_EQ(totals(w.get(), 0), "2");
    w->findChild<QPushButton*>("btnLimpiar")->click();
    EXPECT_EQ(totals(w.get(), 0), "0");
}

// Every visible column and every section of the totals bars is wide enough for its
// heading and for what it shows, with a line and totals in the thousands.
TEST_P(InvoiceGrid, ColumnsAreWideEnoughForTheirHeadingsAndFigures)
{
    auto w = open();
    grid->setCurrentCell(0, 0);
    typeLine("0001", "90");
    enter();
    enter();
    ASSERT_EQ(cell(0, 10), "26,550.00");
    QHeaderView* headings = grid->horizontalHeader();
    for (int c = 0; c < 12; ++c) {
        SCOPED_TRACE(headings->model()->headerData(c, Qt::Horizontal).toString().toStdString());
        EXPECT_GE(grid->columnWidth(c), headings->sectionSizeHint(c)) << "the heading";
        EXPECT_GE(grid->columnWidth(c), static_cast<QAbstractItemView*>(grid)->sizeHintForColumn(c))
            << cell(0, c).toStdString();
    }
    for (const char* name : {"HeaderControl2", "HeaderControl3"}) {
        auto* bar = w->findChild<QHeaderView*>(QString::fromLatin1(name));
        ASSERT_NE(bar, nullptr);
        for (int section = 0; section < 6; ++section) {
            SCOPED_TRACE(bar->model()->headerData(section, Qt::Horizontal).toString().toStdString());
            EXPECT_GE(bar->sectionSize(section), bar->sectionSizeHint(section)) << name;
        }
    }
}

QUORBIT_ON_ALL_ENGINES(InvoiceGrid);

}  // namespace
