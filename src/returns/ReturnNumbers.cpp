#include "returns/ReturnNumbers.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "session/DocumentNumbering.h"
#include "session/Session.h"

namespace quorbit {

int TakeReturnNumber(SessionContext ctx, const QString& documentType)
{
    try {
        return TakeNextDocumentNumber(ctx, documentType);
    } catch (const Refusal&) {
        // The returns window shows only this text and stops.
        throw Refusal(QStringLiteral("Secuencia de documento no encontrada."))
            .withFocus(QStringLiteral("editTdo_codigo"));
    }
}

Money ReturnedAmount(SessionContext ctx, const QString& invoiceType, qint64 invoiceNumber)
{
    const Session& s = ctx.session;
    const QVariant sum = ctx.db.scalar(
        QStringLiteral("SELECT COALESCE(SUM(dev_neto), 0) FROM devoluciones_ventas"
                       " WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo_referencia = ?"
                       " AND fac_codigo_referencia = ? AND dev_estado IN ('P', 'A')"),
        {s.CurrentCompany, s.CurrentLocation, invoiceType, invoiceNumber});
    // dev_neto is stored as a floating-point number: the sum is taken back to cents.
    return Money::fromVariant(sum).roundTo2Decimals();
}

}  // namespace quorbit
