/*
 * Edits a document's order numbers as free text in a small panel that stays hidden until open is
 * called. The text lives only in the memo: the owner puts it in with showOrderNumbers, and when
 * `changed` is called it fetches the new text with orderNumbers.
 */
#include "sales/ui/OrderNumbersPanel.h"

#include "platform/Prompt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorbit {

OrderNumbersPanel::OrderNumbersPanel(Prompt& prompt, QWidget* parent)
    : QFrame(parent), m_prompt(prompt)
{
    setObjectName(QStringLiteral("pnlOrden"));
    setFrameShape(QFrame::Panel);
    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(QStringLiteral("No. Orden"), this);
    caption->setObjectName(QStringLiteral("lblOrden"));
    layout->addWidget(caption);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("mmoOrden"));
    m_memo->setMaximumHeight(90);
    layout->addWidget(m_memo);
    auto* buttons = new QHBoxLayout;
    auto* acceptButton = new QPushButton(QStringLiteral("Aceptar"), this);
    acceptButton->setObjectName(QStringLiteral("btn2"));
    // An auto-default button inside a dialog can be pressed by Enter typed elsewhere; both buttons
    // give that up.
    acceptButton->setAutoDefault(false);
    auto* cancelButton = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelButton->setObjectName(QStringLiteral("btn3"));
    cancelButton->setAutoDefault(false);
    cancelButton->setToolTip(QStringLiteral("Borra Orden(es)"));
    buttons->addWidget(acceptButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);
    connect(acceptButton, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    hide();
}

void OrderNumbersPanel::showOrderNumbers(const QString& orderNumbers)
{
    // Setting the text anew would put the cursor back at the start and drop the undo history, so
    // equal text is left alone.
    if (m_memo->toPlainText() != orderNumbers)
        m_memo->setPlainText(orderNumbers);
}

QString OrderNumbersPanel::orderNumbers() const { return m_memo->toPlainText(); }

void OrderNumbersPanel::open()
{
    show();
    m_memo->setFocus();
}

void OrderNumbersPanel::accept()
{
    // `changed` runs even if the text is the same as before.
    hide();
    notifyChanged();
}

void OrderNumbersPanel::cancel()
{
    // Nothing but blanks: no question is asked. The panel stays open on every path here, whatever
    // the answer.
    if (m_memo->toPlainText().trimmed().isEmpty())
        return;
    if (m_prompt.confirm(QStringLiteral("Desea borrar la(s) órden(es) digitada(s)?"))) {
        // Cleared before the notice, so that the owner reads an empty text.
        m_memo->clear();
        notifyChanged();
    }
}

void OrderNumbersPanel::notifyChanged()
{
    if (changed)
        changed();
}

}  // namespace quorbit
