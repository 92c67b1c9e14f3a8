#include "preinvoices/DeliveryNotePrintFixture.h"
#include "output/AnsiText.h"
#include "output/TextTicket.h"
#include "preinvoices/DeliveryNoteTicket.h"
#include "support/TicketBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace quorbit::test {
namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class DeliveryNoteTicket : public DeliveryNotePrintTest {
protected:
    QTemporaryDir dir;
};

// Two notes of one invoice: two tickets, each with its own header, lines and cut.
TEST_P(DeliveryNoteTicket, TheTicketsOfAnInvoiceWithTwoNotesMatchTheFixture)
{
    const QByteArray bytes = DeliveryNoteTicketBytes(ctx(), notesOfInvoice());
    const QByteArray expected =
        readAll(QDir(QStringLiteral(QUORBIT_TESTS_DIR "/preinvoices/fixtures")).filePath("delivery-note-tickets.txt"));
    ASSERT_FALSE(expected.isEmpty());
    if (bytes != expected) {
        QFile out(dir.filePath("delivery-note-tickets.actual.txt"));
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
        dir.setAutoRemove(false);
    }
    EXPECT_EQ(bytes, expected) << "actual tickets written to "
                               << dir.filePath("delivery-note-tickets.actual.txt").toStdString();
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(" | ").toStdString();
}

// The cash invoice's walk-in buyer replaces the master's name, address and telephone;
// without headings the ticket starts with the space line; a quantity wider than its
// column keeps every digit; a line without unit has six blanks in its place.
TEST_P(DeliveryNoteTicket, ACashNoteTakesTheWalkInBuyerAndKeepsAWideQuantity)
{
    db().execute("UPDATE tipos_documentos SET tdo_ind_encabezados = 'N' WHERE tdo_codigo = ?", {"CD"});
    db().execute("UPDATE conduces SET con_cantidad = ?, unm_codigo = '', con_entregado_a = '' WHERE con_numero = ?",
                 {12345678.5, 3});
    const QList<DeliveryNoteLine> lines = search({"", "", "3", "", "", "", ""});
    const QString rule = "     ------------------------------     ";
    const QStringList expected{
        " ",
        "           CONDUCE DE ENTREGA           ",
        "Conduce#: 3",
        "Fecha...: 02/04/2026",
        "Factura#: FC-1002",
        " ",
        "Cliente: (O'NEIL)",
        "María Gómez",
        "Calle 3 #7, Villa Olga",
        "Telefono: 829-555-0303",
        "Vendedor: Juan Pérez",
        QString(40, '-'),
        "  Cantidad UNIDAD",
        QString(40, '-'),
        "Nevera 14 pies",
        "12,345,678.50       ",
        QString(40, '-'),
        " ",
        " ",
        QString(40, ' '),
        rule,
        "              Entregado a              ",
        " ",
        " ",
        rule,
        "            Fecha de entrega            ",
        " ",
        " ",
        rule,
        "            Hora de entrega            ",
        " ",
        " ",
        " ",
        " ",
    };
    EXPECT_EQ(DeliveryNoteTicketLines(ctx(), lines), expected);
}

// The article's description, the customer's name and address and "Entregado a" come
// from data: the control characters they may hold (a drawer kick, a reset) never
// reach the printer, and no line runs past the paper; each ticket's own cut and feed
// stay.
TEST_P(DeliveryNoteTicket, ControlCharactersOfItsDataNeverReachThePrinter)
{
    const QString hostile = HostilePrinterText();
    db().execute("UPDATE articulos SET art_descripcion = ? WHERE art_codigo = ?", {hostile, "A1"});
    db().execute("UPDATE clientes SET clt_nombres = ?, clt_direccion = ? WHERE clt_codigo = ?",
                 {hostile, hostile, "C1"});
    db().execute("UPDATE conduces SET con_entregado_a = ?", {hostile});
    const QByteArray bytes = DeliveryNoteTicketBytes(ctx(), notesOfInvoice());
    // Two notes, two tickets: the first one's cut and feed in the middle.
    QByteArray first = bytes.left(bytes.indexOf(TicketCutAndFeed()) + TicketCutAndFeed().size());
    QByteArray second = bytes.mid(first.size());
    EXPECT_EQ(TicketByteFaults(first, kTicketWidth, TicketCutAndFeed()), QStringList());
    EXPECT_EQ(TicketByteFaults(second, kTicketWidth, TicketCutAndFeed()), QStringList());
    EXPECT_EQ(bytes.count('\x1b'), 4);
    EXPECT_TRUE(bytes.contains("\r\n" + ToWindows1252(HostilePrinterTextPrinted().left(20))))
        << bytes.constData();
}

// A missing customer or seller is said (nothing is open then) and prints empty.
TEST_P(DeliveryNoteTicket, AMissingCustomerOrSellerIsSaidAndPrintsEmpty)
{
    db().execute("UPDATE conduces SET clt_codigo = ?, ven_codigo = ? WHERE con_numero = ?", {"NADIE", "V9", 2});
    const QStringList lines = DeliveryNoteTicketLines(ctx(), search({"", "", "2", "", "", "", ""}));
    EXPECT_TRUE(lines.contains("Cliente: (NADIE)"));
    EXPECT_TRUE(lines.contains("Vendedor: "));
    EXPECT_FALSE(lines.contains("Telefono: 809-555-0101"));
    EXPECT_EQ(prompt.shown, (QStringList{"Cliente no encontrado. Por favor verifique.",
                                         "Vendedor no encontrado. Por favor verifique."}));
}

// The tickets go to the device in one write; then every note is marked printed with
// its audit row and the requests are used up. A device that cannot be written marks
// nothing.
TEST_P(DeliveryNoteTicket, PrintingTheTicketsMarksEveryNote)
{
    const QString badDevice = dir.filePath("no-such-folder/LPT1");
    EXPECT_THROW(puntoventa(ctx(), badDevice, notesOfInvoice(), {}), UserError);
    EXPECT_EQ(printedMark(1), "N");
    EXPECT_EQ(printedMark(2), "N");
    EXPECT_EQ(auditRows("impresion", 1), 0);

    markPrinted(2);
    requestReprint(2, true);
    const QList<DeliveryNoteLine> lines = notesOfInvoice();
    const DeliveryNoteReprintCheck check = CheckDeliveryNoteReprint(ctx(), lines);
    ASSERT_TRUE(check.allowed);
    const QString device = dir.filePath("LPT1");
    puntoventa(ctx(), device, lines, check.requestsToUse);
    EXPECT_EQ(readAll(device), DeliveryNoteTicketBytes(ctx(), lines));
    EXPECT_EQ(printedMark(1), "S");
    EXPECT_EQ(printedMark(2), "S");
    EXPECT_EQ(auditRows("impresion", 1), 1);
    EXPECT_EQ(auditRows("impresion", 2), 1);
    EXPECT_EQ(value("SELECT indicador_impresa FROM autorizacion_reimpresion WHERE numero_transaccion = ?", {2})
                  .toString()
                  .trimmed(),
              "S");
}

QUORBIT_ON_ALL_ENGINES(DeliveryNoteTicket);

}  // namespace
}  // namespace quorbit::test
