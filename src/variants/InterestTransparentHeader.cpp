/*
 * Works out the financing boxes of an invoice header (interest percent, initial, instalments) from
 * the document's type, payment term and customer, and guards what is typed into them. The rules
 * rewrite the header's texts and enabled flags in place, and most refusals are thrown with the box
 * the cursor should return to. The initial and the instalments each have an accepted copy beside
 * the typed text: an exit rule compares the two, then either puts the accepted value back and
 * refuses or makes the typed one the new accepted value. The final confirmation asks about
 * whatever is still blank or does not match the applied advances.
 */
#include "variants/InterestTransparentHeader.h"

#include "invoicing/InvoiceCustomer.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "session/CodeLookups.h"
#include "session/TextHelpers.h"
#include "variants/InterestTransparentSave.h"

#include <stdexcept>

namespace quorbit {

namespace {

const QString kCustomerBox = QStringLiteral("editclt_codigo");

// A typed number; a text without one counts as 0.
double Number(const QString& text) { return AmountTextToNumber(text); }

// Fifteen significant digits keep a percent such as 0.1 as "0.1" instead of exposing its binary
// remainder, and the format drops trailing zeros.
QString PercentText(double percent) { return QString::number(percent, 'g', 15); }

// Whether the customer of `code` buys for cash only (clt_indicador_contado).
bool CashOnlyCustomer(SessionContext ctx, const QString& code)
{
    const LookupResult customer = FindCustomer(ctx, code, false);
    return customer.found() && customer.row->flag(QStringLiteral("clt_indicador_contado"));
}

// What the term says of interest, trimmed and lower-cased ("s", "n" or else).
QString TermAppliesInterest(SessionContext ctx, const QString& term)
{
    // Callers compare with lower-case letters and differ on other values: the document type rules
    // zero the interest unless this is "s", the term rules only when it is "n".
    return FindPaymentTerm(ctx, term, false).value(QStringLiteral("cpa_aplica_interes")).toString().trimmed().toLower();
}

// The lock of the initial and the instalments: the typed value may differ from the
// accepted one only while no line is priced with it.
bool Locked(const SaleDocument& doc, const QString& typed, const QString& accepted)
{
    // Compared as numbers because the initial's box is reformatted after acceptance, so its text
    // can differ from the accepted one without a change of amount.
    return InterestTransparentLinesEntered(doc) && Number(typed) != Number(accepted);
}

bool Ask(SessionContext ctx, const QString& question)
{
    // A question waits for the user, which would hold the transaction open meanwhile; reaching
    // this is a programming error, hence not a Refusal.
    if (ctx.db.inTransaction())
        throw std::logic_error("a financing question asked inside a transaction");
    return ctx.prompt.confirm(question);
}

}  // namespace

bool InterestTransparentLinesEntered(const SaleDocument& doc)
{
    // The first line alone decides, and the emptiness test must come first because first() needs
    // an element.
    return !doc.lines.isEmpty() && doc.lines.first().priceWithoutInterest > 0;
}

void InterestTransparentDocumentTypeRules(SessionContext ctx, const SaleDocument& doc,
                                          InterestTransparentHeader& header)
{
    if (doc.tdo_codigo.trimmed().isEmpty())
        return;
    const QString customer = doc.clt_codigo.trimmed();
    // Checked before any box is touched, so a refusal leaves the header as it was.
    if (doc.creditDocument && !customer.isEmpty() && CashOnlyCustomer(ctx, customer))
        throw Refusal(QStringLiteral("STOP!!! No puede usar este cliente en una factura a crédito!!!"))
            .withFocus(kCustomerBox);
    if (ctx.session.DocumentViewOnly)
        return;

    const double companyPercent = doc.settings.interestPercent;
    header.financingEnabled = doc.documentIsPromissory;
    if (doc.documentIsPromissory) {
        // A company percent other than 0 is imposed and closes the box; with 0 the user types the
        // percent.
        header.interestEnabled = companyPercent == 0;
        if (companyPercent != 0)
            header.interest = PercentText(companyPercent);
    } else {
        header.interestEnabled = false;
        header.interest.clear();
        header.initial.clear();
        header.instalments.clear();
    }
    // A document not on credit ends with no interest text, even when the promissory branch above
    // has just filled it in.
    if (!doc.creditDocument) {
        header.interest.clear();
        return;
    }
    if (!doc.cpa_codigo.trimmed().isEmpty()) {
        // With a company percent of 3.5, a term with "s" gives "3.5" and any other term gives "0".
        // With "s" and a company percent of 0 the typed text stays.
        const bool appliesInterest = TermAppliesInterest(ctx, doc.cpa_codigo.trimmed()) == QLatin1String("s");
        if (appliesInterest && companyPercent > 0)
            header.interest = PercentText(companyPercent);
        else if (!appliesInterest)
            header.interest = QStringLiteral("0");
    }
    // Replaces the value set by the branches above: a credit document that is not promissory also
    // gets an open box when the company has no percent.
    header.interestEnabled = companyPercent == 0;
}

void InterestTransparentTermRules(SessionContext ctx, const SaleDocument& doc, InterestTransparentHeader& header)
{
    const QString term = doc.cpa_codigo.trimmed();
    if (!term.isEmpty() && TermAppliesInterest(ctx, term) == QLatin1String("n"))
        header.interest = QStringLiteral("0.00");
}

void InterestTransparentCustomerChecks(SessionContext ctx, const SaleDocument& doc)
{
    if (!doc.checksApply())
        return;
    QList<Money> applied;
    for (const AppliedAdvance& advance : doc.advances)
        applied << advance.amount;
    if (AdvanceOfAnotherCustomer(doc.clt_codigo, doc.lastCustomerCode, applied))
        throw Refusal(QStringLiteral("STOP!!! El anticipo aplicado es diferente de este cliente. Antes de continuar, "
                                     "debe borrar el anticipo seleccionado: H(") +
                      doc.lastCustomerCode.trimmed() + QStringLiteral(") T(") + doc.clt_codigo.trimmed() +
                      QStringLiteral(")"))
            .withFocus(kCustomerBox);
    const QString code = doc.clt_codigo.trimmed();
    // The document type rules refuse the same pair; repeating it here catches a customer chosen
    // after the type.
    if (doc.creditDocument && !code.isEmpty() && CashOnlyCustomer(ctx, code))
        throw Refusal(QStringLiteral("STOP!!! No puede usar este cliente en una factura a crédito!!!"))
            .withFocus(kCustomerBox);
}

void InterestTransparentCustomerRules(SessionContext ctx, SaleDocument& doc, InterestTransparentHeader& header)
{
    // Reset before the early returns, so that an empty or unknown code does not keep the previous
    // customer's wholesale prices.
    header.customerWholesalePrice = false;
    const QString code = doc.clt_codigo.trimmed();
    if (code.isEmpty())
        return;
    const LookupResult customer = FindCustomer(ctx, code, false);
    if (!customer.found())
        return;
    header.customerWholesalePrice = customer.row->flag(QStringLiteral("clt_precio_pormayor"));
    if (doc.checksApply())
        doc.customerHasAdvances = HasAdvancesToApply(ctx, code, CustomerCodeMatch::TrimmedIgnoringCase);
}

void InterestExit(InterestTransparentHeader& header)
{
    // Empty, zero and negative counts all become one instalment.
    if (Number(header.instalments) <= 0)
        header.instalments = QStringLiteral("1");
}

void InitialAmountExit(const SaleDocument& doc, InterestTransparentHeader& header)
{
    // With 1000 accepted and the first line priced, typing 1500 puts 1000 back and refuses.
    if (Locked(doc, header.initial, header.acceptedInitial)) {
        header.initial = FormatInterestAmount(header.acceptedInitial);
        throw Refusal(
            QStringLiteral("STOP!!! No puede cambiar el inicial si hay productos digitados para esta factura."))
            .withFocus(InterestTransparentHeader::InitialBox);
    }
    // A new initial typed where lines are on the invoice already is measured against
    // them; the one accepted before is left to "Desglose" and the save, so that the
    // cursor can leave the box to change the lines.
    if (Number(header.initial) != Number(header.acceptedInitial)) {
        try {
            CheckInitialWithinSale(header.initial, doc.lines);
        } catch (const Refusal&) {
            // The box is restored before the same refusal goes on to the caller, with its own
            // message and focus.
            header.initial = FormatInterestAmount(header.acceptedInitial);
            throw;
        }
    }
    // The accepted copy takes the text as typed, before the box is formatted.
    header.acceptedInitial = header.initial;
    header.initial = FormatInterestAmount(header.initial);
}

void InstalmentsExit(const SaleDocument& doc, InterestTransparentHeader& header)
{
    if (Locked(doc, header.instalments, header.acceptedInstalments)) {
        header.instalments = header.acceptedInstalments;
        throw Refusal(QStringLiteral("STOP!!! No puede cambiar la cantidad de cuotas si hay productos digitados "
                                     "para esta factura."))
            .withFocus(InterestTransparentHeader::InstalmentsBox);
    }
    header.acceptedInstalments = header.instalments;
}

// Asks in turn and stops at the first No, returning false with the box to go to in focus.
bool ConfirmInterestTransparentFinancing(SessionContext ctx, const SaleDocument& doc,
                                         InterestTransparentHeader& header, QString& focus)
{
    focus.clear();
    const auto ask = [&](const QString& question, const QString& box) {
        if (Ask(ctx, question))
            return true;
        focus = box;
        return false;
    };
    if (Number(header.interest) <= 0 &&
        !ask(QStringLiteral("No ha digitado el porciento de interés. Desea continuar de todos modos?"),
             InterestTransparentHeader::InterestBox))
        return false;
    if (Number(header.initial) <= 0 &&
        !ask(QStringLiteral("No ha digitado el monto del inicial. Desea continuar de todos modos?"),
             InterestTransparentHeader::InitialBox))
        return false;
    if (Number(header.instalments) <= 0) {
        if (!ask(QStringLiteral("No ha digitado la cantidad de cuotas. Desea continuar de todos modos?"),
                 InterestTransparentHeader::InstalmentsBox))
            return false;
        // Written as soon as the user agrees, so it stays even if the next question gets a No.
        header.instalments = QStringLiteral("1");
    }
    Money advances;
    for (const AppliedAdvance& advance : doc.advances)
        advances += advance.amount;
    // Both sides are compared as Money, so advances of 600 and 400 match an initial of 1000
    // exactly and no question is asked.
    const Money initial = Money::fromDouble(Number(header.initial), Rounding::TiesToEven());
    // A No here leaves focus empty, since no single box is at fault.
    if (advances != initial &&
        !ask(QStringLiteral("El total aplicado en anticipo(s) es diferente del inicial, desea continuar de todos "
                            "modos?"),
             QString()))
        return false;
    return true;
}

void ClearInterestTransparentHeader(InterestTransparentHeader& header)
{
    // Both flags are carried over the reset because they follow from the document type and company
    // percent, while accepted values and the wholesale flag start afresh.
    const bool financingEnabled = header.financingEnabled;
    const bool interestEnabled = header.interestEnabled;
    header = InterestTransparentHeader();
    header.interest.clear();
    header.initial.clear();
    header.instalments.clear();
    header.financingEnabled = financingEnabled;
    header.interestEnabled = interestEnabled;
}

}  // namespace quorbit
