#pragma once

#include "sales/WalkInCustomer.h"

#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;

namespace quorbit {

class Tfdatamodulo;

// "Datos del Cliente": the name, alias, phone, address, description and RNC/cédula
// of the buyer of a cash sale. It only fills a WalkInCustomer; whoever opened it
// keeps the values. The RNC/cédula is checked when the cursor leaves its box and
// again on "Aceptar" when it changed since: 9 or 11 characters once the dashes are
// removed, and, when the taxpayer registry is reachable, registered (the registered
// name then replaces the typed one) or accepted by the user.
class TFDatosCliente : public QDialog {
    Q_OBJECT
public:
    // Standard: "Datos del Cliente". InterestTransparent: "Datos del Cliente - TI", of
    // the screen whose prices carry the interest: the RNC/cédula comes after the phone,
    // the buttons are "Aceptar" and "Cancelar".
    enum class Variant { Standard, InterestTransparent };

    explicit TFDatosCliente(Tfdatamodulo& dm, QWidget* parent = nullptr, Variant variant = Variant::Standard);

    // Shows the dialog modally, filled with `current`; the values when the user
    // presses "Aceptar", nothing when he cancels.
    static std::optional<WalkInCustomer> Edit(Tfdatamodulo& dm, const WalkInCustomer& current,
                                              QWidget* parent = nullptr, Variant variant = Variant::Standard);

    // Fills the boxes from the values of the screen that opens the dialog.
    void FormActivate(const WalkInCustomer& current);
    // The values in the boxes.
    WalkInCustomer values() const;

    // The checks of the RNC/cédula box; false when it refused (the cursor stays in
    // the box).
    bool editclt_cedulaExit();
    void btnOKClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Tfdatamodulo& m_dm;
    QLineEdit* m_nombres;
    QLineEdit* m_apodo;
    QLineEdit* m_telefono;
    QLineEdit* m_direccion;
    QLineEdit* m_descripcion;
    QLineEdit* m_cedula;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;
    // The RNC/cédula text that last passed the checks (or was there at opening).
    QString m_checkedId;
    // The text refused last, so that the click that took the cursor out of the box
    // does not ask a second time.
    std::optional<QString> m_refusedId;
    bool m_checking = false;
};

}  // namespace quorbit
