/*
 * Shapes the standard invoice save for prices that contain the financing interest.
 * PrepareInterestTransparentInvoiceSave comes first: it checks the initial, copies the header's
 * terms onto the document and reprices the lines where needed. The checks of the policy then read
 * those terms from the document, and the policy's callbacks supply the extra line columns and
 * split each instalment into capital and interest. The principal, quantity times price without
 * interest, is the common base of the initial's limit and of that split.
 */
#include "variants/InterestTransparentSave.h"

#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "sales/InterestRule.h"
#include "sales/InterestTransparentPlan.h"
#include "session/TextHelpers.h"

namespace quorbit {

namespace {

const QString kBreakdownButton = QStringLiteral("btnDesglose");
const QString kGraceNotValid = QStringLiteral("STOP!!! La cantidad de meses de gracia no es válida.");

}  // namespace

// The order decides which refusal or question the user meets first, since a check that throws
// keeps the later ones from running.
QList<InvoiceSaveCheck> InterestTransparentSaveChecks()
{
    return {CheckInterestTransparentInitial,
            CheckHasArticleLines,        CheckCreditCustomerRequiredFields, AskBelowLocationMinimumSaleAnyMargin,
            CheckInvoiceLocation,        CheckStoredInvoiceRewritable,      CheckDocumentTypeGiven,
            CheckCreditApplicationGiven, CheckHeaderFields,                 CheckEcfCurrencyKnown,
            CheckInterestTransparentBreakdown,
            CheckCashOnlyCustomerNotOnCredit, CheckReferenceNumberGiven,    CheckBuyerIdentified,
            CheckCustomerCreditLimit,    CheckReferenceNotInvoiced,         CheckSaleAgreementTyped,
            CompleteSaleAgreement};
}

SavePolicy InterestTransparentSavePolicy()
{
    // Starts from the standard policy, so whatever is not replaced below behaves as in the
    // standard save.
    SavePolicy policy = StandardInvoiceSavePolicy();
    policy.checks = InterestTransparentSaveChecks();
    policy.writesAuditRow = false;
    policy.writesInstalmentParts = true;
    // These two columns are the ones the invoice load reads back; without them a reopened invoice
    // would lose the base of its prices.
    policy.lineExtras = [](const SaleLine& line, int) {
        Row extras;
        extras.insert(QStringLiteral("dfa_precio_sin_interes"), line.priceWithoutInterest);
        extras.insert(QStringLiteral("dfa_proporcion_inicial"), line.initialShare);
        return extras;
    };
    policy.completesFinancing = [](const SaleDocument& doc, SaleFinancing& financing) {
        FinancingBreakdown& f = financing.breakdown;
        // The principal comes from the lines and the rest from the financing, so the breakdown's
        // instalments, grace and amount must be filled in before this callback runs.
        const InstalmentParts parts =
            InterestTransparentInstalmentParts(InterestTransparentPrincipal(doc.lines), financing.advance,
                                               f.initialPayment, f.instalments, f.graceInstalments,
                                               f.instalmentAmount);
        f.instalmentCapital = parts.capital;
        f.instalmentInterest = parts.interest;
    };
    return policy;
}

bool PrepareInterestTransparentInvoiceSave(const InterestTransparentHeader& header,
                                           InterestTransparentGridState& grid, SaleDocument& doc)
{
    // Comes before the assignments so that a refusal leaves the document untouched.
    CheckInitialWithinSale(header.initial, doc.lines);
    doc.financing.financingPercent = AmountTextToNumber(header.interest);
    doc.interestInitial = header.initial;
    doc.interestInstalments = header.instalments;
    // Passing the recorded terms beside the current ones lets unchanged lines keep their prices.
    return PriceLinesAgainWithTerms(grid.terms(), grid.pricedTerms, doc.lines);
}

void AskBelowLocationMinimumSaleAnyMargin(InvoiceCheckSubject& subject)
{
    const SaleDocument& doc = subject.doc;
    const Money minimum = doc.settings.locationMinimumSale;
    // The prompt stands last in the condition, so it appears when the other tests hold: a minimum
    // of 500.00 asks at 450.00 net and not at 500.00, and a minimum of 0 turns the question off.
    // Answering No ends the save without a further message.
    if (minimum > Money() && subject.totals.net < minimum && !doc.creditDocument &&
        !subject.ctx.prompt.confirm(QStringLiteral("El monto facturado es menor al monto mínimo para esta "
                                                   "localidad. Desea continuar de todos modos ?")))
        throw SilentAbort();
}

void CheckInterestTransparentBreakdown(InvoiceCheckSubject& subject)
{
    const SaleDocument& doc = subject.doc;
    if (!doc.documentIsPromissory)
        return;
    InterestTransparentTerms terms;
    terms.initial = TypedAmount(doc.interestInitial).roundTo2Decimals();
    terms.interestPercent = doc.financing.financingPercent;
    // The conversion to int cuts off a typed fraction of an instalment.
    terms.instalments = int(AmountTextToNumber(doc.interestInstalments));
    const Money expected =
        InterestTransparentAmountToFinance(subject.totals.net, terms, subject.ctx.session.ExternalCodesFlag);
    CheckBreakdownCovers(subject, expected, kBreakdownButton);
    // Grace is tested apart from the sum: 3 instalments with -1 of grace add up to 2 but are
    // refused, while 0 with 1 passes.
    if (doc.financing.instalments + doc.financing.graceInstalments < 1 || doc.financing.graceInstalments < 0)
        throw Refusal(kGraceNotValid).withFocus(kBreakdownButton);
}

void CheckCashOnlyCustomerNotOnCredit(InvoiceCheckSubject& subject)
{
    // Leaves before the query, so a sale that is not on credit costs no database read.
    if (!subject.credit)
        return;
    const QVariant cashOnly = subject.ctx.db.scalar(
        QStringLiteral("SELECT clt_indicador_contado FROM clientes WHERE cia_codigo = ? AND clt_codigo = ?"),
        {subject.ctx.session.CurrentCompany, subject.doc.clt_codigo.trimmed()});
    // Trimmed and upper-cased, so a stored "s " counts as "S".
    if (cashOnly.toString().trimmed().toUpper() == QLatin1String("S"))
        throw Refusal(QStringLiteral("STOP!!! No puede usar este cliente en una factura a crédito!!!"))
            .withFocus(QStringLiteral("editclt_codigo"));
}

Money InterestTransparentPrincipal(const QList<SaleLine>& lines)
{
    Money principal;
    // Each product is rounded before it is added: 3 at 33.333 give 100.00 and 2 at 10.25 give
    // 20.50, together 120.50. Lines without an article, such as the empty closing one, add
    // nothing.
    for (const SaleLine& line : lines)
        if (line.hasArticle())
            principal += Money::fromProduct(line.quantity, line.priceWithoutInterest, Rounding::RoundTo2Decimals());
    return principal;
}

void CheckInitialWithinSale(const QString& initial, const QList<SaleLine>& lines)
{
    const Money sale = InterestTransparentPrincipal(lines);
    // With no priced goods there is no total to compare with, so the initial passes for now.
    if (sale <= Money())
        return;
    const Money typed = TypedAmount(initial).roundTo2Decimals();
    // An initial equal to the sale is accepted; both sides are at two decimals, so no hidden
    // fraction decides.
    if (typed > sale)
        throw Refusal(QStringLiteral("STOP!!! El inicial (") + typed.toText(2) +
                      QStringLiteral(") es mayor que el total de la venta (") + sale.toText(2) +
                      QStringLiteral("): reduzca el inicial o agregue artículos."))
            .withFocus(InterestTransparentHeader::InitialBox);
}

void CheckInterestTransparentInitial(InvoiceCheckSubject& subject)
{
    CheckInitialWithinSale(subject.doc.interestInitial, subject.doc.lines);
}

InstalmentParts InterestTransparentInstalmentParts(const Money& principal, const Money& advances,
                                                   const Money& initial, int instalments, int graceInstalments,
                                                   const Money& instalmentAmount)
{
    const int rows = instalments + graceInstalments;
    // Must come before the division below, which needs at least one row.
    if (rows < 1 || graceInstalments < 0)
        throw Refusal(kGraceNotValid).withFocus(kBreakdownButton);
    InstalmentParts parts;
    // Principal 1,000.00 less advances 100.00 and initial 200.00 leaves 700.00; over 5 instalments
    // and 2 of grace that is 100.00 of capital each.
    parts.capital = (principal - (advances + initial)).times(1.0 / rows, Rounding::RoundTo2Decimals());
    // Taken as the remainder, so capital and interest add up exactly to the instalment: 120.00
    // with 100.00 of capital leaves 20.00.
    parts.interest = instalmentAmount - parts.capital;
    return parts;
}

}  // namespace quorbit
