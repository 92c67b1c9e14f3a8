#pragma once

#include "sales/PaymentMethods.h"
#include "sales/ui/PaymentBreakdownForm.h"
#include "sales/ui/PaymentGridColumns.h"

#include <QDialog>
#include <memory>
#include <optional>

// QLineEdit, QPushButton, RuleGrid and Tfdatamodulo are declared with the form.
namespace quorbit {

// Where the payment-method dialogs' shared rules differ.
struct PaymentDialogRules {
    // Leaving the method refuses one that the location's print type may not use.
    bool checksPrintType = true;
    // The rows the breakdown's total counts.
    BreakdownRows countedRows = BreakdownRows::WithAmount;
    // "Aceptar" also refuses a row with an amount and no method, or without the bank
    // and account its method needs.
    bool acceptChecksRows = true;
};

// What the payment-method dialogs share: the grid of payments, the invoice amount,
// the amount received and the change, the bank and account boxes and the two
// buttons, read back as the breakdown the save takes; and the rules of the method,
// amount, currency and rate cells, of leaving the grid and of "Aceptar", run over the
// dialog's columns. Each dialog lays out its grid and keeps the rules of its own.
class PaymentBreakdownDialog : public QDialog {
public:
    // Fills the grid and the boxes (the invoice's saved payments or the default
    // method for the whole amount) and puts the focus where the cashier starts.
    // False when it could not (the reason was shown).
    bool FormActivate();
    // What the dialog hands back: every row of the grid, the received amount and the change.
    PaymentBreakdown breakdown() const;
    QList<PaymentItem> itemsOnGrid() const;

    // The rules of the cell being left; false when it refused (the cursor stays, or
    // goes to the cell to mend).
    virtual bool sgDesgloseSelectCell(int column, int row);
    // Leaving the grid: the breakdown must add up to the invoice amount within 0.20;
    // a refusal puts the cursor on the amount.
    virtual bool sgDesgloseExit();
    // Leaving the received amount.
    virtual bool editValorPagadoExit() = 0;
    // The cell under the cursor, the amount received and the rows, then the dialog
    // closes with the breakdown.
    void btnAceptarClick();

protected:
    PaymentBreakdownDialog(Tfdatamodulo& dm, const PaymentTerms& terms, const Money& netTotal,
                           const PaymentGridColumns& columns, const PaymentDialogRules& rules, QWidget* parent);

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

    // The grid set up as every payment dialog's: its columns, the leave rules, Enter's
    // row check and where a refusal puts the cursor. The dialog adds its captions,
    // hidden columns, last column and clicks.
    PaymentBreakdownGridSetup gridSetup();
    // Lays the form out, watches the grid's and the received amount's exits and
    // connects the buttons.
    void layOutForm();
    // The rules of a cell that is not the method, amount, currency or rate; inside the
    // leave rule's action, so a refusal is shown and names the cell to mend.
    virtual void leaveOwnCell(int column, int row, PaymentItem& item);
    // The amount received as typed, and the change it gives.
    void showReceivedAndChange();

    // A row, and "Recibido" below: a typed amount or rate that is no number is
    // refused, so they are read inside an action.
    PaymentItem itemAt(int row) const;
    void fillRow(int row, const PaymentItem& item);
    PaymentBreakdownForm form() const;
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);
    // A cell of a column the grid may lack: empty when it has none, and nothing is
    // written there.
    QString cell(int row, std::optional<int> column) const;
    void setCell(int row, std::optional<int> column, const QString& text);
    Money invoiceAmount() const;
    Money received() const;

    Tfdatamodulo& m_dm;
    PaymentTerms m_terms;
    Money m_netTotal;
    const PaymentGridColumns m_columns;
    const PaymentDialogRules m_rules;
    RuleGrid* m_grid;
    QLineEdit* m_invoiceAmount;
    QLineEdit* m_received;
    QLineEdit* m_change;
    QLineEdit* m_bank;
    QLineEdit* m_account;
    QPushButton* m_btnAceptar;
    QPushButton* m_btnCancelar;

private:
    void leaveMethod(int row, PaymentItem& item);
    void checkTotal(const QList<PaymentItem>& items) const;

    // Gone with the dialog's members, before its controls: no exit runs on a dialog
    // being destroyed.
    std::unique_ptr<BreakdownExits> m_exits;
};

}  // namespace quorbit
