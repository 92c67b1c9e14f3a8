/*
 * Works the company setup window together with the navigator on the main window's tool bar.
 * Turning to a page binds the navigator to that page's data set; Insert starts a row, the controls
 * fill it, and Post writes it, after which the tests read the tables directly. They also check
 * that the company browsed in the window stays apart from the session's company, and that leaving
 * an RNC field checks the number. The tests build on the sample company 01, its location and its
 * warehouse, which the database fixture provides.
 */
#include "platform/DataSet.h"
#include "platform/ui/DataNavigator.h"
#include "platform/ui/WindowRegistry.h"
#include "session/DataModule.h"
#include "session/ui/ChildWindows.h"
#include "session/ui/TFDefCompanias.h"
#include "support/TestDatabase.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

using namespace quorbit;
using quorbit::test::Contents;
using Button = DataNavigator::Button;

namespace {

class CompanySetupWindow : public quorbit::test::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        dm.AttachMainDatabase(db());
        s.CurrentCompany = "01";
        // The registry gets the navigator before the window opens, so that the window can be bound
        // to it from its first page.
        registry.setNavigator(&navigator);
        main.setCentralWidget(area);
        main.addToolBar(&bar);
        RegisterSessionWindows(registry, dm);
        window = qobject_cast<TFDefCompanias*>(ShowChildForm(dm, registry, area, "TFDefCompanias"));
        // If this stops SetUp, the test body is skipped but TearDown still runs, with window null.
        ASSERT_NE(window, nullptr);
        pages = window->findChild<QTabWidget*>("PageControl1");
    }
    void TearDown() override
    {
        // The window goes while its database and navigator still exist. Deleting null does
        // nothing, so a test that closes the window itself has to set the pointer to null.
        delete window;
        registry.setNavigator(nullptr);
        DatabaseTest::TearDown();
    }
    // Finds a control by object name and type. A wrong name is recorded as a failure but the null
    // pointer is still returned, because ASSERT cannot leave a function that returns a value.
    template <typename T = QLineEdit>
    T* control(const QString& name)
    {
        T* c = window->findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    void type(const QString& edit, const QString& text)
    {
        QLineEdit* e = control(edit);
        // Selecting first makes the keys replace the old text: after "12345" a second number would
        // otherwise be appended to it.
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    void choose(const QString& combo, const QString& caption)
    {
        auto* box = control<QComboBox>(combo);
        const int index = box->findText(caption);
        ASSERT_GE(index, 0) << caption.toStdString();
        box->setCurrentIndex(index);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so it is
        // emitted by hand to reach handlers connected to it.
        emit box->activated(index);
    }
    void showPage(const QString& caption)
    {
        for (int i = 0; i < pages->count(); ++i)
            if (pages->tabText(i) == caption)
                pages->setCurrentIndex(i);
        // An unknown caption leaves the page as it was, and is caught here.
        ASSERT_EQ(pages->tabText(pages->currentIndex()), caption);
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    QMainWindow main;
    QMdiArea* area = new QMdiArea;
    // A member that main also takes as a child. Being declared after main, it is destroyed first
    // and leaves main's children, so main does not delete it a second time.
    QToolBar bar;
    DataNavigator navigator{&bar, prompt};
    WindowRegistry registry;
    // Null before the window opens and after a test has closed it.
    TFDefCompanias* window = nullptr;
    QTabWidget* pages = nullptr;
};

// One location is entered in two steps, each with its own Post: the general data on its page, then
// the electronic invoice settings on another page of the same data set.
TEST_P(CompanySetupWindow, NewLocationWithItsEcfSettingsIsSetUpThroughTheNavigator)
{
    showPage("Localidades");
    EXPECT_EQ(navigator.dataSet(), &window->locations());
    navigator.click(Button::Insert);
    EXPECT_TRUE(control<QCheckBox>("chkLOC_INDICADOR")->isChecked());      // prints the company
    EXPECT_FALSE(control<QCheckBox>("chkLOC_TIPO_FINANCIERA")->isChecked());
    type("editLoc_codigo", "02");
    type("editLoc_descripcion", "SUCURSAL NORTE");
    type("editLOC_RNC", "101-00000-1");
    type("editLOC_DESCUENTO_VENTAS", "12.5");
    // The list shows the description but the row keeps the code: this choice is read back below as
    // "01" in alm_default.
    choose("cbALM_DEFAULT", "ALMACEN DE EJEMPLO");
    navigator.click(Button::Post);
    // The window reports a refusal through the prompt, so an empty list means that Post went
    // through; otherwise its text becomes the failure message.
    ASSERT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join('\n').toStdString();

    // Both pages share the locations data set, and the row just posted stays current. The second
    // Post therefore updates location 02 rather than adding another.
    showPage("Parámetros eNCF");
    EXPECT_EQ(navigator.dataSet(), &window->locations());
    EXPECT_EQ(control("txtLocEncf")->text(), "SUCURSAL NORTE");
    control<QCheckBox>("chkPAR_LOC_ECF")->click();
    choose("cbAmbienteTrabajo", "CerteCF");
    type("editRutayNombreCertificado", "/certificados/norte.p12");
    type("editClaveCertificado", "clave secreta");
    // Typed as day, month, year and read back below as the date 2027-12-31.
    type("editCERTIFICADO_FECHA_VENCE", "31/12/2027");
    type("editCREDENCIALESHOSTING", "usuario:clave");
    type("editURL_ENVIOXML", "https://ecf.example.test/");
    navigator.click(Button::Post);
    ASSERT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join('\n').toStdString();

    const auto row = db().row("SELECT * FROM localidades WHERE cia_codigo = ? AND loc_codigo = ?", {"01", "02"});
    ASSERT_TRUE(row);
    // Not typed anywhere above: the window supplies the division, as it does the state "A". Check
    // boxes are stored as "S" or "N".
    EXPECT_EQ(row->text("div_codigo"), "01");
    EXPECT_EQ(row->text("loc_descripcion"), "SUCURSAL NORTE");
    EXPECT_EQ(row->text("loc_rnc"), "101-00000-1");
    EXPECT_DOUBLE_EQ(row->number("loc_descuento_ventas"), 12.5);
    EXPECT_EQ(row->text("alm_default"), "01");
    EXPECT_EQ(row->text("loc_estado"), "A");
    EXPECT_EQ(row->text("loc_indicador"), "S");
    EXPECT_EQ(row->text("loc_tipo_financiera"), "N");
    EXPECT_EQ(row->text("loc_conduce_centralizado"), "N");
    EXPECT_EQ(row->text("par_loc_ecf"), "S");
    EXPECT_EQ(row->text("ambientetrabajo"), "CerteCF");
    EXPECT_EQ(row->text("rutaynombrecertificado"), "/certificados/norte.p12");
    EXPECT_EQ(row->text("clavecertificado"), "clave secreta");
    EXPECT_EQ(row->date("certificado_fecha_vence"), QDate(2027, 12, 31));
    EXPECT_EQ(row->text("credencialeshosting"), "usuario:clave");
    EXPECT_EQ(row->text("url_envioxml"), "https://ecf.example.test/");
    // The secrets are not shown back once posted.
    EXPECT_TRUE(control("editClaveCertificado")->text().isEmpty());
    EXPECT_EQ(control("editClaveCertificado")->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(control("editCREDENCIALESHOSTING")->text().isEmpty());
}

TEST_P(CompanySetupWindow, NavigatorFollowsThePageInView)
{
    // Pairs a page with the accessor of its data set. Accessors return references, so comparing
    // addresses proves that the navigator holds the very same object and not one with equal rows.
    const struct {
        const char* page;
        DataSet& (TFDefCompanias::*dataSet)() const;
    } cases[] = {
        {"Compañía", &TFDefCompanias::companies},
        {"Parámetros compañía", &TFDefCompanias::companies},
        {"Divisiones/Sucursales", &TFDefCompanias::divisions},
        {"Grupo de Localidades", &TFDefCompanias::locationGroups},
        {"Localidades", &TFDefCompanias::locations},
        {"Parámetros eNCF", &TFDefCompanias::locations},
    };
    for (const auto& c : cases) {
        // Names the page in the failure message, as the loop runs the same check for them all.
        SCOPED_TRACE(c.page);
        showPage(c.page);
        EXPECT_EQ(navigator.dataSet(), &(window->*c.dataSet)());
    }
}

TEST_P(CompanySetupWindow, BrowsedCompanyStaysTheWindowsOwn)
{
    // One warehouse for company 04 with a description of its own, so the list below cannot be
    // mistaken for that of company 01.
    db().execute("INSERT INTO almacenes (cia_codigo, alm_codigo, alm_descripcion) VALUES (?, ?, ?)",
                 {"04", "07", "ALMACEN DOS"});
    window->FormActivate();
    EXPECT_EQ(s.CurrentFormName, "fdefcompanias");
    navigator.click(Button::Insert);
    type("editCia_codigo", "04");
    type("editCia_descripcion", "SEGUNDA EMPRESA");
    EXPECT_EQ(control<QComboBox>("cbCIA_IND_ED_VENTAS")->currentText(), "Tipo Documento");
    navigator.click(Button::Post);
    ASSERT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join('\n').toStdString();
    EXPECT_EQ(window->browsedCompany(), "04");
    // Moving to company 04 in the window must not switch the company the rest of the program works
    // in.
    EXPECT_EQ(s.CurrentCompany, "01");
    // Not entered above, so "S" is what a new company starts with.
    EXPECT_EQ(db().scalar("SELECT cia_ind_contabilidad FROM companias WHERE cia_codigo = ?", {"04"}).toString(), "S");
    // The location page's lists are those of the company in view.
    auto* warehouses = control<QComboBox>("cbALM_DEFAULT");
    ASSERT_EQ(warehouses->count(), 1);
    EXPECT_EQ(warehouses->itemText(0), "ALMACEN DOS");
    // Nothing was added for 04, so the divisions of 01 must no longer be in view.
    EXPECT_TRUE(window->divisions().isEmpty());

    // Closing leaves the session as it was and detaches the navigator.
    CloseChildWindow(window);
    EXPECT_TRUE(s.CurrentFormName.isEmpty());
    EXPECT_EQ(s.CurrentCompany, "01");
    EXPECT_EQ(navigator.dataSet(), nullptr);
    // Without a data set there is nothing to insert into, so the button goes off.
    EXPECT_FALSE(navigator.action(Button::Insert)->isEnabled());
    window = nullptr;  // released on close
}

TEST_P(CompanySetupWindow, RncExitChecksTheNumberAndTakesTheRegisteredName)
{
    // The number is kept without dashes; the one typed below, 1-01-00000-1, has to be reduced to
    // these nine digits to be found.
    db().execute("INSERT INTO identificacion (identificacion, descripcion) VALUES (?, ?)",
                 {"101000001", "FERRETERIA EL MARTILLO SRL"});
    s.TaxpayerRegistryAvailable = dm.registry() != nullptr;
    // The checks below need the registry, so there is no point in going on without it.
    ASSERT_TRUE(s.TaxpayerRegistryAvailable);
    showPage("Compañía");
    // Browsing, the field is not checked.
    EXPECT_TRUE(window->editCia_rncExit());

    // Typing puts the row in edit, and from here on leaving the field does check it. Five digits
    // are too few for an RNC.
    type("editCia_rnc", "12345");
    EXPECT_FALSE(window->editCia_rncExit());
    EXPECT_EQ(prompt.shown, QStringList{"STOP!!! Este RNC no es válido"});

    prompt.clear();
    type("editCia_rnc", "1-01-00000-1");
    EXPECT_TRUE(window->editCia_rncExit());
    EXPECT_EQ(control("editCia_descripcion")->text(), "FERRETERIA EL MARTILLO SRL");

    showPage("Localidades");
    // Well formed but not registered, so the user is asked whether to go on. The "no" queued
    // before the call makes the exit return false and leaves the description alone.
    type("editLOC_RNC", "101000002");
    prompt.queueAnswer(false);
    EXPECT_FALSE(window->editLoc_rncExit());
    EXPECT_EQ(prompt.questions, QStringList{"RNC no encontrado en DGII. Desea continuar de todos modos?"});
    EXPECT_EQ(control("editLoc_descripcion")->text(), "LOCALIDAD DE EJEMPLO");
}

QUORBIT_ON_ALL_ENGINES(CompanySetupWindow);

}  // namespace
