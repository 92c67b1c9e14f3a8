/*
 * Prints the fiscal note of a return on a VMAX printer, or a non-fiscal copy when the document was
 * printed before. For a first print, composeNote turns database rows and window values into a Note
 * without touching the printer, and print then makes the control calls in a fixed order: port,
 * heading, items, closing data, close. Two flags tell the shared error check what has to be undone
 * at that moment. The database is marked after the printer has closed the note. For a copy,
 * ReturnVmaxCopyLines builds the text and printCopy sends it.
 */
#include "returns/ReturnFiscalVmax.h"

#include "output/AnsiText.h"
#include "output/FiscalPrinterNumbers.h"
#include "output/FiscalReceipts.h"
#include "output/VmaxControl.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Money.h"
#include "platform/Prompt.h"
#include "session/AuditLog.h"
#include "session/FiscalNumbering.h"
#include "session/TextHelpers.h"

namespace quorbit {

namespace {

// Width for centring, rules and slices. Some copy lines are cut at 40 or not cut at all, so it is
// not a limit on the whole copy.
constexpr int kColumns = 33;

// Centred on the copy's columns and cut to them.
QString centred(const QString& text)
{
    return PadText(QLatin1Char(' '), text, 0, kColumns);
}

// An amount "###,##0.00" right-aligned to the width.
QString amount(const Money& value, int width)
{
    return value.toText(2).rightJustified(width, QLatin1Char(' '));
}

QString dashes()
{
    return QString(kColumns, QLatin1Char('-'));
}

// The returned invoice's row, when it is there.
std::optional<Row> invoiceOf(SessionContext ctx, const Row& h)
{
    // Company and location come from the document's own row, not from the session; the reference
    // columns name the returned invoice.
    return ctx.db.row(QStringLiteral("SELECT * FROM facturas WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? "
                                     "AND fac_codigo = ?"),
                      {h.text(QStringLiteral("cia_codigo")), h.text(QStringLiteral("loc_codigo")),
                       h.text(QStringLiteral("tdo_codigo_referencia")), h.integer(QStringLiteral("fac_codigo_referencia"))});
}

std::optional<Row> walkInOf(SessionContext ctx, const Row& h)
{
    return ctx.db.row(QStringLiteral("SELECT * FROM facturas_clientes_contado WHERE cia_codigo = ? AND loc_codigo = ? "
                                     "AND tdo_codigo = ? AND fac_codigo = ?"),
                      {h.text(QStringLiteral("cia_codigo")), h.text(QStringLiteral("loc_codigo")),
                       h.text(QStringLiteral("tdo_codigo_referencia")), h.integer(QStringLiteral("fac_codigo_referencia"))});
}

std::optional<Row> customerOf(SessionContext ctx, const Row& h)
{
    return ctx.db.row(QStringLiteral("SELECT * FROM clientes WHERE cia_codigo = ? AND clt_codigo = ?"),
                      {h.text(QStringLiteral("cia_codigo")), h.text(QStringLiteral("clt_codigo"))});
}

// A missing row reads as a blank column, so callers test one case, isEmpty, for both.
QString blankIf(const std::optional<Row>& row, const char* column)
{
    return row ? row->text(QString::fromLatin1(column)).trimmed() : QString();
}

// One line as whole numbers for the control: a quantity of 2.5 is held as 250 hundredths, a price
// of 118.00 as 11800 cents and a rate of 18 as 1800 hundredths.
struct Item {
    VmaxDescription description;
    qint64 quantity = 0;
    qint64 price = 0;
    int rate = 0;
};

// Everything the fiscal note sends, worked out before the port opens.
struct Note {
    int copies = 0;
    int type = 3;
    QString referenceNcf;
    QString name;
    QString taxId;
    QString invoiceDate;
    QList<Item> items;
};

Note composeNote(SessionContext ctx, const ReturnPrintData& data, const ReturnPrintRequest& request,
                 const ReturnVmaxWindowValues& window)
{
    const Row& h = data.header();
    Note note;
    const QString copies = window.copies ? window.copies().trimmed() : QString();
    bool ok = true;
    // Blank counts as 0 and leaves ok true. Text such as "2x" makes toInt clear ok, and the print
    // is refused with that text in the message.
    note.copies = copies.isEmpty() ? 0 : copies.toInt(&ok);
    if (!ok)
        throw Refusal(QStringLiteral("'%1' no es un valor entero válido.").arg(copies));
    const std::optional<Row> invoice = invoiceOf(ctx, h);
    note.referenceNcf = blankIf(invoice, "fac_ncf");
    note.type = ReturnVmaxReceiptType(note.referenceNcf);
    // A window callback wins even when it returns blank text; the stored date is used when no
    // callback is set, and without an invoice the date then stays empty.
    if (window.invoiceDate)
        note.invoiceDate = window.invoiceDate();
    else if (invoice)
        note.invoiceDate = invoice->date(QStringLiteral("fac_fecha")).toString(QStringLiteral("dd/MM/yyyy"));

    const std::optional<Row> customer = customerOf(ctx, h);
    note.name = request.customerName;
    // The tax id is settled in steps: the customer's cédula, then the RNC when filled. A walk-in
    // row below replaces both name and id, also when its own values are blank.
    note.taxId = blankIf(customer, "clt_cedula");
    if (const QString rnc = blankIf(customer, "clt_rnc"); !rnc.isEmpty())
        note.taxId = rnc;
    if (const std::optional<Row> walkIn = walkInOf(ctx, h)) {
        note.name = walkIn->text(QStringLiteral("clt_nombres"));
        note.taxId = walkIn->text(QStringLiteral("clt_cedula"));
    }
    note.name = PrintableText(note.name);
    note.taxId = PrintableText(StripDashes(note.taxId));

    // A value the control cannot take refuses the print before the port opens.
    try {
        for (const Row& line : data.rows) {
            const QString article = QStringLiteral(" del artículo ") + line.text(QStringLiteral("art_codigo"));
            Item item;
            item.description = SplitVmaxDescription(line.text(QStringLiteral("art_descripcion")));
            const double quantity = line.number(QStringLiteral("dde_cantidad"));
            if (quantity == 0.0)
                throw Refusal(QStringLiteral("La cantidad") + article + QStringLiteral(" es cero."));
            item.quantity = VmaxHundredths(quantity, kVmaxLargestAmount,
                                           QStringLiteral("La cantidad ") + QString::number(quantity, 'g', 15) + article,
                                           VmaxFraction::Round);
            // The tax-included unit price: the line's net over its quantity, in cents.
            const Money unitPrice =
                line.money(QStringLiteral("dde_neto")).times(1.0 / quantity, Rounding::RoundTo2Decimals());
            // Example: a net of 100.00 over a quantity of 3 gives 33.33, sent as 3333.
            item.price = VmaxCents(unitPrice, kVmaxLargestAmount,
                                   QStringLiteral("El precio ") + unitPrice.toDecimalText() + article,
                                   VmaxFraction::Round);
            // A rate under 1 on a line that carries tax gives way to the article's own rate:
            // stored 0 with a tax of 18.00 and art_itbis 18 uses 18. A line without tax keeps its
            // stored rate, 0 included.
            double rate = line.number(QStringLiteral("dde_porciento_itbis"));
            if (rate < 1.0 && line.money(QStringLiteral("dde_impuesto")) > Money())
                rate = line.number(QStringLiteral("art_itbis"));
            item.rate = int(VmaxHundredths(rate, kVmaxLargestSmall,
                                           QStringLiteral("La tasa de ITBIS ") + QString::number(rate, 'g', 15) + article,
                                           VmaxFraction::Round));
            note.items << item;
        }
    } catch (const Refusal&) {
        // Refusals pass unchanged; the next handler turns other UserErrors into a Refusal with the
        // same text, so one exception type reports a value that does not fit.
        throw;
    } catch (const UserError& e) {
        throw Refusal(e.text());
    }
    return note;
}

class ReturnVmaxOutput : public ReturnFiscalOutput {
public:
    // The setup is kept by reference and must outlive this object. The window callbacks are stored
    // and called at print time, so they give what the window shows then.
    ReturnVmaxOutput(FiscalPrinterSetup& printer, ReturnVmaxWindowValues window)
        : m_printer(printer), m_window(std::move(window))
    {
    }

    ReturnFiscalEnd print(SessionContext ctx, const ReturnPrintData& data, const ReturnPrintRequest& request) override
    {
        if (ctx.db.inTransaction())
            throw Refusal(PrintInOpenTransactionMessage());
        if (m_printer.FiscalPrinterId.trimmed().isEmpty())
            throw Refusal(MissingPrinterIdMessage());
        if (!m_printer.vmax)
            throw Refusal(QStringLiteral("La impresora fiscal VMAX no está abierta."));
        VmaxFiscalPrinter& vmax = *m_printer.vmax;
        const Session& s = ctx.session;
        const Row& h = data.header();
        const QString type = data.type();
        const qint64 number = data.number();

        // One fiscal note per document: a document printed before (its number may
        // have come back blank) or holding its number gets the copy.
        if (data.printed() || FTNIF(ctx.db, s.CurrentCompany, s.CurrentLocation, type, number)) {
            printCopy(ctx, vmax, data, request);
            return ReturnFiscalEnd::Printed;
        }
        {
            Transaction tx(ctx.db);
            GetNIFAnterior(ctx.db, m_printer.FiscalPrinterId);
            tx.commit();
        }
        // Composed after the copy branch: a document that gets a copy does not pass through these
        // checks, so a line of zero quantity does not stop its copy.
        const Note note = composeNote(ctx, data, request, m_window);

        // check captures both flags by reference, so they are set right after the step they
        // describe has succeeded; set earlier, a failure would cancel or close something that was
        // not opened.
        bool documentOpen = false;
        bool portOpen = false;
        // A control error: the document left open is cancelled, the port closed, then
        // the audit row names the step and the code; the print ends with nothing marked.
        const auto check = [&](int code, const char* step) {
            if (code == 0)
                return;
            if (documentOpen)
                vmax.CancelarCF();
            if (portOpen)
                vmax.CerrarPuerto();
            // The step text ends in an open bracket that is closed here: step "Enviando item
            // (Error:" with code 7 is logged as "Enviando item (Error:7)".
            LogProcess(ctx, QStringLiteral("errorimpresionfiscal"), type, QString::number(number),
                       QString::fromLatin1(step) + QString::number(code) + QLatin1Char(')'), false);
            throw SilentAbort();
        };

        check(vmax.AbrirPuerto(1), "Abriendo puerto (Error:");
        portOpen = true;
        // If this call fails, documentOpen is still false: the port is closed but no cancel is
        // sent.
        check(vmax.AbrirCFC(note.copies, note.type, 0, PrintableText(s.LocationDescription),
                            PrintableText(ReturnPrintedDrawer(request, data)),
                            PrintableText(h.text(QStringLiteral("dev_ncf"))), note.name, note.taxId,
                            PrintableText(note.referenceNcf)),
              "Enviando encabezado (Error:");
        documentOpen = true;
        for (const Item& item : note.items)
            check(vmax.ItemCF(0, item.description.texts, item.description.description, item.quantity, item.price,
                              item.rate),
                  "Enviando item (Error:");
        vmax.SubtotalCF();
        vmax.InformacionPago();
        vmax.InformacionComprobanteFiscal();
        vmax.InformacionComprobanteFiscal();
        const QString reference =
            h.text(QStringLiteral("tdo_codigo_referencia")) + QLatin1Char('-') + h.text(QStringLiteral("fac_codigo_referencia"));
        // The comment lines carry the seller's name: printable text only.
        const auto comment = [&vmax](const QString& line) { vmax.LineaComentario(PrintableText(line)); };
        comment(QStringLiteral("DEVOLUCION No.: ") + type + QLatin1Char('-') + QString::number(number));
        comment(QStringLiteral("FECHA: ") + note.invoiceDate);
        comment(QStringLiteral("FACTURA AFECTADA: ") + reference);
        comment(QStringLiteral("VENDEDOR: ") + h.text(QStringLiteral("ven_nombre")));
        comment(QStringLiteral("CAJA: ") + ReturnPrintedDrawer(request, data));
        // Counts the lines, not the units: two lines of 5 units print 2.
        comment(QStringLiteral("ITEM(S) ") + QString::number(note.items.size()));
        vmax.AbrirGaveta(0);
        // Read while the note and the port are still open and kept for the database step; trimming
        // makes a number of spaces count as blank.
        const QString nif = vmax.infComprobante_nif().trimmed();
        check(vmax.CerrarCF(), "Cerrando comprobante (Error:");
        // Both flags are cleared once CerrarCF has succeeded, and the port is closed outside
        // check: an error there must not cancel the note or throw before the document is marked.
        documentOpen = false;
        portOpen = false;
        // The note is out: a port that does not close is written down, and the
        // note is recorded all the same.
        if (const int code = vmax.CerrarPuerto(); code != 0)
            LogProcess(ctx, QStringLiteral("errorimpresionfiscal"), type, QString::number(number),
                       QStringLiteral("Cerrando puerto (Error:") + QString::number(code) + QLatin1Char(')'), false);

        {
            // The mark is committed before the number is stored, so a failing InsNIF still leaves
            // the document marked.
            Transaction tx(ctx.db);
            ctx.db.execute(QStringLiteral("UPDATE devoluciones_ventas SET dev_impresa = ? WHERE cia_codigo = ? AND "
                                          "loc_codigo = ? AND tdo_codigo = ? AND dev_codigo = ?"),
                           {QStringLiteral("S"), s.CurrentCompany, s.CurrentLocation, type, number});
            tx.commit();
        }
        if (!nif.isEmpty()) {
            Transaction tx(ctx.db);
            InsNIF(ctx.db, s.CurrentCompany, s.CurrentLocation, type, h.text(QStringLiteral("dev_ncf")), nif,
                   m_printer.FiscalPrinterId, number);
            tx.commit();
        }
        return ReturnFiscalEnd::Printed;
    }

private:
    // PuntoVentaDNVStar: the document and the port are closed in every case, and an
    // error while the lines go out is shown after.
    void printCopy(SessionContext ctx, VmaxFiscalPrinter& vmax, const ReturnPrintData& data,
                   const ReturnPrintRequest& request)
    {
        // Built before the port opens, so that a failing lookup throws while the printer is still
        // untouched.
        const QStringList lines = ReturnVmaxCopyLines(ctx, data, request);
        QString error;
        try {
            vmax.AbrirPuerto(1);
            vmax.AbrirDNF();
            for (const QString& line : lines)
                vmax.LineaDNF(PrintableText(line));
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        vmax.CerrarDNF();
        vmax.CerrarPuerto();
        if (!error.isEmpty())
            ctx.prompt.warning(QStringLiteral("Por favor, revise el siguiente mensaje: ") + error);
    }

    FiscalPrinterSetup& m_printer;
    ReturnVmaxWindowValues m_window;
};

}  // namespace

// Worked examples: "B0100000012" has mark "01" and gives 2; "B0200000012" has "02" and gives 3;
// "A010010010100000001", with 19 characters, has "01" at position 9 counted from 0 and gives 2.
// Other lengths leave the mark empty and give 3.
int ReturnVmaxReceiptType(const QString& referenceNcf)
{
    const QString ncf = referenceNcf.trimmed();
    QString mark;
    if (ncf.size() == 19)
        mark = ncf.mid(9, 2);
    else if (ncf.size() == 11 || ncf.size() == 13)
        mark = ncf.mid(1, 2);
    // The leading E is required: "E310000000012" becomes "01" and gives 2, while a B number with
    // mark "31" stays as it is and gives 3.
    if (ncf.startsWith(QLatin1Char('E'), Qt::CaseInsensitive) && mark == QLatin1String("31"))
        mark = QStringLiteral("01");
    return mark == QLatin1String("01") ? 2 : 3;
}

// Works from top to bottom: heading, customer, articles, totals, payment method, footer. The text
// is returned unfiltered; printCopy passes it through PrintableText.
QStringList ReturnVmaxCopyLines(SessionContext ctx, const ReturnPrintData& data, const ReturnPrintRequest& request)
{
    const Session& s = ctx.session;
    const Row& h = data.header();
    QStringList out;
    // Needs both the document type's flag and a location that issues NCFs. Without it the
    // company's RNC, the receipt type, both NCFs and the customer's id are left out.
    const bool ncfType = h.text(QStringLiteral("tdo_ind_ncf")).trimmed() == QLatin1String("S") && s.LocationIssuesNcf;
    if (h.text(QStringLiteral("tdo_ind_encabezados")).trimmed() == QLatin1String("S")) {
        out << centred(h.text(QStringLiteral("cia_descripcion")));
        out << QString(13, QLatin1Char(' ')) + centred(h.text(QStringLiteral("cia_slogan")));
        const QString address = h.text(QStringLiteral("loc_direccion"));
        // An address of 70 characters gives lines of 33, 33 and 4; text past 99 characters is
        // dropped.
        out << centred(address.left(kColumns));
        if (address.size() > kColumns)
            out << centred(address.mid(kColumns, kColumns));
        if (address.size() > 2 * kColumns)
            out << centred(address.mid(2 * kColumns, kColumns));
        out << centred(h.text(QStringLiteral("loc_telefono")));
    }
    if (ncfType)
        out << centred(QStringLiteral("RNC:") + h.text(QStringLiteral("cia_rnc")));
    out << QStringLiteral(" ");
    out << centred(h.text(QStringLiteral("tdo_descripcion")));
    out << QStringLiteral("Numero: ") + QString::number(data.number());
    out << QStringLiteral("Fecha.: ") + h.date(QStringLiteral("dev_fecha")).toString(QStringLiteral("dd/MM/yyyy"));

    const std::optional<Row> customer = customerOf(ctx, h);
    QString name = request.customerName;
    QString address = blankIf(customer, "clt_direccion");
    QString phone = blankIf(customer, "clt_telefono");
    QString id = blankIf(customer, "clt_rnc");
    if (const QString cedula = blankIf(customer, "clt_cedula"); !cedula.isEmpty())
        id = cedula;
    // A walk-in row replaces name, address and phone, blank or not, but its cédula fills the id
    // just when the customer gave none.
    if (const std::optional<Row> walkIn = walkInOf(ctx, h)) {
        name = walkIn->text(QStringLiteral("clt_nombres"));
        address = walkIn->text(QStringLiteral("clt_direccion")).trimmed();
        phone = walkIn->text(QStringLiteral("clt_telefono")).trimmed();
        if (id.isEmpty())
            id = walkIn->text(QStringLiteral("clt_cedula")).trimmed();
    }
    if (ncfType) {
        out << FindFiscalReceiptType(ctx, h.text(QStringLiteral("ncf_codigo")), true).text;
        out << QStringLiteral("NCF...: ") + h.text(QStringLiteral("dev_ncf"));
        out << QStringLiteral("NCF AFECTADO: ") + blankIf(invoiceOf(ctx, h), "fac_ncf");
        out << QString();
        out << QStringLiteral("Cliente: ") + name;
        if (!id.isEmpty())
            out << QStringLiteral("RNC...: ") + id;
    } else {
        out << QStringLiteral("Cliente: ") + name;
    }
    if (!address.isEmpty())
        out << address.left(kColumns);
    if (!phone.isEmpty())
        out << (QStringLiteral("Telefono: ") + phone).left(40);
    out << (QStringLiteral("Vendedor: ") + h.text(QStringLiteral("ven_nombre"))).left(40);
    out << QStringLiteral("Caja: ") + ReturnPrintedDrawer(request, data);
    out << QStringLiteral("Factura devuelta: ") + h.text(QStringLiteral("fac_codigo_referencia"));

    out << dashes() << QStringLiteral("Cantidad       Precio     Importe") << dashes();
    for (const Row& line : data.rows) {
        const Money tax = line.money(QStringLiteral("dde_impuesto"));
        // A tax of zero or less prints as exempt. The cut to 33 comes after the tax text is added,
        // so a description of 30 characters leaves room for 3 characters of it.
        const QString taxText = tax <= Money() ? QStringLiteral(" (ITBIS=Excento)")
                                               : QStringLiteral(" (ITBIS=") + tax.toDecimalText() + QLatin1Char(')');
        out << (line.text(QStringLiteral("art_descripcion")) + taxText).left(kColumns);
        const double quantity = line.number(QStringLiteral("dde_cantidad"));
        const Money price = Money::fromDouble(line.number(QStringLiteral("dde_precio")), Rounding::RoundTo2Decimals());
        // The columns take 5 + 1 + 12 + 1 + 11 = 30 characters as long as no value outgrows its
        // width, since padding does not cut.
        out << QString::number(quantity, 'f', 2).rightJustified(5, QLatin1Char(' ')) + QLatin1Char(' ') +
                   amount(price, 12) + QLatin1Char(' ') + amount(line.money(QStringLiteral("dde_bruto")), 11);
        const Money discount = line.money(QStringLiteral("dde_descuento"));
        if (discount > Money()) {
            // A zero quantity gives a unit discount of 0 instead of a division by zero. Example:
            // 10.00 off 4 units prints -2.50 and -10.00, and the line fills 10 + 11 + 12 = 33
            // characters.
            const Money perUnit =
                quantity == 0.0 ? Money() : discount.times(1.0 / quantity, Rounding::RoundTo2Decimals());
            out << QStringLiteral("Descuento ") + amount(-perUnit, 11) + amount(-discount, 12);
            out << QString();
        }
    }
    out << dashes() << QStringLiteral("Articulo(s): ***") + QString::number(data.rows.size()) + QStringLiteral("***")
        << QString();
    const QString currency = h.text(QStringLiteral("mon_codigo")) + QLatin1Char('$');
    out << QStringLiteral("      Sub Total: ") + currency + amount(h.money(QStringLiteral("dev_bruto")), 12);
    out << QStringLiteral("      Descuento: ") + currency + amount(h.money(QStringLiteral("dev_descuento")), 12);
    out << QStringLiteral("      Impuestos: ") + currency + amount(h.money(QStringLiteral("dev_impuesto")), 12);
    out << QStringLiteral("      Total....: ") + currency + amount(h.money(QStringLiteral("dev_neto")), 12);
    out << QString() << QStringLiteral("      Forma de Pago");
    const QString method = ctx.db.scalar(QStringLiteral("SELECT fpa_descripcion FROM formas_pago WHERE cia_codigo = ? AND "
                                                        "fpa_codigo = ?"),
                                         {h.text(QStringLiteral("cia_codigo")), h.text(QStringLiteral("fpa_codigo"))})
                               .toString();
    // 19 + 2 + 12 makes 33 characters; a longer method name is not cut and widens the line.
    out << method.leftJustified(19, QLatin1Char(' ')) + QStringLiteral(": ") +
               amount(h.money(QStringLiteral("dev_neto")), 12);
    out << QString();
    // The footer in three consecutive slices of 33.
    const QString footer = h.text(QStringLiteral("tdo_msg_pie_pagina"));
    // Three slices go out even when the text is shorter: 40 characters give lines of 33 and 7 and
    // an empty one. Text past 99 characters is dropped, and a blank footer adds nothing.
    if (!footer.trimmed().isEmpty())
        out << QString() << footer.left(kColumns) << footer.mid(kColumns, kColumns) << footer.mid(2 * kColumns, kColumns);
    return out;
}

std::unique_ptr<ReturnFiscalOutput> MakeReturnVmaxOutput(FiscalPrinterSetup& printer, ReturnVmaxWindowValues window)
{
    return std::make_unique<ReturnVmaxOutput>(printer, std::move(window));
}

}  // namespace quorbit
