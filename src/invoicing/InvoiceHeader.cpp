/*
 * Fills and checks the header of an invoice: each exit takes a code already put in the
 * SaleDocument, looks it up, and writes what follows from it back to the document and to the texts
 * in InvoiceHeaderView. The exits lean on one another, since a payment term or a cash box can name
 * a document type and then runs the document type's exit itself. That exit decides cash or credit,
 * which the term's days are measured against. Problems leave in two ways: a thrown Refusal ends
 * the whole chain, while the seller, term and currency exits can also return false and let the
 * caller go on. ApplyHeaderDefaults runs the chain for a new invoice and relies on the settings
 * already being in the document.
 */
#include "invoicing/InvoiceHeader.h"

#include "invoicing/InvoiceCustomer.h"

#include "platform/ActionHandler.h"
#include "platform/Paths.h"
#include "platform/Prompt.h"
#include "sales/SaleEcfType.h"
#include "session/CodeLookups.h"
#include "session/DocumentNumbering.h"
#include "session/ModuleParameters.h"
#include "session/TextHelpers.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>

namespace quorbit {

namespace {

// Stops the exit with the cursor going back to `field`.
[[noreturn]] void Refuse(const QString& field, const QString& text)
{
    throw Refusal(text).withFocus(field);
}

// Only a capital "S" counts as yes. A null value turns into an empty text and so reads as no.
bool IsYes(const QVariant& value) { return value.toString().trimmed() == QLatin1String("S"); }

QString Text(const LookupResult& result, const char* column) { return result.value(column).toString().trimmed(); }

// Reads the session's e-CF modes, which are separate from the document's own InvoiceMode::Reissue
// that the exits test.
bool EcfReissue(const Session& s) { return s.EcfResendMode || s.EcfReplaceMode; }

// A term's days are checked against the document: a cash document takes terms of 0
// days or less, a credit document terms of more.
bool TermFitsDocument(const SaleDocument& doc, int days)
{
    // With 30 days a credit document passes and a cash one fails; with 0 days it is the other way
    // round.
    return doc.creditDocument ? days > 0 : days <= 0;
}

}  // namespace

QString FormatRate(double value)
{
    // The locale is fixed, so the separators don't follow the machine's regional settings: 1234.5
    // gives "1,234.50" everywhere.
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(value, 'f', 2);
}

QString FormatInterestAmount(const QString& text) { return FormatRate(AmountTextToNumber(text)); }

void LoadHeaderSettings(SessionContext ctx, InvoiceSettings& settings)
{
    const Session& s = ctx.session;
    const auto rights = ctx.db.row(
        QStringLiteral("SELECT usr_factura_credito, usr_factura_contado FROM usuarios_localidades "
                       "WHERE cia_codigo = ? AND loc_codigo = ? AND usr_codigo = ?"),
        {s.CurrentCompany, s.CurrentLocation, s.CurrentUser.trimmed()});
    // A user without a row for this location gets neither right, and DocumentTypeExit then refuses
    // both cash and credit types for a new invoice.
    settings.userMayInvoiceCredit = rights && rights->flag("usr_factura_credito");
    settings.userMayInvoiceCash = rights && rights->flag("usr_factura_contado");

    // Cleared first so that a blank user, for whom no lookup is made, doesn't keep a box read
    // earlier.
    settings.userCashBox.clear();
    if (!s.CurrentUser.trimmed().isEmpty()) {
        const LookupResult user = FindUser(ctx, s.CurrentUser.trimmed());
        settings.userCashBox = Text(user, "caj_codigo");
    }
    // Without a row for the location both limits keep the values they had in `settings`.
    if (const auto location =
            ctx.db.row(QStringLiteral("SELECT loc_venta_maxima, loc_venta_minima FROM localidades "
                                      "WHERE cia_codigo = ? AND loc_codigo = ?"),
                       {s.CurrentCompany, s.CurrentLocation})) {
        settings.locationMaximumSale = location->money("loc_venta_maxima");
        settings.locationMinimumSale = location->money("loc_venta_minima");
    }
    const QVariant ncfByCompany = ctx.db.scalar(
        QStringLiteral("SELECT COALESCE(cia_ncf_cialoc, 'L') FROM companias WHERE cia_codigo = ?"),
        {s.CurrentCompany});
    // Only "C" switches this on; a null column is read as "L" by the query and leaves it off.
    settings.ncfByCompany = ncfByCompany.toString().trimmed() == QLatin1String("C");
    const auto receivables = OpenModuleParameters(ctx, QStringLiteral("CXC"));
    // If the module's parameters can't be opened, approval is taken as not needed.
    settings.creditApplicationNeedsApproval = receivables && receivables->flag("requiere_aprobar_scr");
    // The templates live in the fixed folder's "files".
    settings.promissoryTemplates = QFile::exists(FixedFolderPath(QStringLiteral("files/pagare notarial.rtf"))) ||
                                   QFile::exists(FixedFolderPath(QStringLiteral("files/pagare notarial con garante.rtf")));
}

HeaderDefaults LoadHeaderDefaults(SessionContext ctx)
{
    HeaderDefaults defaults;
    const auto p = ctx.db.row(QStringLiteral("SELECT * FROM parametros_fac WHERE cia_codigo = ?"),
                              {ctx.session.CurrentCompany});
    // A company without billing parameters gets blank codes and switches that are off. The exits
    // accept a blank code, so applying these defaults is still possible.
    if (!p)
        return defaults;
    defaults.documentType = p->text("par_tdo_codigo").trimmed();
    defaults.customer = p->text("par_clt_codigo").trimmed();
    defaults.seller = p->text("par_ven_codigo").trimmed();
    defaults.paymentTerm = p->text("par_cpa_codigo").trimmed();
    defaults.cashBox = p->text("caj_codigo").trimmed();
    defaults.referenceType = p->text("tdo_codigo_referencia").trimmed();
    // Lower-cased before comparing, so "S" and "s" both count here, unlike in IsYes.
    defaults.saleAgreementRequired = p->text("requiere_acuerdo_factura").trimmed().toLower() == QLatin1String("s");
    defaults.stockControl = p->flag("par_controlar_existencia_pos");
    defaults.interestAutoCalculated = p->flag("par_interes_autocalculado");
    return defaults;
}

bool ApplyHeaderDefaults(SessionContext ctx, SaleDocument& doc, InvoiceHeaderView& view,
                         const HeaderDefaults& defaults, CustomerExitOutcome* customerOutcome)
{
    doc.saleAgreementRequired = defaults.saleAgreementRequired;
    // The switch is kept twice, in the session and in the document's settings; change both
    // together.
    ctx.session.StockControlEnabled = defaults.stockControl;
    doc.settings.stockControlEnabled = defaults.stockControl;
    doc.tdo_codigo_referencia = defaults.referenceType;
    // This runs before the try block, so an exception raised here goes to the caller instead of
    // being shown below.
    ReferenceTypeExit(ctx, doc, view);
    doc.defaultCashCustomer = defaults.customer;
    // Taken from the document's settings, so LoadHeaderSettings must have filled them before this
    // runs.
    const bool ownCashBox = !doc.settings.userCashBox.isEmpty();
    try {
        if (!EcfReissue(ctx.session)) {
            // The type goes in before the term because the term's check needs to know whether the
            // document is cash or credit. Later exits may replace it: first a type named by the
            // term, then one named by the cash box, which has the last word.
            doc.tdo_codigo = defaults.documentType;
            DocumentTypeExit(ctx, doc, view);
            doc.clt_codigo = defaults.customer;
            // The advances grid is empty while the defaults are put in.
            const CustomerExitOutcome outcome =
                CustomerExit(ctx, doc, view, CustomerScreenState{{}, defaults.interestAutoCalculated});
            // Handed over at once, so the caller has it even if the seller, term or cash box exit
            // below throws.
            if (customerOutcome)
                *customerOutcome = outcome;
            doc.ven_codigo = defaults.seller;
            // The result is not tested here, nor is the term's below: a false doesn't end the
            // block, only an exception does.
            SellerExit(ctx, doc, view);
            doc.cpa_codigo = defaults.paymentTerm;
            PaymentTermExit(ctx, doc, view);
        }
        // Also done in the e-CF re-issue modes, where the block above is skipped.
        doc.caj_codigo = ownCashBox ? doc.settings.userCashBox : defaults.cashBox;
        CashBoxExit(ctx, doc, view);
    } catch (const SilentAbort&) {
        // The message was shown before the abort; the rest of the block stays unapplied.
    } catch (const Refusal& refusal) {
        // The refusing exit's message; the rest of the block stays unapplied.
        ShowRefusal(ctx.prompt, refusal);
    } catch (const UserError& error) {
        ctx.prompt.showFailure(error.text());
    }
    doc.mon_codigo = ctx.session.CompanyCurrency;
    // Runs even when the block above was cut short. The zero net total doesn't matter, because the
    // company's own currency leaves the conversion label empty.
    CurrencyExit(ctx, doc, view, Money());
    return ownCashBox;
}

// Writes to the document as it goes, so a refusal leaves in place what was set before it. A caller
// that must keep the old state whole has to work on a copy.
void DocumentTypeExit(SessionContext ctx, SaleDocument& doc, InvoiceHeaderView& view)
{
    Session& s = ctx.session;
    // The re-issue screen only shows a saved invoice: its type is taken as it is.
    const bool reissue = doc.mode == InvoiceMode::Reissue;
    // Set before the early returns, so a blank type or a view-only session ends with true;
    // otherwise the type's own flag replaces it further down.
    doc.documentAffectsCost = true;
    const QString type = doc.tdo_codigo.trimmed();
    // A blank type clears only the description; the flags taken from the previous type stay as
    // they were.
    if (type.isEmpty()) {
        view.documentDescription.clear();
        return;
    }
    // Example: type A was taken and invoice 120 is on screen. Typing B puts A back in the document
    // and refuses; with number 0 the change goes through.
    if (!reissue && !doc.lastAcceptedDocumentType.isEmpty() && type != doc.lastAcceptedDocumentType &&
        doc.fac_codigo > 0) {
        doc.tdo_codigo = doc.lastAcceptedDocumentType;
        Refuse(QStringLiteral("editTdo_codigo"),
               QStringLiteral("STOP!!! No puede cambiar el tipo de documento si tiene una factura en pantalla."));
    }
    doc.lastAcceptedDocumentType = type;
    const LookupResult t = FindDocumentType(ctx, type);
    view.documentDescription = t.found() ? t.text : QString();

    doc.creditDocument = IsYes(t.value("tdo_afecta_cxc"));
    // Interest belongs to credit documents, so the panel's amounts are dropped when a new invoice
    // turns to cash, before the user's right to cash is checked.
    if (!doc.creditDocument && !reissue) {
        doc.interestInstalments.clear();
        doc.interestInitial.clear();
        doc.interestTotal.clear();
        if (!doc.settings.userMayInvoiceCash)
            Refuse(QStringLiteral("editTdo_codigo"),
                   QStringLiteral("STOP!!! Usted no puede hacer una factura al contado en esta localidad."));
    } else if (doc.creditDocument && !reissue && !doc.settings.userMayInvoiceCredit) {
        Refuse(QStringLiteral("editTdo_codigo"),
               QStringLiteral("STOP!!! Usted no puede hacer una factura al crédito en esta localidad."));
    }
    doc.documentAffectsStock = IsYes(t.value("tdo_afecta_existencia"));
    doc.documentIssuesNcf = IsYes(t.value("tdo_ind_ncf"));
    // View-only sessions stop here: the description, the credit, stock and NCF flags and the
    // user's rights are done, but no type rules, term check or next number follow.
    if (s.DocumentViewOnly)
        return;

    doc.documentAffectsCost = IsYes(t.value("tdo_afecta_costo"));
    if (!reissue) {
        if (Text(t, "tdo_tipo") != QLatin1String("FT"))
            Refuse(QStringLiteral("editTdo_codigo"), QStringLiteral("Este documento debe ser tipo factura.!"));
        if (Text(t, "tdo_debito_credito") != QLatin1String("D"))
            Refuse(QStringLiteral("editTdo_codigo"), QStringLiteral("STOP!!! Tipo de documento no válido!!!"));
        doc.documentIsPromissory = IsYes(t.value("tdo_afecta_pagares"));
    }

    // Changing the type can make a term already chosen unfit, such as 30 days on a type that is
    // now cash. This throws, whereas PaymentTermExit warns and returns false. When that exit
    // switches the type, a mismatch is therefore refused here first, except in view-only sessions.
    if (!reissue && !doc.cpa_codigo.trimmed().isEmpty()) {
        const LookupResult term = FindPaymentTerm(ctx, doc.cpa_codigo.trimmed(), true);
        if (!TermFitsDocument(doc, term.value("cpa_dias").toInt()))
            Refuse(QStringLiteral("editcpa_codigo"), QStringLiteral("Condicion de pago no valida."));
    }
    doc.dateEditable = IsYes(t.value("tdo_modificar_fecha"));
    // Fills the NCF type only when it is blank, so one chosen earlier survives a change of
    // document type.
    if (doc.documentIssuesNcf && doc.ncf_codigo.trimmed().isEmpty() && s.LocationIssuesNcf)
        doc.ncf_codigo = Text(t, "ncf_codigo");

    doc.documentAuthorisation = t.value("tdo_autorizar").toString();
    // Only shown: `fac_codigo` is left alone, so the invoice still counts as new.
    view.nextNumber = QString::number(NextFreeInvoiceNumber(ctx, type));
    view.printVisible = true;
}

void InvoiceDateExit(SaleDocument& doc, const QString& text)
{
    const QString typed = text.trimmed();
    // The date box's mask leaves its separators in an empty box.
    if (!typed.contains(QRegularExpression(QStringLiteral("[0-9]")))) {
        doc.fac_fecha = QDate();
        return;
    }
    const QDate date = QDate::fromString(typed, QStringLiteral("dd/MM/yyyy"));
    // "31/02/2024" is refused here, and the document keeps the date it had.
    if (!date.isValid())
        Refuse(QStringLiteral("editfac_fecha"), QStringLiteral("Fecha no válida.!"));
    doc.fac_fecha = date;
}

bool SellerExit(SessionContext ctx, SaleDocument& doc, InvoiceHeaderView& view)
{
    const QString code = doc.ven_codigo.trimmed();
    // Cleared before the lookup so that a blank code leaves no earlier name beside it. A blank
    // seller is accepted here.
    view.sellerName.clear();
    if (code.isEmpty())
        return true;
    // The re-issue screen looks the seller up without a word and lets the cursor go.
    const bool reissue = doc.mode == InvoiceMode::Reissue;
    const LookupResult seller = FindSeller(ctx, code, !reissue);
    view.sellerName = seller.text;
    return seller.found() || reissue;
}

bool PaymentTermExit(SessionContext ctx, SaleDocument& doc, InvoiceHeaderView& view)
{
    const QString code = doc.cpa_codigo.trimmed();
    if (code.isEmpty()) {
        view.termDescription.clear();
        // A blank term counts as 0 days and is accepted without comparing it with the document
        // type.
        doc.paymentTermDays = 0;
        return true;
    }
    const bool reissue = doc.mode == InvoiceMode::Reissue;
    const LookupResult term = FindPaymentTerm(ctx, code, !reissue);
    view.termDescription = term.text;
    doc.paymentTermDays = term.value("cpa_dias").toInt();
    // The re-issue screen takes the term as it is: no document type, no check of its days.
    if (reissue)
        return true;

    const QString termType = Text(term, "tdo_codigo");
    // A saved invoice keeps its own type whatever the term names. For a new one the switch comes
    // before the days are compared, so they are measured against the type the term brought.
    if (!termType.isEmpty() && doc.fac_codigo <= 0) {
        doc.tdo_codigo = termType;
        DocumentTypeExit(ctx, doc, view);
    }
    // Without a document type there is nothing to measure the days against. When this returns
    // false, the code and its days stay in the document.
    if (!doc.tdo_codigo.trimmed().isEmpty() && !TermFitsDocument(doc, doc.paymentTermDays)) {
        ctx.prompt.warning(QStringLiteral("Condicion de pago no valida."));
        return false;
    }
    return true;
}

void ReferenceTypeExit(SessionContext ctx, SaleDocument& doc, InvoiceHeaderView& view)
{
    const QString code = doc.tdo_codigo_referencia.trimmed();
    // Fetches the text only; none of DocumentTypeExit's rules are applied to a reference type.
    view.referenceDescription = code.isEmpty() ? QString() : FindDocumentType(ctx, code).text;
}

void CashBoxExit(SessionContext ctx, SaleDocument& doc, InvoiceHeaderView& view)
{
    // Cleared first, so a blank or refused box never leaves the shift of the box before it.
    doc.drawerShift.clear();
    const QString code = doc.caj_codigo.trimmed();
    if (code.isEmpty())
        return;
    const QString field = QStringLiteral("editcaj_codigo");
    const LookupResult box = FindCashRegister(ctx, code);
    if (doc.mode == InvoiceMode::Reissue) {
        // The re-issue screen only shows a saved invoice: its box's shift, nothing refused.
        doc.drawerShift = box.found() ? Text(box, "caj_turno") : QString();
        doc.cashBoxDocumentType.clear();
        return;
    }
    if (!box.found())
        Refuse(field, QStringLiteral("Caja no encontrada."));
    if (Text(box, "caj_estado") != QLatin1String("A") && doc.fac_codigo <= 0)
        Refuse(field, QStringLiteral("Esta caja no esta abierta."));
    // Unlike the open-box check above, this one applies to saved invoices too.
    if (IsYes(box.value("caj_ind_cajachica")))
        Refuse(field,
               QStringLiteral("STOP!!! Esta es una caja chica por lo que no se puede usar en este tipo de "
                         "transacción."));
    doc.drawerShift = Text(box, "caj_turno");

    doc.cashBoxDocumentType.clear();
    // From here on only new invoices are concerned; a saved one must not have its type switched by
    // its box.
    if (doc.fac_codigo > 0)
        return;
    const QString boxType = Text(box, "tdo_codigo");
    if (!boxType.isEmpty() && !EcfReissue(ctx.session)) {
        doc.tdo_codigo = boxType;
        doc.cashBoxDocumentType = boxType;
        // May throw, for instance when the box's type is credit and the term already chosen has 0
        // days. The refusal then passes through this exit to its caller.
        DocumentTypeExit(ctx, doc, view);
    }
}

bool CurrencyExit(SessionContext ctx, SaleDocument& doc, InvoiceHeaderView& view, const Money& netTotal)
{
    QString code = doc.mon_codigo.trimmed();
    // A blank currency is accepted and leaves the rate, the operator and the conversion label as
    // they were.
    if (code.isEmpty())
        return true;
    if (!ctx.db.row(QStringLiteral("SELECT mon_codigo FROM monedas WHERE mon_codigo = ?"), {code})) {
        if (doc.mode != InvoiceMode::Reissue) {
            ctx.prompt.warning(QStringLiteral("Esta moneda no existe."));
            return false;
        }
        // The re-issue screen only shows a saved invoice: the company's currency stands in.
        code = ctx.session.CompanyCurrency.trimmed();
        doc.mon_codigo = code;
    }
    // The company's own currency needs no rate lookup: 1 with "*" leaves amounts unchanged.
    if (code == ctx.session.CompanyCurrency.trimmed()) {
        doc.exchangeRate = 1;
        doc.rateOperator = QStringLiteral("*");
    } else {
        // The rate depends on the invoice date, so `fac_fecha` has to be set before this exit
        // runs.
        const ExchangeRate rate = GetExchangeRate(ctx, code, ctx.session.CompanyCurrency, doc.fac_fecha);
        doc.exchangeRate = rate.rate;
        doc.rateOperator = rate.rateOperator;
    }
    RateExit(ctx.session, doc, view, netTotal);
    return true;
}

void RateExit(const Session& session, const SaleDocument& doc, InvoiceHeaderView& view, const Money& netTotal)
{
    // The test for a rate above 0 also keeps the division from running on zero. Example: a net
    // total of 5,900.00 at a rate of 59 in currency USD shows "USD: 100.00".
    if (doc.mon_codigo.trimmed() != session.CompanyCurrency.trimmed() && doc.exchangeRate > 0) {
        view.conversionText =
            doc.mon_codigo.trimmed() + QStringLiteral(": ") + FormatRate(netTotal.toDouble() / doc.exchangeRate);
    } else {
        view.conversionText.clear();
    }
}

void NcfTypeExit(SessionContext ctx, SaleDocument& doc)
{
    // Cleared first, so a refusal below leaves no receipt type from an earlier NCF type.
    doc.receiptType.clear();
    const QString type = doc.ncf_codigo.trimmed();
    const auto row = ctx.db.row(
        QStringLiteral("SELECT ncf_ind_credito_fiscal FROM comprobantes_fiscales WHERE cia_codigo = ? AND ncf_codigo = ?"),
        {ctx.session.CurrentCompany, type});
    if (!row) {
        // An empty type is not looked up: the box is filled by the document type, the
        // customer or a loaded invoice before this runs.
        Refuse(QStringLiteral("editncf_codigo"),
               type.isEmpty() ? QStringLiteral("Tipo de comprobante fiscal con encontrado.")
                         : QStringLiteral("Comprobante Fiscal no encontrado."));
    }
    RefuseEcfTypeNotIssued(type, QStringLiteral("editncf_codigo"));
    doc.ncfCreditFiscal = row->flag("ncf_ind_credito_fiscal");
    // Skips the leading letter and takes the next two characters: "B02" gives "02".
    doc.receiptType = type.mid(1, 2);
}

}  // namespace quorbit
