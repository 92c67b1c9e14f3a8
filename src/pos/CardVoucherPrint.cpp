/*
 * Lays out the card voucher in two stages. First a CardVoucherLabels is filled, either from a
 * terminal result or from the stored row of a void; then VoucherLines turns it into lines, for a
 * text ticket or for the fiscal printer. Both sources fill the same labels, so one layout serves
 * sales, returns and voids. Each copy is laid out on its own because the footer names whom it is
 * for.
 */
#include "pos/CardVoucherPrint.h"

#include "output/AnsiText.h"
#include "output/FiscalPrinterEpson.h"
#include "output/TextTicket.h"
#include "platform/Money.h"
#include "session/TextHelpers.h"

namespace quorbit {

namespace {

QString Centred(const QString& text, int width) { return PadText(QLatin1Char(' '), text, 0, quint16(width)); }
QString Right(const QString& text, int width) { return PadText(QLatin1Char(' '), text, 1, quint16(width)); }
QString Left(const QString& text, int width) { return PadText(QLatin1Char(' '), text, 2, quint16(width)); }

// A marker shared by CardVoucherLabelsOf, which sets it, and VoucherLines, which compares against
// it. It is not printed itself.
const QString kSignatureNotNeeded = QStringLiteral("No requerida");

}  // namespace

CardVoucherLabels CardVoucherLabelsOf(const CardVoucher& voucher, CardOperation operation, const QString& company,
                                      const QString& division)
{
    CardVoucherLabels l;
    l.company = company;
    l.division = division;
    // Whatever is not a return gets the sale title; voids are titled in CardVoidLabelsOf.
    l.title = operation == CardOperation::Return ? QStringLiteral("DEVOLUCION") : QStringLiteral("VENTA NORMAL");
    // The terminal gives amounts in cents with the tax included. An amount of "118000" and a tax
    // of "18000" make a total of 1180, an ITBIS of 180 and a subtotal of 1000. Text that is not a
    // whole number counts as 0.00.
    const Money amount = Money::parse(CentsAsAmount(voucher.value(QStringLiteral("amount"))));
    const Money tax = Money::parse(CentsAsAmount(voucher.value(QStringLiteral("tax"))));
    l.total = amount.toText();
    l.itbis = tax.toText();
    l.subtotal = (amount - tax).toText();
    // The text is cut by position and not parsed: the first ten characters are the date and the
    // time starts right after them, with any blank between the two kept. A shorter text leaves the
    // time empty.
    const QString when = voucher.value(QStringLiteral("transaction_datatime"));
    l.date = QStringLiteral("Fecha: ") + when.left(10);
    l.time = QStringLiteral("Hora: ") + when.mid(10, operation == CardOperation::Return ? 10 : 12);
    l.cardNumber = CardNumberShown(voucher.value(QStringLiteral("card_cardnumber")));
    l.cardType = QStringLiteral("Tipo: ") + voucher.value(QStringLiteral("card_product"));
    l.reference = QStringLiteral("No. Referencia: ") + voucher.value(QStringLiteral("transaction_reference"));
    l.host = QStringLiteral("Host: ") + voucher.value(QStringLiteral("host_value"));
    l.entryMode = QStringLiteral("Modo de entrada: ") + voucher.value(QStringLiteral("mode_description"));
    l.holder = QStringLiteral("Cliente: ") + voucher.value(QStringLiteral("card_holdername"));
    l.terminal = QStringLiteral("Terminal: ") + voucher.value(QStringLiteral("terminalid"));
    l.approval = QStringLiteral("APROBACION: ") + voucher.approval;
    if (operation == CardOperation::Sale) {
        const QString signature = voucher.value(QStringLiteral("signature"));
        // The terminal's word "null" means that no signature is needed. Any other value, an empty
        // one included, makes VoucherLines print the signature line. Returns do not set this label
        // here.
        l.signature = signature == QLatin1String("null") ? kSignatureNotNeeded : signature;
    }
    return l;
}

CardVoucherLabels CardVoidLabelsOf(const Row& row, const QString& company, const QString& division)
{
    CardVoucherLabels l;
    l.company = company;
    l.division = division;
    l.title = QStringLiteral("ANULACION");
    // The row's amounts are taken as they are, without the conversion from cents that a terminal
    // result needs.
    const Money amount = Money::fromVariant(row.value(QStringLiteral("amount")));
    const Money tax = Money::fromVariant(row.value(QStringLiteral("tax")));
    l.total = amount.toText();
    l.itbis = tax.toText();
    l.subtotal = (amount - tax).toText();
    // Date and time are those of the void, not of the sale it cancels.
    l.date = QStringLiteral("Fecha: ") +
             row.date(QStringLiteral("cancellation_date")).toString(QStringLiteral("dd/MM/yyyy"));
    l.time = QStringLiteral("Hora: ") + row.text(QStringLiteral("cancellation_time"));
    // Cut here too, so the label holds at most four digits whatever the row stores.
    l.cardNumber = CardNumberShown(row.text(QStringLiteral("card_cardnumber")));
    l.cardType = QStringLiteral("Tipo: ") + row.text(QStringLiteral("card_product"));
    l.reference = QStringLiteral("No. Referencia: ") + row.text(QStringLiteral("transaction_reference"));
    l.host = QStringLiteral("Host: ") + row.text(QStringLiteral("host_value"));
    l.entryMode = QStringLiteral("Modo de entrada: ") + row.text(QStringLiteral("mode_description"));
    l.holder = QStringLiteral("Cliente: ") + row.text(QStringLiteral("card_holdername"));
    l.terminal = QStringLiteral("Terminal: ") + row.text(QStringLiteral("terminalid"));
    l.approval = QStringLiteral("APROBACION: ") + row.text(QStringLiteral("transaction_authorizationnumber"));
    return l;
}

int CardVoucherCopies(const QString& title, bool secondCopy)
{
    // These words must match the titles set by the label functions above, or returns and voids
    // would fall back to one copy. "VENTA NORMAL" gives 2 only when secondCopy is set.
    const QString t = title.trimmed().toUpper();
    return secondCopy || t == QLatin1String("DEVOLUCION") || t == QLatin1String("ANULACION") ? 2 : 1;
}

namespace {

// The voucher's lines for a 40-column ticket or a 53-column fiscal printer. On the
// fiscal printer every blank or empty line is a line of one blank, and the empty
// line after the signature block is left out.
QStringList VoucherLines(const CardVoucherLabels& l, bool lastCopy, bool fiscal)
{
    // The three widths depend on each other. Two-column lines pair a left part of 20 with right,
    // 20 + 20 = 40 or 20 + 33 = 53; amount lines put a seven-character caption before amounts, 7 +
    // 33 = 40 or 7 + 46 = 53. Changing one width means changing the others.
    const int width = fiscal ? 53 : 40;
    const int right = fiscal ? 33 : 20;
    const int amounts = fiscal ? 46 : 33;
    const QString blank = QStringLiteral(" ");
    const QString empty = fiscal ? blank : QString();
    QStringList out;
    out << Centred(l.company.trimmed(), width) << Centred(l.division.trimmed(), width)
        << Centred(QStringLiteral("CARDNET"), width) << blank << Centred(l.title.trimmed().toUpper(), width) << blank
        << Left(l.date, 20) + Right(l.time, right) << blank
        << Left(CardNumberShown(l.cardNumber), 20) + Right(l.cardType, right) << blank
        << Left(l.reference, 20) + Right(l.host, right) << l.entryMode << l.holder << l.terminal << empty
        << l.approval << empty;
    // The captions are kept at seven characters so that the three amounts line up at the right
    // edge.
    out << QStringLiteral("Compra:") + Right(QStringLiteral("RD$ ") + l.subtotal, amounts)
        << QStringLiteral("Itbis :") + Right(QStringLiteral("RD$ ") + l.itbis, amounts)
        << QStringLiteral("Total :") + Right(QStringLiteral("RD$ ") + l.total, amounts);
    out << blank << blank << blank;
    // Compares the whole text with the marker, so a label left empty prints the line to sign on.
    if (l.signature != kSignatureNotNeeded)
        out << Centred(QString(33, QLatin1Char('-')), width) << Centred(QStringLiteral("Firma"), width);
    else
        out << Centred(QStringLiteral("-Firma no requerida-"), width);
    if (!fiscal)
        out << QString();
    out << Centred(lastCopy ? QStringLiteral("*** Copia cliente ***") : QStringLiteral("*** Comercio ***"), width);
    out << blank << blank << blank;
    // The labels carry the terminal's texts (the holder's name, the card's kind):
    // no control character reaches the printer, and no line runs past the paper.
    for (QString& line : out)
        line = PrintableText(line, width);
    return out;
}

}  // namespace

QStringList CardVoucherTextLines(const CardVoucherLabels& labels, bool lastCopy)
{
    return VoucherLines(labels, lastCopy, false);
}

QStringList CardVoucherFiscalLines(const CardVoucherLabels& labels, bool lastCopy)
{
    return VoucherLines(labels, lastCopy, true);
}

void PrintCardVoucherOnFiscalPrinter(EpsonFiscalPrinter& epson, const CardVoucherLabels& labels, int copies)
{
    // Each copy is a document of its own, opened, filled and closed before the next. With two
    // copies the first is marked for the shop and the second for the customer; a single copy is
    // the last one and so the customer's. With zero copies nothing is sent.
    for (int copy = 1; copy <= copies; ++copy) {
        openDNV(epson);
        for (const QString& line : CardVoucherFiscalLines(labels, copy == copies))
            SendItemDNV(epson, line);
        closeDNV(epson);
    }
}

QByteArray CardVoucherTicketBytes(const CardVoucherLabels& labels, bool lastCopy)
{
    // Makes one copy per call, so printing several takes one call each, with lastCopy true for the
    // final one; the fiscal function above loops by itself.
    TextTicketLayout layout;
    layout.controlSequences = true;
    return TextTicketBytes(CardVoucherTextLines(labels, lastCopy), layout);
}

}  // namespace quorbit
