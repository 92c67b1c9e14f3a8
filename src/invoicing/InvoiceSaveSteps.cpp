/*
 * Turns a sale document into the pieces an invoice save writes, and carries out the steps that go
 * beside the sale's rows. ReadInvoiceSaveFacts gathers the settings of the document type,
 * location, receipt type and module, and the builders and fiscal steps take that struct instead of
 * querying again. The InvoiceSale... builders only copy and derive values, while the later
 * functions take numbers, write rows or throw a Refusal. The steps that write need the invoice's
 * final key, and the e-CF state row also needs the result of AssignInvoiceFiscalNumber, so that
 * one runs first.
 */
#include "invoicing/InvoiceSaveSteps.h"

#include "cash/DrawerMovements.h"
#include "cash/DrawerShift.h"
#include "ecf/EcfStateRecord.h"
#include "invoicing/CreditApplicationImport.h"
#include "invoicing/SaleAgreement.h"
#include "platform/Errors.h"
#include "sales/InvoiceAdvances.h"
#include "sales/SaleFiscalNumber.h"
#include "session/AuditLog.h"
#include "session/DocumentNumbering.h"
#include "session/ModuleParameters.h"

namespace quorbit {

namespace {

// Blanks and case are ignored, so " s " counts as yes; an empty value or any other text counts as
// no.
bool isYes(const QString& value) { return value.trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0; }

// The test is case-sensitive after trimming: "E31" is electronic, "e31" and "B01" are not.
bool IsElectronicReceiptType(const QString& type) { return type.trimmed().startsWith(QLatin1Char('E')); }

}  // namespace

// Each lookup is optional: when a row is not found, its fields keep the defaults of
// InvoiceSaveFacts and the save goes on without a refusal here.
InvoiceSaveFacts ReadInvoiceSaveFacts(SessionContext ctx, const SaleDocument& doc)
{
    InvoiceSaveFacts f;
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
        // Upper-cased here because AssignInvoiceFiscalNumber compares it exactly with "FISCAL" and
        // "NOFISCAL".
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
        f.initialReceiptType = p->text("par_tdo_iniciales").trimmed();
        f.informativeDeliveryNotes = isYes(p->text("par_conduce_informativo"));
    }
    f.defaultPaymentMethod = CompanyCashForm(ctx);
    return f;
}

SaleContext InvoiceSaleContext(const Session& s, const SaleDocument& doc)
{
    SaleContext sale;
    sale.user = s.CurrentUser;
    sale.date = doc.fac_fecha;
    sale.currency = doc.mon_codigo.trimmed().isEmpty() ? s.CompanyCurrency : doc.mon_codigo.trimmed();
    // The rate follows the currency choice above: a document with a blank currency and an
    // exchangeRate of 58.5 is saved in the company's currency at 1.0, so a leftover rate never
    // multiplies its amounts.
    sale.rate = doc.mon_codigo.trimmed().isEmpty() ? 1.0 : doc.exchangeRate;
    sale.companyCurrency = s.CompanyCurrency;
    sale.cashBox = doc.caj_codigo;
    sale.drawerShift = doc.drawerShift;
    sale.customerName = doc.customerName;
    return sale;
}

SaleHeader InvoiceSaleHeader(const SaleKey& key, const SaleDocument& doc, const InvoiceTotals& totals)
{
    SaleHeader h;
    // True only when the document was loaded under the very type and number being saved; one
    // loaded as number 120 and saved as 121 is not treated as loaded.
    h.loaded = doc.loadedKey == InvoiceKey{doc.tdo_codigo, key.number};
    h.customer = {doc.clt_codigo, doc.customerName, doc.clt_rnc, doc.walkIn};
    h.ven_codigo = doc.ven_codigo;
    h.cpa_codigo = doc.cpa_codigo;
    h.fac_concepto = doc.fac_concepto;
    h.totals = totals;
    h.provinceCode = doc.provinceCode;
    h.sectorCode = doc.sectorCode;
    h.commissionPercent = AverageLineCommission(doc.lines);
    h.priceType = doc.priceType;
    h.orderNumbers = doc.orderNumbers;
    h.referenceDelivery = doc.referenceDelivery;
    h.agreement = doc.agreement;
    // Text that is not a whole number becomes 0 here without an error;
    // MarkCreditApplicationInvoiced is the step that refuses it.
    h.creditApplicationNumber = doc.creditApplicationNumber.trimmed().toLongLong();
    h.referenceType = doc.tdo_codigo_referencia;
    h.referenceNumber = doc.fac_codigo_referencia;
    h.ncf_codigo = doc.ncf_codigo;
    return h;
}

SaleLineTerms InvoiceSaleLineTerms(const Session& s, const SaleDocument& doc, const InvoiceSaveFacts& facts)
{
    SaleLineTerms t;
    t.inventoryType = s.CurrentInventoryType;
    // Informative delivery notes alone set pendingDelivery; allWithdrawn also needs the session to
    // issue the note with the invoice. With both on, the two flags are true together.
    t.allWithdrawn = s.DeliveryNoteWithInvoice && facts.informativeDeliveryNotes;
    t.pendingDelivery = isYes(doc.referenceDelivery) || facts.informativeDeliveryNotes;
    t.specialRegime = doc.specialRegime();
    t.companyTaxRate = doc.settings.companyTaxRate;
    t.customerCommissionPercent = doc.customerCommissionPercent;
    return t;
}

SaleFinancing InvoiceSaleFinancing(const SaleDocument& doc, const InvoiceTotals& totals, const InvoiceSaveFacts& facts)
{
    SaleFinancing f;
    f.onInstalments = doc.documentIsPromissory;
    f.breakdown = doc.financing;
    f.initialReceiptType = facts.initialReceiptType;
    f.net = totals.net;
    // Computed the same way as in InvoiceSalePayments; the two must stay equal, or the instalments
    // and the payments would be worked out from different advances.
    f.advance = AppliedAdvanceTotal(doc.advances);
    return f;
}

// An absent breakdown is passed on as it is, next to the company's default payment method.
SalePayments InvoiceSalePayments(const Session& s, const SaleDocument& doc, const InvoiceTotals& totals,
                                 const InvoiceSaveFacts& facts, const std::optional<PaymentBreakdown>& payments)
{
    SalePayments p;
    p.presentsBreakdown = facts.presentsBreakdown;
    p.breakdown = payments;
    p.defaultMethod = facts.defaultPaymentMethod;
    p.countsInDrawer = facts.countsInDrawer;
    p.advance = AppliedAdvanceTotal(doc.advances);
    p.totals = totals;
    p.cardTaxBase = s.CardTaxBase;
    return p;
}

// A document that already has a number keeps its own shift, so saving it again does not move it to
// the shift open now. Only a new one with a cash box asks for the current shift.
QString InvoiceDrawerShiftNow(SessionContext ctx, const SaleDocument& doc)
{
    const QString drawer = doc.caj_codigo.trimmed();
    if (drawer.isEmpty() || doc.fac_codigo > 0)
        return doc.drawerShift;
    return NewDocumentDrawerShift(ctx, drawer);
}

QString ImportedReferenceLocation(const Session& s)
{
    // Only the test trims: a location that is not blank is returned exactly as the session holds
    // it.
    return s.ReferenceDocumentLocation.trimmed().isEmpty() ? s.CurrentLocation : s.ReferenceDocumentLocation;
}

qint64 TakeInvoiceNumber(SessionContext ctx, const QString& documentType, qint64 typedNumber)
{
    // A typed number is returned as it stands, with no look at whether it is free; zero or a
    // negative number means none was typed, and the next free one is taken.
    if (typedNumber > 0)
        return typedNumber;
    return TakeNextFreeInvoiceNumber(ctx, documentType);
}

void WriteAgreementNote(SessionContext ctx, const SaleKey& key, const SaleDocument& doc)
{
    // An agreement of zero or negative days leaves no note.
    if (doc.agreement.days <= 0)
        return;
    // toInt gives 0 for a note type or action that is blank or not a number.
    SaveAcuerdo(ctx, doc.agreement, doc.clt_codigo, AgreementReference(key.documentType, key.number),
                doc.settings.agreementNoteType.trimmed().toInt(), doc.settings.agreementAction.trimmed().toInt());
}

// All refusals come before the UPDATE, so a refused application is left unmarked.
void MarkCreditApplicationInvoiced(SessionContext ctx, const SaleKey& key, const SaleDocument& doc)
{
    const QString text = doc.creditApplicationNumber.trimmed();
    if (NoCreditApplication(text))
        return;
    const std::optional<qint64> number = ParseCreditApplicationNumber(text);
    if (!number)
        throw Refusal(QStringLiteral("El número de solicitud de crédito debe ser un número entero."));
    // The application is checked again at the save, against this customer and the approval
    // setting. The loaded key goes along so that the check can tell the invoice being saved again
    // from another one.
    if (const auto refusal = CreditApplicationRefusal(ctx, *number, doc.clt_codigo,
                                                      doc.settings.creditApplicationNeedsApproval, doc.loadedKey))
        throw Refusal(*refusal);
    ctx.db.execute(QStringLiteral("UPDATE solicitud_credito SET clt_ind_facturada = 'S', numero_factura = ?, "
                                  "tdo_codigo_factura = ? WHERE cia_codigo = ? AND clt_codigo = ?"),
                   {key.number, key.documentType, key.company, QString::number(*number)});
}

// Returns the number taken, or an empty string when none was needed. WriteInvoiceEcfState relies
// on that empty result to fall back on the number the document already carries.
QString AssignInvoiceFiscalNumber(SessionContext ctx, const SaleKey& key, const SaleDocument& doc,
                                  const InvoiceSaveFacts& facts, Notices& notices, const SavePolicy& policy)
{
    // All three must hold to go on: the type issues a fiscal number, the location does too, and
    // the document shows none yet.
    if (!facts.issuesNcf || !ctx.session.LocationIssuesNcf || !doc.ncf_secuencia.trimmed().isEmpty())
        return QString();
    // A screen that shows no number may still hold an invoice that has one (an older
    // type's number read back from the wrong characters, a box emptied by hand): the
    // stored invoice decides, so a re-save never takes a second number.
    if (!StoredSaleFiscalNumber(ctx.db, key).isEmpty())
        return QString();
    // Tested only after the stored number, so a blank type is refused only when a number really
    // has to be taken.
    const QString type = doc.ncf_codigo.trimmed();
    if (type.isEmpty())
        throw Refusal(QStringLiteral("Error!!! Debe especificar el comprobantes fiscal para este tipo de "
                                     "documento.!"));
    const bool fiscalPrinter =
        facts.printType == QLatin1String("FISCAL") || facts.printType == QLatin1String("NOFISCAL");
    SaleFiscalNumbering numbering;
    numbering.receiptType = type;
    // Numbering by company needs the company's setting in every case; the policy can only lift the
    // printer condition, not the setting.
    numbering.byCompany = doc.settings.ncfByCompany && (fiscalPrinter || policy.numbersByCompanyAnyPrinter);
    numbering.skipNumbersUsedAtRncLocations = facts.creditFiscal || fiscalPrinter;
    numbering.locationRnc = facts.locationRnc;
    // Electronic types keep the default width of SaleFiscalNumbering even under a policy that
    // takes older types; "B01" under such a policy gets 8 digits.
    if (policy.takesOlderFiscalTypes && !IsElectronicReceiptType(type))
        numbering.width = 8;
    return AssignSaleFiscalNumber(ctx, key, numbering, notices);
}

// A blank type passes here, since AssignInvoiceFiscalNumber refuses it with its own message when a
// number is needed.
void RefuseOlderTypeAtEcfLocation(const SaleDocument& doc, const InvoiceSaveFacts& facts)
{
    const QString type = doc.ncf_codigo.trimmed();
    if (facts.locationEcf && facts.issuesNcf && !type.isEmpty() && !IsElectronicReceiptType(type))
        throw Refusal(QStringLiteral("STOP!!! Esta localidad emite comprobantes fiscales electrónicos: use un tipo "
                                     "de comprobante electrónico (E31, E32)."))
            .withFocus(QStringLiteral("editncf_codigo"));
}

void WriteInvoiceEcfState(SessionContext ctx, const SaleKey& key, const SaleContext& sale, const SaleDocument& doc,
                          const InvoiceTotals& totals, const InvoiceSaveFacts& facts, const QString& fiscalNumber)
{
    // A number just taken begins with the three-character receipt type, which is cut off:
    // "E310000000005" gives "0000000005". The document's ncf_secuencia is used as it is, without a
    // cut.
    const QString digits = fiscalNumber.isEmpty() ? doc.ncf_secuencia.trimmed() : fiscalNumber.mid(3);
    Insertecfestado(ctx, facts.locationEcf ? QStringLiteral("S") : QString(),
                    {key.documentType, key.number, doc.ncf_codigo, digits, sale.date, doc.clt_rnc, doc.customerName,
                     totals.net});
}

void WriteInvoiceAuditRow(SessionContext ctx, const SaleKey& key, const SaleDocument& doc, bool inserted)
{
    // The caller says whether the row was inserted; it can't be told from the key, which has a
    // number in both cases.
    const QString editMode = inserted ? QStringLiteral("insertando") : QStringLiteral("modificacion");
    LogProcess(ctx, editMode, key.documentType, QString::number(key.number),
               "Cliente: " + doc.clt_codigo + " " + doc.customerName + ")", false);
}

}  // namespace quorbit
