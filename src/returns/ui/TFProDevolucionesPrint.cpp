// The returns window's "Imprimir": the shown return handed to the print with what the
// window knows of its printer, and what only the window does for it (the rejection
// panel, the e-CF issue told on its panel, the report's preview).

#include "returns/ui/TFProDevoluciones.h"

#include "ecf/ui/EcfRejectionPanel.h"
#include "output/ui/ReportPrinting.h"
#include "platform/ActionHandler.h"
#include "platform/TypedNumber.h"
#include "returns/ReturnFiscalDascom.h"
#include "returns/ReturnFiscalEpson.h"
#include "returns/ReturnFiscalVmax.h"
#include "returns/ReturnPrint.h"
#include "session/DataModule.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>

namespace quorbit {

// The preview is not modal: the window stays usable while it is open, and it goes
// away with its own close.
void TFProDevoluciones::showReportPreview(const ReportDocument& doc)
{
    QPrintPreviewDialog* preview = CreateReportPreview(doc, this, true).release();
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->show();
}

void TFProDevoluciones::printReturn(bool issue)
{
    const Session& s = m_dm.session();
    ReturnPrintRequest request;
    request.documentType = text(QStringLiteral("editTdo_codigo"));
    request.numberText = text(QStringLiteral("editdev_codigo"));
    request.customerName = text(QStringLiteral("editcliente"));
    request.invoiceNcf = text(QStringLiteral("editfac_ncf"));
    request.drawer = text(QStringLiteral("editcaj_codigo"));
    request.ecf.locationIssuesEcf = m_state.LocationIssuesEcf;
    request.issueEcf = issue;
    request.fiscalPrinterReady = gbImpresionFiscal;
    request.printType = s.LocationPrintType;
    request.fiscalPrinterModel = s.FiscalPrinterModel;
    request.printedAt = clock();

    ReturnPrintHooks hooks;
    hooks.showRejection = [this](const QString& message) {
        paneldgii->setRejection(message, false);
        paneldgii->show();
        paneldgii->raise();
    };
    hooks.issueEcf = [this](SessionContext, const ReturnEcfRequest&) { return issueEcf(); };
    hooks.fiscalOutput = [this](FiscalPrinterKind kind) {
        return fiscalOutput ? fiscalOutput(kind) : ownFiscalOutput(kind);
    };
    hooks.outputReport = [this](const ReportDocument& doc) {
        if (outputReport)
            outputReport(doc);
        else
            showReportPreview(doc);
    };
    RunAction(m_dm.prompt(), [&] { PrintReturn(m_dm.context(), m_kind, request, hooks); });
}

ReturnFiscalOutput* TFProDevoluciones::ownFiscalOutput(FiscalPrinterKind kind)
{
    const auto shown = [this](const char* name) { return [this, name] { return text(QString::fromLatin1(name)); }; };
    switch (kind) {
    case FiscalPrinterKind::Epson:
        m_fiscalOutput = MakeReturnEpsonOutput(m_printer, ReturnEpsonShown{shown("editrnc"), [this] {
                                                   return TypedCount(text(QStringLiteral("editcopias")),
                                                                     QStringLiteral("editcopias"));
                                               }});
        break;
    case FiscalPrinterKind::Vmax:
        m_fiscalOutput = MakeReturnVmaxOutput(m_printer, ReturnVmaxWindowValues{shown("editcopias"), shown("editfac_fecha")});
        break;
    case FiscalPrinterKind::Dascom:
        m_fiscalOutput = MakeReturnDascomOutput(m_printer, shown("editrnc"));
        break;
    }
    return m_fiscalOutput.get();
}

void TFProDevoluciones::btnImprimirClick()
{
    printReturn(true);
}

}  // namespace quorbit
