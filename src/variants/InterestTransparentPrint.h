#pragma once

#include "sales/InvoicePrintPlan.h"
#include "sales/InvoicePrintPolicy.h"
#include "session/SessionContext.h"

#include <QString>

#include <functional>

namespace quorbit {

// "Factura(F4)" of the interest-transparent invoice: the invoice print plan and flow
// with InvoicePrintPolicy::InterestTransparent and the screen's steps after a print of
// the report branch (the layouts the document type's model chooses, not the customer
// formats "3" and "4"): the financing contract of a credit invoice, then the screen
// cleared as by "Limpiar(F9)". The flow has marked the invoice printed, written the
// audit row "impresion" and used up an authorised reprint request by then.

// What the screen does after a report-branch print.
struct InterestTransparentPrintSteps {
    // Shows the filled financing contract (the note report "repPagare").
    std::function<void(const QString& contractFile)> showContract;
    // Clears the screen for the next invoice.
    std::function<void()> clearScreen;
    // The paper height of the note report, in inches (the contract is filled for it).
    double notePageHeightInches = 13;
};

// The screen's print policy with its steps after a print.
InvoicePrintPolicy InterestTransparentPrintPolicy(bool ecfReissueUnderWay, const InterestTransparentPrintSteps& steps);
// Adds those steps to a policy made by InvoicePrintPolicy::InterestTransparent.
void AddInterestTransparentPrintSteps(InvoicePrintPolicy& policy, const InterestTransparentPrintSteps& steps);

// Whether the plan prints through the report branch: the roll receipt or the letter
// layouts, not formato0001 or formato0004.
bool PrintsOnReportBranch(const InvoicePrintPlan& plan);

// The financing contract of the plan's invoice, filled (FillFinancingContract) when
// its document type affects receivables and the template "files/contrato de
// financiamiento.rtf" is in the fixed folder; empty otherwise (no contract to print).
QString FillContractAfterPrint(SessionContext ctx, const InvoicePrintPlan& plan, double pageHeightInches = 13);

// What the screen says when the invoice printed but its contract could not be filled
// or shown.
QString ContractNotPrintedMessage(const QString& documentType, qint64 number, const QString& why);

}  // namespace quorbit
