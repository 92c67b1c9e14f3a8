/*
 * Takes an invoice from the print button to its printed layouts. btnImprimirClick loads the stored
 * invoice, refuses what may not be printed, posts it when its type asks for that, controls
 * reprints, issues the e-CF, and then picks the layout from the document type's model and format.
 * Along the way it fills one InvoicePrintSettings with captions, visibility and font styles keyed
 * by component name, which ApplyPrintSettings puts onto a layout. Screens, printers and mail are
 * reached through hooks, and the outcome is gathered in one InvoicePrintResult. The order matters:
 * later steps rely on the invoice as reloaded after posting and on the e-CF state after issuing.
 */
#include "invoicing/InvoicePrintFlow.h"

#include "ecf/EcfIssue.h"
#include "ecf/EcfStateRecord.h"
#include "output/FiscalPrinterNumbers.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "session/AuditLog.h"
#include "session/CodeLookups.h"
#include "posting/InvoicePosting.h"
#include "session/TextHelpers.h"

#include <QFile>

#include <stdexcept>

namespace quorbit {

namespace {


// An invoice row joined with its type, location and company columns. The line count decides
// whether page footers are shown.
struct Invoice {
    Row row;
    int lineCount = 0;
};

// The inner joins mean that an invoice whose type, location or company row is missing also counts
// as not found. btnImprimirClick calls this a second time after posting, to see the new state.
std::optional<Invoice> LoadInvoice(SessionContext ctx, const QString& type, qint64 number)
{
    const Session& s = ctx.session;
    const std::optional<Row> row = ctx.db.row(
        QStringLiteral("SELECT f.*, t.tdo_vista_previa, t.tdo_ind_ncf, t.tdo_ind_logo, t.tdo_formato_impresion, "
                       "t.tdo_modelo_impresion, t.tdo_autorizar_imprimir, t.tdo_afecta_cxc, l.loc_rnc, l.loc_logo, "
                       "c.cia_email FROM facturas f "
                       "INNER JOIN tipos_documentos t ON t.cia_codigo = f.cia_codigo AND t.tdo_codigo = f.tdo_codigo "
                       "INNER JOIN localidades l ON l.cia_codigo = f.cia_codigo AND l.loc_codigo = f.loc_codigo "
                       "INNER JOIN companias c ON c.cia_codigo = f.cia_codigo "
                       "WHERE f.cia_codigo = ? AND f.loc_codigo = ? AND f.tdo_codigo = ? AND f.fac_codigo = ?"),
        {s.CurrentCompany, s.CurrentLocation, type, number});
    if (!row)
        return std::nullopt;
    const int lines =
        ctx.db
            .scalar(QStringLiteral("SELECT COUNT(*) FROM facturas_detalle WHERE cia_codigo = ? AND loc_codigo = ? AND "
                                   "tdo_codigo = ? AND fac_codigo = ?"),
                    {s.CurrentCompany, s.CurrentLocation, type, number})
            .toInt();
    // An invoice without lines is not found, as the line query of the screen finds none.
    if (lines == 0)
        return std::nullopt;
    return Invoice{*row, lines};
}

// The payment memo: code in 6, description in 20 and "$" + amount in 14 characters,
// each left-aligned and cut when longer.
QStringList PaymentMemo(SessionContext ctx, const QString& type, qint64 number)
{
    const Session& s = ctx.session;
    QStringList memo;
    // COALESCE keeps payment forms whose state is null: a bare NOT IN would yield null for them
    // and drop the row.
    const QList<Row> rows = ctx.db.rows(
        QStringLiteral("SELECT ffp.fpa_codigo, fp.fpa_descripcion, ffp.fpa_monto FROM facturas_formas_pago ffp "
                       "INNER JOIN formas_pago fp ON fp.cia_codigo = ffp.cia_codigo AND fp.fpa_codigo = ffp.fpa_codigo "
                       "WHERE ffp.cia_codigo = ? AND ffp.loc_codigo = ? AND ffp.tdo_codigo = ? AND ffp.fac_codigo = ? "
                       "AND COALESCE(fp.fpa_estado, '') NOT IN ('N', 'R') ORDER BY ffp.fpa_item"),
        {s.CurrentCompany, s.CurrentLocation, type, number});
    // Each memo line is 6 + 20 + 14 = 40 characters, so the columns line up in a fixed-width font.
    for (const Row& r : rows)
        memo << PadText(QLatin1Char(' '), r.text("fpa_codigo"), 2, 6) +
                    PadText(QLatin1Char(' '), r.text("fpa_descripcion"), 2, 20) +
                    PadText(QLatin1Char(' '), QStringLiteral("$") + r.money("fpa_monto").toText(2), 2, 14);
    return memo;
}

}  // namespace

// Names that the layout does not have are skipped, so one settings object can carry entries for
// several layouts. Components without an entry keep what the layout gives them.
void ApplyPrintSettings(ReportLayout& layout, const InvoicePrintSettings& settings)
{
    for (auto it = settings.captions.begin(); it != settings.captions.end(); ++it)
        if (ReportComponent* c = layout.find(it.key()))
            c->caption = it.value();
    // A name is tried as a component first and as a band only when no component has it, so a
    // component hides a band of the same name. The lookup of a band throws for an unknown name,
    // unlike find, which gives null.
    for (auto it = settings.visible.begin(); it != settings.visible.end(); ++it) {
        if (ReportComponent* c = layout.find(it.key())) {
            c->visible = it.value();
            continue;
        }
        try {
            layout.band(it.key()).visible = it.value();
        } catch (const std::out_of_range&) {
            // A band of another layout.
        }
    }
    // An entry sets both attributes: "bold" switches underline off, and an empty style clears the
    // two. That differs from having no entry, which leaves the font alone.
    for (auto it = settings.fontStyle.begin(); it != settings.fontStyle.end(); ++it) {
        if (ReportComponent* c = layout.find(it.key())) {
            c->font.bold = it.value().contains(QLatin1String("bold"));
            c->font.underline = it.value().contains(QLatin1String("underline"));
        }
    }
}

// Splits the customer's open debit invoices by their age on the invoice date and returns the
// amounts as captions keyed by label name. The invoice being printed is kept apart from the age
// groups. The document type has to come trimmed, because it is compared with trimmed database
// text.
QMap<QString, QString> CustomerBalanceByAge(SessionContext ctx, const QString& customer, const QDate& invoiceDate,
                                            const QString& documentType, qint64 number, const QString& invoiceState,
                                            Money gross)
{
    const Session& s = ctx.session;
    Money thisInvoice, days30, days60, days90, more120;
    // There is no filter on location, so the customer's debt in the whole company counts. Balances
    // of 0.50 or less are left out as settled.
    const QList<Row> rows = ctx.db.rows(
        QStringLiteral("SELECT cxc.loc_codigo, cxc.tdo_codigo, cxc.cxc_codigo, cxc.cxc_fecha, cxc.cxc_balance FROM "
                       "transacciones_cxc cxc INNER JOIN tipos_documentos tdo ON tdo.cia_codigo = cxc.cia_codigo AND "
                       "tdo.tdo_codigo = cxc.tdo_codigo WHERE cxc.cia_codigo = ? AND cxc.clt_codigo = ? AND "
                       "cxc.cxc_balance > 0.5 AND tdo.tdo_tipo = 'FT' AND tdo.tdo_debito_credito = 'D'"),
        {s.CurrentCompany, customer});
    for (const Row& r : rows) {
        const Money balance = r.money("cxc_balance");
        // Numbers repeat between locations and types, so all three must match. Without the
        // continue this invoice would be counted twice in the total, once on its own and once in
        // an age group.
        if (r.text("loc_codigo").trimmed() == s.CurrentLocation && r.text("tdo_codigo").trimmed() == documentType &&
            r.integer("cxc_codigo") == number) {
            thisInvoice = balance;
            continue;
        }
        // Ages up to 59 days go to the first group, 60 to 89 to the second, 90 to 119 to the
        // third, and 120 or more to the last. A balance 75 days old lands in days60. One dated
        // after the invoice has a negative age and lands in the first group.
        const qint64 age = r.date("cxc_fecha").daysTo(invoiceDate);
        if (age < 60)
            days30 += balance;
        else if (age < 90)
            days60 += balance;
        else if (age < 120)
            days90 += balance;
        else
            more120 += balance;
    }
    // An invoice not yet posted is not in receivables: its gross amount stands for it.
    if (invoiceState.trimmed().toUpper() != QLatin1String("A"))
        thisInvoice = gross;
    // The 120-day label is fixed at zero because balances of 120 days or more are all in
    // lblmas120dias. With 100 for this invoice and 50, 20, 0 and 30 in the groups, lblBalance
    // shows 200.
    return {{"lblfactura", thisInvoice.toText(2)},
            {"lbl30dias", days30.toText(2)},
            {"lbl60dias", days60.toText(2)},
            {"lbl90dias", days90.toText(2)},
            {"lbl120dias", QStringLiteral("0.00")},
            {"lblmas120dias", more120.toText(2)},
            {"lblBalance", (thisInvoice + days30 + days60 + days90 + more120).toText(2)}};
}

// Runs the whole print and reports how it ended. A return before finish leaves the invoice
// unmarked, but what was already committed, such as the posting, stays.
InvoicePrintResult btnImprimirClick(Tfdatamodulo& dm, const InvoicePrintRequest& req, const InvoicePrintHooks& hooks)
{
    const SessionContext ctx = dm.context();
    Database& db = ctx.db;
    Session& s = ctx.session;
    Prompt& prompt = ctx.prompt;
    InvoicePrintResult result;
    // Gives back a copy of the result so far, so a stop late in the flow still tells the caller
    // that the invoice was posted or which e-CF data was filled.
    auto stop = [&](const QString& text) {
        prompt.warning(text);
        result.end = InvoicePrintEnd::Stopped;
        return result;
    };

    // Work left in an open transaction is not the flow's to commit.
    if (db.inTransaction())
        return stop(QStringLiteral("STOP!!! No se puede imprimir la factura mientras hay una transacción abierta. "
                                   "Termine o cancele primero la operación en curso."));

    InvoicePrintSettings settings;
    // The re-issue screen leaves its payment sub-reports as they are.
    if (!req.reissue) {
        // Both payment sub-reports are hidden for a credit type. A re-issue makes no entry at all,
        // which is different from an entry of false.
        settings.visible["ppSubReport1"] = !req.creditType;
        settings.visible["ppSubReport2"] = !req.creditType;
    }

    const QString type = req.documentType.trimmed();
    if (type.isEmpty())
        return stop(QStringLiteral("Debe especificar un tipo de documento.!"));
    if (req.numberText.trimmed().isEmpty())
        return stop(QStringLiteral("Debe especificar un número de factura.!"));
    bool ok = false;
    // The ok flag is needed because toLongLong gives 0 for text such as "12a", which would
    // otherwise be looked up as invoice number 0.
    const qint64 number = req.numberText.trimmed().toLongLong(&ok);
    if (!ok)
        return stop(QStringLiteral("'%1' no es un número entero válido.").arg(req.numberText.trimmed()));
    std::optional<Invoice> invoice = LoadInvoice(ctx, type, number);
    if (!invoice)
        return stop(QStringLiteral("Transacción no encontrada.!"));

    // An invoice whose e-CF the authority rejected is not printed: the rejection panel
    // shows why. The re-issue print looks at once, whatever the location's e-CF flag.
    auto rejected = [&](const Row& f) {
        const std::optional<Row> state = OpenEcfEstado(ctx, type, number);
        if (!state || state->text("estatus_proceso").trimmed().toLower() != QLatin1String("rechazado"))
            return false;
        const QString message = state->text("mensaje");
        const bool pending = f.text("fac_estado").trimmed() == QLatin1String("P");
        if (hooks.showRejection)
            hooks.showRejection(message, pending && message.contains(QLatin1String(":1209")));
        result.end = InvoicePrintEnd::Rejected;
        return true;
    };
    if (req.reissue && rejected(invoice->row))
        return result;

    const std::optional<Row> location = FindCompanyLocation(ctx, s.CurrentLocation);
    const bool locationIndicator = location && location->flag("loc_indicador");
    settings.fontStyle["dbttipodocumento"] = locationIndicator ? QStringLiteral("bold underline") : QStringLiteral("bold");

    const QString currency = req.currency.trimmed();
    settings.captions["lblvendedor"] = QStringLiteral("(") + req.sellerCode + QStringLiteral(") ") + req.sellerName;
    // With currency "RD", lblsubtotal becomes "SubTotal RD$".
    for (const auto& [component, caption] :
         QList<std::pair<QString, QString>>{{"lblbruto", "Monto Facturado "}, {"lblsubtotal", "SubTotal "},
                                             {"lblDescuento", "Descuento "}, {"lblitbis", "Itbis "},
                                             {"lbltotal", "Total "}})
        settings.captions[component] = caption + currency + QStringLiteral("$");
    // The same captions go to the labels ending in "11", for example lblsubtotal11. These copies
    // must follow the loop above, which fills their source; lblbruto has no such twin.
    for (const char* component : {"lblsubtotal", "lblDescuento", "lblitbis", "lbltotal"})
        settings.captions[QString::fromLatin1(component) + QStringLiteral("11")] = settings.captions[component];

    settings.paymentMemo = PaymentMemo(ctx, type, number);
    settings.visible["memfpaft"] = req.printPaymentForms && !req.creditType;

    // A pending invoice that still needs an authorisation is not printed.
    if (invoice->row.text("fac_estado").trimmed() == QLatin1String("P")) {
        // The three checks run only on pending invoices and the first that applies ends the print.
        // They must come before the posting below, which would change the state they look at.
        if (s.BackorderAllowed && req.lineWithoutStock)
            return stop(QStringLiteral("STOP!!! Esta factura debe ser autorizada debido a que no hay existencia para "
                                       "alguno de sus productos."));
        if (req.lineBelowMinimum && !req.relatedCustomer)
            return stop(QStringLiteral("STOP!!! Esta factura debe ser autorizada debido a que contiene uno o mas "
                                       "productos con un precio de venta no autorizado."));
        const std::optional<Row> financing = db.row(
            QStringLiteral("SELECT fac_completivo_inicial, fac_inicial_no_pagado FROM facturas_desglose WHERE "
                           "cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?"),
            {s.CurrentCompany, s.CurrentLocation, type, number});
        // The invoice is held when the two amounts together exceed zero and the session asks for
        // this authorisation. An invoice without a breakdown row passes.
        if (financing &&
            financing->money("fac_completivo_inicial") + financing->money("fac_inicial_no_pagado") > Money() &&
            s.DownPaymentPrintAuthorisation)
            return stop(QStringLiteral("STOP!!! Esta factura debe ser autorizada debido a que tiene completivo de "
                                       "inicial o inicial no pagado!!!"));
    }

    // A pending invoice of a type that posts at print time is posted in a transaction
    // of its own, then read again: the later steps see it posted.
    if (invoice->row.flag("tdo_autorizar_imprimir") && invoice->row.text("fac_estado").trimmed() == "P") {
        // Only a UserError becomes a message here; other exceptions go on to the caller. The
        // commit is reached only when PostInvoice returned normally.
        try {
            Transaction tx(db);
            PostInvoice(ctx, type, number);
            tx.commit();
        } catch (const UserError& e) {
            return stop(QStringLiteral("La factura no puede ser impresa debido al siguiente mensaje: ") + e.text());
        }
        // Set after the commit and before the reload, so the result reports the posting even if
        // the reload then stops the flow.
        result.posted = true;
        invoice = LoadInvoice(ctx, type, number);
        if (!invoice)
            return stop(QStringLiteral("Transacción no encontrada.!"));
    }
    // This refers into the optional, so it is taken only after the last reload. Assigning invoice
    // again further down would change the row under every later use of f.
    const Row& f = invoice->row;
    // Read before this run marks the invoice, so a first print does not carry the reprint label.
    const bool printedBefore = f.text("fac_ind_impresa").trimmed() == QLatin1String("S");

    // Reprint control.
    bool reprintAuthorised = false;
    // An administrator may reprint and is logged. Others need a pending request, and without one
    // the reprint frame is offered and the flow ends. The request is only noted here; finish uses
    // it up, so a run that prints nothing leaves it available.
    if (printedBefore && !req.reissue) {
        if (s.UserIsAdministrator) {
            LogProcess(dm, QStringLiteral("reimpresion"), type, QString::number(number), QString(), false);
        } else if (GetSolicitudPendiente(ctx, type, number)) {
            reprintAuthorised = true;
        } else {
            ReprintRequest request{type, req.documentDescription, number, req.dateText,
                                   QStringLiteral("(") + req.customerCode + QStringLiteral(") ") + req.customerName,
                                   f.money("fac_neto"), QString()};
            if (hooks.showReprintFrame)
                hooks.showReprintFrame(request);
            result.end = InvoicePrintEnd::ReprintRequested;
            return result;
        }
    }

    // The hook comes last in the condition because calling it generates the notes: it runs only on
    // a first print, with the session option on. Without a hook the step is skipped and printing
    // goes on.
    if (!printedBefore && !req.reissue && s.DeliveryNoteWithInvoice && hooks.generateDeliveryNotes && !hooks.generateDeliveryNotes())
        return stop(QStringLiteral("STOP!!! No puede imprimir la factura debido a que no se puede imprimir el conduce."));

    // A result below 1 becomes 1, so at least one copy is asked for.
    const int copies = qMax(1, int(AmountTextToNumber(req.copiesText)));

    // The e-CF: issued unless sent already; a rejected one is not printed.
    if (req.locationIssuesEcf == QLatin1String("S") && !req.reissue) {
        const std::optional<Row> state = OpenEcfEstado(ctx, type, number);
        // A missing state row counts as not sent, so a first print issues the e-CF.
        if (!state || state->text("enviar_sn").trimmed().toLower() != QLatin1String("s")) {
            if (hooks.issueEcf)
                hooks.issueEcf(result.ecf);
            else
                GenerareNCF(ctx, req.locationIssuesEcf, req.sendEcfOnline, type, req.numberText, result.ecf);
        }
        // Stands outside the sent check, so it catches both a rejection that issuing has just
        // brought and one recorded for an e-CF sent earlier.
        if (rejected(f))
            return result;
    }

    settings.visible["lblreimpresion"] = printedBefore;
    // 14 lines still show the footer, 15 hide it.
    settings.visible["ppReport11.PageFooter"] = invoice->lineCount < 15;
    // Both the document type and the location must use NCF. The two branches set many of the same
    // labels in opposite ways, so a label added to one usually needs its counterpart in the other.
    if (f.flag("tdo_ind_ncf") && s.LocationIssuesNcf) {
        const QString description =
            db.scalar(QStringLiteral("SELECT ncf_descripcion FROM comprobantes_fiscales WHERE cia_codigo = ? AND "
                                     "ncf_codigo = ?"),
                      {s.CurrentCompany, f.text("ncf_codigo").trimmed()})
                .toString();
        for (const char* component : {"lblncf_descripcion", "lblcf", "lblncf_descripcion11"})
            settings.captions[component] = description;
        for (const char* component : {"lblNCF", "lblNCF2", "lblNCF11"})
            settings.captions[component] = QStringLiteral("NCF: ") + f.text("fac_ncf");
        settings.captions["lblrnc2"] = QStringLiteral("RNC: ") + f.text("loc_rnc");
        for (const char* component :
             {"lblncf_descripcion", "lblcf", "lblncf_descripcion11", "lblNCF", "lblNCF2", "lblNCF11", "lblrnc2", "lblrncpv"})
            settings.visible[component] = true;
        // An RNC typed on the screen takes precedence over the customer's tax id. When both are
        // empty no caption entry is made.
        if (req.typedRnc.trimmed().isEmpty() && !req.customerTaxIdText.isEmpty())
            settings.captions["lblrncpv"] = QStringLiteral("RNC: ") + req.customerTaxIdText;
        else if (!req.typedRnc.trimmed().isEmpty())
            settings.captions["lblrncpv"] = QStringLiteral("RNC: ") + req.typedRnc;
        // The empty style is deliberate content, not a missing value: ApplyPrintSettings clears
        // bold and underline for it.
        settings.fontStyle["ppDBText34"] = QString();
    } else {
        for (const char* component : {"lblncf_descripcion", "lblNCF", "lblNCF11", "lblncf_descripcion11", "lblcf", "lblrncpv"})
            settings.visible[component] = false;
        // lblNCF2 and lblrnc2 are blanked but not hidden, while lblcf and lblrncpv are both.
        for (const char* component : {"lblNCF2", "lblrnc2", "lblcf", "lblrncpv"})
            settings.captions[component] = QString();
        settings.fontStyle["ppDBText34"] = QStringLiteral("underline");
    }
    settings.invoiceDate = f.date("fac_fecha");
    settings.copies = copies;

    // Every run that reached a printer or a file marks the invoice printed; a reprint
    // request is used up in the same transaction.
    auto runLayout = [&](const QString& layout, const InvoicePrintSettings& with) {
        result.layouts << layout;
        if (!hooks.runLayout)
            return;
        if (hooks.runLayout(layout, with).printed)
            result.markedPrinted = true;
    };
    // A mail that was sent counts like a print. With neither, the database is not touched. The
    // callers evaluate the mail hook as the argument, so the mail goes out before this transaction
    // opens and holds no locks while it waits.
    auto finish = [&](bool sent) {
        if (sent)
            result.markedPrinted = true;
        if (!result.markedPrinted)
            return;
        Transaction tx(db);
        MarkInvoicePrinted(db, s.CurrentCompany, s.CurrentLocation, type, number);
        if (reprintAuthorised)
            UpdateAutorizacionReImpresion(ctx, type, number);
        tx.commit();
    };

    const QString model = f.text("tdo_modelo_impresion").trimmed();
    const QString logo = f.text("loc_logo").trimmed();
    // Models 3 and 4 go to the screen with their own copy of the settings and return from this
    // block, so they reach neither the fiscal printer nor the opening of the delivery notes.
    if (model == QLatin1String("3") || model == QLatin1String("4")) {
        InvoicePrintSettings customer = settings;
        customer.toScreen = true;
        customer.visible["ppimage0001"] = f.flag("tdo_ind_logo");
        customer.logoFile = f.flag("tdo_ind_logo") ? logo : QString();
        customer.captions["lblcia_email0001"] = f.text("cia_email");
        customer.captions["lblfac_ncf0001"] = QStringLiteral("NCF: ") + f.text("fac_ncf");
        const QMap<QString, QString> aging = CustomerBalanceByAge(ctx, req.customerCode, settings.invoiceDate, type,
                                                                  number, f.text("fac_estado"), f.money("fac_bruto"));
        for (auto it = aging.begin(); it != aging.end(); ++it)
            customer.captions[it.key()] = it.value();
        if (model == QLatin1String("3")) {
            // Both logo checks come before the layout runs, so a stop here leaves nothing printed
            // and the invoice unmarked.
            runLayout(QStringLiteral("formato0001"), customer);
        } else if (req.reissue) {
            // The re-issue screen's older formato0004: the location's logo always,
            // the balance by age, the NCF and the seller in its own labels, and the
            // page footer on the first page only when the lines leave room for it.
            if (logo.isEmpty())
                return stop(QStringLiteral("La localidad no tiene un logo para imprimir la factura."));
            if (!QFile::exists(logo))
                return stop(QStringLiteral("No se encuentra el archivo del logo de la localidad: %1").arg(logo));
            customer.visible["ppImage0004"] = true;
            customer.logoFile = logo;
            // 23 lines is the last count that shows the footer.
            customer.visible["formato0004.PageFooter"] = invoice->lineCount <= 23;
            customer.captions["lblvendedor0004"] = req.sellerName;
            customer.captions["lblncf0004"] = customer.captions.value("lblfac_ncf0001");
            // This layout's labels use lower-case names with a suffix: "lblBalance" becomes
            // "lblbalance0004".
            for (auto it = aging.begin(); it != aging.end(); ++it)
                customer.captions[it.key().toLower() + QStringLiteral("0004")] = it.value();
            runLayout(QStringLiteral("formato0004"), customer);
        } else {
            // Unlike the re-issue, a missing logo does not stop the print: the image is hidden
            // unless the type wants it, a path is set and the file exists.
            customer.visible["ppImage0004"] = f.flag("tdo_ind_logo") && !logo.isEmpty() && QFile::exists(logo);
            customer.captions["lbltotalbruto"] = QStringLiteral("Total bruto: ") + f.text("mon_codigo") + "$";
            customer.captions["lbltotaldescuento"] = QStringLiteral("Descuento: ") + f.text("mon_codigo") + "$";
            customer.captions["lbltotalsubtotal"] = QStringLiteral("Subtotal: ") + f.text("mon_codigo") + "$";
            customer.captions["lbltotalitbis"] = QStringLiteral("ITBIS: ") + f.text("mon_codigo") + "$";
            customer.captions["lbltotaltotal"] = QStringLiteral("Total neto: ") + f.text("mon_codigo") + "$";
            // Without a discount the gross and discount rows are hidden, both label and amount.
            const bool discount = f.money("fac_descuento") > Money();
            for (const char* component : {"lbltotalbruto", "dbttotalbruto", "lbltotaldescuento", "dbttotaldescuento"})
                customer.visible[component] = discount;
            runLayout(QStringLiteral("formato0004"), customer);
        }
        finish(hooks.sendNotification && hooks.sendNotification());
        result.end = InvoicePrintEnd::Printed;
        return result;
    }

    // These repeat captions set above under the names other layouts use, so they have to follow
    // the NCF block. value() gives empty text for a key that was not set, as lblNCF is not when
    // the invoice carries no NCF.
    settings.captions["lblrnccedula"] = settings.captions.value("lblrnc2");
    settings.captions["lblclt_rnc10"] = settings.captions.value("lblrnc2");
    settings.captions["lblfac_ncf10"] = settings.captions.value("lblNCF");
    settings.captions["lblncf10"] = settings.captions.value("lblncf_descripcion11");
    settings.captions["lblDireccionPV"] = req.customerAddressText;
    settings.captions["lblclt_direccion10"] = req.customerAddressText;
    settings.captions["lblclt_nombre10"] = req.customerName;
    settings.captions["lblclt_descripcion10"] = req.customerDescriptionText;
    settings.captions["lblclt_telefono10"] = req.customerPhoneText;
    settings.toScreen = f.flag("tdo_vista_previa") || req.preview;
    const bool grouping = req.groupByLine.trimmed() == QLatin1String("S");
    settings.visible["GroupHeaderBand1"] = grouping;
    settings.visible["GroupFooterBand1"] = grouping;

    // The fiscal printer prints the receipt and nothing else.
    if (req.fiscalPrinterReady && s.LocationPrintType.trimmed().toUpper() == QLatin1String("FISCAL") && !req.preview) {
        result.end = InvoicePrintEnd::Fiscal;
        // A net amount of zero or less is refused before the printer hook is called.
        if (f.money("fac_neto") <= Money()) {
            prompt.warning(QStringLiteral("La factura no tiene monto: no se imprime comprobante fiscal."));
            return result;
        }
        const QString printer = s.FiscalPrinterModel;
        const bool printed = hooks.printFiscal && hooks.printFiscal(printer);
        if (!printed && printer == QLatin1String("STAR"))
            prompt.warning(QStringLiteral("TRANSACCION FISCAL <<NO IMPRESA>> <<NO IMPRESA>> <<NO IMPRESA>>"));
        return result;
    }

    // The re-issue screen's roll receipt has no logo band to set.
    if (!req.reissue) {
        settings.visible["headerpvta"] = f.flag("tdo_ind_logo");
        settings.logoFile = f.flag("tdo_ind_logo") ? logo : QString();
    }

    const QString format = f.text("tdo_formato_impresion").trimmed().toUpper();
    const bool credit = f.text("tdo_afecta_cxc").trimmed().toUpper() == QLatin1String("S");
    // Format "M" gives half the height of the other formats, 5.5 instead of 11 inches.
    settings.pageHeightInches = format == QLatin1String("M") ? 5.5 : 11;
    if (format == QLatin1String("P") && req.reissue) {
        // The re-issue screen prints its roll receipt once, whatever the preview box
        // says, and the receipt makes the copies itself.
        runLayout(QStringLiteral("rPuntoVenta"), settings);
    } else if (format == QLatin1String("P") && !req.preview) {
        // The flow makes the copies itself here: 3 copies are three runs of one copy each, and the
        // layout is listed three times in the result. Leaving the count in the settings as well
        // could multiply the two. A preview of format "P" does not come here but falls to the page
        // layouts below.
        InvoicePrintSettings roll = settings;
        roll.copies = 1;
        for (int i = 0; i < copies; ++i)
            runLayout(QStringLiteral("rPuntoVenta"), roll);
    } else if (!credit) {
        // A cash invoice needs model 1, 10 or 11. Any other model leaves the name empty and stops
        // with a message, whereas the credit branch below falls back to ppReport1.
        const QString layout = model == QLatin1String("1")    ? QStringLiteral("ppReport1")
                               : model == QLatin1String("10") ? QStringLiteral("ppReport10")
                               : model == QLatin1String("11") ? QStringLiteral("ppReport11")
                                                              : QString();
        if (layout.isEmpty())
            return stop(QStringLiteral("STOP!!! El tipo de documento %1 no tiene un formato de impresión de facturas "
                                       "de contado (modelo \"%2\"). Revise el modelo de impresión del tipo de "
                                       "documento.")
                            .arg(type, model));
        runLayout(layout, settings);
    } else {
        // Model 10 on credit gets the full 11 inches even for format "M". The change is made on a
        // copy, so settings itself keeps its height.
        InvoicePrintSettings creditSettings = settings;
        if (model == QLatin1String("10"))
            creditSettings.pageHeightInches = 11;
        runLayout(model == QLatin1String("11")   ? QStringLiteral("ppReport11")
                  : model == QLatin1String("10") ? QStringLiteral("ppReport10")
                                                 : QStringLiteral("ppReport1"),
                  creditSettings);
    }

    finish(hooks.sendNotification && hooks.sendNotification());
    // The type and number are left in the session before the hook opens the delivery notes, and
    // stay there when no hook is set. The e-CF resend and replace modes skip this step.
    if (!s.EcfResendMode && !s.EcfReplaceMode && s.DeliveryNoteWithInvoice) {
        s.PresetDocumentType = type;
        s.PresetDocumentNumber = int(number);
        if (hooks.openDeliveryNotes)
            hooks.openDeliveryNotes(type, number);
    }
    // Printed means that the flow ran to its end. Whether anything reached a printer, a file or
    // the customer is told by markedPrinted.
    result.end = InvoicePrintEnd::Printed;
    return result;
}

}  // namespace quorbit
