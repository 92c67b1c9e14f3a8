#pragma once

#include "output/ReportDocument.h"
#include "platform/Row.h"
#include "session/SessionContext.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace quorbit {

class DataControls;
class DataNavigator;
class DataSet;
class FieldExits;
class Tfdatamodulo;

// "Notas de Clientes": a customer's follow-up notes, listed by state, written, changed
// and deleted through the main window's shared navigator, with the customer's related
// contacts beside them and the note's printout. The rules are those of CustomerNotes;
// every note is stored by the notes' writer.
class TFDefNotasClientes : public QWidget {
    Q_OBJECT
public:
    TFDefNotasClientes(Tfdatamodulo& dm, DataNavigator* navigator, QWidget* parent = nullptr);
    ~TFDefNotasClientes() override;

    void FormActivate();
    // The customer code was left (or "Estado" clicked): the list is read again.
    void editclt_codigoExit();
    void btnContactoClick();
    // A double-click on a contact of the panel's grid.
    void dbgrd1DblClick(int row);
    void editart_codigoExit();
    void btnimprimirClick();

    DataSet& notes() const { return *m_notes; }
    // Where the note's printout goes (the preview, maximised; tests keep the document).
    std::function<void(const ReportDocument&)> showReport;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    QHBoxLayout* buildCustomerRow();
    QGridLayout* buildNoteFields();
    QHBoxLayout* buildButtonRow();
    void buildContactPanel();
    QWidget* buildNoteArea(QGridLayout* noteFields);
    void buildNotesDataSet();
    void bindNoteControls();
    void connectHandlers();
    SessionContext ctx();
    void bindNavigator();
    void detachNavigator();
    void noteShown();
    void stateChanged();
    void memoTyped(QPlainTextEdit* memo, const QString& column);
    // Puts the cursor in the named control once the event in hand (and the message it
    // shows) is over.
    void focusLater(const QString& objectName);

    Tfdatamodulo& m_dm;
    QPointer<DataNavigator> m_navigator;
    DataSet* m_notes;
    DataControls* m_controls;
    FieldExits* m_exits;
    QList<Row> m_contacts;
    bool m_showing = false;

    QLineEdit* editclt_codigo;
    QLineEdit* editCliente;
    QGroupBox* rgEstado;
    QButtonGroup* m_states;
    QTableWidget* dbGridNotas_Clientes;
    QLineEdit* edit1;
    QLineEdit* editNCL_FECHA;
    QLineEdit* editNCL_CODIGO;
    QComboBox* dblTipo;
    QComboBox* dbcbb1;
    QDateEdit* AdvDateTimePicker1;
    QComboBox* dbl2;
    QComboBox* dblcodigo_accion;
    QComboBox* DBLookupComboBox1;
    QComboBox* DBLookupComboBox2;
    QPlainTextEdit* mmo1;
    QPlainTextEdit* mmocontacto;
    QLineEdit* editart_codigo;
    QPushButton* btnContacto;
    QGroupBox* pnlContacto;
    QTableWidget* dbgrd1;
    QPushButton* btnimprimir;
};

}  // namespace quorbit
