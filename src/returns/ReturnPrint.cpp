#include "returns/ReturnPrint.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "ecf/EcfStateRecord.h"
#include "posting/SalesReturnPosting.h"
#include "sales/InstalmentOwed.h"
#include "sales/InvoicePrintFlow.h"
#include "session/AuditLog.h"
#include "session/CodeLookups.h"

namespace quorbit {

namespace {

const QString kNotFound = QStringLiteral("No se encontraron registros. Verifique!");

bool Rejected(const std::optional<Row>& record)
{
    return record && record->text(QStringLiteral("estatus_proceso")).trimmed().toLower() == QLatin1String("rechazado");
}

// Posts the pending document and writes its audit row, both or neither.
void PostForPrint(SessionContext ctx, const QString& type, qint64 number)
{
    Transaction tx(ctx.db);
    // The return credits each instalment no more than it holds with what the other
    // pending documents do to it.
    PostSalesReturn(ctx, type, number, [ctx, type, number](const QString& invoiceType, qint64 invoiceNumber) {
        return UnpostedByInstalment(ctx, invoiceType, invoiceNumber, std::nullopt, type, number);
    });
    LogProcess(ctx, QStringLiteral("actualizacion"), type, QString::number(number), QString(), false);
    tx.commit();
}

// The stamp the report prints: the state record's at a location that issues e-CF,
// the placeholder with the invoice's token and date elsewhere.
PrintedEcfStamp StampOf(SessionContext ctx, const ReturnPrintRequest& request, const ReturnPrintData& data,
                        const std::optional<Row>& record)
{
    const Session& s = ctx.session;
    const Row& h = data.header();
    const std::optional<Row> invoice =
        ctx.db.row(QStringLiteral("SELECT fac_fecha, token FROM facturas WHERE cia_codigo = ? AND loc_codigo = ? AND "
                                  "tdo_codigo = ? AND fac_codigo = ?"),
                   {s.CurrentCompany, s.CurrentLocation, h.text(QStringLiteral("tdo_codigo_referencia")),
                    h.integer(QStringLiteral("fac_codigo_referencia"))});
    return StampToPrint(request.ecf.locationIssuesEcf == QLatin1String("S"), StampValuesOf(record),
                        invoice ? invoice->date(QStringLiteral("fac_fecha")) : QDate(),
                        invoice ? invoice->text(QStringLiteral("token")).trimmed() : QString());
}

}  // namespace

const ReturnPrintKind& ReturnPrintKindOf(const ReturnDocumentKind& kind)
{
    static const ReturnPrintKind salesReturn{
        QString::fromUtf8("STOP!!! Antes de Imprimir esta devolución, debe ser actualizada."),
        QStringLiteral("NCF Afectado: "), ReturnReportKind::SalesReturn, CreditDocumentKind::SalesReturn,
        SalesReturnPrintedKind()};
    static const ReturnPrintKind creditNote{
        QString::fromUtf8("STOP!!! Antes de Imprimir esta Nota de crédito, debe ser actualizada."), QString(),
        ReturnReportKind::CreditNote, CreditDocumentKind::CreditNote, CreditNotePrintedKind()};
    return kind.documentClass == QLatin1String("NC") ? creditNote : salesReturn;
}

QString ReturnPrintedDrawer(const ReturnPrintRequest& request, const ReturnPrintData& data)
{
    const QString shown = request.drawer.trimmed();
    return shown.isEmpty() ? data.header().text(QStringLiteral("caj_codigo")).trimmed() : shown;
}

bool PrintsOnFiscalPrinter(const ReturnPrintRequest& request, FiscalPrinterKind& kind)
{
    if (!request.fiscalPrinterReady || request.printType.trimmed().toUpper() != QLatin1String("FISCAL"))
        return false;
    kind = FiscalPrinterKindOf(request.fiscalPrinterModel);
    return true;
}

ReturnPrintResult PrintReturn(SessionContext ctx, const ReturnDocumentKind& documentKind,
                              const ReturnPrintRequest& request, const ReturnPrintHooks& hooks)
{
    const ReturnPrintKind& kind = ReturnPrintKindOf(documentKind);
    ReturnPrintResult result;
    if (ctx.db.inTransaction())
        throw Refusal(PrintInOpenTransactionMessage());
    const QString type = request.documentType.trimmed();
    bool whole = false;
    const qint64 number = request.numberText.trimmed().toLongLong(&whole);
    if (type.isEmpty() || !whole)
        throw Refusal(kNotFound);

    std::optional<Row> record = OpenEcfEstado(ctx, type, number);
    if (Rejected(record)) {
        if (hooks.showRejection)
            hooks.showRejection(record->text(QStringLiteral("mensaje")));
        result.end = ReturnPrintEnd::Rejected;
        return result;
    }

    std::optional<ReturnPrintData> data = qryDatos(ctx, type, number);
    if (!data)
        throw Refusal(kNotFound);
    if (data->pending() && data->header().flag(QStringLiteral("tdo_autorizar_imprimir")))
        throw Refusal(kind.pendingRefusal);
    if (data->pending() && data->header().flag(QStringLiteral("tdo_autorizar"))) {
        PostForPrint(ctx, type, number);
        result.posted = true;
        data = qryDatos(ctx, type, number);
        if (!data)
            throw Refusal(kNotFound);
    }

    // The issue and the output, which may follow a posting.
    const auto output = [&] {
        ReturnReportValues values;
        values.customerName = request.customerName;
        const QString ncf = data->header().text(QStringLiteral("dev_ncf")).trimmed();
        values.ncfLabel = ncf.isEmpty() ? QString() : QStringLiteral("NCF: ") + ncf;
        values.affectedNcf = kind.affectedNcfPrefix + request.invoiceNcf;
        values.createdBy = FindUser(ctx, data->header().text(QStringLiteral("usr_codigo_add")).trimmed()).text;
        values.printedAt = request.printedAt.isValid() ? request.printedAt : QDateTime::currentDateTime();
        // The amounts of a document in another currency than the company's name it.
        const QString currency = data->header().text(QStringLiteral("mon_codigo")).trimmed();
        if (!currency.isEmpty() && currency != ctx.session.CompanyCurrency.trimmed())
            values.currency = QStringLiteral("Moneda: ") + currency;

        // The first print issues the e-CF. One that ended without reaching the authority
        // leaves no state record to print from: the print stops before anything is output
        // or marked, so that the next print issues it again.
        if (!data->printed() && request.issueEcf) {
            ReturnEcfRequest ecf = request.ecf;
            ecf.documentType = type;
            ecf.numberText = QString::number(number);
            ecf.kind = kind.ecfKind;
            if (hooks.issueEcf) {
                result.issued = hooks.issueEcf(ctx, ecf);
            } else {
                ReturnEcfAttempt attempt;
                result.issued = generareNCFDV(ctx, ecf, attempt);
            }
            if (!result.issued && ecf.locationIssuesEcf == QLatin1String("S") &&
                !EcfAcceptedByAuthority(OpenEcfEstado(ctx, type, number))) {
                result.end = ReturnPrintEnd::NotIssued;
                return;
            }
        }
        record = OpenEcfEstado(ctx, type, number);

        FiscalPrinterKind printerKind = FiscalPrinterKind::Epson;
        ReturnFiscalOutput* fiscal = nullptr;
        if (PrintsOnFiscalPrinter(request, printerKind) && hooks.fiscalOutput)
            fiscal = hooks.fiscalOutput(printerKind);
        if (fiscal && fiscal->print(ctx, *data, request) == ReturnFiscalEnd::Printed) {
            // The output marks what it printed itself (a fiscal credit note that went out
            // is marked printed; a copy changes nothing).
            result.end = ReturnPrintEnd::Fiscal;
            result.fiscalKind = printerKind;
        } else {
            values.stamp = StampOf(ctx, request, *data, record);
            ReturnPrintLayouts layouts;
            result.report = layouts.render(kind.report, *data, values);
            // The preview is titled after the document, not after its layout.
            result.report.name = PrintedDocumentTitle(kind.printed, type, number);
            if (hooks.outputReport)
                hooks.outputReport(result.report);
            if (!data->printed()) {
                const Session& s = ctx.session;
                Transaction tx(ctx.db);
                ctx.db.execute(QStringLiteral("UPDATE devoluciones_ventas SET dev_impresa = ? WHERE cia_codigo = ? AND "
                                              "loc_codigo = ? AND tdo_codigo = ? AND dev_codigo = ?"),
                               {QStringLiteral("S"), s.CurrentCompany, s.CurrentLocation, type, number});
                tx.commit();
                result.markedPrinted = true;
            }
            result.end = ReturnPrintEnd::Printed;
        }
        LogProcess(ctx, QStringLiteral("impresion"), type, QString::number(number), QString(), false);
    };

    if (!result.posted) {
        output();
        return result;
    }
    // The document is recorded from here on: a print that fails says so, in the
    // invoice's words, rather than that the process was cancelled.
    try {
        output();
    } catch (const UserError& e) {
        ctx.prompt.error(RecordedButNotPrintedMessage(kind.printed, type, number, e.text()));
        result.end = ReturnPrintEnd::NotPrinted;
        return result;
    }
    if (result.end == ReturnPrintEnd::NotIssued)
        ctx.prompt.error(RecordedButNotPrintedMessage(kind.printed, type, number, NotIssuedText()));
    return result;
}

QString NotIssuedText()
{
    return QStringLiteral("su comprobante electrónico no fue recibido por la DGII. Imprímala de nuevo para enviarlo.");
}

QString PrintInOpenTransactionMessage()
{
    return QStringLiteral("STOP!!! No se puede imprimir mientras hay una transacción abierta. Termine o cancele "
                          "primero la operación en curso.");
}

}  // namespace quorbit
