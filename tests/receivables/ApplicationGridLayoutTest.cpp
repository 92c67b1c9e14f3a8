#include "receivables/ApplicationGridLayout.h"
#include "receivables/ApplicationLines.h"
#include "receivables/NoteGridRules.h"
#include "receivables/ReceiptGridRules.h"
#include "receivables/ReceiptQueue.h"

#include <gtest/gtest.h>

using namespace quorbit;

namespace {

Money M(const char* text) { return Money::parse(QString::fromLatin1(text)); }

// A line on FC-100's instalment 01 with its balance, capital, discount and what is left.
ReceiptLine InstalmentLine()
{
    ReceiptLine line;
    line.tdo_codigo = "FC";
    line.cxc_codigo = "100";
    line.pag_codigo = "01";
    line.fecha_vence = QDate(2025, 1, 10);
    line.balance = M("1234.5");
    line.capitalDiscount = M("5");
    line.capital = M("1000");
    line.balanceAfter = M("229.5");
    return line;
}

// The rules name their columns by number (a refusal's focus, the row entry's last
// column): each window's layout keeps every field where its rules look for it.
TEST(ApplicationGridLayout, EachLayoutKeepsTheColumnsItsRulesName)
{
    struct Case {
        const char* layout;
        ApplicationGridLayout grid;
        int columns;
        std::vector<std::pair<ApplicationField, int>> at;
    } cases[] = {
        {"receipt", ReceiptApplicationLayout(), 16,
         {{ApplicationField::Type, ColType}, {ApplicationField::Instalment, ColInstalment},
          {ApplicationField::LateFeeDiscount, ColLateFeeDiscount}, {ApplicationField::CapitalDiscount, ColCapitalDiscount},
          {ApplicationField::Capital, ColCapital}, {ApplicationField::BalanceAfter, ColBalanceAfter},
          {ApplicationField::Currency, ColCurrency}, {ApplicationField::DocumentBalance, ColDocumentBalance},
          {ApplicationField::Authorisation, ColAuthorisation}}},
        {"note", NoteApplicationLayout(), 11,
         {{ApplicationField::LateFeeCollected, NoteColCharge}, {ApplicationField::CapitalDiscount, NoteColDiscount},
          {ApplicationField::Capital, NoteColApplied}, {ApplicationField::BalanceAfter, NoteColBalanceAfter},
          {ApplicationField::InvoiceNcf, NoteColInvoiceNcf}}},
        {"queue", QueueApplicationLayout(), 13,
         {{ApplicationField::LateFee, QueueColFee}, {ApplicationField::CapitalDiscount, QueueColDiscount},
          {ApplicationField::Capital, QueueColApplied}, {ApplicationField::DocumentBalance, QueueColDocumentBalance}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        EXPECT_EQ(c.grid.count(), c.columns);
        for (const auto& [field, column] : c.at)
            EXPECT_EQ(c.grid.column(field), column);
    }
}

// What a row shows reads back into the same line, through every column of a layout.
TEST(ApplicationGridLayout, ALineWrittenIntoARowReadsBack)
{
    ReceiptLine line = InstalmentLine();
    line.lateFee = M("12.34");
    line.documentBalance = M("229.5");
    line.authorisation = "S";
    const ApplicationGridLayout grid = ReceiptApplicationLayout();
    ReceiptLine read;
    for (const ApplicationColumn& column : grid.columns)
        SetLineField(read, column.field, LineFieldText(line, column.field), [](const QString& text) {
            return Money::parse(QString(text).remove(QLatin1Char(',')));
        });
    EXPECT_EQ(read, line);
    EXPECT_EQ(LineFieldText(line, ApplicationField::Pending), "1,234.50");
    EXPECT_FALSE(LineShowsNothing(grid, line));
    EXPECT_TRUE(LineShowsNothing(grid, ReceiptLine{}));
}

// The columns every stored application line writes read back into the line.
TEST(ApplicationLines, StoredColumnsReadBack)
{
    ReceiptLine line = InstalmentLine();
    line.lateFeeCollected = M("5");
    const Row stored = ApplicationLineColumns(QDate(2025, 3, 1), line);
    EXPECT_EQ(stored.date("dcc_fecha"), QDate(2025, 3, 1));
    EXPECT_EQ(ReadApplicationLine(stored), line);
}

}  // namespace
