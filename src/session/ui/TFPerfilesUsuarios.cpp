/*
 * Lets the user maintain the option groups of one company and module: the code and description of
 * a group, the menu options ticked for it and the users who belong to it. Two data sets carry the
 * work, the members hanging from the current group as their master, and their callbacks do the
 * writing, whether a button or the shared navigator starts it. When the current group changes,
 * showCurrentGroup refills the combo, m_current and the tick list; when a group is posted,
 * writeGroup reads the ticks back from that list. FormActivate gives the queries their parameters
 * before it opens either set.
 */
#include "session/ui/TFPerfilesUsuarios.h"
#include "platform/ActionHandler.h"

#include "platform/Errors.h"
#include "platform/Notices.h"
#include "platform/Prompt.h"
#include "schema/BaseSchema.h"
#include "platform/DataSet.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataNavigator.h"
#include "session/DataModule.h"
#include "session/ui/ChildWindows.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quorbit {

// ---------------------------------------------------------------------------------

TFPerfilesUsuarios::TFPerfilesUsuarios(Tfdatamodulo& dm, DataNavigator* navigator, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , m_navigator(navigator)
{
    setObjectName(QStringLiteral("FPerfilesUsuarios"));
    setWindowTitle(QStringLiteral("Seguridad del Sistema"));
    setAttribute(Qt::WA_DeleteOnClose);
    CompanyIdOf(dm.session().CurrentCompany);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    cbGrupos = new QComboBox;
    cbGrupos->setObjectName(QStringLiteral("cbGrupos"));
    auto* nuevo = new QPushButton(QStringLiteral("Nuevo"));
    nuevo->setObjectName(QStringLiteral("btnNuevo"));
    auto* grabar = new QPushButton(QStringLiteral("Grabar"));
    grabar->setObjectName(QStringLiteral("btnGrabar"));
    top->addWidget(new QLabel(QStringLiteral("Grupos")));
    top->addWidget(cbGrupos, 1);
    top->addWidget(nuevo);
    top->addWidget(grabar);
    layout->addLayout(top);

    auto* tabs = new QTabWidget;
    m_tabs = tabs;
    auto* options = new QWidget;
    auto* optionsLayout = new QVBoxLayout(options);
    auto field = [optionsLayout](const QString& label, const QString& name) {
        auto* row = new QHBoxLayout;
        auto* edit = new QLineEdit;
        edit->setObjectName(name);
        auto* l = new QLabel(label);
        l->setMinimumWidth(80);
        row->addWidget(l);
        row->addWidget(edit, 1);
        optionsLayout->addLayout(row);
        return edit;
    };
    moduloEdit = field(QStringLiteral("Modulo"), QStringLiteral("moduloEdit"));
    grupoEdit = field(QStringLiteral("Grupo"), QStringLiteral("grupoEdit"));
    descripcionEdit = field(QStringLiteral("Descripción"), QStringLiteral("descripcionEdit"));
    // The limits come from the widths of the table's own columns, so a text too long for its
    // column cannot be typed. grupoEdit takes the width of codigo, the column it is bound to
    // below.
    moduloEdit->setMaxLength(ColumnWidth(QStringLiteral("grupo_opciones"), QStringLiteral("modulo")));
    grupoEdit->setMaxLength(ColumnWidth(QStringLiteral("grupo_opciones"), QStringLiteral("codigo")));
    descripcionEdit->setMaxLength(ColumnWidth(QStringLiteral("grupo_opciones"), QStringLiteral("descripcion")));
    auto* todo = new QPushButton(QStringLiteral("Todo"));
    todo->setObjectName(QStringLiteral("btnTodo"));
    optionsLayout->addWidget(todo, 0, Qt::AlignLeft);
    lstOpciones = new QListWidget;
    lstOpciones->setObjectName(QStringLiteral("lstOpciones"));
    optionsLayout->addWidget(lstOpciones, 1);
    tabs->addTab(options, QStringLiteral("Opciones"));

    auto* members = new QWidget;
    auto* membersLayout = new QVBoxLayout(members);
    grdUsuarios = new QTableWidget(0, 1);
    grdUsuarios->setObjectName(QStringLiteral("grdUsuarios"));
    grdUsuarios->setProperty("tag", 99);
    grdUsuarios->horizontalHeader()->setStretchLastSection(true);
    membersLayout->addWidget(grdUsuarios, 1);
    auto* addRow = new QHBoxLayout;
    cbUsuarios = new QComboBox;
    cbUsuarios->setObjectName(QStringLiteral("cbUsuarios"));
    auto* agregar = new QPushButton(QStringLiteral("Agregar"));
    agregar->setObjectName(QStringLiteral("btnAgregar"));
    auto* quitar = new QPushButton(QStringLiteral("Quitar"));
    quitar->setObjectName(QStringLiteral("btnQuitar"));
    addRow->addWidget(cbUsuarios, 1);
    addRow->addWidget(agregar);
    addRow->addWidget(quitar);
    membersLayout->addLayout(addRow);
    descripcionGrupoEdit = new QLineEdit;
    descripcionGrupoEdit->setObjectName(QStringLiteral("descripcionGrupoEdit"));
    descripcionGrupoEdit->setReadOnly(true);
    membersLayout->addWidget(descripcionGrupoEdit);
    tabs->addTab(members, QStringLiteral("Usuarios Asociados"));
    layout->addWidget(tabs, 1);

    // Turns a member function into a slot that runs inside RunAction, so a handler can give up by
    // throwing without the exception leaving a Qt signal.
    auto guarded = [this](void (TFPerfilesUsuarios::*handler)()) {
        return [this, handler] { RunAction(m_dm.prompt(), [this, handler] { (this->*handler)(); }); };
    };
    connect(todo, &QPushButton::clicked, this, guarded(&TFPerfilesUsuarios::btnTodoClick));
    connect(nuevo, &QPushButton::clicked, this, guarded(&TFPerfilesUsuarios::btnNuevoClick));
    connect(grabar, &QPushButton::clicked, this, guarded(&TFPerfilesUsuarios::btnGrabarClick));
    connect(agregar, &QPushButton::clicked, this, guarded(&TFPerfilesUsuarios::btnAgregarClick));
    connect(quitar, &QPushButton::clicked, this, guarded(&TFPerfilesUsuarios::btnQuitarClick));
    connect(cbGrupos, &QComboBox::currentIndexChanged, this,
            [this](int index) { RunAction(m_dm.prompt(), [this, index] { groupChanged(index); }); });

    // The groups of the company and module, and the members of the group in view: the
    // data sets that the shared navigator works on.
    m_groupsSet = new DataSet(m_dm.db(), BaseTable(QStringLiteral("grupo_opciones")), {}, this);
    m_groupsSet->setQuery(QStringLiteral("SELECT * FROM grupo_opciones WHERE companiaid = ? AND modulo = ? "
                                         "ORDER BY codigo"));
    // A new group gets the same two values that the query filters by; with others it would vanish
    // from the list at the next refresh.
    m_groupsSet->onNewRecord = [this](Row& row) {
        row.insert(QStringLiteral("companiaid"), CompanyIdOf(m_dm.session().CurrentCompany));
        row.insert(QStringLiteral("modulo"), m_dm.session().ModuleCode);
    };
    // A code made only of spaces counts as empty, because it is trimmed before the test.
    m_groupsSet->beforePost = [this](const Row& row, DataSetState) {
        if (row.text(QStringLiteral("codigo")).trimmed().isEmpty())
            m_dm.prompt().refuse(QStringLiteral("STOP!!! Debe digitar el código del grupo."));
    };
    // The write only collects its warnings in m_notices. Showing them waits for afterPost, so no
    // message holds up a save that is still running.
    m_groupsSet->onWrite = [this](Row& row, DataSetState, const Row&) { writeGroup(row, {}); };
    m_groupsSet->afterPost = [this](const Row&) { m_notices.showTo(m_dm.prompt()); };

    // Member names are those of the company's active users.
    m_membersSet = new DataSet(m_dm.db(), BaseTable(QStringLiteral("grupo_opciones_usuario")),
                               {QStringLiteral("id_grupo_opciones"), QStringLiteral("usuarioid")}, this);
    // The left join keeps members who are inactive or not in the company: they still get a row,
    // with a null usr_nombre. With members 7 (active) and 9 (inactive), two rows come back and
    // only the first has a name. An inner join would hide 9, and it could no longer be removed
    // from the grid.
    m_membersSet->setQuery(QStringLiteral(
        "SELECT gou.id_grupo_opciones, gou.usuarioid, cu.usr_nombre FROM grupo_opciones_usuario gou "
        "LEFT JOIN (SELECT u.usuarioid, u.usr_nombre FROM usuarios u INNER JOIN usuario_compania uc "
        "ON uc.usr_codigo = u.usr_codigo WHERE uc.cia_codigo = ? AND upper(u.usr_estado) = 'A') cu "
        "ON cu.usuarioid = gou.usuarioid WHERE gou.id_grupo_opciones = ? ORDER BY cu.usr_nombre"));
    // Ties the member rows to the group in view through its id, so m_groupsSet has to exist before
    // this line.
    m_membersSet->setMaster(m_groupsSet, {{QStringLiteral("id_grupo_opciones"), QStringLiteral("id_grupo_opciones")}});
    // A new member is the user chosen in the list.
    m_membersSet->onNewRecord = [this](Row& row) {
        row.insert(QStringLiteral("usuarioid"), cbUsuarios->currentData());
        // The write uses the two ids alone; the name is filled in so that the grid can label the
        // new row without another query.
        row.insert(QStringLiteral("usr_nombre"), cbUsuarios->currentText());
    };
    // Only an insert writes anything, since a membership is just a pair of ids with nothing else
    // to change. Both ids are checked first, and a Refusal thrown here ends the post before
    // AddGroupMember is reached.
    m_membersSet->onWrite = [this](Row& row, DataSetState state, const Row&) {
        const int group = int(row.integer(QStringLiteral("id_grupo_opciones")));
        const int user = int(row.integer(QStringLiteral("usuarioid")));
        if (state != DataSetState::Insert)
            return;
        if (group == 0)
            throw Refusal(QStringLiteral("STOP!!! Debe grabar el grupo antes de asociarle usuarios."));
        if (user == 0)
            throw Refusal(QStringLiteral("STOP!!! Debe escoger el usuario."));
        AddGroupMember(m_dm, group, user);
    };
    // Both ids come from the row being deleted, so the user chosen in cbUsuarios at that moment
    // has no influence.
    m_membersSet->onDelete = [this](const Row& row) {
        RemoveGroupMember(m_dm, int(row.integer(QStringLiteral("id_grupo_opciones"))),
                          int(row.integer(QStringLiteral("usuarioid"))));
    };

    auto* groupControls = new DataControls(*m_groupsSet, m_dm.prompt(), this);
    groupControls->bind(moduloEdit, QStringLiteral("modulo"), true);
    groupControls->bind(grupoEdit, QStringLiteral("codigo"), true);
    groupControls->bind(descripcionEdit, QStringLiteral("descripcion"));
    // The description is bound twice: this read-only copy tells the user, on the members page,
    // which group is in view.
    groupControls->bind(descripcionGrupoEdit, QStringLiteral("descripcion"));
    auto* memberControls = new DataControls(*m_membersSet, m_dm.prompt(), this);
    memberControls->bindGrid(grdUsuarios, {{QStringLiteral("usr_nombre"), QStringLiteral("Usuarios")}}, false);

    // Connected before FormActivate runs below, so that opening the groups for the first time
    // already fills the combo and the options.
    connect(m_groupsSet, &DataSet::currentChanged, this, [this] { showCurrentGroup(); });
    // A ticked or cleared option is a change of the group, posted with it.
    connect(lstOpciones, &QListWidget::itemChanged, this, [this] {
        // m_rebuilding tells ticks set by rebuildOptions from those set by the user; without it,
        // merely showing a group would put it into edit. A group already in insert or edit needs
        // no second edit().
        if (!m_rebuilding && m_groupsSet->isOpen() && !m_groupsSet->isEditing())
            RunAction(m_dm.prompt(), [this] { m_groupsSet->edit(); });
    });
    // Page 1 is "Usuarios Asociados", the second tab added; FormActivate tests for the same
    // number, so a change in tab order affects both.
    connect(tabs, &QTabWidget::currentChanged, this, [this](int page) { bindNavigator(page == 1); });
    grdUsuarios->installEventFilter(this);
    CallOnActivation(this, [this] { RunAction(m_dm.prompt(), [this] { FormActivate(); }); });

    resize(560, 520);
    // Has to stay last: it uses the widgets, data sets and callbacks set up above. This call runs
    // outside RunAction, so an exception from it reaches whoever creates the window.
    FormActivate();
}

TFPerfilesUsuarios::~TFPerfilesUsuarios()
{
    // The data sets are children of this window and still alive here, as Qt deletes children only
    // after this body has ended. The navigator must let go of them before that.
    detachNavigator();
}

void TFPerfilesUsuarios::detachNavigator()
{
    // The navigator is shared, so it is released only if it still points at one of this window's
    // sets; another window may have bound it to its own since. The QPointer is null if the
    // navigator was destroyed first.
    if (DataNavigator* navigator = m_navigator.data();
        navigator && (navigator->dataSet() == m_groupsSet || navigator->dataSet() == m_membersSet))
        navigator->bind(nullptr);
}

void TFPerfilesUsuarios::bindNavigator(bool toMembers)
{
    if (DataNavigator* navigator = m_navigator.data())
        navigator->bind(toMembers ? m_membersSet : m_groupsSet);
}

void TFPerfilesUsuarios::closeEvent(QCloseEvent* e)
{
    // WA_DeleteOnClose deletes the window some time after the close, so the navigator is released
    // now and does not keep working on a closed window until the destructor runs.
    detachNavigator();
    QWidget::closeEvent(e);
}

bool TFPerfilesUsuarios::eventFilter(QObject* watched, QEvent* event)
{
    // Entering the members grid points the navigator at the members, leaving it at the groups.
    if (watched == grdUsuarios && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        bindNavigator(event->type() == QEvent::FocusIn);
    return QWidget::eventFilter(watched, event);
}

void TFPerfilesUsuarios::FormActivate()
{
    // Another window may have taken the navigator while this one was inactive, so it is bound
    // again according to the page in view.
    bindNavigator(m_tabs->currentIndex() == 1);
    m_dm.ReopenWithCompany(m_dm.qryusuarios_compania, m_dm.session().CurrentCompany);
    // The user list is rebuilt at each activation, even while a group is being entered. Qt selects
    // the first item added to an empty combo, so an earlier choice is lost and the index is -1
    // only when the company has no users.
    cbUsuarios->clear();
    for (const Row& r : m_dm.qryusuarios_compania.rows())
        cbUsuarios->addItem(r.value(QStringLiteral("usr_nombre")).toString(), r.value(QStringLiteral("usuarioid")));
    if (m_groupsSet->isEditing())
        return;  // a group being entered stays as it is
    // The values follow the order of the placeholders, company and then module. They are set at
    // every activation, so the window follows a change of company or module in the session.
    m_groupsSet->setParams({CompanyIdOf(m_dm.session().CurrentCompany), m_dm.session().ModuleCode});
    // Only the first of the query's two placeholders is given here; the second, the group id, is
    // left to the master link.
    m_membersSet->setParams({m_dm.session().CurrentCompany});
    if (m_groupsSet->isOpen())
        m_groupsSet->refresh();
    else
        m_groupsSet->open();
    if (!m_membersSet->isOpen())
        m_membersSet->open();
    // With no group to show, the window goes straight to entering the first one.
    if (m_groupsSet->isEmpty())
        btnNuevoClick();
}

void TFPerfilesUsuarios::rebuildOptions(const QSet<QString>& ticked)
{
    // Setting a check state on an item already in the list emits itemChanged. The flag has to
    // cover the whole loop, or the first item would put the group into edit.
    m_rebuilding = true;
    lstOpciones->clear();
    for (const ProfileOption& option : ProfileOptionsOfMenu()) {
        auto* item = new QListWidgetItem(option.caption, lstOpciones);
        // The caption is what the user sees, but the name kept in UserRole identifies the option:
        // it is matched against the saved ticks here and read back by writeGroup.
        item->setData(Qt::UserRole, option.name);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ticked.contains(option.name) ? Qt::Checked : Qt::Unchecked);
    }
    m_rebuilding = false;
}

void TFPerfilesUsuarios::groupChanged(int index)
{
    // The combo is filled in row order, so its index is also a row position. With three groups and
    // the first in view, choosing the last gives index 2 and moves to row 2. An index of -1 (no
    // selection) and the row already in view are ignored.
    if (index >= 0 && index < m_groupsSet->count() && index != m_groupsSet->position())
        m_groupsSet->moveTo(index);
}

// The group in view: the list of groups, its options ticked as saved (none for a new
// group).
void TFPerfilesUsuarios::showCurrentGroup()
{
    {
        // Clearing and refilling the combo changes its index several times. Unblocked, each change
        // would reach groupChanged, which could move the data set while its current row is being
        // shown.
        const QSignalBlocker block(cbGrupos);
        cbGrupos->clear();
        for (int i = 0; i < m_groupsSet->count(); ++i) {
            const Row r = m_groupsSet->rowAt(i);
            cbGrupos->addItem(r.text(QStringLiteral("codigo")) + QStringLiteral(" - ") + r.text(QStringLiteral("descripcion")),
                              r.valueOf(QStringLiteral("id_grupo_opciones")));
        }
        // A group being inserted has no entry to select, so the combo shows none until it is
        // saved.
        cbGrupos->setCurrentIndex(m_groupsSet->state() == DataSetState::Insert ? -1 : m_groupsSet->position());
    }
    const Row row = m_groupsSet->current();
    m_current = OptionGroup{};
    // Id 0 marks a group that is not saved yet. The Agregar and Quitar handlers test m_current.id
    // for it and do nothing in that case.
    m_current.id = m_groupsSet->state() == DataSetState::Insert ? 0 : int(row.integer(QStringLiteral("id_grupo_opciones")));
    m_current.modulo = row.text(QStringLiteral("modulo"));
    m_current.codigo = row.text(QStringLiteral("codigo"));
    m_current.descripcion = row.text(QStringLiteral("descripcion"));
    rebuildOptions(m_current.id == 0 ? QSet<QString>() : VisibleOptionsOfGroup(m_dm, m_current.id));
}

// Saves the group with one detail row per option, in list order (inside the post).
void TFPerfilesUsuarios::writeGroup(Row& row, const Row&)
{
    OptionGroup group;
    // Tells SaveOptionGroup whether the group is new (0) or which one to change; the state
    // decides, not the id found in the row.
    group.id = m_groupsSet->state() == DataSetState::Insert ? 0 : int(row.integer(QStringLiteral("id_grupo_opciones")));
    group.modulo = row.text(QStringLiteral("modulo"));
    group.codigo = row.text(QStringLiteral("codigo"));
    group.descripcion = row.text(QStringLiteral("descripcion")).trimmed();
    QList<ProfileOption> options;
    for (int i = 0; i < lstOpciones->count(); ++i) {
        const QListWidgetItem* item = lstOpciones->item(i);
        // Unticked options are passed as well, each with its own flag, so the save receives the
        // full list and not just the ticked part.
        options << ProfileOption{item->data(Qt::UserRole).toString(), item->text(), item->checkState() == Qt::Checked};
    }
    // Emptied before each save, so that warnings from an earlier one are not shown again by
    // afterPost.
    m_notices = Notices();
    const int id = SaveOptionGroup(m_dm, group, options, m_notices);
    // A new group learns its id here. The member rows link through this column, and without it the
    // group would still count as unsaved.
    row.insert(QStringLiteral("id_grupo_opciones"), id);
}

void TFPerfilesUsuarios::btnTodoClick()
{
    // The first item that really changes puts the group into edit through itemChanged; the later
    // ones find it editing already. Items ticked before emit nothing, so with all of them ticked
    // no edit starts.
    for (int i = 0; i < lstOpciones->count(); ++i)
        lstOpciones->item(i)->setCheckState(Qt::Checked);
}

void TFPerfilesUsuarios::btnNuevoClick()
{
    m_groupsSet->insert();
}

void TFPerfilesUsuarios::btnGrabarClick()
{
    // Saving writes the ticks too, so a group shown unchanged is saved all the same.
    m_groupsSet->edit();
    // Posting runs the check of the code, then writeGroup, then the display of any warnings.
    m_groupsSet->post();
}

void TFPerfilesUsuarios::btnAgregarClick()
{
    // Without a saved group or a chosen user there is nothing to link, and the click is ignored
    // without a message.
    if (m_current.id == 0 || cbUsuarios->currentIndex() < 0)
        return;
    // insert() takes the user from cbUsuarios through onNewRecord, and post() stores the pair
    // through onWrite.
    m_membersSet->insert();
    m_membersSet->post();
}

void TFPerfilesUsuarios::btnQuitarClick()
{
    // A row must be selected in the grid, so that the user has seen which member is about to go.
    if (m_current.id == 0 || m_membersSet->isEmpty() || grdUsuarios->currentRow() < 0)
        return;
    m_membersSet->remove();
}

}  // namespace quorbit
