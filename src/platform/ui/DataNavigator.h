#pragma once

#include <QObject>
#include <QPointer>

class QAction;
class QToolBar;

namespace quorbit {

class DataSet;
class Prompt;

// The main window's shared data navigator: ten actions (first, prior, next, last, new,
// delete, edit, post, cancel, refresh) that work on the one data set a window points it
// at. The actions are enabled by that data set's state and position, and all are
// disabled while no data set is bound. Each action runs through the handler wrapper, so
// a refused post shows its message and leaves the row as it was.
class DataNavigator : public QObject {
    Q_OBJECT
public:
    enum class Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };

    // Fills `bar` with the ten actions and their hints ("Primer Registro", …).
    DataNavigator(QToolBar* bar, Prompt& prompt, QObject* parent = nullptr);

    // Points the navigator at a data set; nullptr detaches it. A window that is closed
    // or destroyed detaches itself (the pointer is also guarded).
    void bind(DataSet* dataSet);
    DataSet* dataSet() const;

    QAction* action(Button button) const;
    // What a click on the button does (tests call it).
    void click(Button button);

private:
    void updateActions();

    Prompt& m_prompt;
    QPointer<DataSet> m_dataSet;
    QAction* m_actions[10] = {};
};

}  // namespace quorbit
