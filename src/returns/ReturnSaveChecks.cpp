#include "returns/ReturnSaveChecks.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "posting/PostingHelpers.h"
#include "returns/ReturnInvoice.h"
#include "returns/ReturnLines.h"
#include "returns/ReturnNumbers.h"

#include <QHash>

namespace quorbit {

namespace {

void check(bool ok, const QString& text, const QString& focus = {})
{
    if (!ok)
        throw Refusal(text).withFocus(focus);
}

bool blank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// The invoice's initial payment plus its advance; nothing when it has no breakdown row.
std::optional<Money> initialAndAdvance(SessionContext ctx, const ReturnDocument& doc)
{
    const std::optional<Row> row = ctx.db.row(
        QStringLiteral("SELECT fac_inicial, fac_anticipo FROM facturas_desglose"
                       " WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?"),
        {ctx.session.CurrentCompany, ctx.session.CurrentLocation, doc.tdo_codigo_referencia.trimmed(),
         doc.fac_codigo_referencia});
    if (!row)
        return std::nullopt;
    return row->money(QStringLiteral("fac_inicial")) + row->money(QStringLiteral("fac_anticipo"));
}

// Base units of the article in one unit of `unit` (1 for its own unit).
double baseUnits(SessionContext ctx, const QString& unit, const QString& articleUnit)
{
    return UnitConversionFactor(ctx, unit.trimmed(), articleUnit.trimmed());
}

}  // namespace

void CheckStoredReturnUnissued(SessionContext ctx, const ReturnDocumentKind& kind, const QString& type, qint64 number)
{
    if (number <= 0)
        return;
    const QVariantList key{ctx.session.CurrentCompany, ctx.session.CurrentLocation, type.trimmed(), number};
    const std::optional<Row> stored = ctx.db.row(
        QStringLiteral("SELECT dev_estado, dev_impresa FROM devoluciones_ventas"
                       " WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND dev_codigo = ?"),
        key);
    if (!stored || stored->text(QStringLiteral("dev_estado")) != u"P")
        return;  // a missing row is inserted, a row no longer pending refused by its state
    const bool printed = stored->text(QStringLiteral("dev_impresa")).toUpper() == u"S";
    const bool issued = ctx.db.row(QStringLiteral("SELECT fac_codigo FROM ecf_estados"
                                                  " WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ?"
                                                  " AND fac_codigo = ?"),
                                   key)
                            .has_value();
    check(!printed && !issued, kind.printedText);
}

void CheckReturnQuantities(SessionContext ctx, const ReturnDocument& doc)
{
    const ReturnReference reference{ctx.session.CurrentCompany, ctx.session.CurrentLocation,
                                    doc.tdo_codigo_referencia.trimmed(), doc.fac_codigo_referencia,
                                    doc.tdo_codigo.trimmed(), doc.dev_codigo};
    // What the lines before have taken of each article, in the invoice line's unit.
    QHash<QString, double> taken;
    for (const ReturnLine& line : doc.lines) {
        const QString article = line.article.trimmed();
        if (article.isEmpty())
            continue;
        ReturnQuantityBound bound = ReadReturnQuantityBound(ctx.db, reference, article);
        const std::optional<Row> invoiceLine = ctx.db.row(
            QStringLiteral("SELECT d.unm_codigo, a.unm_codigo AS unidad_articulo FROM facturas_detalle d"
                           " LEFT JOIN articulos a ON a.cia_codigo = d.cia_codigo AND a.art_codigo = d.art_codigo"
                           " WHERE d.cia_codigo = ? AND d.loc_codigo = ? AND d.tdo_codigo = ? AND d.fac_codigo = ?"
                           " AND d.art_codigo = ? ORDER BY d.dfa_item"),
            {reference.company, reference.location, reference.invoiceType, reference.invoiceNumber, article});
        if (invoiceLine) {
            const QString invoiceUnit = invoiceLine->text(QStringLiteral("unm_codigo"));
            const QString articleUnit = invoiceLine->text(QStringLiteral("unidad_articulo"));
            if (!blank(line.unit) && !blank(invoiceUnit) && line.unit.trimmed() != invoiceUnit)
                bound.unitFactor = ReturnUnitFactor(baseUnits(ctx, line.unit, articleUnit),
                                                    baseUnits(ctx, invoiceUnit, articleUnit));
        }
        bound.heldByPendingReturns += taken.value(article);
        CheckReturnQuantityBound(line, bound);
        taken[article] += line.quantity * bound.unitFactor;
    }
}

void CheckReturnForSave(SessionContext ctx, const ReturnDocumentKind& kind, const ReturnDocument& doc,
                        const ReturnState& state)
{
    const Session& s = ctx.session;
    check(!s.EcfResendMode && !s.EcfReplaceMode, QStringLiteral("STOP!!! No puede grabar en esta modalidad."));
    check(!blank(doc.tdo_codigo), QStringLiteral("Debe especificar un tipo de documento"),
          QStringLiteral("editTdo_codigo"));
    CheckStoredReturnUnissued(ctx, kind, doc.tdo_codigo, doc.dev_codigo);
    check(doc.dev_fecha.isValid(), QStringLiteral("Debe especificar una fecha."), QStringLiteral("editdev_fecha"));
    check(!blank(doc.alm_codigo), QStringLiteral("Debe especificar un almacén"), QStringLiteral("editTdo_codigo"));
    check(!blank(doc.fpa_codigo), QStringLiteral("Debe especificar una forma de pago"),
          QStringLiteral("Editfpa_codigo"));
    check(!blank(doc.dev_concepto), kind.conceptRequiredText, QStringLiteral("editdev_concepto"));
    check(!(kind.drawerAlwaysRequired || state.TypeCountsInDrawer == u"S") || !blank(doc.caj_codigo),
          QStringLiteral("Debe especificar una caja.!"), QStringLiteral("editcaj_codigo"));

    const Money net = doc.totals.net;
    check(!state.bAfectaCXC || net - state.InvoiceBalance <= kind.balanceTolerance,
          QStringLiteral("STOP!!! Monto es mayor que el balance de la factura: ") + state.InvoiceBalance.toText(2));
    if (doc.dev_codigo <= 0)
        check(ReturnedAmount(ctx, doc.tdo_codigo_referencia.trimmed(), doc.fac_codigo_referencia)
                  < state.InvoiceNetTotal,
              QStringLiteral("Esta factura fue devuelta anteriormente!!!"));
    // A document of an amount alone (a credit note) credits no more than the invoice
    // still owes once its other pending and posted returns and credit notes are taken.
    if (!kind.checksReturnedQuantities) {
        const Money returned = ReturnedTotals(ctx, doc.tdo_codigo_referencia.trimmed(), doc.fac_codigo_referencia,
                                              doc.tdo_codigo, doc.dev_codigo)
                                   .net;
        const Money left = state.InvoiceNetTotal > returned ? state.InvoiceNetTotal - returned : Money();
        check(net <= left, kind.beyondInvoiceText.arg(net.toText(2), left.toText(2), returned.toText(2)));
    }
    if (kind.checksInitialPayment) {
        const std::optional<Money> initial = initialAndAdvance(ctx, doc);
        check(!initial || net >= *initial, kind.initialAboveNetText);
    }
    for (const ReturnLine& line : doc.lines)
        check(blank(line.article) || line.quantity > 0, kind.zeroQuantityText);
    check(doc.ncf_codigo.trimmed().startsWith(QLatin1Char('E')),
          QStringLiteral("STOP!!! Este tipo de comprobante no es válido."));
    // A credit note's line is an article of its own, not one of the invoice's.
    if (kind.checksReturnedQuantities)
        CheckReturnQuantities(ctx, doc);
}

void CheckReturnWithinBalanceNow(SessionContext ctx, const ReturnDocumentKind& kind, const ReturnDocument& doc,
                                 const ReturnState& state)
{
    if (!state.bAfectaCXC)
        return;
    const Money balance = ReadInvoiceBalanceNow(ctx, doc.tdo_codigo_referencia.trimmed(), doc.fac_codigo_referencia,
                                                doc.clt_codigo.trimmed(), doc.tdo_codigo.trimmed(), doc.dev_codigo);
    check(doc.totals.net - balance <= kind.balanceTolerance,
          QStringLiteral("STOP!!! Monto es mayor que el balance de la factura: ") + balance.toText(2));
}

}  // namespace quorbit
