/*
 * Tests the main window together with the menu rights, certificate check, schema upgrade and
 * profile editor reached through it. The fixture creates four users without option groups, and a
 * test that needs restricted menus calls addGroups() before it opens the window. open() builds the
 * window with a login hook that writes the user into the shared session `s`. The tests then press
 * menu items and buttons and compare the messages recorded in `prompt`, the child windows and the
 * database rows with what they expect. Since `prompt` keeps collecting, it is cleared before a
 * step whose messages are compared as a whole list.
 */
#include "platform/ui/WindowRegistry.h"
#include "session/DataModule.h"
#include "session/ui/MainWindow.h"
#include "session/MainWindowRoutines.h"
#include "platform/Notices.h"
#include "session/ui/MenuPermissions.h"
#include "session/ui/TFPerfilesUsuarios.h"
#include "support/TestDatabase.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <memory>

using namespace quorbit;

namespace {

// These texts are compared whole with the recorded messages, so they must match the program's own
// wording letter for letter.
const QString kRefused = QStringLiteral("STOP!!! Usted no tiene acceso a esta opción.");
const QString kNotAvailable = QStringLiteral("Opción no disponible.");
const QString kExpired = QStringLiteral("STOP: Certifidado expirado!!!");

// Users of company 01 and their option groups:
//   ANA   (1) in VENTAS
//   BETO  (2) in VENTAS and CAJA (VENTAS, the lower id, decides where both list an item)
//   CARLA (3) in no group
//   DORA  (4) in SINPROCESOS, which hides "Procesos" but marks "Facturas" visible
class MainWindowTest : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The second value becomes usuarioid, the number by which addGroups() ties users to
        // groups; the other tables here use the code.
        const char* users[][2] = {{"ANA", "1"}, {"BETO", "2"}, {"CARLA", "3"}, {"DORA", "4"}};
        for (const auto& u : users) {
            db().execute("INSERT INTO usuarios (usr_codigo, usr_nombre, usr_estado, usuarioid, usr_accesos_operaciones) "
                         "VALUES (?, ?, 'A', ?, 'S')",
                         {u[0], u[0], QString(u[1]).toInt()});
            db().execute("INSERT INTO usuario_compania (usr_codigo, cia_codigo) VALUES (?, '01')", {u[0]});
            db().execute("INSERT INTO usuarios_localidades (usr_codigo, cia_codigo, loc_codigo) VALUES (?, '01', '01')",
                         {u[0]});
        }
        m_dm = std::make_unique<Tfdatamodulo>(s, prompt);
        m_dm->AttachMainDatabase(db());
    }

    void TearDown() override
    {
        // Reverse order of creation: the window was built on *m_dm, and the module is attached to
        // the database that the base class ends last.
        m_window.reset();
        m_dm.reset();
        DatabaseTest::TearDown();
    }

    // Called only by tests that need restricted rights. Without any group in the company the whole
    // menu is open, so calling it changes the result for every user, also for those in no group.
    void addGroups()
    {
        // An option missing from a group's list is refused just like one marked 'N'; VENTAS leaves
        // out Devoluciones1 to cover that case.
        const struct {
            int id;
            const char* code;
            std::vector<std::pair<const char*, const char*>> options;
        } groups[] = {
            {1, "VENTAS", {{"Procesos1", "S"}, {"Facturas1", "N"}, {"Clientes1", "S"}, {"Clientes2", "S"}}},
            {2, "CAJA", {{"Procesos1", "S"}, {"Facturas1", "S"}, {"Devoluciones1", "S"}}},
            {3, "SINPROCESOS", {{"Procesos1", "N"}, {"Facturas1", "S"}}},
        };
        for (const auto& g : groups) {
            db().execute("INSERT INTO grupo_opciones (id_grupo_opciones, codigo, companiaid, descripcion, modulo) "
                         "VALUES (?, ?, 1, ?, 'PVTA')",
                         {g.id, g.code, g.code});
            // Numbering starts again at 1 in each group and follows the order of the list, so in
            // VENTAS Procesos1 is item 1 and Clientes2 is item 4.
            int item = 0;
            for (const auto& [option, visible] : g.options)
                db().execute("INSERT INTO grupo_opciones_detalle (id_grupo_opciones, id_opcion, descripcion_opcion, "
                             "opcion_visible, item) VALUES (?, ?, ?, ?, ?)",
                             {g.id, option, option, visible, ++item});
        }
        // Pairs of group id and usuarioid: {1, 2} and {2, 2} put BETO (2) into both VENTAS and
        // CAJA, while no pair has CARLA's 3.
        const int members[][2] = {{1, 1}, {1, 2}, {2, 2}, {3, 4}};
        for (const auto& m : members)
            db().execute("INSERT INTO grupo_opciones_usuario (id_grupo_opciones, usuarioid) VALUES (?, ?)", {m[0], m[1]});
    }

    // A main window whose login accepts the user given.
    TFMenuPrincipal& open(const QString& user, int* logins = nullptr)
    {
        MainWindowHooks hooks;
        // Both captures are copies because the window may call the hook after open() has returned;
        // the int behind `logins` belongs to the test, which reads the count.
        hooks.login = [user, logins](Tfdatamodulo& dm, QWidget*) {
            if (logins)
                ++*logins;
            dm.session().CurrentUser = user;
            // His company is the sample's 01: its other companies are not offered.
            dm.session().UserDefaultCompany = QStringLiteral("01");
            // An empty user stands for a login that was refused, which is how
            // RefusedLoginEndsTheStartup gets its case.
            return !user.isEmpty();
        };
        // The new window is complete before the assignment destroys the one before it. A reference
        // from an earlier open() is therefore invalid after the next call.
        m_window = std::make_unique<TFMenuPrincipal>(*m_dm, registry, hooks);
        return *m_window;
    }

    // A stand-in business window registered under the class name.
    void registerWindow(const QString& cls)
    {
        // The class name is copied into the factory, since the registry keeps it longer than this
        // call lasts.
        registry.add(cls, [cls](QWidget* parent) {
            auto* w = new QWidget(parent);
            // Drops the leading letter of the class name: TFProFacturas gives the object name
            // FProFacturas.
            w->setObjectName(cls.mid(1));
            return w;
        });
        m_registered << cls;
    }

    // Zero means a certificate that expires today, and a negative number one that has already
    // expired.
    void setCertificateExpiry(int daysFromToday)
    {
        // Counted from the database's date rather than this machine's, so that a difference
        // between the two clocks cannot shift the expected number of days.
        const QDateTime expires(db().serverDate().addDays(daysFromToday), QTime(12, 0));
        db().execute("UPDATE localidades SET rutaynombrecertificado = ?, certificado_fecha_vence = ? "
                     "WHERE cia_codigo = '01' AND loc_codigo = '01'",
                     {QStringLiteral("certificado.p12"), expires});
    }

    // Each entry to or exit from the system that is recorded adds a row under its process name, so
    // the count also shows a step that ran twice.
    int auditRows(const QString& process)
    {
        return db().scalar("SELECT COUNT(*) FROM proceso_ejecutado WHERE proceso = ?", {process}).toInt();
    }

    Session s;
    WindowRegistry registry;
    // Declared after the session and registry and before the window, so that members are destroyed
    // in a workable order even without TearDown().
    std::unique_ptr<Tfdatamodulo> m_dm;
    std::unique_ptr<TFMenuPrincipal> m_window;
    QStringList m_registered;
};

TEST_P(MainWindowTest, MenuItemsFollowTheUsersOptionGroups)
{
    // The groups must exist before the window is opened; ANA's login is only a means to get a menu
    // bar, as the rights are loaded separately for each case.
    addGroups();
    TFMenuPrincipal& w = open(QStringLiteral("ANA"));
    const struct {
        const char* user;
        const char* option;
        bool allowed;
    } cases[] = {
        {"ANA", "Clientes2", true},
        {"ANA", "Facturas1", false},       // marked 'N'
        {"ANA", "Devoluciones1", false},   // not listed in her group
        {"ANA", "Salir1", false},          // not listed either
        {"BETO", "Facturas1", false},      // the first group's 'N' wins over the second's 'S'
        {"BETO", "Devoluciones1", true},   // listed only in the second group
        {"BETO", "Clientes2", true},
        {"CARLA", "Clientes1", false},     // in no group: an empty menu
        {"CARLA", "Facturas1", false},
        {"DORA", "Facturas1", false},      // visible, but "Procesos" above it is hidden
        {"NADIE", "Clientes2", false},     // no such user of the company
    };
    // The rights are applied to the same menu bar again and again, so each round also shows that
    // items hidden for the previous user come back when the next one may see them.
    for (const auto& c : cases) {
        const MenuRights rights = LoadUserMenuRights(*m_dm, c.user);
        EXPECT_EQ(rights.mayOpen(c.option), c.allowed) << c.user << " " << c.option;
        // The menu shows what the rights give.
        ApplyMenuRights(w.menuBar(), rights);
        // Goes through the whole menu and not just the option of the case, so items that no group
        // lists are compared as well.
        for (const MenuOption& option : ListMenuOptions(w.menuBar()))
            EXPECT_EQ(option.action->isVisible(), rights.visible(option.name)) << c.user << " " << option.name.toStdString();
    }
}

TEST_P(MainWindowTest, CompanyWithoutOptionGroupsStillAsksForTheLoginAndShowsTheMenu)
{
    // addGroups() is left out on purpose. CARLA is in no group, which gives her an empty menu once
    // the company has groups, but here she must get everything.
    int logins = 0;
    TFMenuPrincipal& w = open(QStringLiteral("CARLA"), &logins);
    EXPECT_EQ(logins, 1);
    EXPECT_FALSE(w.startupRefused());
    for (const char* option : {"Facturas1", "mniPuntoVenta1", "PerfilesdeUsuarios1", "Salir1"})
        EXPECT_TRUE(w.rights().mayOpen(option)) << option;
    for (const MenuOption& option : ListMenuOptions(w.menuBar()))
        EXPECT_TRUE(option.action->isVisible()) << option.name.toStdString();
}

TEST_P(MainWindowTest, RefusedLoginEndsTheStartup)
{
    // The count must stay at one: a refused login ends the startup and is not asked for again.
    int logins = 0;
    TFMenuPrincipal& w = open(QString(), &logins);
    EXPECT_EQ(logins, 1);
    EXPECT_TRUE(w.startupRefused());
}

TEST_P(MainWindowTest, CancelledSelectionHidesTheWholeMenu)
{
    // With no groups in the company ANA could open every item, so whatever is hidden below comes
    // from the cancelled selection alone.
    TFMenuPrincipal& w = open(QStringLiteral("ANA"));
    w.spCiaLocClick();  // the selection hook is not set: as if cancelled
    for (const MenuOption& option : ListMenuOptions(w.menuBar()))
        EXPECT_FALSE(option.action->isVisible()) << option.name.toStdString();
    // Calls the opening routine directly, because hiding an item is not enough: the routine itself
    // must refuse and leave the action uncalled.
    w.RunOption(QStringLiteral("Clientes2"), [] { FAIL() << "a hidden item must not run"; });
    EXPECT_TRUE(prompt.contains(kRefused));
}

// The addresses of the location's administrators follow the session's location: read
// at creation and after the company/location button, also when it was cancelled.
TEST_P(MainWindowTest, LocationAdminEmailsFollowTheCurrentLocation)
{
    db().execute("INSERT INTO localidades (cia_codigo, loc_codigo, loc_descripcion) VALUES ('01', '02', 'SUCURSAL')");
    // Moves CARLA's only location row instead of adding one, so she must disappear from the list
    // of 01 and appear in that of 02.
    db().execute("UPDATE usuarios_localidades SET loc_codigo = '02' WHERE usr_codigo = 'CARLA'");
    db().execute("UPDATE usuarios SET usr_ind_administrador = 'S', usr_email = ? WHERE usr_codigo = ?",
                 {QStringLiteral("ana@empresa.example"), QStringLiteral("ANA")});
    db().execute("UPDATE usuarios SET usr_ind_administrador = 'S', usr_email = ? WHERE usr_codigo = ?",
                 {QStringLiteral("beto@empresa.example"), QStringLiteral("BETO")});
    db().execute("UPDATE usuarios SET usr_ind_administrador = 'S', usr_email = ? WHERE usr_codigo = ?",
                 {QStringLiteral("carla@empresa.example"), QStringLiteral("CARLA")});
    // The hook reads this variable at each call. It starts at 01, so the location stays the
    // sample's own whether or not creation asks for a selection.
    QString nextLocation = QStringLiteral("01");
    MainWindowHooks hooks;
    hooks.login = [](Tfdatamodulo& dm, QWidget*) {
        dm.session().CurrentUser = QStringLiteral("ANA");
        return true;
    };
    // The selection window: moves to the location given, or is cancelled.
    hooks.selectCompanyAndLocation = [&nextLocation](Tfdatamodulo& dm, QWidget*) {
        if (nextLocation.isEmpty())
            return false;
        dm.session().CurrentLocation = nextLocation;
        return true;
    };
    m_window = std::make_unique<TFMenuPrincipal>(*m_dm, registry, hooks);
    ASSERT_FALSE(m_window->startupRefused());
    ASSERT_EQ(s.CurrentLocation, "01");
    EXPECT_EQ(s.LocationAdminEmails, "ana@empresa.example, beto@empresa.example");

    nextLocation = QStringLiteral("02");
    m_window->spCiaLocClick();
    EXPECT_EQ(s.LocationAdminEmails, "carla@empresa.example");

    // The address changes while the location does not, so the new text can only come from reading
    // the table again after the cancelled selection.
    db().execute("UPDATE usuarios SET usr_email = 'carla@otra.example' WHERE usr_codigo = 'CARLA'");
    nextLocation.clear();
    m_window->spCiaLocClick();
    EXPECT_EQ(s.LocationAdminEmails, "carla@otra.example");
}

TEST_P(MainWindowTest, OpeningRoutineRefusesItemsTheUserMayNotUseFromEveryEntryPoint)
{
    // VENTAS marks Facturas1 'N' and does not list the credit request at all, so both ways of
    // lacking a right are pressed below.
    addGroups();
    // Both windows are registered so that they could open; otherwise a missing window might be
    // what kept the area empty, and not the refusal.
    registerWindow(QStringLiteral("TFProFacturas"));
    registerWindow(QStringLiteral("TFdefsolicitudcredito"));
    TFMenuPrincipal& w = open(QStringLiteral("ANA"));
    ASSERT_FALSE(w.rights().mayOpen(QStringLiteral("Facturas1")));

    const struct {
        const char* name;
        std::function<bool()> press;
    } cases[] = {
        {"menu item (also its shortcut)", [&w] { return w.TriggerMenuOption(QStringLiteral("Facturas1")); }},
        {"quick access Facturas", [&w] { return w.ClickQuickAccess(QStringLiteral("Facturas")); }},
        {"quick access Solicitud crédito", [&w] { return w.ClickQuickAccess(QStringLiteral("Solicitud crédito")); }},
    };
    for (const auto& c : cases) {
        prompt.clear();
        // The result is true although the item is refused, so it cannot be used to tell whether a
        // window opened; the message and the empty area show that.
        ASSERT_TRUE(c.press()) << c.name;
        // Comparing the whole list also rules out a second message after the refusal.
        EXPECT_EQ(prompt.shown, QStringList{kRefused}) << c.name;
        EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty()) << c.name;
    }
}

TEST_P(MainWindowTest, WindowsNotInTheProgramYetSayOptionNotAvailable)
{
    // No groups are added, so the rights let every item through and the only obstacle left is the
    // window missing from the registry.
    TFMenuPrincipal& w = open(QStringLiteral("ANA"));
    // Guards the premise: if the fixture ever registered this class, the Clientes cases would open
    // a window instead of giving the message.
    ASSERT_FALSE(registry.contains(QStringLiteral("TFdefClientes")));
    const struct {
        const char* name;
        std::function<bool()> press;
    } cases[] = {
        {"menu Clientes", [&w] { return w.TriggerMenuOption(QStringLiteral("Clientes2")); }},
        {"quick access Clientes", [&w] { return w.ClickQuickAccess(QStringLiteral("Clientes")); }},
        {"quick access Notas (no menu item)", [&w] { return w.ClickQuickAccess(QStringLiteral("Notas")); }},
        {"menu Monitoreo de eCF", [&w] { return w.TriggerMenuOption(QStringLiteral("MonitoreodeeCF1")); }},
    };
    for (const auto& c : cases) {
        prompt.clear();
        ASSERT_TRUE(c.press()) << c.name;
        EXPECT_EQ(prompt.shown, QStringList{kNotAvailable}) << c.name;
    }

    // A registered window opens as a child of the main window.
    registerWindow(QStringLiteral("TFdefClientes"));
    prompt.clear();
    // The class was registered after the main window was built and is still found, so the registry
    // is consulted when the item is pressed and not at creation.
    w.TriggerMenuOption(QStringLiteral("Clientes2"));
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_EQ(w.mdiArea()->subWindowList().size(), 1);
}

TEST_P(MainWindowTest, CertificateWarningAndRefusalOfTheInvoicingItems)
{
    // Registered so that an expired certificate is the only thing that can keep the invoicing
    // window from opening.
    registerWindow(QStringLiteral("TFProFacturas"));
    // The rows sit on both sides of each limit: the warning begins at 30 days and not at 31, and
    // the item still opens with 1 day left but no longer with 0.
    const struct {
        int days;
        bool warned;
        bool opens;
    } cases[] = {
        {31, false, true},
        {30, true, true},
        {1, true, true},
        {0, true, false},
        {-5, true, false},
    };
    for (const auto& c : cases) {
        setCertificateExpiry(c.days);
        // A fresh window for each row starts with no child windows, so the count at the end of the
        // round is 0 or 1 and never includes an earlier row's window.
        TFMenuPrincipal& w = open(QStringLiteral("ANA"));
        prompt.clear();
        // Activation reads the expiry date into the session as days left and gives the first
        // warning; the expected value is the number passed to setCertificateExpiry().
        w.FormActivate();
        EXPECT_EQ(s.CertificateDaysLeft, c.days);
        const QString warning = CertificateWarningText(c.days);
        EXPECT_EQ(prompt.shown, c.warned ? QStringList{warning} : QStringList{}) << c.days;

        prompt.clear();
        w.TriggerMenuOption(QStringLiteral("Facturas1"));
        // The warning comes back on opening the item and stands before the refusal: 31 days gives
        // no message, 30 only the warning, 0 the warning and then kExpired.
        QStringList expected;
        if (c.warned)
            expected << warning;
        if (!c.opens)
            expected << kExpired;
        EXPECT_EQ(prompt.shown, expected) << c.days;
        EXPECT_EQ(w.mdiArea()->subWindowList().size(), c.opens ? 1 : 0) << c.days;
    }
    EXPECT_TRUE(CertificateWarningText(30).startsWith(QStringLiteral("INFORMACION: Su certifidado digital expira en 30 días.")));
}

TEST_P(MainWindowTest, ActivationStepsWaitWhileATransactionIsOpen)
{
    TFMenuPrincipal& w = open(QStringLiteral("ANA"));
    db().begin();
    w.MainWindowActivated();
    // Counted before the rollback, which would also remove a row written inside the transaction
    // and so hide a step that ran too early.
    EXPECT_EQ(auditRows(QStringLiteral("entradaalsistema")), 0);
    db().rollback();
    // The steps held back are not lost: the next activation without an open transaction carries
    // them out, and exactly once.
    w.MainWindowActivated();
    EXPECT_EQ(auditRows(QStringLiteral("entradaalsistema")), 1);
}

TEST_P(MainWindowTest, ClosingAsksAndOnlyYesLeavesTheSystem)
{
    TFMenuPrincipal& w = open(QStringLiteral("ANA"));
    int terminated = 0;
    // Replaces the end of the program with a counter, so that the test can go on after the window
    // has closed.
    m_dm->onTerminate = [&terminated] { ++terminated; };

    // Answers are queued before the action because close() asks its question and uses the reply
    // within the same call.
    prompt.queueAnswer(false);
    EXPECT_FALSE(w.close());
    EXPECT_EQ(prompt.questions, QStringList{QStringLiteral("¿Realmente desea cerrar la aplicación?")});
    // A "no" must leave no trace: the session is not marked as leaving, nothing is terminated and
    // no exit row is written, since the user goes on working.
    EXPECT_FALSE(s.Leaving);
    EXPECT_EQ(terminated, 0);
    EXPECT_EQ(auditRows(QStringLiteral("salidadelsistema")), 0);

    // Later activations behave as before.
    w.MainWindowActivated();
    // Had the refused close left its mark on the session, this activation could have skipped the
    // entry row.
    EXPECT_EQ(auditRows(QStringLiteral("entradaalsistema")), 1);

    prompt.queueAnswer(true);
    EXPECT_TRUE(w.close());
    EXPECT_EQ(terminated, 1);
    EXPECT_TRUE(s.Leaving);
    EXPECT_EQ(auditRows(QStringLiteral("salidadelsistema")), 1);
}

// The logo runs the schema upgrade for an administrator who confirms, and says how
// it ended.
TEST_P(MainWindowTest, LogoRunsTheSchemaUpgradeForAnAdministratorWhoConfirms)
{
    const QString question = QStringLiteral("Desea actualizar la base de datos?");
    TFMenuPrincipal& w = open(QStringLiteral("ANA"));
    // The missing table serves as the sign of an upgrade: it stays away while nothing runs and is
    // back after a successful one.
    db().exec("DROP TABLE id");

    s.UserIsAdministrator = false;
    // No answer is queued here, as a user who is not an administrator must not even be asked.
    prompt.clear();
    w.imgLogoClick();
    EXPECT_TRUE(prompt.shown.isEmpty());

    s.UserIsAdministrator = true;
    prompt.queueAnswer(false);
    w.imgLogoClick();
    EXPECT_EQ(prompt.shown, QStringList{question});
    // The question alone changes nothing; the table is still missing after a "no".
    EXPECT_FALSE(db().tableExists("id"));

    prompt.clear();
    prompt.queueAnswer(true);
    w.imgLogoClick();
    // The prompt records questions and messages in one list, so this checks their order too: first
    // the question, then the outcome.
    EXPECT_EQ(prompt.shown, (QStringList{question, QStringLiteral("Base de datos ACTUALIZADA correctamente.")}));
    EXPECT_TRUE(db().tableExists("id"));

    // A view in place of a table refuses the new column: the database's text is shown.
    db().exec("DROP TABLE caja");
    // The view has the table's name but cannot take a new column, which makes the upgrade fail in
    // the database itself.
    db().exec("CREATE VIEW caja AS SELECT cia_codigo FROM companias");
    prompt.clear();
    prompt.queueAnswer(true);
    w.imgLogoClick();
    const QString failed = QStringLiteral("Base de datos NO ACTUALIZADA. Por favor, revise el siguiente mensaje: ");
    // Must stop the test on a mismatch, since the next lines read the second entry of the list.
    ASSERT_EQ(prompt.shown.size(), 2);
    EXPECT_TRUE(prompt.shown[1].startsWith(failed)) << prompt.shown[1].toStdString();
    // Being longer than the fixed opening shows that the database's own text was added after it.
    EXPECT_GT(prompt.shown[1].size(), failed.size());
}

TEST_P(MainWindowTest, LocationRncCheckListsTheLocationsWithoutRnc)
{
    // Two spaces instead of an empty value: an RNC made up of blanks must count as missing.
    db().execute("UPDATE localidades SET loc_rnc = '  ', loc_tipo_impresion = 'FISCAL' WHERE cia_codigo = '01'");
    TFMenuPrincipal& w = open(QStringLiteral("ANA"));
    prompt.clear();
    w.TriggerMenuOption(QStringLiteral("Devoluciones1"));
    // No window is registered for this item, yet kNotAvailable does not appear, so the check ends
    // the opening before the window is looked up.
    EXPECT_EQ(prompt.shown, QStringList{QStringLiteral("STOP!!! Antes de abrir esta opción, debe digitar el RNC a las "
                                                       "siguientes localidades: 01")});
}

TEST_P(MainWindowTest, SavingAGroupStoresEveryMenuItemInMenuOrder)
{
    TFMenuPrincipal& w = open(QStringLiteral("ANA"));
    s.CurrentCompany = QStringLiteral("01");
    QList<ProfileOption> options = ProfileOptionsOfMenu();
    // Stops here if the list is too short for the two fixed positions read next.
    ASSERT_GT(options.size(), 30);
    EXPECT_EQ(options[0].caption, QStringLiteral("Parametrización"));
    // The depth in the menu is shown by leading spaces in the caption: eight for an item directly
    // below a top one.
    EXPECT_EQ(options[1].caption, QStringLiteral("        Compañías y sucursales"));
    // The menu of the window is the one the options list.
    const QList<MenuOption> items = ListMenuOptions(w.menuBar());
    // The names are compared by position, because the editor stores its rows in this order; the
    // same items in another order would fail.
    ASSERT_EQ(items.size(), options.size());
    for (int i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i].name, options[i].name);
    // Names, not captions: captions carry the indentation, while the names are what goes into
    // id_opcion.
    const QSet<QString> ticked{"Clientes1", "Clientes2", "Parametrizacin1", "PerfilesdeUsuarios1"};
    // Sets every option, ticked or not, since options that are not visible are stored as well.
    for (ProfileOption& o : options)
        o.visible = ticked.contains(o.name);

    OptionGroup group;
    group.modulo = QStringLiteral("pvta");
    group.codigo = QStringLiteral("clientes");
    group.descripcion = QStringLiteral("Solo clientes");
    Notices notices;
    // The returned id is the key for all the checks below, and it must be positive for a group
    // that was stored.
    const int id = SaveOptionGroup(*m_dm, group, options, notices);
    EXPECT_GT(id, 0);
    // The first group of the company: its maker joins it, or nobody could open the editor again.
    EXPECT_EQ(GroupMembers(*m_dm, id), QList<int>{1});
    // One notice for the first save, read before the second save gets the same collector.
    EXPECT_EQ(notices.texts().size(), 1);
    const QList<Row> rows = db().rows("SELECT id_opcion, opcion_visible, item FROM grupo_opciones_detalle "
                                      "WHERE id_grupo_opciones = ? ORDER BY item",
                                      {id});
    // Equal sizes are required before the loop, which reads both lists with one index.
    ASSERT_EQ(rows.size(), options.size());
    for (int i = 0; i < rows.size(); ++i) {
        // Stored positions count from 1 while the list counts from 0, so options[0] is kept as
        // item 1.
        EXPECT_EQ(rows[i].value("item").toInt(), i + 1);
        EXPECT_EQ(rows[i].value("id_opcion").toString(), options[i].name);
    }
    // Reads the group back through the program's own function, which must return the four ticked
    // names and none of the hidden ones.
    EXPECT_EQ(VisibleOptionsOfGroup(*m_dm, id), ticked);

    // Saving again updates the rows instead of adding more; the member then sees only those items.
    SaveOptionGroup(*m_dm, group, options, notices);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM grupo_opciones_detalle WHERE id_grupo_opciones = ?", {id}).toInt(),
              options.size());
    // ANA already joined at the first save, so this adds a member who is there, and her rights
    // must still load properly afterwards.
    AddGroupMember(*m_dm, id, 1);
    const MenuRights rights = LoadUserMenuRights(*m_dm, QStringLiteral("ANA"));
    EXPECT_TRUE(rights.mayOpen(QStringLiteral("Clientes2")));
    // This item was open to her while the company had no groups; the saved group now limits her to
    // what was ticked.
    EXPECT_FALSE(rights.mayOpen(QStringLiteral("Facturas1")));
}

TEST_P(MainWindowTest, ProfileEditorFieldsHoldNoMoreThanTheirColumns)
{
    // Only the window's navigator is needed, so the returned reference is not kept; the window
    // itself stays in m_window for as long as the editor lives.
    open(QStringLiteral("ANA"));
    TFPerfilesUsuarios editor(*m_dm, m_window->navigator());
    // The width is the longest text each field may take; a longer limit would let the user type
    // what the column cannot hold.
    for (const auto& [name, width] : {std::pair{"moduloEdit", 20}, std::pair{"grupoEdit", 20},
                                      std::pair{"descripcionEdit", 200}}) {
        // Found by object name, so renaming a field in the editor ends this test at the null check
        // rather than in a crash.
        auto* edit = editor.findChild<QLineEdit*>(name);
        ASSERT_NE(edit, nullptr) << name;
        EXPECT_EQ(edit->maxLength(), width) << name;
    }
}

// TEST_P only describes the tests; they need an instantiation such as this one to run, and it has
// to come after the fixture class.
QUORBIT_ON_ALL_ENGINES(MainWindowTest);

}  // namespace
