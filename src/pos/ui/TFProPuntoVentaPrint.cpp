#include "pos/ui/TFProPuntoVenta.h"

#include "ecf/EcfIssue.h"
#include "output/FiscalReceipts.h"
#include "output/PrintedInvoice.h"
#include "output/ui/TFrameSolicitudReImpresion.h"
#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "pos/PosCashDrawer.h"
#include "pos/PosPrintFlow.h"
#include "pos/ui/SystemPrinters.h"
#include "session/DataModule.h"

#include <QLineEdit>
#include <QPushButton>

namespace quorbit {

void TFProPuntoVenta::btnImprimirClick()
{
    PosPrintInput input;
    input.saveEnabled = m_buttons.value(QStringLiteral("btnGrabar"))->isEnabled();
    input.reprintPanelShowing = PanelReImpresion && PanelReImpresion->isVisible();
    input.copiesText = m_copiesText;

    PosPrintHooks hooks;
    hooks.proposeAdvances = [this] { getAnticipoCliente(); };
    hooks.save = [this] { saveOnScreen(); };
    hooks.printReceipt = [this] {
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
        r.copies = m_copiesText;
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
    };
    hooks.print.showRejection = [this](const QString& message, bool) {
        m_dm.prompt().warning(QStringLiteral("Comprobante rechazado por la DGII por la siguiente  causa:\n") + message);
    };
    hooks.print.issueEcf = [this](EcfIssueValues& v) {
        GenerareNCF(m_dm.context(), m_state.locationIssuesEcf ? QStringLiteral("S") : QStringLiteral("N"),
                    m_state.sendEcfAtOnce, m_sale.header.documentType.trimmed(), m_sale.header.saleNumber.trimmed(),
                    v, {}, EcfIssueAgain::UnlessSent, EcfIssuingScreen::PointOfSale);
    };
    hooks.print.kickDrawer = [this] { KickPosCashDrawer(m_state, *m_printers); };
    hooks.print.runLayout = [this](const QString& layout, const InvoicePrintSettings& settings) {
        if (m_layoutRunner)
            return m_layoutRunner(layout, settings);
        m_dm.prompt().info(QStringLiteral("El formato de impresión \"%1\" no está disponible.").arg(layout));
        return LayoutRun{};
    };

    PosPrintResult result;
    RunAction(m_dm.prompt(), [&] { result = PrintPosSale(m_dm.context(), m_sale, m_state, input, hooks); });
    m_copiesText = result.copiesShown;
    if (result.print.posted)
        m_buttons.value(QStringLiteral("btnGrabar"))->setEnabled(false);
    if (result.clearScreen)
        RunAction(m_dm.prompt(), [this] { btnLimpiarClick(); });
}

void TFProPuntoVenta::printFlowFromPaymentPanel() { btnImprimirClick(); }

}  // namespace quorbit
