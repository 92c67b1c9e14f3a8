/*
 * Drives the invoice screen as a user would, by focus moves, typed keys and clicks, and checks the
 * boxes, the document behind them and the session shared with the rest of the program. The fixture
 * fills a session, attaches the test database to the data module, and then a test opens the screen
 * on its own, in a bare MDI area or inside the real main window. Rows and session values a screen
 * is to start from are put in place before it opens, because its defaults are set at the first
 * activation. Messages are collected by the prompt, which tests clear before the step whose
 * messages they compare.
 */
#include "invoicing/ui/TFProFacturas.h"

#include "platform/ui/WindowRegistry.h"
#include "schema/BaseSchema.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"
#include "session/ui/MainWindow.h"
#include "session/ui/UpdateNotice.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <map>
#include <ostream>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The sample database: company 01, location 01 issuing NCF, document types FC a cash
// invoice (the default) and FT a credit invoice, both of receipt type E32, DV a
// return, payment term 00 cash, cash box 01 open, default customer 1.
class InvoiceScreen : public DatabaseTest {
protected:
    // The session is left without a user on purpose: ActivationPutsTheDefaults relies on it for
    // the editable cash box, and tests that need a user set one before opening the screen.
    void SetUp() override
    {
        // The base set-up comes first, since the last step hands its database to the data module.
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CompanyCurrency = "DOP";
        s.LocationIssuesNcf = true;
        dm.AttachMainDatabase(db());
    }

    // The caller owns the window. Waiting until it is active matters, since activation is what
    // replaces the pending defaults with real ones; a test that read the boxes earlier could find
    // them empty. The check is an EXPECT because ASSERT cannot be used in a function that returns
    // a value.
    std::unique_ptr<TFProFacturas> open()
    {
        auto w = std::make_unique<TFProFacturas>(dm);
        w->show();
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w;
    }

    // Reports a missing box by its name, so a call whose result is dropped, as in
    // CreationBuildsTheNamedControls, is already a complete check. The failure does not stop the
    // test, and the null pointer is still returned.
    QLineEdit* edit(QWidget* w, const char* name)
    {
        auto* e = w->findChild<QLineEdit*>(QString::fromLatin1(name));
        EXPECT_NE(e, nullptr) << name;
        return e;
    }
    // The counterpart of edit() for push buttons; the type is part of the search, so a control of
    // that name but of another class counts as missing.
    QPushButton* button(QWidget* w, const char* name)
    {
        auto* b = w->findChild<QPushButton*>(QString::fromLatin1(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }

    // The screen inside a running main window (whose Enter walks the boxes), active.
    TFProFacturas* openInMainWindow()
    {
        // The login hook answers in place of a login by hand: it names a user and accepts, which
        // lets the main window start unattended.
        MainWindowHooks hooks;
        hooks.login = [](Tfdatamodulo& module, QWidget*) {
            module.session().CurrentUser = "ANA";
            return true;
        };
        // Kept in the fixture and not in a local, because the screen returned below lives inside
        // this window and must outlast this function.
        mainWindow = std::make_unique<TFMenuPrincipal>(dm, registry, hooks);
        // A null result stands for a start that failed; the callers assert on it before touching
        // the screen.
        if (mainWindow->startupRefused())
            return nullptr;
        // Set again after the startup and before the screen is created, so the screen starts from
        // the fixture's company and location and from no user, whatever the login left in the
        // session.
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentUser.clear();
        // Not held by a smart pointer: the sub-window takes the screen as its child and the MDI
        // area owns the sub-window, so the main window deletes it. Callers must not delete the
        // pointer.
        auto* w = new TFProFacturas(dm);
        QMdiSubWindow* frame = mainWindow->mdiArea()->addSubWindow(w);
        mainWindow->show();
        mainWindow->activateWindow();
        if (!QTest::qWaitForWindowActive(mainWindow.get()))
            return nullptr;
        frame->show();
        mainWindow->mdiArea()->setActiveSubWindow(frame);
        // Drops whatever the startup and the opening showed, so that a test can require an empty
        // list for its own steps.
        prompt.clear();
        return w;
    }

    // The order of these members matters. The data module is built from the session and so follows
    // it, and members are destroyed in reverse, so the main window goes before the registry and
    // the data module it was given.
    Session s;
    Tfdatamodulo dm{s, prompt};
    WindowRegistry registry;
    std::unique_ptr<TFMenuPrincipal> mainWindow;
};

TEST_P(InvoiceScreen, CreationBuildsTheNamedControls)
{
    // Built but not shown, so no activation happens and the state before the defaults can be
    // checked further down.
    TFProFacturas w(dm);
    EXPECT_EQ(w.objectName(), "FProFacturas");
    EXPECT_EQ(w.windowTitle(), "Registro de Facturas");
    for (const char* name :
         {"editTdo_codigo", "editdocumento", "edittrs", "editfac_codigo", "editfac_fecha", "editclt_codigo",
          "editcliente", "editclt_rnc", "editven_codigo", "editvendedor", "editcpa_codigo", "editcondicionpago",
          "editcaj_codigo", "editmon_codigo", "editmon_tasa", "editncf_codigo", "editncf_secuencia",
          "edittdo_codigo_referencia", "editdocumentoreferencia", "editfac_codigo_referencia",
          "editnumero_solicitud_credito", "editfac_concepto", "editdfa_comentario", "editcuotas",
          "edittotalfactura", "editmontoinicial"})
        edit(&w, name);
    for (const char* name : {"btnGrabar", "btnImprimir", "btnLimpiar", "btnAnticipo", "btnDesglose", "btnRecibo",
                             "BitBtn1", "btnPagare", "btnmas", "BitBtn4", "BitBtn5"})
        button(&w, name);
    EXPECT_EQ(button(&w, "btnmas")->toolTip(), "Interes autocalculado");
    EXPECT_NE(w.findChild<QLabel*>("lblConversion"), nullptr);
    EXPECT_NE(w.findChild<QLabel*>("Label16"), nullptr);

    auto* grid = w.findChild<QTableWidget*>("sgDetalle");
    ASSERT_NE(grid, nullptr);
    // The 27 columns are 12 the user sees, 0 to 11, and 15 hidden ones, 12 to 26. Hidden columns
    // carry line data too: ModesAndClearing finds the mark for a line sold without stock in column
    // 23.
    EXPECT_EQ(grid->columnCount(), 27);
    EXPECT_EQ(grid->rowCount(), 1);
    const QStringList visible{"Alm",      "Artículo", "Descripción del Artículo", "Referencia", "Serie",  "UNM",
                              "Cantidad", "Precio",   "%Des",                     "Impuesto",   "Total", "RETIRO"};
    for (int c = 0; c < 27; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(grid->isColumnHidden(c), c >= 12);
        if (c < 12) {
            EXPECT_EQ(grid->horizontalHeaderItem(c)->text(), visible.at(c));
        }
    }

    // The date comes from the server; the defaults wait for the first activation.
    EXPECT_EQ(edit(&w, "editfac_fecha")->text(), db().serverDate().toString("dd/MM/yyyy"));
    EXPECT_TRUE(w.defaultsPending());
    EXPECT_EQ(edit(&w, "editTdo_codigo")->text(), "");
    // Creation alone already writes to the session and fills the document's location, province and
    // sector, before any box has its default.
    EXPECT_EQ(s.SearchDocumentClass, "FT");
    EXPECT_EQ(w.document().documentLocation, "01");
    EXPECT_EQ(w.document().provinceCode, "010000");
    EXPECT_EQ(w.document().sectorCode, "010101");
}

TEST_P(InvoiceScreen, ActivationPutsTheDefaults)
{
    auto w = open();
    EXPECT_FALSE(w->defaultsPending());
    EXPECT_EQ(s.CurrentFormName, "FProFacturas");
    EXPECT_EQ(edit(w.get(), "editTdo_codigo")->text(), "FC");
    EXPECT_EQ(edit(w.get(), "editdocumento")->text(), "FACTURA AL CONTADO (EJEMPLO)");
    EXPECT_EQ(edit(w.get(), "edittrs")->text(), "1");
    EXPECT_EQ(edit(w.get(), "editclt_codigo")->text(), "1");
    EXPECT_EQ(edit(w.get(), "editncf_codigo")->text(), "E32");
    EXPECT_EQ(edit(w.get(), "editmon_codigo")->text(), "DOP");
    EXPECT_EQ(edit(w.get(), "editmon_tasa")->text(), "1.00");
    EXPECT_FALSE(edit(w.get(), "editcliente")->isReadOnly()) << "a cash sale may name anyone";
    EXPECT_EQ(prompt.shown, QStringList()) << "the sample's defaults fit together";
    const SaleDocument& doc = w->document();
    EXPECT_FALSE(doc.creditDocument);
    EXPECT_EQ(doc.defaultCashCustomer, "1");
    EXPECT_EQ(doc.mode, InvoiceMode::Standard);
    EXPECT_TRUE(button(w.get(), "btnGrabar")->isVisible());
    EXPECT_FALSE(edit(w.get(), "editcaj_codigo")->isReadOnly()) << "no user: the parameters' cash box, editable";

    // Later activations keep what is on screen.
    prompt.clear();
    // The customer differs from the default 1, so a second run of the defaults would show as a
    // change back to 1.
    edit(w.get(), "editclt_codigo")->setText("3");
    // Called directly to stand for a return to the window; with no defaults pending it must leave
    // the boxes alone.
    w->FormActivate();
    EXPECT_EQ(edit(w.get(), "editclt_codigo")->text(), "3");
}

// Covers the screen as a child of a sub-window, where it is not a top-level window and is
// activated through its frame. The result is checked straight after the frame becomes active, with
// no wait in between.
TEST_P(InvoiceScreen, InsideTheMdiFrameActivationComesWithTheFrame)
{
    QMdiArea area;
    auto* w = new TFProFacturas(dm);
    QMdiSubWindow* frame = area.addSubWindow(w);
    EXPECT_TRUE(w->defaultsPending());
    area.show();
    frame->show();
    area.setActiveSubWindow(frame);
    EXPECT_FALSE(w->defaultsPending());
    EXPECT_EQ(edit(w, "editTdo_codigo")->text(), "FC");
}

// The counterpart of the case without a user in ActivationPutsTheDefaults: a box assigned in the
// user's own row can be neither edited nor reached by focus.
TEST_P(InvoiceScreen, AUserWithACashBoxSeesItFixed)
{
    db().execute("INSERT INTO usuarios (usr_codigo, cia_codigo, usr_nombre, usr_estado, caj_codigo) "
                 "VALUES (?, ?, ?, ?, ?)",
                 {"CAJERO", "01", "CAJERO", "A", "01"});
    db().execute("INSERT INTO usuarios_localidades (cia_codigo, loc_codigo, usr_codigo, usr_factura_contado, "
                 "usr_factura_credito) VALUES (?, ?, ?, ?, ?)",
                 {"01", "01", "CAJERO", "S", "S"});
    // Set before opening, because the cash box is among the values put at the first activation.
    s.CurrentUser = "CAJERO";
    auto w = open();
    EXPECT_EQ(edit(w.get(), "editcaj_codigo")->text(), "01");
    EXPECT_TRUE(edit(w.get(), "editcaj_codigo")->isReadOnly());
    EXPECT_EQ(edit(w.get(), "editcaj_codigo")->focusPolicy(), Qt::NoFocus);
}

TEST_P(InvoiceScreen, LeavingTheDocumentTypeBox)
{
    auto w = open();
    prompt.clear();
    QLineEdit* type = edit(w.get(), "editTdo_codigo");
    // The box must hold the focus first, or moving to another box would not count as leaving this
    // one.
    type->setFocus();
    type->setText("DV");
    // The cursor leaves the box: the exit refuses and puts it back.
    edit(w.get(), "editfac_concepto")->setFocus();
    EXPECT_EQ(prompt.shown, QStringList{"Este documento debe ser tipo factura.!"});
    EXPECT_TRUE(type->hasFocus());
    // The refusal puts the cursor back but does not undo the entry: the document already holds the
    // typed type.
    EXPECT_EQ(w->document().tdo_codigo, "DV");

    // FT, a credit document, refuses the sample's cash term; with a credit term it is accepted.
    type->setText("FT");
    prompt.clear();
    // From here the exit is called directly, so its result can be checked: false means refused.
    // This refusal sends the cursor to the payment term, the box to be corrected, and not back to
    // the type.
    EXPECT_FALSE(w->editTdo_codigoExit());
    EXPECT_EQ(prompt.shown, QStringList{"Condicion de pago no valida."});
    EXPECT_TRUE(edit(w.get(), "editcpa_codigo")->hasFocus());
    edit(w.get(), "editcpa_codigo")->setText("30");
    // With an invoice number on screen the type cannot change; the old one comes back.
    EXPECT_TRUE(w->editTdo_codigoExit());
    // A number in the box is enough to lock the type; no invoice 5 is loaded here.
    edit(w.get(), "editfac_codigo")->setText("5");
    type->setText("DV");
    prompt.clear();
    EXPECT_FALSE(w->editTdo_codigoExit());
    EXPECT_EQ(prompt.shown,
              QStringList{"STOP!!! No puede cambiar el tipo de documento si tiene una factura en pantalla."});
    // Unlike the first refusal, this one restores the text, to FT, the last type accepted.
    EXPECT_EQ(type->text(), "FT");
    EXPECT_EQ(s.PresetDocumentType, "");
}

TEST_P(InvoiceScreen, ModesAndClearing)
{
    // The mode is taken from the session when the screen opens, so the flag is raised before that.
    s.EcfResendMode = true;
    auto w = open();
    EXPECT_EQ(w->document().mode, InvoiceMode::Reissue);
    EXPECT_EQ(edit(w.get(), "editTdo_codigo")->text(), "") << "no default document type when re-issuing";
    EXPECT_FALSE(button(w.get(), "btnGrabar")->isVisible());
    w->btnLimpiarClick();
    EXPECT_FALSE(button(w.get(), "btnGrabar")->isVisible()) << "even after clearing";
    // Closing must lower the flag, or the next window opened would start in the re-issue mode too.
    w->close();
    EXPECT_FALSE(s.EcfResendMode);

    // A view-only mode goes with a document handed over: handed with none, it hides
    // nothing and does not stay for the next window.
    s.DocumentViewOnly = true;
    w = open();
    for (const char* name : {"btnDesglose", "btnGrabar", "btnImprimir"})
        EXPECT_TRUE(button(w.get(), name)->isVisible()) << name;
    // Opening uses the flag up, even though no document came with it.
    EXPECT_FALSE(s.DocumentViewOnly);
    w->close();

    // Clearing twice leaves what clearing once does, with one empty grid row.
    w = open();
    // A copy of what is on screen, so that setDocument changes the lines and keeps the header the
    // defaults gave.
    SaleDocument doc = w->document();
    SaleLine line;
    line.alm_codigo = "01";
    line.art_codigo = "A1";
    line.quantity = 2;
    line.price = 100;
    line.total = Money::fromWhole(200);
    line.soldWithoutStock = true;
    doc.lines = {line};
    w->setDocument(doc);
    auto* grid = w->findChild<QTableWidget*>("sgDetalle");
    EXPECT_EQ(grid->item(0, 1)->text(), "A1");
    EXPECT_EQ(grid->item(0, 10)->text(), "200.00");
    // The flag is written as S in a hidden column. The check below then reads the document back,
    // which shows that the flag survives the trip through the grid.
    EXPECT_EQ(grid->item(0, 23)->text(), "S");
    EXPECT_TRUE(w->document().lines.at(0).soldWithoutStock) << "read back from the grid";
    edit(w.get(), "editfac_concepto")->setText("ALGO");
    w->btnLimpiarClick();
    // The type and the date are joined into one string, to compare the state after the first
    // clearing with the state after the second.
    const QString once = edit(w.get(), "editTdo_codigo")->text() + "|" + edit(w.get(), "editfac_fecha")->text();
    w->btnLimpiarClick();
    EXPECT_EQ(edit(w.get(), "editTdo_codigo")->text() + "|" + edit(w.get(), "editfac_fecha")->text(), once);
    EXPECT_EQ(edit(w.get(), "editfac_concepto")->text(), "");
    EXPECT_EQ(grid->rowCount(), 1);
    // value(0) gives a default line when the list is empty, so this holds both for no lines and
    // for one blank line.
    EXPECT_FALSE(w->document().lines.value(0).hasArticle());
}

TEST_P(InvoiceScreen, LeavingTheDateAndTheInterestBoxes)
{
    auto w = open();
    prompt.clear();
    QLineEdit* date = edit(w.get(), "editfac_fecha");
    date->setReadOnly(false);
    date->setText("31/02/2026");
    // The text has the right form, but February has no 31st: the exit must check the calendar and
    // not only the pattern.
    EXPECT_FALSE(w->editfac_fechaExit());
    EXPECT_EQ(prompt.shown, QStringList{"Fecha no válida.!"});
    date->setText("15/03/2026");
    EXPECT_TRUE(w->editfac_fechaExit());
    // The day comes first: 15/03/2026 is the 15th of March.
    EXPECT_EQ(w->document().fac_fecha, QDate(2026, 3, 15));
    date->clear();
    EXPECT_TRUE(w->editfac_fechaExit()) << "an empty box passes";

    // Leaving the box rewrites the amount with a thousands separator and two decimals, so 1234.5
    // becomes 1,234.50.
    edit(w.get(), "edittotalfactura")->setText("1234.5");
    EXPECT_TRUE(w->edittotalfacturaExit());
    EXPECT_EQ(edit(w.get(), "edittotalfactura")->text(), "1,234.50");
    edit(w.get(), "editmontoinicial")->setText("200");
    EXPECT_TRUE(w->editmontoinicialExit());
    // The exit also carries the amount into the document, formatted: 200 typed is 200.00 there.
    EXPECT_EQ(w->document().interestInitial, "200.00");
}

TEST_P(InvoiceScreen, ALocationChangeFromTheMainWindowAppliesTheNewLocation)
{
    // Location 02 differs from 01 in what is checked later: a sale limit of 5000 and no e-CF.
    db().execute("INSERT INTO localidades (cia_codigo, loc_codigo, loc_descripcion, loc_venta_maxima, par_loc_ecf) "
                 "VALUES (?, ?, ?, ?, ?)",
                 {"01", "02", "SUCURSAL", 5000, "N"});
    // At location 02 the session's user may make cash invoices but not credit ones, while the
    // screen opens at 01 with credit allowed.
    db().execute("INSERT INTO usuarios_localidades (cia_codigo, loc_codigo, usr_codigo, usr_factura_contado, "
                 "usr_factura_credito) VALUES (?, ?, ?, ?, ?)",
                 {"01", "02", "", "S", "N"});
    // The main window's company/location button is off while the screen is open,
    // unless the company is a hardware store.
    QMainWindow main;
    auto* companyButton = new QToolButton(&main);
    // The screen finds the button by this object name in the window around it, so a plain main
    // window with such a button is enough here.
    companyButton->setObjectName("spCiaLoc");
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    auto* w = new TFProFacturas(dm);
    QMdiSubWindow* frame = area->addSubWindow(w);
    main.show();
    frame->show();
    area->setActiveSubWindow(frame);
    EXPECT_FALSE(companyButton->isEnabled());
    EXPECT_EQ(edit(w, "editcopias")->text(), "0");
    EXPECT_TRUE(w->document().settings.userMayInvoiceCredit);
    EXPECT_TRUE(w->document().settings.locationIssuesEcf);

    // The session changes first, since LocationChanged takes the new location from it.
    s.CurrentLocation = "02";
    w->LocationChanged();
    const SaleDocument& doc = w->document();
    EXPECT_EQ(doc.documentLocation, "02");
    EXPECT_FALSE(doc.settings.userMayInvoiceCredit);
    EXPECT_FALSE(doc.settings.locationIssuesEcf);
    EXPECT_EQ(doc.settings.locationMaximumSale, Money::fromWhole(5000));
    // The limit is written back to the session as well as to the document's settings.
    EXPECT_EQ(s.LocationMaximumSale, Money::fromWhole(5000));

    frame->close();
    EXPECT_TRUE(companyButton->isEnabled());
}

// F3, F4 and F9, named in the captions of "Grabar(F3)", "Factura(F4)" and
// "Limpiar(F9)", run those buttons wherever the cursor is in the screen: a header
// box, another button, the grid.
TEST_P(InvoiceScreen, TheKeysTheButtonsNameRunThemFromEveryControl)
{
    struct Case {
        const char* name;
        Qt::Key key;
        const char* from;
        const char* button;
    };
    const Case cases[] = {
        {"F3 from a header box", Qt::Key_F3, "editfac_concepto", "btnGrabar"},
        {"F3 from a button", Qt::Key_F3, "btnLimpiar", "btnGrabar"},
        {"F3 from the grid", Qt::Key_F3, "sgDetalle", "btnGrabar"},
        {"F4 from a header box", Qt::Key_F4, "editfac_concepto", "btnImprimir"},
        {"F4 from a button", Qt::Key_F4, "btnGrabar", "btnImprimir"},
        {"F9 from a header box", Qt::Key_F9, "editfac_concepto", "btnLimpiar"},
        {"F9 from a button", Qt::Key_F9, "btnImprimir", "btnLimpiar"},
    };
    // One screen serves all the cases, each starting from what the last one left. F3 saves nothing
    // here, as the grid has no article and the save is refused.
    auto w = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        auto* from = w->findChild<QWidget*>(QString::fromLatin1(c.from));
        ASSERT_NE(from, nullptr);
        from->setFocus();
        // The spy counts the button's own signal, so the key is seen to go through the button;
        // exactly one also rules out a key handled twice.
        QSignalSpy clicked(button(w.get(), c.button), &QPushButton::clicked);
        QTest::keyClick(from, c.key);
        EXPECT_EQ(clicked.count(), 1);
    }
}

// A key runs its button only where the button could be clicked: not while the
// button is hidden, and not when the box the cursor is in refuses what was typed.
TEST_P(InvoiceScreen, AKeyRunsItsButtonOnlyAsItsButtonWouldRun)
{
    struct Case {
        const char* name;
        bool viewOnly;
        const char* box;
        const char* typed;
        QStringList shown;
    };
    const Case cases[] = {
        {"save hidden while a document is only shown", true, "editfac_concepto", "ALGO", {}},
        {"a document type that is no invoice", false, "editTdo_codigo", "DV", {"Este documento debe ser tipo factura.!"}},
    };
    // The invoice handed over to be looked at.
    db().insert(BaseTable("facturas"),
                Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"}, {"fac_codigo", 7},
                    {"fac_estado", "P"}, {"fac_fecha", QDate(2026, 2, 14)}, {"clt_codigo", "3"},
                    {"clt_nombres", "CLIENTE GUARDADO"}, {"ven_codigo", "01"}, {"cpa_codigo", "00"},
                    {"caj_codigo", "01"}, {"mon_codigo", "DOP"}, {"mon_tasa", 1}, {"ncf_codigo", "E32"},
                    {"fac_neto", 0}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.viewOnly) {
            // Handed over through the session before opening: the type and number name the invoice
            // inserted above, and the flag asks for it to be shown only.
            s.PresetDocumentType = "FC";
            s.PresetDocumentNumber = 7;
            s.DocumentViewOnly = true;
        }
        // A new screen for each case, so the hidden save button of the first does not carry over
        // to the second, where the button is there and it is the box that refuses.
        auto w = open();
        prompt.clear();
        QLineEdit* box = edit(w.get(), c.box);
        box->setFocus();
        // Set while the box keeps the focus, so the entry has not been checked when F3 arrives.
        box->setText(QString::fromLatin1(c.typed));
        QSignalSpy clicked(button(w.get(), "btnGrabar"), &QPushButton::clicked);
        QTest::keyClick(box, Qt::Key_F3);
        EXPECT_EQ(clicked.count(), 0);
        EXPECT_EQ(prompt.shown, c.shown);
        EXPECT_TRUE(box->hasFocus());
        w->close();
    }
}

// Enter walks the header boxes (the main window turns it into the step to the next
// box) and from the last one goes down to the article cell of the grid's current row.
TEST_P(InvoiceScreen, EnterFromTheFirstHeaderBoxReachesTheGridsArticleCell)
{
    // The main window is needed here because it, and not the screen, turns Enter into the step to
    // the next box.
    TFProFacturas* w = openInMainWindow();
    ASSERT_NE(w, nullptr);

    auto* grid = w->findChild<QTableWidget*>("sgDetalle");
    edit(w, "editTdo_codigo")->setFocus();
    QStringList path;
    // The limit of 40 steps ends the test with a failure, not a hang, if the walk circles without
    // reaching the grid.
    for (int i = 0; i < 40 && !grid->hasFocus(); ++i) {
        // Looked up again at each step, since the previous Enter moved the focus; the path
        // gathered below shows in a failure message where the walk went wrong.
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr) << path.join(" > ").toStdString();
        ASSERT_EQ(qobject_cast<QPushButton*>(focused), nullptr) << path.join(" > ").toStdString();
        path << focused->objectName();
        QTest::keyClick(focused, Qt::Key_Return);
    }
    ASSERT_TRUE(grid->hasFocus()) << path.join(" > ").toStdString();
    EXPECT_EQ(path.value(0), "editTdo_codigo");
    EXPECT_EQ(path.value(path.size() - 1), "editfac_concepto");
    EXPECT_EQ(grid->currentRow(), 0);
    // Column 1 is the article; the walk passes over the warehouse in column 0.
    EXPECT_EQ(grid->currentColumn(), 1);
    EXPECT_EQ(prompt.shown, QStringList());
}

// A credit sale on instalments typed with Enter through the header of the sample: the
// default type, customer 2, and the term CF, which turns the invoice into the type FF
// (its "Desglose" active); the last Enter reaches the grid.
TEST_P(InvoiceScreen, TheSamplesFinancedTermTurnsTheInvoiceIntoASaleOnInstalments)
{
    TFProFacturas* w = openInMainWindow();
    ASSERT_NE(w, nullptr);

    // Only these two boxes are typed into; Enter passes through the others with the values they
    // have.
    const std::map<QString, QString> typed = {{"editclt_codigo", "2"}, {"editcpa_codigo", "CF"}};
    auto* grid = w->findChild<QTableWidget*>("sgDetalle");
    edit(w, "editTdo_codigo")->setFocus();
    for (int i = 0; i < 40 && !grid->hasFocus(); ++i) {
        // The cast also stops the test if the focus lands on something that is not a text box,
        // such as a button.
        auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(box, nullptr);
        if (const auto it = typed.find(box->objectName()); it != typed.end()) {
            // Selecting first makes the typing replace the default. Without it, 2 typed after the
            // default customer 1 would give 12.
            box->selectAll();
            QTest::keyClicks(box, it->second);
        }
        QTest::keyClick(box, Qt::Key_Return);
    }
    ASSERT_TRUE(grid->hasFocus());
    EXPECT_EQ(prompt.shown, QStringList());
    // The type was never typed: the screen changed it from FC in answer to the term CF.
    EXPECT_EQ(edit(w, "editTdo_codigo")->text(), "FF");
    EXPECT_EQ(edit(w, "editcliente")->text(), "CLIENTE DE EJEMPLO UNO");
    EXPECT_EQ(edit(w, "editcondicionpago")->text(), "CREDITO FINANCIADO A 30 DIAS");
    EXPECT_TRUE(button(w, "btnDesglose")->isEnabled());
}

// The payment term's description follows the code in the box as it is typed, before
// the cursor leaves the box.
TEST_P(InvoiceScreen, TheTermsDescriptionFollowsItsCodeAsTyped)
{
    auto w = open();
    QLineEdit* term = edit(w.get(), "editcpa_codigo");
    QLineEdit* description = edit(w.get(), "editcondicionpago");
    term->setFocus();
    // The last two entries, 99 and an empty box, must pass without a message as well: an
    // incomplete or unknown code is no error while the cursor is still in the box.
    const char* const typed[] = {"30", "00", "99", ""};
    for (const char* code : typed) {
        SCOPED_TRACE(code);
        prompt.clear();
        term->clear();
        // Typed key by key, so 30 passes through the partial code 3 on the way.
        QTest::keyClicks(term, QString::fromLatin1(code));
        EXPECT_TRUE(term->hasFocus());
        // The expected text comes from the same kind of lookup, not from fixed strings, so the
        // test does not depend on the sample's wording.
        EXPECT_EQ(description->text(), FindPaymentTerm(dm.context(), code, false).text);
        EXPECT_EQ(prompt.shown, QStringList());
    }
    term->clear();
    QTest::keyClicks(term, "30");
    // Needed because the loop above would also pass if both the box and the lookup were empty for
    // every code.
    EXPECT_NE(description->text(), "") << "the sample has a term 30";
}

// While an invoice screen is active the main window's update notice stops blinking;
// it blinks again once the screen is closed.
TEST_P(InvoiceScreen, TheUpdateNoticeRestsWhileTheScreenIsActive)
{
    QWidget host;
    auto* release = new QToolButton(&host);
    auto* download = new QToolButton(&host);
    auto* notice = new UpdateNotice(dm, release, download, nullptr, &host);
    download->show();
    // The screen is not given the notice, so it must be found through this lookup; checking it
    // first keeps a later failure from being blamed on the screen.
    ASSERT_EQ(FindUpdateNotice(), notice);
    ASSERT_TRUE(notice->downloadVisible());
    // Started by hand, so that the notice is blinking before the screen opens and the stop can be
    // seen.
    notice->Timer1()->start();
    auto w = open();
    EXPECT_FALSE(notice->Timer1()->isActive());
    w->close();
    EXPECT_TRUE(notice->Timer1()->isActive());
}

// Parameterised tests run only once their fixture is instantiated. This line does so for the whole
// fixture, so a new TEST_P on InvoiceScreen needs no registration of its own.
QUORBIT_ON_ALL_ENGINES(InvoiceScreen);

}  // namespace
