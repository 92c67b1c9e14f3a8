#pragma once

#include "output/ReportDocument.h"

#include <QStringList>

namespace quorbit::test {

// Every item of every page of a rendered report as a line of text: its page, kind,
// name, text, place and size, and how it is drawn. Two documents drawn alike give the
// same lines; a test that compares two ways of drawing one report compares these.
inline QStringList ReportItemLines(const ReportDocument& doc)
{
    QStringList items;
    for (qsizetype p = 0; p < doc.pages.size(); ++p)
        for (const ReportItem& item : doc.pages[p].items)
            items << QStringLiteral("%1|%2|%3|%4|%5,%6,%7,%8|%9|%10|%11")
                         .arg(p)
                         .arg(int(item.kind))
                         .arg(item.name, item.text)
                         .arg(item.rectMm.left(), 0, 'f', 3)
                         .arg(item.rectMm.top(), 0, 'f', 3)
                         .arg(item.rectMm.width(), 0, 'f', 3)
                         .arg(item.rectMm.height(), 0, 'f', 3)
                         .arg(item.font.bold)
                         .arg(item.font.underline)
                         .arg(int(item.align));
    return items;
}

}  // namespace quorbit::test
