/*
 * Reads from the database what the receivables rules work on: the settings for late fees and
 * discounts, the customer's related flag, the instalments still owing and the amount already paid
 * on a receipt's documents. The queries take company, and where they need it location and user,
 * from the session, so results depend on where the user is signed in. The two instalment lists
 * share one column list and one row mapper but filter differently: one takes a customer's active
 * invoices, the other a single document of whatever type or state. The statements here only
 * select.
 */
#include "receivables/ReceivableLedger.h"

#include "session/MainWindowRoutines.h"

#include <algorithm>
#include <tuple>

namespace quorbit {

namespace {

// Each query using this list must alias transacciones_cxc as t, and the trailing blank lets FROM
// follow directly. InstalmentFrom reads these columns by name, so a field added there has to be
// added here as well.
const QString kInstalmentColumns = QStringLiteral(
    "t.tdo_codigo, t.cxc_codigo, t.cxc_item, t.pag_codigo, t.clt_codigo, t.cxc_fecha, t.cxc_fecha_vence, "
    "t.cxc_fecha_ultimo_pago, t.cxc_monto_original, t.cxc_balance, t.cxc_mora_pendiente, t.mon_codigo, t.mon_tasa ");

OpenInstalment InstalmentFrom(const Row& r)
{
    OpenInstalment i;
    i.tdo_codigo = r.text(QStringLiteral("tdo_codigo"));
    i.cxc_codigo = r.integer(QStringLiteral("cxc_codigo"));
    i.cxc_item = int(r.integer(QStringLiteral("cxc_item")));
    i.pag_codigo = r.text(QStringLiteral("pag_codigo"));
    i.clt_codigo = r.text(QStringLiteral("clt_codigo"));
    i.cxc_fecha = r.date(QStringLiteral("cxc_fecha"));
    i.cxc_fecha_vence = r.date(QStringLiteral("cxc_fecha_vence"));
    i.cxc_fecha_ultimo_pago = r.date(QStringLiteral("cxc_fecha_ultimo_pago"));
    i.cxc_monto_original = r.money(QStringLiteral("cxc_monto_original"));
    i.cxc_balance = r.money(QStringLiteral("cxc_balance"));
    i.cxc_mora_pendiente = r.money(QStringLiteral("cxc_mora_pendiente"));
    i.mon_codigo = r.text(QStringLiteral("mon_codigo"));
    i.mon_tasa = r.number(QStringLiteral("mon_tasa"));
    return i;
}

}  // namespace

// Gathers the settings from three places: the division's late fee through the session, the
// company's parameters and the user's own discount limits. When the parameters row or the user row
// isn't found, the fields it would fill keep the defaults of ReceivableRuleSettings.
ReceivableRuleSettings LoadReceivableRuleSettings(SessionContext ctx)
{
    const Session& s = ctx.session;
    // Has to run before the two session fields below are read. s is a reference, not a copy, so it
    // shows what this call leaves in the session.
    LoadDivisionLateFee(ctx, s.CurrentCompany, s.CurrentLocation);
    ReceivableRuleSettings out;
    out.lateFeePercent = s.DivisionLateFeePercent;
    out.lateFeeGraceDays = s.DivisionLateFeeGraceDays;
    if (const auto p = ctx.db.row(QStringLiteral("SELECT par_cargos_auto, cargo_base_ultimo_pago, cargo_acumulativo, "
                                                 "par_descuentos_auto, par_descuentos, par_descuentos_gracia, "
                                                 "cuotas_minimas_descuento FROM parametros_cxc WHERE cia_codigo = ?"),
                                  {s.CurrentCompany})) {
        // The switches are on only when the column holds exactly "S"; any other text leaves them
        // off.
        out.chargeLateFees = p->text(QStringLiteral("par_cargos_auto")) == u"S";
        out.baseOnLastPayment = p->text(QStringLiteral("cargo_base_ultimo_pago")) == u"S";
        out.cumulativeLateFee = p->text(QStringLiteral("cargo_acumulativo")) == u"S";
        out.proposeDiscount = p->text(QStringLiteral("par_descuentos_auto")) == u"S";
        out.discountPercent = p->number(QStringLiteral("par_descuentos"));
        out.discountGraceDays = int(p->integer(QStringLiteral("par_descuentos_gracia")));
        out.minimumInstalmentsForDiscount = int(p->integer(QStringLiteral("cuotas_minimas_descuento")));
    }
    if (const auto u = ctx.db.row(
            QStringLiteral("SELECT usr_descuento_cobro, usr_descuento_cargo FROM usuarios WHERE usr_codigo = ?"),
            {s.CurrentUser})) {
        out.userCapitalDiscountPercent = u->number(QStringLiteral("usr_descuento_cobro"));
        out.userLateFeeDiscountPercent = u->number(QStringLiteral("usr_descuento_cargo"));
    }
    return out;
}

// The flag belongs to the customer's group, not to the customer. The inner join finds nothing for
// a customer without a group, and a null or blank value reads as false. The code is copied from
// the argument whether or not the customer exists.
ReceivableCustomer LoadReceivableCustomer(SessionContext ctx, const QString& customer)
{
    ReceivableCustomer out;
    out.clt_codigo = customer;
    const QVariant related =
        ctx.db.scalar(QStringLiteral("SELECT g.cgr_indicador_relacionado FROM clientes c "
                                     "INNER JOIN clientes_grupos g ON g.cia_codigo = c.cia_codigo AND g.cgr_codigo = c.cgr_codigo "
                                     "WHERE c.cia_codigo = ? AND c.clt_codigo = ?"),
                      {ctx.session.CurrentCompany, customer});
    out.RelatedCustomerFlag = related.toString().trimmed() == u"S";
    return out;
}

// Lists the active invoice instalments with a balance above zero, for one customer in the current
// location, whose document type is on the given debit or credit side. The result is ordered by
// type, number and item.
QList<OpenInstalment> OpenTrsCliente(SessionContext ctx, const QString& customer, const QString& invoiceType,
                                     qint64 invoiceNumber, const QString& side)
{
    QString sql = QStringLiteral("SELECT ") + kInstalmentColumns
                  + QStringLiteral("FROM transacciones_cxc t "
                                   "INNER JOIN tipos_documentos tdo ON tdo.cia_codigo = t.cia_codigo "
                                   "AND tdo.tdo_codigo = t.tdo_codigo "
                                   "WHERE t.cia_codigo = ? AND t.loc_codigo = ? AND t.clt_codigo = ? "
                                   "AND t.cxc_balance > 0 AND t.cxc_estado = 'A' "
                                   "AND tdo.tdo_tipo = 'FT' AND tdo.tdo_debito_credito = ? ");
    // Bound by position: the side is the last mark of the fixed text, so the optional type and
    // number can be appended after it.
    QVariantList params{ctx.session.CurrentCompany, ctx.session.CurrentLocation, customer, side};
    // Both parts are needed to narrow the list to one invoice. A type with number 0, or a number
    // with a blank type, is ignored and all the customer's matching instalments come back.
    if (!invoiceType.trimmed().isEmpty() && invoiceNumber != 0) {
        sql += QStringLiteral("AND t.tdo_codigo = ? AND t.cxc_codigo = ? ");
        params << invoiceType << invoiceNumber;
    }
    // Sorted here rather than by the statement: an ORDER BY on the key's columns would
    // lead the planner to walk the whole location by the key instead of taking the
    // customer's rows by their own index.
    // Read through a cursor whose row is filled in place: a customer may have
    // thousands of open instalments, and a map built per row costs more than the read.
    QList<OpenInstalment> out;
    RowCursor cursor = ctx.db.cursor(sql, params);
    Row r;
    // The same row is refilled on each pass, so its values are copied into an OpenInstalment
    // before the next one is read.
    while (cursor.next(r))
        out << InstalmentFrom(r);
    std::sort(out.begin(), out.end(), [](const OpenInstalment& a, const OpenInstalment& b) {
        // Number and item compare as integers, so item 2 comes before item 10; as text they would
        // be the other way round.
        return std::tie(a.tdo_codigo, a.cxc_codigo, a.cxc_item) < std::tie(b.tdo_codigo, b.cxc_codigo, b.cxc_item);
    });
    return out;
}

// Lists what one document still owes above the settled limit; a balance equal to the limit counts
// as settled. Neither the state nor the kind of document is checked. Instalments marked 'INI' are
// left out, and COALESCE keeps those with a null pag_codigo, which a bare <> would drop.
QList<OpenInstalment> UnsettledDocumentInstalments(SessionContext ctx, const QString& customer,
                                                   const QString& documentType, qint64 number)
{
    QList<OpenInstalment> out;
    for (const Row& r : ctx.db.rows(QStringLiteral("SELECT ") + kInstalmentColumns
                                        + QStringLiteral("FROM transacciones_cxc t "
                                                         "WHERE t.cia_codigo = ? AND t.loc_codigo = ? AND t.clt_codigo = ? "
                                                         "AND t.tdo_codigo = ? AND t.cxc_codigo = ? "
                                                         "AND COALESCE(t.pag_codigo, '') <> 'INI' AND t.cxc_balance > ? "
                                                         "ORDER BY t.cxc_codigo, t.cxc_item"),
                                    {ctx.session.CurrentCompany, ctx.session.CurrentLocation, customer, documentType,
                                     number, SettledBalanceLimit().toVariant()}))
        out << InstalmentFrom(r);
    return out;
}

// Adds up what has been paid on the documents the given receipt refers to, by all active receipts
// of kind 'RI' and not just this one. Discounts count as paid, 'INI' lines don't, and the
// invoice's advance and initial amounts are added from its breakdown.
Money getMontoPagado(SessionContext ctx, const QString& receiptType, qint64 receiptNumber)
{
    const QString& company = ctx.session.CurrentCompany;
    const QString& location = ctx.session.CurrentLocation;
    // EXISTS counts each payment line once even when the receipt has several lines on the same
    // invoice, where a join would repeat it. With an earlier receipt of 1,000 plus 50 discount and
    // this one applying 300 and 200 to that invoice, the sum is 1,550.
    const Money paid = Money::fromVariant(ctx.db.scalar(
        QStringLiteral("SELECT SUM(d.dcc_monto + COALESCE(d.dcc_descuento, 0)) FROM transacciones_cxc_detalle d "
                       "INNER JOIN tipos_documentos tdo ON tdo.cia_codigo = d.cia_codigo AND tdo.tdo_codigo = d.tdo_codigo "
                       "WHERE d.cia_codigo = ? AND d.loc_codigo = ? AND d.dcc_estado = 'A' AND tdo.tdo_tipo = 'RI' "
                       "AND COALESCE(d.pag_codigo_referencia, '') <> 'INI' "
                       "AND EXISTS (SELECT 1 FROM transacciones_cxc_detalle r WHERE r.cia_codigo = d.cia_codigo "
                       "AND r.loc_codigo = d.loc_codigo AND r.tdo_codigo = ? AND r.cxc_codigo = ? "
                       "AND r.tdo_codigo_referencia = d.tdo_codigo_referencia "
                       "AND r.cxc_codigo_referencia = d.cxc_codigo_referencia)"),
        {company, location, receiptType, receiptNumber}));
    // MAX returns one amount, so several breakdown rows of an invoice aren't added together. For
    // the invoice above, an advance of 200 and an initial of 300 give 500, and the method returns
    // 2,050.
    const Money advance = Money::fromVariant(ctx.db.scalar(
        QStringLiteral("SELECT MAX(COALESCE(fd.fac_anticipo, 0) + COALESCE(fd.fac_inicial, 0)) FROM facturas_desglose fd "
                       "WHERE fd.cia_codigo = ? AND fd.loc_codigo = ? "
                       "AND EXISTS (SELECT 1 FROM transacciones_cxc_detalle r WHERE r.cia_codigo = fd.cia_codigo "
                       "AND r.loc_codigo = fd.loc_codigo AND r.tdo_codigo = ? AND r.cxc_codigo = ? "
                       "AND r.tdo_codigo_referencia = fd.tdo_codigo AND r.cxc_codigo_referencia = fd.fac_codigo)"),
        {company, location, receiptType, receiptNumber}));
    return paid + advance;
}

}  // namespace quorbit
