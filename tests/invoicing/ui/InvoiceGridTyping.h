#pragma once

#include <QCoreApplication>
#include <QTableWidget>
#include <QTest>

#include <initializer_list>

namespace quorbit::test {

// Types one line into an invoice window's grid (sgDetalle) from its first cell, as a
// user does: each text in its cell closed by Enter (the warehouse, the article, the
// quantity), then Enter twice more to pass the rest of the line.
inline void TypeInvoiceLine(QTableWidget* grid, std::initializer_list<const char*> texts)
{
    grid->setFocus();
    QCoreApplication::processEvents();
    grid->setCurrentCell(0, 0);
    for (const char* text : texts) {
        QTableWidgetItem* item = grid->currentItem();
        if (!item)
            grid->setItem(grid->currentRow(), grid->currentColumn(), item = new QTableWidgetItem);
        item->setText(QString::fromLatin1(text));
        QTest::keyClick(grid, Qt::Key_Return);
    }
    QTest::keyClick(grid, Qt::Key_Return);
    QTest::keyClick(grid, Qt::Key_Return);
}

}  // namespace quorbit::test
