#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QWidget;

namespace quorbit {

class Tfdatamodulo;

// "Control de Digitación": the operator who is about to type a pre-invoice says who
// he is, by user code (`editusuario`) and password (`editbuscar`). "OK" (`btnOK`, the
// default button) accepts an active user of the current company and location and
// makes him the session's user as a login would, the company and location in use
// kept; "Cancelar" (`btnCancel`) gives up. After five failed presses the dialog
// closes as cancelled.
class TFGetPassword : public QDialog {
    Q_OBJECT
public:
    static constexpr int MaximumAttempts = 5;

    explicit TFGetPassword(Tfdatamodulo& dm, QWidget* parent = nullptr);

    void btnOKClick();
    int failedAttempts() const { return m_failures; }

private:
    Tfdatamodulo& m_dm;
    int m_failures = 0;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;
};

// Shows TFGetPassword modally. True when an operator was identified: the session is
// his, and the main window of `parent` shows him and his menus.
bool IdentifyPreInvoiceOperator(Tfdatamodulo& dm, QWidget* parent);

}  // namespace quorbit
