/*
 * Turns a loaded invoice into a plain-text ticket and writes it to a printer port or a file.
 * TextTicketLines does the lookups and lays out the lines, TextTicketBytes encodes them, and
 * WriteTicketDevice sends the result. PuntoVenta runs the three in that order and marks the
 * invoice printed last, so a lookup or device error leaves it unmarked. dlgImprimirClick takes the
 * same path for a document loaded by number, without the marking. The lines and the bytes are made
 * with the same layout, because each step reads its own fields of it.
 */
#include "output/TextTicket.h"

#include "output/AnsiText.h"
#include "output/FiscalPrinterNumbers.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "session/AuditLog.h"
#include "session/CodeLookups.h"
#include "session/FiscalNumbering.h"
#include "session/TextHelpers.h"

#include <QDir>
#include <QFile>

namespace quorbit {

TextTicketLayout TextTicketLayout::TransportVehicleTicket()
{
    // Fields not set here keep the invoice ticket's defaults, so changing a default in the struct
    // changes this ticket too.
    TextTicketLayout layout;
    layout.headingNameColumn = QStringLiteral("loc_descripcion");
    layout.rncColumn = QStringLiteral("cia_rnc");
    layout.vehicle = true;
    layout.payments = false;
    return layout;
}

TextTicketLayout TextTicketLayout::ViewOnlyInvoice()
{
    // The heading columns stay those of the invoice ticket, and the vehicle lines stay off by
    // default.
    TextTicketLayout layout;
    layout.itemPriceColumn = QStringLiteral("dfa_precio");
    layout.itemAmountColumn = QStringLiteral("dfa_bruto");
    layout.paymentTerm = false;
    layout.orderNumbers = false;
    layout.payments = false;
    layout.advances = false;
    layout.controlSequences = false;
    layout.closingBlankLines = 4;
    return layout;
}

namespace {

QString centred(const QString& text) { return PadText(QLatin1Char(' '), text, 0, kTicketWidth); }

// Right-aligned in the width; a longer text is kept whole (the column widens).
QString rightWidening(const QString& text, int width)
{
    // Only a text shorter than the width reaches PadText; one that fills or exceeds it is returned
    // untouched.
    return text.size() >= width ? text : PadText(QLatin1Char(' '), text, 1, quint16(width));
}

// A label padded with leading blanks and its amount right-aligned in 12: an amount
// wider than 12 takes its room from the label's leading blanks.
QString labelledAmount(const QString& label, Money amount)
{
    // "Sub Total: " after its 17 blanks takes 28 columns, and 12 for the amount make exactly 40. A
    // 15-character amount gives 43, so three blanks are removed and the right edge stays at column
    // 40. Once the blanks run out the line is left longer rather than cut.
    QString line = label + rightWidening(amount.toText(2), 12);
    int surplus = line.size() - kTicketWidth;
    while (surplus > 0 && line.startsWith(QLatin1Char(' '))) {
        line.remove(0, 1);
        --surplus;
    }
    return line;
}

// Fields laid side by side with one blank between them; a field that would pass the
// ticket's width starts a new line, and such continuation lines are right-aligned,
// so that the amounts stay under their column headings.
QStringList packFields(const QStringList& fields)
{
    QStringList lines;
    QString current;
    for (const QString& field : fields) {
        // The first field is taken untrimmed, which keeps the blanks that right-align the
        // quantity.
        if (current.isEmpty() && lines.isEmpty()) {
            current = field;
        } else if (current.size() + 1 + field.size() <= kTicketWidth) {
            // A continuation line can be empty here, when the field that wrapped was a blank unit;
            // the next field then gets no separating blank.
            current += (current.isEmpty() ? QString() : QStringLiteral(" ")) + field;
        } else {
            lines << current;
            // The field's own padding is dropped because the whole continuation line is padded
            // again below.
            current = field.trimmed();
        }
    }
    lines << current;
    for (int i = 1; i < lines.size(); ++i)
        lines[i] = PadText(QLatin1Char(' '), lines[i], 1, kTicketWidth);
    return lines;
}

// Going through Money rounds the stored double to two decimals: 1.234 prints as 1.23.
QString quantityText(double quantity)
{
    return Money::fromDouble(quantity, Rounding::RoundTo2Decimals()).toText(2);
}

// Joins the memo's lines with ", ". Blank lines at the start are overwritten, so no comma leads
// the text: "", "A1", "B2" gives "A1, B2". A blank line further down still gets its comma.
QString orderText(const QStringList& memo)
{
    QString text;
    for (const QString& line : memo) {
        if (!text.trimmed().isEmpty())
            text += QStringLiteral(", ") + line;
        else
            text = line;
    }
    return text;
}

// Lists the advances as "location-type: number", each followed by two blanks. A number that is
// empty, zero or not numeric converts to 0 or fails to convert, which also gives 0, so that row is
// skipped.
QString advancesText(const QList<TicketAdvance>& advances)
{
    QString text;
    for (const TicketAdvance& a : advances)
        if (a.documentNumber.trimmed().toLongLong() > 0)
            text += a.location + QLatin1Char('-') + a.documentType + QStringLiteral(": ") + a.documentNumber +
                    QStringLiteral("  ");
    return text;
}

}  // namespace

QStringList TextTicketLines(SessionContext ctx, const TextTicketRequest& request, const TextTicketLayout& layout)
{
    const PrintedInvoice& invoice = request.invoice;
    const Row& h = invoice.header;
    const PrintedBuyer buyer = ResolvePrintedBuyer(invoice, request.customerName);
    // Both the document type and the session's location must issue fiscal receipts. This one flag
    // governs the company's RNC, the NCF lines and the buyer's tax number, so they appear or
    // vanish together.
    const bool fiscal = h.flag("tdo_ind_ncf") && ctx.session.LocationIssuesNcf;
    const QString space = QStringLiteral(" ");
    const QString dashes(kTicketWidth, QLatin1Char('-'));

    QStringList out;
    if (h.flag("tdo_ind_encabezados"))
        out << centred(h.text(layout.headingNameColumn)) << centred(h.text("cia_slogan"))
            << centred(h.text("loc_direccion")) << centred(h.text("loc_telefono"));
    if (fiscal)
        out << centred(QStringLiteral("RNC:") + h.text(layout.rncColumn));
    out << space << centred(h.text("tdo_descripcion"));
    out << QStringLiteral("Numero: ") + QString::number(invoice.number());
    // The date is the invoice's own, but the time is that of the printing, so a later copy shows
    // the old date beside the current time.
    out << QStringLiteral("Fecha.: ") + h.date("fac_fecha").toString(QStringLiteral("dd/MM/yyyy")) +
               QStringLiteral("   ") + request.printedAt.time().toString(QStringLiteral("hh:mm"));
    if (fiscal) {
        out << QStringLiteral("NCF...: ") + h.text("fac_ncf");
        out << FindFiscalReceiptType(ctx, h.text("ncf_codigo"), true).text;
        out << space << QStringLiteral("Cliente: ") + buyer.name;
        if (!buyer.taxId.trimmed().isEmpty())
            out << QStringLiteral("RNC...: ") + buyer.taxId;
    } else {
        out << space << QStringLiteral("Cliente: ") + buyer.name;
    }
    if (!buyer.address.trimmed().isEmpty())
        out << buyer.address.left(kTicketWidth);
    if (!buyer.phone.trimmed().isEmpty())
        out << (QStringLiteral("Telefono: ") + buyer.phone).left(kTicketWidth);
    // The name is cut before it is joined to its label, so this line can reach 50 characters;
    // TextTicketBytes makes the final cut to the paper width.
    out << QStringLiteral("Vendedor: ") + FindSeller(ctx, h.text("ven_codigo"), layout.lookupMessages).text.left(kTicketWidth);
    if (layout.paymentTerm)
        out << QStringLiteral("Condición: ") + FindPaymentTerm(ctx, h.text("cpa_codigo"), true).text;
    if (layout.orderNumbers) {
        const QString order = orderText(request.orderLines);
        if (!order.trimmed().isEmpty())
            out << QStringLiteral("No. Orden: ") + order;
    }
    if (layout.vehicle && !request.vehicleCode.trimmed().isEmpty())
        out << QStringLiteral("PLACA: ") + request.vehicleCode << request.vehicleDescription;
    out << dashes << QStringLiteral("  Cantidad UNIDAD     Precio     Importe") << dashes;

    for (const Row& line : invoice.lines) {
        out << line.text("art_descripcion").left(kTicketWidth);
        const QString unitCode = line.text("unm_codigo");
        // A blank unit code skips the lookup, and so its message, and still fills six columns to
        // hold the price and amount in place.
        const QString unit = unitCode.trimmed().isEmpty() ? QString(6, QLatin1Char(' '))
                                                          : PadText(QLatin1Char(' '), FindUnitOfMeasure(ctx, unitCode).text, 2, 6);
        // At their normal widths the fields take 10 + 1 + 6 + 1 + 10 + 1 + 10 = 39 columns. One
        // extra digit still fits in 40; two make 41, and the last amount moves to the next line.
        out << packFields({rightWidening(quantityText(line.number("dfa_cantidad")), 10), unit,
                           rightWidening(line.money(layout.itemPriceColumn).toText(2), 10),
                           rightWidening(line.money(layout.itemAmountColumn).toText(2), 10)});
    }
    out << dashes;
    const QString pad17(17, QLatin1Char(' '));
    out << labelledAmount(pad17 + QStringLiteral("Sub Total: "), h.money("fac_bruto"))
        << labelledAmount(pad17 + QStringLiteral("Descuento: "), h.money("fac_descuento"))
        << labelledAmount(pad17 + QStringLiteral("Impuestos: "), h.money("fac_impuesto"))
        << labelledAmount(pad17 + QStringLiteral("Total....: "), h.money("fac_neto"));
    if (layout.payments) {
        out << QString() << QStringLiteral("Forma de Pago");
        for (const Row& p : invoice.payments)
            out << PadText(QLatin1Char(' '), FindPaymentMethod(ctx, p.text("fpa_codigo"), true).text, 2, 18) +
                       QStringLiteral(": ") + rightWidening(p.money("fpa_monto").toText(2), 12);
    }
    // Paid and returned amounts print in every layout, even without the payment block. Their
    // shorter indents make up for longer labels: 14 + 14 and 12 + 16 both give the 28 columns
    // labelledAmount needs.
    out << QString() << labelledAmount(QString(14, QLatin1Char(' ')) + QStringLiteral("Valor Pagado: "), h.money("fac_monto_recibido"))
        << labelledAmount(QString(12, QLatin1Char(' ')) + QStringLiteral("Valor Devuelto: "), h.money("fac_monto_devuelto"))
        << QString();
    const QString footer = h.text("tdo_msg_pie_pagina");
    // The footer is cut by position, not at words, and takes three lines even when it is empty;
    // text past 120 characters is not printed.
    out << footer.mid(0, 40) << footer.mid(40, 40) << footer.mid(80, 40);
    if (layout.advances || layout.controlSequences)
        out << space;
    if (layout.advances) {
        const QString advances = advancesText(request.advances);
        if (!advances.trimmed().isEmpty()) {
            // The label takes 13 columns, so 24 characters of advances bring the line to 37. The
            // next 40 go on a second line, and anything beyond 64 is not printed.
            out << QStringLiteral("Anticipo(s): ") + advances.left(24);
            if (advances.size() > 24)
                out << advances.mid(24, 40);
        }
    }
    for (int i = 0; i < layout.closingBlankLines; ++i)
        out << space;
    return out;
}

QByteArray TextTicketBytes(const QStringList& lines, const TextTicketLayout& layout)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += ToWindows1252(PrintableText(line, layout.paperWidth)) + "\r\n";
    // These are added after the loop because PrintableText would drop their ESC characters.
    if (layout.controlSequences) {
        bytes += QByteArray("\x1bi\r\n");
        // The literal is split because "d" is a hexadecimal digit and would be read as part of the
        // \x escape. The NUL is added with an explicit length, since a plain C string would end at
        // it.
        bytes += QByteArray("\x1b" "d", 2) + QByteArray(1, '\0') + QByteArray("\r\n");
    }
    return bytes;
}

QString TicketDevicePath(const QString& port)
{
    const QString name = port.trimmed();
#ifdef Q_OS_WIN
    return name;
#else
    return QDir::isAbsolutePath(name) ? name : FixedFolderPath(name);
#endif
}

void WriteTicketDevice(const QString& device, const QByteArray& bytes)
{
    const QString path = TicketDevicePath(device);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw UserError(QStringLiteral("No se puede abrir el dispositivo %1: %2").arg(path, file.errorString()));
    // QFile buffers, so a full count from write() does not prove the device took the bytes; the
    // flush brings a late failure out while it can still be reported.
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw UserError(QStringLiteral("No se puede escribir en el dispositivo %1: %2").arg(path, file.errorString()));
    file.close();
}

void MarkTicketPrinted(SessionContext ctx, const QString& documentType, qint64 number)
{
    const Session& s = ctx.session;
    Database& db = ctx.db;
    // The message is carried out of the try block so that the failure is handled once the
    // Transaction object has been destroyed.
    QString failure;
    try {
        Transaction tx(db);
        MarkInvoicePrinted(db, s.CurrentCompany, s.CurrentLocation, documentType, number);
        LogProcess(ctx, QStringLiteral("impresion"), documentType, QString::number(number), QString(), false);
        tx.commit();
        return;
    } catch (const UserError& e) {
        failure = e.text();
    }
    const QString text = QStringLiteral("Proceso cancelado debido al siguiente mensaje: ") + failure;
    // With this function's own transaction gone, one that is still open belongs to the caller.
    // Throwing lets the caller undo its work, where a warning alone would let it carry on and
    // commit.
    if (db.inTransaction())
        throw Refusal(text);
    ctx.prompt.warning(text);
}

void PuntoVenta(SessionContext ctx, const QString& ticketDevice, const TextTicketRequest& request,
                const TextTicketLayout& layout)
{
    // The whole ticket is built before the device is opened, so a failed lookup neither truncates
    // the file nor prints half a ticket.
    const QByteArray bytes = TextTicketBytes(TextTicketLines(ctx, request, layout), layout);
    WriteTicketDevice(ticketDevice, bytes);
    MarkTicketPrinted(ctx, request.invoice.documentType(), request.invoice.number());
}

std::optional<QByteArray> ViewOnlyInvoiceBytes(SessionContext ctx, const QString& documentType, qint64 number,
                                               bool reissueScreen)
{
    const Session& s = ctx.session;
    const auto invoice = LoadPrintedInvoice(ctx.db, s.CurrentCompany, s.CurrentLocation, documentType, number);
    // An invoice without lines is treated like one that does not exist.
    if (!invoice || invoice->lines.isEmpty()) {
        ctx.prompt.warning(QStringLiteral("Transacción no encontrada.!"));
        return std::nullopt;
    }
    TextTicketLayout layout = TextTicketLayout::ViewOnlyInvoice();
    layout.lookupMessages = !reissueScreen;
    // Orders, advances and vehicle stay empty because the view-only layout prints none of them;
    // the print time defaults to now.
    TextTicketRequest request;
    request.invoice = *invoice;
    request.customerName = FindCustomer(ctx, invoice->header.text("clt_codigo"), layout.lookupMessages).text;
    return TextTicketBytes(TextTicketLines(ctx, request, layout), layout);
}

void dlgImprimirClick(SessionContext ctx, const QString& ticketDevice, const QString& documentType, qint64 number,
                      bool reissueScreen)
{
    // With no document the device is not opened, so an earlier ticket file keeps its content.
    if (const auto bytes = ViewOnlyInvoiceBytes(ctx, documentType, number, reissueScreen))
        WriteTicketDevice(ticketDevice, *bytes);
}

}  // namespace quorbit
