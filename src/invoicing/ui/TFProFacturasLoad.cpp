/*
 * Brings an invoice onto the screen by its number, typed in the box or handed over through
 * loadHandedOverInvoice. Both ways end in runNumberExit, where InvoiceNumberExit tells a new
 * invoice, an unknown number and a loaded invoice apart, and buttons, boxes and cursor follow. The
 * policy hears of a load twice: invoiceLoaded inside the exit, before the controls are shown, and
 * loaded once the exit is over.
 */
#include "invoicing/ui/TFProFacturas.h"

#include "invoicing/InvoiceLoading.h"
#include "invoicing/ui/InvoiceHeaderPanel.h"
#include "session/DataModule.h"
#include "session/ui/ChildWindows.h"
#include "session/ui/MainWindow.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

namespace quorbit {

namespace {

const QString kNumberBox = QStringLiteral("editfac_codigo");

// The comparison is exact: an empty state or a small letter does not make the invoice read-only.
bool ReadOnlyState(const QString& state) { return state == QLatin1String("A") || state == QLatin1String("R"); }

}  // namespace

void TFProFacturas::buildLoading()
{
    m_header->setExit(kNumberBox, [this] { return editfac_codigoExit(); });
}

void TFProFacturas::setReferenceBoxesEditable()
{
    // Read-only flag, focus policy and background are restored together. The colour comes from the
    // application's palette, because the box's own may still hold another one.
    for (const char* name : {"edittdo_codigo_referencia", "editfac_codigo_referencia"}) {
        QLineEdit* box = m_edits.value(QString::fromLatin1(name));
        box->setReadOnly(false);
        box->setFocusPolicy(Qt::StrongFocus);
        QPalette palette = box->palette();
        palette.setColor(QPalette::Base, QApplication::palette().color(QPalette::Base));
        box->setPalette(palette);
    }
}

void TFProFacturas::showLoading()
{
    // A posted or rejected invoice is only shown: it is neither saved again nor
    // broken down, whatever a later exit of the header makes of the buttons.
    if (!m_doc.loadedKey.isEmpty() && ReadOnlyState(m_doc.loadedState)) {
        m_buttons.value(QStringLiteral("btnGrabar"))->setEnabled(false);
        m_buttons.value(QStringLiteral("btnDesglose"))->setEnabled(false);
    }
}

void TFProFacturas::openSystemMessageWindow()
{
    if (auto* main = qobject_cast<TFMenuPrincipal*>(window())) {
        main->OpenChildWindow(QStringLiteral("Tfmensage"));
        return;
    }
    // A screen on its own shows the message in a window of its own.
    auto* message = new Tfmensage(m_dm.session(), this);
    message->setWindowFlag(Qt::Window);
    // Frees the window as it closes; otherwise each unknown number would leave one more hidden
    // child until the screen itself goes.
    message->setAttribute(Qt::WA_DeleteOnClose);
    message->show();
}

bool TFProFacturas::editfac_codigoExit() { return runNumberExit(false); }

bool TFProFacturas::runNumberExit(bool handedOver)
{
    // Captured before the exit, while the screen still shows what a load would replace.
    const CustomerScreenState customer{appliedAdvances(), !m_buttons.value(QStringLiteral("btnmas"))->isHidden(),
                                     m_policy.refusesCustomersWithPendingInvoices};
    const InvoiceNumberScreenState screen{shownInvoiceTotal(), customer, handedOver};
    bool stays = false;
    bool loaded = false;
    // What the outcome does to the screen and the cursor happens inside the exit, so
    // that moving the cursor runs no other box's exit.
    const bool done = runExit([&] {
        const InvoiceNumberOutcome outcome = InvoiceNumberExit(m_dm.context(), m_doc, m_view, screen);
        // Runs before showControls, so that what the hook changes in the document reaches the
        // screen.
        if (outcome.result == InvoiceNumberResult::Loaded && m_policy.invoiceLoaded)
            m_policy.invoiceLoaded(m_doc);
        switch (outcome.result) {
        case InvoiceNumberResult::NewInvoice:
            m_buttons.value(QStringLiteral("btnGrabar"))->setEnabled(true);
            setReferenceBoxesEditable();
            showControls();
            break;
        case InvoiceNumberResult::NotFound:
            showControls();
            m_edits.value(kNumberBox)->setFocus();
            openSystemMessageWindow();
            stays = true;
            break;
        case InvoiceNumberResult::Loaded:
            m_buttons.value(QStringLiteral("btnGrabar"))->setEnabled(true);
            resetGridState();
            showControls();
            // These are the loaded invoice's own totals, shown without a recalculation; a Loaded
            // result must therefore carry the invoice.
            showTotals(outcome.invoice->totals);
            m_buttons.value(QStringLiteral("btnAnticipo"))->setEnabled(m_doc.customerHasAdvances);
            m_edits.value(QStringLiteral("editclt_codigo"))->setFocus();
            loaded = true;
            break;
        }
    });
    // After this hook only local values are read, no member of the screen.
    if (done && loaded && m_policy.loaded)
        m_policy.loaded(*this);
    // An unknown number leaves `done` true; `stays` is what keeps the cursor in the box.
    return done && !stays;
}

void TFProFacturas::loadHandedOverInvoice(const QString& type, int number)
{
    if (!offers(kNumberBox)) {
        // Said once: the hand-over is dropped.
        m_dm.session().PresetDocumentType.clear();
        m_dm.session().PresetDocumentNumber = 0;
        showUnavailable();
        return;
    }
    m_edits.value(QStringLiteral("editTdo_codigo"))->setText(type);
    // The type goes first, so that its exit has run before the number is looked up; if it fails,
    // the number box is not touched.
    if (!editTdo_codigoExit())
        return;
    // Setting the text runs no exit by itself, hence the direct call that follows.
    m_edits.value(kNumberBox)->setText(QString::number(number));
    runNumberExit(true);
}

}  // namespace quorbit
