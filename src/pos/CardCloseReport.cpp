/*
 * Builds the report of a card terminal's close, from the database to the paper. CardCloseRows
 * reads the vouchers and adds the signed amounts and the status word, so CardCloseReportLines
 * needs those rows and no database. It sets out three lines for each voucher while it adds up the
 * totals, then prints the totals. The ticket bytes and the fiscal printer both take their text
 * from it, so a change of layout reaches both.
 */
#include "pos/CardCloseReport.h"

#include "output/AnsiText.h"
#include "output/FiscalPrinterEpson.h"
#include "output/TextTicket.h"
#include "platform/Database.h"
#include "platform/Money.h"
#include "session/TextHelpers.h"

namespace quorbit {

namespace {

constexpr int kCloseReportWidth = 53;

QString Centred(const QString& text) { return PadText(QLatin1Char(' '), text, 0, kCloseReportWidth); }
QString Right(const QString& text, int width) { return PadText(QLatin1Char(' '), text, 1, quint16(width)); }
QString Left(const QString& text, int width) { return PadText(QLatin1Char(' '), text, 2, quint16(width)); }

QString Text(const Row& row, const char* column) { return row.value(QString::fromLatin1(column)).toString(); }
Money Amount(const Row& row, const char* column) { return Money::fromVariant(row.value(QString::fromLatin1(column))); }

// Caption, currency and amount take 20, 4 and 20 columns, 44 of the paper's 53, which keeps the
// amounts of the totals in one column.
QString TotalLine(const QString& caption, Money amount)
{
    return Left(caption, 20) + QStringLiteral("RD$ ") + Right(amount.toText(), 20);
}

}  // namespace

QList<Row> CardCloseRows(Database& db, const QString& terminalId, const QString& closingNumber)
{
    // NULL, an empty text and 'N' count alike as not closed; the id settles the order of vouchers
    // with the same date and time.
    QList<Row> rows =
        closingNumber.isEmpty()
            ? db.rows(QStringLiteral("SELECT * FROM transaccion_tarjeta WHERE terminalid = ? AND "
                                     "(closed IS NULL OR closed = '' OR closed = 'N') ORDER BY transaction_datatime, id"),
                      {terminalId})
            : db.rows(QStringLiteral("SELECT * FROM transaccion_tarjeta WHERE terminalid = ? AND closed = 'S' AND "
                                     "closing_number = ? ORDER BY transaction_datatime, id"),
                      {terminalId, closingNumber});
    for (Row& row : rows) {
        const QString status = Text(row, "voucher_status").trimmed().toLower();
        const bool returned = status == QLatin1String("devuelto");
        const bool voided = status == QLatin1String("anulado");
        // A status other than the two named above counts as a sale and keeps its sign. A stored
        // 100.00 becomes -100.00 when returned and zero when voided, so the totals later need only
        // addition.
        const auto closed = [&](const char* column) {
            const Money value = Amount(row, column);
            return returned ? -value : voided ? Money() : value;
        };
        // A number of four characters or fewer is taken whole; the report prints this column and
        // not the full number.
        row.insert(QStringLiteral("closed_cardnumber"), Text(row, "card_cardnumber").right(4));
        row.insert(QStringLiteral("closed_amount"), closed("amount").toVariant());
        row.insert(QStringLiteral("closed_tax"), closed("tax").toVariant());
        row.insert(QStringLiteral("closed_status"), returned ? QStringLiteral("Devolucion")
                                                    : voided ? QStringLiteral("Anulacion")
                                                             : QStringLiteral("Venta"));
    }
    return rows;
}

QStringList CardCloseReportLines(const CardCloseHeading& h, const QList<Row>& rows)
{
    QStringList out;
    out << Centred(h.location) << Centred(QStringLiteral("CARDNET")) << Centred(QStringLiteral("CIERRE DE VERIFON"))
        << Centred(QStringLiteral("TERMINAL ") + h.terminalId)
        << Centred((h.reprint ? QStringLiteral("REIMPRESION #CIERRE ") : QStringLiteral("#CIERRE ")) + h.closingNumber)
        << QStringLiteral(" ") << QStringLiteral("Mto/Itbis/Ref        Tarj/Aut/RRN    USR/Trn/Fec-Hor")
        << Centred(QString(33, QLatin1Char('-')));
    // Voided vouchers enter neither count: they get their three lines, with zero amounts, but
    // TOTAL counts sales and returns alone.
    int sales = 0, returns = 0;
    Money salesAmount, salesTax, returnsAmount, returnsTax;
    for (const Row& row : rows) {
        const Money amount = Amount(row, "closed_amount");
        const Money tax = Amount(row, "closed_tax");
        const QString status = Text(row, "closed_status");
        // The parts before the user code take 13 + 8 + 8 + 4 + 4 = 37 columns, which leaves 16 for
        // the code; the voucher's third line takes 13 + 8 + 12 + 2 + 16 = 51.
        out << Right(amount.toText(), 13) + QStringLiteral("    ****") + QStringLiteral("********") +
                   Text(row, "closed_cardnumber") + QStringLiteral("    ") + h.user
            << Right(tax.toText(), 13) + QString(8, QLatin1Char(' ')) +
                   Left(Text(row, "transaction_authorizationnumber"), 12) + QString(4, QLatin1Char(' ')) + status
            << Right(Text(row, "transaction_reference"), 13) + QString(8, QLatin1Char(' ')) +
                   Left(Text(row, "transaction_retrievalreference"), 12) + QStringLiteral("  ") +
                   Text(row, "transaction_datatime").left(16);
        if (status == QLatin1String("Venta")) {
            ++sales;
            salesAmount += amount;
            salesTax += tax;
        } else if (status == QLatin1String("Devolucion")) {
            ++returns;
            returnsAmount += amount;
            returnsTax += tax;
        }
    }
    out << Centred(QString(33, QLatin1Char('-'))) << Centred(QStringLiteral("TOTAL DE VENTAS"))
        << Centred(QString(33, QLatin1Char('=')));
    // The sums of returns are already negative, hence the minus on their own lines and the plus in
    // the total: sales of 500.00 and 200.00 and a return of 100.00 print 700.00, 100.00 and a
    // TOTAL of 3 vouchers with 600.00.
    out << TotalLine(QStringLiteral("Ventas:  %1").arg(sales), salesAmount)
        << TotalLine(QStringLiteral("ITBIS "), salesTax)
        << TotalLine(QStringLiteral("Devoluciones:  %1").arg(returns), -returnsAmount)
        << TotalLine(QStringLiteral("ITBIS "), -returnsTax) << QStringLiteral(" ")
        << TotalLine(QStringLiteral("TOTAL:  %1").arg(sales + returns), salesAmount + returnsAmount)
        << TotalLine(QStringLiteral("ITBIS "), salesTax + returnsTax);
    out << Centred(QString(33, QLatin1Char('-'))) << Centred(QStringLiteral("LOTE TRANSMITIDO")) << QStringLiteral(" ")
        << QStringLiteral(" ") << QStringLiteral(" ");
    // The lines carry the terminal's stored values (authorization, reference, date),
    // which go to the ticket and to the fiscal printer alike: no control character
    // reaches either, and no line runs past the paper.
    for (QString& line : out)
        line = PrintableText(line, kCloseReportWidth);
    return out;
}

QByteArray CardCloseReportBytes(const CardCloseHeading& heading, const QList<Row>& rows)
{
    TextTicketLayout layout;
    layout.controlSequences = true;
    layout.paperWidth = kCloseReportWidth;
    return TextTicketBytes(CardCloseReportLines(heading, rows), layout);
}

void PrintCardCloseOnFiscalPrinter(EpsonFiscalPrinter& epson, const CardCloseHeading& heading, const QList<Row>& rows)
{
    openDNV(epson);
    // An empty line goes out as one blank, so that it still makes an item of the document.
    for (const QString& line : CardCloseReportLines(heading, rows))
        SendItemDNV(epson, line.isEmpty() ? QStringLiteral(" ") : line);
    closeDNV(epson);
}

}  // namespace quorbit
