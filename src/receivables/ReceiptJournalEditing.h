#pragma once

#include "receivables/Receipt.h"
#include "session/SessionContext.h"

namespace quorbit {

// The hand editing of a receipt's accounting grid (sgDetalleContable), as routines
// over one line. They share the disbursement window's account, cost-centre and
// debit-or-credit checks. A refusal is a Refusal whose focus is the grid column the
// cursor goes back to ("0", "2", "4"); the line is left as it was. The totals under
// the grid are JournalTotals (ReceiptJournal.h).

// Column numbers of the accounting grid.
enum ReceiptJournalColumn {
    JournalColAccount = 0, JournalColDescription = 1, JournalColCostCentre = 2, JournalColDebit = 3,
    JournalColCredit = 4
};

// Leaving column 0 with an account: a detail account of the company's catalogue,
// whose description goes into the line. Refusals "Cuenta no encontrada en el
// catalogo." and "Esta Cuenta no es tipo detalle.". A blank account is left alone.
void JournalAccountLeft(SessionContext ctx, ReceiptJournalLine& line);

// Leaving column 2 with a cost centre: it must exist for the company. Refusal
// "Centro de costo no encontrado.". A blank cost centre is left alone.
void JournalCostCentreLeft(SessionContext ctx, const ReceiptJournalLine& line);

// Enter in column 4: exactly one of debit and credit is not zero, else Refusal
// "Error al especificar debito o credito".
void JournalLineEntered(const ReceiptJournalLine& line);

}  // namespace quorbit
