/*
 * Runs the search dialog that fits a field code and puts the chosen code into the given control.
 * The lookup is prepared first, then one modal window is run and read. The value is written only
 * if the dialog was accepted, the value is not empty and the control still exists.
 */
#include "session/ui/SearchByFieldCode.h"

#include "session/FieldLookup.h"
#include "session/ui/ArticleSearchWindow.h"
#include "session/ui/CustomerSearchWindow.h"
#include "session/ui/FieldLookupWindow.h"

#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>

namespace quorbit {

namespace {

// Other widget types are left unchanged.
void writeBack(QWidget* focused, const QString& value)
{
    if (auto* edit = qobject_cast<QLineEdit*>(focused)) {
        edit->setText(value);
    } else if (auto* grid = qobject_cast<QTableWidget*>(focused)) {
        const int row = grid->currentRow();
        const int column = grid->currentColumn();
        // Without a current cell the indexes are -1.
        if (row < 0 || column < 0)
            return;
        // A cell never filled may have no item; the table takes ownership of the new one.
        if (QTableWidgetItem* cell = grid->item(row, column))
            cell->setText(value);
        else
            grid->setItem(row, column, new QTableWidgetItem(value));
    }
}

}  // namespace

void SearchByFieldCode(SessionContext ctx, QWidget* focused, const QString& fieldCode, QWidget* parent)
{
    // exec() runs an event loop in which the control may be deleted; the pointer then becomes
    // null.
    const QPointer<QWidget> target(focused);
    const FieldLookupSource source = PrepareFieldLookup(ctx, fieldCode);
    QString chosen;
    bool accepted = false;
    switch (SearchWindowOf(fieldCode)) {
    case FieldSearchWindow::Articles: {
        TFConsultarArticulos window(ctx, parent);
        accepted = window.exec() == QDialog::Accepted;
        chosen = window.articleCode();
        break;
    }
    case FieldSearchWindow::Customers: {
        TFConsultarClientes window(ctx, parent);
        accepted = window.exec() == QDialog::Accepted;
        const bool cedula = source.fieldCode == QLatin1String("CLT_CEDULA") && qobject_cast<QLineEdit*>(focused);
        chosen = cedula ? window.customerCedula() : window.customerCode();
        break;
    }
    case FieldSearchWindow::Generic: {
        TFConsultaEstandar window(ctx, parent);
        accepted = window.exec() == QDialog::Accepted;
        chosen = window.code();
        break;
    }
    }
    // An empty grid accepted gives nothing to write.
    if (accepted && !chosen.isEmpty() && target)
        writeBack(target, chosen);
}

}  // namespace quorbit
