/*
 * Prints the papers that go with the invoice whose type and number stand in the screen's boxes:
 * the payment receipt, the promissory note and the conditional-sale note. buildNotes wires the
 * three buttons through RunAction, so an error thrown in a handler ends there. The handlers read
 * the boxes, have a ReportDocument built and pass it to showReport, which gives it to
 * m_reportOutput when one is set and opens a preview otherwise. The two notes share printNote and
 * differ by the document name they hand it.
 */
#include "invoicing/ui/TFProFacturas.h"

#include "output/PaymentReceipt.h"
#include "output/PrintedDocumentNames.h"
#include "output/PromissoryNoteReport.h"
#include "output/PromissoryNotes.h"
#include "output/ui/ReportPrinting.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ActionHandler.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"
#include "session/SettingsFiles.h"

#include <QLineEdit>
#include <QPushButton>

namespace quorbit {

void TFProFacturas::buildNotes()
{
    QPushButton* receipt = m_buttons.value(QStringLiteral("btnRecibo"));
    receipt->setToolTip(QStringLiteral("Imprime el recibo de pago."));
    connect(receipt, &QPushButton::clicked, this, [this] { RunAction(m_dm.prompt(), [this] { btnReciboClick(); }); });
    QPushButton* note = m_buttons.value(QStringLiteral("btnPagare"));
    note->setToolTip(QStringLiteral("Imprime los pagareses."));
    connect(note, &QPushButton::clicked, this, [this] { RunAction(m_dm.prompt(), [this] { btnPagareClick(); }); });
    QPushButton* sale = m_buttons.value(QStringLiteral("BitBtn1"));
    sale->setToolTip(QStringLiteral("Imprime venta condicional"));
    connect(sale, &QPushButton::clicked, this, [this] { RunAction(m_dm.prompt(), [this] { BitBtn1Click(); }); });
}

void TFProFacturas::showReport(const ReportDocument& doc, bool maximised)
{
    if (m_reportOutput) {
        m_reportOutput(doc, maximised);
        return;
    }
    PreviewReport(doc, this, maximised);
}

void TFProFacturas::btnReciboClick()
{
    const SessionContext ctx = m_dm.context();
    const Session& s = m_dm.session();
    ReceiptScreenValues screen;
    screen.userName = ReceiptUserName(ctx);
    const QString type = m_edits.value(QStringLiteral("editTdo_codigo"))->text().trimmed();
    const QString numberText = m_edits.value(QStringLiteral("editfac_codigo"))->text().trimmed();
    bool whole = false;
    // toLongLong clears the flag for a blank text as well as for one like "12a", so both are
    // refused here, before the database is asked.
    const qint64 number = numberText.toLongLong(&whole);
    if (!whole)
        throw UserError(QStringLiteral("\"%1\" no es un número de factura válido.").arg(numberText));
    const std::optional<QVariantMap> receipt = LoadPaymentReceipt(ctx, type, number);
    // An unknown receipt is a plain notice and an ordinary return, whereas the bad number above is
    // thrown as an error.
    if (!receipt) {
        m_dm.prompt().info(QStringLiteral("Documento no encontrado. Por favor verifíque.!"));
        return;
    }
    screen.invoiceDateText = m_edits.value(QStringLiteral("editfac_fecha"))->text();
    screen.invoiceTypeHeaders = FindDocumentType(ctx, type).value(QStringLiteral("tdo_ind_encabezados")).toString();
    screen.locationIndicator = s.LocationIndicator;
    screen.printDate = m_dm.db().serverDate();
    const ReceiptLayout which = CompanyReceiptLayout(ctx);
    // Built at the first receipt and kept, so later receipts reuse the same layouts.
    if (!m_receiptLayouts)
        m_receiptLayouts = std::make_unique<PaymentReceiptLayouts>();
    showReport(m_receiptLayouts->render(which, *receipt, screen), PreviewMaximised(which));
}

void TFProFacturas::btnPagareClick()
{
    printNote(QString());
}

void TFProFacturas::BitBtn1Click()
{
    printNote(QStringLiteral("venta condicional"));
}

void TFProFacturas::printNote(const QString& documentName)
{
    Session& s = m_dm.session();
    s.PresetDocumentType.clear();
    s.PresetDocumentNumber = 0;
    PromissoryNoteRequest request;
    request.documentType = m_edits.value(QStringLiteral("editTdo_codigo"))->text();
    request.numberText = m_edits.value(QStringLiteral("editfac_codigo"))->text();
    request.documentName = documentName;
    request.pageTwips = PromissoryNotePaperTwips(m_promissoryNotePageHeight);
    // The policy's own filler serves the plain note alone: with a document name such as "venta
    // condicional" the first test fails and ImprimirPagare fills the note, whatever the policy
    // holds. The rendering below takes the same page height that gave request.pageTwips, so the
    // two must change together.
    m_promissoryNoteFile = documentName.isEmpty() && m_policy.fillsPromissoryNote
                               ? m_policy.fillsPromissoryNote(m_dm.context(), request)
                               : ImprimirPagare(m_dm.context(), request);
    ReportDocument note = RenderPromissoryNote(m_promissoryNoteFile, m_promissoryNotePageHeight);
    // Named after the note and its invoice ("Pagaré FF-2"), not after the layout.
    const PrintedDocumentKind kind =
        documentName.isEmpty() ? PromissoryNoteKind() : PrintedDocumentKind{documentName, true};
    // The name has to be set before showReport, which passes the document on.
    note.name = PrintedDocumentTitle(kind, request.documentType, request.numberText.trimmed().toLongLong());
    showReport(note, true);
}

}  // namespace quorbit
