/*
 * Builds the advances and order-number panels of the invoice screen and carries their values to
 * and from m_doc. The panels reach back through callbacks set in buildAdvances(), which ask the
 * screen to read its controls, give the total shown or hold back box exits. That build has to run
 * before the other methods here, since they use the panel pointers without checking them.
 */
#include "invoicing/ui/TFProFacturas.h"

#include "invoicing/ui/InvoiceHeaderPanel.h"

#include "platform/Prompt.h"
#include "platform/ActionHandler.h"
#include "sales/ui/AdvancesPanel.h"
#include "sales/ui/ItemGridPanel.h"
#include "sales/ui/OrderNumbersPanel.h"
#include "session/DataModule.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorbit {

// ---------------------------------------------------------------------------
// Building

void TFProFacturas::buildAdvances()
{
    m_advancesPanel = new AdvancesPanel(m_dm, m_doc, this);
    m_advancesPanel->readScreen = [this] { readControls(); };
    m_advancesPanel->invoiceTotal = [this] { return shownInvoiceTotal(); };
    m_advancesPanel->customerCodeCase =
        m_policy.advancesIgnoreCustomerCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // Putting back the earlier value, not false, lets this run inside an exit already under way:
    // if m_inExit was true before the action, it is still true after it.
    m_advancesPanel->withoutBoxExits = [this](const std::function<void()>& action) {
        const bool wasInExit = m_inExit;
        m_inExit = true;
        action();
        m_inExit = wasInExit;
    };
    m_orderPanel = new OrderNumbersPanel(m_dm.prompt(), this);
    m_orderPanel->changed = [this] { readControls(); };

    auto* beside = new QHBoxLayout;
    beside->setContentsMargins(0, 0, 0, 0);
    beside->addWidget(m_advancesPanel);
    beside->addWidget(m_orderPanel);
    beside->addStretch();
    // Needs the screen's QVBoxLayout to be in place already; with another layout or none, the row
    // is not added.
    if (auto* screen = qobject_cast<QVBoxLayout*>(layout()))
        screen->addLayout(beside);

    // The button must already be in m_buttons, because value() gives null for an unknown name and
    // the next line dereferences it.
    QPushButton* advance = m_buttons.value(QStringLiteral("btnAnticipo"));
    advance->setToolTip(QStringLiteral("Hacer desglose de pagos."));
    advance->setEnabled(false);
    connect(advance, &QPushButton::clicked, this, [this] { btnAnticipoClick(); });

    addButton(QStringLiteral("btnOrden"), QStringLiteral("Ordenes"));
    connect(m_buttons.value(QStringLiteral("btnOrden")), &QPushButton::clicked, this, [this] { btnOrdenClick(); });
    addButton(QStringLiteral("btn1"), QStringLiteral("Solicitudes"))
        ->setToolTip(QStringLiteral("Solicitudes de crédito del cliente"));
    connect(m_buttons.value(QStringLiteral("btn1")), &QPushButton::clicked, this, [this] { btn1Click(); });
}

// ---------------------------------------------------------------------------
// The document and the panels

void TFProFacturas::readAdvances()
{
    m_advancesPanel->readAdvances();
    m_doc.orderNumbers = m_orderPanel->orderNumbers();
}

void TFProFacturas::showAdvances()
{
    m_orderPanel->showOrderNumbers(m_doc.orderNumbers);
    m_advancesPanel->showAdvances();
}

Money TFProFacturas::shownInvoiceTotal() const { return m_itemsPanel->shownNetTotal(); }

// With a total of 0.00 the policy's checks are skipped and the panel opens directly, leaving the
// answer to its own check. With 100.00 they run first, and a failed one keeps the panel closed.
void TFProFacturas::btnAnticipoClick()
{
    // The screen's own checks come after the panel's check of the total.
    if (m_policy.advancesChecks && shownInvoiceTotal() > Money()) {
        // The checks look at m_doc, not at the boxes, so what was typed has to be read into it
        // first.
        readControls();
        const ActionResult passed = RunAction(m_dm.prompt(), [this] { m_policy.advancesChecks(m_doc); });
        if (!passed) {
            // A failure may name no box of the header; the focus then stays where it was.
            if (QLineEdit* box = m_header->box(passed.focus))
                box->setFocus();
            return;
        }
    }
    m_advancesPanel->open();
}

// ---------------------------------------------------------------------------
// Order numbers and the credit applications

void TFProFacturas::btnOrdenClick() { m_orderPanel->open(); }

void TFProFacturas::btn2Click() { m_orderPanel->accept(); }

void TFProFacturas::btn3Click() { m_orderPanel->cancel(); }

void TFProFacturas::btn1Click()
{
    Session& s = m_dm.session();
    // Set before the window is asked for, so the code is in the session by the time it opens.
    s.PresetCustomerCode = m_edits.value(QStringLiteral("editclt_codigo"))->text();
    // The inquiry window is a child of the main window, which opens it (or brings the
    // open one to the front) when the screen stands in it.
    QWidget* top = window();
    bool opened = false;
    // Looking the method up by its signature avoids depending on the main window's class. A screen
    // that is its own top window, or sits in one without openWindow, falls through to the message
    // below.
    if (top != this && top->metaObject()->indexOfMethod("openWindow(QString)") >= 0) {
        QMetaObject::invokeMethod(top, "openWindow", Q_RETURN_ARG(bool, opened),
                                  Q_ARG(QString, QStringLiteral("TFconsultasolicitudcredito")));
        return;
    }
    m_dm.prompt().info(QStringLiteral("Opción no disponible."));
}

}  // namespace quorbit
