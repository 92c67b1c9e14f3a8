/*
 * Decides whether an invoice on the screen may be saved, before anything of it is written.
 * CheckInvoiceBeforeSave gathers what several checks share (the applied advance, the document
 * type's flags, the customer's row) into one subject and passes it through the policy's checks in
 * order. A check that returns has passed; one that fails leaves by exception, so the later ones do
 * not run. Refuse carries a text and the field to go back to, Ask ends the save silently when the
 * user says no, and a plain message lets it go on. A few checks also change the document, so their
 * place in the list matters.
 */
#include "invoicing/InvoiceSaveChecks.h"

#include "invoicing/InvoiceHeader.h"
#include "invoicing/InvoiceSaveSteps.h"
#include "ecf/EcfOtherCurrency.h"
#include "invoicing/SaleAgreement.h"
#include "platform/Errors.h"
#include "sales/CreditLimit.h"
#include "sales/InvoiceAdvances.h"
#include "sales/SaleBuyerIdentity.h"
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

// Returns only when the user confirms. A no throws SilentAbort instead of a Refusal, since the
// user has just made the choice and needs no further text.
void Ask(SessionContext ctx, const QString& question)
{
    if (!ctx.prompt.confirm(question))
        throw SilentAbort();
}

bool blank(const QString& text) { return text.trimmed().isEmpty(); }

// Blanks around the letter and its case do not matter: " s " counts as yes, while an empty value
// or any other text counts as no.
bool isYes(const QString& text) { return text.trimmed().toUpper() == QLatin1String("S"); }

}  // namespace

// Loads the shared facts once, so that the checks agree on them. A document type that is not found
// leaves both flags false, and a customer that is not found leaves `customer` empty, which
// CheckHeaderFields refuses later; nothing is refused here.
InvoiceCheckSubject ReadInvoiceCheckSubject(SessionContext ctx, SaleDocument& doc, const InvoiceTotals& totals)
{
    InvoiceCheckSubject subject{ctx, doc, totals, Money(), false, false, std::nullopt};
    // Sums the advances as the save will write them, capped at the total: with a net of 1,000 and
    // advances of 700 and 500, at most 1,000 counts.
    for (const AppliedAdvance& a : AdvancesCappedAtTotal(doc.advances, totals.net))
        subject.advance += a.amount;
    const QString company = ctx.session.CurrentCompany;
    if (const auto type = ctx.db.row(QStringLiteral("SELECT tdo_afecta_cxc, tdo_requiere_scr FROM tipos_documentos "
                                                    "WHERE cia_codigo = ? AND tdo_codigo = ?"),
                                     {company, doc.tdo_codigo})) {
        subject.credit = isYes(type->text("tdo_afecta_cxc"));
        subject.requiresCreditApplication = isYes(type->text("tdo_requiere_scr"));
    }
    subject.customer = ctx.db.row(QStringLiteral("SELECT clt_limite_credito FROM clientes WHERE cia_codigo = ? AND "
                                                 "clt_codigo = ?"),
                                  {company, doc.clt_codigo.trimmed()});
    return subject;
}

// The order is part of the behaviour, because the first failure is the one the user sees.
// CheckInvoiceLocation precedes CheckStoredInvoiceRewritable, which looks the number up at the
// current location. CheckHeaderFields precedes the checks that use the date, the exchange rate and
// the customer's row. CheckSaleAgreementTyped precedes CompleteSaleAgreement, which fills in a
// missing amount and would otherwise do so before the agreement was typed.
QList<InvoiceSaveCheck> StandardInvoiceSaveChecks()
{
    return {CheckHasArticleLines,        CheckCreditCustomerRequiredFields, AskBelowLocationMinimumSale,
            CheckInvoiceLocation,        CheckStoredInvoiceRewritable,      CheckDocumentTypeGiven,
            CheckCreditApplicationGiven, CheckHeaderFields,                 CheckEcfCurrencyKnown,
            CheckFinancingBreakdown,
            CheckCashCustomerNotOnCredit, CheckReferenceNumberGiven,        CheckBuyerIdentified,
            CheckCustomerCreditLimit,    CheckReferenceNotInvoiced,         AskAdvanceDifference,
            ShowLinesBelowMinimumPrice,  CheckSaleAgreementTyped,           CompleteSaleAgreement};
}

// The list comes from the policy, so a check cannot count on another one having run unless the
// policy lists both. The electronic type is looked at last, after the whole list has passed.
void CheckInvoiceBeforeSave(SessionContext ctx, SaleDocument& doc, const InvoiceTotals& totals,
                            const SavePolicy& policy)
{
    InvoiceCheckSubject subject = ReadInvoiceCheckSubject(ctx, doc, totals);
    for (const InvoiceSaveCheck check : policy.checks)
        check(subject);
    if (policy.electronicTypesOnly)
        CheckElectronicReceiptType(subject);
}

// Takes the document alone rather than the subject because SaveInvoice calls it too, before it has
// read anything. One line with an article is enough; blank grid lines beside it do not matter.
void CheckInvoiceHasLines(const SaleDocument& doc)
{
    for (const SaleLine& line : doc.lines)
        if (line.hasArticle())
            return;
    Refuse(QStringLiteral("sgDetalle"), QStringLiteral("Debe especificar al menos un artículo."));
}

void CheckHasArticleLines(InvoiceCheckSubject& subject) { CheckInvoiceHasLines(subject.doc); }

// Applies to credit documents whose customer has a blank RNC; a customer with an RNC passes
// without the required-field rules being consulted.
void CheckCreditCustomerRequiredFields(InvoiceCheckSubject& subject)
{
    const SaleDocument& doc = subject.doc;
    if (!doc.creditDocument)
        return;
    SessionContext ctx = subject.ctx;
    const auto rnc =
        ctx.db.scalar(QStringLiteral("SELECT clt_rnc FROM clientes WHERE cia_codigo = ? AND clt_codigo = ?"),
                      {ctx.session.CurrentCompany, doc.clt_codigo.trimmed()});
    // An invalid value means no customer row was found. That case passes here and is left to
    // CheckHeaderFields, which has its own text for it.
    if (rnc.isValid() && blank(rnc.toString())) {
        const QString missing = CheckRequiredFields(ctx, QStringLiteral("facturacredito"),
                                                    {{QStringLiteral("clt_codigo"), doc.clt_codigo.trimmed()}});
        if (!blank(missing))
            Refuse(QString(), QStringLiteral("STOP!!! ") + missing);
    }
}

// A question, not a refusal, and for cash documents only. With a minimum of 500, a net of 450 asks
// and a net of 500 passes; a minimum of 0 turns the check off, and so does a billing margin above
// 0.
void AskBelowLocationMinimumSale(InvoiceCheckSubject& subject)
{
    const SaleDocument& doc = subject.doc;
    const Money minimum = doc.settings.locationMinimumSale;
    if (minimum > Money() && subject.totals.net < minimum && !doc.creditDocument && doc.settings.billingMargin <= 0)
        Ask(subject.ctx, QStringLiteral("El monto facturado es menor al monto mínimo para esta localidad. Desea "
                                        "continuar de todos modos ?"));
}

// Only an invoice that already has a number is compared, since a new one is numbered at the
// current location when it is saved.
void CheckInvoiceLocation(InvoiceCheckSubject& subject)
{
    if (subject.doc.fac_codigo > 0 && subject.doc.documentLocation != subject.ctx.session.CurrentLocation)
        Refuse(QString(), QStringLiteral("Error. Localidad no Valida."));
}

// Guards against overwriting another invoice by typing its number. A blank number passes at once,
// and so does a number with no stored row, since there is nothing to overwrite.
void CheckStoredInvoiceRewritable(InvoiceCheckSubject& subject)
{
    const SaleDocument& doc = subject.doc;
    if (doc.fac_codigo <= 0)
        return;
    const Session& s = subject.ctx.session;
    const auto stored = subject.ctx.db.row(QStringLiteral("SELECT fac_estado FROM facturas WHERE cia_codigo = ? AND "
                                                          "loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?"),
                                           {s.CurrentCompany, s.CurrentLocation, doc.tdo_codigo, doc.fac_codigo});
    // Type and number must both match what was loaded. If 25 is loaded and the user types 30, an
    // existing 30 is refused here, because the screen holds the contents of 25.
    if (stored && !(doc.loadedKey == InvoiceKey{doc.tdo_codigo, doc.fac_codigo}))
        Refuse(QStringLiteral("editfac_codigo"),
               QStringLiteral("STOP!!! Ya existe la factura %1-%2. Cárguela en la pantalla antes de modificarla.")
                   .arg(doc.tdo_codigo)
                   .arg(doc.fac_codigo));
    // State "A" marks an applied invoice, which stays closed to changes even when it was loaded
    // properly.
    if (stored && stored->text("fac_estado").trimmed().toUpper() == QLatin1String("A"))
        Refuse(QString(), QStringLiteral("STOP!!! La factura %1-%2 ya fue aplicada y no puede modificarse.")
                              .arg(doc.tdo_codigo)
                              .arg(doc.fac_codigo));
}

void CheckDocumentTypeGiven(InvoiceCheckSubject& subject)
{
    if (blank(subject.doc.tdo_codigo))
        Refuse(QStringLiteral("editTdo_codigo"), QStringLiteral("Debe especificar un tipo de documento.!"));
}

// All three conditions must hold: a document type that affects receivables, that asks for a credit
// application, and a blank application number. Both flags come from the type's row read into the
// subject, not from the screen.
void CheckCreditApplicationGiven(InvoiceCheckSubject& subject)
{
    if (blank(subject.doc.creditApplicationNumber) && subject.credit && subject.requiresCreditApplication)
        Refuse(QStringLiteral("editnumero_solicitud_credito"),
               QStringLiteral("Antes debe especificar una SOLICITUD DE CREDITO!!!"));
}

// Stops at the first missing value, so the user is sent to one field at a time. The checks after
// it in the standard list can rely on a valid date, a customer row and a rate above zero.
void CheckHeaderFields(InvoiceCheckSubject& subject)
{
    const SaleDocument& doc = subject.doc;
    if (!doc.fac_fecha.isValid())
        Refuse(QStringLiteral("editfac_fecha"), QStringLiteral("Debe especificar una fecha.!"));
    if (blank(doc.customerName))
        Refuse(QStringLiteral("editcliente"), QStringLiteral("Debe especificar un código de cliente.!"));
    if (blank(doc.ven_codigo))
        Refuse(QStringLiteral("editven_codigo"), QStringLiteral("Debe especificar un Vendedor.!"));
    if (blank(doc.cpa_codigo))
        Refuse(QStringLiteral("editcpa_codigo"), QStringLiteral("Debe especificar una condición de pago!"));
    // The name on the screen may be filled while the code matches no customer of the company, so
    // the row itself is tested as well.
    if (!subject.customer)
        Refuse(QStringLiteral("editclt_codigo"), QStringLiteral("Codigo de cliente no encontrado.!"));
    if (blank(doc.caj_codigo))
        Refuse(QStringLiteral("editcaj_codigo"), QStringLiteral("Debe especificar una caja."));
    if (blank(doc.mon_codigo))
        Refuse(QStringLiteral("editmon_codigo"), QStringLiteral("Debe especificar una moneda."));
    if (!(doc.exchangeRate > 0))
        Refuse(QStringLiteral("editmon_tasa"), QStringLiteral("Debe especificar una tasa."));
}

// Finds an unusable currency before the save instead of when the e-CF is issued. The location's
// setting is read from the database here; a location that does not issue e-CF accepts the currency
// without this test.
void CheckEcfCurrencyKnown(InvoiceCheckSubject& subject)
{
    SessionContext ctx = subject.ctx;
    const QString issuesEcf =
        ctx.db
            .scalar(QStringLiteral("SELECT par_loc_ecf FROM localidades WHERE cia_codigo = ? AND loc_codigo = ?"),
                    {ctx.session.CurrentCompany, ctx.session.CurrentLocation})
            .toString();
    if (!isYes(issuesEcf))
        return;
    // The company's currency as the issue takes it: the session's, or the company's own.
    QString companyCurrency = ctx.session.CompanyCurrency.trimmed();
    if (companyCurrency.isEmpty())
        companyCurrency = ctx.db
                              .scalar(QStringLiteral("SELECT mon_codigo FROM companias WHERE cia_codigo = ?"),
                                      {ctx.session.CurrentCompany})
                              .toString()
                              .trimmed();
    // RequireEcfCurrency knows nothing of the screen, so its error is thrown again with the same
    // text and the currency field as focus.
    try {
        RequireEcfCurrency(subject.doc.mon_codigo, companyCurrency);
    } catch (const UserError& e) {
        Refuse(QStringLiteral("editmon_codigo"), e.text());
    }
}

void CheckFinancingBreakdown(InvoiceCheckSubject& subject)
{
    if (!subject.doc.documentIsPromissory)
        return;
    CheckBreakdownCovers(subject, subject.totals.net, QString());
}

// Compares the parts of the financing with `expected` and is given the focus by its caller, so it
// can serve another total than the invoice's net. Without instalments there is no breakdown to
// compare, and it refuses first.
void CheckBreakdownCovers(InvoiceCheckSubject& subject, const Money& expected, const QString& focus)
{
    const FinancingBreakdown& f = subject.doc.financing;
    if (f.instalments <= 0)
        Refuse(focus, QStringLiteral("Debe definir el desglose.!"));
    const Money covered = subject.advance + f.remainder + f.initialPayment + f.initialTopUp + f.unpaidInitial;
    // Half a unit of difference either way is accepted, which leaves room for rounding. An advance
    // of 1,000, a remainder of 8,000 and an initial payment of 1,000 cover 10,000: an expected
    // 10,000.50 passes and 10,000.51 is refused.
    if ((covered - expected).abs() > Money::parse(QStringLiteral("0.5")))
        Refuse(focus, QStringLiteral("STOP!!! Hay diferencia entre el desglose y el total de la factura."));
}

// The default cash customer stands for sales paid at once, so it cannot carry a receivable. When
// no such customer is set, the comparison is skipped, or a blank customer code would match it.
void CheckCashCustomerNotOnCredit(InvoiceCheckSubject& subject)
{
    const SaleDocument& doc = subject.doc;
    if (subject.credit && !blank(doc.defaultCashCustomer) &&
        doc.clt_codigo.trimmed() == doc.defaultCashCustomer.trimmed())
        Refuse(QStringLiteral("editclt_codigo"),
               QStringLiteral("STOP!!! No puede usar este cliente en una factura a crédito!!!"));
}

void CheckReferenceNumberGiven(InvoiceCheckSubject& subject)
{
    SaleDocument& doc = subject.doc;
    // Pre-invoices merged from the picker leave their type in the reference box
    // with no single number: they are the reference.
    if (!blank(doc.tdo_codigo_referencia) && doc.fac_codigo_referencia <= 0 &&
        subject.ctx.session.PreInvoiceSelection.isEmpty()) {
        // Cleared before Refuse, which does not return: the document keeps no half-given
        // reference, and the next attempt is not stopped by the same type again.
        doc.tdo_codigo_referencia.clear();
        Refuse(QStringLiteral("edittdo_codigo_referencia"),
               QStringLiteral("STOP!!! No puede digitar un tipo de documento referencia sin indicar un número de "
                              "referencia."));
    }
}

void CheckBuyerIdentified(InvoiceCheckSubject& subject)
{
    const SaleDocument& doc = subject.doc;
    const Session& s = subject.ctx.session;
    const Money net = subject.totals.net;
    // A consumer invoice (E32) of 250,000 or more goes to the tax authority in full, with
    // the buyer's RNC or cédula as its e-CF takes them (see SaleBuyerIdentified). The
    // amount is the company's currency, as the e-CF declares it: an invoice in another
    // currency its lines about to be written, each converted at its rate.
    const Money netInCompanyCurrency =
        blank(s.CompanyCurrency)
            ? net
            : SaleNetInCompanyCurrency(doc.lines, InvoiceSaleLineTerms(s, doc, InvoiceSaveFacts{}), doc.mon_codigo,
                                       s.CompanyCurrency,
                                       SavedDocumentRate(subject.ctx.db, doc.mon_codigo, s.CompanyCurrency,
                                                         doc.exchangeRate, doc.fac_fecha),
                                       net);
    const bool consumerInvoice = doc.ncf_codigo.trimmed() == QLatin1String("E32");
    // A tax-credit receipt needs the RNC whatever the amount; other types need it only for a large
    // sale. E32 is left out of the large-sale part because its buyer may also be identified by the
    // walk-in's id number, which the next call receives together with the RNC.
    if (blank(doc.clt_rnc) && (doc.ncfCreditFiscal || (IsLargeEcfSale(netInCompanyCurrency) && !consumerInvoice)))
        Refuse(QStringLiteral("editclt_rnc"), BuyerTaxIdNeededText());
    CheckLargeConsumerSaleBuyer(subject.ctx, doc.ncf_codigo, netInCompanyCurrency,
                                {subject.credit, doc.clt_codigo, doc.walkIn.idNumber, doc.clt_rnc},
                                QStringLiteral("editclt_rnc"));
}

// Cash sales take up no credit and are skipped. The net goes in the document's currency together
// with its rate and date. The customer test protects the access to the row when a policy runs this
// check without CheckHeaderFields.
void CheckCustomerCreditLimit(InvoiceCheckSubject& subject)
{
    if (!subject.credit || !subject.customer)
        return;
    const SaleDocument& doc = subject.doc;
    CheckCreditLimit(subject.ctx, doc.clt_codigo.trimmed(), subject.customer->money("clt_limite_credito"),
                     subject.totals.net, doc.mon_codigo, doc.exchangeRate, doc.fac_fecha);
}

// Keeps one reference document from being invoiced twice at a location. It looks only when a new
// invoice names both a type and a number; a rewritten invoice is skipped, as it would find its own
// row. Invoices in state 'R' do not hold the reference, so it can be used again.
void CheckReferenceNotInvoiced(InvoiceCheckSubject& subject)
{
    const SaleDocument& doc = subject.doc;
    if (doc.fac_codigo > 0 || blank(doc.tdo_codigo_referencia) || doc.fac_codigo_referencia <= 0)
        return;
    const Session& s = subject.ctx.session;
    const QVariant other = subject.ctx.db.scalar(
        QStringLiteral("SELECT fac_codigo FROM facturas WHERE cia_codigo = ? AND loc_codigo = ? AND "
                       "tdo_codigo_referencia = ? AND fac_codigo_referencia = ? AND fac_estado <> 'R'"),
        {s.CurrentCompany, s.CurrentLocation, doc.tdo_codigo_referencia, doc.fac_codigo_referencia});
    if (other.isValid())
        Refuse(QString(),
               QStringLiteral("El Numero de referencia existe en otra factura. Por favor verifique la Factura No.: ") +
                   other.toString());
}

// Shows what is left to pay after the advance: a net of 10,000 with 4,000 applied asks about
// 6,000.00. The advance is the capped sum from the subject, so it does not exceed the net even if
// the total fell after it was applied.
void AskAdvanceDifference(InvoiceCheckSubject& subject)
{
    if (subject.advance > Money())
        Ask(subject.ctx,
            QStringLiteral("HAY UNA DIFERENCIA DE RD$") + (subject.totals.net - subject.advance).toText(2) +
                QStringLiteral(" ENTRE EL ANTICIPO Y ESTA FACTURA. DESEA CONTINUAR DE TODOS MODOS?"));
}

// Informs without stopping: once the message is shown, the save goes on. The codes are gathered
// into one text, so lines A1 and B2 give " | A1 | B2" in a single window. A billing margin above 0
// suppresses it.
void ShowLinesBelowMinimumPrice(InvoiceCheckSubject& subject)
{
    QString belowMinimum;
    for (const SaleLine& l : subject.doc.lines)
        if (l.hasArticle() && l.outsideLimits)
            belowMinimum += QStringLiteral(" | ") + l.art_codigo;
    if (!belowMinimum.isEmpty() && subject.doc.settings.billingMargin <= 0)
        subject.ctx.prompt.message(
            QStringLiteral("Estos productos están facturados por debajo del mínimo permitido: ") + belowMinimum);
}

void CheckSaleAgreementTyped(InvoiceCheckSubject& subject)
{
    const SaleDocument& doc = subject.doc;
    // A compulsory agreement not yet typed: the screen opens its frame.
    if (doc.saleAgreementRequired && doc.agreement.days <= 0 && subject.credit)
        Refuse(QString::fromLatin1(kOpenAgreementFrame),
               QStringLiteral("STOP!!! Antes de continuar, debe digitar el acuerdo de venta."));
    // Applies to cash and credit alike: while the frame is open its terms may still change, so
    // they must not be saved yet.
    if (doc.agreementFrameOpen)
        Refuse(QString(),
               QStringLiteral("STOP!!! Antes de continuar, por favor, cierre la ventana del acuerdo de venta."));
}

// Runs for credit documents only and writes into the document's agreement. An amount of zero or
// less means that none was agreed: it becomes the invoice's net and no question is asked. With an
// amount, the dates are set from the invoice's date, replacing earlier ones, before the user
// confirms.
void CompleteSaleAgreement(InvoiceCheckSubject& subject)
{
    if (!subject.credit)
        return;
    SaleDocument& doc = subject.doc;
    SaleAgreementTerms& terms = doc.agreement;
    if (terms.amount <= Money()) {
        terms.amount = subject.totals.net;
        return;
    }
    terms.date = doc.fac_fecha;
    terms.due = AgreementDueDate(terms.date, terms.days);
    // AgreementDueDate may give no valid date; the question then shows the invoice's date rather
    // than an empty one.
    const QDate shown = terms.due.isValid() ? terms.due : terms.date;
    Ask(subject.ctx, QStringLiteral("Esta factura tiene el siguiente acuerdo: ") + doc.mon_codigo.trimmed() +
                         QStringLiteral("$ ") + terms.amount.toText(2) + QStringLiteral(" si paga antes del ") +
                         shown.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(". Desea continuar? "));
}

// Looks only at the first letter of the trimmed type, and in upper case: "E31" passes, while
// "B01", "e31" and a blank type are refused.
void CheckElectronicReceiptType(InvoiceCheckSubject& subject)
{
    if (!subject.doc.ncf_codigo.trimmed().startsWith(QLatin1Char('E')))
        Refuse(QStringLiteral("editncf_codigo"), QStringLiteral("STOP!!! Este tipo de comprobante no es válido."));
}

}  // namespace quorbit
