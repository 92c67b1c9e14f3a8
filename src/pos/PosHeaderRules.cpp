/*
 * Runs the checks made on leaving each header field of a counter sale and fills the header and
 * form state from the tables. The exits feed one another: a drawer can supply the document type, a
 * document type or customer the receipt type, and an RNC the customer, each through the same code
 * as the typed field. Header and state are written as the steps proceed, so the order of steps
 * decides what a refusal leaves behind. Refusals carry the name of the field that takes the focus;
 * those with empty text only move the cursor.
 */
#include "pos/PosHeaderRules.h"

#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "sales/SaleEcfType.h"
#include "session/DocumentNumbering.h"
#include "session/FiscalNumbering.h"
#include "session/TaxpayerRegistry.h"

namespace quorbit {

namespace {

Refusal RefusalAt(const QString& text, const char* focus)
{
    return Refusal(text).withFocus(QLatin1String(focus));
}

// The receipt type's credit flag and description.
void ReadReceiptType(SessionContext ctx, PosHeader& header)
{
    // The two characters after the leading letter are kept: "E44" gives "44", the form the tax
    // rules compare with.
    header.receiptTypeDigits = header.receiptType.mid(1, 2);
    const LookupResult type = FindFiscalReceiptType(ctx, header.receiptType, true);
    // A type that is not found gives no tax credit.
    header.receiptGivesTaxCredit = type.row && type.row->flag("ncf_ind_credito_fiscal");
    header.receiptTypeLabel = type.text;
}

std::optional<Row> CustomerByCode(SessionContext ctx, const QString& code)
{
    return ctx.db.row(QStringLiteral("SELECT * FROM clientes WHERE cia_codigo = ? AND clt_codigo = ?"),
                      {ctx.session.CurrentCompany, code});
}

// The id may match either the RNC or the cedula. Ordering by code makes the choice repeatable when
// several customers share it: the lowest code is taken.
std::optional<Row> CustomerByTaxId(SessionContext ctx, const QString& id)
{
    return ctx.db.row(ctx.db.dialect().selectFirst(
                          QStringLiteral("* FROM clientes WHERE cia_codigo = ? AND (clt_rnc = ? OR clt_cedula = ?) "
                                         "ORDER BY clt_codigo"),
                          1),
                      {ctx.session.CurrentCompany, id, id});
}

// The separating blank is there even when both names are empty, so a test for an empty name has to
// trim the result.
QString FullName(const Row& customer)
{
    return customer.text("clt_nombres") + QLatin1Char(' ') + customer.text("clt_apellidos");
}

// The customer's checks and flags, once his row is known (steps after the lookup).
CustomerFacts ApplyCustomer(SessionContext ctx, PosSale& sale, PosFormState& state, const Row& customer)
{
    PosHeader& header = sale.header;
    CustomerFacts facts;
    const QString code = customer.text("clt_codigo");
    // Compared with the last customer accepted, not the last one typed, because lastCustomerRead
    // is written only at the end of this function.
    facts.changed = code != header.lastCustomerRead;
    state.customerTakesDiscounts = customer.flag("clt_aplica_descuento");
    state.customerTakesOffers = customer.flag("clt_aplica_oferta");
    header.buyerRnc = customer.text("clt_rnc");
    state.customerPaysItbis = customer.flag("clt_paga_itbis");
    state.walkInCustomer.phone = customer.text("clt_telefono");
    state.walkInCustomer.idNumber = customer.text("clt_cedula");
    state.walkInCustomer.address = customer.text("clt_direccion");
    state.walkInCustomer.description = customer.text("clt_descripcion");
    state.walkInCustomer.alias = customer.text("clt_apodo");
    state.walkInProvince = customer.text("pro_codigo");
    state.walkInSector = customer.text("sec_codigo");
    state.customerCommission = customer.number("clt_comision");
    // The customer's own receipt type replaces the one the document type gave. ReceiptTypeExit may
    // refuse it, which ends the customer's checks here.
    if (!customer.text("ncf_codigo").trimmed().isEmpty()) {
        header.receiptType = customer.text("ncf_codigo");
        ReceiptTypeExit(ctx, sale, state);
    }
    // The RNC is preferred; the cedula stands in when the RNC is blank.
    header.rnc = !customer.text("clt_rnc").trimmed().isEmpty() ? customer.text("clt_rnc")
                                                                 : customer.text("clt_cedula");
    const auto type = PosDocumentTypeRow(ctx, header.documentType);
    // The suspension stops only document types that affect receivables; the same customer can
    // still be billed on another type.
    if (type && customer.flag("clt_cs_cheque_devuelto") && type->flag("tdo_afecta_cxc"))
        throw RefusalAt(QStringLiteral("Este cliente tiene el credito suspendido. Pase por el depto de Cuentas "
                                       "por cobrar."),
                        "editclt_codigo");
    const QString customerType = customer.text("tcl_codigo");
    if (!customerType.trimmed().isEmpty()) {
        const auto row = ctx.db.row(QStringLiteral("SELECT * FROM tipos_clientes WHERE cia_codigo = ? AND "
                                                   "tcl_codigo = ?"),
                                    {ctx.session.CurrentCompany, customerType});
        if (!row)
            throw RefusalAt(QStringLiteral("Tipo de Cliente no encontrado. Por favor verifique."), "editclt_codigo");
        // The customer type's receipt type is the last resort, used when neither the document type
        // nor the customer supplied one.
        if (header.receiptType.trimmed().isEmpty())
            header.receiptType = row->text("ncf_codigo");
    }
    // Counts credit-side FT documents with a balance at the current location. Only the existence
    // of one is reported; no advance is applied here.
    facts.hasAdvances =
        ctx.db
            .scalar(QStringLiteral("SELECT COUNT(*) FROM transacciones_cxc t INNER JOIN tipos_documentos d "
                                   "ON d.cia_codigo = t.cia_codigo AND d.tdo_codigo = t.tdo_codigo "
                                   "WHERE t.cia_codigo = ? AND t.loc_codigo = ? AND t.clt_codigo = ? "
                                   "AND t.cxc_balance > 0 AND d.tdo_tipo = ? AND d.tdo_debito_credito = ?"),
                    {ctx.session.CurrentCompany, ctx.session.CurrentLocation, code, QStringLiteral("FT"),
                     QStringLiteral("C")})
            .toInt() > 0;
    // The advances applied belong to the customer accepted last: another customer
    // starts with none. A refused customer changes nothing of them.
    if (facts.changed)
        sale.advances.clear();
    // Written after the last check that can throw. Set earlier, a refused customer would look
    // unchanged on the next try, and the previous customer's advances would stay on the sale.
    header.lastCustomerRead = code;
    return facts;
}

// A saved sale on screen of a type outside receivables keeps the buyer it was sold
// to: the walk-in row of the sale gives the name and the buyer's data.
void TakeSavedWalkInBuyer(SessionContext ctx, PosSale& sale, PosFormState& state)
{
    PosHeader& header = sale.header;
    const QString number = header.saleNumber.trimmed();
    // A blank sale number means no saved sale is on screen, so the buyer's data is left as it is.
    // Text that is not a number is treated likewise.
    if (number.isEmpty())
        return;
    bool isNumber = false;
    const qint64 saleNumber = number.toLongLong(&isNumber);
    if (!isNumber)
        return;
    const auto type = PosDocumentTypeRow(ctx, header.documentType);
    // A document type that is not found does not stop the search; only one known to affect
    // receivables does.
    if (type && type->flag("tdo_afecta_cxc"))
        return;
    const auto walkIn = ctx.db.row(QStringLiteral("SELECT clt_nombres, clt_telefono, clt_cedula, clt_direccion, "
                                                  "clt_descripcion, clt_apodo FROM facturas_clientes_contado "
                                                  "WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND "
                                                  "fac_codigo = ?"),
                                   {ctx.session.CurrentCompany, ctx.session.CurrentLocation,
                                    header.documentType.trimmed(), saleNumber});
    if (!walkIn)
        return;
    header.customerName = walkIn->text("clt_nombres");
    state.walkInCustomer.phone = walkIn->text("clt_telefono");
    state.walkInCustomer.idNumber = walkIn->text("clt_cedula");
    state.walkInCustomer.address = walkIn->text("clt_direccion");
    state.walkInCustomer.description = walkIn->text("clt_descripcion");
    state.walkInCustomer.alias = walkIn->text("clt_apodo");
}

}  // namespace

std::optional<Row> PosDocumentTypeRow(SessionContext ctx, const QString& code)
{
    // A blank code means no type has been chosen, so no query is made.
    if (code.trimmed().isEmpty())
        return std::nullopt;
    return ctx.db.row(QStringLiteral("SELECT * FROM tipos_documentos WHERE cia_codigo = ? AND tdo_codigo = ?"),
                      {ctx.session.CurrentCompany, code});
}

QString StoredSaleTypeChangeText()
{
    return QStringLiteral("STOP!!! No puede cambiar el tipo de documento si tiene una factura en pantalla.");
}

bool PosOpensDocumentType(const Row& type)
{
    // Both columns are compared trimmed and without regard to case. Anything but "C" passes the
    // second test, a blank included.
    return type.text(QStringLiteral("tdo_tipo")).trimmed().toUpper() == QLatin1String("FT") &&
           type.text(QStringLiteral("tdo_debito_credito")).trimmed().toUpper() != QLatin1String("C");
}

DocumentTypeFacts DocumentTypeExit(SessionContext ctx, PosSale& sale, PosFormState& state)
{
    PosHeader& header = sale.header;
    const QString code = header.documentType;
    // A sale loaded from storage may not change type. The stored type is put back before the
    // refusal, so the header again agrees with the sale on screen.
    if (!sale.storedType.isEmpty() && !header.saleNumber.trimmed().isEmpty() &&
        code.trimmed() != sale.storedType) {
        header.documentType = sale.storedType;
        throw RefusalAt(StoredSaleTypeChangeText(), "editTdo_codigo");
    }
    // Cleared before the checks, so that a refused or blank code does not keep the previous type's
    // flags.
    header.receiptGivesTaxCredit = false;
    header.documentTypeIssuesNcf = false;
    // The length is taken untrimmed: four characters go on, five are refused before any query.
    if (code.size() >= 5)
        throw RefusalAt(QStringLiteral("Tipo de documento no valido."), "editTdo_codigo");
    header.drawerCounts = false;
    DocumentTypeFacts facts;
    if (code.trimmed().isEmpty()) {
        header.documentDescription.clear();
        return facts;
    }
    // The restriction holds only when both default types are set, and then either is accepted.
    // With defaults A1 and B2, C3 is refused; if one of the defaults is blank, C3 goes on to the
    // next checks.
    if (!state.userDefaultInvoiceType.trimmed().isEmpty() && state.userDefaultInvoiceType != code &&
        !state.fiscalValueInvoiceType.trimmed().isEmpty() && state.fiscalValueInvoiceType != code)
        throw RefusalAt(QStringLiteral("Usted no puede facturar con el tipo de documento seleccionado."),
                        "editTdo_codigo");
    const auto type = PosDocumentTypeRow(ctx, code);
    // An unknown code goes on with an empty row, and facts.known reports it. Outside view-only
    // mode the FT check below then turns it away.
    const Row row = type.value_or(Row());
    facts.known = type.has_value();
    facts.affectsReceivables = row.flag("tdo_afecta_cxc");
    facts.dateEditable = row.flag("tdo_modificar_fecha");
    header.documentDescription = row.text("tdo_descripcion");
    header.documentTypeIssuesNcf = row.flag("tdo_ind_ncf");
    state.docTypeAffectsStock = row.flag("tdo_afecta_existencia");
    header.drawerCounts = row.flag("tdo_ind_cuadre_caja");
    // A sale that is only viewed keeps the receipt type it came with, and no next number is looked
    // up for it.
    if (!state.viewOnly) {
        if (row.text("tdo_tipo") != QLatin1String("FT"))
            throw RefusalAt(QStringLiteral("Este documento debe ser tipo factura.!"), "editTdo_codigo");
        if (!row.flag("tdo_ind_ncf")) {
            // The receipt type is emptied before the refusal, so the one from an earlier document
            // type does not remain beside a type that issues no NCF.
            header.receiptType.clear();
            throw RefusalAt(QStringLiteral("STOP!!! Documento no válido"), "editTdo_codigo");
        }
        header.receiptType = row.text("ncf_codigo");
        state.docTypeAuthorize = row.flag("tdo_autorizar");
        // Looked up only once the type has passed the checks above.
        header.nextNumber = QString::number(NextFreeInvoiceNumber(ctx, code));
    }
    if (!header.receiptType.trimmed().isEmpty())
        ReadReceiptType(ctx, header);
    // Has to follow ReadReceiptType, which sets the label. Only the label is dropped; the digits
    // and the tax credit flag stay in force.
    if (!state.locationIssuesEcf)
        header.receiptTypeLabel.clear();
    return facts;
}

CustomerFacts CustomerExit(SessionContext ctx, PosSale& sale, PosFormState& state)
{
    PosHeader& header = sale.header;
    // These values stand when the field is blank or the customer is refused before his row is
    // applied: no ITBIS, no commission, offers and discounts allowed. ApplyCustomer replaces them
    // with the customer's own.
    state.customerPaysItbis = false;
    state.customerCommission = 0;
    state.customerTakesOffers = true;
    state.customerTakesDiscounts = true;
    const QString code = header.customerCode;
    if (code.trimmed().isEmpty()) {
        TakeSavedWalkInBuyer(ctx, sale, state);
        return {};
    }
    const auto type = PosDocumentTypeRow(ctx, header.documentType);
    // The session's preset customer cannot be billed on a type that affects receivables. This is
    // checked on the code as typed, before any customer is read.
    if (type && code == ctx.session.PresetCustomerCode && type->flag("tdo_afecta_cxc"))
        throw RefusalAt(QStringLiteral("No puede hacer una factura a credito con este cliente."), "editclt_codigo");
    std::optional<Row> customer;
    // The length decides how the text is read: "12345678", with eight characters, is a customer
    // code, while "123456789", with nine, is searched as an RNC or cedula.
    if (code.size() < 9) {
        customer = CustomerByCode(ctx, code);
        if (!customer)
            throw RefusalAt(QStringLiteral("Cliente no encontrado. Por favor verifique."), "editclt_codigo");
        header.customerName = FullName(*customer).trimmed();
    } else {
        customer = CustomerByTaxId(ctx, code);
        if (!customer)
            throw RefusalAt(QStringLiteral("Este cliente no existe."), "editclt_codigo");
        header.customerName = FullName(*customer) + QStringLiteral("   RNC: ") + customer->text("clt_rnc");
        // The typed id gives way to the customer's code, so later steps that read this field find
        // a code in it.
        header.customerCode = customer->text("clt_codigo");
    }
    // Only the search by code can get here with a blank name, since the other branch always adds
    // the RNC label. The empty refusal just returns the cursor to the field.
    if (header.customerName.trimmed().isEmpty())
        throw Refusal(QString()).withFocus(QStringLiteral("editclt_codigo"));
    const CustomerFacts facts = ApplyCustomer(ctx, sale, state, *customer);
    // Must come after ApplyCustomer: for a saved sale outside receivables, the buyer's data stored
    // with the sale replaces what was just copied from the customer.
    TakeSavedWalkInBuyer(ctx, sale, state);
    return facts;
}

void ReceiptTypeExit(SessionContext ctx, PosSale& sale, const PosFormState& state)
{
    PosHeader& header = sale.header;
    const QString type = header.receiptType;
    if (!type.trimmed().isEmpty()) {
        // Only types beginning with "e", in either case, are accepted. The check comes before the
        // digits are read, so a refused type leaves the earlier digits and tax credit flag in
        // place.
        if (!type.startsWith(QLatin1Char('e'), Qt::CaseInsensitive))
            throw RefusalAt(QStringLiteral("STOP!!! Tipo de eCF no válido."), "editncf_codigo");
        RefuseEcfTypeNotIssued(type, QStringLiteral("editncf_codigo"));
        ReadReceiptType(ctx, header);
    } else {
        // With no type chosen, the label falls back to a general caption, which is cleared below
        // where the location issues no eCF.
        header.receiptTypeLabel = QStringLiteral("eNCF");
    }
    if (!state.locationIssuesEcf)
        header.receiptTypeLabel.clear();
}

void SellerExit(SessionContext ctx, PosSale& sale)
{
    PosHeader& header = sale.header;
    if (header.sellerCode.trimmed().isEmpty()) {
        header.sellerName.clear();
        return;
    }
    const auto seller = ctx.db.row(QStringLiteral("SELECT ven_nombre FROM vendedores WHERE cia_codigo = ? AND "
                                                  "ven_codigo = ?"),
                                   {ctx.session.CurrentCompany, header.sellerCode});
    if (!seller) {
        // The name is cleared before refusing, so the previous seller's name is not shown beside a
        // code that was not found.
        header.sellerName.clear();
        throw RefusalAt(QStringLiteral("Vendedor no encontrado. Por favor verifique."), "editven_codigo");
    }
    header.sellerName = seller->text("ven_nombre");
}

void DrawerExit(SessionContext ctx, PosSale& sale, PosFormState& state)
{
    PosHeader& header = sale.header;
    // Cleared first, so a blank, unknown or closed drawer leaves no shift from the one before.
    state.drawerShift.clear();
    const QString code = header.drawerCode;
    if (code.trimmed().isEmpty())
        return;
    const auto drawer = ctx.db.row(QStringLiteral("SELECT * FROM caja WHERE cia_codigo = ? AND loc_codigo = ? AND "
                                                  "caj_codigo = ?"),
                                   {ctx.session.CurrentCompany, ctx.session.CurrentLocation, code});
    if (!drawer)
        throw RefusalAt(QStringLiteral("Caja no encontrada."), "editcaj_codigo");
    // A new sale needs an open drawer, state "A". With a sale number on screen the drawer is
    // accepted in any state, so a sale made on a drawer since closed can still be shown with its
    // shift.
    if (drawer->text("caj_estado") == QLatin1String("A") || !header.saleNumber.trimmed().isEmpty()) {
        state.drawerShift = drawer->text("caj_turno");
        // The drawer's document type only fills a blank field, never replacing a typed one. It
        // goes through DocumentTypeExit, so it meets the same checks and may be refused.
        if (!drawer->text("tdo_codigo").trimmed().isEmpty() && header.documentType.trimmed().isEmpty()) {
            header.documentType = drawer->text("tdo_codigo");
            DocumentTypeExit(ctx, sale, state);
        }
        return;
    }
    // The field is emptied before the message is built, which is why the message uses the local
    // copy of the code.
    header.drawerCode.clear();
    throw RefusalAt(QStringLiteral("Esta caja no esta abierta: ") + code, "editcaj_codigo");
}

// Looks for the buyer in the taxpayer registry, then among the customers, then among the buyers of
// earlier cash sales. The first hit ends the search, and the return value tells the caller which
// source answered.
BuyerSource RncExit(SessionContext ctx, PosSale& sale, PosFormState& state, Database* taxpayerRegistry,
                    CustomerFacts* customerFacts)
{
    PosHeader& header = sale.header;
    const QString text = header.rnc;
    if (text.trimmed().isEmpty())
        return BuyerSource::None;
    // Hyphens are dropped only for counting: "1-23-45678-9" counts as 9 and passes. The searches
    // below use the text as typed, hyphens included.
    const int length = int(QString(text).remove(QLatin1Char('-')).size());
    if (length != 9 && length != 11)
        throw RefusalAt(QStringLiteral("STOP!!! Este RNC no es válido"), "editrnc");
    // Without a registry, the step and its question are both skipped and the search starts with
    // the customers.
    if (taxpayerRegistry) {
        if (const auto name = RegisteredTaxpayerName(taxpayerRegistry, text)) {
            header.buyerRnc = text;
            state.walkInCustomer.idNumber = text;
            header.customerName = *name;
            return BuyerSource::TaxpayerRegistry;
        }
        // Declining returns the cursor to the field with no message; accepting goes on to the
        // local tables.
        if (!ctx.prompt.confirm(QStringLiteral("RNC no encontrado en DGII. Desea continuar de todos modos?")))
            throw Refusal(QString()).withFocus(QStringLiteral("editrnc"));
    }
    if (const auto customer = CustomerByTaxId(ctx, text)) {
        // The customer is taken as the customer field takes him: his refusals, his
        // ITBIS, offer and discount flags, not the previous customer's.
        header.customerCode = customer->text("clt_codigo");
        header.customerName = FullName(*customer);
        const CustomerFacts facts = ApplyCustomer(ctx, sale, state, *customer);
        // The caller may pass null when it has no use for the facts. They are filled only when a
        // customer row answers.
        if (customerFacts)
            *customerFacts = facts;
        // ApplyCustomer has just written these three fields from the customer's row. Restoring the
        // typed number must follow it, or the number would be overwritten.
        header.rnc = text;
        header.buyerRnc = text;
        state.walkInCustomer.idNumber = text;
        return BuyerSource::Customer;
    }
    // Searched across the company's locations by cedula only. A hit supplies the name and customer
    // code, but the customer checks and flags are not run for it.
    const auto walkIn = ctx.db.row(
        ctx.db.dialect().selectFirst(QStringLiteral("* FROM facturas_clientes_contado WHERE cia_codigo = ? AND "
                                                    "clt_cedula = ?"),
                                     1),
        {ctx.session.CurrentCompany, text});
    if (walkIn) {
        header.buyerRnc = text;
        state.walkInCustomer.idNumber = text;
        header.customerCode = walkIn->text("clt_codigo");
        header.customerName = walkIn->text("clt_nombres");
        return BuyerSource::WalkInCustomer;
    }
    // Agreeing creates no customer here: the number is kept and NewCustomer is returned for the
    // caller to act on. Declining leaves the buyer's number as it was.
    if (!ctx.prompt.confirm(QStringLiteral("RNC no encontrado. Desea crearlo como cliente?")))
        throw Refusal(QString()).withFocus(QStringLiteral("editrnc"));
    header.buyerRnc = text;
    state.walkInCustomer.idNumber = text;
    return BuyerSource::NewCustomer;
}

}  // namespace quorbit
