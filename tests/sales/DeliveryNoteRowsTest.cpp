/*
 * Exercises the writing of delivery note lines into the conduces table and compares the stored
 * rows column by column. Each test builds lines with Line, hands them to InsertDeliveryNoteRows or
 * WriteDeliveryNoteRow through the data module, and reads the table back with rows(). User and
 * inventory type are not part of a line: the written rows show the values SetUp put in the
 * session.
 */
#include "sales/DeliveryNoteRows.h"

#include "platform/Errors.h"
#include "session/DataModule.h"
#include "support/TestDatabase.h"

#include <ostream>

using namespace quorbit;
using namespace quorbit::test;

namespace {

// An empty schema; user ANA of company 01, location 01 and inventory type 01.
class DeliveryNoteRows : public DatabaseTest {
protected:
    Contents contents() const override { return Contents::Schema; }

    void SetUp() override
    {
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentInventoryType = "01";
        s.CurrentUser = "ANA";
        dm.AttachMainDatabase(db());
    }

    // Line `item` of note CD 5 of invoice FT 9.
    static DeliveryNoteRow Line(int item)
    {
        DeliveryNoteRow r;
        r.tdo_codigo = "CD";
        r.con_numero = 5;
        r.con_item = item;
        r.tdo_codigo_factura = "FT";
        r.fac_numero = 9;
        r.fac_fecha = QDate(2026, 12, 1);
        r.con_fecha = QDate(2026, 12, 2);
        r.hora_add = QTime(9, 30);
        r.alm_codigo = "01";
        r.art_codigo = "A1";
        r.unm_codigo = "UND";
        // Both quantities are equal on purpose of the 'N' checks below: a con_entregadas that
        // reaches con_cantidad does not turn con_ind_entregado to 'S'.
        r.con_cantidad = 2;
        r.con_entregadas = 2;
        return r;
    }

    // Ordered by item so that the tests can index the result: item 1 is at 0 and item 2 at 1.
    QList<Row> rows() { return db().rows("SELECT * FROM conduces ORDER BY con_item"); }

    Session s;
    // Declared after s, because members are built in declaration order: the session exists before
    // the module that receives it and outlives it.
    Tfdatamodulo dm{s, prompt};
};

// Without an address or stamps the row says 'N' and leaves their columns empty;
// with them it carries their date, time and the current user.
TEST_P(DeliveryNoteRows, StampsAndAddressAreWrittenOnlyWhenGiven)
{
    DeliveryNoteRow stamped = Line(2);
    stamped.con_direccion = "CALLE 1";
    stamped.started = DeliveryNoteStamp{QDate(2026, 12, 3), QTime(10, 0)};
    stamped.sent = DeliveryNoteStamp{QDate(2026, 12, 4), QTime(11, 0)};
    // The plain line and the stamped one go in one call, so a value carried over from one row to
    // the other would show.
    InsertDeliveryNoteRows(dm, {Line(1), stamped});

    const QList<Row> written = rows();
    ASSERT_EQ(written.size(), 2);
    const Row& plain = written.at(0);
    EXPECT_TRUE(plain.valueOf("con_direccion").isNull());
    for (const char* column : {"con_ind_iniciado", "con_ind_enviado", "con_ind_entregado"})
        EXPECT_EQ(plain.text(column), "N") << column;
    for (const char* column : {"con_fecha_iniciado", "usr_iniciado_por", "con_fecha_enviado", "usr_enviado_por"})
        EXPECT_TRUE(plain.valueOf(column).isNull()) << column;
    EXPECT_EQ(plain.text("usr_codigo_add"), "ANA");
    EXPECT_EQ(plain.text("tpi_codigo"), "01");
    EXPECT_EQ(plain.text("con_estado"), "A");

    const Row& full = written.at(1);
    EXPECT_EQ(full.text("con_direccion"), "CALLE 1");
    EXPECT_EQ(full.text("con_ind_iniciado"), "S");
    EXPECT_EQ(full.date("con_fecha_iniciado"), QDate(2026, 12, 3));
    EXPECT_EQ(full.text("usr_iniciado_por"), "ANA");
    EXPECT_EQ(full.text("con_ind_enviado"), "S");
    EXPECT_EQ(full.date("con_fecha_enviado"), QDate(2026, 12, 4));
    EXPECT_EQ(full.text("usr_enviado_por"), "ANA");
}

// Writing a row over one of its key replaces its columns; inserting one fails.
TEST_P(DeliveryNoteRows, AnExistingKeyIsReplacedByWriteAndRefusedByInsert)
{
    InsertDeliveryNoteRows(dm, {Line(1)});
    DeliveryNoteRow again = Line(1);
    again.con_cantidad = 3;
    WriteDeliveryNoteRow(dm, again);
    // Item 2 has no row yet, so here the same function has to add one. The two writes after the
    // first insert leave two rows, not three.
    WriteDeliveryNoteRow(dm, Line(2));
    const QList<Row> written = rows();
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(written.at(0).number("con_cantidad"), 3);
    EXPECT_THROW(InsertDeliveryNoteRows(dm, {Line(2)}), DatabaseError);
    EXPECT_EQ(rows().size(), 2);
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(DeliveryNoteRows);
