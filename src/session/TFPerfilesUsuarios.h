#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QListWidget;
class QMenuBar;
class QTableWidget;

namespace quorbit {

class Tfdatamodulo;

// One option as the profile editor lists it: the menu item's component name and its
// caption indented with 8 blanks per level below the top.
struct ProfileOption {
    QString name;
    QString caption;
    bool visible = false;
};

struct OptionGroup {
    int id = 0;  // 0 for a group not saved yet
    QString modulo;
    QString codigo;
    QString descripcion;
};

// The main menu as the option list of a group, in menu order.
QList<ProfileOption> ProfileOptionsOfMenu(const QMenuBar* menu);

// The current company code as the integer the option groups store.
int CompanyIdOf(const QString& company);

QList<OptionGroup> LoadOptionGroups(Tfdatamodulo& dm);
// Component names marked visible for the group.
QSet<QString> VisibleOptionsOfGroup(Tfdatamodulo& dm, int groupId);

// Saves the group and one detail row per option, numbered from 1 in list order, in
// one transaction; a new group gets its id. Returns the id.
int SaveOptionGroup(Tfdatamodulo& dm, OptionGroup& group, const QList<ProfileOption>& options);

QList<int> GroupMembers(Tfdatamodulo& dm, int groupId);
void AddGroupMember(Tfdatamodulo& dm, int groupId, int userId);
void RemoveGroupMember(Tfdatamodulo& dm, int groupId, int userId);

// "Seguridad del Sistema": the option groups of the company and module, their
// options and their members.
class TFPerfilesUsuarios : public QWidget {
    Q_OBJECT
public:
    TFPerfilesUsuarios(Tfdatamodulo& dm, const QMenuBar* menu, QWidget* parent = nullptr);

    void FormActivate();
    void btnTodoClick();
    void btnNuevoClick();
    void btnGrabarClick();
    void btnAgregarClick();
    void btnQuitarClick();

private:
    void groupChanged(int index);
    void rebuildOptions(const QSet<QString>& ticked);
    void loadMembers();

    Tfdatamodulo& m_dm;
    const QMenuBar* m_menu;
    QList<OptionGroup> m_groups;
    OptionGroup m_current;
    QComboBox* cbGrupos;
    QLineEdit* moduloEdit;
    QLineEdit* grupoEdit;
    QLineEdit* descripcionEdit;
    QListWidget* lstOpciones;
    QTableWidget* grdUsuarios;
    QComboBox* cbUsuarios;
    QLineEdit* descripcionGrupoEdit;
};

}  // namespace quorbit
