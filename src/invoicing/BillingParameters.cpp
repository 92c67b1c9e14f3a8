/*
 * Fills the invoice settings from database rows and settings-folder files, and derives the item
 * grid's height from them. Both loaders select by the session's current company, so that must be
 * set first. LoadScreenFiles also writes printer data into the session, and ItemGridHeight uses
 * display switches that LoadBillingParameters reads.
 */
#include "invoicing/BillingParameters.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "session/SettingsFiles.h"

namespace quorbit {

void LoadBillingParameters(SessionContext ctx, InvoiceSettings& settings)
{
    const auto p = ctx.db.row(QStringLiteral("SELECT * FROM parametros_fac WHERE cia_codigo = ?"),
                              {ctx.session.CurrentCompany});
    if (!p)
        return;
    settings.billingMargin = p->number("par_margen_facturacion");
    settings.agreementNoteType = p->text("status_notaid");
    settings.agreementAction = p->text("codigo_accion");
    settings.printPaymentMethods = p->flag("par_imprimir_fpaft");
    settings.discountOverPrice = p->flag("par_descuento_sobre_precio");
    settings.interestPercent = p->number("par_porciento_interes");
    settings.deliveryNotesInformative = p->flag("par_conduce_informativo");
    settings.unitBreakdown = p->text("par_desglozar_unm");
    // One column feeds two settings: its text here and its flag reading in the next line.
    settings.amountsIncludeItbis = p->text("par_transparentar_itbis");
    settings.itbisShownApart = p->flag("par_transparentar_itbis");
    settings.quantityCaption = p->text("par_label_cantidad").trimmed();
    settings.showOtherPrice = p->flag("par_presentar_precios");
    settings.showCost = p->flag("par_presentar_costos");
    settings.showStock = p->flag("par_presentar_existencia");
    settings.groupByLine = p->text("par_agrupar_ft_linea");
}

void LoadScreenFiles(SessionContext ctx, InvoiceSettings& settings)
{
    Session& s = ctx.session;
    const auto company =
        ctx.db.row(QStringLiteral("SELECT gs_interfa FROM companias WHERE cia_codigo = ?"), {s.CurrentCompany});
    // Without a company row the switch becomes empty, whereas LoadBillingParameters keeps the old
    // values.
    settings.sendAtOnce = company ? company->text("gs_interfa").trimmed() : QString();

    // Set before the reads, so a failed read leaves nothing from an earlier load.
    settings.copies = QStringLiteral("0");
    settings.fiscalPrinterId.clear();
    settings.promissoryNoteNumber = 13;
    settings.ticketPort = QStringLiteral("LPT1");
    // An unreadable file ends the reading where it stands; the ticket port falls back
    // to "LPT1" and the creation goes on.
    try {
        // Read first: if the ports read then throws, this number stays while copies and printer id
        // keep their defaults.
        settings.promissoryNoteNumber = ReadPromissoryNoteNumber(s.SettingsFolder);
        const PointOfSalePorts ports = ReadPointOfSalePorts(s.SettingsFolder);
        settings.ticketPort = ports.ticketPort;
        settings.copies = ports.copies;
        settings.fiscalPrinterId = ports.fiscalPrinterId;
        // Without a ports file the session keeps its earlier printer model and port.
        if (ports.fileFound) {
            s.FiscalPrinterModel = ports.fiscalPrinterModel;
            s.FiscalPrinterPort = ports.fiscalPrinterPort;
        }
    } catch (const UserError&) {
        settings.ticketPort = QStringLiteral("LPT1");
    }
}

int ItemGridHeight(const InvoiceSettings& settings)
{
    // One switch is enough: with showCost alone set, the height is 164.
    return settings.showOtherPrice || settings.showCost || settings.showStock ? 164 : 189;
}

}  // namespace quorbit
