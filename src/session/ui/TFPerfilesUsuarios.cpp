#include "session/ui/TFPerfilesUsuarios.h"
#include "platform/ui/ActionHandler.h"

#include "platform/Errors.h"
#include "platform/Notices.h"
#include "platform/Prompt.h"
#include "session/BaseSchema.h"
#include "session/DataModule.h"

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

TFPerfilesUsuarios::TFPerfilesUsuarios(Tfdatamodulo& dm, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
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
    grdUsuarios->setHorizontalHeaderLabels({QStringLiteral("Usuarios")});
    grdUsuarios->horizontalHeader()->setStretchLastSection(true);
    grdUsuarios->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdUsuarios->setSelectionBehavior(QAbstractItemView::SelectRows);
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
    resize(560, 520);
    FormActivate();
}

void TFPerfilesUsuarios::FormActivate()
{
    m_dm.ReopenWithCompany(m_dm.qryusuarios_compania, m_dm.session().CurrentCompany);
    cbUsuarios->clear();
    for (const Row& r : m_dm.qryusuarios_compania.rows())
        cbUsuarios->addItem(r.value(QStringLiteral("usr_nombre")).toString(), r.value(QStringLiteral("usuarioid")));
    m_groups = LoadOptionGroups(m_dm);
    const QSignalBlocker block(cbGrupos);
    cbGrupos->clear();
    for (const OptionGroup& g : m_groups)
        cbGrupos->addItem(g.codigo + QStringLiteral(" - ") + g.descripcion, g.id);
    if (m_groups.isEmpty())
        btnNuevoClick();
    else
        groupChanged(0);
}

void TFPerfilesUsuarios::rebuildOptions(const QSet<QString>& ticked)
{
    lstOpciones->clear();
    for (const ProfileOption& option : ProfileOptionsOfMenu()) {
        auto* item = new QListWidgetItem(option.caption, lstOpciones);
        item->setData(Qt::UserRole, option.name);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(ticked.contains(option.name) ? Qt::Checked : Qt::Unchecked);
    }
}

void TFPerfilesUsuarios::groupChanged(int index)
{
    if (index < 0 || index >= m_groups.size())
        return;
    m_current = m_groups[index];
    moduloEdit->setText(m_current.modulo);
    grupoEdit->setText(m_current.codigo);
    descripcionEdit->setText(m_current.descripcion);
    descripcionGrupoEdit->setText(m_current.descripcion);
    rebuildOptions(VisibleOptionsOfGroup(m_dm, m_current.id));
    loadMembers();
}

void TFPerfilesUsuarios::loadMembers()
{
    grdUsuarios->setRowCount(0);
    if (m_current.id == 0)
        return;
    for (int userId : GroupMembers(m_dm, m_current.id)) {
        QString name;
        for (const Row& r : m_dm.qryusuarios_compania.rows()) {
            if (r.value(QStringLiteral("usuarioid")).toInt() == userId)
                name = r.value(QStringLiteral("usr_nombre")).toString();
        }
        const int row = grdUsuarios->rowCount();
        grdUsuarios->insertRow(row);
        auto* item = new QTableWidgetItem(name);
        item->setData(Qt::UserRole, userId);
        grdUsuarios->setItem(row, 0, item);
    }
}

void TFPerfilesUsuarios::btnTodoClick()
{
    for (int i = 0; i < lstOpciones->count(); ++i)
        lstOpciones->item(i)->setCheckState(Qt::Checked);
}

void TFPerfilesUsuarios::btnNuevoClick()
{
    m_current = OptionGroup{};
    m_current.modulo = m_dm.session().ModuleCode;
    moduloEdit->setText(m_current.modulo);
    grupoEdit->clear();
    descripcionEdit->clear();
    descripcionGrupoEdit->clear();
    rebuildOptions({});
    grdUsuarios->setRowCount(0);
}

void TFPerfilesUsuarios::btnGrabarClick()
{
    if (grupoEdit->text().trimmed().isEmpty())
        m_dm.prompt().refuse(QStringLiteral("STOP!!! Debe digitar el código del grupo."));
    m_current.modulo = moduloEdit->text().trimmed().toUpper();
    m_current.codigo = grupoEdit->text().trimmed().toUpper();
    m_current.descripcion = descripcionEdit->text().trimmed();
    QList<ProfileOption> options;
    for (int i = 0; i < lstOpciones->count(); ++i) {
        const QListWidgetItem* item = lstOpciones->item(i);
        options << ProfileOption{item->data(Qt::UserRole).toString(), item->text(), item->checkState() == Qt::Checked};
    }
    Notices notices;
    const int id = SaveOptionGroup(m_dm, m_current, options, notices);
    notices.showTo(m_dm.prompt());
    FormActivate();
    const int index = cbGrupos->findData(id);
    if (index >= 0)
        cbGrupos->setCurrentIndex(index);
}

void TFPerfilesUsuarios::btnAgregarClick()
{
    if (m_current.id == 0 || cbUsuarios->currentIndex() < 0)
        return;
    AddGroupMember(m_dm, m_current.id, cbUsuarios->currentData().toInt());
    loadMembers();
}

void TFPerfilesUsuarios::btnQuitarClick()
{
    const int row = grdUsuarios->currentRow();
    if (m_current.id == 0 || row < 0)
        return;
    RemoveGroupMember(m_dm, m_current.id, grdUsuarios->item(row, 0)->data(Qt::UserRole).toInt());
    loadMembers();
}

}  // namespace quorbit
