/*
 * Holds the steps that report windows share: creating their edits, laying them out, filling in
 * default dates, describing a typed document type and printing. The functions keep no state; the
 * window passes in its edits, callbacks and data module. Lookups and readings run inside
 * RunAction, which turns a refusal into a result instead of letting it reach the window.
 */
#include "preinvoices/ui/DeliveryNoteReportForm.h"

#include "output/ui/ReportPrinting.h"
#include "platform/ActionHandler.h"
#include "platform/Prompt.h"
#include "session/DataModule.h"
#include "session/ui/CodeLookupEdits.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorbit {

QLineEdit* AddReportEdit(QWidget* owner, QHash<QString, QLineEdit*>& edits, const QString& name, bool readOnly)
{
    auto* e = new QLineEdit(owner);
    e->setObjectName(name);
    if (readOnly) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::ClickFocus);
    }
    // The name is the key: adding a second edit under the same name would replace the first in the
    // hash.
    edits.insert(name, e);
    return e;
}

void LayOutReportWindow(QWidget* window, QGridLayout* form, QPushButton* print, QPushButton* clear)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(print);
    buttons->addWidget(clear);
    auto* layout = new QVBoxLayout(window);
    layout->addLayout(form);
    layout->addStretch(1);
    layout->addLayout(buttons);
}

void SetReportDatesToToday(QLineEdit& from, QLineEdit& to)
{
    // Taken once, so both ends of the range match even if midnight passes between the two calls.
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    from.setText(today);
    to.setText(today);
}

void ShowDocumentTypeDescription(Tfdatamodulo& dm, QLineEdit& type, QLineEdit& description)
{
    description.clear();
    if (type.text().trimmed().isEmpty())
        return;
    // The description was cleared beforehand, so a lookup that is refused leaves it empty rather
    // than showing the previous type's text.
    RunAction(dm.prompt(), [&] { description.setText(FindDocumentTypeOfEdit(dm, type).text); });
}

void PrintDeliveryNoteReport(Tfdatamodulo& dm, const std::function<DeliveryNoteReportReading()>& open,
                             const std::function<void(const DeliveryNoteReport& header,
                                                      const ReportLayout::RowSource& rows, ReportPageSink& sink)>& render,
                             const std::function<QWidget*(const QString&)>& field,
                             const std::function<void(const ReportDocument&)>& output,
                             const std::function<void(std::shared_ptr<const ReportPageStore>)>& pages)
{
    // Declared outside the action because the pages drawn into its sink must outlive the reading
    // and still be there for deliver().
    ReportWindowPrint print(output, pages);
    bool empty = false;
    const ActionResult done = RunAction(dm.prompt(), [&] {
        // The reading (and its hold on the connection) ends before anything is shown.
        DeliveryNoteReportReading reading = open();
        empty = reading.empty();
        if (!empty)
            render(reading.header(), [&reading](QVariantMap& row) { return reading.next(row); }, print.sink());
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
    print.deliver();
}

}  // namespace quorbit
