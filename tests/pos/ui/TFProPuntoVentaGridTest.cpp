/*
 * Drives the point-of-sale window through real key presses, clicks and focus changes, then
 * compares the sale it holds with what its grid, entry fields and totals show. Every test opens a
 * fresh window over articles and offers inserted by the fixture, rings codes up, performs one kind
 * of action and reads the result back from both sides. User rights come from a row added before
 * the window opens, and a supervisor's answer from a callback that counts its calls. Messages and
 * yes/no questions go through a recording prompt, which has to be cleared before a step whose
 * messages are compared. Many expectations rest on the grid keeping one empty row below the posted
 * lines.
 */
#include "pos/ui/TFProPuntoVenta.h"
#include "pos/ui/PosWindowFixture.h"

#include "platform/Errors.h"
#include "pos/ui/SystemPrinters.h"
#include "session/DataModule.h"

#include <QApplication>
#include <QFrame>
#include <QLocale>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// Stands in for the system's printers so that a window under test finds no default printer and raw
// output goes nowhere.
class PrintersWithoutDefault : public SystemPrinters {
public:
    QString defaultPrinterName() override { return {}; }
    void sendRaw(const QString&, const QByteArray&) override {}
};

// The sample database (company 01, location 01, inventory type 01, drawer 01 open)
// with a few articles of its own: a plain one with a bar code and a serial holding a
// quote, one billed by weight, one on an offer price, one on an offer discount, one
// with a price for the cash customer and a generic one.
class PosGridScreen : public PosWindowTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first because the inserts below add to the data it prepares.
        PosWindowTest::SetUp();
        // The offers are dated around the server's day, from yesterday to tomorrow, so they are
        // current by the database's own clock even if the test machine's date differs.
        const QDate today = db().serverDate();
        // G1 is the plain article most tests use: 1250 with no offer, so a discount other than 0
        // on its line was typed in.
        article("G1", 1250, "7460000000011");
        // The sample weighs its cheese under 9912345: this fixture's article has a code of its own.
        article("PESO", 40, "9954321", {{"art_facturar_peso", "S"}});
        article("OFP", 100, "");
        article("OFD", 200, "");
        article("CPR", 100, "");
        article("GEN", 0, "", {{"art_ind_generico", "S"}});
        // The quote inside the serial shows that a typed code reaches the queries as data and does
        // not end a string literal.
        db().execute("INSERT INTO articulo_serie (cia_codigo, tpi_codigo, ser_codigo, art_codigo) VALUES (?, ?, ?, ?)",
                     {"01", "01", "SER'1", "G1"});
        // Each offer sets only one of the two benefits: OFP sells at 90 instead of 100 with no
        // percentage, OFD keeps its price of 200 and takes 10 percent off.
        for (const auto& [code, threshold, price, percent] :
             {std::tuple{"OFP", 1.0, 90.0, 0.0}, std::tuple{"OFD", 0.0, 0.0, 10.0}})
            db().execute("INSERT INTO oferta_articulo (cia_codigo, art_codigo, fecha_inicio, fecha_fin, "
                         "cantidad_vendida, estado, precio, porciento_descuento) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                         {"01", code, today.addDays(-1), today.addDays(1), threshold, "A", price, percent});
    }
    void TearDown() override
    {
        PosWindowTest::TearDown();
    }

    // Inserts one article with ordinary defaults; `more` replaces single values by column name. A
    // name used there must be one of the columns listed below, since its position in that list
    // decides which value is replaced.
    void article(const QString& code, double price, const QString& barCode,
                 const QList<std::pair<QString, QString>>& more = {})
    {
        QStringList columns{"cia_codigo", "tpi_codigo", "art_codigo", "art_descripcion", "art_codigo_barra",
                            "art_precio", "art_otro_precio", "unm_codigo", "art_ind_impuesto",
                            "art_porciento_itbis", "art_ind_facturable", "art_controla_existencia",
                            "art_aplica_descuento", "art_ind_generico", "art_facturar_peso"};
        // Runs parallel to `columns`: the fifteen values stand in the same order as the fifteen
        // names, so a column added to one list needs its value at the same place in the other.
        QVariantList values{"01", "01", code, "ARTICULO " + code, barCode, price, 0, "UND", "S", 18, "S", "N",
                            "S", "N", "N"};
        for (const auto& [column, value] : more)
            values[columns.indexOf(column)] = value;
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << "?";
        db().execute("INSERT INTO articulos (" + columns.join(", ") + ") VALUES (" + marks.join(", ") + ")", values);
    }

    // Adds a user with the two rights as 'S' or 'N' and makes that user the current one. The code
    // has to be new within a test, which is why the loops number theirs, as in U1 to U5.
    void addUser(const QString& code, const QString& changesPrice, const QString& deletes)
    {
        db().execute("INSERT INTO usuarios (usr_codigo, cia_codigo, usr_nombre, usr_estado, usr_ind_cajero, "
                     "usr_modifica_precio, usr_borra_item) VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {code, "01", code, "A", "N", changesPrice, deletes});
        s.CurrentUser = code;
    }

    // Opens the window and hands its ownership to the caller, so a window opened inside a loop is
    // destroyed before the next case begins.
    std::unique_ptr<TFProPuntoVenta> open()
    {
        auto w = std::make_unique<TFProPuntoVenta>(dm, nullptr, std::make_shared<PrintersWithoutDefault>());
        w->show();
        w->activateWindow();
        // Qt reports a focus widget only while one of the application's windows is active, and
        // many tests compare that widget, so opening waits for activation.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w;
    }

    // The supervisor prompt answers with a row holding `right` ('S' or 'N'), or
    // nothing (cancelled); `prompts` counts how often it was shown.
    void supervisor(TFProPuntoVenta& w, const QString& right, std::optional<QString> holds)
    {
        // Starting from zero here means each case counts only the prompts raised after its own
        // call.
        prompts = 0;
        // The callback outlives this call, so the right and the answer are captured by value;
        // `this` is needed only for the counter.
        w.setSupervisorAuthorisation([this, right, holds]() -> std::optional<Row> {
            ++prompts;
            if (!holds)
                return std::nullopt;
            // The row carries just the one column a test is about.
            Row row;
            row.insert(right, *holds);
            return row;
        });
    }

    // Uses EXPECT because a function returning a value cannot contain a GoogleTest ASSERT; a
    // missing widget is reported by name and the null pointer still goes back to the caller.
    QLineEdit* edit(QWidget* w, const char* name)
    {
        auto* e = w->findChild<QLineEdit*>(QString::fromLatin1(name));
        EXPECT_NE(e, nullptr) << name;
        return e;
    }
    QPushButton* button(QWidget* w, const char* name)
    {
        auto* b = w->findChild<QPushButton*>(QString::fromLatin1(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    QTableWidget* grid(QWidget* w) { return w->findChild<QTableWidget*>("sgDetalle"); }

    // Types a code into the article field and presses Enter.
    void ringUp(QWidget* w, const QString& code)
    {
        // Unlike type(), this does not clear the box before typing.
        QLineEdit* article = edit(w, "editart_codigo");
        article->setFocus();
        QTest::keyClicks(article, code);
        QTest::keyClick(article, Qt::Key_Return);
    }
    // Types a text into a box and presses Enter.
    void type(QWidget* w, const char* name, const QString& text)
    {
        QLineEdit* box = edit(w, name);
        box->setFocus();
        box->clear();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    // Lists the codes in ticket order from the sale itself, not the grid, so one comparison covers
    // which lines exist, how many and in what order.
    QStringList articles(const TFProPuntoVenta& w)
    {
        QStringList codes;
        for (const PosLine& line : w.sale().lines)
            codes << line.articleCode;
        return codes;
    }

    // Reset by supervisor() and raised by the callback it installs, so it means something only
    // after that call.
    int prompts = 0;
};

// Every way of naming an article at the entry line rings it up with the price chain.
TEST_P(PosGridScreen, EachKindOfCodeRingsUpItsArticleWithOffersAndCustomerPrices)
{
    struct Case {
        const char* name;
        const char* typed;
        const char* article;
        double quantity;
        double price;
        double discount;
    };
    // In the weighed case, 9954321002507 begins with PESO's bar code 9954321; the digits 00250
    // that follow match the expected quantity of 2.50. The two offers differ in where they show:
    // OFP changes the price to 90, while OFD leaves it at 200 and fills the discount.
    const Case cases[] = {
        {"article code", "G1", "G1", 1, 1250, 0},
        {"bar code", "7460000000011", "G1", 1, 1250, 0},
        {"serial holding a quote", "SER'1", "G1", 1, 1250, 0},
        {"weighed code", "9954321002507", "PESO", 2.50, 40, 0},
        {"offer price", "OFP", "OFP", 1, 90, 0},
        {"offer discount", "OFD", "OFD", 1, 200, 10},
        {"customer price", "CPR", "CPR", 1, 80, 0},
    };
    auto w = open();
    // The customer price below is stored under this code, so the last case would prove nothing if
    // it were empty.
    ASSERT_FALSE(s.PresetCustomerCode.isEmpty());
    // CPR lists at 100, so a line at 80 can only have taken its price from this row.
    db().execute("INSERT INTO articulo_cliente (cia_codigo, clt_codigo, art_codigo, art_precio_detalle) "
                 "VALUES (?, ?, ?, ?)",
                 {"01", s.PresetCustomerCode, "CPR", 80});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        // All cases ring up on the same ticket, so the number of lines before a case is also the
        // grid row its new line will take: 0 for the first, 6 for the last.
        const int before = int(w->sale().lines.size());
        ringUp(w.get(), c.typed);
        EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
        // Stops the test here when nothing was posted, because last() needs a line and would
        // otherwise return the previous case's.
        ASSERT_EQ(w->sale().lines.size(), before + 1);
        const PosLine& line = w->sale().lines.last();
        EXPECT_EQ(line.articleCode, c.article);
        EXPECT_DOUBLE_EQ(line.quantity, c.quantity);
        EXPECT_DOUBLE_EQ(line.price, c.price);
        EXPECT_DOUBLE_EQ(line.discountPercent, c.discount);
        EXPECT_EQ(grid(w.get())->item(before, 0)->text(), c.article);
        EXPECT_EQ(edit(w.get(), "editart_codigo")->text(), "");
    }
    // A code with a stray quote that matches nothing has to end in the ordinary not-found message.
    prompt.clear();
    ringUp(w.get(), "G1'");
    EXPECT_EQ(prompt.shown, QStringList({"Código no encontrado. Por favor, verifique y trate nuevamente."}));
}

// "Borra Item" and Ctrl+Del: a user without usr_borra_item needs a supervisor holding
// it for every deletion; the totals are those of the remaining lines.
TEST_P(PosGridScreen, DeletingARowAsksASupervisorUnlessTheUserHoldsTheRight)
{
    struct Case {
        const char* name;
        const char* userDeletes;
        std::optional<QString> approver;
        bool byKeys;
        int prompts;
        const char* message;
        QStringList left;
    };
    // A refusal and a cancelled prompt both keep the two lines, but only the refusal shows a
    // message. Where the user holds the right, the supervisor's answer is a cancel, so a needless
    // prompt would show in the count and also block the deletion.
    const Case cases[] = {
        {"user holds the right, button", "S", std::nullopt, false, 0, "", {"OFP"}},
        {"user holds the right, Ctrl+Del", "S", std::nullopt, true, 0, "", {"OFP"}},
        {"supervisor approves", "N", "S", true, 1, "", {"OFP"}},
        {"supervisor without the right", "N", "N", false, 1, "Usted no puede borrar item.", {"G1", "OFP"}},
        {"prompt cancelled", "N", std::nullopt, true, 1, "", {"G1", "OFP"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        addUser(QStringLiteral("U%1").arg(++n), "N", c.userDeletes);
        auto w = open();
        ringUp(w.get(), "G1");
        ringUp(w.get(), "OFP");
        ASSERT_EQ(articles(*w), QStringList({"G1", "OFP"}));
        // Installed after both articles are rung up, so the count covers the deletion alone.
        supervisor(*w, "usr_borra_item", c.approver);
        prompt.clear();
        QTableWidget* g = grid(w.get());
        // Deletion acts on the current row; row 0 holds G1, which is why OFP is what remains in
        // the cases that succeed.
        g->setCurrentCell(0, 0);
        if (c.byKeys) {
            g->setFocus();
            QTest::keyClick(g, Qt::Key_Delete, Qt::ControlModifier);
        } else {
            button(w.get(), "btnBorrar")->click();
        }
        EXPECT_EQ(prompts, c.prompts);
        EXPECT_EQ(prompt.shown.join(" | "), c.message);
        EXPECT_EQ(articles(*w), c.left);
        // One row more than the lines, for the empty row at the bottom: 2 after a deletion, 3 when
        // both lines stay.
        EXPECT_EQ(g->rowCount(), c.left.size() + 1);
        // Adding up the lines here gives a figure independent of the window's own total, which
        // must then agree in the sale, the totals section and the total box.
        Money net;
        for (const PosLine& line : w->sale().lines)
            net += line.net;
        EXPECT_EQ(w->sale().totals.total, net);
        EXPECT_EQ(w->totalsSection(5), net.toText(2));
        EXPECT_EQ(edit(w.get(), "edittotal")->text(), net.toText(2));
        // A single remaining line means the deletion went through: OFP has moved up to row 0, row
        // 1 is the empty one, and the cursor is back in the article field for the next code.
        if (c.left.size() == 1) {
            EXPECT_EQ(edit(w.get(), "editcantidadproductos")->text(), "1");
            EXPECT_EQ(g->currentRow(), 1) << "the empty last row becomes current";
            EXPECT_EQ(QApplication::focusWidget(), edit(w.get(), "editart_codigo"));
        }
    }
}

// The last deletion must not remove the empty row as well, since the grid still needs one to stand
// on.
TEST_P(PosGridScreen, DeletingTheOnlyRowLeavesTheEmptyRowAndZeroTotals)
{
    addUser("BORRA", "N", "S");
    auto w = open();
    ringUp(w.get(), "G1");
    grid(w.get())->setCurrentCell(0, 0);
    button(w.get(), "btnBorrar")->click();
    EXPECT_TRUE(w->sale().lines.isEmpty());
    EXPECT_EQ(grid(w.get())->rowCount(), 1);
    EXPECT_EQ(w->totalsSection(5), "0.00");
    // With no lines the total box goes blank, whereas the totals section and the product count
    // show zeros.
    EXPECT_EQ(edit(w.get(), "edittotal")->text(), "");
    EXPECT_EQ(edit(w.get(), "editcantidadproductos")->text(), "0");
}

// The search box accepts the same kinds of code as the entry line, but it moves the current row
// instead of adding a line.
TEST_P(PosGridScreen, LocatingAnItemSelectsItsFirstRow)
{
    struct Case {
        const char* name;
        const char* typed;
        int row;  // -1: nothing selected
        const char* message;
        const char* left;  // what stays in the box
    };
    // The ticket is G1, OFP, OFP in rows 0 to 2, so OFP must land on row 1 and not on row 2. The
    // last two cases tell apart an article that exists but was not sold from a code that names no
    // article.
    const Case cases[] = {
        {"article on two rows: the first", "OFP", 1, "", ""},
        {"bar code", "7460000000011", 0, "", ""},
        {"serial holding a quote", "SER'1", 0, "", ""},
        {"an article not on the ticket", "CPR", -1, "Item no encontrado en esta factura", ""},
        {"a code naming nothing", "G1'", -1, "Codigo no encontrado.", "G1'"},
    };
    auto w = open();
    for (const char* code : {"G1", "OFP", "OFP"})
        ringUp(w.get(), code);
    ASSERT_EQ(articles(*w), QStringList({"G1", "OFP", "OFP"}));
    QTableWidget* g = grid(w.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Row 3 is the empty row under the three lines, so a failed search shows as the selection
        // still being there and a hit as a move away from it.
        g->setCurrentCell(3, 0);
        prompt.clear();
        type(w.get(), "edititem", c.typed);
        EXPECT_EQ(prompt.shown.join(" | "), c.message);
        EXPECT_EQ(g->currentRow(), c.row < 0 ? 3 : c.row);
        // The box is emptied once the code names an article, even one missing from the ticket; a
        // code naming nothing stays so it can be corrected.
        EXPECT_EQ(edit(w.get(), "edititem")->text(), c.left);
        // A hit moves the focus to the grid, a miss leaves it in the search box. The cast gives
        // both branches of the conditional the common type QWidget*.
        EXPECT_EQ(QApplication::focusWidget(), c.row < 0 ? static_cast<QWidget*>(edit(w.get(), "edititem")) : g);
    }
}

// The comment box is shared by all rows, so it has to write to the chosen line only and show that
// line's own text whenever the choice changes.
TEST_P(PosGridScreen, TheLineCommentStaysOnItsLine)
{
    auto w = open();
    ringUp(w.get(), "G1");
    ringUp(w.get(), "OFP");
    QTableWidget* g = grid(w.get());
    g->setCurrentCell(0, 0);
    type(w.get(), "editdfa_comentario", "sin bolsa");
    EXPECT_EQ(w->sale().lines.at(0).comment, "sin bolsa");
    EXPECT_EQ(g->item(0, 19)->text(), "sin bolsa");
    // Choosing the other row must replace the text in the box, or the first line's comment would
    // appear to belong to the second.
    g->setCurrentCell(1, 0);
    EXPECT_EQ(edit(w.get(), "editdfa_comentario")->text(), "");
    ringUp(w.get(), "CPR");
    g->setCurrentCell(0, 0);
    EXPECT_EQ(edit(w.get(), "editdfa_comentario")->text(), "sin bolsa");
    EXPECT_EQ(w->sale().lines.at(0).comment, "sin bolsa");
    EXPECT_EQ(w->sale().lines.at(1).comment, "");
}

// The price panel (F8) shows the price of an article found by any of its codes.
TEST_P(PosGridScreen, ThePriceInquiryShowsAnArticlesPrices)
{
    // Gives CPR a second price, as the fixture inserts its articles with 0 there.
    db().execute("UPDATE articulos SET art_otro_precio = ? WHERE cia_codigo = ? AND art_codigo = ?",
                 {1100, "01", "CPR"});
    struct Case {
        const char* name;
        const char* typed;
        const char* code;
        const char* description;
        const char* price;
        const char* otherPrice;
        const char* hint;
        const char* message;
    };
    // For OFD the second price box shows the price after the offer, 200 less 10 percent being
    // 180.00, and its tooltip the 20.00 taken off. CPR shows its stored second price instead, with
    // no tooltip. Each case also checks that nothing from the one before it remains in the boxes.
    const Case cases[] = {
        {"bar code, no other price, no offer", "7460000000011", "G1", "ARTICULO G1", "1,250.00", "0.00", "", ""},
        {"serial", "SER'1", "G1", "ARTICULO G1", "1,250.00", "0.00", "", ""},
        {"other price ignores offers", "CPR", "CPR", "ARTICULO CPR", "100.00", "1,100.00", "", ""},
        {"offer discount", "OFD", "OFD", "ARTICULO OFD", "200.00", "180.00", "20.00", ""},
        {"nothing found", "NO'HAY", "NO'HAY", "", "", "", "",
         "Código no encontrado. Por favor, verifique y trate nuevamente."},
    };
    auto w = open();
    QTest::keyClick(edit(w.get(), "editart_codigo"), Qt::Key_F8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        type(w.get(), "edipart_codigo", c.typed);
        EXPECT_EQ(prompt.shown.join(" | "), c.message);
        // A bar code or serial is replaced by the article's own code, 7460000000011 becoming G1,
        // while a code that finds nothing stays as typed.
        EXPECT_EQ(edit(w.get(), "edipart_codigo")->text(), c.code);
        EXPECT_EQ(edit(w.get(), "editarticulop")->text(), c.description);
        EXPECT_EQ(edit(w.get(), "editpreciop")->text(), c.price);
        EXPECT_EQ(edit(w.get(), "editpreciopm")->text(), c.otherPrice);
        EXPECT_EQ(edit(w.get(), "editpreciopm")->toolTip(), c.hint);
        EXPECT_EQ(QApplication::focusWidget(), edit(w.get(), "edipart_codigo"));
    }
}

// Keys typed into the price column: the second since clearing checks once whether
// the user may change that row's price.
TEST_P(PosGridScreen, ThePriceColumnsSecondKeyAsksASupervisorForAUserWithoutTheRight)
{
    struct Case {
        const char* name;
        const char* userChangesPrice;
        const char* row;
        std::optional<QString> approver;
        int prompts;
        const char* message;
    };
    // Unlike the deletion and line discount prompts, a cancelled prompt here gives the same
    // refusal message as a supervisor without the right. The generic article needs no right at
    // all, although its user has none.
    const Case cases[] = {
        {"user holds the right", "S", "G1", std::nullopt, 0, ""},
        {"generic article", "N", "GEN", std::nullopt, 0, ""},
        {"cancelled", "N", "G1", std::nullopt, 1, "Usted no puede modificar este precio."},
        {"supervisor without the right", "N", "G1", "N", 1, "Usted no puede modificar este precio."},
        {"supervisor with the right", "N", "G1", "S", 1, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        addUser(QStringLiteral("P%1").arg(++n), c.userChangesPrice, "N");
        auto w = open();
        // The line is placed on the ticket directly because a generic article rung up normally
        // waits for its price before it gets a row.
        PosLine line;
        line.articleCode = c.row;
        line.quantity = 1;
        line.price = 10;
        w->setLines({line});
        supervisor(*w, "usr_modifica_precio", c.approver);
        prompt.clear();
        QTableWidget* g = grid(w.get());
        g->setFocus();
        g->setCurrentCell(0, 3);
        // Three keys, yet at most one prompt is expected: the second key triggers the check and
        // the third must not repeat it.
        for (int key = 0; key < 3; ++key)
            QTest::keyClick(g, Qt::Key_5);
        EXPECT_EQ(prompts, c.prompts);
        EXPECT_EQ(prompt.shown.join(" | "), c.message);
        EXPECT_EQ(g->item(0, 3)->text(), "10.00") << "no key changes a cell";
    }
}

// The price field is typed only by a user with usr_modifica_precio or for a generic
// article; the discount field only by such a user or once a supervisor unlocked it.
TEST_P(PosGridScreen, PriceAndDiscountFieldsOpenOnlyWithTheRight)
{
    struct Case {
        const char* name;
        const char* userChangesPrice;
        const char* rungUp;  // "" nothing
        bool priceOpen;
        bool discountOpen;
    };
    // The generic article opens only the price for a user without the right; the discount stays
    // locked, so the two fields are decided separately.
    const Case cases[] = {
        {"user without the right", "N", "", false, false},
        {"user without the right, a generic article waiting for its price", "N", "GEN", true, false},
        {"user with the right", "S", "", true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        addUser(QStringLiteral("F%1").arg(++n), c.userChangesPrice, "N");
        auto w = open();
        // Looks at the first character, so an empty string means nothing is rung up. When one is,
        // the focus must already be waiting in the price field.
        if (*c.rungUp) {
            ringUp(w.get(), c.rungUp);
            EXPECT_EQ(QApplication::focusWidget(), edit(w.get(), "editprecio"));
        }
        EXPECT_EQ(!edit(w.get(), "editprecio")->isReadOnly(), c.priceOpen);
        EXPECT_EQ(!edit(w.get(), "editdescuento")->isReadOnly(), c.discountOpen);
    }
}

// A generic article is handled in two steps: its code leaves the ticket empty and waits, and Enter
// in the price field posts the line at the typed price.
TEST_P(PosGridScreen, AGenericArticleIsPostedWithThePriceTyped)
{
    addUser("CAJA", "N", "N");
    auto w = open();
    ringUp(w.get(), "GEN");
    EXPECT_TRUE(w->sale().lines.isEmpty());
    type(w.get(), "editprecio", "35");
    ASSERT_EQ(articles(*w), QStringList({"GEN"}));
    EXPECT_DOUBLE_EQ(w->sale().lines.at(0).price, 35);
    // The price was open only for that article, so posting it has to close the field to this user
    // again.
    EXPECT_TRUE(edit(w.get(), "editprecio")->isReadOnly());
}

// The line discount button "...": a user without the right gives a line discount
// only once a supervisor holding usr_modifica_precio unlocks the field.
TEST_P(PosGridScreen, TheLineDiscountNeedsASupervisorForAUserWithoutTheRight)
{
    struct Case {
        const char* name;
        std::optional<QString> approver;
        bool open;
        const char* message;
        double discount;  // of the next line rung up after typing 5 in the field
    };
    // Only a supervisor lacking the right produces a message; cancelling is silent, and in both
    // cases the field stays locked and the next line gets no discount.
    const Case cases[] = {
        {"supervisor with the right", "S", true, "", 5},
        {"supervisor without the right", "N", false, "Usted no puede dar ningun descuento.", 0},
        {"cancelled", std::nullopt, false, "", 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        addUser(QStringLiteral("D%1").arg(++n), "N", "N");
        auto w = open();
        supervisor(*w, "usr_modifica_precio", c.approver);
        prompt.clear();
        button(w.get(), "btn1")->click();
        EXPECT_EQ(prompts, 1);
        EXPECT_EQ(prompt.shown.join(" | "), c.message);
        QLineEdit* discount = edit(w.get(), "editdescuento");
        EXPECT_EQ(!discount->isReadOnly(), c.open);
        if (c.open) {
            EXPECT_EQ(QApplication::focusWidget(), discount);
            // Typed without Enter, so the value stays in the field until G1 is rung up and picks
            // it up as its own discount of 5.
            QTest::keyClicks(discount, "5");
        }
        ringUp(w.get(), "G1");
        ASSERT_EQ(w->sale().lines.size(), 1);
        EXPECT_DOUBLE_EQ(w->sale().lines.at(0).discountPercent, c.discount);
        EXPECT_TRUE(discount->isReadOnly()) << "posting locks the field again";
    }
}

// The unlock holds for one use: posting a line ends it, and so must clearing the screen when
// nothing was posted.
TEST_P(PosGridScreen, ClearingLocksADiscountASupervisorUnlocked)
{
    addUser("CAJA", "N", "N");
    auto w = open();
    supervisor(*w, "usr_modifica_precio", "S");
    button(w.get(), "btn1")->click();
    ASSERT_FALSE(edit(w.get(), "editdescuento")->isReadOnly());
    w->formState().justPrinted = true;
    w->btnLimpiarClick();
    EXPECT_TRUE(edit(w.get(), "editdescuento")->isReadOnly());
}

// Choosing a grid row puts it into the entry fields; only a row holding an article
// may be deleted, and its article stays put while it is edited.
TEST_P(PosGridScreen, SelectingARowPutsItIntoTheEntryFields)
{
    struct Case {
        const char* name;
        int row;
        const char* article;
        const char* quantity;
        const char* price;
        const char* discount;
        const char* net;       // "" left as it was
        const char* subtotal;
        const char* comment;
        bool articleEnabled;
        bool deleteEnabled;
    };
    // The order of the cases matters. The empty row leaves the net and subtotal boxes untouched,
    // so its 180.00 is what the OFD row before it put there, 200 less 10 percent.
    const Case cases[] = {
        {"plain row", 0, "G1", "1.00", "1,250.00", "0.00", "1,250.00", "1,250.00", "sin bolsa", false, true},
        {"row with a discount", 1, "OFD", "1.00", "200.00", "10.00", "180.00", "180.00", "", false, true},
        {"the empty last row", 2, "", "", "", "", "180.00", "180.00", "", true, false},
    };
    auto w = open();
    EXPECT_FALSE(button(w.get(), "btnBorrar")->isEnabled()) << "no row chosen yet";
    ringUp(w.get(), "G1");
    ringUp(w.get(), "OFD");
    EXPECT_FALSE(button(w.get(), "btnBorrar")->isEnabled()) << "posting leaves the empty row current";
    QTableWidget* g = grid(w.get());
    g->setCurrentCell(0, 0);
    type(w.get(), "editdfa_comentario", "sin bolsa");
    // Moves off row 0 so that the loop's first choice is a real change of row; Qt signals a
    // changed current cell only when it differs from the last one.
    g->setCurrentCell(2, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g->setCurrentCell(c.row, 0);
        EXPECT_EQ(edit(w.get(), "editart_codigo")->text(), c.article);
        EXPECT_EQ(edit(w.get(), "editcantidad")->text(), c.quantity);
        EXPECT_EQ(edit(w.get(), "editprecio")->text(), c.price);
        EXPECT_EQ(edit(w.get(), "editdescuento")->text(), c.discount);
        EXPECT_EQ(edit(w.get(), "editprecioneto")->text(), c.net);
        EXPECT_EQ(edit(w.get(), "editsubtotal")->text(), c.subtotal);
        EXPECT_EQ(edit(w.get(), "editdfa_comentario")->text(), c.comment);
        EXPECT_EQ(edit(w.get(), "editart_codigo")->isEnabled(), c.articleEnabled);
        EXPECT_EQ(button(w.get(), "btnBorrar")->isEnabled(), c.deleteEnabled);
    }
    // Ten percent of 200. The empty row was chosen last, so this also shows that the tooltip stays
    // along with the net beside it.
    EXPECT_EQ(edit(w.get(), "editprecioneto")->toolTip(), "20.00") << "the unit discount of the row with a discount";
}

// Clicking the row that is already current changes no selection in Qt, so the window has to react
// to the click itself to reload the row.
TEST_P(PosGridScreen, ClickingTheCurrentRowChoosesItAgain)
{
    auto w = open();
    ringUp(w.get(), "G1");
    QTableWidget* g = grid(w.get());
    g->setCurrentCell(0, 0);
    QLineEdit* article = edit(w.get(), "editart_codigo");
    QLineEdit* quantity = edit(w.get(), "editcantidad");
    quantity->setFocus();
    // Walking back with F7 re-enables the article field that choosing the row had disabled. This
    // and the 7 set below are the unfinished edit the click has to discard.
    QTest::keyClick(quantity, Qt::Key_F7);
    ASSERT_TRUE(article->isEnabled());
    quantity->setText("7");
    // visualRect gives coordinates relative to the viewport, so the click is sent to the viewport
    // and not to the table.
    const QRect cell = g->visualRect(g->model()->index(0, 0));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(g->currentRow(), 0);
    EXPECT_FALSE(article->isEnabled());
    EXPECT_EQ(quantity->text(), "1.00");
    EXPECT_TRUE(button(w.get(), "btnBorrar")->isEnabled());
}

// A click in the grid tells the F5 search what to look up: articles in the article
// column (the row's article also names the units to list), nothing in the others.
// The unit column is hidden on this screen, so it cannot be clicked.
TEST_P(PosGridScreen, AClickSetsWhatTheSearchLooksUpInTheGrid)
{
    auto w = open();
    ringUp(w.get(), "G1");
    QTableWidget* g = grid(w.get());
    // The article column comes up again after a different one, showing that the blank set by
    // column 2 does not stick.
    const struct {
        int column;
        const char* field;
        const char* articleForUnits;
    } cases[] = {{0, "art_codigo", "G1"}, {2, "", "G1"}, {0, "art_codigo", "G1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        // A value no article here has, so finding G1 afterwards proves that this click wrote it.
        s.SearchArticleForUnits = "X";
        // The cell has to be scrolled into view first, or its centre could lie outside the
        // viewport and the click would miss it.
        g->scrollTo(g->model()->index(0, c.column));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(0, c.column)).center());
        EXPECT_EQ(s.SearchFieldOfGrid, c.field);
        if (*c.field) {
            EXPECT_EQ(s.SearchArticleForUnits, c.articleForUnits);
        }
    }
}

// What is typed in the entry fields after choosing a row goes into that row, and
// the entry is then ready for the next article.
TEST_P(PosGridScreen, EditingAChosenRowPostsIntoIt)
{
    struct Case {
        const char* name;
        const char* field;
        const char* typed;
        double quantity;
        double price;
        double discount;
    };
    // Each case changes one field and expects the other two to keep G1's values, for example price
    // 1000 with quantity 1 and discount 0. The users hold the price right because two of the
    // fields are locked without it.
    const Case cases[] = {
        {"quantity", "editcantidad", "3", 3, 1250, 0},
        {"price", "editprecio", "1000", 1, 1000, 0},
        {"discount", "editdescuento", "5", 1, 1250, 5},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        addUser(QStringLiteral("E%1").arg(++n), "S", "N");
        auto w = open();
        ringUp(w.get(), "G1");
        ringUp(w.get(), "OFP");
        QTableWidget* g = grid(w.get());
        g->setCurrentCell(0, 0);
        prompt.clear();
        type(w.get(), c.field, c.typed);
        EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
        // The same two codes in the same order mean the edit went into the chosen line instead of
        // adding a third one.
        ASSERT_EQ(articles(*w), QStringList({"G1", "OFP"}));
        const PosLine& line = w->sale().lines.at(0);
        EXPECT_DOUBLE_EQ(line.quantity, c.quantity);
        EXPECT_DOUBLE_EQ(line.price, c.price);
        EXPECT_DOUBLE_EQ(line.discountPercent, c.discount);
        // The cell is formatted the English way whatever the machine's locale, so a quantity of 3
        // reads 3.00.
        EXPECT_EQ(g->item(0, 2)->text(), QLocale(QLocale::English).toString(c.quantity, 'f', 2));
        EXPECT_EQ(g->rowCount(), 3);
        EXPECT_EQ(g->currentRow(), 2);
        EXPECT_TRUE(edit(w.get(), "editart_codigo")->isEnabled());
        EXPECT_EQ(edit(w.get(), "editart_codigo")->text(), "");
        EXPECT_EQ(QApplication::focusWidget(), edit(w.get(), "editart_codigo"));
        EXPECT_FALSE(button(w.get(), "btnBorrar")->isEnabled());
        Money net;
        for (const PosLine& l : w->sale().lines)
            net += l.net;
        EXPECT_EQ(edit(w.get(), "edittotal")->text(), net.toText(2));
    }
}

// F7 in the entry fields walks one field back; from the quantity it reaches the
// article field even while a chosen row keeps it disabled.
TEST_P(PosGridScreen, F7InTheEntryFieldsWalksBackwards)
{
    struct Case {
        const char* name;
        const char* from;
        const char* to;
    };
    const Case cases[] = {
        {"quantity to article", "editcantidad", "editart_codigo"},
        {"price to quantity", "editprecio", "editcantidad"},
        {"discount to price", "editdescuento", "editprecio"},
    };
    addUser("ATRAS", "S", "N");
    auto w = open();
    ringUp(w.get(), "G1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Going to the empty row and back chooses row 0 anew, which disables the article field
        // again after the first case's F7 enabled it.
        grid(w.get())->setCurrentCell(1, 0);
        grid(w.get())->setCurrentCell(0, 0);
        ASSERT_FALSE(edit(w.get(), "editart_codigo")->isEnabled());
        w->formState().movingBackward = false;
        QLineEdit* from = edit(w.get(), c.from);
        from->setFocus();
        QTest::keyClick(from, Qt::Key_F7);
        EXPECT_EQ(QApplication::focusWidget(), edit(w.get(), c.to));
        EXPECT_TRUE(w->formState().movingBackward);
        // Leaving a field backwards must not raise any message.
        EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
    }
}

// "Quitar Descto" takes every discount off after two confirmations; a No to either
// leaves the sale as it was.
TEST_P(PosGridScreen, RemovingTheDiscountAsksTwiceThenClearsEveryDiscount)
{
    struct Case {
        const char* name;
        QList<bool> answers;
        bool removed;
    };
    // A No at the first question must keep the second from being asked, so each case queues
    // exactly as many answers as questions it expects.
    const Case cases[] = {
        {"no at the first question", {false}, false},
        {"no at the second question", {true, false}, false},
        {"yes to both", {true, true}, true},
    };
    const QStringList questions{"Desea quitar el descuento a esta factura?",
                                "Está seguro(a) de quitar el descuento a esta factura?"};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        addUser(QStringLiteral("Q%1").arg(++n), "S", "N");
        auto w = open();
        ringUp(w.get(), "OFD");
        // Puts 5 percent on the G1 line rung up next, so the ticket holds both an offer discount
        // of 10 and a typed one of 5, and the removal has to clear both kinds.
        edit(w.get(), "editdescuento")->setText("5");
        ringUp(w.get(), "G1");
        ASSERT_DOUBLE_EQ(w->sale().lines.at(0).discountPercent, 10);
        ASSERT_DOUBLE_EQ(w->sale().lines.at(1).discountPercent, 5);
        const QString totalBefore = edit(w.get(), "edittotal")->text();
        auto* reprint = w->findChild<QFrame*>("PanelReImpresion");
        // Shown on purpose so that the test can see it being hidden, which happens only when the
        // discounts are really removed.
        reprint->show();
        prompt.clear();
        for (bool answer : c.answers)
            prompt.queueAnswer(answer);
        button(w.get(), "BitBtn8")->click();
        // Compares as many questions as there were answers: after one No only the first may have
        // appeared, after two answers both in this order.
        EXPECT_EQ(prompt.shown, questions.mid(0, c.answers.size()));
        EXPECT_EQ(reprint->isVisible(), !c.removed);
        QStringList discounts;
        for (const PosLine& line : w->sale().lines)
            discounts << QString::number(line.discountPercent);
        EXPECT_EQ(discounts, c.removed ? QStringList({"0", "0"}) : QStringList({"10", "5"}));
        EXPECT_EQ(grid(w.get())->item(0, 4)->text(), c.removed ? "0.00" : "10.00");
        if (!c.removed) {
            EXPECT_EQ(edit(w.get(), "edittotal")->text(), totalBefore);
            continue;
        }
        Money net;
        for (const PosLine& line : w->sale().lines)
            net += line.net;
        EXPECT_EQ(w->totalsSection(2), "0.00");
        EXPECT_EQ(w->totalsSection(5), net.toText(2));
        EXPECT_EQ(edit(w.get(), "edittotal")->text(), net.toText(2));
        // Guards against a total that was never refreshed: with 10 and 5 percent gone, it cannot
        // be the earlier one.
        EXPECT_NE(edit(w.get(), "edittotal")->text(), totalBefore);
        EXPECT_EQ(edit(w.get(), "editdescuentogbl")->text(), "0.00");
    }
}

// The price panel's read-only boxes act as the article field: leaving one posts the
// article standing in it, and the function keys work there too.
TEST_P(PosGridScreen, ThePricePanelsBoxesActAsTheArticleField)
{
    const char* const boxes[] = {"editarticulop", "editpreciop", "editpreciopm"};
    for (const char* name : boxes) {
        SCOPED_TRACE(name);
        auto w = open();
        QTest::keyClick(edit(w.get(), "editart_codigo"), Qt::Key_F8);
        QLineEdit* box = edit(w.get(), name);
        ASSERT_TRUE(box->isVisible());
        // Set directly, without Enter, so the code stands in the article field and nothing has
        // been posted yet.
        edit(w.get(), "editart_codigo")->setText("G1");
        box->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), box);
        prompt.clear();
        // Moving the focus away is the only trigger here, so the new line must come from leaving
        // the panel's box.
        edit(w.get(), "edititem")->setFocus();
        EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
        EXPECT_EQ(articles(*w), QStringList({"G1"}));
        EXPECT_EQ(edit(w.get(), "editart_codigo")->text(), "");
        // Leaving it again with the article field empty posts nothing.
        box->setFocus();
        edit(w.get(), "edititem")->setFocus();
        EXPECT_EQ(articles(*w), QStringList({"G1"}));
        // F8 there closes the panel as in the article field.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_F8);
        EXPECT_FALSE(box->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), edit(w.get(), "editart_codigo"));
    }
}

// Value-parameterised tests run only once they are instantiated, so without this line none of the
// cases above would execute.
QUORBIT_ON_ALL_ENGINES(PosGridScreen);

}  // namespace
