#pragma once

#include "session/SessionContext.h"

#include "platform/Database.h"

#include <QDate>
#include <QString>
#include <optional>

namespace quorbit {

class Tfdatamodulo;

// Result of a code lookup: the description the screen shows beside the code (empty
// when the code does not exist, or the fixed text some lookups give then) and the
// row found, whose further columns the caller may read.
struct LookupResult {
    QString text;
    std::optional<Row> row;

    bool found() const { return row.has_value(); }
    QVariant value(const QString& column) const { return row ? row->value(column.toLower()) : QVariant(); }
    operator QString() const { return text; }
};

// Codes are compared as typed, bound as values: a code holding quotes is just a code.
// Company-bound tables are read for the session's CurrentCompany. The reaction to a
// missing code is fixed per routine: nothing, an information message (the routine
// then returns the empty text), or a UserError carrying the text.

LookupResult FindTransportVehicle(SessionContext ctx, const QString& code);
LookupResult FindCashRegister(SessionContext ctx, const QString& code);  // at CurrentLocation
LookupResult FindCostClass(SessionContext ctx, const QString& code);
LookupResult FindCustomerGroup(SessionContext ctx, const QString& code);
// The row of that location of the current company (localidades), when both exist.
// A plain lookup: the session stays as it is (the location the session works at
// changes only through the company/location choice and LocationScope).
std::optional<Row> FindCompanyLocation(SessionContext ctx, const QString& location);
LookupResult FindDocumentType(SessionContext ctx, const QString& code);
// A second document type held at the same time as the first.
LookupResult FindDocumentTypeAdo(SessionContext ctx, const QString& code);
LookupResult FindPaymentTerm(SessionContext ctx, const QString& code, bool mustExist);
// The data module's warehouse query, so its access check applies while checkAccess.
LookupResult FindWarehouse(Tfdatamodulo& dm, const QString& code, bool checkAccess);
LookupResult FindArticle(SessionContext ctx, const QString& code);  // CurrentInventoryType
// The data module's location query, with its access check.
LookupResult FindLocation(Tfdatamodulo& dm, const QString& code, bool showMessage);
LookupResult FindProvince(SessionContext ctx, const QString& company, const QString& code);
// A missing sector gives the text "Sector no valido." (no message).
LookupResult FindSector(SessionContext ctx, const QString& company, const QString& province, const QString& sector);
LookupResult FindCustomerType(SessionContext ctx, const QString& code, bool showMessage);
LookupResult FindSeller(SessionContext ctx, const QString& code, bool showMessage);
LookupResult FindCollector(SessionContext ctx, const QString& code);
LookupResult FindVerifier(SessionContext ctx, const QString& code);
// Names and surnames trimmed, joined by one blank.
LookupResult FindCustomer(SessionContext ctx, const QString& code, bool showMessage);
LookupResult FindUnitOfMeasure(SessionContext ctx, const QString& code);
LookupResult FindBank(SessionContext ctx, const QString& code, bool mustExist);
LookupResult FindBankAccount(SessionContext ctx, const QString& bank, const QString& account, bool showMessage);
LookupResult FindPaymentMethod(SessionContext ctx, const QString& code, bool mustExist);
LookupResult FindDisbursementConcept(SessionContext ctx, const QString& code);
LookupResult FindAccount(SessionContext ctx, const QString& code);
LookupResult FindCustomerStatus(SessionContext ctx, const QString& code);
LookupResult FindAction(SessionContext ctx, const QString& code);
LookupResult FindNoteStatus(SessionContext ctx, int id, bool showMessage);
LookupResult FindCurrency(SessionContext ctx, const QString& code);
LookupResult FindDebitCreditConcept(SessionContext ctx, const QString& code);
LookupResult FindUser(SessionContext ctx, const QString& code);
// "DIVISION NO EXISTE!!!" when missing.
QString DivisionDescription(SessionContext ctx, const QString& code);
// The invoice row, when it exists.
std::optional<Row> FindInvoice(SessionContext ctx, const QString& company, const QString& location,
                               const QString& documentType, int number);
// Printer of the document type at the location (current company); empty when none.
QString DefaultPrinterOfDocumentType(SessionContext ctx, const QString& location, const QString& documentType);

// A conversion rate and how it applies: "*" when the pair is stored as asked (multiply),
// "/" when only the inverse pair is stored (divide); no conversion: rate 0, no operator.
struct ExchangeRate {
    double rate = 0;
    QString rateOperator;

    bool found() const { return !rateOperator.isEmpty(); }
    bool inverse() const { return rateOperator == QLatin1String("/"); }
};

// Rate of the latest conversion on or before the date (a null date: the database
// server's date); none: message and an empty rate. Callers multiply or divide
// according to the operator.
ExchangeRate GetExchangeRate(SessionContext ctx, const QString& currency, const QString& baseCurrency, QDate date);

// The same lookup without a message: none found gives an empty rate.
ExchangeRate FindExchangeRate(Database& db, const QString& currency, const QString& baseCurrency, QDate date);

}  // namespace quorbit
