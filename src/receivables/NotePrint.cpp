/*
 * Prints a note on account and keeps track of its first print and its reprints. PrintNoteOnAccount
 * checks the request, decides whether the user may print, renders the report, passes it to the
 * output hook and marks the note once the hook reports success. NoteReport takes the shorter path
 * of loading and rendering, with no prompts and no marks. Both end in render, which chooses
 * between a detailed layout with application lines and a summary without them. Layout and data are
 * tied by component name, so a label renamed in the layout must be renamed where its caption is
 * set.
 */
#include "receivables/NotePrint.h"

#include "output/LayoutComponents.h"
#include "output/PrintedDocumentNames.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "receivables/NoteOnAccount.h"
#include "receivables/ReceiptPrintData.h"
#include "receivables/ReceiptPrintLayouts.h"
#include "session/AuditLog.h"
#include "session/TextHelpers.h"

namespace quorbit {

namespace {

using layout::field;
using layout::label;

// Printable width in millimetres: the 215.9 page less two margins of 6.35 leaves 203.2. A change
// to the page or margins in widePage has to be carried over here.
constexpr double kWide = 203.2;
constexpr double kHalfLetterMm = 139.7;
constexpr double kLetterMm = 279.4;
const QString kLineAmount = QStringLiteral("#,###,##0.00");
const QString kDate = QStringLiteral("dd/MM/yyyy");
const auto kRight = ReportAlign::Right;
const auto kCenter = ReportAlign::Center;

ReportPageSetup widePage(double heightMm) { return {QSizeF(215.9, heightMm), {6.35, 6.35, 6.35, 6.35}, false}; }

PrintedDocumentKind NoteKind() { return {QStringLiteral("nota"), true}; }

// The same classes as NoteType::appliesWholeAmount, tested on the bare class text because the
// print data holds no NoteType. The two lists must stay in step.
bool appliesWholeAmount(const QString& kind)
{
    return kind == u"FT" || kind == u"RE" || kind == u"OI";
}

// The header of both reports: heading, customer, the note's own data and the reprint
// marks; `n` suffixes the names.
void addNoteHeader(ReportBand& header, const QString& n)
{
    // The suffix, "1" for the detailed report and "2" for the summary, has to be the one given to
    // fillHeader, which finds these components by the same names.
    AddReceiptHeading(header, n);
    header.add(label("lblDatosCliente" + n, QStringLiteral("Datos del Cliente"), 0, 35, 60, ReportAlign::Left, true));
    header.add(field("dbClt_Codigo" + n, "clt_codigo", 0, 39, 20));
    // Labels created with an empty caption are placeholders that fillHeader fills; the fields take
    // their value from the record by column name.
    header.add(label("lblNombreCliente" + n, {}, 20, 39, 95));
    header.add(label("lblDireccion" + n, {}, 0, 43, 115));
    header.add(label("lblRnc" + n, QStringLiteral("RNC:"), 0, 47, 10));
    header.add(label("lblCltRnc" + n, {}, 10, 47, 40));
    header.add(label("lblCedula" + n, QStringLiteral("Cedula:"), 52, 47, 12));
    header.add(label("lblCltCedula" + n, {}, 64, 47, 30));
    header.add(label("lblTelefonoCliente" + n, QStringLiteral("Telefono:"), 0, 51, 15));
    header.add(label("lblCltTelefono" + n, {}, 15, 51, 40));
    header.add(label("lblDatosDocumento" + n, QStringLiteral("Datos del Documento"), 120, 35, 60, ReportAlign::Left, true));
    header.add(label("lblConcepto" + n, QStringLiteral("Concepto:"), 120, 39, 16));
    // The width runs from the column's start at 136 to the right margin, which leaves 67.2.
    header.add(field("dbCxc_Concepto" + n, "cxc_concepto", 136, 39, kWide - 136));
    header.add(label("lblNcf" + n, QStringLiteral("NCF:"), 120, 43, 16));
    header.add(field("dbCxc_Ncf" + n, "cxc_ncf", 136, 43, 50));
    header.add(label("lblCapMonto" + n, QStringLiteral("Monto:"), 120, 47, 16));
    header.add(field("dbCxc_Monto_Original" + n, "cxc_monto_original", 136, 47, 35, kLineAmount));
    header.add(label("lblReferencia" + n, QStringLiteral("Referencia:"), 120, 51, 16));
    header.add(field("dbCxc_Referencia" + n, "cxc_referencia", 136, 51, kWide - 136));
    header.add(label("lblHora" + n, QStringLiteral("Hora:"), 120, 55, 16));
    header.add(label("lblCxcHora" + n, {}, 136, 55, 30));
    header.add(layout::memo(label("lblMontoLetras" + n, {}, 0, 59, kWide)));
    // This mark and the one beside it stay empty on a first print.
    header.add(label("lblReimpresion" + n, {}, 0, 65, 30, ReportAlign::Left, true));
    header.add(label("lblReimpresoPor" + n, {}, 30, 65, 80));
    header.add(label("lblFechaImp" + n, {}, 120, 65, 40));
    header.add(label("lblHoraImp" + n, {}, 160, 65, 40));
}

// Holds both layouts. A new object is built for each render, so captions set for one note cannot
// carry over to the next.
struct NoteLayouts {
    ReportLayout detailed{QStringLiteral("ppReport1"), widePage(kHalfLetterMm)};
    ReportLayout summary{QStringLiteral("ppReport2"), widePage(kHalfLetterMm)};

    NoteLayouts()
    {
        ReportBand& header = detailed.addBand(BandKind::PageHeader, QStringLiteral("ppHeaderBand1"), 76);
        header.growHeight = true;
        addNoteHeader(header, QStringLiteral("1"));
        // The titles sit at 71, under the last header row at 65 and inside the band's height of
        // 76. Their positions and widths repeat those of the detail fields below, so a column has
        // to be moved in both places.
        const double ty = 71;
        header.add(label("lblTipo1", QStringLiteral("Tipo"), 0, ty, 14, ReportAlign::Left, true));
        header.add(label("lblFactura1", QStringLiteral("Factura"), 14, ty, 20, kRight, true));
        header.add(label("lblPagare1", QStringLiteral("Pagare"), 36, ty, 14, kRight, true));
        header.add(label("lblVence1", QStringLiteral("Vence"), 52, ty, 20, kRight, true));
        header.add(label("lblPendiente1", QStringLiteral("Pendiente"), 74, ty, 24, kRight, true));
        header.add(label("lblCargo1", QStringLiteral("Cargo"), 100, ty, 22, kRight, true));
        header.add(label("lblAplicado1", QStringLiteral("Aplicado"), 124, ty, 24, kRight, true));
        header.add(label("lblBalance1", QStringLiteral("Balance"), 150, ty, 24, kRight, true));
        header.add(label("lblDescuento1", QStringLiteral("Descuento"), 176, ty, 26, kRight, true));

        // A band of no height, there to open the group. Breaking on cxc_codigo places the matching
        // footer after the note's lines.
        ReportBand& group = detailed.addBand(BandKind::GroupHeader, QStringLiteral("ppGroupHeaderBand1"), 0);
        group.breakField = QStringLiteral("cxc_codigo");
        ReportBand& detail = detailed.addBand(BandKind::Detail, QStringLiteral("ppDetailBand1"), 4.5);
        detail.add(field("dbTdo_Codigo_Referencia", "tdo_codigo_referencia", 0, 0, 14));
        detail.add(field("dbCxc_Codigo_Referencia", "cxc_codigo_referencia", 14, 0, 20, {}, kRight));
        detail.add(field("dbPag_Codigo_Referencia", "pag_codigo_referencia", 36, 0, 14, {}, kRight));
        detail.add(field("dbDcc_Fecha_Vence", "dcc_fecha_vence", 52, 0, 20, kDate, kRight));
        // Neither this column nor "descuento" is taken straight from the stored line: render adds
        // both to each record under these names.
        detail.add(field("dbPendiente", "pendiente", 74, 0, 24, kLineAmount, kRight));
        detail.add(field("dbDcc_Cargo", "dcc_cargo", 100, 0, 22, kLineAmount, kRight));
        detail.add(field("dbDcc_Monto", "dcc_monto", 124, 0, 24, kLineAmount, kRight));
        detail.add(field("dbDcc_Balance_Actual", "dcc_balance_actual", 150, 0, 24, kLineAmount, kRight));
        detail.add(field("dbDescuento", "descuento", 176, 0, 26, kLineAmount, kRight));

        // Carries the customer's pending balance. render hides the whole band when the options do
        // not ask for it.
        ReportBand& footer = detailed.addBand(BandKind::GroupFooter, QStringLiteral("ppGroupFooterBand1"), 6);
        footer.breakField = QStringLiteral("cxc_codigo");
        footer.add(label("lblCapBalancePendiente1", QStringLiteral("Balance Pendiente:"), 110, 1, 38, kRight, true));
        footer.add(label("lblBalancePendiente1", {}, 150, 1, 24, kRight, true));

        ReportBand& signatures = detailed.addBand(BandKind::Summary, QStringLiteral("ppSummaryBand1"), 24);
        AddSignatureLine(signatures, QStringLiteral("Cajero1"), QStringLiteral("Cajero(a)"), 10, 14, 70);
        signatures.add(label("lblUsuario1", {}, 10, 19, 70, kCenter));
        // Starting 80 from the right edge with a width of 70 leaves 10 free, the same gap the
        // cashier's line has on the left.
        AddSignatureLine(signatures, QStringLiteral("Cliente1"), QStringLiteral("Cliente"), kWide - 80, 14, 70);

        // Four less in height than the detailed header, since there are no column titles. This
        // report has no detail band at all.
        ReportBand& header2 = summary.addBand(BandKind::PageHeader, QStringLiteral("ppHeaderBand2"), 72);
        header2.growHeight = true;
        addNoteHeader(header2, QStringLiteral("2"));
        ReportBand& signatures2 = summary.addBand(BandKind::Summary, QStringLiteral("ppSummaryBand2"), 24);
        AddSignatureLine(signatures2, QStringLiteral("Cajero2"), QStringLiteral("Cajero(a)"), 10, 14, 70);
        signatures2.add(label("lblUsuario2", {}, 10, 19, 70, kCenter));
        AddSignatureLine(signatures2, QStringLiteral("Cliente2"), QStringLiteral("Cliente"), kWide - 80, 14, 70);
    }
};

// Trims the type here because NoteReport passes it on as received.
std::optional<ReceiptPrintData> noteData(SessionContext ctx, const QString& type, qint64 number)
{
    return LoadReceiptPrintData(ctx, type.trimmed(), number);
}

// An empty reprintedBy stands for a first print and leaves the reprint marks blank. The print date
// and time are set in both cases.
void fillHeader(ReportLayout& l, const QString& n, const ReceiptPrintData& data, const QDateTime& at,
                const QString& reprintedBy)
{
    const Row& h = data.header;
    l.component("lblCobCodigo" + n).caption = QLatin1Char('(') + h.text(QStringLiteral("cob_codigo")) + QLatin1Char(')');
    l.component("lblNombreCliente" + n).caption = data.customerName();
    l.component("lblDireccion" + n).caption = h.text(QStringLiteral("clt_direccion_cliente"));
    l.component("lblCltRnc" + n).caption = h.text(QStringLiteral("clt_rnc"));
    l.component("lblCltCedula" + n).caption = h.text(QStringLiteral("clt_cedula"));
    l.component("lblCltTelefono" + n).caption = h.text(QStringLiteral("clt_telefono"));
    l.component("lblMontoLetras" + n).caption = AmountInWords(true, h.money(QStringLiteral("cxc_monto_original")));
    const bool reprint = !reprintedBy.isEmpty();
    l.component("lblReimpresion" + n).caption = reprint ? QStringLiteral("Reimpresion") : QString();
    l.component("lblReimpresoPor" + n).caption = reprint ? QStringLiteral("ReImpresa por: ") + reprintedBy : QString();
    l.component("lblFechaImp" + n).caption = QStringLiteral("Fecha Imp: ") + at.date().toString(kDate);
    l.component("lblHoraImp" + n).caption = QStringLiteral("Hora Imp: ") + at.time().toString(QStringLiteral("hh:mm:ss"));
    // This label is in the signature band, not in the header, but follows the same suffix.
    l.component("lblUsuario" + n).caption = h.text(QStringLiteral("usr_codigo_add"));
    // The time the note was made, as the clock shows it.
    l.component("lblCxcHora" + n).caption = h.text(QStringLiteral("cxc_hora_add")).trimmed().left(8);
}

// Does not change the database. Its caller decides beforehand whether printing is allowed and
// whose name goes on a reprint.
ReportDocument render(SessionContext ctx, const ReceiptPrintData& data, const NotePrintOptions& options,
                      const QString& reprintedBy)
{
    NoteLayouts layouts;
    const Row& h = data.header;
    // "M" selects the half-letter height of 139.7; other values, a blank included, give the full
    // 279.4. The width is the same for both.
    const bool half = h.text(QStringLiteral("tdo_formato_impresion")).trimmed().toUpper() == u"M";
    // A time given in the options takes precedence, and the clock is used when none is set.
    const QDateTime at = options.printedAt.isValid() ? options.printedAt : QDateTime::currentDateTime();
    const bool credit = h.text(QStringLiteral("tdo_debito_credito")).trimmed().toUpper() == u"C";
    ReportDocument doc;
    if (appliesWholeAmount(data.documentClass())) {
        ReportLayout& l = layouts.summary;
        l.page.sizeMm.setHeight(half ? kHalfLetterMm : kLetterMm);
        fillHeader(l, QStringLiteral("2"), data, at, reprintedBy);
        // The summary is rendered from a single record, the header row itself.
        doc = l.render({h});
    } else {
        ReportLayout& l = layouts.detailed;
        l.page.sizeMm.setHeight(half ? kHalfLetterMm : kLetterMm);
        fillHeader(l, QStringLiteral("1"), data, at, reprintedBy);
        l.band(QStringLiteral("ppGroupFooterBand1")).visible = options.printBalance;
        // The balance query runs only when its band will be shown.
        if (options.printBalance)
            l.component(QStringLiteral("lblBalancePendiente1")).caption =
                NotePendingBalance(ctx, h.text(QStringLiteral("clt_codigo"))).toText(2);
        QList<QVariantMap> rows;
        for (const Row& line : data.lines) {
            // Each record starts as a copy of the header row, so header fields resolve on every
            // line. Line columns are inserted afterwards and replace header columns of the same
            // name.
            QVariantMap record = h;
            for (auto it = line.constBegin(); it != line.constEnd(); ++it)
                record.insert(it.key(), it.value());
            // What the instalment owed before the line: its balance after, with the
            // line's effect taken back.
            const Row r(record);
            // A credit note with 60.00 left after applying 40.00 and a discount of 5.00 shows
            // 105.00 as pending; a debit note with 140.00 left after adding 40.00 shows 100.00.
            // The discount counts for credit notes alone.
            const Money effect = r.money(QStringLiteral("dcc_monto")) + (credit ? r.money(QStringLiteral("dcc_descuento")) : Money());
            const Money after = r.money(QStringLiteral("dcc_balance_actual"));
            record.insert(QStringLiteral("pendiente"), (credit ? after + effect : after - effect).toVariant());
            record.insert(QStringLiteral("descuento"), r.money(QStringLiteral("dcc_descuento")).toVariant());
            rows << record;
        }
        // A note without lines still prints its header, through one record made of the header row.
        if (rows.isEmpty())
            rows << h;
        doc = l.render(rows);
    }
    doc.name = PrintedDocumentTitle(NoteKind(), data.type(), data.number());
    return doc;
}

// Using up the reprint request and setting the mark share one transaction, so that one is not kept
// without the other. The update has no item condition and therefore marks all the note's rows.
void markPrinted(SessionContext ctx, const QString& type, qint64 number, bool useRequest)
{
    Transaction tx(ctx.db);
    if (useRequest)
        UpdateAutorizacionReImpresion(ctx, type, number);
    ctx.db.execute(QStringLiteral("UPDATE transacciones_cxc SET cxc_ind_impresa = 'S' WHERE cia_codigo = ? "
                                  "AND loc_codigo = ? AND tdo_codigo = ? AND cxc_codigo = ?"),
                   {ctx.session.CurrentCompany, ctx.session.CurrentLocation, type, number});
    tx.commit();
}

// A missing user row, a blank or a value other than "S" means no.
bool userMayReprint(SessionContext ctx)
{
    return ctx.db
               .scalar(QStringLiteral("SELECT usr_reimprimir_cxc FROM usuarios WHERE usr_codigo = ?"),
                       {ctx.session.CurrentUser})
               .toString()
               .trimmed()
               .toUpper()
           == u"S";
}

}  // namespace

// Starts from the posted balances of the customer's debit-side documents and then applies what
// unposted documents will do. With 3,000.00 posted and an unposted receipt of 800.00 plus a
// discount of 50.00, the result is 2,150.00.
Money NotePendingBalance(SessionContext ctx, const QString& customer)
{
    const QVariantList where{ctx.session.CurrentCompany, ctx.session.CurrentLocation, customer.trimmed()};
    Money balance = Money::fromVariant(ctx.db.scalar(
        QStringLiteral("SELECT SUM(t.cxc_balance) FROM transacciones_cxc t INNER JOIN tipos_documentos tdo "
                       "ON tdo.cia_codigo = t.cia_codigo AND tdo.tdo_codigo = t.tdo_codigo "
                       "WHERE t.cia_codigo = ? AND t.loc_codigo = ? AND t.clt_codigo = ? AND t.cxc_estado = 'A' "
                       "AND tdo.tdo_debito_credito = 'D' AND tdo.tdo_tipo IN ('FT', 'CD') AND t.cxc_balance > 0"),
        where));
    // Joining on cxc_item = 1 keeps one header row per document. Without it, a document with three
    // rows would have its detail amounts summed three times.
    const QList<Row> unposted = ctx.db.rows(
        QStringLiteral("SELECT tdo.tdo_debito_credito AS lado, SUM(d.dcc_monto) AS monto, "
                       "SUM(d.dcc_monto + COALESCE(d.dcc_descuento, 0)) AS con_descuento "
                       "FROM transacciones_cxc_detalle d INNER JOIN transacciones_cxc t "
                       "ON t.cia_codigo = d.cia_codigo AND t.loc_codigo = d.loc_codigo AND t.tdo_codigo = d.tdo_codigo "
                       "AND t.cxc_codigo = d.cxc_codigo AND t.cxc_item = 1 "
                       "INNER JOIN tipos_documentos tdo ON tdo.cia_codigo = t.cia_codigo AND tdo.tdo_codigo = t.tdo_codigo "
                       "WHERE t.cia_codigo = ? AND t.loc_codigo = ? AND t.clt_codigo = ? "
                       "AND t.cxc_estado NOT IN ('A', 'R') AND tdo.tdo_tipo IN ('RI', 'NC', 'ND', 'DV') "
                       "GROUP BY tdo.tdo_debito_credito"),
        where);
    // Debit-side documents add their amount without the discount. Any other side, a blank one
    // included, subtracts the amount with its discount.
    for (const Row& r : unposted) {
        if (r.text(QStringLiteral("lado")).trimmed().toUpper() == u"D")
            balance += r.money(QStringLiteral("monto"));
        else
            balance -= r.money(QStringLiteral("con_descuento"));
    }
    // Small positive balances read as zero: 499.99 becomes 0.00, while 500.00 is kept. A negative
    // balance is returned as it is.
    if (balance > Money() && balance < Money::fromWhole(500))
        return Money();
    return balance;
}

// Unlike PrintNoteOnAccount, it reports a note that is not found by throwing a Refusal instead of
// showing a warning.
ReportDocument NoteReport(SessionContext ctx, const QString& documentType, qint64 number, const NotePrintOptions& options,
                          const QString& reprintedBy)
{
    const std::optional<ReceiptPrintData> data = noteData(ctx, documentType, number);
    if (!data)
        throw Refusal(QStringLiteral("Documento no encontrado. Por favor verifique."));
    return render(ctx, *data, options, reprintedBy);
}

// The returned result tells how far printing got. Bad input and denied reprints end with a warning
// and an early return; an open transaction is the one case this function itself refuses by
// throwing.
NotePrintResult PrintNoteOnAccount(SessionContext ctx, const QString& documentType, const QString& numberText,
                                   const NotePrintOptions& options, const NotePrintHooks& hooks)
{
    // Comes first because the prompts and the printing below should not hold a transaction open,
    // and markPrinted starts its own at the end.
    if (ctx.db.inTransaction())
        throw Refusal(QStringLiteral("No se puede imprimir mientras otra transacción está en curso."));
    NotePrintResult result;
    const QString type = documentType.trimmed();
    // Shows the warning and returns the result as filled so far, so fields set before the refusal,
    // such as summary, are kept.
    const auto refuse = [&](const QString& text) {
        ctx.prompt.message(text, Prompt::Kind::Warning);
        return result;
    };
    if (type.isEmpty())
        return refuse(QStringLiteral("Debe especificar un tipo de documento."));
    if (numberText.trimmed().isEmpty())
        return refuse(QStringLiteral("Debe especificar un número de documento."));
    bool whole = false;
    // The same rule as NoteNumber, shown as a warning here. Blank text was refused above, so it
    // does not pass as 0.
    const qint64 number = numberText.trimmed().toLongLong(&whole);
    if (!whole || number <= 0)
        return refuse(QStringLiteral("El número de transacción debe ser un número entero."));
    const std::optional<ReceiptPrintData> data = noteData(ctx, type, number);
    if (!data)
        return refuse(QStringLiteral("Documento no encontrado. Por favor verifique."));
    const Row& h = data->header;
    result.summary = appliesWholeAmount(data->documentClass());
    // Taken before printing, because markedPrinted at the end must tell whether the note was
    // unmarked when this call began.
    const bool printed = data->printed();

    QString reprintedBy;
    bool useRequest = false;
    // The two kinds of note follow different reprint rules: a summary needs a user or supervisor
    // with the reprint right, a detailed note needs a pending request.
    if (result.summary) {
        if (printed) {
            if (userMayReprint(ctx)) {
                reprintedBy = ctx.session.CurrentUser;
            } else {
                // With no hook installed, or when the hook returns no user, printing ends without
                // a message.
                const std::optional<Row> approver = hooks.askSupervisor ? hooks.askSupervisor() : std::nullopt;
                if (!approver)
                    return result;
                if (approver->text(QStringLiteral("usr_reimprimir_cxc")).trimmed().toUpper() != u"S")
                    return refuse(QStringLiteral("Este usuario no puede reimprimir documentos."));
                // A supervisor's reprint is signed with the user's name, while a user's own
                // reprint carries the user code.
                reprintedBy = approver->text(QStringLiteral("usr_nombre"));
            }
        }
    } else {
        // Tested before the reprint rules: a type that demands posting first blocks even the first
        // print until the state is "A". Notes of the summary classes do not reach this check.
        if (h.text(QStringLiteral("tdo_autorizar_imprimir")).trimmed().toUpper() == u"S" && data->state() != u"A") {
            // Set before the question is asked, so a declined offer also ends as RequestOffered;
            // requestSent tells the two outcomes apart.
            result.end = NotePrintEnd::RequestOffered;
            ctx.prompt.message(QStringLiteral("STOP!!! Antes de imprimir, debe actualizar esta transacción."),
                               Prompt::Kind::Warning);
            if (!ctx.prompt.confirm(QStringLiteral("Desea enviar una solicitud de actualización?")))
                return result;
            // Lines of the comment are separated by a carriage return alone, and two in a row
            // leave an empty line between the parts.
            const QString cr = QStringLiteral("\r");
            const QString comment =
                QStringLiteral("Enviada por [") + ctx.session.CurrentUser + QStringLiteral("].") + cr
                + QStringLiteral("De fecha: ") + h.date(QStringLiteral("cxc_fecha")).toString(kDate) + cr + cr
                + QStringLiteral("Cliente: (") + h.text(QStringLiteral("clt_codigo")).trimmed() + QStringLiteral(") ")
                + data->customerName() + cr + cr + QStringLiteral("Monto: RD$")
                + h.money(QStringLiteral("cxc_monto_original")).toText(2) + cr + cr + QStringLiteral("Concepto: ")
                + h.text(QStringLiteral("cxc_concepto"));
            LogProcess(ctx, QStringLiteral("solicitudautorizacion"), type, QString::number(number), comment, true);
            ctx.prompt.message(QStringLiteral("Solicitud enviada correctamente."));
            result.requestSent = true;
            return result;
        }
        if (printed) {
            reprintedBy = ctx.session.CurrentUser;
            // Without a pending request nothing is printed: the note's details go to the hook, if
            // there is one, and the result is ReprintRequested either way.
            if (!GetSolicitudPendiente(ctx, type, number)) {
                ReprintRequest request;
                request.documentType = type;
                request.documentDescription = h.text(QStringLiteral("tdo_descripcion"));
                request.number = number;
                request.dateText = h.date(QStringLiteral("cxc_fecha")).toString(kDate);
                request.customer = QLatin1Char('(') + h.text(QStringLiteral("clt_codigo")).trimmed()
                                   + QStringLiteral(") ") + data->customerName();
                request.amount = h.money(QStringLiteral("cxc_monto_original"));
                if (hooks.showReprintFrame)
                    hooks.showReprintFrame(request);
                result.end = NotePrintEnd::ReprintRequested;
                return result;
            }
            // Only noted at this point. The request is used up after the output succeeds, so a
            // failed print leaves it available for another try.
            useRequest = true;
        }
    }

    result.reprintedBy = reprintedBy;
    const ReportDocument doc = render(ctx, *data, options, reprintedBy);
    result.end = NotePrintEnd::Output;
    // A missing hook counts as not having reached the printer, so the note stays unmarked. The end
    // is Output even then; reachedPrinter holds the real outcome.
    result.reachedPrinter = hooks.outputReport ? hooks.outputReport(doc) : false;
    if (result.reachedPrinter) {
        // The request is used up with the mark, once the note is on paper.
        markPrinted(ctx, type, number, useRequest);
        // True for a first print only, although markPrinted sets the same mark again on a reprint.
        result.markedPrinted = !printed;
        result.requestUsed = useRequest;
    }
    return result;
}

}  // namespace quorbit
