/*
 * Lists the company's fiscal receipt types in one grid and leaves inserting, editing and posting
 * to the shared navigator. The grid's edit triggers follow the state of the data set, so cells can
 * be opened only during an insert or edit. FormActivate claims the navigator at each activation
 * and opens the data on the first; closeEvent undoes both.
 */
#include "session/ui/TFdefComprobantesFiscales.h"

#include "platform/DataSet.h"
#include "platform/ActionHandler.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataNavigator.h"
#include "platform/ui/WindowActivation.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "session/FiscalReceiptSetup.h"

#include <QCloseEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorbit {

TFdefComprobantesFiscales::TFdefComprobantesFiscales(Tfdatamodulo& dm, DataNavigator* navigator, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_navigator(navigator)
    , m_types(new DataSet(dm.db(), BaseTable(QStringLiteral("comprobantes_fiscales")), {}, this))
    , grdComprobantes(new QTableWidget)
{
    setObjectName(QStringLiteral("FdefComprobantesFiscales"));
    setWindowTitle(QStringLiteral("Comprantes Fiscales"));
    grdComprobantes->setObjectName(QStringLiteral("grdComprobantes"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdComprobantes);
    resize(600, 380);

    // The grid shows four fields of the data set, and the helper object belongs to the window and
    // goes with it.
    auto* controls = new DataControls(*m_types, m_dm.prompt(), this);
    controls->bindGrid(grdComprobantes, {{QStringLiteral("ncf_codigo"), QStringLiteral("Código")},
                                         {QStringLiteral("ncf_descripcion"), QStringLiteral("Descripción")},
                                         {QStringLiteral("ncf_ind_credito_fiscal"), QStringLiteral("Requiere RNC")},
                                         {QStringLiteral("ncf_comentario"), QStringLiteral("Comentario")}});
    // Typing does not start an edit: the cells open only while the navigator has put
    // the types into insert or edit.
    const auto followState = [this] {
        grdComprobantes->setEditTriggers(m_types->isEditing() ? QAbstractItemView::DoubleClicked
                                                                     | QAbstractItemView::EditKeyPressed
                                                                     | QAbstractItemView::AnyKeyPressed
                                                               : QAbstractItemView::NoEditTriggers);
    };
    // Each move into or out of insert or edit sets the triggers again. After a post or a cancel
    // the cells are closed to typing, so no change can begin outside the navigator.
    connect(m_types, &DataSet::stateChanged, this, followState);
    // stateChanged reports only later changes, so the first state is applied by hand. The set is
    // not open yet and not editing, which gives NoEditTriggers in place of Qt's default of
    // editable cells.
    followState();
    OnWindowActivated(this, [this] { RunAction(m_dm.prompt(), [this] { FormActivate(); }); });
}

TFdefComprobantesFiscales::~TFdefComprobantesFiscales() = default;

void TFdefComprobantesFiscales::FormActivate()
{
    // Done on each activation and not just the first, since the navigator is shared and may be
    // serving another window's data set.
    if (DataNavigator* navigator = m_navigator.data())
        navigator->bind(m_types);
    if (!m_types->isOpen()) {
        // The window stays on the company that was current when it was first activated.
        SetUpFiscalReceiptTypes(*m_types, m_dm.session().CurrentCompany);
        // The set-up takes the company as a parameter and has to come before the opening. Later
        // activations skip both and keep the rows shown.
        m_types->open();
    }
}

void TFdefComprobantesFiscales::closeEvent(QCloseEvent* event)
{
    // Once the set is closed, a further activation sets it up and opens it again with the company
    // current then.
    m_types->close();
    DataNavigator* navigator = m_navigator.data();
    // Another window may already have bound the navigator to its own set; only a binding to this
    // one is removed.
    if (navigator && navigator->dataSet() == m_types)
        navigator->bind(nullptr);
    QWidget::closeEvent(event);
}

}  // namespace quorbit
