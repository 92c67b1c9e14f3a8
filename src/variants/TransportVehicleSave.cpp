/*
 * Turns the standard invoice save policy into this screen's by replacing its check list, its
 * switches and its accounting callback. The callbacks run during the save and read the document,
 * key and vehicle code as they are then, not as they were when the policy was built.
 */
#include "variants/TransportVehicleSave.h"

#include "invoicing/InvoiceSaveSteps.h"
#include "platform/Errors.h"
#include "posting/CashSaleAccountingLines.h"

namespace quorbit {

QList<InvoiceSaveCheck> TransportVehicleSaveChecks()
{
    return {CheckHasArticleLines,          CheckInvoiceLocation,        CheckStoredInvoiceRewritable,
            CheckDocumentTypeGiven,        CheckHeaderFields,           CheckEcfCurrencyKnown,
            CheckBreakdownDefined,         CheckCashCustomerNotOnCredit, CheckReferenceNumberGiven,
            CheckBuyerIdentified,          CheckCustomerCreditLimit,    CheckReferenceNotInvoiced,
            AskAdvanceDifference,          CheckOlderTypeNotAtEcfLocation};
}

SavePolicy TransportVehicleSavePolicy(std::function<QString()> vehicleCode)
{
    SavePolicy policy = StandardInvoiceSavePolicy();
    // Replaces the standard list, so a check added to the standard policy does not reach this
    // screen until it is listed in TransportVehicleSaveChecks too.
    policy.checks = TransportVehicleSaveChecks();
    policy.electronicTypesOnly = false;
    policy.takesOlderFiscalTypes = true;
    policy.numbersByCompanyAnyPrinter = true;
    policy.writesAgreementNote = false;
    policy.writesAuditRow = false;
    policy.clock = StampClock::Workstation;
    policy.accounting = SaveAccounting::InTransaction;
    policy.writesAccounting = [](SessionContext ctx, const SaleKey& key, const SaleDocument& doc, bool credit) {
        CashSaleAccountingTerms terms;
        terms.credit = credit;
        // Without a promissory document the down payment is zero, even if the financing fields
        // still hold an initial payment.
        terms.downPayment = doc.documentIsPromissory ? doc.financing.initialPayment : Money();
        terms.rate = doc.exchangeRate;
        terms.options.debitEachPayment = true;
        terms.options.premiumOnlyInOtherCurrency = true;
        terms.options.cardChargeApart = true;
        WriteCashSaleAccountingLines(ctx, {key.company, key.location, key.documentType, key.number, doc.fac_fecha},
                                     terms);
    };
    // An empty function is not installed, because calling it during the save would throw; the
    // policy then keeps the reader it started with.
    if (vehicleCode)
        policy.readsExtraHeaderColumns = [vehicleCode] {
            Row columns;
            columns.insert(QStringLiteral("mtr_codigo"), vehicleCode().trimmed());
            return columns;
        };
    return policy;
}

void CheckBreakdownDefined(InvoiceCheckSubject& subject)
{
    // Zero or negative instalments are refused and one is enough; other documents pass whatever
    // the field holds.
    if (subject.doc.documentIsPromissory && subject.doc.financing.instalments <= 0)
        throw Refusal(QStringLiteral("Debe definir el desglose.!")).withFocus(QStringLiteral("btnDesglose"));
}

void CheckOlderTypeNotAtEcfLocation(InvoiceCheckSubject& subject)
{
    RefuseOlderTypeAtEcfLocation(subject.doc, ReadInvoiceSaveFacts(subject.ctx, subject.doc));
}

}  // namespace quorbit
