#include "pos/ui/TFProPuntoVenta.h"

#include "platform/Errors.h"
#include "platform/ui/WindowRegistry.h"
#include "pos/ui/PosWindows.h"
#include "pos/ui/SystemPrinters.h"
#include "pos/ui/Tffondopuntoventa.h"
#include "session/CashDrawer.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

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
    QString defaultName;
    QString readFailure;
    QList<std::pair<QString, QByteArray>> jobs;

    QString defaultPrinterName() override
    {
        if (!readFailure.isEmpty())
            throw UserError(readFailure);
        return defaultName;
    }
    void sendRaw(const QString& printer, const QByteArray& bytes) override { jobs.append({printer, bytes}); }
};

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// The sample database (company 01, location 01, document type FC, cash customer,
// seller 01, drawer 01 open) with the fixed folder and the settings folder in a
// throwaway folder.
class PointOfSale : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        qputenv("QUORBIT_HOME", fixed.path().toUtf8());
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentInventoryType = "01";
        s.CompanyCurrency = "DOP";
        s.LocationIssuesNcf = true;
        s.SettingsFolder = settings.path();
        dm.AttachMainDatabase(db());
        printers = std::make_shared<FakePrinters>();
        printers->defaultName = "Termica";
    }
    void TearDown() override
    {
        qunsetenv("QUORBIT_HOME");
        DatabaseTest::TearDown();
    }

    void addUser(const QString& code, const QString& cashier, const QString& changesPrice, const QString& deletes)
    {
        db().execute("INSERT INTO usuarios (usr_codigo, cia_codigo, usr_nombre, usr_estado, usr_ind_cajero, "
                     "usr_modifica_precio, usr_borra_item) VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {code, "01", code, "A", cashier, changesPrice, deletes});
    }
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

    std::unique_ptr<TFProPuntoVenta> open()
    {
        auto w = std::make_unique<TFProPuntoVenta>(dm, nullptr, printers);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w;
    }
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
    void usePortFile() { WriteText(fixed.filePath("puertopvta.txt"), ticketFile().toUtf8() + "\n"); }

    QTemporaryDir fixed;
    QTemporaryDir settings;
    Session s;
    Tfdatamodulo dm{s, prompt};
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
    EXPECT_EQ(g->rowCount(), 1);
    const QStringList titles{"Producto", "Descripción del Producto", "Cant.", "Precio", "Descto"};
    for (int c = 0; c < 23; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(g->isColumnHidden(c), c > 4 && c != 20);
        if (c < 5) {
            EXPECT_EQ(g->horizontalHeaderItem(c)->text(), titles.at(c));
        }
    }
    EXPECT_TRUE(s.PointOfSaleOpen);
    EXPECT_EQ(edit(&w, "editfac_fecha")->text(), db().serverDate().toString("dd/MM/yyyy"));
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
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
    addUser("USUARIO", "N", "S", "S");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        logIn("USUARIO", c.cashier);
        s.UserIsAdministrator = c.administrator;
        TFProPuntoVenta w(dm, nullptr, printers);
        for (const char* name : {"editfac_codigo", "editcaj_codigo", "editven_codigo"})
            EXPECT_EQ(edit(&w, name)->isEnabled(), !c.cashier) << name;
        EXPECT_EQ(button(&w, "btn_ecf")->isVisibleTo(&w), c.administrator);
    }
}

TEST_P(PointOfSale, TheFirstActivationPutsTheDefaultsOfTheBillingParameters)
{
    auto w = open();
    EXPECT_FALSE(w->formState().defaultsPending);
    EXPECT_EQ(s.CurrentFormName, "fpropuntoventa");
    EXPECT_EQ(edit(w.get(), "editTdo_codigo")->text(), "FC");
    EXPECT_FALSE(edit(w.get(), "editdocumento")->text().isEmpty());
    EXPECT_EQ(edit(w.get(), "editclt_codigo")->text(), s.PresetCustomerCode);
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
        QFile::remove(fixed.filePath("puertopvta.txt"));
        if (c.file)
            WriteText(fixed.filePath("puertopvta.txt"), c.file);
        printers->defaultName = c.printer;
        prompt.clear();
        TFProPuntoVenta w(dm, nullptr, printers);
        EXPECT_EQ(w.formState().ticketPort, c.port);
        EXPECT_EQ(w.formState().ticketPortIsPrinter, c.isPrinter);
        EXPECT_EQ(w.formState().ticketPortMissing, c.missing);
        EXPECT_EQ(prompt.shown.join(" | "), c.message);
    }
}

TEST(GetDefaultPrinter, AFailureReadingTheNameIsShownAndThePortStaysBlank)
{
    FakePrinters printers;
    printers.readFailure = "El servicio de impresión no responde";
    ScriptedPrompt prompt;
    PosFormState state;
    state.ticketPort.clear();
    EXPECT_FALSE(GetDefaultPrinter(printers, prompt, state));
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
        QFile::remove(ticketFile());
        auto w = open();
        if (c.withItem)
            w->setLines({line("A1", 1, 10)});
        QWidget* target = c.inGrid ? static_cast<QWidget*>(grid(w.get())) : edit(w.get(), "editart_codigo");
        target->setFocus();
        QTest::keyClick(target, Qt::Key_F12, c.modifiers);
        EXPECT_EQ(ReadAll(ticketFile()), c.kicks ? CashDrawerKickBytes() : QByteArray());
    }
    EXPECT_TRUE(printers->jobs.isEmpty());
}

// A port taken from the default printer is a printer's name: the kick goes to its
// queue, and no file of that name appears.
TEST_P(PointOfSale, TheKickReachesADefaultPrinterThroughItsQueueNotAFileOfItsName)
{
    WriteText(fixed.filePath("puertopvta.txt"), "\n");
    auto w = open();
    ASSERT_TRUE(w->formState().ticketPortIsPrinter);
    QTest::keyClick(edit(w.get(), "editart_codigo"), Qt::Key_F12);
    ASSERT_EQ(printers->jobs.size(), 1);
    EXPECT_EQ(printers->jobs.first().first, "Termica");
    EXPECT_EQ(printers->jobs.first().second, CashDrawerKickBytes());
    EXPECT_FALSE(QFile::exists(fixed.filePath("Termica")));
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
        EXPECT_EQ(grid(w.get())->rowCount(), c.cleared ? 1 : 2);
        EXPECT_EQ(prompt.shown.join(" | "), c.message);
        if (c.cleared) {
            EXPECT_EQ(edit(w.get(), "editTdo_codigo")->text(), "FC");
            EXPECT_EQ(w->totalsSection(5), "0.00");
        }
    }
}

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
    w->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TFProPuntoVenta> guard(w);
    auto* backdrop = new Tffondopuntoventa(dm);
    QPointer<Tffondopuntoventa> backdropGuard(backdrop);
    backdrop->show();
    w->show();

    PosTotals totals;
    totals.total = Money::fromUnits(100);  // 0.01
    w->setTotals(totals);
    button(w, "BitBtn5")->click();
    EXPECT_EQ(prompt.shown, QStringList({"STOP!!! Antes de cerrar, debe completar esta transacción."}));
    EXPECT_TRUE(w->isVisible());

    w->setTotals(PosTotals{});
    button(w, "BitBtn5")->click();
    QTest::qWait(20);
    EXPECT_TRUE(guard.isNull());
    EXPECT_TRUE(s.PointOfSaleClosed);
    EXPECT_FALSE(s.PointOfSaleOpen);
    EXPECT_TRUE(s.StockControlEnabled);
    EXPECT_TRUE(backdropGuard.isNull());
}

TEST_P(PointOfSale, TheBackdropCoversTheScreenWithoutAWindowManagerGrantingIt)
{
    // A plain show: no window manager sizes it.
    Tffondopuntoventa backdrop(dm);
    backdrop.show();
    ASSERT_NE(backdrop.screen(), nullptr);
    EXPECT_EQ(backdrop.geometry(), backdrop.screen()->availableGeometry());
}

TEST_P(PointOfSale, SaveAndPrintKeysSayTheOptionIsNotAvailableYet)
{
    WriteText(settings.filePath("puertopvta.txt"), "");
    db().execute("UPDATE parametro_caja SET par_guardar_sinimprimir = ? WHERE cia_codigo = ?", {"s", "01"});
    auto w = open();
    QLineEdit* article = edit(w.get(), "editart_codigo");
    for (Qt::Key key : {Qt::Key_F4, Qt::Key_F6}) {
        prompt.clear();
        QTest::keyClick(article, key);
        EXPECT_EQ(prompt.shown, QStringList({"Opción no disponible."}));
    }
}

TEST_P(PointOfSale, F8OpensAndClosesThePriceInquiryPanel)
{
    auto w = open();
    auto* panel = w->findChild<QFrame*>("panelprecio");
    ASSERT_NE(panel, nullptr);
    QTest::keyClick(edit(w.get(), "editart_codigo"), Qt::Key_F8);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), edit(w.get(), "edipart_codigo"));
    edit(w.get(), "edipart_codigo")->setText("X");
    QTest::keyClick(edit(w.get(), "edipart_codigo"), Qt::Key_F8);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(edit(w.get(), "edipart_codigo")->text(), "");
    EXPECT_EQ(QApplication::focusWidget(), edit(w.get(), "editart_codigo"));
}

TEST_P(PointOfSale, BothWindowsAreRegisteredByClassName)
{
    WindowRegistry registry;
    RegisterPointOfSaleWindows(registry, dm);
    EXPECT_TRUE(registry.contains("TFProPuntoVenta"));
    EXPECT_TRUE(registry.contains("Tffondopuntoventa"));
}

QUORBIT_ON_ALL_ENGINES(PointOfSale);

}  // namespace

namespace {

TEST_P(PointOfSale, AnArticleCodeAndEnterPutTheLineInTheGrid)
{
    db().execute("UPDATE articulos SET art_ind_facturable = ? WHERE cia_codigo = ?", {"S", "01"});
    auto w = open();
    QLineEdit* article = edit(w.get(), "editart_codigo");
    article->setFocus();
    QTest::keyClicks(article, "0001");
    QTest::keyClick(article, Qt::Key_Return);
    QLineEdit* quantity = edit(w.get(), "editcantidad");
    if (QApplication::focusWidget() == quantity) {
        QTest::keyClicks(quantity, "2");
        QTest::keyClick(quantity, Qt::Key_Return);
    }
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
    ASSERT_EQ(w->sale().lines.size(), 1);
    EXPECT_EQ(grid(w.get())->item(0, 0)->text(), "0001");
    EXPECT_EQ(grid(w.get())->rowCount(), 2);
    EXPECT_EQ(w->totalsSection(0), "2");
}

}  // namespace
