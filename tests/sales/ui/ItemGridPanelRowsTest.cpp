#include "sales/ui/ItemGridPanel.h"

#include "platform/ui/RuleGrid.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include <QTest>
#include <functional>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// The panel reads and writes only the rows whose cells changed since it last read or
// showed them: whatever changed the grid (a typed cell, a row taken out or put in the
// middle, the grid emptied), the document it reads back is what the grid shows.
class ItemGridPanelRows : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        dm.AttachMainDatabase(db());
        panel = std::make_unique<ItemGridPanel>(dm, doc);
        grid = panel->grid();
    }

    // Three lines A, B, C shown and read once.
    void showThree()
    {
        doc.lines.clear();
        for (const char* code : {"A", "B", "C"}) {
            SaleLine line;
            line.art_codigo = code;
            line.quantity = 1;
            line.price = 10;
            doc.lines << line;
        }
        panel->showLines();
        panel->readLines();
    }

    QStringList articlesRead()
    {
        panel->readLines();
        QStringList codes;
        for (const SaleLine& line : std::as_const(doc.lines))
            codes << line.art_codigo;
        return codes;
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    SaleDocument doc;
    std::unique_ptr<ItemGridPanel> panel;
    RuleGrid* grid = nullptr;
};

TEST_P(ItemGridPanelRows, TheDocumentReadBackIsWhatTheGridShows)
{
    const int article = 1;
    struct Case {
        const char* name;
        std::function<void()> change;
        QStringList read;
    };
    const Case cases[] = {
        {"a cell written", [&] { grid->setCell(1, article, "X"); }, {"A", "X", "C"}},
        {"a row taken out of the middle", [&] { grid->removeRow(1); }, {"A", "C"}},
        {"a row put in the middle", [&] { grid->insertRow(1); }, {"A", "", "B", "C"}},
        {"a row added at the end", [&] { grid->setRowCount(4); }, {"A", "B", "C", ""}},
        {"the last row taken off", [&] { grid->setRowCount(2); }, {"A", "B"}},
        {"the grid emptied", [&] { grid->clearContents(); }, {"", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showThree();
        c.change();
        EXPECT_EQ(articlesRead(), c.read);
    }

    // A document line changed by a rule is written again when shown; a line shown
    // unchanged keeps its cells.
    showThree();
    doc.lines[2].art_codigo = "Z";
    panel->showLines();
    EXPECT_EQ(grid->cell(2, article), "Z");
    EXPECT_EQ(articlesRead(), QStringList({"A", "B", "Z"}));
    grid->setCell(0, article, "Q");
    panel->showLines();
    EXPECT_EQ(grid->cell(0, article), "A") << "the document's line is shown again over the typed cell";
}

QUORBIT_ON_ALL_ENGINES(ItemGridPanelRows);

}  // namespace
