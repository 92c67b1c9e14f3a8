#pragma once

#include "platform/Money.h"
#include "session/SessionContext.h"

#include <QString>

namespace quorbit {

// Whether a sale's e-CF will name its buyer by RNC or cédula, and the refusal of a
// consumer sale that must name one and does not: the invoice's and the point of
// sale's save checks, so that the e-NCF is never taken for a document the tax
// authority's format refuses at its issue.

// Where the e-CF takes its buyer from, as the issue does (LoadIssueValues): the
// customer master (an RNC or a cédula) when `fromCustomer`, otherwise the walk-in
// record, whose cédula is the typed RNC when none was given.
struct SaleBuyer {
    bool fromCustomer = false;  // a credit invoice; a counter sale of any customer but the default cash customer
    QString customerCode;
    QString walkInId;  // the walk-in buyer's cédula or RNC
    QString typedRnc;  // the RNC typed on the sale
};

// Dashes alone are no number.
bool SaleBuyerIdentified(SessionContext ctx, const SaleBuyer& buyer);

// "STOP!!! Debe digitar el RNC o CEDULA para este cliente."
QString BuyerTaxIdNeededText();

// 250,000 or more in the company's currency: the tax authority takes such a sale's
// e-CF in full, never in a consumer summary.
bool IsLargeEcfSale(Money netInCompanyCurrency);

// A consumer sale (receipt type E32) of 250,000 or more whose buyer is not
// identified is refused (BuyerTaxIdNeededText, the cursor on `focus`): its e-CF is
// sent in full and must name the buyer.
void CheckLargeConsumerSaleBuyer(SessionContext ctx, const QString& receiptType, Money netInCompanyCurrency,
                                 const SaleBuyer& buyer, const QString& focus);

}  // namespace quorbit
