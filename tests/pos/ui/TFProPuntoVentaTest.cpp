/*
 * Drives the point of sale window with keys, clicks and typed text, then compares its boxes, grid,
 * form state, sale and raised messages with what is expected. The fixture gives the window a fake
 * printer queue and a scripted prompt, so jobs and messages end up in lists a test can read. User
 * rights and the ticket port are already settled once the constructor returns, so rows, session
 * flags and the port file must be in place before it; the billing defaults wait for the first
 * activation, which open() brings about. Many tests walk a table of cases within one database, so
 * a row changed for one case is still changed for the cases after it.
 */
#include "pos/ui/TFProPuntoVenta.h"
#include "pos/ui/PosWindowFixture.h"

#include "platform/Errors.h"
#include "platform/ui/WindowRegistry.h"
#include "pos/ui/PosWindows.h"
#include "pos/ui/SystemPrinters.h"
#include "pos/ui/Tffondopuntoventa.h"
#include "sales/ui/TFDatosCliente.h"
#include "session/CashDrawer.h"
#include "session/DataModule.h"
#include "session/ui/LoginFixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The system's printers as a test sets them: a default printer's name (or a failure
// reading it) and the raw jobs handed to the queue.
class FakePrinters : public SystemPrinters {
public:
    // Blank stands for a system without a default printer.
    QString defaultName;
    QString readFailure;
    // Kept in the order they were sent, printer name first, and not cleared here; a test starts
    // with an empty list because SetUp builds a new fake.
    QList<std::pair<QString, QByteArray>> jobs;

    QString defaultPrinterName() override
    {
        // The failure is looked at first, so it wins even when a name is also set. It is thrown as
        // a UserError, whose text GetDefaultPrinter is expected to show instead of letting it
        // escape.
        if (!readFailure.isEmpty())
            throw UserError(readFailure);
        return defaultName;
    }
    void sendRaw(const QString& printer, const QByteArray& bytes) override { jobs.append({printer, bytes}); }
};

// A missing file and an empty one both read as an empty array, so a test for "nothing was sent"
// need not care whether the port file was created.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces whatever the file held. The file object closes on return, so the text is on disk before
// the window under test reads it.
void WriteText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    // A failed assertion leaves this helper only; the calling test records the failure and goes
    // on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// The sample database (company 01, location 01, document type FC, cash customer,
// seller 01, drawer 01 open) with the fixed folder and the settings folder in a
// throwaway folder.
class PointOfSale : public PosWindowTest {
protected:
    // The base class sets up first. The test keeps its own reference to the fake printers, so it
    // can change the default name before a window is built and read the jobs afterwards.
    void SetUp() override
    {
        PosWindowTest::SetUp();
        printers = std::make_shared<FakePrinters>();
        printers->defaultName = "Termica";
    }
    void TearDown() override
    {
        PosWindowTest::TearDown();
    }

    // The row belongs to company 01 in state "A", with the code doubling as the name; the flags
    // are the letters "S" and "N". Call it before building the window, whose constructor works out
    // the rights.
    void addUser(const QString& code, const QString& cashier, const QString& changesPrice, const QString& deletes)
    {
        db().execute("INSERT INTO usuarios (usr_codigo, cia_codigo, usr_nombre, usr_estado, usr_ind_cajero, "
                     "usr_modifica_precio, usr_borra_item) VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {code, "01", code, "A", cashier, changesPrice, deletes});
    }
    // Sets the session alone and does not look at the users table: the cashier flag comes from the
    // argument, whatever usr_ind_cajero says. An empty code stands for nobody logged in.
    void logIn(const QString& code, bool cashier)
    {
        s.CurrentUser = code;
        s.UserIsCashier = cashier;
    }
    // A cashier without the rights to change prices and delete items.
    void cashierWithoutRights()
    {
        addUser("CAJERO", "S", "N", "N");
        logIn("CAJERO", true);
    }

    // Returns once the window is active, because the defaults (document type, customer, seller,
    // drawer) are put in on the first activation and the focus checks need an active window. The
    // wait uses EXPECT since ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<TFProPuntoVenta> open()
    {
        auto w = std::make_unique<TFProPuntoVenta>(dm, nullptr, printers);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w;
    }
    // A misspelled name is reported with the name itself, but the null pointer is still returned,
    // so the failure to look at is this first one.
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
    // Sets just the four values given here; tax and discount fields keep the defaults of PosLine,
    // and a test that needs them sets them itself.
    static PosLine line(const char* code, double quantity, double price)
    {
        PosLine l;
        l.articleCode = code;
        l.description = "ARTICULO";
        l.quantity = quantity;
        l.price = price;
        return l;
    }
    QString ticketFile() const { return fixed.filePath("ticket.prn"); }
    // Makes an ordinary file the ticket port, so the bytes sent to the port can be read back with
    // ReadAll. It has to run before the window is built, and the ticket file itself need not exist
    // yet.
    void usePortFile() { WriteText(fixed.filePath("puertopvta.txt"), ticketFile().toUtf8() + "\n"); }

    std::shared_ptr<FakePrinters> printers;
};

TEST_P(PointOfSale, CreationBuildsTheGridOfTwentyThreeColumnsWithFiveTitlesAndTheBlankColumn)
{
    TFProPuntoVenta w(dm, nullptr, printers);
    EXPECT_EQ(w.objectName(), "FProPuntoVenta");
    EXPECT_EQ(w.windowTitle(), "Punto de Venta");
    EXPECT_EQ(w.size(), QSize(1012, 686));
    QTableWidget* g = grid(&w);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->columnCount(), 23);
    // The grid keeps one blank row below the sale's lines, so an empty sale has one row and a sale
    // of one line has two.
    EXPECT_EQ(g->rowCount(), 1);
    const QStringList titles{"Producto", "Descripción del Producto", "Cant.", "Precio", "Descto"};
    for (int c = 0; c < 23; ++c) {
        SCOPED_TRACE(c);
        // Columns 0 to 4 and column 20 are visible, the other 17 hidden: column 4 gives false,
        // column 5 gives true, column 20 gives false again.
        EXPECT_EQ(g->isColumnHidden(c), c > 4 && c != 20);
        if (c < 5) {
            EXPECT_EQ(g->horizontalHeaderItem(c)->text(), titles.at(c));
        }
    }
    EXPECT_TRUE(s.PointOfSaleOpen);
    EXPECT_EQ(edit(&w, "editfac_fecha")->text(), db().serverDate().toString("dd/MM/yyyy"));
    // The window has been built but not activated, so the billing defaults are still owed.
    EXPECT_TRUE(w.formState().defaultsPending);
    EXPECT_EQ(w.formState().walkInProvince, "010000");
    EXPECT_EQ(w.formState().walkInSector, "010101");
}

// A session without a user holds no right; a user holds exactly what his row says.
TEST_P(PointOfSale, UserRightsComeFromTheUsersRowAndNeverFromAMissingUser)
{
    struct Case {
        const char* name;
        const char* user;
        const char* changesPrice;
        const char* deletes;
        bool mayChangePrice;
        bool mayDelete;
    };
    const Case cases[] = {
        {"nobody logged in", "", "", "", false, false},
        {"user with both rights", "SUPER", "S", "S", true, true},
        {"user with neither", "CAJERO", "N", "N", false, false},
        {"user who may only delete", "BORRA", "N", "S", false, true},
    };
    // The inserted users stay in the database from one turn to the next, which is why the cases
    // use different codes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case has an empty code: no row is added and the session stays without a user,
        // so the window must deny both rights without finding a row.
        if (*c.user)
            addUser(c.user, "S", c.changesPrice, c.deletes);
        logIn(c.user, *c.user != '\0');
        TFProPuntoVenta w(dm, nullptr, printers);
        EXPECT_EQ(w.formState().userMayChangePrice, c.mayChangePrice);
        EXPECT_EQ(w.formState().userMayDeleteItems, c.mayDelete);
    }
}

TEST_P(PointOfSale, ACashierCannotTypeTheNumberDrawerOrSellerAndOnlyAnAdministratorSeesTheEcfButton)
{
    struct Case {
        const char* name;
        bool cashier;
        bool administrator;
    };
    const Case cases[] = {{"cashier", true, false}, {"clerk", false, false}, {"administrator", false, true}};
    // The row holds both rights and is no cashier's, so what changes between the cases comes from
    // the two session flags alone.
    addUser("USUARIO", "N", "S", "S");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logIn("USUARIO", c.cashier);
        s.UserIsAdministrator = c.administrator;
        TFProPuntoVenta w(dm, nullptr, printers);
        for (const char* name : {"editfac_codigo", "editcaj_codigo", "editven_codigo"})
            EXPECT_EQ(edit(&w, name)->isEnabled(), !c.cashier) << name;
        // The window is never shown here, so isVisible() would be false in all three cases;
        // isVisibleTo() tells whether the button would appear if the window did.
        EXPECT_EQ(button(&w, "btn_ecf")->isVisibleTo(&w), c.administrator);
    }
}

// The customer, seller and drawer boxes are filled without anyone typing, the cursor ends in the
// article box ready for the first item, and no message may come up on the way.
TEST_P(PointOfSale, TheFirstActivationPutsTheDefaultsOfTheBillingParameters)
{
    auto w = open();
    EXPECT_FALSE(w->formState().defaultsPending);
    EXPECT_EQ(s.CurrentFormName, "fpropuntoventa");
    EXPECT_EQ(edit(w.get(), "editTdo_codigo")->text(), "FC");
    EXPECT_FALSE(edit(w.get(), "editdocumento")->text().isEmpty());
    EXPECT_EQ(edit(w.get(), "editclt_codigo")->text(), s.PresetCustomerCode);
    // Without this check two blank texts would satisfy the comparison above.
    EXPECT_FALSE(s.PresetCustomerCode.isEmpty());
    EXPECT_FALSE(edit(w.get(), "editcliente")->text().isEmpty());
    EXPECT_EQ(edit(w.get(), "editven_codigo")->text(), "01");
    EXPECT_EQ(edit(w.get(), "editcaj_codigo")->text(), "01");
    EXPECT_EQ(w->formState().drawerShift, "1");
    EXPECT_EQ(w->formState().warehouse, s.DefaultWarehouse);
    EXPECT_EQ(QApplication::focusWidget(), edit(w.get(), "editart_codigo"));
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
}

// The ticket port: line 1 of the fixed folder's file; the default printer's name
// only when that line is blank.
TEST_P(PointOfSale, TheTicketPortComesFromTheFileAndTheDefaultPrinterOnlyFillsABlankLine)
{
    struct Case {
        const char* name;
        const char* file;  // nullptr: no file
        const char* printer;
        const char* port;
        bool isPrinter;
        bool missing;
        const char* message;
    };
    const Case cases[] = {
        {"no file", nullptr, "Termica", "LPT1", false, false, ""},
        {"port on line 1", "COM3\n", "Termica", "COM3", false, false, ""},
        {"blank line 1", "\n\n", "Termica", "Termica", true, true, ""},
        {"blank line 1, no printer", "\n", "", "", false, true, "No hay printer por defecto"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the file of the previous turn, so a case with a null file really has none
        // wherever it stands in the table.
        QFile::remove(fixed.filePath("puertopvta.txt"));
        if (c.file)
            WriteText(fixed.filePath("puertopvta.txt"), c.file);
        printers->defaultName = c.printer;
        prompt.clear();
        // The port is settled in the constructor, so the window need not be shown.
        TFProPuntoVenta w(dm, nullptr, printers);
        EXPECT_EQ(w.formState().ticketPort, c.port);
        EXPECT_EQ(w.formState().ticketPortIsPrinter, c.isPrinter);
        EXPECT_EQ(w.formState().ticketPortMissing, c.missing);
        EXPECT_EQ(prompt.shown.join(" | "), c.message);
    }
}

// Calls the function directly with its own fake, prompt and state. It needs neither window nor
// database, so it is a plain TEST outside the parameterised suite.
TEST(GetDefaultPrinter, AFailureReadingTheNameIsShownAndThePortStaysBlank)
{
    FakePrinters printers;
    printers.readFailure = "El servicio de impresión no responde";
    ScriptedPrompt prompt;
    PosFormState state;
    // Starts from a blank port, the condition in which the default printer is asked for at all.
    state.ticketPort.clear();
    EXPECT_FALSE(GetDefaultPrinter(printers, prompt, state));
    // Two messages in this order: the text of the thrown failure, then the general one for having
    // no name to use.
    EXPECT_EQ(prompt.shown, QStringList({"El servicio de impresión no responde", "No hay printer por defecto"}));
    EXPECT_EQ(state.ticketPort, "");
    EXPECT_FALSE(state.ticketPortIsPrinter);
}

// F12 opens the drawer only between sales; in the grid only Ctrl+F12 does.
TEST_P(PointOfSale, TheDrawerKickGoesToThePortFileOnlyWhileTheGridIsEmpty)
{
    struct Case {
        const char* name;
        bool inGrid;
        Qt::KeyboardModifiers modifiers;
        bool withItem;
        bool kicks;
    };
    // The sale must be empty in either place. Ctrl+F12 in the grid sends the kick with no item and
    // sends nothing with one item, just as F12 does in the article box.
    const Case cases[] = {
        {"F12 in the article field, empty grid", false, Qt::NoModifier, false, true},
        {"F12 in the article field, one item", false, Qt::NoModifier, true, false},
        {"F12 alone in the grid", true, Qt::NoModifier, false, false},
        {"Ctrl+F12 in the grid", true, Qt::ControlModifier, false, true},
        {"Ctrl+F12 in the grid, one item", true, Qt::ControlModifier, true, false},
    };
    usePortFile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A kick left by the previous case would otherwise be read as this one's.
        QFile::remove(ticketFile());
        auto w = open();
        if (c.withItem)
            w->setLines({line("A1", 1, 10)});
        // The cast gives both branches a common pointer type, as a table and a line edit do not
        // convert to each other.
        QWidget* target = c.inGrid ? static_cast<QWidget*>(grid(w.get())) : edit(w.get(), "editart_codigo");
        target->setFocus();
        QTest::keyClick(target, Qt::Key_F12, c.modifiers);
        EXPECT_EQ(ReadAll(ticketFile()), c.kicks ? CashDrawerKickBytes() : QByteArray());
    }
    // The port came from the file, so nothing may have gone to a printer queue in any of the
    // cases.
    EXPECT_TRUE(printers->jobs.isEmpty());
}

// A port taken from the default printer is a printer's name: the kick goes to its
// queue, and no file of that name appears.
TEST_P(PointOfSale, TheKickReachesADefaultPrinterThroughItsQueueNotAFileOfItsName)
{
    WriteText(fixed.filePath("puertopvta.txt"), "\n");
    auto w = open();
    // Everything below depends on the blank line having been replaced by the printer's name, so
    // the test stops here if it was not.
    ASSERT_TRUE(w->formState().ticketPortIsPrinter);
    QTest::keyClick(edit(w.get(), "editart_codigo"), Qt::Key_F12);
    ASSERT_EQ(printers->jobs.size(), 1);
    EXPECT_EQ(printers->jobs.first().first, "Termica");
    EXPECT_EQ(printers->jobs.first().second, CashDrawerKickBytes());
    EXPECT_FALSE(QFile::exists(fixed.filePath("Termica")));
    // A printer's name opened as a relative path would create the file in the working folder, so
    // that folder is checked as well as the fixed one.
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("Termica")));
}

// Clearing by a cashier without usr_borra_item needs a supervisor who holds it,
// unless the sale may be saved without printing or was just printed.
TEST_P(PointOfSale, ClearingByACashierWithoutTheRightAsksASupervisor)
{
    struct Case {
        const char* name;
        std::optional<const char*> approverRight;  // no value: the prompt was cancelled
        bool justPrinted;
        bool cleared;
        int prompts;
        const char* message;
    };
    // The last case has no approver and still clears: with justPrinted set the supervisor is not
    // asked at all, hence zero prompts. In the others one prompt is expected, and a refusal or a
    // cancellation leaves the sale as it was; only the refusal gives a message.
    const Case cases[] = {
        {"cancelled", std::nullopt, false, false, 1, ""},
        {"supervisor without the right", "N", false, false, 1, "STOP!!! Usted no Puede Limpiar esta pantalla"},
        {"supervisor with the right", "S", false, true, 1, ""},
        {"just printed", std::nullopt, true, true, 0, ""},
    };
    cashierWithoutRights();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = open();
        int prompts = 0;
        // Stands in for the supervisor's login and counts how often it is asked. It refers to the
        // counter and to the current case, both of which live as long as it is used in this turn.
        w->setSupervisorAuthorisation([&]() -> std::optional<Row> {
            ++prompts;
            if (!c.approverRight)
                return std::nullopt;
            Row r;
            r.insert("usr_borra_item", QString::fromLatin1(*c.approverRight));
            return r;
        });
        w->setLines({line("A1", 1, 10)});
        w->formState().justPrinted = c.justPrinted;
        prompt.clear();
        w->btnLimpiarClick();
        EXPECT_EQ(prompts, c.prompts);
        EXPECT_EQ(w->sale().lines.isEmpty(), c.cleared);
        // One line plus the blank row makes 2; after clearing, the blank row is left alone.
        EXPECT_EQ(grid(w.get())->rowCount(), c.cleared ? 1 : 2);
        EXPECT_EQ(prompt.shown.join(" | "), c.message);
        if (c.cleared) {
            // Clearing starts a new sale: the default document type is back in its box and the
            // total in section 5 is zero.
            EXPECT_EQ(edit(w.get(), "editTdo_codigo")->text(), "FC");
            EXPECT_EQ(w->totalsSection(5), "0.00");
        }
    }
}

// Calls limpiar() directly and looks at its answer. A supervisor without the right gets a
// different message here from the one of the clear button.
TEST_P(PointOfSale, TheCtrlF9GateLetsThroughOnlyAUserOrSupervisorHoldingTheRight)
{
    struct Case {
        const char* name;
        bool userHoldsRight;
        std::optional<const char*> approverRight;
        bool answer;
        int prompts;
        const char* message;
    };
    const Case cases[] = {
        {"user holds the right", true, std::nullopt, true, 0, ""},
        {"cancelled", false, std::nullopt, false, 1, ""},
        {"supervisor without it", false, "N", false, 1, "Usted no tiene acceso a limpiar la pantalla."},
        {"supervisor with it", false, "S", true, 1, ""},
    };
    cashierWithoutRights();
    auto w = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One window serves all the cases, so the right is set in its form state; the user's row,
        // which denies it, was read when the window was built.
        w->formState().userMayDeleteItems = c.userHoldsRight;
        int prompts = 0;
        w->setSupervisorAuthorisation([&]() -> std::optional<Row> {
            ++prompts;
            if (!c.approverRight)
                return std::nullopt;
            Row r;
            r.insert("usr_borra_item", QString::fromLatin1(*c.approverRight));
            return r;
        });
        prompt.clear();
        EXPECT_EQ(w->limpiar(), c.answer);
        EXPECT_EQ(prompts, c.prompts);
        EXPECT_EQ(prompt.shown.join(" | "), c.message);
    }
}

TEST_P(PointOfSale, CloseIsRefusedWhileTheTotalIsAboveZeroAndTheBackdropFollowsTheWindow)
{
    TFProPuntoVenta* w = new TFProPuntoVenta(dm, nullptr, printers);
    // The window deletes itself when closed, so it is made with new and watched through a
    // QPointer, which turns null once the object is gone.
    w->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TFProPuntoVenta> guard(w);
    auto* backdrop = new Tffondopuntoventa(dm);
    QPointer<Tffondopuntoventa> backdropGuard(backdrop);
    backdrop->show();
    w->show();

    PosTotals totals;
    // One cent is 100 units, so a unit is a ten-thousandth. This is the smallest amount that shows
    // in two decimals, and it is enough to block closing.
    totals.total = Money::fromUnits(100);  // 0.01
    w->setTotals(totals);
    button(w, "BitBtn5")->click();
    EXPECT_EQ(prompt.shown, QStringList({"STOP!!! Antes de cerrar, debe completar esta transacción."}));
    EXPECT_TRUE(w->isVisible());

    w->setTotals(PosTotals{});
    button(w, "BitBtn5")->click();
    // Qt deletes a window closed this way from the event loop, so the loop has to run before the
    // pointers are looked at.
    QTest::qWait(20);
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(s.PointOfSaleClosed);
    EXPECT_FALSE(s.PointOfSaleOpen);
    EXPECT_TRUE(s.StockControlEnabled);
    // The test never closes the backdrop itself; it goes as a consequence of the point of sale
    // closing.
    EXPECT_TRUE(backdropGuard.isNull());
}

TEST_P(PointOfSale, TheBackdropCoversTheScreenWithoutAWindowManagerGrantingIt)
{
    // A plain show: no window manager sizes it.
    Tffondopuntoventa backdrop(dm);
    backdrop.show();
    ASSERT_NE(backdrop.screen(), nullptr);
    // Compares position as well as size. The available geometry leaves out areas such as task
    // bars, so the backdrop is expected to stay clear of them.
    EXPECT_EQ(backdrop.geometry(), backdrop.screen()->availableGeometry());
}

// F4 runs the print flow (TFProPuntoVentaSaveTest prints a sale): on an empty sale
// it prints nothing and no longer says the option is not available.
TEST_P(PointOfSale, ThePrintKeyRunsThePrintFlow)
{
    WriteText(settings.filePath("puertopvta.txt"), "");
    db().execute("UPDATE parametro_caja SET par_guardar_sinimprimir = ? WHERE cia_codigo = ?", {"s", "01"});
    auto w = open();
    QLineEdit* article = edit(w.get(), "editart_codigo");
    prompt.clear();
    QTest::keyClick(article, Qt::Key_F4);
    // Rules out this one text; other messages of the print flow would not fail the test, since the
    // whole list is not compared.
    EXPECT_FALSE(prompt.shown.contains("Opción no disponible."));
    // Counts invoices without a filter, which works because an untouched sample holds none.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM facturas").toInt(), 0);
}

TEST_P(PointOfSale, F8OpensAndClosesThePriceInquiryPanel)
{
    auto w = open();
    auto* panel = w->findChild<QFrame*>("panelprecio");
    ASSERT_NE(panel, nullptr);
    QTest::keyClick(edit(w.get(), "editart_codigo"), Qt::Key_F8);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), edit(w.get(), "edipart_codigo"));
    // Some text is needed here, or the blank box after closing would not show that closing clears
    // it.
    edit(w.get(), "edipart_codigo")->setText("X");
    // The second F8 is pressed inside the panel's own box, where the cursor now is, so the key has
    // to work there as well as in the article box.
    QTest::keyClick(edit(w.get(), "edipart_codigo"), Qt::Key_F8);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(edit(w.get(), "edipart_codigo")->text(), "");
    EXPECT_EQ(QApplication::focusWidget(), edit(w.get(), "editart_codigo"));
}

TEST_P(PointOfSale, BothWindowsAreRegisteredByClassName)
{
    WindowRegistry registry;
    // Only the names are looked up; no window is created through the registry.
    RegisterPointOfSaleWindows(registry, dm);
    EXPECT_TRUE(registry.contains("TFProPuntoVenta"));
    EXPECT_TRUE(registry.contains("Tffondopuntoventa"));
}

// Gives the suite the parameters it runs with. The TEST_P tests further down are covered too,
// because GoogleTest combines tests and parameters when the program starts, not where this line
// stands.
QUORBIT_ON_ALL_ENGINES(PointOfSale);

}  // namespace

namespace {

TEST_P(PointOfSale, AnArticleCodeAndEnterPutTheLineInTheGrid)
{
    // Sets the flag on the company's articles before the window opens, so that article 0001 can be
    // billed.
    db().execute("UPDATE articulos SET art_ind_facturable = ? WHERE cia_codigo = ?", {"S", "01"});
    auto w = open();
    QLineEdit* article = edit(w.get(), "editart_codigo");
    article->setFocus();
    // Sends real key events, so the line goes in through the same Enter handling a cashier would
    // trigger.
    QTest::keyClicks(article, "0001");
    QTest::keyClick(article, Qt::Key_Return);
    QLineEdit* quantity = edit(w.get(), "editcantidad");
    // The quantity is typed only if Enter on the article moved the cursor to its box; otherwise
    // the keys would go to a box that is not waiting for them.
    if (QApplication::focusWidget() == quantity) {
        QTest::keyClicks(quantity, "2");
        QTest::keyClick(quantity, Qt::Key_Return);
    }
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
    ASSERT_EQ(w->sale().lines.size(), 1);
    EXPECT_EQ(grid(w.get())->item(0, 0)->text(), "0001");
    EXPECT_EQ(grid(w.get())->rowCount(), 2);
    // The sale has one line and section 0 reads 2, matching the quantity typed and not the number
    // of lines.
    EXPECT_EQ(w->totalsSection(0), "2");
}

}  // namespace

// ---------------------------------------------------------------------------------
// Header fields and the global discount

namespace {


// Asked when the number has no row in identificacion, even if a customer has it: customer 4 is
// found by his RNC only after this question is answered with yes.
const char* const kNotInRegistry = "RNC no encontrado en DGII. Desea continuar de todos modos?";

// Each header box refuses with its message and takes the cursor back, or shows what
// its check found. The sample: cash type FC and credit type FT (both e-CF E32), the
// cash customer 1, customer 3, and customer 4 with RNC 999000012 and receipt type E31.
TEST_P(PointOfSale, EachHeaderBoxRefusesOrShowsWhatItsCheckFound)
{
    struct Case {
        const char* name;
        // Runs before the window opens; an empty function means the sample is used as it stands.
        std::function<void()> setup;
        const char* documentType;  // typed into the type box first; "" keeps FC
        bool receiptTypeBox;       // the "NCF" button opens the receipt type box first
        const char* box;
        const char* typed;
        QList<bool> answers;
        QStringList shown;
        const char* focus;  // nullptr: wherever the window puts it
        QList<std::pair<const char*, const char*>> boxes;  // boxes and their texts afterwards
        const char* rncLabel;
    };
    // Returns the statement as a function to be run later, since the table of cases is built whole
    // before the first case starts. SQL and values are copied into it because the arguments are
    // gone by then.
    auto exec = [this](const QString& sql, const QVariantList& values) {
        return [this, sql, values] { db().execute(sql, values); };
    };
    // "131-23456-7" matches the registry row 131234567, so the dashes do not count in the search,
    // yet the box keeps them as typed. "1-23-456-789" also has 9 digits and passes the length
    // check, while 10 digits are refused. Its answers, yes and then no, continue past the registry
    // question and decline the new customer, which sends the cursor back to the RNC box.
    const Case cases[] = {
        {"a type code of five characters", {}, "", false, "editTdo_codigo", "FCXYZ", {},
         {"Tipo de documento no valido."}, "editTdo_codigo", {}, "RNC"},
        {"a credit type", {}, "", false, "editTdo_codigo", "FT", {}, {}, "editclt_codigo",
         {{"editdocumento", "FACTURA (EJEMPLO)"}, {"editncf_codigo", "E32"}}, "RNC"},
        {"receipt type B02", {}, "", true, "editncf_codigo", "B02", {}, {"STOP!!! Tipo de eCF no válido."},
         "editncf_codigo", {}, "NCF"},
        // The receipt type is read as typed: the row of "e32" stands in for a server that
        // compares codes without regard to case.
        {"receipt type e32",
         exec("INSERT INTO comprobantes_fiscales (cia_codigo, ncf_codigo, ncf_descripcion, ncf_ind_credito_fiscal) "
              "VALUES (?, ?, ?, ?)",
              {"01", "e32", "FACTURA DE CONSUMO ELECTRONICA", "N"}),
         "", true, "editncf_codigo", "e32", {}, {}, nullptr,
         {{"editncf_codigo", "e32"}}, "RNC"},
        {"an RNC of 10 digits", {}, "", false, "editrnc", "1234567890", {}, {"STOP!!! Este RNC no es válido"},
         "editrnc", {}, "RNC"},
        {"9 digits and three dashes pass the length check", {}, "", false, "editrnc", "1-23-456-789",
         {true, false}, {kNotInRegistry, "RNC no encontrado. Desea crearlo como cliente?"}, "editrnc", {}, "RNC"},
        {"an RNC of the taxpayer registry",
         exec("INSERT INTO identificacion (identificacion, descripcion) VALUES (?, ?)",
              {"131234567", "FERRETERIA EL MARTILLO SRL"}),
         "", false, "editrnc", "131-23456-7", {}, {}, "editart_codigo",
         {{"editcliente", "FERRETERIA EL MARTILLO SRL"}, {"editrnc", "131-23456-7"}}, "RNC"},
        {"the cash customer on a credit type", {}, "FT", false, "editclt_codigo", "1", {},
         {"No puede hacer una factura a credito con este cliente."}, "editclt_codigo", {}, "RNC"},
        {"a 9-character cédula loads its customer",
         exec("UPDATE clientes SET clt_cedula = ? WHERE cia_codigo = ? AND clt_codigo = ?", {"001234567", "01", "3"}),
         "", false, "editclt_codigo", "001234567", {}, {}, "editclt_codigo",
         {{"editclt_codigo", "3"}, {"editcliente", "CLIENTE DE EJEMPLO DOS   RNC: "}}, "RNC"},
        {"an unknown seller", {}, "", false, "editven_codigo", "99", {},
         {"Vendedor no encontrado. Por favor verifique."}, "editven_codigo", {{"editvendedor", ""}}, "RNC"},
        {"a closed drawer", {}, "", false, "editcaj_codigo", "02", {}, {"Esta caja no esta abierta: 02"},
         "editcaj_codigo", {{"editcaj_codigo", ""}}, "RNC"},
        {"a customer found by RNC",
         exec("UPDATE clientes SET clt_paga_itbis = ?, clt_aplica_descuento = ? WHERE cia_codigo = ? AND "
              "clt_codigo = ?",
              {"N", "N", "01", "4"}),
         "", false, "editrnc", "999000012", {true}, {kNotInRegistry}, "editart_codigo",
         {{"editclt_codigo", "4"}, {"editcliente", "EMPRESA CLIENTE DE EJEMPLO, S.R.L. "}, {"editrnc", "999000012"},
          {"editncf_codigo", "E31"}},
         "RNC"},
        // The customer found by RNC goes through the customer's checks. (No default
        // customer here, so that the cursor leaves the customer box on the credit type
        // without the cash customer's refusal.)
        {"a customer found by RNC with suspended credit on a credit type",
         [this] {
             // Both updates outlast this case, and without a default customer the earlier cases
             // would open differently, so it stands last in the table.
             db().execute("UPDATE clientes SET clt_cs_cheque_devuelto = ? WHERE cia_codigo = ? AND clt_codigo = ?",
                          {"S", "01", "4"});
             db().execute("UPDATE parametros_fac SET par_clt_codigo = ? WHERE cia_codigo = ?", {"", "01"});
         },
         "FT", false, "editrnc", "999000012", {true},
         {kNotInRegistry, "Este cliente tiene el credito suspendido. Pase por el depto de Cuentas por cobrar."},
         "editclt_codigo", {}, "RNC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.setup)
            c.setup();
        auto w = open();
        // The document type is entered and left first, so the check of the box under test already
        // sees a credit type.
        if (*c.documentType)
            TypeAndLeave(edit(w.get(), "editTdo_codigo"), c.documentType);
        if (c.receiptTypeBox)
            button(w.get(), "Button1")->click();
        // Drops messages raised while the type was being changed, leaving those of the box under
        // test.
        prompt.clear();
        // The answers must be waiting before the box is left, because the questions come up while
        // TypeAndLeave is still running.
        for (bool answer : c.answers)
            prompt.queueAnswer(answer);
        TypeAndLeave(edit(w.get(), c.box), c.typed);
        // Compares the full list, so an extra message, a missing one or a changed order fails the
        // case.
        EXPECT_EQ(prompt.shown, c.shown);
        if (c.focus) {
            EXPECT_EQ(QApplication::focusWidget(), edit(w.get(), c.focus));
        }
        for (const auto& [name, text] : c.boxes)
            EXPECT_EQ(edit(w.get(), name)->text(), QString::fromUtf8(text)) << name;
        EXPECT_EQ(w->findChild<QLabel*>("lbrnc")->text(), c.rncLabel);
        // The label and the receipt type box go together. After the refused B02 the label still
        // reads "NCF" and the box stays open; after the accepted e32 the label is "RNC" again and
        // the box is hidden.
        EXPECT_EQ(edit(w.get(), "editncf_codigo")->isVisible(), QLatin1String(c.rncLabel) == "NCF");
    }
}

// What the header checks found decides what may be typed: the name of a credit
// type's customer is his own, the date only for a type that lets it change; and
// "Anticipo" opens only for a customer holding an advance.
TEST_P(PointOfSale, TheHeaderChecksDecideWhatMayBeTypedAndWhetherAdvancesOpen)
{
    struct Case {
        const char* name;
        std::function<void()> setup;
        const char* box;
        const char* typed;
        bool nameReadOnly;
        bool dateReadOnly;
        bool advances;
    };
    auto exec = [this](const QString& sql, const QVariantList& values) {
        return [this, sql, values] { db().execute(sql, values); };
    };
    // The third case lets the date of FC change and that row stays changed, so the two customer
    // cases after it expect an editable date although they set nothing themselves. The advance
    // belongs to customer 2, so customer 3 still has none.
    const Case cases[] = {
        {"a cash type", {}, "editTdo_codigo", "FC", false, true, false},
        {"a credit type", {}, "editTdo_codigo", "FT", true, true, false},
        {"a type whose date may change",
         exec("UPDATE tipos_documentos SET tdo_modificar_fecha = ? WHERE cia_codigo = ? AND tdo_codigo = ?",
              {"S", "01", "FC"}),
         "editTdo_codigo", "FC", false, false, false},
        {"a customer holding an advance",
         exec("INSERT INTO transacciones_cxc (cia_codigo, loc_codigo, tdo_codigo, cxc_codigo, cxc_item, clt_codigo, "
              "cxc_balance) VALUES (?, ?, ?, ?, ?, ?, ?)",
              {"01", "01", "AN", 1, 1, "2", 500}),
         "editclt_codigo", "2", false, false, true},
        {"a customer without one", {}, "editclt_codigo", "3", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.setup)
            c.setup();
        auto w = open();
        prompt.clear();
        // Typing FC over the default FC is not idle: leaving the box runs the check whose results
        // are compared below.
        TypeAndLeave(edit(w.get(), c.box), c.typed);
        EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
        EXPECT_EQ(edit(w.get(), "editcliente")->isReadOnly(), c.nameReadOnly);
        EXPECT_EQ(edit(w.get(), "editfac_fecha")->isReadOnly(), c.dateReadOnly);
        EXPECT_EQ(button(w.get(), "btnAnticipo")->isEnabled(), c.advances);
    }
}

// A box is left when the cursor moves to another box of the window, not when another
// window (a message, a dialog) takes it for a while.
TEST_P(PointOfSale, AnotherWindowTakingTheCursorRunsNoCheck)
{
    auto w = open();
    QLineEdit* seller = edit(w.get(), "editven_codigo");
    seller->setFocus();
    // The box already holds the default seller 01; selecting it makes the typed 99 replace it
    // instead of being added to it.
    seller->selectAll();
    QTest::keyClicks(seller, "99");
    prompt.clear();
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // Seller 99 does not exist, so a check run at this point would have left its message here.
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();

    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    // Moving to another box of the same window is what finally counts as leaving the seller box,
    // even though the cursor was away in between.
    edit(w.get(), "editdfa_comentario")->setFocus();
    // Exactly one message shows that the check was put off, not run twice; the cursor is then back
    // on the seller.
    EXPECT_EQ(prompt.shown, QStringList({"Vendedor no encontrado. Por favor verifique."}));
    EXPECT_EQ(QApplication::focusWidget(), seller);
}

// A customer found by RNC brings his own flags, not the previous customer's.
TEST_P(PointOfSale, ACustomerFoundByRncBringsHisOwnFlags)
{
    db().execute("UPDATE clientes SET clt_paga_itbis = ?, clt_aplica_descuento = ?, clt_aplica_oferta = ? "
                 "WHERE cia_codigo = ? AND clt_codigo = ?",
                 {"N", "N", "N", "01", "4"});
    // Customer 1, the default one, gets the opposite discount and offer flags, so a flag left over
    // from him would show after customer 4 is found.
    db().execute("UPDATE clientes SET clt_aplica_descuento = ?, clt_aplica_oferta = ? WHERE cia_codigo = ? AND "
                 "clt_codigo = ?",
                 {"S", "S", "01", "1"});
    auto w = open();
    // If the first customer did not start with these flags set, finding them off later would prove
    // nothing.
    ASSERT_TRUE(w->formState().customerPaysItbis);
    ASSERT_TRUE(w->formState().customerTakesDiscounts);
    // Answers the registry question, the one question expected here, because customer 4 has the
    // RNC but the registry does not.
    prompt.queueAnswer(true);
    TypeAndLeave(edit(w.get(), "editrnc"), "999000012");
    EXPECT_EQ(w->sale().header.customerCode, "4");
    EXPECT_FALSE(w->formState().customerPaysItbis);
    EXPECT_FALSE(w->formState().customerTakesDiscounts);
    EXPECT_FALSE(w->formState().customerTakesOffers);
}

// A buyer known nowhere is typed in the walk-in customer's dialog, which starts from
// the number given; its values become the sale's.
TEST_P(PointOfSale, ANewBuyerIsTypedInTheWalkInCustomerDialog)
{
    struct Case {
        const char* name;
        bool accept;
        const char* customerName;  // the name box: the cash customer's stays until one is typed
        const char* walkInName;
        const char* phone;
        const char* focus;
    };
    const Case cases[] = {
        {"accepted", true, "PEDRO MARTINEZ", "PEDRO MARTINEZ", "809-555-0101", "editart_codigo"},
        {"cancelled", false, "CLIENTE CONTADO", "", "", "editcliente"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = open();
        QString idShown;
        const bool accept = c.accept;
        // Arranged before the box is left, because the modal dialog holds up TypeAndLeave until it
        // closes. The number shown is copied out to the test, as the dialog may be gone by the
        // time it is compared.
        WhenModal<TFDatosCliente>([&idShown, accept](TFDatosCliente* d) {
            idShown = child<QLineEdit>(d, "editclt_cedula")->text();
            // The same name and phone are typed in both cases, so the cancelled one shows that
            // they are dropped and not taken over.
            child<QLineEdit>(d, "editclt_nombres")->setText("PEDRO MARTINEZ");
            child<QLineEdit>(d, "editclt_telefono")->setText("809-555-0101");
            child<QPushButton>(d, accept ? "btnOK" : "btnCancel")->click();
        });
        prompt.clear();
        // Two yes answers are needed: go on without the registry, then create the customer, which
        // opens the dialog.
        prompt.queueAnswer(true);
        prompt.queueAnswer(true);
        // Eleven digits with no matching customer: the length is accepted, unlike ten digits, and
        // the search ends without a result.
        TypeAndLeave(edit(w.get(), "editrnc"), "00112345678");
        EXPECT_EQ(prompt.shown, QStringList({kNotInRegistry, "RNC no encontrado. Desea crearlo como cliente?"}));
        EXPECT_EQ(idShown, "00112345678");
        EXPECT_EQ(edit(w.get(), "editcliente")->text(), c.customerName);
        EXPECT_EQ(w->sale().header.customerName, c.customerName);
        EXPECT_EQ(w->formState().walkInCustomer.name, c.walkInName);
        EXPECT_EQ(w->formState().walkInCustomer.phone, c.phone);
        // The number is kept even when the dialog is cancelled, while name and phone stay blank.
        // The sale then keeps the cash customer's name and the cursor goes to the name box.
        EXPECT_EQ(w->formState().walkInCustomer.idNumber, "00112345678");
        EXPECT_EQ(edit(w.get(), "editrnc")->text(), "00112345678");
        EXPECT_TRUE(edit(w.get(), "editart_codigo")->isEnabled());
        // The window takes the cursor back once it is active again after the dialog.
        EXPECT_EQ(w->focusWidget(), edit(w.get(), c.focus));
    }
}

// "Descto Global": a supervisor who may change prices opens the box with his own
// limit; a percent above it is refused, one within it is applied to every line that
// allows a discount and the totals are drawn again, the ITBIS staying inside the
// discounted price. A text that is no number is refused as one above the limit is.
TEST_P(PointOfSale, TheGlobalDiscountStaysWithinTheApproversLimit)
{
    struct Case {
        const char* name;
        std::optional<std::pair<const char*, double>> approver;  // usr_modifica_precio, usr_descuento_venta
        const char* typed;                                       // nullptr: the box does not open
        QStringList shown;
        bool panelOpen;
        const char* lineDiscount;
        QStringList totals;  // sections 1 to 5
    };
    // The sale already holds a line of 100, yet the totals read zero: setLines does not draw them,
    // so a refused or cancelled discount leaves them untouched.
    const QStringList zero{"0.00", "0.00", "0.00", "0.00", "0.00"};
    // For the accepted case, the price of 100 contains 18 percent tax: 100 / 1.18 = 84.75 before
    // tax, a 10 percent discount of 8.48 leaves 76.27, the tax on that is 13.73, and the total is
    // 90.00. "1,0" and "10%" are refused whole, not read as 1 or 10.
    const Case cases[] = {
        {"cancelled", std::nullopt, nullptr, {}, false, "0.00", zero},
        {"approver without the right", std::pair{"N", 50.0}, nullptr, {"Usted no puede dar ningun descuento."}, false,
         "0.00", zero},
        {"above the approver's limit", std::pair{"S", 10.0}, "15",
         {"STOP!!! Este descuento no es válido para este usuario."}, true, "0.00", zero},
        {"within the approver's limit", std::pair{"S", 10.0}, "10", {}, false, "10.00",
         {"84.75", "8.48", "76.27", "13.73", "90.00"}},
        {"a comma typed for the point", std::pair{"S", 10.0}, "1,0", {"'1,0' no es un número válido."}, true,
         "0.00", zero},
        {"a percent sign", std::pair{"S", 10.0}, "10%", {"'10%' no es un número válido."}, true, "0.00", zero},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = open();
        // Hands over the approver's row: the first column decides whether the box opens, the
        // second is the highest percent he may give. Without a value the prompt counts as
        // cancelled and no message follows.
        w->setSupervisorAuthorisation([&c]() -> std::optional<Row> {
            if (!c.approver)
                return std::nullopt;
            Row r;
            r.insert("usr_modifica_precio", QString::fromLatin1(c.approver->first));
            r.insert("usr_descuento_venta", c.approver->second);
            return r;
        });
        PosLine taxed = line("0001", 1, 100);
        taxed.taxed = true;
        taxed.itbisPercent = 18;
        // The global percent goes only to lines marked this way; with the mark off, the discount
        // column would stay at 0.00.
        taxed.allowsDiscount = true;
        w->setLines({taxed});
        auto* panel = w->findChild<QFrame*>("panelDescto");
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(panel->isVisible());
        prompt.clear();
        button(w.get(), "btndescto")->click();
        // Checked before anything is typed, to separate opening the panel, which depends on the
        // approver's right, from the later check of the percent.
        EXPECT_EQ(panel->isVisible(), c.typed != nullptr);
        if (c.typed)
            TypeAndLeave(edit(w.get(), "editdescuentogbl"), c.typed);
        EXPECT_EQ(prompt.shown, c.shown);
        EXPECT_EQ(panel->isVisible(), c.panelOpen);
        // Button and panel take turns: a refused percent keeps the panel open with the cursor in
        // its box, and an accepted one closes it and brings the button back.
        EXPECT_EQ(button(w.get(), "btndescto")->isVisible(), !c.panelOpen);
        if (c.panelOpen) {
            EXPECT_EQ(QApplication::focusWidget(), edit(w.get(), "editdescuentogbl"));
        }
        // Column 4 is the discount column, so this shows whether the percent reached the line
        // itself and not just the totals.
        EXPECT_EQ(grid(w.get())->item(0, 4)->text(), c.lineDiscount);
        QStringList totals;
        for (int section = 1; section <= 5; ++section)
            totals << w->totalsSection(section);
        EXPECT_EQ(totals, c.totals);
        // The total box is still blank, not "0.00", until the totals are first drawn; after the
        // accepted discount it repeats section 5, "90.00".
        EXPECT_EQ(edit(w.get(), "edittotal")->text(), c.totals.last() == "0.00" ? QString() : c.totals.last());
    }
}

}  // namespace
