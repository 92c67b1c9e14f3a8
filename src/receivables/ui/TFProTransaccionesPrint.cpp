// The receipt window's "Imprimir": the print options of the window handed to the
// receipt's print, and what only the window does for it (the reprint-request frame,
// the printer or the preview, emptying the window).

#include "receivables/ui/TFProTransacciones.h"

#include "output/ui/ReportPrinting.h"
#include "output/ui/TFrameSolicitudReImpresion.h"
#include "platform/ActionHandler.h"
#include "platform/Prompt.h"
#include "receivables/ReceiptPrint.h"
#include "session/DataModule.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <memory>

namespace quorbit {

// The printer, or the preview maximised; printing from the preview accepts it, so
// an accepted preview reached the printer.
bool TFProTransacciones::outputOnPrinterOrPreview(const ReportDocument& doc, bool toPrinter)
{
    if (toPrinter) {
        PrintReport(doc, ReportPrinterChoice{});
        return true;
    }
    const std::unique_ptr<QPrintPreviewDialog> preview = CreateReportPreview(doc, this, true);
    return preview->exec() == QDialog::Accepted;
}

void TFProTransacciones::BtnImprimirClick()
{
    if (!BtnImprimir->isEnabled())
        return;
    const QString type = m_panel->text(QStringLiteral("edittdo_codigo"));
    const QString number = m_panel->text(QStringLiteral("editcxc_codigo"));

    ReceiptPrintOptions options;
    options.preview = cbvistaprevia->isChecked();
    options.printTotalBalance = cbBalance->isChecked();
    options.printInvoiceBalance = cbbalanceft->isChecked();
    options.presentLateFee = aPresentarCargo;
    options.agreementFollowUp = aNCAcuerdo;
    options.printedAt = clock();
    options.viewOnly = m_viewOnly;

    bool cleared = false;
    ReceiptPrintHooks hooks;
    hooks.showReprintFrame = [this](const ReprintRequest& request) {
        FrameSolicitudReImpresion1->setRequest(request);
        FrameSolicitudReImpresion1->setGeometry(rect());
        FrameSolicitudReImpresion1->raise();
        FrameSolicitudReImpresion1->show();
        if (auto* cause = FrameSolicitudReImpresion1->findChild<QLineEdit*>(QStringLiteral("editCausa")))
            cause->setFocus();
    };
    hooks.outputReport = [this](const ReportDocument& doc, bool toPrinter) {
        return outputReport ? outputReport(doc, toPrinter) : false;
    };
    if (m_printerCheck)
        hooks.printerAvailable = m_printerCheck;
    else
        hooks.printerAvailable = [] { return ReportPrinterAvailable(); };
    hooks.clearWindow = [this, &cleared] {
        cleared = true;
        btnLimpiarClick();
    };

    ReceiptPrintResult result;
    aImprimiendo = true;
    RunAction(m_dm.prompt(), [&] {
        result = PrintReceipt(m_dm.context(), type, number, options, m_dm.settings().mailAccount, hooks);
    });
    aImprimiendo = false;
    // A posted receipt is no longer saved from the window, until the window is emptied.
    if (result.posted && !cleared)
        btnGrabar->setEnabled(false);
}

}  // namespace quorbit
