/*
 * Checks that the session's list of administrator addresses belongs to its current location, when
 * the main window is created and after each press of the company/location button. The fixture
 * fills the tables before it attaches the database to the data module, and the window is then
 * built on that module. The hooks change the session `s` in place, and the expectations read the
 * addresses back from it.
 */
#include "platform/ui/WindowRegistry.h"
#include "session/DataModule.h"
#include "session/ui/MainWindow.h"
#include "support/TestDatabase.h"

#include <memory>

using namespace quorbit;

namespace {

// Company 01 of the sample with its location 01 and a second location 02, each with
// administrators who have an address.
class MainWindowAdminEmails : public test::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        db().execute("INSERT INTO localidades (cia_codigo, loc_codigo, loc_descripcion) VALUES ('01', '02', 'SUCURSAL')");
        const char* users[][3] = {{"ANA", "01", "ana@empresa.example"},
                                  {"BETO", "01", "beto@empresa.example"},
                                  {"CARLA", "02", "carla@empresa.example"}};
        // The user code doubles as the name. Each user gets a company row and one location row, so
        // ANA and BETO count for 01 and CARLA for 02 only.
        for (const auto& u : users) {
            db().execute("INSERT INTO usuarios (usr_codigo, usr_nombre, usr_estado, usr_ind_administrador, usr_email) "
                         "VALUES (?, ?, 'A', 'S', ?)",
                         {u[0], u[0], u[2]});
            db().execute("INSERT INTO usuario_compania (usr_codigo, cia_codigo) VALUES (?, '01')", {u[0]});
            db().execute("INSERT INTO usuarios_localidades (usr_codigo, cia_codigo, loc_codigo) VALUES (?, '01', ?)",
                         {u[0], u[1]});
        }
        m_dm = std::make_unique<Tfdatamodulo>(s, prompt);
        m_dm->AttachMainDatabase(db());
    }

    void TearDown() override
    {
        // The window was built on *m_dm, so it goes before the module, and both go before the base
        // class ends the database they use.
        m_window.reset();
        m_dm.reset();
        DatabaseTest::TearDown();
    }

    Session s;
    WindowRegistry registry;
    std::unique_ptr<Tfdatamodulo> m_dm;
    std::unique_ptr<TFMenuPrincipal> m_window;
};

TEST_P(MainWindowAdminEmails, KeptAtCreationAndAfterEveryLocationChange)
{
    // Captured by reference below, so each later assignment decides what the next selection does;
    // an empty value makes it return false.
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

    // Cancelled: the session stays where the selection left it, and the addresses
    // are read again all the same.
    db().execute("UPDATE usuarios SET usr_email = 'carla@otra.example' WHERE usr_codigo = 'CARLA'");
    // The hook now leaves CurrentLocation at 02, so only a fresh read can bring in CARLA's changed
    // address.
    nextLocation.clear();
    m_window->spCiaLocClick();
    EXPECT_EQ(s.LocationAdminEmails, "carla@otra.example");
}

QUORBIT_ON_ALL_ENGINES(MainWindowAdminEmails);

}  // namespace
