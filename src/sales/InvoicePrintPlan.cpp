/*
 * Decides how a saved invoice is to print and returns that as a plan for PrintInvoice to carry
 * out; the SQL here only selects. PlanInvoicePrint checks the request, loads the invoice, then
 * settles rejection, authorisation, posting and reprint before choosing an output and filling the
 * captions, visibility and copies its layouts need. The order matters: an early return leaves the
 * later decisions at their defaults, so a caller looks at the refusal and the rejection first.
 * OutputOfSale makes the choice of output for both the full plan and SaleLayoutRefusal, which
 * keeps their answers in step. After posting, PrintInvoice plans again from the database, so
 * nothing is carried over from the first plan.
 */
#include "sales/InvoicePrintPlan.h"

#include "ecf/EcfStateRecord.h"
#include "output/PrintedInvoice.h"
#include "platform/Database.h"
#include "session/CodeLookups.h"
#include "session/TextHelpers.h"

#include <QFile>

namespace quorbit {

namespace {

// The payment memo: code in 6, description in 20 and "$" + amount in 14 characters,
// each left-aligned and cut when longer.
QStringList PaymentMemo(SessionContext ctx, const QString& type, qint64 number)
{
    const Session& s = ctx.session;
    QStringList memo;
    // A payment form whose state is null counts as '' and stays in the memo; states N and R are
    // left out. The inner join also drops a payment whose code has no row in formas_pago.
    const QList<Row> rows = ctx.db.rows(
        QStringLiteral("SELECT ffp.fpa_codigo, fp.fpa_descripcion, ffp.fpa_monto FROM facturas_formas_pago ffp "
                       "INNER JOIN formas_pago fp ON fp.cia_codigo = ffp.cia_codigo AND fp.fpa_codigo = ffp.fpa_codigo "
                       "WHERE ffp.cia_codigo = ? AND ffp.loc_codigo = ? AND ffp.tdo_codigo = ? AND ffp.fac_codigo = ? "
                       "AND COALESCE(fp.fpa_estado, '') NOT IN ('N', 'R') ORDER BY ffp.fpa_item"),
        {s.CurrentCompany, s.CurrentLocation, type, number});
    // The columns start at characters 0, 6 and 26 of a 40-character line. The "$" is joined to the
    // amount before padding, so it stays against the first digit.
    for (const Row& r : rows)
        memo << PadText(QLatin1Char(' '), r.text("fpa_codigo"), 2, 6) +
                    PadText(QLatin1Char(' '), r.text("fpa_descripcion"), 2, 20) +
                    PadText(QLatin1Char(' '), QStringLiteral("$") + r.money("fpa_monto").toText(2), 2, 14);
    return memo;
}

// What prints a sale, from its document type's columns (tdo_modelo_impresion,
// tdo_formato_impresion, tdo_formato, tdo_afecta_cxc), the request and the policy.
enum class SaleOutput {
    CustomerFormat,   // models "3" and "4"
    Fiscal,           // the fiscal printer's receipt
    TextTicket,       // the plain-text ticket, once per copy
    RollWithCopies,   // the roll receipt once, making the copies itself
    RollPerCopy,      // the roll receipt once per copy
    CashLetter,       // the cash model's letter layout (CashLetterLayout)
    CreditLetter,     // the credit model's letter layout
};

// The tests run from the strongest claim to the weakest, and the first that holds wins. The row
// may be an invoice header or a bare document type row, so only the four type columns may be read
// here; a further column must also be added to the SELECT in SaleLayoutRefusal.
SaleOutput OutputOfSale(const Row& type, const InvoicePrintRequest& req, const InvoicePrintPolicy& policy)
{
    const QString model = type.text("tdo_modelo_impresion").trimmed();
    // Tested before the fiscal printer, so a type of model "3" prints its customer format even
    // when the request says FISCAL and the printer is ready.
    if (model == QLatin1String("3") || model == QLatin1String("4"))
        return SaleOutput::CustomerFormat;
    // A preview is never sent to the fiscal printer; it goes on to the tests below and gets a
    // layout.
    if (policy.printsOnFiscalPrinter && req.fiscalPrinterReady &&
        req.printType.trimmed().toUpper() == QLatin1String("FISCAL") && !req.preview)
        return SaleOutput::Fiscal;
    const QString format = type.text("tdo_formato_impresion").trimmed().toUpper();
    const bool roll = format == QLatin1String("P");
    // Two different columns are read: tdo_formato_impresion must be "P" and tdo_formato must not
    // be. With "P" in both, the sale goes on to the roll receipt.
    if (roll && !req.preview && policy.printsTextTicket &&
        type.text("tdo_formato").trimmed().toUpper() != QLatin1String("P"))
        return SaleOutput::TextTicket;
    // The preview flag is not asked here, so under this policy a preview shows the roll receipt.
    // Without the policy a preview of a "P" type falls through to the letter layouts, as the next
    // test excludes it.
    if (roll && policy.rollReceiptOnceWithCopies)
        return SaleOutput::RollWithCopies;
    if (roll && !req.preview)
        return SaleOutput::RollPerCopy;
    // Reached by types that are not "P" and by previews of "P" types that no roll test took. "S"
    // in tdo_afecta_cxc gives the credit letter; another value, or a blank, gives the cash letter.
    return type.text("tdo_afecta_cxc").trimmed().toUpper() == QLatin1String("S") ? SaleOutput::CreditLetter
                                                                                 : SaleOutput::CashLetter;
}

// The cash sale's letter layout of a print model; empty when the model has none.
QString CashLetterLayout(const QString& model)
{
    // There is no default layout: model "2" or a blank model gives an empty name, which callers
    // turn into NoCashLayoutText. The credit letter differs, as it falls back to ppReport1.
    return model == QLatin1String("1")    ? QStringLiteral("ppReport1")
           : model == QLatin1String("10") ? QStringLiteral("ppReport10")
           : model == QLatin1String("11") ? QStringLiteral("ppReport11")
                                          : QString();
}

QString NoCashLayoutText(const QString& type, const QString& model)
{
    return QStringLiteral("STOP!!! El tipo de documento %1 no tiene un formato de impresión de facturas de contado "
                          "(modelo \"%2\"). Revise el modelo de impresión del tipo de documento.")
        .arg(type, model);
}

// The customer formats (document type models "3" and "4"): formato0001, or formato0004
// in the standard or the older form (the policy chooses).
void PlanCustomerFormat(SessionContext ctx, InvoicePrintPlan& plan, const InvoicePrintSettings& settings,
                        const QString& model)
{
    // Needs the plan's invoice, document type, number and line count already filled. It ends by
    // adding exactly one layout or by setting the layout refusal, not both.
    const InvoicePrintRequest& req = plan.request;
    const InvoicePrintPolicy& policy = plan.policy;
    const Row& f = plan.invoice;
    const QString logo = f.text("loc_logo").trimmed();
    InvoicePrintSettings customer = settings;
    // Customer formats go to the screen whatever tdo_vista_previa or the request says, so
    // PrintInvoice does not ask for a printer on their account.
    customer.toScreen = true;
    customer.visible["ppimage0001"] = f.flag("tdo_ind_logo");
    customer.logoFile = f.flag("tdo_ind_logo") ? logo : QString();
    customer.captions["lblcia_email0001"] = f.text("cia_email");
    customer.captions["lblfac_ncf0001"] = QStringLiteral("NCF: ") + f.text("fac_ncf");
    // The state and the gross amount go along because an invoice not yet posted has no receivable
    // to read its balance from.
    const QMap<QString, QString> aging = CustomerBalanceByAge(ctx, req.customerCode, settings.invoiceDate,
                                                              plan.documentType, plan.number, f.text("fac_estado"),
                                                              f.money("fac_bruto"));
    for (auto it = aging.begin(); it != aging.end(); ++it)
        customer.captions[it.key()] = it.value();
    if (model == QLatin1String("3")) {
        plan.layouts << PlannedLayout{QStringLiteral("formato0001"), customer};
    } else if (policy.olderCustomerFormat) {
        // The older formato0004: the location's logo always, the balance by age, the
        // NCF and the seller in its own labels, and the page footer on the first page
        // only when the lines leave room for it.
        if (policy.customerFormatNeedsLogo && logo.isEmpty()) {
            // This is a layout refusal, not a general one: PrintInvoice shows it as a message
            // before it posts the invoice or issues the e-CF.
            plan.layoutRefusal = QStringLiteral("La localidad no tiene un logo para imprimir la factura.");
            return;
        }
        if (policy.customerFormatNeedsLogo && !QFile::exists(logo)) {
            plan.layoutRefusal = QStringLiteral("No se encuentra el archivo del logo de la localidad: %1").arg(logo);
            return;
        }
        customer.visible["ppImage0004"] = true;
        customer.logoFile = logo;
        // An invoice of 23 lines keeps the footer; one of 24 loses it.
        customer.visible["formato0004.PageFooter"] = plan.lineCount <= 23;
        customer.captions["lblvendedor0004"] = req.sellerName;
        customer.captions["lblncf0004"] = customer.captions.value("lblfac_ncf0001");
        // The older form names its labels in lower case with a suffix, so "lblBalance" is also
        // stored as "lblbalance0004". The entries under the original keys stay.
        for (auto it = aging.begin(); it != aging.end(); ++it)
            customer.captions[it.key().toLower() + QStringLiteral("0004")] = it.value();
        plan.layouts << PlannedLayout{QStringLiteral("formato0004"), customer};
    } else {
        // Here a missing logo only hides the image; it does not refuse the print as the older form
        // can.
        customer.visible["ppImage0004"] = f.flag("tdo_ind_logo") && !logo.isEmpty() && QFile::exists(logo);
        customer.captions["lbltotalbruto"] = QStringLiteral("Total bruto: ") + f.text("mon_codigo") + "$";
        customer.captions["lbltotaldescuento"] = QStringLiteral("Descuento: ") + f.text("mon_codigo") + "$";
        customer.captions["lbltotalsubtotal"] = QStringLiteral("Subtotal: ") + f.text("mon_codigo") + "$";
        customer.captions["lbltotalitbis"] = QStringLiteral("ITBIS: ") + f.text("mon_codigo") + "$";
        customer.captions["lbltotaltotal"] = QStringLiteral("Total neto: ") + f.text("mon_codigo") + "$";
        // Without a discount above zero, the gross and discount labels are hidden along with their
        // amounts, and the totals start at the subtotal.
        const bool discount = f.money("fac_descuento") > Money();
        for (const char* component : {"lbltotalbruto", "dbttotalbruto", "lbltotaldescuento", "dbttotaldescuento"})
            customer.visible[component] = discount;
        plan.layouts << PlannedLayout{QStringLiteral("formato0004"), customer};
    }
}

}  // namespace

// Gives a rejection only when a state record exists and its status reads "rechazado", whatever the
// case or outer spaces. PlanInvoicePrint may call it before anything else is decided, and
// PrintInvoice calls it after the issue step, when the record may have just changed. Both then
// apply the policy's offersNewEcfNumber to the result.
std::optional<EcfRejectionShown> EcfRejectionOf(SessionContext ctx, const QString& documentType, qint64 number,
                                                const Row& invoice)
{
    const std::optional<Row> state = OpenEcfEstado(ctx, documentType, number);
    if (!state || state->text("estatus_proceso").trimmed().toLower() != QLatin1String("rechazado"))
        return std::nullopt;
    const QString message = state->text("mensaje");
    const bool pending = invoice.text("fac_estado").trimmed() == QLatin1String("P");
    // Both conditions are needed: a message containing ":1209" on an invoice in state "P" offers a
    // new number, while the same message on one in another state only shows the rejection.
    return EcfRejectionShown{message, pending && message.contains(QLatin1String(":1209"))};
}

// Builds the plan in the order in which PrintInvoice must be able to stop. A refusal or rejection
// returns at once with the fields filled so far, so a new step belongs after the checks it depends
// on and before the early returns that must carry its result.
InvoicePrintPlan PlanInvoicePrint(SessionContext ctx, const InvoicePrintRequest& req, const InvoicePrintPolicy& policy)
{
    Database& db = ctx.db;
    Session& s = ctx.session;
    InvoicePrintPlan plan;
    plan.request = req;
    plan.policy = policy;
    auto refuse = [&](const QString& text) {
        plan.refusal = text;
        return plan;
    };

    // Work left in an open transaction is not the flow's to commit.
    if (db.inTransaction())
        return refuse(QStringLiteral("STOP!!! No se puede imprimir la factura mientras hay una transacción abierta. "
                                     "Termine o cancele primero la operación en curso."));

    InvoicePrintSettings settings;
    if (policy.setsPaymentSubReports) {
        settings.visible["ppSubReport1"] = !req.creditType;
        settings.visible["ppSubReport2"] = !req.creditType;
    }

    const QString type = req.documentType.trimmed();
    plan.documentType = type;
    if (type.isEmpty())
        return refuse(QStringLiteral("Debe especificar un tipo de documento.!"));
    if (req.numberText.trimmed().isEmpty())
        return refuse(QStringLiteral("Debe especificar un número de factura.!"));
    // The conversion fails on text such as "12a" and on a number too large for 64 bits, and both
    // get the refusal below. Blank text was caught above to give it its own message.
    bool ok = false;
    const qint64 number = req.numberText.trimmed().toLongLong(&ok);
    if (!ok)
        return refuse(QStringLiteral("'%1' no es un número entero válido.").arg(req.numberText.trimmed()));
    plan.number = number;
    // An invoice without lines is not found, as the line query of the screen finds none.
    const std::optional<PrintedInvoice> invoice =
        LoadPrintedInvoice(db, s.CurrentCompany, s.CurrentLocation, type, number);
    if (!invoice || invoice->lines.isEmpty())
        return refuse(QStringLiteral("Transacción no encontrada.!"));
    plan.invoice = invoice->header;
    plan.lineCount = int(invoice->lines.size());
    const Row& f = plan.invoice;

    // An invoice whose e-CF the authority rejected is not printed: the rejection panel
    // shows why. A policy may look at once, whatever the location's e-CF flag.
    if (policy.stopsAtRejectedEcfFirst) {
        plan.rejection = EcfRejectionOf(ctx, type, number, f);
        if (plan.rejection) {
            plan.rejection->offerNewNumber = plan.rejection->offerNewNumber && policy.offersNewEcfNumber;
            return plan;
        }
    }

    // A location that is not found counts as one without the indicator and gets plain bold.
    const std::optional<Row> location = FindCompanyLocation(ctx, s.CurrentLocation);
    const bool locationIndicator = location && location->flag("loc_indicador");
    settings.fontStyle["dbttipodocumento"] = locationIndicator ? QStringLiteral("bold underline") : QStringLiteral("bold");

    const QString currency = req.currency.trimmed();
    settings.captions["lblvendedor"] = QStringLiteral("(") + req.sellerCode + QStringLiteral(") ") + req.sellerName;
    // The captions end in a space so that the currency can follow: with currency "US" the first
    // reads "Monto Facturado US$".
    for (const auto& [component, caption] :
         QList<std::pair<QString, QString>>{{"lblbruto", "Monto Facturado "}, {"lblsubtotal", "SubTotal "},
                                             {"lblDescuento", "Descuento "}, {"lblitbis", "Itbis "},
                                             {"lbltotal", "Total "}})
        settings.captions[component] = caption + currency + QStringLiteral("$");
    // Copies the finished captions to labels such as "lbltotal11", so it must follow the loop
    // above. "lblbruto" has no such twin.
    for (const char* component : {"lblsubtotal", "lblDescuento", "lblitbis", "lbltotal"})
        settings.captions[QString::fromLatin1(component) + QStringLiteral("11")] = settings.captions[component];

    settings.paymentMemo = PaymentMemo(ctx, type, number);
    settings.visible["memfpaft"] = req.printPaymentForms && !req.creditType;

    // A pending invoice that still needs an authorisation is not printed.
    const bool pending = f.text("fac_estado").trimmed() == QLatin1String("P");
    // These refusals come before postFirst is set, so an invoice that still needs an authorisation
    // is never posted by the print. They apply only in state "P", so a plan made again after
    // posting no longer meets them.
    if (pending && policy.checksAuthorisationAtPrint) {
        const bool stockRefused =
            s.BackorderAllowed && (!policy.stockRefusalNeedsStockControl || s.StockControlEnabled);
        if (stockRefused && req.lineWithoutStock)
            return refuse(QStringLiteral("STOP!!! Esta factura debe ser autorizada debido a que no hay existencia "
                                         "para alguno de sus productos."));
        // A line below the minimum price passes only when the policy grants the exemption and the
        // customer is a related one; either alone still refuses.
        if (req.lineBelowMinimum && !(policy.relatedCustomerPriceExemption && req.relatedCustomer))
            return refuse(QStringLiteral("STOP!!! Esta factura debe ser autorizada debido a que contiene uno o mas "
                                         "productos con un precio de venta no autorizado."));
        const std::optional<Row> financing = db.row(
            QStringLiteral("SELECT fac_completivo_inicial, fac_inicial_no_pagado FROM facturas_desglose WHERE "
                           "cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?"),
            {s.CurrentCompany, s.CurrentLocation, type, number});
        // The two amounts are judged by their sum: 0 and 500 refuse, 0 and 0 do not. An invoice
        // with no breakdown row passes, as does any invoice when the policy or the session switch
        // is off.
        if (policy.downPaymentNeedsAuthorisation && financing &&
            financing->money("fac_completivo_inicial") + financing->money("fac_inicial_no_pagado") > Money() &&
            s.DownPaymentPrintAuthorisation)
            return refuse(QStringLiteral("STOP!!! Esta factura debe ser autorizada debido a que tiene completivo de "
                                         "inicial o inicial no pagado!!!"));
    }
    // The policy picks which document type flag means that printing posts the invoice; the other
    // flag is ignored.
    const bool postsAtPrint = policy.postingAtPrint == InvoicePrintPolicy::PostingAtPrint::TypeAuthoriseFlag
                                  ? f.flag("tdo_autorizar")
                                  : f.flag("tdo_autorizar_imprimir");
    plan.postFirst = postsAtPrint && pending;

    // Reprint control.
    plan.printedBefore = f.text("fac_ind_impresa").trimmed() == QLatin1String("S");
    // printedBefore is recorded even when the policy asks for no authorisation, as the reprint
    // label, the delivery notes and the issue at first print depend on it.
    if (plan.printedBefore && policy.asksReprintAuthorisation) {
        // The administrator test comes first, so an administrator's reprint leaves a pending
        // request unused; PrintInvoice uses one up only for AuthorisedRequest.
        if (s.UserIsAdministrator && !policy.administratorsNeedReprintRequest) {
            plan.reprint = ReprintDecision::Administrator;
        } else if (GetSolicitudPendiente(ctx, type, number)) {
            plan.reprint = ReprintDecision::AuthorisedRequest;
        } else {
            plan.reprint = ReprintDecision::RequestNeeded;
            // The plan ends here with what the request frame shows. No e-CF step or layout is
            // planned, since PrintInvoice returns after showing the frame.
            plan.reprintRequest = ReprintRequest{
                type,        req.documentDescription,
                number,      req.dateText,
                QStringLiteral("(") + req.customerCode + QStringLiteral(") ") + req.customerName,
                f.money("fac_neto"), QString()};
            return plan;
        }
    }

    // Delivery notes are made only at the first print, so a reprint does not make them again.
    plan.makeDeliveryNotes = !plan.printedBefore && policy.makesDeliveryNotes && s.DeliveryNoteWithInvoice;
    // The copies typed, at least one.
    const int copies = qMax(1, req.copies);
    plan.copies = copies;
    // The e-CF: issued unless sent already; a rejected one is not printed.
    plan.issueEcf = req.locationIssuesEcf == QLatin1String("S") && policy.ecfIssue != InvoicePrintPolicy::EcfIssue::Never;

    settings.visible["lblreimpresion"] = plan.printedBefore;
    // The footer shows up to 14 lines and is hidden from 15.
    settings.visible["ppReport11.PageFooter"] = plan.lineCount < 15;
    // The fiscal captions need both the document type's flag and the location's; if either is off,
    // the other branch clears them.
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
        settings.captions["lblrnc2"] =
            QStringLiteral("RNC: ") + f.text(policy.vehicleFiscalReceipt ? "cia_rnc" : "loc_rnc");
        for (const char* component :
             {"lblncf_descripcion", "lblcf", "lblncf_descripcion11", "lblNCF", "lblNCF2", "lblNCF11", "lblrnc2", "lblrncpv"})
            settings.visible[component] = true;
        // A typed RNC wins over the customer's. With "101" typed the label reads "RNC: 101"; with
        // blanks typed it takes the customer's text, and with neither present no caption is set
        // here.
        if (req.typedRnc.trimmed().isEmpty() && !req.customerTaxIdText.isEmpty())
            settings.captions["lblrncpv"] = QStringLiteral("RNC: ") + req.customerTaxIdText;
        else if (!req.typedRnc.trimmed().isEmpty())
            settings.captions["lblrncpv"] = QStringLiteral("RNC: ") + req.typedRnc;
        settings.fontStyle["ppDBText34"] = QString();
    } else {
        for (const char* component : {"lblncf_descripcion", "lblNCF", "lblNCF11", "lblncf_descripcion11", "lblcf", "lblrncpv"})
            settings.visible[component] = false;
        // This list differs from the hidden one: "lblNCF2" and "lblrnc2" are blanked without being
        // hidden. The blanks also matter further down, where the tax id caption is copied from
        // "lblrnc2" or "lblrncpv".
        for (const char* component : {"lblNCF2", "lblrnc2", "lblcf", "lblrncpv"})
            settings.captions[component] = QString();
        settings.fontStyle["ppDBText34"] = QStringLiteral("underline");
    }
    // The screen's captions replace those computed above and come before the copies below, so a
    // replaced "lblNCF" also reaches "lblfac_ncf10". Captions set after this point win over the
    // screen's.
    for (auto it = policy.screenCaptions.cbegin(); it != policy.screenCaptions.cend(); ++it)
        settings.captions[it.key()] = it.value();
    settings.invoiceDate = f.date("fac_fecha");
    settings.copies = copies;

    const QString model = f.text("tdo_modelo_impresion").trimmed();
    const SaleOutput output = OutputOfSale(f, req, policy);
    // Returns before the preview, page height and delivery-note window are decided, so none of
    // those apply to a customer format.
    if (output == SaleOutput::CustomerFormat) {
        PlanCustomerFormat(ctx, plan, settings, model);
        return plan;
    }

    // Must follow the fiscal captions and the screen's own, since it passes on whichever text
    // "lblrncpv" or "lblrnc2" holds by now.
    const QString taxIdCaption = settings.captions.value(policy.buyerTaxIdOnReport10 ? "lblrncpv" : "lblrnc2");
    settings.captions["lblrnccedula"] = taxIdCaption;
    settings.captions["lblclt_rnc10"] = taxIdCaption;
    settings.captions["lblfac_ncf10"] = settings.captions.value("lblNCF");
    settings.captions["lblncf10"] = settings.captions.value("lblncf_descripcion11");
    settings.captions["lblDireccionPV"] = req.customerAddressText;
    settings.captions["lblclt_direccion10"] = req.customerAddressText;
    settings.captions["lblclt_nombre10"] = req.customerName;
    settings.captions["lblclt_descripcion10"] = req.customerDescriptionText;
    settings.captions["lblclt_telefono10"] = req.customerPhoneText;
    // The type's own preview flag counts here but not in OutputOfSale, which looks only at the
    // request. A type with that flag therefore keeps its roll receipt and shows it on screen.
    settings.toScreen = f.flag("tdo_vista_previa") || req.preview;
    const bool grouping = req.groupByLine.trimmed() == QLatin1String("S");
    settings.visible["GroupHeaderBand1"] = grouping;
    settings.visible["GroupFooterBand1"] = grouping;

    // The fiscal printer prints the receipt and nothing else.
    if (output == SaleOutput::Fiscal) {
        plan.fiscal = true;
        // A net amount of zero or less still gives a fiscal plan: PrintInvoice warns and sends
        // nothing to the printer, after any posting and e-CF steps have run.
        plan.fiscalWithoutAmount = f.money("fac_neto") <= Money();
        return plan;
    }

    if (policy.setsRollReceiptLogo) {
        settings.visible["headerpvta"] = f.flag("tdo_ind_logo");
        settings.logoFile = f.flag("tdo_ind_logo") ? f.text("loc_logo").trimmed() : QString();
    }

    const QString format = f.text("tdo_formato_impresion").trimmed().toUpper();
    // Only format "M" gets the 5.5 inch page; the others, blank included, get 11.
    settings.pageHeightInches = format == QLatin1String("M") ? 5.5 : 11;
    // Tickets leave the layout list empty, so PrintInvoice makes no printer check for them and
    // counts its runs from plan.tickets.
    if (output == SaleOutput::TextTicket) {
        // The plain-text ticket, once per copy.
        plan.tickets = TextTicketCopies(req.copies);
    } else if (output == SaleOutput::RollWithCopies) {
        // The receipt makes the copies itself.
        plan.layouts << PlannedLayout{QStringLiteral("rPuntoVenta"), settings};
    } else if (output == SaleOutput::RollPerCopy) {
        // The drawer stays shut when the receipt only goes to the screen, whether the request or
        // the document type asked for that.
        plan.kickDrawer = policy.kicksDrawer && !settings.toScreen;
        // Each run must print a single copy because the loop repeats the run: 3 copies make 3 runs
        // of 1, where keeping the setting would ask for 9.
        InvoicePrintSettings roll = settings;
        roll.copies = 1;
        for (int i = 0; i < copies; ++i)
            plan.layouts << PlannedLayout{QStringLiteral("rPuntoVenta"), roll};
    } else if (output == SaleOutput::CashLetter) {
        const QString layout = CashLetterLayout(model);
        // Under this policy a request for 3 copies stays 3 on ppReport1 and becomes 1 on
        // ppReport10 or ppReport11.
        if (policy.copiesOnReport1Only && layout != QLatin1String("ppReport1"))
            settings.copies = 1;
        if (layout.isEmpty())
            plan.layoutRefusal = NoCashLayoutText(type, model);
        else
            plan.layouts << PlannedLayout{layout, settings};
    } else {
        InvoicePrintSettings creditSettings = settings;
        // Overrides the short page of format "M": model "10" then gets 11 inches instead of 5.5.
        if (model == QLatin1String("10") && policy.creditReport10FullPage)
            creditSettings.pageHeightInches = 11;
        if (policy.copiesOnReport1Only && (model == QLatin1String("10") || model == QLatin1String("11")))
            creditSettings.copies = 1;
        // Any model other than "10" and "11" falls back to ppReport1, so a credit sale is not
        // refused for its model.
        plan.layouts << PlannedLayout{model == QLatin1String("11")   ? QStringLiteral("ppReport11")
                                      : model == QLatin1String("10") ? QStringLiteral("ppReport10")
                                                                     : QStringLiteral("ppReport1"),
                                      creditSettings};
    }
    // Unlike the making of delivery notes, this does not depend on printedBefore, so a reprint
    // opens the window too. Fiscal prints and customer formats returned earlier and do not reach
    // it.
    plan.openDeliveryNotes = policy.opensDeliveryNoteWindow && s.DeliveryNoteWithInvoice;
    return plan;
}

// Answers from the document type alone whether a cash sale would lack a layout, so it needs no
// invoice number. The text is the one the full plan would give. An unknown type or another kind of
// output gives an empty string, and the logo refusals of the customer formats are not covered.
QString SaleLayoutRefusal(SessionContext ctx, const InvoicePrintRequest& req, const InvoicePrintPolicy& policy)
{
    const QString type = req.documentType.trimmed();
    const std::optional<Row> row =
        ctx.db.row(QStringLiteral("SELECT tdo_modelo_impresion, tdo_formato_impresion, tdo_formato, tdo_afecta_cxc "
                                  "FROM tipos_documentos WHERE cia_codigo = ? AND tdo_codigo = ?"),
                   {ctx.session.CurrentCompany, type});
    if (!row || OutputOfSale(*row, req, policy) != SaleOutput::CashLetter)
        return QString();
    const QString model = row->text("tdo_modelo_impresion").trimmed();
    return CashLetterLayout(model).isEmpty() ? NoCashLayoutText(type, model) : QString();
}

// Splits the customer's open FT debits by age at the invoice's date, keeping this invoice apart.
// Balances of 0.5 or less are ignored. When the state is not "A", the gross amount replaces
// whatever was summed for this invoice rather than adding to it.
QMap<QString, QString> CustomerBalanceByAge(SessionContext ctx, const QString& customer, const QDate& invoiceDate,
                                            const QString& documentType, qint64 number, const QString& invoiceState,
                                            Money gross)
{
    const Session& s = ctx.session;
    Money thisInvoice, days30, days60, days90, more120;
    const QList<Row> rows = ctx.db.rows(
        QStringLiteral("SELECT cxc.loc_codigo, cxc.tdo_codigo, cxc.cxc_codigo, cxc.cxc_fecha, cxc.cxc_balance FROM "
                       "transacciones_cxc cxc INNER JOIN tipos_documentos tdo ON tdo.cia_codigo = cxc.cia_codigo AND "
                       "tdo.tdo_codigo = cxc.tdo_codigo WHERE cxc.cia_codigo = ? AND cxc.clt_codigo = ? AND "
                       "cxc.cxc_balance > 0.5 AND tdo.tdo_tipo = 'FT' AND tdo.tdo_debito_credito = 'D'"),
        {s.CurrentCompany, customer});
    for (const Row& r : rows) {
        const Money balance = r.money("cxc_balance");
        // All three parts must match: the same number at another location or of another type is a
        // different debt and is aged below.
        if (r.text("loc_codigo").trimmed() == s.CurrentLocation && r.text("tdo_codigo").trimmed() == documentType &&
            r.integer("cxc_codigo") == number) {
            // An invoice on instalments has one row per instalment: its balance is their sum.
            thisInvoice += balance;
            continue;
        }
        // With an invoice of 30 June, a debt of 1 May is 60 days old and goes to days60, and one
        // of 1 April is 90 days old and goes to days90. At 59 days or less it goes to days30, as
        // does a debt dated after the invoice, whose age is negative; from 120 it goes to more120.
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
    // The keys are label names that PlanCustomerFormat writes as captions, so renaming one breaks
    // its label. "lbl120dias" is fixed at zero because debts of 120 days or more are all in
    // "lblmas120dias". The balance adds the five sums: 500 for this invoice with 100, 0, 200 and
    // 50 gives 850.
    return {{"lblfactura", thisInvoice.toText(2)},
            {"lbl30dias", days30.toText(2)},
            {"lbl60dias", days60.toText(2)},
            {"lbl90dias", days90.toText(2)},
            {"lbl120dias", QStringLiteral("0.00")},
            {"lblmas120dias", more120.toText(2)},
            {"lblBalance", (thisInvoice + days30 + days60 + days90 + more120).toText(2)}};
}

}  // namespace quorbit
