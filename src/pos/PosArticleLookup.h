#pragma once

#include "pos/PosSale.h"
#include "platform/Row.h"
#include "session/SessionContext.h"

#include <QDate>
#include <optional>

namespace quorbit {

// The article rows of the current company and inventory type by one key each. Every
// code is bound as typed: a code holding a quote is found or not as that text.
std::optional<Row> ArticleByCode(SessionContext ctx, const QString& code);
std::optional<Row> ArticleByBarCode(SessionContext ctx, const QString& barCode);
std::optional<Row> ArticleBySerial(SessionContext ctx, const QString& serial);

// A scanned or typed code as the article code, else the bar code, else a serial
// number (articulo_serie) of an article.
std::optional<Row> FindPosArticle(SessionContext ctx, const QString& code);

// The quantity of an article already in the grid: column 2 of the rows whose
// article is that one (trimmed, without regard to case).
double GetCantidad(const QList<PosLine>& lines, const QString& article);

// The first row holding the article (the entry row is not in `lines`); "Codigo no
// encontrado." when the code names no article, bar code or serial, "Item no
// encontrado en esta factura" when the sale has no such row.
int LocateItem(SessionContext ctx, const QList<PosLine>& lines, const QString& code);

// The price inquiry panel: the article's code, description, list price and the
// "PM/OF" price (art_otro_precio, else the offer's price, else the list price less
// the offer's discount, whose amount is kept apart).
struct PriceInquiry {
    QString articleCode;
    QString description;
    Money price;
    Money otherPrice;
    Money offerDiscountAmount;
};

// "Código no encontrado. Por favor, verifique y trate nuevamente." when the code
// names nothing.
PriceInquiry InquirePrice(SessionContext ctx, const QString& code, const QDate& saleDate, double quantity);

// The active offer of an article on the sale date for a quantity: the highest
// threshold not above the quantity.
struct PosOffer {
    double threshold = 0;  // cantidad_vendida
    double price = 0;
    double discountPercent = 0;
};
std::optional<PosOffer> FindPosOffer(SessionContext ctx, const QString& article, const QDate& saleDate,
                                     double quantity);

}  // namespace quorbit
