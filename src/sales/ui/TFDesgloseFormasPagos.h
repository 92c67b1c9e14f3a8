#pragma once

#include "sales/ui/PaymentBreakdownDialog.h"

namespace quorbit {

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

    // The F5 lookup's field for the clicked column, and the row's bank and account.
    void sgDesgloseClick(int row, int column);
    // Leaving the grid: the breakdown must add up to the invoice amount; then the
    // amount received.
    bool sgDesgloseExit() override;
    // Leaving the received amount: its checks, then the change.
    bool editValorPagadoExit() override;

private:
    // The card, approval, bank and account cells.
    void leaveOwnCell(int column, int row, PaymentItem& item) override;
    void showBankAndAccount(int row);
};

}  // namespace quorbit
