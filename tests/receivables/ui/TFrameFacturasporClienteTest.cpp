/*
 * Drives the pending invoices frame inside a real host widget against a test database, through its
 * buttons and grid rather than its internals. The fixture stores instalments, builds the frame
 * under the host and connects both hand-over signals to a recorder. A test then opens the list for
 * a customer, clicks a button and compares what the recorder saw during the signal with the state
 * of the frame afterwards. Session, data module and database have to be ready before the frame is
 * built, and the host has to be gone before the database is torn down.
 */
#include "receivables/ui/TFrameFacturasporCliente.h"

#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "session/Session.h"
#include "support/TestDatabase.h"

#include <QPushButton>
#include <QTableWidget>
#include <QWidget>
#include <memory>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// What a host's own handlers see when the frame hands over.
struct HostSeen {
    int calls = 0;
    // Starts as true so that a later false can only come from a handler that ran and found the
    // frame hidden.
    bool frameVisible = true;
    QString type;
    QString number;
};

// The frame embedded in a host window on the sample company, the host's handlers
// connected as the contract says. Customer 2 owes on FT 5 and FF 9; customer 3 owes nothing.
class PendingInvoicesFrame : public DatabaseTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first because the lines below already use its database.
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        dm.AttachMainDatabase(db());
        prompt.watch(db());
        const QDate d(2025, 1, 10);
        instalment("FT", 5, 1, "01", "1234.50", d, d.addDays(30));
        // Two instalments of one invoice: the tests expect a single FF 9 row, with 600.00 pending,
        // 300.00 per instalment and the later due date.
        instalment("FF", 9, 1, "01", "300.00", d, d.addMonths(1));
        instalment("FF", 9, 2, "02", "300.00", d, d.addMonths(2));
        host = std::make_unique<QWidget>();
        // The host owns the frame as its Qt parent, so the raw pointers to the frame and its grid
        // are valid only until the host is destroyed.
        frame = new TFrameFacturasporCliente(dm, host.get());
        QObject::connect(frame, &TFrameFacturasporCliente::aceptarClicked, [this] { record(accepted); });
        QObject::connect(frame, &TFrameFacturasporCliente::cerrarClicked, [this] { record(closed); });
        grid = frame->findChild<QTableWidget*>("DBGrid1");
        ASSERT_NE(grid, nullptr);
        // A child reports itself visible only while its ancestors are. With the host shown,
        // isVisible() reflects the frame's own state.
        host->show();
    }

    void TearDown() override
    {
        // Destroys the frame with its open list while the data module and the database still
        // exist.
        host.reset();
        DatabaseTest::TearDown();
    }

    void instalment(const QString& type, qint64 number, int item, const QString& code, const QString& amount,
                    const QDate& date, const QDate& due)
    {
        db().insert(BaseTable("transacciones_cxc"),
                    Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", type}, {"cxc_codigo", number},
                        {"cxc_item", item}, {"pag_codigo", code}, {"clt_codigo", "2"}, {"cxc_balance", amount},
                        {"cxc_monto_original", amount}, {"cxc_fecha", date}, {"cxc_fecha_vence", due},
                        {"cxc_estado", "A"}});
    }

    // Reads the frame while the signal is being delivered, so the values show what is already
    // settled when a host's handler runs.
    void record(HostSeen& seen)
    {
        ++seen.calls;
        seen.frameVisible = frame->isVisible();
        seen.type = frame->chosenTdoCodigo();
        seen.number = frame->chosenCxcCodigo();
    }

    // Opens the list for the customer and shows the frame, as a host does.
    void open(const QString& customer)
    {
        frame->openQuery(customer);
        frame->show();
    }

    void click(const char* name) { frame->findChild<QPushButton*>(name)->click(); }

    // Dereferences the item of each cell, so the row must exist and be filled; callers assert the
    // row count first.
    QStringList rowTexts(int row) const
    {
        QStringList texts;
        for (int c = 0; c < grid->columnCount(); ++c)
            texts << grid->item(row, c)->text();
        return texts;
    }

    Session s;
    Tfdatamodulo dm{s, prompt};
    std::unique_ptr<QWidget> host;
    TFrameFacturasporCliente* frame = nullptr;
    QTableWidget* grid = nullptr;
    HostSeen accepted;
    HostSeen closed;
};

TEST_P(PendingInvoicesFrame, StartsHiddenAndListsTheCustomersInvoicesInQueryOrder)
{
    EXPECT_FALSE(frame->isVisible());
    open("2");
    ASSERT_EQ(grid->rowCount(), 2);
    QStringList headers;
    for (int c = 0; c < grid->columnCount(); ++c)
        headers << grid->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, QStringList({"cia_codigo", "loc_codigo", "tdo_codigo", "cxc_codigo", "fecha_factura",
                                    "fecha_vence_factura", "balance_pendiente", "descripcion_localidad",
                                    "monto_cuota"}));
    // FF 9 comes first although it was stored after FT 5. Its due date is that of the second
    // instalment, 10 January plus two months, and its balance is 300.00 + 300.00.
    EXPECT_EQ(rowTexts(0), QStringList({"01", "01", "FF", "9", "10/01/2025", "10/03/2025", "600.00",
                                        "LOCALIDAD DE EJEMPLO", "300.00"}));
    EXPECT_EQ(rowTexts(1), QStringList({"01", "01", "FT", "5", "10/01/2025", "09/02/2025", "1,234.50",
                                        "LOCALIDAD DE EJEMPLO", "1,234.50"}));
}

TEST_P(PendingInvoicesFrame, AceptarHidesThenHandsTheChosenRowToTheHost)
{
    open("2");
    grid->setCurrentCell(1, 2);
    click("buttonAceptar");
    EXPECT_EQ(accepted.calls, 1);
    EXPECT_FALSE(accepted.frameVisible);
    EXPECT_EQ(accepted.type, "FT");
    EXPECT_EQ(accepted.number, "5");
    EXPECT_EQ(closed.calls, 0);
    // The list stays open on that row.
    EXPECT_TRUE(frame->isOpen());
    EXPECT_EQ(frame->chosenCxcCodigo(), "5");
}

TEST_P(PendingInvoicesFrame, CerrarClosesTheListSoNoRowIsChosen)
{
    open("2");
    click("AdvToolButton1");
    EXPECT_EQ(closed.calls, 1);
    EXPECT_FALSE(closed.frameVisible);
    // The recorder read these inside the handler, so the list was already closed when the host was
    // told.
    EXPECT_EQ(closed.type, "");
    EXPECT_EQ(closed.number, "");
    EXPECT_EQ(accepted.calls, 0);
    EXPECT_FALSE(frame->isOpen());
    EXPECT_EQ(grid->rowCount(), 0);
}

TEST_P(PendingInvoicesFrame, CustomerWithoutPendingInvoicesHandsOverEmptyTypeAndNumber)
{
    open("2");
    open("3");  // the first customer's rows do not stay
    EXPECT_EQ(grid->rowCount(), 0);
    click("buttonAceptar");
    EXPECT_EQ(accepted.calls, 1);
    EXPECT_EQ(accepted.type, "");
    EXPECT_EQ(accepted.number, "");
}

TEST_P(PendingInvoicesFrame, ListsOnlyTheCurrentCompany)
{
    // Same customer code and document type as an invoice of company 01, so only the company can
    // tell them apart.
    db().insert(BaseTable("transacciones_cxc"),
                Row{{"cia_codigo", "02"}, {"loc_codigo", "01"}, {"tdo_codigo", "FT"}, {"cxc_codigo", 77},
                    {"cxc_item", 1}, {"pag_codigo", "01"}, {"clt_codigo", "2"}, {"cxc_balance", "50.00"},
                    {"cxc_estado", "A"}});
    db().insert(BaseTable("tipos_documentos"), Row{{"cia_codigo", "02"}, {"tdo_codigo", "FT"}, {"tdo_tipo", "FT"},
                                                   {"tdo_debito_credito", "D"}});
    // Changed after the frame was built: the company has to be taken from the session when the
    // list opens, not at construction.
    s.CurrentCompany = "02";
    open("2");
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(rowTexts(0).mid(0, 4), QStringList({"02", "01", "FT", "77"}));
}

// TEST_P bodies run only once their suite is instantiated, so this line has to follow the
// fixture's tests.
QUORBIT_ON_ALL_ENGINES(PendingInvoicesFrame);

}  // namespace
