#pragma once

#include "sales/ui/PaymentBreakdownDialog.h"

namespace quorbit {

// "Desglose Formas de Pago" of the transport-vehicle invoice: the smaller form of the
// payment-method dialog, whose grid sgDesglose has 7 columns ("Codigo",
// "Descripcion", "Monto", "Moneda", "Tasa", then hidden the method's surcharge and
// its ITBIS percent): no card, approval, bank or account, and any known method
// passes whatever the location's print type. The cashier splits the net total over
// payment methods and currencies and enters the amount received; the dialog reads
// only and hands back what was typed. It opens no transaction.
class TFDesgloseFormasPagosMTR : public PaymentBreakdownDialog {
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

    // FormActivate fills the grid with the sale's saved payments that are neither
    // annulled nor rejected, or the default method for the whole amount.

    // Leaving the method or the currency makes it the F5 lookup's field, then the
    // cell's rules; false when they refused.
    bool sgDesgloseSelectCell(int column, int row) override;
    // Leaving the received amount: not below the invoice amount, then the change.
    bool editValorPagadoExit() override;
};

}  // namespace quorbit
