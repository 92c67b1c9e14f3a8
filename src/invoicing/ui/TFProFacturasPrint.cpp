/*
 * Prints the invoice on the screen, either through the full print flow or as a text ticket. Both
 * entries pass through runPrint, where the policy may wrap the action. printWithFlow gathers an
 * InvoicePrintRequest from the boxes and m_doc, fills a set of hooks that lead back into the
 * screen, then has the print planned and carried out inside one RunAction. The hooks reach the
 * reprint frame, the rejection panel, the fiscal printer and the layout runner, so buildPrint must
 * have run before a print. How the print ended is left in m_lastPrintEnd.
 */
#include "invoicing/ui/TFProFacturas.h"

#include "ecf/EcfIssue.h"
#include "ecf/ui/EcfRejectionPanel.h"
#include "output/FiscalPrinterLine.h"
#include "output/FiscalReceipts.h"
#include "output/TextTicket.h"
#include "output/ui/ReportPrinting.h"
#include "output/ui/TFrameSolicitudReImpresion.h"
#include "platform/Prompt.h"
#include "platform/ActionHandler.h"
#include "platform/TypedNumber.h"
#include "session/DataModule.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorbit {

void TFProFacturas::buildPrint()
{
    // The button is used without a null test: btnImprimir must already be in m_buttons when this
    // runs.
    QPushButton* print = m_buttons.value(QStringLiteral("btnImprimir"));
    connect(print, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
    m_chkVistaPrevia = new QCheckBox(QStringLiteral("V.P."), this);
    m_chkVistaPrevia->setObjectName(QStringLiteral("chkVistaPrevia"));
    // The box joins the layout that holds the print button. Without such a layout it remains a
    // child of the screen with no place assigned.
    if (QLayout* row = print->parentWidget() ? print->parentWidget()->layout() : nullptr)
        row->addWidget(m_chkVistaPrevia);

    m_reprintFrame = new TFrameSolicitudReImpresion(m_dm, this);


    // The rejection panel: the authority's reason, and for a number already used the
    // offer of the next e-NCF, which only the re-issue window acts on.
    m_paneldgii = new EcfRejectionPanel(this);
}

void TFProFacturas::openFiscalPrinter()
{
    // The fiscal printer of a FISCAL location is opened with the screen; its calls
    // travel as text lines to the configured port.
    const Session& s = m_dm.session();
    // The maker is a member and is set before the opening below, which dereferences it. The reply
    // path is derived from the same device path as the output, so both follow the configured port.
    m_fiscalMaker = std::make_unique<LineFiscalPrinterMaker>(TicketDevicePath(s.FiscalPrinterPort), FiscalPrinterReplyPath(TicketDevicePath(s.FiscalPrinterPort)));
    RunAction(m_dm.prompt(), [&] {
        // If the opening throws, the assignment does not happen and m_fiscalPrinter keeps the
        // value it had.
        m_fiscalPrinter = OpenFiscalPrinter(s, m_dm.prompt(), m_doc.settings.fiscalPrinterId, *m_fiscalMaker);
    });
}

void TFProFacturas::btnImprimirClick()
{
    // Set before the policy gets control: a printEntry that does not run the action leaves Stopped
    // here, not the end of an earlier print.
    m_lastPrintEnd = InvoicePrintEnd::Stopped;
    runPrint([this] { printWithFlow(); });
}

// Takes the same policy gate as the main button but leaves m_lastPrintEnd as it was.
void TFProFacturas::dlgImprimirClick()
{
    runPrint([this] { printTextInvoice(); });
}

// printEntry receives the print as a callable and decides whether to run it; with no printEntry
// the print runs at once.
void TFProFacturas::runPrint(const std::function<void()>& print)
{
    if (m_policy.printEntry)
        m_policy.printEntry(print);
    else
        print();
}

void TFProFacturas::printWithFlow()
{
    // Must come first: doc is a reference to m_doc, and the request below mixes its fields with
    // text taken straight from the boxes.
    readControls();
    const SaleDocument& doc = m_doc;
    InvoicePrintRequest req;
    req.documentType = m_edits.value(QStringLiteral("editTdo_codigo"))->text();
    req.numberText = m_edits.value(QStringLiteral("editfac_codigo"))->text();
    req.documentDescription = m_view.documentDescription;
    req.creditType = doc.creditDocument;
    req.receiptType = doc.ncf_codigo;
    req.customerCode = doc.clt_codigo;
    req.customerName = doc.customerName;
    req.typedRnc = doc.clt_rnc;
    req.relatedCustomer = doc.customerIsRelatedParty;
    req.sellerCode = doc.ven_codigo;
    req.sellerName = m_view.sellerName;
    req.currency = doc.mon_codigo;
    req.dateText = m_edits.value(QStringLiteral("editfac_fecha"))->text();
    req.preview = m_chkVistaPrevia->isChecked();
    // One line is enough to raise a flag, and later lines cannot lower it. With lines false, true,
    // false the result is true.
    for (const SaleLine& l : doc.lines) {
        req.lineWithoutStock = req.lineWithoutStock || l.soldWithoutStock;
        req.lineBelowMinimum = req.lineBelowMinimum || l.outsideLimits;
    }
    req.locationIssuesEcf = ReadEcfLocationSettings(m_dm.context()).issuesEcf;
    req.sendEcfOnline = doc.settings.sendAtOnce;
    req.printPaymentForms = doc.settings.printPaymentMethods;
    req.groupByLine = doc.settings.groupByLine;
    req.customerTaxIdText = doc.clt_rnc;

    // Some hooks capture req by reference, and it lives on this call's stack. They are valid while
    // PrintInvoice runs below and must not be kept beyond this method.
    InvoicePrintHooks hooks;
    hooks.showReprintFrame = [this](const ReprintRequest& request) {
        // The request is put in before the frame is shown, so it appears already filled; the
        // cursor then goes to the reason box.
        m_reprintFrame->setRequest(request);
        showOverFrame(m_reprintFrame);
        m_reprintFrame->findChild<QLineEdit*>(QStringLiteral("editCausa"))->setFocus();
    };
    hooks.showRejection = [this](const QString& message, bool offerNewNumber) {
        m_paneldgii->setRejection(message, offerNewNumber);
        showOverFrame(m_paneldgii);
    };
    hooks.generateDeliveryNotes = [this] { return generateDeliveryNotes(); };
    // The delivery-note printing window takes the invoice from the hand-over values
    // the flow has just set; the main window opens it (or brings it to the front).
    hooks.openDeliveryNotes = [this](const QString&, qint64) {
        QWidget* top = window();
        bool opened = false;
        // When this screen is itself the top window, or the top window has no openWindow(QString)
        // known to Qt's meta-object system, nothing is invoked. The signature text must match the
        // declared method exactly.
        if (top != this && top->metaObject()->indexOfMethod("openWindow(QString)") >= 0)
            QMetaObject::invokeMethod(top, "openWindow", Q_RETURN_ARG(bool, opened),
                                      Q_ARG(QString, QStringLiteral("TFproImprimirConduces")));
    };
    hooks.sendNotification = [this, &req] { return sendNotification(req); };
    // The type box gets back the text the request was made with before the issue starts, so that
    // box and request agree.
    hooks.issueEcf = [this, &req](EcfIssueValues&) {
        // The issue shows its steps on the screen's status panel.
        m_edits.value(QStringLiteral("editTdo_codigo"))->setText(req.documentType);
        return GenerareNCF();
    };
    // A replacement set from outside wins over the screen's own fiscal printing; runLayout below
    // follows the same pattern.
    hooks.printFiscal = m_fiscalPrint ? m_fiscalPrint : [this](const QString& model) { return printFiscalReceipt(model); };
    // A layout runner of its own brings its own output: unless a printer check comes
    // with it, its printer is taken as there.
    if (m_printerCheck)
        hooks.printerAvailable = m_printerCheck;
    else if (!m_layoutRunner)
        hooks.printerAvailable = [] { return ReportPrinterAvailable(); };
    hooks.runLayout = m_layoutRunner ? m_layoutRunner : [this](const QString& layout, const InvoicePrintSettings& with) {
        // The type and number are read from the boxes when the layout runs, not taken from req,
        // and are trimmed here because req holds them as typed.
        return reportLayouts().run(m_dm.context(), layout, with,
                                   m_edits.value(QStringLiteral("editTdo_codigo"))->text().trimmed(),
                                   m_edits.value(QStringLiteral("editfac_codigo"))->text().trimmed().toLongLong(),
                                   layoutScreenValues());
    };
    const Session& s = m_dm.session();
    req.fiscalPrinterReady = m_fiscalPrinter.FiscalPrinterReady;
    req.printType = s.LocationPrintType;
    req.fiscalPrinterModel = s.FiscalPrinterModel;

    // Declared outside the action so that its end and posted flag can be read afterwards. If the
    // action is refused before PrintInvoice returns, it still holds its initial values.
    InvoicePrintResult result;
    QLineEdit* copiesBox = m_edits.value(QStringLiteral("editcopias"));
    const ActionResult done = RunAction(m_dm.prompt(), [&] {
        // Copies that are no count refuse the print, nothing printed.
        req.copies = TypedCount(copiesBox->text(), copiesBox->objectName());
        const SessionContext ctx = m_dm.context();
        // A local copy, so what completesPrint changes in it lasts for this print alone. It has to
        // be completed before the plan is made from it.
        InvoicePrintPolicy policy = printPolicy();
        if (m_policy.completesPrint)
            m_policy.completesPrint(*this, policy);
        result = PrintInvoice(ctx, PlanInvoicePrint(ctx, req, policy), hooks);
    });
    // The box's object name was handed to TypedCount above, which is how a refusal can point back
    // to it. Other focus names are not acted on here.
    if (!done && done.focus == copiesBox->objectName())
        copiesBox->setFocus();
    m_lastPrintEnd = result.end;
    // Once the flow reports the invoice as posted, saving is switched off; otherwise the button
    // keeps its state.
    if (result.posted)
        m_buttons.value(QStringLiteral("btnGrabar"))->setEnabled(false);
}

InvoicePrintPolicy TFProFacturas::printPolicy() const
{
    // The e-CF monitor's re-send or re-number hands the invoice over in the session.
    const Session& s = m_dm.session();
    // Either mode counts as a re-issue: resend false and replace true still gives the policy true.
    const bool ecfReissue = s.EcfResendMode || s.EcfReplaceMode;
    return m_policy.print(ecfReissue);
}

// Creates the runner on first use and hands out the same one afterwards, to printing and to the
// PDF export alike.
InvoiceLayoutRunner& TFProFacturas::reportLayouts()
{
    if (!m_reportLayouts)
        m_reportLayouts = std::make_unique<InvoiceLayoutRunner>(m_policy.layouts, this);
    return *m_reportLayouts;
}

// Takes its values from m_doc and the session, not from the boxes, so an edit shows here once
// readControls has stored it.
LetterScreenValues TFProFacturas::layoutScreenValues() const
{
    LetterScreenValues screen;
    screen.customerName = m_doc.customerName;
    screen.customerTaxIdText = m_doc.clt_rnc;
    screen.quantityCaption = m_doc.settings.quantityCaption;
    screen.locationIndicator = m_dm.session().LocationIndicator;
    // Blanks and case are ignored: " s " gives true, while "N" or a blank text gives false.
    screen.unitBreakdown = m_doc.settings.unitBreakdown.trimmed().toUpper() == QLatin1String("S");
    return screen;
}

void TFProFacturas::printTextInvoice()
{
    RunAction(m_dm.prompt(), [this] {
        // The quorbit:: prefix is needed: without it the name finds the member dlgImprimirClick,
        // which takes no arguments and hides the free function.
        quorbit::dlgImprimirClick(m_dm, TicketDevicePath(m_doc.settings.ticketPort),
                                  m_edits.value(QStringLiteral("editTdo_codigo"))->text().trimmed(),
                                  m_edits.value(QStringLiteral("editfac_codigo"))->text().trimmed().toLongLong(),
                                  m_policy.quietPrintLookups);
    });
}

// The invoice itself is loaded as stored for the current company and location, while customer
// name, drawer, receipt type and seller come from the screen's document. An invoice that is not
// found is thrown as an error, which the RunAction in printWithFlow receives when this runs as its
// hook.
bool TFProFacturas::printFiscalReceipt(const QString& model)
{
    const SessionContext ctx = m_dm.context();
    const Session& s = m_dm.session();
    FiscalReceiptRequest r;
    r.documentTypeText = m_edits.value(QStringLiteral("editTdo_codigo"))->text();
    r.numberText = m_edits.value(QStringLiteral("editfac_codigo"))->text();
    const std::optional<PrintedInvoice> invoice = LoadPrintedInvoice(ctx.db, s.CurrentCompany, s.CurrentLocation,
                                                                     r.documentTypeText.trimmed(),
                                                                     r.numberText.trimmed().toLongLong());
    if (!invoice)
        throw UserError(QStringLiteral("Transacción no encontrada.!"));
    r.invoice = *invoice;
    r.customerName = m_doc.customerName;
    r.drawerCode = m_doc.caj_codigo;
    r.copies = m_edits.value(QStringLiteral("editcopias"))->text();
    r.receiptTypeText = m_doc.ncf_codigo;
    r.dateText = m_edits.value(QStringLiteral("editfac_fecha"))->text();
    r.sellerName = m_view.sellerName;
    // The sense is turned round: a policy with quiet lookups gives false here.
    r.sellerLookupMessage = !m_policy.quietPrintLookups;
    r.transportVehicle = printPolicy().vehicleFiscalReceipt;
    // The model is compared exactly, case included, and whatever is neither DASCOM nor STAR falls
    // to the general routine at the end. Two of the routines return an outcome, of which Recorded
    // alone counts as success; the STAR one answers with a bool directly.
    if (model == QLatin1String("DASCOM"))
        return PuntoVenta_ifdascom(m_dm, m_fiscalPrinter, r) == FiscalReceiptOutcome::Recorded;
    if (model == QLatin1String("STAR"))
        return puntoVenta_ifStar(m_dm, m_fiscalPrinter, r);
    return PuntoVenta_if(m_dm, m_fiscalPrinter, r) == FiscalReceiptOutcome::Recorded;
}

}  // namespace quorbit
