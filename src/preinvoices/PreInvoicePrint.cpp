/*
 * Sends a saved pre-invoice or its ticket to the screen or to paper, and posts an unauthorised one
 * first when its type asks for that. Both entry points begin in CheckAndRead, which turns the
 * typed key into the document's rows or throws. PrintPreInvoice then chooses layout and device,
 * makes sure paper has a printer, posts through AuthorisePreInvoiceAtPrint, renders the posted
 * document again and sends it out. That order must stay: the posting is committed before the
 * output starts, so a printer failing afterwards can be reported but takes nothing back.
 */
#include "preinvoices/PreInvoicePrint.h"

#include "cash/DrawerMovements.h"
#include "cash/DrawerShift.h"
#include "output/PrintedDocumentNames.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "posting/PreInvoicePosting.h"
#include "preinvoices/PreInvoiceLoad.h"
#include "session/CodeLookups.h"
#include "session/ModuleParameters.h"

#include <QFileInfo>

namespace quorbit {

// A const at namespace scope is private to its source file by default; the extern declaration in
// the header is what lets other files use this text.
const QString kPreInvoicePrintOpenTransaction = QStringLiteral(
    "STOP!!! No se puede imprimir la prefactura mientras hay una transacción abierta. Termine o cancele primero la "
    "operación en curso.");

namespace {

const QString kNotFound = QStringLiteral("Transacción no encontrada.!");

// What a print reads of the document type.
struct PrintTypeFacts {
    bool countsInDrawer = false;      // tdo_ind_cuadre_caja
    bool authorisesAtPrint = false;   // tdo_autorizar_imprimir
    bool roll = false;                // tdo_formato_impresion "P"
};

PrintTypeFacts ReadPrintTypeFacts(SessionContext ctx, const QString& type)
{
    PrintTypeFacts f;
    const LookupResult found = FindDocumentType(ctx, type);
    // An unknown type keeps the defaults, all false: no cash box is demanded, nothing is posted at
    // print and the roll is not chosen.
    if (!found.found())
        return f;
    const Row& row = *found.row;
    f.countsInDrawer = row.flag(QStringLiteral("tdo_ind_cuadre_caja"));
    f.authorisesAtPrint = row.flag(QStringLiteral("tdo_autorizar_imprimir"));
    f.roll = row.text(QStringLiteral("tdo_formato_impresion")).trimmed().toUpper() == QLatin1String("P");
    return f;
}

QTime Now(const PreInvoiceOutput& output) { return output.clock ? output.clock() : QTime::currentTime(); }

// The checks every print and ticket begin with, and the document's rows.
struct CheckedRequest {
    QString type;
    qint64 number = 0;
    PrintTypeFacts facts;
    QList<Row> rows;
};

CheckedRequest CheckAndRead(SessionContext ctx, const PreInvoicePrintRequest& request)
{
    CheckedRequest c;
    c.type = request.documentType.trimmed();
    if (c.type.isEmpty())
        throw Refusal(QStringLiteral("Debe especificar un tipo de documento.")).withFocus(QStringLiteral("editTdo_codigo"));
    const QString numberText = request.numberText.trimmed();
    if (numberText.isEmpty())
        throw Refusal(QStringLiteral("Debe especificar un número de Pre-Factura."))
            .withFocus(QStringLiteral("editPrf_Codigo"));
    // Read before the cash box is checked, because the type decides whether one is needed. The box
    // as typed is what counts: the operator's own box, which PrintPreInvoice fills in later, does
    // not satisfy this check.
    c.facts = ReadPrintTypeFacts(ctx, c.type);
    if (c.facts.countsInDrawer && request.cashBox.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Debe especificar una caja.")).withFocus(QStringLiteral("editcaj_codigo"));
    // Text that is no whole number, such as "12a", leaves the rows empty and so ends in the same
    // refusal as a number that does not exist.
    bool whole = false;
    c.number = numberText.toLongLong(&whole);
    if (whole)
        c.rows = ReadPreInvoicePrintRows(ctx, c.type, c.number);
    if (c.rows.isEmpty())
        throw Refusal(kNotFound);
    return c;
}

// Paper with no printer to take it: said, and the preview offered instead. True when
// the print may go on.
bool PrinterThere(SessionContext ctx, const PreInvoiceOutput& output, const ReportDocument& document, bool maximised)
{
    if (!output.printerAvailable || output.printerAvailable())
        return true;
    if (ctx.prompt.confirm(QStringLiteral("No hay una impresora disponible para imprimir la prefactura. ¿Desea verla "
                                          "en pantalla?")) &&
        output.preview)
        output.preview(document, maximised);
    // False even when the preview was accepted: the caller stops here, and what the user saw is
    // the document as it stood before any posting.
    return false;
}

// A hook that was not given makes this do nothing, without an error. What a hook throws passes
// through to the caller.
void Output(const PreInvoiceOutput& output, const ReportDocument& document, bool toScreen, bool maximised)
{
    if (toScreen) {
        if (output.preview)
            output.preview(document, maximised);
    } else if (output.print) {
        output.print(document);
    }
}

}  // namespace

bool AuthorisePreInvoiceAtPrint(SessionContext ctx, const QString& documentType, qint64 number,
                                const QString& cashBox, const QTime& time)
{
    Database& db = ctx.db;
    const Session& s = ctx.session;
    // Tested before the transaction below is opened, so that this posting never becomes part of
    // another routine's commit or rollback.
    if (db.inTransaction())
        throw Refusal(kPreInvoicePrintOpenTransaction);
    const QString type = documentType.trimmed();
    const QString box = cashBox.trimmed();
    // Leaving before the commit, by returning false or by an exception, rolls back what was
    // written since here.
    Transaction tx(db);
    // Touching the row while it is pending and unauthorised locks it until the commit: a
    // second workstation printing it waits here, then finds it authorised.
    const int pending = db.execute(
        QStringLiteral("UPDATE prefacturas SET prf_indicador_autorizada = ? WHERE cia_codigo = ? AND loc_codigo = ? "
                       "AND tdo_codigo = ? AND prf_codigo = ? AND prf_estado = ? AND "
                       "COALESCE(prf_indicador_autorizada, ?) <> ?"),
        {QStringLiteral("N"), s.CurrentCompany, s.CurrentLocation, type, number, QStringLiteral("P"),
         QStringLiteral("N"), QStringLiteral("S")});
    // The update writes "N", so it authorises nothing by itself; it only tells whether the row
    // qualified, a null indicator counting as unauthorised. With no row touched, the key is
    // missing, the document is not pending or it is authorised already.
    if (pending == 0)
        return false;
    // Read after the row is locked, so that the lines posted are those of a document no other
    // print is posting at the same time.
    const QList<Row> rows = ReadPreInvoiceForPosting(ctx, type, number);
    PostPreInvoiceInventory(ctx, rows, box);
    if (ReadPrintTypeFacts(ctx, type).countsInDrawer) {
        // The stock has been posted by now, in the same transaction, so a refusal here, for
        // instance because the cash box is closed, undoes the stock as well.
        const QString shift = DrawerShiftOpenNow(ctx, box);
        const std::optional<Row> header = db.row(
            QStringLiteral("SELECT prf_fecha, prf_neto, mon_codigo, mon_tasa FROM prefacturas WHERE cia_codigo = ? "
                           "AND loc_codigo = ? AND tdo_codigo = ? AND prf_codigo = ?"),
            {s.CurrentCompany, s.CurrentLocation, type, number});
        DrawerMovement m;
        m.cia_codigo = s.CurrentCompany;
        m.loc_codigo = s.CurrentLocation;
        m.tdo_codigo = type;
        m.trs_numero = number;
        // One movement carries the whole net total, hence a single item.
        m.ccd_item = 1;
        m.usr_codigo = s.CurrentUser;
        m.caj_codigo = box;
        m.trs_fecha = header->date(QStringLiteral("prf_fecha"));
        m.trs_hora = DrawerMovementTime(time);
        m.trs_monto = header->money(QStringLiteral("prf_neto"));
        m.mon_codigo = header->text(QStringLiteral("mon_codigo")).trimmed();
        m.mon_tasa = header->number(QStringLiteral("mon_tasa"));
        // A stored rate of 0 or less is written as 1, so the movement has a positive rate.
        if (m.mon_tasa <= 0)
            m.mon_tasa = 1;
        m.fpa_codigo = CompanyCashForm(ctx);
        m.ccd_estado = QStringLiteral("A");
        m.ccd_turno = shift;
        // A movement left from before is replaced, never doubled.
        DeleteDrawerMovements(db, m.cia_codigo, m.loc_codigo, type, number);
        WriteDrawerMovement(db, m);
    }
    tx.commit();
    return true;
}

PreInvoicePrintResult PrintPreInvoice(SessionContext ctx, const PreInvoicePrintRequest& request,
                                      PreInvoicePrintLayouts& layouts, const PreInvoiceOutput& output)
{
    const CheckedRequest c = CheckAndRead(ctx, request);
    PreInvoicePrintResult result;
    result.cashBox = request.cashBox;
    // CheckAndRead throws when there are no rows, so a first one exists; the header's columns can
    // be read from it.
    const Row& first = c.rows.first();
    const bool unauthorised = !first.flag(QStringLiteral("prf_indicador_autorizada"));
    // Settled before the posting, which takes its cash box from the result. A box that was typed
    // is kept.
    if (unauthorised && result.cashBox.trimmed().isEmpty() && !request.operatorCashBox.trimmed().isEmpty())
        result.cashBox = request.operatorCashBox.trimmed();

    // The layout and its device.
    const std::optional<Row> billing = OpenModuleParameters(ctx, QStringLiteral("FAC"));
    const bool tulex = billing && billing->text(QStringLiteral("par_formato_impresion")).trimmed().toUpper() ==
                                      QLatin1String("TULEX");
    PreInvoicePrintLook look;
    look.showPrices = request.showPrices;
    look.printedAt = Now(output);
    // Stays true for the TULEX form, which therefore skips the printer check below.
    bool toScreen = true;
    if (tulex) {
        result.layout = PreInvoiceLayout::Tulex;
    } else if (request.pricesWithInterest) {
        result.layout = PreInvoiceLayout::Letter;
        toScreen = first.flag(QStringLiteral("tdo_vista_previa"));
        look.pricesWithInterest = true;
    } else {
        result.layout = c.facts.roll ? PreInvoiceLayout::Roll : PreInvoiceLayout::Letter;
        toScreen = first.flag(QStringLiteral("tdo_vista_previa"));
        look.showHeading = first.flag(QStringLiteral("tdo_ind_encabezados"));
        const QString logo = first.text(QStringLiteral("loc_logo")).trimmed();
        // A logo whose file is not there is left out and the print goes on without it.
        if (first.flag(QStringLiteral("tdo_ind_logo")) && !logo.isEmpty() && QFileInfo(logo).isFile())
            look.logoFile = logo;
    }
    const bool maximised = result.layout != PreInvoiceLayout::Roll;

    // Posting waits for the output to be sure; the document is then read again as posted.
    ReportDocument document = layouts.render(result.layout, c.rows, look);
    if (!toScreen && !PrinterThere(ctx, output, document, maximised)) {
        result.end = PreInvoicePrintEnd::NoPrinter;
        return result;
    }
    // The type is read anew instead of using c.facts, so its setting at this moment decides.
    if (unauthorised && ReadPrintTypeFacts(ctx, c.type).authorisesAtPrint) {
        try {
            // False when another workstation authorised the document in the meantime or it is no
            // longer pending. The rendering made above then goes out as it is, and a failure of
            // the output propagates.
            result.posted = AuthorisePreInvoiceAtPrint(ctx, c.type, c.number, result.cashBox, Now(output));
        } catch (const UserError& e) {
            // A UserError ends the print here, after the rollback; other exceptions go on to the
            // caller.
            ctx.prompt.warning(QStringLiteral("No se puede actualizar debido al siguiente mensaje: ") + e.text());
            result.end = PreInvoicePrintEnd::PostingFailed;
            return result;
        }
        if (result.posted) {
            const QList<Row> posted = ReadPreInvoicePrintRows(ctx, c.type, c.number);
            // Should the second reading bring no rows, the first rendering is kept and printed.
            if (!posted.isEmpty())
                document = layouts.render(result.layout, posted, look);
        }
    }
    try {
        Output(output, document, toScreen, maximised);
    } catch (const UserError& e) {
        // Posted and then not printed: the user learns both.
        if (!result.posted)
            throw;
        ctx.prompt.error(RecordedButNotPrintedMessage(PreInvoicePrintedKind(), c.type, c.number, e.text()));
        // The posted flag stays true, so the window can tell that the document was authorised
        // although its output failed.
        result.end = PreInvoicePrintEnd::OutputFailed;
    }
    return result;
}

PreInvoicePrintResult PreInvoiceTicket(SessionContext ctx, const PreInvoicePrintRequest& request, bool preview,
                                       PreInvoicePrintLayouts& layouts, const PreInvoiceOutput& output)
{
    const CheckedRequest c = CheckAndRead(ctx, request);
    PreInvoicePrintResult result;
    result.cashBox = request.cashBox;
    result.layout = PreInvoiceLayout::Ticket;
    // The default look is enough, as render takes nothing from it for the ticket.
    const ReportDocument document = layouts.render(PreInvoiceLayout::Ticket, c.rows, PreInvoicePrintLook{});
    // Whether the pre-invoice is authorised is not looked at: a ticket comes out either way and
    // changes nothing.
    if (!preview && !PrinterThere(ctx, output, document, false)) {
        result.end = PreInvoicePrintEnd::NoPrinter;
        return result;
    }
    Output(output, document, preview, false);
    return result;
}

}  // namespace quorbit
