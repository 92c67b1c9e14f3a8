/*
 * Runs delivery notes against a real database from listing an invoice's pending lines, through the
 * checks and the writing of the note, to the numbers handed over for printing. Most requests come
 * from marking, which lists FT-100 anew and marks lines by zero-based grid row, so row 0 is
 * invoice item 1. Results are then read back from the tables: invoice lines, note rows, stock and
 * the number counter. A line with nothing pending drops out of the next listing and shifts the
 * rows after it, so a test that generates twice depends on what the first note left. Searches and
 * checks refuse by throwing, while a failed generation returns no number unless the caller already
 * holds a transaction.
 */
#include "preinvoices/DeliveryNoteFixture.h"

#include "platform/Errors.h"

using namespace quorbit;

namespace {

// The subclass adds nothing to the fixture; it gives these tests a suite name of their own, while
// the concurrency tests build on the same fixture under another.
class DeliveryNoteGeneration : public quorbit::test::DeliveryNoteTest {};

// ---- The search of an invoice's pending lines

TEST_P(DeliveryNoteGeneration, SearchListsThePendingLinesWithTheirInvoiceLineAndProposedQuantity)
{
    // Each update sets up one rule of the listing: item 2 has nothing left to deliver, item 4 has
    // a quantity to deliver of 4 already noted on the invoice, and N1 becomes an article that
    // needs a serial.
    db().execute("UPDATE facturas_detalle SET dfa_pendientes = 0, dfa_entregadas = 3 WHERE dfa_item = 2");
    db().execute("UPDATE facturas_detalle SET dfa_entregar = 4 WHERE dfa_item = 4");
    db().execute("UPDATE articulos SET art_control_serie_despacho = 'S' WHERE art_codigo = 'N1'");

    const PendingDeliverySearch found = SearchPendingDeliveryLines(ctx(), "FT", 100, 100, QString());
    EXPECT_EQ(found.clt_codigo, "C1");
    EXPECT_EQ(found.ven_codigo, "V1");
    EXPECT_EQ(found.alm_codigo, "01");
    EXPECT_EQ(found.fac_fecha, QDate(2026, 12, 1));
    EXPECT_FALSE(found.walkInName.has_value()) << "a sale on credit has no walk-in customer";

    struct Expected {
        const char* article;
        qint64 item;
        double quantity;
        double pending;
        bool serial;
    };
    // The proposed quantity is dfa_entregar where the invoice line has one, so item 4 proposes 4
    // of its 5 pending. Items 1 and 3 hold 0 there and propose all that is pending, 10 and 2. Item
    // 2 is gone, which puts item 3 in row 1.
    const Expected expected[] = {{"A1", 1, 10, 10, false}, {"N1", 3, 2, 2, true}, {"A1", 4, 4, 5, false}};
    ASSERT_EQ(found.lines.size(), 3) << "a delivered line is not listed";
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const PendingDeliveryLine& line = found.lines.at(i);
        EXPECT_EQ(line.art_codigo, expected[i].article);
        EXPECT_EQ(line.dfa_item, expected[i].item);
        EXPECT_DOUBLE_EQ(line.quantity, expected[i].quantity);
        EXPECT_DOUBLE_EQ(line.dfa_pendientes, expected[i].pending);
        EXPECT_EQ(line.requiresSerial, expected[i].serial);
        // Listing a line never marks it, even when it comes with a quantity to deliver; marking is
        // a separate step.
        EXPECT_FALSE(line.marked);
    }
    EXPECT_EQ(found.lines.at(0).art_descripcion, "ARTICULO UNO");
    EXPECT_EQ(found.lines.at(0).art_referencia, "R-A1");
}

TEST_P(DeliveryNoteGeneration, SearchFindsNothingForAVoidedInvoiceOrAnotherWarehouse)
{
    addInvoice("FT", 101, "R");
    addLine("FT", 101, 1, "A1", 4);
    // Invoice 102 is valid and pending, but its only line lies in warehouse 02, so the warehouse
    // alone decides whether it is found.
    addInvoice("FT", 102, "A");
    addLine("FT", 102, 1, "A1", 4, 0, "02");
    struct Case {
        const char* name;
        qint64 number;
        const char* warehouse;
    };
    for (const Case& c : {Case{"voided", 101, ""}, Case{"other warehouse", 102, "01"}, Case{"no invoice", 999, ""}}) {
        SCOPED_TRACE(c.name);
        try {
            SearchPendingDeliveryLines(ctx(), "FT", c.number, c.number, c.warehouse);
            // Without this a search that returned normally would pass, because the expectation on
            // the text runs only in the catch block.
            ADD_FAILURE() << "lines were listed";
        } catch (const Refusal& r) {
            EXPECT_EQ(r.text(), QStringLiteral("No se encontraron registros.!"));
        }
    }
    // The same invoice is listed once its own warehouse is asked for, which shows that the refusal
    // above came from the warehouse and not from the way the invoice was set up.
    EXPECT_EQ(SearchPendingDeliveryLines(ctx(), "FT", 102, 102, "02").lines.size(), 1);
}

TEST_P(DeliveryNoteGeneration, SearchOfACashInvoiceGivesTheWalkInCustomersNameAndAddress)
{
    addInvoice("FC", 7, "A");
    addLine("FC", 7, 1, "A1", 1);
    // The name and address of a cash sale come from this table, keyed by company, location, type
    // and number, and not from the customer code on the invoice.
    insert("facturas_clientes_contado",
           {"cia_codigo", "loc_codigo", "tdo_codigo", "fac_codigo", "clt_nombres", "clt_direccion", "clt_descripcion"},
           {"01", "001", "FC", 7, "PEDRO PEREZ", "CALLE 5", "FRENTE AL PARQUE"});
    const PendingDeliverySearch found = SearchPendingDeliveryLines(ctx(), "FC", 7, 7, QString());
    ASSERT_TRUE(found.walkInName.has_value());
    EXPECT_EQ(*found.walkInName, "PEDRO PEREZ");
    // The address is clt_direccion and clt_descripcion joined by one space.
    EXPECT_EQ(*found.walkInAddress, "CALLE 5 FRENTE AL PARQUE");
}

// ---- Header look-ups

TEST_P(DeliveryNoteGeneration, OnlyAnInvoiceTypeIsTaken)
{
    // The check returns the type's description on success, so the caller needs no second query to
    // show it.
    EXPECT_EQ(CheckInvoiceType(ctx(), "FT"), "FACTURA");
    // CO exists but its tdo_tipo is CO and not FT, while XX does not exist at all; both get the
    // same text and send the focus back to the type field.
    for (const char* type : {"CO", "XX"}) {
        SCOPED_TRACE(type);
        try {
            CheckInvoiceType(ctx(), type);
            ADD_FAILURE() << "taken";
        } catch (const Refusal& r) {
            EXPECT_EQ(r.text(), QStringLiteral("Este documento debe ser de tipo Factura.!"));
            EXPECT_EQ(r.focus(), "edittdo_codigo");
        }
    }
}

TEST_P(DeliveryNoteGeneration, ASavedNoteNamesItsInvoiceAndAMissingOneIsRefused)
{
    const std::optional<qint64> number = generate(marking({{1, 3}}));
    ASSERT_TRUE(number);
    const SavedDeliveryNote note = FindDeliveryNote(ctx(), *number);
    EXPECT_EQ(note.tdo_codigo_factura, "FT");
    EXPECT_EQ(note.fac_numero, 100);
    EXPECT_EQ(note.ven_codigo, "V1");
    EXPECT_EQ(note.clt_codigo, "C1");
    // The counter starts at 0 and one note was made, so the number after it belongs to no note.
    EXPECT_THROW(FindDeliveryNote(ctx(), *number + 1), Refusal);
}

TEST_P(DeliveryNoteGeneration, VehiclesAndDriversAreTheCompanysInNameOrder)
{
    // M0 and CH0 are inserted after the fixture's M1 and CH1 but must come first, so a list in
    // insertion order fails. M9 belongs to company 02 and must not appear, which leaves two
    // vehicles.
    insert("medios_transporte", {"cia_codigo", "mtr_codigo", "mtr_descripcion"}, {"01", "M0", "AUTOBUS"});
    insert("medios_transporte", {"cia_codigo", "mtr_codigo", "mtr_descripcion"}, {"02", "M9", "OTRA EMPRESA"});
    insert("choferes", {"cia_codigo", "cho_codigo", "cho_nombres"}, {"01", "CH0", "ANDRES"});
    const QList<ListChoice> vehicles = TransportVehicles(ctx());
    ASSERT_EQ(vehicles.size(), 2);
    EXPECT_EQ(vehicles.at(0).code, "M0");
    EXPECT_EQ(vehicles.at(1).text, "CAMION");
    const QList<ListChoice> drivers = Drivers(ctx());
    ASSERT_EQ(drivers.size(), 2);
    EXPECT_EQ(drivers.at(0).text, "ANDRES");
}

// ---- The checks before the confirmations

TEST_P(DeliveryNoteGeneration, ChecksRefuseWhatCannotBeDelivered)
{
    struct Case {
        const char* name;
        // Applied to a fresh request that passes every check, so the refusal can only come from
        // this one change.
        std::function<void(DeliveryNoteRequest&)> change;
        QString text;
        QString focus;
    };
    const Case cases[] = {
        {"no invoice type", [](DeliveryNoteRequest& r) { r.invoiceType.clear(); }, "", "edittdo_codigo"},
        {"no invoice number", [](DeliveryNoteRequest& r) { r.invoiceNumber = 0; }, "", "editfad_codigod"},
        {"no vehicle", [](DeliveryNoteRequest& r) { r.mtr_codigo.clear(); }, "Debe especificar un transporte.",
         "dblmedio"},
        {"no driver", [](DeliveryNoteRequest& r) { r.cho_codigo.clear(); }, "Debe especificar un chofer", "dblChofer"},
        {"serials missing on marked and unmarked rows",
         [](DeliveryNoteRequest& r) {
             // Row 0 is marked and lacks its serial, and row 2 lacks one without being marked, yet
             // both are named. Row 3 has its serial and adds nothing. Row 2 gets the code B2 so
             // that the message shows which row it came from.
             r.lines[0].requiresSerial = true;
             r.lines[2].art_codigo = "B2";
             r.lines[2].requiresSerial = true;
             r.lines[3].requiresSerial = true;
             r.lines[3].serial = "SN-1";
         },
         "Estos productos: A1, B2, requieren serie para el conduce.", ""},
        {"quantity above what is pending", [](DeliveryNoteRequest& r) { r.lines[3].quantity = 5.5; },
         "Error!!! Cantidad no valida.", "sgTransacciones"},
        {"marked quantity of 0", [](DeliveryNoteRequest& r) { r.lines[3].quantity = 0; },
         "Error!!! Cantidad no valida.", "sgTransacciones"},
        {"nothing marked",
         [](DeliveryNoteRequest& r) {
             for (PendingDeliveryLine& l : r.lines)
                 l.marked = false;
         },
         QString::fromUtf8("Debe marcar al menos un producto para el conduce."), "sgTransacciones"},
        {"no delivery-note type in the billing parameters",
         [this](DeliveryNoteRequest&) { db().execute("UPDATE parametros_fac SET par_tdo_codigo_conduces = ''"); },
         "Debe definir el tipo de documento para los conduces.!", ""},
    };
    // The unchanged request has to pass first, or the refusals below would prove nothing. Row 3
    // delivers 5 of 5 pending, so a quantity equal to the pending one is accepted, while 5.5 in
    // the cases is not.
    EXPECT_NO_THROW(CheckDeliveryNote(ctx(), marking({{0, 4}, {3, 5}})));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built again for each case because the changes edit the request in place. The case that
        // clears the note type edits the database instead, and that lasts until the test ends, so
        // it has to stay last in the list.
        DeliveryNoteRequest r = marking({{0, 4}, {3, 5}});
        c.change(r);
        try {
            CheckDeliveryNote(ctx(), r);
            ADD_FAILURE() << "accepted";
        } catch (const Refusal& refusal) {
            EXPECT_EQ(refusal.text(), c.text);
            EXPECT_EQ(refusal.focus(), c.focus);
        }
    }
}

TEST_P(DeliveryNoteGeneration, TheFirstInvalidMarkedRowIsTheOneSelected)
{
    struct Case {
        const char* name;
        QList<QPair<int, double>> marks;
        int expected;
    };
    // The result is a grid row, or -1 when every marked row is valid. A quantity is valid above 0
    // and up to the pending one, fractions included: 10 of 10 and 0.5 of 5 pass, 6 of 5 does not.
    // With rows 1 and 3 both wrong, the lower one is returned.
    const Case cases[] = {
        {"all valid", {{0, 10}, {3, 0.5}}, -1},
        {"second marked row above pending", {{0, 10}, {3, 6}}, 3},
        {"first marked row at 0", {{1, 0}, {3, 9}}, 1},
        {"negative", {{2, -1}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FirstInvalidDeliveryRow(marking(c.marks).lines), c.expected);
    }
}

// ---- The generation

// A line of 10 delivered by notes of 4 and then 6.
TEST_P(DeliveryNoteGeneration, TwoNotesDeliverALineInFull)
{
    struct Step {
        double quantity;
        double delivered;
        double pending;
    };
    qint64 expectedNumber = 0;
    // The first note leaves 10 - 4 = 6 pending, and the second takes those 6 and leaves 0 with 10
    // delivered. The note rows carry the running totals after their own delivery, so the second
    // shows 10 delivered although its con_cantidad is 6.
    for (const Step& step : {Step{4, 4, 6}, Step{6, 10, 0}}) {
        SCOPED_TRACE(step.quantity);
        // Listed again at each step, so the second note is checked against the 6 still pending.
        // Item 1 is still in row 0 because it is not yet fully delivered.
        DeliveryNoteRequest r = marking({{0, step.quantity}});
        const std::optional<qint64> number = generate(r);
        ASSERT_TRUE(number) << prompt.shown.join("\n").toStdString();
        EXPECT_EQ(*number, ++expectedNumber);
        const QList<Row> rows = noteRows(*number);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_DOUBLE_EQ(rows.at(0).number("con_cantidad"), step.quantity);
        EXPECT_DOUBLE_EQ(rows.at(0).number("con_entregadas"), step.delivered);
        EXPECT_DOUBLE_EQ(rows.at(0).number("con_pendientes"), step.pending);
        const Row line = invoiceLine(1);
        EXPECT_DOUBLE_EQ(line.number("dfa_entregadas"), step.delivered);
        EXPECT_DOUBLE_EQ(line.number("dfa_pendientes"), step.pending);
    }
    // Both notes together take 4 + 6 from the 100 in warehouse 01.
    EXPECT_DOUBLE_EQ(stock("A1"), 90);
    EXPECT_DOUBLE_EQ(invoiceLine(4).number("dfa_pendientes"), 5) << "the other line of A1 is untouched";
    EXPECT_TRUE(prompt.shown.isEmpty());
}

TEST_P(DeliveryNoteGeneration, OnlyMarkedRowsAreWrittenWithTheirGridRowAsItem)
{
    DeliveryNoteRequest r = marking({{1, 3}, {3, 5}});
    r.lines[0].quantity = 7;  // typed but not marked
    const std::optional<qint64> number = generate(r);
    ASSERT_TRUE(number);
    const QList<Row> rows = noteRows(*number);
    ASSERT_EQ(rows.size(), 2);
    // con_item is the zero-based grid row and not the invoice item: row 1 is item 2 and row 3 is
    // item 4. Unmarked rows leave gaps in the numbering.
    EXPECT_EQ(rows.at(0).integer("con_item"), 1);
    EXPECT_EQ(rows.at(0).text("art_codigo"), "A2");
    EXPECT_EQ(rows.at(1).integer("con_item"), 3);
    EXPECT_EQ(rows.at(1).text("art_codigo"), "A1");
    EXPECT_DOUBLE_EQ(invoiceLine(1).number("dfa_pendientes"), 10);
}

TEST_P(DeliveryNoteGeneration, ANoteRowHoldsEveryColumn)
{
    struct Case {
        bool started;
        bool sent;
    };
    // Both cases deliver 1 of A2. The first leaves 2 of its 3 pending, so the line is still in row
    // 1 when the second case lists the invoice.
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.started);
        DeliveryNoteRequest r = marking({{1, 1}});
        r.lines[1].serial = "SER-9";
        r.started = c.started;
        r.sent = c.sent;
        const std::optional<qint64> number = generate(r);
        ASSERT_TRUE(number);
        const Row row = noteRows(*number).at(0);
        EXPECT_EQ(row.text("cia_codigo"), "01");
        EXPECT_EQ(row.text("loc_codigo"), "001");
        EXPECT_EQ(row.text("tdo_codigo"), "CO");
        EXPECT_EQ(row.text("tdo_codigo_factura"), "FT");
        EXPECT_EQ(row.integer("fac_numero"), 100);
        EXPECT_EQ(row.date("fac_fecha"), QDate(2026, 12, 1));
        EXPECT_EQ(row.text("ven_codigo"), "V1");
        EXPECT_EQ(row.text("clt_codigo"), "C1");
        // The note's date comes from the database server, while its time and the started and sent
        // stamps come from the moment passed in the options. The two days may therefore differ
        // here.
        EXPECT_EQ(row.date("con_fecha"), db().serverDate());
        EXPECT_TRUE(row.text("hora_add").startsWith("09:30:15")) << row.text("hora_add").toStdString();
        EXPECT_EQ(row.text("usr_codigo_add"), "ANA");
        EXPECT_EQ(row.text("alm_codigo"), "01");
        EXPECT_EQ(row.text("tpi_codigo"), "01");
        EXPECT_EQ(row.text("art_codigo"), "A2");
        // The fixture writes UND on the invoice line and CJ on article A2, so CJ can only have
        // come from the article.
        EXPECT_EQ(row.text("unm_codigo"), "CJ") << "the article's unit";
        EXPECT_EQ(row.text("art_serie"), "SER-9");
        EXPECT_EQ(row.text("con_comentario"), "ENTREGA");
        EXPECT_EQ(row.text("con_direccion"), "CALLE 1");
        EXPECT_EQ(row.text("mtr_codigo"), "M1");
        EXPECT_EQ(row.text("cho_codigo"), "CH1");
        EXPECT_EQ(row.text("con_estado"), "A");
        EXPECT_EQ(row.text("con_ind_entregado"), "N");
        EXPECT_EQ(row.text("con_ind_iniciado"), c.started ? "S" : "N");
        EXPECT_EQ(row.text("con_ind_enviado"), c.sent ? "S" : "N");
        // The started and sent date and user are filled only when their flag is set; otherwise
        // they stay empty next to an indicator of N.
        const QDate stamped = c.started ? QDate(2026, 12, 16) : QDate();
        EXPECT_EQ(row.date("con_fecha_iniciado"), stamped);
        EXPECT_EQ(row.date("con_fecha_enviado"), c.sent ? QDate(2026, 12, 16) : QDate());
        EXPECT_EQ(row.text("usr_iniciado_por"), c.started ? "ANA" : "");
        EXPECT_EQ(row.text("usr_enviado_por"), c.sent ? "ANA" : "");
        EXPECT_EQ(row.text("con_hora_iniciado").isEmpty(), !c.started);
    }
}

// What reaches the inventory: the stock lines of a note whose type affects stock,
// unless delivery notes are informative.
TEST_P(DeliveryNoteGeneration, TheInventoryTransactionTakesOnlyStockLinesOfAStockNote)
{
    struct Case {
        const char* name;
        const char* noteType;
        bool informative;
        QList<QPair<int, double>> marks;
        QStringList inventoryArticles;  // in item order; empty: no transaction
    };
    // Only the first case moves stock. It marks A2, N1 and A1 in that order, but the transaction
    // lists A1 before A2 and leaves out N1, so its item numbers do not follow the grid rows.
    const Case cases[] = {
        {"stock and non-stock lines", "CO", false, {{1, 3}, {2, 2}, {3, 5}}, {"A1", "A2"}},
        {"informative notes", "CO", true, {{1, 3}, {3, 5}}, {}},
        {"a type that does not affect stock", "CI", false, {{1, 3}}, {}},
        {"only lines without stock control", "CO", false, {{2, 2}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes the counter, stock and invoice lines, so the next one starts from a
        // rebuilt fixture. The note type has to be set after SetUp, which puts CO back.
        TearDown();
        SetUp();
        prompt.clear();
        session.DeliveryNoteDocumentType = c.noteType;
        const DeliveryNoteRequest r = marking(c.marks);
        const std::optional<qint64> number = generate(r, c.informative);
        ASSERT_TRUE(number) << prompt.shown.join("\n").toStdString();
        EXPECT_EQ(noteRows(*number).size(), c.marks.size()) << "the note's rows are written";
        // The invoice line moves in every case, also when no stock does: what is delivered and
        // what reaches the inventory are decided separately. The grid row is turned into its
        // invoice item first, for example row 2 into item 3.
        for (const auto& [row, quantity] : c.marks)
            EXPECT_DOUBLE_EQ(invoiceLine(int(r.lines.at(row).dfa_item)).number("dfa_entregadas"), quantity);

        // The inventory transaction shares the note's type and number, which is how the two are
        // tied together.
        const QList<Row> lines = db().rows(
            "SELECT * FROM transacciones_inv_detalle WHERE tdo_codigo = ? AND tri_codigo = ? ORDER BY dti_item",
            {c.noteType, *number});
        QStringList articles;
        for (const Row& line : lines)
            articles << line.text("art_codigo");
        EXPECT_EQ(articles, c.inventoryArticles);
        EXPECT_EQ(count("transacciones_inv"), c.inventoryArticles.isEmpty() ? 0 : 1);
        const bool moves = !c.inventoryArticles.isEmpty();
        EXPECT_DOUBLE_EQ(stock("A1"), moves ? 95 : 100);
        EXPECT_DOUBLE_EQ(stock("N1"), 100) << "an article without stock control keeps its stock";
        if (moves) {
            const Row header = *db().row("SELECT * FROM transacciones_inv");
            EXPECT_EQ(header.integer("tri_codigo"), *number);
            EXPECT_EQ(header.text("alm_codigo"), "01");
            EXPECT_EQ(header.date("tri_fecha"), db().serverDate());
            EXPECT_EQ(header.text("tri_estado"), "A");
            // Item 1 is A1 with the 5 marked in row 3, and 100 - 5 gives the stock of 95 above.
            EXPECT_EQ(lines.at(0).integer("dti_item"), 1);
            EXPECT_DOUBLE_EQ(lines.at(0).number("dti_cantidad"), 5);
            EXPECT_EQ(lines.at(0).text("tpi_codigo"), "01");
            EXPECT_EQ(lines.at(1).text("unm_codigo"), "CJ");
            EXPECT_EQ(lines.at(1).text("dti_estado"), "A");
        }
    }
}

// A failure inside the transaction leaves nothing: no number taken, no note, the
// invoice lines and the stock as they were; its message comes after the rollback.
TEST_P(DeliveryNoteGeneration, AFailureLeavesNothingWritten)
{
    struct Case {
        const char* name;
        const char* arrange;  // the statement that makes it fail
        QStringList messages;
    };
    const QString sequence = "STOP!!! Secuencia de documento no encontrada en esta localidad";
    const QString shortage = QString::fromUtf8("La cantidad es mayor que la existencia para el artículo: 'A2'");
    // The note delivers 3 of A2, so a stock of 1 or a pending quantity of 1 is too little. A
    // missing counter row and a line that is no longer pending give two messages that differ in
    // one capital letter, while a stock shortage gives only the second form.
    const Case cases[] = {
        {"no counter row",
         "DELETE FROM secuencia_documentos_loc WHERE tdo_codigo = 'CO'",
         {"Proceso cancelado debido al siguiente mensaje: " + sequence,
          "Proceso Cancelado debido al siguiente mensaje: " + sequence}},
        {"stock refused",
         "UPDATE articulos_almacen SET ara_existencia = 1 WHERE art_codigo = 'A2'",
         {"Proceso Cancelado debido al siguiente mensaje: " + shortage}},
        {"the invoice line delivered meanwhile",
         "UPDATE facturas_detalle SET dfa_pendientes = 1, dfa_entregadas = 2 WHERE dfa_item = 2",
         {QString::fromUtf8("Proceso cancelado debido al siguiente mensaje: La cantidad pendiente de la factura no "
                            "cubre la entrega del artículo: 'A2'"),
          QString::fromUtf8("Proceso Cancelado debido al siguiente mensaje: La cantidad pendiente de la factura no "
                            "cubre la entrega del artículo: 'A2'")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        prompt.clear();
        // The request is listed before the arranging statement runs, so it still holds 3 pending
        // for A2 when the table already says 1. Row 0 is valid in every case, which makes the
        // unchanged A1 line and stock below a proof that the note is written whole or not at all.
        const DeliveryNoteRequest r = marking({{0, 4}, {1, 3}});
        db().execute(c.arrange);
        // Read after the arranging statement, since that may itself have changed them: the
        // generation must leave A2 as it found it, not as the fixture made it.
        const double a2Stock = stock("A2");
        const double a2Pending = invoiceLine(2).number("dfa_pendientes");
        prompt.watch(db());
        EXPECT_FALSE(generate(r));
        EXPECT_EQ(prompt.shown, c.messages);
        // A message shown inside the transaction would keep its locks held for as long as the user
        // takes to answer.
        EXPECT_TRUE(prompt.shownInTransaction.isEmpty());
        EXPECT_FALSE(db().inTransaction());
        EXPECT_EQ(count("conduces"), 0);
        EXPECT_EQ(count("transacciones_inv"), 0);
        EXPECT_EQ(count("transacciones_inv_detalle"), 0);
        EXPECT_DOUBLE_EQ(invoiceLine(1).number("dfa_pendientes"), 10);
        EXPECT_DOUBLE_EQ(invoiceLine(1).number("dfa_entregadas"), 0);
        EXPECT_DOUBLE_EQ(invoiceLine(2).number("dfa_pendientes"), a2Pending);
        EXPECT_DOUBLE_EQ(stock("A1"), 100);
        EXPECT_DOUBLE_EQ(stock("A2"), a2Stock);
        // The counter has to go back with the rest, or a failed note would leave a gap in the
        // numbers. Where its row was deleted, the empty result also reads as 0.
        EXPECT_EQ(counter("CO"), 0);
        prompt.unwatch(db());
    }
}

// Two lines of one article: each note row moves the line it was listed from.
TEST_P(DeliveryNoteGeneration, EachRowMovesItsOwnInvoiceLine)
{
    // Rows 0 and 3 are both A1. Matching by article alone would mix the two lines, so each row has
    // to find its invoice line by item: 2 of 10 leaves 8 on item 1, and 5 of 5 leaves 0 on item 4.
    const std::optional<qint64> number = generate(marking({{0, 2}, {3, 5}}));
    ASSERT_TRUE(number);
    struct Expected {
        int item;
        double delivered;
        double pending;
    };
    for (const Expected& e : {Expected{1, 2, 8}, Expected{4, 5, 0}}) {
        SCOPED_TRACE(e.item);
        EXPECT_DOUBLE_EQ(invoiceLine(e.item).number("dfa_entregadas"), e.delivered);
        EXPECT_DOUBLE_EQ(invoiceLine(e.item).number("dfa_pendientes"), e.pending);
    }
    const QList<Row> rows = noteRows(*number);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_DOUBLE_EQ(rows.at(1).number("con_entregadas"), 5);
    EXPECT_DOUBLE_EQ(rows.at(1).number("con_pendientes"), 0);
    // Delivering the rest of the second line alone leaves the first one as it was.
    db().execute("UPDATE facturas_detalle SET dfa_pendientes = 5, dfa_entregadas = 0 WHERE dfa_item = 4");
    // The update above makes item 4 pending again, without which it would not be listed and there
    // would be no row 3 to mark.
    ASSERT_TRUE(generate(marking({{3, 5}})));
    EXPECT_DOUBLE_EQ(invoiceLine(1).number("dfa_pendientes"), 8);
}

// The grid still shows 10 pending while another note has delivered 8: the generation
// is refused instead of driving the pending quantity below 0.
TEST_P(DeliveryNoteGeneration, AStaleGridCannotDeliverMoreThanIsPending)
{
    // Has to be built before the other note is generated, because marking reads the pending
    // quantities at the moment it is called.
    const DeliveryNoteRequest stale = marking({{0, 10}});
    ASSERT_TRUE(generate(marking({{0, 8}})));
    // The stale request agrees with itself, 10 of 10 pending, so looking at the grid alone would
    // accept it. The refusal has to come from the 2 that the table still holds.
    EXPECT_FALSE(generate(stale));
    EXPECT_DOUBLE_EQ(invoiceLine(1).number("dfa_pendientes"), 2);
    EXPECT_DOUBLE_EQ(invoiceLine(1).number("dfa_entregadas"), 8);
    EXPECT_EQ(count("conduces"), 1);
    EXPECT_EQ(counter("CO"), 1);
}

// Inside a transaction of the caller's the note is written there: the caller's
// rollback takes it back, and a failure reaches the caller without a message.
TEST_P(DeliveryNoteGeneration, InsideTheCallersTransactionTheCallerDecides)
{
    {
        Transaction outer(db());
        ASSERT_TRUE(generate(marking({{0, 4}})));
        // Generation joins a transaction that is already open and leaves the commit to its owner,
        // so the number, the note and the invoice line all go back with the rollback below.
        EXPECT_TRUE(db().inTransaction()) << "the caller's transaction is not committed";
        outer.rollback();
    }
    EXPECT_EQ(count("conduces"), 0);
    EXPECT_EQ(counter("CO"), 0);
    EXPECT_DOUBLE_EQ(invoiceLine(1).number("dfa_pendientes"), 10);

    db().execute("DELETE FROM secuencia_documentos_loc WHERE tdo_codigo = 'CO'");
    Transaction outer(db());
    // The same missing counter row that gives two messages and an empty result without an outer
    // transaction is thrown here, so the caller can undo its own work before telling the user.
    EXPECT_THROW(generate(marking({{0, 4}})), UserError);
    EXPECT_TRUE(db().inTransaction()) << "the caller's transaction is not rolled back";
    EXPECT_TRUE(prompt.shown.isEmpty());
}

// ---- "Imprimir"

TEST_P(DeliveryNoteGeneration, PrintNeedsBothNumbers)
{
    // The type is trimmed and the two numbers are turned from text into integers.
    const DeliveryNotePrintHandover ok = DeliveryNotePrintValues(" FT ", "100", "3");
    EXPECT_EQ(ok.invoiceType, "FT");
    EXPECT_EQ(ok.invoiceNumber, 100);
    EXPECT_EQ(ok.noteNumber, 3);
    struct Case {
        const char* invoice;
        const char* note;
        const char* focus;
    };
    // Text that is not a whole number, such as 10x, and a number of 0 are refused like a missing
    // one. The message is the same for both fields, so only the focus tells which of them is
    // wrong.
    for (const Case& c : {Case{"", "3", "editfad_codigod"}, Case{"100", "", "editConduce"},
                          Case{"10x", "3", "editfad_codigod"}, Case{"100", "0", "editConduce"}}) {
        SCOPED_TRACE(std::string(c.invoice) + "/" + c.note);
        try {
            DeliveryNotePrintValues("FT", c.invoice, c.note);
            ADD_FAILURE() << "accepted";
        } catch (const Refusal& r) {
            EXPECT_EQ(r.text(), QString::fromUtf8("Debe especificar el número de factura y el número de conduce."));
            EXPECT_EQ(r.focus(), c.focus);
        }
    }
}

}  // namespace

// Tests written with TEST_P run only for the parameters their suite is instantiated with, so every
// fixture class of this kind needs a line like this one.
QUORBIT_ON_ALL_ENGINES(DeliveryNoteGeneration);
