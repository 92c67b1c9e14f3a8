/*
 * Lets a user look up, create, change, delete and print one customer, together with the
 * references, commercial references, jobs, co-signer and spouse kept in companion tables.
 * m_customer holds the row read by company and code; the five companion data sets take it as their
 * master and are opened once a customer is shown. The fields on the tabs are bound to these data
 * sets, and the hooks set on m_customer check the user's rights and the row before it is stored.
 * The page in front decides which data set the navigator works on. The session's
 * PresetCustomerCode carries a customer's code into the window and out of it.
 */
#include "receivables/ui/TFdefClientes.h"

#include "platform/ActionHandler.h"
#include "platform/DataSet.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataNavigator.h"
#include "platform/ui/FieldExits.h"
#include "platform/ui/FormEdits.h"
#include "output/ui/ReportPrinting.h"
#include "receivables/CustomerFilePrint.h"
#include "receivables/ui/CustomerDocuments.h"
#include "receivables/ui/CustomerPanel.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "session/ModuleParameters.h"
#include "session/ui/ChildWindows.h"
#include "session/ui/Tframedocumentos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace quorbit {

namespace {

using Choices = QList<std::pair<QString, QString>>;

const QString kFormName = QStringLiteral("FDefClientes");
// Shown by PageControl1Change when a page that needs a stored customer is chosen while the
// customer is still being edited.
const QString kSaveFirst = QStringLiteral("Antes debe grabar los datos del cliente!!!");

// Pages of PageControl1, in order.
enum Page { General, Other, References, Commercial, Cosigner, Spouse, Jobs };

// Object names, looked up in the customer panel when applyIdentityLock runs. A name the panel does
// not have is skipped there without a message, so an entry here must match the panel's spelling.
const char* const kIdentityFields[] = {"editClt_nombres", "editclt_apellidos", "editclt_cedula"};
// These follow the names field's state and colour.
const char* const kContactFields[] = {"editdireccion", "editdescripcion", "edittelefono", "editcelular"};

// `caption`: the box's caption, which a refusal of what is typed in it names.
QLineEdit* boundEdit(DataControls& controls, const QString& name, const QString& column, bool upper = false,
                     const QString& caption = {})
{
    // The edit is made without a parent: it gets one, and with it an owner, when the caller puts
    // it in a page's layout.
    auto* e = new QLineEdit;
    e->setObjectName(name);
    controls.bind(e, column, upper, caption);
    return e;
}

QCheckBox* boundCheck(DataControls& controls, const QString& name, const QString& caption, const QString& column)
{
    auto* box = new QCheckBox(caption);
    box->setObjectName(name);
    controls.bind(box, column);
    return box;
}

QComboBox* boundChoice(DataControls& controls, const QString& name, const QString& column, const QStringList& values)
{
    auto* box = new QComboBox;
    box->setObjectName(name);
    // The list starts with a blank choice, so a column with no value has an entry to stand on and
    // a value can be taken out again. The other entries use the same text as stored value and as
    // caption, so rewording a caption here also changes what is stored.
    Choices choices{{QString(), QString()}};
    for (const QString& v : values)
        choices.append({v, v});
    controls.bind(box, column, choices);
    return box;
}

QTableWidget* boundGrid(DataControls& controls, const QString& name, const Choices& columns)
{
    auto* grid = new QTableWidget;
    grid->setObjectName(name);
    grid->horizontalHeader()->setStretchLastSection(true);
    controls.bindGrid(grid, columns);
    return grid;
}

// A page of one person's fields (the co-signer's, the spouse's): the kind of person
// chosen from a list, then an edit per column, named "edit" and the column.
QWidget* personPage(const QString& pageName, DataControls& controls, const QString& kindBox, const QString& kindColumn,
                    const QStringList& kinds, const Choices& fields)
{
    auto* page = new QWidget;
    page->setObjectName(pageName);
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("Tipo"), boundChoice(controls, kindBox, kindColumn, kinds));
    // The object name keeps the column's spelling: "fcl_nombre" gives "editfcl_nombre" and
    // "Fcl_apodo" gives "editFcl_apodo". Changing the letter case of a column in the list
    // therefore changes the name its edit is found by.
    for (const auto& [column, caption] : fields)
        form->addRow(caption, boundEdit(controls, QStringLiteral("edit") + column, column, false, caption));
    return page;
}

}  // namespace

// The order of the steps matters: the companions need m_customer as master, the controls need the
// data set, and the panel needs the controls and the field exits. The tabs come next because they
// use the panel and the controls. Signals are connected last, when the widgets their handlers
// touch exist.
TFdefClientes::TFdefClientes(Tfdatamodulo& dm, const WindowRegistry* registry, DataNavigator* navigator, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_registry(registry)
    , m_navigator(navigator)
{
    setObjectName(QStringLiteral("FDefClientes"));
    setWindowTitle(QStringLiteral("Clientes"));
    // NewCustomerDefaults gets this path each time a new customer is started; the file is looked
    // for beside the program, not in the working folder.
    m_defaultsFile = QDir(ProgramFolder()).filePath(QStringLiteral("default_cliente.ini"));
    buildCustomerDataSet();
    buildCompanionDataSets();
    m_customerControls = new DataControls(*m_customer, dm.prompt(), this);
    m_exits = new FieldExits(dm.prompt());
    m_exits->setParent(this);
    m_panel = new CustomerPanel(dm, *m_customer, *m_customerControls, *m_exits, {}, this);

    QHBoxLayout* codeRow = buildCodeRow();
    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setStyleSheet(QStringLiteral("QTabWidget > QWidget > QWidget { background: #87CEEB; }"));
    PageControl1->addTab(buildGeneralTab(), QStringLiteral("Generales"));
    PageControl1->addTab(buildOtherTab(), QStringLiteral("Otras Informaciones"));
    PageControl1->addTab(buildReferencesTab(), QStringLiteral("Referencias"));
    PageControl1->addTab(buildCommercialTab(), QStringLiteral("Referencias Comerciales"));
    PageControl1->addTab(buildCosignerTab(), QStringLiteral("Codeudor (Fiador)"));
    PageControl1->addTab(buildSpouseTab(), QStringLiteral("Conyuge"));
    PageControl1->addTab(buildJobsTab(), QStringLiteral("Trabajos"));
    // Every page's tab in sight: the window is as wide as its tabs.
    PageControl1->setUsesScrollButtons(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(codeRow);
    layout->addWidget(m_panel->header());
    layout->addWidget(PageControl1, 1);

    // The attached documents lie over the whole window until "Anexo".
    framedocumento = new Tframedocumentos(dm, this);
    // The frame is a child of the window but is in no layout, which is what lets it cover the
    // other widgets instead of taking a place among them.
    framedocumento->setObjectName(QStringLiteral("framedocumento"));
    framedocumento->hide();

    // These two edits belong to the panel, but their exit checks need this window's data set
    // state, so they are registered here.
    m_exits->add(m_panel->edit(QStringLiteral("DBEdit39")), [this] { DBEdit39Exit(); });
    m_exits->add(m_panel->edit(QStringLiteral("editclt_cedula")), [this] { editclt_cedulaExit(); });
    m_exits->add(editclt_codigo, [this] { editclt_codigoExit(); });
    // Adding the first tab already makes QTabWidget emit currentChanged. Connecting after the tabs
    // are built keeps PageControl1Change from running during construction; FormActivate calls it
    // instead.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
    connect(m_customer, &DataSet::currentChanged, this, [this] { customerShown(); });
    // The state can change while the same row stays current, for example when an edit starts, so
    // the lock is worked out on this signal as well as in customerShown.
    connect(m_customer, &DataSet::stateChanged, this, [this] { applyIdentityLock(); });

    // The rights are read once and kept in m_rights for the hooks of m_customer, so a change to
    // the user's rights is seen when the window is created again. A refusal in an earlier step
    // skips the steps after it.
    RunAction(dm.prompt(), [this] {
        m_defaultClass = DefaultCustomerClass(ctx());
        OpenModuleParameters(ctx(), QStringLiteral("FAC"));
        m_rights = ReadCustomerRights(ctx());
    });
    showReport = [this](const ReportDocument& doc) { PreviewReport(doc, this, true); };
    resize(900, 700);
    // No customer is opened in the constructor: FormActivate does that, when the default class and
    // the rights have been read and the signals are connected.
    CallOnActivation(this, [this] { FormActivate(); });
}

// Sets up the one-row data set and its rules. A new customer passes beforeInsert and onNewRecord,
// a change passes beforeEdit, and both then go through beforePost, onWrite and afterPost. A
// Refusal thrown by a "before" hook is how a step is turned down.
void TFdefClientes::buildCustomerDataSet()
{
    m_customer = new DataSet(m_dm.db(), BaseTable(QStringLiteral("clientes")), {}, this);
    // "-1" stands in for a code until a real one is set; FormActivate uses the same value to open
    // the window with no customer.
    m_customer->setQuery(QStringLiteral("SELECT * FROM clientes WHERE cia_codigo = ? AND clt_codigo = ?"),
                         {m_dm.session().CurrentCompany, QStringLiteral("-1")});
    m_customer->beforeInsert = [this] {
        RequireCustomerCodeMode(m_dm.session());
        if (!m_rights.create)
            throw Refusal(QStringLiteral("Usted no puede crear un cliente."));
    };
    m_customer->onNewRecord = [this](Row& row) {
        // The whole row is replaced by the defaults, so anything put in it earlier is lost. The
        // audit text is emptied because a new customer has no earlier state to compare with.
        row = NewCustomerDefaults(ctx(), m_defaultClass, m_defaultsFile);
        m_auditBefore.clear();
    };
    m_customer->beforeEdit = [this](const Row& row) {
        if (!m_rights.modify)
            throw Refusal(QStringLiteral("Usted no puede modificar un cliente."));
        // The customer's text is taken before the first change and kept until onWrite passes it to
        // StoreCustomer. Taken later, it could no longer show the state from which the editing
        // began.
        m_auditBefore = CustomerAsText(ctx(), row.text(QStringLiteral("clt_codigo")));
    };
    m_customer->beforePost = [this](const Row& row, DataSetState state) {
        // The hook receives a constant row, so the check works on a copy and whatever it alters
        // there is dropped. onWrite repeats the check on the row itself, and alterations made then
        // are part of what is stored.
        Row checked = row;
        CheckCustomerBeforeStore(ctx(), checked, state == DataSetState::Insert);
    };
    m_customer->onWrite = [this](Row& row, DataSetState state, const Row&) {
        const bool inserting = state == DataSetState::Insert;
        CheckCustomerBeforeStore(ctx(), row, inserting);
        StoreCustomer(ctx(), row, inserting, m_customer->changedColumns(), m_auditBefore);
    };
    m_customer->afterPost = [this](const Row& row) {
        // The data set reads the stored customer back by its code.
        m_auditBefore.clear();
        // After an insert the query still carries the code it was last opened with. If the window
        // was opened with "-1" and the new customer was stored as 25, the parameters become the
        // company and "25"; with the old ones the reread would not find the new customer.
        m_customer->setParams({m_dm.session().CurrentCompany, row.text(QStringLiteral("clt_codigo"))});
    };
    m_customer->beforeDelete = [this](const Row&) {
        if (!m_rights.remove)
            throw Refusal(QStringLiteral("Usted no puede borrar un cliente."));
    };
    m_customer->onDelete = [this](const Row& row) { DeleteCustomer(ctx(), row.text(QStringLiteral("clt_codigo"))); };
}

// Must run after buildCustomerDataSet, since companion() passes m_customer on as the master of
// each data set made here.
void TFdefClientes::buildCompanionDataSets()
{
    m_references = companion(QStringLiteral("referencias_clientes"), {});
    m_commercial = companion(QStringLiteral("referencia_comercial_cliente"), {});
    m_jobs = companion(QStringLiteral("clientes_trabajos"), {});
    // One row per customer, told apart by company and customer.
    m_cosigner = companion(QStringLiteral("fiadores_clientes"), {QStringLiteral("cia_codigo"), QStringLiteral("clt_codigo")});
    m_spouse = companion(QStringLiteral("clientes_conyuge"), {QStringLiteral("cia_codigo"), QStringLiteral("clt_codigo")});
    // companion() sets no onNewRecord for this table, so the keys and the state "A" are filled in
    // here. The code comes from the text of DBEdit1, which is created later in the constructor;
    // that works because the hook runs when a row is added, not now.
    m_spouse->onNewRecord = [this](Row& row) {
        row.insert(QStringLiteral("cia_codigo"), m_dm.session().CurrentCompany);
        row.insert(QStringLiteral("clt_codigo"), DBEdit1->text());
        row.insert(QStringLiteral("clc_estado"), QStringLiteral("A"));
    };
}

// The header: the code with its look-up.
QHBoxLayout* TFdefClientes::buildCodeRow()
{
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(new QLabel(QStringLiteral("Codigo")));
    // Two boxes deal with the code. DBEdit1 is bound to the customer's column and shows it, while
    // editclt_codigo is bound to nothing and takes a code to look for, so typing a search does not
    // alter the customer.
    DBEdit1 = boundEdit(*m_customerControls, QStringLiteral("DBEdit1"), QStringLiteral("Clt_codigo"));
    SetShownOnly(DBEdit1, true);
    editclt_codigo = new QLineEdit;
    editclt_codigo->setObjectName(QStringLiteral("editclt_codigo"));
    editclt_codigo->setProperty("tag", 99);
    editclt_codigo->setProperty("fieldCode", QStringLiteral("CLT_CODIGO"));
    // Hidden until btnBuscarClick shows it; editclt_codigoExit hides it again when it is left
    // blank or the customer is found.
    editclt_codigo->hide();
    auto* btnBuscar = new QPushButton(QStringLiteral("..."));
    btnBuscar->setObjectName(QStringLiteral("btnBuscar"));
    btnBuscar->setToolTip(QStringLiteral("Buscar Clientes"));
    connect(btnBuscar, &QPushButton::clicked, this, [this] { btnBuscarClick(); });
    codeRow->addWidget(DBEdit1);
    codeRow->addWidget(editclt_codigo);
    codeRow->addWidget(btnBuscar);
    codeRow->addStretch(1);
    return codeRow;
}

// "Generales": the panel's code fields, the house, the remarks and the country, and
// the buttons.
QWidget* TFdefClientes::buildGeneralTab()
{
    auto* tsGenerales = new QWidget;
    tsGenerales->setObjectName(QStringLiteral("tsGenerales"));
    auto* layout = new QVBoxLayout(tsGenerales);
    layout->addWidget(m_panel->generalLookups());
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Casa P/A"),
                 boundEdit(*m_customerControls, QStringLiteral("DBEdit5"), QStringLiteral("CLT_CASA_PROPIA_ALQUILADA"), true));
    form->addRow(QStringLiteral("Observaciones"), buildRemarksMemo());
    form->addRow(QStringLiteral("País"), buildCountryChoice());
    layout->addLayout(form);
    layout->addLayout(buildGeneralButtonRow());
    layout->addStretch(1);
    return tsGenerales;
}

QPlainTextEdit* TFdefClientes::buildRemarksMemo()
{
    auto* remarks = new QPlainTextEdit;
    remarks->setObjectName(QStringLiteral("DBMemo1"));
    remarks->setMaximumHeight(60);
    // The memo writes what is typed into the remarks, as a bound edit does.
    connect(remarks, &QPlainTextEdit::textChanged, this, [this, remarks] {
        // setPlainText also emits textChanged, so without the focus test, showing another customer
        // would write the remarks back as if they had been typed. An open data set is required
        // because there is otherwise no row to write to.
        if (m_customer->isOpen() && remarks->hasFocus())
            RunAction(m_dm.prompt(), [&] { m_customer->setField(QStringLiteral("clt_observaciones"), remarks->toPlainText()); });
    });
    connect(m_customer, &DataSet::currentChanged, remarks, [this, remarks] {
        const QString text = m_customer->current().text(QStringLiteral("clt_observaciones"));
        // setPlainText moves the cursor to the start and drops the undo history. Skipping it when
        // the text is equal keeps the user's place if the data set reports a change caused by the
        // typing itself.
        if (remarks->toPlainText() != text)
            remarks->setPlainText(text);
    });
    return remarks;
}

QComboBox* TFdefClientes::buildCountryChoice()
{
    auto* country = new QComboBox;
    country->setObjectName(QStringLiteral("cbPais"));
    Choices countries;
    RunAction(m_dm.prompt(), [&] {
        // The default country is ensured before the list is read, so that it can appear among the
        // choices. If either step fails, the box is still bound, with the countries gathered up to
        // then.
        EnsureDefaultCountry(ctx());
        for (const Row& r : m_dm.db().rows(QStringLiteral("SELECT pai_codigo, pai_descripcion FROM paises ORDER BY pai_descripcion")))
            countries.append({r.text(QStringLiteral("pai_codigo")), r.text(QStringLiteral("pai_descripcion"))});
    });
    m_customerControls->bind(country, QStringLiteral("PAI_CODIGO"), countries);
    return country;
}

// "Anexo", "Imprimir" with its credit-bureau choice, and "Solicitud Crédito".
QHBoxLayout* TFdefClientes::buildGeneralButtonRow()
{
    auto* buttons = new QHBoxLayout;
    auto* btnAnexo = new QPushButton(QStringLiteral("Anexo"));
    btnAnexo->setObjectName(QStringLiteral("btnAnexo"));
    auto* btnImprimir = new QPushButton(QStringLiteral("Imprimir"));
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    auto* btnSolicitud = new QPushButton(QStringLiteral("Solicitud Crédito"));
    btnSolicitud->setObjectName(QStringLiteral("btnSolicitudCredito"));
    // Bound to no column: it is an option of the print-out, read by btnImprimirClick at the moment
    // of printing, and is not saved with the customer.
    cbBuroCredito = new QCheckBox(QStringLiteral("Imprimir Autorizacion Consulta Bureau de Credito"));
    cbBuroCredito->setObjectName(QStringLiteral("cbBuroCredito"));
    buttons->addWidget(btnAnexo);
    buttons->addWidget(btnImprimir);
    buttons->addWidget(btnSolicitud);
    buttons->addWidget(cbBuroCredito);
    buttons->addStretch(1);
    connect(btnAnexo, &QPushButton::clicked, this, [this] { btnAnexoClick(); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
    connect(btnSolicitud, &QPushButton::clicked, this, [this] { btnSolicitudCreditoClick(); });
    return buttons;
}

// "Otras Informaciones": the panel's other codes, the terms and dates, the personal
// choices and the customer's switches.
QWidget* TFdefClientes::buildOtherTab()
{
    auto* tsOtros = new QWidget;
    tsOtros->setObjectName(QStringLiteral("tsOtros"));
    auto* layout = new QVBoxLayout(tsOtros);
    layout->addWidget(m_panel->otherLookups());
    layout->addLayout(buildOtherFieldGrid());
    QCheckBox* itbis = boundCheck(*m_customerControls, QStringLiteral("chkPagaItbis"), QStringLiteral("Paga Impuesto"),
                                  QStringLiteral("CLT_PAGA_ITBIS"));
    // With mouse events passing through it and no focus, the box cannot be toggled by hand, yet it
    // keeps its normal look. The credit-bureau box below is disabled instead, which also greys it.
    itbis->setAttribute(Qt::WA_TransparentForMouseEvents);
    itbis->setFocusPolicy(Qt::NoFocus);
    QCheckBox* bureau = boundCheck(*m_customerControls, QStringLiteral("chkDatacredito"),
                                   QStringLiteral("Incluir en buro de credito"), QStringLiteral("CLT_INDICADOR_DATACREDITO"));
    bureau->setEnabled(false);
    layout->addWidget(itbis);
    layout->addWidget(bureau);
    layout->addWidget(boundCheck(*m_customerControls, QStringLiteral("chkAplicaDescuento"), QStringLiteral("Aplica descuento"),
                                 QStringLiteral("CLT_APLICA_DESCUENTO")));
    layout->addWidget(boundCheck(*m_customerControls, QStringLiteral("chkAplicaOferta"), QStringLiteral("Aplica oferta"),
                                 QStringLiteral("CLT_APLICA_OFERTA")));
    layout->addWidget(boundCheck(*m_customerControls, QStringLiteral("chkPrecioPorMayor"), QStringLiteral("Precios por mayor"),
                                 QStringLiteral("CLT_PRECIO_PORMAYOR")));
    layout->addWidget(boundCheck(*m_customerControls, QStringLiteral("chkRecibeNotificacion"),
                                 QStringLiteral("Recibe notificación"), QStringLiteral("CLT_RECIBE_NOTIFICACION")));
    layout->addStretch(1);
    return tsOtros;
}

// Two fields to a line: the discount and limit, the dates, the NCF, the e-mail and the
// classification (shown only), then the civil state and sex.
QGridLayout* TFdefClientes::buildOtherFieldGrid()
{
    auto* grid = new QGridLayout;
    struct Field {
        const char* name;
        const char* column;
        const char* caption;
    };
    // The captions hold UTF-8 text, such as the accent in "Clasificación", and are therefore read
    // with fromUtf8; names and columns are plain ASCII, for which QLatin1String is enough.
    static const Field fields[] = {
        {"DBEdit36", "CLT_DESCUENTO", "Porciento Descuento"}, {"DBEdit38", "CLT_LIMITE_CREDITO", "Limite Credito"},
        {"DBEdit11", "CLT_FECHA_NACIMIENTO", "F. Nacimiento"}, {"DBEdit12", "CLT_FECHA_INGRESO", "Fecha Ingreso"},
        {"DBEdit19", "NCF_CODIGO", "NCF"},                     {"DBEdit21", "CLT_FECHA_ULTIMO_PAGO", "Ultimo Pago"},
        {"DBEdit22", "CLT_EMAIL", "E-Mail"},                   {"DBEdit23", "CCL_CODIGO", "Clasificación"},
    };
    int i = 0;
    for (const Field& f : fields) {
        QLineEdit* e = boundEdit(*m_customerControls, QLatin1String(f.name), QLatin1String(f.column), false,
                                 QString::fromUtf8(f.caption));
        if (QLatin1String(f.column) == QLatin1String("CCL_CODIGO"))
            SetShownOnly(e, true);
        grid->addWidget(new QLabel(QString::fromUtf8(f.caption)), i / 2, (i % 2) * 2);
        grid->addWidget(e, i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    grid->addWidget(new QLabel(QStringLiteral("Estado Civil")), 4, 0);
    grid->addWidget(boundChoice(*m_customerControls, QStringLiteral("cbEstadoCivil"), QStringLiteral("CLT_ESTADO_CIVIL"),
                                {"Soltero", "Casado", "Divorciado(a)", "Viudo(a)"}),
                    4, 1);
    grid->addWidget(new QLabel(QStringLiteral("Sexo")), 4, 2);
    grid->addWidget(boundChoice(*m_customerControls, QStringLiteral("cbSexo"), QStringLiteral("CLT_SEXO"),
                                {"Masculino", "Femenino"}),
                    4, 3);
    return grid;
}

// "Referencias": the personal references' grid and the comment of the one chosen.
QWidget* TFdefClientes::buildReferencesTab()
{
    // A DataControls works on one data set, so each page with a companion table makes its own. The
    // grid and the comment edit share this one, which ties the comment to the row current in the
    // grid.
    auto* controls = new DataControls(*m_references, m_dm.prompt(), this);
    auto* tsReferencias = new QWidget;
    tsReferencias->setObjectName(QStringLiteral("tsReferencias"));
    auto* layout = new QVBoxLayout(tsReferencias);
    layout->addWidget(boundGrid(*controls, QStringLiteral("dbgrdReferencias"),
                                {{"RCL_CODIGO", "Item"},
                                 {"RCL_NOMBRE", "Nombre"},
                                 {"RCL_PARENTESCO", "Parentesco"},
                                 {"RCL_CEDULA", "Cedula"},
                                 {"RCL_DIRECCION", "Direccion"},
                                 {"RCL_TELEFONO", "Telefono"},
                                 {"RCL_LUGAR_TRABAJO", "Lugar de Trabajo"},
                                 {"RCL_TELEFONO_TRABAJO", "Tel. Trabajo"},
                                 {"RCL_CASA_PROPIA", "Casa P/A"}}),
                      1);
    auto* comment = new QFormLayout;
    comment->addRow(QStringLiteral("Comentario"),
                    boundEdit(*controls, QStringLiteral("DBEdit41"), QStringLiteral("RCL_COMENTARIO"), true));
    layout->addLayout(comment);
    return tsReferencias;
}

// "Referencias Comerciales": entering the grid binds the navigator to it.
QWidget* TFdefClientes::buildCommercialTab()
{
    auto* controls = new DataControls(*m_commercial, m_dm.prompt(), this);
    auto* TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto* commercialGrid = boundGrid(*controls, QStringLiteral("dbgrdRefComerciales"),
                                     {{"RCL_CODIGO", "Item"},
                                      {"RCL_NOMBRE", "Nombre"},
                                      {"RCL_DIRECCION", "Direccion"},
                                      {"RCL_TELEFONO", "Telefono"},
                                      {"RCL_LIMITE_CREDITO", "Monto Crédito Aprobado"}});
    (new QVBoxLayout(TabSheet1))->addWidget(commercialGrid);
    // eventFilter recognises the grid by this pointer, so it is set before the filter is
    // installed.
    dbgrdRefComerciales = commercialGrid;
    commercialGrid->installEventFilter(this);
    return TabSheet1;
}

QWidget* TFdefClientes::buildCosignerTab()
{
    auto* controls = new DataControls(*m_cosigner, m_dm.prompt(), this);
    return personPage(QStringLiteral("tsFiadores"), *controls,
                      QStringLiteral("cbFcl_tipo"), QStringLiteral("Fcl_tipo"), {"Persona", "Empresa"},
                      {{"fcl_nombre", "Nombre"},
                       {"Fcl_apodo", "Apodo"},
                       {"fcl_direccion", "Direccion"},
                       {"FCL_DESCRIPCION_DIRECCION", "Descripción"},
                       {"fcl_cedula", "Cedula"},
                       {"fcl_telefono", "Telefono"},
                       {"fcl_estado_civil", "Estado Civil"},
                       {"fcl_casa_propia_alquilada", "Casa P/A"},
                       {"FCL_TIEMPO_VIVIENDO", "Tiempo Viviendo"},
                       {"Fcl_lugar_trabajo", "Empresa"},
                       {"Fcl_direccion_trabajo", "Direccion"},
                       {"Fcl_telefono_trabajo", "Telefono"},
                       {"Fcl_puesto", "Puesto"},
                       {"Fcl_sueldo", "Salario"},
                       {"FCL_TIEMPO_EMPRESA", "Tiempo"}});
}

QWidget* TFdefClientes::buildSpouseTab()
{
    auto* controls = new DataControls(*m_spouse, m_dm.prompt(), this);
    return personPage(QStringLiteral("tsConyuge"), *controls,
                      QStringLiteral("cbClc_tipo"), QStringLiteral("CLC_TIPO"), {"Esposa", "Esposo"},
                      {{"CLC_NOMBRES", "Nombre"},
                       {"CLC_APELLIDOS", "Apellido"},
                       {"clc_cedula", "Cedula"},
                       {"CLC_TELEFONO", "Telefono"},
                       {"CLC_DIRECCION", "Direccion"},
                       {"CLC_TIEMPO_CASADOS", "Tiempo Casados"},
                       {"CLC_LUGAR_TRABAJO", "Lugar de Trabajo"},
                       {"CLC_DIRECCION_TRABAJO", "Direccion Trabajo"},
                       {"CLC_TELEFONO_TRABAJO", "Telefono Trabajo"},
                       {"CLC_HIJOS", "Hijos"}});
}

QWidget* TFdefClientes::buildJobsTab()
{
    auto* controls = new DataControls(*m_jobs, m_dm.prompt(), this);
    auto* tsTrabajos = new QWidget;
    tsTrabajos->setObjectName(QStringLiteral("tsTrabajos"));
    (new QVBoxLayout(tsTrabajos))
        ->addWidget(boundGrid(*controls, QStringLiteral("dbgrdTrabajos"),
                              {{"TRA_CODIGO", "Item"},
                               {"TRA_DESCRIPCION", "Descripción"},
                               {"TRA_DIRECCION", "Dirección"},
                               {"TRA_TELEFONO1", "Teléfono"},
                               {"TRA_TELEFONO2", "Otro Teléfono"},
                               {"TRA_FAX", "Fax"},
                               {"TRA_PUESTO", "Posición"},
                               {"TRA_SUELDO", "Salario Mensual"},
                               {"TRA_TIEMPO", "Tiempo en el Trabajo"},
                               {"TRA_SUPERVISOR_INMEDIATO", "Supervisor Inmediato"}}));
    return tsTrabajos;
}

TFdefClientes::~TFdefClientes()
{
    // The navigator is not part of this window and can outlive it, while the data sets are
    // children that go with it. Letting go here keeps the navigator from holding a pointer to a
    // deleted data set.
    detachNavigator();
}

SessionContext TFdefClientes::ctx() { return m_dm.context(); }

// Makes a data set holding the rows of one table that belong to the current customer. Company and
// customer come from m_customer through the master link, so no parameters are given to the query.
// For the tables with numbered items it also installs the numbering and the write; the caller owns
// nothing, as the window is the parent.
DataSet* TFdefClientes::companion(const QString& table, const QStringList& key)
{
    auto* ds = new DataSet(m_dm.db(), BaseTable(table), key, this);
    // ORDER BY 1 sorts by the first column of SELECT *, so the order of the rows depends on the
    // order of the table's columns.
    ds->setQuery(QStringLiteral("SELECT * FROM %1 WHERE cia_codigo = ? AND clt_codigo = ? ORDER BY 1").arg(table));
    ds->setMaster(m_customer, {{QStringLiteral("cia_codigo"), QStringLiteral("cia_codigo")},
                               {QStringLiteral("clt_codigo"), QStringLiteral("clt_codigo")}});
    // These two tables hold one row per customer and have no item to number, so they are returned
    // without the hooks below.
    if (table == QLatin1String("fiadores_clientes") || table == QLatin1String("clientes_conyuge"))
        return ds;
    const QString item = table == QLatin1String("clientes_trabajos") ? QStringLiteral("tra_codigo") : QStringLiteral("rcl_codigo");
    const QString state = table == QLatin1String("clientes_trabajos") ? QStringLiteral("tra_estado") : QStringLiteral("rcl_estado");
    ds->onNewRecord = [this, table, item, state](Row& row) {
        // The number given here lets the user see an item at once; it is provisional, because
        // onWrite takes it again. The customer's code must already be in the row, as the number is
        // counted for that customer.
        row.insert(item, NextCustomerItem(ctx(), table, row.text(QStringLiteral("clt_codigo"))));
        row.insert(state, QStringLiteral("A"));
    };
    // A new row takes its item number again when stored: another station may have
    // added one meanwhile.
    ds->onWrite = [this, ds, table, item](Row& row, DataSetState st, const Row& key) {
        const TableDef& def = BaseTable(table);
        Row values;
        const QStringList changed = ds->changedColumns();
        // Keys that are not columns of the table are left out. An insert takes the remaining
        // values, while a change takes those the user altered, so columns this station did not
        // touch are not written back with the values it read earlier.
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            if (FindColumn(def, it.key()) && (st == DataSetState::Insert || changed.contains(it.key())))
                values.insert(it.key(), it.value());
        if (st == DataSetState::Insert) {
            const int number = NextCustomerItem(ctx(), table, row.text(QStringLiteral("clt_codigo")));
            // The number goes into both rows: values is what the database receives, and row is
            // what the data set goes on showing. Setting one alone would leave the screen and the
            // table with different item numbers.
            row.insert(item, number);
            values.insert(item, number);
            m_dm.db().insert(def, values);
        } else if (!values.isEmpty()) {
            // Reached when at least one column changed; an edit that altered nothing sends no
            // statement.
            m_dm.db().update(def, key, values);
        }
    };
    return ds;
}

// Runs each time the window is activated, not just the first. It names the window in the session,
// opens a customer if none is shown, and ends by binding the navigator to the page in front, which
// another window may have taken meanwhile.
void TFdefClientes::FormActivate()
{
    Session& s = m_dm.session();
    s.CurrentFormName = kFormName;
    // A customer being typed or changed stays as it is: activation never drops it.
    if (!m_customer->isEditing() && (!m_customer->isOpen() || m_customer->isEmpty())) {
        const QString preset = s.PresetCustomerCode;
        // The code is taken and cleared before opening, so a preset that finds nothing is not
        // tried again at the next activation. When a customer is shown, customerShown puts its
        // code back.
        s.PresetCustomerCode.clear();
        RunAction(m_dm.prompt(), [&] {
            if (preset.trimmed().isEmpty()) {
                // While this is set, customerShown stops before opening the companion data sets,
                // which have nothing to follow yet.
                m_openingEmpty = true;
                openCliente(QStringLiteral("-1"));
                m_openingEmpty = false;
            } else {
                openCliente(preset);
            }
        });
        // Repeated outside the action because a failure in openCliente would skip the reset above,
        // and the companion pages would then stay closed for later customers.
        m_openingEmpty = false;
    }
    PageControl1Change();
}

// Replaces the row shown with the customer of that code in the current company. It returns false
// when no row has the code, in which case the data set is open but empty. Errors are left to the
// caller, which wraps the call in RunAction.
bool TFdefClientes::openCliente(const QString& aCodigo)
{
    m_customer->close();
    m_customer->setParams({m_dm.session().CurrentCompany, aCodigo});
    m_customer->open();
    return !m_customer->isEmpty();
}

// Runs whenever the current row of m_customer changes. Remembering the code and setting the lock
// come first; the companions and the panel's descriptions wait until a customer has been read and
// is not being edited.
void TFdefClientes::customerShown()
{
    const QString code = m_customer->current().text(QStringLiteral("clt_codigo"));
    if (!m_customer->isEditing() && !code.isEmpty()) {
        // A row still being edited is not remembered, since its code may not be stored yet.
        m_dm.session().PresetCustomerCode = code;
        editclt_codigo->setToolTip(code);
    }
    applyIdentityLock();
    if (m_openingEmpty || m_customer->isEditing())
        return;
    // The companion pages follow the customer once one has been shown.
    for (DataSet* ds : {m_cosigner, m_commercial, m_references, m_jobs, m_spouse})
        if (!ds->isOpen())
            ds->open();
    m_exits->run([this] { m_panel->refreshDescriptions(); });
}

// Decides which fields can be typed in. The code field is hidden for a new customer whose code the
// system supplies, open for a new customer whose code is typed, and otherwise visible but shown
// only.
void TFdefClientes::applyIdentityLock()
{
    const bool inserting = m_customer->state() == DataSetState::Insert;
    // A typed-code company types the code of a new customer in the code field.
    const bool typedCode = !AutomaticCustomerCodes(m_dm.session()) && !CedulaCustomerCodes(m_dm.session());
    DBEdit1->setVisible(!inserting || typedCode);
    SetShownOnly(DBEdit1, !(inserting && typedCode));
    bool locked = false;
    // A new customer has no stored record to ask about, so its identity fields stay open.
    if (!inserting) {
        const QString code = m_customer->current().text(QStringLiteral("clt_codigo"));
        RunAction(m_dm.prompt(), [&] { locked = CustomerIdentityLocked(ctx(), code); });
    }
    const QString colour = locked ? QStringLiteral("background: palette(button);")
                                  : (inserting ? QStringLiteral("background: #FFFFEC;") : QString());
    for (const char* name : kIdentityFields)
        if (QLineEdit* e = m_panel->edit(QLatin1String(name))) {
            SetShownOnly(e, locked);
            e->setStyleSheet(colour);
        }
    for (const char* name : kContactFields)
        if (QLineEdit* e = m_panel->edit(QLatin1String(name))) {
            SetShownOnly(e, locked);
            e->setStyleSheet(colour);
        }
}

// Binds the navigator to the data set of the page in front. It returns false when the page is
// refused, because its rows hang on a customer that has not been stored, and the user is taken
// back to "Generales".
bool TFdefClientes::PageControl1Change()
{
    const int page = PageControl1->currentIndex();
    const bool needsSavedCustomer = page == References || page == Cosigner || page == Spouse || page == Jobs;
    if (needsSavedCustomer && m_customer->isEditing()) {
        m_dm.prompt().warning(kSaveFirst);
        // With signals blocked, going back to the first page does not call this method again, so
        // the navigator has to be bound here explicitly.
        QSignalBlocker block(PageControl1);
        PageControl1->setCurrentIndex(General);
        bindNavigator(m_customer);
        return false;
    }
    switch (page) {
    case References: bindNavigator(m_references); break;
    case Cosigner: bindNavigator(m_cosigner); break;
    case Spouse: bindNavigator(m_spouse); break;
    case Jobs: bindNavigator(m_jobs); break;
    case Commercial: break;  // the grid binds it when entered
    default: bindNavigator(m_customer); break;
    }
    return true;
}

void TFdefClientes::bindNavigator(DataSet* dataSet)
{
    if (DataNavigator* navigator = m_navigator.data())
        navigator->bind(dataSet);
}

bool TFdefClientes::DBEdit39Exit()
{
    return identityExit(QStringLiteral("DBEdit39"), [this] {
        // The lock is looked up for a stored customer being changed. During an insert the first
        // test is false, so the second, which reads the database, is not run.
        const bool locked = m_customer->state() == DataSetState::Edit
                            && CustomerIdentityLocked(ctx(), m_customer->current().text(QStringLiteral("clt_codigo")));
        return CustomerRncExit(ctx(), m_dm.registry(), *m_customer, locked);
    });
}

bool TFdefClientes::editclt_cedulaExit()
{
    return identityExit(QStringLiteral("editclt_cedula"), [this] { return CustomerCedulaExit(ctx(), *m_customer); });
}

// Runs the check of an identity field while the customer is edited; a refusal puts
// the cursor back in the field.
bool TFdefClientes::identityExit(const QString& field, const std::function<bool()>& check)
{
    // When the customer is merely being viewed, nothing was typed, and passing through the field
    // needs no check.
    if (!m_customer->isEditing())
        return true;
    bool accepted = true;
    // There are two ways to fail: the check throws, and RunAction returns false, or it returns
    // false itself. Both end with the cursor back in the field.
    const bool ran = RunAction(m_dm.prompt(), [&] { accepted = check(); });
    if (ran && accepted)
        return true;
    QLineEdit* e = m_panel->edit(field);
    // The focus is still moving to the next widget at this point. A zero timer sets it once that
    // move is over; with the edit as context, the call is dropped if the edit is destroyed first.
    QTimer::singleShot(0, e, [e] { e->setFocus(); });
    return false;
}

void TFdefClientes::fieldExit(const QString& objectName)
{
    // The names handled here are those the constructor registered itself; any other is passed to
    // the panel, which knows the exits of its own fields.
    m_exits->run([&] {
        if (objectName == QLatin1String("DBEdit39"))
            DBEdit39Exit();
        else if (objectName == QLatin1String("editclt_cedula"))
            editclt_cedulaExit();
        else if (objectName == QLatin1String("editclt_codigo"))
            editclt_codigoExit();
        else
            m_panel->exitField(objectName);
    });
}

void TFdefClientes::btnBuscarClick()
{
    editclt_codigo->clear();
    editclt_codigo->show();
    editclt_codigo->setFocus();
}

void TFdefClientes::editclt_codigoExit()
{
    // Spaces around the code are dropped, so a box holding nothing but spaces counts as blank and
    // closes the search without touching the customer.
    const QString code = editclt_codigo->text().trimmed();
    if (code.isEmpty()) {
        editclt_codigo->hide();
        return;
    }
    bool found = false;
    RunAction(m_dm.prompt(), [&] { found = openCliente(code); });
    if (found) {
        editclt_codigo->hide();
        return;
    }
    m_dm.prompt().info(QStringLiteral("Cliente no encontrado."));
    // The box stays visible with the code as typed, so it can be corrected. The focus is set by a
    // timer because the exit is still in progress.
    QTimer::singleShot(0, editclt_codigo, [this] { editclt_codigo->setFocus(); });
}

void TFdefClientes::btnAnexoClick()
{
    RunAction(m_dm.prompt(), [this] {
        ShowCustomerDocuments(*framedocumento, this, *m_customer, m_dm.session().CurrentCompany, QStringLiteral("CLT"),
                              m_customer->isEmpty()
                                  ? QString()
                                  : QString::number(m_customer->current().integer(QStringLiteral("id_cliente"))));
    });
}

void TFdefClientes::btnSolicitudCreditoClick()
{
    // The action contains just the two conditions, and its result tells whether to go on: an
    // unsaved customer or a blank code ends here with the refusal's message.
    const bool ok = RunAction(m_dm.prompt(), [this] {
        if (m_customer->isEditing())
            throw Refusal(QStringLiteral("Antes de generar la solicitud de crédito, debe grabar el cliente."));
        if (DBEdit1->text().trimmed().isEmpty())
            throw Refusal(QStringLiteral("Cliente no válido."));
    });
    if (!ok)
        return;
    // Set before the window is opened, so that the code is already in the session when that window
    // is created.
    m_dm.session().PresetCustomerCode = DBEdit1->text().trimmed();
    if (m_registry)
        OpenRelatedWindow(m_dm, *m_registry, this, QStringLiteral("TFdefsolicitudcredito"));
    else
        m_dm.prompt().info(QStringLiteral("Opción no disponible."));
}

void TFdefClientes::btnImprimirClick()
{
    RunAction(m_dm.prompt(), [this] {
        // The report is built from what is read for this code, not from the fields on the screen,
        // so the text of edits still being typed is not handed to it.
        const CustomerFile file = ReadCustomerFile(ctx(), DBEdit1->text().trimmed());
        const ReportDocument doc = CustomerFileReport(file, m_dm.session().CurrentUser, cbBuroCredito->isChecked());
        // An empty showReport means the document is built but not displayed; calling it without
        // this test would throw.
        if (showReport)
            showReport(doc);
    });
}

// Frees the navigator if it is on one of this window's six data sets. If another window has bound
// it to its own data in the meantime, it is left alone. The destructor and closeEvent both call
// this, and a second call finds nothing to do.
void TFdefClientes::detachNavigator()
{
    DataNavigator* navigator = m_navigator.data();
    if (!navigator)
        return;
    DataSet* bound = navigator->dataSet();
    for (DataSet* ds : {m_customer, m_references, m_commercial, m_cosigner, m_spouse, m_jobs})
        if (bound == ds)
            navigator->bind(nullptr);
}

bool TFdefClientes::eventFilter(QObject* watched, QEvent* event)
{
    // The commercial references are edited in their grid: entering it binds the
    // navigator to them, leaving it binds it back to the customer.
    if (watched == dbgrdRefComerciales) {
        if (event->type() == QEvent::FocusIn)
            bindNavigator(m_commercial);
        else if (event->type() == QEvent::FocusOut)
            bindNavigator(m_customer);
    }
    // The event is passed on in both cases, so the grid still handles its own change of focus.
    return QWidget::eventFilter(watched, event);
}

void TFdefClientes::closeEvent(QCloseEvent* e)
{
    Session& s = m_dm.session();
    // customerShown left the last customer's code here. Clearing it keeps the next window that
    // reads the preset from opening on this customer by accident.
    s.PresetCustomerCode.clear();
    s.CurrentFormName.clear();
    // Closing a widget does not necessarily destroy it, so the navigator is released now instead
    // of waiting for the destructor.
    detachNavigator();
    QWidget::closeEvent(e);
}

}  // namespace quorbit
