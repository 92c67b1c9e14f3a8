#pragma once

#include "preinvoices/DeliveryNoteSearch.h"
#include "session/SessionContext.h"

#include <QString>

namespace quorbit {

// The texts the delivery-note report takes from a note's line besides its columns.

// The customer block of the page header.
struct DeliveryNoteCustomer {
    QString name;
    QString address;
    QString description;  // the address's description
    QString phone;
};

// A cash sale (the invoice's type does not post to receivables) takes the invoice's
// walk-in buyer: the name, followed by " APODO: " and the nickname when there is one,
// and the buyer's address, description and telephone. A credit sale takes the
// customer master's name and surname, with " (" nickname ")" (the invoice's nickname,
// else the master's), the invoice's address, description and telephone, the master's
// filling those left blank, and " Celular: " and the mobile number after the
// telephone. A non-blank address of the note replaces the walk-in buyer's, and fills a
// blank address of either.
DeliveryNoteCustomer DeliveryNoteCustomerOf(SessionContext ctx, const DeliveryNoteLine& line);

// The observations label: "COMPLETIVO: $" and the completion amount with its due date,
// or, when the invoice also has an unpaid down payment (which wins), "INICIAL
// PENDIENTE: $" and that amount with its due date; empty without either.
QString DeliveryNoteObservations(const DeliveryNoteLine& line);

}  // namespace quorbit
