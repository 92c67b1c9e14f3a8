/*
 * Builds the navigator's ten buttons and keeps them in step with the bound data set. A click goes
 * from a QAction through click() to one call on the data set; the data set's signals come back to
 * updateActions(), which works out afresh which buttons are enabled. The table of looks, the
 * stored actions and the enabled flags are joined only by the Button value used as an index, so
 * their order must agree with the enum.
 */
#include "platform/ui/DataNavigator.h"

#include "platform/DataSet.h"
#include "platform/Prompt.h"
#include "platform/ActionHandler.h"

#include <QAction>
#include <QApplication>
#include <QStyle>
#include <QToolBar>

namespace quorbit {

namespace {

struct ButtonLook {
    const char* name;
    const char* hint;
    QStyle::StandardPixmap icon;
};

const ButtonLook kButtons[10] = {
    {"nbFirst", "Primer Registro", QStyle::SP_MediaSkipBackward},
    {"nbPrior", "Registro Anterior", QStyle::SP_MediaSeekBackward},
    {"nbNext", "Siguiente Registro", QStyle::SP_MediaSeekForward},
    {"nbLast", "Ultimo Registro", QStyle::SP_MediaSkipForward},
    {"nbInsert", "Insertar Registro", QStyle::SP_FileIcon},
    {"nbDelete", "Borrar Registro", QStyle::SP_TrashIcon},
    {"nbEdit", "Modificar Registro", QStyle::SP_FileDialogDetailedView},
    {"nbPost", "Grabar Registro", QStyle::SP_DialogSaveButton},
    {"nbCancel", "Cancelar Edición", QStyle::SP_DialogCancelButton},
    {"nbRefresh", "Refrescar Datos", QStyle::SP_BrowserReload},
};

// Deleting a row cannot be undone: the navigator asks first.
const QString kConfirmDelete = QStringLiteral("¿Borrar el registro?");

}  // namespace

DataNavigator::DataNavigator(QToolBar* bar, Prompt& prompt, QObject* parent)
    : QObject(parent)
    , m_prompt(prompt)
{
    // Without a tool bar the actions still exist: the application's style gives the icons and the
    // navigator owns them, so action() and click() work the same.
    QStyle* style = bar ? bar->style() : QApplication::style();
    for (int i = 0; i < 10; ++i) {
        const ButtonLook& look = kButtons[i];
        const QString hint = QString::fromUtf8(look.hint);
        auto* action = new QAction(style->standardIcon(look.icon), hint, bar ? static_cast<QObject*>(bar) : this);
        action->setObjectName(QString::fromLatin1(look.name));
        action->setToolTip(hint);
        // Stays off until updateActions() finds a reason to enable it; click() ignores a button
        // whose action is disabled.
        action->setEnabled(false);
        const auto button = Button(i);
        connect(action, &QAction::triggered, this, [this, button] { click(button); });
        if (bar)
            bar->addAction(action);
        m_actions[i] = action;
    }
}

void DataNavigator::bind(DataSet* dataSet)
{
    // Binding the same data set again must not connect a second time, or each of its signals would
    // run updateActions() twice.
    if (m_dataSet == dataSet) {
        updateActions();
        return;
    }
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    if (dataSet) {
        connect(dataSet, &DataSet::stateChanged, this, &DataNavigator::updateActions);
        connect(dataSet, &DataSet::currentChanged, this, &DataNavigator::updateActions);
        // The guarded pointer reads null by the time the data set says it is destroyed.
        connect(dataSet, &QObject::destroyed, this, &DataNavigator::updateActions);
    }
    updateActions();
}

DataSet* DataNavigator::dataSet() const { return m_dataSet; }

QAction* DataNavigator::action(Button button) const { return m_actions[int(button)]; }

void DataNavigator::click(Button button)
{
    DataSet* ds = m_dataSet;
    // Checked here as well because click() can be called directly, without a QAction that would
    // hold back a disabled button.
    if (!ds || !action(button)->isEnabled())
        return;
    RunAction(m_prompt, [&] {
        switch (button) {
        case Button::First: ds->first(); break;
        case Button::Prior: ds->prior(); break;
        case Button::Next: ds->next(); break;
        case Button::Last: ds->last(); break;
        case Button::Insert: ds->insert(); break;
        case Button::Delete:
            if (m_prompt.confirm(kConfirmDelete))
                ds->remove();
            break;
        case Button::Edit: ds->edit(); break;
        case Button::Post: ds->post(); break;
        case Button::Cancel: ds->cancel(); break;
        case Button::Refresh: ds->refresh(); break;
        }
    });
    // Run even when the step was declined or changed nothing, so the buttons do not depend on the
    // data set having sent a signal.
    updateActions();
}

void DataNavigator::updateActions()
{
    DataSet* ds = m_dataSet;
    // Each flag starts from `open`, and the table below tests hasRows before it asks for the
    // position, so a null data set is not dereferenced.
    const bool open = ds && ds->isOpen();
    const bool editing = open && ds->isEditing();
    const bool inserting = open && ds->state() == DataSetState::Insert;
    const bool hasRows = open && !ds->isEmpty();
    // Example: browsing on the first of three rows, First and Prior are off, Next and Last on.
    // While inserting, all four are on if there are rows, whatever the position.
    const bool enabled[10] = {
        hasRows && (!ds->atFirst() || inserting),  // First
        hasRows && (!ds->atFirst() || inserting),  // Prior
        hasRows && (!ds->atLast() || inserting),   // Next
        hasRows && (!ds->atLast() || inserting),   // Last
        open,                                      // Insert
        hasRows && !inserting,                     // Delete
        hasRows && !editing,                       // Edit
        editing,                                   // Post
        editing,                                   // Cancel
        open && !editing,                          // Refresh: would drop the change in progress
    };
    for (int i = 0; i < 10; ++i)
        m_actions[i]->setEnabled(enabled[i]);
}

}  // namespace quorbit
