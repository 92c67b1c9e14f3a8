/*
 * Runs the credit application window in two variants, entry and approval, told apart by a policy
 * that the approval() branches consult. An application sits in one data set and its goods in
 * another, and openSC() loads the pair by number. Store rules run in the data sets' hooks, while
 * field exits copy the customer, take over a pre-invoice or check identity numbers. After a change
 * of record showApplication() brings the goods, the state label and the descriptions into line.
 * The session carries the preset customer in and the down-payment amounts out, so opening, page
 * changes and closing must keep it current.
 */
#include "receivables/ui/TFdefsolicitudcredito.h"

#include "platform/ActionHandler.h"
#include "platform/DataSet.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataNavigator.h"
#include "platform/ui/FieldExits.h"
#include "platform/ui/FormEdits.h"
#include "platform/ui/RuleGrid.h"
#include "platform/ui/WindowRegistry.h"
#include "receivables/CreditApplications.h"
#include "receivables/CustomerChangeRequests.h"
#include "receivables/CustomerStoreRules.h"
#include "receivables/ui/ConfirmedAction.h"
#include "receivables/ui/CreditApplicationPrint.h"
#include "receivables/ui/CustomerDocuments.h"
#include "receivables/ui/CustomerPanel.h"
#include "receivables/ui/PendingDocumentBox.h"
#include "schema/BaseSchema.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"
#include "session/ModuleParameters.h"
#include "session/ui/ChildWindows.h"
#include "session/ui/Tframedocumentos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace quorbit {

namespace {

// Both variants report this name as the session's current form. The approval window differs in its
// object name and caption, which come from the policy, and not in this value.
const QString kFormName = QStringLiteral("fdefsolicitudcredito");
const QString kNotFound = QStringLiteral("Cliente no encontrado.");
// Index of the goods tab. It depends on the order of the addTab() calls in the constructor
// (general 0, other 1, goods 2), so moving a tab means changing this number, by which the
// navigator and the page guard choose.
constexpr int kGoodsPage = 2;
// The customer's remarks column takes 100 characters: the approval copies these.
constexpr int kRemarksLength = 100;

// The goods grid's columns; the approval window shows the first four.
const QList<std::pair<QString, QString>>& goodsColumns()
{
    // Positions count here as much as names. goodsColumnEditable() and goodsLeaveCell() work with
    // the column index (1 is the article code, 4 the quantity, 5 the price), and the approval
    // takes the first four with mid(0, 4), so a column inserted in the middle shifts those rules.
    static const QList<std::pair<QString, QString>> columns{
        {QStringLiteral("alm_codigo"), QStringLiteral("ALM")},
        {QStringLiteral("art_codigo"), QStringLiteral("Código")},
        {QStringLiteral("descripcion_articulo"), QStringLiteral("Descripción")},
        {QStringLiteral("referencia_articulo"), QStringLiteral("Referencia")},
        {QStringLiteral("art_cantidad"), QStringLiteral("Cantidad")},
        {QStringLiteral("art_precio"), QStringLiteral("Precio")},
        {QStringLiteral("art_total"), QStringLiteral("Total")},
        {QStringLiteral("art_costo_unitario"), QStringLiteral("Costo")},
        {QStringLiteral("art_margen_beneficio"), QStringLiteral("Margen (%)")}};
    return columns;
}

// Columns 2 and 3 are left out because goodsLeaveCell() fills them from the article found, and 7
// and 8, cost and margin, are shown but not typed. Indexes refer to goodsColumns().
bool goodsColumnEditable(int column)
{
    return column == 0 || column == 1 || column == 4 || column == 5 || column == 6;
}

}  // namespace

// The policy's object name and caption are applied in the constructor. Entry and approval share
// the same widgets and data sets from there on.
CreditApplicationWindowPolicy CreditApplicationWindowPolicy::Entry()
{
    return {QStringLiteral("fdefsolicitudcredito"), QStringLiteral("Solicitud de Crédito"), false};
}

CreditApplicationWindowPolicy CreditApplicationWindowPolicy::Approval()
{
    return {QStringLiteral("FAprobacionsolicitudcredito"), QStringLiteral("Aprobación de Solicitud de Crédito"), true};
}

// The order of construction matters. The data sets come first because boundEdit() needs m_controls
// and the goods page needs m_goodsControls; m_exits must exist before the panel that receives it;
// and wireFields() follows the layout, since it finds fields by name among the window's children.
TFdefsolicitudcredito::TFdefsolicitudcredito(Tfdatamodulo& dm, DataNavigator* navigator, const WindowRegistry* registry,
                                             QWidget* parent, CreditApplicationWindowPolicy policy)
    : QWidget(parent)
    , m_dm(dm)
    , m_navigator(navigator)
    , m_registry(registry)
    , m_policy(std::move(policy))
{
    setObjectName(m_policy.objectName);
    setWindowTitle(m_policy.caption);
    Session& s = dm.session();
    // The amounts are reset along with the form name, so that figures left by an earlier window
    // are not taken for those of this one before an application has been shown.
    s.CurrentFormName = kFormName;
    s.DownPaymentAmount = Money();
    s.CreditApplicationPendingAmount = Money();
    buildApplicationDataSet();
    buildGoodsDataSet();

    QWidget* top = buildNumberRow();
    // Created without a parent and handed to the window on the next line, which then deletes it
    // with its other children.
    m_exits = new FieldExits(dm.prompt());
    m_exits->setParent(this);
    CustomerPanel::Options panelOptions = CustomerPanel::Options::CustomerCopy(QStringLiteral("DBEdit21"));
    panelOptions.timeLivingThere = false;
    m_panel = new CustomerPanel(dm, *m_applications, *m_controls, *m_exits, panelOptions, this);
    QWidget* amounts = buildAmountsPanel();

    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setStyleSheet(QStringLiteral("QTabWidget::pane { background: #87CEEB; }"));
    QWidget* general = buildGeneralPage();
    QWidget* other = buildOtherPage();
    QWidget* goods = buildGoodsPage();
    setDisplayFormats();
    PageControl1->addTab(NewScrolledPage(general), QStringLiteral("Generales"));
    PageControl1->addTab(NewScrolledPage(other), QStringLiteral("Otras Informaciones"));
    PageControl1->addTab(goods, QStringLiteral("Mercancía(s)"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(m_panel->header());
    layout->addWidget(amounts);
    layout->addWidget(PageControl1, 1);
    wireFields();

    framedocumento = new Tframedocumentos(dm, this);
    framedocumento->setObjectName(QStringLiteral("framedocumento"));
    framedocumento->hide();

    // Connected after the tabs were added on purpose: QTabWidget emits currentChanged for its
    // first tab, and PageControl1Change() would then overwrite PresetCustomerCode with the
    // customer of an empty application, losing the customer that openPresetCustomer() still has to
    // read.
    connect(m_applications, &DataSet::currentChanged, this, [this] { showApplication(); });
    connect(m_applications, &DataSet::stateChanged, this, [this] { updateGoodsGrid(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });

    resize(780, 560);
    // The window starts on number "-1", for which goodsParams() also yields -1. showApplication()
    // returns at once while m_creating is set, so the flag is cleared only after this first
    // opening. The preset customer comes last, when fields, signals and navigator are in place.
    RunAction(dm.prompt(), [this] { openSC(QStringLiteral("-1")); });
    m_creating = false;
    bindNavigator();
    CallOnActivation(this, [this] { FormActivate(); });
    openPresetCustomer();
}

// Sets the rules of the application's record as hooks of its data set. A hook refuses a step by
// throwing Refusal, which abandons the step; the RunAction() calls around the window's own actions
// turn it into a message.
void TFdefsolicitudcredito::buildApplicationDataSet()
{
    m_applications = new DataSet(m_dm.db(), BaseTable(QStringLiteral("solicitud_credito")),
                                 {QStringLiteral("cia_codigo"), QStringLiteral("clt_codigo")}, this);
    m_applications->setQuery(
        QStringLiteral("SELECT * FROM solicitud_credito WHERE cia_codigo = ? AND clt_codigo = ?"));
    // The row made here is discarded, and onNewRecord makes the one that is used; the call comes
    // first so that a refusal from it stops the insert. When the preset customer has a pending
    // application, that one is opened and the throw then abandons the insert, leaving the opened
    // application in view.
    m_applications->beforeInsert = [this] {
        if (approval())
            throw Refusal(QStringLiteral("No se puede insertar ningun registro en esta pantalla."));
        NewCreditApplication(m_dm.context());
        // A customer handed over who already has a pending application gets that one.
        const QString preset = m_dm.session().PresetCustomerCode.trimmed();
        if (const auto pending = PendingCreditApplication(m_dm.context(), preset)) {
            openSC(*pending);
            throw Refusal(QStringLiteral("Este cliente ya tiene una solicitud de crédito abierta."));
        }
    };
    // m_copiedCustomer remembers whose data the row holds. It is cleared for the new record and
    // set only after the copy succeeded, so DBEdit19Exit() skips a second copy for the same
    // customer but tries again, and shows the refusal, when this one failed.
    m_applications->onNewRecord = [this](Row& row) {
        row = NewCreditApplication(m_dm.context());
        m_copiedCustomer.clear();
        const QString preset = m_dm.session().PresetCustomerCode.trimmed();
        if (preset.isEmpty())
            return;
        row.insert(QStringLiteral("codigo_cliente"), preset);
        try {
            CopyCustomerIntoApplication(m_dm.context(), row);
            m_copiedCustomer = preset;
        } catch (const Refusal&) {
            // Leaving the customer's field says so.
        }
    };
    m_applications->beforeEdit = [](const Row& row) { CheckCreditApplicationEditable(row); };
    // The row is passed by reference, so what the store fills in, such as the number, is there for
    // afterPost. The flag tells an insert from a change of an existing application.
    m_applications->onWrite = [this](Row& row, DataSetState state, const Row&) {
        StoreCreditApplication(m_dm.context(), row, state == DataSetState::Insert);
    };
    // The query still carries the number the window was opened with, for example "-1" when a new
    // application was started from an empty window. Pointing the parameters at the stored number
    // lets a later refresh() find the application.
    m_applications->afterPost = [this](const Row& row) {
        m_applications->setParams({m_dm.session().CurrentCompany, row.text(QStringLiteral("clt_codigo"))});
    };
    // Applies to both variants: deletion is refused whatever the row, so the navigator cannot
    // remove an application.
    m_applications->beforeDelete = [](const Row&) {
        throw Refusal(QStringLiteral("No se puede borrar ningun registro en esta pantalla."));
    };
    m_controls = new DataControls(*m_applications, m_dm.prompt(), this);
}

// Goods lines are identified by company, application, warehouse and article. The parameters are
// set by openSC() and showApplication(), which keep the lines on the application in view.
void TFdefsolicitudcredito::buildGoodsDataSet()
{
    m_goods = new DataSet(m_dm.db(), BaseTable(QStringLiteral("solicitud_credito_articulo")),
                          {QStringLiteral("cia_codigo"), QStringLiteral("clt_codigo"), QStringLiteral("alm_codigo"),
                           QStringLiteral("art_codigo")},
                          this);
    m_goods->setQuery(QStringLiteral("SELECT * FROM solicitud_credito_articulo WHERE cia_codigo = ? AND clt_codigo = ?"));
    // A line needs an application to belong to, so an empty application data set refuses it, as
    // does the approval window whatever is shown.
    m_goods->beforeInsert = [this] {
        if (approval() || m_applications->isEmpty())
            throw Refusal(QStringLiteral("No se puede insertar ningun registro en esta pantalla."));
    };
    m_goods->onNewRecord = [this](Row& row) { row = NewCreditApplicationLine(m_dm.session(), shownNumber()); };
    m_goods->beforePost = [this](const Row& line, DataSetState) {
        // The warehouse the user may use, as every sale line's (its own message).
        const QString warehouse = line.text(QStringLiteral("alm_codigo")).trimmed();
        // FindWarehouse() is called for its refusal alone, as its result is not used. A blank
        // warehouse skips this check and goes on to StoreCreditApplicationLine().
        if (!warehouse.isEmpty())
            FindWarehouse(m_dm, warehouse, true);
    };
    // The key row is passed on because warehouse and article are part of the key and can be typed
    // over in the grid: the line's new values alone would not tell which stored line is being
    // changed.
    m_goods->onWrite = [this](Row& line, DataSetState state, const Row& key) {
        StoreCreditApplicationLine(m_dm.context(), line, state == DataSetState::Insert, key);
    };
    m_goods->onDelete = [this](const Row& line) { RemoveCreditApplicationLine(m_dm.context(), line); };
    // The amounts the line changed show at once.
    m_goods->afterPost = [this](const Row&) { QTimer::singleShot(0, this, [this] { m_applications->refresh(); }); };
    m_goodsControls = new DataControls(*m_goods, m_dm.prompt(), this);
}

// Makes an edit and binds it to a column of the application. It has no parent yet: the layout it
// is added to gives it one. The caption is set on the data set's column, and an empty one leaves
// the column's caption as it is.
QLineEdit* TFdefsolicitudcredito::boundEdit(const QString& name, const QString& column, bool readOnly,
                                             const QString& caption)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    m_controls->bind(e, column, false);
    if (!caption.isEmpty())
        m_applications->setCaption(column, caption);
    return e;
}

// The application's number with its search, its date, the customer and the state.
QWidget* TFdefsolicitudcredito::buildNumberRow()
{
    auto* top = new QWidget;
    auto* topRow = new QGridLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    DBEdit1 = boundEdit(QStringLiteral("DBEdit1"), QStringLiteral("clt_codigo"), true);
    DBEdit1->setStyleSheet(QStringLiteral("background: lightgray"));
    // The number search box stays hidden and outside the grid layout; btnBuscarClick() gives it
    // its geometry and shows it. Because DBEdit1 is read-only, this box is where a number is
    // typed.
    editclt_codigo = new QLineEdit(top);
    editclt_codigo->setObjectName(QStringLiteral("editclt_codigo"));
    editclt_codigo->hide();
    btnBuscar = new QPushButton(QStringLiteral("..."));
    btnBuscar->setObjectName(QStringLiteral("btnBuscar"));
    btnBuscar->setToolTip(QStringLiteral("Buscar Solicitud de Credito"));
    connect(btnBuscar, &QPushButton::clicked, this, [this] { btnBuscarClick(); });
    QLineEdit* DBEdit12 =
        boundEdit(QStringLiteral("DBEdit12"), QStringLiteral("clt_fecha_ingreso"), approval(), QStringLiteral("Fecha"));
    // In the approval the box is deliberately not bound: a code typed there is a search for
    // another application, and a bound edit would make it a change to codigo_cliente. In the entry
    // it is an ordinary field of the application.
    if (approval()) {
        // Shows the applicant and takes the code of another: see wireFields().
        DBEdit19 = new QLineEdit;
        DBEdit19->setObjectName(QStringLiteral("DBEdit19"));
    } else {
        DBEdit19 = boundEdit(QStringLiteral("DBEdit19"), QStringLiteral("codigo_cliente"), false,
                             QStringLiteral("Código Cliente"));
    }
    lblestado = new QLabel;
    lblestado->setObjectName(QStringLiteral("lblestado"));
    topRow->addWidget(new QLabel(QStringLiteral("Número")), 0, 0);
    topRow->addWidget(DBEdit1, 0, 1);
    topRow->addWidget(btnBuscar, 0, 2);
    topRow->addWidget(new QLabel(QStringLiteral("Fecha")), 0, 3);
    topRow->addWidget(DBEdit12, 0, 4);
    topRow->addWidget(new QLabel(QStringLiteral("Código Cliente")), 0, 5);
    topRow->addWidget(DBEdit19, 0, 6);
    topRow->addWidget(lblestado, 0, 7);
    return top;
}

// The amounts: the down payment and instalments are typed, the rest computed; the
// pre-invoice the goods are taken from, with its "...". The approval hides them.
QWidget* TFdefsolicitudcredito::buildAmountsPanel()
{
    auto* amounts = new QWidget;
    auto* amountRow = new QGridLayout(amounts);
    amountRow->setContentsMargins(0, 0, 0, 0);
    // The object names do not tell the column here: editCLT_RNC holds monto_inicial, and the tax
    // number's own field is DBEdit39 of the panel. Go by the column passed to boundEdit() when
    // looking for a field.
    QLineEdit* editInitial =
        boundEdit(QStringLiteral("editCLT_RNC"), QStringLiteral("monto_inicial"), false, QStringLiteral("Monto Inicial"));
    QLineEdit* editRequested = boundEdit(QStringLiteral("editCLT_LIMITE_CREDITO"), QStringLiteral("clt_limite_credito"), true);
    QLineEdit* editPending = boundEdit(QStringLiteral("editCLT_LIMITE_CREDITO1"), QStringLiteral("monto_pendiente"), true);
    QLineEdit* editInstalment = boundEdit(QStringLiteral("editCUOTAS1"), QStringLiteral("monto_cuota"), true);
    QLineEdit* editInstalments =
        boundEdit(QStringLiteral("editCUOTAS"), QStringLiteral("cuotas"), false, QStringLiteral("Cantidad Cuotas"));
    DBEdit20 = boundEdit(QStringLiteral("DBEdit20"), QStringLiteral("ref_codigo"), false, QStringLiteral("No. Prefactura"));
    // Read-only would still let the cursor in; disabling the three computed amounts also keeps
    // them out of the tab order.
    for (QLineEdit* computed : {editRequested, editPending, editInstalment})
        computed->setEnabled(false);
    auto* BitBtn1 = new QPushButton(QStringLiteral("..."));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    amountRow->addWidget(new QLabel(QStringLiteral("Monto Inicial")), 0, 0);
    amountRow->addWidget(editInitial, 0, 1);
    amountRow->addWidget(new QLabel(QStringLiteral("Cantidad Cuotas")), 0, 2);
    amountRow->addWidget(editInstalments, 0, 3);
    amountRow->addWidget(new QLabel(QStringLiteral("No. Prefactura")), 0, 4);
    amountRow->addWidget(DBEdit20, 0, 5);
    amountRow->addWidget(BitBtn1, 0, 6);
    amountRow->addWidget(new QLabel(QStringLiteral("Monto Solicitado")), 1, 0);
    amountRow->addWidget(editRequested, 1, 1);
    amountRow->addWidget(new QLabel(QStringLiteral("Monto Pendiente")), 1, 2);
    amountRow->addWidget(editPending, 1, 3);
    amountRow->addWidget(new QLabel(QStringLiteral("Monto Cuotas")), 1, 4);
    amountRow->addWidget(editInstalment, 1, 5);
    // The panel is hidden rather than left out, so DBEdit20 and the other fields exist in both
    // variants. buildOtherPage() shows the requested amount again for the approval.
    if (approval())
        amounts->hide();
    return amounts;
}

// "Generales": the panel's code fields, the house and the remarks, and the buttons.
QWidget* TFdefsolicitudcredito::buildGeneralPage()
{
    auto* general = new QWidget;
    general->setObjectName(QStringLiteral("tsGenerales"));
    auto* generalLayout = new QVBoxLayout(general);
    generalLayout->addWidget(m_panel->generalLookups());
    auto* generalForm = new QFormLayout;
    generalLayout->addLayout(generalForm);
    auto* house = new QLineEdit;
    house->setObjectName(QStringLiteral("DBEdit50"));
    m_controls->bind(house, QStringLiteral("clt_casa_propia_alquilada"), true);
    generalForm->addRow(QStringLiteral("Casa P/A"), house);
    auto* DBMemo1 = new QLineEdit;
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setMaxLength(kRemarksLength);
    m_controls->bind(DBMemo1, QStringLiteral("clt_observaciones"), true);
    generalForm->addRow(QStringLiteral("Observaciones"), DBMemo1);
    generalLayout->addLayout(buildButtonRow());
    generalLayout->addStretch(1);
    return general;
}

// The approval's "Aprobar", or the entry's printouts and documents.
QHBoxLayout* TFdefsolicitudcredito::buildButtonRow()
{
    // Only one set of buttons is created, so btnAprobar belongs to the approval and btnPagare to
    // the entry; code that uses either pointer must stay within its variant.
    auto* buttons = new QHBoxLayout;
    if (approval()) {
        btnAprobar = new QPushButton(QStringLiteral("Aprobar"));
        btnAprobar->setObjectName(QStringLiteral("btnAprobar"));
        buttons->addWidget(btnAprobar);
        connect(btnAprobar, &QPushButton::clicked, this, [this] { btnAprobarClick(); });
    } else {
        auto* btnImprimir = new QPushButton(QStringLiteral("Imprimir Solicitud"));
        btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
        btnPagare = new QPushButton(QStringLiteral("Pagaré"));
        btnPagare->setObjectName(QStringLiteral("btnPagare"));
        // The template is looked for once, while the window is built. One put in place later
        // enables the button the next time a window is created.
        btnPagare->setEnabled(PromissoryNoteTemplateExists());
        auto* btndocumentos = new QPushButton(QStringLiteral("Documentos"));
        btndocumentos->setObjectName(QStringLiteral("btndocumentos"));
        auto* cbDataCredito = new QCheckBox(QStringLiteral("Imprimir Autorizacion Consulta Bureau de Credito"));
        cbDataCredito->setObjectName(QStringLiteral("cbDataCredito"));
        buttons->addWidget(btnImprimir);
        buttons->addWidget(btnPagare);
        buttons->addWidget(btndocumentos);
        buttons->addWidget(cbDataCredito);
        connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
        connect(btnPagare, &QPushButton::clicked, this, [this] { btnPagareClick(); });
        connect(btndocumentos, &QPushButton::clicked, this, [this] { btndocumentosClick(); });
    }
    buttons->addStretch(1);
    return buttons;
}

// "Otras Informaciones": the panel's other codes, the personal fields, the prompt-payment
// discount and the customer's fiscal fields.
QWidget* TFdefsolicitudcredito::buildOtherPage()
{
    auto* other = new QWidget;
    other->setObjectName(QStringLiteral("tsOtros"));
    auto* otherForm = new QFormLayout(other);
    otherForm->addRow(m_panel->otherLookups());
    // Adds a labelled edit whose caption serves both the form row and the data set's column, so
    // the label on the page and the column's name agree.
    auto otherEdit = [&](const QString& caption, const QString& name, const QString& column) {
        auto* e = boundEdit(name, column, false, caption);
        otherForm->addRow(caption, e);
        return e;
    };
    m_panel->addPersonalFields(otherForm, {QStringLiteral("DBComboBox1"), QStringLiteral("DBComboBox2"),
                                           QStringLiteral("DBEdit11"), QStringLiteral("DBCheckBox1")});
    otherForm->addRow(new QLabel(QStringLiteral("Descuento por Pronto Pago")));
    QLineEdit* discount = otherEdit(QStringLiteral("Porciento Descuento"), QStringLiteral("DBEdit29"),
                                    QStringLiteral("clt_descuento"));
    QLineEdit* graceDays = otherEdit(QStringLiteral("Dias Gracia"), QStringLiteral("DBEdit30"),
                                     QStringLiteral("clt_dias_descuento"));
    otherEdit(QStringLiteral("NCF"), QStringLiteral("DBEdit5"), QStringLiteral("ncf_codigo"));
    otherEdit(QStringLiteral("Ultimo Pago"), QStringLiteral("DBEdit43"), QStringLiteral("clt_fecha_ultimo_pago"));
    // The amounts panel, where the entry shows this column, is hidden in the approval, so the
    // amount to be approved gets a field here. wireFields() then makes it read-only with the rest.
    if (approval())
        otherEdit(QStringLiteral("Monto Solicitado"), QStringLiteral("DBEdit7"), QStringLiteral("clt_limite_credito"));
    // The collector's description follows the discount fields too.
    m_exits->add(discount, [this] { m_panel->exitField(QStringLiteral("DBEdit18")); });
    m_exits->add(graceDays, [this] { m_panel->exitField(QStringLiteral("DBEdit18")); });
    return other;
}

// "Mercancía(s)": the goods' grid; the approval shows their first four columns only.
QWidget* TFdefsolicitudcredito::buildGoodsPage()
{
    auto* goodsPage = new QWidget;
    goodsPage->setObjectName(QStringLiteral("tsMercancias"));
    auto* goodsLayout = new QVBoxLayout(goodsPage);
    DBGrid1 = new RuleGrid(0, 0);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    goodsLayout->addWidget(DBGrid1);
    // The bound columns also decide the entry range below: nine columns give a lastColumn of 8,
    // the approval's four give 3.
    const QList<std::pair<QString, QString>> shownGoods = approval() ? goodsColumns().mid(0, 4) : goodsColumns();
    m_goodsControls->bindGrid(DBGrid1, shownGoods, !approval());
    // The first rule says which cells can be typed in, none in the approval; the second picks out
    // the columns from the quantity on, the same limit goodsLeaveCell() uses for its amounts.
    DBGrid1->setColumnRules([this](int column) { return !approval() && goodsColumnEditable(column); },
                            [](int column) { return column >= 4; });
    DBGrid1->leaveCell = [this](int row, int column) { return goodsLeaveCell(row, column); };
    // Enter takes what was typed and moves one cell to the right as Tab does, so the
    // article code is looked up when Enter leaves it. A line is stored and removed
    // with the navigator: the last column and Ctrl+Delete leave the cursor and the rows.
    RuleGrid::RowEntry entry;
    entry.firstColumn = 0;
    entry.lastColumn = int(shownGoods.size()) - 1;
    entry.complete = [](int, int) { return std::optional<int>(); };
    entry.deleteRow = [](int) {};
    entry.active = [this] { return !approval(); };
    DBGrid1->setRowEntry(entry);
    return goodsPage;
}

// Runs after the three pages have been built, when the fields and the grid are bound. The goods'
// amounts take a different pattern in each variant.
void TFdefsolicitudcredito::setDisplayFormats()
{
    for (const char* column : {"clt_limite_credito", "monto_inicial", "monto_pendiente"})
        m_controls->setDisplayFormat(QLatin1String(column), QStringLiteral("###,###,##0.00"));
    m_controls->setDisplayFormat(QStringLiteral("cuotas"), QStringLiteral("#,0"));
    m_controls->setDisplayFormat(QStringLiteral("monto_cuota"), QStringLiteral("#,0.00"));
    for (const char* column : {"art_precio", "art_total", "art_costo_unitario", "art_margen_beneficio"})
        m_goodsControls->setDisplayFormat(QLatin1String(column),
                                          approval() ? QStringLiteral("###,###,##0.00") : QStringLiteral("#,0.00"));
}

// The approval shows the application read-only but for the remarks, without the
// verifier, and its customer box opens the pending application of the customer typed;
// the entry copies the customer and takes over the pre-invoice when left. Both check the
// identity fields and the number searched for.
void TFdefsolicitudcredito::wireFields()
{
    if (approval()) {
        m_panel->hideLookup(QStringLiteral("DBEdit21"));
        // The predicate names the edits left writable: the remarks, which btnAprobarClick() passes
        // on, and the two search boxes, which change no field of the application. A new search
        // field in the approval has to be added here, or it could not be typed in.
        ShowCustomerCopyReadOnly(this, [this](const QLineEdit* e) {
            return e->objectName() == QLatin1String("DBMemo1") || e == editclt_codigo || e == DBEdit19;
        });
        // The first function finds the pending application of the customer typed, the second opens
        // it. The cancel() comes before openSC() so that remarks being typed for the previous
        // application do not stay open as an edit when another is loaded.
        m_customerBox = new PendingDocumentBox(
            DBEdit19, *m_applications, m_dm.prompt(),
            [this](const QString& customer) { return PendingCreditApplication(m_dm.context(), customer); },
            [this](const QString& number) {
                m_applications->cancel();
                openSC(number);
            },
            this);
    } else {
        m_exits->add(DBEdit20, [this] { DBEdit20Exit(); });
    }
    // These exits are set in both variants, and the handlers branch on approval() themselves. The
    // handlers' names do not match the fields throughout: the cédula in editclt_cedula runs
    // DBEdit38Exit().
    m_exits->add(DBEdit19, [this] { DBEdit19Exit(); });
    m_exits->add(m_panel->edit(QStringLiteral("editclt_cedula")), [this] { DBEdit38Exit(); });
    m_exits->add(m_panel->edit(QStringLiteral("DBEdit39")), [this] { DBEdit39Exit(); });
    m_exits->add(editclt_codigo, [this] { editclt_codigoExit(); });

    // A click on the number, the names or the house puts the navigator back on the
    // application, whichever page is shown.
    for (const char* name : {"DBEdit1", "editClt_nombres", "editclt_apellidos", "DBEdit31", "DBEdit32", "DBEdit33",
                             "DBEdit40", "DBEdit50"})
        if (QWidget* edit = findChild<QWidget*>(QLatin1String(name)))
            edit->installEventFilter(this);
}

// Opened from a customer: his pending application, or a new one for him.
void TFdefsolicitudcredito::openPresetCustomer()
{
    if (!approval() && !m_dm.session().PresetCustomerCode.trimmed().isEmpty())
        RunAction(m_dm.prompt(), [this] {
            if (!GetSCCliente(m_dm.session().PresetCustomerCode))
                m_applications->insert();
        });
}

// Covers a window destroyed without being closed: the navigator may outlive it and must not keep
// pointing at data sets that are deleted with the window.
TFdefsolicitudcredito::~TFdefsolicitudcredito()
{
    detachNavigator();
}

// Takes the session's form name and the shared navigator back from whichever window was active
// before. The data sets are opened again when closed, as closeEvent() leaves them; an application
// already open stays as it is.
void TFdefsolicitudcredito::FormActivate()
{
    m_dm.session().CurrentFormName = kFormName;
    if (approval())
        RunAction(m_dm.prompt(), [this] { OpenModuleParameters(m_dm.context(), QStringLiteral("FAC")); });
    if (!m_applications->isOpen())
        RunAction(m_dm.prompt(), [this] { openSC(QStringLiteral("-1")); });
    bindNavigator();
}

// An application being inserted counts as shown even if the data set has no rows yet, and its
// number may still be blank. Without a record the result is an empty string, which goodsParams()
// turns into -1.
QString TFdefsolicitudcredito::shownNumber() const
{
    return m_applications->isEmpty() && m_applications->state() != DataSetState::Insert
               ? QString()
               : m_applications->current().text(QStringLiteral("clt_codigo")).trimmed();
}

QVariantList TFdefsolicitudcredito::goodsParams(const QString& number) const
{
    // The goods keep the number as an integer: a number that is not one has none.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,15}$"));
    // The pattern allows 1 to 15 digits, so the conversion cannot overflow a 64-bit integer.
    // "000123" gives 123, while "", "-1", "12A" and a number of 16 digits give -1.
    const qint64 value = digits.match(number.trimmed()).hasMatch() ? number.trimmed().toLongLong() : -1;
    return {m_dm.session().CurrentCompany, value};
}

// Loads an application and its goods, and returns whether the application was found. It does not
// cancel an edit itself: GetSCCliente(), editclt_codigoExit() and the approval's callbacks do that
// before calling. When nothing is found the previous application is already gone from view.
bool TFdefsolicitudcredito::openSC(const QString& number)
{
    m_applications->close();
    m_applications->setParams({m_dm.session().CurrentCompany, number.trimmed()});
    m_applications->open();
    m_goods->close();
    m_goods->setParams(goodsParams(number));
    // Remembered in the converted form, the same one showApplication() compares with, so the goods
    // just opened are not closed and opened again.
    m_goodsNumber = goodsParams(number).value(1);
    m_goods->open();
    showApplication();
    return !m_applications->isEmpty();
}

// Switches to the customer's pending application and returns true; without one it returns false
// and leaves the window untouched. The cancel() discards what was being typed, so callers decide
// beforehand whether the edit may be lost.
bool TFdefsolicitudcredito::GetSCCliente(const QString& customer)
{
    const auto pending = PendingCreditApplication(m_dm.context(), customer);
    if (!pending)
        return false;
    m_dm.prompt().info(QStringLiteral("Este cliente ya tiene una solicitud de crédito abierta."));
    m_applications->cancel();
    openSC(*pending);
    return true;
}

// Runs when the data set reports another current record and at the end of openSC(), so it must
// bear being called repeatedly for the same application.
void TFdefsolicitudcredito::showApplication()
{
    if (m_creating)
        return;
    const Row application = m_applications->current();
    // A new application stored has its number now: its goods are those of that number.
    if (!m_applications->isEditing() && !m_applications->isEmpty()) {
        // Suppose a new application was started with the goods on -1 and is stored as 57: the
        // parameters now give 57, which differs from m_goodsNumber, and the goods are opened for
        // 57. With equal numbers the open lines are left alone.
        const QVariantList params = goodsParams(shownNumber());
        if (!m_goods->isOpen() || m_goodsNumber != params.value(1)) {
            m_goodsNumber = params.value(1);
            m_goods->close();
            m_goods->setParams(params);
            m_goods->open();
        }
    }
    // Amounts being typed are not published from here; the session gets them once the edit has
    // ended. PageControl1Change() publishes them even during an edit.
    if (!m_applications->isEditing())
        publishHandOver();
    lblestado->setText(ChangeRequestStateWord(application.text(QStringLiteral("clt_estado"))));
    updateGoodsGrid();
    m_panel->refreshDescriptions(true);
}

void TFdefsolicitudcredito::publishHandOver()
{
    // With no application there is nothing to hand over, and the session keeps the amounts it had.
    // A new application being typed counts as one although the data set may still be empty.
    if (m_applications->isEmpty() && !m_applications->isEditing())
        return;
    const Row application = m_applications->current();
    Session& s = m_dm.session();
    s.DownPaymentAmount = application.money(QStringLiteral("monto_inicial"));
    s.CreditApplicationPendingAmount = application.money(QStringLiteral("monto_pendiente"));
}

// Lines can be worked on only while the application is in state "P" and its own fields are not
// being edited. It also runs on stateChanged, so the grid closes as soon as an edit begins and
// opens again after it.
void TFdefsolicitudcredito::updateGoodsGrid()
{
    const bool pending = !m_applications->isEmpty()
                         && m_applications->current().text(QStringLiteral("clt_estado")) == QLatin1String("P");
    DBGrid1->setEnabled(!m_applications->isEditing() && pending);
}

// Runs the rule of the cell being left and gives its outcome back to the grid: false when the rule
// refused. A line that is not being edited has nothing to check and passes.
bool TFdefsolicitudcredito::goodsLeaveCell(int, int column)
{
    if (!m_goods->isEditing())
        return true;
    // The grid shows the line again as the rule sets its columns: those moves run no rule.
    RuleGrid::RuleScope scope(*DBGrid1);
    const ActionResult result = RunAction(m_dm.prompt(), [this, column] {
        if (column == 1) {
            // The article is looked up before any field is set, so a refusal leaves the previous
            // description and reference in the line.
            const LookupResult article = FindArticle(m_dm.context(), m_goods->current().text(QStringLiteral("art_codigo")));
            m_goods->setField(QStringLiteral("descripcion_articulo"), article.text);
            m_goods->setField(QStringLiteral("referencia_articulo"), article.value(QStringLiteral("art_codigo")).toString());
        } else if (column >= 4) {
            // Leaving the quantity or the price computes the total, rounded to two decimals: 3 at
            // 12.333 makes 36.999, stored as 37.00.
            const Row line = m_goods->current();
            m_goods->setField(QStringLiteral("art_total"),
                              Money::fromProduct(line.number(QStringLiteral("art_cantidad")),
                                                 line.number(QStringLiteral("art_precio")), Rounding::RoundTo2Decimals())
                                  .toVariant());
        }
    });
    // Done after a refusal too, so the grid shows what the line really holds.
    m_goodsControls->refreshControls();
    return result;
}

// In the entry a code with a pending application switches to that one; otherwise the customer's
// data are copied into the application being edited. A blank code passes without a check.
bool TFdefsolicitudcredito::DBEdit19Exit()
{
    if (approval())
        return m_customerBox->exit();
    const QString code = DBEdit19->text().trimmed();
    if (code.isEmpty())
        return true;
    const ActionResult result = RunAction(m_dm.prompt(), [this, &code] {
        // Three outcomes follow. An application of this customer other than the one being edited
        // is opened; outside an edit, or with the customer already copied, nothing happens, which
        // keeps corrections made to the copied fields; a different customer is copied.
        const auto pending = PendingCreditApplication(m_dm.context(), code);
        // The pending application in view is this one: nothing typed is dropped.
        if (pending && !(m_applications->state() == DataSetState::Edit && *pending == shownNumber())) {
            GetSCCliente(code);
            return;
        }
        if (!m_applications->isEditing() || code == m_copiedCustomer)
            return;
        // The copy is made in a separate row, so a refusal leaves the application's fields as they
        // were. ref_codigo is left out of the transfer, which keeps the pre-invoice already typed.
        Row application = m_applications->current();
        application.insert(QStringLiteral("codigo_cliente"), code);
        CopyCustomerIntoApplication(m_dm.context(), application);
        for (const QString& column : CustomerCopyColumns())
            if (column != QLatin1String("ref_codigo"))
                m_applications->setField(column, application.value(column));
        // Set after the fields, so a copy that failed is tried again the next time the field is
        // left.
        m_copiedCustomer = code;
        m_controls->refreshControls();
        m_panel->refreshDescriptions(true);
    });
    if (!result)
        focusOn(result.focus);
    return result;
}

// Leaving the pre-invoice field with a number in it stores the whole application, not just this
// field. Outside an edit or with the field blank nothing is stored.
bool TFdefsolicitudcredito::DBEdit20Exit()
{
    if (!m_applications->isEditing() || DBEdit20->text().trimmed().isEmpty())
        return true;
    // The take-over is the application's store: its number, the lines, the amounts and
    // the pre-invoice's mark in one transaction.
    const ActionResult result = RunAction(m_dm.prompt(), [this] { m_applications->post(); });
    if (!result) {
        // The pre-invoice is cleared only when the refusal points at it. If another field is at
        // fault the number stays, the cursor goes to that field, and leaving this one again
        // repeats the store. A refusal that names no field brings the cursor back here.
        if (result.focus == QLatin1String("ref_codigo"))
            m_applications->setField(QStringLiteral("ref_codigo"), QString());
        m_controls->refreshControls();
        focusOn(result.focus.isEmpty() ? QStringLiteral("ref_codigo") : result.focus);
    }
    return result;
}

bool TFdefsolicitudcredito::DBEdit38Exit()
{
    return identityExit(QStringLiteral("clt_cedula"), &CheckRequestCedula);
}

bool TFdefsolicitudcredito::DBEdit39Exit()
{
    return identityExit(QStringLiteral("clt_rnc"), &CheckRequestRncTaken);
}

// Shared by both identity fields, with the check passed as a function pointer. The entry checks
// only during an edit; the approval checks whenever the field is left.
bool TFdefsolicitudcredito::identityExit(const QString& column, void (*check)(SessionContext, const Row&))
{
    if (!m_applications->isEditing() && !approval())
        return true;
    // The approval window only tells who holds the number: its fields cannot change.
    const ActionResult result = RunAction(m_dm.prompt(), [&] {
        // The refusal is caught just to empty the offending column in the entry, then thrown again
        // so that RunAction() still reports it and returns a failed result.
        try {
            check(m_dm.context(), m_applications->current());
        } catch (const Refusal&) {
            if (!approval())
                m_applications->setField(column, QString());
            throw;
        }
    });
    if (!result && !approval())
        focusOn(column);
    return result;
}

// The box is emptied first, so a number from an earlier search is not run again when it is left;
// raise() puts it above the read-only number it is placed by.
void TFdefsolicitudcredito::btnBuscarClick()
{
    editclt_codigo->setGeometry(DBEdit1->geometry().translated(DBEdit1->parentWidget()->mapTo(this, QPoint())));
    editclt_codigo->clear();
    editclt_codigo->show();
    editclt_codigo->raise();
    editclt_codigo->setFocus();
}

// A blank box means the search was given up: it is hidden and the application stays. A number
// cancels any edit and is opened, and the box goes away only if it was found.
bool TFdefsolicitudcredito::editclt_codigoExit()
{
    const QString number = editclt_codigo->text().trimmed();
    if (number.isEmpty()) {
        editclt_codigo->hide();
        return true;
    }
    bool found = false;
    RunAction(m_dm.prompt(), [&] {
        m_applications->cancel();
        found = openSC(number);
        // Thrown inside the action so that it reports the message. By now openSC() has replaced
        // the previous application, so the window is empty behind the box.
        if (!found)
            throw Refusal(kNotFound);
    });
    if (found)
        editclt_codigo->hide();
    else
        QTimer::singleShot(0, editclt_codigo, [this] { editclt_codigo->setFocus(); });
    // The focus is given back through a zero timer, after the focus change that triggered this
    // exit has finished; set directly, it could be overridden by that change.
    return found;
}

void TFdefsolicitudcredito::btndocumentosClick()
{
    RunAction(m_dm.prompt(), [this] {
        ShowCustomerDocuments(*framedocumento, this, *m_applications, m_dm.session().CurrentCompany,
                              QStringLiteral("SCR"), shownNumber());
    });
}

void TFdefsolicitudcredito::btnImprimirClick()
{
    RunAction(m_dm.prompt(), [this] {
        // The printout takes the collector's and seller's names and the state as they read on
        // screen. The panel may have no such edit, in which case the label is left empty.
        const CreditApplicationFormLabels shown{m_panel->edit(QStringLiteral("editcobrador"))
                                                    ? m_panel->edit(QStringLiteral("editcobrador"))->text()
                                                    : QString(),
                                                m_panel->edit(QStringLiteral("editvendedor"))
                                                    ? m_panel->edit(QStringLiteral("editvendedor"))->text()
                                                    : QString(),
                                                lblestado->text()};
        PrintCreditApplicationForm(m_dm, DBEdit1->text().trimmed(), shown, this);
    });
}

void TFdefsolicitudcredito::btnPagareClick()
{
    RunAction(m_dm.prompt(), [this] { PrintCreditApplicationNote(m_dm, shownNumber(), this); });
}

// Opens the pre-invoice window on the number typed, handing over type and number through the
// session. A blank field does nothing.
void TFdefsolicitudcredito::BitBtn1Click()
{
    const QString reference = DBEdit20->text().trimmed();
    if (reference.isEmpty())
        return;
    bool ok = false;
    RunAction(m_dm.prompt(), [&] {
        // ok is declared outside the action because the refusal ends there: after a text such as
        // "12A" it is false, and the check below keeps the window from being opened.
        const qint64 number = reference.toLongLong(&ok);
        if (!ok)
            throw Refusal(QStringLiteral("STOP!!! Esta prefactura no existe."));
        const std::optional<Row> billing = OpenModuleParameters(m_dm.context(), QStringLiteral("FAC"));
        Session& s = m_dm.session();
        // The document type comes from the "FAC" parameters; without them it is handed over empty.
        s.PresetDocumentType = billing ? billing->text(QStringLiteral("tdo_prefactura")).trimmed() : QString();
        s.PresetDocumentNumber = int(number);
    });
    if (!ok)
        return;
    if (m_registry)
        OpenRelatedWindow(m_dm, *m_registry, this, QStringLiteral("TfproPrefacturas"));
    else
        m_dm.prompt().info(QStringLiteral("Opción no disponible."));
}

// Publishes the customer and the amounts of the application in view on each page change, so
// windows opened next find them in the session. This overwrites PresetCustomerCode, also with an
// empty code when no application is shown.
void TFdefsolicitudcredito::PageControl1Change()
{
    Session& s = m_dm.session();
    const Row application = m_applications->current();
    s.PresetCustomerCode = application.text(QStringLiteral("codigo_cliente")).trimmed();
    publishHandOver();
    if (PageControl1->currentIndex() == kGoodsPage && m_applications->isEditing()) {
        m_dm.prompt().info(QStringLiteral("Antes debe grabar los datos generales la solicitud!!!"));
        // Signals are blocked while going back to the second page, or the change would run this
        // method again. The navigator is bound afterwards, so it follows the page that ended up in
        // view.
        QSignalBlocker block(PageControl1);
        PageControl1->setCurrentIndex(1);
    }
    bindNavigator();
}

// Returns an empty string outside the approval, otherwise what RunConfirmedAction() returns. The
// number is taken once at the start, so the check, the approval and the reopening all concern the
// same application.
QString TFdefsolicitudcredito::btnAprobarClick()
{
    if (!approval())
        return QString();
    const QString number = shownNumber();
    std::optional<QString> remarks;
    // Remarks are passed only when an edit is open; an unset value tells that none were typed,
    // which differs from remarks emptied on purpose. They go with the approval instead of being
    // posted, and the last callback cancels the edit and loads the application as stored.
    if (m_applications->isEditing())
        remarks = m_applications->current().text(QStringLiteral("clt_observaciones"));
    return RunConfirmedAction(
        m_dm, m_registry, this, QStringLiteral("[APROBAR]"), QStringLiteral("esta solicitud crédito"),
        [&] { ApprovableCreditApplication(m_dm.context(), number); },
        [&] { return ApproveCreditApplication(m_dm.context(), number, remarks); },
        [&] {
            m_applications->cancel();
            openSC(number);
        });
}

// The goods get the navigator only on the goods page of the entry; the approval keeps it on the
// application on every page. Nothing happens once the navigator is gone.
void TFdefsolicitudcredito::bindNavigator()
{
    DataNavigator* navigator = m_navigator.data();
    if (!navigator)
        return;
    navigator->bind(PageControl1->currentIndex() == kGoodsPage && !approval() ? m_goods : m_applications);
}

// The navigator is shared, so it is released only if it still points at one of this window's data
// sets. Otherwise closing this window would take it away from the one using it now.
void TFdefsolicitudcredito::detachNavigator()
{
    DataNavigator* navigator = m_navigator.data();
    if (navigator && (navigator->dataSet() == m_applications || navigator->dataSet() == m_goods))
        navigator->bind(nullptr);
}

// Takes a column name, as refusals carry it, and asks the panel first. Columns outside the panel
// are mapped to their edits, such as ref_codigo to DBEdit20. The focus is set by a zero timer so
// that it comes after the focus change in progress.
void TFdefsolicitudcredito::focusOn(const QString& field)
{
    if (m_panel->focusColumn(field))
        return;
    static const QHash<QString, QString> controls{{QStringLiteral("DBEdit19"), QStringLiteral("DBEdit19")},
                                                  {QStringLiteral("codigo_cliente"), QStringLiteral("DBEdit19")},
                                                  {QStringLiteral("ref_codigo"), QStringLiteral("DBEdit20")}};
    QWidget* target = findChild<QWidget*>(controls.value(field));
    if (target)
        QTimer::singleShot(0, target, [target] { target->setFocus(); });
}

// Sees only the edits on which wireFields() installed it. The event goes on to the base class, so
// the click still places the cursor in the edit.
bool TFdefsolicitudcredito::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && m_navigator)
        m_navigator->bind(m_applications);
    return QWidget::eventFilter(watched, event);
}

// The documents frame is in no layout, so it is stretched over the window by hand, and only while
// it is shown.
void TFdefsolicitudcredito::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (framedocumento && !framedocumento->isHidden())
        framedocumento->setGeometry(rect());
}

// Releases what the window shares: the session's hand-over values, the data sets, the navigator
// and the form name. The object may live on after closing, and FormActivate() opens the data sets
// again if it is activated later.
void TFdefsolicitudcredito::closeEvent(QCloseEvent* e)
{
    Session& s = m_dm.session();
    // What the window published for the down-payment receipt goes with it: a receipt
    // window opened later is no down payment of an application no longer shown.
    s.PresetCustomerCode.clear();
    s.DownPaymentAmount = Money();
    s.CreditApplicationPendingAmount = Money();
    m_applications->close();
    m_goods->close();
    detachNavigator();
    s.CurrentFormName.clear();
    QWidget::closeEvent(e);
}

// Adds no behaviour of its own: passing the approval policy is enough, because the base class
// makes its choices through approval().
TFAprobacionsolicitudcredito::TFAprobacionsolicitudcredito(Tfdatamodulo& dm, DataNavigator* navigator,
                                                           const WindowRegistry* registry, QWidget* parent)
    : TFdefsolicitudcredito(dm, navigator, registry, parent, CreditApplicationWindowPolicy::Approval())
{
}

}  // namespace quorbit
