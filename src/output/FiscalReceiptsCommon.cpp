#include "output/FiscalReceiptsCommon.h"

#include "output/FiscalPrinterNumbers.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"

namespace quorbit::fiscal_receipts {

// Shows the refusal and ends the print action; inside the caller's transaction the
// text travels as a Refusal instead.
[[noreturn]] void refuse(SessionContext ctx, const QString& text)
{
    if (ctx.db.inTransaction())
        throw Refusal(text);
    ctx.prompt.refuse(text);
}

// Shows a message when no transaction is open (after a failed writing has rolled
// its own back); inside the caller's transaction it is thrown as a Refusal for the
// caller to roll back and show.
void showOutsideTransaction(SessionContext ctx, const QString& text)
{
    if (ctx.db.inTransaction())
        throw Refusal(text);
    ctx.prompt.warning(text);
}

int wholeNumber(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw UserError(QStringLiteral("'%1' no es un valor entero válido.").arg(text));
    return value;
}

QString auditNumber(const FiscalReceiptRequest& r)
{
    return r.numberText.isEmpty() ? QString::number(r.invoice.number()) : r.numberText;
}

QString documentTypeText(const FiscalReceiptRequest& r)
{
    return r.documentTypeText.isEmpty() ? r.invoice.documentType() : r.documentTypeText;
}

bool alreadyPrinted(const PrintedInvoice& invoice)
{
    return invoice.header.text("fac_ind_impresa").trimmed() == QLatin1String("S");
}

// Marks the invoice printed and, with a number, records it for the printer: in the
// caller's transaction or one of its own. False when the writing failed.
bool recordPrinted(SessionContext ctx, const FiscalPrinterSetup& printer, const PrintedInvoice& invoice,
                   const QString& nif, bool recordNif)
{
    const Session& s = ctx.session;
    try {
        Transaction tx(ctx.db);
        MarkInvoicePrinted(ctx.db, s.CurrentCompany, s.CurrentLocation, invoice.documentType(), invoice.number());
        if (recordNif && !nif.trimmed().isEmpty())
            InsNIF(ctx.db, s.CurrentCompany, s.CurrentLocation, invoice.documentType(),
                   invoice.header.text("fac_ncf"), nif, printer.FiscalPrinterId, invoice.number());
        tx.commit();
    } catch (const Refusal&) {
        throw;
    } catch (const UserError& e) {
        showOutsideTransaction(ctx, QStringLiteral("Revise el siguiente msg: ") + e.text());
        return false;
    }
    return true;
}

}  // namespace quorbit::fiscal_receipts
