/*
 * Parks the sale on screen as held, lists the held sales and brings a saved sale back into the
 * window's `PosSale` and `PosFormState`. Data goes from a facturas row and its detail rows through
 * `Row` accessors into the sale's header, lines and totals, with amounts taken as stored rather
 * than worked out again. Holding and taking up communicate through `state.saleState`, which is 'H'
 * only while the save step runs. Taking up a held sale needs its type and number in the header
 * first, then the document type's exit, then the load, which has the last word on the fields it
 * reads.
 */
#include "pos/PosHold.h"

#include "platform/Errors.h"
#include "pos/PosHeaderRules.h"
#include "sales/StoredSaleParts.h"
#include "session/Session.h"

namespace quorbit {

namespace {

// Focus target shared by the refusals of `LoadSavedPosSale`, so each of them sends the cursor back
// to the number.
const QString kNumberField = QStringLiteral("editfac_codigo");

// The longest sale number the field takes: nine digits.
constexpr int kMaximumNumberDigits = 9;

// The four placeholders follow the order of the `key` list: company, location, type, number. The
// receipt type is a left join, so a sale without one is still found and merely has no label.
const QString kHeaderSql = QStringLiteral(
    "SELECT f.fac_estado, f.fac_fecha, f.clt_codigo, f.clt_nombres, f.ven_codigo, f.caj_codigo, f.ncf_codigo, "
    "f.fac_ncf, f.pro_codigo, f.sec_codigo, f.fac_bruto, f.fac_descuento, f.fac_subtotal, f.fac_impuesto, "
    "f.fac_neto, f.fac_costo, c.ncf_descripcion "
    "FROM facturas f "
    "LEFT JOIN comprobantes_fiscales c ON c.cia_codigo = f.cia_codigo AND c.ncf_codigo = f.ncf_codigo "
    "WHERE f.cia_codigo = ? AND f.loc_codigo = ? AND f.tdo_codigo = ? AND f.fac_codigo = ?");

// The inventory type is bound first because its placeholder stands in the join, ahead of the four
// key values. It only serves detail rows that store no tpi_codigo of their own. The left join
// keeps a sold line whose article row no longer exists, and dfa_item keeps the lines in their
// stored order.
const QString kLinesSql = QStringLiteral(
    "SELECT d.art_codigo, d.sar_codigo, d.unm_codigo, d.dfa_cantidad, d.dfa_precio_itbis, d.dfa_pdescuento, "
    "d.dfa_descuento, d.dfa_impuesto, d.dfa_neto, d.dfa_costo_unitario, d.dfa_precio, d.lin_codigo, d.sbl_codigo, "
    "d.dfa_comentario, a.art_descripcion, a.art_referencia, a.art_ind_impuesto, a.art_comision, "
    "a.art_porciento_itbis, a.art_aplica_descuento "
    "FROM facturas_detalle d "
    "LEFT JOIN articulos a ON a.cia_codigo = d.cia_codigo AND a.tpi_codigo = COALESCE(d.tpi_codigo, ?) "
    "AND a.art_codigo = d.art_codigo "
    "WHERE d.cia_codigo = ? AND d.loc_codigo = ? AND d.tdo_codigo = ? AND d.fac_codigo = ? "
    "ORDER BY d.dfa_item");

// Takes the same four key values in the same order as the header query.
const QString kWalkInSql = QStringLiteral(
    "SELECT clt_cedula FROM facturas_clientes_contado "
    "WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?");

// Quantities, prices, discounts and tax come from the detail row and so stay as they were sold.
// Description, reference, taxed flag, commission, tax percentage and discount permission come from
// the joined article row and follow its present contents. Codes are trimmed; free text is kept as
// stored.
PosLine LineOf(const Row& r)
{
    PosLine line;
    line.articleCode = r.text(QStringLiteral("art_codigo")).trimmed();
    line.description = r.text(QStringLiteral("art_descripcion"));
    line.quantity = r.number(QStringLiteral("dfa_cantidad"));
    line.price = r.number(QStringLiteral("dfa_precio_itbis"));
    line.discountPercent = r.number(QStringLiteral("dfa_pdescuento"));
    line.serial = r.text(QStringLiteral("sar_codigo")).trimmed();
    line.unit = r.text(QStringLiteral("unm_codigo")).trimmed();
    line.reference = r.text(QStringLiteral("art_referencia"));
    line.itbis = r.money(QStringLiteral("dfa_impuesto"));
    line.net = r.money(QStringLiteral("dfa_neto"));
    line.discount = r.money(QStringLiteral("dfa_descuento"));
    line.unitCost = r.number(QStringLiteral("dfa_costo_unitario"));
    line.taxed = r.flag(QStringLiteral("art_ind_impuesto"));
    line.commission = r.number(QStringLiteral("art_comision"));
    line.priceWithoutItbis = r.number(QStringLiteral("dfa_precio"));
    line.lineCode = r.text(QStringLiteral("lin_codigo")).trimmed();
    line.sublineCode = r.text(QStringLiteral("sbl_codigo")).trimmed();
    line.comment = r.text(QStringLiteral("dfa_comentario"));
    line.itbisPercent = r.number(QStringLiteral("art_porciento_itbis"));
    line.allowsDiscount = r.flag(QStringLiteral("art_aplica_descuento"));
    return line;
}

// The sequence digits of a fiscal number: what follows its receipt type ("E32" and
// 10 digits, "B02" and 8); a number that does not begin with its type gives the 10
// digits after an electronic type's 3 characters, else the 8 after an older type's 11.
QString SequenceOf(const QString& ncf, const QString& receiptType)
{
    // With type "E32", "E320000000123" gives "0000000123" by dropping the three matching
    // characters. If the type were "E31", the prefix would not match and the same digits would
    // come from position 3.
    if (ncf.isEmpty())
        return {};
    const QString type = receiptType.trimmed();
    if (!type.isEmpty() && ncf.startsWith(type, Qt::CaseInsensitive))
        return ncf.mid(type.size());
    return type.startsWith(QLatin1Char('E'), Qt::CaseInsensitive) ? ncf.mid(3, 10) : ncf.mid(11, 8);
}

// A whole number of at most nine digits, or nothing.
std::optional<qint64> SaleNumberOf(const QString& typed)
{
    // The length limit comes first, so the conversion below cannot overflow: the largest value is
    // 999999999.
    if (typed.isEmpty() || typed.size() > kMaximumNumberDigits)
        return std::nullopt;
    // `toLongLong` alone would accept a sign, so "-5" and "+5" are turned away here. Leading zeros
    // pass: "007" becomes 7.
    for (const QChar c : typed) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    return typed.toLongLong();
}

}  // namespace

QList<PosHeldSale> HeldSales(SessionContext ctx)
{
    const QList<Row> rows = ctx.db.rows(
        QStringLiteral("SELECT tdo_codigo, fac_codigo, fac_fecha, clt_codigo, clt_nombres, fac_neto FROM facturas "
                       "WHERE cia_codigo = ? AND loc_codigo = ? AND fac_estado = ? "
                       "ORDER BY fac_fecha DESC, fac_codigo DESC"),
        {ctx.session.CurrentCompany, ctx.session.CurrentLocation, QStringLiteral("H")});
    QList<PosHeldSale> held;
    for (const Row& r : rows) {
        PosHeldSale sale;
        sale.documentType = r.text(QStringLiteral("tdo_codigo")).trimmed();
        sale.number = r.integer(QStringLiteral("fac_codigo"));
        sale.date = r.date(QStringLiteral("fac_fecha"));
        sale.customerCode = r.text(QStringLiteral("clt_codigo")).trimmed();
        sale.customerName = r.text(QStringLiteral("clt_nombres"));
        sale.net = r.money(QStringLiteral("fac_neto"));
        held << sale;
    }
    return held;
}

HoldResult HoldSale(SessionContext ctx, PosSale& sale, PosFormState& state, const RightApproval& approve,
                    const PosSaveStep& save)
{
    // The supervisor is asked only when neither flag already allows the hold, and an empty
    // `approve` counts as a refusal. This stands before the empty-sale branch, so the right is
    // needed even to see the list.
    if (!state.userMayDeleteItems && !state.saveWithoutPrintingAllowed &&
        !(approve && approve(QStringLiteral("usr_borra_item"))))
        throw Refusal(QStringLiteral("STOP!!! Usted no Puede poner facturas en HOLD")).withFocus(QStringLiteral("btnHold"));
    HoldResult result;
    if (sale.totals.total <= Money()) {
        result.held = HeldSales(ctx);
        return result;
    }
    // A posted or rejected sale is kept as it is: holding would write it again.
    if (sale.readOnly())
        throw Refusal(QStringLiteral("STOP!!! Esta factura está actualizada o rechazada y no puede ponerse en HOLD."))
            .withFocus(QStringLiteral("btnHold"));
    // The save step takes no arguments, so the held state reaches it through the form state.
    state.saleState = QStringLiteral("H");
    try {
        if (save)
            save();
    } catch (...) {
        // Put back before rethrowing; otherwise the next ordinary save would start from 'H'.
        state.saleState = QStringLiteral("P");
        throw;
    }
    state.saleState = QStringLiteral("P");
    result.outcome = HoldOutcome::Held;
    return result;
}

// Uses the same threshold as the empty-sale test in `HoldSale`: a total of zero or less counts as
// empty, even if lines are present.
bool SaleNumberMayBeTyped(const PosSale& sale) { return sale.totals.total <= Money(); }

PosLoadResult LoadSavedPosSale(SessionContext ctx, PosSale& sale, PosFormState& state, const QString& typedNumber)
{
    const Session& s = ctx.session;
    PosLoadResult result;
    // A copy is taken up front because `TakeUpHeldSale` passes `sale.header.saleNumber` itself,
    // which the refusals below may clear.
    const QString typed = typedNumber.trimmed();
    if (typed.isEmpty()) {
        state.saleLocation = s.CurrentLocation;
        sale.loadedState.clear();
        sale.storedType.clear();
        return result;
    }
    // Checked before anything is read: the number is bound as a whole number.
    const std::optional<qint64> number = SaleNumberOf(typed);
    if (!number) {
        sale.header.saleNumber.clear();
        throw Refusal(QStringLiteral(
                          "STOP!!! Este numero no es válido por lo que el sistema dejará este campo en blanco."))
            .withFocus(kNumberField);
    }
    const QString type = sale.header.documentType.trimmed();
    const QVariantList key{s.CurrentCompany, s.CurrentLocation, type, *number};
    const std::optional<Row> found = ctx.db.row(kHeaderSql, key);
    // Unlike the refusals for a malformed number or a cashier, this one leaves the number in the
    // header, so it can be corrected.
    if (!found)
        throw Refusal(QStringLiteral("La factura '") + type + QLatin1Char('-') + typed + QLatin1Char('\'') +
                      QStringLiteral(" no se encuentra. Asegúrese de que ha digitado correctamente") +
                      QStringLiteral(" el tipo de documento y número e inténtelo nuevamente."))
            .withFocus(kNumberField);
    const Row& h = *found;
    const QString stored = h.text(QStringLiteral("fac_estado")).trimmed();
    if (stored == QLatin1String("A")) {
        // Decided before the header is filled, so nothing of the posted sale reaches a cashier's
        // screen.
        if (s.UserIsCashier) {
            sale.header.saleNumber.clear();
            throw Refusal(QStringLiteral("STOP!!! Usted no tiene acceso a consultar esta factura"))
                .withFocus(kNumberField);
        }
        result.notice = QStringLiteral("Esta factura está actualizada.!");
    } else if (stored == QLatin1String("R")) {
        result.notice = QStringLiteral("Esta factura está Rechazada.!");
    }

    // The function's own refusals are all behind this point, so a refused number leaves the lines
    // and totals on screen untouched.
    PosHeader& header = sale.header;
    // Written from the parsed value, so a typed "007" is shown as "7".
    header.saleNumber = QString::number(*number);
    state.walkInProvince = h.text(QStringLiteral("pro_codigo")).trimmed();
    state.walkInSector = h.text(QStringLiteral("sec_codigo")).trimmed();
    header.saleDate = h.date(QStringLiteral("fac_fecha"));
    header.customerCode = h.text(QStringLiteral("clt_codigo")).trimmed();
    header.customerName = h.text(QStringLiteral("clt_nombres"));
    header.sellerCode = h.text(QStringLiteral("ven_codigo")).trimmed();
    header.receiptType = h.text(QStringLiteral("ncf_codigo")).trimmed();
    result.ncfSequence = SequenceOf(h.text(QStringLiteral("fac_ncf")).trimmed(), header.receiptType);
    header.receiptTypeLabel = header.receiptType.isEmpty() ? QString() : h.text(QStringLiteral("ncf_descripcion"));
    header.drawerCode = h.text(QStringLiteral("caj_codigo")).trimmed();

    sale.lines.clear();
    for (const Row& r : ctx.db.rows(kLinesSql, QVariantList{s.CurrentInventoryType} + key))
        sale.lines << LineOf(r);
    PosTotals& totals = sale.totals;
    // Reset before filling because `itemCount` is added to below and would otherwise continue from
    // the previous sale's count.
    totals = PosTotals();
    totals.gross = h.money(QStringLiteral("fac_bruto"));
    totals.discount = h.money(QStringLiteral("fac_descuento"));
    totals.grossLessDiscount = h.money(QStringLiteral("fac_subtotal"));
    totals.itbis = h.money(QStringLiteral("fac_impuesto"));
    totals.total = h.money(QStringLiteral("fac_neto"));
    totals.cost = h.money(QStringLiteral("fac_costo"));
    // One more than the stored lines: three lines give 4.
    totals.rowCount = static_cast<int>(sale.lines.size()) + 1;
    // Counts lines that hold an article, not quantities: one line of five units adds 1.
    for (const PosLine& line : std::as_const(sale.lines))
        totals.itemCount += line.hasArticle() ? 1 : 0;

    if (const auto walkIn = ctx.db.row(kWalkInSql, key))
        header.rnc = walkIn->text(QStringLiteral("clt_cedula")).trimmed();

    // What the sale seen before had is not carried over to this one.
    const SaleKey saleKey{s.CurrentCompany, s.CurrentLocation, type, *number};
    sale.financing = LoadStoredFinancing(ctx.db, saleKey).value_or(FinancingBreakdown());
    sale.advances = LoadStoredAdvances(ctx.db, saleKey);

    // `loadedState` keeps what the row held, apart from `state.saleState`, which loading does not
    // change. Together with `storedType` it marks a stored sale on screen, and a blank number
    // clears both.
    sale.loadedState = stored;
    sale.storedType = type;
    result.outcome = PosLoadOutcome::Loaded;
    return result;
}

PosLoadResult TakeUpHeldSale(SessionContext ctx, PosSale& sale, PosFormState& state, const PosHeldSale& held)
{
    // A held sale continues as pending. Its row stays 'H' in the database until it is saved again,
    // since nothing here writes to it.
    state.saleState = QStringLiteral("P");
    sale.header.documentType = held.documentType;
    sale.header.saleNumber = QString::number(held.number);
    // Runs before the load because it fills in the type's own receipt type, which the stored one
    // must then replace.
    DocumentTypeExit(ctx, sale, state);
    return LoadSavedPosSale(ctx, sale, state, sale.header.saleNumber);
}

QDate SaleDateFromText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    // A date missing from the calendar, such as "31/02/2024", comes back invalid and is refused
    // below, while blank text has already returned a null date.
    const QDate date = QDate::fromString(trimmed, QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        throw Refusal(QStringLiteral("Fecha no válida.!")).withFocus(QStringLiteral("editfac_fecha"));
    return date;
}

}  // namespace quorbit
