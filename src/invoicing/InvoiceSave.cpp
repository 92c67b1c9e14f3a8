#include "invoicing/InvoiceSave.h"

#include "invoicing/InvoiceSaveChecks.h"
#include "invoicing/InvoiceSaveSteps.h"
#include "platform/Errors.h"
#include "platform/Notices.h"
#include "posting/InvoiceAccountingEntries.h"
#include "sales/InstalmentOwed.h"
#include "sales/InvoiceAdvances.h"
#include "sales/ReferenceDocumentMarks.h"
#include "sales/SaleEcfType.h"
#include "sales/SaleRows.h"
#include "session/DocumentNumbering.h"

#include <stdexcept>

namespace quorbit {

namespace {

bool isYes(const QString& value) { return value.trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0; }

void reach(const std::function<void(SaveStage)>& hook, SaveStage stage)
{
    if (hook)
        hook(stage);
}

// The accounting lines of the saved invoice: the policy's builder, else the invoice's.
void writeAccounting(SessionContext ctx, const SaleKey& key, const SaleDocument& doc, const InvoiceSaveFacts& facts,
                     const SavePolicy& policy)
{
    if (policy.writesAccounting)
        policy.writesAccounting(ctx, key, doc, facts.credit);
    else
        BuildInvoiceAccountingEntries(ctx, key.company, key.location, key.documentType, key.number);
}

// The invoice's rows and the policy's steps, in the invoice's order, inside the
// caller's transaction.
SavedInvoice writeInvoice(SessionContext ctx, const SaleDocument& doc, const InvoiceTotals& totals,
                          const InvoiceSaveFacts& facts, const std::optional<PaymentBreakdown>& payments,
                          Notices& notices, const std::function<void(SaveStage)>& hook, const SavePolicy& policy)
{
    Database& db = ctx.db;
    const Session& s = ctx.session;
    // An invoice that takes an advance locks its customer first, before the drawer is
    // read: what the advance holds now is read and checked under that lock.
    if (AppliedAdvanceTotal(doc.advances) > Money())
        LockCustomerForApplication(ctx, doc.clt_codigo);
    SaleContext sale = InvoiceSaleContext(s, doc);
    // Pre-invoices merged at another company or location are not this sale's: the
    // save stops before it writes or numbers anything.
    if (policy.marksPreInvoices)
        RefusePreInvoicePickElsewhere({s.CurrentCompany, s.CurrentLocation, doc.tdo_codigo, 0}, doc.preInvoicePick);
    InvoiceDrawerShiftNow(ctx, doc);
    SavedInvoice saved;
    saved.number = TakeInvoiceNumber(ctx, doc.tdo_codigo, doc.fac_codigo);
    const SaleKey key{s.CurrentCompany, s.CurrentLocation, doc.tdo_codigo, saved.number};
    reach(hook, SaveStage::Number);

    SaleHeader header = InvoiceSaleHeader(key, doc, totals);
    header.clock = policy.clock;
    header.extraColumns = policy.extraHeaderColumns;
    if (policy.readsExtraHeaderColumns) {
        const Row now = policy.readsExtraHeaderColumns();
        for (auto it = now.begin(); it != now.end(); ++it)
            header.extraColumns.insert(it.key(), it.value());
    }
    saved.inserted = WriteSaleHeader(db, key, sale, header);
    if (policy.writesAgreementNote)
        WriteAgreementNote(ctx, key, doc);
    reach(hook, SaveStage::Header);

    WriteSaleWalkIn(db, key, header.customer, facts.credit);
    SaleLineTerms lineTerms = InvoiceSaleLineTerms(s, doc, facts);
    lineTerms.lineExtras = policy.lineExtras;
    WriteSaleLines(db, key, sale, lineTerms, doc.lines);
    if (policy.marksCreditApplication)
        MarkCreditApplicationInvoiced(ctx, key, doc);
    reach(hook, SaveStage::Lines);

    SaleFinancing financing = InvoiceSaleFinancing(doc, totals, facts);
    financing.writesInstalmentParts = policy.writesInstalmentParts;
    if (policy.completesFinancing && financing.onInstalments)
        policy.completesFinancing(doc, financing);
    WriteSaleFinancing(db, key, sale, financing, [ctx](const QString& receiptType) {
        return AdvanceDocumentSequence(ctx, receiptType, QString(), true).integer("tdo_secuencia");
    });
    reach(hook, SaveStage::Financing);

    CheckAdvancesWithinHeld(ctx, key.documentType, key.number, doc.advances, sale.currency);
    WriteSaleAdvances(db, key, sale, doc.clt_codigo, doc.advances);
    reach(hook, SaveStage::Advances);

    WriteSalePayments(db, key, sale, InvoiceSalePayments(s, doc, totals, facts, payments));
    if (policy.marksPreInvoices)
        MarkPreInvoicesInvoiced(db, key, doc.preInvoicePick);
    if (policy.closesReferenceDocument)
        CloseReferenceDocument(db, key, sale, ImportedReferenceLocation(s, doc), doc.tdo_codigo_referencia,
                               doc.fac_codigo_referencia);
    reach(hook, SaveStage::Payments);

    saved.fiscalNumber = AssignInvoiceFiscalNumber(ctx, key, doc, facts, notices, policy);
    reach(hook, SaveStage::FiscalNumber);

    // The pending e-CF state row, the accounting lines and the audit row, in the same
    // transaction as the invoice: the e-CF monitor never misses a saved invoice.
    if (policy.writesEcfState)
        WriteInvoiceEcfState(ctx, key, sale, doc, totals, facts, saved.fiscalNumber);
    if (facts.accountingAtSave && policy.accounting == SaveAccounting::InTransaction)
        writeAccounting(ctx, key, doc, facts, policy);
    if (policy.writesAuditRow)
        WriteInvoiceAuditRow(ctx, key, doc, saved.inserted);
    reach(hook, SaveStage::Completion);
    return saved;
}

}  // namespace

bool PresentsPaymentBreakdown(SessionContext ctx, const QString& documentType)
{
    return isYes(ctx.db
                     .scalar(QStringLiteral("SELECT tdo_presentar_desglose FROM tipos_documentos WHERE cia_codigo = ? "
                                            "AND tdo_codigo = ?"),
                             {ctx.session.CurrentCompany, documentType})
                     .toString());
}

SavedInvoice SaveInvoice(SessionContext ctx, SaleDocument& doc, const InvoiceTotals& totals,
                         const std::optional<PaymentBreakdown>& payments, Notices& notices,
                         const std::function<void(SaveStage)>& hook, const SavePolicy& policy)
{
    if (policy.rewritesPostedDocument)
        throw std::logic_error("a posted invoice is never rewritten");
    CheckInvoiceHasLines(doc);
    RefuseEcfTypeNotIssued(doc.ncf_codigo, QStringLiteral("editncf_codigo"));
    const InvoiceSaveFacts facts = ReadInvoiceSaveFacts(ctx, doc);
    if (policy.takesOlderFiscalTypes)
        RefuseOlderTypeAtEcfLocation(doc, facts);
    // The invoice as it is written: its advances pay at most its total, also when
    // the total fell after they were applied.
    SaleDocument written = doc;
    written.advances = AdvancesCappedAtTotal(doc.advances, totals.net);
    Notices collected;
    SavedInvoice saved;
    {
        Transaction tx(ctx.db);
        saved = writeInvoice(ctx, written, totals, facts, payments, collected, hook, policy);
        tx.commit();
    }
    for (const QString& text : collected.texts())
        notices.add(text);
    doc.fac_codigo = saved.number;
    doc.advances = written.advances;
    // The pre-invoices merged into the invoice are marked now: the saved invoice holds
    // none (nor the reference type they left without a number, which the header does
    // not store), so a later save marks nothing of them again.
    doc.preInvoicePick.clear();
    doc.referenceLocation.clear();
    if (doc.fac_codigo_referencia <= 0)
        doc.tdo_codigo_referencia.clear();
    if (!saved.fiscalNumber.isEmpty())
        // The digits behind the type, whatever the type's length ("E32", an older
        // 11-character type).
        doc.ncf_secuencia = saved.fiscalNumber.mid(doc.ncf_codigo.trimmed().size());
    doc.loadedKey = InvoiceKey{doc.tdo_codigo, saved.number};
    doc.loadedState = QStringLiteral("P");
    doc.documentLocation = ctx.session.CurrentLocation;
    if (facts.accountingAtSave && policy.accounting == SaveAccounting::AfterCommit) {
        Transaction tx(ctx.db);
        writeAccounting(ctx, {ctx.session.CurrentCompany, ctx.session.CurrentLocation, doc.tdo_codigo, saved.number},
                        doc, facts, policy);
        tx.commit();
    }
    return saved;
}

}  // namespace quorbit
