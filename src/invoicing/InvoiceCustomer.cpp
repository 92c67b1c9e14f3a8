/*
 * Runs what happens when the user leaves the customer box of an invoice. CustomerExit first guards
 * applied advances, then resets the customer's attributes in the document and lets ApplyCustomer
 * check the code and fill them again; saved walk-in data and the interest panel come last.
 * Refusals travel as exceptions carrying the box to focus, while an unknown customer ends the exit
 * quietly through a false return. When doc.checksApply() is false the same path fills values but
 * skips the refusals made here.
 */
#include "invoicing/InvoiceCustomer.h"

#include "platform/Prompt.h"
#include "platform/TypedNumber.h"
#include "session/CodeLookups.h"
#include "session/ModuleParameters.h"

#include <algorithm>

namespace quorbit {

namespace {

const QString kCodeBox = QStringLiteral("editclt_codigo");
// Companies whose customers may buy again while an earlier invoice is still pending.
const QString kHardwareStore = QStringLiteral("FERRETERIA");

// Stops the exit with the cursor going back to `field`.
[[noreturn]] void Refuse(const QString& field, const QString& text)
{
    // Throwing ends the whole exit, but values already written to the document stay there.
    throw Refusal(text).withFocus(field);
}

QString Text(const Row& row, const char* column) { return row.text(QString::fromLatin1(column)).trimmed(); }

// The body is a query without its SELECT word, starting at the columns: selectFirst completes it
// and limits it to one row, since only the existence of a row matters.
bool AnyRow(SessionContext ctx, const QString& body, const QVariantList& params)
{
    return ctx.db.row(ctx.db.dialect().selectFirst(body, 1), params).has_value();
}

// An amount typed into the interest panel above 0; a text that is no amount is none.
bool AmountAboveZero(const QString& text)
{
    const std::optional<Money> amount = TypedAmountIfNumber(text);
    return amount && *amount > Money();
}

// The walk-in data of a saved cash invoice replace the registered customer's.
void LoadSavedWalkIn(SessionContext ctx, SaleDocument& doc)
{
    const auto row = ctx.db.row(
        QStringLiteral("SELECT clt_nombres, clt_telefono, clt_cedula, clt_direccion, clt_descripcion, clt_apodo "
                       "FROM facturas_clientes_contado "
                       "WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?"),
        {ctx.session.CurrentCompany, ctx.session.CurrentLocation, doc.tdo_codigo.trimmed(), doc.fac_codigo});
    // Without a saved row the registered customer's data, put there by ApplyCustomer, stay in
    // place.
    if (!row)
        return;
    doc.customerName = row->text("clt_nombres");
    doc.walkIn.name = doc.customerName;
    doc.walkIn.phone = row->text("clt_telefono");
    doc.walkIn.idNumber = row->text("clt_cedula");
    doc.walkIn.address = row->text("clt_direccion");
    doc.walkIn.description = row->text("clt_descripcion");
    doc.walkIn.alias = row->text("clt_apodo");
}

// The checks and values of a non-empty customer code. False when the customer does
// not exist: the exit then ends with the cursor in the code box.
bool ApplyCustomer(SessionContext ctx, SaleDocument& doc, InvoiceHeaderView& view, const QString& code,
                   const CustomerScreenState& screen, CustomerExitOutcome& outcome)
{
    // The re-issue mode shows a saved invoice again: it only fills what the
    // customer gives, without the refusals, the advances and the interest panel.
    const bool checks = doc.checksApply();
    // Recorded before the checks, so a code refused further down still counts as the last one when
    // AdvanceOfAnotherCustomer compares on the next run.
    doc.lastCustomerCode = code;
    const LookupResult found = FindCustomer(ctx, code, checks);
    doc.customerName = found.text;
    const Row customer = found.row.value_or(Row());

    if (checks) {
        if (doc.tdo_codigo.trimmed().isEmpty())
            Refuse(QStringLiteral("editTdo_codigo"),
                   QStringLiteral("STOP!!! Antes de digitar el cliente, debe digitar el tipo de factura."));
        if (doc.creditDocument) {
            const QString cashCustomer = doc.defaultCashCustomer.trimmed();
            if (!cashCustomer.isEmpty() && code == cashCustomer)
                Refuse(kCodeBox,
                       QStringLiteral("STOP!!! No puede usar este cliente en una factura a crédito!!!"));
            // A customer with an RNC is a company: its credit file is not demanded.
            if (doc.fac_codigo <= 0 && Text(customer, "clt_rnc").isEmpty()) {
                // The result is the message itself; an empty text means that nothing required is
                // missing. Saved invoices and customers with an RNC do not reach this test.
                const QString missing =
                    CheckRequiredFields(ctx, QStringLiteral("facturacredito"), {{QStringLiteral("clt_codigo"), code}});
                if (!missing.isEmpty())
                    Refuse(kCodeBox, QStringLiteral("STOP!!! ") + missing);
            }
        }
        // Returning false makes CustomerExit stop at once: the attributes keep their reset values,
        // and neither the walk-in data nor the interest panel is handled.
        if (!found.found()) {
            outcome.focus = kCodeBox;
            return false;
        }
        if (doc.creditDocument && customer.flag(QStringLiteral("clt_indicador_contado")))
            Refuse(kCodeBox, QStringLiteral("STOP!!! No puede hacer una factura a crédito con este cliente."));
        // A customer without a group keeps the false that CustomerExit set before the call.
        const QString group = Text(customer, "cgr_codigo");
        if (!group.isEmpty()) {
            const LookupResult g = FindCustomerGroup(ctx, group);
            doc.customerIsRelatedParty = g.found() && g.row->flag(QStringLiteral("cgr_indicador_relacionado"));
        }
        // Every status other than exactly "A" refuses, a blank one included. The status
        // description is looked up only to complete the message.
        if (Text(customer, "clt_estado") != QLatin1String("A")) {
            const QString status = FindCustomerStatus(ctx, Text(customer, "stc_codigo")).text;
            Refuse(kCodeBox,
                   QStringLiteral("STOP!!! NO PUEDE SELECCIONAR ESTE CLIENTE DEBITO A SU STATUS: ") + status);
        }
    }

    doc.customerGetsOffers = customer.flag(QStringLiteral("clt_aplica_oferta"));
    doc.customerPaysItbis = customer.flag(QStringLiteral("clt_paga_itbis"));
    // The walk-in fields start from the registered customer; for a saved cash invoice
    // LoadSavedWalkIn may replace them afterwards.
    doc.walkIn.phone = customer.text(QStringLiteral("clt_telefono"));
    doc.walkIn.address = customer.text(QStringLiteral("clt_direccion"));
    doc.walkIn.description = customer.text(QStringLiteral("clt_descripcion"));
    doc.walkIn.idNumber = customer.text(QStringLiteral("clt_cedula"));
    doc.walkIn.alias = customer.text(QStringLiteral("clt_apodo"));
    doc.clt_rnc = Text(customer, "clt_rnc");
    doc.customerCommissionPercent = customer.number(QStringLiteral("clt_comision"));
    doc.customerDiscount = customer.number(QStringLiteral("clt_descuento"));

    // A seller or term already typed is kept; the exits run only for what the
    // customer puts in, and a refused term keeps the exit going.
    if (doc.ven_codigo.trimmed().isEmpty()) {
        // The box counts as filled whether the user typed the seller or an earlier customer
        // supplied it, so changing the customer does not replace it. A false result only moves the
        // focus and the exit carries on.
        doc.ven_codigo = Text(customer, "ven_codigo");
        if (!SellerExit(ctx, doc, view))
            outcome.focus = QStringLiteral("editven_codigo");
    }
    if (doc.cpa_codigo.trimmed().isEmpty()) {
        doc.cpa_codigo = Text(customer, "cpa_codigo");
        // This runs after the seller, so when both exits return false the cursor ends in the term
        // box.
        if (!PaymentTermExit(ctx, doc, view))
            outcome.focus = QStringLiteral("editcpa_codigo");
    }

    // The customer's own NCF type wins; its customer type's fills an empty box only.
    const QString ncfType = Text(customer, "ncf_codigo");
    // This overwrites a type already in the box, unlike the customer type's fallback below. Keep
    // the order: the fallback tests the box after this assignment.
    if (!ncfType.isEmpty())
        doc.ncf_codigo = ncfType;
    const QString customerType = Text(customer, "tcl_codigo");
    if (!customerType.isEmpty()) {
        const LookupResult t = FindCustomerType(ctx, customerType, true);
        if (doc.ncf_codigo.trimmed().isEmpty() && t.found())
            doc.ncf_codigo = Text(*t.row, "ncf_codigo");
    }

    if (!checks)
        return true;
    // The query comes last in the condition, so it runs only when the screen, the business type,
    // the invoice number and the customer leave the question open. A saved invoice is exempt, as
    // it could itself be the pending one.
    if (screen.refusesPendingInvoices && ctx.session.CompanyBusinessType.trimmed() != kHardwareStore &&
        doc.fac_codigo <= 0 &&
        code != doc.defaultCashCustomer.trimmed() && HasPendingInvoices(ctx, code))
        Refuse(kCodeBox, QStringLiteral("STOP!!! Este cliente tiene facturas pendientes en esta localidad."));
    // Uses the default exact match on the trimmed code. The value is renewed only on a run that
    // passes all the checks.
    doc.customerHasAdvances = HasAdvancesToApply(ctx, code);
    return true;
}

}  // namespace

bool CustomerFileComplete(SessionContext ctx, const QString& customer)
{
    // Personal references, guarantors, jobs: the first table without a row ends it.
    for (const char* table : {"referencias_clientes", "fiadores_clientes", "clientes_trabajos"}) {
        // A table name cannot be a bound parameter, so it is put into the text; it comes from the
        // fixed list above, while the company and the customer are bound.
        if (!AnyRow(ctx, QStringLiteral("clt_codigo FROM %1 WHERE cia_codigo = ? AND clt_codigo = ?")
                             .arg(QLatin1String(table)),
                    {ctx.session.CurrentCompany, customer}))
            return false;
    }
    return true;
}

bool HasPendingInvoices(SessionContext ctx, const QString& customer)
{
    return AnyRow(ctx,
                  QStringLiteral("cia_codigo, loc_codigo, tdo_codigo, fac_codigo, fac_estado FROM facturas "
                                 "WHERE cia_codigo = ? AND loc_codigo = ? AND clt_codigo = ? AND fac_estado = ?"),
                  {ctx.session.CurrentCompany, ctx.session.CurrentLocation, customer, QStringLiteral("P")});
}

bool HasAdvancesToApply(SessionContext ctx, const QString& customer, CustomerCodeMatch match)
{
    const bool exact = match == CustomerCodeMatch::Exact;
    // For the loose match the column is trimmed and lower-cased in SQL and the typed code in C++
    // below, so " ab12 " finds "AB12". Both sides must change together, or no row would match.
    const QString customerColumn =
        exact ? QStringLiteral("cxc.clt_codigo")
              : QStringLiteral("LOWER(%1)").arg(ctx.db.dialect().trim(QStringLiteral("cxc.clt_codigo")));
    // The placeholders are filled in order, with the customer third whichever form its column
    // takes. The balance must be strictly above 0, so an advance already used up is not counted.
    return AnyRow(ctx,
                  QStringLiteral("cxc.cxc_codigo FROM transacciones_cxc cxc "
                                 "INNER JOIN tipos_documentos tdo "
                                 "ON tdo.cia_codigo = cxc.cia_codigo AND tdo.tdo_codigo = cxc.tdo_codigo "
                                 "WHERE cxc.cia_codigo = ? AND cxc.loc_codigo = ? AND %1 = ? "
                                 "AND cxc.cxc_estado = ? AND cxc.cxc_balance > ? "
                                 "AND tdo.tdo_tipo = ? AND tdo.tdo_debito_credito = ?")
                      .arg(customerColumn),
                  {ctx.session.CurrentCompany, ctx.session.CurrentLocation,
                   exact ? customer : customer.trimmed().toLower(), QStringLiteral("A"), 0, QStringLiteral("FT"),
                   QStringLiteral("C")});
}

// "100 " and "100" are the same customer. With a different code, one positive amount is enough to
// return true; amounts that are all 0, or an empty list, do not block the change. Emptying the box
// also counts as a different code while an advance is applied.
bool AdvanceOfAnotherCustomer(const QString& typedCode, const QString& lastCode, const QList<Money>& appliedAmounts)
{
    if (typedCode.trimmed() == lastCode.trimmed())
        return false;
    return std::any_of(appliedAmounts.begin(), appliedAmounts.end(), [](const Money& m) { return m > Money(); });
}

CustomerExitOutcome CustomerExit(SessionContext ctx, SaleDocument& doc, InvoiceHeaderView& view,
                                 const CustomerScreenState& screen)
{
    CustomerExitOutcome outcome;
    const QString code = doc.clt_codigo.trimmed();
    // Tested before anything is written, so this refusal leaves the document and the session's
    // preset code as they were.
    if (doc.checksApply() && AdvanceOfAnotherCustomer(doc.clt_codigo, doc.lastCustomerCode, screen.appliedAdvances))
        Refuse(kCodeBox,
               QStringLiteral("STOP!!! El anticipo aplicado es diferente de este cliente. Antes de continuar, debe "
                         "borrar el anticipo seleccionado."));

    // Every run starts from what no customer gives; a refusal leaves it so.
    ctx.session.PresetCustomerCode = code;
    // These defaults are also what an empty code ends with: ITBIS is charged and offers apply,
    // without commission or discount.
    doc.customerPaysItbis = true;
    doc.customerCommissionPercent = 0;
    doc.customerGetsOffers = true;
    doc.clt_rnc.clear();
    doc.customerIsRelatedParty = false;
    doc.customerDiscount = 0;

    // An empty code skips ApplyCustomer and goes on to the steps below; only an unknown customer
    // returns here.
    if (!code.isEmpty() && !ApplyCustomer(ctx, doc, view, code, screen, outcome))
        return outcome;

    // Must come after ApplyCustomer, which fills the same walk-in fields from the registered
    // customer and would overwrite the saved ones.
    if (doc.fac_codigo > 0 && !doc.creditDocument)
        LoadSavedWalkIn(ctx, doc);

    // A blank total, "0.00" or a text that is no amount opens the panel. Its focus replaces one
    // set earlier for the seller or the term.
    if (doc.checksApply() && screen.interestButtonVisible && doc.creditDocument &&
        !AmountAboveZero(doc.interestTotal)) {
        outcome.showInterestPanel = true;
        outcome.focus = QStringLiteral("editcuotas");
    }
    return outcome;
}

}  // namespace quorbit
