/*
 * Drives one window in three roles, entering, approving or annulling a customer data change
 * request, with m_policy deciding which. A single data set holds the request shown; openSC() loads
 * it by number, whether the number comes from the search list, the customer box or a finished
 * action, and showRequest() then fills the labels and descriptions that are not bound fields. In
 * the entry role edits are stored through the data set's hooks. In the other two, changes reach
 * the database through btnAccionClick(). Fields are checked when focus leaves them, and a failed
 * check in the entry role sends the focus back.
 */
#include "receivables/ui/TfCambioDatosClientes.h"

#include "platform/ActionHandler.h"
#include "platform/DataSet.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataNavigator.h"
#include "platform/ui/FieldExits.h"
#include "platform/ui/FormEdits.h"
#include "receivables/CustomerChangeRequests.h"
#include "receivables/ui/ConfirmedAction.h"
#include "receivables/ui/CustomerPanel.h"
#include "receivables/ui/PendingDocumentBox.h"
#include "receivables/ui/TFrameCambioDatosCliente.h"
#include "schema/BaseSchema.h"
#include "session/CodeLookups.h"
#include "session/CompanySetup.h"
#include "session/DataModule.h"
#include "session/ModuleParameters.h"
#include "session/ui/ChildWindows.h"

#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace quorbit {

namespace {

// The window grows to this size while the search list covers it and returns to m_policy.size when
// a request is chosen or the list is closed.
const QSize kListSize(895, 422);
const QString kNotFound = QStringLiteral("Cliente no encontrado.");

// The columns the approval and annulment windows still let the user change.
bool editableWhenReadOnly(const QWidget* control, const ChangeRequestWindowPolicy& policy)
{
    // The test goes by object name, so renaming either control would lock it. These two are also
    // the values btnAccionClick() hands on: the remarks for both actions, the verifier for the
    // approval alone.
    const QString name = control->objectName();
    return name == QLatin1String("DBMemo1")
           || (name == QLatin1String("DBEdit20") && policy.action == ChangeRequestWindowPolicy::Action::Approve);
}

ChangeRequestWindowPolicy RequestWindow(const QString& name, const QString& caption, const QString& searchHint,
                                        const QSize& size, ChangeRequestWindowPolicy::Action action,
                                        bool verifier = true)
{
    // The session knows the window by its object name.
    return {name, caption, name, searchHint, size, action, verifier};
}

}  // namespace

ChangeRequestWindowPolicy ChangeRequestWindowPolicy::Entry()
{
    return RequestWindow(QStringLiteral("fCambioDatosClientes"), QStringLiteral("Solicitud de Cambio de Datos a Cliente"),
                         QStringLiteral("Buscar Solicitudes de Cambios"), QSize(604, 403), Action::None);
}

ChangeRequestWindowPolicy ChangeRequestWindowPolicy::Approval()
{
    return RequestWindow(QStringLiteral("faprobacionsolicitudcambiodatoscliente"),
                         QStringLiteral("Aprobación Solicitud Cambio de Datos por Cliente"),
                         QStringLiteral("Buscar Solicitud de Credito"), QSize(604, 442), Action::Approve);
}

ChangeRequestWindowPolicy ChangeRequestWindowPolicy::Annulment()
{
    return RequestWindow(QStringLiteral("fanulacionsolicitudcambiodatoscliente"),
                         QStringLiteral("Anulación Solicitud Cambio de Datos por Cliente"),
                         QStringLiteral("Buscar Solicitud de Credito"), QSize(604, 442), Action::Annul, false);
}

// The order of the steps matters. The data set and its controls come first because the rows bind
// to them; the panel needs m_exits and must exist before buildPages() places its fields;
// lockFields() looks up edits made by all of these. The signals are connected before the first
// openSC(), which already loads the window's starting state.
TfCambioDatosClientes::TfCambioDatosClientes(Tfdatamodulo& dm, DataNavigator* navigator, const WindowRegistry* registry,
                                             QWidget* parent, ChangeRequestWindowPolicy policy)
    : QWidget(parent)
    , m_dm(dm)
    , m_navigator(navigator)
    , m_registry(registry)
    , m_policy(std::move(policy))
{
    setObjectName(m_policy.objectName);
    setWindowTitle(m_policy.caption);
    buildRequestDataSet();

    QWidget* top = buildRequestRow();
    QHBoxLayout* requestedBy = buildRequestedByRow();
    m_exits = new FieldExits(dm.prompt());
    m_exits->setParent(this);
    m_panel = new CustomerPanel(dm, *m_requests, *m_controls, *m_exits,
                                CustomerPanel::Options::CustomerCopy(QStringLiteral("DBEdit20")), this);
    auto* header = new QGridLayout;
    header->addWidget(m_panel->header(), 0, 0);
    buildPages();
    if (!m_policy.verifier)
        m_panel->hideLookup(QStringLiteral("DBEdit20"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addLayout(requestedBy);
    layout->addLayout(header);
    layout->addWidget(PageControl1, 1);
    // Under the pages, where the window's size always shows it.
    if (btnAccion)
        layout->addWidget(btnAccion, 0, Qt::AlignRight);
    lockFields();

    buildRequestList();
    connect(btnBuscar, &QPushButton::clicked, this, [this] { btnBuscarClick(); });
    connect(m_requests, &DataSet::currentChanged, this, [this] { showRequest(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { bindNavigator(); });

    setWindowSize(m_policy.size);
    // "-1" is the number used to open the data set with no request on show, so the window starts
    // blank but with an open set for the navigator.
    RunAction(dm.prompt(), [this] { openSC(QStringLiteral("-1")); });
    bindNavigator();
    CallOnActivation(this, [this] { FormActivate(); });
}

void TfCambioDatosClientes::buildRequestDataSet()
{
    // The question marks are filled by position from requestParams(); a condition added to either
    // query needs its value there, in the same place.
    m_requests = new DataSet(m_dm.db(), BaseTable(QStringLiteral("solicitud_cambio_datos_cliente")),
                             {QStringLiteral("cia_codigo"), QStringLiteral("clt_codigo")}, this);
    // The annulment window never shows a request that is no longer pending.
    m_requests->setQuery(m_policy.action == ChangeRequestWindowPolicy::Action::Annul
                             ? QStringLiteral("SELECT * FROM solicitud_cambio_datos_cliente "
                                              "WHERE cia_codigo = ? AND clt_codigo = ? AND clt_estado = ?")
                             : QStringLiteral("SELECT * FROM solicitud_cambio_datos_cliente "
                                              "WHERE cia_codigo = ? AND clt_codigo = ?"));
    m_requests->beforeInsert = [this] {
        if (readOnly())
            throw Refusal(QStringLiteral("No se puede insertar ningun registro en esta pantalla."));
    };
    m_requests->onNewRecord = [this](Row& row) { row = NewChangeRequest(m_dm.context()); };
    // An approved or annulled request is final.
    m_requests->beforeEdit = [](const Row& request) { CheckChangeRequestEditable(request); };
    // The row is handed over by reference, so what StoreChangeRequest() writes into it, such as
    // the number, is visible to the data set afterwards.
    m_requests->onWrite = [this](Row& row, DataSetState state, const Row&) {
        StoreChangeRequest(m_dm.context(), row, state == DataSetState::Insert);
    };
    // A new request is read back under the number it was stored with.
    m_requests->afterPost = [this](const Row& row) { m_requests->setParams(requestParams(row.text(QStringLiteral("clt_codigo")))); };
    m_requests->beforeDelete = [](const Row&) {
        throw Refusal(QStringLiteral("No se puede borrar ningun registro en esta pantalla."));
    };
    m_controls = new DataControls(*m_requests, m_dm.prompt(), this);
}

// The request's own fields above the customer's: number, date, customer, state and
// the search.
QWidget* TfCambioDatosClientes::buildRequestRow()
{
    auto* top = new QWidget;
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    auto addField = [&](const QString& caption, const QString& name, const QString& column, bool readOnly) {
        auto* e = new QLineEdit;
        e->setObjectName(name);
        e->setReadOnly(readOnly);
        // Without a column the box stays unbound, so a customer code typed in the approval or
        // annulment window does not overwrite the codigo_cliente of the request shown.
        if (!column.isEmpty())
            m_controls->bind(e, column, true);
        topRow->addWidget(new QLabel(caption));
        topRow->addWidget(e);
        return e;
    };
    addField(QStringLiteral("Número"), QStringLiteral("DBEdit1"), QStringLiteral("clt_codigo"), true);
    addField(QStringLiteral("Fecha"), QStringLiteral("DBEdit12"), QStringLiteral("clt_fecha_ingreso"), true);
    // The approval and annulment show the customer and take the code of another in a
    // box of their own (see lockFields()).
    DBEdit19 = addField(QStringLiteral("Código Cliente"), QStringLiteral("DBEdit19"),
                        readOnly() ? QString() : QStringLiteral("codigo_cliente"), false);
    lblestado = new QLabel;
    lblestado->setObjectName(QStringLiteral("lblestado"));
    topRow->addWidget(lblestado);
    btnBuscar = new QPushButton(QStringLiteral("Buscar"));
    btnBuscar->setObjectName(QStringLiteral("btnBuscar"));
    btnBuscar->setToolTip(m_policy.searchHint);
    topRow->addWidget(btnBuscar);
    return top;
}

QHBoxLayout* TfCambioDatosClientes::buildRequestedByRow()
{
    auto* requestedBy = new QHBoxLayout;
    requestedBy->addWidget(new QLabel(QStringLiteral("Solicitado por")));
    lblSolicitadoPor = new QLabel;
    lblSolicitadoPor->setObjectName(QStringLiteral("lblSolicitadoPor"));
    requestedBy->addWidget(lblSolicitadoPor, 1);
    return requestedBy;
}

// "Generales" and "Otras Informaciones": the panel's code fields with the request's
// own, and the approval's or annulment's button.
void TfCambioDatosClientes::buildPages()
{
    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* general = new QWidget;
    general->setObjectName(QStringLiteral("tsGenerales"));
    auto* generalLayout = new QVBoxLayout(general);
    generalLayout->addWidget(m_panel->generalLookups());
    auto* generalForm = new QFormLayout;
    generalLayout->addLayout(generalForm);
    auto* other = new QWidget;
    other->setObjectName(QStringLiteral("tsOtros"));
    auto* otherForm = new QFormLayout(other);
    placeRequestFields(generalForm, otherForm);
    PageControl1->addTab(NewScrolledPage(general), QStringLiteral("Generales"));
    PageControl1->addTab(NewScrolledPage(other), QStringLiteral("Otras Informaciones"));
    // Made once both pages are built: Tab reaches it after every field.
    if (readOnly())
        buildActionButton();
}

// "Aprobar" or "Anular", as the window's policy says.
QPushButton* TfCambioDatosClientes::buildActionButton()
{
    const bool approve = m_policy.action == ChangeRequestWindowPolicy::Action::Approve;
    btnAccion = new QPushButton(approve ? QStringLiteral("Aprobar") : QStringLiteral("Anular"));
    btnAccion->setObjectName(approve ? QStringLiteral("btnAprobar") : QStringLiteral("btnAnular"));
    connect(btnAccion, &QPushButton::clicked, this, [this] { btnAccionClick(); });
    return btnAccion;
}

// The location is the one the request was entered at; the approval and annulment
// windows show the request read-only but for the remarks (and the verifier), and their
// customer box opens the pending request of the customer typed. The identity fields and
// the customer's code are checked when left.
void TfCambioDatosClientes::lockFields()
{
    m_panel->edit(QStringLiteral("DBEdit13"))->setReadOnly(true);
    if (readOnly()) {
        // The function names the edits that stay open to typing. It is applied to the whole
        // window, so the rows and pages must already be in the layout.
        ShowCustomerCopyReadOnly(this, [this](const QLineEdit* e) {
            return e == DBEdit19 || editableWhenReadOnly(e, m_policy);
        });
        // The box turns the typed customer into the number of that customer's pending request with
        // the first function and opens it with the second. DBEdit19Exit() only forwards to it in
        // these windows.
        m_customerBox = new PendingDocumentBox(
            DBEdit19, *m_requests, m_dm.prompt(),
            [this](const QString& customer) { return PendingChangeRequestOfCustomer(m_dm.context(), customer); },
            [this](const QString& number) { openSC(number); }, this);
        m_exits->add(DBEdit19, [this] { DBEdit19Exit(); });
    } else {
        DBEdit19->installEventFilter(this);
    }
    m_panel->edit(QStringLiteral("DBEdit39"))->installEventFilter(this);
    m_panel->edit(QStringLiteral("editclt_cedula"))->installEventFilter(this);
}

// The list of requests, over the whole window while "Buscar" shows it.
void TfCambioDatosClientes::buildRequestList()
{
    // The list belongs to no layout, since it has to cover the others; btnBuscarClick() and
    // resizeEvent() size it by hand.
    m_frame = new TFrameCambioDatosCliente(m_dm, this);
    m_frame->move(0, 0);
    if (readOnly())
        m_frame->setStateChoice(1, true);
    connect(m_frame, &TFrameCambioDatosCliente::requestChosen, this, &TfCambioDatosClientes::requestChosen);
    connect(m_frame, &TFrameCambioDatosCliente::closed, this, [this] { setWindowSize(m_policy.size); });
}

// The navigator can outlive this window, and would otherwise keep pointing at a data set destroyed
// with it.
TfCambioDatosClientes::~TfCambioDatosClientes()
{
    detachNavigator();
}

// Runs again whenever the window is activated. A data set that is still open is left alone, so
// coming back from another window keeps the request on show; only one closed by closeEvent() is
// opened anew.
void TfCambioDatosClientes::FormActivate()
{
    m_dm.session().CurrentFormName = m_policy.formName;
    RunAction(m_dm.prompt(), [this] {
        OpenModuleParameters(m_dm.context(), QStringLiteral("FAC"));
        // A window closed and shown again starts blank.
        if (!m_requests->isOpen())
            openSC(QStringLiteral("-1"));
    });
    bindNavigator();
}

// Values for the query's question marks, in order. For number " 15 " the entry and approval
// windows get the company and "15"; the annulment window gets a third value, "P", for clt_estado.
QVariantList TfCambioDatosClientes::requestParams(const QString& number) const
{
    QVariantList params{m_dm.session().CurrentCompany, number.trimmed()};
    if (m_policy.action == ChangeRequestWindowPolicy::Action::Annul)
        params << QStringLiteral("P");
    return params;
}

// Closes the set before changing its parameters, so the query runs afresh even for the number
// already shown. The result is false when no row matched; the window is then refreshed as well, so
// nothing of the previous request stays in the labels.
bool TfCambioDatosClientes::openSC(const QString& number)
{
    m_requests->close();
    m_requests->setParams(requestParams(number));
    m_requests->open();
    showRequest();
    return !m_requests->isEmpty();
}

void TfCambioDatosClientes::showRequest()
{
    const Row request = m_requests->current();
    lblestado->setText(ChangeRequestStateWord(request.text(QStringLiteral("clt_estado"))));
    // A request without a user, as in a blank window, skips the lookup and clears the label.
    const QString user = request.text(QStringLiteral("usr_codigo"));
    lblSolicitadoPor->setText(user.isEmpty() ? QString() : FindUser(m_dm.context(), user).text);
    refreshDescriptions();
}

void TfCambioDatosClientes::placeRequestFields(QFormLayout* general, QFormLayout* other)
{
    auto edit = [this](QFormLayout* form, const QString& caption, const QString& name, const QString& column,
                       bool upperCase = false) {
        auto* e = new QLineEdit;
        e->setObjectName(name);
        m_controls->bind(e, column, upperCase);
        form->addRow(caption, e);
        return e;
    };
    edit(general, QStringLiteral("Casa P/A"), QStringLiteral("DBEdit21"), QStringLiteral("CLT_CASA_PROPIA_ALQUILADA"),
         true);
    edit(general, QStringLiteral("Observaciones"), QStringLiteral("DBMemo1"), QStringLiteral("CLT_OBSERVACIONES"));

    // A heading row: the empty widget only fills the field side beside the caption of the two
    // discount fields below.
    other->addRow(QStringLiteral("Descuento por Pronto Pago"), new QWidget);
    edit(other, QStringLiteral("Porciento Descuento"), QStringLiteral("DBEdit5"), QStringLiteral("CLT_DESCUENTO"));
    edit(other, QStringLiteral("Dias Gracia"), QStringLiteral("DBEdit6"), QStringLiteral("CLT_DIAS_DESCUENTO"));
    other->addRow(m_panel->otherLookups());
    edit(other, QStringLiteral("Monto Solicitado"), QStringLiteral("DBEdit7"), QStringLiteral("CLT_LIMITE_CREDITO"));
    m_panel->addPersonalFields(other, {QStringLiteral("cbEstadoCivil"), QStringLiteral("cbSexo"),
                                       QStringLiteral("DBEdit8"), QStringLiteral("chkPagaImpuesto")});
    edit(other, QStringLiteral("NCF"), QStringLiteral("DBEdit9"), QStringLiteral("NCF_CODIGO"));
    edit(other, QStringLiteral("Ultimo Pago"), QStringLiteral("DBEdit11"), QStringLiteral("CLT_FECHA_ULTIMO_PAGO"));
}

void TfCambioDatosClientes::refreshDescriptions()
{
    // Showing a request says nothing about codes that no longer exist: their boxes
    // stay empty.
    m_panel->refreshDescriptions(true);
}

bool TfCambioDatosClientes::DBEdit19Exit()
{
    if (readOnly())
        return m_customerBox->exit();
    // Outside an edit there is nothing to copy into, and an empty code is not treated as an error.
    if (!m_requests->isEditing() || DBEdit19->text().trimmed().isEmpty())
        return true;
    // The customer is copied into a separate row first. If CopyCustomerIntoRequest() refuses the
    // code, the data set has not been touched; if it succeeds, only the columns in
    // ChangeRequestCustomerColumns() are carried over, and the request's other fields keep what
    // was entered.
    const ActionResult result = RunAction(m_dm.prompt(), [this] {
        Row request = m_requests->current();
        request.insert(QStringLiteral("codigo_cliente"), DBEdit19->text().trimmed());
        CopyCustomerIntoRequest(m_dm.context(), request);
        for (const QString& column : ChangeRequestCustomerColumns())
            m_requests->setField(column, request.value(column));
        m_controls->refreshControls();
        refreshDescriptions();
    });
    if (!result)
        focusOn(result.focus);
    return result;
}

// Returns true when the RNC may stand or there was nothing to check. There are two ways to fail: a
// Refusal thrown inside RunAction() makes the result false, while an RNC not accepted by
// CheckTaxpayerRnc() ends the action normally and is told apart by the declined flag.
bool TfCambioDatosClientes::DBEdit39Exit()
{
    if (!m_requests->isEditing() && !readOnly())
        return true;
    bool declined = false;  // the RNC is not valid, or the user keeps it out of the registry
    const ActionResult result = RunAction(m_dm.prompt(), [this, &declined] {
        Row request = m_requests->current();
        if (readOnly()) {
            // The fields cannot change here: the check only tells who holds the RNC.
            CheckRequestRncTaken(m_dm.context(), request);
            return;
        }
        const RncCheckResult check =
            CheckTaxpayerRnc(m_dm.session(), m_dm.registry(), m_dm.prompt(), m_panel->edit(QStringLiteral("DBEdit39"))->text());
        if (!check.accepted) {
            declined = true;
            return;
        }
        // A name found in the registry replaces the one typed, and the RNC is also written as the
        // cédula.
        if (check.registeredName) {
            m_requests->setField(QStringLiteral("clt_nombres"), *check.registeredName);
            m_requests->setField(QStringLiteral("clt_cedula"), m_panel->edit(QStringLiteral("DBEdit39"))->text());
        }
        try {
            CheckRequestRncTaken(m_dm.context(), m_requests->current());
        } catch (const Refusal&) {
            // The rejected RNC is cleared from the request before the refusal travels on to
            // RunAction(), which needs it to make the result false.
            m_requests->setField(QStringLiteral("clt_rnc"), QString());
            throw;
        }
    });
    // A declined RNC brings the user back to its own field, a refusal to the field it names. In
    // the read-only windows the focus is left free, as the value cannot be corrected there.
    if (declined && result)
        focusOn(QStringLiteral("clt_rnc"));
    else if (!result && !readOnly())
        focusOn(result.focus);
    return result && !declined;
}

// In the entry window the check runs only during an edit, and a refused cédula is cleared before
// the refusal goes on. The read-only windows check the stored value with CheckRequestCedula() and
// change nothing.
bool TfCambioDatosClientes::editclt_cedulaExit()
{
    if (!m_requests->isEditing() && !readOnly())
        return true;
    const ActionResult result = RunAction(m_dm.prompt(), [this] {
        if (readOnly()) {
            CheckRequestCedula(m_dm.context(), m_requests->current());
            return;
        }
        try {
            CheckRequestCedulaExit(m_dm.context(), m_requests->current());
        } catch (const Refusal&) {
            m_requests->setField(QStringLiteral("clt_cedula"), QString());
            throw;
        }
    });
    if (!result && !readOnly())
        focusOn(result.focus);
    return result;
}

void TfCambioDatosClientes::btnBuscarClick()
{
    setWindowSize(kListSize);
    // Each search starts on the pending requests (state 1). The entry window may then switch to
    // another state; the approval and annulment windows have the choice disabled.
    m_frame->setStateChoice(1, readOnly());
    if (!RunAction(m_dm.prompt(), [this] { m_frame->GetDatos(1); }))
        return;
    // Taken after the window has grown, so the list covers the new area; resizeEvent() follows any
    // later change.
    m_frame->setGeometry(rect());
    m_frame->show();
    m_frame->raise();
}

void TfCambioDatosClientes::requestChosen(const QString& number)
{
    setWindowSize(m_policy.size);
    m_frame->hide();
    RunAction(m_dm.prompt(), [&] {
        // The number came from the list, but the request may have changed since. In the annulment
        // window the query also asks for state "P", so one approved in the meantime is no longer
        // found and ends here.
        if (!openSC(number))
            throw Refusal(kNotFound);
    });
}

// Returns the text from RunConfirmedAction(), or an empty one in the entry window, which has no
// action. The request, its number and the edit state are taken before the action starts. The
// functions passed below hold these locals by reference, so they must run before this method
// returns.
QString TfCambioDatosClientes::btnAccionClick()
{
    const bool approve = m_policy.action == ChangeRequestWindowPolicy::Action::Approve;
    if (!readOnly())
        return QString();
    const Row shown = m_requests->current();
    const QString number = m_requests->isEmpty() ? QString() : shown.text(QStringLiteral("clt_codigo"));
    const bool editing = m_requests->isEditing();
    return RunConfirmedAction(
        m_dm, m_registry, this, approve ? QStringLiteral("[APROBAR]") : QStringLiteral("[ANULAR]"),
        QStringLiteral("esta Solicitud de Cambio"), [&] { PendingChangeRequest(m_dm.context(), number); },
        [&] {
            if (approve) {
                // Remarks and verifier are handed over only if the user was editing; otherwise the
                // edits keep their defaults. The annulment does the same with an empty optional.
                ApprovalEdits edits;
                if (editing) {
                    edits.remarks = shown.text(QStringLiteral("clt_observaciones"));
                    edits.verifier = shown.text(QStringLiteral("ver_codigo"));
                }
                return ApproveChangeRequest(m_dm.context(), number, edits);
            }
            std::optional<QString> remarks;
            if (editing)
                remarks = shown.text(QStringLiteral("clt_observaciones"));
            return AnnulChangeRequest(m_dm.context(), number, remarks);
        },
        [&] {
            // The open edit is dropped, since its values went with the action, and the request is
            // read again. In the annulment window the query still asks for state "P", so a request
            // that has left that state leaves the window blank.
            m_requests->cancel();
            openSC(number);
        });
}

void TfCambioDatosClientes::focusOn(const QString& field)
{
    // The panel resolves the columns it shows; DBEdit19 is built by this window, so it is found by
    // its object name below.
    if (m_panel->focusColumn(field))
        return;
    static const QHash<QString, QString> controls{{QStringLiteral("DBEdit19"), QStringLiteral("DBEdit19")}};
    QWidget* target = findChild<QWidget*>(controls.value(field));
    // Focus is set once control returns to the event loop, because this is often called while a
    // focus-out is still being handled and the pending focus change would win. With the target as
    // context, the timer is dropped if the target is destroyed first.
    if (target)
        QTimer::singleShot(0, target, [target] { target->setFocus(); });
}

void TfCambioDatosClientes::setWindowSize(const QSize& size)
{
    // Inside an MDI area the subwindow decides the size of its content, so the subwindow is
    // resized; its size includes the title bar and borders.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->resize(size);
    else
        resize(size);
}

void TfCambioDatosClientes::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (m_frame && !m_frame->isHidden())
        m_frame->setGeometry(rect());
}

void TfCambioDatosClientes::bindNavigator()
{
    // The navigator may be absent or already gone, hence the test.
    if (DataNavigator* navigator = m_navigator.data())
        navigator->bind(m_requests);
}

void TfCambioDatosClientes::detachNavigator()
{
    DataNavigator* navigator = m_navigator.data();
    // Released only if it still serves this window: when another window has bound its own data set
    // since, that binding must stay.
    if (navigator && navigator->dataSet() == m_requests)
        navigator->bind(nullptr);
}

bool TfCambioDatosClientes::eventFilter(QObject* watched, QEvent* event)
{
    // The results of the checks are not used and the event is not held back: focus does leave the
    // field, and focusOn() brings it back later if needed. DBEdit19 is watched here in the entry
    // window only; elsewhere m_exits handles it.
    if (event->type() == QEvent::FocusOut) {
        if (watched == DBEdit19)
            DBEdit19Exit();
        else if (watched == m_panel->edit(QStringLiteral("DBEdit39")))
            DBEdit39Exit();
        else if (watched == m_panel->edit(QStringLiteral("editclt_cedula")))
            editclt_cedulaExit();
    }
    return QWidget::eventFilter(watched, event);
}

void TfCambioDatosClientes::closeEvent(QCloseEvent* e)
{
    // The window object may survive its closing. The closed data set is what tells FormActivate()
    // to start blank when it is shown again.
    m_requests->close();
    detachNavigator();
    m_dm.session().CurrentFormName.clear();
    QWidget::closeEvent(e);
}

// Adds nothing but the policy; what sets the approval apart is decided in the base class from
// m_policy.
Tfaprobacionsolicitudcambiodatoscliente::Tfaprobacionsolicitudcambiodatoscliente(Tfdatamodulo& dm,
                                                                                 DataNavigator* navigator,
                                                                                 const WindowRegistry* registry,
                                                                                 QWidget* parent)
    : TfCambioDatosClientes(dm, navigator, registry, parent, ChangeRequestWindowPolicy::Approval())
{
}

Tfanulacionsolicitudcambiodatoscliente::Tfanulacionsolicitudcambiodatoscliente(Tfdatamodulo& dm,
                                                                               DataNavigator* navigator,
                                                                               const WindowRegistry* registry,
                                                                               QWidget* parent)
    : TfCambioDatosClientes(dm, navigator, registry, parent, ChangeRequestWindowPolicy::Annulment())
{
}

}  // namespace quorbit
