#pragma once

#include <QString>
#include <QStringList>

namespace quorbit {

class Prompt;

// Warnings a routine collects while a transaction is open. No message is shown while
// rows are locked: the caller shows them once the transaction has ended.
class Notices {
public:
    void add(const QString& text) { m_texts << text; }
    bool isEmpty() const { return m_texts.isEmpty(); }
    const QStringList& texts() const { return m_texts; }
    // Shows each collected text as a warning, in order, and forgets them.
    void showTo(Prompt& prompt);

private:
    QStringList m_texts;
};

}  // namespace quorbit
