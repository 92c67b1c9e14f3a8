#include "pos/ui/TFProPuntoVenta.h"

#include "ecf/EcfIssue.h"
#include "ecf/ui/EcfRejectionPanel.h"
#include "output/FiscalReceipts.h"
#include "output/PrintedInvoice.h"
#include "output/ui/TFrameSolicitudReImpresion.h"
#include "platform/ActionHandler.h"
#include "platform/TypedNumber.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "output/ui/ReportPrinting.h"
#include "pos/PosCashDrawer.h"
#include "pos/PosLayoutValues.h"
#include "pos/PosPrintFlow.h"
#include "pos/ui/SystemPrinters.h"
#include "session/DataModule.h"

#include <QLineEdit>
#include <QPushButton>

namespace quorbit {

void TFProPuntoVenta::btnImprimirClick()
{
    PosPrintInput input;
    // The receipt on screen that the cashier took for want of a printer, before the
    // payment panel stopped the save.
    input.preview = std::exchange(m_previewAfterPaymentPanel, false);
    input.saveEnabled = m_buttons.value(QStringLiteral("btnGrabar"))->isEnabled();
    input.reprintPanelShowing = PanelReImpresion && PanelReImpresion->isVisible();
    QLineEdit* copiesBox = m_edits.value(QStringLiteral("Editcopias"));
    input.groupByLine = m_state.groupByLine;

    PosPrintHooks hooks;
    hooks.proposeAdvances = [this] { getAnticipoCliente(); };
    // "Desglose" is offered for a credit type with promissory notes, whose sale is saved
    // only once its financing is accepted; the save writes the breakdown while it is.
    hooks.offerFinancing = [this](bool offered) {
        m_buttons.value(QStringLiteral("btnDesglose"))->setEnabled(offered);
    };
    hooks.financingDialog = [this] { return financeSale(); };
    hooks.save = [this] { saveOnScreen(); };
    hooks.printReceipt = [this](const QString& copies) {
        const SessionContext ctx = m_dm.context();
        const Session& s = m_dm.session();
        FiscalReceiptRequest r;
        r.documentTypeText = m_sale.header.documentType;
        r.numberText = m_sale.header.saleNumber;
        const std::optional<PrintedInvoice> invoice =
            LoadPrintedInvoice(ctx.db, s.CurrentCompany, s.CurrentLocation, r.documentTypeText.trimmed(),
                               r.numberText.trimmed().toLongLong());
        if (!invoice)
            throw UserError(QStringLiteral("Transacción no encontrada.!"));
        r.invoice = *invoice;
        r.customerName = m_sale.header.customerName;
        r.drawerCode = m_sale.header.drawerCode;
        r.copies = copies;
        r.receiptTypeText = m_sale.header.receiptType;
        r.dateText = m_sale.header.saleDate.toString(QStringLiteral("dd/MM/yyyy"));
        r.sellerName = m_sale.header.sellerName;
        return PuntoVenta_if(ctx, m_fiscalPrinter, r, EpsonReceiptForm::PointOfSale);
    };
    hooks.print.showReprintFrame = [this](const ReprintRequest& request) {
        if (!m_reprintFrame)
            m_reprintFrame = new TFrameSolicitudReImpresion(m_dm, this);
        m_reprintFrame->setRequest(request);
        // Outside the window's layout nothing gives the frame its size.
        m_reprintFrame->adjustSize();
        m_reprintFrame->show();
        m_reprintFrame->raise();
        // The cashier types the cause first.
        m_reprintFrame->findChild<QLineEdit*>(QStringLiteral("editCausa"))->setFocus();
    };
    hooks.print.showRejection = [this](const QString& message, bool) {
        // The point of sale offers no other number: its panel has no strip.
        paneldgii->setRejection(message, false);
        paneldgii->adjustSize();
        const QSize size = paneldgii->size().boundedTo(this->size());
        paneldgii->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 3, size.width(),
                               size.height());
        paneldgii->raise();
        paneldgii->show();
    };
    hooks.print.issueEcf = [this](EcfIssueValues& v) {
        return GenerareNCF(m_dm.context(), m_state.locationIssuesEcf ? QStringLiteral("S") : QStringLiteral("N"),
                    m_state.sendEcfAtOnce, m_sale.header.documentType.trimmed(), m_sale.header.saleNumber.trimmed(),
                    v, {}, EcfIssueAgain::UnlessSent, EcfIssuingScreen::PointOfSale);
    };
    hooks.print.kickDrawer = [this] { KickPosCashDrawer(m_state, *m_printers); };
    hooks.print.runLayout = [this](const QString& layout, const InvoicePrintSettings& settings) {
        if (m_layoutRunner)
            return m_layoutRunner(layout, settings);
        const SessionContext ctx = m_dm.context();
        return m_reportLayouts.run(ctx, layout, settings, m_sale.header.documentType.trimmed(),
                                   m_sale.header.saleNumber.trimmed().toLongLong(),
                                   PosLayoutValues(ctx, m_sale.header, m_state));
    };
    // A layout runner or a printer of a test's own brings its own output.
    if (m_printerCheck)
        hooks.print.printerAvailable = m_printerCheck;
    else if (!m_layoutRunner && !m_reportOutputReplaced)
        hooks.print.printerAvailable = [] { return ReportPrinterAvailable(); };

    PosPrintResult result;
    const ActionResult done = RunAction(m_dm.prompt(), [&] {
        // Copies that are no count refuse the print, the cursor back in their box.
        input.copies = TypedCount(copiesBox->text(), copiesBox->objectName());
        result = PrintPosSale(m_dm.context(), m_sale, m_state, input, hooks);
    });
    if (!done) {
        // A refusal of the save or of the financing puts the cursor where it names.
        if (done.focus == copiesBox->objectName())
            copiesBox->setFocus();
        else
            focusSaveRefusal(done.focus);
        return;
    }
    if (!result.copiesShown.isEmpty())
        copiesBox->setText(result.copiesShown);
    m_previewAfterPaymentPanel = result.end == PosPrintEnd::AwaitingPayment && result.preview;
    if (result.end == PosPrintEnd::Printed) {
        m_printedType = m_sale.header.documentType.trimmed();
        m_printedNumber = m_sale.header.saleNumber.trimmed();
    }
    if (result.print.posted)
        m_buttons.value(QStringLiteral("btnGrabar"))->setEnabled(false);
    if (result.clearScreen)
        RunAction(m_dm.prompt(), [this] { btnLimpiarClick(); });
}

void TFProPuntoVenta::printFlowFromPaymentPanel()
{
    const bool receipt = std::exchange(m_receiptAfterPaymentPanel, false);
    m_printedType.clear();
    m_printedNumber.clear();
    btnImprimirClick();
    if (receipt && !m_printedNumber.isEmpty())
        printDownPaymentReceipt(m_printedType, m_printedNumber);
}

void TFProPuntoVenta::setReportOutput(InvoiceLayoutRunner::PrintOutput output)
{
    m_reportOutputReplaced = bool(output);
    m_reportPrint = output;
    m_reportLayouts.setPrintOutput(std::move(output));
}

void TFProPuntoVenta::setReportPreview(InvoiceLayoutRunner::PreviewOutput preview)
{
    m_reportLayouts.setPreviewOutput(std::move(preview));
}

}  // namespace quorbit
