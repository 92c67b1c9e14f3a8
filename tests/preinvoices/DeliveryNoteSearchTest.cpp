/*
 * Runs the delivery-note search against a prepared database on each engine and checks its results,
 * its refusals and the SQL behind it. Most tests pass a DeliveryNoteCriteria to the fixture's
 * search(), which either returns lines or throws a Refusal holding a message and the field to
 * focus. The lines are then compared as short keys or column by column, and split into notes. Two
 * tests take the query from BuildDeliveryNoteQuery instead, to look at its bound values and at the
 * index SQLite chooses. The expected values depend on the invoices and notes the shared fixture
 * creates.
 */
#include "preinvoices/DeliveryNotePrintFixture.h"
#include "preinvoices/DeliveryNoteSearch.h"
#include "platform/TableDef.h"
#include "schema/BaseSchema.h"

namespace quorbit::test {
namespace {

// Turns item 2 of note 1 of type CD into "CD 1/2". The order of the lines is kept, so comparing
// two key lists checks the sorting as well as the contents.
QStringList lineKeys(const QList<DeliveryNoteLine>& lines)
{
    QStringList keys;
    for (const DeliveryNoteLine& l : lines)
        keys << QStringLiteral("%1 %2/%3").arg(l.tdo_codigo).arg(l.con_numero).arg(l.con_item);
    return keys;
}

// A note number is enough by itself; otherwise both the type and the number of the invoice are
// needed, and the remaining fields only narrow the result.
TEST_P(DeliveryNotePrintTest, SearchFindsTheNotesItsFilledFieldsSelect)
{
    struct Case {
        const char* name;
        // Filled by position: invoice type, invoice number, note number, date from, date to,
        // warehouse, customer.
        DeliveryNoteCriteria criteria;
        QStringList lines;  // "type number/item"; empty: refused
        QString refusal;
        // Empty when the search ran but matched nothing, since no single field is to blame then.
        QString focus;
    };
    const QString noType = "Debe especificar un tipo de factura.!";
    const QString noInvoice = "Debe especificar un número de factura.!";
    const QString none = "No se encontraron registros con estos criterios.!";
    // Invoice FT 1001 has note 1 with two lines and note 2 with one line from warehouse 02;
    // invoice FC 1002 has note 3. Filled fields must hold together, so note 3 with FT 1001 finds
    // nothing. With all fields empty the missing type is reported before the missing number.
    const Case cases[] = {
        {"a note number alone", {"", "", "2", "", "", "", ""}, {"CD 2/1"}, "", ""},
        {"a type with an invoice number", {"FT", "1001", "", "", "", "", ""}, {"CD 1/1", "CD 1/2", "CD 2/1"}, "", ""},
        {"nothing", {"", "", "", "", "", "", ""}, {}, noType, "edittdo_codigo"},
        {"an invoice number without type", {"", "1001", "", "", "", "01", "C1"}, {}, noType, "edittdo_codigo"},
        {"a type without invoice number", {"FT", "", "", "15/03/2026", "", "", ""}, {}, noInvoice, "editfad_codigod"},
        {"a date range around the invoice", {"FT", "1001", "", "15/03/2026", "15/03/2026", "", ""},
         {"CD 1/1", "CD 1/2", "CD 2/1"}, "", ""},
        {"a date range after the invoice", {"FT", "1001", "", "16/03/2026", "", "", ""}, {}, none, ""},
        {"a date range before the invoice", {"FT", "1001", "", "", "14/03/2026", "", ""}, {}, none, ""},
        {"a warehouse", {"FT", "1001", "", "", "", "02", ""}, {"CD 2/1"}, "", ""},
        {"a customer code holding a quote", {"FC", "1002", "", "", "", "", "O'NEIL"}, {"CD 3/1"}, "", ""},
        {"another customer", {"FC", "1002", "", "", "", "", "C1"}, {}, none, ""},
        {"a note number of another invoice", {"FT", "1001", "3", "", "", "", ""}, {}, none, ""},
        {"no such invoice", {"FT", "9999", "", "", "", "", ""}, {}, none, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const QList<DeliveryNoteLine> lines = search(c.criteria);
            EXPECT_EQ(lineKeys(lines), c.lines);
            // Reached only when nothing was thrown. Without it, a search that returned an empty
            // list instead of refusing would pass, because refused cases also expect no lines.
            EXPECT_TRUE(c.refusal.isEmpty()) << "expected the refusal " << c.refusal.toStdString();
        } catch (const Refusal& r) {
            // Also fails a case that should have found lines, as its expected refusal is empty.
            EXPECT_EQ(r.text(), c.refusal);
            EXPECT_EQ(r.focus(), c.focus);
        }
    }
    // Refusals must arrive as exceptions only; a message shown through the prompt as well would
    // appear twice to the user.
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
}

// A number or a date typed wrong is refused with its field's name, before any search.
TEST_P(DeliveryNotePrintTest, SearchRefusesANumberThatIsNotWholeAndADateThatIsNoDate)
{
    struct Case {
        const char* name;
        DeliveryNoteCriteria criteria;
        QString focus;
        QString text;
    };
    // The message repeats the text as typed. 31/02/2026 has the right shape but is no calendar
    // day, and the twenty-digit number is all digits but does not fit a 64-bit integer.
    const Case cases[] = {
        {"an invoice number with decimals", {"FT", "1001.5", "", "", "", "", ""}, "editfad_codigod",
         "El número de factura debe ser un número entero: 1001.5"},
        {"an invoice number with SQL", {"FT", "1001 OR 1=1", "", "", "", "", ""}, "editfad_codigod",
         "El número de factura debe ser un número entero: 1001 OR 1=1"},
        {"a note number with letters", {"", "", "2a", "", "", "", ""}, "editcon_numero",
         "El número de conduce debe ser un número entero: 2a"},
        {"a note number past 64 bits", {"", "", "99999999999999999999", "", "", "", ""}, "editcon_numero",
         "El número de conduce debe ser un número entero: 99999999999999999999"},
        {"a date from that is no date", {"FT", "1001", "", "31/02/2026", "", "", ""}, "editFAD_Fechad",
         "Fecha no válida: 31/02/2026"},
        {"a date to that is no date", {"FT", "1001", "", "", "mañana", "", ""}, "editFAD_fechah",
         "Fecha no válida: mañana"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            search(c.criteria);
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "not refused";
        } catch (const Refusal& r) {
            EXPECT_EQ(r.focus(), c.focus);
            EXPECT_EQ(r.text(), c.text);
        }
    }
    // For this business type the same field is called "retiro" instead of "conduce" in the
    // message. It is set after the loop because the cases above expect the other word.
    session.CompanyBusinessType = "FERRETERIA";
    try {
        search({"", "", "2a", "", "", "", ""});
        ADD_FAILURE() << "not refused";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.text(), "El número de retiro debe ser un número entero: 2a");
    }
}

// Each line carries the columns the report and the ticket print, the invoice's
// breakdown among them (0 and no date for an invoice without one).
TEST_P(DeliveryNotePrintTest, SearchLinesCarryTheJoinedColumns)
{
    const QList<DeliveryNoteLine> credit = notesOfInvoice();
    // Stops the test here if lines are missing, since the at() calls below need indexes 0 and 2 to
    // exist.
    ASSERT_EQ(credit.size(), 3);
    const DeliveryNoteLine& l = credit.at(0);
    EXPECT_EQ(l.cia_descripcion, "EMPRESA DE PRUEBA");
    EXPECT_EQ(l.cia_slogan, "Todo para su hogar");
    EXPECT_EQ(l.loc_descripcion, "PRINCIPAL");
    EXPECT_EQ(l.loc_fax, "809-555-0199");
    EXPECT_EQ(l.con_fecha, QDate(2026, 3, 15));
    EXPECT_EQ(l.fac_fecha, QDate(2026, 3, 15));
    EXPECT_EQ(l.hora_add, QTime(10, 30));
    EXPECT_EQ(l.con_cantidad, 2.0);
    EXPECT_EQ(l.tdo_descripcion, "CONDUCE DE ENTREGA");
    EXPECT_EQ(l.tdo_ind_encabezados, "S");
    EXPECT_TRUE(l.printsOnTicket());
    EXPECT_FALSE(l.tdo_vista_previa);
    EXPECT_EQ(l.tdo_msg_pie_pagina, "Revise su mercancía");
    EXPECT_EQ(l.tdo_descripcion_factura, "FACTURA A CREDITO");
    EXPECT_EQ(l.tdo_afecta_cxc, "S");
    EXPECT_EQ(l.alm_descripcion, "PRINCIPAL");
    EXPECT_EQ(l.art_descripcion, "Nevera 14 pies");
    EXPECT_EQ(l.art_referencia, "NV-14");
    EXPECT_EQ(l.ven_nombre, "Juan Pérez");
    EXPECT_EQ(l.con_entregado_a, "Pedro Almonte");
    EXPECT_FALSE(l.con_ind_impreso);
    EXPECT_EQ(l.fac_completivo_inicial, Money::parse("1500.00"));
    EXPECT_EQ(l.fac_vence_completivo, QDate(2026, 4, 15));
    EXPECT_EQ(l.fac_inicial_nopagado, Money::parse("250.50"));
    EXPECT_EQ(l.fac_vence_inicial_npag, QDate(2026, 3, 30));
    // The third line is CD 2/1, the one delivered from the second warehouse.
    EXPECT_EQ(credit.at(2).alm_descripcion, "PATIO");

    // Note 3 belongs to the cash invoice, which has no breakdown, vehicle or driver. The line must
    // still be found, with those columns empty.
    const QList<DeliveryNoteLine> cash = search({"", "", "3", "", "", "", ""});
    ASSERT_EQ(cash.size(), 1);
    EXPECT_EQ(cash.at(0).tdo_afecta_cxc, "N");
    EXPECT_EQ(cash.at(0).fac_completivo_inicial, Money());
    EXPECT_FALSE(cash.at(0).fac_vence_completivo.isValid());
    EXPECT_TRUE(cash.at(0).mtr_descripcion.isEmpty());
    EXPECT_TRUE(cash.at(0).cho_nombres.isEmpty());
}

// CD 1 has two lines in the result but must be listed once, so three lines give two notes.
TEST_P(DeliveryNotePrintTest, TheNotesOfAResultAreTakenOnceInTheirOrder)
{
    const QList<DeliveryNoteLine> lines = notesOfInvoice();
    const QList<DeliveryNoteKey> notes = DeliveryNotesOf(lines);
    ASSERT_EQ(notes.size(), 2);
    EXPECT_EQ(notes.at(0), (DeliveryNoteKey{"CD", 1}));
    EXPECT_EQ(notes.at(1), (DeliveryNoteKey{"CD", 2}));
    EXPECT_EQ(lineKeys(LinesOfDeliveryNote(lines, notes.at(0))), (QStringList{"CD 1/1", "CD 1/2"}));
}

// Every value travels as a bound parameter: the SQL text holds none of the fields.
TEST_P(DeliveryNotePrintTest, TheSearchBindsEveryValue)
{
    // All seven fields are filled so that each of them has to show up in the query.
    const DeliveryNoteCriteria c{"FT", "1001", "7", "01/03/2026", "31/03/2026", "02", "O'NEIL"};
    const DeliveryNoteQuery q = BuildDeliveryNoteQuery(session, c);
    // The codes are looked for with their quotes because a bare FT would also match inside the
    // keyword LEFT. The year alone covers both dates.
    for (const char* typed : {"'FT'", "1001", "O'NEIL", "'02'", "2026"})
        EXPECT_FALSE(q.sql.contains(QString::fromUtf8(typed))) << typed;
    // Nine values for seven fields: two others come first, so the type is at position 2 and the
    // dates are at 5 and 6. A new parameter ahead of them shifts these positions.
    EXPECT_EQ(q.params.size(), 9);
    EXPECT_EQ(q.params.at(2), QVariant("FT"));
    EXPECT_EQ(q.params.at(3).toLongLong(), 1001);
    // The typed dd/MM/yyyy text is bound as a date, so 01/03/2026 has to be 1 March and not 3
    // January.
    EXPECT_EQ(q.params.at(5), QVariant(QDate(2026, 3, 1)));
    EXPECT_EQ(q.params.at(6), QVariant(QDate(2026, 3, 31)));
}

QUORBIT_ON_ALL_ENGINES(DeliveryNotePrintTest);

// A search by invoice finds the notes through the index on the invoice, not by a scan
// of the company's and location's notes.
class DeliveryNoteIndex : public DeliveryNotePrintTest {};

TEST_P(DeliveryNoteIndex, ASearchByInvoiceUsesTheInvoiceIndex)
{
    // EXPLAIN QUERY PLAN and its "detail" column are SQLite's own.
    if (GetParam() != Engine::SQLite)
        GTEST_SKIP() << "the plan is read on SQLite";
    // Takes the name from the table's definition, so renaming the index does not break the test,
    // but the invoice index has to stay first in that definition.
    const QString index = IndexName(BaseTable("conduces"), 0);
    const DeliveryNoteQuery q = BuildDeliveryNoteQuery(session, {"FT", "1001", "", "", "", "", ""});
    QStringList plan;
    for (const Row& r : db().rows("EXPLAIN QUERY PLAN " + q.sql, q.params))
        plan << r.text("detail");
    const QString joined = plan.join(" | ");
    // The index name alone is not enough: SQLite lists the columns it seeks on after it, and
    // fac_numero among them shows that the search narrows by invoice number and not just by the
    // leading columns.
    EXPECT_TRUE(joined.contains("USING INDEX " + index, Qt::CaseInsensitive) &&
                joined.contains("fac_numero", Qt::CaseInsensitive))
        << joined.toStdString();
}

QUORBIT_ON_ALL_ENGINES(DeliveryNoteIndex);

}  // namespace
}  // namespace quorbit::test
