/*
 * Lets the user maintain companies and what hangs from them on six tabs, over four linked data
 * sets: divisions and location groups follow the current company, and locations follow the current
 * division. Each data set has its own DataControls, which tie the widgets to its columns. The
 * shared navigator is bound to the data set of the visible tab, and is released on close and on
 * destruction if it still points at one of this window's sets. Moving to another company or group
 * reloads the two combo boxes of the location tab, and leaving an RNC field during an edit runs a
 * taxpayer check that can bring the focus back.
 */
#include "session/ui/TFDefCompanias.h"

#include "platform/DataSet.h"
#include "platform/Prompt.h"
#include "platform/ActionHandler.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataNavigator.h"
#include "schema/BaseSchema.h"
#include "session/CompanySetup.h"
#include "session/DataModule.h"
#include "session/ui/ChildWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace quorbit {

namespace {

// Written to the session's CurrentFormName on activation and cleared on close. It is all lower
// case, unlike the object name set in the constructor.
const QString kFormName = QStringLiteral("fdefcompanias");

using Choices = QList<std::pair<QString, QString>>;

// Builds one page's fields into a form layout, each control named "edit" + its column
// (so that F5 looks up the column) and bound to the page's data set.
class PageBuilder {
public:
    // The layout is installed on the page, and addRow gives the page ownership of the controls, so
    // nothing is deleted here. The builder itself can be a short-lived local, but the DataControls
    // it refers to must outlive it.
    PageBuilder(QWidget* page, DataControls& controls)
        : m_form(new QFormLayout(page))
        , m_controls(controls)
    {
    }

    QLineEdit* edit(const QString& caption, const QString& column, const QString& table, bool searchable = false)
    {
        auto* e = new QLineEdit;
        e->setObjectName(QStringLiteral("edit") + column);
        // The column keeps its given case in the object name but is lowercased for the width
        // lookup: "Cia_rnc" names the control "editCia_rnc" and asks for the width of "cia_rnc". A
        // width of zero or less leaves the line edit's default limit in place.
        if (const int width = ColumnWidth(table, column.toLower()); width > 0)
            e->setMaxLength(width);
        if (searchable)
            e->setProperty("tag", 99);
        m_controls.bind(e, column);
        m_form->addRow(caption, e);
        return e;
    }
    QLineEdit* secret(const QString& caption, const QString& column, const QString& table)
    {
        auto* e = new QLineEdit;
        e->setObjectName(QStringLiteral("edit") + column);
        if (const int width = ColumnWidth(table, column.toLower()); width > 0)
            e->setMaxLength(width);
        // The difference from edit is this binding: bindSecret takes the place of bind. The name
        // and the width limit follow the same pattern.
        m_controls.bindSecret(e, column);
        m_form->addRow(caption, e);
        return e;
    }
    QCheckBox* check(const QString& caption, const QString& column)
    {
        auto* box = new QCheckBox(caption);
        box->setObjectName(QStringLiteral("chk") + column);
        m_controls.bind(box, column);
        m_form->addRow(QString(), box);
        return box;
    }
    QComboBox* choice(const QString& caption, const QString& column, const Choices& choices)
    {
        auto* box = new QComboBox;
        box->setObjectName(QStringLiteral("cb") + column);
        // Each pair holds a code and its caption. An empty list is accepted for combo boxes whose
        // entries depend on the company; companyChanged supplies them later.
        m_controls.bind(box, column, choices);
        m_form->addRow(caption, box);
        return box;
    }
    // A read-only view of a column of another data set (the company of a detail page).
    QLineEdit* shown(const QString& caption, const QString& name, DataControls& controls, const QString& column)
    {
        auto* e = new QLineEdit;
        e->setObjectName(name);
        e->setReadOnly(true);
        // Bound through the controls passed in rather than m_controls, so a location page can head
        // itself with columns of the company and the division. The name is used as given, without
        // the "edit" prefix.
        controls.bind(e, column);
        m_form->addRow(caption, e);
        return e;
    }
    QFormLayout* form() const { return m_form; }

private:
    QFormLayout* m_form;
    DataControls& m_controls;
};

// A page of the company's detail rows: the company, read-only, above their grid
// ("grd" + name).
void companyDetailPage(QTabWidget* pages, const QString& caption, const QString& name, DataControls& company,
                       DataControls& detail, const Choices& columns)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* head = new QWidget;
    // The heading gets a widget of its own because the page already carries the vertical layout,
    // and a widget can hold only one layout.
    PageBuilder heading(head, company);
    heading.shown(QStringLiteral("Compañía"), QStringLiteral("txtCia") + name, company, QStringLiteral("cia_codigo"));
    heading.shown(QString(), QStringLiteral("txtCiaDesc") + name, company, QStringLiteral("cia_descripcion"));
    layout->addWidget(head);
    auto* grid = new QTableWidget;
    grid->setObjectName(QStringLiteral("grd") + name);
    grid->horizontalHeader()->setStretchLastSection(true);
    // The grid belongs to the detail set while the heading above belongs to the company set, so
    // one page shows two data sets at once.
    detail.bindGrid(grid, columns);
    layout->addWidget(grid, 1);
    pages->addTab(page, caption);
}

}  // namespace

TFDefCompanias::TFDefCompanias(Tfdatamodulo& dm, DataNavigator* navigator, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_navigator(navigator)
{
    setObjectName(QStringLiteral("FDefCompanias"));
    setWindowTitle(QStringLiteral("Definición de Compañías"));
    Database& db = dm.db();
    Prompt& prompt = dm.prompt();

    // The data sets are children of the window and are deleted with it. That happens after the
    // destructor body has run, so detachNavigator can still compare against them there.
    m_companies = new DataSet(db, BaseTable(QStringLiteral("companias")), {}, this);
    m_companies->setQuery(QStringLiteral("SELECT * FROM companias ORDER BY cia_codigo"));
    m_companies->onNewRecord = NewCompanyDefaults;

    m_divisions = new DataSet(db, BaseTable(QStringLiteral("divisiones")), {}, this);
    m_divisions->setQuery(QStringLiteral("SELECT * FROM divisiones WHERE cia_codigo = ? ORDER BY cia_codigo, div_codigo"));
    // The pairs given to setMaster match the question marks of the query in number and order: one
    // company code here, company and then division for the locations below. A change to a WHERE
    // clause needs the same change in its pairs.
    m_divisions->setMaster(m_companies, {{QStringLiteral("cia_codigo"), QStringLiteral("cia_codigo")}});
    m_divisions->onNewRecord = NewDivisionDefaults;

    m_locations = new DataSet(db, BaseTable(QStringLiteral("localidades")), {}, this);
    m_locations->setQuery(QStringLiteral("SELECT * FROM localidades WHERE cia_codigo = ? AND div_codigo = ? "
                                         "ORDER BY cia_codigo, div_codigo, loc_codigo"));
    // The master is the division set, not the company set, so the chain has three levels: with
    // company 01 and division 02 current, the query asks for locations of 01 and 02.
    m_locations->setMaster(m_divisions, {{QStringLiteral("cia_codigo"), QStringLiteral("cia_codigo")},
                                         {QStringLiteral("div_codigo"), QStringLiteral("div_codigo")}});
    m_locations->onNewRecord = NewLocationDefaults;

    // The table has no primary key: its rows are told apart by company and code.
    m_groups = new DataSet(db, BaseTable(QStringLiteral("grupo_localidad")),
                           {QStringLiteral("cia_codigo"), QStringLiteral("glo_codigo")}, this);
    m_groups->setQuery(QStringLiteral("SELECT * FROM grupo_localidad WHERE cia_codigo = ? ORDER BY cia_codigo, glo_codigo"));
    // Groups hang directly from the company, beside the divisions, so moving between divisions
    // does not alter their list.
    m_groups->setMaster(m_companies, {{QStringLiteral("cia_codigo"), QStringLiteral("cia_codigo")}});
    m_groups->onNewRecord = NewLocationGroupDefaults;

    auto* companyControls = new DataControls(*m_companies, prompt, this);
    auto* divisionControls = new DataControls(*m_divisions, prompt, this);
    // This one is kept as a member because companyChanged needs it to refill the combo boxes; the
    // other three are used only while the pages are built.
    m_locationControls = new DataControls(*m_locations, prompt, this);
    auto* groupControls = new DataControls(*m_groups, prompt, this);

    const QString cia = QStringLiteral("companias");
    const QString loc = QStringLiteral("localidades");

    // The order of the addTab calls matters: PageControlChange chooses the data set by index, with
    // company 0, parameters 1, divisions 2, groups 3, locations 4 and e-CF settings 5. A tab
    // inserted or moved here needs the switch there changed too.
    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // 1. The company.
    auto* pageCompany = new QWidget;
    PageBuilder company(pageCompany, *companyControls);
    company.edit(QStringLiteral("Código"), QStringLiteral("Cia_codigo"), cia);
    company.edit(QStringLiteral("Descripción"), QStringLiteral("Cia_descripcion"), cia);
    // Kept in a member so that the event filter can recognise the field when it loses the focus.
    editCia_rnc = company.edit(QStringLiteral("R.N.C."), QStringLiteral("Cia_rnc"), cia);
    company.edit(QStringLiteral("Dirección"), QStringLiteral("Cia_direccion"), cia);
    company.edit(QStringLiteral("Teléfono"), QStringLiteral("Cia_telefono"), cia);
    company.edit(QStringLiteral("Fax"), QStringLiteral("Cia_fax"), cia);
    company.edit(QStringLiteral("E-Mail"), QStringLiteral("Cia_email"), cia);
    PageControl1->addTab(pageCompany, QStringLiteral("Compañía"));

    // 2. The company's parameters.
    auto* pageParameters = new QWidget;
    // Uses the same controls as the first tab, so both tabs edit one and the same company row.
    PageBuilder parameters(pageParameters, *companyControls);
    parameters.choice(QStringLiteral("Secuencia de\nComprobantes Fiscales:"), QStringLiteral("CIA_NCF_TIPOSECUENCIA"),
                      {{QStringLiteral("C"), QStringLiteral("Clases Documentos")},
                       {QStringLiteral("D"), QStringLiteral("Documentos")}});
    parameters.choice(QStringLiteral("Secuencia Clientes"), QStringLiteral("Cia_secuencia_clt"),
                      {{QStringLiteral("A"), QStringLiteral("Automática")},
                       {QStringLiteral("C"), QStringLiteral("Cédula")},
                       {QStringLiteral("M"), QStringLiteral("Manual")}});
    parameters.edit(QStringLiteral("Itbis"), QStringLiteral("Cia_itbis"), cia);
    parameters.choice(QString(), QStringLiteral("CIA_NCF_CIALOC"),
                      {{QStringLiteral("C"), QStringLiteral("Compañía")}, {QStringLiteral("L"), QStringLiteral("Localidad")}});
    parameters.choice(QStringLiteral("Entrada Diario Ventas"), QStringLiteral("CIA_IND_ED_VENTAS"),
                      {{QStringLiteral("T"), QStringLiteral("Tipo Documento")},
                       {QStringLiteral("S"), QStringLiteral("SubLinea/Producto")}});
    parameters.choice(QStringLiteral("Entrada Diario Recibos Ingresos"), QStringLiteral("CIA_IND_ED_RECIBOS_INGRESOS"),
                      {{QStringLiteral("T"), QStringLiteral("Tipo Documento")},
                       {QStringLiteral("F"), QStringLiteral("Forma de Pago")}});
    parameters.check(QStringLiteral("Existe una contabilidad"), QStringLiteral("CIA_IND_CONTABILIDAD"));
    parameters.check(QStringLiteral("Pagos Intertiendas"), QStringLiteral("cia_pago_intertienda"));
    parameters.edit(QStringLiteral("Moneda Nominal"), QStringLiteral("MON_CODIGO"), cia, true);
    parameters.edit(QStringLiteral("Formato Liquidación"), QStringLiteral("CIA_FORMATO_LIQUIDACION"), cia, true);
    QCheckBox* online = parameters.check(QStringLiteral("Enviar eNCF en linea a la DGII"), QStringLiteral("GS_INTERFA"));
    online->setToolTip(QStringLiteral("Si no está marcado, el eNCF se envia manualmente"));
    {
        // Built by hand because PageBuilder puts a single control in a row, and this one shares
        // its row with the unit label. The object name still follows the "edit" plus column
        // pattern.
        auto* frequency = new QLineEdit;
        frequency->setObjectName(QStringLiteral("editCIA_FRECUENCIA_ENVIO"));
        companyControls->bind(frequency, QStringLiteral("CIA_FRECUENCIA_ENVIO"));
        auto* row = new QHBoxLayout;
        row->addWidget(frequency);
        row->addWidget(new QLabel(QStringLiteral("hora(s)")));
        parameters.form()->addRow(QStringLiteral("Frecuencia de envío"), row);
    }
    PageControl1->addTab(pageParameters, QStringLiteral("Parámetros compañía"));

    // 3. Divisions of the company; 4. its location groups.
    companyDetailPage(PageControl1, QStringLiteral("Divisiones/Sucursales"), QStringLiteral("Divisiones"),
                      *companyControls, *divisionControls,
                      {{QStringLiteral("DIV_CODIGO"), QStringLiteral("Código")},
                       {QStringLiteral("DESCRIPCION"), QStringLiteral("Descripción")},
                       {QStringLiteral("DIV_PORCIENTO_MORA"), QStringLiteral("% Cargo")},
                       {QStringLiteral("DIV_DIASGRACIA_MORA"), QStringLiteral("Dias de gracia")},
                       {QStringLiteral("DIV_VENCE_NCF"), QStringLiteral("Fecha Vence NCF")},
                       {QStringLiteral("CONTROLAR_EXISTENCIA_POS"), QStringLiteral("Control Existencia")}});
    companyDetailPage(PageControl1, QStringLiteral("Grupo de Localidades"), QStringLiteral("GrupoLocalidades"),
                      *companyControls, *groupControls,
                      {{QStringLiteral("GLO_CODIGO"), QStringLiteral("Código")},
                       {QStringLiteral("GLO_DESCRIPCION"), QStringLiteral("Descripción")}});

    // 5. Locations of the division.
    auto* pageLocations = new QWidget;
    PageBuilder location(pageLocations, *m_locationControls);
    // The two headings read from different sets: the company's description through companyControls
    // and the division's through divisionControls. The fields after them belong to the location.
    location.shown(QStringLiteral("Compañía"), QStringLiteral("txtCiaLocalidades"), *companyControls, QStringLiteral("cia_descripcion"));
    location.shown(QStringLiteral("División"), QStringLiteral("txtDivLocalidades"), *divisionControls, QStringLiteral("descripcion"));
    location.edit(QStringLiteral("Código"), QStringLiteral("Loc_codigo"), loc);
    location.edit(QStringLiteral("Descripción"), QStringLiteral("Loc_descripcion"), loc);
    location.edit(QStringLiteral("Dirección"), QStringLiteral("Loc_direccion"), loc);
    location.edit(QStringLiteral("Teléfono"), QStringLiteral("Loc_telefono"), loc);
    location.edit(QStringLiteral("Responsable"), QStringLiteral("Loc_responsable"), loc);
    location.edit(QStringLiteral("Fax"), QStringLiteral("Loc_fax"), loc);
    editLoc_rnc = location.edit(QStringLiteral("RNC"), QStringLiteral("LOC_RNC"), loc);
    location.edit(QStringLiteral("Abreviatura"), QStringLiteral("LOC_ABREVIATURA"), loc);
    location.edit(QStringLiteral("E-Mail"), QStringLiteral("Loc_email"), loc);
    location.form()->addRow(new QLabel(QStringLiteral("Niveles Máximos de Descuentos")));
    location.edit(QStringLiteral("Ventas %"), QStringLiteral("LOC_DESCUENTO_VENTAS"), loc);
    location.edit(QStringLiteral("Cobros %"), QStringLiteral("LOC_DESCUENTO_COBROS"), loc);
    location.check(QStringLiteral("Incluir NCF"), QStringLiteral("LOC_IND_NCF"));
    // Starts without entries, like cbGrupo below, since the valid warehouses and groups depend on
    // the company in view.
    cbAlmDefault = location.choice(QStringLiteral("Alm Default"), QStringLiteral("ALM_DEFAULT"), {});
    location.check(QStringLiteral("Imprimir Compañía"), QStringLiteral("LOC_INDICADOR"));
    location.edit(QStringLiteral("Slogan"), QStringLiteral("LOC_SLOGAN"), loc);
    cbGrupo = location.choice(QStringLiteral("Grupo"), QStringLiteral("GLO_CODIGO"), {});
    location.check(QStringLiteral("Tipo financiera"), QStringLiteral("LOC_TIPO_FINANCIERA"));
    location.check(QStringLiteral("Conduces Centralizados"), QStringLiteral("LOC_CONDUCE_CENTRALIZADO"));
    PageControl1->addTab(pageLocations, QStringLiteral("Localidades"));

    // 6. The location's e-CF settings. The certificate's password and the hosting
    // credentials are entered masked and never shown back.
    auto* pageEcf = new QWidget;
    // Shares m_locationControls with the previous tab: both edit the current location, which is
    // why PageControlChange treats tabs 4 and 5 alike.
    PageBuilder ecf(pageEcf, *m_locationControls);
    ecf.shown(QStringLiteral("Localidad"), QStringLiteral("txtLocEncf"), *m_locationControls, QStringLiteral("loc_descripcion"));
    ecf.check(QStringLiteral("Factura electrónica"), QStringLiteral("PAR_LOC_ECF"));
    ecf.choice(QStringLiteral("Ambiente de trabajo"), QStringLiteral("AmbienteTrabajo"),
               {{QStringLiteral("eCF"), QStringLiteral("eCF")},
                {QStringLiteral("CerteCF"), QStringLiteral("CerteCF")},
                {QStringLiteral("TesteCF"), QStringLiteral("TesteCF")}});
    ecf.edit(QStringLiteral("Nombre del certificado"), QStringLiteral("RutayNombreCertificado"), loc);
    ecf.secret(QStringLiteral("Contraseña del certificado"), QStringLiteral("ClaveCertificado"), loc);
    ecf.edit(QStringLiteral("Fecha vence certificado"), QStringLiteral("CERTIFICADO_FECHA_VENCE"), loc);
    ecf.secret(QStringLiteral("Credenciales del hosting"), QStringLiteral("CREDENCIALESHOSTING"), loc);
    ecf.edit(QStringLiteral("Ruta XML local"), QStringLiteral("RutaFacturacionECF"), loc);
    ecf.edit(QStringLiteral("Ruta XML local < 250 mil"), QStringLiteral("RUTAFACTURACIONECF_250"), loc);
    ecf.edit(QStringLiteral("URL envio XML"), QStringLiteral("URL_ENVIOXML"), loc);
    PageControl1->addTab(pageEcf, QStringLiteral("Parámetros eNCF"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);

    // The filter is installed on the two RNC fields only, so leaving them is what triggers the
    // check.
    editCia_rnc->installEventFilter(this);
    editLoc_rnc->installEventFilter(this);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControlChange(); });
    // The lists of the location page follow the company in view and its groups.
    connect(m_companies, &DataSet::currentChanged, this, [this] { companyChanged(); });
    connect(m_groups, &DataSet::currentChanged, this, [this] { companyChanged(); });

    // Masters are opened before their details, because a detail query takes its parameters from
    // the master's current row. The signals above are already connected, so companyChanged can be
    // reached before everything is open and has its own guard.
    RunAction(prompt, [this] {
        m_companies->open();
        m_divisions->open();
        m_locations->open();
        m_groups->open();
        // Open on the session's company, as the other windows see it.
        m_companies->locate(Row{{QStringLiteral("cia_codigo"), m_dm.session().CurrentCompany}});
        // Called directly so that the lists are filled even when the located company was already
        // the current row.
        companyChanged();
    });
    resize(620, 640);
    // The first addTab made tab 0 current before currentChanged was connected, so the first
    // binding of the navigator has to be made by hand.
    PageControlChange();
    CallOnActivation(this, [this] { FormActivate(); });
}

TFDefCompanias::~TFDefCompanias()
{
    // Covers a window destroyed without a close event, which would otherwise leave the shared
    // navigator pointing at a deleted data set. After a normal close this finds nothing of its own
    // bound and does nothing.
    detachNavigator();
}

QString TFDefCompanias::browsedCompany() const
{
    return m_companies->current().text(QStringLiteral("cia_codigo"));
}

void TFDefCompanias::companyChanged()
{
    // There is no current row to take a company from until the set is open.
    if (!m_companies->isOpen())
        return;
    const QString company = browsedCompany();
    Database& db = m_dm.db();
    // Both lists are reloaded on a change in either set. A change of company affects both; a
    // change among the groups matters to cbGrupo, which then offers the list as now stored.
    m_locationControls->setChoices(cbAlmDefault, CompanyWarehouseChoices(db, company));
    m_locationControls->setChoices(cbGrupo, CompanyLocationGroupChoices(db, company));
}

void TFDefCompanias::FormActivate()
{
    m_dm.session().CurrentFormName = kFormName;
    // Another window may have taken the shared navigator meanwhile.
    PageControlChange();
}

void TFDefCompanias::PageControlChange()
{
    // The QPointer turns null if the main window destroys the navigator first; this window then
    // carries on without one.
    DataNavigator* navigator = m_navigator.data();
    if (!navigator)
        return;
    switch (PageControl1->currentIndex()) {
    case 2: navigator->bind(m_divisions); break;
    case 3: navigator->bind(m_groups); break;
    case 4:
    case 5: navigator->bind(m_locations); break;
    // Tabs 0 and 1 both land here, as they show the same company row.
    default: navigator->bind(m_companies); break;
    }
}

void TFDefCompanias::detachNavigator()
{
    DataNavigator* navigator = m_navigator.data();
    if (!navigator)
        return;
    DataSet* bound = navigator->dataSet();
    // Another window may have bound the navigator to its own data set since, and that binding must
    // survive, so it is released only when it points at one of these four.
    if (bound == m_companies || bound == m_divisions || bound == m_locations || bound == m_groups)
        navigator->bind(nullptr);
}

bool TFDefCompanias::rncExit(DataSet& dataSet, QLineEdit* edit, const QString& descriptionColumn)
{
    // Browsing past a stored row or leaving the field blank counts as a valid exit: no check runs,
    // and the focus may move on.
    if (!dataSet.isEditing() || edit->text().trimmed().isEmpty())
        return true;
    RncCheckResult result;
    // The lambda writes into the local result by reference, which is read right after the call, so
    // it depends on RunAction finishing the work before it returns.
    const bool ran = RunAction(m_dm.prompt(), [&] {
        result = CheckTaxpayerRnc(m_dm.session(), m_dm.registry(), m_dm.prompt(), edit->text());
        // A registered name replaces whatever the description column holds, cia_descripcion or
        // loc_descripcion depending on the caller. This is decided separately from acceptance.
        if (result.registeredName)
            dataSet.setField(descriptionColumn, *result.registeredName);
    });
    // Both conditions are needed: if RunAction reports failure, result may not have been filled
    // in, and the field is treated as refused.
    if (ran && result.accepted)
        return true;
    // The focus is still moving while FocusOut is being handled, so setting it at once could be
    // undone by the control receiving it. The zero timer waits for the event loop, and having edit
    // as its context cancels the call if the field is deleted first.
    QTimer::singleShot(0, edit, [edit] { edit->setFocus(); });
    return false;
}

bool TFDefCompanias::editCia_rncExit()
{
    return rncExit(*m_companies, editCia_rnc, QStringLiteral("cia_descripcion"));
}

bool TFDefCompanias::editLoc_rncExit()
{
    return rncExit(*m_locations, editLoc_rnc, QStringLiteral("loc_descripcion"));
}

bool TFDefCompanias::eventFilter(QObject* watched, QEvent* event)
{
    // The returned bool is not needed here, because rncExit has already scheduled the return of
    // the focus. The event still goes on to the base class, so the line edit handles its own focus
    // loss. Qt also sends FocusOut when the whole window is deactivated, so switching windows
    // during an edit runs the check too.
    if (event->type() == QEvent::FocusOut) {
        if (watched == editCia_rnc)
            editCia_rncExit();
        else if (watched == editLoc_rnc)
            editLoc_rncExit();
    }
    return QWidget::eventFilter(watched, event);
}

void TFDefCompanias::closeEvent(QCloseEvent* e)
{
    m_dm.session().CurrentFormName.clear();
    // The navigator is released before the data sets are closed, so it is not left bound to one
    // that is no longer open.
    detachNavigator();
    m_companies->close();
    m_locations->close();
    QWidget::closeEvent(e);
}

}  // namespace quorbit
