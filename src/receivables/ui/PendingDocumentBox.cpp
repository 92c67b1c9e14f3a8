#include "receivables/ui/PendingDocumentBox.h"

#include "platform/ActionHandler.h"
#include "platform/DataSet.h"
#include "platform/Errors.h"

#include <QLineEdit>
#include <QTimer>

namespace quorbit {

PendingDocumentBox::PendingDocumentBox(QLineEdit* box, DataSet& documents, Prompt& prompt, Finder pending,
                                       Opener open, QObject* parent)
    : QObject(parent)
    , m_box(box)
    , m_documents(documents)
    , m_prompt(prompt)
    , m_pending(std::move(pending))
    , m_open(std::move(open))
{
    connect(&documents, &DataSet::currentChanged, this, [this] { show(); });
    // A document being edited keeps its customer: the box takes no code then.
    connect(&documents, &DataSet::stateChanged, this, [this] {
        m_box->setReadOnly(m_documents.isEditing());
        show();
    });
    m_box->setReadOnly(documents.isEditing());
    show();
}

void PendingDocumentBox::show()
{
    // setText clears the box's modified flag: only what the user types afterwards is a code.
    m_box->setText(m_documents.current().text(QStringLiteral("codigo_cliente")).trimmed());
}

bool PendingDocumentBox::exit()
{
    const QString code = m_box->text().trimmed();
    if (m_documents.isEditing() || !m_box->isModified() || code.isEmpty())
        return true;
    const ActionResult result = RunAction(m_prompt, [this, &code] {
        const std::optional<QString> number = m_pending(code);
        if (!number)
            throw Refusal(QStringLiteral("Cliente no encontrado."));
        m_open(*number);
    });
    // Opened or refused, the box shows the customer of the document in view.
    show();
    if (!result)
        QTimer::singleShot(0, m_box, [box = m_box] { box->setFocus(); });
    return result;
}

}  // namespace quorbit
