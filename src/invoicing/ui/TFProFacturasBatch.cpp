#include "invoicing/ui/TFProFacturasBatch.h"

#include "ecf/EcfIssue.h"
#include "ecf/ui/EcfRejectionPanel.h"
#include "invoicing/InvoiceLoading.h"
#include "invoicing/ui/Tframeacuerdoventa.h"
#include "platform/Errors.h"
#include "platform/Notices.h"
#include "platform/ActionHandler.h"
#include "session/ViewOnlyScope.h"
#include "session/CodeLookups.h"
#include "session/DataModule.h"
#include "session/DocumentHandOver.h"
#include "session/FiscalNumbering.h"
#include "session/LocationScope.h"
#include "session/ui/ChildWindows.h"
#include "session/ui/Tframedocumentos.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace quorbit {

namespace {

const QString kReissueInformation = QStringLiteral(
    "Información! Si desea reimprimir esta factura, por favor, cierre esta pantalla y abra la pantalla de registro de "
    "facturas.");

// The layout (of `root` or nested in it) that holds `widget`.
QLayout* LayoutHolding(QLayout* root, QWidget* widget)
{
    if (!root)
        return nullptr;
    if (root->indexOf(widget) >= 0)
        return root;
    for (int i = 0; i < root->count(); ++i) {
        if (QLayout* found = LayoutHolding(root->itemAt(i)->layout(), widget))
            return found;
    }
    return nullptr;
}

QPushButton* StepButton(QWidget* parent, const char* name, const char* caption, const char* hint, const char* colour)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(QString::fromLatin1(hint));
    button->setAutoDefault(false);
    QFont bold = button->font();
    bold.setBold(true);
    button->setFont(bold);
    button->setStyleSheet(QStringLiteral("color: %1;").arg(QString::fromLatin1(colour)));
    return button;
}

}  // namespace

InvoiceScreenPolicy ReissueInvoiceScreenPolicy()
{
    InvoiceScreenPolicy policy = StandardInvoiceScreenPolicy();
    policy.objectName = QStringLiteral("FProFacturasBatch");
    policy.caption = QStringLiteral("Registro de Facturas [Batch]");
    policy.print = [](bool ecfReissueUnderWay) { return InvoicePrintPolicy::Reissue(ecfReissueUnderWay); };
    policy.layouts = LayoutScreen::ReissueScreen;
    policy.quietPrintLookups = true;
    policy.showsAdvances = false;
    policy.showsSaleAgreement = false;
    policy.showsAttachedDocuments = false;
    policy.showsCreditPaperwork = false;
    policy.entersDocuments = false;
    return policy;
}

InvoiceScreenPolicy TFProFacturasBatch::policyWithSteps(TFProFacturasBatch* screen)
{
    // The hooks run once the screen is built.
    InvoiceScreenPolicy policy = ReissueInvoiceScreenPolicy();
    policy.activation = [screen] { screen->activateAtLocation(); };
    policy.printEntry = [screen](const std::function<void()>& print) {
        LocationScope here(screen->dataModule().session(), screen->m_location);
        print();
    };
    policy.closed = [screen] { screen->afterClose(); };
    return policy;
}

TFProFacturasBatch::TFProFacturasBatch(Tfdatamodulo& dm, QWidget* parent, const QString& location)
    : TFProFacturas(dm, policyWithSteps(this), parent)
    , m_dm(dm)
{
    Session& s = m_dm.session();

    // The location to work at is taken now, as a value: the session's own stays what
    // it is for every other window and comes back at the close.
    QString code = location.trimmed();
    if (code.isEmpty())
        code = s.PresetDocumentLocation.trimmed();
    s.PresetDocumentLocation.clear();
    m_sessionLocation = LocationValues::of(s);
    m_location = m_sessionLocation;
    if (!code.isEmpty() && code != s.CurrentLocation) {
        if (const std::optional<LocationValues> values = ReadLocationValues(m_dm.context(), code))
            m_location = *values;
        else
            m_location.CurrentLocation = code;  // the activation's lookup says it is missing
        LocationScope here(m_dm.session(), m_location);
        loadSettings();
        editedDocument().documentLocation = m_location.CurrentLocation;
    }

    m_btnReasignar = StepButton(this, "btnReasignareNCF", "C eNCF", "Cambia el eNCF", "red");
    m_btnEcf = StepButton(this, "btn_ecf", "R eNCF", "Reenviar eNCF", "blue");
    m_btnEcf->hide();
    QLineEdit* copies = box(QStringLiteral("editcopias"));
    if (QLayout* row = LayoutHolding(layout(), copies)) {
        auto* box = qobject_cast<QBoxLayout*>(row);
        const int at = row->indexOf(copies) + 1;
        if (box) {
            box->insertWidget(at, m_btnReasignar);
            box->insertWidget(at + 1, m_btnEcf);
        }
    }
    connect(m_btnReasignar, &QPushButton::clicked, this, [this] { btnReasignareNCFClick(); });
    connect(m_btnEcf, &QPushButton::clicked, this, [this] { btn_ecfClick(); });
    // The rejection panel's "Si" looks for the next e-NCF here.
    connect(rejectionPanel(), &EcfRejectionPanel::newNumberRequested, this, [this] { btnReasignareNCFClick(); });

    // A re-issued e-CF is always sent at once; its print never issues one.
    SaleDocument& doc = editedDocument();
    m_sendAtOnce = doc.settings.sendAtOnce;
    if (s.EcfAutomaticMode || s.EcfReplaceMode || s.EcfResendMode)
        m_sendAtOnce = QStringLiteral("S");
    doc.settings.sendAtOnce = m_sendAtOnce;
    doc.mode = InvoiceMode::Reissue;
}

void TFProFacturasBatch::showSteps()
{
    const Session& s = m_dm.session();
    m_btnReasignar->setVisible(s.EcfReplaceMode);
    m_btnEcf->setVisible(s.EcfResendMode);
    previewBox()->setChecked(s.EcfReplaceMode || s.EcfResendMode);
}

void TFProFacturasBatch::activateAtLocation()
{
    if (m_closing)
        return;
    Session& s = m_dm.session();
    LocationScope here(m_dm.session(), m_location);
    SaleDocument& doc = editedDocument();
    doc.mode = InvoiceMode::Reissue;
    showSteps();
    s.CurrentFormName = QStringLiteral("fprofacturasbatch");
    const LookupResult location = FindLocation(m_dm, s.CurrentLocation, true);
    m_locationIssuesEcf = location.value(QStringLiteral("par_loc_ecf")).toString().trimmed();
    doc.settings.locationIssuesEcf = m_locationIssuesEcf == QLatin1String("S");
    if (defaultsPending())
        ParametrosDefecto();

    // The invoice handed over is taken at whichever activation finds it, whatever its
    // class (the monitor re-sends every class but returns and credit notes here), with
    // its view-only mode; the screen keeps both as its own, never in the session, so
    // that the next window opened starts on a document of its own. Nothing handed
    // over: the screen keeps what it shows.
    std::optional<DocumentHandOver> handedOver;
    RunAction(m_dm.prompt(), [&] {
        handedOver = TakeDocumentHandOver(m_dm.context(), AnyDocumentType, HandedReference::Taken);
    });
    if (handedOver && handedOver->number > 0)
        m_viewOnly = handedOver->viewOnly;
    // The header's rules read the screen's own view-only mode while it activates.
    const ViewOnlyScope viewOnlyScope(s, m_viewOnly);
    if (handedOver && handedOver->number > 0) {
        loadInvoice(handedOver->type, handedOver->number);
    } else if (handedOver && !handedOver->referenceType.isEmpty() && handedOver->referenceNumber > 0) {
        box(QStringLiteral("edittdo_codigo_referencia"))->setText(handedOver->referenceType);
        edittdo_codigo_referenciaExit();
        box(QStringLiteral("editfac_codigo_referencia"))->setText(QString::number(handedOver->referenceNumber));
    }
    if (!m_closing) {
        if (box(QStringLiteral("editmon_codigo"))->text().trimmed().isEmpty()) {
            box(QStringLiteral("editmon_codigo"))->setText(s.CompanyCurrency);
            editmon_codigoExit();
        }
        for (const char* name : {"btnDesglose", "btnGrabar", "btnImprimir"})
            actionButton(QString::fromLatin1(name))->setVisible(!m_viewOnly);
        if (!s.SelectedCustomerCode.trimmed().isEmpty()) {
            box(QStringLiteral("editnumero_solicitud_credito"))->setText(s.SelectedCustomerCode);
            s.SelectedCustomerCode.clear();
        }
        if (s.EcfResendMode || s.EcfReplaceMode)
            actionButton(QStringLiteral("btnGrabar"))->hide();
    }

    if (s.EcfAutomaticMode) {
        // A screen closed by its load has cleared both modes: nothing runs.
        if (s.EcfResendMode)
            btn_ecfClick();
        if (s.EcfReplaceMode)
            btnReasignareNCFClick();
        closeScreen();
    }
}

bool TFProFacturasBatch::loadInvoice(const QString& type, int number)
{
    box(QStringLiteral("editTdo_codigo"))->setText(type);
    editTdo_codigoExit();
    const std::optional<StoredInvoice> saved = ReadSavedInvoice(m_dm.context(), type, number);
    // A missing or rejected invoice closes the screen without a word.
    if (!saved || saved->state == QLatin1String("R")) {
        closeScreen();
        return false;
    }
    box(QStringLiteral("editfac_codigo"))->setText(QString::number(number));
    const CustomerScreenState customer{appliedAdvances(), !actionButton(QStringLiteral("btnmas"))->isHidden()};
    const bool loaded = runExitRule([&](SaleDocument& doc, InvoiceHeaderView& view) {
        doc.fac_codigo = number;
        ApplySavedInvoice(m_dm.context(), doc, view, *saved, customer);
        resetGridState();
        showControls();
        showTotals(saved->totals);
    });
    return loaded;
}

void TFProFacturasBatch::closeScreen()
{
    if (m_closing)
        return;
    m_closing = true;
    Session& s = m_dm.session();
    s.EcfResendMode = false;
    s.EcfReplaceMode = false;
    s.PresetDocumentType.clear();
    s.PresetDocumentNumber = 0;
    // Released once the activation under way has finished; an opening meanwhile (the
    // monitor's next document) gets a window of its own.
    ForgetChildWindowClass(this);
    QTimer::singleShot(0, this, [this] { CloseChildWindow(this); });
}

void TFProFacturasBatch::afterClose()
{
    m_closing = true;
    // An opener that switched the session to the invoice's location gets its own back.
    Session& s = m_dm.session();
    if (s.CurrentLocation == m_location.CurrentLocation &&
        m_location.CurrentLocation != m_sessionLocation.CurrentLocation)
        m_sessionLocation.applyTo(s);
}

bool TFProFacturasBatch::GenerareNCF(Prompt& prompt)
{
    if (m_locationIssuesEcf != QLatin1String("S"))
        return false;
    const Session& s = m_dm.session();
    const QString type = box(QStringLiteral("editTdo_codigo"))->text().trimmed();
    const QString number = box(QStringLiteral("editfac_codigo"))->text();
    // The automatic pass has no one to tell of a missing number: it does nothing.
    if (number.trimmed().isEmpty() && s.EcfAutomaticMode)
        return false;
    SessionContext ctx{m_dm.db(), m_dm.session(), prompt};
    const bool issued = quorbit::GenerareNCF(ctx, m_locationIssuesEcf, m_sendAtOnce, type, number, ecfIssueValues(),
                                             statusPanel(), EcfIssueAgain::UnlessAccepted);
    if (issued) {
        m_btnEcf->setEnabled(false);
        messagePanel()->hide();
    }
    return issued;
}

void TFProFacturasBatch::btn_ecfClick()
{
    Session& s = m_dm.session();
    Prompt& prompt = m_dm.prompt();
    const bool automatic = s.EcfAutomaticMode;
    LocationScope here(m_dm.session(), m_location);
    if (!automatic && !prompt.confirm(QStringLiteral("Desea REENVIAR el eNCF a esta factura?")))
        return;
    m_btnReasignar->setEnabled(false);
    // The issue runs in no transaction of this step: it talks to the tax authority and
    // writes the state record in a short transaction of its own.
    HeldPrompt held(prompt, automatic);
    issueAndReport(held, automatic, QStringLiteral("Proceso cancelado debito al siguiente mensaje: "));
}

void TFProFacturasBatch::issueAndReport(HeldPrompt& held, bool automatic, const QString& cancelled)
{
    Prompt& prompt = m_dm.prompt();
    QString failure;
    bool failed = false;
    try {
        GenerareNCF(automatic ? static_cast<Prompt&>(held) : prompt);
    } catch (const SilentAbort&) {
        failed = true;
    } catch (const UserError& e) {
        failed = true;
        failure = e.text();
    } catch (const std::exception& e) {
        failed = true;
        failure = QString::fromLocal8Bit(e.what());
    }
    // A step that stopped half-way leaves no progress text behind.
    messagePanel()->hide();
    held.release();
    if (automatic)
        return;
    if (failed)
        prompt.error(cancelled + failure);
    else
        prompt.info(kReissueInformation);
}

void TFProFacturasBatch::btnReasignareNCFClick()
{
    Session& s = m_dm.session();
    Prompt& prompt = m_dm.prompt();
    const bool automatic = s.EcfAutomaticMode;
    LocationScope here(m_dm.session(), m_location);
    QLineEdit* receiptBox = box(QStringLiteral("editncf_codigo"));
    const QString receiptType = receiptBox->text().trimmed();
    if (receiptType.isEmpty()) {
        prompt.warning(QStringLiteral("STOP!!! Debe digitar un tipo de NCF."));
        receiptBox->setFocus();
        return;
    }
    // Without a number of its own the invoice would be left with an empty e-NCF.
    if (!s.LocationIssuesNcf) {
        if (!automatic)
            prompt.warning(NoFiscalNumbersText());
        else
            qWarning("e-CF re-issue (automatic): %s", qUtf8Printable(NoFiscalNumbersText()));
        return;
    }
    if (!automatic && !prompt.confirm(QStringLiteral("Desea cambiar el eNCF a esta factura?")))
        return;
    m_btnReasignar->setEnabled(false);

    const QString type = box(QStringLiteral("editTdo_codigo"))->text().trimmed();
    const qint64 number = box(QStringLiteral("editfac_codigo"))->text().trimmed().toLongLong();
    HeldPrompt held(prompt, automatic);
    SessionContext ctx{m_dm.db(), s, held};
    ReplacedEcfNumber replaced;
    QString failure;
    bool failed = false;
    try {
        // The receipt type is read before the sequence row is locked.
        const LookupResult receipt = FindFiscalReceiptType(ctx, receiptType, false);
        Transaction tx(m_dm.db());
        replaced = ReplaceInvoiceEcfNumber(ctx, type, number, receiptType, receipt.row.value_or(Row()));
        tx.commit();
    } catch (const SilentAbort&) {
        failed = true;
    } catch (const Refusal& e) {
        failed = true;
        held.warning(e.text());
        failure = e.followingError();
        if (e.kind() == RefusalKind::ExhaustedSequence)
            box(QStringLiteral("editfac_codigo"))->clear();
    } catch (const UserError& e) {
        failed = true;
        failure = e.text();
    } catch (const std::exception& e) {
        failed = true;
        failure = QString::fromLocal8Bit(e.what());
    }
    if (failed) {
        held.release();
        if (!automatic)
            prompt.error(QStringLiteral("Proceso cancelado debido al siguiente mensaje: ") + failure);
        return;
    }
    box(QStringLiteral("editncf_secuencia"))->setText(replaced.encf.mid(3, 10));
    editedDocument().ncf_secuencia = replaced.encf.mid(3, 10);
    if (replaced.nearEnd)
        held.warning(NearEndOfSequenceText());
    held.release();

    // The new e-NCF stays on the invoice whatever the issue comes to.
    issueAndReport(held, automatic, QStringLiteral("Proceso cancelado debido al siguiente mensaje: "));
}

}  // namespace quorbit
