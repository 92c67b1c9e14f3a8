/*
 * Saves a pre-invoice and, when its document type asks for it, authorises it straight away. The
 * checks run first and refuse by throwing; a possible question about low interest ends the call
 * with a declined result, to be repeated once the user accepts. Number, header, walk-in customer,
 * lines and audit entry then go through one transaction, in that order, because the later steps
 * need the number and the lines need the header's idprefactura. Authorisation follows in a second
 * transaction with its own savepoint, so a refusal there is reported in the result while the
 * document counts as saved.
 */
#include "preinvoices/PreInvoiceSave.h"

#include "platform/Errors.h"
#include "posting/PreInvoicePosting.h"
#include "preinvoices/PreInvoiceRows.h"
#include "sales/SaleRows.h"
#include "session/AuditLog.h"
#include "session/DocumentNumbering.h"

namespace quorbit {

const QString kPreInvoiceInterestQuestion = QStringLiteral(
    "Esta Pre-factura debe ser autorizada debido a que el interés es menor que el esperado. ¿Desea continuar de "
    "todos modos?");

namespace {

// What the save reads of the document type.
struct PreInvoiceTypeFacts {
    // Stays false when the company has no such type; the other facts then keep their false
    // defaults as well.
    bool found = false;
    bool preInvoiceClass = false;  // tdo_tipo "PF"
    bool requiresNcf = false;      // tdo_ind_ncf
    bool affectsReceivables = false;  // tdo_afecta_cxc
    bool authorisesAtSave = false;    // tdo_autorizar
};

PreInvoiceTypeFacts ReadTypeFacts(SessionContext ctx, const QString& type)
{
    PreInvoiceTypeFacts facts;
    const std::optional<Row> r = ctx.db.row(
        QStringLiteral("SELECT tdo_tipo, tdo_ind_ncf, tdo_afecta_cxc, tdo_autorizar FROM tipos_documentos "
                       "WHERE cia_codigo = ? AND tdo_codigo = ?"),
        {ctx.session.CurrentCompany, type});
    if (!r)
        return facts;
    // Compares without regard to case or surrounding spaces, so " pf " counts as "PF".
    const auto is = [&](const char* column, const char* value) {
        return r->text(QLatin1String(column)).trimmed().toUpper() == QLatin1String(value);
    };
    facts.found = true;
    facts.preInvoiceClass = is("tdo_tipo", "PF");
    facts.requiresNcf = is("tdo_ind_ncf", "S");
    facts.affectsReceivables = is("tdo_afecta_cxc", "S");
    facts.authorisesAtSave = is("tdo_autorizar", "S");
    return facts;
}

// Does not return, so the checks that call it need no return of their own; the focus names the
// control the message belongs to.
[[noreturn]] void Refuse(const QString& text, const QString& focus)
{
    throw Refusal(text).withFocus(focus);
}

// The first failing check wins, so the order decides which message the user sees. The blank type
// comes before the type's facts, since a blank type has none and would otherwise be reported as
// not being a pre-invoice.
void CheckBeforeSave(const PreInvoice& preInvoice, const PreInvoiceTypeFacts& facts, const QString& type)
{
    const SaleDocument& doc = preInvoice.sale;
    if (type.isEmpty())
        Refuse(QStringLiteral("Debe especificar un tipo de documento"), QStringLiteral("editTdo_codigo"));
    if (!facts.found || !facts.preInvoiceClass)
        Refuse(QStringLiteral("Este documento debe ser tipo Prefactura."), QStringLiteral("editTdo_codigo"));
    if (!doc.fac_fecha.isValid())
        Refuse(QStringLiteral("Debe especificar una fecha."), QStringLiteral("editPrf_Fecha"));
    if (preInvoice.header.alm_codigo.trimmed().isEmpty())
        Refuse(QStringLiteral("Debe especificar un almacen.!"), QStringLiteral("editAlm_Codigo"));
    if (doc.customerName.trimmed().isEmpty())
        Refuse(QStringLiteral("Debe especificar un cliente."), QStringLiteral("editCliente"));
    if (doc.ven_codigo.trimmed().isEmpty())
        Refuse(QStringLiteral("Debe especificar un Vendedor."), QStringLiteral("editVen_Codigo"));
}

// The default cash customer buys on cash terms only: the payment term's exit refuses
// him on a credit term, and so does the save, which reads both from the database.
void CheckCashCustomerTerm(SessionContext ctx, const SaleDocument& doc)
{
    const QString customer = doc.clt_codigo.trimmed();
    if (customer.isEmpty())
        return;
    // With no cash customer configured this is blank and cannot equal the customer, who is known
    // not to be blank here, so the check passes.
    const QString cashCustomer =
        ctx.db.scalar(QStringLiteral("SELECT par_clt_codigo FROM parametros_fac WHERE cia_codigo = ?"),
                      {ctx.session.CurrentCompany})
            .toString()
            .trimmed();
    if (customer != cashCustomer)
        return;
    const int days = ctx.db.scalar(QStringLiteral("SELECT cpa_dias FROM condiciones_pago WHERE cia_codigo = ? AND "
                                                  "cpa_codigo = ?"),
                                   {ctx.session.CurrentCompany, doc.cpa_codigo.trimmed()})
                         .toInt();
    // A term of 0 days is cash; 30 days, for instance, is refused for this customer.
    if (days > 0)
        Refuse(QStringLiteral("STOP!!! No puede usar este cliente en una PreFactura a crédito!!!"),
               QStringLiteral("editClt_Codigo"));
}

// The stored document a loaded one is saved over: it must still be there, neither
// authorised nor applied.
void CheckStoredDocument(SessionContext ctx, const SaleKey& key)
{
    // Reads the row afresh instead of relying on what was loaded, since the document may have been
    // authorised, applied or removed in the meantime.
    const std::optional<Row> stored =
        ctx.db.row(QStringLiteral("SELECT prf_estado, prf_indicador_autorizada FROM prefacturas WHERE cia_codigo = ? "
                                  "AND loc_codigo = ? AND tdo_codigo = ? AND prf_codigo = ?"),
                   {key.company, key.location, key.documentType, key.number});
    if (!stored)
        Refuse(QStringLiteral("Número de Prefactura no Encontrado. Verifíque.!"), QStringLiteral("editPrf_Codigo"));
    // Tested before the state, so a document that is both authorised and applied gets this
    // message.
    if (stored->text(QStringLiteral("prf_indicador_autorizada")).trimmed() == QLatin1String("S"))
        Refuse(QStringLiteral("Esta Pre-Factura está Autorizada.!"), QString());
    if (stored->text(QStringLiteral("prf_estado")).trimmed().toUpper() == QLatin1String("A"))
        Refuse(QStringLiteral("Esta Pre-Factura está actualizada.!"), QString());
}

}  // namespace

// Tells whether the net total falls below what the lines should bring at their credit markup, with
// ITBIS and the interest of the plan. It decides nothing itself: SavePreInvoice stops on a true
// answer unless the interest was already accepted.
bool PreInvoiceInterestQuestionApplies(SessionContext ctx, const PreInvoice& preInvoice)
{
    const SaleDocument& doc = preInvoice.sale;
    // Cash terms and related parties are not questioned, and no article is read for them.
    if (doc.paymentTermDays <= 0 || doc.customerIsRelatedParty)
        return false;
    const FinancingBreakdown& plan = doc.financing;
    // The three parts of the initial all reduce the amount that bears interest.
    const double downPayment = (plan.initialPayment + plan.initialTopUp + plan.unpaidInitial).toDouble();
    double expected = 0;
    for (const SaleLine& line : doc.lines) {
        if (!line.hasArticle())
            continue;
        const std::optional<Row> article = ctx.db.row(
            QStringLiteral("SELECT art_markup_credito, art_porciento_itbis FROM articulos WHERE cia_codigo = ? AND "
                           "tpi_codigo = ? AND art_codigo = ?"),
            {ctx.session.CurrentCompany, ctx.session.CurrentInventoryType, line.art_codigo.trimmed()});
        // An article that is not found, or has no positive credit markup, adds nothing to the
        // expected total, although its line still counts in the net it is compared with.
        if (!article)
            continue;
        const double margin = article->number(QStringLiteral("art_markup_credito"));
        if (margin <= 0)
            continue;
        // Unit cost 100, markup 25, ITBIS 18 and quantity 2 give 1.25 x 100 x 1.18 x 2 = 295.
        expected += (1 + margin / 100) * line.unitCost *
                    (1 + article->number(QStringLiteral("art_porciento_itbis")) / 100) * line.quantity;
    }
    // The interest is flat: each instalment bears the percentage on the whole financed amount, not
    // on a falling balance. With 295 expected, 95 down, 3 instalments and 5 percent, it adds 3 x
    // (0.05 x 200) = 30, making 325; a net of 320 then raises the question and 330 does not.
    expected += plan.instalments * (doc.settings.interestPercent / 100 * (expected - downPayment));
    return preInvoice.totals.net.toDouble() < expected;
}

PreInvoiceSaveResult SavePreInvoice(SessionContext ctx, const PreInvoice& preInvoice,
                                    const PreInvoiceSaveOptions& options)
{
    const SaleDocument& doc = preInvoice.sale;
    const Session& s = ctx.session;
    // A loaded document is saved under its own key, whatever the type box holds since.
    const bool loaded = !doc.loadedKey.isEmpty();
    const QString type = loaded ? doc.loadedKey.tdo_codigo.trimmed() : doc.tdo_codigo.trimmed();
    // A blank type is not looked up; the default facts are enough, as CheckBeforeSave refuses it
    // first.
    const PreInvoiceTypeFacts facts = type.isEmpty() ? PreInvoiceTypeFacts{} : ReadTypeFacts(ctx, type);
    CheckBeforeSave(preInvoice, facts, type);
    CheckCashCustomerTerm(ctx, doc);

    PreInvoiceSaveResult result;
    // A document whose state word is already "A" is left alone without a message: the result comes
    // back neither saved nor declined.
    if (preInvoice.header.stateWord.trimmed().toUpper() == QLatin1String("A"))
        return result;
    // A pre-invoice with interest in its prices is exempt, because its header stores the interest
    // percent instead of the receipt type.
    if (facts.requiresNcf && !preInvoice.header.interestInPrices && doc.ncf_codigo.trimmed().isEmpty())
        Refuse(QStringLiteral("STOP!!! Debe digitar un tipo de ncf."), QStringLiteral("editncf_codigo"));
    // Asked before the transaction opens, so declining uses up no document number and writes
    // nothing.
    if (!options.interestAccepted && PreInvoiceInterestQuestionApplies(ctx, preInvoice)) {
        result.declined = true;
        return result;
    }
    const auto step = [&](PreInvoiceSaveStep done) {
        if (options.afterStep)
            options.afterStep(done);
    };

    // The 0 of a new document is a placeholder until its number is taken inside the transaction.
    SaleKey key{s.CurrentCompany, s.CurrentLocation, type, loaded ? doc.loadedKey.fac_codigo : 0};
    {
        Transaction tx(ctx.db);
        // Both branches run inside the transaction: the stored document is checked in the same
        // unit that rewrites it, and the number is taken in the one that uses it.
        if (loaded)
            CheckStoredDocument(ctx, key);
        else
            key.number = TakeNextDocumentNumber(ctx, type);
        step(PreInvoiceSaveStep::Number);
        result.idprefactura = WritePreInvoiceHeader(ctx.db, key, preInvoice, !loaded);
        step(PreInvoiceSaveStep::Header);
        const SaleCustomer customer{doc.clt_codigo, doc.customerName, doc.clt_rnc, doc.walkIn};
        WriteSaleWalkIn(ctx.db, key, customer, facts.affectsReceivables);
        step(PreInvoiceSaveStep::WalkIn);
        WritePreInvoiceLines(ctx.db, key, result.idprefactura, s.CurrentInventoryType, preInvoice);
        step(PreInvoiceSaveStep::Lines);
        LogProcess(ctx, loaded ? QStringLiteral("modificando") : QStringLiteral("insertando"), type,
                   QString::number(key.number),
                   QStringLiteral("Delivery: ") + (preInvoice.header.delivery ? QLatin1Char('S') : QLatin1Char('N')),
                   false);
        step(PreInvoiceSaveStep::Audit);
        // Comes after every step, the afterStep callbacks included, so an exception from one of
        // them skips the commit.
        tx.commit();
    }
    // Set before authorisation is tried, so the caller learns the number even if the posting is
    // refused.
    result.saved = true;
    result.number = key.number;
    result.inserted = !loaded;

    if (!facts.authorisesAtSave)
        return result;
    Transaction tx(ctx.db);
    // A transaction of the caller's stays open: only the posting is undone on a refusal.
    Savepoint posting(ctx.db);
    try {
        // The posting works from the document as read back from the database, so the rows must be
        // written before this point.
        PostPreInvoiceInventory(ctx, ReadPreInvoiceForPosting(ctx, type, key.number), doc.caj_codigo);
        posting.release();
        tx.commit();
        result.authorised = true;
    } catch (const UserError& e) {
        // Undoes the posting and keeps its reason for the caller. Exceptions that are not a
        // UserError are not caught here and leave the function.
        posting.rollback();
        result.authorisationRefusal = e.text();
    }
    return result;
}

}  // namespace quorbit
