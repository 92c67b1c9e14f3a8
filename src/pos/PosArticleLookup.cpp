/*
 * Resolves what the cashier scans or types to an article row, and answers the grid, offer and
 * price questions that start from it. FindPosArticle tries the keys in turn, and both LocateItem
 * and InquirePrice go through it, so a code names the same article in each. The article rows
 * themselves are read by ArticleWhere, within the session's company and inventory type. A failed
 * search comes back empty, except in LocateItem and InquirePrice, which throw a Refusal naming the
 * field to focus.
 */
#include "pos/PosArticleLookup.h"

#include "platform/Errors.h"
#include "sales/InvoicePricing.h"

namespace quorbit {

namespace {

// The column name is spliced into the SQL text, so it has to be a literal from this code; the
// typed value travels only as a bound parameter.
std::optional<Row> ArticleWhere(SessionContext ctx, const char* column, const QString& value)
{
    const QString body = QStringLiteral("* FROM articulos WHERE cia_codigo = ? AND tpi_codigo = ? AND %1 = ?")
                             .arg(QLatin1String(column));
    return ctx.db.row(ctx.db.dialect().selectFirst(body, 1),
                      {ctx.session.CurrentCompany, ctx.session.CurrentInventoryType, value});
}

const QString kCodeNotFound = QStringLiteral("Código no encontrado. Por favor, verifique y trate nuevamente.");

}  // namespace

std::optional<Row> ArticleByCode(SessionContext ctx, const QString& code)
{
    return ArticleWhere(ctx, "art_codigo", code);
}

std::optional<Row> ArticleByBarCode(SessionContext ctx, const QString& barCode)
{
    // A blank value would match an article whose bar code is stored blank, so it is answered
    // without a query.
    if (barCode.trimmed().isEmpty())
        return std::nullopt;
    return ArticleWhere(ctx, "art_codigo_barra", barCode);
}

std::optional<Row> ArticleBySerial(SessionContext ctx, const QString& serial)
{
    // The serial is searched by company alone. The inventory type is applied in the second read,
    // so a serial of another type's article ends up finding nothing.
    const auto row = ctx.db.row(
        ctx.db.dialect().selectFirst(QStringLiteral("art_codigo FROM articulo_serie WHERE cia_codigo = ? AND ser_codigo = ?"), 1),
        {ctx.session.CurrentCompany, serial});
    if (!row)
        return std::nullopt;
    return ArticleByCode(ctx, row->text("art_codigo"));
}

std::optional<Row> FindPosArticle(SessionContext ctx, const QString& code)
{
    // The order settles a clash: text that is one article's code and another's bar code gives the
    // first.
    if (auto row = ArticleByCode(ctx, code))
        return row;
    if (auto row = ArticleByBarCode(ctx, code))
        return row;
    return ArticleBySerial(ctx, code);
}

double GetCantidad(const QList<PosLine>& lines, const QString& article)
{
    const QString wanted = article.trimmed().toLower();
    double sum = 0;
    for (const PosLine& line : lines)
        if (line.articleCode.trimmed().toLower() == wanted)
            sum += line.quantity;
    return sum;
}

int LocateItem(SessionContext ctx, const QList<PosLine>& lines, const QString& code)
{
    // Resolving the code first lets a bar code or serial find its row, since rows are compared by
    // article code.
    const auto article = FindPosArticle(ctx, code);
    if (!article)
        throw Refusal(QStringLiteral("Codigo no encontrado.")).withFocus(QStringLiteral("edititem"));
    const QString articleCode = article->text("art_codigo");
    for (int i = 0; i < lines.size(); ++i)
        if (lines.at(i).articleCode == articleCode)
            return i;
    throw Refusal(QStringLiteral("Item no encontrado en esta factura")).withFocus(QStringLiteral("edititem"));
}

std::optional<PosOffer> FindPosOffer(SessionContext ctx, const QString& article, const QDate& saleDate,
                                     double quantity)
{
    const auto offer =
        FindArticleOffer(ctx, ctx.session.CurrentCompany, article, saleDate, saleDate, quantity);
    if (!offer)
        return std::nullopt;
    return PosOffer{offer->threshold, offer->price.toDouble(), offer->discountPercent};
}

PriceInquiry InquirePrice(SessionContext ctx, const QString& code, const QDate& saleDate, double quantity)
{
    const auto article = FindPosArticle(ctx, code);
    if (!article)
        throw Refusal(kCodeNotFound).withFocus(QStringLiteral("edipart_codigo"));
    PriceInquiry inquiry;
    inquiry.articleCode = article->text("art_codigo");
    inquiry.description = article->text("art_descripcion");
    inquiry.price = article->money("art_precio");
    inquiry.otherPrice = article->money("art_otro_precio");
    // The offer is looked up only when the article has no other price above 0. An offer price wins
    // over a percentage and leaves the discount amount at its default. With a price of 200.00 and
    // a 15% offer, the discount is 30.00 and the other price 170.00.
    if (inquiry.otherPrice <= Money()) {
        if (const auto offer = FindPosOffer(ctx, inquiry.articleCode, saleDate, quantity)) {
            if (offer->price > 0) {
                inquiry.otherPrice = Money::fromDouble(offer->price, Rounding::RoundTo2Decimals());
            } else if (offer->discountPercent > 0) {
                inquiry.offerDiscountAmount = inquiry.price.times(offer->discountPercent / 100,
                                                                  Rounding::RoundToDecimals(2));
                inquiry.otherPrice = inquiry.price - inquiry.offerDiscountAmount;
            }
        }
    }
    return inquiry;
}

}  // namespace quorbit
