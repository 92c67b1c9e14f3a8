/*
 * Drives the card terminal through a sale, a return, a void or a close and records the outcome.
 * The operations share one order: checks that may refuse, the terminal's run, the reading of its
 * result from the result folder, and only then the record. A reprint skips the run and the record
 * and works from the result already in the folder. The close has no reprint and returns the
 * closing number instead of a voucher.
 */
#include "pos/CardOperations.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Money.h"
#include "session/Session.h"

namespace quorbit {

namespace {

// Refuses only a terminal that has a name but no id; a session with neither passes.
void RequireTerminalId(const Session& session)
{
    if (!session.CardTerminalName.trimmed().isEmpty() && session.CardTerminalId.trimmed().isEmpty())
        throw Refusal(QStringLiteral("STOP!!! La terminaid para este verifon no está definida."));
}

}  // namespace

void RequireCardVoucherFields(const CardVoucherKey& key)
{
    if (key.approval.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Digite un No. de Aprobación.")).withFocus(QStringLiteral("editaprobacionv"));
    if (key.reference.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Digite un No. de Referencia.")).withFocus(QStringLiteral("editreferenciav"));
    if (key.host.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Digite un No. de Host")).withFocus(QStringLiteral("edithostv"));
}

void RequireCardReturnsAccepted(const Session& session)
{
    if (!session.CardTerminalAcceptsReturns)
        throw Refusal(QStringLiteral("STOP!!! Las devoluciones están desactivadas en ese verifón"));
}

CardVoucher RunCardSale(const CardTerminalSetup& setup, SessionContext ctx, const CardSaleRequest& request,
                        bool reprint)
{
    RequireTerminalId(ctx.session);
    // Outer blanks and case are ignored, so " t2" passes and "E" does not.
    if (!request.methodType.trimmed().toUpper().startsWith(QLatin1Char('T')))
        throw Refusal(QStringLiteral("STOP!!! FORMA DE PAGO NO VALIDA PARA ESTE VERIFON."));
    // Serves both ways to an approval: the normal one and the one found after a failed run.
    const auto record = [&](const CardVoucher& voucher) {
        CardVoucherGrid grid;
        grid.add(voucher);
        RecordUnsoldCardVouchers(ctx, grid);
    };
    if (!reprint) {
        const std::optional<qint64> amount = AmountInCents(request.amountText);
        if (!amount || *amount <= 0)
            throw Refusal(QStringLiteral("STOP!!! El monto de la forma de pago no es válido."));
        // UnitsPerWhole / 100 is the number of Money units in a cent: 12.50 arrives as 1250 cents
        // and is multiplied by it.
        const qint64 tax = CardTaxShareCents(Money::fromUnits(*amount * (Money::UnitsPerWhole / 100)), request.saleTotal, request.saleItbis);
        try {
            RunCardTerminal(setup, CardOperation::Sale, CardTerminalArguments(CardOperation::Sale, *amount, tax));
        } catch (const UserError& failure) {
            // The run cleared the result's keys first: an approval there is this run's.
            const CardVoucher late = ReadCardVoucher(setup.resultFolder, CardOperation::Sale, request.paymentMethod);
            // With no approval in the result, the first error goes on unchanged and nothing is
            // recorded.
            if (!late.approved())
                throw;
            // Recorded before the new error leaves: the caller gets no voucher from a throw, and
            // the charge would otherwise go unregistered.
            record(late);
            throw UserError(failure.text() +
                            QStringLiteral("\nEl verifón aprobó el cobro %1: quedó registrado. Anúlelo desde "
                                           "Reimpresión si no se usará.")
                                .arg(late.approval));
        }
    }
    // In a reprint no run came before, so this reads the result that an earlier sale left in the
    // folder.
    const CardVoucher voucher = ReadCardVoucher(setup.resultFolder, CardOperation::Sale, request.paymentMethod);
    if (!voucher.approved())
        throw Refusal(QStringLiteral("STOP!!! MONTO NO AUTORIZADO EN EL VERIFON."));
    if (!reprint)
        record(voucher);
    return voucher;
}

CardVoucher RunCardReturn(const CardTerminalSetup& setup, SessionContext ctx, const CardVoucherKey& key, bool reprint)
{
    RequireCardReturnsAccepted(ctx.session);
    RequireCardVoucherFields(key);
    if (!reprint) {
        // Amount and tax come from the stored voucher, not from the caller, whose key only
        // identifies it.
        const CardVoucherFound found = GetCardVoucher(ctx.db, ctx.session.CurrentCompany, key.approval, key.host,
                                                      key.reference, true, false);
        const std::optional<qint64> amount = AmountInCents(found.amount);
        const std::optional<qint64> tax = AmountInCents(found.tax);
        RunCardTerminal(setup, CardOperation::Return,
                        CardTerminalArguments(CardOperation::Return, amount.value_or(0), tax.value_or(0)));
    }
    const CardVoucher voucher = ReadCardVoucher(setup.resultFolder, CardOperation::Return, QString());
    if (!voucher.approved())
        throw Refusal(QStringLiteral("STOP!!! DEVOLUCION NO AUTORIZADA EN EL VERIFON."));
    if (!reprint) {
        CardVoucherGrid rows;
        rows.add(voucher);
        RecordCardCancellation(ctx, QString::fromLatin1(kCardVoucherReturned), key.approval.trimmed(),
                               CardWholeNumber(key.host, QStringLiteral("No. de Host")),
                               CardWholeNumber(key.reference, QStringLiteral("No. de Referencia")), rows);
    }
    return voucher;
}

Row RunCardVoid(const CardTerminalSetup& setup, SessionContext ctx, const CardVoucherKey& key, bool reprint)
{
    RequireCardVoucherFields(key);
    // Converted ahead of the run because the terminal's arguments, the cancellation and the final
    // lookup share the two numbers.
    const qint64 host = CardWholeNumber(key.host, QStringLiteral("No. de Host"));
    const qint64 reference = CardWholeNumber(key.reference, QStringLiteral("No. de Referencia"));
    if (!reprint) {
        // The voucher found is not used; the lookup stands here so that an error it throws comes
        // before the terminal is run.
        GetCardVoucher(ctx.db, ctx.session.CurrentCompany, key.approval, key.host, key.reference, true, false);
        RunCardTerminal(setup, CardOperation::Void, CardTerminalArguments(CardOperation::Void, host, reference));
    }
    if (!CardRunSucceeded(setup.resultFolder, CardOperation::Void))
        throw Refusal(QStringLiteral("STOP!!! VOUCHER NO ANULADO EN EL VERIFON."));
    if (!reprint)
        RecordCardCancellation(ctx, QString::fromLatin1(kCardVoucherVoided), key.approval.trimmed(), host, reference);
    // Read after the cancellation is recorded, so the row shows the voucher as that step left it.
    const std::optional<Row> row = FindCardVoucher(ctx.db, ctx.session.CurrentCompany, key.approval.trimmed(), host,
                                                   reference);
    if (!row)
        throw Refusal(QStringLiteral("Voucher no encontrado. Por favor, revise los datos y trate nuevamente"));
    return *row;
}

QString RunCardClose(const CardTerminalSetup& setup, SessionContext ctx)
{
    RequireTerminalId(ctx.session);
    // Checked before the terminal closes: within a transaction already open, a rollback would also
    // undo the closing of the vouchers written below.
    if (ctx.db.inTransaction())
        throw UserError(QStringLiteral("STOP!!! Hay otra operación en curso; termínela antes de continuar."));
    // One number, taken before the run, marks the vouchers and goes back to the caller, who can
    // pass it to CardCloseRows.
    const QString closingNumber = CardClosingNumber(ctx.db.serverDateTime());
    RunCardTerminal(setup, CardOperation::Close, CardTerminalArguments(CardOperation::Close));
    if (!CardRunSucceeded(setup.resultFolder, CardOperation::Close))
        throw Refusal(QStringLiteral("STOP!!! Error al hacer cierre del verifón"));
    CloseCardVouchers(ctx, ctx.session.CardTerminalId, closingNumber);
    return closingNumber;
}

}  // namespace quorbit
