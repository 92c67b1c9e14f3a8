#include "invoicing/InvoiceSave.h"

#include "ecf/EcfStateRecord.h"
#include "invoicing/CreditApplicationImport.h"
#include "invoicing/InvoiceSaveChecks.h"
#include "invoicing/SaleAgreement.h"
#include "sales/InvoiceAdvances.h"
#include "sales/SaleFiscalNumber.h"
#include "platform/Errors.h"
#include "platform/Notices.h"
#include "sales/SaleRows.h"
#include "session/AuditLog.h"
#include "session/DocumentNumbering.h"
#include "posting/InvoiceAccountingEntries.h"
#include "posting/InvoicePostingSteps.h"
#include "session/ModuleParameters.h"

namespace quorbit {

namespace {

bool isYes(const QString& value) { return value.trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0; }

// What the save reads before its transaction begins, so that the rows it locks are
// held as briefly as possible.
struct SaveFacts {
    bool issuesNcf = false;         // tdo_ind_ncf
    bool credit = false;            // tdo_afecta_cxc
    bool presentsBreakdown = false; // tdo_presentar_desglose
    bool countsInDrawer = false;    // tdo_ind_cuadre_caja
    bool accountingAtSave = false;  // tdo_ediario_banco = 'E'
    QString printType;              // loc_tipo_impresion, trimmed and upper-cased
    bool locationEcf = false;       // par_loc_ecf
    QString locationRnc;            // loc_rnc as stored
    bool creditFiscal = false;      // ncf_ind_credito_fiscal of the receipt type
    QString defaultPaymentMethod;   // par_fpa_codigo
    QString initialReceiptType;     // par_tdo_iniciales
    bool informativeDeliveryNotes = false;
};

SaveFacts readFacts(SessionContext ctx, const SaleDocument& doc)
{
    SaveFacts f;
    const QString company = ctx.session.CurrentCompany;
    if (const auto t = ctx.db.row(QStringLiteral("SELECT tdo_ind_ncf, tdo_afecta_cxc, tdo_presentar_desglose, "
                                                 "tdo_ind_cuadre_caja, tdo_ediario_banco FROM tipos_documentos "
                                                 "WHERE cia_codigo = ? AND tdo_codigo = ?"),
                                  {company, doc.tdo_codigo})) {
        f.issuesNcf = isYes(t->text("tdo_ind_ncf"));
        f.credit = isYes(t->text("tdo_afecta_cxc"));
        f.presentsBreakdown = isYes(t->text("tdo_presentar_desglose"));
        f.countsInDrawer = isYes(t->text("tdo_ind_cuadre_caja"));
        f.accountingAtSave = t->text("tdo_ediario_banco").trimmed().toUpper() == QLatin1String("E");
    }
    if (const auto l = ctx.db.row(QStringLiteral("SELECT loc_tipo_impresion, par_loc_ecf, loc_rnc FROM localidades "
                                                 "WHERE cia_codigo = ? AND loc_codigo = ?"),
                                  {company, ctx.session.CurrentLocation})) {
        f.printType = l->text("loc_tipo_impresion").trimmed().toUpper();
        f.locationEcf = isYes(l->text("par_loc_ecf"));
        f.locationRnc = l->value("loc_rnc").toString();
    }
    f.creditFiscal = isYes(ctx.db
                               .scalar(QStringLiteral("SELECT ncf_ind_credito_fiscal FROM comprobantes_fiscales "
                                                      "WHERE cia_codigo = ? AND ncf_codigo = ?"),
                                       {company, doc.ncf_codigo.trimmed()})
                               .toString());
    if (const auto p = OpenModuleParameters(ctx, QStringLiteral("FAC"))) {
        f.defaultPaymentMethod = p->text("par_fpa_codigo").trimmed();
        f.initialReceiptType = p->text("par_tdo_iniciales").trimmed();
        f.informativeDeliveryNotes = isYes(p->text("par_conduce_informativo"));
    }
    return f;
}

// The run of one save: its key, its facts, the sale's row writers in the order of
// the invoice, and the steps that only an invoice takes.
class InvoiceWriter {
public:
    InvoiceWriter(SessionContext ctx, const SaleDocument& doc, const InvoiceTotals& totals, const SaveFacts& facts,
                  Notices& notices, const std::function<void(SaveStage)>& hook)
        : m_ctx(ctx), m_db(ctx.db), m_s(ctx.session), m_doc(doc), m_totals(totals), m_facts(facts),
          m_notices(notices), m_hook(hook)
    {
    }

    SavedInvoice run(const std::optional<PaymentBreakdown>& payments)
    {
        m_sale.user = m_s.CurrentUser;
        m_sale.date = m_doc.fac_fecha;
        m_sale.currency = m_doc.mon_codigo.trimmed().isEmpty() ? m_s.CompanyCurrency : m_doc.mon_codigo.trimmed();
        m_sale.rate = m_doc.mon_codigo.trimmed().isEmpty() ? 1.0 : m_doc.exchangeRate;
        m_sale.companyCurrency = m_s.CompanyCurrency;
        m_sale.cashBox = m_doc.caj_codigo;
        m_sale.drawerShift = m_doc.drawerShift;
        m_sale.customerName = m_doc.customerName;
        for (const AppliedAdvance& a : m_doc.advances)
            m_advanceTotal += a.amount;

        takeNumber();
        stage(SaveStage::Number);
        m_saved.inserted = WriteSaleHeader(m_db, key(), m_sale, header());
        writeAgreementNote();
        stage(SaveStage::Header);
        WriteSaleWalkIn(m_db, key(), customer(), m_facts.credit);
        WriteSaleLines(m_db, key(), m_sale, lineTerms(), m_doc.lines);
        markCreditApplication();
        stage(SaveStage::Lines);
        WriteSaleFinancing(m_db, key(), m_sale, financing(), [this](const QString& receiptType) {
            return AdvanceDocumentSequence(m_ctx, receiptType, QString(), true).integer("tdo_secuencia");
        });
        stage(SaveStage::Financing);
        WriteSaleAdvances(m_db, key(), m_sale, m_doc.clt_codigo, m_doc.advances);
        stage(SaveStage::Advances);
        WriteSalePayments(m_db, key(), m_sale, salePayments(payments));
        mergePreInvoices();
        closeReferenceDocument();
        stage(SaveStage::Payments);
        assignFiscalNumber();
        stage(SaveStage::FiscalNumber);
        complete();
        stage(SaveStage::Completion);
        return m_saved;
    }

private:
    void stage(SaveStage s)
    {
        if (m_hook)
            m_hook(s);
    }

    SaleKey key() const { return {m_s.CurrentCompany, m_s.CurrentLocation, m_doc.tdo_codigo, m_saved.number}; }
    SaleCustomer customer() const { return {m_doc.clt_codigo, m_doc.customerName, m_doc.clt_rnc, m_doc.walkIn}; }

    SaleHeader header() const
    {
        SaleHeader h;
        h.loaded = m_doc.loadedKey == InvoiceKey{m_doc.tdo_codigo, m_saved.number};
        h.customer = customer();
        h.ven_codigo = m_doc.ven_codigo;
        h.cpa_codigo = m_doc.cpa_codigo;
        h.fac_concepto = m_doc.fac_concepto;
        h.totals = m_totals;
        h.provinceCode = m_doc.provinceCode;
        h.sectorCode = m_doc.sectorCode;
        h.commissionPercent = AverageLineCommission(m_doc.lines);
        h.priceType = m_doc.priceType;
        h.orderNumbers = m_doc.orderNumbers;
        h.referenceDelivery = m_doc.referenceDelivery;
        h.agreement = m_doc.agreement;
        h.creditApplicationNumber = m_doc.creditApplicationNumber.trimmed().toLongLong();
        h.referenceType = m_doc.tdo_codigo_referencia;
        h.referenceNumber = m_doc.fac_codigo_referencia;
        h.ncf_codigo = m_doc.ncf_codigo;
        return h;
    }

    SaleLineTerms lineTerms() const
    {
        SaleLineTerms t;
        t.inventoryType = m_s.CurrentInventoryType;
        t.allWithdrawn = m_s.DeliveryNoteWithInvoice && m_facts.informativeDeliveryNotes;
        t.pendingDelivery = isYes(m_doc.referenceDelivery) || m_facts.informativeDeliveryNotes;
        t.specialRegime = m_doc.specialRegime();
        t.companyTaxRate = m_doc.settings.companyTaxRate;
        t.customerCommissionPercent = m_doc.customerCommissionPercent;
        return t;
    }

    SaleFinancing financing() const
    {
        SaleFinancing f;
        f.onInstalments = m_doc.documentIsPromissory;
        f.breakdown = m_doc.financing;
        f.initialReceiptType = m_facts.initialReceiptType;
        f.net = m_totals.net;
        f.advance = m_advanceTotal;
        return f;
    }

    SalePayments salePayments(const std::optional<PaymentBreakdown>& payments) const
    {
        SalePayments p;
        p.presentsBreakdown = m_facts.presentsBreakdown;
        p.breakdown = payments;
        p.defaultMethod = m_facts.defaultPaymentMethod;
        p.countsInDrawer = m_facts.countsInDrawer;
        p.advance = m_advanceTotal;
        p.totals = m_totals;
        p.cardTaxBase = m_s.CardTaxBase;
        return p;
    }

    // A typed number rewrites the invoice of that number only when it is the one
    // loaded into the screen; a blank one takes the next number that no invoice
    // holds (a number typed by hand earlier may stand in the counter's way).
    void takeNumber()
    {
        if (m_doc.fac_codigo > 0) {
            m_saved.number = m_doc.fac_codigo;
            return;
        }
        m_saved.number = TakeNextFreeInvoiceNumber(m_ctx, m_doc.tdo_codigo);
    }

    // A sale agreement with days is kept as a note of the customer, referring to the
    // invoice, of the note type and action of the billing parameters.
    void writeAgreementNote()
    {
        if (m_doc.agreement.days <= 0)
            return;
        SaveAcuerdo(m_ctx, m_doc.agreement, m_doc.clt_codigo, AgreementReference(m_doc.tdo_codigo, m_saved.number),
                    m_doc.settings.agreementNoteType.trimmed().toInt(),
                    m_doc.settings.agreementAction.trimmed().toInt());
    }

    // The credit application the invoice was made from is marked invoiced by it. It
    // is checked again here, inside the transaction: since it was imported it may
    // have been annulled, invoiced by another invoice or changed customer.
    void markCreditApplication()
    {
        const QString text = m_doc.creditApplicationNumber.trimmed();
        if (NoCreditApplication(text))
            return;
        const std::optional<qint64> number = ParseCreditApplicationNumber(text);
        if (!number)
            throw Refusal(QStringLiteral("El número de solicitud de crédito debe ser un número entero."));
        if (const auto refusal = CreditApplicationRefusal(m_ctx, *number, m_doc.clt_codigo,
                                                          m_doc.settings.creditApplicationNeedsApproval,
                                                          m_doc.loadedKey))
            throw Refusal(*refusal);
        m_db.execute(QStringLiteral("UPDATE solicitud_credito SET clt_ind_facturada = 'S', numero_factura = ?, "
                                    "tdo_codigo_factura = ? WHERE cia_codigo = ? AND clt_codigo = ?"),
                     {m_saved.number, m_doc.tdo_codigo, m_s.CurrentCompany, QString::number(*number)});
    }

    // The location the quotation or pre-invoices were imported at; the current one
    // when nothing was imported yet.
    QString referenceLocation() const
    {
        return m_s.ReferenceDocumentLocation.trimmed().isEmpty() ? m_s.CurrentLocation : m_s.ReferenceDocumentLocation;
    }

    // The pre-invoices merged into this invoice end applied and invoiced by it, with
    // their lines: exactly the picked keys (type and number) at the location they
    // were imported at.
    void mergePreInvoices()
    {
        const PreInvoicePick& pick = m_s.PreInvoiceSelection;
        if (pick.isEmpty())
            return;
        const QVariantList place{m_s.CurrentCompany, referenceLocation()};
        for (const PreInvoiceKey& k : pick.keys) {
            const QVariantList key = place + QVariantList{k.tdo_codigo, k.prf_codigo};
            const QString where =
                QStringLiteral(" WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND prf_codigo = ?");
            m_db.execute(QStringLiteral("UPDATE prefacturas SET prf_indicador_facturada = 'S', prf_estado = 'A', "
                                        "tdo_codigo_factura = ?, numero_factura = ?") +
                             where,
                         QVariantList{m_doc.tdo_codigo, m_saved.number} + key);
            m_db.execute(QStringLiteral("UPDATE prefacturas_detalle SET dpf_estado = 'A'") + where, key);
        }
    }

    // The quotation or pre-invoice the invoice was imported from ends applied, with its
    // lines; the reference type tells which of the two has the rows.
    void closeReferenceDocument()
    {
        if (m_doc.fac_codigo_referencia <= 0)
            return;
        const QString where = QStringLiteral(" WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND ");
        const QVariantList key{m_s.CurrentCompany, referenceLocation(), m_doc.tdo_codigo_referencia,
                               m_doc.fac_codigo_referencia};
        m_db.execute(QStringLiteral("UPDATE cotizaciones SET cot_estado = 'A', cot_fecha_actualizada = ?") + where +
                         QStringLiteral("cot_codigo = ?"),
                     QVariantList{m_sale.date} + key);
        m_db.execute(QStringLiteral("UPDATE cotizaciones_detalle SET dco_estado = 'A'") + where +
                         QStringLiteral("cot_codigo = ?"),
                     key);
        m_db.execute(QStringLiteral("UPDATE prefacturas SET prf_estado = 'A'") + where + QStringLiteral("prf_codigo = ?"),
                     key);
        m_db.execute(QStringLiteral("UPDATE prefacturas_detalle SET dpf_estado = 'A'") + where +
                         QStringLiteral("prf_codigo = ?"),
                     key);
    }

    // The e-NCF: the next number of the sequence, taken and stored by one statement,
    // again while the number already stands on an invoice of a location that shares
    // the RNC. Once per invoice: a re-save keeps the number it has.
    void assignFiscalNumber()
    {
        if (!m_facts.issuesNcf || !m_s.LocationIssuesNcf || !m_doc.ncf_secuencia.trimmed().isEmpty())
            return;
        const QString type = m_doc.ncf_codigo.trimmed();
        if (type.isEmpty())
            throw Refusal(QStringLiteral("Error!!! Debe especificar el comprobantes fiscal para este tipo de "
                                         "documento.!"));
        const bool fiscalPrinter = m_facts.printType == QLatin1String("FISCAL") ||
                                   m_facts.printType == QLatin1String("NOFISCAL");
        SaleFiscalNumbering numbering;
        numbering.receiptType = type;
        numbering.byCompany = m_doc.settings.ncfByCompany && fiscalPrinter;
        numbering.skipNumbersUsedAtRncLocations = m_facts.creditFiscal || fiscalPrinter;
        numbering.locationRnc = m_facts.locationRnc;
        m_saved.fiscalNumber = AssignSaleFiscalNumber(m_ctx, key(), numbering, m_notices);
    }

    // The pending e-CF state row, the accounting lines and the audit row, in the same
    // transaction as the invoice: the e-CF monitor never misses a saved invoice.
    void complete()
    {
        const QString digits = m_saved.fiscalNumber.isEmpty() ? m_doc.ncf_secuencia.trimmed()
                                                              : m_saved.fiscalNumber.mid(3);
        Insertecfestado(m_ctx, m_facts.locationEcf ? QStringLiteral("S") : QString(),
                        {m_doc.tdo_codigo, m_saved.number, m_doc.ncf_codigo, digits, m_sale.date, m_doc.clt_rnc,
                         m_doc.customerName, m_totals.net});
        if (m_facts.accountingAtSave)
            BuildInvoiceAccountingEntries(m_ctx, m_s.CurrentCompany, m_s.CurrentLocation, m_doc.tdo_codigo,
                                          m_saved.number);
        const QString editMode = m_saved.inserted ? QStringLiteral("insertando") : QStringLiteral("modificacion");
        LogProcess(m_ctx, editMode, m_doc.tdo_codigo, QString::number(m_saved.number),
                   "Cliente: " + m_doc.clt_codigo + " " + m_doc.customerName + ")", false);
    }

    SessionContext m_ctx;
    Database& m_db;
    Session& m_s;
    const SaleDocument& m_doc;
    const InvoiceTotals& m_totals;
    const SaveFacts& m_facts;
    Notices& m_notices;
    const std::function<void(SaveStage)>& m_hook;
    SavedInvoice m_saved;
    SaleContext m_sale;
    Money m_advanceTotal;
};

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
                         const std::function<void(SaveStage)>& hook)
{
    CheckInvoiceHasLines(doc);
    const SaveFacts facts = readFacts(ctx, doc);
    // The invoice as it is written: its advances pay at most its total, also when
    // the total fell after they were applied.
    SaleDocument written = doc;
    written.advances = AdvancesCappedAtTotal(doc.advances, totals.net);
    Notices collected;
    SavedInvoice saved;
    {
        Transaction tx(ctx.db);
        saved = InvoiceWriter(ctx, written, totals, facts, collected, hook).run(payments);
        tx.commit();
    }
    for (const QString& text : collected.texts())
        notices.add(text);
    doc.fac_codigo = saved.number;
    doc.advances = written.advances;
    if (!saved.fiscalNumber.isEmpty())
        doc.ncf_secuencia = saved.fiscalNumber.mid(3);
    doc.loadedKey = InvoiceKey{doc.tdo_codigo, saved.number};
    doc.loadedState = QStringLiteral("P");
    doc.documentLocation = ctx.session.CurrentLocation;
    return saved;
}

}  // namespace quorbit
