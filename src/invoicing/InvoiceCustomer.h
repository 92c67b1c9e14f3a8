#pragma once

#include "sales/SaleDocument.h"
#include "invoicing/InvoiceHeader.h"
#include "platform/Money.h"
#include "session/SessionContext.h"

#include <QList>
#include <QString>

namespace quorbit {

// The customer box of the invoice screen and the questions it asks about the
// customer. Every value is bound; a failing query throws DatabaseError, which the
// screen's action handler shows.

// The customer's credit file is complete: at least one personal reference
// (referencias_clientes), one guarantor (fiadores_clientes) and one job
// (clientes_trabajos) at the current company, read in that order.
bool CustomerFileComplete(SessionContext ctx, const QString& customer);

// The customer has an invoice still pending (fac_estado 'P') at the current company
// and location.
bool HasPendingInvoices(SessionContext ctx, const QString& customer);

// How a customer code typed on screen is compared with the stored one.
enum class CustomerCodeMatch {
    Exact,
    TrimmedIgnoringCase,  // both codes trimmed and lower-cased
};

// The customer has an advance to apply at the current company and location: an
// active receivable row with a balance above 0 of an invoice-class document on the
// credit side.
bool HasAdvancesToApply(SessionContext ctx, const QString& customer,
                        CustomerCodeMatch match = CustomerCodeMatch::Exact);

// An advance applied on screen belongs to another customer: the code typed differs
// from the code last accepted (both trimmed) and an applied amount is above 0.
bool AdvanceOfAnotherCustomer(const QString& typedCode, const QString& lastCode, const QList<Money>& appliedAmounts);

// What the customer exit reads of the screen beyond the document.
struct CustomerScreenState {
    QList<Money> appliedAdvances;        // the amounts applied in the advances grid
    bool interestButtonVisible = false;  // the automatic-interest button "..."
    // A customer with an invoice still pending at the location is refused (not at a
    // hardware store, not the default cash customer).
    bool refusesPendingInvoices = true;
};

// What the screen does after the customer exit ran to its end.
struct CustomerExitOutcome {
    QString focus;                   // the box the cursor goes to; empty: it moves on
    bool showInterestPanel = false;  // a credit invoice still without its financed total
};

// Leaving the customer box: checks the customer against the document type (cash or
// credit), fills the name, RNC, seller, term and NCF type, keeps the customer's
// pricing attributes and walk-in data in the document, says whether advances can be
// applied (doc.customerHasAdvances) and reloads the walk-in data of a saved cash
// invoice. Each run starts from a reset, so the last customer accepted wins.
// Refuses with the focus in "editclt_codigo", or in "editTdo_codigo" when no
// document type was typed; the term exit it runs may
// refuse in its own box.
CustomerExitOutcome CustomerExit(SessionContext ctx, SaleDocument& doc, InvoiceHeaderView& view,
                                 const CustomerScreenState& screen);

}  // namespace quorbit
