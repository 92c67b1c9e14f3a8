#pragma once

#include "sales/SaleDocument.h"

#include <QDate>
#include <QString>

namespace quorbit {

// What the payment-method rules need to know of the sale being paid: its currency
// and rate, its date, and which saved sale its payments belong to.
struct PaymentTerms {
    QString currency;        // the sale's currency; empty: the company's
    double rate = 1;         // company-currency units per sale-currency unit
    QDate date;              // the sale's date: the day of the currency rates
    InvoiceKey sale;         // the sale on screen: the loaded one, else the type and number typed
    QString documentType;    // the document type on screen
};

// The payment terms of the invoice on screen. Its payments are those of the
// invoice loaded into the screen, else of the type and number on the screen (a new
// invoice has number 0).
PaymentTerms PaymentTermsOf(const SaleDocument& doc);

}  // namespace quorbit
