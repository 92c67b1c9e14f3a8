/*
 * Prints the fiscal credit note of a return as a sequence of commands to an Epson printer. print
 * gathers and checks what the note needs, composes the commands that follow the opening one into a
 * list, then sends them through Send, waiting for the printer in between. The printer's last
 * fiscal number, read before and after, decides whether the document is marked and its number
 * stored. ReturnCopyChars finds the two characters that open the note, with CountsAsNcfType
 * serving a second lookup.
 */
#include "returns/ReturnFiscalEpson.h"

#include "output/AnsiText.h"
#include "output/FiscalPrinterEpson.h"
#include "output/FiscalPrinterNumbers.h"
#include "output/FiscalReceipts.h"
#include "output/FiscalReceiptsCommon.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "session/AuditLog.h"
#include "session/CodeLookups.h"
#include "session/TextHelpers.h"

namespace quorbit {

// Works on trimmed, upper-cased text: " e31" gives "B01", which is "B0" plus the third character.
// Text of another length, such as an 11-character class, keeps its content.
QString CountsAsNcfType(const QString& receiptType)
{
    const QString type = receiptType.trimmed().toUpper();
    if (type.size() == 3 && type.startsWith(QLatin1String("E3")))
        return QStringLiteral("B0") + type.at(2);
    return type;
}

namespace {

// The receipt type of an NCF: the class of the old 19-character form (its first 11
// characters), else the three-character type of an NCF or e-NCF.
QString ReferenceTypeOf(const QString& ncf)
{
    const QString trimmed = ncf.trimmed();
    if (trimmed.size() == 19)
        return trimmed.left(11);
    return trimmed.left(3);
}

QString Digits(double value, int decimals)
{
    // The value is fixed to its decimals first, so 2.5 with 3 decimals reaches the helper as
    // "2.500" and not as "2.5".
    return DecimalDigitsWithoutPoint(QString::number(value, 'f', decimals), decimals);
}

struct Command {
    char16_t code;
    QString extension;
    QStringList fields;
};

// Built from QChar because a NUL ends a C string literal: this way the text really holds two
// characters.
const QString kNulNul = QString(QChar(0)) + QChar(0);

// The code, behind 0x0A, goes as the first data field, the extension as the second, then the
// fields in order. Code and extension skip PrintableText because they hold control characters.
// Send itself does not wait for the printer.
void Send(EpsonFiscalPrinter& epson, const Command& command)
{
    epson.addDataField(QString(QChar(0x0A)) + QChar(command.code));
    epson.addDataField(command.extension);
    // Names and descriptions go as their printable text only (no ESC or drawer kick).
    for (const QString& field : command.fields)
        epson.addDataField(PrintableText(field));
    epson.sendCommand();
}

class ReturnEpsonOutput : public ReturnFiscalOutput {
public:
    ReturnEpsonOutput(FiscalPrinterSetup& printer, ReturnEpsonShown shown, int timeoutMs)
        : m_printer(printer), m_shown(std::move(shown)), m_timeoutMs(timeoutMs)
    {
    }

    ReturnFiscalEnd print(SessionContext ctx, const ReturnPrintData& data, const ReturnPrintRequest& request) override
    {
        const Session& s = ctx.session;
        const Row& h = data.header();
        const QString type = data.type();
        const qint64 number = data.number();
        // The request may override the type and number shown on paper and in the audit row; the
        // database statements keep using the document's own type and number.
        const QString typeText = request.documentType.isEmpty() ? type : request.documentType;
        const QString numberText = request.numberText.isEmpty() ? QString::number(number) : request.numberText;

        if (ctx.db.inTransaction())
            throw Refusal(PrintInOpenTransactionMessage());
        // One fiscal credit note per document: a later print prints the report.
        if (data.printed() || FTNIF(ctx.db, s.CurrentCompany, s.CurrentLocation, type, number))
            return ReturnFiscalEnd::ReportInstead;
        if (m_printer.FiscalPrinterId.trimmed().isEmpty())
            fiscal_receipts::refuse(ctx, MissingPrinterIdMessage());
        if (!m_printer.epson)
            throw UserError(QStringLiteral("La impresora fiscal Epson no está abierta."));
        EpsonFiscalPrinter& epson = *m_printer.epson;

        // The class is the stored three-character receipt type (the NCF itself may be
        // an e-NCF of 13 characters).
        const QString receiptType = h.text("ncf_codigo").trimmed();
        if (receiptType.isEmpty())
            fiscal_receipts::refuse(ctx, QStringLiteral("Comprobante Fiscal no encontrado."));
        FindFiscalReceiptType(ctx, receiptType, false);

        QString name = request.customerName;
        QString taxId;
        // A walk-in row of the returned invoice replaces the request's name, even with a blank
        // one, and supplies the tax id, which a filled id from the window overrides.
        if (const std::optional<Row> walkIn = ctx.db.row(
                QStringLiteral("SELECT clt_nombres, clt_cedula FROM facturas_clientes_contado WHERE cia_codigo = ? AND "
                               "loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?"),
                {s.CurrentCompany, s.CurrentLocation, h.text("tdo_codigo_referencia"),
                 h.integer("fac_codigo_referencia")})) {
            name = walkIn->text("clt_nombres");
            taxId = walkIn->text("clt_cedula");
        }
        name = name.trimmed().left(34);
        const QString shownTaxId = m_shown.taxId ? m_shown.taxId() : QString();
        if (!shownTaxId.trimmed().isEmpty())
            taxId = shownTaxId;

        const std::optional<FiscalCopyChars> copyChars =
            ReturnCopyChars(ctx, receiptType, m_shown.copies ? m_shown.copies() : 0, request.invoiceNcf);
        if (!copyChars)
            fiscal_receipts::refuse(ctx, QStringLiteral("El NCF no es valido en relacion a la cantidad de copias!!!"));

        // Composed before anything is sent, so that what can fail fails with nothing sent.
        QList<Command> body;
        for (const Row& line : data.rows) {
            const double quantity = line.number("dde_cantidad");
            if (quantity == 0)
                throw UserError(QStringLiteral("La cantidad del artículo %1 es cero. Por favor verifique.")
                                    .arg(line.text("art_codigo")));
            // Nine empty positions come before the description. Example: quantity 2, net 236.00
            // and rate 18 are formatted as "2.000", "118.00" (236.00 / 2) and "18.00" before the
            // point is dealt with.
            QStringList fields(9, QString());
            fields << line.text("art_descripcion").left(33) << Digits(quantity, 3)
                   << Digits(line.money("dde_neto").toDouble() / quantity, 2)
                   << Digits(line.number("dde_porciento_itbis"), 2);
            body << Command{0x02, kNulNul, fields};
        }
        // The list is sent in the order of these appends, after the item lines. The payment method
        // is looked up here too, so a failing lookup comes before the first command.
        body << Command{0x03, kNulNul, {}};
        body << Command{0x04, QString(QChar(0)), {QString(), QStringLiteral("0")}};
        const LookupResult method = FindPaymentMethod(ctx, h.text("fpa_codigo"), true);
        body << Command{0x05, kNulNul,
                        {QStringLiteral("1"), DecimalDigitsWithoutPoint(h.money("dev_neto").toPlainText(2), 2),
                         method.text, QString(), QString()}};
        body << Command{0x12, kNulNul, {QStringLiteral("No. NC: ") + typeText + QLatin1Char('-') + numberText}};
        body << Command{0x06, QString(QChar(0)) + QChar(1), QStringList(6, QString())};

        const auto stop = [&](const QString& text) {
            LogProcess(ctx, QStringLiteral("errorimpresionfiscal"), typeText, numberText, text, false);
            fiscal_receipts::refuse(ctx, text);
        };

        QString numberBefore;
        try {
            wait(epson);
            // Taken before the note opens, as the baseline for the comparison at the end; a
            // failure here needs no cancel because no note has been started.
            numberBefore = GetUltimoNIF(epson).trimmed();
            wait(epson);
        } catch (const UserError& e) {
            stop(e.text());
        }
        try {
            // The opening command sits in the same try as the body, so a UserError from either
            // leads to the cancel below. Its extension is the pair of copy characters.
            Send(epson, Command{0x01, QString(QChar(copyChars->chr1)) + QChar(copyChars->chr2),
                                {QString(), QString(), s.CurrentLocation, ReturnPrintedDrawer(request, data), h.text("dev_ncf"),
                                 name, taxId, h.text("fac_ncf")}});
            for (const Command& command : body) {
                wait(epson);
                Send(epson, command);
            }
            wait(epson);
        } catch (const UserError& e) {
            // A note stopped part-way is cancelled rather than left open on the printer.
            Send(epson, Command{0x07, kNulNul, {}});
            stop(e.text());
        }

        QString numberAfter;
        try {
            numberAfter = GetUltimoNIF(epson).trimmed();
            wait(epson);
        } catch (const UserError& e) {
            stop(e.text());
        }
        // Example: "00000120" before and "00000121" after goes on to the update; "00000120" twice,
        // or a blank, leaves the row unmarked and stores no number.
        if (numberAfter.isEmpty() || numberAfter == numberBefore)
            return ReturnFiscalEnd::Printed;

        // Mark and number share one transaction, so a failing InsNIF also leaves the document
        // unmarked.
        Transaction tx(ctx.db);
        ctx.db.execute(QStringLiteral("UPDATE devoluciones_ventas SET dev_impresa = ? WHERE cia_codigo = ? AND "
                                      "loc_codigo = ? AND tdo_codigo = ? AND dev_codigo = ?"),
                       {QStringLiteral("S"), s.CurrentCompany, s.CurrentLocation, type, number});
        InsNIF(ctx.db, s.CurrentCompany, s.CurrentLocation, type, h.text("dev_ncf"), numberAfter,
               m_printer.FiscalPrinterId, number);
        tx.commit();
        return ReturnFiscalEnd::Printed;
    }

private:
    void wait(EpsonFiscalPrinter& epson) const { WaitEpsonReady(epson, m_timeoutMs); }

    FiscalPrinterSetup& m_printer;
    ReturnEpsonShown m_shown;
    int m_timeoutMs;
};

}  // namespace

std::optional<FiscalCopyChars> ReturnCopyChars(SessionContext ctx, const QString& receiptType, int copies,
                                               const QString& invoiceNcf)
{
    // Counts out of range become 0, not the nearest bound: 8 gives 0 and so does -1.
    if (copies < 0 || copies > 7)
        copies = 0;
    const QString reference = ReferenceTypeOf(invoiceNcf);
    if (auto chars = LoadFiscalPrintEquivalence(ctx, receiptType.trimmed(), copies, reference))
        return chars;
    // Example: receipt type E34 against invoice E310000000015 is looked up as E34 with E31 first,
    // then as B04 with B01. The copies are the same in both lookups.
    return LoadFiscalPrintEquivalence(ctx, CountsAsNcfType(receiptType), copies, CountsAsNcfType(reference));
}

std::unique_ptr<ReturnFiscalOutput> MakeReturnEpsonOutput(FiscalPrinterSetup& printer, ReturnEpsonShown shown,
                                                          int readyTimeoutMs)
{
    return std::make_unique<ReturnEpsonOutput>(printer, std::move(shown), readyTimeoutMs);
}

}  // namespace quorbit
