#pragma once

#include "platform/Money.h"
#include "sales/PaymentMethods.h"
#include "sales/PaymentTerms.h"
#include "sales/SaleDocument.h"
#include "sales/ui/PaymentBreakdownForm.h"

#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;

namespace quorbit {

class RuleGrid;
class Tfdatamodulo;

// What the payment-method dialogs share: the grid of payments, the invoice amount,
// the amount received and the change, the bank and account boxes and the two
// buttons, read back as the breakdown the save takes. Each dialog lays out its own
// columns and says how a row reads and is shown (itemAt, fillRow).
class PaymentBreakdownDialog : public QDialog {
public:
    // Fills the grid and the boxes (the invoice's saved payments or the default
    // method for the whole amount) and puts the focus where the cashier starts.
    // False when it could not (the reason was shown).
    bool FormActivate();
    // What the dialog hands back: every row of the grid, the received amount and the change.
    PaymentBreakdown breakdown() const;
    QList<PaymentItem> itemsOnGrid() const;

protected:
    PaymentBreakdownDialog(Tfdatamodulo& dm, const PaymentTerms& terms, const Money& netTotal, int columns,
                           QWidget* parent);

    // Shows a dialog modally: its breakdown when the user accepts, nothing when he
    // cancels or it could not open. Call it with no transaction open.
    template <typename Dialog>
    static std::optional<PaymentBreakdown> RunDialog(Dialog& dialog)
    {
        if (!dialog.FormActivate())
            return std::nullopt;
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.breakdown();
    }

    virtual PaymentItem itemAt(int row) const = 0;
    virtual void fillRow(int row, const PaymentItem& item) = 0;

    PaymentBreakdownForm form() const;
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);
    Money invoiceAmount() const;
    Money received() const;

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
};

}  // namespace quorbit
