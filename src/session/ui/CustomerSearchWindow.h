#pragma once

#include "session/SearchWindowsQueries.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace quorbit {

class SearchPageModel;

// The customer search: customers of the company (or of every company when the
// receivables inquiry asks for "ALL") by part of their code, names, telephone,
// cédula, address or a guarantor's name, of one branch unless the branch filter is
// off. OK accepts the current row (customerCode(), customerCedula()). The grid shows
// the first page of the customers found at once and reads more as it is scrolled.
class TFConsultarClientes : public QDialog {
    Q_OBJECT
public:
    TFConsultarClientes(SessionContext ctx, QWidget* parent = nullptr);
    ~TFConsultarClientes() override;

    QString customerCode() const;
    QString customerCedula() const;
    CustomerSearchBy searchBy() const;
    // A blank search text is refused with a message and keeps the list shown.
    void runQuery();

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choiceChanged();

    SessionContext m_ctx;
    QList<QRadioButton*> m_choices;  // in the order of CustomerSearchBy
    QLabel* lblDigite = nullptr;
    QLineEdit* edtBuscar = nullptr;
    QCheckBox* chkSucursal = nullptr;
    QComboBox* cbSucursal = nullptr;
    SearchPageModel* m_customers = nullptr;
    QTableView* grdClientes = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancelar = nullptr;
};

}  // namespace quorbit
