#pragma once

#include "sales/PaymentMethods.h"
#include "sales/SaleDocument.h"
#include "sales/PaymentTerms.h"
#include "platform/Money.h"
#include "sales/ui/PaymentBreakdownDialog.h"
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
class TFDesgloseFormasPagos : public PaymentBreakdownDialog {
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
    PaymentItem itemAt(int row) const override;
    void fillRow(int row, const PaymentItem& item) override;
    void showBankAndAccount(int row);

    BreakdownRows m_countedRows;
    // Gone with the dialog's members, before its controls: no exit runs on a dialog
    // being destroyed.
    std::unique_ptr<BreakdownExits> m_exits;
};

}  // namespace quorbit
