#pragma once

#include "cash/PartialClose.h"
#include "platform/ui/FieldExits.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QWidget>
#include <functional>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quorbit {

class Tfdatamodulo;

// "Cierre parcial de caja": shows the drawer's latest shift with a summary of its
// cashier's open movements, and closes the drawer and those movements while the shift
// stays open for its count. The checks and the writing are PartialClose's.
class TFProCerrarcaja : public QWidget {
    Q_OBJECT
public:
    explicit TFProCerrarcaja(Tfdatamodulo& dm, QWidget* parent = nullptr);

    void editcaj_codigoExit();
    void editusr_codigoExit();
    void btnCerrarClick();
    void btnLimpiarClick();

    // Where "Cerrar" takes the closing date and time from; a test puts a fixed clock here.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

protected:

private:
    QLineEdit* addEdit(const QString& name, bool readOnly);
    QLineEdit* edit(const QString& name) const { return m_edits.value(name); }
    void showShift(const PartialCloseShift& shift);

    Tfdatamodulo& m_dm;
    PartialCloseSetup m_setup;
    QHash<QString, QLineEdit*> m_edits;
    FieldExits m_exits;
    QTableWidget* sgMonedas;
    QPushButton* btnCerrar;
    QPushButton* btnLimpiar;
};

}  // namespace quorbit
