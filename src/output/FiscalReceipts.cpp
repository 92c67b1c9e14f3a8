#include "output/FiscalReceipts.h"

#include "output/AnsiText.h"
#include "output/FiscalPrinterEpson.h"
#include "output/FiscalPrinterNumbers.h"
#include "output/FiscalReceiptsCommon.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "session/AuditLog.h"
#include "session/CodeLookups.h"
#include "session/FiscalNumbering.h"
#include "session/TextHelpers.h"

#include <cmath>

namespace quorbit {

using namespace fiscal_receipts;

namespace {

const QString kMargin(13, QLatin1Char(' '));

// A whole number of the printer without its leading zeros ("0250" is "250"; zero
// stays "0").
QString withoutLeadingZeros(QString digits)
{
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    return digits;
}

// The number written with a fixed count of decimals, '.' as point, then without it
// ("7.5" with 2 decimals is "750", "0.25" with 3 is "250").
QString digitsWithoutPoint(double value, int decimals)
{
    return withoutLeadingZeros(DecimalDigitsWithoutPoint(QString::number(value, 'f', decimals), decimals));
}

QString digitsWithoutPoint(Money value)
{
    return withoutLeadingZeros(DecimalDigitsWithoutPoint(value.toPlainText(2), 2));
}

// Splits a text into printable lines: at its own line ends, and a line longer than
// `width` at its last blank within the width (or at the width).
QStringList wrapLines(const QString& text, int width)
{
    QStringList lines;
    const QString normal = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (QString line : normal.split(QLatin1Char('\n'))) {
        while (line.size() > width) {
            int cut = line.lastIndexOf(QLatin1Char(' '), width);
            if (cut <= 0)
                cut = width;
            lines << line.left(cut).trimmed();
            line = line.mid(cut).trimmed();
        }
        lines << line;
    }
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The width at which comments and footers are split for the Epson's text fields. The
// invoice screen's forms split them at 40 characters.
constexpr int kEpsonWrapWidth = 40;
// The point of sale splits them in a box of its own only 185 pixels wide, in the same
// bold 12-pixel sans-serif: its sunken border and the edit margins leave about 179
// pixels for the text, and at the font's average of about 6 pixels a character a line
// holds 29 characters. (The invoice screen's 773-pixel box would hold far more than
// 40, so there the 40 is the narrower limit; here the box is.)
constexpr int kPointOfSaleWrapWidth = 29;

int EpsonWrapWidth(EpsonReceiptForm form)
{
    return form == EpsonReceiptForm::PointOfSale ? kPointOfSaleWrapWidth : kEpsonWrapWidth;
}

// The division's NCF expiry date as the point of sale prints it.
QString NcfExpiryText(const Row& header)
{
    return header.date("div_vence_ncf").toString(QStringLiteral("dd/MM/yyyy"));
}

QString taxNote(Money tax)
{
    if (tax <= Money())
        return QStringLiteral(" (ITBIS=Excento)");
    return QStringLiteral(" (ITBIS=") + tax.toDecimalText() + QLatin1Char(')');
}

// One command of the Epson fiscal receipt: its code after the word 0x0A, its two
// extension characters and its data fields.
struct EpsonReceiptCommand {
    char16_t code;
    char16_t ext1;
    char16_t ext2;
    QStringList fields;
};

// The items, subtotal, charges, payments, text lines and close of the receipt, composed
// before the receipt is opened so that what can fail (a payment method that is not
// there, a line without quantity) fails with nothing sent.
QList<EpsonReceiptCommand> epsonReceiptBody(SessionContext ctx, const FiscalReceiptRequest& request,
                                            EpsonReceiptForm form)
{
    const Session& s = ctx.session;
    const bool pos = form == EpsonReceiptForm::PointOfSale;
    const PrintedInvoice& invoice = request.invoice;
    const Row& h = invoice.header;
    Money paymentsTotal;
    for (const Row& p : invoice.payments)
        paymentsTotal += p.money("fpa_monto");
    const QStringList footer = wrapLines(h.text("tdo_msg_pie_pagina"), EpsonWrapWidth(form));

    QList<EpsonReceiptCommand> out;
    Money charges;
    Money printedTotal;
    int lineCount = 0;
    for (const Row& line : invoice.lines) {
        ++lineCount;
        charges += line.money("dfa_monto_cargo");
        const double quantity = line.number("dfa_cantidad");
        if (quantity == 0)
            throw UserError(QStringLiteral("La cantidad del artículo %1 es cero. Por favor verifique.")
                                .arg(line.text("art_codigo")));
        const double unitPrice = RoundTo2Decimals(line.money("dfa_neto").toDouble() / quantity);
        printedTotal += Money::fromProduct(quantity, unitPrice, Rounding::TiesToEven());

        QStringList texts(9, QString());
        const QStringList comment = wrapLines(line.text("dfa_comentario"), EpsonWrapWidth(form));
        for (int i = 0; i < 9 && i < comment.size(); ++i)
            texts[i] = comment[i];
        // The invoice screen describes an item with its reference, the point of sale
        // without.
        QString description = line.text("art_descripcion");
        if (!pos && !line.text("art_referencia").isEmpty())
            description += QLatin1Char(' ') + line.text("art_referencia");
        QString descriptionField = description.left(21);
        if (description.trimmed().size() > 21) {
            texts[8] = description.trimmed().left(21);
            descriptionField = description.trimmed().mid(21, 21);
        }
        double rate = line.number("dfa_porciento_itbis");
        if (rate <= 0 && line.money("dfa_impuesto") > Money())
            rate = s.CompanyTaxRate;
        if (line.money("dfa_descuento") > Money())
            texts[6] = QStringLiteral("Descto.  ") + line.money("dfa_descuento").toPlainText(2);
        QStringList fields = texts;
        fields << descriptionField << digitsWithoutPoint(quantity, 3) << digitsWithoutPoint(unitPrice, 2)
               << digitsWithoutPoint(rate, 2);
        out << EpsonReceiptCommand{0x02, 0x00, 0x00, fields};
        // The point of sale prints a line's charge as an item of its own.
        const Money charge = line.money("dfa_monto_cargo");
        if (pos && charge > Money()) {
            QStringList chargeFields(9, QString());
            chargeFields << description.left(33) << digitsWithoutPoint(1.0, 3) << digitsWithoutPoint(charge)
                         << digitsWithoutPoint(line.number("dfa_porciento_itbis"), 2);
            out << EpsonReceiptCommand{0x02, 0x00, 0x03, chargeFields};
        }
    }

    out << EpsonReceiptCommand{0x03, 0x00, 0x00, {}};
    if (charges > Money())
        out << EpsonReceiptCommand{0x04, 0x00, 0x01, {QStringLiteral("Total cargo"), digitsWithoutPoint(charges)}};

    if (!invoice.payments.isEmpty()) {
        // A shortfall of the payments against the printed total (rounding of the unit
        // prices) is made up on the first payment only.
        Money difference = paymentsTotal - printedTotal;
        for (const Row& p : invoice.payments) {
            const LookupResult method = FindPaymentMethod(ctx, p.text("fpa_codigo"), true);
            Money amount = p.money("fpa_monto");
            if (difference.isNegative()) {
                amount += difference.abs();
                difference = Money::fromWhole(1);
            }
            out << EpsonReceiptCommand{0x05, 0x00, 0x00,
                                       {method.row->text("fpa_tipo_impresion_fiscal"), digitsWithoutPoint(amount),
                                        QString(), QString(), QString()}};
        }
    } else {
        out << EpsonReceiptCommand{
            0x05, 0x00, 0x00, {QStringLiteral("7"), digitsWithoutPoint(h.money("fac_neto")), QString(), QString(), QString()}};
    }

    QStringList textLines;
    textLines << QStringLiteral("Valor Pagado  :") + QString(32, QLatin1Char(' ')) + h.money("fac_monto_recibido").toText(2)
              << QStringLiteral("Valor Devuelto:") + QString(32, QLatin1Char(' ')) + h.money("fac_monto_devuelto").toText(2);
    textLines << footer.mid(0, 37);
    if (pos)
        textLines << QStringLiteral("VENCE NCF: ") + NcfExpiryText(h);
    textLines << QStringLiteral("No. Factura: ") + documentTypeText(request) + QLatin1Char('-') + auditNumber(request)
              << QStringLiteral("Cant. Articulo(s): ") + QString::number(lineCount)
              << QStringLiteral("Caja: ") + request.drawerCode + QStringLiteral("  Cajero: ") + s.CurrentUser;
    for (const QString& text : textLines)
        out << EpsonReceiptCommand{0x12, 0x00, 0x00, {text}};

    out << EpsonReceiptCommand{0x06, 0x00, 0x01, QStringList(6, QString())};
    return out;
}

}  // namespace

QString MissingPrinterIdMessage()
{
    return QStringLiteral(
        "Antes de continuar debe indicador el ID de su impresora en la 5ta linea del archivo c:\\quorbit\\puertopvta.txt");
}

FiscalReceiptOutcome PuntoVenta_if(SessionContext ctx, FiscalPrinterSetup& printer, const FiscalReceiptRequest& request,
                                   EpsonReceiptForm form)
{
    const Session& s = ctx.session;
    const PrintedInvoice& invoice = request.invoice;
    const Row& h = invoice.header;
    if (printer.FiscalPrinterId.trimmed().isEmpty())
        refuse(ctx, MissingPrinterIdMessage());
    if (!printer.epson)
        throw UserError(QStringLiteral("La impresora fiscal Epson no está abierta."));
    EpsonFiscalPrinter& epson = *printer.epson;
    if (FTNIF(ctx.db, s.CurrentCompany, s.CurrentLocation, invoice.documentType(), invoice.number())) {
        PuntoVentaDNV(ctx, epson, request, form);
        if (form == EpsonReceiptForm::PointOfSale)
            return FiscalReceiptOutcome::NonFiscalCopy;
        throw SilentAbort();
    }

    WaitEpsonReady(epson);
    // Makes sure the printer's ultimo_nif row exists; whether the receipt printed is
    // told by the printer's own number, not by this stored one, which may lag behind.
    GetNIFAnterior(ctx.db, printer.FiscalPrinterId);

    const PrintedBuyer buyer = ResolvePrintedBuyer(invoice, request.customerName);
    WaitEpsonReady(epson);
    QString name = buyer.name;
    if (name.trimmed().size() > 34)
        name = name.trimmed().left(34);
    const QString taxId = StripDashes(buyer.taxId);

    const QString copies = request.copies.trimmed().isEmpty() ? QStringLiteral("0") : request.copies;
    const std::optional<FiscalCopyChars> copyChars =
        LoadFiscalPrintEquivalence(ctx, h.text("ncf_codigo"), wholeNumber(copies), QString());
    if (!copyChars) {
        showOutsideTransaction(ctx, QStringLiteral("El NCF no es valido en relacion a la cantidad de copias!!!"));
        return FiscalReceiptOutcome::Refused;
    }
    const QList<EpsonReceiptCommand> body = epsonReceiptBody(ctx, request, form);

    WaitEpsonReady(epson);
    const QString numberBefore = GetUltimoNIF(epson).trimmed();
    try {
        WaitEpsonReady(epson);
        SendEpsonCommand(epson, 0x0A, 0x01, char16_t(copyChars->chr1), char16_t(copyChars->chr2),
                         {QString(), QString(), s.CurrentLocation, request.drawerCode, h.text("fac_ncf"), name, taxId,
                          QString()});
        for (const EpsonReceiptCommand& command : body) {
            WaitEpsonReady(epson);
            SendEpsonCommand(epson, 0x0A, command.code, command.ext1, command.ext2, command.fields);
        }
    } catch (...) {
        // A receipt stopped part-way (a printer that stopped answering, a port that
        // failed) is cancelled (0A 07) rather than left open on the printer.
        try {
            SendEpsonCommand(epson, 0x0A, 0x07, 0x00, 0x00);
        } catch (const UserError& e) {
            qWarning("Fiscal receipt not cancelled: %s", qPrintable(e.text()));
        }
        try {
            throw;
        } catch (const UserError& e) {
            showOutsideTransaction(
                ctx, QStringLiteral("El comprobante fiscal fue cancelado en la impresora. Revise el siguiente msg: ") +
                         e.text());
            return FiscalReceiptOutcome::Cancelled;
        }
    }

    WaitEpsonReady(epson);
    WaitEpsonReady(epson);
    const QString numberAfter = GetUltimoNIF(epson).trimmed();
    WaitEpsonReady(epson);

    // The receipt counts as printed only when the printer's number moved on; a blank
    // number tells nothing and is never recorded.
    if (numberAfter.isEmpty() || numberAfter == numberBefore)
        return FiscalReceiptOutcome::NotRecorded;
    return recordPrinted(ctx, printer, invoice, numberAfter, true) ? FiscalReceiptOutcome::Recorded
                                                                   : FiscalReceiptOutcome::RecordFailed;
}

namespace {

// The non-fiscal copy in its three parts: the header (up to the column titles), one
// block of lines per item, and the lines after the items.
struct NonFiscalCopy {
    QStringList header;
    QList<QStringList> items;
    QList<int> itemCounts;  // the lines of each item the page count takes
    QStringList tail;
};

// Right-aligned in the width; a longer text is kept whole (an amount is never cut).
QString column(const QString& text, int width)
{
    return text.size() > width ? text : PadText(QLatin1Char(' '), text, 1, quint16(width));
}

NonFiscalCopy composeNonFiscalCopy(SessionContext ctx, const FiscalReceiptRequest& request, NonFiscalCopyStyle style)
{
    const Session& s = ctx.session;
    const PrintedInvoice& invoice = request.invoice;
    const Row& h = invoice.header;
    const bool vmax = style == NonFiscalCopyStyle::Vmax;
    const bool pos = style == NonFiscalCopyStyle::PointOfSale;
    const QString m = vmax ? QString() : kMargin;
    const QString blank = m;
    const QString blank14 = vmax ? QStringLiteral(" ") : QString(14, QLatin1Char(' '));
    const auto centred = [](const QString& text) { return PadText(QLatin1Char(' '), text, 0, 33); };
    const auto label = [&](const char* text) { return m + QString::fromUtf8(text); };
    const PrintedBuyer buyer = ResolvePrintedBuyer(invoice, request.customerName);
    const bool fiscal = h.flag("tdo_ind_ncf") && s.LocationIssuesNcf;

    NonFiscalCopy copy;
    QStringList& out = copy.header;
    if (h.flag("tdo_ind_encabezados")) {
        out << m + centred(h.text("cia_descripcion")) << m + centred(h.text("cia_slogan"));
        const QString address = h.text("loc_direccion").trimmed();
        out << m + centred(address.left(33));
        if (address.size() > 33)
            out << m + centred(address.mid(33, 33));
        if (address.size() > 66)
            out << m + centred(address.mid(66, 33));
        out << m + centred(h.text("loc_telefono"));
    }
    if (fiscal)
        out << m + centred(QStringLiteral("RNC:") + h.text(request.transportVehicle ? "cia_rnc" : "loc_rnc"));
    out << blank14 << m + centred(h.text("tdo_descripcion"));
    if (pos)
        out << label("Numero: ") + h.text("loc_codigo") + invoice.documentType() + QLatin1Char('-') +
                   QString::number(invoice.number());
    else
        out << label("Numero: ") + QString::number(invoice.number());
    out << label("Fecha.: ") + h.date("fac_fecha").toString(QStringLiteral("dd/MM/yyyy"));
    if (pos) {
        const QTime time = request.printTime.isValid() ? request.printTime : QTime::currentTime();
        out << label("Hora..: ") + time.toString(QStringLiteral("hh:mm:ss"));
    }
    if (fiscal) {
        out << label("NCF...: ") + h.text("fac_ncf");
        out << m + FindFiscalReceiptType(ctx, h.text("ncf_codigo"), true).text;
        if (pos)
            out << label("VENCE NCF: ") + NcfExpiryText(h);
        out << blank14 << label("Cliente: ") + buyer.name;
        if (!buyer.taxId.trimmed().isEmpty())
            out << label("RNC...: ") + buyer.taxId;
    } else {
        out << label("Cliente: ") + buyer.name;
    }
    if (!buyer.address.trimmed().isEmpty())
        out << m + buyer.address.left(33);
    if (!buyer.phone.trimmed().isEmpty())
        out << m + (QStringLiteral("Telefono: ") + buyer.phone).left(40);
    out << label("Vendedor: ") + FindSeller(ctx, h.text("ven_codigo"), request.sellerLookupMessage).text.left(40);
    out << label("Caja: ") + request.drawerCode;
    const QString rule = m + QString(33, QLatin1Char('-'));
    out << rule << m + QStringLiteral("Cantidad       Precio     Importe") << rule;

    // The point of sale prints the price with tax and the net amount of each line.
    const char* priceColumn = pos ? "dfa_precio_itbis" : "dfa_precio";
    const char* amountColumn = pos ? "dfa_neto" : "dfa_bruto";
    for (const Row& line : invoice.lines) {
        QStringList item;
        item << m + (line.text("art_descripcion") + taxNote(line.money("dfa_impuesto"))).left(33);
        const double quantity = line.number("dfa_cantidad");
        item << m + column(QString::number(quantity, 'f', 2), 5) + QLatin1Char(' ') +
                    column(line.money(priceColumn).toText(2), 12) + QLatin1Char(' ') +
                    column(line.money(amountColumn).toText(2), 11);
        int counted = 2;
        const Money discount = line.money("dfa_descuento");
        if (discount > Money()) {
            const double perUnit = quantity != 0 ? -discount.toDouble() / quantity : 0;
            item << label("Descuento ") + column(Money::fromDouble(perUnit, Rounding::RoundTo2Decimals()).toText(2), 11) +
                        column((-discount).toText(2), 12)
                 << (vmax ? QString() : blank);
            ++counted;  // the blank after the discount line is not counted
        }
        copy.items << item;
        copy.itemCounts << counted;
    }

    QStringList& tail = copy.tail;
    tail << rule << label("Articulo(s): ***") + QString::number(invoice.lines.size()) + QStringLiteral("***");
    tail << (vmax ? QString() : blank);
    const QString currency = h.text("mon_codigo") + QLatin1Char('$');
    const QString pad = vmax ? QStringLiteral("      ") : QString(19, QLatin1Char(' '));
    tail << pad + QStringLiteral("Sub Total: ") + currency + column(h.money("fac_bruto").toText(2), 12)
         << pad + QStringLiteral("Descuento: ") + currency + column(h.money("fac_descuento").toText(2), 12)
         << pad + QStringLiteral("Impuestos: ") + currency + column(h.money("fac_impuesto").toText(2), 12)
         << pad + QStringLiteral("Total....: ") + currency + column(h.money("fac_neto").toText(2), 12);
    tail << (vmax ? QString() : blank) << pad + QStringLiteral("Forma de Pago");
    for (const Row& p : invoice.payments)
        tail << m + PadText(QLatin1Char(' '), FindPaymentMethod(ctx, p.text("fpa_codigo"), true).text, 2, 19) +
                    QStringLiteral(": ") + column(p.money("fpa_monto").toText(2), 12);
    tail << (vmax ? QString() : blank);
    if (vmax)
        tail << QStringLiteral("  Valor Pagado: ") + column(h.money("fac_monto_recibido").toText(2), 12)
             << QStringLiteral("Valor Devuelto: ") + column(h.money("fac_monto_devuelto").toText(2), 12);
    else
        tail << QString(20, QLatin1Char(' ')) + QStringLiteral("Valor Pagado: ") +
                    column(h.money("fac_monto_recibido").toText(2), 12)
             << QString(18, QLatin1Char(' ')) + QStringLiteral("Valor Devuelto: ") +
                    column(h.money("fac_monto_devuelto").toText(2), 12);
    const QString footer = h.text("tdo_msg_pie_pagina");
    if (!footer.trimmed().isEmpty()) {
        // The footer message in three pieces of 33 characters.
        tail << (vmax ? QString() : blank) << m + footer.mid(0, 33) << m + footer.mid(33, 33) << m + footer.mid(66, 33);
    }
    if (!vmax)
        tail << blank;
    return copy;
}

// The point of sale's page: more lines than this since its header break the page.
constexpr int kPointOfSalePageLines = 59;

}  // namespace

QList<QStringList> NonFiscalCopyPages(SessionContext ctx, const FiscalReceiptRequest& request,
                                      NonFiscalCopyStyle style)
{
    NonFiscalCopy copy = composeNonFiscalCopy(ctx, request, style);
    // The copy goes to a fiscal printer line by line: names, addresses and
    // descriptions typed by users go as their printable text only.
    for (QString& line : copy.header)
        line = PrintableText(line);
    for (QStringList& item : copy.items)
        for (QString& line : item)
            line = PrintableText(line);
    for (QString& line : copy.tail)
        line = PrintableText(line);
    QList<QStringList> pages;
    QStringList page = copy.header;
    if (style != NonFiscalCopyStyle::PointOfSale) {
        for (const QStringList& item : copy.items)
            page << item;
        page << copy.tail;
        return {page};
    }
    int counted = 0;
    const auto breakPage = [&] {
        counted = 0;
        page << QStringLiteral("             ***CONTINUA EN LA STE PAGINA*** ");
        pages << page;
        page = copy.header;
    };
    for (qsizetype i = 0; i < copy.items.size(); ++i) {
        page << copy.items.at(i);
        counted += copy.itemCounts.at(i);
        if (counted > kPointOfSalePageLines)
            breakPage();
    }
    for (const QString& line : copy.tail) {
        if (++counted > kPointOfSalePageLines)
            breakPage();
        page << line;
    }
    pages << page;
    return pages;
}

QStringList NonFiscalCopyLines(SessionContext ctx, const FiscalReceiptRequest& request, NonFiscalCopyStyle style)
{
    QStringList lines;
    for (const QStringList& page : NonFiscalCopyPages(ctx, request, style))
        lines << page;
    return lines;
}

void PuntoVentaDNV(SessionContext ctx, EpsonFiscalPrinter& epson, const FiscalReceiptRequest& request,
                   EpsonReceiptForm form)
{
    const NonFiscalCopyStyle style =
        form == EpsonReceiptForm::PointOfSale ? NonFiscalCopyStyle::PointOfSale : NonFiscalCopyStyle::Epson;
    // The document is closed however the copy ends; a failure is shown after that
    // (a lookup that aborted has shown its own message: the text is then empty). Each
    // further page is a document of its own.
    QString failure;
    bool failed = false;
    try {
        openDNV(epson);
        const QList<QStringList> pages = NonFiscalCopyPages(ctx, request, style);
        for (qsizetype i = 0; i < pages.size(); ++i) {
            if (i > 0) {
                closeDNV(epson);
                openDNV(epson);
            }
            for (const QString& line : pages.at(i))
                SendItemDNV(epson, line);
        }
    } catch (const SilentAbort&) {
        failed = true;
    } catch (const UserError& e) {
        failed = true;
        failure = e.text();
    }
    closeDNV(epson);
    if (failed)
        showOutsideTransaction(ctx, QStringLiteral("Por favor, revise el siguiente mensaje: ") + failure);
}

void puntoventadnvStar(SessionContext ctx, VmaxFiscalPrinter& vmax, const FiscalReceiptRequest& request)
{
    QString failure;
    bool failed = false;
    vmax.AbrirPuerto(1);
    vmax.AbrirDNF();
    try {
        for (const QString& line : NonFiscalCopyLines(ctx, request, NonFiscalCopyStyle::Vmax))
            vmax.LineaDNF(line);
    } catch (const SilentAbort&) {
        failed = true;
    } catch (const UserError& e) {
        failed = true;
        failure = e.text();
    }
    vmax.CerrarDNF();
    vmax.CerrarPuerto();
    if (failed)
        showOutsideTransaction(ctx, QStringLiteral("Por favor, revise el siguiente mensaje: ") + failure);
}

}  // namespace quorbit
