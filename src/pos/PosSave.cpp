#include "pos/PosSave.h"

#include "cash/DrawerMovements.h"
#include "cash/DrawerShift.h"
#include "ecf/EcfStateRecord.h"
#include "platform/Errors.h"
#include "pos/CardVoucherStore.h"
#include "pos/PosAdvances.h"
#include "pos/PosHeaderRules.h"
#include "posting/CashSaleAccountingLines.h"
#include "posting/InvoicePosting.h"
#include "sales/CreditLimit.h"
#include "sales/InstalmentOwed.h"
#include "sales/InvoicePrintPlan.h"
#include "sales/PaymentMethods.h"
#include "sales/SaleBuyerIdentity.h"
#include "sales/SaleEcfType.h"
#include "sales/SaleFiscalNumber.h"
#include "session/AdvanceOffPayments.h"
#include "session/CodeLookups.h"
#include "session/DocumentNumbering.h"
#include "session/FiscalNumbering.h"
#include "session/ModuleParameters.h"

namespace quorbit {

namespace {

bool isYes(const QString& value) { return value.trimmed().compare(QLatin1String("S"), Qt::CaseInsensitive) == 0; }

// What the save reads before its transaction begins, so that the rows it locks are
// held as briefly as possible.
struct PosSaveFacts {
    bool credit = false;              // tdo_afecta_cxc
    bool presentsBreakdown = false;   // tdo_presentar_desglose
    bool countsInDrawer = false;      // tdo_ind_cuadre_caja
    bool issuesNcf = false;           // tdo_ind_ncf
    bool accountingAtSave = false;    // tdo_ediario_banco 'E'
    QString printType;                // loc_tipo_impresion, trimmed and upper-cased
    bool locationEcf = false;         // par_loc_ecf
    QString locationRnc;              // loc_rnc as stored
    bool receiptTypeFound = false;
    bool receiptGivesCredit = false;  // ncf_ind_credito_fiscal
    QString defaultPaymentMethod;     // par_fpa_codigo
    QString initialReceiptType;       // par_tdo_iniciales
    double companyTaxRate = 0;        // cia_itbis
};

PosSaveFacts readFacts(SessionContext ctx, const PosSale& sale)
{
    const Session& s = ctx.session;
    Database& db = ctx.db;
    PosSaveFacts f;
    if (const auto t = db.row(QStringLiteral("SELECT tdo_afecta_cxc, tdo_presentar_desglose, tdo_ind_cuadre_caja, "
                                             "tdo_ind_ncf, tdo_ediario_banco FROM tipos_documentos WHERE "
                                             "cia_codigo = ? AND tdo_codigo = ?"),
                              {s.CurrentCompany, sale.header.documentType})) {
        f.credit = isYes(t->text("tdo_afecta_cxc"));
        f.presentsBreakdown = isYes(t->text("tdo_presentar_desglose"));
        f.countsInDrawer = isYes(t->text("tdo_ind_cuadre_caja"));
        f.issuesNcf = isYes(t->text("tdo_ind_ncf"));
        f.accountingAtSave = t->text("tdo_ediario_banco").trimmed().toUpper() == QLatin1String("E");
    }
    if (const auto l = db.row(QStringLiteral("SELECT loc_tipo_impresion, par_loc_ecf, loc_rnc FROM localidades "
                                             "WHERE cia_codigo = ? AND loc_codigo = ?"),
                              {s.CurrentCompany, s.CurrentLocation})) {
        f.printType = l->text("loc_tipo_impresion").trimmed().toUpper();
        f.locationEcf = isYes(l->text("par_loc_ecf"));
        f.locationRnc = l->value("loc_rnc").toString();
    }
    if (const auto r = db.row(QStringLiteral("SELECT ncf_ind_credito_fiscal FROM comprobantes_fiscales WHERE "
                                             "cia_codigo = ? AND ncf_codigo = ?"),
                              {s.CurrentCompany, sale.header.receiptType.trimmed()})) {
        f.receiptTypeFound = true;
        f.receiptGivesCredit = isYes(r->text("ncf_ind_credito_fiscal"));
    }
    if (const auto p = OpenModuleParameters(ctx, QStringLiteral("FAC"))) {
        f.initialReceiptType = p->text("par_tdo_iniciales").trimmed();
    }
    f.defaultPaymentMethod = CompanyCashForm(ctx);
    f.companyTaxRate =
        db.scalar(QStringLiteral("SELECT cia_itbis FROM companias WHERE cia_codigo = ?"), {s.CurrentCompany})
            .toDouble();
    return f;
}

// The user the rows are written for: the session's; before anyone logged in, the
// user of the seller typed, else of the drawer typed. The session keeps its own.
QString saveUser(SessionContext ctx, const PosHeader& header)
{
    if (!ctx.session.CurrentUser.trimmed().isEmpty())
        return ctx.session.CurrentUser;
    for (const auto& [column, code] : {std::pair{QStringLiteral("ven_codigo"), header.sellerCode},
                                       std::pair{QStringLiteral("caj_codigo"), header.drawerCode}}) {
        const QString user =
            ctx.db.scalar("SELECT usr_codigo FROM usuarios WHERE " + column + " = ?", {code}).toString().trimmed();
        if (!user.isEmpty())
            return user;
    }
    return QString();
}

bool isWholeNumber(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}

// The fiscal receipt number of a new sale, taken from the class-FT sequence of the
// company or of the location and written on the sale's header: a rolled-back save
// gives it back. A number that already stands on a sale of a location sharing the RNC
// is passed over (and stays consumed).
TakenFiscalNumber takeFiscalNumber(SessionContext ctx, const PosSaveFacts& facts, const PosFormState& form,
                                   const QString& receiptType, const SaleKey& key)
{
    const QString type = receiptType.trimmed();
    if (type.isEmpty())
        throw Refusal(QStringLiteral("Error!!! Debe especificar el comprobantes fiscal para este tipo de "
                                     "documento.!"))
            .withFocus(QStringLiteral("editTdo_codigo"));
    if (!ctx.session.LocationIssuesNcf)
        return {};
    if (!facts.receiptTypeFound)
        throw Refusal(QStringLiteral("Comprobante Fiscal no encontrado."));
    const bool fiscalPrinter = facts.printType == QLatin1String("FISCAL") || facts.printType == QLatin1String("NOFISCAL");
    FiscalNumberRequest request;
    request.documentClass = QStringLiteral("FT");
    request.receiptType = type;
    // An e-NCF carries 10 digits after its type, the older receipts 8.
    request.width = type.startsWith(QLatin1Char('E'), Qt::CaseInsensitive) ? 10 : 8;
    request.perLocation = !(form.ncfSequencesByCompany && fiscalPrinter);
    request.location = key.location;
    if (facts.receiptGivesCredit || fiscalPrinter) {
        request.usedTable = QStringLiteral("facturas");
        request.usedColumn = QStringLiteral("fac_ncf");
        request.locationRnc = facts.locationRnc;
    }
    const TakenFiscalNumber taken = TakeFiscalNumber(ctx, request);
    WriteSaleFiscalNumber(ctx.db, key, taken.ncf);
    return taken;
}

QList<PaymentItem> panelRows(SessionContext ctx, const PosSale& sale, qint64 number, double rate)
{
    PaymentTerms terms;
    terms.currency = ctx.session.CompanyCurrency;
    terms.rate = rate;
    terms.date = sale.header.saleDate;
    terms.sale = InvoiceKey{sale.header.documentType, number};
    terms.documentType = sale.header.documentType;
    // The opening rows (the saved ones, or the default method's) add up to the whole
    // net total, as the save stores them; the cashier collects what the drawer takes:
    // the advances off, from the first rows on. A row they cover whole is not shown.
    const PaymentBreakdown opening = OpeningBreakdown(ctx, terms, sale.totals.total);
    QList<StoredPaymentRow> opened;
    for (const PaymentItem& item : opening.items)
        opened << StoredPaymentRow{item.amount, item.mon_codigo, item.exchangeRate};
    const QList<PaymentRowShare> collected = AdvanceOffPaymentRows(
        ctx.db, opened, {terms.currency, terms.rate, ctx.session.CompanyCurrency, terms.date}, PosAdvanceTotal(sale));
    QList<PaymentItem> rows;
    for (qsizetype i = 0; i < opening.items.size(); ++i) {
        PaymentItem item = opening.items.at(i);
        if (item.amount > Money()) {
            if (!(collected.at(i).rest > Money()))
                continue;
            item.amount = collected.at(i).rest;
        }
        if (item.mon_codigo.trimmed().isEmpty()) {
            item.mon_codigo = ctx.session.CompanyCurrency;
            item.exchangeRate = rate;
        }
        rows << item;
    }
    return rows;
}

[[noreturn]] void refuse(const QString& text, const QString& focus = QString())
{
    throw Refusal(text).withFocus(focus);
}

// A sale on screen with a number is the stored sale of its type and number: another
// type put over it is refused (a sale of that type is a new sale, with a number and a
// fiscal number of its own), and so is a fiscal number shown that is not the one
// stored on it, so that no save writes another document's number or e-NCF.
void refuseForeignStoredSale(SessionContext ctx, const PosSale& sale)
{
    const PosHeader& h = sale.header;
    bool isNumber = false;
    const qint64 number = h.saleNumber.trimmed().toLongLong(&isNumber);
    if (!isNumber || number <= 0)
        return;
    const QString type = h.documentType.trimmed();
    if (!sale.storedType.isEmpty() && type != sale.storedType)
        refuse(StoredSaleTypeChangeText(), QStringLiteral("editTdo_codigo"));
    const QString shown = h.ncfSequence.trimmed();
    if (shown.isEmpty())
        return;
    const QString stored =
        StoredSaleFiscalNumber(ctx.db, SaleKey{ctx.session.CurrentCompany, ctx.session.CurrentLocation, type, number});
    if (stored.size() < shown.size() || !stored.endsWith(shown))
        refuse(QStringLiteral("STOP!!! El comprobante fiscal en pantalla no es el de la factura %1-%2.")
                   .arg(type)
                   .arg(number),
               QStringLiteral("editTdo_codigo"));
}

// A sale's drawer, read (and locked) inside the save's transaction: a sale without
// stored movements is saved only while its drawer is open now, so that a drawer closed
// from another workstation after the window read it takes no more sales. A sale saved
// again keeps its movements as stored, or their shift, where they are written
// (SaveDrawerMovements), and is refused there once a close closed them.
void checkSaleDrawer(SessionContext ctx, const SaleKey& key, const QString& drawer)
{
    if (key.number > 0 &&
        !StoredMovementShift(ctx.db, key.company, key.location, key.documentType, key.number).isEmpty())
        return;
    DrawerShiftOpenNow(ctx, drawer);
}

}  // namespace

QString InvalidPosSaleNumberText()
{
    return QStringLiteral("STOP!!! Este numero no es válido por lo que el sistema dejará este campo en blanco.");
}

void CheckPosSale(SessionContext ctx, const PosSale& sale, const PosFormState& form)
{
    const Session& s = ctx.session;
    const PosHeader& h = sale.header;
    RefuseEcfTypeNotIssued(h.receiptType, QStringLiteral("editncf_codigo"));
    if (h.receiptGivesTaxCredit && h.buyerRnc.trimmed().isEmpty())
        refuse(QStringLiteral("STOP!!! Le falta el RNC al cliente."), QStringLiteral("editclt_codigo"));
    if (!form.userDefaultInvoiceType.isEmpty() && h.documentType != form.userDefaultInvoiceType &&
        !form.fiscalValueInvoiceType.isEmpty() && h.documentType != form.fiscalValueInvoiceType)
        refuse(QStringLiteral("Usted no puede facturar con el tipo de documento seleccionado."),
               QStringLiteral("editTdo_codigo"));
    if (!form.userDrawer.isEmpty() && h.drawerCode != form.userDrawer)
        refuse(QStringLiteral("Usted no puede facturar desde la caja seleccionada."), QStringLiteral("editcaj_codigo"));
    if (!h.saleNumber.trimmed().isEmpty() && form.saleLocation != s.CurrentLocation)
        refuse(QStringLiteral("Error. Localidad no Valida."));
    if (h.documentType.trimmed().isEmpty())
        refuse(QStringLiteral("Debe especificar un tipo de documento.!"), QStringLiteral("editTdo_codigo"));
    refuseForeignStoredSale(ctx, sale);
    // A sale is not stored when its receipt could never print: its document type has
    // no layout for it (the print would refuse once the sale was saved and posted). A
    // held sale is neither posted nor printed.
    if (form.saleState.trimmed().toUpper() != QLatin1String("H")) {
        InvoicePrintRequest print;
        print.documentType = h.documentType;
        print.fiscalPrinterReady = form.fiscalPrinterReady;
        print.printType = s.LocationPrintType;
        print.preview = form.receiptOnScreen;
        if (const QString refused = SaleLayoutRefusal(ctx, print, InvoicePrintPolicy::PointOfSale(false));
            !refused.isEmpty())
            refuse(refused, QStringLiteral("editTdo_codigo"));
    }
    if (form.warehouse.trimmed().isEmpty())
        refuse(QStringLiteral("Debe especificar un almacen.!"));
    if (h.customerName.trimmed().isEmpty())
        refuse(QStringLiteral("Debe especificar un código de cliente.!"), QStringLiteral("editcliente"));
    if (h.sellerCode.trimmed().isEmpty())
        refuse(QStringLiteral("Debe especificar un Vendedor.!"), QStringLiteral("editven_codigo"));
    const LookupResult customer = FindCustomer(ctx, h.customerCode, false);
    if (!customer.found())
        refuse(QStringLiteral("Codigo de cliente no encontrado.!"), QStringLiteral("editclt_codigo"));
    // A consumer sale of 250,000 or more names its buyer as its e-CF takes it: the
    // walk-in record for the default cash customer, the customer master for any other.
    const QString cashCustomer =
        ctx.db.scalar(QStringLiteral("SELECT par_clt_codigo FROM parametros_fac WHERE cia_codigo = ?"), {s.CurrentCompany})
            .toString()
            .trimmed();
    CheckLargeConsumerSaleBuyer(ctx, h.receiptType, sale.totals.total,
                                {h.customerCode.trimmed() != cashCustomer, h.customerCode, form.walkInCustomer.idNumber,
                                 h.rnc},
                                QStringLiteral("editclt_codigo"));
    if (h.drawerCode.trimmed().isEmpty())
        refuse(QStringLiteral("Debe especificar una caja."), QStringLiteral("editcaj_codigo"));
    if (s.CompanyCurrency.trimmed().isEmpty())
        refuse(QStringLiteral("Debe especificar una moneda."));
    if (form.saleExchangeRate <= 0)
        refuse(QStringLiteral("Debe especificar una tasa."));
    if (sale.financing.instalments <= 0 && sale.financingEnabled)
        refuse(QStringLiteral("Debe definir el desglose.!"), QStringLiteral("btnDesglose"));
    const Money limit = customer.row->money("clt_limite_credito");
    if (limit > Money() && isYes(ctx.db
                                     .scalar(QStringLiteral("SELECT tdo_afecta_cxc FROM tipos_documentos WHERE "
                                                            "cia_codigo = ? AND tdo_codigo = ?"),
                                             {s.CurrentCompany, h.documentType})
                                     .toString()))
        // The sale is written in the company's currency (see the save below).
        CheckCreditLimit(ctx, h.customerCode, limit, sale.totals.total, s.CompanyCurrency, form.saleExchangeRate,
                         h.saleDate);
    if (!form.shortStockArticles.isEmpty() && form.docTypeAffectsStock && s.StockControlEnabled)
        throw Refusal(QStringLiteral("No hay existencia suficiente para los siguientes codigos de productos:"),
                      form.shortStockArticles.join(QStringLiteral(", ")));
}

PosSaveResult SavePosSale(SessionContext ctx, PosSale& sale, PosFormState& form,
                          const std::function<void(PosSaveStage)>& hook)
{
    Session& s = ctx.session;
    Database& db = ctx.db;
    PosSaveResult result;

    // A typed number is checked before anything is read.
    const QString typed = sale.header.saleNumber.trimmed();
    if (!typed.isEmpty() && (typed.size() >= 10 || !isWholeNumber(typed)))
        throw Refusal(InvalidPosSaleNumberText()).withFocus(QStringLiteral("editfac_codigo"));
    const qint64 typedNumber = typed.toLongLong();

    const PosSaveFacts facts = readFacts(ctx, sale);
    form.locationIssuesEcf = facts.locationEcf;
    CheckPosSale(ctx, sale, form);
    if (!sale.header.saleDate.isValid())
        sale.header.saleDate = db.serverDateTime().date();
    const bool held = form.saleState.trimmed().toUpper() == QLatin1String("H");

    if (facts.presentsBreakdown && !held) {
        // The panel asks for the sale less the advances applied: a sale they pay whole
        // opens none.
        const Money due = PosAmountDue(sale);
        if (form.paymentPanelPending && due > Money()) {
            result.paymentPanelShown = true;
            result.amountDue = due;
            result.panelRows = panelRows(ctx, sale, typedNumber, form.saleExchangeRate);
            return result;
        }
    } else if (!held) {
        form.paymentPanelPending = false;
    }

    // The receipt type's two digits ("32", "44"): "44" writes lines without ITBIS.
    PosSale written = sale;
    written.header.receiptTypeDigits = sale.header.receiptType.trimmed().mid(1, 2);

    PosSaleRowsTerms terms;
    terms.key = SaleKey{s.CurrentCompany, s.CurrentLocation, sale.header.documentType, typedNumber};
    terms.sale.user = saveUser(ctx, sale.header);
    terms.sale.date = sale.header.saleDate;
    terms.sale.currency = s.CompanyCurrency;
    terms.sale.rate = form.saleExchangeRate;
    terms.sale.companyCurrency = s.CompanyCurrency;
    terms.sale.cashBox = sale.header.drawerCode;
    terms.sale.customerName = sale.header.customerName;
    terms.loaded = typedNumber > 0;
    terms.held = held;
    terms.credit = facts.credit;
    terms.presentsBreakdown = facts.presentsBreakdown;
    terms.countsInDrawer = facts.countsInDrawer;
    terms.defaultPaymentMethod = facts.defaultPaymentMethod;
    terms.initialReceiptType = facts.initialReceiptType;
    terms.inventoryType = s.CurrentInventoryType;
    terms.companyTaxRate = facts.companyTaxRate;
    terms.commissionPercent = PosHeaderCommission(sale);
    terms.cardTaxBase = s.CardTaxBase;

    TakenFiscalNumber fiscal;
    QString sequence = sale.header.ncfSequence.trimmed();
    {
        Transaction tx(db);
        // A sale that takes an advance locks its customer first, before the drawer is
        // read: what the advance holds now is read and checked under that lock.
        if (!held && PosAdvanceTotal(sale) > Money())
            LockCustomerForApplication(ctx, sale.header.customerCode);
        if (!held)
            checkSaleDrawer(ctx, terms.key, sale.header.drawerCode);
        if (terms.key.number <= 0)
            terms.key.number = TakeNextFreeInvoiceNumber(ctx, sale.header.documentType);
        ReachPosSaveStage(hook, PosSaveStage::Number);
        result.inserted = WritePosSaleRows(ctx, written, form, terms, hook);
        if (facts.issuesNcf) {
            // The sale's own fiscal number: the one stored on it, else one taken now;
            // never the one the screen shows.
            const QString stored = StoredSaleFiscalNumber(db, terms.key);
            if (stored.isEmpty()) {
                fiscal = takeFiscalNumber(ctx, facts, form, sale.header.receiptType, terms.key);
                sequence = fiscal.ncf.isEmpty() ? QString() : fiscal.ncf.mid(3);
            } else {
                sequence = stored.mid(3);
            }
        }
        Insertecfestado(ctx, facts.locationEcf ? QStringLiteral("S") : QString(),
                        {sale.header.documentType, terms.key.number, sale.header.receiptType.trimmed(), sequence,
                         terms.sale.date, QString(), sale.header.customerName, sale.totals.total});
        ReachPosSaveStage(hook, PosSaveStage::EcfState);
        const Money advanceTotal = held ? Money() : PosAdvanceTotal(sale);
        ValidaCuadreCaja(ctx, terms.key, terms.sale, facts.countsInDrawer && !held, advanceTotal);
        ReachPosSaveStage(hook, PosSaveStage::DrawerCheck);
        // The card vouchers go with the payment rows. A sale called back has none in
        // its grid: its recorded vouchers stay as they are.
        if (facts.presentsBreakdown && !held && form.cardTerminalShown && !sale.cardVouchers.isEmpty()) {
            const qint64 invoiceId =
                db.scalar(QStringLiteral("SELECT facturaid FROM facturas WHERE cia_codigo = ? AND loc_codigo = ? AND "
                                         "tdo_codigo = ? AND fac_codigo = ?"),
                          {terms.key.company, terms.key.location, terms.key.documentType, terms.key.number})
                    .toLongLong();
            PostCardSaleVouchers(db, terms.key.company, terms.key.location, terms.key.documentType, terms.key.number,
                                 invoiceId, sale.cardVouchers);
        }
        if (facts.accountingAtSave && !held) {
            CashSaleAccountingTerms accounting;
            accounting.credit = facts.credit;
            accounting.downPayment = sale.financingEnabled ? sale.financing.initialPayment : Money();
            accounting.rate = form.saleExchangeRate;
            WriteCashSaleAccountingLines(ctx,
                                         {terms.key.company, terms.key.location, terms.key.documentType,
                                          terms.key.number, terms.sale.date},
                                         accounting);
        }
        ReachPosSaveStage(hook, PosSaveStage::Accounting);
        tx.commit();
    }

    // Only a committed save fills the window: a rolled-back one leaves the number and
    // the fiscal sequence empty, so a retry takes fresh ones.
    result.saved = true;
    result.number = terms.key.number;
    result.fiscalNumber = fiscal.ncf;
    result.nearEndWarning = fiscal.nearEnd;
    form.numberTakenAutomatically = typedNumber <= 0;
    sale.header.saleNumber = QString::number(terms.key.number);
    sale.header.ncfSequence = sequence;
    sale.storedType = sale.header.documentType.trimmed();
    sale.header.receiptTypeDigits = written.header.receiptTypeDigits;
    sale.advances = held ? sale.advances : PosAdvancesForSave(sale);
    form.saleLocation = s.CurrentLocation;
    s.PresetReferenceType.clear();
    s.PresetReferenceNumber = 0;
    form.paymentPanelPending = !form.paymentPanelFromPrint;
    result.kickDrawerAndClear = form.saveWithoutPrinting;

    if (!held && (!form.docTypeAuthorize || form.saveWithoutPrinting)) {
        try {
            Transaction tx(db);
            PostInvoice(ctx, sale.header.documentType, terms.key.number);
            tx.commit();
            result.posted = true;
        } catch (const UserError& e) {
            result.postingFailure = QStringLiteral("La factura %1-%2 fue grabada, pero no pudo aplicarse: quedó "
                                                   "pendiente.")
                                        .arg(sale.header.documentType)
                                        .arg(terms.key.number);
            result.postingError = e.text();
        }
    }
    return result;
}

}  // namespace quorbit
