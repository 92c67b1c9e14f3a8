/*
 * Copies the sale's fields as they stand, except that a key built from the typed type and number
 * has its type trimmed.
 */
#include "sales/PaymentTerms.h"

namespace quorbit {

PaymentTerms PaymentTermsOf(const SaleDocument& doc)
{
    PaymentTerms terms;
    terms.currency = doc.mon_codigo;
    terms.rate = doc.exchangeRate;
    terms.date = doc.fac_fecha;
    terms.sale = doc.loadedKey.isEmpty() ? InvoiceKey{doc.tdo_codigo.trimmed(), doc.fac_codigo} : doc.loadedKey;
    terms.documentType = doc.tdo_codigo;
    return terms;
}

}  // namespace quorbit
