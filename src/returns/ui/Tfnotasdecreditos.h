#pragma once

#include "returns/ui/TFProDevoluciones.h"

namespace quorbit {

// "Notas de Creditos": a credit note against one posted invoice of the current
// company and location. It is the returns window under the credit-note policy
// (CreditNoteKind): a type of class NC that touches receivables, a credit payment
// method, no delivery note and, instead of the invoice-line picker, the one line of
// the billing parameters' credit-note article whose price is the amount credited.
// Its save is the returns save under that policy.
class Tfnotasdecreditos : public TFProDevoluciones {
    Q_OBJECT
public:
    explicit Tfnotasdecreditos(Tfdatamodulo& dm, QWidget* parent = nullptr,
                               std::unique_ptr<FiscalPrinterMaker> printerMaker = {});
};

}  // namespace quorbit
