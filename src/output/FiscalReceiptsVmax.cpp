#include "output/FiscalReceipts.h"

#include "output/AnsiText.h"
#include "output/FiscalPrinterNumbers.h"
#include "output/FiscalReceiptsCommon.h"
#include "output/VmaxControl.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "session/AuditLog.h"
#include "session/TextHelpers.h"

#include <optional>

namespace quorbit {

using namespace fiscal_receipts;

namespace {

QString plain(double value)
{
    return QString::number(value, 'g', 15);
}

// The receipt type mark: characters 2-3 of a three-character type ("B01", "E31"),
// characters 10-11 of an eleven-character one. An e-NCF type counts as the type it
// replaces (E31 as 01, E32 as 02, E44 as 14, E45 as 15).
QString receiptTypeMark(const QString& typeText)
{
    const QString type = typeText.trimmed();
    if (type.size() != 3)
        return type.mid(9, 2);
    const QString mark = type.mid(1, 2);
    if (!type.startsWith(QLatin1Char('E'), Qt::CaseInsensitive))
        return mark;
    if (mark == QLatin1String("31"))
        return QStringLiteral("01");
    if (mark == QLatin1String("32"))
        return QStringLiteral("02");
    if (mark == QLatin1String("44"))
        return QStringLiteral("14");
    if (mark == QLatin1String("45"))
        return QStringLiteral("15");
    return mark;
}

struct VmaxItem {
    QStringList texts;  // sDescripcion1..sDescripcion9
    QString description;
    qint64 quantity = 0;
    qint64 price = 0;
    int rate = 0;
};

// Everything the receipt sends, worked out before the port is opened so that a value
// the control cannot take refuses the receipt with nothing sent.
struct VmaxReceipt {
    int copies = 0;
    int type = 0;
    QString name;
    QString taxId;
    QList<VmaxItem> items;
    std::optional<std::pair<int, qint64>> payment;  // form and amount of the first payment row
};

VmaxReceipt composeVmaxReceipt(const FiscalReceiptRequest& request)
{
    const PrintedInvoice& invoice = request.invoice;
    VmaxReceipt receipt;
    receipt.copies = wholeNumber(request.copies);
    const QString mark = receiptTypeMark(request.receiptTypeText);
    const bool specialRegime = mark == QLatin1String("14");
    if (mark == QLatin1String("01") || mark == QLatin1String("15"))
        receipt.type = 1;
    const PrintedBuyer buyer = ResolvePrintedBuyer(invoice, request.customerName, BuyerIdOrder::RncWins);
    receipt.name = PrintableText(buyer.name);
    receipt.taxId = PrintableText(StripDashes(buyer.taxId));
    if (specialRegime)
        receipt.type = receipt.taxId.trimmed().isEmpty() ? 4 : 5;

    for (const Row& line : invoice.lines) {
        const QString article = QStringLiteral(" del artículo ") + line.text("art_codigo");
        VmaxItem item;
        const VmaxDescription description = SplitVmaxDescription(line.text("art_descripcion"));
        item.texts = description.texts;
        item.description = description.description;
        const double quantity = line.number("dfa_cantidad");
        item.quantity =
            VmaxHundredths(quantity, kVmaxLargestAmount, QStringLiteral("La cantidad ") + plain(quantity) + article);
        const Money price = line.money("dfa_precio_itbis");
        item.price =
            VmaxCents(price, kVmaxLargestAmount, QStringLiteral("El precio ") + price.toDecimalText() + article);
        const double rate = line.number("dfa_porciento_itbis");
        item.rate = specialRegime ? 0
                                  : int(VmaxHundredths(rate, kVmaxLargestSmall,
                                                       QStringLiteral("La tasa de ITBIS ") + plain(rate) + article));
        if (item.rate <= 0 && line.money("dfa_impuesto") > Money()) {
            const double articleRate = line.number("art_itbis");
            item.rate = int(VmaxHundredths(articleRate, kVmaxLargestSmall,
                                           QStringLiteral("La tasa de ITBIS ") + plain(articleRate) + article));
        }
        receipt.items << item;
    }
    if (!invoice.payments.isEmpty()) {
        const Row& first = invoice.payments.first();
        const int form = wholeNumber(first.text("fpa_tipo_impresion_fiscal"));
        if (form < 0 || form > kVmaxLargestSmall)
            throw UserError(QStringLiteral("'%1' no es un valor entero válido.").arg(first.text("fpa_tipo_impresion_fiscal")));
        const Money amount = first.money("fpa_monto");
        receipt.payment = std::make_pair(
            form, VmaxCents(amount, kVmaxLargestAmount, QStringLiteral("El monto pagado ") + amount.toDecimalText()));
    }
    return receipt;
}

}  // namespace

bool puntoVenta_ifStar(SessionContext ctx, FiscalPrinterSetup& printer, const FiscalReceiptRequest& request)
{
    const Session& s = ctx.session;
    const PrintedInvoice& invoice = request.invoice;
    const Row& h = invoice.header;
    if (printer.FiscalPrinterId.trimmed().isEmpty())
        refuse(ctx, MissingPrinterIdMessage());
    if (!printer.vmax)
        throw UserError(QStringLiteral("La impresora fiscal VMAX no está abierta."));
    VmaxFiscalPrinter& vmax = *printer.vmax;
    if (FTNIF(ctx.db, s.CurrentCompany, s.CurrentLocation, invoice.documentType(), invoice.number())) {
        puntoventadnvStar(ctx, vmax, request);
        throw SilentAbort();
    }
    // A receipt whose number came back blank left the invoice printed without its NIF:
    // it was printed, and a second receipt would count the sale twice.
    if (alreadyPrinted(invoice))
        refuse(ctx, QStringLiteral("La factura %1-%2 ya fue impresa en la impresora fiscal, pero sin NIF registrado. "
                                   "No se imprime un segundo comprobante fiscal.")
                        .arg(invoice.documentType())
                        .arg(invoice.number()));
    GetNIFAnterior(ctx.db, printer.FiscalPrinterId);
    const VmaxReceipt receipt = composeVmaxReceipt(request);

    // A control error: the audit row names the step and the code.
    const auto logFailure = [&](int code, const char* step) {
        LogProcess(ctx, QStringLiteral("errorimpresionfiscal"), documentTypeText(request), auditNumber(request),
                   QString::fromLatin1(step) + QString::number(uint(code)) + QLatin1Char(')'), false);
    };
    // Before the receipt is open the port is closed; once it is open the receipt is
    // cancelled first, so that nothing is left open on the printer. The print ends.
    bool receiptOpen = false;
    const auto check = [&](int code, const char* step) {
        if (code == 0)
            return;
        logFailure(code, step);
        if (receiptOpen)
            vmax.CancelarCF();
        vmax.CerrarPuerto();
        throw SilentAbort();
    };

    // A port that did not open has nothing to close.
    if (const int code = vmax.AbrirPuerto(1); code != 0) {
        logFailure(code, "Abriendo puerto (Error:");
        throw SilentAbort();
    }
    check(vmax.AbrirCFC(receipt.copies, receipt.type, 0, PrintableText(s.CurrentLocation),
                        PrintableText(request.drawerCode), PrintableText(h.text("fac_ncf")), receipt.name,
                        receipt.taxId, QString()),
          "Enviando encabezado (Error:");
    receiptOpen = true;

    for (const VmaxItem& item : receipt.items)
        check(vmax.ItemCF(0, item.texts, item.description, item.quantity, item.price, item.rate),
              "Enviando el item (Error:");
    vmax.SubtotalCF();
    vmax.InformacionPago();
    vmax.InformacionComprobanteFiscal();
    if (receipt.payment)
        check(vmax.PagoCF(0, receipt.payment->first, receipt.payment->second, QString(), QString(), QString()),
              "Enviando forma de pago (Error:");
    vmax.InformacionPago();
    vmax.InformacionComprobanteFiscal();
    // The comment lines carry texts of the screen (the seller's name): printable text only.
    const auto comment = [&vmax](const QString& line) { vmax.LineaComentario(PrintableText(line)); };
    comment(QStringLiteral("FACTURA No.: ") + documentTypeText(request) + QLatin1Char('-') + auditNumber(request));
    comment(QStringLiteral("FECHA: ") + request.dateText);
    comment(QStringLiteral("VENDEDOR: ") + request.sellerName);
    comment(QStringLiteral("CAJA: ") + request.drawerCode);
    comment(QStringLiteral("ITEM(S) ") + QString::number(receipt.items.size()));
    vmax.AbrirGaveta(0);
    const QString nif = vmax.infComprobante_nif();
    check(vmax.CerrarCF(), "Cerrando comprobante (Error:");
    // The receipt is closed and printed: a port that does not close is written down,
    // and the receipt is recorded all the same.
    if (const int code = vmax.CerrarPuerto(); code != 0)
        logFailure(code, "Cerrando puerto (Error:");

    if (!recordPrinted(ctx, printer, invoice, nif, true))
        return false;
    return !nif.trimmed().isEmpty();
}

}  // namespace quorbit
