#pragma once

#include "invoicing/InvoiceHeader.h"
#include "sales/SaleDocument.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;

namespace quorbit {

class Prompt;

// The invoice screen's header "pnlEncabezado": the boxes of the document type,
// number, date, customer, seller, term, cash box, currency, fiscal receipt type,
// reference, credit application and concept, laid out in columns of eight rows. Each
// box with an exit rule runs it when the cursor leaves it for another control of the
// window; Enter or Tab in the last box goes down into the item grid. A screen of the
// invoice's family adds its own boxes (addField) into the layout and the Enter walk,
// each with its exit rule.
class InvoiceHeaderPanel : public QWidget {
    Q_OBJECT
public:
    // What a screen adds to the header: a box (and, beside it, a read-only
    // description box), placed after the box `after` in the layout and in the Enter
    // walk. `read` takes the box's text into the document, `show` gives it back.
    struct Field {
        QString box;                  // objectName of the box
        QString caption;              // its caption ("" for none)
        QString captionName;          // objectName of the caption
        QString description;          // objectName of a description box beside it, or ""
        QString after;                // the box it follows
        std::function<bool()> exit;   // its exit rule; false when the box refused
        std::function<void(SaleDocument& doc, const QString& text)> read;
        std::function<QString(const SaleDocument& doc)> show;
    };

    InvoiceHeaderPanel(Prompt& prompt, QWidget* parent);

    // The boxes by objectName (the header's and those a field added).
    QLineEdit* box(const QString& name) const { return m_boxes.value(name); }
    const QHash<QString, QLineEdit*>& boxes() const { return m_boxes; }

    // The exit rule of a box; none: the box is left without a check.
    void setExit(const QString& box, std::function<bool()> exit);
    void removeExit(const QString& box);
    // The exit of `widget` when it is one of the header's boxes with an exit.
    std::function<bool()> exitOf(const QObject* widget) const { return m_exits.value(widget); }
    // While this answers true (an exit is running) leaving a box checks nothing.
    void setExitsHeld(std::function<bool()> held) { m_exitsHeld = std::move(held); }
    // Enter or Tab in the last box of the header.
    void setLeaveToGrid(std::function<void()> leave) { m_leaveToGrid = std::move(leave); }

    // Adds a field; the header's layout is made by layOut, after the fields are added.
    QLineEdit* addField(const Field& field);
    void layOut();

    // The header's boxes into the document, and the document and its display texts
    // into the boxes. The date and the rate are taken by their exits, which check them.
    void readDocument(SaleDocument& doc) const;
    void showDocument(const SaleDocument& doc, const InvoiceHeaderView& view);

    // Whether `event` is the cursor leaving a box for another control of the window
    // (not a message box or another window taking the focus for a while): when a
    // box's exit runs.
    static bool LeavesBox(const QEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Line {
        QString caption;
        QString captionName;
        QString box;
        QString description;
    };
    QLineEdit* addBox(const QString& name);
    // The header's boxes after `left` and before `next` in the Tab order that Tab
    // passes by now (closed, read-only or hidden).
    QList<QLineEdit*> closedBoxesBetween(QObject* left, QWidget* next) const;

    Prompt& m_prompt;
    QHash<QString, QLineEdit*> m_boxes;
    QHash<const QObject*, std::function<bool()>> m_exits;
    QList<Line> m_lines;  // as laid out
    QList<Field> m_fields;
    std::function<bool()> m_exitsHeld;
    std::function<void()> m_leaveToGrid;
    QLabel* m_rncCaption = nullptr;
    QLabel* m_conversion = nullptr;  // lblConversion
};

}  // namespace quorbit
