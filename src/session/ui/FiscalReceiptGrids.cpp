#include "session/ui/FiscalReceiptGrids.h"

#include "session/Session.h"

#include <QEvent>
#include <QStyledItemDelegate>
#include <QTableWidget>

namespace quorbit {

namespace {

// Cells of the column open no editor.
class NoEditor : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }
};

// Names the lookup of the grid's current column whenever the grid has the focus or
// its current cell moves (another window may have named its own meanwhile).
class LookupFieldOfGrid : public QObject {
public:
    LookupFieldOfGrid(Session& session, QTableWidget* grid, int ncfColumn)
        : QObject(grid)
        , m_session(session)
        , m_grid(grid)
        , m_ncfColumn(ncfColumn)
    {
        grid->installEventFilter(this);
        connect(grid, &QTableWidget::currentCellChanged, this, [this] { update(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_grid && event->type() == QEvent::FocusIn)
            update();
        return false;
    }

private:
    void update()
    {
        m_session.SearchFieldOfGrid =
            m_grid->currentColumn() == m_ncfColumn ? QStringLiteral("NCF_CODIGO") : QString();
    }

    Session& m_session;
    QTableWidget* m_grid;
    int m_ncfColumn;
};

}  // namespace

void MakeNcfColumnSearchable(Session& session, QTableWidget* grid, int ncfColumn)
{
    // Tag 99 enables the main window's search button while the grid has the focus.
    grid->setProperty("tag", 99);
    grid->setItemDelegateForColumn(ncfColumn, new NoEditor(grid));
    new LookupFieldOfGrid(session, grid, ncfColumn);
}

}  // namespace quorbit
