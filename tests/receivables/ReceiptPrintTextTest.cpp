#include "receivables/ReceiptPrintFixture.h"

#include "output/AnsiText.h"
#include "platform/Errors.h"
#include "receivables/ReceiptTextReceipt.h"
#include "support/TicketBytes.h"

using namespace quorbit;
using namespace quorbit::test;

namespace {

// A footer message of 100 characters: lines of 40, 40 and 20.
const QString kFooter = QString("GRACIAS POR SU PAGO. ").repeated(4) + QString("CONSERVE ESTE RECIBO. ").left(16);

// The income receipt type "RP" prints as text (format 'P'): RP-12 pays 60.00 with a
// discount of 5.00 and a late fee of 3.50 on instalment 01 of FC-100 (2 instalments),
// and the ticket port of puertopvta.txt is a file of the test.
class ReceiptPrintText : public ReceiptPrintTest {
protected:
    void SetUp() override
    {
        ReceiptPrintTest::SetUp();
        type("RP", "RI", "C");
        describe("RP", "Recibo de Ingreso", "P");
        db().execute("UPDATE tipos_documentos SET tdo_msg_pie_pagina = ? WHERE tdo_codigo = ?", {kFooter, "RP"});
        receipt({.tdo = "RP", .number = 12, .amount = "63.5"});
        line({.tdo = "RP", .number = 12, .descuento = "5", .cargo = "3.5"});
        payment({.tdo = "RP", .number = 12, .amount = "63.5"});
        db().insert(BaseTable("facturas_desglose"), Row{{"cia_codigo", "01"},
                                                        {"loc_codigo", "01"},
                                                        {"tdo_codigo", "FC"},
                                                        {"fac_codigo", 100},
                                                        {"fac_cuotas", 2}});
        ticket = folder.filePath("ticket.prn");
        QFile ports(folder.filePath("puertopvta.txt"));
        ASSERT_TRUE(ports.open(QIODevice::WriteOnly));
        ports.write((ticket + "\r\n").toUtf8());
        ports.close();
        options.portsFolder = folder.path() + "/";
    }

    QByteArray written()
    {
        QFile file(ticket);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString ticket;
};

TEST_P(ReceiptPrintText, TheTextReceiptMatchesItsFixture)
{
    const ReceiptPrintResult r = print("RP", "12");
    EXPECT_EQ(r.end, ReceiptPrintEnd::Printed);
    EXPECT_TRUE(r.textReceipt);
    EXPECT_TRUE(r.markedPrinted);
    EXPECT_TRUE(docs.isEmpty()) << "no report";
    EXPECT_EQ(prompt.shown, QStringList());
    EXPECT_EQ(stored("RP", 12).text("cxc_ind_impresa"), "S");
    EXPECT_EQ(audit(), QStringList{"impresion RP-12"});

    QFile fixture(QStringLiteral(QUORBIT_TESTS_DIR) + "/receivables/fixtures/receipt-ticket.txt");
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const QByteArray expected = fixture.readAll();
    const QByteArray actual = written();
    EXPECT_EQ(actual, expected);
    const QList<QByteArray> lines = actual.split('\n');
    EXPECT_TRUE(lines.contains(kFooter.left(40).toLatin1() + "\r"));
    EXPECT_TRUE(lines.contains(kFooter.mid(40, 40).toLatin1() + "\r"));
    EXPECT_TRUE(lines.contains(kFooter.mid(80).toLatin1() + "\r"));
    EXPECT_EQ(kFooter.mid(80).size(), 20);
}

// The customer's name and address come from data: the control characters they may
// hold (a drawer kick, a reset) never reach the printer, and no line runs past the
// paper; an instalment line too wide for its amount puts the amount, whole, on the
// next line; the receipt's own cut and feed stay.
TEST_P(ReceiptPrintText, ControlCharactersOfItsDataNeverReachThePrinter)
{
    const QString hostile = HostilePrinterText();
    db().execute("UPDATE clientes SET clt_nombres = ?, clt_direccion = ? WHERE clt_codigo = ?",
                 {hostile, hostile, "C1"});
    line({.tdo = "RP", .number = 12, .item = 2, .refPag = "ABCDEF", .refNumber = 1234567890, .monto = "1234567.89"});
    db().insert(BaseTable("facturas_desglose"), Row{{"cia_codigo", "01"},
                                                    {"loc_codigo", "01"},
                                                    {"tdo_codigo", "FC"},
                                                    {"fac_codigo", 1234567890},
                                                    {"fac_cuotas", 120}});
    const auto data = LoadReceiptPrintData(ctx(), "RP", 12);
    ASSERT_TRUE(data.has_value());
    ReceiptTextValues values;
    values.userName = "MARIA CAJERA";
    values.printedAt = QTime(14, 5);
    const QStringList lines = ReceiptTextLines(ctx(), *data, values);
    const QByteArray bytes = ReceiptTextBytes(lines);
    EXPECT_EQ(TicketByteFaults(bytes, 40, TicketCutAndFeed()), QStringList());
    EXPECT_EQ(bytes.count('\x1b'), 2);
    EXPECT_TRUE(bytes.contains("\r\n" + ToWindows1252(HostilePrinterTextPrinted().left(40)) + "\r\n"))
        << bytes.constData();
    EXPECT_TRUE(bytes.contains("\r\nFC        1234567890  ABCDEF\\120\r\n" + QByteArray(28, ' ') + "1,234,567.89\r\n"))
        << bytes.constData();
    EXPECT_TRUE(bytes.contains("\r\nFC        100         01\\2       60.00\r\n")) << bytes.constData();
}

// "Vista previa" shows the detailed report instead; nothing goes to the port.
TEST_P(ReceiptPrintText, ThePreviewShowsTheReportInstead)
{
    options.preview = true;
    reachesPrinter = false;
    EXPECT_EQ(print("RP", "12").end, ReceiptPrintEnd::Printed);
    EXPECT_EQ(docs.size(), 1);
    EXPECT_FALSE(QFile::exists(ticket));
    EXPECT_EQ(stored("RP", 12).text("cxc_ind_impresa"), "N");
}

// A port that cannot be opened is shown, after what was done (the receipt is posted),
// and nothing is marked printed.
TEST_P(ReceiptPrintText, APortThatCannotBeOpenedMarksNothing)
{
    QFile ports(folder.filePath("puertopvta.txt"));
    ASSERT_TRUE(ports.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ports.write(folder.filePath("no-such-folder/ticket.prn").toUtf8());
    ports.close();
    const ReceiptPrintResult r = print("RP", "12");
    EXPECT_EQ(r.end, ReceiptPrintEnd::OutputFailed);
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_TRUE(prompt.shown.first().startsWith(
        "El recibo RP-12 fue registrado, pero no se pudo imprimir: No se puede abrir el dispositivo"))
        << prompt.shown.first().toStdString();
    EXPECT_EQ(stored("RP", 12).text("cxc_ind_impresa"), "N");
    EXPECT_EQ(audit(), QStringList());
    EXPECT_EQ(cleared, 0);
}

QUORBIT_ON_ALL_ENGINES(ReceiptPrintText);

}  // namespace
