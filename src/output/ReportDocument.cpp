/*
 * Finds the items of a rendered report by name and lists a page's texts in reading order. The
 * pointers returned lead into the document's own lists, so they hold only while the document lives
 * and its pages are not changed.
 */
#include "output/ReportDocument.h"

#include <algorithm>

namespace quorbit {

const ReportItem* ReportDocument::find(const QString& name, int page) const
{
    if (page < 0 || page >= pages.size())
        return nullptr;
    for (const ReportItem& item : pages[page].items)
        if (item.name == name)
            return &item;
    return nullptr;
}

QList<const ReportItem*> ReportDocument::findAll(const QString& name) const
{
    QList<const ReportItem*> found;
    for (const ReportPage& page : pages)
        for (const ReportItem& item : page.items)
            if (item.name == name)
                found.append(&item);
    return found;
}

QStringList ReportDocument::texts(int page) const
{
    if (page < 0 || page >= pages.size())
        return {};
    QList<const ReportItem*> items;
    for (const ReportItem& item : pages[page].items)
        if (item.kind == ReportItemKind::Text)
            items.append(&item);
    std::stable_sort(items.begin(), items.end(), [](const ReportItem* a, const ReportItem* b) {
        // The 1 is added because qFuzzyCompare is relative and useless near 0; tops equal but for
        // rounding count as one line, read from left to right.
        if (!qFuzzyCompare(a->rectMm.top() + 1, b->rectMm.top() + 1))
            return a->rectMm.top() < b->rectMm.top();
        return a->rectMm.left() < b->rectMm.left();
    });
    QStringList texts;
    for (const ReportItem* item : items)
        texts.append(item->text);
    return texts;
}

}  // namespace quorbit
