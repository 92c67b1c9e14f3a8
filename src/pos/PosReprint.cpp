/*
 * Checks the sale named for a reprint and stops at the first refusal, each of which names the box
 * that takes the focus. The request check runs the sale check and ignores the amount it returns,
 * so both apply the same rules to the stored sale.
 */
#include "pos/PosReprint.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "session/Session.h"

namespace quorbit {

namespace {

const QString kNumberBox = QStringLiteral("editfac_codigo2");

void requireType(const QString& documentType)
{
    if (documentType.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Debe digitar un tipo de documento")).withFocus(QStringLiteral("editTdo_codigo"));
}

}  // namespace

std::optional<qint64> LastSaleNumber(const QString& nextNumberText)
{
    // "125" gives 124. Empty text or text that is no number converts to 0 and so gives no sale.
    const qint64 next = nextNumberText.trimmed().toLongLong();
    if (next <= 0)
        return std::nullopt;
    return next - 1;
}

QString CheckReprintSale(SessionContext ctx, const QString& documentType, const QString& numberText)
{
    requireType(documentType);
    // Text that is not a whole number never reaches the query and is refused as a sale not found.
    bool whole = false;
    const qint64 number = numberText.trimmed().toLongLong(&whole);
    std::optional<Row> sale;
    if (whole)
        sale = ctx.db.row(QStringLiteral("SELECT fac_estado, fac_neto FROM facturas WHERE cia_codigo = ? AND "
                                         "loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?"),
                          {ctx.session.CurrentCompany, ctx.session.CurrentLocation, documentType.trimmed(), number});
    if (!sale)
        throw Refusal(QStringLiteral("STOP!!! Factura no encontrada.")).withFocus(kNumberBox);
    if (sale->text(QStringLiteral("fac_estado")).trimmed() == QLatin1String("R"))
        throw Refusal(QStringLiteral("STOP!!! Esta Factura está nula.")).withFocus(kNumberBox);
    return sale->money(QStringLiteral("fac_neto")).toText();
}

qint64 CheckReprintRequest(SessionContext ctx, const QString& documentType, const QString& numberText)
{
    requireType(documentType);
    if (numberText.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Debe digitar un número de factura.")).withFocus(kNumberBox);
    CheckReprintSale(ctx, documentType, numberText);
    // This conversion cannot fail: CheckReprintSale has already refused text that is not a whole
    // number.
    return numberText.trimmed().toLongLong();
}

}  // namespace quorbit
