#include "preinvoices/ui/DeliveryNoteReportForm.h"

#include "platform/ActionHandler.h"
#include "platform/Prompt.h"
#include "session/DataModule.h"
#include "session/ui/CodeLookupEdits.h"

#include <QDate>
#include <QLineEdit>

namespace quorbit {

QLineEdit* AddReportEdit(QWidget* owner, QHash<QString, QLineEdit*>& edits, const QString& name, bool readOnly)
{
    auto* e = new QLineEdit(owner);
    e->setObjectName(name);
    if (readOnly) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::ClickFocus);
    }
    edits.insert(name, e);
    return e;
}

void SetReportDatesToToday(QLineEdit& from, QLineEdit& to)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    from.setText(today);
    to.setText(today);
}

void ShowDocumentTypeDescription(Tfdatamodulo& dm, QLineEdit& type, QLineEdit& description)
{
    description.clear();
    if (type.text().trimmed().isEmpty())
        return;
    RunAction(dm.prompt(), [&] { description.setText(FindDocumentTypeOfEdit(dm, type).text); });
}

void PrintDeliveryNoteReport(Tfdatamodulo& dm, const std::function<DeliveryNoteReport()>& load,
                             const std::function<ReportDocument(const DeliveryNoteReport&)>& render,
                             const std::function<QWidget*(const QString&)>& field,
                             const std::function<void(const ReportDocument&)>& output)
{
    ReportDocument doc;
    bool empty = false;
    const ActionResult done = RunAction(dm.prompt(), [&] {
        const DeliveryNoteReport report = load();
        empty = report.rows.isEmpty();
        if (!empty)
            doc = render(report);
    });
    if (!done) {
        if (QWidget* w = field(done.focus))
            w->setFocus();
        return;
    }
    if (empty) {
        dm.prompt().info(QStringLiteral("No se encontraron registros."));
        return;
    }
    output(doc);
}

}  // namespace quorbit
