#pragma once

#include "platform/Row.h"
#include "platform/ui/FieldExits.h"
#include "receivables/CreditApplicationQuery.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quorbit {

class Tfdatamodulo;

// "Consulta de Solicitud de Crédito": lists the company's credit applications that
// have goods, filters them (panel "Filtro": dates, numbers, customer, state, order),
// prints the list or the acknowledgement for the collection department and, when it
// was opened from the standard invoice screen, hands the number of the application
// double-clicked back to that screen (SelectedCustomerCode) and closes. It writes
// nothing to the database.
class TFconsultasolicitudcredito : public QWidget {
    Q_OBJECT
public:
    // Reads PresetCustomerCode and CurrentFormName (still the calling window's name:
    // ShowChildForm names the new window after creating it) and lists the customer's
    // applications of the current location.
    explicit TFconsultasolicitudcredito(Tfdatamodulo& dm, QWidget* parent = nullptr);

    void btnfiltroClick();
    void BitBtn1Click();
    void btnconsultarClick();
    void editclt_codigoExit();
    void DBGrid1DblClick(int row);
    void BitBtn2Click();

    // The rows listed, one per application, in the grid's order.
    const QList<Row>& applications() const { return m_rows; }
    bool handsNumberBack() const { return m_fromInvoiceScreen; }

private:
    void setUpGrid();
    void buildFilterPanel();
    void addRangeRow(QGridLayout* filters, int row, const QString& caption, QLineEdit* from, QLineEdit* to);
    QHBoxLayout* buildButtonBar();
    void showFirstList();
    CreditApplicationFilter filter() const;
    void showRows(QList<Row> rows);
    QLineEdit* edit(const QString& name) const { return m_edits.value(name); }

    Tfdatamodulo& m_dm;
    bool m_fromInvoiceScreen = false;
    QList<Row> m_rows;
    QString m_dateRange;
    FieldExits m_exits;
    QHash<QString, QLineEdit*> m_edits;
    QTableWidget* DBGrid1;
    QGroupBox* Panel1;
    QGroupBox* rgestado;
    QGroupBox* rgorden;
    QButtonGroup* m_states;
    QButtonGroup* m_orders;
    QPushButton* btnfiltro;
    QPushButton* btnconsultar;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QCheckBox* cbAcuse;
};

}  // namespace quorbit
