/*
 * Draws the next fiscal receipt number for a sale and stores it on the sale's row in facturas,
 * both inside one transaction. The header row must already exist, since the number is written by
 * an update on the four columns of the sale's key.
 */
#include "sales/SaleFiscalNumber.h"

#include "platform/Database.h"
#include "schema/BaseSchema.h"
#include "session/FiscalNumbering.h"

namespace quorbit {

void WriteSaleFiscalNumber(Database& db, const SaleKey& sale, const QString& number)
{
    db.update(BaseTable("facturas"),
              {{"cia_codigo", sale.company},
               {"loc_codigo", sale.location},
               {"tdo_codigo", sale.documentType},
               {"fac_codigo", sale.number}},
              {{"fac_ncf", number}});
}

QString AssignSaleFiscalNumber(SessionContext ctx, const SaleKey& sale, const SaleFiscalNumbering& numbering,
                               Notices& notices)
{
    FiscalNumberRequest request;
    request.documentClass = QStringLiteral("FT");
    request.receiptType = numbering.receiptType.trimmed();
    request.perLocation = !numbering.byCompany;
    request.location = sale.location;
    request.width = numbering.width;
    request.markSequenceInUse = false;
    request.missingSequenceIsExhausted = true;
    if (numbering.skipNumbersUsedAtRncLocations) {
        // The search for numbers already used is asked for by naming the table and column to look
        // in; without the option these fields keep their defaults.
        request.usedTable = QStringLiteral("facturas");
        request.usedColumn = QStringLiteral("fac_ncf");
        request.locationRnc = numbering.locationRnc;
    }
    Transaction tx(ctx.db);
    const QString number = TakeFiscalNumber(ctx, request, &notices).ncf;
    WriteSaleFiscalNumber(ctx.db, sale, number);
    tx.commit();
    return number;
}

}  // namespace quorbit
