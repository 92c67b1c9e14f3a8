#include "invoicing/ui/TFProFacturas.h"

#include "ecf/EcfIssue.h"
#include "invoicing/InvoiceDeliveryNote.h"
#include "output/ReportPainter.h"
#include "platform/Errors.h"
#include "session/DataModule.h"

#include <QCheckBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

namespace quorbit {

void TFProFacturas::buildMail()
{
    // The e-mail box sits beside "V.P."; ticked, a printed invoice goes to a customer
    // who takes notifications.
    m_chkemail = new QCheckBox(QStringLiteral("Email"), this);
    m_chkemail->setObjectName(QStringLiteral("chkemail"));
    m_chkemail->setToolTip(QStringLiteral("Enviar por email"));
    m_chkemail->setChecked(true);
    QPushButton* print = m_buttons.value(QStringLiteral("btnImprimir"));
    if (QLayout* row = print->parentWidget() ? print->parentWidget()->layout() : nullptr)
        row->addWidget(m_chkemail);
}

bool TFProFacturas::generateDeliveryNotes()
{
    return Generaconduce(m_dm.context(), m_doc);
}

bool TFProFacturas::sendNotification(const InvoicePrintRequest& req)
{
    InvoiceNotificationScreen screen;
    screen.customerCode = m_edits.value(QStringLiteral("editclt_codigo"))->text().trimmed();
    screen.customerName = m_edits.value(QStringLiteral("editcliente"))->text();
    screen.documentType = m_edits.value(QStringLiteral("editTdo_codigo"))->text().trimmed();
    screen.documentDescription = m_edits.value(QStringLiteral("editdocumento"))->text();
    screen.number = m_edits.value(QStringLiteral("editfac_codigo"))->text().trimmed().toLongLong();
    screen.dateText = m_edits.value(QStringLiteral("editfac_fecha"))->text();
    screen.currency = m_edits.value(QStringLiteral("editmon_codigo"))->text().trimmed();
    screen.sendByEmail = m_chkemail->isChecked();
    const InvoicePdfExport exportPdf =
        m_pdfExport ? m_pdfExport : [this, &req](const QString& path) { exportLetterPdf(req, path); };
    const ProgramSettings& settings = m_dm.settings();
    return SendNotificacion(m_dm.context(), settings.mailAccount, settings.invoiceMail, screen, exportPdf);
}

void TFProFacturas::exportLetterPdf(const InvoicePrintRequest& req, const QString& path)
{
    const SessionContext ctx = m_dm.context();
    // Planned again, the invoice not yet marked printed: the same captions and
    // switches as the print that has just run.
    const InvoicePrintPlan plan = PlanInvoicePrint(ctx, req);
    if (!plan.refusal.isEmpty())
        throw UserError(plan.refusal);
    InvoicePrintSettings settings;
    if (!plan.layouts.isEmpty())
        settings = plan.layouts.first().settings;
    for (const PlannedLayout& run : plan.layouts)
        if (run.layout == QLatin1String("ppReport1"))
            settings = run.settings;

    LetterScreenValues screen;
    screen.customerName = m_doc.customerName;
    screen.customerTaxIdText = m_doc.clt_rnc;
    screen.quantityCaption = m_doc.settings.quantityCaption;
    screen.locationIssuesEcf = ReadEcfLocationSettings(ctx).issuesEcf == QLatin1String("S");
    screen.locationIndicator = m_dm.session().LocationIndicator;
    screen.unitBreakdown = m_doc.settings.unitBreakdown.trimmed().toUpper() == QLatin1String("S");
    screen.reissueScreen = m_reissuePrint;
    const LetterInvoice invoice = LoadLetterInvoice(ctx, LetterLayout::Report1, plan.documentType, plan.number, screen);
    LetterInvoiceLayouts layouts(m_reissuePrint);
    layouts.apply({settings.captions, settings.visible, settings.fontStyle, settings.paymentMemo,
                   settings.pageHeightInches});
    ReportDocument doc = layouts.render(LetterLayout::Report1, invoice);
    doc.name = QStringLiteral("Factura %1-%2").arg(plan.documentType).arg(plan.number);
    WriteReportPdf(doc, path);
}

}  // namespace quorbit
