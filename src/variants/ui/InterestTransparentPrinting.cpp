/*
 * Sets the print side of the screen policy: which print policy is used, what is added to it once
 * the screen is known, and which buttons become available. The steps added in completesPrint call
 * back into the screen through a plain pointer, so they must not run after it is destroyed.
 */
#include "variants/ui/InterestTransparentPrinting.h"

#include "invoicing/ui/TFProFacturas.h"
#include "output/PrintedDocumentNames.h"
#include "output/PromissoryNoteReport.h"
#include "output/PromissoryNotes.h"
#include "variants/InterestTransparentPrint.h"

#include <QLineEdit>

namespace quorbit {

void AddInterestTransparentPrinting(InvoiceScreenPolicy& policy)
{
    policy.print = [](bool ecfReissueUnderWay) { return InvoicePrintPolicy::InterestTransparent(ecfReissueUnderWay); };
    policy.completesPrint = [](TFProFacturas& screen, InvoicePrintPolicy& print) {
        TFProFacturas* w = &screen;
        InterestTransparentPrintSteps steps;
        steps.notePageHeightInches = screen.promissoryNotePageHeight();
        steps.showContract = [w](const QString& contractFile) {
            ReportDocument contract = RenderPromissoryNote(contractFile, w->promissoryNotePageHeight());
            // The boxes are found by object name when the contract is shown. A missing box gives
            // an empty type or number 0, and text that is not a whole number also gives 0, so
            // renaming a box changes the title without an error.
            const QLineEdit* type = w->findChild<QLineEdit*>(QStringLiteral("editTdo_codigo"));
            const QLineEdit* number = w->findChild<QLineEdit*>(QStringLiteral("editfac_codigo"));
            contract.name = PrintedDocumentTitle(PrintedDocumentKind{QStringLiteral("contrato de financiamiento"), false},
                                                 type ? type->text().trimmed() : QString(),
                                                 number ? number->text().trimmed().toLongLong() : 0);
            w->showReport(contract, true);
        };
        steps.clearScreen = [w] { w->btnLimpiarClick(); };
        AddInterestTransparentPrintSteps(print, steps);
    };
    policy.layouts = LayoutScreen::InterestTransparent;
    policy.offersEmail = false;
    policy.fillsPromissoryNote = [](SessionContext ctx, const PromissoryNoteRequest& request) {
        return FillPromissoryNote(ctx, request);
    };
    // Takes names out of the list already in the policy, so this must run after that list is
    // filled; a name not in it is ignored.
    for (const char* name : {"btnImprimir", "btnRecibo", "btnPagare", "BitBtn1"})
        policy.unavailable.removeAll(QString::fromLatin1(name));
}

}  // namespace quorbit
