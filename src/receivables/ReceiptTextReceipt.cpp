/*
 * Builds the receipt as a list of text lines and then turns that list into the bytes for the
 * ticket printer. The lines run from top to bottom in printing order, taking the heading, footer
 * and paid total from the receipt's header row, and the applications from its detail rows.
 * Identity, address, telephone and the collector's name are looked up while the lines are built,
 * so the first step needs a session and database. The balance figures and printing time come ready
 * from the caller. The second step needs only the lines.
 */
#include "receivables/ReceiptTextReceipt.h"

#include "output/TextTicket.h"
#include "session/CodeLookups.h"
#include "session/TextHelpers.h"

#include <algorithm>

namespace quorbit {

namespace {

// The column heading, written out as a literal, is exactly this long, and the footer is cut with
// literal 40s, so a change of width has to reach those places too.
constexpr int kWidth = 40;

QString Centred(const QString& text) { return PadText(QLatin1Char(' '), text, 0, kWidth); }
QString Left(const QString& text, int width) { return PadText(QLatin1Char(' '), text, 2, quint16(width)); }
QString Right(const QString& text, int width) { return PadText(QLatin1Char(' '), text, 1, quint16(width)); }

}  // namespace

QStringList ReceiptTextLines(SessionContext ctx, const ReceiptPrintData& data, const ReceiptTextValues& v)
{
    const Row& h = data.header;
    const QString space = QStringLiteral(" ");
    const QString dashes(kWidth, QLatin1Char('-'));
    // Trimmed so that blanks in the stored code don't separate it from the sign: "RD " gives
    // "RD$".
    const QString currency = h.text(QStringLiteral("mon_codigo")).trimmed() + QLatin1Char('$');
    QStringList out;

    if (h.flag(QStringLiteral("tdo_imprimir_cia")))
        out << Centred(h.text(QStringLiteral("cia_descripcion")));
    out << Centred(h.text(QStringLiteral("loc_descripcion"))) << Centred(h.text(QStringLiteral("loc_direccion")))
        << Centred(h.text(QStringLiteral("loc_telefono"))) << space;
    out << Centred(h.text(QStringLiteral("tdo_descripcion"))) << space;
    out << QStringLiteral("Numero: ") + QString::number(data.number());
    out << QStringLiteral("Fecha.: ") + h.date(QStringLiteral("cxc_fecha")).toString(QStringLiteral("dd/MM/yyyy")) +
               QStringLiteral("   ") + v.printedAt.toString(QStringLiteral("hh:mm"))
        << space;

    const QString customerCode = h.text(QStringLiteral("clt_codigo"));
    out << QStringLiteral("Cliente: (") + customerCode + QLatin1Char(')') << data.customerName();
    const LookupResult customer = FindCustomer(ctx, customerCode, false);
    const QString cedula = customer.value(QStringLiteral("clt_cedula")).toString().trimmed();
    // One identity is printed: clt_rnc is used only when clt_cedula is blank, and with both blank
    // the line is left out.
    const QString identity = cedula.isEmpty() ? customer.value(QStringLiteral("clt_rnc")).toString().trimmed() : cedula;
    const QString address = customer.value(QStringLiteral("clt_direccion")).toString().trimmed();
    const QString telephone = customer.value(QStringLiteral("clt_telefono")).toString().trimmed();
    if (!identity.isEmpty())
        out << QStringLiteral("Cedula/RNC...: ") + identity;
    if (!address.isEmpty())
        out << address.left(kWidth);
    // The cut includes the label, whose 10 characters leave 30 for the number.
    if (!telephone.isEmpty())
        out << (QStringLiteral("Telefono: ") + telephone).left(kWidth);
    out << space;
    out << QStringLiteral("Cobrador: ") + FindCollector(ctx, h.text(QStringLiteral("cob_codigo"))).text.left(kWidth);

    out << dashes << QStringLiteral("TIPO FT   No.FACTURA  PAGARE      PAGADO") << dashes;
    for (const Row& line : data.lines) {
        // Fields of 10 and 12 start the instalment under PAGARE. Type FT, number 1234, instalment
        // 3 of 12 ends in "3\12" and takes 26 characters.
        const QString document = Left(line.text(QStringLiteral("tdo_codigo_referencia")), 10) +
                                 Left(line.text(QStringLiteral("cxc_codigo_referencia")), 12) +
                                 line.text(QStringLiteral("pag_codigo_referencia")).left(6).trimmed() +
                                 QLatin1Char('\\') + line.text(QStringLiteral("fac_cuotas"));
        // The amount is right-aligned in 12 columns, at least one blank after the
        // document; a long instalment reference takes its room from the amount's
        // leading blanks, and an amount that no longer fits goes to the next line,
        // right-aligned, rather than lose digits at the paper's edge.
        const QString paid = line.money(QStringLiteral("dcc_monto")).toText(2);
        // After a document of 31 characters 9 remain: "1,250.00" needs 8 plus a blank and fits,
        // while "12,500.00" needs 10 and moves down. Past 40 characters the remainder is negative,
        // and the outer max still keeps room for the whole amount.
        const int width = std::max<int>(paid.size() + 1, std::min<int>(12, kWidth - document.size()));
        if (document.size() + width <= kWidth)
            out << document + Right(paid, width);
        else
            out << document << Right(paid, kWidth);
        const Money discount = line.money(QStringLiteral("dcc_descuento"));
        const Money fee = line.money(QStringLiteral("dcc_cargo"));
        QString extra;
        if (discount > Money())
            extra = QStringLiteral("Descto: ") + discount.toText(2);
        // The four blanks are added only after a discount, so a fee on its own starts with its
        // label.
        if (fee > Money())
            extra += (extra.isEmpty() ? QString() : QStringLiteral("    ")) + QStringLiteral("Mora: ") + fee.toText(2);
        if (!extra.isEmpty())
            out << Right(extra, kWidth);
    }

    out << dashes;
    const Money discounts = data.discounts();
    if (discounts > Money())
        out << QStringLiteral("Total descuento: ") + currency + discounts.toText(2);
    // The total is the header's amount, not a sum of the lines printed above.
    out << QStringLiteral("Total Pagado: ") + currency + h.money(QStringLiteral("cxc_monto_original")).toText(2);

    if (v.showTotalBalance) {
        out << QString() << QString();
        if (v.pendingLateFee > Money())
            out << QStringLiteral("Cargo por mora: ") + currency + v.pendingLateFee.toText(2);
        // The late fee is added to the balance: 1,000.00 with a fee of 150.00 prints 1,150.00.
        out << QStringLiteral("Total Pendiente: ") + currency + (v.customerBalance + v.pendingLateFee).toText(2);
    }

    out << QString() << QString() << QString() << dashes << Centred(QStringLiteral("Por el cliente")) << QString()
        << QString() << QString() << Centred(v.userName) << dashes << Centred(QStringLiteral("Cajero(a)")) << QString()
        << QString();

    const QString footer = h.text(QStringLiteral("tdo_msg_pie_pagina"));
    // mid() past the end returns an empty string, so a 50-character message gives 40, 10 and an
    // empty line. Text after the 120th character isn't printed.
    if (!footer.trimmed().isEmpty())
        out << footer.mid(0, 40) << footer.mid(40, 40) << footer.mid(80, 40);
    out << space << space;
    return out;
}

QByteArray ReceiptTextBytes(const QStringList& lines)
{
    TextTicketLayout layout = TextTicketLayout::InvoiceTicket();
    // Set on a local copy, so the change reaches this ticket's layout only.
    layout.controlSequences = true;
    return TextTicketBytes(lines, layout);
}

}  // namespace quorbit
