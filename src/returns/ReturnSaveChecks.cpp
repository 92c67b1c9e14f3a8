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

// Whether the invoice has a financing breakdown row.
bool hasBreakdown(SessionContext ctx, const ReturnDocument& doc)
{
    return ctx.db
        .row(QStringLiteral("SELECT fac_inicial FROM facturas_desglose"
                            " WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?"),
             {ctx.session.CurrentCompany, ctx.session.CurrentLocation, doc.tdo_codigo_referencia.trimmed(),
              doc.fac_codigo_referencia})
        .has_value();
}

// A return whose type credits its invoice gives back no more than its refund receipt
// and the invoice's instalments hold (SplitOfReturn), a cent of rounding let through.
void checkSplitHoldsNet(const ReturnDocumentKind& kind, const ReturnSplit& split)
{
    check(split.rest <= kind.balanceTolerance,
          QStringLiteral("STOP!!! Monto es mayor que el balance de la factura: ") + split.held.toText(2));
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
    const SoldArticles pools = ReadSoldArticles(ctx.db, reference);
    // What the lines before have taken: of each pool in its unit, of each article in
    // its base units.
    QHash<qsizetype, double> takenOfPool;
    QHash<QString, double> takenOfArticle;
    for (const ReturnLine& line : doc.lines) {
        const QString article = line.article.trimmed();
        if (article.isEmpty())
            continue;
        const qsizetype pool = PoolOfReturnLine(line, pools);
        if (pool >= 0) {
            const SalePool& p = pools.at(pool);
            CheckReturnQuantityBound(line, {p.quantity, p.returnedQuantity, takenOfPool.value(pool), 1});
            takenOfPool[pool] += line.quantity;
        }
        ReturnQuantityBound bound = ReadReturnQuantityBound(ctx.db, reference, article);
        const QString articleUnit = ArticleBaseUnit(ctx.db, reference.company, article);
        if (!articleUnit.isEmpty())
            bound.unitFactor = baseUnits(ctx, line.unit, articleUnit);
        bound.heldByPendingReturns += takenOfArticle.value(article);
        CheckReturnQuantityBound(line, bound);
        takenOfArticle[article] += line.quantity * bound.unitFactor;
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
    const ReturnSplit split = SplitOfReturn(ctx, kind, doc);
    if (state.bAfectaCXC)
        checkSplitHoldsNet(kind, split);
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
    // The net is not below the down payment and advance its refund would give back
    // (those the invoice's other returns have not given back yet).
    if (kind.checksInitialPayment && hasBreakdown(ctx, doc))
        check(net >= split.refundable, kind.initialAboveNetText);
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
    checkSplitHoldsNet(kind, SplitOfReturn(ctx, kind, doc));
}

}  // namespace quorbit
