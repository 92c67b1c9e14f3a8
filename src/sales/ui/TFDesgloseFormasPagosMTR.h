#pragma once

#include "sales/PaymentTerms.h"
#include "sales/SaleDocument.h"
#include "platform/Money.h"
#include "sales/ui/PaymentBreakdownForm.h"

#include <QDialog>
#include <memory>
#include <optional>

class QLineEdit;
class QPushButton;

namespace quorbit {

class RuleGrid;
class Tfdatamodulo;

// "Desglose Formas de Pago" of the transport-vehicle invoice: the smaller form of the
// payment-method dialog, whose grid sgDesglose has 7 columns ("Codigo",
// "Descripcion", "Monto", "Moneda", "Tasa", then hidden the method's surcharge and
// its ITBIS percent): no card, approval, bank or account, and any known method
// passes whatever the location's print type. The cashier splits the net total over
// payment methods and currencies and enters the amount received; the dialog reads
// only and hands back what was typed. It opens no transaction.
class TFDesgloseFormasPagosMTR : public QDialog {
    Q_OBJECT
public:
    // The grid's columns.
    enum Column { Method = 0, Description, Amount, Currency, Rate, ChargePercent, ItbisPercent, ColumnCount };

    TFDesgloseFormasPagosMTR(Tfdatamodulo& dm, const PaymentTerms& terms, const Money& netTotal,
                             QWidget* parent = nullptr);

    // Shows the dialog modally: the grid's rows, the amount received and the change
    // when the user accepts, nothing when he cancels. Call it with no transaction open.
    static std::optional<PaymentBreakdown> Run(Tfdatamodulo& dm, const PaymentTerms& terms, const Money& netTotal,
                                               QWidget* parent = nullptr);

    // Fills the grid (the sale's saved payments that are neither annulled nor
    // rejected, or the default method for the whole amount) and the amounts, and puts
    // the focus where the cashier starts. False when it could not (the reason shown).
    bool FormActivate();
    PaymentBreakdown breakdown() const;
    QList<PaymentItem> itemsOnGrid() const;

    // The rules of the cell being left; false when it refused.
    bool sgDesgloseSelectCell(int column, int row);
    // Leaving the grid: the rows must add up to the invoice amount within 0.20.
    bool sgDesgloseExit();
    // Leaving the received amount: not below the invoice amount, then the change.
    bool editValorPagadoExit();
    void btnAceptarClick();

private:
    PaymentBreakdownForm form() const;
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);
    PaymentItem itemAt(int row) const;
    void fillRow(int row, const PaymentItem& item);
    Money invoiceAmount() const;
    Money received() const;
    void checkTotal(const QList<PaymentItem>& items) const;

    Tfdatamodulo& m_dm;
    PaymentTerms m_terms;
    Money m_netTotal;
    RuleGrid* m_grid;
    QLineEdit* m_invoiceAmount;
    QLineEdit* m_received;
    QLineEdit* m_change;
    QLineEdit* m_bank;
    QLineEdit* m_account;
    QPushButton* m_btnAceptar;
    QPushButton* m_btnCancelar;
    // Gone with the dialog's members, before its controls: no exit runs on a dialog
    // being destroyed.
    std::unique_ptr<BreakdownExits> m_exits;
};

}  // namespace quorbit
