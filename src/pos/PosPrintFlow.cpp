#include "pos/PosPrintFlow.h"

#include "platform/Database.h"
#include "platform/Prompt.h"
#include "session/Session.h"

namespace quorbit {

namespace {

bool IsYes(const QString& text) { return text.trimmed().toUpper() == QLatin1String("S"); }

InvoicePrintRequest RequestOf(const Session& s, const PosSale& sale, const PosFormState& form,
                              const PosPrintInput& input, bool creditType)
{
    const PosHeader& h = sale.header;
    InvoicePrintRequest r;
    r.documentType = h.documentType;
    r.numberText = h.saleNumber;
    r.documentDescription = h.documentDescription;
    r.creditType = creditType;
    r.receiptType = h.receiptType;
    r.customerCode = h.customerCode;
    r.customerName = h.customerName;
    r.typedRnc = h.rnc;
    r.sellerCode = h.sellerCode;
    r.sellerName = h.sellerName;
    r.currency = s.CompanyCurrency;
    r.dateText = h.saleDate.toString(QStringLiteral("dd/MM/yyyy"));
    r.copies = input.copies;
    r.locationIssuesEcf = form.locationIssuesEcf ? QStringLiteral("S") : QStringLiteral("N");
    r.sendEcfOnline = form.sendEcfAtOnce;
    r.fiscalPrinterReady = form.fiscalPrinterReady;
    r.printType = s.LocationPrintType;
    // The point of sale prints its fiscal receipts on the Epson printer only.
    r.fiscalPrinterModel = QStringLiteral("EPSON");
    r.groupByLine = input.groupByLine;
    r.customerTaxIdText = form.walkInCustomer.idNumber;
    r.customerAddressText = form.walkInCustomer.address;
    r.customerDescriptionText = form.walkInCustomer.description;
    r.customerPhoneText = form.walkInCustomer.phone;
    r.preview = input.preview;
    return r;
}

}  // namespace

QString PosNoPrinterQuestion(bool saving, const QString& type, const QString& number)
{
    if (saving)
        return QStringLiteral("No hay una impresora disponible para imprimir el recibo de esta venta: la venta no se "
                              "ha grabado. ¿Desea grabarla y ver el recibo en pantalla?");
    return QStringLiteral("No hay una impresora disponible para imprimir el recibo de la venta %1-%2. ¿Desea ver el "
                          "recibo en pantalla?")
        .arg(type.trimmed(), number.trimmed());
}

PosPrintResult PrintPosSale(SessionContext ctx, PosSale& sale, PosFormState& form, const PosPrintInput& input,
                            const PosPrintHooks& hooks)
{
    Database& db = ctx.db;
    const Session& s = ctx.session;
    Prompt& prompt = ctx.prompt;
    PosPrintResult result;

    // Work left in an open transaction is not the flow's to commit: the save would join it.
    if (db.inTransaction()) {
        prompt.warning(QStringLiteral("STOP!!! No se puede imprimir la venta mientras hay una transacción abierta. "
                                      "Termine o cancele primero la operación en curso."));
        return result;
    }

    form.paymentPanelFromPrint = true;
    form.saleState = QStringLiteral("P");
    form.saveWithoutPrinting = false;

    if (!sale.header.receiptType.trimmed().startsWith(QLatin1Char('E'), Qt::CaseInsensitive)) {
        prompt.warning(QStringLiteral("STOP!!! Este tipo de comprobante no es válido."));
        return result;
    }

    const std::optional<Row> type =
        db.row(QStringLiteral("SELECT tdo_descripcion, tdo_afecta_cxc, tdo_afecta_pagares FROM tipos_documentos "
                              "WHERE cia_codigo = ? AND tdo_codigo = ?"),
               {s.CurrentCompany, sale.header.documentType.trimmed()});
    const bool creditType = type && IsYes(type->text("tdo_afecta_cxc"));

    // The receipt needs a printer (the fiscal printer at a "FISCAL" location prints its
    // own): without one the sale is neither saved nor posted, unless the cashier takes
    // the receipt on screen instead.
    PosPrintInput in = input;
    const bool fiscal = form.fiscalPrinterReady && s.LocationPrintType.trimmed().toUpper() == QLatin1String("FISCAL");
    InvoicePrintHooks printHooks = hooks.print;
    if (!in.preview && !fiscal && printHooks.printerAvailable && !printHooks.printerAvailable()) {
        if (!prompt.confirm(PosNoPrinterQuestion(in.saveEnabled, sale.header.documentType, sale.header.saleNumber)))
            return result;
        in.preview = true;
    }
    result.preview = in.preview;
    // Asked once, here: the invoice's own words never reach the point of sale.
    printHooks.printerAvailable = nullptr;

    if (in.saveEnabled) {
        if (form.advancesAtSale && hooks.proposeAdvances)
            hooks.proposeAdvances();
        if (type)
            sale.header.documentDescription = type->text("tdo_descripcion");
        // A credit document with promissory notes is saved only once its financing is
        // accepted; "Desglose" is offered for it alone, so that the save writes the
        // breakdown of this type only.
        const bool financed = creditType && IsYes(type->text("tdo_afecta_pagares"));
        if (hooks.offerFinancing)
            hooks.offerFinancing(financed);
        if (financed && hooks.financingDialog && !hooks.financingDialog()) {
            result.end = PosPrintEnd::NotSaved;
            return result;
        }
        if (hooks.save) {
            // The save checks the layout this print runs.
            form.receiptOnScreen = in.preview;
            try {
                hooks.save();
            } catch (...) {
                form.receiptOnScreen = false;
                throw;
            }
            form.receiptOnScreen = false;
        }
    } else {
        form.paymentPanelPending = false;
    }
    // The save stopped at the payment panel: its "Aceptar" runs the flow again.
    if (form.paymentPanelPending) {
        result.end = PosPrintEnd::AwaitingPayment;
        return result;
    }
    form.paymentPanelFromPrint = false;

    const InvoicePrintPlan plan = PlanInvoicePrint(ctx, RequestOf(s, sale, form, in, creditType),
                                                   InvoicePrintPolicy::PointOfSale(in.reprintPanelShowing));
    if (plan.refusal.isEmpty() && plan.reprint != ReprintDecision::RequestNeeded)
        result.copiesShown = QString::number(plan.copies);
    const QString model = plan.invoice.text("tdo_modelo_impresion").trimmed();

    const QString documentType = plan.documentType;
    const qint64 number = plan.number;
    const QString copies = QString::number(plan.copies);
    printHooks.printFiscal = [&](const QString&) {
        if (!hooks.printReceipt)
            return false;
        switch (hooks.printReceipt(copies)) {
        case FiscalReceiptOutcome::Recorded:
        case FiscalReceiptOutcome::NonFiscalCopy:
            return true;
        case FiscalReceiptOutcome::NotRecorded:
            // The printer's number did not move: the receipt is not there, whatever was sent.
            prompt.warning(QStringLiteral("La venta %1-%2 fue registrada, pero la impresora fiscal no registró el "
                                          "comprobante: no se imprimió. La venta queda en pantalla.")
                               .arg(documentType)
                               .arg(number));
            return false;
        case FiscalReceiptOutcome::Refused:
        case FiscalReceiptOutcome::RecordFailed:
        case FiscalReceiptOutcome::Cancelled:
            // The receipt showed its own message.
            return false;
        }
        return false;
    };

    result.end = PosPrintEnd::Printed;
    result.print = PrintInvoice(ctx, plan, printHooks);
    // The customer formats ("3", "4") leave the sale on screen.
    const bool customerFormat = model == QLatin1String("3") || model == QLatin1String("4");
    result.clearScreen = result.print.end == InvoicePrintEnd::Fiscal ||
                         (result.print.end == InvoicePrintEnd::Printed && !customerFormat);
    form.justPrinted = result.clearScreen;
    return result;
}

}  // namespace quorbit
