#include "invoicing/InvoiceSave.h"

#include "ecf/EcfStateRecord.h"
#include "invoicing/CreditApplicationImport.h"
#include "invoicing/SaleAgreement.h"
#include "platform/Errors.h"
#include "platform/Notices.h"
#include "session/AuditLog.h"
#include "schema/BaseSchema.h"
#include "session/DataModule.h"
#include "session/DocumentNumbering.h"
#include "session/FiscalNumbering.h"
#include "posting/InvoiceAccountingEntries.h"
#include "posting/InvoicePostingSteps.h"
#include "session/ModuleParameters.h"
#include "session/TextHelpers.h"

#include <QTime>

namespace quorbit {

namespace {

const QString kInvoiceKey = QStringLiteral("cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?");
const QString kExhausted = QStringLiteral("STOP!!! Secuencia de NCF AGOTADA.");
const QString kNearEnd =
    QStringLiteral("Advertencia de NCF!!! Comuníquese al DPTO de contabilidad para resolver esta situación.");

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
    QString locationRnc;
    bool creditFiscal = false;      // ncf_ind_credito_fiscal of the receipt type
    QString defaultPaymentMethod;   // par_fpa_codigo
    QString initialReceiptType;     // par_tdo_iniciales
    bool informativeDeliveryNotes = false;
};

SaveFacts readFacts(SessionContext ctx, const InvoiceDocument& doc)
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
        f.locationRnc = l->text("loc_rnc").trimmed();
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

// The writer of one save: its key, its facts and the rows it writes.
class InvoiceWriter {
public:
    InvoiceWriter(Tfdatamodulo& dm, const InvoiceDocument& doc, const InvoiceTotals& totals, const SaveFacts& facts,
                  Notices& notices, const std::function<void(SaveStage)>& hook)
        : m_dm(dm), m_ctx(dm.context()), m_db(m_ctx.db), m_s(m_ctx.session), m_doc(doc), m_totals(totals),
          m_facts(facts), m_notices(notices), m_hook(hook)
    {
    }

    SavedInvoice run(const std::optional<PaymentBreakdown>& payments)
    {
        m_date = m_doc.fac_fecha;
        m_currency = m_doc.mon_codigo.trimmed().isEmpty() ? m_s.CompanyCurrency : m_doc.mon_codigo.trimmed();
        m_rate = m_doc.mon_codigo.trimmed().isEmpty() ? 1.0 : m_doc.exchangeRate;
        for (const AppliedAdvance& a : m_doc.advances)
            m_advanceTotal += a.amount;

        takeNumber();
        stage(SaveStage::Number);
        writeHeader();
        writeAgreementNote();
        stage(SaveStage::Header);
        writeWalkIn();
        writeLines();
        markCreditApplication();
        stage(SaveStage::Lines);
        writeFinancing();
        stage(SaveStage::Financing);
        writeAdvances();
        stage(SaveStage::Advances);
        writePayments(payments);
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

    QVariantList key() const { return {m_s.CurrentCompany, m_s.CurrentLocation, m_doc.tdo_codigo, m_saved.number}; }
    Row keyRow() const
    {
        return {{"cia_codigo", m_s.CurrentCompany},
                {"loc_codigo", m_s.CurrentLocation},
                {"tdo_codigo", m_doc.tdo_codigo},
                {"fac_codigo", m_saved.number}};
    }

    // A typed number rewrites the invoice of that number only when it is the one
    // loaded into the screen; a blank one takes the next number (one statement).
    void takeNumber()
    {
        if (m_doc.fac_codigo > 0) {
            m_saved.number = m_doc.fac_codigo;
            return;
        }
        m_saved.number = TakeNextDocumentNumber(m_ctx, m_doc.tdo_codigo);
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

    void writeHeader()
    {
        const std::optional<Row> stored =
            m_db.row(QStringLiteral("SELECT fac_estado, token FROM facturas WHERE ") + kInvoiceKey, key());
        const QDateTime now = m_db.serverDateTime();
        Row h;
        if (stored) {
            if (!(m_doc.loadedKey == InvoiceKey{m_doc.tdo_codigo, m_saved.number}))
                throw Refusal(QStringLiteral("STOP!!! Ya existe la factura %1-%2. Cárguela en la pantalla antes de "
                                             "modificarla.")
                                  .arg(m_doc.tdo_codigo)
                                  .arg(m_saved.number));
            if (stored->text("fac_estado").trimmed().toUpper() == QLatin1String("A"))
                throw Refusal(QStringLiteral("STOP!!! La factura %1-%2 ya fue aplicada y no puede modificarse.")
                                  .arg(m_doc.tdo_codigo)
                                  .arg(m_saved.number));
            m_s.DocumentEditMode = QStringLiteral("modificacion");
            h.insert("usr_codigo_mod", m_s.CurrentUser);
            h.insert("fecha_mod", now.date());
            h.insert("hora_mod", now.time());
            if (stored->text("token").trimmed().isEmpty())
                h.insert("token", NewGuidToken());
        } else {
            m_saved.inserted = true;
            m_s.DocumentEditMode = QStringLiteral("insertando");
        }
        const WalkInCustomer& w = m_doc.walkIn;
        h.insert("numero_solicitud_credito", m_doc.creditApplicationNumber.trimmed().toLongLong());
        if (m_doc.fac_codigo_referencia > 0) {
            h.insert("tdo_codigo_referencia", m_doc.tdo_codigo_referencia);
            h.insert("fac_codigo_referencia", m_doc.fac_codigo_referencia);
        } else {
            h.insert("tdo_codigo_referencia", QString(""));
        }
        h.insert("fac_fecha", m_date);
        h.insert("clt_codigo", m_doc.clt_codigo);
        h.insert("clt_nombres", m_doc.customerName);
        h.insert("clt_apodo", w.alias);
        h.insert("clt_direccion", address());
        h.insert("clt_descripcion", w.description);
        h.insert("clt_telefono", w.phone);
        h.insert("ven_codigo", m_doc.ven_codigo);
        h.insert("cpa_codigo", m_doc.cpa_codigo);
        h.insert("fac_concepto", m_doc.fac_concepto);
        h.insert("fac_bruto", m_totals.gross.toVariant());
        h.insert("fac_descuento", m_totals.discount.toVariant());
        h.insert("fac_subtotal", m_totals.subtotal.toVariant());
        h.insert("fac_impuesto", m_totals.itbis.toVariant());
        h.insert("fac_neto", m_totals.net.toVariant());
        h.insert("fac_costo", m_totals.cost.toVariant());
        h.insert("fac_estado", QStringLiteral("P"));
        h.insert("pro_codigo", m_doc.provinceCode);
        h.insert("sec_codigo", m_doc.sectorCode);
        h.insert("mon_codigo", m_currency);
        h.insert("mon_tasa", m_rate);
        h.insert("caj_codigo", m_doc.caj_codigo);
        h.insert("usr_codigo", m_s.CurrentUser);
        h.insert("ven_comision", averageCommission());
        h.insert("fac_tipo_precio", m_doc.priceType == PriceType::Wholesale ? "1" : "2");
        h.insert("fac_orden", m_doc.orderNumbers);
        h.insert("fac_delivery", m_doc.referenceDelivery);
        h.insert("fac_dias_acuerdo", m_doc.agreement.days);
        h.insert("fac_vence_acuerdo", m_doc.agreement.days > 0 && m_doc.agreement.due.isValid()
                                          ? QVariant(m_doc.agreement.due)
                                          : QVariant(QMetaType::fromType<QDate>()));
        h.insert("fac_detalle_acuerdo", m_doc.agreement.detail);
        h.insert("fac_monto_acuerdo", m_doc.agreement.amount.toVariant());
        if (stored) {
            m_db.update(BaseTable("facturas"), keyRow(), h);
        } else {
            const Row k = keyRow();
            for (auto it = k.cbegin(); it != k.cend(); ++it)
                h.insert(it.key(), it.value());
            h.insert("fac_ind_impresa", QStringLiteral("N"));
            h.insert("ncf_codigo", m_doc.ncf_codigo.trimmed());
            h.insert("fac_ncf", QString(""));
            h.insert("usr_codigo_add", m_s.CurrentUser);
            h.insert("fecha_add", now.date());
            h.insert("hora_add", now.time());
            h.insert("token", NewGuidToken());
            m_db.insert(BaseTable("facturas"), h);
        }
    }

    QString address() const
    {
        const QString a = m_doc.walkIn.address.trimmed();
        return a.isEmpty() ? QStringLiteral("Republica Dominicana") : m_doc.walkIn.address;
    }

    // The mean of the lines' commissions above 0, to two decimals.
    double averageCommission() const
    {
        double sum = 0;
        int count = 0;
        for (const InvoiceLine& l : m_doc.lines)
            if (l.hasArticle() && l.commissionPercent > 0) {
                sum += l.commissionPercent;
                ++count;
            }
        return count > 0 ? qRound64(sum / count * 100) / 100.0 : 0.0;
    }

    void writeWalkIn()
    {
        m_db.execute(QStringLiteral("DELETE FROM facturas_clientes_contado WHERE ") + kInvoiceKey, key());
        if (m_facts.credit)
            return;
        const WalkInCustomer& w = m_doc.walkIn;
        Row r = keyRow();
        r.insert("clt_codigo", m_doc.clt_codigo);
        r.insert("clt_nombres", m_doc.customerName);
        r.insert("clt_apodo", w.alias);
        r.insert("clt_direccion", address());
        r.insert("clt_descripcion", w.description);
        r.insert("clt_telefono", w.phone);
        r.insert("clt_cedula", w.idNumber.trimmed().isEmpty() ? m_doc.clt_rnc : w.idNumber);
        m_db.insert(BaseTable("facturas_clientes_contado"), r);
    }

    // The lines are written afresh: a re-save leaves none of an earlier save's lines
    // that the grid no longer holds, gaps included.
    void writeLines()
    {
        m_db.execute(QStringLiteral("DELETE FROM facturas_detalle WHERE ") + kInvoiceKey, key());
        const bool allWithdrawn = m_s.DeliveryNoteWithInvoice && m_facts.informativeDeliveryNotes;
        QList<Row> rows;
        for (int i = 0; i < m_doc.lines.size(); ++i) {
            const InvoiceLine& l = m_doc.lines.at(i);
            if (!l.hasArticle())
                continue;
            const bool withdrawn = l.deliveredLater || allWithdrawn;
            const bool pending = withdrawn || isYes(m_doc.referenceDelivery) || m_facts.informativeDeliveryNotes;
            const Money gross = Money::fromProduct(l.quantity, l.netPrice, Rounding::TiesToEven());
            const Money discount = gross.times(l.discountPercent / 100.0, Rounding::TiesToEven());
            Row r = keyRow();
            r.insert("dfa_item", i + 1);
            r.insert("dfa_fecha", m_date);
            r.insert("alm_codigo", l.alm_codigo);
            r.insert("art_codigo", l.art_codigo);
            r.insert("sar_codigo", l.sar_codigo);
            r.insert("unm_codigo", l.unm_codigo);
            r.insert("tpi_codigo", m_s.CurrentInventoryType);
            r.insert("dfa_cantidad", l.quantity);
            r.insert("dfa_cantidad_devuelta", 0);
            r.insert("dfa_pendientes", pending ? l.quantity : 0.0);
            r.insert("dfa_entregar", 0);
            r.insert("dfa_entregadas", pending ? 0.0 : l.quantity);
            r.insert("dfa_precio", l.netPrice);
            r.insert("dfa_precio_sin_interes", l.price);
            r.insert("dfa_precio_itbis", l.price);
            r.insert("dfa_bruto", gross.toVariant());
            r.insert("dfa_pdescuento", l.discountPercent);
            r.insert("dfa_descuento", discount.toVariant());
            r.insert("dfa_subtotal", (gross - discount).toVariant());
            r.insert("dfa_impuesto", l.itbis.toVariant());
            r.insert("dfa_neto", l.total.toVariant());
            r.insert("dfa_costo_unitario", l.unitCost);
            r.insert("dfa_costo_total",
                     Money::fromProduct(l.quantity, l.unitCost, Rounding::TiesToEven()).toVariant());
            r.insert("dfa_estado", QStringLiteral("P"));
            r.insert("ven_comision", l.commissionPercent);
            r.insert("dfa_clt_comision", m_doc.customerCommissionPercent);
            r.insert("lin_codigo", l.lin_codigo);
            r.insert("sbl_codigo", l.sbl_codigo);
            r.insert("dfa_comentario", l.comment);
            r.insert("art_despacho_conduce", withdrawn ? "S" : "N");
            r.insert("dfa_debajo_precio_minimo", l.outsideLimits ? "S" : "N");
            r.insert("dfa_sin_existencia", l.soldWithoutStock ? "S" : "N");
            r.insert("dfa_porciento_itbis",
                     !m_doc.specialRegime() && l.itbis > Money() ? qRound(m_doc.settings.companyTaxRate) : 0);
            rows << r;
        }
        if (!rows.isEmpty())
            m_db.insertBatch(BaseTable("facturas_detalle"), rows);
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
                     QVariantList{m_date} + key);
        m_db.execute(QStringLiteral("UPDATE cotizaciones_detalle SET dco_estado = 'A'") + where +
                         QStringLiteral("cot_codigo = ?"),
                     key);
        m_db.execute(QStringLiteral("UPDATE prefacturas SET prf_estado = 'A'") + where + QStringLiteral("prf_codigo = ?"),
                     key);
        m_db.execute(QStringLiteral("UPDATE prefacturas_detalle SET dpf_estado = 'A'") + where +
                         QStringLiteral("prf_codigo = ?"),
                     key);
    }

    // The financing breakdown keeps the initial receipt number of an earlier save; a
    // new one takes it from its counter in one statement.
    void writeFinancing()
    {
        const std::optional<Row> stored =
            m_db.row(QStringLiteral("SELECT cxc_tdo_codigo, cxc_codigo FROM facturas_desglose WHERE ") + kInvoiceKey,
                     key());
        m_db.execute(QStringLiteral("DELETE FROM facturas_desglose WHERE ") + kInvoiceKey, key());
        if (!m_doc.documentIsPromissory)
            return;
        const FinancingBreakdown& f = m_doc.financing;
        QString receiptType = m_facts.initialReceiptType;
        qint64 receipt = 0;
        if (stored && stored->integer("cxc_codigo") > 0) {
            receiptType = stored->text("cxc_tdo_codigo");
            receipt = stored->integer("cxc_codigo");
        } else if (f.initialPayment > Money()) {
            receipt = AdvanceDocumentSequence(m_ctx, receiptType, QString(), true).integer("tdo_secuencia");
        }
        const auto date = [](const QString& text) {
            const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
            return d.isValid() ? QVariant(d.toString(QStringLiteral("dd/MM/yyyy"))) : QVariant(QString(""));
        };
        Row r = keyRow();
        r.insert("cxc_tdo_codigo", receiptType);
        r.insert("cxc_codigo", receipt);
        r.insert("fac_fecha", m_date);
        r.insert("fac_dia_pago", f.paymentDay);
        r.insert("fac_fecha_vence", m_date);
        r.insert("fac_neto", m_totals.net.toVariant());
        r.insert("fac_inicial", f.initialPayment.toVariant());
        r.insert("fac_anticipo", m_advanceTotal.toVariant());
        r.insert("fac_inicial_no_pagado", f.unpaidInitial.toVariant());
        if (f.unpaidInitial > Money())
            r.insert("fac_vence_inicial_npag", date(f.unpaidInitialDue));
        r.insert("fac_completivo_inicial", f.initialTopUp.toVariant());
        if (f.initialTopUp > Money())
            r.insert("fac_vence_completivo", date(f.topUpDue));
        r.insert("fac_restante", f.remainder.toVariant());
        r.insert("fac_vence_pcuota", date(f.firstInstalmentDue));
        r.insert("fac_cuotas", f.instalments);
        r.insert("fac_monto_cuotas", f.instalmentAmount.toVariant());
        r.insert("des_estado", QStringLiteral("A"));
        r.insert("fac_porciento_financiamiento", f.financingPercent);
        r.insert("fpa_codigo", f.paymentMethod);
        m_db.insert(BaseTable("facturas_desglose"), r);

        if (receipt > 0 && f.initialPayment > Money()) {
            const QVariantList movementKey{m_s.CurrentCompany, m_s.CurrentLocation, receiptType, receipt};
            m_db.execute(QStringLiteral("DELETE FROM cuadre_caja_detalle WHERE cia_codigo = ? AND loc_codigo = ? "
                                        "AND tdo_codigo = ? AND trs_numero = ?"),
                         movementKey);
            m_db.insert(BaseTable("cuadre_caja_detalle"),
                        drawerMovement(receiptType, receipt, 1, f.initialPayment, m_s.CompanyCurrency, 1.0,
                                       f.paymentMethod));
        }
    }

    Row drawerMovement(const QString& type, qint64 number, int item, const Money& amount, const QString& currency,
                       double rate, const QString& method) const
    {
        return {{"cia_codigo", m_s.CurrentCompany},
                {"loc_codigo", m_s.CurrentLocation},
                {"tdo_codigo", type},
                {"trs_numero", number},
                {"ccd_item", item},
                {"usr_codigo", m_s.CurrentUser},
                {"caj_codigo", m_doc.caj_codigo},
                {"trs_fecha", m_date},
                {"trs_hora", QTime::currentTime().toString(QStringLiteral("hhmm"))},
                {"trs_monto", amount.toVariant()},
                {"mon_codigo", currency},
                {"mon_tasa", rate},
                {"fpa_codigo", method},
                {"ccd_estado", QStringLiteral("A")},
                {"ccd_turno", m_doc.drawerShift},
                {"cliente_suplidor_beneficiario", m_doc.customerName}};
    }

    // The advances applied by this save replace those of an earlier one.
    void writeAdvances()
    {
        m_db.execute(QStringLiteral("DELETE FROM anticipo_aplicado WHERE cia_codigo = ? AND tdo_codigo_referencia = ? "
                                    "AND cxc_codigo_referencia = ?"),
                     {m_s.CurrentCompany, m_doc.tdo_codigo, m_saved.number});
        QList<Row> rows;
        for (const AppliedAdvance& a : m_doc.advances) {
            if (!(a.amount > Money()))
                continue;
            rows << Row{{"cia_codigo", m_s.CurrentCompany},
                        {"loc_codigo", a.loc_codigo.trimmed().isEmpty() ? m_s.CurrentLocation : a.loc_codigo},
                        {"tdo_codigo", a.tdo_codigo},
                        {"cxc_codigo", a.cxc_codigo},
                        {"tdo_codigo_referencia", m_doc.tdo_codigo},
                        {"cxc_codigo_referencia", m_saved.number},
                        {"ana_estado", QStringLiteral("P")},
                        {"ana_fecha", m_date},
                        {"clt_codigo", m_doc.clt_codigo},
                        {"ana_monto", a.amount.toVariant()},
                        {"cxc_pendiente", a.maximum.toVariant()}};
        }
        for (const Row& r : rows)
            m_db.insert(BaseTable("anticipo_aplicado"), r);
    }

    void writePayments(const std::optional<PaymentBreakdown>& payments)
    {
        m_db.execute(QStringLiteral("DELETE FROM facturas_formas_pago WHERE ") + kInvoiceKey, key());
        m_db.execute(QStringLiteral("DELETE FROM cuadre_caja_detalle WHERE cia_codigo = ? AND loc_codigo = ? AND "
                                    "tdo_codigo = ? AND trs_numero = ?"),
                     key());
        QList<PaymentItem> items;
        Money received, change;
        bool defaultPayment = false;
        if (m_facts.presentsBreakdown) {
            if (!payments)
                throw Refusal(QStringLiteral("Proceso cancelado en el desglose de pago."));
            items = payments->items;
            received = payments->amountReceived;
            change = payments->change;
        } else {
            if (m_facts.defaultPaymentMethod.isEmpty())
                throw Refusal(QStringLiteral("Debe definir una forma de pago por defecto en los parametros.!"));
            PaymentItem item;
            item.fpa_codigo = m_facts.defaultPaymentMethod;
            item.amount = m_totals.net;
            item.mon_codigo = m_currency;
            item.exchangeRate = m_rate;
            items << item;
            defaultPayment = true;
        }
        QList<Money> amounts;
        for (const PaymentItem& p : items)
            amounts << (p.amount > Money() ? p.amount : Money());
        const QList<Money> drawer = DrawerAmounts(amounts, m_advanceTotal);
        for (int i = 0; i < items.size(); ++i) {
            const PaymentItem& p = items.at(i);
            if (!(p.amount > Money()))
                continue;
            const bool ownCurrency = !p.mon_codigo.trimmed().isEmpty();
            const QString currency = ownCurrency ? p.mon_codigo.trimmed() : m_s.CompanyCurrency;
            const double rate = ownCurrency ? p.exchangeRate : 1.0;
            Row r = keyRow();
            r.insert("fpa_item", i + 1);
            r.insert("fpa_codigo", p.fpa_codigo);
            r.insert("fac_fecha", m_date);
            r.insert("fpa_monto", p.amount.toVariant());
            r.insert("fpa_porciento_cargo", p.chargePercent);
            r.insert("fpa_monto_cargo", p.amount.times(p.chargePercent / 100.0, Rounding::TiesToEven()).toVariant());
            r.insert("fpa_porciento_itbis", p.chargeItbisPercent);
            r.insert("fpa_monto_itbis",
                     CardChargeItbis(p.amount, p.chargeItbisPercent, m_totals, m_s.CardTaxBase).toVariant());
            r.insert("mon_codigo", currency);
            r.insert("mon_tasa", rate);
            r.insert("usr_codigo", m_s.CurrentUser);
            r.insert("caj_codigo", m_doc.caj_codigo);
            r.insert("fpa_numero_tarjeta", p.cardNumber);
            r.insert("fpa_numero_aprobacion", p.approvalNumber);
            r.insert("ban_codigo", p.ban_codigo);
            r.insert("cta_numero", p.cta_numero);
            r.insert("fpa_estado", QStringLiteral("P"));
            m_db.insert(BaseTable("facturas_formas_pago"), r);
            if (m_facts.countsInDrawer)
                m_db.insert(BaseTable("cuadre_caja_detalle"),
                            drawerMovement(m_doc.tdo_codigo, m_saved.number, i + 1, drawer.at(i),
                                           defaultPayment ? m_s.CompanyCurrency : currency, rate, p.fpa_codigo));
        }
        m_db.update(BaseTable("facturas"), keyRow(),
                    {{"fac_monto_recibido", received.toVariant()}, {"fac_monto_devuelto", change.toVariant()}});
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
        const bool byCompany = m_doc.settings.ncfByCompany && fiscalPrinter;
        const SqlDialect& d = m_db.dialect();
        const QString table = byCompany ? QStringLiteral("clases_documentos") : QStringLiteral("clases_documentos_localidad");
        const QString condition = byCompany ? QStringLiteral("cia_codigo = ? AND cld_codigo = 'FT' AND ncf_codigo = ?")
                                            : QStringLiteral("cia_codigo = ? AND loc_codigo = ? AND cld_codigo = 'FT' "
                                                             "AND ncf_codigo = ?");
        const QVariantList placeKey = byCompany ? QVariantList{m_s.CurrentCompany, type}
                                                : QVariantList{m_s.CurrentCompany, m_s.CurrentLocation, type};
        const QString take = d.updateReturning(
            table, "ncf_secuencia = " + d.zeroPadded("CAST(" + d.trim(QStringLiteral("ncf_secuencia")) + " AS BIGINT) + 1", 10),
            condition + " AND " + d.isDigits(QStringLiteral("ncf_secuencia")),
            {QStringLiteral("ncf_secuencia"), QStringLiteral("ncf_secuencia_final")});
        const bool checkDuplicates = m_facts.creditFiscal || fiscalPrinter;
        bool warned = false;
        for (;;) {
            const std::optional<Row> row = m_db.row(take, placeKey);
            const qint64 candidate = row ? row->text("ncf_secuencia").trimmed().toLongLong() : 1;
            const qint64 last = row ? row->text("ncf_secuencia_final").trimmed().toLongLong() : 0;
            if (last - candidate < 0)
                throw Refusal(kExhausted).withKind(RefusalKind::ExhaustedSequence);
            if (last - candidate <= 10 && !warned) {
                m_notices.add(kNearEnd);
                warned = true;
            }
            const QString number = FiscalReceiptNumber(type, candidate);
            if (checkDuplicates && NcfUsedInRncLocations(m_ctx, m_s.CurrentCompany, number, QStringLiteral("facturas"),
                                                         QStringLiteral("fac_ncf")))
                continue;
            m_saved.fiscalNumber = number;
            m_db.update(BaseTable("facturas"), keyRow(), {{"fac_ncf", number}});
            return;
        }
    }

    // The pending e-CF state row, the accounting lines and the audit row, in the same
    // transaction as the invoice: the e-CF monitor never misses a saved invoice.
    void complete()
    {
        const QString digits = m_saved.fiscalNumber.isEmpty() ? m_doc.ncf_secuencia.trimmed()
                                                              : m_saved.fiscalNumber.mid(3);
        Insertecfestado(m_ctx, m_facts.locationEcf ? QStringLiteral("S") : QString(),
                        {m_doc.tdo_codigo, m_saved.number, m_doc.ncf_codigo, digits, m_date, m_doc.clt_rnc,
                         m_doc.customerName, m_totals.net});
        if (m_facts.accountingAtSave)
            BuildInvoiceAccountingEntries(m_ctx, m_s.CurrentCompany, m_s.CurrentLocation, m_doc.tdo_codigo,
                                          m_saved.number);
        LogProcess(m_dm, m_s.DocumentEditMode, m_doc.tdo_codigo, QString::number(m_saved.number),
                   "Cliente: " + m_doc.clt_codigo + " " + m_doc.customerName + ")", false);
    }

    Tfdatamodulo& m_dm;
    SessionContext m_ctx;
    Database& m_db;
    Session& m_s;
    const InvoiceDocument& m_doc;
    const InvoiceTotals& m_totals;
    const SaveFacts& m_facts;
    Notices& m_notices;
    const std::function<void(SaveStage)>& m_hook;
    SavedInvoice m_saved;
    QDate m_date;
    QString m_currency;
    double m_rate = 1;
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

Money CardChargeItbis(const Money& payment, double percent, const InvoiceTotals& totals, const QString& cardTaxBase)
{
    double ratio = 0;
    if (totals.subtotal != Money())
        ratio = qRound64(totals.itbis.toDouble() / totals.subtotal.toDouble() * 100) / 100.0;
    const bool onSubtotal = cardTaxBase.trimmed().compare(QLatin1String("subtotal"), Qt::CaseInsensitive) == 0;
    const Money base = onSubtotal ? payment.times(1.0 / (1.0 + ratio), Rounding::TiesToEven()) : payment;
    return base.times(percent / 100.0, Rounding::RoundTo2Decimals());
}

QList<Money> DrawerAmounts(const QList<Money>& payments, const Money& advance)
{
    QList<Money> out;
    Money left = advance > Money() ? advance : Money();
    for (const Money& p : payments) {
        const Money taken = p < left ? p : left;
        out << p - taken;
        left -= taken;
    }
    return out;
}

SavedInvoice SaveInvoice(Tfdatamodulo& dm, InvoiceDocument& doc, const InvoiceTotals& totals,
                         const std::optional<PaymentBreakdown>& payments, Notices& notices,
                         const std::function<void(SaveStage)>& hook)
{
    const SaveFacts facts = readFacts(dm, doc);
    Notices collected;
    SavedInvoice saved;
    {
        Transaction tx(dm.db());
        saved = InvoiceWriter(dm, doc, totals, facts, collected, hook).run(payments);
        tx.commit();
    }
    for (const QString& text : collected.texts())
        notices.add(text);
    doc.fac_codigo = saved.number;
    if (!saved.fiscalNumber.isEmpty())
        doc.ncf_secuencia = saved.fiscalNumber.mid(3);
    doc.loadedKey = InvoiceKey{doc.tdo_codigo, saved.number};
    doc.loadedState = QStringLiteral("P");
    doc.documentLocation = dm.session().CurrentLocation;
    return saved;
}

}  // namespace quorbit
