#pragma once

#include "sales/SaleDocument.h"

#include <QFrame>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quorbit {

class Tfdatamodulo;

// "Acuerdo de venta": the sale agreement of a credit invoice (days, due date, detail
// and agreed amount), embedded hidden in the invoice screens. It knows nothing of the
// screen that holds it: the host puts the agreement in with setTerms, reads it back
// with terms(), and hides the frame when it emits closed() ("Cerrar") or accepted()
// (an "Aceptar" that passed its check).
class Tframeacuerdoventa : public QFrame {
    Q_OBJECT
public:
    explicit Tframeacuerdoventa(Tfdatamodulo& dm, QWidget* parent = nullptr);

    // What the boxes hold (blank days and amount read as 0).
    SaleAgreementTerms terms() const;
    void setTerms(const SaleAgreementTerms& terms);
    // The billing parameter requiere_acuerdo_factura: the agreement is compulsory on
    // credit invoices.
    void setAgreementRequired(bool required) { m_required = required; }
    bool agreementRequired() const { return m_required; }

    // Empties the days, due date, invoice, detail, amount and its ceiling.
    void limpiarAcuerdo();
    // The due date from the date and the days.
    void editdiasExit();
    // Formats and checks the amount (a blank one stays blank); false when refused
    // (the cursor is in the box).
    bool editmontoExit();
    // "Cerrar": empties the days and the due date and emits closed().
    void BitBtn1Click();
    // "Aceptar": false when refused (the cursor is in the detail); emits accepted()
    // otherwise.
    bool BitBtn2Click();
    // Writes the agreement's customer note (see SaveAcuerdo of SaleAgreement.h) inside
    // the caller's transaction.
    void SaveAcuerdo(const QString& aCliente, const QString& aFactura, int aTipoNota, int aAccion);

signals:
    void closed();
    void accepted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Tfdatamodulo& m_dm;
    QLineEdit* m_factura;
    QLineEdit* m_fecha;
    QLineEdit* m_dias;
    QLineEdit* m_vence;
    QPlainTextEdit* m_detalle;
    QLineEdit* m_monto;
    QPushButton* m_cerrar;
    QPushButton* m_aceptar;
    Money m_ceiling;  // the amount's ceiling: the invoice total when first opened
    bool m_required = false;
    bool m_inExit = false;
};

}  // namespace quorbit
