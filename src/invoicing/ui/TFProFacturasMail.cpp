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
    // A screen that never e-mails its invoices does not show the box; its place stays,
    // so that the buttons stand where they stand on the other screens.
    if (!m_policy.offersEmail) {
        m_chkemail->setChecked(false);
        QSizePolicy place = m_chkemail->sizePolicy();
        place.setRetainSizeWhenHidden(true);
        m_chkemail->setSizePolicy(place);
        m_chkemail->hide();
    }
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
    const InvoicePrintPlan plan = PlanInvoicePrint(ctx, req, printPolicy());
    if (!plan.refusal.isEmpty())
        throw UserError(plan.refusal);
    InvoicePrintSettings settings;
    if (!plan.layouts.isEmpty())
        settings = plan.layouts.first().settings;
    for (const PlannedLayout& run : plan.layouts)
        if (run.layout == QLatin1String("ppReport1"))
            settings = run.settings;

    const ReportDocument doc = reportLayouts().document(ctx, QStringLiteral("ppReport1"), settings,
                                                        plan.documentType, plan.number, layoutScreenValues());
    WriteReportPdf(doc, path);
}

}  // namespace quorbit
