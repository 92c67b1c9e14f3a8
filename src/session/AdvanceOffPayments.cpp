/*
 * Walks a sale's payment rows in the order given, carrying the part of the advances still to be
 * taken from one row to the next. A row in the sale's currency is compared with that remainder
 * directly, while one in another currency is first brought to the sale's through the company's.
 * The result holds one share per row in the same order, so a caller can match the two lists by
 * position.
 */
#include "session/AdvanceOffPayments.h"

#include "session/CurrencyConversion.h"

#include <algorithm>

namespace quorbit {

namespace {

// An amount of the company's currency in a document's currency, rounded to cents:
// the inverse of InCompanyCurrency.
Money FromCompanyCurrency(Money amount, const DocumentRate& rate)
{
    // A rate of zero or less converts nothing: the amount is only rounded, and the division below
    // never meets a zero.
    if (rate.rate <= 0)
        return amount.roundTo2Decimals();
    // With a rate of 50, 100.00 becomes 5000.00 when the rate is inverse and 2.00 when it is not.
    if (rate.inverse)
        return amount.times(rate.rate, Rounding::RoundTo2Decimals());
    return Money::fromDouble(amount.toDouble() / rate.rate, Rounding::RoundTo2Decimals());
}

QString CurrencyOr(const QString& currency, const QString& otherwise)
{
    const QString code = currency.trimmed();
    return code.isEmpty() ? otherwise.trimmed() : code;
}

}  // namespace

QList<PaymentRowShare> AdvanceOffPaymentRows(Database& db, const QList<StoredPaymentRow>& rows,
                                             const PaymentRowsSale& sale, Money advance)
{
    const QString saleCurrency = CurrencyOr(sale.currency, sale.companyCurrency);
    const bool saleForeign = IsForeignCurrency(saleCurrency, sale.companyCurrency);
    const DocumentRate saleRate =
        SavedDocumentRate(db, saleCurrency, sale.companyCurrency, sale.rate, sale.date);
    QList<PaymentRowShare> shares;
    Money left = std::max(advance, Money());
    for (const StoredPaymentRow& row : rows) {
        const Money amount = std::max(row.amount, Money());
        const QString currency = CurrencyOr(row.currency, saleCurrency);
        // The share of a row that no advance touches; a negative amount counts as zero.
        PaymentRowShare share{Money(), amount};
        if (left > Money() && amount > Money()) {
            if (currency == saleCurrency) {
                share.advance = std::min(amount, left);
                share.rest = amount - share.advance;
            } else {
                const bool rowForeign = IsForeignCurrency(currency, sale.companyCurrency);
                const DocumentRate rowRate =
                    SavedDocumentRate(db, currency, sale.companyCurrency, row.rate, sale.date);
                const Money inCompany = rowForeign ? InCompanyCurrency(amount, rowRate) : amount;
                const Money inSale = saleForeign ? FromCompanyCurrency(inCompany, saleRate) : inCompany;
                share.advance = std::min(inSale, left);
                // A row taken whole gets an exact zero, because converting back could leave a
                // stray cent.
                if (share.advance == inSale) {
                    share.rest = Money();
                } else {
                    // The part taken goes back the way it came. With the sale in the company's
                    // currency, a row of 100.00 at a plain rate of 50 counts as 5000.00; advances
                    // of 2000.00 take 40.00 of it and leave 60.00.
                    const Money takenInCompany =
                        saleForeign ? InCompanyCurrency(share.advance, saleRate) : share.advance;
                    const Money takenOwn = rowForeign ? FromCompanyCurrency(takenInCompany, rowRate) : takenInCompany;
                    share.rest = std::max(amount - takenOwn, Money());
                }
            }
            left -= share.advance;
        }
        shares << share;
    }
    return shares;
}

}  // namespace quorbit
