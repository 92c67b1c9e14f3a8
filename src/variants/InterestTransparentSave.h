#pragma once

#include "invoicing/InvoiceSaveChecks.h"
#include "invoicing/InvoiceSavePolicy.h"
#include "platform/Money.h"
#include "sales/SaleDocument.h"
#include "variants/InterestTransparentGrid.h"
#include "variants/InterestTransparentHeader.h"

#include <QList>

namespace quorbit {

// The save of the invoice that shows the financing interest inside its prices: the
// invoice's save (SaveInvoice) under this policy. Its lines keep the price without
// interest and the initial's share; its financing keeps the grace instalments and
// each instalment's capital and interest; it writes no audit row. The header's
// interest block reaches the checks on the document: the interest percent in
// doc.financing.financingPercent, the initial and the instalments as typed in
// doc.interestInitial and doc.interestInstalments.
SavePolicy InterestTransparentSavePolicy();

// Before the save's checks: an initial above the sale is refused first
// (CheckInitialWithinSale; nothing changes), then the header's interest block goes
// onto the document as the checks read it (above), and lines priced with another percent than the header's
// are priced again with the header's terms (PriceLinesAgainWithTerms), so that the
// recalculation that follows gives the total the plan is checked against. True when
// the lines were priced again.
bool PrepareInterestTransparentInvoiceSave(const InterestTransparentHeader& header,
                                           InterestTransparentGridState& grid, SaleDocument& doc);

// Its checks, in their order: the initial within the sale (CheckInterestTransparentInitial)
// before any other, then the invoice's, with the minimum-sale question whatever
// the billing margin, the breakdown checked against the amount the plan finances
// (CheckInterestTransparentBreakdown), the cash-only customer refused on a credit
// document, and neither the advances question nor the below-minimum notice.
QList<InvoiceSaveCheck> InterestTransparentSaveChecks();

// A cash invoice below the location's minimum sale is confirmed, billing margin or not.
void AskBelowLocationMinimumSaleAnyMargin(InvoiceCheckSubject& subject);
// A financed invoice: the breakdown covers the amount the plan finances (the total,
// or with external codes the total with the interest of the part after the initial,
// InterestTransparentAmountToFinance), and its instalments with the grace ones are
// at least one (each instalment's capital is divided by them). Refusals put the
// cursor on "btnDesglose".
void CheckInterestTransparentBreakdown(InvoiceCheckSubject& subject);
// A customer who buys for cash only (clt_indicador_contado) is refused on a credit
// document, with the cursor on the customer.
void CheckCashOnlyCustomerNotOnCredit(InvoiceCheckSubject& subject);

// The principal of the written lines (those with an article): the sum of quantity ×
// price without interest, each product to the cent.
Money InterestTransparentPrincipal(const QList<SaleLine>& lines);

// The initial is typed before the lines (they lock it), so it meets the sale only once
// lines are on it: an initial above the sale's total (the principal) would be spread
// over the lines beyond their prices and sell them below list. With lines priced on
// the document, such an initial is refused naming both amounts ("STOP!!! El inicial
// (120.00) es mayor que el total de la venta (80.00): reduzca el inicial o agregue
// artículos."), the cursor on the initial. With none it passes: the line checks say
// what is missing.
void CheckInitialWithinSale(const QString& initial, const QList<SaleLine>& lines);
// The same rule as a save check, on the initial the document carries.
void CheckInterestTransparentInitial(InvoiceCheckSubject& subject);

// Each instalment's capital and interest: capital = (principal − (advances +
// initial)) / (instalments + grace), to the cent; interest = instalment − capital.
// Fewer than one instalment with the grace ones is refused (Refusal).
struct InstalmentParts {
    Money capital;
    Money interest;
};
InstalmentParts InterestTransparentInstalmentParts(const Money& principal, const Money& advances,
                                                   const Money& initial, int instalments, int graceInstalments,
                                                   const Money& instalmentAmount);

}  // namespace quorbit
