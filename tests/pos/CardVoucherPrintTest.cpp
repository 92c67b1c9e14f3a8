/*
 * Checks how a card payment voucher turns into paper, on a 40-column ticket and on a 53-column
 * fiscal printer. The tests start from one set of terminal fields, which `CardVoucherLabelsOf`
 * turns into labels; the ticket and fiscal functions then lay out those same labels. Lines are
 * checked by index, so adding or dropping a line in the layout shifts the later expectations.
 * Fiscal output goes to a recording printer whose commands are read back.
 */
#include "output/RecordingFiscalPrinter.h"
#include "pos/CardVoucherPrint.h"

#include <gtest/gtest.h>

using namespace quorbit;

namespace {

CardVoucher Sale(const QString& signature)
{
    // Amounts are in cents: 11800 less the tax of 1800 prints as a purchase of RD$ 100.00. Date
    // and time arrive with no separator between them, and only the last four digits of the card
    // number are expected on paper.
    return {"A1",
            {{"transaction_authorizationnumber", "A1"},
             {"amount", "11800"},
             {"tax", "1800"},
             {"host_value", "7"},
             {"mode_description", "CHIP"},
             {"card_product", "VISA"},
             {"card_cardnumber", "4111111111111234"},
             {"card_holdername", "JUAN PEREZ"},
             {"transaction_reference", "55"},
             {"transaction_datatime", "05/03/202414:07:09"},
             {"terminalid", "T001"},
             {"signature", signature}}};
}

// The customer's copy of a sale of 118.00 with 18.00 of ITBIS, signature not needed.
TEST(CardVoucherPrint, SaleVoucherBytes)
{
    const CardVoucherLabels labels =
        CardVoucherLabelsOf(Sale("null"), CardOperation::Sale, "EMPRESA DE PRUEBA", "CENTRAL");
    const QByteArray bytes = CardVoucherTicketBytes(labels, true);
    // The literal is split before "d" because d is a hex digit and would be absorbed into the \x1b
    // escape. The NUL is appended separately, since a QByteArray built from a plain literal ends
    // at the first NUL.
    const QByteArray expected = QByteArray(
        "           EMPRESA DE PRUEBA           \r\n"
        "                CENTRAL                \r\n"
        "                CARDNET                \r\n"
        " \r\n"
        "              VENTA NORMAL              \r\n"
        " \r\n"
        "Fecha: 05/03/2024         Hora: 14:07:09\r\n"
        " \r\n"
        "1234                          Tipo: VISA\r\n"
        " \r\n"
        "No. Referencia: 55               Host: 7\r\n"
        "Modo de entrada: CHIP\r\n"
        "Cliente: JUAN PEREZ\r\n"
        "Terminal: T001\r\n"
        "\r\n"
        "APROBACION: A1\r\n"
        "\r\n"
        "Compra:                       RD$ 100.00\r\n"
        "Itbis :                        RD$ 18.00\r\n"
        "Total :                       RD$ 118.00\r\n"
        " \r\n"
        " \r\n"
        " \r\n"
        "          -Firma no requerida-          \r\n"
        "\r\n"
        "         *** Copia cliente ***         \r\n"
        " \r\n"
        " \r\n"
        " \r\n"
        "\x1bi\r\n\x1b" "d") + QByteArray(1, '\0') + "\r\n";
    // Comparing line by line first makes a failure readable; the byte comparison below is the
    // exact check.
    EXPECT_EQ(QString::fromLatin1(bytes).split("\r\n"), QString::fromLatin1(expected).split("\r\n"));
    EXPECT_EQ(bytes, expected);
}

TEST(CardVoucherPrint, CopiesAndTheSignatureBlock)
{
    // The flag decides between one and two copies for a sale only; a return or a void gives two
    // even with it off.
    const struct {
        const char* title;
        bool secondCopy;
        int copies;
    } copies[] = {{"VENTA NORMAL", false, 1}, {"VENTA NORMAL", true, 2}, {"DEVOLUCION", false, 2}, {"ANULACION", false, 2}};
    for (const auto& c : copies)
        EXPECT_EQ(CardVoucherCopies(c.title, c.secondCopy), c.copies) << c.title;

    // A return: no signature text, so the signature line; the merchant's copy first.
    const QStringList lines =
        CardVoucherTextLines(CardVoucherLabelsOf(Sale("null"), CardOperation::Return, "E", "C"), false);
    EXPECT_EQ(lines.at(4).trimmed(), "DEVOLUCION");
    // Centred in 40 with an odd difference: one short, as every centred ticket line.
    EXPECT_EQ(lines.at(23), QString(3, ' ') + QString(33, '-') + QString(3, ' '));
    // The dashes and this caption take the place of the single "Firma no requerida" line, so the
    // copy name sits at index 26 here instead of 25.
    EXPECT_EQ(lines.at(24).trimmed(), "Firma");
    EXPECT_EQ(lines.at(26).trimmed(), "*** Comercio ***");
    EXPECT_EQ(lines.at(6), "Fecha: 05/03/2024         Hora: 14:07:09");
}

// On the fiscal printer each copy is a non-fiscal document of 53-column lines, one
// command a line, the customer's copy last, without the ticket's control sequences.
TEST(CardVoucherPrint, TheFiscalPrinterGetsOneDocumentACopy)
{
    const CardVoucherLabels labels =
        CardVoucherLabelsOf(Sale("null"), CardOperation::Sale, "EMPRESA DE PRUEBA", "CENTRAL");
    test::RecordingEpson epson;
    PrintCardVoucherOnFiscalPrinter(epson, labels, 2);

    EXPECT_EQ(epson.commandsOf(0x0E, 0x01).size(), 2);
    EXPECT_EQ(epson.commandsOf(0x0E, 0x06).size(), 2);
    QStringList printed;
    // `value(2)` gives an empty string when a command has too few fields, so a malformed command
    // fails the comparison instead of reading out of range.
    for (const QStringList& c : epson.commandsOf(0x0E, 0x02))
        printed << c.value(2);
    EXPECT_EQ(printed, CardVoucherFiscalLines(labels, false) + CardVoucherFiscalLines(labels, true));

    const QStringList lines = CardVoucherFiscalLines(labels, true);
    // The gap grows with the paper: 17 + 22 + 14 fills 53 columns, where the ticket has 9 blanks
    // to fill 40.
    EXPECT_EQ(lines.at(6), "Fecha: 05/03/2024" + QString(22, ' ') + "Hora: 14:07:09");
    EXPECT_EQ(lines.at(17), "Compra:" + QString(36, ' ') + "RD$ 100.00");
    EXPECT_EQ(lines.at(14), " ") << "an empty line prints as one blank";
    EXPECT_EQ(lines.at(24).trimmed(), "*** Copia cliente ***") << "no empty line after the signature";
    EXPECT_EQ(lines.size(), 28);
    for (const QString& line : printed) {
        EXPECT_FALSE(line.isEmpty());
        EXPECT_LE(line.size(), 53);
        EXPECT_FALSE(line.contains(QChar(0x1b)));
    }
}

// The terminal's texts are outside input: a holder name carrying the drawer-kick
// command (ESC p), a NUL and C1 controls, and an entry mode wider than the paper,
// reach neither printer raw, and no line runs past the ticket's 40 or the fiscal
// printer's 53 columns.
TEST(CardVoucherPrint, TheTerminalsTextsLoseTheirControlsAndKeepToThePaper)
{
    CardVoucher voucher = Sale("null");
    for (auto& [key, value] : voucher.fields) {
        if (key == "card_holdername")
            value = QString("JUAN") + QChar(0x1b) + "p" + QChar(0) + QChar(0x19) + QChar(0xfa) + QChar(0x9b) +
                    " PEREZ\r\n";
        // 70 characters exceed both widths even before the caption is added, so both layouts have
        // to shorten the line.
        if (key == "mode_description")
            value = QString(70, 'M');
        if (key == "card_product")
            value = QString("VISA") + QChar(0x07) + QString(60, 'X');
    }
    const CardVoucherLabels labels = CardVoucherLabelsOf(voucher, CardOperation::Sale, "EMPRESA", "CENTRAL");
    const struct {
        const char* name;
        QStringList lines;
        int width;
    } papers[] = {
        {"ticket", CardVoucherTextLines(labels, true), 40},
        {"fiscal printer", CardVoucherFiscalLines(labels, true), 53},
    };
    for (const auto& paper : papers) {
        SCOPED_TRACE(paper.name);
        for (const QString& line : paper.lines) {
            EXPECT_LE(line.size(), paper.width) << line.toStdString();
            // Other_Control covers the C0 and C1 ranges, while 0xfa is a printable letter and must
            // survive.
            for (const QChar c : line)
                EXPECT_NE(c.category(), QChar::Other_Control) << line.toStdString();
        }
        // Controls are removed, not replaced by blanks: the p that followed ESC stays as ordinary
        // text, and the trailing line break disappears.
        EXPECT_TRUE(paper.lines.contains(QString("Cliente: JUANp") + QChar(0xfa) + " PEREZ")) << paper.lines.join("|").toStdString();
    }
    const QByteArray ticket = CardVoucherTicketBytes(labels, true);
    // Looks for ESC p and not for ESC alone, because the ticket legitimately ends with its own ESC
    // sequences.
    EXPECT_FALSE(ticket.contains(QByteArray("\x1bp")));
    EXPECT_FALSE(ticket.contains(QByteArray("\x9b")));
}

}  // namespace
