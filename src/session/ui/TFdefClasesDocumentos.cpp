/*
 * Shows the fiscal receipt classes of a company on one page and the per-location sequences of the
 * current class on another. The constructor only builds widgets and bindings; the data is read at
 * the first activation, when FormActivate fixes the company and sets up both data sets before
 * opening the classes. Switching to the second page loads the locations for the class in view, and
 * each page change or activation points the shared navigator at the set of the visible page.
 * Closing the window closes both sets and releases the navigator.
 */
#include "session/ui/TFdefClasesDocumentos.h"

#include "platform/DataSet.h"
#include "platform/ActionHandler.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataNavigator.h"
#include "platform/ui/WindowActivation.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "session/FiscalReceiptSetup.h"
#include "session/ui/FiscalReceiptGrids.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorbit {

namespace {

// Pairs of field name and heading, in grid order. ncf_codigo stands at index 2, a number the
// constructor passes on when it makes that column searchable, so moving an entry means changing it
// there too.
const QList<std::pair<QString, QString>> kClassColumns = {
    {QStringLiteral("cld_codigo"), QStringLiteral("Código")},
    {QStringLiteral("cld_descripcion"), QStringLiteral("Descripción")},
    {QStringLiteral("ncf_codigo"), QStringLiteral("NCF:Código")},
    {QStringLiteral("ncf_secuencia"), QStringLiteral("NCF:Secuencia")},
    {QStringLiteral("ncf_fecha_vence"), QStringLiteral("Vence")},
};

// Here ncf_codigo is at index 1, and the same tie to the constructor holds.
const QList<std::pair<QString, QString>> kLocationColumns = {
    {QStringLiteral("loc_codigo"), QStringLiteral("Localidad")},
    {QStringLiteral("ncf_codigo"), QStringLiteral("NCF:Código")},
    {QStringLiteral("ncf_secuencia"), QStringLiteral("NCF:Secuencia")},
    {QStringLiteral("ncf_secuencia_final"), QStringLiteral("Secuencia Final")},
};

}  // namespace

TFdefClasesDocumentos::TFdefClasesDocumentos(Tfdatamodulo& dm, DataNavigator* navigator, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_navigator(navigator)
    , m_classes(new DataSet(dm.db(), BaseTable(QStringLiteral("clases_documentos")), {}, this))
    , m_locations(new DataSet(dm.db(), BaseTable(QStringLiteral("clases_documentos_localidad")), {}, this))
    , PageControl1(new QTabWidget)
    , grdClases(new QTableWidget)
    , grdLocalidades(new QTableWidget)
    , edtcld_codigo(new QLineEdit)
    , edtcld_descripcion(new QLineEdit)
{
    setObjectName(QStringLiteral("FdefClasesDocumentos"));
    setWindowTitle(QStringLiteral("Clases de comprobantes fiscales"));
    // The receipt types of F5 are not restricted to the types of a class.
    m_dm.session().SearchDocumentClass.clear();

    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    grdClases->setObjectName(QStringLiteral("grdClases"));
    grdLocalidades->setObjectName(QStringLiteral("grdLocalidades"));
    edtcld_codigo->setObjectName(QStringLiteral("edtcld_codigo"));
    edtcld_descripcion->setObjectName(QStringLiteral("edtcld_descripcion"));
    // The class is chosen on the first page; these two fields only show, above the locations,
    // which class they belong to.
    edtcld_codigo->setReadOnly(true);
    edtcld_descripcion->setReadOnly(true);

    auto* classesPage = new QWidget;
    auto* classesLayout = new QVBoxLayout(classesPage);
    classesLayout->addWidget(grdClases);
    PageControl1->addTab(classesPage, QStringLiteral("Clases Documentos"));

    auto* locationsPage = new QWidget;
    auto* locationsLayout = new QVBoxLayout(locationsPage);
    auto* classRow = new QHBoxLayout;
    classRow->addWidget(new QLabel(QStringLiteral("Clase")));
    classRow->addWidget(edtcld_codigo);
    classRow->addWidget(edtcld_descripcion, 1);
    locationsLayout->addLayout(classRow);
    locationsLayout->addWidget(grdLocalidades, 1);
    PageControl1->addTab(locationsPage, QStringLiteral("Clases Documentos Localidad"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    resize(640, 420);

    auto* classControls = new DataControls(*m_classes, m_dm.prompt(), this);
    classControls->bindGrid(grdClases, kClassColumns);
    // Grid and edits are bound to the same data set, so the second page names the row that is
    // current on the first without any code to copy it.
    classControls->bind(edtcld_codigo, QStringLiteral("cld_codigo"));
    classControls->bind(edtcld_descripcion, QStringLiteral("cld_descripcion"));
    auto* locationControls = new DataControls(*m_locations, m_dm.prompt(), this);
    locationControls->bindGrid(grdLocalidades, kLocationColumns);
    // The numbers are the positions of ncf_codigo in the two column lists above, counted from 0.
    MakeNcfColumnSearchable(m_dm.session(), grdClases, 2);
    MakeNcfColumnSearchable(m_dm.session(), grdLocalidades, 1);

    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this] { RunAction(m_dm.prompt(), [this] { PageControlChange(); }); });
    // Nothing is opened in the constructor; the first activation does it, inside RunAction, so a
    // failing query does not prevent the window from being built.
    OnWindowActivated(this, [this] { RunAction(m_dm.prompt(), [this] { FormActivate(); }); });
}

TFdefClasesDocumentos::~TFdefClasesDocumentos() = default;

void TFdefClasesDocumentos::FormActivate()
{
    // Later activations skip the set-up and keep the rows and the position as they are; only the
    // navigator is pointed again.
    if (!m_classes->isOpen()) {
        // The window stays on the company that was current when it was first activated.
        m_company = m_dm.session().CurrentCompany;
        // Both sets are prepared before the classes are opened, as the locations are set up
        // against the class set.
        SetUpDocumentClasses(*m_classes, m_company);
        SetUpClassLocations(*m_locations, *m_classes, m_company);
        m_classes->open();
    }
    // Needed at every activation, because another window may have bound the shared navigator to
    // its own data set in the meantime.
    pointNavigator();
}

void TFdefClasesDocumentos::PageControlChange()
{
    // The locations are loaded for the class current at this moment, so moving to another class on
    // the first page takes effect on coming back here. Before the first activation there is no
    // company and no class to read, hence the test for an open set.
    if (PageControl1->currentIndex() == 1 && m_classes->isOpen())
        ShowClassLocations(*m_locations, m_company, m_classes->field(QStringLiteral("cld_codigo")).toString());
    pointNavigator();
}

void TFdefClasesDocumentos::pointNavigator()
{
    // Page 1 holds the locations, and any other index falls back to the classes. The QPointer is
    // null once the navigator has been destroyed, and then nothing is bound.
    if (DataNavigator* navigator = m_navigator.data())
        navigator->bind(PageControl1->currentIndex() == 1 ? m_locations : m_classes);
}

void TFdefClasesDocumentos::closeEvent(QCloseEvent* event)
{
    // With the classes closed, an activation after this close goes through the set-up again and
    // takes the company current by then.
    m_classes->close();
    m_locations->close();
    DataNavigator* navigator = m_navigator.data();
    // The navigator is let go only if it still serves this window; if another window has bound it
    // since, that binding stays.
    if (navigator && (navigator->dataSet() == m_classes || navigator->dataSet() == m_locations))
        navigator->bind(nullptr);
    QWidget::closeEvent(event);
}

}  // namespace quorbit
