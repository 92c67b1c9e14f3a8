/*
 * Posts sales returns against a test database and checks their effects: credit on the invoice's
 * installments, a receivable row for the return itself, returned quantities on the invoice lines,
 * and goods back in stock. A test first writes the invoice with its lines and, where credit
 * matters, its installments, then the pending return with salesReturn() and returnLine(), and then
 * calls postReturn(), which commits. The return's type and number link its header, lines,
 * receivable row, applications and inventory rows, so the readers look everything up by them.
 * Tests about goods alone give the return a net of 0, which keeps credit out of the picture.
 */
#include "posting/SalesReturnPosting.h"

#include "posting/InvoicePostingFixture.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

// Expected both for a return that does not exist and for one that is no longer pending.
const QString kNotFound = "Devolución no encontrada para ser actualizada. Por favor verifique.";

// Invoices of the sample (FT credit, FC cash) with their receivable rows written
// directly, and pending returns (type DV: brings goods back, 'E') against them.
class SalesReturnPosting : public InvoicePostingTest {
protected:
    // A pending return of customer 2 against invoice `invoiceType` `invoiceNumber`.
    void salesReturn(qint64 number, qint64 invoiceNumber, const QString& net, const QString& type = "DV",
                     const QString& invoiceType = "FT")
    {
        // The net amount is what gets credited, while the cost is fixed at 40.00 and turns up
        // again as the cost of the inventory header. The date, 10 February 2024, is later than the
        // invoices' so that it can be recognised in the rows the posting writes.
        insert("devoluciones_ventas",
               Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", type}, {"dev_codigo", number},
                   {"dev_fecha", QDate(2024, 2, 10)}, {"dev_neto", net}, {"dev_costo", "40.00"},
                   {"alm_codigo", "01"}, {"clt_codigo", "2"}, {"cpa_codigo", "30"},
                   {"tdo_codigo_referencia", invoiceType}, {"fac_codigo_referencia", invoiceNumber},
                   {"dev_estado", "P"}});
    }

    // Costs are fixed at 10.00 a unit and 20.00 a line whatever the quantity, so tests on cost
    // have to reckon from the line total. The discount percent is not written, which one test uses
    // as the case of a row saved without it.
    void returnLine(qint64 number, int item, const QString& article, double quantity, const QString& unit = "UND",
                    const QString& type = "DV")
    {
        insert("devoluciones_ventas_detalle",
               Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", type}, {"dev_codigo", number},
                   {"dde_item", item}, {"art_codigo", article}, {"tpi_codigo", "01"}, {"alm_codigo", "01"},
                   {"unm_codigo", unit}, {"dde_cantidad", quantity}, {"dde_fecha", QDate(2024, 2, 10)},
                   {"dde_costo_unitario", "10.00"}, {"dde_costo_total", "20.00"}, {"dde_estado", "P"}});
    }

    // One receivable row of invoice FT `number`.
    void installment(qint64 number, int item, const QString& code, int balance, const QString& company = "01",
                     const QString& location = "01")
    {
        // The amount is both original and balance, so 0 stands for an installment already paid.
        // `item` sets the position within the invoice and `code` the name that balanceOf() looks
        // for; the two need not match.
        insert("transacciones_cxc",
               Row{{"cia_codigo", company}, {"loc_codigo", location}, {"tdo_codigo", "FT"}, {"cxc_codigo", number},
                   {"cxc_item", item}, {"pag_codigo", code}, {"clt_codigo", "2"}, {"cxc_fecha", QDate(2024, 1, 15)},
                   {"cxc_monto_original", balance}, {"cxc_balance", balance}, {"cxc_estado", "A"}});
    }

    // Commits when the posting returns normally. When it throws, commit() is skipped and the
    // exception goes on to the caller, as returnRefusal() expects.
    void postReturn(qint64 number, const QString& type = "DV")
    {
        Transaction tx(db());
        PostSalesReturn(ctx(), type, number);
        tx.commit();
    }

    // Gives back the text of the refusal and checks on the way that no transaction is left open. A
    // posting that succeeds is reported as a failure, and the empty text returned then makes the
    // caller's comparison fail as well.
    QString returnRefusal(qint64 number)
    {
        try {
            postReturn(number);
        } catch (const UserError& e) {
            EXPECT_FALSE(db().inTransaction());
            return e.text();
        }
        ADD_FAILURE() << "posted";
        return {};
    }

    // Looks up an FT installment by payment code, without company or location, so it also finds
    // rows booked under the external codes. Invoice numbers therefore must not repeat within a
    // test.
    Money balanceOf(qint64 invoice, const QString& code)
    {
        return Money::fromVariant(
            db().scalar("SELECT cxc_balance FROM transacciones_cxc WHERE tdo_codigo = 'FT' AND cxc_codigo = ? "
                        "AND pag_codigo = ?",
                        {invoice, code}));
    }

    // The applications of return DV `number`, item -> amount.
    QMap<qint64, Money> applications(qint64 number)
    {
        // Keyed by dcc_item, which the tests expect to equal the item of the installment credited.
        // Two rows with the same item would collapse into one here, so a test that must rule that
        // out counts the rows as well.
        QMap<qint64, Money> result;
        for (const Row& r : db().rows("SELECT * FROM transacciones_cxc_detalle WHERE tdo_codigo = 'DV' "
                                      "AND cxc_codigo = ?",
                                      {number}))
            result.insert(r.integer("dcc_item"), r.money("dcc_monto"));
        return result;
    }

    // Empty when the posting wrote no receivable row for the return.
    std::optional<Row> returnReceivable(qint64 number)
    {
        return db().row("SELECT * FROM transacciones_cxc WHERE tdo_codigo = 'DV' AND cxc_codigo = ?", {number});
    }

    // A line that does not exist comes back as an empty Row instead of stopping the test.
    Row invoiceLine(qint64 invoice, int item)
    {
        return db().row("SELECT * FROM facturas_detalle WHERE tdo_codigo = 'FT' AND fac_codigo = ? AND dfa_item = ?",
                        {invoice, item})
            .value_or(Row());
    }
};

// The credit starts at the highest item and moves back as each balance runs out. With 100 on each
// of 01, 02 and 03, a return of 150 takes 100 from 03 and 50 from 02 and leaves 01 alone. A return
// of 500 finds just 300 to take; the other 200 is not recorded anywhere, and the return's own row
// shows 300.
TEST_P(SalesReturnPosting, CreditGoesToTheInstallmentsFromTheLastOneBack)
{
    struct Case {
        const char* name;
        const char* net;
        // The keys are items, not payment codes: INI holds item 1, so codes 01, 02 and 03 are
        // items 2, 3 and 4.
        QMap<qint64, Money> applied;                 // installment item -> amount applied
        int balance01, balance02, balance03;
        int total;
    };
    const Money m100 = Money::fromWhole(100);
    const Case cases[] = {
        {"150 takes installment 03 whole and half of 02", "150.00", {{4, m100}, {3, Money::fromWhole(50)}}, 100, 50, 0, 150},
        {"less than the last installment", "40.00", {{4, Money::fromWhole(40)}}, 100, 100, 60, 40},
        {"more than every balance records only what was applied", "500.00", {{4, m100}, {3, m100}, {2, m100}}, 0, 0, 0, 300},
    };
    qint64 number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++number;
        invoice("FT", number, "2", "30", "300.00");
        line("FT", number, 1, "0001", 3);
        // The down payment has nothing left on it, so it must receive no application even when the
        // return exceeds the other balances.
        installment(number, 1, "INI", 0);
        installment(number, 2, "01", 100);
        installment(number, 3, "02", 100);
        installment(number, 4, "03", 100);
        salesReturn(number, number, c.net);
        returnLine(number, 1, "0001", 1);
        postReturn(number);

        EXPECT_EQ(applications(number), c.applied);
        EXPECT_EQ(balanceOf(number, "INI"), Money());
        EXPECT_EQ(balanceOf(number, "01"), Money::fromWhole(c.balance01));
        EXPECT_EQ(balanceOf(number, "02"), Money::fromWhole(c.balance02));
        EXPECT_EQ(balanceOf(number, "03"), Money::fromWhole(c.balance03));
        const auto own = returnReceivable(number);
        ASSERT_TRUE(own);
        EXPECT_EQ(own->integer("cxc_item"), 1);
        // The return's own row is born settled: the original and paid amounts both equal what was
        // applied, and the balance is zero.
        EXPECT_EQ(own->money("cxc_monto_original"), Money::fromWhole(c.total));
        EXPECT_EQ(own->money("cxc_monto_pagado"), Money::fromWhole(c.total));
        EXPECT_EQ(own->money("cxc_balance"), Money());
        EXPECT_EQ(own->text("clt_codigo"), "2");
        EXPECT_EQ(own->text("cob_codigo"), "01");
        EXPECT_EQ(own->text("cxc_referencia"), QString::number(number));
        // The row falls due on the date of the return itself.
        EXPECT_EQ(own->date("cxc_fecha_vence"), QDate(2024, 2, 10));
        EXPECT_EQ(own->text("cxc_estado"), "A");
    }
    // An application names the installment it credits.
    const auto first = db().row("SELECT * FROM transacciones_cxc_detalle WHERE cxc_codigo = 1 AND dcc_item = 4");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text("tdo_codigo_referencia"), "FT");
    EXPECT_EQ(first->integer("cxc_codigo_referencia"), 1);
    EXPECT_EQ(first->text("pag_codigo_referencia"), "03");
    EXPECT_EQ(first->text("dcc_estado"), "A");
    // The posting runs without asking the user anything.
    EXPECT_TRUE(prompt.shown.isEmpty());
}

// Starting from the last installment, the credit meets 02 with a balance of 0 and must pass over
// it without writing an application of zero. It then takes 100 from 01, and the remaining 50 of
// the 150 is dropped, so the return's row shows 100.
TEST_P(SalesReturnPosting, PaidInstallmentsTakeNothing)
{
    invoice("FT", 1, "2", "30", "300.00");
    line("FT", 1, 1, "0001", 3);
    installment(1, 1, "01", 100);
    installment(1, 2, "02", 0);  // paid already
    salesReturn(1, 1, "150.00");
    returnLine(1, 1, "0001", 1);
    postReturn(1);

    EXPECT_EQ(applications(1), (QMap<qint64, Money>{{1, Money::fromWhole(100)}}));
    EXPECT_EQ(balanceOf(1, "02"), Money());
    EXPECT_EQ(returnReceivable(1)->money("cxc_monto_original"), Money::fromWhole(100));
}

TEST_P(SalesReturnPosting, CreditsOnlyWhatWasReturnedWhereTheInvoiceBookedIt)
{
    // Together these two settings turn on the booking under external codes: the parameter, and the
    // company and location codes that home location 01 maps to. The receipt type of the invoice
    // then decides which pair applies, E32 going to the external one and E31 staying at home.
    db().execute("UPDATE parametros_fac SET par_ind_tres_d = 'S'");
    db().execute("UPDATE localidades SET cia_codigo_externa = '02', loc_codigo_externa = 'EX' WHERE loc_codigo = '01'");
    struct Case {
        const char* name;
        const char* receiptType;
        const char* company;
        const char* location;
    };
    const Case cases[] = {
        {"under the external codes", "E32", "02", "EX"},
        {"a credit-fiscal invoice at home", "E31", "01", "01"},
    };
    qint64 number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++number;
        invoice("FT", number, "2", "30", "300.00", QDate(2024, 1, 15), Row{{"ncf_codigo", c.receiptType}});
        // The breakdown row is stored under the same company and location as the installments of
        // the case, so both are to be found under one pair of codes.
        line("FT", number, 1, "0001", 3);
        // The financed balance is 300; the return gives back 150 of it.
        insert("facturas_desglose", Row{{"cia_codigo", c.company}, {"loc_codigo", c.location}, {"tdo_codigo", "FT"},
                                        {"fac_codigo", number}, {"fac_restante", "300.00"},
                                        {"fac_inicial_no_pagado", "0"}, {"fac_completivo_inicial", "0"}});
        // There is no INI row here, so item k carries code 0k and the expected items 3 and 2 are
        // installments 03 and 02.
        for (int k = 1; k <= 3; ++k)
            installment(number, k, QString("0%1").arg(k), 100, c.company, c.location);
        salesReturn(number, number, "150.00");
        returnLine(number, 1, "0001", 1);
        postReturn(number);

        // 150 takes the whole 100 of installment 03 and 50 of 02. The financed 300 does not
        // enlarge the credit, so 01 keeps its 100.
        EXPECT_EQ(applications(number), (QMap<qint64, Money>{{3, Money::fromWhole(100)}, {2, Money::fromWhole(50)}}));
        EXPECT_EQ(balanceOf(number, "01"), Money::fromWhole(100));
        const auto own = returnReceivable(number);
        ASSERT_TRUE(own);
        EXPECT_EQ(own->money("cxc_monto_original"), Money::fromWhole(150));
        // The return's row has to be booked where the invoice's receivables are, even though the
        // return itself was entered at 01/01.
        EXPECT_EQ(own->text("cia_codigo"), c.company);
        EXPECT_EQ(own->text("loc_codigo"), c.location);
        // Both applications carry the same codes as the installments they credit.
        EXPECT_EQ(count("SELECT COUNT(*) FROM transacciones_cxc_detalle WHERE cxc_codigo = ? AND cia_codigo = ? "
                        "AND loc_codigo = ?",
                        {number, c.company, c.location}),
                  2);
    }
}

TEST_P(SalesReturnPosting, InvoiceWithoutReceivablesIsNotCredited)
{
    // FC affects neither receivables nor promissory notes; one that takes promissory
    // notes is credited all the same.
    for (const bool promissoryNotes : {false, true}) {
        SCOPED_TRACE(promissoryNotes ? "promissory notes" : "neither");
        const qint64 number = promissoryNotes ? 2 : 1;
        // The flag is written in both passes, so the result does not hang on what the sample data
        // has for FC.
        db().execute("UPDATE tipos_documentos SET tdo_afecta_pagares = ? WHERE tdo_codigo = 'FC'",
                     {promissoryNotes ? "S" : "N"});
        invoice("FC", number, "2", "00", "300.00");
        line("FC", number, 1, "0001", 3);
        // The receivable row is present in both passes, so a missing credit can come just from the
        // document type and not from there being nothing to credit. With the flag on, 100 - 50
        // leaves 50.
        insert("transacciones_cxc", Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"},
                                        {"cxc_codigo", number}, {"cxc_item", 1}, {"pag_codigo", "01"},
                                        {"cxc_balance", 100}});
        salesReturn(number, number, "50.00", "DV", "FC");
        returnLine(number, 1, "0001", 1);
        postReturn(number);

        EXPECT_EQ(count("SELECT COUNT(*) FROM transacciones_cxc WHERE tdo_codigo = 'DV' AND cxc_codigo = ?", {number}),
                  promissoryNotes ? 1 : 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM transacciones_cxc_detalle WHERE cxc_codigo = ?", {number}),
                  promissoryNotes ? 1 : 0);
        EXPECT_EQ(Money::fromVariant(db().scalar("SELECT cxc_balance FROM transacciones_cxc WHERE tdo_codigo = 'FC' "
                                                 "AND cxc_codigo = ?",
                                                 {number})),
                  Money::fromWhole(promissoryNotes ? 50 : 100));
    }
}

// Returned units first count against those delivered. Of 3 returned with 1 delivered, the 2 beyond
// it move from pending to delivered, so pending goes from 4 to 2 and delivered from 1 to 3.
// Returning 1 stays within the delivered unit and changes neither. In both cases the two columns
// still add up to the 5 sold.
TEST_P(SalesReturnPosting, InvoiceLinesRecordTheReturnedQuantities)
{
    struct Case {
        const char* name;
        double returned;
        double totalReturned, pending, delivered;
    };
    // Sold 5, delivered 1, pending 4, nothing returned yet.
    const Case cases[] = {
        {"beyond what was delivered", 3, 3, 2, 3},
        {"within what was delivered", 1, 1, 4, 1},
    };
    qint64 number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++number;
        invoice("FT", number, "2", "30", "500.00");
        line("FT", number, 1, "0001", 5);
        // Sets the three quantities explicitly so that the case does not depend on what line()
        // stores in them.
        db().execute("UPDATE facturas_detalle SET dfa_entregadas = 1, dfa_pendientes = 4, dfa_cantidad_devuelta = 0 "
                     "WHERE fac_codigo = ?",
                     {number});
        salesReturn(number, number, "0");
        returnLine(number, 1, "0001", c.returned);
        postReturn(number);

        const Row r = invoiceLine(number, 1);
        EXPECT_EQ(r.number("dfa_cantidad_devuelta"), c.totalReturned);
        EXPECT_EQ(r.number("dfa_pendientes"), c.pending);
        EXPECT_EQ(r.number("dfa_entregadas"), c.delivered);
    }
}

// Undelivered units of such a line have not left the warehouse, so returning them may lower what
// is pending but must not raise stock. With 4 of 10 delivered and 6 returned, 4 go back to stock
// and 2 come off the pending 6, leaving 4. When 4 and then 3 are returned, the first return uses
// up the delivered units, so the second one touches just the pending quantity, from 6 to 3.
TEST_P(SalesReturnPosting, GoodsThatGoOutOnDeliveryNotesComeBackOnlyAsFarAsDelivered)
{
    struct Case {
        const char* name;
        double delivered;          // of 10 sold on a delivery-note line; the notes took it from stock
        QList<double> returns;     // posted one after the other
        // Stock ends at 100 in all five cases because the returns bring back exactly what the
        // delivery notes had taken out, and no more.
        double stock, pending;     // afterwards
        double toStock;            // the inventory lines' quantity, all returns together
    };
    const Case cases[] = {
        {"all 10 returned with 4 delivered", 4, {10}, 100, 0, 4},
        {"all 10 returned, all delivered", 10, {10}, 100, 0, 10},
        {"part returned beyond what was delivered", 4, {6}, 100, 4, 4},
        {"nothing delivered", 0, {3}, 100, 7, 0},
        {"the delivered goods returned first, then undelivered ones", 4, {4, 3}, 100, 3, 4},
    };
    qint64 number = 0;
    qint64 returnNumber = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++number;
        invoice("FT", number, "2", "30", "1000.00");
        // The last argument makes this a delivery-note line, unlike the lines in the test above.
        line("FT", number, 1, "0001", 10, "UND", "S");
        db().execute("UPDATE facturas_detalle SET dfa_entregadas = ?, dfa_pendientes = ?, dfa_cantidad_devuelta = 0 "
                     "WHERE fac_codigo = ?",
                     {c.delivered, 10 - c.delivered, number});
        // Stands in for the delivery notes: stock starts lower by the delivered quantity, for
        // instance at 96 when 4 went out. It also undoes what the previous case did to the stock.
        db().execute("UPDATE articulos_almacen SET ara_existencia = ? WHERE alm_codigo = '01' AND art_codigo = '0001'",
                     {100 - c.delivered});
        // Return numbers run on across the cases and part ways with the invoice numbers once a
        // case posts two returns. The first and last number bound the sum below to this case.
        const qint64 firstReturn = returnNumber + 1;
        for (const double quantity : c.returns) {
            ++returnNumber;
            salesReturn(returnNumber, number, "0");
            returnLine(returnNumber, 1, "0001", quantity);
            postReturn(returnNumber);
        }

        EXPECT_EQ(onHand("0001"), c.stock);
        EXPECT_EQ(invoiceLine(number, 1).number("dfa_pendientes"), c.pending);
        // SUM over no rows is NULL, which COALESCE turns into 0 for the case where nothing had
        // been delivered.
        EXPECT_EQ(db().scalar("SELECT COALESCE(SUM(dti_cantidad), 0) FROM transacciones_inv_detalle "
                              "WHERE tdo_codigo = 'DV' AND tri_codigo >= ? AND tri_codigo <= ?",
                              {firstReturn, returnNumber})
                      .toDouble(),
                  c.toStock);
    }
    // The inventory line of a part returned to stock carries its part of the line's cost
    // (20.00 for 10 units, 4 of them back).
    const auto part = db().row("SELECT * FROM transacciones_inv_detalle WHERE tdo_codigo = 'DV' AND tri_codigo = 1");
    ASSERT_TRUE(part);
    EXPECT_EQ(part->number("dti_cantidad"), 4);
    EXPECT_EQ(part->money("dti_costo_total"), Money::fromWhole(8));
    EXPECT_EQ(part->money("dti_costo_neto"), Money::fromWhole(8));
}

TEST_P(SalesReturnPosting, ReturnLinesOfOneArticleAddUpOnItsFirstInvoiceLine)
{
    invoice("FT", 1, "2", "30", "500.00");
    line("FT", 1, 1, "0001", 5);
    line("FT", 1, 2, "0001", 5);
    line("FT", 1, 3, "0002", 5);
    salesReturn(1, 1, "0");
    returnLine(1, 1, "0001", 2);
    returnLine(1, 2, "0001", 1);
    returnLine(1, 3, "0003", 4);  // not on the invoice
    postReturn(1);

    EXPECT_EQ(invoiceLine(1, 1).number("dfa_cantidad_devuelta"), 3);
    EXPECT_EQ(invoiceLine(1, 2).number("dfa_cantidad_devuelta"), 0);
    EXPECT_EQ(invoiceLine(1, 3).number("dfa_cantidad_devuelta"), 0);
    // Each line still comes back into stock.
    EXPECT_EQ(onHand("0001"), 103);
    EXPECT_EQ(onHand("0003"), 104);
}

// Two lines of one article at 0.30, the second less 1 % (a discount of 0.00): a return
// row is recorded on the line whose percent it keeps; a row saved before rows kept it
// goes by what its discount is of its gross.
TEST_P(SalesReturnPosting, AReturnRowIsRecordedOnTheLineItWasPricedFrom)
{
    // 1 % of 0.30 is 0.003, which rounds to 0.00. Price, gross and discount are therefore the same
    // on both lines, and the percent is the one thing that tells them apart. Without it, a
    // discount of 0.00 reads as 0 %, which fits the first line.
    const struct {
        const char* name;
        QVariant percent;  // dde_pdescuento; invalid for NULL
        double first, second;
    } cases[] = {
        {"kept 1 %", 1, 0, 1},
        {"kept 0 %", 0, 1, 0},
        {"saved without it", {}, 1, 0},
    };
    qint64 number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++number;
        invoice("FT", number, "2", "30", "0.60");
        for (const int item : {1, 2}) {
            line("FT", number, item, "0001", 1);
            db().execute("UPDATE facturas_detalle SET dfa_precio = ?, dfa_bruto = ?, dfa_pdescuento = ?, "
                         "dfa_descuento = 0 WHERE fac_codigo = ? AND dfa_item = ?",
                         {0.30, 0.30, item == 1 ? 0 : 1, number, item});
        }
        salesReturn(number, number, "0.30");
        returnLine(number, 1, "0001", 1);
        db().execute("UPDATE devoluciones_ventas_detalle SET dde_precio = ?, dde_bruto = ?, dde_descuento = 0 "
                     "WHERE dev_codigo = ?",
                     {0.30, 0.30, number});
        // Checks whether there is a value, not whether it is zero: a stored 0 % and a column left
        // NULL are two different cases here.
        if (c.percent.isValid())
            db().execute("UPDATE devoluciones_ventas_detalle SET dde_pdescuento = ? WHERE dev_codigo = ?",
                         {c.percent, number});
        postReturn(number);

        EXPECT_EQ(invoiceLine(number, 1).number("dfa_cantidad_devuelta"), c.first);
        EXPECT_EQ(invoiceLine(number, 2).number("dfa_cantidad_devuelta"), c.second);
    }
}

TEST_P(SalesReturnPosting, GoodsComeBackIntoStockWhenTheReturnsTypeMovesStock)
{
    // Turns article 0005 into one whose stock is not tracked. Its return line must be applied
    // without an inventory line and without changing its stock.
    db().execute("UPDATE articulos SET art_controla_existencia = 'N' WHERE art_codigo = '0005'");
    // A pending accounting line filed under the return's type and number, so that the test can see
    // the posting move it to "A".
    insert("facturas_detalle_contable", Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "DV"},
                                            {"fac_codigo", 1}, {"tdc_item", 1}, {"tdc_estado", "P"}});
    invoice("FT", 1, "2", "30", "500.00");
    line("FT", 1, 1, "0001", 5);
    line("FT", 1, 2, "0005", 5);
    salesReturn(1, 1, "0");
    returnLine(1, 1, "0001", 2);
    returnLine(1, 2, "0005", 2);  // a service
    postReturn(1);

    EXPECT_EQ(onHand("0001"), 102);
    EXPECT_EQ(onHand("0005"), 100);
    const auto header = db().row("SELECT * FROM transacciones_inv WHERE tdo_codigo = 'DV' AND tri_codigo = 1");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->date("tri_fecha"), QDate(2024, 2, 10));
    // The header carries the cost of the whole return, 40.00 from salesReturn(), although just one
    // of its two lines, worth 20.00, becomes an inventory line.
    EXPECT_EQ(header->money("tri_costo_neto"), Money::fromWhole(40));
    EXPECT_EQ(header->text("tri_estado"), "A");
    const QList<Row> lines = db().rows("SELECT * FROM transacciones_inv_detalle WHERE tdo_codigo = 'DV'");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].text("art_codigo"), "0001");
    EXPECT_EQ(lines[0].number("dti_cantidad"), 2);
    EXPECT_EQ(lines[0].money("dti_costo_neto"), Money::fromWhole(20));
    EXPECT_EQ(lines[0].text("dti_estado"), "A");
    // The return, its lines and its accounting lines are applied.
    EXPECT_EQ(db().scalar("SELECT dev_estado FROM devoluciones_ventas WHERE dev_codigo = 1").toString(), "A");
    // Both lines are applied, the service included, even though it moved no stock.
    EXPECT_EQ(count("SELECT COUNT(*) FROM devoluciones_ventas_detalle WHERE dde_estado = 'A'"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM facturas_detalle_contable WHERE tdo_codigo = 'DV' AND tdc_estado = 'A'"), 1);

    // A credit note's type moves no stock: no inventory transaction, the invoice's
    // lines still record what was returned.
    salesReturn(2, 1, "0", "NC");
    returnLine(2, 1, "0001", 1, "UND", "NC");
    postReturn(2, "NC");
    EXPECT_EQ(onHand("0001"), 102);
    EXPECT_EQ(count("SELECT COUNT(*) FROM transacciones_inv WHERE tdo_codigo = 'NC'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM transacciones_inv_detalle WHERE tdo_codigo = 'NC'"), 0);
    // The credit note's 1 is added to the 2 of the earlier return, so returned quantities build up
    // across documents of different types.
    EXPECT_EQ(invoiceLine(1, 1).number("dfa_cantidad_devuelta"), 3);
}

TEST_P(SalesReturnPosting, LineUnitConvertsToTheArticlesOwnUnit)
{
    // Two conversions from CJ: to DOC (listed first) and to the article's UND.
    insert("unidades_medidas_conversion", Row{{"unm_codigo", "CJ"}, {"unm_codigo_base", "DOC"}, {"unm_cantidad", 10}});
    // The factor must come from the row whose base is the article's own unit. One CJ is then 12
    // UND and stock goes from 100 to 112; taking the DOC row listed first would give 110.
    insert("unidades_medidas_conversion", Row{{"unm_codigo", "CJ"}, {"unm_codigo_base", "UND"}, {"unm_cantidad", 12}});
    invoice("FT", 1, "2", "30", "500.00");
    line("FT", 1, 1, "0001", 5);
    salesReturn(1, 1, "0");
    returnLine(1, 1, "0001", 1, "CJ");
    returnLine(1, 2, "0002", 3, "UND");  // the article's unit: no conversion read
    postReturn(1);

    EXPECT_EQ(onHand("0001"), 112);
    EXPECT_EQ(onHand("0002"), 103);
    const auto boxes = db().row("SELECT * FROM transacciones_inv_detalle WHERE tdo_codigo = 'DV' AND dti_item = 1");
    ASSERT_TRUE(boxes);
    EXPECT_EQ(boxes->number("dti_cantidad"), 1);  // in the line's own unit
    EXPECT_EQ(boxes->text("unm_codigo"), "CJ");

    // A unit without a conversion to the article's unit refuses the posting.
    salesReturn(2, 1, "0");
    // DOC appears above just as the target of a conversion from CJ, so there is nothing that leads
    // from DOC to UND.
    returnLine(2, 1, "0001", 1, "DOC");
    EXPECT_EQ(returnRefusal(2), "No ha definido las conversiones de unidades de medidas.");
    // The refused return leaves the 112 of the first one in place, and it stays pending so that it
    // can be posted once the conversion exists.
    EXPECT_EQ(onHand("0001"), 112);
    EXPECT_EQ(db().scalar("SELECT dev_estado FROM devoluciones_ventas WHERE dev_codigo = 2").toString(), "P");
}

TEST_P(SalesReturnPosting, PostsOnlyPendingReturnsInsideTheCallersTransaction)
{
    invoice("FT", 1, "2", "30", "500.00");
    line("FT", 1, 1, "0001", 5);
    installment(1, 1, "01", 100);
    salesReturn(1, 1, "60.00");
    returnLine(1, 1, "0001", 2);

    // Without a transaction it refuses and writes nothing.
    EXPECT_THROW(PostSalesReturn(ctx(), "DV", 1), UserError);
    EXPECT_FALSE(db().inTransaction());
    {
        Transaction tx(db());
        // Called directly instead of through postReturn(), which would commit: the test needs the
        // transaction open afterwards in order to roll it back.
        PostSalesReturn(ctx(), "DV", 1);
        EXPECT_TRUE(db().inTransaction()) << "the caller's transaction is still open";
        tx.rollback();
    }
    // The caller's rollback undoes everything.
    EXPECT_EQ(onHand("0001"), 100);
    EXPECT_EQ(balanceOf(1, "01"), Money::fromWhole(100));
    EXPECT_EQ(count("SELECT COUNT(*) FROM transacciones_cxc_detalle"), 0);

    // The same return can be posted now because the rollback also put its state back to pending.
    postReturn(1);
    EXPECT_EQ(onHand("0001"), 102);
    // Posted once: a second posting does not find it pending.
    EXPECT_EQ(returnRefusal(1), kNotFound);
    EXPECT_EQ(returnRefusal(9), kNotFound);
    EXPECT_EQ(onHand("0001"), 102);
    // 100 - 60 = 40: the credit was taken once, and neither the rolled-back posting nor the
    // refused second one left anything behind.
    EXPECT_EQ(balanceOf(1, "01"), Money::fromWhole(40));
}

// The first line is good and the second names an article missing from the master. The refusal has
// to cover the whole document, so the good line's stock, the invoice's returned quantity and the
// state of the return must all be as before.
TEST_P(SalesReturnPosting, LineWithoutItsArticleRefusesTheWholeReturn)
{
    invoice("FT", 1, "2", "30", "500.00");
    line("FT", 1, 1, "0001", 5);
    salesReturn(1, 1, "0");
    returnLine(1, 1, "0001", 2);
    returnLine(1, 2, "9999", 1);
    EXPECT_EQ(returnRefusal(1), "Articulo no encontrado en el maestro: '9999'");
    EXPECT_EQ(onHand("0001"), 100);
    EXPECT_EQ(invoiceLine(1, 1).number("dfa_cantidad_devuelta"), 0);
    EXPECT_EQ(db().scalar("SELECT dev_estado FROM devoluciones_ventas WHERE dev_codigo = 1").toString(), "P");
}


}  // namespace

namespace {

// A return of one unit of a dollar invoice (10.00 + 1.80 ITBIS = 11.80 dollars at
// 60.50, cost 5.00 dollars): the invoice's installment falls by 11.80 dollars, the
// return's receivable row keeps the invoice's currency and rate, the customer owes
// 713.90 pesos less, and the goods come back at their cost in pesos (302.50).
TEST_P(SalesReturnPosting, AReturnOfADollarInvoiceCreditsDollarsAndMovesPesos)
{
    // One dollar is 60.50 pesos from 1 January 2024, before both the invoice and the return. The
    // invoice, its installment and the return carry the same rate.
    insert("monedas_conversion",
           Row{{"fecha", QDate(2024, 1, 1)}, {"mon_codigo", "USD"}, {"mon_codigo_base", "DOP"}, {"mon_tasa", 60.5}});
    invoice("FT", 1, "2", "30", "35.40", QDate(2024, 1, 15), Row{{"mon_codigo", "USD"}, {"mon_tasa", 60.5}});
    line("FT", 1, 1, "0001", 3);
    // Written out because installment() takes whole amounts and no currency. 35.40 is three units
    // at 11.80.
    insert("transacciones_cxc",
           Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FT"}, {"cxc_codigo", 1}, {"cxc_item", 1},
               {"pag_codigo", "001"}, {"clt_codigo", "2"}, {"cxc_fecha", QDate(2024, 1, 15)}, {"mon_codigo", "USD"},
               {"mon_tasa", 60.5}, {"cxc_monto_original", "35.40"}, {"cxc_balance", "35.40"}, {"cxc_estado", "A"}});
    // The customer's balance is kept in pesos: 35.40 × 60.50 = 2141.70.
    db().execute("UPDATE clientes SET clt_balance = 2141.70 WHERE cia_codigo = '01' AND clt_codigo = '2'");
    // Written out because salesReturn() fixes the cost at 40.00 and leaves out currency and rate,
    // which this test is about.
    insert("devoluciones_ventas",
           Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "DV"}, {"dev_codigo", 1},
               {"dev_fecha", QDate(2024, 2, 10)}, {"dev_neto", "11.80"}, {"dev_costo", "5.00"}, {"alm_codigo", "01"},
               {"clt_codigo", "2"}, {"cpa_codigo", "30"}, {"tdo_codigo_referencia", "FT"},
               {"fac_codigo_referencia", 1}, {"mon_codigo", "USD"}, {"mon_tasa", 60.5}, {"dev_estado", "P"}});
    insert("devoluciones_ventas_detalle",
           Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "DV"}, {"dev_codigo", 1}, {"dde_item", 1},
               {"art_codigo", "0001"}, {"tpi_codigo", "01"}, {"alm_codigo", "01"}, {"unm_codigo", "UND"},
               {"dde_cantidad", 1}, {"dde_fecha", QDate(2024, 2, 10)}, {"dde_costo_unitario", "5.00"},
               {"dde_costo_total", "5.00"}, {"dde_estado", "P"}});
    postReturn(1);

    // The installment stays in dollars: 35.40 - 11.80 = 23.60.
    EXPECT_EQ(balanceOf(1, "001"), Money::parse("23.60"));
    const std::optional<Row> receivable = returnReceivable(1);
    ASSERT_TRUE(receivable);
    EXPECT_EQ(receivable->text("mon_codigo").trimmed(), "USD");
    EXPECT_DOUBLE_EQ(receivable->number("mon_tasa"), 60.5);
    EXPECT_EQ(receivable->money("cxc_monto_original"), Money::parse("11.80"));
    // The same credit in pesos is 11.80 × 60.50 = 713.90, so 2141.70 falls to 1427.80. That is
    // also the remaining 23.60 dollars at 60.50, so the customer's balance and the installment
    // still agree.
    EXPECT_EQ(Money::fromVariant(db().scalar("SELECT clt_balance FROM clientes WHERE clt_codigo = '2'")),
              Money::parse("1427.80"));

    const auto stock = db().row("SELECT * FROM transacciones_inv WHERE tdo_codigo = 'DV' AND tri_codigo = 1");
    ASSERT_TRUE(stock);
    // Stock is valued in pesos, so the cost of 5.00 dollars becomes 5.00 × 60.50 = 302.50 on the
    // header and on the line. With one unit returned, unit cost and total are equal.
    EXPECT_EQ(stock->money("tri_costo_neto"), Money::parse("302.50"));
    const auto stockLine = db().row("SELECT * FROM transacciones_inv_detalle WHERE tdo_codigo = 'DV' AND tri_codigo = 1");
    ASSERT_TRUE(stockLine);
    EXPECT_EQ(stockLine->money("dti_costo_unitario"), Money::parse("302.50"));
    EXPECT_EQ(stockLine->money("dti_costo_total"), Money::parse("302.50"));
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(SalesReturnPosting);
