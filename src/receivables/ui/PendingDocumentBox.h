#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QLineEdit;

namespace quorbit {

class DataSet;
class Prompt;

// The "Código Cliente" box of a window that approves or annuls pending documents. It
// shows the customer of the document in view and, while that document is not being
// edited, takes a customer's code instead: leaving the box with a code typed opens that
// customer's pending document, as the window's search would. A customer without one is
// refused with "Cliente no encontrado."; the box then shows the customer of the document
// in view again (empty when none is) and keeps the cursor. Nothing typed, or a blank
// box, does nothing. What is typed never reaches the document.
class PendingDocumentBox : public QObject {
public:
    // The number of the customer's pending document, if any.
    using Finder = std::function<std::optional<QString>(const QString& customer)>;
    // Shows the document of that number.
    using Opener = std::function<void(const QString& number)>;

    PendingDocumentBox(QLineEdit* box, DataSet& documents, Prompt& prompt, Finder pending, Opener open,
                       QObject* parent = nullptr);

    // Leaving the box; false when the cursor goes back to it.
    bool exit();

private:
    void show();

    QLineEdit* m_box;
    DataSet& m_documents;
    Prompt& m_prompt;
    Finder m_pending;
    Opener m_open;
};

}  // namespace quorbit
