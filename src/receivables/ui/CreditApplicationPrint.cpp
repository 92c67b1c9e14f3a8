#include "receivables/ui/CreditApplicationPrint.h"

#include "platform/Errors.h"

namespace quorbit {

// Placeholders until the printouts are built: the window offers no note and refuses
// both prints.

bool PromissoryNoteTemplateExists()
{
    return false;
}

void PrintCreditApplicationNote(Tfdatamodulo&, const QString&, QWidget*)
{
    throw UserError(QStringLiteral("Opción no disponible."));
}

void PrintCreditApplicationForm(Tfdatamodulo&, const QString&, const CreditApplicationFormLabels&, QWidget*)
{
    throw UserError(QStringLiteral("Opción no disponible."));
}

}  // namespace quorbit
