/*
 * Drives the point-of-sale window as a cashier would, with keys, clicks and focus changes, and
 * compares widgets, messages and database rows with what is expected. A test first puts rows in
 * the sample database and fields in the session, then opens the window, then acts on it. Looping
 * tests open a fresh window for each case while the database, the session and the recorded prompts
 * carry over, so the loops clear or overwrite what would leak between cases. The subjects are the
 * customer's advances, the hold and its list, and the number and date boxes.
 */
#include "pos/ui/TFProPuntoVenta.h"
#include "pos/ui/PosWindowFixture.h"

#include "platform/Errors.h"
#include "platform/ui/RuleGrid.h"
#include "pos/PosAdvances.h"
#include "pos/ui/SystemPrinters.h"
#include "session/DataModule.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace quorbit;
using namespace quorbit::test;

namespace {


// The sample database (company 01, location 01, cash type FC issuing E32, cash
// customer 1, customers 2 and 3, seller 01, drawer 01 open, advance type AN) with the
// fixed folder and the settings folder in a throwaway folder.
class PosHoldScreen : public PosWindowTest {
protected:
    void SetUp() override
    {
        // The base set-up must run first: the update changes existing rows only, so it needs the
        // sample articles already in place.
        PosWindowTest::SetUp();
        db().execute("UPDATE articulos SET art_ind_facturable = ? WHERE cia_codigo = ?", {"S", "01"});
    }
    void TearDown() override
    {
        PosWindowTest::TearDown();
    }

    // Makes a user without going through a login window: the row goes into usuarios and the same
    // code and cashier flag go into the session by hand, so the two agree. The tests call it once,
    // before the window opens.
    void logIn(const QString& code, bool cashier, const QString& deletes)
    {
        db().execute("INSERT INTO usuarios (usr_codigo, cia_codigo, usr_nombre, usr_estado, usr_ind_cajero, "
                     "usr_modifica_precio, usr_borra_item) VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {code, "01", code, "A", cashier ? "S" : "N", "N", deletes});
        s.CurrentUser = code;
        s.UserIsCashier = cashier;
    }

    std::unique_ptr<TFProPuntoVenta> open()
    {
        // The null parent leaves the returned pointer as the sole owner, so the window goes away
        // at the end of the loop pass or test that opened it.
        auto w = std::make_unique<TFProPuntoVenta>(dm, nullptr, std::make_shared<NoPrinters>());
        w->show();
        w->activateWindow();
        // Focus only counts in an active window. Without this wait QApplication::focusWidget()
        // could still be null or belong elsewhere, and the focus checks in the tests would fail at
        // random.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w;
    }
    template <class T = QLineEdit>
    T* child(QWidget* w, const char* name)
    {
        // Searches by object name and type together, so a widget of another class under the same
        // name is not found. The failure carries the name, which tells apart the many lookups made
        // through this helper.
        auto* c = w->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    QLineEdit* edit(QWidget* w, const char* name) { return child(w, name); }
    QPushButton* button(QWidget* w, const char* name) { return child<QPushButton>(w, name); }
    RuleGrid* advances(QWidget* w) { return child<RuleGrid>(w, "sgAnticipo"); }
    QFrame* panel(QWidget* w, const char* name) { return child<QFrame>(w, name); }

    // Rings up `quantity` of article 0001 (250.00) through the article field.
    void ringUp(TFProPuntoVenta* w, int quantity = 1)
    {
        QLineEdit* article = edit(w, "editart_codigo");
        article->setFocus();
        QTest::keyClicks(article, "0001");
        QTest::keyClick(article, Qt::Key_Return);
        QLineEdit* amount = edit(w, "editcantidad");
        // The quantity is typed only if Enter on the article moved the cursor to the quantity box;
        // otherwise the argument has no effect. Selecting the text first makes the digits replace
        // what the box holds instead of being added to it.
        if (QApplication::focusWidget() == amount) {
            amount->selectAll();
            QTest::keyClicks(amount, QString::number(quantity));
            QTest::keyClick(amount, Qt::Key_Return);
        }
    }
    static void setTotal(TFProPuntoVenta* w, int whole)
    {
        // Only the total changes; the other totals are copied from the sale and handed back as
        // they were. This gives the advances an amount to cover without ringing up a line.
        PosTotals totals = w->sale().totals;
        totals.total = Money::fromWhole(whole);
        w->setTotals(totals);
    }

    // A posted receivable document of a customer, dated so that the proposal takes
    // them in the order written.
    void receivable(const QString& type, int number, const QString& customer, double balance,
                    const QString& state = "A")
    {
        // The document number doubles as the day in January 2026, so it must lie between 1 and 31:
        // document 1 is dated the 1st, document 2 the 2nd, and the lower number is the older one.
        db().execute("INSERT INTO transacciones_cxc (cia_codigo, loc_codigo, tdo_codigo, cxc_codigo, cxc_item, "
                     "clt_codigo, cxc_balance, cxc_estado, cxc_fecha) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {"01", "01", type, number, 1, customer, balance, state, QDate(2026, 1, number)});
    }

    // A saved sale of type FC with one line of article 0001.
    void savedSale(int number, const QString& state, QDate date, double net, const QString& name = "CLIENTE CONTADO")
    {
        // The net amount also fills gross and subtotal, with discount, tax and cost at zero, so
        // the header adds up. The fiscal number is E32 plus the sale number padded to ten digits:
        // sale 30 gets E320000000030.
        db().execute("INSERT INTO facturas (cia_codigo, loc_codigo, tdo_codigo, fac_codigo, fac_estado, fac_fecha, "
                     "clt_codigo, clt_nombres, ven_codigo, caj_codigo, ncf_codigo, fac_ncf, fac_bruto, fac_descuento, "
                     "fac_subtotal, fac_impuesto, fac_neto, fac_costo) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {"01", "01", "FC", number, state, date, "1", name, "01", "01", "E32",
                      QStringLiteral("E32%1").arg(number, 10, 10, QLatin1Char('0')), net, 0, net, 0, net, 0});
        // One unit priced at the net amount keeps the line equal to the header, and gives a sale
        // that is read back exactly one line, which the tests count.
        db().execute("INSERT INTO facturas_detalle (cia_codigo, loc_codigo, tdo_codigo, fac_codigo, dfa_item, "
                     "tpi_codigo, art_codigo, unm_codigo, dfa_cantidad, dfa_precio_itbis, dfa_precio, dfa_impuesto, "
                     "dfa_neto) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {"01", "01", "FC", number, 1, "01", "0001", "UND", 1, net, net, 0, net});
    }
    QVariant saleValue(const char* column, int number)
    {
        // A column name cannot be bound as a parameter, so it is put into the text of the query;
        // the callers pass literals. The four key fields are bound and pick out the single sale.
        return db().scalar(QStringLiteral("SELECT %1 FROM facturas WHERE cia_codigo = ? AND loc_codigo = ? AND "
                                          "tdo_codigo = ? AND fac_codigo = ?")
                               .arg(QLatin1String(column)),
                           {"01", "01", "FC", number});
    }
    int count(const QString& table)
    {
        // Counts the whole table with no filter on company or state, so a test that expects 0 or 1
        // relies on nothing else having written there.
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }
    static QStringList column(QTableWidget* grid, int c)
    {
        QStringList texts;
        // A cell without an item reads as an empty text, so a grid with one blank row gives a list
        // of one empty string, not an empty list. Tests that expect {""} therefore check both that
        // a row is left and that it is blank.
        for (int r = 0; r < grid->rowCount(); ++r)
            texts << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
        return texts;
    }

};

// ---------------------------------------------------------------------------------
// The advances panel

// F3 ("Grabar(F3)") proposes the customer's advances before its save only where the
// billing parameters apply them at the sale; the panel then shows the rows and the
// total applied (the save of these sales without lines is refused after that).
TEST_P(PosHoldScreen, F3ProposesTheCustomersAdvancesBeforeItsSave)
{
    struct Case {
        const char* name;
        bool advancesAtSale;
        int saleTotal;
        QStringList amounts;
        const char* total;
        bool panelShown;
    };
    // The two zero texts differ on purpose: "0" is the box when no proposal ran, "0.00" is what a
    // proposal writes after finding nothing to cover.
    const Case cases[] = {
        {"a sale of 500.00", true, 500, {"300.00", "200.00"}, "500.00", true},
        {"advances not applied at the sale", false, 500, {""}, "0", false},
        {"an empty sale: nothing proposed", true, 0, {""}, "0.00", false},
    };
    // Together the two advances exceed the sale of 500.00. The older gives its full 300.00 and the
    // second only the 200.00 still missing, although its balance is 400.00.
    receivable("AN", 1, "3", 300);
    receivable("AN", 2, "3", 400);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = open();
        TypeAndLeave(edit(w.get(), "editclt_codigo"), "3");
        // The parameter is overwritten on the open window, so it has to be set again for each
        // case, and before F3 is pressed.
        w->formState().advancesAtSale = c.advancesAtSale;
        setTotal(w.get(), c.saleTotal);
        prompt.clear();
        QTest::keyClick(edit(w.get(), "editart_codigo"), Qt::Key_F3);
        // No line was rung up, so the save that follows the proposal leaves no row. The checks
        // below thus see the proposal itself and not a screen cleared by a successful save.
        EXPECT_EQ(count("facturas"), 0);
        EXPECT_EQ(column(advances(w.get()), PosAdvAmount), c.amounts);
        EXPECT_EQ(edit(w.get(), "hcanticipot")->text(), c.total);
        EXPECT_EQ(panel(w.get(), "pnlanticipo")->isVisible(), c.panelShown);
    }
}

TEST_P(PosHoldScreen, TheProposalAloneShowsThePanelOnlyWhenSomethingWasApplied)
{
    receivable("AN", 1, "3", 300);
    auto w = open();
    TypeAndLeave(edit(w.get(), "editclt_codigo"), "3");
    // Calls the proposal directly, without the save that F3 adds. The total is still zero here,
    // and the second call on the same window shows that an empty first attempt does not get in the
    // way of a later one.
    w->getAnticipoCliente();
    EXPECT_FALSE(panel(w.get(), "pnlanticipo")->isVisible()) << "nothing to cover on an empty sale";
    setTotal(w.get(), 100);
    w->getAnticipoCliente();
    EXPECT_TRUE(panel(w.get(), "pnlanticipo")->isVisible());
    // The advance has 300.00 open but the sale needs only 100.00, so the amount is cut to the
    // sale.
    EXPECT_EQ(column(advances(w.get()), PosAdvAmount), QStringList({"100.00"}));
    EXPECT_EQ(column(advances(w.get()), PosAdvType), QStringList({"AN"}));
    EXPECT_EQ(column(advances(w.get()), PosAdvNumber), QStringList({"1"}));
}

// A document typed into the grid is refused with its message and the cursor stays in
// the column to correct.
TEST_P(PosHoldScreen, ATypedDocumentIsRefusedWithItsMessage)
{
    struct Case {
        const char* name;
        const char* type;
        const char* number;
        const char* message;
        int cursorColumn;
        const char* total;  // redrawn once a cell was accepted
    };
    const Case cases[] = {
        {"an invoice type", "FC", "", "Este tipo de documento no es de tipo anticipo.", PosAdvType, "0"},
        {"another customer's advance", "AN", "5", "Este documento no pertenece al cliente seleccionado en la factura.",
         PosAdvNumber, "0.00"},
        {"a pending advance", "AN", "6", "Este documento no esta actualizado.", PosAdvNumber, "0.00"},
        {"an advance used up", "AN", "7", "Este documento no tiene balance pendiente por aplicar.", PosAdvNumber,
         "0.00"},
        {"a number that does not exist", "AN", "99", "Este documento no existe.", PosAdvNumber, "0.00"},
        {"the customer's advance", "AN", "4", "", PosAdvAmount, "80.00"},
    };
    // Each document breaks one rule at most: 4 is good, 5 belongs to customer 2, 6 is in state P
    // and 7 has no balance. Number 99 is deliberately not created. A refusal can then be traced to
    // a single cause.
    receivable("AN", 4, "3", 80);
    receivable("AN", 5, "2", 80);
    receivable("AN", 6, "3", 80, "P");
    receivable("AN", 7, "3", 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = open();
        TypeAndLeave(edit(w.get(), "editclt_codigo"), "3");
        setTotal(w.get(), 500);
        // A click on a disabled button does nothing, so the test stops here instead of failing
        // later on a panel that never opened.
        ASSERT_TRUE(button(w.get(), "btnAnticipo")->isEnabled());
        button(w.get(), "btnAnticipo")->click();
        RuleGrid* grid = advances(w.get());
        EXPECT_EQ(QApplication::focusWidget(), grid);
        prompt.clear();
        grid->setCell(0, PosAdvType, c.type);
        // The result of gotoCell says whether the move was allowed. With FC it is not, so the
        // number is skipped and the cursor is still on the type; with AN the second move puts the
        // number to the test.
        if (grid->gotoCell(0, PosAdvNumber)) {
            grid->setCell(0, PosAdvNumber, c.number);
            grid->gotoCell(0, PosAdvAmount);
        }
        // Joining the messages makes the comparison exact: an empty expectation means no prompt at
        // all, and an unexpected second prompt would show after the bar.
        EXPECT_EQ(prompt.shown.join(" | "), c.message);
        EXPECT_EQ(grid->currentColumn(), c.cursorColumn);
        EXPECT_EQ(edit(w.get(), "hcanticipot")->text(), c.total);
        // Looks at the sale behind the grid: its advances must add up to zero exactly when a
        // message was expected, so a refused document never counts towards the sale.
        EXPECT_EQ(PosAdvancesTotal(w->sale()).isZero(), *c.message != '\0');
    }
}

// Enter completes a row and opens the next with the same type; Ctrl+Del takes a row
// away and Escape hides the panel; the total follows every change.
TEST_P(PosHoldScreen, TheGridsKeysAddAndDeleteRowsAndTheTotalFollows)
{
    receivable("AN", 1, "3", 300);
    receivable("AN", 2, "3", 400);
    auto w = open();
    TypeAndLeave(edit(w.get(), "editclt_codigo"), "3");
    setTotal(w.get(), 500);
    button(w.get(), "btnAnticipo")->click();
    RuleGrid* grid = advances(w.get());
    grid->setCell(0, PosAdvType, "AN");
    // Enter moves along the row, from type to number and from number to amount, so each value is
    // set in the cell where the cursor stands before the next Enter.
    QTest::keyClick(grid, Qt::Key_Return);
    grid->setCell(0, PosAdvNumber, "2");
    QTest::keyClick(grid, Qt::Key_Return);
    // The amount offered is the smaller of the document's balance and what is left of the sale:
    // 400.00 against 500.00 gives 400.00. It is then lowered by hand to 350.00, which leaves
    // 150.00 for another row.
    EXPECT_EQ(grid->cell(0, PosAdvAmount), "400.00");
    grid->setCell(0, PosAdvAmount, "350");
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->cell(1, PosAdvType), "AN");
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(grid->currentColumn(), PosAdvNumber);
    EXPECT_EQ(edit(w.get(), "hcanticipot")->text(), "350.00");

    // Enter on an amount with no number refuses and sends the cursor to the number.
    grid->moveCursor(1, PosAdvAmount);
    // The cursor was put on the amount by moveCursor, past the empty number, which is how the row
    // comes to be completed without one.
    QTest::keyClick(grid, Qt::Key_Return);
    // The list was found empty above and has not been cleared since, so this must be the only
    // message of the test so far.
    EXPECT_EQ(prompt.shown, QStringList({"Debe tipo de numero de documento."}));
    EXPECT_EQ(grid->currentColumn(), PosAdvNumber);

    grid->setCell(1, PosAdvNumber, "1");
    QTest::keyClick(grid, Qt::Key_Return);
    // Document 1 has 300.00 open, but 500.00 less the 350.00 of the first row leaves 150.00.
    EXPECT_EQ(grid->cell(1, PosAdvAmount), "150.00") << "what the first row leaves of the sale";
    EXPECT_EQ(edit(w.get(), "hcanticipot")->text(), "500.00");

    // Deleting the first row moves the other one up with its amount unchanged: document 1 stays at
    // 150.00 although the sale now has room for its full 300.00.
    grid->moveCursor(0, PosAdvType);
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(column(grid, PosAdvNumber), QStringList({"1"}));
    EXPECT_EQ(edit(w.get(), "hcanticipot")->text(), "150.00");
    // The sale's own list must shrink with the grid; a row gone only from the display would still
    // be applied.
    ASSERT_EQ(w->sale().advances.size(), 1);

    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_FALSE(panel(w.get(), "pnlanticipo")->isVisible());
    // After the panel closes the cursor goes back to the article field, so ringing up can go on
    // without the mouse.
    EXPECT_EQ(QApplication::focusWidget(), edit(w.get(), "editart_codigo"));
}

// Another customer empties the advances grid and its total; clearing the screen too.
TEST_P(PosHoldScreen, AnotherCustomerOrTheClearingEmptiesTheAdvances)
{
    struct Case {
        const char* name;
        std::function<void(TFProPuntoVenta*)> change;
        QStringList amounts;
        const char* total;
    };
    // The changes are lambdas that capture nothing, so they look the field up on the window they
    // receive instead of using the fixture's helpers. Entering the same customer again is the
    // control case: it must not throw the advances away.
    const Case cases[] = {
        {"the same customer again",
         [](TFProPuntoVenta* w) { TypeAndLeave(w->findChild<QLineEdit*>("editclt_codigo"), "3"); },
         {"300.00"}, "300.00"},
        {"another customer",
         [](TFProPuntoVenta* w) { TypeAndLeave(w->findChild<QLineEdit*>("editclt_codigo"), "2"); }, {""}, "0"},
        {"the clearing",
         [](TFProPuntoVenta* w) {
             // This test logs nobody in, so the delete right is granted on the window itself; the
             // clearing is expected to raise no message.
             w->formState().userMayDeleteItems = true;
             w->btnLimpiarClick();
         },
         {""}, "0"},
    };
    receivable("AN", 1, "3", 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = open();
        TypeAndLeave(edit(w.get(), "editclt_codigo"), "3");
        setTotal(w.get(), 500);
        w->getAnticipoCliente();
        // Stops the case unless there is something to empty; otherwise the checks for a blank grid
        // would pass without proving anything.
        ASSERT_EQ(edit(w.get(), "hcanticipot")->text(), "300.00");
        prompt.clear();
        c.change(w.get());
        EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
        EXPECT_EQ(column(advances(w.get()), PosAdvAmount), c.amounts);
        EXPECT_EQ(edit(w.get(), "hcanticipot")->text(), c.total);
        // An emptied grid still shows one blank row, while the sale's list must have no entry for
        // it.
        EXPECT_EQ(w->sale().advances.size(), c.amounts.first().isEmpty() ? 0 : 1);
    }
}

// ---------------------------------------------------------------------------------
// Hold and the held-sales list

TEST_P(PosHoldScreen, HoldOnAnEmptySaleListsTheHeldSalesNewestFirst)
{
    // The sales are saved out of order on purpose. The 15th comes before the 14th, and within the
    // 15th number 9 comes before 8. Sale 6 has the latest date but state P, so it must not appear.
    savedSale(7, "H", QDate(2026, 6, 14), 10);
    savedSale(9, "H", QDate(2026, 6, 15), 30, "ANA DIAZ");
    savedSale(8, "H", QDate(2026, 6, 15), 20);
    savedSale(6, "P", QDate(2026, 6, 16), 40);
    logIn("SUPER", false, "S");
    auto w = open();
    // With no line on the screen there is nothing to hold, so the same button opens the list
    // instead.
    button(w.get(), "btnHold")->click();
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
    auto* list = child<QTableWidget>(w.get(), "dbg1");
    EXPECT_TRUE(panel(w.get(), "panelHold")->isVisible());
    // By default a table widget lets the user edit its cells; this list is only there to choose a
    // sale from.
    EXPECT_EQ(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(column(list, 1), QStringList({"9", "8", "7"}));
    QStringList first;
    for (int c = 0; c < list->columnCount(); ++c)
        first << list->item(0, c)->text();
    // Checks one row across all its columns, which pins their order and formats: the date with the
    // day first and the amount with two decimals.
    EXPECT_EQ(first, QStringList({"FC", "9", "15/06/2026", "1", "ANA DIAZ", "30.00"}));

    button(w.get(), "btn2")->click();
    EXPECT_FALSE(panel(w.get(), "panelHold")->isVisible());
}

// A sale held takes its number and fiscal number but no payment; taken up from the
// list it comes back whole, and saving it makes it pending.
TEST_P(PosHoldScreen, AHeldSaleIsTakenUpFromTheListAndSavedPending)
{
    // A type authorised at print stays pending when saved.
    db().execute("UPDATE tipos_documentos SET tdo_autorizar = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                 {"S", "01", "FC"});
    logIn("SUPER", false, "S");
    auto w = open();
    ringUp(w.get(), 2);
    ASSERT_EQ(w->sale().lines.size(), 1);
    // The total is kept as displayed, to be compared with the box once the sale has gone to the
    // database and back.
    const QString total = edit(w.get(), "edittotal")->text();
    ASSERT_FALSE(total.isEmpty());
    button(w.get(), "btnHold")->click();
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();

    ASSERT_EQ(count("facturas"), 1);
    // The number is read from the table because the screen is already cleared; the count of one
    // just above makes the unfiltered query unambiguous.
    const int number = db().scalar("SELECT fac_codigo FROM facturas").toInt();
    EXPECT_EQ(saleValue("fac_estado", number).toString(), "H");
    const QString ncf = saleValue("fac_ncf", number).toString();
    EXPECT_TRUE(ncf.startsWith("E32")) << ncf.toStdString();
    EXPECT_EQ(count("facturas_formas_pago"), 0);
    EXPECT_TRUE(w->sale().lines.isEmpty()) << "the screen is cleared";
    EXPECT_EQ(edit(w.get(), "edittotal")->text(), "");
    EXPECT_EQ(edit(w.get(), "editfac_codigo")->text(), "");
    EXPECT_EQ(w->formState().saleState, "P");

    // The second click meets an empty sale, so this time the button lists the held sales, and the
    // one just saved is the only row.
    button(w.get(), "btnHold")->click();
    auto* list = child<QTableWidget>(w.get(), "dbg1");
    ASSERT_EQ(list->rowCount(), 1);
    w->dbg1DblClick(0);
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
    EXPECT_FALSE(panel(w.get(), "panelHold")->isVisible());
    EXPECT_EQ(edit(w.get(), "editfac_codigo")->text(), QString::number(number));
    // The box shows only the digits, so the three characters of the type, E32, are cut from the
    // stored number.
    EXPECT_EQ(edit(w.get(), "editncf_secuencia")->text(), ncf.mid(3));
    EXPECT_EQ(edit(w.get(), "edittotal")->text(), total);
    ASSERT_EQ(w->sale().lines.size(), 1);
    EXPECT_EQ(child<QTableWidget>(w.get(), "sgDetalle")->item(0, 0)->text(), "0001");
    EXPECT_TRUE(button(w.get(), "btnGrabar")->isEnabled());

    w->btnGrabarClick();
    // Still one row: saving a sale taken up from the list updates the held one and does not add
    // another.
    EXPECT_EQ(count("facturas"), 1);
    EXPECT_EQ(saleValue("fac_estado", number).toString(), "P");
    EXPECT_EQ(saleValue("fac_ncf", number).toString(), ncf) << "the fiscal number taken by the hold stays";
}

// A cashier without usr_borra_item needs a supervisor holding it (a cancelled prompt
// ends the hold quietly); the clearing that ends an approved hold asks nobody again.
TEST_P(PosHoldScreen, ACashierWithoutTheRightNeedsASupervisorToHold)
{
    struct Case {
        const char* name;
        // Three outcomes need an optional: no value is a cancelled prompt, which ends in silence,
        // while "N" is a supervisor who answered but lacks the right, which gives a message.
        std::optional<const char*> approverRight;  // no value: the prompt was cancelled
        const char* message;
        int held;
    };
    const Case cases[] = {
        {"cancelled", std::nullopt, "", 0},
        {"supervisor without the right", "N", "STOP!!! Usted no Puede poner facturas en HOLD", 0},
        {"supervisor with the right", "S", "", 1},
    };
    // Logged in once, outside the loop, because the session stays the same for all the cases and a
    // second call would insert the same user again.
    logIn("CAJERO", true, "N");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The database outlives each window, so the sales are removed to let the count below speak
        // for this case alone.
        db().execute("DELETE FROM facturas");
        auto w = open();
        int prompts = 0;
        // Takes the place of the supervisor prompt and counts how often it is asked. The row it
        // returns carries only the right that the hold looks at.
        w->setSupervisorAuthorisation([&]() -> std::optional<Row> {
            ++prompts;
            if (!c.approverRight)
                return std::nullopt;
            Row r;
            r.insert("usr_borra_item", QString::fromLatin1(*c.approverRight));
            return r;
        });
        ringUp(w.get());
        ASSERT_EQ(w->sale().lines.size(), 1);
        prompt.clear();
        button(w.get(), "btnHold")->click();
        EXPECT_EQ(prompts, 1);
        EXPECT_EQ(prompt.shown.join(" | "), c.message);
        EXPECT_EQ(count("facturas"), c.held);
        EXPECT_EQ(w->sale().lines.size(), c.held ? 0 : 1) << "a refused hold leaves the sale on screen";
    }
}

// ---------------------------------------------------------------------------------
// The number and date boxes

// A saved sale called back by the number the window is given when it opens: refused
// to a cashier when posted, shown read-only to anybody else when posted or rejected.
TEST_P(PosHoldScreen, APostedOrRejectedSaleIsOnlyShownAndNeverToACashier)
{
    struct Case {
        const char* name;
        bool cashier;
        int number;
        const char* message;
        const char* numberAfter;
        bool shown;
    };
    const Case cases[] = {
        {"a posted sale to a cashier", true, 30, "STOP!!! Usted no tiene acceso a consultar esta factura", "", false},
        {"a posted sale to a supervisor", false, 30, "Esta factura está actualizada.!", "30", true},
        {"a rejected sale to a cashier", true, 31, "Esta factura está Rechazada.!", "31", true},
    };
    savedSale(30, "A", QDate(2026, 6, 10), 118);
    savedSale(31, "R", QDate(2026, 6, 11), 59);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The session fields must be set, and old messages cleared, before the window opens,
        // because the sale is loaded and any message shown during the opening.
        s.UserIsCashier = c.cashier;
        s.PresetDocumentType = "FC";
        s.PresetDocumentNumber = c.number;
        prompt.clear();
        auto w = open();
        EXPECT_EQ(prompt.shown.join(" | "), c.message);
        EXPECT_EQ(edit(w.get(), "editfac_codigo")->text(), c.numberAfter);
        EXPECT_EQ(w->sale().lines.size(), c.shown ? 1 : 0);
        // A posted sale refused to a cashier leaves an empty screen ready for a new sale, so
        // saving stays enabled there; it is disabled only when the sale is shown.
        EXPECT_EQ(button(w.get(), "btnGrabar")->isEnabled(), !c.shown);
        if (c.shown) {
            EXPECT_EQ(button(w.get(), "btnGrabar")->property("Hint").toString(), "n");
            EXPECT_FALSE(button(w.get(), "btnDesglose")->isEnabled());
            for (const char* name : {"editclt_codigo", "editcliente", "editrnc", "editncf_codigo"})
                EXPECT_TRUE(edit(w.get(), name)->isReadOnly()) << name;
            // Eight zeros and a two-digit sale number make the ten digits that savedSale stores; a
            // case with a longer number would need fewer zeros.
            EXPECT_EQ(edit(w.get(), "editncf_secuencia")->text(), QStringLiteral("00000000%1").arg(c.number));
            EXPECT_EQ(w->totalsSection(5), QStringLiteral("%1.00").arg(c.number == 30 ? 118 : 59));
        }
        // Holding it again is refused; the sale stays as it is.
        if (c.shown) {
            // The delete right is granted so that the refusal comes from the state of the sale and
            // not from a missing right.
            w->formState().userMayDeleteItems = true;
            prompt.clear();
            button(w.get(), "btnHold")->click();
            EXPECT_EQ(prompt.shown.size(), 1);
            EXPECT_EQ(saleValue("fac_estado", c.number).toString(), c.number == 30 ? "A" : "R");
        }
    }
}

// The number typed: checked as a whole number of fewer than 10 digits before
// anything is read; an unknown sale is refused with its type and number.
TEST_P(PosHoldScreen, TheNumberTypedIsCheckedBeforeTheSaleIsRead)
{
    struct Case {
        const char* name;
        const char* typed;
        const char* message;
        const char* numberAfter;
        bool loaded;
    };
    // Malformed text and an unknown number end differently: the first blanks the box, the second
    // keeps "77" there to be corrected. The ten-digit number would fit a 32-bit integer, so it is
    // its length that gets it refused.
    const Case cases[] = {
        {"ten digits", "1234567890", "STOP!!! Este numero no es válido por lo que el sistema dejará este campo en blanco.",
         "", false},
        {"not a number", "4 OR 1=1", "STOP!!! Este numero no es válido por lo que el sistema dejará este campo en blanco.",
         "", false},
        {"a sale that does not exist", "77",
         "La factura 'FC-77' no se encuentra. Asegúrese de que ha digitado correctamente el tipo de documento y "
         "número e inténtelo nuevamente.",
         "77", false},
        {"a pending sale", "12", "", "12", true},
    };
    savedSale(12, "P", QDate(2026, 6, 12), 250);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = open();
        QLineEdit* number = edit(w.get(), "editfac_codigo");
        prompt.clear();
        TypeAndLeave(number, c.typed);
        EXPECT_EQ(prompt.shown.join(" | "), QString::fromUtf8(c.message));
        EXPECT_EQ(number->text(), c.numberAfter);
        EXPECT_EQ(w->sale().lines.size(), c.loaded ? 1 : 0);
        // A loaded sale moves the cursor on to the customer; after a refusal it returns to the
        // number box even though the field was left.
        EXPECT_EQ(QApplication::focusWidget(), c.loaded ? edit(w.get(), "editclt_codigo") : number);
        if (c.loaded) {
            EXPECT_TRUE(button(w.get(), "btnGrabar")->isEnabled());
            EXPECT_FALSE(edit(w.get(), "editclt_codigo")->isReadOnly());
            EXPECT_EQ(edit(w.get(), "editfac_fecha")->text(), "12/06/2026");
        }
    }
}

TEST_P(PosHoldScreen, TheNumberIsTypedOnlyOnAnEmptySale)
{
    auto w = open();
    QLineEdit* number = edit(w.get(), "editfac_codigo");
    // The first focus is the control: on an empty sale the box keeps the cursor. Once a line
    // exists, the same request is sent to the article field without a message, and the line
    // survives.
    number->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), number);
    ringUp(w.get());
    ASSERT_EQ(w->sale().lines.size(), 1);
    prompt.clear();
    number->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), edit(w.get(), "editart_codigo"));
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
    EXPECT_EQ(w->sale().lines.size(), 1);
}

TEST_P(PosHoldScreen, AnInvalidDateKeepsTheCursor)
{
    struct Case {
        const char* name;
        const char* typed;
        const char* message;
        QDate date;
    };
    // The valid date doubles as the expected outcome: a default QDate is invalid and marks the
    // cases to be refused. 31/02/2026 has the right shape but no such day exists, so checking the
    // format alone would not be enough.
    const Case cases[] = {
        {"no such day", "31/02/2026", "Fecha no válida.!", QDate()},
        {"not a date", "mañana", "Fecha no válida.!", QDate()},
        {"a date", "15/06/2026", "", QDate(2026, 6, 15)},
    };
    // Makes the date box editable for type FC. It is set before any window opens, and each pass
    // confirms it before typing.
    db().execute("UPDATE tipos_documentos SET tdo_modificar_fecha = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
                 {"S", "01", "FC"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = open();
        QLineEdit* date = edit(w.get(), "editfac_fecha");
        ASSERT_FALSE(date->isReadOnly());
        prompt.clear();
        date->setFocus();
        date->setText(QString::fromUtf8(c.typed));
        // Moving the focus away is what sets off the check. A refused date pulls the cursor back,
        // so the article field gets it only when the date is accepted.
        edit(w.get(), "editart_codigo")->setFocus();
        EXPECT_EQ(prompt.shown.join(" | "), QString::fromUtf8(c.message));
        EXPECT_EQ(QApplication::focusWidget(), c.date.isValid() ? edit(w.get(), "editart_codigo") : date);
        if (c.date.isValid()) {
            EXPECT_EQ(w->sale().header.saleDate, c.date);
        }
    }
}

// The tests are parameterised, and GoogleTest runs none of them until the suite is instantiated,
// which happens here.
QUORBIT_ON_ALL_ENGINES(PosHoldScreen);

}  // namespace
