#pragma once

#include <QFrame>
#include <functional>

class QPlainTextEdit;

namespace quorbit {

class Prompt;

// The order numbers of a sale document ("pnlOrden"): a memo of the customer's order
// numbers (mmoOrden) with "Aceptar" and "Cancelar", hidden until "Ordenes" opens it.
class OrderNumbersPanel : public QFrame {
    Q_OBJECT
public:
    explicit OrderNumbersPanel(Prompt& prompt, QWidget* parent = nullptr);

    // The document's order numbers in (the memo is rewritten only when they differ)
    // and out.
    void showOrderNumbers(const QString& orderNumbers);
    QString orderNumbers() const;

    // "Ordenes" shows the panel with the cursor in the memo, "Aceptar" hides it,
    // "Cancelar" empties the memo after a question.
    void open();
    void accept();
    void cancel();

    // The memo changed through the panel's buttons: the screen takes it into its document.
    std::function<void()> changed;

private:
    void notifyChanged();

    Prompt& m_prompt;
    QPlainTextEdit* m_memo;
};

}  // namespace quorbit
