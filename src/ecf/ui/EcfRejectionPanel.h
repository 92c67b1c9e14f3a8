#pragma once

#include <QFrame>

class QPlainTextEdit;
class QPushButton;

namespace quorbit {

// The red panel that tells why the tax authority rejected an e-CF: the authority's
// message, "Ok", and (for a number the authority says is already used) the strip
// offering to look for the next free e-NCF with "Si" and "No". Every sales window
// that prints e-CF shows this one panel; the point of sale's has no strip.
class EcfRejectionPanel : public QFrame {
    Q_OBJECT
public:
    explicit EcfRejectionPanel(QWidget* parent, bool withStrip = true);

    // Puts the message in the memo and shows the strip when `offerNewNumber` (and the
    // panel has one). The window shows the panel where it wants it.
    void setRejection(const QString& message, bool offerNewNumber);
    QString message() const;
    bool stripShown() const;

    void BitBtn7Click();  // "Ok": hides the panel
    void BitBtn8Click();  // "No": hides the strip and the panel
    void BitBtn9Click();  // "Si": hides them, then asks for the next e-NCF

signals:
    // "Si": a window with a re-number step of its own runs it; the others only close
    // the panel.
    void newNumberRequested();

private:
    QPlainTextEdit* m_memodgii = nullptr;
    QFrame* m_pnlContinuar = nullptr;
};

}  // namespace quorbit
