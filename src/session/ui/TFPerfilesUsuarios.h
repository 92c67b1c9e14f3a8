#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include "session/OptionGroups.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QTableWidget;

namespace quorbit {

class Tfdatamodulo;

// "Seguridad del Sistema": the option groups of the company and module, their
// options and their members.
class TFPerfilesUsuarios : public QWidget {
    Q_OBJECT
public:
    explicit TFPerfilesUsuarios(Tfdatamodulo& dm, QWidget* parent = nullptr);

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
