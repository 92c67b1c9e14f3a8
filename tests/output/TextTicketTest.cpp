/*
 * Checks the plain-text invoice ticket from its lines to the bytes a printer device receives.
 * TextTicketLines builds the lines for a layout and TextTicketBytes encodes them, while PuntoVenta
 * and dlgImprimirClick do the whole job against a device path, here a file in a temporary folder.
 * The tests compare bytes and line widths, and follow the invoice's printed flag through success,
 * failure and rollback. Those on TextTicketTest share its database, its prompt and one standard
 * request.
 */
#include "output/AnsiText.h"
#include "output/PrintFixture.h"
#include "output/TextTicket.h"
#include "session/TextHelpers.h"
#include "support/TicketBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace quorbit::test {
namespace {

QString fixturePath(const char* name)
{
    // The source folder as CMake names it (a file name in the build may be relative).
    return QDir(QStringLiteral(QUORBIT_TESTS_DIR "/output/fixtures")).filePath(QString::fromUtf8(name));
}

// An unreadable file gives an empty array, the same as an empty file, so a missing file shows up
// as a failed comparison of content.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(AnsiText, AccentedLettersAndSignsTakeTheirWindows1252Bytes)
{
    struct Case {
        const char* text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"á", "\xe1"},           {"ñ", "\xf1"},       {"Ñ", "\xd1"},
        {"Condición", "Condici\xf3n"},                {"€", "\x80"},
        {"“ok”", "\x93ok\x94"},  {"—", "\x97"},       {"Œ", "\x8c"},
        {"中", "?"},             {"😀x", "?x"},     {"ASCII 1", "ASCII 1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToWindows1252(QString::fromUtf8(c.text)), c.bytes) << c.text;
}

// Prints the invoice of the base fixture, with helpers that turn a request into lines. The base
// set-up runs before the prompt is attached to db().
class TextTicketTest : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        prompt.watch(db());
    }

    // The fixed printedAt keeps the request independent of the clock, which a byte-for-byte
    // comparison needs. The blank order line and the advance whose last field is "0" are there as
    // edge cases among ordinary entries.
    TextTicketRequest request()
    {
        TextTicketRequest r;
        r.invoice = invoice();
        r.customerName = "Peña Núñez";
        r.orderLines = QStringList{"OC-17", "", "OC-18"};
        r.advances = {{"001", "AN", "55"}, {"001", "AN", "0"}};
        r.printedAt = QDateTime(QDate(2026, 3, 15), QTime(14, 5));
        return r;
    }

    QStringList lines(const TextTicketRequest& r, const TextTicketLayout& layout = TextTicketLayout::InvoiceTicket())
    {
        return TextTicketLines(dm->context(), r, layout);
    }

    QTemporaryDir dir;
};

TEST_P(TextTicketTest, TicketBytesOfASmallInvoiceMatchTheFixture)
{
    const TextTicketLayout layout = TextTicketLayout::InvoiceTicket();
    const QByteArray bytes = TextTicketBytes(lines(request()), layout);
    const QByteArray expected = readAll(fixturePath("invoice-ticket.txt"));
    // On a mismatch the actual bytes are saved and the folder is kept, since QTemporaryDir would
    // otherwise delete it together with the evidence.
    if (bytes != expected) {
        QFile out(dir.filePath("invoice-ticket.actual.txt"));
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
        dir.setAutoRemove(false);
    }
    EXPECT_EQ(bytes, expected) << "actual ticket written to " << dir.filePath("invoice-ticket.actual.txt").toStdString();
    // The literal is split after \x1b because 'd' is a hex digit and would be read as part of the
    // escape. Its length, 6, counts both escape bytes, the letters and the line end; the zero byte
    // is appended as its own array because a plain C string would end at it.
    EXPECT_TRUE(bytes.endsWith(QByteArray("\x1bi\r\n\x1b" "d", 6) + QByteArray(1, '\0') + "\r\n"));
}

TEST_P(TextTicketTest, AnAmountWiderThanItsColumnKeepsEveryDigit)
{
    // The two amounts agree with the quantity of 2.00 printed below: 2 × 1,234,567.89 =
    // 2,469,135.78.
    db().execute("UPDATE facturas_detalle SET dfa_precio_itbis = ?, dfa_neto = ? WHERE dfa_item = ?",
                 {"1234567.89", "2469135.78", 1});
    db().execute("UPDATE facturas SET fac_neto = ? WHERE fac_codigo = ?", {"123456789012.34", 1001});
    const QStringList printed = lines(request());
    for (const QString& line : printed)
        EXPECT_LE(line.size(), kTicketWidth) << line.toStdString();
    const int at = printed.indexOf("Café molido 1 lb");
    ASSERT_GE(at, 0);
    // The price column widens; the amount that no longer fits wraps to the next
    // line, right-aligned under its heading.
    EXPECT_EQ(printed.at(at + 1), "      2.00 Unidad 1,234,567.89");
    // 28 blanks and 12 characters fill 40 columns. The total below fills them too: 11 blanks, 11
    // characters of label with its blank, and 18 of amount.
    EXPECT_EQ(printed.at(at + 2), QString(28, ' ') + "2,469,135.78");
    // A total wider than 12 takes its room from the label's leading blanks.
    EXPECT_TRUE(printed.contains(QString(11, ' ') + "Total....: 123,456,789,012.34")) << printed.join("\n").toStdString();
}

TEST_P(TextTicketTest, ViewOnlyInvoiceHasNoPaymentsAdvancesOrControlSequences)
{
    const TextTicketLayout layout = TextTicketLayout::ViewOnlyInvoice();
    const QStringList printed = lines(request(), layout);
    EXPECT_FALSE(printed.contains("Forma de Pago"));
    EXPECT_FALSE(printed.join("\n").contains("Condición"));
    EXPECT_FALSE(printed.join("\n").contains("Anticipo"));
    EXPECT_TRUE(printed.contains("      2.00 Unidad     100.00     200.00"));  // price and gross before tax
    // The layout closes with four lines of one blank each, and the bytes hold no escape sequence
    // at all.
    EXPECT_EQ(printed.mid(printed.size() - 4), QStringList(4, " "));
    EXPECT_FALSE(TextTicketBytes(printed, layout).contains('\x1b'));
}

TEST_P(TextTicketTest, TransportVehicleTicketNamesTheLocationTheVehicleAndNoPayments)
{
    TextTicketRequest r = request();
    r.vehicleCode = "A123456";
    r.vehicleDescription = "Camión Daihatsu blanco";
    const QStringList printed = lines(r, TextTicketLayout::TransportVehicleTicket());
    EXPECT_EQ(printed.first(), PadText(' ', "PRINCIPAL", 0, 40));
    EXPECT_TRUE(printed.contains(PadText(' ', "RNC:130000001", 0, 40)));
    // indexOf on a string list matches a whole line, so the plate must stand alone on its line,
    // with the description directly after it.
    const int plate = printed.indexOf("PLACA: A123456");
    ASSERT_GE(plate, 0);
    EXPECT_EQ(printed.at(plate + 1), "Camión Daihatsu blanco");
    EXPECT_FALSE(printed.contains("Forma de Pago"));
    EXPECT_TRUE(printed.contains("Condición: Contado"));
    EXPECT_TRUE(TextTicketBytes(printed, TextTicketLayout::TransportVehicleTicket()).endsWith(QByteArray("d", 1) + QByteArray(1, '\0') + "\r\n"));
}

// An article's description, the buyer's name, the order memo and the vehicle's
// description come from data: the drawer-kick and reset commands they may hold never
// reach the printer, and no line runs past the paper; the cut and the feed that the
// ticket adds itself stay.
TEST_P(TextTicketTest, EveryTicketKeepsControlCharactersOfItsDataOffThePrinter)
{
    const QString hostile = HostilePrinterText();
    db().execute("UPDATE articulos SET art_descripcion = ? WHERE art_codigo = ?", {hostile, "A1"});
    db().execute("UPDATE clientes SET clt_nombres = ? WHERE clt_codigo = ?", {hostile, "C1"});
    TextTicketRequest r = request();
    r.customerName = hostile;
    r.orderLines = QStringList{hostile};
    // The escape byte sits inside the code, so the plate line is tested as well as the free-text
    // fields. Here \x1b needs no split literal, because '@' is not a hex digit.
    r.vehicleCode = "A1\x1b@23";
    r.vehicleDescription = hostile;
    const struct {
        const char* name;
        TextTicketLayout layout;
        bool viewOnly;
    } cases[] = {
        {"invoice ticket", TextTicketLayout::InvoiceTicket(), false},
        {"transport-vehicle ticket", TextTicketLayout::TransportVehicleTicket(), false},
        {"text-mode invoice", TextTicketLayout::ViewOnlyInvoice(), true},
    };
    // The description's line starts with its printable characters.
    const QString printed = HostilePrinterTextPrinted().left(20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The view-only path takes only the document type and number and not the request, so its
        // hostile text has to come from the rows updated above. A missing result becomes an empty
        // array, which fails the search for the description below.
        const QByteArray bytes = c.viewOnly ? ViewOnlyInvoiceBytes(*dm, "FT", 1001).value_or(QByteArray())
                                            : TextTicketBytes(lines(r, c.layout), c.layout);
        EXPECT_EQ(TicketByteFaults(bytes, kTicketWidth, c.viewOnly ? QByteArray() : TicketCutAndFeed()), QStringList());
        // The two escape bytes allowed are those of the ticket's own cut and feed; a third would
        // have come from the data.
        EXPECT_EQ(bytes.count('\x1b'), c.viewOnly ? 0 : 2);
        EXPECT_TRUE(bytes.contains("\r\n" + ToWindows1252(printed))) << bytes.constData();
    }
}

TEST_P(TextTicketTest, TicketMarksTheInvoicePrintedWithItsAuditRow)
{
    const QString device = dir.filePath("lpt1");
    // Printing twice leaves the flag at "S" but must add an audit row each time, hence the count
    // of 2.
    PuntoVenta(*dm, device, request());
    PuntoVenta(*dm, device, request());
    EXPECT_EQ(printedFlag(), "S");
    EXPECT_EQ(value("SELECT COUNT(*) FROM proceso_ejecutado WHERE proceso = ? AND tdo_codigo = ?",
                    {"impresion", "FT"})
                  .toInt(),
              2);
    // The company's name is centred on 40 columns: it has 17 characters, and (40 - 17) / 2 rounds
    // down to 11 blanks.
    EXPECT_TRUE(readAll(device).startsWith(QByteArray(11, ' ') + "EMPRESA DE PRUEBA"));
}

TEST_P(TextTicketTest, MarkingJoinsTheCallersTransactionWithoutEndingIt)
{
    db().begin();
    PuntoVenta(*dm, dir.filePath("lpt1"), request());
    EXPECT_TRUE(db().inTransaction());
    // The flag goes back to "N" only if the mark was written inside the transaction opened above,
    // so PuntoVenta must neither commit it nor use one of its own.
    db().rollback();
    EXPECT_EQ(printedFlag(), "N");
}

TEST_P(TextTicketTest, AFailedDeviceOrLookupLeavesTheInvoiceUnprinted)
{
    EXPECT_THROW(PuntoVenta(*dm, dir.filePath("missing-folder/lpt1"), request()), UserError);
    EXPECT_EQ(printedFlag(), "N");

    // With no payment terms the lookup fails while the ticket is being built. The device file must
    // not exist afterwards, so the lookups have to finish before the device is opened.
    db().execute("DELETE FROM condiciones_pago");
    const QString device = dir.filePath("lpt1");
    try {
        PuntoVenta(*dm, device, request());
        ADD_FAILURE() << "a missing payment term ends the ticket";
    } catch (const UserError& e) {
        EXPECT_EQ(e.text(), "Condición no encontrada.");
    }
    EXPECT_FALSE(QFile::exists(device)) << "nothing reaches the device";
    EXPECT_EQ(printedFlag(), "N");
}

TEST(TicketDevice, ABareNameIsAFileOfTheFixedFolderAndAFullPathStays)
{
#ifndef Q_OS_WIN
    // The variable belongs to the whole process, so it is put back afterwards. A null array means
    // it was not set, which differs from set but empty, and then it is removed again.
    const QByteArray saved = qgetenv("QUORBIT_HOME");
    qputenv("QUORBIT_HOME", "/tmp/quorbit-home");
    EXPECT_EQ(TicketDevicePath(" LPT1 "), "/tmp/quorbit-home/LPT1");
    EXPECT_EQ(TicketDevicePath("/dev/usb/lp0"), "/dev/usb/lp0");
    if (saved.isNull())
        qunsetenv("QUORBIT_HOME");
    else
        qputenv("QUORBIT_HOME", saved);
#else
    EXPECT_EQ(TicketDevicePath("LPT1"), "LPT1");
#endif
}

TEST_P(TextTicketTest, TextModeInvoiceOfAMissingNumberWritesNothing)
{
    const QString device = dir.filePath("lpt1");
    // Invoice 999 does not exist: the user gets one message and no file is created. The same call
    // with 1001 then writes the text, yet leaves the printed flag at "N", unlike PuntoVenta.
    dlgImprimirClick(*dm, device, "FT", 999);
    EXPECT_EQ(prompt.shown, QStringList{"Transacción no encontrada.!"});
    EXPECT_FALSE(QFile::exists(device));
    dlgImprimirClick(*dm, device, "FT", 1001);
    EXPECT_TRUE(readAll(device).contains("Cliente: Pe\xf1" "a N\xfa\xf1" "ez"));
    EXPECT_EQ(printedFlag(), "N");
}

// The re-issue screen's text-mode invoice looks the customer and the seller up
// without a message; the standard one shows theirs. Both print the names empty.
TEST_P(TextTicketTest, TextModeInvoiceOfTheReissueScreenLooksUpSilently)
{
    // Neither code has a matching row, so both lookups fail.
    db().execute("UPDATE facturas SET clt_codigo = ?, ven_codigo = ? WHERE fac_codigo = ?", {"NADIE", "V9", 1001});
    const QString device = dir.filePath("lpt1");
    for (bool reissue : {false, true}) {
        SCOPED_TRACE(reissue ? "re-issue" : "standard");
        // Messages collect in the prompt, so it is cleared before each pass; otherwise the count
        // of shown messages would include the earlier pass.
        prompt.clear();
        dlgImprimirClick(*dm, device, "FT", 1001, reissue);
        EXPECT_EQ(prompt.contains("Cliente no encontrado. Por favor verifique."), !reissue);
        EXPECT_EQ(prompt.contains("Vendedor no encontrado. Por favor verifique."), !reissue);
        EXPECT_EQ(prompt.shown.size(), reissue ? 0 : 2);
        const QByteArray text = readAll(device);
        EXPECT_TRUE(text.contains("\r\nCliente: \r\n")) << text.constData();
        EXPECT_TRUE(text.contains("\r\nVendedor: \r\n")) << text.constData();
    }
}

QUORBIT_ON_ALL_ENGINES(TextTicketTest);

}  // namespace
}  // namespace quorbit::test
