/*
 * Posts whole pending invoices with PostInvoice and checks what changes around them: stock, the
 * inventory transaction, the customer's receivable and balance, projects, credit applications and
 * the state of the invoice itself. A test writes the header with invoice() and its lines with
 * line(), both needed before posting, because an invoice without lines is not found. post()
 * commits its own transaction; refusal() expects a UserError and returns its text once the
 * transaction has been rolled back. That is why the refusals are followed by checks that stock and
 * state are as before.
 */
#include "posting/InvoicePosting.h"

#include "posting/InvoicePostingFixture.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

// One text covers a number that does not exist, an invoice no longer pending, one without lines
// and one whose article is unknown.
const QString kNotFound = "No se puede actualizar el registro porque no fue encontrado";

class InvoicePosting : public InvoicePostingTest {};

// Follows one cash invoice through the posting: stock goes down, an inventory transaction takes
// the invoice's number, and the header, lines and ledger entries pass from P to A.
TEST_P(InvoicePosting, CashInvoiceMovesStockAndEndsApplied)
{
    invoice("FC", 1, "1", "00", "800.00");
    line("FC", 1, 1, "0001", 3);
    line("FC", 1, 2, "0002", 2);
    insert("facturas_detalle_contable", Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"},
                                            {"fac_codigo", 1}, {"tdc_item", 1}, {"tdc_estado", "P"}});
    post("FC", 1);

    // 100 on hand less the 3 sold; the second article goes from 100 to 98.
    EXPECT_EQ(onHand("0001"), 97);
    EXPECT_EQ(onHand("0002"), 98);
    const auto header = db().row("SELECT * FROM transacciones_inv WHERE cia_codigo = '01' AND loc_codigo = '01' "
                                 "AND tdo_codigo = 'FC' AND tri_codigo = 1");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->text("tri_estado"), "A");
    EXPECT_EQ(header->text("alm_codigo"), "01");
    EXPECT_EQ(header->date("tri_fecha"), QDate(2024, 1, 15));
    // The cost is the invoice header's, 100.00 from invoice(), and not the sum of its two lines,
    // 30.00 each.
    EXPECT_EQ(header->money("tri_costo_neto"), Money::fromWhole(100));
    const QList<Row> lines = db().rows("SELECT * FROM transacciones_inv_detalle WHERE tdo_codigo = 'FC' "
                                       "AND tri_codigo = 1 ORDER BY dti_item");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].text("art_codigo"), "0001");
    EXPECT_EQ(lines[0].number("dti_cantidad"), 3);
    EXPECT_EQ(lines[0].text("dti_estado"), "A");
    EXPECT_EQ(lines[1].integer("dti_item"), 2);

    // A cash invoice books no receivable.
    EXPECT_EQ(count("SELECT COUNT(*) FROM transacciones_cxc WHERE clt_codigo <> '5'"), 0);
    EXPECT_EQ(invoiceState("FC", 1), "A");
    // Lines and ledger entries change state with the header; one left at P would disagree with its
    // invoice.
    EXPECT_EQ(count("SELECT COUNT(*) FROM facturas_detalle WHERE fac_codigo = 1 AND dfa_estado = 'A'"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM facturas_detalle_contable WHERE fac_codigo = 1 AND tdc_estado = 'A'"), 1);
    EXPECT_TRUE(prompt.shown.isEmpty());
}

// The invoice keeps its costs in its own currency (a unit worth 180.00 pesos costs
// 3.00 on an invoice in dollars at 60); the inventory transaction counts them in the
// company's.
TEST_P(InvoicePosting, TheInventoryTransactionCountsCostsInTheCompanysCurrency)
{
    // The two pairs are stored in opposite directions. Dollars to pesos is there directly at 60,
    // while for euros there is just pesos to euros at 65, so that rate has to be turned round.
    insert("monedas_conversion", Row{{"mon_codigo", "USD"}, {"mon_codigo_base", "DOP"}, {"fecha", QDate(2024, 1, 1)},
                                     {"mon_tasa", 60}});
    insert("monedas_conversion", Row{{"mon_codigo", "DOP"}, {"mon_codigo_base", "EUR"}, {"fecha", QDate(2024, 1, 1)},
                                     {"mon_tasa", 65}});
    // The three currencies describe the same goods: 3.00 * 60, 11700.00 / 65 and 180.00 * 1 are
    // each 180.00 pesos a unit, 360.00 for the two.
    struct Case {
        const char* currency;
        double rate;
        const char* unitCost;  // in the invoice's currency, for 2 units
        const char* lineCost;
        const char* pesosUnit;
        const char* pesosLine;
    } cases[] = {
        {"USD", 60, "3.00", "6.00", "180.00", "360.00"},         // the stored pair multiplies
        {"EUR", 65, "11700.00", "23400.00", "180.00", "360.00"}, // only the inverse pair: it divides
        {"DOP", 1, "180.00", "360.00", "180.00", "360.00"},
    };
    qint64 number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currency);
        ++number;
        // The header's cost equals its single line's, so both levels of the inventory transaction
        // have the same expected total.
        invoice("FC", number, "1", "00", "800.00", QDate(2024, 1, 15),
                Row{{"mon_codigo", c.currency}, {"mon_tasa", c.rate}, {"fac_costo", c.lineCost}});
        line("FC", number, 1, "0001", 2);
        // line() writes fixed costs of 10.00 and 30.00, so they are replaced before posting. The
        // number alone finds the row, since each case uses a new one.
        db().execute("UPDATE facturas_detalle SET dfa_costo_unitario = ?, dfa_costo_total = ? WHERE fac_codigo = ?",
                     {c.unitCost, c.lineCost, number});
        post("FC", number);

        const auto header = db().row("SELECT * FROM transacciones_inv WHERE tdo_codigo = 'FC' AND tri_codigo = ?",
                                     {number});
        ASSERT_TRUE(header);
        EXPECT_EQ(header->money("tri_costo_bruto"), Money::parse(c.pesosLine));
        EXPECT_EQ(header->money("tri_costo_neto"), Money::parse(c.pesosLine));
        const auto detail = db().row("SELECT * FROM transacciones_inv_detalle WHERE tdo_codigo = 'FC' AND "
                                     "tri_codigo = ?",
                                     {number});
        ASSERT_TRUE(detail);
        // Unit cost and line total are both converted; converting one of them would leave a line
        // whose quantity times cost is not its total.
        EXPECT_EQ(detail->money("dti_costo_unitario"), Money::parse(c.pesosUnit));
        EXPECT_EQ(detail->money("dti_costo_total"), Money::parse(c.pesosLine));
        EXPECT_EQ(detail->money("dti_costo_neto"), Money::parse(c.pesosLine));
    }
    EXPECT_TRUE(prompt.shown.isEmpty());
}

// PostInvoice works inside a transaction that the caller owns, so the caller can undo the posting
// together with its own writes.
TEST_P(InvoicePosting, WritesInsideTheCallersTransactionAndNeverCommitsIt)
{
    invoice("FT", 5, "2", "30", "500.00");
    line("FT", 5, 1, "0001", 4);
    {
        // The block ends the transaction's life before the checks below, which then see what is
        // really stored.
        Transaction tx(db());
        PostInvoice(ctx(), "FT", 5);
        EXPECT_TRUE(db().inTransaction()) << "the caller's transaction is still open";
        // Read on the same connection, the uncommitted state is visible, which proves that there
        // was something to roll back.
        EXPECT_EQ(invoiceState("FT", 5), "A");
        tx.rollback();
    }
    // The caller's rollback undoes everything the posting wrote.
    EXPECT_EQ(invoiceState("FT", 5), "P");
    EXPECT_EQ(onHand("0001"), 100);
    EXPECT_EQ(count("SELECT COUNT(*) FROM transacciones_inv"), 0);
    // Customer 5 is left out of these counts, so receivables of that customer do not disturb them.
    EXPECT_EQ(count("SELECT COUNT(*) FROM transacciones_cxc WHERE clt_codigo <> '5'"), 0);
    // A credit invoice raises the customer's balance, so a 0 here shows that the rollback reached
    // the customer's row as well.
    EXPECT_EQ(count("SELECT COUNT(*) FROM clientes WHERE clt_codigo = '2' AND clt_balance = 0"), 1);

    // Without a transaction it refuses and writes nothing.
    EXPECT_THROW(PostInvoice(ctx(), "FT", 5), UserError);
    // The refused call has not opened a transaction of its own and left it behind.
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(invoiceState("FT", 5), "P");
    EXPECT_EQ(onHand("0001"), 100);
}

// Stock is kept in the article's unit: 3 boxes of 12 take out 36 units, while a blank unit or the
// article's own takes the quantity as it is.
TEST_P(InvoicePosting, LineUnitsBecomeTheArticlesUnit)
{
    insert("unidades_medidas", Row{{"unm_codigo", "CJ"}, {"unm_descripcion", "CAJA"}});
    insert("unidades_medidas_conversion", Row{{"unm_codigo", "CJ"}, {"unm_codigo_base", "UND"}, {"unm_cantidad", 12}});
    invoice("FC", 1, "1", "00", "100.00");
    line("FC", 1, 1, "0001", 3, "CJ");
    line("FC", 1, 2, "0002", 3, "");     // blank: the article's unit
    line("FC", 1, 3, "0003", 3, "UND");  // the article's unit
    post("FC", 1);

    // 100 - 3 * 12 = 64.
    EXPECT_EQ(onHand("0001"), 64);
    EXPECT_EQ(onHand("0002"), 97);
    EXPECT_EQ(onHand("0003"), 97);
    const auto first = db().row("SELECT * FROM transacciones_inv_detalle WHERE tri_codigo = 1 AND dti_item = 1");
    ASSERT_TRUE(first);
    // The inventory line stores the converted quantity with the article's unit, so it agrees with
    // the movement of stock.
    EXPECT_EQ(first->number("dti_cantidad"), 36);
    EXPECT_EQ(first->text("unm_codigo"), "UND");

    // A unit without its conversion refuses the posting.
    invoice("FC", 2, "1", "00", "100.00");
    // There is no conversion for this unit. Counting it as 1 would move the wrong quantity, so the
    // whole posting is refused.
    line("FC", 2, 1, "0001", 1, "DOCENA");
    EXPECT_EQ(refusal("FC", 2), "No ha definido las conversiones de unidades de medidas.");
    EXPECT_EQ(invoiceState("FC", 2), "P");
    EXPECT_EQ(onHand("0001"), 64);
}

// The billing parameter's stock control, overridden by the session's division, holds
// for every line of the invoice: 150 of an article with 100 on hand.
TEST_P(InvoicePosting, StockControlOfParameterAndDivisionHoldsForEveryLine)
{
    // Names the second article: the first line has enough stock, and the refusal must come from
    // the line after it.
    const QString shortOf = "La cantidad es mayor que la existencia para el artículo: '0002'";
    // The division's setting wins when it is S or N; when blank, the billing parameter decides.
    struct Case {
        const char* name;
        const char* parameter;
        const char* division;
        bool refused;
    } cases[] = {
        {"parameter on", "S", "", true},
        {"parameter off", "N", "", false},
        {"division turns it on", "N", "S", true},
        {"division turns it off", "S", "N", false},
    };
    qint64 number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++number;
        db().execute("UPDATE parametros_fac SET par_controlar_existencia_pos = ?", {c.parameter});
        db().execute("UPDATE divisiones SET controlar_existencia_pos = ? WHERE div_codigo = '01'", {c.division});
        // Cases that are not refused change the stock, so each one starts again from 100.
        db().execute("UPDATE articulos_almacen SET ara_existencia = 100");
        invoice("FC", number, "1", "00", "100.00");
        // An ordinary line goes first, to show that the control is still in force on a later one.
        line("FC", number, 1, "0001", 1);
        line("FC", number, 2, "0002", 150);
        if (c.refused) {
            EXPECT_EQ(refusal("FC", number), shortOf);
            // The first line's movement is undone along with the refused posting.
            EXPECT_EQ(onHand("0001"), 100);
            EXPECT_EQ(invoiceState("FC", number), "P");
        } else {
            post("FC", number);
            EXPECT_EQ(onHand("0001"), 99);
            // 100 - 150 = -50: without the control the stock may go below zero.
            EXPECT_EQ(onHand("0002"), -50);
        }
    }
}

// The settings are read once per invoice: each further line costs only the
// statements of its own rows (its article, its stock row, its inventory line: an
// update and, for a new line, the insert).
TEST_P(InvoicePosting, FurtherLinesReadNoSettingsAgain)
{
    // Returns the number of statements one posting runs. The count starts after the invoice and
    // its lines have been written, so seeding does not weigh in.
    const auto statementsOfPosting = [this](qint64 number, int lines) {
        invoice("FC", number, "1", "00", "100.00");
        for (int item = 1; item <= lines; ++item)
            line("FC", number, item, QString("%1").arg(item, 4, 10, QChar('0')), 1);
        const quint64 before = db().statementsRun();
        post("FC", number);
        return db().statementsRun() - before;
    };
    const quint64 oneLine = statementsOfPosting(1, 1);
    const quint64 fiveLines = statementsOfPosting(2, 5);
    // The difference cancels what an invoice costs whatever its size. Four further lines at up to
    // four statements each give 16; a setting read per line would go over it.
    EXPECT_LE(fiveLines - oneLine, quint64(4 * 4));
    // Shows that the fifth line was really posted, since skipped lines would also keep the count
    // low.
    EXPECT_EQ(onHand("0005"), 99);
}

TEST_P(InvoicePosting, ServicesAndDeliveryNoteLinesMoveNoStock)
{
    // Turns article 0005 into one without stock control; the line of 0006 is skipped for another
    // reason, its "S" for a delivery note.
    db().execute("UPDATE articulos SET art_controla_existencia = 'N' WHERE art_codigo = '0005'");
    invoice("FC", 1, "1", "00", "100.00");
    line("FC", 1, 1, "0005", 2);
    line("FC", 1, 2, "0006", 2, "UND", "S");
    post("FC", 1);

    EXPECT_EQ(onHand("0005"), 100);
    EXPECT_EQ(onHand("0006"), 100);
    // The header is written even when every line is skipped.
    EXPECT_EQ(count("SELECT COUNT(*) FROM transacciones_inv WHERE tri_codigo = 1"), 1);
    // Neither line leaves a detail row, yet the invoice is still applied.
    EXPECT_EQ(count("SELECT COUNT(*) FROM transacciones_inv_detalle"), 0);
    EXPECT_EQ(invoiceState("FC", 1), "A");
}

TEST_P(InvoicePosting, ReferenceDocumentThatMovedStockKeepsItFromMovingAgain)
{
    // Makes PF a type that moves stock, so an invoice made from such a document must not take the
    // goods out twice.
    db().execute("UPDATE tipos_documentos SET tdo_afecta_existencia = 'S' WHERE tdo_codigo = 'PF'");
    struct Case {
        const char* name;
        QVariant referenceNumber;
        QString referenceType;
        bool moves;
    };
    // A reference counts just when it has a type. A type that is not known is treated as having
    // moved stock, so in that case nothing is taken out.
    const Case cases[] = {
        {"no reference", QVariant(), "", true},
        {"reference without type", 7, "", true},
        {"reference of a type that moved stock", 7, "PF", false},
        {"reference of a type that did not", 7, "CT", true},
        {"reference of an unknown type", 7, "ZZ", false},
    };
    qint64 number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++number;
        invoice("FC", number, "1", "00", "100.00", QDate(2024, 1, 15),
                Row{{"fac_codigo_referencia", c.referenceNumber}, {"tdo_codigo_referencia", c.referenceType}});
        line("FC", number, 1, "0001", 1);
        // Stock carries over from case to case, so each is measured against its own starting
        // point.
        const double before = onHand("0001");
        post("FC", number);
        EXPECT_EQ(onHand("0001"), c.moves ? before - 1 : before);
        // When the reference has moved the stock, even the inventory header is missing; in the
        // test above, where lines are skipped one by one, it is written.
        EXPECT_EQ(count("SELECT COUNT(*) FROM transacciones_inv WHERE tri_codigo = ?", {number}), c.moves ? 1 : 0);
        EXPECT_EQ(invoiceState("FC", number), "A");
    }
}

TEST_P(InvoicePosting, ClosesTheProjectsOfTheOrderFieldWithBoundCodes)
{
    // Two projects with a phase at each of two locations make four phases, so closing too many of
    // them would show.
    for (const char* project : {"12", "13"}) {
        insert("projecto", Row{{"codigo_compania", "01"}, {"codigo_proyecto", project}, {"codigo_status_projecto", "1"}});
        for (const char* location : {"01", "02"})
            insert("projecto_fase", Row{{"codigo_compania", "01"}, {"codigo_localidad", location},
                                        {"codigo_projecto", project}, {"codigo_status_fase", "1"}});
    }
    // The order field holds project 12, a blank line, and a text that, pasted into
    // the statement, would close every project.
    invoice("FC", 1, "1", "00", "100.00", QDate(2024, 1, 15), Row{{"fac_orden", "12\r\n\r\n13 OR 1 = 1\r\n"}});
    line("FC", 1, 1, "0001", 1);
    post("FC", 1);

    // Trimmed, so that a column padded with blanks compares equal to the bare code.
    auto status = [this](const char* project) {
        return db().scalar("SELECT codigo_status_projecto FROM projecto WHERE codigo_proyecto = ?", {project})
            .toString()
            .trimmed();
    };
    EXPECT_EQ(status("12"), "4");
    // The third line is bound whole, as the code "13 OR 1 = 1", which matches no project; not even
    // 13 is closed.
    EXPECT_EQ(status("13"), "1");
    const auto closed = db().row("SELECT * FROM projecto WHERE codigo_proyecto = '12'");
    ASSERT_TRUE(closed);
    // Both end dates are the invoice's date, not the day of posting.
    EXPECT_EQ(closed->date("fecha_fin"), QDate(2024, 1, 15));
    EXPECT_EQ(closed->date("fecha_fin_estimada"), QDate(2024, 1, 15));
    // One of the four phases is closed. The next check pins it down: project 12 at location 01,
    // the invoice's own; its phase at 02 stays open.
    EXPECT_EQ(count("SELECT COUNT(*) FROM projecto_fase WHERE codigo_status_fase = '4'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM projecto_fase WHERE codigo_status_fase = '4' AND codigo_projecto = '12' "
                    "AND codigo_localidad = '01'"),
              1);
}

TEST_P(InvoicePosting, ApprovesTheCreditApplicationItWasMadeFrom)
{
    // The second application is there to show that the update is limited to the one the invoice
    // names.
    for (const char* application : {"7", "8"})
        insert("solicitud_credito", Row{{"cia_codigo", "01"}, {"clt_codigo", application}, {"clt_estado", "P"}});
    invoice("FC", 1, "1", "00", "100.00", QDate(2024, 1, 15), Row{{"numero_solicitud_credito", 7}});
    line("FC", 1, 1, "0001", 1);
    post("FC", 1);
    EXPECT_EQ(db().scalar("SELECT clt_estado FROM solicitud_credito WHERE clt_codigo = '7'").toString(), "A");
    EXPECT_EQ(db().scalar("SELECT clt_estado FROM solicitud_credito WHERE clt_codigo = '8'").toString(), "P");
}

// When a customer refers to another, the other one owes: receivable and balance go to customer 4,
// while the invoice keeps customer 2, to whom it was made out.
TEST_P(InvoicePosting, CustomerReferenceOwesTheInvoice)
{
    db().execute("UPDATE clientes SET clt_referencia = '4' WHERE clt_codigo = '2'");
    invoice("FT", 1, "2", "30", "1000.00");
    line("FT", 1, 1, "0001", 1);
    post("FT", 1);

    EXPECT_EQ(count("SELECT COUNT(*) FROM transacciones_cxc WHERE clt_codigo = '4'"), 1);
    EXPECT_EQ(db().scalar("SELECT clt_balance FROM clientes WHERE clt_codigo = '4'").toDouble(), 1000);
    // The amount must not be counted at both customers.
    EXPECT_EQ(db().scalar("SELECT clt_balance FROM clientes WHERE clt_codigo = '2'").toDouble(), 0);
    EXPECT_EQ(db().scalar("SELECT clt_codigo FROM facturas WHERE fac_codigo = 1").toString(), "2");
}

// The receivable needs an existing customer, so the posting is refused and leaves neither a
// receivable nor a movement of stock.
TEST_P(InvoicePosting, UnknownCustomerRefusesInsteadOfBookingForNobody)
{
    invoice("FT", 1, "99", "30", "1000.00");
    line("FT", 1, 1, "0001", 1);
    EXPECT_EQ(refusal("FT", 1), "Cliente no encontrado. Por favor verifique.");
    EXPECT_TRUE(prompt.shown.isEmpty()) << "nothing shown inside the transaction";
    EXPECT_EQ(count("SELECT COUNT(*) FROM transacciones_cxc WHERE clt_codigo <> '5'"), 0);
    EXPECT_EQ(invoiceState("FT", 1), "P");
    EXPECT_EQ(onHand("0001"), 100);

    // A customer reference naming nobody is refused too.
    db().execute("UPDATE clientes SET clt_referencia = '77' WHERE clt_codigo = '2'");
    // Customer 2 exists, but its reference 77 does not. The debt does not fall back on customer 2.
    invoice("FT", 2, "2", "30", "1000.00");
    line("FT", 2, 1, "0001", 1);
    EXPECT_EQ(refusal("FT", 2), "Cliente no encontrado. Por favor verifique.");
    EXPECT_EQ(count("SELECT COUNT(*) FROM transacciones_cxc WHERE clt_codigo <> '5'"), 0);
}

// Fixes the order of the checks: with a blank collector the message is about the collector,
// although invoice 404 would be refused as not found. Two spaces count as blank.
TEST_P(InvoicePosting, BlankCollectorStopsBeforeTheInvoiceIsRead)
{
    db().execute("UPDATE parametros_cxc SET par_cob_codigo = ?", {"  "});
    // Even an invoice that does not exist stops at the collector.
    EXPECT_EQ(refusal("FT", 404), "Debe definir un cobrador por defecto. En los parámetros de cuentas por cobrar.");
}

TEST_P(InvoicePosting, OnlyPendingInvoicesAreFound)
{
    // The extra fields replace invoice()'s defaults, here the pending state.
    invoice("FC", 1, "1", "00", "100.00", QDate(2024, 1, 15), Row{{"fac_estado", "A"}});
    line("FC", 1, 1, "0001", 1);
    invoice("FC", 2, "1", "00", "100.00");  // without lines
    invoice("FC", 3, "1", "00", "100.00");
    line("FC", 3, 1, "NOEXISTE", 1);
    // The four refusals share one text, so the trace gives the number of the case that fails.
    for (qint64 number : {1, 2, 3, 404}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(refusal("FC", number), kNotFound);
    }
    // Invoice 1 has a valid line for this article, so its stock would have dropped had the state
    // not been checked.
    EXPECT_EQ(onHand("0001"), 100);
    EXPECT_EQ(count("SELECT COUNT(*) FROM transacciones_inv"), 0);
}

TEST_P(InvoicePosting, MissingFiscalReceiptTypeRefuses)
{
    // E99 replaces the default E32 and is not a known type; the rest of the invoice would post.
    invoice("FC", 1, "1", "00", "100.00", QDate(2024, 1, 15), Row{{"ncf_codigo", "E99"}});
    line("FC", 1, 1, "0001", 1);
    EXPECT_EQ(refusal("FC", 1), "Comprobante Fiscal no encontrado.");
}

// Without this the parameterised tests above would have no engine to run on.
QUORBIT_ON_ALL_ENGINES(InvoicePosting);

}  // namespace
