#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace quorbit {

class Tfdatamodulo;

// "Control de Digitación": user code (`editusuario`) and password (`editbuscar`), "OK" (`btnOK`, default)
// and "Cancelar" (`btnCancel`). OK identifies an active user of the current company and location by
// code and password and makes him the session's user, company and location kept; five failures close it.
class TFGetPassword : public QDialog {
    Q_OBJECT
public:
    explicit TFGetPassword(Tfdatamodulo& dm, QWidget* parent = nullptr);
    void btnOKClick();

private:
    Tfdatamodulo& m_dm;
    QLineEdit* editusuario;
    QLineEdit* editbuscar;
    int m_failures = 0;
};

// Shows TFGetPassword modally: true when an operator was identified.
bool IdentifyPreInvoiceOperator(Tfdatamodulo& dm, QWidget* parent);

}  // namespace quorbit
