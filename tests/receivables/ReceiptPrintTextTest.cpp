#include "receivables/ReceiptPrintFixture.h"

#include "platform/Errors.h"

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
