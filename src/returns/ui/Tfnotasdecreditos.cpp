/*
 * Sets up the returns window for credit notes: the constructor hands over the CreditNoteKind
 * policy and the window's own names and captions, and the base class does all the work.
 */
#include "returns/ui/Tfnotasdecreditos.h"

#include "output/FiscalPrinterLine.h"
#include "returns/CreditNote.h"

namespace quorbit {

// `printerMaker` is moved on to the base, so it is empty here afterwards.
Tfnotasdecreditos::Tfnotasdecreditos(Tfdatamodulo& dm, QWidget* parent,
                                     std::unique_ptr<FiscalPrinterMaker> printerMaker)
    : TFProDevoluciones(dm, CreditNoteKind(),
                        WindowSetup{QStringLiteral("fnotasdecreditos"), QStringLiteral("Notas de Creditos"),
                                    QStringLiteral("fnotasdecreditos"), QStringLiteral("Factura Afectada"), true,
                                    true},
                        parent, std::move(printerMaker))
{
}

}  // namespace quorbit
