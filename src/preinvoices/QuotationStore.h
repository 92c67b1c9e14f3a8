#pragma once

#include "preinvoices/Quotation.h"
#include "platform/Row.h"
#include "session/SessionContext.h"

#include <QList>
#include <QString>
#include <optional>

namespace quorbit {

// The quotation's storage: the one writer of cotizaciones and cotizaciones_detalle,
// the one reader the screen's load and the print share, and the close. Every value is
// bound. Routines that run in a transaction show nothing: they throw Refusal (the
// caller rolls back, then shows it) and the caller shows the outcome afterwards.

// A quotation as the load and the print read it: the header with the company,
// location, document type, customer RNC, seller, adviser and term names and the
// name of the user who made it (usr_nombre), and its lines in item order with the
// article's reference, tax flag and printed description (descripcion_articulo).
// Customer, seller, term and articles are joined loosely: a quotation whose customer
// or article has gone is still found.
struct QuotationRecord {
    Row header;
    QList<Row> lines;
};
std::optional<QuotationRecord> ReadQuotationRecord(SessionContext ctx, const QString& type, qint64 number);

// "La Cotización 'CT-15' no se encuentra. Asegúrese de que ha digitado correctamente
// el tipo de documento y el número e inténtelo nuevamente."
QString QuotationNotFoundText(const QString& type, qint64 number);

// A stored quotation as the screen shows it, with the messages of its state ("Esta
// cotización está Cerrada.", "... actualizada.", "... Rechazada."): a quotation with
// any of them may be neither saved nor closed. The customer's ITBIS flag is derived
// from the customer as leaving the customer box derives it.
struct LoadedQuotation {
    Quotation quotation;
    QStringList stateMessages;
    bool editable() const { return stateMessages.isEmpty(); }
};
LoadedQuotation QuotationOfRecord(SessionContext ctx, const QuotationRecord& record);

// The checks before a save, in the screen's order, each a Refusal whose focus is the
// box to fill: seller, payment term, document type (a quotation type), date,
// currency and a rate above 0, a discount percent not below 0, every row that holds
// anything whole (CheckQuotationRowComplete, the focus that of the cell to correct),
// then every row that holds an article must have a gross above 0 (the invoice grid's messages for a line of quantity 0, or of price 0
// when it has a quantity). The customer is not required.
void CheckQuotationBeforeSave(SessionContext ctx, const Quotation& quotation);

// Whether the type is a quotation type (tdo_tipo "CV" or "CT") of the current company.
bool IsQuotationDocumentType(SessionContext ctx, const QString& type);

// Saves the quotation in one transaction (joined when one is open): a new quotation
// takes the next number of its type from the counter and is inserted with the
// creation stamps; a loaded one rewrites its own row only, with the modification
// stamps (Refusal when it has gone, or was closed, applied or rejected since).
// Lines with a gross above 0 are written as items 1..n and every other stored line
// is deleted; then the audit row ("creada" / "modificada"). Nothing stays stored on
// a failure, and the number taken goes back to the counter. Returns the number.
struct QuotationSaveResult {
    qint64 number = 0;
    bool created = false;
};
QuotationSaveResult SaveQuotation(SessionContext ctx, const Quotation& quotation);

// Closes a quotation by hand (cot_ind_cerrada 'S', the close date, the user): false
// when no such quotation exists (nothing changes).
bool CloseQuotation(SessionContext ctx, const QString& type, qint64 number);

}  // namespace quorbit
