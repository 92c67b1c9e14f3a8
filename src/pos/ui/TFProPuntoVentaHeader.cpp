#include "pos/ui/TFProPuntoVenta.h"

#include "platform/ActionHandler.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "pos/PosRecalculation.h"
#include "pos/PosSupervisorRules.h"
#include "sales/ui/TFDatosCliente.h"
#include "session/DataModule.h"
#include "session/TextHelpers.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QFocusEvent>
#include <QPushButton>
#include <QScopedValueRollback>

namespace quorbit {

namespace {

// Writes a box only when its text differs, so that the cursor of the box being
// typed in does not jump.
void Show(QLineEdit* edit, const QString& text)
{
    if (edit->text() != text)
        edit->setText(text);
}

}  // namespace

namespace {

using HeaderExit = bool (TFProPuntoVenta::*)();

// The boxes whose exit runs when the cursor leaves them or Enter is pressed in them.
const std::pair<const char*, HeaderExit> kHeaderExits[] = {
    {"editTdo_codigo", &TFProPuntoVenta::editTdo_codigoExit}, {"editclt_codigo", &TFProPuntoVenta::editclt_codigoExit},
    {"editven_codigo", &TFProPuntoVenta::editven_codigoExit}, {"editcaj_codigo", &TFProPuntoVenta::editcaj_codigoExit},
    {"editncf_codigo", &TFProPuntoVenta::editncf_codigoExit}, {"editrnc", &TFProPuntoVenta::editrncExit},
    {"editdescuentogbl", &TFProPuntoVenta::editdescuentogblExit}};

HeaderExit ExitOf(const QObject* box)
{
    for (const auto& [name, exit] : kHeaderExits)
        if (box->objectName() == QLatin1String(name))
            return exit;
    return nullptr;
}

}  // namespace

void TFProPuntoVenta::connectHeaderExits()
{
    for (const auto& [name, exit] : kHeaderExits) {
        QLineEdit* box = m_edits.value(QString::fromLatin1(name));
        box->installEventFilter(this);
        connect(box, &QLineEdit::returnPressed, this, [this, box] { headerBoxLeft(box, Qt::OtherFocusReason); });
    }
    connect(m_buttons.value(QStringLiteral("btndescto")), &QPushButton::clicked, this, [this] { btndesctoClick(); });
}

void TFProPuntoVenta::headerBoxLeft(QObject* box, Qt::FocusReason reason)
{
    // A message box or another window taking the cursor for a while leaves no box,
    // nor does the cursor that an exit moves.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason || m_inHeaderExit)
        return;
    const HeaderExit exit = ExitOf(box);
    if (!exit)
        return;
    const QScopedValueRollback<bool> running(m_inHeaderExit, true);
    (this->*exit)();
}

bool TFProPuntoVenta::focusedBoxAccepted()
{
    QWidget* box = QApplication::focusWidget();
    const HeaderExit exit = box && box->window() == this ? ExitOf(box) : nullptr;
    if (!exit || m_inHeaderExit)
        return true;
    const QScopedValueRollback<bool> running(m_inHeaderExit, true);
    return (this->*exit)();
}

void TFProPuntoVenta::readHeader()
{
    PosHeader& h = m_sale.header;
    auto text = [this](const char* name) { return m_edits.value(QString::fromLatin1(name))->text(); };
    h.documentType = text("editTdo_codigo").trimmed();
    h.saleNumber = text("editfac_codigo").trimmed();
    h.customerCode = text("editclt_codigo").trimmed();
    h.customerName = text("editcliente");
    h.sellerCode = text("editven_codigo").trimmed();
    h.drawerCode = text("editcaj_codigo").trimmed();
    h.receiptType = text("editncf_codigo").trimmed();
    h.rnc = text("editrnc").trimmed();
}

void TFProPuntoVenta::showHeader()
{
    const PosHeader& h = m_sale.header;
    auto edit = [this](const char* name) { return m_edits.value(QString::fromLatin1(name)); };
    Show(edit("editTdo_codigo"), h.documentType);
    Show(edit("editdocumento"), h.documentDescription);
    Show(edit("edittrs"), h.nextNumber);
    Show(edit("editclt_codigo"), h.customerCode);
    Show(edit("editcliente"), h.customerName);
    Show(edit("editven_codigo"), h.sellerCode);
    Show(edit("editvendedor"), h.sellerName);
    Show(edit("editcaj_codigo"), h.drawerCode);
    Show(edit("editncf_codigo"), h.receiptType);
    Show(edit("editrnc"), h.rnc);
    Show(edit("editncf_secuencia"), h.ncfSequence);
    lblencf->setText(h.receiptTypeLabel);
}

bool TFProPuntoVenta::runHeaderStep(const std::function<void()>& step)
{
    readHeader();
    const ActionResult done = RunAction(m_dm.prompt(), step);
    // What the check set before a refusal stays, as the boxes show it.
    showHeader();
    if (!done)
        focusHeaderField(done.focus);
    return done;
}

void TFProPuntoVenta::focusHeaderField(const QString& focus)
{
    // A refused receipt type is corrected in its own box, shown in place of the RNC.
    if (focus == QLatin1String("editncf_codigo")) {
        Button1Click();
        return;
    }
    if (QLineEdit* edit = m_edits.value(focus))
        edit->setFocus();
}

void TFProPuntoVenta::applyDocumentTypeFacts(const DocumentTypeFacts& facts)
{
    if (m_sale.header.documentType.isEmpty())
        return;
    if (!m_state.viewOnly) {
        m_buttons.value(QStringLiteral("btnDesglose"))->setEnabled(false);
        m_buttons.value(QStringLiteral("btnRecibo"))->setEnabled(false);
        m_buttons.value(QStringLiteral("btnImprimir"))->show();
    }
    // The name of a credit customer is his own; a cash buyer's name is typed.
    QLineEdit* name = m_edits.value(QStringLiteral("editcliente"));
    name->setReadOnly(facts.affectsReceivables);
    name->setFocusPolicy(facts.affectsReceivables ? Qt::ClickFocus : Qt::StrongFocus);
    m_edits.value(QStringLiteral("editfac_fecha"))->setReadOnly(!facts.dateEditable);
    m_edits.value(QStringLiteral("editclt_codigo"))->setFocus();
}

void TFProPuntoVenta::applyCustomerFacts(const CustomerFacts& facts)
{
    m_buttons.value(QStringLiteral("btnAnticipo"))->setEnabled(facts.hasAdvances);
    // Another customer's advances were emptied from the sale.
    if (facts.changed)
        clearAdvances();
}

bool TFProPuntoVenta::editTdo_codigoExit()
{
    DocumentTypeFacts facts;
    const bool passed = runHeaderStep([&] { facts = DocumentTypeExit(m_dm.context(), m_sale, m_state); });
    if (passed)
        applyDocumentTypeFacts(facts);
    return passed;
}

bool TFProPuntoVenta::editclt_codigoExit()
{
    CustomerFacts facts;
    const bool passed = runHeaderStep([&] { facts = CustomerExit(m_dm.context(), m_sale, m_state); });
    if (passed && !m_sale.header.customerCode.isEmpty())
        applyCustomerFacts(facts);
    return passed;
}

bool TFProPuntoVenta::editven_codigoExit()
{
    return runHeaderStep([this] { SellerExit(m_dm.context(), m_sale); });
}

bool TFProPuntoVenta::editcaj_codigoExit()
{
    return runHeaderStep([this] { DrawerExit(m_dm.context(), m_sale, m_state); });
}

bool TFProPuntoVenta::editncf_codigoExit()
{
    lbrnc->setText(QStringLiteral("RNC"));
    m_edits.value(QStringLiteral("editrnc"))->show();
    m_edits.value(QStringLiteral("editncf_codigo"))->hide();
    return runHeaderStep([this] { ReceiptTypeExit(m_dm.context(), m_sale, m_state); });
}

bool TFProPuntoVenta::editrncExit()
{
    Session& s = m_dm.session();
    Database* registry = s.TaxpayerRegistryAvailable ? m_dm.registry() : nullptr;
    BuyerSource source = BuyerSource::None;
    CustomerFacts facts;
    if (!runHeaderStep([&] { source = RncExit(m_dm.context(), m_sale, m_state, registry, &facts); }))
        return false;
    QLineEdit* article = m_edits.value(QStringLiteral("editart_codigo"));
    switch (source) {
    case BuyerSource::None:
        return true;
    case BuyerSource::Customer:
        applyCustomerFacts(facts);
        break;
    case BuyerSource::TaxpayerRegistry:
    case BuyerSource::WalkInCustomer:
        break;
    case BuyerSource::NewCustomer: {
        // A buyer not known anywhere: his name and data are typed in the walk-in
        // customer's dialog, which starts from the number just given.
        article->setEnabled(true);
        WalkInCustomer current = m_state.walkInCustomer;
        current.name = m_sale.header.customerName;
        const std::optional<WalkInCustomer> typed = TFDatosCliente::Edit(m_dm, current, this);
        if (!typed) {
            m_edits.value(QStringLiteral("editcliente"))->setFocus();
            return true;
        }
        m_state.walkInCustomer = *typed;
        m_sale.header.customerName = typed->name;
        if (!typed->idNumber.trimmed().isEmpty()) {
            m_sale.header.rnc = typed->idNumber.trimmed();
            m_sale.header.buyerRnc = m_sale.header.rnc;
        }
        showHeader();
        break;
    }
    }
    article->setEnabled(true);
    article->setFocus();
    return true;
}

void TFProPuntoVenta::btndesctoClick()
{
    RunAction(m_dm.prompt(), [this] {
        // The approver's row gives his own limit; no session value changes, so
        // there is nothing to restore afterwards.
        const std::optional<double> limit = GlobalDiscountLimit(m_authorise);
        if (!limit)
            return;
        m_sale.header.globalDiscountLimit = *limit;
        QLineEdit* percent = m_edits.value(QStringLiteral("editdescuentogbl"));
        percent->setProperty("Hint", *limit);
        m_buttons.value(QStringLiteral("btndescto"))->hide();
        panelDescto->show();
        percent->setFocus();
    });
}

bool TFProPuntoVenta::editdescuentogblExit()
{
    // The box is only left while its panel is open (hiding the panel takes the cursor
    // out of it once more).
    if (!panelDescto->isVisible())
        return true;
    QLineEdit* box = m_edits.value(QStringLiteral("editdescuentogbl"));
    const ActionResult done = RunAction(m_dm.prompt(), [&] {
        // A text that is no number is refused like a percentage beyond the limit.
        const double percent = AmountTextToNumber(box->text(), box->objectName());
        CheckGlobalDiscount(percent, m_sale.header.globalDiscountLimit);
        m_buttons.value(QStringLiteral("btndescto"))->show();
        panelDescto->hide();
        m_sale.header.globalDiscountPercent = percent;
        if (percent > 0) {
            const QStringList messages = Recalcular(m_dm.context(), m_sale, m_state);
            setLines(m_sale.lines);
            showTotals();
            for (const QString& message : messages)
                m_dm.prompt().warning(message);
        }
    });
    if (!done)
        box->setFocus();
    return done;
}

}  // namespace quorbit
