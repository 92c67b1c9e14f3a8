/*
 * Adds to the interest-transparent print policy what happens once an invoice has been printed: its
 * financing contract is filled and shown, then the screen is cleared. Both steps are appended to
 * policy.afterPrint in that order, and each first asks whether the plan used the report branch. A
 * user error from the contract becomes a message, so the clearing step can still run.
 */
#include "variants/InterestTransparentPrint.h"

#include "output/PromissoryNotes.h"
#include "output/PromissoryNoteReport.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"

#include <QFileInfo>

namespace quorbit {

namespace {

const char* const kContractTemplate = "files/contrato de financiamiento.rtf";

}  // namespace

bool PrintsOnReportBranch(const InvoicePrintPlan& plan)
{
    // A single layout whose name starts with "formato" takes the whole plan off the report branch;
    // a plan without layouts counts as on it.
    for (const PlannedLayout& run : plan.layouts)
        if (run.layout.startsWith(QLatin1String("formato")))
            return false;
    return true;
}

QString ContractNotPrintedMessage(const QString& documentType, qint64 number, const QString& why)
{
    // Type "FC " and number 15 read as "FC-15".
    return QStringLiteral("La factura %1-%2 fue impresa, pero el contrato de financiamiento no se pudo imprimir: %3")
        .arg(documentType.trimmed())
        .arg(number)
        .arg(why);
}

QString FillContractAfterPrint(SessionContext ctx, const InvoicePrintPlan& plan, double pageHeightInches)
{
    if (plan.invoice.text(QStringLiteral("tdo_afecta_cxc")).trimmed().toUpper() != QLatin1String("S"))
        return QString();
    // Tested before filling, so an installation without the template prints no contract and gets
    // no error.
    if (!QFileInfo(FixedFolderPath(QString::fromLatin1(kContractTemplate))).isFile())
        return QString();
    PromissoryNoteRequest request;
    request.documentType = plan.documentType;
    request.numberText = QString::number(plan.number);
    request.pageTwips = PromissoryNotePaperTwips(pageHeightInches);
    return FillFinancingContract(ctx, request);
}

InvoicePrintPolicy InterestTransparentPrintPolicy(bool ecfReissueUnderWay, const InterestTransparentPrintSteps& steps)
{
    InvoicePrintPolicy policy = InvoicePrintPolicy::InterestTransparent(ecfReissueUnderWay);
    AddInterestTransparentPrintSteps(policy, steps);
    return policy;
}

void AddInterestTransparentPrintSteps(InvoicePrintPolicy& policy, const InterestTransparentPrintSteps& steps)
{
    // The callbacks and the height are copied into the lambdas, which run after this function has
    // returned and must not refer to steps.
    const auto showContract = steps.showContract;
    const double height = steps.notePageHeightInches;
    // The invoice is printed and recorded by then: a contract that fails says so and
    // the screen is still cleared.
    policy.afterPrint << [showContract, height](SessionContext ctx, const InvoicePrintPlan& plan) {
        if (!PrintsOnReportBranch(plan))
            return;
        try {
            const QString contract = FillContractAfterPrint(ctx, plan, height);
            // Either an empty path or an unset callback skips the showing; calling an empty
            // std::function would throw.
            if (!contract.isEmpty() && showContract)
                showContract(contract);
        } catch (const UserError& e) {
            ctx.prompt.error(ContractNotPrintedMessage(plan.documentType, plan.number, e.text()));
        }
    };
    const auto clearScreen = steps.clearScreen;
    policy.afterPrint << [clearScreen](SessionContext, const InvoicePrintPlan& plan) {
        if (PrintsOnReportBranch(plan) && clearScreen)
            clearScreen();
    };
}

}  // namespace quorbit
