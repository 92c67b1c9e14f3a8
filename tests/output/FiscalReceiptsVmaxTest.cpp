/*
 * Runs the fiscal receipt code against a recording VMAX control and checks what reached the
 * printer, the database and the user. The fixture prepares a sample sale; a test then alters the
 * request, the data or the control's answers, makes the call and compares the recorded calls in
 * order. The recorders and the database outlive a loop pass, so the table-driven tests reset what
 * they reuse between cases. The closing tests cover cancelling an open receipt for three printer
 * kinds and the lines of the non-fiscal copy.
 */
#include "output/FiscalReceipts.h"
#include "output/FiscalReceiptsFixture.h"
#include "output/RecordingFiscalPrinter.h"
#include "session/TextHelpers.h"

#include <QRegularExpression>

namespace quorbit::test {
namespace {

// The sample sale with descriptions of 20 ("Clavo galvanizado 2p") and 21
// characters ("Azúcar crema refinada"), a B01 receipt type and one copy; the printer
// answers the NIF "N-77".
class VmaxReceiptTest : public FiscalReceiptsTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the updates below only change articles A1 and
        // A2 if they already exist.
        FiscalReceiptsTest::SetUp();
        db().execute("UPDATE articulos SET art_descripcion = ? WHERE art_codigo = ?", {"Clavo galvanizado 2p", "A1"});
        // The accented letter makes this 21 characters but 22 bytes in UTF-8, so counting bytes
        // instead of characters would give another length.
        db().execute("UPDATE articulos SET art_descripcion = ? WHERE art_codigo = ?", {"Azúcar crema refinada", "A2"});
        maker.vmax->nif = "N-77";
    }

    FiscalReceiptRequest vmaxRequest()
    {
        FiscalReceiptRequest r = request();
        r.copies = "1";
        r.receiptTypeText = "B01";
        return r;
    }

    // Gives an empty string when no error was recorded, which the cancel test relies on. It
    // doesn't choose among several rows, so tests that loop over failures empty the table before
    // each case.
    QString auditComment()
    {
        return value("SELECT comentario FROM proceso_ejecutado WHERE proceso = ?", {"errorimpresionfiscal"}).toString();
    }

    // This is a reference to the live list, so clearing the recorder empties it as well.
    const QStringList& calls() const { return maker.vmax->calls; }
};

TEST_P(VmaxReceiptTest, TheCallsOfASampleSaleMatchTheFixture)
{
    EXPECT_TRUE(puntoVenta_ifStar(*dm, printer, vmaxRequest()));
    EXPECT_EQ(calls(), readFixture("vmax-receipt.txt")) << calls().join("\n").toStdString();
    EXPECT_EQ(printedFlag(), "S");
    EXPECT_EQ(value("SELECT nif FROM nif_factura WHERE fac_codigo = ?", {1001}).toString().trimmed(), "N-77");
}

TEST_P(VmaxReceiptTest, TheReceiptTypeFollowsTheTypeCode)
{
    struct Case {
        const char* type;
        bool withRnc;
        // The expected second field of the AbrirCFC call. For B14 and E44 it depends on the
        // customer's RNC: 5 with one, 4 without.
        int sent;
    };
    const Case cases[] = {
        {"B01", true, 1},  {"E31", true, 1},  {"B15", true, 1},  {"E45", true, 1},
        {"B02", true, 0},  {"E32", true, 0},  {"B14", true, 5},  {"B14", false, 4},
        {"E44", true, 5},  {"E44", false, 4}, {"A0100100101", true, 1}, {"A0100100102", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.withRnc ? " with RNC" : " without RNC"));
        maker.vmax->calls.clear();
        // The transaction lets each case start from the same unprinted invoice. The rollback
        // restores the RNC and undoes the printed mark, which would otherwise stop the next case
        // from opening a receipt.
        db().begin();
        if (!c.withRnc)
            db().execute("UPDATE clientes SET clt_rnc = ? WHERE clt_codigo = ?", {"", "C1"});
        FiscalReceiptRequest r = vmaxRequest();
        r.receiptTypeText = c.type;
        EXPECT_TRUE(puntoVenta_ifStar(*dm, printer, r));
        db().rollback();
        // Both value() calls return an empty string when nothing is there, so a missing AbrirCFC
        // fails the comparison below instead of reading out of range.
        const QStringList open = calls().filter(QRegularExpression("^AbrirCFC\\(")).value(0).split('|');
        EXPECT_EQ(open.value(1), QString::number(c.sent)) << calls().join("\n").toStdString();
    }
}

// Every failure is written down and closes the port; once the receipt is open it is
// cancelled first. The invoice stays not printed and nothing is shown.
TEST_P(VmaxReceiptTest, AControlFailureIsWrittenDownAndLeavesNothingOpen)
{
    struct Case {
        const char* method;
        QString comment;
        QStringList after;  // the calls after the failed one
    };
    // A port that didn't open needs no closing, so the first case expects no further call. A
    // header failure closes the port without a cancel, as no receipt is open yet.
    const Case cases[] = {
        {"AbrirPuerto", "Abriendo puerto (Error:5)", {}},
        {"AbrirCFC", "Enviando encabezado (Error:5)", {"CerrarPuerto()"}},
        {"ItemCF", "Enviando el item (Error:5)", {"CancelarCF()", "CerrarPuerto()"}},
        {"PagoCF", "Enviando forma de pago (Error:5)", {"CancelarCF()", "CerrarPuerto()"}},
        {"CerrarCF", "Cerrando comprobante (Error:5)", {"CancelarCF()", "CerrarPuerto()"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        maker.vmax->calls.clear();
        // Assigning the whole map drops the failure of the previous case, so just one method
        // answers 5.
        maker.vmax->failures = {{c.method, 5}};
        db().execute("DELETE FROM proceso_ejecutado");
        EXPECT_THROW(puntoVenta_ifStar(*dm, printer, vmaxRequest()), SilentAbort);
        EXPECT_EQ(auditComment(), c.comment);
        // indexOf with a regular expression matches whole entries, so the pattern must also cover
        // the arguments after the parenthesis.
        const qsizetype failed = calls().indexOf(QRegularExpression(QString(c.method) + "\\(.*"));
        // Without this stop, an index of -1 would make mid() start at 0 and compare the entire
        // list.
        ASSERT_GE(failed, 0);
        EXPECT_EQ(calls().mid(failed + 1), c.after) << calls().join("\n").toStdString();
        EXPECT_EQ(printedFlag(), "N");
        EXPECT_TRUE(prompt.shown.isEmpty());
    }
}

// The port closes after the receipt is complete, so a failure there is written down but neither
// cancels the receipt nor keeps the invoice from being marked as printed.
TEST_P(VmaxReceiptTest, AClosedReceiptIsRecordedWhenThePortDoesNotClose)
{
    maker.vmax->failures = {{"CerrarPuerto", 3}};
    EXPECT_TRUE(puntoVenta_ifStar(*dm, printer, vmaxRequest()));
    EXPECT_EQ(auditComment(), "Cerrando puerto (Error:3)");
    EXPECT_FALSE(calls().contains("CancelarCF()"));
    EXPECT_EQ(printedFlag(), "S");
    EXPECT_EQ(value("SELECT nif FROM nif_factura WHERE fac_codigo = ?", {1001}).toString().trimmed(), "N-77");
}

// The values are set on the invoice as read: the PostgreSQL columns would round them.
TEST_P(VmaxReceiptTest, AValueTheControlCannotTakeRefusesTheReceiptBeforeThePortOpens)
{
    struct Case {
        const char* name;
        const char* column;  // of the line, or of the first payment ("fpa_"); none for the copies
        int line;
        QVariant value;
        QString copies;
        QString error;
    };
    // The limits are in hundredths: 21474836.47 is 2147483647, the largest signed 32-bit value, so
    // 21474836.48 is one too many; 327.67 is 32767, the 16-bit limit. A price of 1.005 would be
    // 100.5 hundredths, which is not whole.
    const Case cases[] = {
        {"quantity 0.005", "dfa_cantidad", 0, 0.005, "1",
         "La cantidad 0.005 del artículo A1 no se puede enviar a la impresora fiscal: debe ser un valor entero en "
         "centésimas, no mayor de 21474836.47."},
        {"price 1.005", "dfa_precio_itbis", 1, "1.005", "1",
         "El precio 1.005 del artículo A2 no se puede enviar a la impresora fiscal: debe ser un valor entero en "
         "centésimas, no mayor de 21474836.47."},
        {"rate 18.005", "dfa_porciento_itbis", 0, 18.005, "1",
         "La tasa de ITBIS 18.005 del artículo A1 no se puede enviar a la impresora fiscal: debe ser un valor entero "
         "en centésimas, no mayor de 327.67."},
        {"payment too large", "fpa_monto", 0, "21474836.48", "1",
         "El monto pagado 21474836.48 no se puede enviar a la impresora fiscal: debe ser un valor entero en "
         "centésimas, no mayor de 21474836.47."},
        {"copies not a number", nullptr, 0, {}, "uno", "'uno' no es un valor entero válido."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        maker.vmax->calls.clear();
        FiscalReceiptRequest r = vmaxRequest();
        r.copies = c.copies;
        if (c.column && QString(c.column).startsWith("fpa_"))
            r.invoice.payments[0].insert(c.column, c.value);
        else if (c.column)
            r.invoice.lines[c.line].insert(c.column, c.value);
        try {
            puntoVenta_ifStar(*dm, printer, r);
            ADD_FAILURE() << "the receipt is refused";
        } catch (const UserError& e) {
            EXPECT_EQ(e.text(), c.error);
        }
        EXPECT_TRUE(calls().isEmpty()) << calls().join("\n").toStdString();
    }
    // One check after the loop is enough, since no case resets the flag and a print in any of them
    // would still show.
    EXPECT_EQ(printedFlag(), "N");
}

// An invoice that got its receipt gets no second one: with its NIF the next print is
// the non-fiscal copy; without it (the number came back blank) the print is refused.
TEST_P(VmaxReceiptTest, APrintedInvoiceGetsNoSecondReceipt)
{
    struct Case {
        const char* nif;
        // Serves both as the expected result of the first print and as whether the second one
        // produces the non-fiscal copy.
        bool printedWithNif;
        QStringList shown;
    };
    const Case cases[] = {
        {"N-77", true, {}},
        {"", false,
         {"La factura FT-1001 ya fue impresa en la impresora fiscal, pero sin NIF registrado. No se imprime un "
          "segundo comprobante fiscal."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printedWithNif ? "with NIF" : "blank NIF");
        maker.vmax->calls.clear();
        maker.vmax->nif = c.nif;
        EXPECT_EQ(puntoVenta_ifStar(*dm, printer, vmaxRequest()), c.printedWithNif);
        // The flag is set even when the NIF came back blank and the call returned false; that is
        // what blocks a second receipt.
        EXPECT_EQ(printedFlag(), "S");

        maker.vmax->calls.clear();
        prompt.clear();
        // The second print ends in SilentAbort in both cases, even when the copy is printed, so
        // the calls and the prompt tell them apart.
        EXPECT_THROW(puntoVenta_ifStar(*dm, printer, vmaxRequest()), SilentAbort);
        EXPECT_TRUE(calls().filter(QRegularExpression("^AbrirCFC\\(")).isEmpty());
        EXPECT_EQ(calls().contains("AbrirDNF()"), c.printedWithNif) << calls().join("\n").toStdString();
        EXPECT_EQ(prompt.shown, c.shown);
        // Both the flag and the NIF row must go, or the next case would meet an already printed
        // invoice on its first print.
        db().execute("UPDATE facturas SET fac_ind_impresa = ? WHERE fac_codigo = ?", {"N", 1001});
        db().execute("DELETE FROM nif_factura");
    }
}

TEST_P(VmaxReceiptTest, TheCancelOfAnOpenReceiptActsByKind)
{
    struct Case {
        const char* name;
        FiscalPrinterKind kind;
        int answer;  // of CancelarCF
        QStringList vmaxCalls;
        QStringList epsonCalls;
        QString comment;
        QStringList shown;
    };
    // The two zero characters are built by count because a literal would end at the first one.
    // Visible puts the text in the form the Epson recorder is compared in.
    const QString cancel = Visible(QString(QChar(0x0A)) + QChar(0x07) + "|" + QString(2, QChar(0)));
    const Case cases[] = {
        {"VMAX", FiscalPrinterKind::Vmax, 0, {"AbrirPuerto(1)", "CancelarCF()", "CerrarPuerto()"}, {}, "", {}},
        {"VMAX with nothing open", FiscalPrinterKind::Vmax, 3, {"AbrirPuerto(1)", "CancelarCF()", "CerrarPuerto()"},
         {}, "No hay NIF por cancelar (Error:3)", {"No hay NIF por cancelar."}},
        {"DASCOM", FiscalPrinterKind::Dascom, 0, {}, {}, "", {}},
        {"Epson", FiscalPrinterKind::Epson, 0, {},
         {cancel, "closePort", "setCommPort(0)", "setBaudRate(3)", "setProtocolType(1)", "openPort"}, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        maker.vmax->calls.clear();
        // An answer of 0 counts as success, so the entry can be set for every case. With 3 the
        // port is still closed, and the error is both recorded and shown.
        maker.vmax->failures = {{"CancelarCF", c.answer}};
        maker.epson->calls.clear();
        prompt.clear();
        db().execute("DELETE FROM proceso_ejecutado");
        printer.kind = c.kind;
        CancelOpenFiscalReceipt(*dm, printer, "FT");
        EXPECT_EQ(calls(), c.vmaxCalls);
        EXPECT_EQ(maker.epson->calls, c.epsonCalls);
        EXPECT_TRUE(maker.dascom->sent.isEmpty());
        EXPECT_EQ(auditComment(), c.comment);
        EXPECT_EQ(prompt.shown, c.shown);
        if (!c.comment.isEmpty()) {
            // The cancel receives a document type but no invoice, so the error is filed under FT
            // with number 0.
            EXPECT_EQ(value("SELECT tdo_codigo FROM proceso_ejecutado").toString().trimmed() + "-" +
                          value("SELECT numero FROM proceso_ejecutado").toString(),
                      "FT-0");
        }
    }
}

// The transport-vehicle screen's copy shows the company's RNC, the other screens'
// the location's.
TEST_P(VmaxReceiptTest, TheTransportVehicleCopyShowsTheCompanyRnc)
{
    for (NonFiscalCopyStyle style : {NonFiscalCopyStyle::Epson, NonFiscalCopyStyle::Vmax}) {
        const QString margin = style == NonFiscalCopyStyle::Epson ? QString(13, ' ') : QString();
        for (bool transport : {false, true}) {
            SCOPED_TRACE(transport ? "transport vehicle" : "standard");
            FiscalReceiptRequest r = request();
            r.transportVehicle = transport;
            const QStringList lines = NonFiscalCopyLines(*dm, r, style);
            const QString rnc = transport ? "RNC:130000001" : "RNC:101000001";
            // contains() compares whole lines, so the margin of 13 spaces for Epson, or none for
            // VMAX, and the padding must match exactly.
            EXPECT_TRUE(lines.contains(margin + PadText(' ', rnc, 0, 33))) << lines.join("\n").toStdString();
        }
    }
}

// TEST_P bodies run only once their suite is instantiated, which this line does.
QUORBIT_ON_ALL_ENGINES(VmaxReceiptTest);

}  // namespace
}  // namespace quorbit::test
