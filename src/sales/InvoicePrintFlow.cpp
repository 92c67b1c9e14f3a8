#include "sales/InvoicePrintFlow.h"

#include "ecf/EcfIssue.h"
#include "ecf/EcfStateRecord.h"
#include "output/FiscalPrinterNumbers.h"
#include "output/PrintedDocumentNames.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "session/AuditLog.h"
#include "posting/InvoicePosting.h"

#include <algorithm>

namespace quorbit {

QString UnsignedEcfPrintText(const QString& documentType, qint64 number)
{
    return QStringLiteral("STOP!!! El comprobante electrónico de la factura %1-%2 no ha sido firmado: reenvíe el eNCF "
                          "antes de imprimirla.")
        .arg(documentType.trimmed())
        .arg(number);
}

bool ReceiptFollowsPrint(InvoicePrintEnd end)
{
    return end != InvoicePrintEnd::Fiscal && end != InvoicePrintEnd::ReprintRequested;
}

InvoicePrintResult PrintInvoice(SessionContext ctx, InvoicePrintPlan plan, const InvoicePrintHooks& hooks)
{
    Database& db = ctx.db;
    Session& s = ctx.session;
    Prompt& prompt = ctx.prompt;
    InvoicePrintResult result;
    auto stop = [&](const QString& text) {
        prompt.warning(text);
        result.end = InvoicePrintEnd::Stopped;
        return result;
    };
    auto reject = [&](const EcfRejectionShown& rejection) {
        if (hooks.showRejection)
            hooks.showRejection(rejection.message, rejection.offerNewNumber);
        result.end = InvoicePrintEnd::Rejected;
        return result;
    };

    // The layouts' refusals: the plan's, then the policy's own check (not asked when
    // the reprint request frame is shown instead of printing).
    const auto layoutRefusal = [&](const InvoicePrintPlan& planned) {
        if (!planned.layoutRefusal.isEmpty())
            return planned.layoutRefusal;
        if (!planned.policy.layoutCheck || planned.reprint == ReprintDecision::RequestNeeded)
            return QString();
        return planned.policy.layoutCheck(ctx, planned);
    };

    if (!plan.refusal.isEmpty())
        return stop(plan.refusal);
    if (plan.rejection)
        return reject(*plan.rejection);
    const QString type = plan.documentType;
    const qint64 number = plan.number;

    // A print that has no layout to run is refused before anything is posted or issued.
    if (const QString refused = layoutRefusal(plan); !refused.isEmpty())
        return stop(refused);

    // Paper needs a printer: without one nothing is posted or issued, and the user
    // learns how to see the invoice instead.
    const bool onPaper = std::any_of(plan.layouts.begin(), plan.layouts.end(),
                                     [](const PlannedLayout& run) { return !run.settings.toScreen; });
    if (onPaper && hooks.printerAvailable && !hooks.printerAvailable())
        return stop(NoPrinterMessage(InvoiceKind(), QStringLiteral("V.P.")));

    // A print that issues no e-CF of its own (the re-issue screen's) at an e-CF
    // location prints the security code and stamp of the signed document: an invoice
    // whose issue never signed one is refused before anything is posted or output.
    if (plan.request.locationIssuesEcf == QLatin1String("S") &&
        plan.policy.ecfIssue == InvoicePrintPolicy::EcfIssue::Never) {
        const std::optional<Row> state = OpenEcfEstado(ctx, type, number);
        if (!state || state->text("codigo_seguridad").trimmed().isEmpty()) {
            prompt.warning(UnsignedEcfPrintText(type, number));
            result.end = InvoicePrintEnd::NotIssued;
            return result;
        }
    }

    // A pending invoice of a type that posts at print time is posted in a transaction
    // of its own, then planned again: the later steps see it posted.
    if (plan.postFirst) {
        try {
            Transaction tx(db);
            PostInvoice(ctx, type, number);
            tx.commit();
        } catch (const UserError& e) {
            return stop(QStringLiteral("La factura no puede ser impresa debido al siguiente mensaje: ") + e.text());
        }
        result.posted = true;
        plan = PlanInvoicePrint(ctx, plan.request, plan.policy);
        if (!plan.refusal.isEmpty())
            return stop(plan.refusal);
        if (plan.rejection)
            return reject(*plan.rejection);
        if (const QString refused = layoutRefusal(plan); !refused.isEmpty())
            return stop(refused);
    }

    switch (plan.reprint) {
    case ReprintDecision::FirstPrint:
    case ReprintDecision::AuthorisedRequest:
        break;
    case ReprintDecision::Administrator:
        // Nothing else records who printed the document again.
        LogProcess(ctx, QStringLiteral("reimpresion"), type, QString::number(number), QString(), false);
        break;
    case ReprintDecision::RequestNeeded:
        if (hooks.showReprintFrame)
            hooks.showReprintFrame(plan.reprintRequest);
        result.end = InvoicePrintEnd::ReprintRequested;
        return result;
    }

    if (plan.makeDeliveryNotes && hooks.generateDeliveryNotes && !hooks.generateDeliveryNotes())
        return stop(QStringLiteral("STOP!!! No puede imprimir la factura debido a que no se puede imprimir el conduce."));

    // The e-CF: issued unless sent already; a rejected one is not printed.
    if (plan.issueEcf) {
        const InvoicePrintRequest& req = plan.request;
        const std::optional<Row> state = OpenEcfEstado(ctx, type, number);
        const bool issue = plan.policy.ecfIssue == InvoicePrintPolicy::EcfIssue::AtFirstPrint
                               ? !plan.printedBefore
                               : !state || state->text("enviar_sn").trimmed().toLower() != QLatin1String("s");
        if (issue) {
            const bool issued = hooks.issueEcf ? hooks.issueEcf(result.ecf)
                                               : GenerareNCF(ctx, req.locationIssuesEcf, req.sendEcfOnline, type,
                                                             req.numberText, result.ecf);
            // An attempt that signed nothing (its message was shown) leaves nothing to
            // print the e-NCF with: no security code, no stamp. Only a document the
            // authority accepted earlier, which the issue declines to send again,
            // still prints.
            if (!issued && !EcfAcceptedByAuthority(OpenEcfEstado(ctx, type, number))) {
                result.end = InvoicePrintEnd::NotIssued;
                return result;
            }
        }
        if (std::optional<EcfRejectionShown> rejection = EcfRejectionOf(ctx, type, number, plan.invoice)) {
            if (!plan.policy.offersNewEcfNumber)
                rejection->offerNewNumber = false;
            return reject(*rejection);
        }
    }

    // The sale is marked printed, an authorised reprint request used up and the
    // policy's audit row written, in one transaction.
    const auto markPrinted = [&] {
        Transaction tx(db);
        MarkInvoicePrinted(db, s.CurrentCompany, s.CurrentLocation, type, number);
        if (plan.reprint == ReprintDecision::AuthorisedRequest)
            UpdateAutorizacionReImpresion(ctx, type, number);
        if (plan.policy.logsPrint)
            LogProcess(ctx, QStringLiteral("impresion"), type, QString::number(number), QString(), false);
        tx.commit();
        result.markedPrinted = true;
    };
    const auto afterPrint = [&] {
        for (const auto& step : plan.policy.afterPrint)
            if (step)
                step(ctx, plan);
    };

    // From here on the invoice is recorded (and its e-CF issued): an output that
    // fails says so, not that the process was cancelled.
    const auto printFailed = [&](const QString& why) {
        prompt.error(RecordedButNotPrintedMessage(InvoiceKind(), type, number, why));
        result.end = InvoicePrintEnd::Stopped;
        return result;
    };

    // The fiscal printer prints the receipt and nothing else.
    if (plan.fiscal) {
        result.end = InvoicePrintEnd::Fiscal;
        if (plan.fiscalWithoutAmount) {
            prompt.warning(QStringLiteral("La factura no tiene monto: no se imprime comprobante fiscal."));
            return result;
        }
        const QString printer = plan.request.fiscalPrinterModel;
        bool printed = false;
        try {
            printed = hooks.printFiscal && hooks.printFiscal(printer);
        } catch (const UserError& e) {
            return printFailed(e.text());
        }
        if (!printed && printer == QLatin1String("STAR"))
            prompt.warning(QStringLiteral("TRANSACCION FISCAL <<NO IMPRESA>> <<NO IMPRESA>> <<NO IMPRESA>>"));
        if (!printed) {
            if (plan.policy.unprintedReceiptStops)
                result.end = InvoicePrintEnd::Stopped;
            return result;
        }
        // The receipt marked the invoice printed itself; a reprint request is used up
        // (and the audit row written) with it.
        if (plan.reprint == ReprintDecision::AuthorisedRequest || plan.policy.logsPrint)
            markPrinted();
        afterPrint();
        return result;
    }

    if (plan.kickDrawer && hooks.kickDrawer)
        hooks.kickDrawer();
    // Every run that reached a printer or a file marks the invoice printed; a reprint
    // request is used up in the same transaction. A run that fails ends the print, but
    // the runs before it still count.
    QString failure;
    for (const PlannedLayout& run : plan.layouts) {
        result.layouts << run.layout;
        try {
            if (hooks.runLayout && hooks.runLayout(run.layout, run.settings).printed)
                result.markedPrinted = true;
        } catch (const UserError& e) {
            failure = e.text();
            break;
        }
    }
    // Each ticket written reached its device.
    for (int i = 0; failure.isEmpty() && i < plan.tickets && plan.policy.printsTextTicket; ++i) {
        try {
            plan.policy.printsTextTicket(ctx, plan);
            result.markedPrinted = true;
        } catch (const UserError& e) {
            failure = e.text();
        }
    }
    if (failure.isEmpty() && plan.policy.emailsInvoice && hooks.sendNotification && hooks.sendNotification())
        result.markedPrinted = true;
    if (result.markedPrinted)
        markPrinted();
    if (!failure.isEmpty())
        return printFailed(failure);
    if (plan.openDeliveryNotes) {
        s.PresetDocumentType = type;
        s.PresetDocumentNumber = int(number);
        if (hooks.openDeliveryNotes)
            hooks.openDeliveryNotes(type, number);
    }
    result.end = InvoicePrintEnd::Printed;
    afterPrint();
    return result;
}

}  // namespace quorbit
