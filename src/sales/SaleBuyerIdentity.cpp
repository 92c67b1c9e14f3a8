/*
 * Tells whether a sale's buyer has a tax number, from the typed values or the customer's record,
 * and throws a Refusal for a large E32 sale without one. Type and amount are tested first, so the
 * customer query runs only when its answer matters.
 */
#include "sales/SaleBuyerIdentity.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "session/Session.h"

namespace quorbit {

namespace {

// Dashes go before the trim, so "- -" ends up empty and counts as no number.
bool IsTaxIdNumber(QString text) { return !text.remove(QLatin1Char('-')).trimmed().isEmpty(); }

}  // namespace

bool SaleBuyerIdentified(SessionContext ctx, const SaleBuyer& buyer)
{
    if (!buyer.fromCustomer)
        return IsTaxIdNumber(buyer.walkInId) || IsTaxIdNumber(buyer.typedRnc);
    const auto customer = ctx.db.row(QStringLiteral("SELECT clt_rnc, clt_cedula FROM clientes WHERE cia_codigo = ? AND "
                                                    "clt_codigo = ?"),
                                     {ctx.session.CurrentCompany, buyer.customerCode.trimmed()});
    // A customer code without a row counts as unidentified; numbers typed on the sale are not
    // consulted here.
    return customer && (IsTaxIdNumber(customer->text("clt_rnc")) || IsTaxIdNumber(customer->text("clt_cedula")));
}

QString BuyerTaxIdNeededText() { return QStringLiteral("STOP!!! Debe digitar el RNC o CEDULA para este cliente."); }

bool IsLargeEcfSale(Money netInCompanyCurrency) { return netInCompanyCurrency >= Money::fromWhole(250000); }

void CheckLargeConsumerSaleBuyer(SessionContext ctx, const QString& receiptType, Money netInCompanyCurrency,
                                 const SaleBuyer& buyer, const QString& focus)
{
    if (receiptType.trimmed() == QLatin1String("E32") && IsLargeEcfSale(netInCompanyCurrency) &&
        !SaleBuyerIdentified(ctx, buyer))
        throw Refusal(BuyerTaxIdNeededText()).withFocus(focus);
}

}  // namespace quorbit
