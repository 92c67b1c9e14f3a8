/*
 * Works the invoice screen's advances grid as a clerk would, by moving the cursor, filling cells
 * and pressing keys, then checks the cells, the cursor, the messages and the document behind them.
 * SetUp stores five advances, and open() shows a screen with a chosen invoice total and points
 * grid at its advances table, so the cell helpers work only after it. Two limits meet in the
 * amounts: the advance's own balance and what the invoice total still leaves. The last two tests
 * turn to the order-number panel and to the inquiry that the screen opens through the main window.
 */
#include "invoicing/ui/TFProFacturas.h"

#include "platform/ui/WindowRegistry.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "session/ui/MainWindow.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <ostream>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The sample database (company 01, location 01, the cash invoice FC with the default
// customer 1 in the box, the advance type AN of the receivables parameters) with the
// advance type AX, and these advances at location 01: AN 10 of 3,000.00 and
// AN 11 of 5,000.00 of customer 1, AN 12 of customer 2, AN 13 of customer 1 not
// active, AN 14 of customer 1 without balance. Each test puts an invoice total under
// the item grid.
class InvoiceScreenAdvances : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CompanyCurrency = "DOP";
        s.LocationIssuesNcf = true;
        dm.AttachMainDatabase(db());
        row("tipos_documentos", {{"cia_codigo", "01"}, {"tdo_codigo", "AX"}, {"tdo_descripcion", "ANTICIPO"},
                                 {"tdo_tipo", "FT"}, {"tdo_debito_credito", "C"}});
        // The balances of 10 and 11 add up to 8,000.00: an invoice of 6,000.00 cuts the second one
        // to 3,000.00, while one of 9,000.00 takes both whole.
        advance(10, "1", "A", 3000);
        advance(11, "1", "A", 5000);
        // Each of the next three breaks one condition and meets the others: 12 is active with a
        // balance but belongs to customer 2, 13 has a balance but state P, and 14 is active with
        // nothing left. Each refusal message can therefore have only one cause.
        advance(12, "2", "A", 800);
        advance(13, "1", "P", 800);
        advance(14, "1", "A", 0);
    }

    void row(const QString& table, const Row& values) { db().insert(BaseTable(table), values); }
    // Every advance is stored as type AN, item 1, at company 01 and location 01; tests tell them
    // apart by number.
    void advance(qint64 number, const QString& customer, const QString& state, double balance)
    {
        row("transacciones_cxc", {{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "AN"},
                                  {"cxc_codigo", number}, {"cxc_item", 1}, {"clt_codigo", customer},
                                  {"cxc_estado", state}, {"cxc_balance", balance}});
    }

    // The window must be active before a test checks keyboard focus. The prompt is cleared last,
    // so messages raised while opening do not count in a test's expectations. The caller owns the
    // window, and grid points into it, so grid must not be used once the window is destroyed.
    std::unique_ptr<TFProFacturas> open(const char* invoiceTotal)
    {
        auto w = std::make_unique<TFProFacturas>(dm);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        grid = w->findChild<QTableWidget*>("sgAnticipo");
        setInvoiceTotal(w.get(), invoiceTotal);
        prompt.clear();
        return w;
    }
    // Only the net is filled in, the rest of the totals keep their defaults: a test sets the limit
    // for the advances without typing any invoice lines.
    void setInvoiceTotal(TFProFacturas* w, const char* total)
    {
        InvoiceTotals totals;
        totals.net = Money::parse(QString::fromLatin1(total));
        w->showTotals(totals);
    }

    QPushButton* button(QWidget* w, const char* name) { return w->findChild<QPushButton*>(QString::fromLatin1(name)); }
    QLineEdit* edit(QWidget* w) { return w->findChild<QLineEdit*>("editclt_codigo"); }
    // The columns are 0 location, 1 type, 2 number and 3 amount. A cell without an item reads as
    // empty text, so a comparison with "" does not tell a missing item from a blank one.
    QString cell(int r, int c) const
    {
        const QTableWidgetItem* item = grid->item(r, c);
        return item ? item->text() : QString();
    }
    // Writes into the current cell's item without sending keys, so the screen's check of the value
    // comes later, with Enter or when the cursor leaves the cell. An empty cell first gets an
    // item, which the table then owns.
    void type(const QString& text)
    {
        QTableWidgetItem* item = grid->currentItem();
        if (!item)
            grid->setItem(grid->currentRow(), grid->currentColumn(), item = new QTableWidgetItem);
        item->setText(text);
    }
    void enter() { QTest::keyClick(grid, Qt::Key_Return); }
    std::pair<int, int> cursor() const { return {grid->currentRow(), grid->currentColumn()}; }
    // The applied total is shown as the caption of the second section of a header bar, so it is
    // read from the header's model. Until a total has been computed, the caption is the title
    // "Total Aplicado".
    QString applied(QWidget* w)
    {
        return w->findChild<QHeaderView*>("hcanticipot")->model()->headerData(1, Qt::Horizontal).toString();
    }
    // The number typed on the row, Enter: the amount is proposed.
    void applyNumber(int r, const QString& number)
    {
        grid->setCurrentCell(r, 2);
        type(number);
        enter();
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    QTableWidget* grid = nullptr;
};

TEST_P(InvoiceScreenAdvances, AdvancesAreAppliedUpToTheInvoiceTotal)
{
    auto w = open("6,000.00");
    ASSERT_NE(grid, nullptr);
    for (const char* name : {"hcAnticipoC", "hcAnticipo", "hcanticipot"})
        EXPECT_FALSE(w->findChild<QHeaderView*>(name)->isVisible()) << name;
    EXPECT_FALSE(grid->isVisible());
    // The title still stands here because no amount has been applied yet.
    EXPECT_EQ(applied(w.get()), "Total Aplicado");

    w->btnAnticipoClick();
    EXPECT_TRUE(grid->isVisible());
    for (const char* name : {"hcAnticipoC", "hcAnticipo", "hcanticipot"})
        EXPECT_TRUE(w->findChild<QHeaderView*>(name)->isVisible()) << name;
    EXPECT_TRUE(grid->hasFocus());
    // Opening the grid proposes the location and the advance type on the first row, which leaves
    // the number for the user to type.
    EXPECT_EQ(cell(0, 0), "01");
    EXPECT_EQ(cell(0, 1), "AN");

    // The first advance's balance, 3,000.00, is proposed whole.
    applyNumber(0, "10");
    EXPECT_EQ(cursor(), std::pair(0, 3));
    EXPECT_EQ(cell(0, 3), "3,000.00");
    EXPECT_EQ(applied(w.get()), "3,000.00");
    // Enter on the amount of the last row: a new row with the location and type.
    enter();
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(cursor(), std::pair(1, 2));
    EXPECT_EQ(cell(1, 0), "01");
    EXPECT_EQ(cell(1, 1), "AN");

    // The second advance could give 5,000.00; the invoice has 3,000.00 left.
    type("11");
    enter();
    EXPECT_EQ(cell(1, 3), "3,000.00");
    EXPECT_EQ(applied(w.get()), "6,000.00");
    // Typing its whole balance is lowered to what is left; above its balance is refused.
    type("5000");
    enter();
    // 5,000.00 equals the advance's balance, so it is accepted and then lowered: 6,000.00 less the
    // 3,000.00 of the first row leaves 3,000.00.
    EXPECT_EQ(cell(1, 3), "3,000.00");
    EXPECT_EQ(cursor(), std::pair(2, 2));
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
    grid->setCurrentCell(1, 3);
    type("5000.01");
    // Moving the cursor away runs the check without Enter. 5,000.01 is one cent above the balance,
    // so it is refused with a message instead of being lowered as 5,000.00 was.
    grid->setCurrentCell(1, 2);
    EXPECT_EQ(prompt.shown, QStringList{"Este monto no puede ser mayor que el balance pendiente del documento."});
    EXPECT_EQ(cursor(), std::pair(1, 3)) << "the cursor stays on the amount";

    type("3000");
    grid->setCurrentCell(1, 2);
    const SaleDocument& doc = w->document();
    // The size is a lower bound because Enter has already begun a third row in the grid. The
    // assertion stops the test before the indexing below.
    ASSERT_GE(doc.advances.size(), 2);
    EXPECT_EQ(doc.advances[0].cxc_codigo, 10);
    EXPECT_EQ(doc.advances[1].cxc_codigo, 11);
    EXPECT_EQ(doc.advances[1].amount, Money::fromWhole(3000));
    // The maximum keeps the advance's own balance, not the part of the invoice total that was left
    // when the amount was applied.
    EXPECT_EQ(doc.advances[1].maximum, Money::fromWhole(5000));
}

TEST_P(InvoiceScreenAdvances, RefusedDocumentsKeepTheCursor)
{
    const struct {
        const char* name;
        QString number;
        QString message;
    } cases[] = {
        {"another customer's", "12", "Este documento no pertenece al cliente seleccionado en la factura."},
        {"not active", "13", "Este documento no esta actualizado."},
        {"no balance", "14", "Este documento no tiene balance pendiente por aplicar."},
        {"no such document", "99", "Este documento no existe."},
    };
    auto w = open("6000");
    w->btnAnticipoClick();
    // All the cases use the same row of one window: a refusal leaves the cursor on the number and
    // the amount blank, so the next number simply replaces the last.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        applyNumber(0, c.number);
        EXPECT_EQ(prompt.shown, QStringList{c.message});
        EXPECT_EQ(cursor(), std::pair(0, 2));
        EXPECT_EQ(cell(0, 3), "");
        EXPECT_EQ(applied(w.get()), "Total Aplicado") << "no total computed";
    }
    // The refused 99 is blanked before the cursor goes to the type column, because the check below
    // expects the type's message and no other.
    type("");
    // A type that is no advance keeps the cursor on the type.
    prompt.clear();
    grid->setCurrentCell(0, 1);
    type("FC");
    enter();
    EXPECT_EQ(prompt.shown, QStringList{"Este tipo de documento no es de tipo anticipo."});
    EXPECT_EQ(cursor(), std::pair(0, 1));
    // Typing is ignored in the location column.
    type("AN");
    grid->setCurrentCell(0, 0);
    prompt.clear();
    // Real key presses are needed here: type() writes straight into the item and would bypass the
    // grid's own handling of the keyboard.
    QTest::keyClicks(grid, "02");
    EXPECT_EQ(cell(0, 0), "01");
    EXPECT_EQ(cursor(), std::pair(0, 0));
    EXPECT_TRUE(prompt.shown.isEmpty());
}

TEST_P(InvoiceScreenAdvances, EscHidesTheGridAndKeepsItsRows)
{
    auto w = open("6000");
    w->btnAnticipoClick();
    applyNumber(0, "10");
    // Enter on the amount begins a second row, so that the test can see both a filled row and a
    // begun one survive the hiding.
    enter();
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_FALSE(grid->isVisible());
    EXPECT_FALSE(w->findChild<QHeaderView*>("hcanticipot")->isVisible());
    // AX differs from the proposed AN, so reopening the grid would visibly change the cell if it
    // proposed the type again.
    grid->item(0, 1)->setText("AX");  // the first row's type as the user left it

    QPushButton* advances = button(w.get(), "btnAnticipo");
    // A disabled button ignores mouse clicks, so it is enabled first to let the click below reach
    // the screen.
    advances->setEnabled(true);
    QTest::mouseClick(advances, Qt::LeftButton);
    EXPECT_TRUE(grid->isVisible());
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(cell(0, 0), "01");
    EXPECT_EQ(cell(0, 1), "AX") << "the proposal does not overwrite a row begun";
    EXPECT_EQ(cell(0, 3), "3,000.00");
    EXPECT_EQ(cell(1, 1), "AN");
    EXPECT_EQ(applied(w.get()), "3,000.00");
}

TEST_P(InvoiceScreenAdvances, DeletingRowsRecomputesTheTotal)
{
    // 9,000.00 is more than the two balances together, so neither amount is cut, and the totals
    // after each deletion are plain sums: 8,000.00, then 5,000.00, then 0.00.
    auto w = open("9000");
    w->btnAnticipoClick();
    applyNumber(0, "10");
    enter();
    type("11");
    enter();
    EXPECT_EQ(applied(w.get()), "8,000.00");

    // Ctrl+Delete on the first row: the second moves up.
    grid->setCurrentCell(0, 3);
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(cell(0, 2), "11");
    EXPECT_EQ(applied(w.get()), "5,000.00");
    // The only row is emptied.
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    // The grid keeps at least one row: deleting the last one blanks its number and amount instead
    // of removing it.
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(cell(0, 2), "");
    EXPECT_EQ(cell(0, 3), "");
    EXPECT_EQ(applied(w.get()), "0.00");
    // value(0) gives a default advance when the list is empty, so this holds whether the document
    // keeps a blank entry or none.
    EXPECT_TRUE(w->document().advances.value(0).amount.isZero());
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
}

TEST_P(InvoiceScreenAdvances, EnterOnTheAmountChecksTheRow)
{
    auto w = open("6000");
    w->btnAnticipoClick();
    // The cursor is put on the amount while the number is still blank. Enter must then report the
    // missing number, go back to its column and begin no new row.
    grid->setCurrentCell(0, 3);
    enter();
    EXPECT_EQ(prompt.shown, QStringList{"Debe tipo de numero de documento."});
    EXPECT_EQ(cursor(), std::pair(0, 2));
    EXPECT_EQ(grid->rowCount(), 1);
}

TEST_P(InvoiceScreenAdvances, NothingToApplyWithoutAnInvoiceTotal)
{
    auto w = open("0");
    w->btnAnticipoClick();
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! No puede continuar si el total facturado es cero(0)"});
    EXPECT_FALSE(grid->isVisible());
    // The refusal comes before the first row is proposed, so even the location cell stays empty.
    EXPECT_EQ(cell(0, 0), "");
}

TEST_P(InvoiceScreenAdvances, ClearingEmptiesTheGrid)
{
    auto w = open("6000");
    w->btnAnticipoClick();
    applyNumber(0, "10");
    // Shows that the amount had reached the document, so the emptied grid below is the work of the
    // clearing.
    EXPECT_TRUE(w->document().advances.value(0).amount > Money());
    w->btnLimpiarClick();
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(cell(0, 2), "");
    EXPECT_EQ(cell(0, 3), "");
    // Clearing shows a plain "0", unlike the title of an untouched screen or the "0.00" computed
    // after a deletion.
    EXPECT_EQ(applied(w.get()), "0");
}

TEST_P(InvoiceScreenAdvances, TheOrderPanel)
{
    // A zero total is enough here: unlike the advances grid, the order panel opens without an
    // invoice total.
    auto w = open("0");
    auto* panel = w->findChild<QFrame*>("pnlOrden");
    auto* memo = w->findChild<QPlainTextEdit*>("mmoOrden");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(memo, nullptr);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(button(w.get(), "btn3")->toolTip(), "Borra Orden(es)");

    QTest::mouseClick(button(w.get(), "btnOrden"), Qt::LeftButton);
    EXPECT_TRUE(panel->isVisible());
    // "Cancelar" on an empty panel asks nothing.
    QTest::mouseClick(button(w.get(), "btn3"), Qt::LeftButton);
    EXPECT_TRUE(prompt.shown.isEmpty());
    memo->setPlainText("OC-101\nOC-102");
    QTest::mouseClick(button(w.get(), "btn2"), Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(w->document().orderNumbers, "OC-101\nOC-102") << "the numbers stay";

    const QString question = QString::fromUtf8("Desea borrar la(s) órden(es) digitada(s)?");
    // The panel was hidden by btn2, so it is opened again before btn3 is tried with numbers in the
    // memo.
    w->btnOrdenClick();
    // The scripted answer has to be queued before the click that asks. The first answer, no, must
    // leave the memo as it was; the second, yes, empties both the memo and the document.
    prompt.queueAnswer(false);
    w->btn3Click();
    EXPECT_EQ(prompt.questions, QStringList{question});
    EXPECT_EQ(memo->toPlainText(), "OC-101\nOC-102");
    prompt.queueAnswer(true);
    w->btn3Click();
    EXPECT_EQ(memo->toPlainText(), "");
    EXPECT_EQ(w->document().orderNumbers, "");
    EXPECT_TRUE(panel->isVisible()) << "the panel stays";

    // A document's order numbers are shown in the memo.
    SaleDocument doc = w->document();
    doc.orderNumbers = "OC-7";
    // The checks above went from the memo to the document; this one goes the other way, with a
    // changed copy of the document handed back to the screen.
    w->setDocument(doc);
    EXPECT_EQ(memo->toPlainText(), "OC-7");
}

TEST_P(InvoiceScreenAdvances, TheCreditApplicationsOpenThroughTheMainWindow)
{
    // On its own the screen has no main window to open the inquiry.
    auto alone = open("0");
    edit(alone.get())->setText(" 4");
    alone->btn1Click();
    // The code is handed over exactly as it stands in the box, leading space included, and before
    // the screen finds that it cannot open the inquiry.
    EXPECT_EQ(s.PresetCustomerCode, " 4");
    EXPECT_EQ(prompt.shown, QStringList{"Opción no disponible."});
    alone.reset();

    // ANA, the user set by the login hook below, gets her user row, company and location before
    // the main window is built, since the test requires its startup not to be refused.
    db().execute("INSERT INTO usuarios (usr_codigo, usr_nombre, usr_estado, usuarioid) VALUES (?, ?, ?, ?)",
                 {"ANA", "ANA", "A", 1});
    db().execute("INSERT INTO usuario_compania (usr_codigo, cia_codigo) VALUES (?, ?)", {"ANA", "01"});
    db().execute("INSERT INTO usuarios_localidades (usr_codigo, cia_codigo, loc_codigo) VALUES (?, ?, ?)",
                 {"ANA", "01", "01"});
    WindowRegistry registry;
    QStringList opened;
    // A plain widget stands in for the inquiry. The factory notes the customer code at the moment
    // of opening, which shows that the screen had set it by then. The registry and the list are
    // declared before the main window, so they outlive it.
    registry.add("TFconsultasolicitudcredito", [&](QWidget* parent) {
        opened << s.PresetCustomerCode;
        auto* inquiry = new QWidget(parent);
        inquiry->setObjectName("Fconsultasolicitudcredito");
        return inquiry;
    });
    MainWindowHooks hooks;
    hooks.login = [](Tfdatamodulo& d, QWidget*) {
        d.session().CurrentUser = "ANA";
        return true;
    };
    TFMenuPrincipal main(dm, registry, hooks);
    ASSERT_FALSE(main.startupRefused());
    // Set again after the main window's startup, so the screen works at company 01 and location 01
    // whatever the startup selected.
    s.CurrentCompany = "01";
    s.CurrentLocation = "01";
    // Created with plain new because the MDI subwindow takes ownership of it; a unique_ptr, as
    // open() returns, would delete it twice.
    auto* w = new TFProFacturas(dm);
    main.mdiArea()->addSubWindow(w)->show();
    prompt.clear();
    // The session still holds " 4" from the first part, so the empty code recorded below proves
    // that a blank box overwrites the earlier value.
    edit(w)->setText("");
    w->btn1Click();
    EXPECT_EQ(opened, QStringList{""}) << "a blank code lists every customer's applications";
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
}

QUORBIT_ON_ALL_ENGINES(InvoiceScreenAdvances);

}  // namespace
