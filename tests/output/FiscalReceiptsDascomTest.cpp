/*
 * Checks the command sequence that PuntoVenta_ifdascom sends for an invoice, and what becomes of
 * the invoice's printed mark. The sale is read from the database and turned into Windows-1252
 * command texts, which the recording DASCOM keeps in order; the mark is set to S once the sequence
 * has been taken. Amounts are checked before the first command, and a refused command ends the
 * sequence, so in both cases the mark stays N. Tests that change the sale call request()
 * afterwards, since it loads the invoice as it is at that moment.
 */
#include "output/AnsiText.h"
#include "output/FiscalReceipts.h"
#include "output/FiscalReceiptsFixture.h"
#include "output/RecordingFiscalPrinter.h"

namespace quorbit::test {
namespace {

// The sample sale: 2 × "CLAVO" (A1, UND) at 7.50 with tax, 6.36 without, and the
// fixture's second line.
class DascomReceiptTest : public FiscalReceiptsTest {
protected:
    void SetUp() override
    {
        // The base class has to insert the sale first; the updates below only adjust its rows.
        FiscalReceiptsTest::SetUp();
        db().execute("UPDATE articulos SET art_descripcion = ? WHERE art_codigo = ?", {"CLAVO", "A1"});
        db().execute("UPDATE facturas_detalle SET dfa_precio = ?, dfa_precio_itbis = ? WHERE dfa_item = ?",
                     {"6.36", "7.50", 1});
    }

    // Decodes the sent bytes so that they can be compared with the UTF-8 fixture file and with
    // literals in this source.
    QStringList sentTexts() const
    {
        QStringList texts;
        for (const QByteArray& command : maker.dascom->sent)
            texts << FromWindows1252(command);
        return texts;
    }
};

TEST_P(DascomReceiptTest, TheCommandsOfASampleSaleMatchTheFixture)
{
    EXPECT_EQ(PuntoVenta_ifdascom(*dm, printer, request()), FiscalReceiptOutcome::Recorded);
    EXPECT_EQ(sentTexts(), readFixture("dascom-receipt.txt")) << sentTexts().join("\n").toStdString();
    EXPECT_EQ(printedFlag(), "S");
}

TEST_P(DascomReceiptTest, TheTransportVehicleReceiptSendsThePriceWithoutTax)
{
    FiscalReceiptRequest r = request();
    // The same sequence is expected except for the two item commands, which carry the price
    // without tax: 6.36 in place of 7.50 becomes 0000000636, followed by the quantity 2.00 as
    // 00000200.
    r.transportVehicle = true;
    EXPECT_EQ(PuntoVenta_ifdascom(*dm, printer, r), FiscalReceiptOutcome::Recorded);
    QStringList expected = readFixture("dascom-receipt.txt");
    expected[7] = "\"000000063600000200|A1|UND|CLAVO";
    expected[8] = "\"000001000000000100|A2||Azúcar crema";
    EXPECT_EQ(sentTexts(), expected) << sentTexts().join("\n").toStdString();
}

TEST_P(DascomReceiptTest, CommandTextsFollowTheInvoiceValues)
{
    struct Case {
        const char* name;
        const char* statement;
        QVariantList values;
        int command;  // its place in the sequence, from 0
        QString text;
    };
    const char* ncf = "UPDATE facturas SET fac_ncf = ? WHERE fac_codigo = ?";
    const char* price = "UPDATE facturas_detalle SET dfa_precio_itbis = ? WHERE dfa_item = ?";
    const char* quantity = "UPDATE facturas_detalle SET dfa_cantidad = ? WHERE dfa_item = ?";
    const char* rnc = "UPDATE clientes SET clt_rnc = ? WHERE clt_codigo = ?";
    // An item command holds ten digits of price and eight of quantity, both in hundredths:
    // 1234567.89 gives 0123456789 and 0.5 gives 00000050. The largest price fills all ten digits.
    // Of the four number prefixes tried here, B01 alone gives /1. The tax id loses its dashes, and
    // an empty one leaves the bare iR0.
    const Case cases[] = {
        {"B01 number", ncf, {"B0100000123", 1001}, 6, "/1"},
        {"E31 number", ncf, {"E310000000001", 1001}, 6, "/0"},
        {"B02 number", ncf, {"B0200000001", 1001}, 6, "/0"},
        {"E32 number", ncf, {"E320000000001", 1001}, 6, "/0"},
        {"price 1,234,567.89", price, {"1234567.89", 1}, 7, "\"012345678900000200|A1|UND|CLAVO"},
        {"largest price", price, {"99999999.99", 1}, 7, "\"999999999900000200|A1|UND|CLAVO"},
        {"quantity 0.5", quantity, {0.5, 1}, 7, "\"000000075000000050|A1|UND|CLAVO"},
        {"tax id with dashes", rnc, {"001-1234567-8", "C1"}, 1, "iR000112345678"},
        {"no tax id", rnc, {"", "C1"}, 1, "iR0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        maker.dascom->sent.clear();
        // Receipt and change share one transaction, and the rollback takes back both. Otherwise
        // the mark set by the first case would make the next receipt be refused as already
        // printed.
        db().begin();
        db().execute(c.statement, c.values);
        EXPECT_EQ(PuntoVenta_ifdascom(*dm, printer, request()), FiscalReceiptOutcome::Recorded);
        db().rollback();
        // value() gives an empty text when the sequence is shorter than expected, so a missing
        // command fails the comparison instead of stopping the program.
        EXPECT_EQ(sentTexts().value(c.command), c.text);
    }
}

TEST_P(DascomReceiptTest, AnAmountThatDoesNotFitIsRefusedBeforeTheFirstCommand)
{
    struct Case {
        const char* column;
        QVariant value;
        QString error;
    };
    // Each value is just past its field: 123456789.00 needs eleven digits in hundredths where ten
    // fit, and 1000000 needs nine where eight fit. Dropping a digit would print a different
    // amount.
    const Case cases[] = {
        {"dfa_precio_itbis", "123456789.00",
         "El precio 123,456,789.00 del artículo A1 no cabe en los 10 dígitos de la impresora fiscal DASCOM. No se "
         "envió nada a la impresora."},
        {"dfa_cantidad", 1000000,
         "La cantidad 1000000.00 del artículo A1 no cabe en los 8 dígitos de la impresora fiscal DASCOM. No se envió "
         "nada a la impresora."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        db().begin();
        db().execute(QString("UPDATE facturas_detalle SET %1 = ? WHERE dfa_item = ?").arg(c.column), {c.value, 1});
        try {
            PuntoVenta_ifdascom(*dm, printer, request());
            ADD_FAILURE() << "the receipt is refused";
        } catch (const UserError& e) {
            EXPECT_EQ(e.text(), c.error);
        }
        // The bad line must be found before even the customer name is sent, since a sequence
        // broken off half way would leave a receipt begun on the printer.
        EXPECT_TRUE(maker.dascom->sent.isEmpty());
        EXPECT_EQ(printedFlag(), "N");
        db().rollback();
    }
}

TEST_P(DascomReceiptTest, ACommandThePrinterDidNotTakeStopsTheSequence)
{
    struct Case {
        const char* name;
        int command;
        std::pair<int, int> answer;
        QString error;
    };
    // Either number of the answer being non-zero counts as a refusal: the first case has status 1
    // with error 0, the second status 0 with error 5. The message quotes the command as text.
    const Case cases[] = {
        {"status on the number", 2, {1, 0},
         "La impresora fiscal DASCOM no aceptó el comando \"FE320000000010\" (estado 1, error 0). La factura no quedó "
         "marcada como impresa."},
        {"error on the first item", 7, {0, 5},
         "La impresora fiscal DASCOM no aceptó el comando \"\"000000075000000200|A1|UND|CLAVO\" (estado 0, error 5). "
         "La factura no quedó marcada como impresa."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        maker.dascom->sent.clear();
        // The recorder gives this answer to the command at that position, counted from 0, so
        // command 2 failing means that three were sent in all.
        maker.dascom->answers = {{c.command, c.answer}};
        try {
            PuntoVenta_ifdascom(*dm, printer, request());
            ADD_FAILURE() << "the receipt stops";
        } catch (const UserError& e) {
            EXPECT_EQ(e.text(), c.error);
        }
        EXPECT_EQ(maker.dascom->sent.size(), c.command + 1) << "nothing is sent after the failed command";
        // No transaction is needed around these cases: a stopped receipt leaves the mark at N, and
        // the next case can print the same invoice.
        EXPECT_EQ(printedFlag(), "N");
    }
}

TEST_P(DascomReceiptTest, AnInvoiceAlreadyPrintedGetsNoSecondReceipt)
{
    db().execute("UPDATE facturas SET fac_ind_impresa = ? WHERE fac_codigo = ?", {"S", 1001});
    // SilentAbort only ends the action; the user has already been told through the prompt, whose
    // text is checked next.
    EXPECT_THROW(PuntoVenta_ifdascom(*dm, printer, request()), SilentAbort);
    EXPECT_EQ(prompt.shown, QStringList{"La factura FT-1001 ya fue impresa en la impresora fiscal. No se imprime un "
                                        "segundo comprobante fiscal."});
    EXPECT_TRUE(maker.dascom->sent.isEmpty());
}

// A TEST_P runs only once its fixture is instantiated; this does so for the database engines.
QUORBIT_ON_ALL_ENGINES(DascomReceiptTest);

}  // namespace
}  // namespace quorbit::test
