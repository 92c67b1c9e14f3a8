#pragma once

#include "sales/SaleRows.h"
#include "session/SessionContext.h"

#include <QString>
#include <optional>

namespace quorbit {

class Database;
class Notices;

// Where a sale's fiscal receipt number comes from and how it is checked.
struct SaleFiscalNumbering {
    QString receiptType;           // ncf_codigo of the sale ("B01", "E31")
    // The company's class-FT sequence (clases_documentos) instead of the location's
    // (clases_documentos_localidad).
    bool byCompany = false;
    // A number already standing on a sale of a location that shares the RNC is
    // skipped (consumed) and the next one taken.
    bool skipNumbersUsedAtRncLocations = false;
    // The current location's loc_rnc as stored, read before the save's transaction;
    // without it the check reads it while the sequence row is locked.
    std::optional<QString> locationRnc;
    // The digits behind the type: 10 for an e-NCF, 8 for an older type ("B01").
    int width = 10;
};

// Takes the next fiscal receipt number of the sale's sequence and writes it on the
// sale's header (facturas.fac_ncf); returns it ("E310000000042"). The sequence is
// advanced and read back by one statement, so two sales never get one number, and a
// rollback gives it back. A sequence with ten numbers or fewer left adds the near-end
// warning to `notices` (once); past its end: Refusal "STOP!!! Secuencia de NCF
// AGOTADA." of the kind ExhaustedSequence. Joins the caller's transaction.
QString AssignSaleFiscalNumber(SessionContext ctx, const SaleKey& sale, const SaleFiscalNumbering& numbering,
                               Notices& notices);

// Writes a fiscal receipt number taken for the sale on its header (facturas.fac_ncf).
void WriteSaleFiscalNumber(Database& db, const SaleKey& sale, const QString& number);

}  // namespace quorbit
