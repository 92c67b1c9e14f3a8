/*
 * Fills a new invoice from one quotation or pre-invoice named in the reference boxes, or from
 * several pre-invoices already merged. Both entry points write a code into the document and then
 * run the exit that belongs to it, so the view follows each code. Names and addresses are written
 * after the customer exit, and the currency goes in before the lines. Refusals are thrown and the
 * document is changed in place, so what was set before a throw stays set.
 */
#include "invoicing/ReferenceImport.h"

#include "sales/InvoiceAmounts.h"
#include "platform/Errors.h"
#include "session/CurrencyConversion.h"

namespace quorbit {

namespace {

const QString kNumberBox = QStringLiteral("editfac_codigo_referencia");

// A whole number above 0, else 0.
qint64 WholeNumber(const QString& text)
{
    // Surrounding blanks are dropped, then one character that is not a digit makes the result 0: "
    // 0123 " gives 123, while "12-3" and "-5" give 0. Empty text and a number too large for qint64
    // also end as 0, because toLongLong returns 0 when it cannot convert.
    const QString t = text.trimmed();
    for (const QChar c : t)
        if (!c.isDigit())
            return 0;
    return t.toLongLong();
}

[[noreturn]] void Refuse(SaleDocument& doc, const QString& text, const QString& focus)
{
    // The document belongs to the caller, so the cleared number outlives the throw below.
    doc.fac_codigo_referencia = 0;
    throw Refusal(text).withFocus(focus);
}

// The invoice takes the reference documents' currency at the rate they were made at:
// their prices and costs are in that currency. A document without a currency is in
// the company's; one in another currency without a stored rate takes the currency's
// rate on the invoice date, as when the currency is typed. Quotations, a pre-invoice
// and merged pre-invoices all come over this way.
void TakeReferenceCurrency(SessionContext ctx, SaleDocument& doc, InvoiceHeaderView& view, const QString& currency,
                           double storedRate)
{
    const QString& companyCurrency = ctx.session.CompanyCurrency;
    if (!IsForeignCurrency(currency, companyCurrency)) {
        doc.mon_codigo = companyCurrency.trimmed();
        // Rate 1 with "*" leaves amounts as they are and replaces a foreign rate set before.
        doc.exchangeRate = 1;
        doc.rateOperator = QStringLiteral("*");
        RateExit(ctx.session, doc, view, Money());
        return;
    }
    doc.mon_codigo = currency;
    if (storedRate <= 0) {
        CurrencyExit(ctx, doc, view, Money());
        return;
    }
    const DocumentRate rate = SavedDocumentRate(ctx.db, currency, companyCurrency, storedRate, doc.fac_fecha);
    doc.exchangeRate = rate.rate;
    doc.rateOperator = rate.inverse ? QStringLiteral("/") : QStringLiteral("*");
    RateExit(ctx.session, doc, view, Money());
}

void FillFromQuotation(SessionContext ctx, SaleDocument& doc, InvoiceHeaderView& view,
                       const ReferenceDocument& ref, const CustomerScreenState& screen, CustomerExitOutcome& customer)
{
    // The customer exit runs first and the quotation's own name is written after it, so that name
    // stands even if the exit put in another.
    doc.clt_codigo = ref.clt_codigo;
    customer = CustomerExit(ctx, doc, view, screen);
    doc.customerName = ref.customerName;
    doc.walkIn.name = ref.customerName;
    doc.walkIn.address = ref.address;
    doc.walkIn.phone = ref.phone;
    doc.ven_codigo = ref.ven_codigo;
    SellerExit(ctx, doc, view);
    doc.cpa_codigo = ref.cpa_codigo;
    PaymentTermExit(ctx, doc, view);
    doc.fac_concepto = ref.concepto;
    TakeReferenceCurrency(ctx, doc, view, ref.mon_codigo, ref.exchangeRate);
}

// Unlike a quotation, a pre-invoice brings seller, term and cash box in before the customer exit,
// and its delivery flag, RNC and receipt type after it. Cash box and receipt type are copied only
// when the pre-invoice has one; otherwise the document keeps what it has at that point.
void FillFromPreInvoice(SessionContext ctx, SaleDocument& doc, InvoiceHeaderView& view,
                        const ReferenceDocument& ref, const CustomerScreenState& screen, CustomerExitOutcome& customer)
{
    doc.clt_codigo = ref.clt_codigo;
    doc.ven_codigo = ref.ven_codigo;
    SellerExit(ctx, doc, view);
    doc.cpa_codigo = ref.cpa_codigo;
    PaymentTermExit(ctx, doc, view);
    if (!ref.caj_codigo.isEmpty()) {
        doc.caj_codigo = ref.caj_codigo;
        CashBoxExit(ctx, doc, view);
    }
    customer = CustomerExit(ctx, doc, view, screen);
    doc.referenceDelivery = ref.delivery;
    doc.customerName = ref.customerName;
    doc.walkIn.name = ref.customerName;
    doc.walkIn.address = ref.address;
    doc.walkIn.phone = ref.phone;
    doc.walkIn.idNumber = ref.rnc;
    doc.clt_rnc = ref.rnc;
    if (!ref.ncf_codigo.isEmpty()) {
        doc.ncf_codigo = ref.ncf_codigo;
        NcfTypeExit(ctx, doc);
    }
    doc.fac_concepto = ref.concepto;
    TakeReferenceCurrency(ctx, doc, view, ref.mon_codigo, ref.exchangeRate);
}

}  // namespace

ReferenceImportOutcome ReferenceNumberExit(SessionContext ctx, SaleDocument& doc, InvoiceHeaderView& view,
                                           const QString& typedNumber, const CustomerScreenState& screen)
{
    ReferenceImportOutcome outcome;
    if (doc.tdo_codigo_referencia.trimmed().isEmpty() || typedNumber.trimmed().isEmpty() || doc.fac_codigo > 0)
        return outcome;

    doc.referenceDelivery.clear();
    // A fresh breakdown keeps only the payment method and percent; its other fields fall back to
    // their defaults. This happens before the lookup, so a refused document leaves them reset too.
    FinancingBreakdown financing;
    financing.paymentMethod = doc.financing.paymentMethod;
    financing.financingPercent = doc.financing.financingPercent;
    doc.financing = financing;
    doc.advances.clear();

    const bool quotation = IsQuotationType(ctx, doc.tdo_codigo_referencia);
    QString type = doc.tdo_codigo_referencia.trimmed();
    QString numberText = typedNumber;
    if (!quotation) {
        // Only a type that is not a quotation is tried as a scanned label. The label's type then
        // replaces the one in the box, and the document is still read as a pre-invoice, since the
        // quotation test is not repeated.
        if (const auto label = SplitScannedLabel(typedNumber)) {
            type = label->type;
            numberText = label->number;
            doc.tdo_codigo_referencia = type;
            ReferenceTypeExit(ctx, doc, view);
        }
    }
    const qint64 number = WholeNumber(numberText);
    doc.fac_codigo_referencia = number;

    // A number of 0 skips the read and ends in the same refusal as a document that does not exist.
    const std::optional<ReferenceDocument> ref =
        number <= 0 ? std::nullopt : quotation ? ReadQuotation(ctx, type, number) : ReadPreInvoice(ctx, type, number);
    if (!ref)
        Refuse(doc, QStringLiteral("Transacción no encontrada.!"), kNumberBox);
    if (ref->state == QLatin1String("R"))
        Refuse(doc,
               quotation ? QStringLiteral("Esta cotización está Rechazada.")
                         : QStringLiteral("Esta prefactura está Rechazada."),
               QString());
    if (ref->state == QLatin1String("A"))
        Refuse(doc,
               quotation ? QStringLiteral("Esta cotizacion fue convertida anteriormente a factura.")
                         : QStringLiteral("Esta Prefactura ya fue convertida en factura anteriormente."),
               kNumberBox);

    doc.referenceLocation = ctx.session.CurrentLocation;
    // A single reference replaces any pre-invoices merged before.
    doc.preInvoicePick.clear();
    if (quotation)
        FillFromQuotation(ctx, doc, view, *ref, screen, outcome.customer);
    else
        FillFromPreInvoice(ctx, doc, view, *ref, screen, outcome.customer);
    // The lines are replaced once the header exits have passed, and are taken as read, without
    // recalculation.
    doc.lines = ref->lines;
    doc.lines << SaleLine();
    outcome.result = ReferenceImportResult::Imported;
    outcome.document = ref;
    return outcome;
}

CustomerExitOutcome ApplyMergedPreInvoices(SessionContext ctx, SaleDocument& doc, InvoiceHeaderView& view,
                                           const MergedPreInvoices& merged, const CustomerScreenState& screen)
{
    Session& s = ctx.session;
    doc.clt_codigo = merged.clt_codigo;
    const CustomerExitOutcome customer = CustomerExit(ctx, doc, view, screen);
    doc.customerName = merged.customerName;
    doc.walkIn.name = merged.customerName;
    doc.walkIn.address = merged.address;
    // Blanked so that a phone from an earlier customer does not stay on the merged invoice.
    doc.walkIn.phone.clear();
    doc.walkIn.idNumber = merged.rnc;
    doc.clt_rnc = merged.rnc;
    doc.ven_codigo = merged.ven_codigo;
    SellerExit(ctx, doc, view);
    doc.cpa_codigo = merged.cpa_codigo;
    PaymentTermExit(ctx, doc, view);
    doc.fac_concepto = merged.concepto;
    TakeReferenceCurrency(ctx, doc, view, merged.mon_codigo, merged.exchangeRate);

    doc.lines = merged.lines;
    // Runs after the currency and rate are set and before the empty row is added, so the amounts
    // are worked out under the final header and for the merged lines only.
    for (SaleLine& line : doc.lines)
        RecalculateLineAmounts(doc, line);
    doc.lines << SaleLine();
    doc.preInvoicePick = PreInvoicePick{merged.keys, s.CurrentCompany, s.CurrentLocation};
    doc.referenceLocation = s.CurrentLocation;
    return customer;
}

}  // namespace quorbit
