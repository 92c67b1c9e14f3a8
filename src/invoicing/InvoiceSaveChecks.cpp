#include "invoicing/InvoiceSaveChecks.h"

#include "invoicing/InvoiceHeader.h"
#include "invoicing/SaleAgreement.h"
#include "platform/Errors.h"
#include "sales/InvoiceAdvances.h"
#include "platform/Prompt.h"
#include "session/CurrencyConversion.h"
#include "session/ModuleParameters.h"


namespace quorbit {

namespace {

// Stops the exit with the cursor going back to `field`.
[[noreturn]] void Refuse(const QString& field, const QString& text)
{
    throw Refusal(text).withFocus(field);
}

void Ask(SessionContext ctx, const QString& question)
{
    if (!ctx.prompt.confirm(question))
        throw SilentAbort();
}

bool blank(const QString& text) { return text.trimmed().isEmpty(); }

// Whether the e-CF of the invoice will name its buyer by RNC or cédula: a credit
// invoice takes them from the customer's record, a cash one from its walk-in buyer,
// whose cédula is the typed RNC when none was given. Dashes alone are no number.
bool BuyerIdentified(SessionContext ctx, const SaleDocument& doc, bool credit)
{
    const auto number = [](QString text) { return !blank(text.remove(QLatin1Char('-'))); };
    if (!credit)
        return number(doc.walkIn.idNumber) || number(doc.clt_rnc);
    const auto customer = ctx.db.row(QStringLiteral("SELECT clt_rnc, clt_cedula FROM clientes WHERE cia_codigo = ? AND "
                                                    "clt_codigo = ?"),
                                     {ctx.session.CurrentCompany, doc.clt_codigo.trimmed()});
    return customer && (number(customer->text("clt_rnc")) || number(customer->text("clt_cedula")));
}


}  // namespace

void CheckInvoiceHasLines(const SaleDocument& doc)
{
    for (const SaleLine& line : doc.lines)
        if (line.hasArticle())
            return;
    Refuse(QStringLiteral("sgDetalle"), QStringLiteral("Debe especificar al menos un artículo."));
}

void CheckInvoiceBeforeSave(SessionContext ctx, SaleDocument& doc, const InvoiceTotals& totals)
{
    const Session& s = ctx.session;
    Database& db = ctx.db;
    const Money net = totals.net;
    // The advances as the save writes them: at most the total.
    Money advance;
    for (const AppliedAdvance& a : AdvancesCappedAtTotal(doc.advances, net))
        advance += a.amount;

    // Before anything is asked: the minimum sale question means nothing on an
    // invoice without lines.
    CheckInvoiceHasLines(doc);

    // A credit customer without RNC must have the fields the company requires.
    if (doc.creditDocument) {
        const auto rnc = db.scalar(QStringLiteral("SELECT clt_rnc FROM clientes WHERE cia_codigo = ? AND clt_codigo = ?"),
                                   {s.CurrentCompany, doc.clt_codigo.trimmed()});
        if (rnc.isValid() && blank(rnc.toString())) {
            const QString missing = CheckRequiredFields(ctx, QStringLiteral("facturacredito"),
                                                        {{QStringLiteral("clt_codigo"), doc.clt_codigo.trimmed()}});
            if (!blank(missing))
                Refuse(QString(), QStringLiteral("STOP!!! ") + missing);
        }
    }
    if (doc.settings.locationMinimumSale > Money() && net < doc.settings.locationMinimumSale && !doc.creditDocument &&
        doc.settings.billingMargin <= 0)
        Ask(ctx, QStringLiteral("El monto facturado es menor al monto mínimo para esta localidad. Desea continuar de "
                                "todos modos ?"));
    if (doc.fac_codigo > 0 && doc.documentLocation != s.CurrentLocation)
        Refuse(QString(), QStringLiteral("Error. Localidad no Valida."));
    // A number typed by hand that names a stored invoice rewrites it only once it has
    // been loaded; a posted invoice is never rewritten.
    if (doc.fac_codigo > 0) {
        const auto stored = db.row(QStringLiteral("SELECT fac_estado FROM facturas WHERE cia_codigo = ? AND "
                                                  "loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?"),
                                   {s.CurrentCompany, s.CurrentLocation, doc.tdo_codigo, doc.fac_codigo});
        if (stored && !(doc.loadedKey == InvoiceKey{doc.tdo_codigo, doc.fac_codigo}))
            Refuse(QStringLiteral("editfac_codigo"),
                   QStringLiteral("STOP!!! Ya existe la factura %1-%2. Cárguela en la pantalla antes de modificarla.")
                       .arg(doc.tdo_codigo)
                       .arg(doc.fac_codigo));
        if (stored && stored->text("fac_estado").trimmed().toUpper() == QLatin1String("A"))
            Refuse(QString(),
                   QStringLiteral("STOP!!! La factura %1-%2 ya fue aplicada y no puede modificarse.")
                       .arg(doc.tdo_codigo)
                       .arg(doc.fac_codigo));
    }
    if (blank(doc.tdo_codigo))
        Refuse(QStringLiteral("editTdo_codigo"), QStringLiteral("Debe especificar un tipo de documento.!"));
    const auto type = db.row(QStringLiteral("SELECT tdo_afecta_cxc, tdo_requiere_scr FROM tipos_documentos WHERE "
                                            "cia_codigo = ? AND tdo_codigo = ?"),
                             {s.CurrentCompany, doc.tdo_codigo});
    const bool credit = type && type->text("tdo_afecta_cxc").trimmed().toUpper() == QLatin1String("S");
    if (blank(doc.creditApplicationNumber) && credit &&
        type->text("tdo_requiere_scr").trimmed().toUpper() == QLatin1String("S"))
        Refuse(QStringLiteral("editnumero_solicitud_credito"),
               QStringLiteral("Antes debe especificar una SOLICITUD DE CREDITO!!!"));
    if (!doc.fac_fecha.isValid())
        Refuse(QStringLiteral("editfac_fecha"), QStringLiteral("Debe especificar una fecha.!"));
    if (blank(doc.customerName))
        Refuse(QStringLiteral("editcliente"), QStringLiteral("Debe especificar un código de cliente.!"));
    if (blank(doc.ven_codigo))
        Refuse(QStringLiteral("editven_codigo"), QStringLiteral("Debe especificar un Vendedor.!"));
    if (blank(doc.cpa_codigo))
        Refuse(QStringLiteral("editcpa_codigo"), QStringLiteral("Debe especificar una condición de pago!"));
    const auto customer = db.row(QStringLiteral("SELECT clt_limite_credito FROM clientes WHERE cia_codigo = ? AND "
                                                "clt_codigo = ?"),
                                 {s.CurrentCompany, doc.clt_codigo.trimmed()});
    if (!customer)
        Refuse(QStringLiteral("editclt_codigo"), QStringLiteral("Codigo de cliente no encontrado.!"));
    if (blank(doc.caj_codigo))
        Refuse(QStringLiteral("editcaj_codigo"), QStringLiteral("Debe especificar una caja."));
    if (blank(doc.mon_codigo))
        Refuse(QStringLiteral("editmon_codigo"), QStringLiteral("Debe especificar una moneda."));
    if (!(doc.exchangeRate > 0))
        Refuse(QStringLiteral("editmon_tasa"), QStringLiteral("Debe especificar una tasa."));
    if (doc.documentIsPromissory) {
        const FinancingBreakdown& f = doc.financing;
        if (f.instalments <= 0)
            Refuse(QString(), QStringLiteral("Debe definir el desglose.!"));
        const Money covered = advance + f.remainder + f.initialPayment + f.initialTopUp + f.unpaidInitial;
        if ((covered - net).abs() > Money::parse(QStringLiteral("0.5")))
            Refuse(QString(), QStringLiteral("STOP!!! Hay diferencia entre el desglose y el total de la factura."));
    }
    if (credit && !blank(doc.defaultCashCustomer) && doc.clt_codigo.trimmed() == doc.defaultCashCustomer.trimmed())
        Refuse(QStringLiteral("editclt_codigo"),
               QStringLiteral("STOP!!! No puede usar este cliente en una factura a crédito!!!"));
    // Pre-invoices merged from the picker leave their type in the reference box
    // with no single number: they are the reference.
    if (!blank(doc.tdo_codigo_referencia) && doc.fac_codigo_referencia <= 0 && ctx.session.PreInvoiceSelection.isEmpty()) {
        doc.tdo_codigo_referencia.clear();
        Refuse(QStringLiteral("edittdo_codigo_referencia"),
               QStringLiteral("STOP!!! No puede digitar un tipo de documento referencia sin indicar un número de "
                         "referencia."));
    }
    // A consumer invoice (E32) of 250,000 or more goes to the tax authority in full, with
    // the buyer's RNC or cédula as its e-CF takes them (see BuyerIdentified). The
    // amount is the company's currency, as the e-CF declares it: an invoice in another
    // currency at its rate.
    const Money netInCompanyCurrency =
        blank(s.CompanyCurrency)
            ? net
            : InCompanyCurrency(net, SavedDocumentRate(db, doc.mon_codigo, s.CompanyCurrency, doc.exchangeRate,
                                                       doc.fac_fecha));
    const bool largeSale = netInCompanyCurrency >= Money::fromWhole(250000);
    const bool consumerInvoice = doc.ncf_codigo.trimmed() == QLatin1String("E32");
    if (blank(doc.clt_rnc) && (doc.ncfCreditFiscal || (largeSale && !consumerInvoice)))
        Refuse(QStringLiteral("editclt_rnc"), QStringLiteral("STOP!!! Debe digitar el RNC o CEDULA para este cliente."));
    if (consumerInvoice && largeSale && !BuyerIdentified(ctx, doc, credit))
        Refuse(QStringLiteral("editclt_rnc"), QStringLiteral("STOP!!! Debe digitar el RNC o CEDULA para este cliente."));
    const Money limit = customer->money("clt_limite_credito");
    if (limit > Money() && credit) {
        const Money open = Money::fromVariant(db.scalar(
            QStringLiteral("SELECT SUM(cxc.cxc_balance) FROM transacciones_cxc cxc INNER JOIN tipos_documentos tdo ON "
                           "cxc.cia_codigo = tdo.cia_codigo AND cxc.tdo_codigo = tdo.tdo_codigo AND tdo.tdo_tipo = 'FT' "
                           "AND tdo.tdo_debito_credito = 'D' WHERE cxc.cia_codigo = ? AND cxc.clt_codigo = ?"),
            {s.CurrentCompany, doc.clt_codigo.trimmed()}));
        if (open + net > limit)
            Refuse(QStringLiteral("editclt_codigo"), QStringLiteral("Limite de Credito Excedido."));
    }
    if (doc.fac_codigo <= 0 && !blank(doc.tdo_codigo_referencia) && doc.fac_codigo_referencia > 0) {
        const QVariant other = db.scalar(
            QStringLiteral("SELECT fac_codigo FROM facturas WHERE cia_codigo = ? AND loc_codigo = ? AND "
                           "tdo_codigo_referencia = ? AND fac_codigo_referencia = ? AND fac_estado <> 'R'"),
            {s.CurrentCompany, s.CurrentLocation, doc.tdo_codigo_referencia, doc.fac_codigo_referencia});
        if (other.isValid())
            Refuse(QString(),
                   QStringLiteral("El Numero de referencia existe en otra factura. Por favor verifique la Factura No.: ") +
                       other.toString());
    }
    if (advance > Money())
        Ask(ctx, QStringLiteral("HAY UNA DIFERENCIA DE RD$") + (net - advance).toText(2) +
                     QStringLiteral(" ENTRE EL ANTICIPO Y ESTA FACTURA. DESEA CONTINUAR DE TODOS MODOS?"));
    QString belowMinimum;
    for (const SaleLine& l : doc.lines)
        if (l.hasArticle() && l.outsideLimits)
            belowMinimum += QStringLiteral(" | ") + l.art_codigo;
    if (!belowMinimum.isEmpty() && doc.settings.billingMargin <= 0)
        ctx.prompt.message(QStringLiteral("Estos productos están facturados por debajo del mínimo permitido: ") +
                           belowMinimum);
    // A compulsory agreement not yet typed: the screen opens its frame.
    if (doc.saleAgreementRequired && doc.agreement.days <= 0 && credit)
        Refuse(QString::fromLatin1(kOpenAgreementFrame),
               QStringLiteral("STOP!!! Antes de continuar, debe digitar el acuerdo de venta."));
    if (doc.agreementFrameOpen)
        Refuse(QString(),
               QStringLiteral("STOP!!! Antes de continuar, por favor, cierre la ventana del acuerdo de venta."));
    if (credit) {
        SaleAgreementTerms& terms = doc.agreement;
        if (terms.amount <= Money()) {
            terms.amount = net;
        } else {
            terms.date = doc.fac_fecha;
            terms.due = AgreementDueDate(terms.date, terms.days);
            const QDate shown = terms.due.isValid() ? terms.due : terms.date;
            Ask(ctx, QStringLiteral("Esta factura tiene el siguiente acuerdo: ") + doc.mon_codigo.trimmed() +
                         QStringLiteral("$ ") + terms.amount.toText(2) + QStringLiteral(" si paga antes del ") +
                         shown.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(". Desea continuar? "));
        }
    }
    if (!doc.ncf_codigo.trimmed().startsWith(QLatin1Char('E')))
        Refuse(QStringLiteral("editncf_codigo"), QStringLiteral("STOP!!! Este tipo de comprobante no es válido."));
}

}  // namespace quorbit
