#pragma once

#include "cash/ReprintDecisions.h"
#include "platform/ui/FieldExits.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quorbit {

class Tfdatamodulo;

// "Autorización de ReImpresión de Transacciones": a supervisor lists the pending
// reprint requests of a location and authorises or refuses the selected one, or lists
// the requests sent over a range of dates. The queries and the decision are
// ReprintDecisions'; the window reads its fields and shows what comes back.
class TFAutorizacionReImpresionTransacciones : public QWidget {
    Q_OBJECT
public:
    explicit TFAutorizacionReImpresionTransacciones(Tfdatamodulo& dm, QWidget* parent = nullptr);

    void editloc_codigoExit();
    void edittdo_codigoExit();
    void btn1Click();
    void btnAutorizarClick();
    void btnCancelarClick();
    void BitBtn1Click();
    void DBGrids1DblClick();

    // Where a decision takes the workstation's date and time from; a test puts a fixed
    // clock in its place.
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

protected:

private:
    QLineEdit* addEdit(const QString& name, bool enabled);
    ReprintRequestFilter readFilter() const;
    void showList(const SearchResult& list);
    void showSelectedCause();
    // The selected row of the list; null when none.
    const Row* selectedRequest() const;
    void decide(ReprintRequestDecision decision);

    Tfdatamodulo& m_dm;
    QHash<QString, QLineEdit*> m_edits;
    FieldExits m_exits;
    QList<Row> m_rows;  // the list's rows as read, in the grid's order
    QPushButton* btn1;
    QPushButton* btnAutorizar;
    QPushButton* btnCancelar;
    QDateEdit* dtpinicio;
    QDateEdit* dtpfin;
    QPushButton* BitBtn1;
    QCheckBox* cbExcel;
    QTableWidget* DBGrids1;
};

}  // namespace quorbit
