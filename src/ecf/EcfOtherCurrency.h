#pragma once

#include "ecf/EcfFillerText.h"
#include "ecf/EcfTaxTotals.h"
#include "platform/Money.h"
#include "session/CurrencyConversion.h"

#include <QString>

namespace quorbit {

// A document in another currency than the company's declares its e-CF in the
// company's currency and repeats its totals and its items' amounts in its own
// (OtraMoneda and OtraMonedaDetalle), with the rate as TipoCambio. The invoice and
// the documents against it (returns and credit notes, type 34) convert and write
// them the same way.

// A document in a foreign currency must name it by one of the codes the e-CF knows
// (TipoMonedaType of the schemas): UserError otherwise, naming the codes. A document
// in the company's currency passes.
void RequireEcfCurrency(const QString& currency, const QString& companyCurrency);

// The exchange rate as TipoCambio writes it: company units per unit of the document's
// currency, up to four decimals ("60.50", "0.0154").
QString EcfExchangeRateText(const DocumentRate& rate);

// The unit price in the company's currency of an item of a converted line
// (ConvertDocumentLine): its amount before the discount over its quantity, so that the
// price times the quantity less the discount is its amount, as the authority checks.
// The saved price converted would miss it by the conversion of the cents its own
// amounts were rounded to (0.333333 less 0.03 is 0.30, 0.0033 a unit, 0.19 pesos at
// 58.75). A line of quantity 0 keeps `converted`, its saved price converted.
double FittedUnitPrice(const LineInCompanyCurrency& line, double quantity, double converted);

// A document's totals in its own currency, as OtraMoneda declares them.
struct EcfOwnCurrencyTotals {
    EcfTaxTotals totals;
    Money tax;    // TotalITBISOtraMoneda
    Money total;  // MontoTotalOtraMoneda
};

// Writes the OtraMoneda group of `header` (an Encabezado of any e-CF schema): the
// currency, the rate, and the totals in the document's currency, each one where the
// Totales group (`declared`, in the company's currency) writes its own; an export
// (`exportDocument`) declares everything at the 0 % rate.
template <class Header>
void WriteEcfOtherCurrency(const Header& header, const QString& currency, const DocumentRate& rate,
                           const EcfTaxTotals& declared, Money declaredTax, bool writesTaxTotal,
                           const EcfOwnCurrencyTotals& own, bool exportDocument = false)
{
    auto other = header->Get_OtraMoneda();
    other->Set_TipoMoneda(currency.trimmed());
    other->Set_TipoCambio(EcfExchangeRateText(rate));
    if (exportDocument) {
        other->Set_MontoGravadoTotalOtraMoneda(AmountText(own.total));
        other->Set_MontoGravado3OtraMoneda(AmountText(own.total));
        other->Set_TotalITBISOtraMoneda(QStringLiteral("0.00"));
        other->Set_TotalITBIS3OtraMoneda(QStringLiteral("0.00"));
    } else {
        const bool has18 = WrittenAboveZero(declared.tax18);
        const bool has16 = WrittenAboveZero(declared.tax16);
        if (WrittenAboveZero(declared.totalBase))
            other->Set_MontoGravadoTotalOtraMoneda(AmountText(own.totals.totalBase));
        if (has18)
            other->Set_MontoGravado1OtraMoneda(AmountText(own.totals.base18));
        if (has16)
            other->Set_MontoGravado2OtraMoneda(AmountText(own.totals.base16));
        if (WrittenAboveZero(declared.exempt))
            other->Set_MontoExentoOtraMoneda(AmountText(own.totals.exempt));
        if (writesTaxTotal && WrittenAboveZero(declaredTax))
            other->Set_TotalITBISOtraMoneda(AmountText(own.tax));
        if (has18)
            other->Set_TotalITBIS1OtraMoneda(AmountText(own.totals.tax18));
        if (has16)
            other->Set_TotalITBIS2OtraMoneda(AmountText(own.totals.tax16));
    }
    other->Set_MontoTotalOtraMoneda(AmountText(own.total));
}

// Writes an item's OtraMonedaDetalle: its unit price (as written), its discount
// (where `writesDiscount` and it is above 0) and its amount in the document's currency.
template <class Item>
void WriteEcfOtherCurrencyItem(const Item& item, const QString& priceText, Money discount, bool writesDiscount,
                               Money amount)
{
    auto detail = item->Get_OtraMonedaDetalle();
    detail->Set_PrecioOtraMoneda(priceText);
    if (writesDiscount && WrittenAboveZero(discount))
        detail->Set_DescuentoOtraMoneda(AmountText(discount));
    detail->Set_MontoItemOtraMoneda(AmountText(amount));
}

}  // namespace quorbit
