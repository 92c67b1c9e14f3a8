#include "sales/ui/Tfframeprefacturas.h"

#include "sales/ui/PreInvoicePickerFixture.h"

#include <QCheckBox>
#include <QTableWidget>
#include <ostream>

using namespace quorbit;
using namespace quorbit::test;

namespace {

using PreInvoicePicker = PreInvoicePickerTest;

// Marks belong to pre-invoices: a new search shows a marked pre-invoice marked at its
// new row, leaves the row it stood at unmarked, and "Aceptar" takes only marked
// pre-invoices of the result.
TEST_P(PreInvoicePicker, ThePickersMarksFollowThePreInvoices)
{
    preInvoice(1, "3", "0001");
    preInvoice(2, "3", "0002", {{"prf_estado", "A"}});
    preInvoice(5, "3", "0003");
    Tfframeprefacturas frame(dm);
    search(&frame, "Todas");
    EXPECT_TRUE(frame.findChild<QCheckBox*>("chkFacturadas")->isChecked()) << "neither box: both ticked";
    EXPECT_TRUE(frame.findChild<QCheckBox*>("chkNoFacturadas")->isChecked());
    ASSERT_EQ(numbers(&frame), (QList<qint64>{1, 2, 5}));
    frame.DBGrids1DblClick(1);

    search(&frame, "Autorizadas");
    ASSERT_EQ(numbers(&frame), QList<qint64>{2});
    auto* grid = frame.findChild<QTableWidget*>("DBGrids1");
    EXPECT_EQ(grid->item(0, 0)->background().color(), QColor(0xC0, 0xC0, 0xC0));

    search(&frame, "Pendientes");
    ASSERT_EQ(numbers(&frame), (QList<qint64>{1, 5}));
    EXPECT_EQ(grid->item(1, 0)->background().style(), Qt::NoBrush) << "the row PF-2 stood at";
    frame.btn1Click();
    EXPECT_TRUE(frame.picked().isEmpty());

    search(&frame, "Todas");
    frame.DBGrids1DblClick(2);
    frame.btn1Click();
    EXPECT_EQ(frame.picked(), (QList<PreInvoiceKey>{{"PF", 2}, {"PF", 5}}));
    EXPECT_EQ(frame.orderNumbers(), "OC-2\nOC-5");
    frame.DBGrids1DblClick(1);
    frame.btn1Click();
    EXPECT_EQ(frame.picked(), (QList<PreInvoiceKey>{{"PF", 5}}));
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(PreInvoicePicker);
