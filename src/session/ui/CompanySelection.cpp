/*
 * Lets the user choose the working company and location, or the inventory type, directly on the
 * shared queries of the data module. A grid copies its query's rows in order, so grid row and
 * query position are the same number, and moving the selection moves the query at once. OK
 * therefore has nothing left to store, while Cancel has to undo, by locating the codes the
 * constructor kept from the session. In the company window m_filling tells a refill from a choice
 * by the user. The Select functions at the end run the windows modally and return whether the
 * choice was accepted.
 */
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ActionHandler.h"
#include "session/DataModule.h"
#include "session/ui/Login.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorbit {

namespace {

const QString kNoLocationAccess = QStringLiteral("Usted no tiene acceso a esta Localidad. Por favor verifique.");

// Read-only grid where one whole row is selected at a time, so the current row alone stands for
// the choice. It starts without rows; fillGrid supplies them.
QTableWidget* newGrid(QWidget* parent, const char* name)
{
    auto* grid = new QTableWidget(0, 2, parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Descripción")});
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// Shows the query's rows (code and description) and selects its current row.
void fillGrid(QTableWidget* grid, const SharedQuery& query, const QString& code, const QString& description)
{
    // Going through zero rows drops the old items and the old current cell, so nothing of the
    // previous list survives a shorter one.
    grid->setRowCount(0);
    grid->setRowCount(query.recordCount());
    for (int i = 0; i < query.recordCount(); ++i) {
        const Row& r = query.rows().at(i);
        grid->setItem(i, 0, new QTableWidgetItem(r.value(code).toString().trimmed()));
        grid->setItem(i, 1, new QTableWidgetItem(r.value(description).toString().trimmed()));
    }
    // With the query at position 2 of 5 rows, grid row 2 becomes current. An empty query leaves
    // the grid without a current row.
    if (!query.eof())
        grid->setCurrentCell(query.position(), 0);
}

// Hands the OK button back unconnected, because each window accepts in its own way. Cancel is
// connected to QDialog::reject, which is virtual, so the click reaches the override that restores
// the kept codes.
QHBoxLayout* okCancel(QDialog* dialog, QPushButton*& ok)
{
    ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), dialog);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

}  // namespace

// ---------------------------------------------------------------------------

void CheckUserLocationAccess(Tfdatamodulo& dm, QLineEdit* edit)
{
    if (UserMayUseLocation(dm, edit->text()))
        return;
    // The focus moves before refuse() is called, so the edit has it however that call ends.
    edit->setFocus();
    dm.prompt().refuse(QStringLiteral("Usted no tiene acceso a esta localidad."));
}

// ---------------------------------------------------------------------------

TFSeleccionarCompania::TFSeleccionarCompania(Tfdatamodulo& dm, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_keptCompany(dm.session().CurrentCompany)
    , m_keptLocation(dm.session().CurrentLocation)
    , m_keptInventoryType(dm.session().CurrentInventoryType)
    , m_companies(newGrid(this, "companyGrid"))
    , m_locations(newGrid(this, "locationGrid"))
{
    setObjectName(QStringLiteral("FSeleccionarCompania"));
    setWindowTitle(QStringLiteral("Seleccion Compania/Localidad"));
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    tabs->addTab(m_companies, QStringLiteral("Compania"));
    tabs->addTab(m_locations, QStringLiteral("Localidad"));
    QPushButton* ok = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(okCancel(this, ok));
    setFixedSize(420, 320);

    connect(ok, &QPushButton::clicked, this, &TFSeleccionarCompania::btnOKClick);
    // Skips the signals fillGrid causes, the row of -1 sent when the current cell disappears, and
    // a row the query already stands on. Without the first test a refill would move the query it
    // is reading.
    connect(m_companies, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (m_filling || row < 0 || row == m_dm.qry_companias.position())
            return;
        RunAction(m_dm.prompt(), [this, row] {
            // The company moves first, since fillLocations shows what qryLocalidades holds after
            // that move. If the move throws, the location grid is not refilled.
            m_dm.qry_companias.moveTo(row);
            fillLocations();
        });
    });
    connect(m_locations, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (m_filling || row < 0 || row == m_dm.qryLocalidades.position())
            return;
        m_dm.qryLocalidades.moveTo(row);
    });
    // Runs last, when both grids and their connections exist; the kept codes were taken in the
    // initialiser list, before anything here could move a query.
    FormActivate();
}

// Reuses company rows that are already loaded, together with their position, and opens the queries
// only when they are closed or empty.
void TFSeleccionarCompania::FormActivate()
{
    if (!m_dm.qry_companias.isOpen() || m_dm.qry_companias.isEmpty()) {
        m_dm.OpenSessionQueries();
        m_dm.ReopenLocations();
    }
    m_filling = true;
    fillGrid(m_companies, m_dm.qry_companias, QStringLiteral("cia_codigo"), QStringLiteral("cia_descripcion"));
    m_filling = false;
    // Needed explicitly: the company handler, which would otherwise refresh the locations, ignored
    // the selection made while m_filling was set.
    fillLocations();
}

// Redraws the location grid from the query under m_filling, so selecting its current row is not
// taken for a choice by the user.
void TFSeleccionarCompania::fillLocations()
{
    m_filling = true;
    fillGrid(m_locations, m_dm.qryLocalidades, QStringLiteral("loc_codigo"), QStringLiteral("loc_descripcion"));
    m_filling = false;
}

// Accepts only a location the user may work at. The test for an empty list comes first, so
// UserMayUseLocation is asked only when there is a location row.
void TFSeleccionarCompania::btnOKClick()
{
    const bool mayAccept = RunAction(m_dm.prompt(), [this] {
        // A company where the user has no location leaves no location to work at.
        if (m_dm.qryLocalidades.eof() || !UserMayUseLocation(m_dm, m_dm.session().CurrentLocation)) {
            m_locations->setFocus();
            // The throw makes RunAction return false, so accept() is skipped and the window stays
            // open with the focus on the locations.
            throw Refusal(kNoLocationAccess);
        }
    });
    if (mayAccept)
        accept();
}

void TFSeleccionarCompania::reject()
{
    // Moving the queries back puts back every value that hangs on them.
    RunAction(m_dm.prompt(), [this] {
        // The company goes back before the location, because the location has to be looked up in
        // the list of the kept company. A code that was empty at the start is skipped, as there is
        // no row to return to.
        if (!m_keptCompany.isEmpty())
            m_dm.qry_companias.locate(QStringLiteral("cia_codigo"), m_keptCompany);
        if (!m_keptLocation.isEmpty())
            m_dm.qryLocalidades.locate(QStringLiteral("loc_codigo"), m_keptLocation);
        if (!m_keptInventoryType.isEmpty())
            m_dm.qry_tipos_inventario.locate(QStringLiteral("tpi_codigo"), m_keptInventoryType);
    });
    // Stands outside RunAction, so the window closes even when putting a value back was refused.
    QDialog::reject();
}

// ---------------------------------------------------------------------------

TFSeleccionarTipoInv::TFSeleccionarTipoInv(Tfdatamodulo& dm, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
    , m_keptInventoryType(dm.session().CurrentInventoryType)
    , m_types(newGrid(this, "inventoryTypeGrid"))
{
    setObjectName(QStringLiteral("FSeleccionarTipoInv"));
    setWindowTitle(QStringLiteral("Seleccion Tipo Inventario"));
    QPushButton* ok = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_types);
    layout->addLayout(okCancel(this, ok));
    setFixedSize(360, 260);
    // Accepting needs no further step: the query already stands on the row chosen in the grid.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    SharedQuery& types = m_dm.qry_tipos_inventario;
    // Stand on the current type, so the list opens where the session is.
    if (!types.eof() && types.text(QStringLiteral("tpi_codigo")).trimmed() != m_keptInventoryType.trimmed())
        types.locate(QStringLiteral("tpi_codigo"), m_keptInventoryType);
    // Filled before the connection below is made, so this window needs no m_filling flag. The
    // comparison above trims both codes, so "A " and "A" count as the same type and cause no move.
    fillGrid(m_types, types, QStringLiteral("tpi_codigo"), QStringLiteral("tpi_descripcion"));
    connect(m_types, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0 && row != m_dm.qry_tipos_inventario.position())
            m_dm.qry_tipos_inventario.moveTo(row);
    });
}

// Cancel, Esc and closing the window end here, and the query returns to the type that was current
// at the start, if there was one.
void TFSeleccionarTipoInv::reject()
{
    if (!m_keptInventoryType.isEmpty())
        m_dm.qry_tipos_inventario.locate(QStringLiteral("tpi_codigo"), m_keptInventoryType);
    QDialog::reject();
}

// ---------------------------------------------------------------------------

bool SelectCompanyAndLocation(Tfdatamodulo& dm, QWidget* parent)
{
    // Stays false when building or running the window throws, so the caller sees a failure as a
    // cancelled choice.
    bool accepted = false;
    RunAction(dm.prompt(), [&dm, parent, &accepted] {
        TFSeleccionarCompania window(dm, parent);
        accepted = window.exec() == QDialog::Accepted;
    });
    return accepted;
}

// Same course as SelectCompanyAndLocation. The result tells only whether OK was pressed; the
// chosen type is read from where qry_tipos_inventario stands.
bool SelectInventoryType(Tfdatamodulo& dm, QWidget* parent)
{
    bool accepted = false;
    RunAction(dm.prompt(), [&dm, parent, &accepted] {
        TFSeleccionarTipoInv window(dm, parent);
        accepted = window.exec() == QDialog::Accepted;
    });
    return accepted;
}

}  // namespace quorbit
