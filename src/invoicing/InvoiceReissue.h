#pragma once

#include "platform/Database.h"
#include "session/SessionContext.h"

#include <QString>
#include <optional>

namespace quorbit {

// Sending a saved invoice's e-CF again, or under a new e-NCF, from the re-issue
// screen. Every value is bound; a failing query throws DatabaseError.

// The refusal of a new e-NCF at a location that issues no fiscal numbers: the
// invoice would be left with an empty one.
QString NoFiscalNumbersText();

struct ReplacedEcfNumber {
    QString encf;      // the new e-NCF
    QString previous;  // the invoice's e-NCF before
    bool nearEnd = false;  // 10 or fewer numbers remain in the sequence
};

// Gives the invoice `documentType` / `number` of the current company and location
// the next free e-NCF of `receiptType`, inside the caller's transaction (or one of
// its own). `receiptTypeRow` is the receipt type as FindFiscalReceiptType read it
// (ncf_ind_credito_fiscal, cia_ncf_cialoc), looked up before the transaction. The
// number comes from class 'FT' of the company's sequence when numbering is by
// company and the location prints FISCAL or NOFISCAL, else of the location's; a
// number already standing on an invoice of the RNC's locations is skipped and stays
// used up (checked for tax-credit types and FISCAL / NOFISCAL locations only). The
// invoice gets it as fac_ncf and "Este eNCF sustituye el " with the previous one as
// fac_concepto. Throws Refusal at a location that issues no fiscal numbers, "STOP!!!
// Secuencia de NCF AGOTADA." for a used-up sequence, and UserError "Transacción no
// encontrada.!" for a missing invoice: the caller rolls back.
ReplacedEcfNumber ReplaceInvoiceEcfNumber(SessionContext ctx, const QString& documentType, qint64 number,
                                          const QString& receiptType, const Row& receiptTypeRow);

}  // namespace quorbit
