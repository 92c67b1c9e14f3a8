#pragma once

#include <QList>
#include <QSet>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/Notices.h"
#include "platform/Row.h"
#include "session/OptionGroups.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QTableWidget;
class QTabWidget;

namespace quorbit {

class DataControls;
class DataNavigator;
class DataSet;
class Tfdatamodulo;

// "Seguridad del Sistema": the option groups of the company and module, their
// options and their members.
class TFPerfilesUsuarios : public QWidget {
    Q_OBJECT
public:
    explicit TFPerfilesUsuarios(Tfdatamodulo& dm, DataNavigator* navigator, QWidget* parent = nullptr);
    ~TFPerfilesUsuarios() override;

    void FormActivate();
    void btnTodoClick();
    void btnNuevoClick();
    void btnGrabarClick();
    void btnAgregarClick();
    void btnQuitarClick();

    // The groups and the members of the current group, as the shared navigator sees them.
    DataSet& groups() const { return *m_groupsSet; }
    DataSet& members() const { return *m_membersSet; }
    // Points the navigator at the groups or the members, as the page and the focus say.
    void bindNavigator(bool toMembers);

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void groupChanged(int index);
    void showCurrentGroup();
    void detachNavigator();
    void writeGroup(Row& row, const Row& key);
    void rebuildOptions(const QSet<QString>& ticked);

    Tfdatamodulo& m_dm;
    QPointer<DataNavigator> m_navigator;  // the main window's shared navigator
    DataSet* m_groupsSet = nullptr;
    DataSet* m_membersSet = nullptr;
    QTabWidget* m_tabs = nullptr;
    Notices m_notices;     // the last save's warnings, shown once it has ended
    bool m_rebuilding = false;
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
