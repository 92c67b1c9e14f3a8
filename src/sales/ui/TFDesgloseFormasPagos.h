#pragma once

#include "sales/PaymentMethods.h"
#include "sales/SaleDocument.h"
#include "sales/PaymentTerms.h"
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

// "Desglose Formas de Pago": the cashier splits the invoice amount over payment
// methods in the grid sgDesglose (one payment a row), enters the amount received and
// sees the change. A card number is kept as its last four digits once its cell is
// left. The dialog reads only; the save writes what it hands back. It opens no
// transaction, so its messages never hold one open.
class TFDesgloseFormasPagos : public QDialog {
    Q_OBJECT
public:
    // Invoice: the invoice screen's. InterestTransparent: the screen whose prices carry
    // the interest ("Desglose Formas de Pago-TI"), whose breakdown counts only the rows
    // that name a method.
    enum class Variant { Invoice, InterestTransparent };

    TFDesgloseFormasPagos(Tfdatamodulo& dm, const PaymentTerms& terms, const Money& netTotal,
                          QWidget* parent = nullptr, Variant variant = Variant::Invoice);

    // Shows the dialog modally for the sale and its net total: the grid's rows,
    // the amount received and the change when the user accepts, nothing when he
    // cancels. Call it with no transaction open.
    static std::optional<PaymentBreakdown> Run(Tfdatamodulo& dm, const PaymentTerms& terms, const Money& netTotal,
                                               QWidget* parent = nullptr, Variant variant = Variant::Invoice);

    // Fills the grid and the boxes (the invoice's saved payments or the default
    // method for the whole amount) and puts the focus where the cashier starts.
    // False when it could not (the reason was shown).
    bool FormActivate();
    // What the dialog hands back: every row of the grid, the received amount and the change.
    PaymentBreakdown breakdown() const;
    QList<PaymentItem> itemsOnGrid() const;

    // The rules of the cell being left; false when it refused (the cursor stays, or
    // goes to the cell to mend).
    bool sgDesgloseSelectCell(int column, int row);
    // The F5 lookup's field for the clicked column, and the row's bank and account.
    void sgDesgloseClick(int row, int column);
    // Leaving the grid: the breakdown must add up to the invoice amount.
    bool sgDesgloseExit();
    // Leaving the received amount: its checks, then the change.
    bool editValorPagadoExit();
    void btnAceptarClick();

private:
    PaymentBreakdownForm form() const;
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);
    PaymentItem itemAt(int row) const;
    void fillRow(int row, const PaymentItem& item);
    void showBankAndAccount(int row);
    Money invoiceAmount() const;
    Money received() const;

    Tfdatamodulo& m_dm;
    BreakdownRows m_countedRows;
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
