#include "ecf/CreditNoteEcfFiller.h"

#include "platform/Errors.h"

namespace quorbit {

FilledCreditNoteEcf FillCreditNoteEcf(SessionContext, const CreditNoteKey&, const CreditNoteShownValues&,
                                      CreditDocumentKind)
{
    throw UserError(QStringLiteral("El comprobante electrónico de la nota de crédito aún no se puede generar."));
}

CreditNoteEcfResult GeneraFacturaXML_Local(SessionContext ctx, const CreditNoteKey& key,
                                           const CreditNoteShownValues& shown, CreditDocumentKind kind)
{
    return FillCreditNoteEcf(ctx, key, shown, kind).result;
}

}  // namespace quorbit
