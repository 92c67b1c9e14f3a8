/*
 * Renders two customer invoice formats in their point-of-sale style and checks items of the
 * resulting document by name. Both tests load the fixture's invoice 7 after preparing its data, so
 * what they check has passed through the loader as well as the layout.
 */
#include "output/CustomerFormatLayouts.h"

#include "output/CustomerFormatFixture.h"

#include <gtest/gtest.h>

namespace quorbit::test {
namespace {

using PosCustomerFormatTest = CustomerFormatFixture;

TEST_P(PosCustomerFormatTest, Formato0001SectorLineAddsTheProvince)
{
    CustomerFormat0001 pos(CustomerFormatStyle::PointOfSale);
    struct Case {
        const char* name;
        QString province;
        QString sector;
        QString expected;
    };
    const Case cases[] = {
        {"province and sector", "SD", "NAC", "ENSANCHE NACO, SANTO DOMINGO"},
        {"province only", "SD", "", ", SANTO DOMINGO"},
        {"neither", "", "", ""},
    };
    for (const Case& c : cases) {
        db().execute("UPDATE clientes SET pro_codigo = ?, sec_codigo = ? WHERE cia_codigo = ? AND clt_codigo = ?",
                     {c.province, c.sector, "01", "4"});
        // Loaded inside the loop, because the case has just rewritten the customer's province and
        // sector codes.
        const CustomerFormatInvoice inv = load(7);
        EXPECT_EQ(textOf(pos.render(ctx(), inv), "lblclt_sector0001"), c.expected) << c.name;
        if (!c.sector.isEmpty()) {
            EXPECT_EQ(textOf(format1.render(ctx(), inv), "lblclt_sector0001"), "ENSANCHE NACO")
                << "the invoice screen's copy prints the sector alone";
        }
    }
}

TEST_P(PosCustomerFormatTest, Formato0004ShowsTheSeparatorFromThe24thLine)
{
    CustomerFormat0004 pos(CustomerFormatStyle::PointOfSale);
    moreLines(3, 30);
    const ReportDocument doc = pos.render(ctx(), load(7));
    int rules = 0;
    int lines = 0;
    for (const ReportItem& item : doc.pages.value(0).items) {
        rules += item.name == "sDetalle";
        lines += item.name == "Dfa_cantidad";
    }
    ASSERT_GE(lines, 24);
    EXPECT_EQ(rules, lines - 23) << "one rule under each line of the page from the 24th on";
}

QUORBIT_ON_ALL_ENGINES(PosCustomerFormatTest);

}  // namespace
}  // namespace quorbit::test
