#pragma once

#include <QAbstractItemModel>
#include <algorithm>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTabBar>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>
#include <QWidget>

namespace quorbit::test {

namespace window_fit_detail {

// A caption as it is drawn: the mnemonic's "&" left out ("&&" is one "&").
inline QString Drawn(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// The widest line of a caption in the widget's font.
inline int Advance(const QWidget& widget, const QString& text)
{
    int widest = 0;
    for (const QString& line : Drawn(text).split(QLatin1Char('\n')))
        widest = std::max(widest, widget.fontMetrics().horizontalAdvance(line));
    return widest;
}

// Inside a scrolled area other than the window's own: what it clips is scrolled to.
inline bool Scrolled(const QWidget& widget, const QWidget& window)
{
    for (const QWidget* w = widget.parentWidget(); w && w != &window; w = w->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(w))
            return true;
    return false;
}

inline QString Name(const QWidget& widget)
{
    const QString kind = QString::fromLatin1(widget.metaObject()->className());
    return widget.objectName().isEmpty() ? kind : kind + QLatin1Char(' ') + widget.objectName();
}

}  // namespace window_fit_detail

// What of a window shown in `room` (the main window's MDI area) a user cannot read or
// reach: the window (its MDI frame when it has one) larger than the room, and each
// caption shown that is not whole, that is a label's, a button's, a group box's, a
// tab's or a grid column's title wider (fontMetrics().horizontalAdvance) than the
// control, the tab or the column that shows it, a tab out of sight behind the tab
// bar's scroll buttons or past its end, or a caption lying outside the window. One
// line per fault naming the control, the caption and the widths; empty when
// everything fits. Call it once the window is shown and laid out.
inline QStringList WindowFitFaults(QWidget& window, const QSize& room)
{
    using namespace window_fit_detail;
    QStringList faults;
    QWidget* frame = qobject_cast<QMdiSubWindow*>(window.parentWidget()) ? window.parentWidget() : &window;
    if (frame->width() > room.width() || frame->height() > room.height())
        faults << QStringLiteral("%1: %2x%3 in a room of %4x%5")
                      .arg(Name(window))
                      .arg(frame->width())
                      .arg(frame->height())
                      .arg(room.width())
                      .arg(room.height());
    const auto caption = [&](const QWidget& control, const QString& text, int advance, int room) {
        if (advance > room)
            faults << QStringLiteral("%1 \"%2\": %3 wide in %4").arg(Name(control), Drawn(text)).arg(advance).arg(room);
    };
    const auto outside = [&](const QWidget& control, const QString& text) {
        if (Scrolled(control, window))
            return;
        const QRect at(control.mapTo(&window, QPoint(0, 0)), control.size());
        if (!window.rect().contains(at))
            faults << QStringLiteral("%1 \"%2\" lies outside the window").arg(Name(control), Drawn(text));
    };
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (!control->isVisibleTo(&window))
            continue;
        if (auto* label = qobject_cast<QLabel*>(control)) {
            if (label->text().isEmpty() || label->wordWrap() || Qt::mightBeRichText(label->text()))
                continue;
            caption(*label, label->text(), Advance(*label, label->text()),
                    label->contentsRect().width() - 2 * label->margin());
            outside(*label, label->text());
        } else if (auto* button = qobject_cast<QPushButton*>(control)) {
            if (button->text().isEmpty())
                continue;
            caption(*button, button->text(), Advance(*button, button->text()), button->width());
            outside(*button, button->text());
        } else if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control)) {
            auto* box = static_cast<QAbstractButton*>(control);
            // The indicator beside the text: the box needs what it asks for.
            caption(*box, box->text(), box->sizeHint().width(), box->width());
            outside(*box, box->text());
        } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
            caption(*group, group->title(), Advance(*group, group->title()), group->width());
            outside(*group, group->title());
        } else if (auto* bar = qobject_cast<QTabBar*>(control)) {
            // The tabs are seen between the bar's start and its scroll buttons, which
            // the bar shows only when its tabs do not fit.
            int end = bar->width();
            for (const QToolButton* scroll : bar->findChildren<QToolButton*>())
                if (scroll->isVisibleTo(bar))
                    end = std::min(end, scroll->x());
            for (int tab = 0; tab < bar->count(); ++tab) {
                if (!bar->isTabVisible(tab))
                    continue;
                const QRect at = bar->tabRect(tab);
                caption(*bar, bar->tabText(tab), Advance(*bar, bar->tabText(tab)), at.width());
                if (at.left() < 0 || at.right() >= end)
                    faults << QStringLiteral("%1 tab \"%2\" lies out of sight").arg(Name(*bar), Drawn(bar->tabText(tab)));
            }
            if (bar->count() > 0)
                outside(*bar, bar->tabText(0));
        } else if (auto* table = qobject_cast<QTableView*>(control)) {
            QHeaderView* header = table->horizontalHeader();
            if (!header->isVisibleTo(&window) || !table->model())
                continue;
            for (int column = 0; column < header->count(); ++column) {
                if (header->isSectionHidden(column) || header->sectionSize(column) <= 0)
                    continue;
                const QString title = table->model()->headerData(column, Qt::Horizontal).toString();
                caption(*table, title, Advance(*header, title), header->sectionSize(column));
            }
        }
    }
    return faults;
}

}  // namespace quorbit::test
