#pragma once

#include "invoicing/InvoiceSavePolicy.h"
#include "platform/Row.h"
#include "sales/InvoiceAmounts.h"
#include "sales/SaleDocument.h"
#include "session/SessionContext.h"

#include <optional>

namespace quorbit {

// The checks that run before an invoice is saved, with no transaction open: a
// refusal throws a Refusal whose focus names the box to put the cursor in (empty:
// none); a question answered No throws SilentAbort. Notices that do not stop the
// save (lines below the minimum price) are shown here too.
// The refusal of a compulsory agreement not yet typed names this instead of a box:
// the screen opens the agreement frame.
inline constexpr char kOpenAgreementFrame[] = "BitBtn6";

// What the checks of one invoice look at: the invoice, its totals as recalculated
// for the save, and what they read of its document type and customer (read once,
// before the first check).
struct InvoiceCheckSubject {
    SessionContext ctx;
    SaleDocument& doc;
    const InvoiceTotals& totals;
    Money advance;                           // the advances as the save writes them: at most the total
    bool credit = false;                     // the document type's tdo_afecta_cxc
    bool requiresCreditApplication = false;  // its tdo_requiere_scr
    std::optional<Row> customer;             // the customer's row (clt_limite_credito); none when not found
};

InvoiceCheckSubject ReadInvoiceCheckSubject(SessionContext ctx, SaleDocument& doc, const InvoiceTotals& totals);

// Runs the policy's checks in their order, then, for a policy of electronic types
// only, CheckElectronicReceiptType.
void CheckInvoiceBeforeSave(SessionContext ctx, SaleDocument& doc, const InvoiceTotals& totals,
                            const SavePolicy& policy = StandardInvoiceSavePolicy());

// The invoice screen's checks, in their order.
QList<InvoiceSaveCheck> StandardInvoiceSaveChecks();

// An invoice is saved with at least one line of an article: its document number,
// e-NCF and e-CF are accounted for, and a document without lines would take them for
// nothing. Refusal "Debe especificar al menos un artículo." with the cursor on the
// item grid otherwise. The checks run it first; the save runs it again before its
// transaction begins.
void CheckInvoiceHasLines(const SaleDocument& doc);

// The checks, each one a step of StandardInvoiceSaveChecks().
// CheckInvoiceHasLines as a check: before anything is asked (the minimum sale
// question means nothing on an invoice without lines).
void CheckHasArticleLines(InvoiceCheckSubject& subject);
// A credit invoice (by its own flag) of a customer without RNC needs the customer
// fields the company requires ("facturacredito").
void CheckCreditCustomerRequiredFields(InvoiceCheckSubject& subject);
// A cash invoice below the location's minimum sale is confirmed, unless a billing
// margin is set.
void AskBelowLocationMinimumSale(InvoiceCheckSubject& subject);
// A saved invoice is saved again only at its own location.
void CheckInvoiceLocation(InvoiceCheckSubject& subject);
// A number typed by hand that names a stored invoice rewrites it only once it has
// been loaded; a posted invoice is never rewritten.
void CheckStoredInvoiceRewritable(InvoiceCheckSubject& subject);
void CheckDocumentTypeGiven(InvoiceCheckSubject& subject);
// A credit document type that requires a credit application has one.
void CheckCreditApplicationGiven(InvoiceCheckSubject& subject);
// Date, customer, seller, payment term, a known customer, cash box, currency and rate.
void CheckHeaderFields(InvoiceCheckSubject& subject);
// At a location that issues e-CF, a currency other than the company's is one the
// e-CF has a code for (RequireEcfCurrency): otherwise the invoice would take an e-NCF
// that can never be issued. Refusal with the cursor on "editmon_codigo".
void CheckEcfCurrencyKnown(InvoiceCheckSubject& subject);
// A sale on instalments has a breakdown that covers the total (to 0.50).
void CheckFinancingBreakdown(InvoiceCheckSubject& subject);
// The rule of that check for any amount the breakdown must cover: at least one
// instalment ("Debe definir el desglose.!"), and advances + remainder + initial +
// top-up + unpaid initial within 0.50 of `expected`; a refusal puts the cursor on
// `focus`.
void CheckBreakdownCovers(InvoiceCheckSubject& subject, const Money& expected, const QString& focus);
// The default cash customer never buys on credit.
void CheckCashCustomerNotOnCredit(InvoiceCheckSubject& subject);
// A reference type needs a reference number, unless picked pre-invoices are the
// reference; the type is cleared with the refusal.
void CheckReferenceNumberGiven(InvoiceCheckSubject& subject);
// The buyer's RNC or cédula where the receipt type or the amount asks for it.
void CheckBuyerIdentified(InvoiceCheckSubject& subject);
// A credit invoice stays within the customer's credit limit (CheckCreditLimit).
void CheckCustomerCreditLimit(InvoiceCheckSubject& subject);
// A new invoice's reference document is not on another invoice that stands.
void CheckReferenceNotInvoiced(InvoiceCheckSubject& subject);
// Applied advances that do not pay the whole invoice are confirmed.
void AskAdvanceDifference(InvoiceCheckSubject& subject);
// Lines accepted below the minimum price are named (a message, no refusal), unless
// a billing margin is set.
void ShowLinesBelowMinimumPrice(InvoiceCheckSubject& subject);
// A compulsory sale agreement is typed, and its frame closed.
void CheckSaleAgreementTyped(InvoiceCheckSubject& subject);
// A credit invoice leaves with its agreement completed: an amount of 0 becomes the
// net total, otherwise the agreement counts from the invoice date and the cashier
// confirms it.
void CompleteSaleAgreement(InvoiceCheckSubject& subject);
// Only electronic receipt types (starting with "E").
void CheckElectronicReceiptType(InvoiceCheckSubject& subject);

}  // namespace quorbit
