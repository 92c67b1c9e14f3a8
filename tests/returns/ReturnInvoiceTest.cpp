/*
 * Covers the two reads a return starts from, the posted invoice it refers to and a return saved
 * earlier, along with the rules on delivery notes, the invoice's balance and the state of a saved
 * return. Invoice FT 100 comes from the shared fixture, already posted; the other invoices,
 * receivables, breakdowns and saved returns are added by the test that needs them. A document that
 * cannot be used is refused by exception, with a text and the field to go back to, whereas a
 * balance with nothing behind it is simply zero.
 */
#include "returns/ReturnInvoice.h"
#include "returns/ReturnWindowFixture.h"

using namespace quorbit;

namespace {

class ReturnInvoice : public quorbit::test::ReturnWindowTest {};

// The state letter picks the text: P has not been posted, R is rejected and N is void. Number 999
// has no row, which gives a text of its own.
TEST_P(ReturnInvoice, OnlyAPostedInvoiceIsCalledUp)
{
    invoice("FT", 101, "P", QDate(2025, 3, 1));
    invoice("FT", 102, "R", QDate(2025, 3, 1));
    invoice("FT", 103, "N", QDate(2025, 3, 1));
    const struct {
        int number;
        const char* refusal;
    } cases[] = {
        {100, ""},
        {101, "Esta factura no ha sido actualizada."},
        {102, "Esta factura está Rechazada."},
        {103, "Esta factura está Nula."},
        {999, "Factura no encontrada."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        QString text;
        try {
            LoadReferenceInvoice(ctx(), "FT", c.number);
        } catch (const Refusal& r) {
            text = r.text();
            // Reached only when something was thrown, so the posted invoice 100 skips it and is
            // judged by its empty text.
            EXPECT_EQ(r.focus(), "editfac_codigo_referencia");
        }
        EXPECT_EQ(text, QString::fromUtf8(c.refusal));
    }
}

TEST_P(ReturnInvoice, APostedInvoiceIsReadWithItsLines)
{
    // This local name hides the invoice() helper that the test above uses, so rows cannot be added
    // with it from here on.
    const quorbit::ReferenceInvoice invoice = LoadReferenceInvoice(ctx(), "FT", 100);
    EXPECT_EQ(invoice.date, QDate(2025, 3, 1));
    EXPECT_EQ(invoice.ncf, "E310000000001");
    EXPECT_EQ(invoice.customer, "C1");
    EXPECT_EQ(invoice.seller, "V1");
    EXPECT_EQ(invoice.paymentTerm, "30");
    EXPECT_EQ(invoice.conceptText, "VENTA A CREDITO");
    EXPECT_EQ(invoice.warehouse, "01") << "the first line's warehouse";
    EXPECT_TRUE(invoice.typeAffectsReceivables);
    // The figures hang together: 18% of the gross 400.00 is the tax of 72.00, which makes the net
    // 472.00. The first line's 3 units at 118.00 give its net of 354.00, so a line's net has the
    // tax in it.
    EXPECT_EQ(invoice.totals.gross, M("400"));
    EXPECT_EQ(invoice.totals.tax, M("72"));
    EXPECT_EQ(invoice.totals.net, M("472"));
    EXPECT_DOUBLE_EQ(invoice.totals.cost, 240.0);
    // An assertion that ends the test, because the lines are indexed below.
    ASSERT_EQ(invoice.lines.size(), 2);
    const InvoiceLineForReturn& first = invoice.lines[0];
    EXPECT_EQ(first.article, "A1");
    EXPECT_EQ(first.description, "ARTICULO A1");
    EXPECT_EQ(first.unit, "UND");
    EXPECT_DOUBLE_EQ(first.quantity, 3.0);
    EXPECT_DOUBLE_EQ(first.priceWithTax, 118.0);
    EXPECT_EQ(first.net, M("354"));
    EXPECT_DOUBLE_EQ(first.taxPercent, 18.0);
    EXPECT_EQ(invoice.lines[1].warehouse, "02");
    EXPECT_DOUBLE_EQ(invoice.lines[1].returnedQuantity, 1.0);
}

// Where delivery notes are used, the invoice's must be there.
TEST_P(ReturnInvoice, TheDeliveryNoteRule)
{
    // The note has its own type and number, CD 7; it is tied to the invoice by tdo_codigo_factura
    // and fac_numero, which here name FT 100 and leave 101 without one.
    insert("conduces", {"cia_codigo", "loc_codigo", "tdo_codigo", "con_numero", "con_item", "tdo_codigo_factura",
                        "fac_numero"},
           {"01", "001", "CD", 7, 1, "FT", 100});
    const QString refused = "Antes de hacer una devolucion de ventas, debe generar el conduce correspondiente.";
    // Only "S" turns the rule on. With "N" or an empty setting, invoice 101 passes although it has
    // no delivery note.
    const struct {
        const char* uses;
        int invoice;
        QString refusal;
    } cases[] = {
        {"S", 100, QString()},
        {"S", 101, refused},
        {"N", 101, QString()},
        {"", 101, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.uses) + std::to_string(c.invoice));
        EXPECT_EQ(refusalOf([&] { CheckDeliveryNote(ctx(), c.uses, "FT", c.invoice); }), c.refusal);
    }
}

// The balance: every receivable row of the invoice and its customer but the down
// payment's, rows without an instalment code included; then the breakdown's advance
// and initial payment.
TEST_P(ReturnInvoice, TheInvoiceBalanceLeavesTheDownPaymentOutAndAddsTheAdvance)
{
    // Of these rows only 300.00, 250.00 and the 100.00 without a code count, giving 650.00. The
    // INI row is left out, and the last three belong to another customer, another invoice number
    // and another invoice type.
    receivable("FT", 100, 1, "INI", "C1", "200.00");
    receivable("FT", 100, 2, "01", "C1", "300.00");
    receivable("FT", 100, 3, "02", "C1", "250.00");
    receivable("FT", 100, 4, "", "C1", "100.00");
    receivable("FT", 100, 5, "03", "C2", "500.00");
    receivable("FT", 101, 1, "01", "C1", "400.00");
    receivable("FTC", 100, 1, "01", "C1", "400.00");
    EXPECT_EQ(ReadInvoiceBalance(ctx(), "FT", 100, "C1"), M("650.00"));
    // Adds 200.00 and 100.00 to the 650.00, making 950.00. The down payment thus enters once, from
    // the breakdown; counting its INI row too would give 1,150.00.
    breakdown("FT", 100, "200.00", "100.00");
    EXPECT_EQ(ReadInvoiceBalance(ctx(), "FT", 100, "C1"), M("950.00"));
    // An invoice with neither receivables nor a breakdown reads as zero and is not refused.
    EXPECT_EQ(ReadInvoiceBalance(ctx(), "FT", 102, "C1"), Money());
}

// The saved amounts agree with each other: the net of 212.40 less the tax of 32.40 is 180.00, and
// 18% of 180.00 is that tax, so the discount of 20.00 was taken off before the tax.
TEST_P(ReturnInvoice, ASavedReturnIsReadWithItsLinesAndItsDrawerShift)
{
    savedReturn("DV", 15, "P", "E340000000015", "T1");
    const SavedReturn saved = ReadSavedReturn(ctx(), SalesReturnKind(), "DV", 15);
    const ReturnDocument& doc = saved.document;
    EXPECT_EQ(saved.state, "P");
    EXPECT_EQ(saved.storedDrawerShift, "T1");
    EXPECT_EQ(doc.tdo_codigo_referencia, "FT");
    EXPECT_EQ(doc.fac_codigo_referencia, 100);
    EXPECT_EQ(doc.dev_fecha, QDate(2025, 3, 10));
    EXPECT_EQ(doc.ncf_codigo, "E340000000015");
    EXPECT_EQ(doc.fac_ncf, "E310000000001");
    EXPECT_EQ(doc.clt_codigo, "C1");
    EXPECT_EQ(doc.alm_codigo, "01");
    EXPECT_EQ(doc.fpa_codigo, "EF");
    EXPECT_EQ(doc.caj_codigo, "01");
    EXPECT_EQ(doc.dev_concepto, "DEVUELVE DOS");
    EXPECT_EQ(doc.totals.net, M("212.40"));
    EXPECT_EQ(doc.totals.discount, M("20"));
    EXPECT_DOUBLE_EQ(doc.totals.cost, 120.0);
    ASSERT_EQ(saved.storedLines.size(), 1);
    const StoredReturnLine& line = saved.storedLines[0];
    EXPECT_EQ(line.article, "A1");
    EXPECT_EQ(line.description, "ARTICULO A1");
    EXPECT_EQ(line.warehouse, "01");
    EXPECT_DOUBLE_EQ(line.quantity, 2.0);
    EXPECT_EQ(line.discount, M("20"));
    EXPECT_EQ(line.tax, M("32.40"));

    // Saved without a shift, which is read back as an empty text and not as an error.
    savedReturn("DV", 16, "P", "E340000000016");
    EXPECT_EQ(ReadSavedReturn(ctx(), SalesReturnKind(), "DV", 16).storedDrawerShift, "");

    // Written out in full to check the focus as well as the text. ADD_FAILURE catches the case
    // where the read returns normally, which would otherwise pass unnoticed.
    try {
        ReadSavedReturn(ctx(), SalesReturnKind(), "DV", 17);
        ADD_FAILURE() << "not refused";
    } catch (const Refusal& r) {
        EXPECT_EQ(r.text(), QString::fromUtf8("Devolución no encontrada."));
        EXPECT_EQ(r.focus(), "editdev_codigo");
    }
}

// Only a posted or a rejected return has something to say; a pending one gives no value at all,
// which a caller can tell apart from an empty text.
TEST_P(ReturnInvoice, PostedAndRejectedReturnsSaySo)
{
    EXPECT_EQ(SavedReturnStateText(SalesReturnKind(), "A").value_or(""),
              QString::fromUtf8("Esta Devolución está actualizada."));
    EXPECT_EQ(SavedReturnStateText(SalesReturnKind(), "R").value_or(""),
              QString::fromUtf8("Esta Devolución está Rechazada."));
    EXPECT_FALSE(SavedReturnStateText(SalesReturnKind(), "P"));
}

}  // namespace

QUORBIT_ON_ALL_ENGINES(ReturnInvoice);
