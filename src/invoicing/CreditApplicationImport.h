#pragma once

#include "sales/SaleDocument.h"
#include "platform/Row.h"
#include "session/SessionContext.h"

#include <QList>
#include <QString>
#include <optional>

namespace quorbit {

// A customer's credit application (solicitud_credito, its key column clt_codigo
// holding the application number) brought onto a new invoice: the goods it lists
// become the invoice's lines, priced for the invoice. Every value is bound; a failing
// query throws DatabaseError.

// The application number typed into "No. Solicitud": a whole number above 0, else
// nothing.
std::optional<qint64> ParseCreditApplicationNumber(const QString& text);

// The box names no application: it is blank, or 0 (how an invoice saved without one
// stores it and reads back).
bool NoCreditApplication(const QString& text);

// Why the application may not be invoiced for `customer`, or nothing when it may:
// it does not exist, belongs to another customer, was annulled ('N'), still awaits
// approval ('P') while approval is required, or was invoiced already. An application
// invoiced by `invoice` itself (the saved invoice being saved again) may be.
std::optional<QString> CreditApplicationRefusal(SessionContext ctx, qint64 number, const QString& customer,
                                                bool approvalRequired, const InvoiceKey& invoice = {});

// The application's goods with their articles and the stock and costs of the line's
// warehouse for the line's inventory type (0 without a warehouse row); none when the
// application does not exist or lists no goods of known articles.
QList<Row> ReadCreditApplicationGoods(SessionContext ctx, qint64 number);

// One goods row as an invoice line. The price with ITBIS is the cost (last cost by
// the "U" cost method, else the average) raised by the company's ITBIS rate and the
// billing margin when a margin is set; otherwise the article's list price with the
// external posting codes, else the application's price. The line is taxed when the
// location issues NCF, the customer pays ITBIS, the article bears it and the document
// type is fiscal; with ITBIS shown apart a taxed line's net price is the price less
// the ITBIS. The stock is controlled when the document type affects stock and the
// article controls it; more quantity than stock marks the line sold without stock.
// How the goods of an application are priced on the invoice: as described above, or
// without the cost raised by the margin (the list price with the external posting
// codes, else the application's price) on a screen that never prices them by cost.
enum class CreditApplicationPricing { CostWithMargin, ListOrApplicationPrice };
SaleLine CreditApplicationLine(const Session& session, const SaleDocument& doc, const Row& goods,
                               CreditApplicationPricing pricing = CreditApplicationPricing::CostWithMargin);

// What leaving "No. Solicitud" came to.
enum class CreditApplicationResult {
    Skipped,   // an empty box, or a saved invoice on screen
    Refused,   // the message was shown and the box emptied
    Imported,  // the lines are in the document
};

struct CreditApplicationOutcome {
    CreditApplicationResult result = CreditApplicationResult::Skipped;
    QString focus;  // the box the cursor goes to after a refusal
};

// Leaving "No. Solicitud" (doc.creditApplicationNumber as typed) on a new invoice:
// without a customer, with a number that is not whole, or with an application that
// may not be invoiced, the message is shown and the box emptied, so that a refused
// application is never saved with the invoice. Otherwise the grid is replaced by the
// application's goods (and one empty row) and its credit limit and instalments are
// kept in the document. Shows its messages itself; refuses without aborting.
CreditApplicationOutcome CreditApplicationExit(SessionContext ctx, SaleDocument& doc,
                                               CreditApplicationPricing pricing = CreditApplicationPricing::CostWithMargin);

}  // namespace quorbit
