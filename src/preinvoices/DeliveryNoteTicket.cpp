/*
 * Turns the lines of a delivery-note search into ticket text, then bytes, then one write to the
 * device. The heading is taken from a note's first line, the customer from the master or the
 * invoice's walk-in row, and each article gives a description line and a quantity line.
 * DeliveryNotesOf splits the result both for building the tickets and for marking the notes, so
 * both steps work on the same notes. Marking comes after the write, because a device error must
 * leave the notes unmarked.
 */
#include "preinvoices/DeliveryNoteTicket.h"

#include "output/TextTicket.h"
#include "platform/Database.h"
#include "platform/Money.h"
#include "session/CodeLookups.h"
#include "session/TextHelpers.h"

namespace quorbit {

namespace {

QString centred(const QString& text) { return PadText(QLatin1Char(' '), text, 0, kTicketWidth); }

// "###,##0.00" right-aligned in 10; a longer quantity is kept whole (the column widens).
QString quantityColumn(double quantity)
{
    const QString text = Money::fromDouble(quantity, Rounding::RoundTo2Decimals()).toText(2);
    // "123,456.00" fills the ten columns exactly and is returned as it is; "12.50" gets five
    // spaces in front.
    return text.size() >= 10 ? text : PadText(QLatin1Char(' '), text, 1, 10);
}

struct TicketCustomer {
    QString name;
    QString address;
    QString phone;
};

// The customer master's name, address and telephone, replaced by the invoice's
// walk-in customer row when the invoice has one.
TicketCustomer ticketCustomer(SessionContext ctx, const DeliveryNoteLine& first)
{
    TicketCustomer c;
    const LookupResult master = FindCustomer(ctx, first.clt_codigo, true);
    // The name is taken with or without a customer row; address and telephone need the row and
    // otherwise stay empty, which drops their ticket lines.
    c.name = master.text;
    if (master.row) {
        c.address = master.row->text(QStringLiteral("clt_direccion"));
        c.phone = master.row->text(QStringLiteral("clt_telefono"));
    }
    // Looked up by the invoice's type and number, since tdo_codigo on the line is the type of the
    // delivery note itself.
    const std::optional<Row> walkIn = ctx.db.row(
        QStringLiteral("SELECT clt_nombres, clt_direccion, clt_telefono FROM facturas_clientes_contado "
                       "WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?"),
        {first.cia_codigo, first.loc_codigo, first.tdo_codigo_factura, first.fac_numero});
    // All three fields are replaced together, even by blank ones, so a walk-in name is not printed
    // with the master's address.
    if (walkIn) {
        c.name = walkIn->text(QStringLiteral("clt_nombres"));
        c.address = walkIn->text(QStringLiteral("clt_direccion"));
        c.phone = walkIn->text(QStringLiteral("clt_telefono"));
    }
    return c;
}

}  // namespace

QStringList DeliveryNoteTicketLines(SessionContext ctx, const QList<DeliveryNoteLine>& noteLines)
{
    // first() and last() below need at least one line.
    if (noteLines.isEmpty())
        return {};
    const DeliveryNoteLine& first = noteLines.first();
    // Only the "Entregado a" name comes from the last line; the heading uses the first.
    const DeliveryNoteLine& last = noteLines.last();
    const TicketCustomer customer = ticketCustomer(ctx, first);
    const QString space = QStringLiteral(" ");
    const QString dashes(kTicketWidth, QLatin1Char('-'));
    const QString signatureRule = QStringLiteral("     ------------------------------     ");

    QStringList out;
    // Trimmed and upper-cased, so "s " also prints the company lines, while a blank value leaves
    // them out.
    if (first.tdo_ind_encabezados.trimmed().toUpper() == QStringLiteral("S"))
        out << centred(first.cia_descripcion) << centred(first.cia_slogan) << centred(first.loc_direccion)
            << centred(first.loc_telefono);
    out << space << centred(first.tdo_descripcion);
    out << QStringLiteral("Conduce#: ") + QString::number(first.con_numero);
    out << QStringLiteral("Fecha...: ") + first.con_fecha.toString(QStringLiteral("dd/MM/yyyy"));
    out << QStringLiteral("Factura#: ") + first.tdo_codigo_factura + QLatin1Char('-') + QString::number(first.fac_numero);
    out << space;
    // The code stays the one on the note, even when the name below it comes from the walk-in row.
    out << QStringLiteral("Cliente: (") + first.clt_codigo + QLatin1Char(')');
    out << customer.name;
    if (!customer.address.trimmed().isEmpty())
        out << customer.address.left(kTicketWidth);
    if (!customer.phone.trimmed().isEmpty())
        out << (QStringLiteral("Telefono: ") + customer.phone).left(kTicketWidth);
    out << QStringLiteral("Vendedor: ") + FindSeller(ctx, first.ven_codigo, true).text.left(kTicketWidth);
    out << dashes << QStringLiteral("  Cantidad UNIDAD") << dashes;

    for (const DeliveryNoteLine& line : noteLines) {
        out << line.art_descripcion.left(kTicketWidth);
        const QString unit = line.unm_codigo.trimmed().isEmpty()
                                 ? QString(6, QLatin1Char(' '))
                                 : PadText(QLatin1Char(' '), FindUnitOfMeasure(ctx, line.unm_codigo).text, 2, 6);
        // Ten columns, a space and six more make 17, the width of the "  Cantidad UNIDAD" heading;
        // a blank unit is filled with spaces to keep it.
        out << quantityColumn(line.con_cantidad) + space + unit;
    }
    out << dashes << space << space;
    out << centred(last.con_entregado_a) << signatureRule << centred(QStringLiteral("Entregado a")) << space << space
        << signatureRule << centred(QStringLiteral("Fecha de entrega")) << space << space << signatureRule
        << centred(QStringLiteral("Hora de entrega"));
    out << space << space << space << space;
    return out;
}

QByteArray DeliveryNoteTicketBytes(SessionContext ctx, const QList<DeliveryNoteLine>& lines)
{
    const TextTicketLayout layout = TextTicketLayout::InvoiceTicket();
    QByteArray bytes;
    // Lines of notes 7, 7 and 9 give two tickets, 7 and then 9.
    for (const DeliveryNoteKey& note : DeliveryNotesOf(lines))
        bytes += TextTicketBytes(DeliveryNoteTicketLines(ctx, LinesOfDeliveryNote(lines, note)), layout);
    return bytes;
}

// The bytes of all tickets are complete before the device is opened, so a lookup that throws
// prints nothing.
void puntoventa(SessionContext ctx, const QString& ticketDevice, const QList<DeliveryNoteLine>& lines,
                const QList<DeliveryNoteKey>& requestsToUse)
{
    // Every ticket in one write: the device is opened once, so that a file standing
    // in for the port keeps them all.
    WriteTicketDevice(ticketDevice, DeliveryNoteTicketBytes(ctx, lines));
    MarkDeliveryNotesPrinted(ctx, DeliveryNotesOf(lines), requestsToUse, true);
}

}  // namespace quorbit
