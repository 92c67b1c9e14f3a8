#include "invoicing/ui/TFProFacturas.h"
#include "platform/ui/RuleGrid.h"
#include "sales/ui/ItemGridPanel.h"

#include "sales/InvoiceFinancing.h"
#include "sales/ui/TFProFacturasDesglose.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "platform/ActionHandler.h"
#include "platform/TypedNumber.h"
#include "session/DataModule.h"
#include "session/TextHelpers.h"

#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>

namespace quorbit {

namespace {

// The interest panel's typed total, read the one strict way: a text that is no
// number is refused, the cursor going back to its box.
Money InterestTotalTyped(const QString& text)
{
    return TypedAmount(text, QStringLiteral("edittotalfactura"));
}

}  // namespace

void TFProFacturas::buildFinancing()
{
    QPushButton* breakdown = m_buttons.value(QStringLiteral("btnDesglose"));
    breakdown->setToolTip(QStringLiteral("Hacer desglose de pagos."));
    connect(breakdown, &QPushButton::clicked, this, [this] {
        const ActionResult done = RunAction(m_dm.prompt(), [this] { btnDesgloseClick(); });
        // A box of the interest panel that holds no number: the cursor back in it.
        if (QLineEdit* box = done ? nullptr : m_edits.value(done.focus)) {
            if (m_interestPanel && m_interestPanel->isAncestorOf(box))
                m_interestPanel->show();
            box->setFocus();
        }
    });
}

// The breakdown has no controls on the screen itself: it lives in the document and
// its dialog.
void TFProFacturas::showFinancing() {}
void TFProFacturas::readFinancing() {}

TFProFacturasDesglose* TFProFacturas::financingDialog() const { return m_financingDialog.data(); }


void TFProFacturas::btnDesgloseClick()
{
    Session& s = m_dm.session();
    m_itemsPanel->grid()->commitEditor();
    readControls();
    // The date box is taken by its exit; an empty one means no date.
    static const QRegularExpression digit(QStringLiteral("\\d"));
    if (!m_edits.value(QStringLiteral("editfac_fecha"))->text().contains(digit))
        m_doc.fac_fecha = QDate();
    Money total = shownInvoiceTotal();
    if (const auto stop = FinancingOpenRefusal(m_doc, total)) {
        if (QLineEdit* box = m_edits.value(stop->field))
            box->setFocus();
        throw Refusal(stop->message);
    }
    if (m_policy.financingChecks) {
        const bool go = m_policy.financingChecks(m_doc, total);
        showControls();
        if (!go)
            return;
    }
    // The screen's next activation must not reload a saved invoice.
    s.PresetDocumentNumber = 0;
    s.PresetDocumentType.clear();

    if (m_buttons.value(QStringLiteral("btnmas"))->isVisibleTo(this)) {
        if (const auto refusal = InterestTotalRefusal(InterestTotalTyped(m_doc.interestTotal), total)) {
            m_dm.prompt().warning(*refusal);
            m_interestPanel->show();
            m_edits.value(QStringLiteral("editcuotas"))->setFocus();
            return;
        }
        Calcularfinanciamiento();
        total = shownInvoiceTotal();
    }

    // The applied advances become the financing's advance as the dialog opens.
    m_doc.financing.advance = AppliedAdvancesTotal(m_doc);
    FinancingSale sale;
    sale.total = total;
    sale.date = m_doc.fac_fecha;
    sale.saved = m_doc.fac_codigo != 0;
    sale.advance = m_doc.financing.advance;
    sale.termDays = m_doc.paymentTermDays;
    sale.held = m_doc.financing;

    if (m_financingDialog)
        m_financingDialog->close();
    QPointer<TFProFacturas> screen(this);
    auto accepted = [screen](const FinancingBreakdown& breakdown) {
        if (!screen)
            return;
        // The financing percent has no input here: the one held stays.
        const double percent = screen->m_doc.financing.financingPercent;
        screen->m_doc.financing = breakdown;
        screen->m_doc.financing.financingPercent = percent;
    };
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    QMdiArea* area = frame ? frame->mdiArea() : nullptr;
    TFProFacturasDesglose* dialog = m_policy.financingDialog(m_dm, accepted, area ? nullptr : this);
    if (!area)
        dialog->setWindowFlag(Qt::Window);
    m_financingDialog = dialog;
    dialog->FormActivate(sale);
    if (area)
        area->addSubWindow(dialog)->show();
    else
        dialog->show();
    dialog->findChild<QLineEdit*>(QStringLiteral("editfac_inicial"))->setFocus();
}

void TFProFacturas::Calcularfinanciamiento()
{
    m_itemsPanel->grid()->commitEditor();
    readControls();
    CalculateFinancing(m_doc, InterestTotalTyped(m_doc.interestTotal), shownInvoiceTotal());
    showGrid();
    Recalcular(true);
}

}  // namespace quorbit
