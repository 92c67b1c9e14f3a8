#pragma once

#include "platform/Database.h"
#include "platform/Money.h"
#include "session/CurrencyConversion.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace quorbit {

// The forms of payment an invoice declares to the tax authority (the e-CF's
// FormaPago codes), computed once for the e-CF and for the monthly sales file.

// FormaPago codes: 1 cash, 2 cheque/transfer/deposit, 3 card, 4 sale on credit,
// 5 bonds or gift certificates, 6 exchange, 7 credit note, 8 other.
constexpr int kEcfCashForm = 1;
constexpr int kEcfCreditSaleForm = 4;
constexpr int kEcfOtherForm = 8;

// The form-of-payment code of the e-CF for a payment method's kind (formas_pago.fpa_tipo).
int PaymentFormCode(const QString& kind);

struct EcfPaymentForm {
    int code = kEcfOtherForm;
    Money amount;
    QString currency;  // the payment's own currency and rate, as the save stored them
    double rate = 1;
};

// What an invoice's declared forms are made of, as saved: a credit document's down
// payment (its financing's initial payment, in the invoice's currency, and the code
// of the method it was paid with), any other document's payments in the order they
// were entered.
struct InvoicePayments {
    bool creditDocument = false;  // the document type's tdo_afecta_cxc is 'S'
    Money downPayment;
    int downPaymentCode = kEcfCreditSaleForm;
    QList<EcfPaymentForm> payments;
};

// The saved payments of one invoice (facturas_formas_pago, or facturas_desglose for a
// credit document).
InvoicePayments ReadInvoicePayments(Database& db, const QString& company, const QString& location,
                                    const QString& documentType, qint64 number, bool creditDocument);

// The saved payments of every invoice of a company dated in [from, to], read in one
// statement and handed to `each` one at a time as they are read (a month may hold
// hundreds of thousands; `each` runs no statement, as the reading holds the
// connection), in no particular order: each with its invoice's key and its item
// (`downPayment` true for a financing's initial payment, whose currency is the
// invoice's).
struct SavedPaymentRow {
    QString location;
    QString documentType;
    qint64 number = 0;
    int item = 0;
    bool downPayment = false;
    EcfPaymentForm form;
};
void ReadPeriodPayments(Database& db, const QString& company, QDate from, QDate to,
                        const std::function<void(SavedPaymentRow&&)>& each);

// The forms as the e-CF declares them, in the company's currency, adding up to
// `total` (the document's total in the company's currency):
// - a credit document declares its down payment with the code of the method it was
//   paid with, and the rest as a sale on credit;
// - any other declares its payments as they were entered, each converted from its
//   own currency at its own rate (one in the company's currency as it stands); the
//   payments of a cash sale cover it (the save sees to it), so when any was converted,
//   or the document is in another currency (its total the sum of its lines' peso
//   figures), the largest takes the cents the conversions leave over or short.
// `currency` and `rate` are the invoice's; `date` its date.
QList<EcfPaymentForm> DeclaredPaymentForms(Database& db, const InvoicePayments& saved, const QString& currency,
                                           const QString& companyCurrency, const DocumentRate& rate, QDate date,
                                           Money total);

}  // namespace quorbit
