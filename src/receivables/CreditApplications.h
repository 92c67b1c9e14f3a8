#pragma once

#include "platform/Money.h"
#include "platform/Row.h"
#include "session/SessionContext.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorbit {

// Credit applications (`solicitud_credito`, key company + number) with their goods
// (`solicitud_credito_articulo`, the number as an integer there). An application
// carries a copy of the customer's record, the down payment, the instalments and the
// amounts computed from its goods. States: 'P' pending (editable, at most one per
// customer), 'A' approved, 'N' annulled; 'A' and 'N' are final here.

// The amounts an application's goods give: the amount applied for is their sum, the
// amount to finance that sum less the down payment, the instalment the amount to
// finance divided by the instalments (0 without instalments), rounded to cents.
struct CreditApplicationTotals {
    Money requested;
    Money pending;
    Money instalment;
};
CreditApplicationTotals ComputeCreditApplicationTotals(Money goods, Money downPayment, int instalments);

// A new application's row: the company, 'S' pays tax, 'P', rented home 'A', the
// server's date, not invoiced, the current location, amounts 0 and as `clt_codigo`
// the number it will probably get (taken for good when stored). Refused when the
// company has no 'scr' counter.
Row NewCreditApplication(SessionContext ctx);

// The number of the customer's pending application at the current company, if any.
std::optional<QString> PendingCreditApplication(SessionContext ctx, const QString& customer);

// Copies the customer `codigo_cliente` into the application (every carried column but
// the pre-invoice reference, which is the application's own). Refused (focus
// "DBEdit19") when the company has no such customer.
void CopyCustomerIntoApplication(SessionContext ctx, Row& application);

// Refuses to edit an approved or annulled application.
void CheckCreditApplicationEditable(const Row& application);

// The checks an application passes before it is stored: a customer, a type, a
// collector and a seller (each refusal focuses its column).
void CheckCreditApplicationBeforeStore(const Row& application);

// Stores an application (new: `isNew`) in one transaction, joined when one is open:
// the checks; one pending application per customer; for a new one the next 'scr'
// number as `clt_codigo`; a pre-invoice reference that changed takes that pending
// pre-invoice over (its down payment and instalments, its lines appended, the
// pre-invoice moved from 'P' to 'A'); the amounts recomputed from the goods when there
// are any; the remarks upper-cased. Any refusal leaves nothing written.
void StoreCreditApplication(SessionContext ctx, Row& application, bool isNew);

// Opens one application of the current company; none when it does not exist.
std::optional<Row> ReadCreditApplication(SessionContext ctx, const QString& number);

// The goods of an application, in the order they were entered.
QList<Row> ReadCreditApplicationGoods(SessionContext ctx, const QString& number);

// A new goods line of the application: the default warehouse, the current inventory
// type, amounts 0.
Row NewCreditApplicationLine(const Session& session, const QString& number);

// Stores a goods line (new: `isNew`; else `key` is the line as read: company, number,
// warehouse and article) in one transaction: the warehouse must exist and be one that
// sells, the article must exist and not be on another line of the same warehouse, the
// price must be above the cost (the warehouse's average or last cost by `CostMethod`
// for a stock article, else 0); the line gets its total, cost, margin, description and
// reference, and the application its amounts. Only a pending application takes lines.
void StoreCreditApplicationLine(SessionContext ctx, Row& line, bool isNew, const Row& key = {});

// Deletes a goods line of a pending application and recomputes its amounts.
void RemoveCreditApplicationLine(SessionContext ctx, const Row& line);

// The pending application an approval acts on: refused without a number, when not
// found ("Cliente no encontrado.") or when no longer pending.
Row ApprovableCreditApplication(SessionContext ctx, const QString& number);

// Approves a pending application in one transaction: the customer gets the amount
// applied for as his credit limit and the application's remarks (at most 100
// characters; `remarks` replaces the stored ones when given), and the application
// moves from 'P' to 'A'. Returns the success text for the message window.
QString ApproveCreditApplication(SessionContext ctx, const QString& number,
                                 const std::optional<QString>& remarks = {});

}  // namespace quorbit
