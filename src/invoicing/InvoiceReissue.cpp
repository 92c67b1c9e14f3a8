/*
 * Puts the next fiscal number on a saved invoice and keeps the replaced one in the invoice's
 * concept. ReplaceInvoiceEcfNumber refuses a location without fiscal numbers first, then takes the
 * number, reads the invoice and updates it under one Transaction, so that the number and the
 * invoice change together. The location's print type and the receipt type's row decide whose
 * sequence is used and whether numbers already in use are looked for.
 */
#include "invoicing/InvoiceReissue.h"

#include "platform/Errors.h"
#include "session/FiscalNumbering.h"

namespace quorbit {

namespace {

bool PrintsFiscalReceipts(const QString& printType)
{
    const QString type = printType.trimmed().toUpper();
    return type == QLatin1String("FISCAL") || type == QLatin1String("NOFISCAL");
}

}  // namespace

QString NoFiscalNumbersText()
{
    return QStringLiteral("STOP!!! Esta localidad no emite comprobantes fiscales: no se puede cambiar el eNCF de "
                          "esta factura.");
}

ReplacedEcfNumber ReplaceInvoiceEcfNumber(SessionContext ctx, const QString& documentType, qint64 number,
                                          const QString& receiptType, const Row& receiptTypeRow)
{
    const Session& s = ctx.session;
    if (!s.LocationIssuesNcf)
        throw Refusal(NoFiscalNumbersText());
    Database& db = ctx.db;
    Transaction tx(db);

    const bool fiscalPrint = PrintsFiscalReceipts(s.LocationPrintType);
    const bool byCompany = receiptTypeRow.text("cia_ncf_cialoc").trimmed().toUpper() == QLatin1String("C");
    // Only numbers that give a tax credit, or that a fiscal-printing location hands
    // out, can already stand on another invoice of the same RNC.
    const bool checkInUse = receiptTypeRow.flag("ncf_ind_credito_fiscal") || fiscalPrint;

    FiscalNumberRequest request;
    request.documentClass = QStringLiteral("FT");
    request.receiptType = receiptType;
    // Both conditions are needed to leave the location's sequence: "C" at a FISCAL location gives
    // false, while "C" at a location with another print type gives true.
    request.perLocation = !(byCompany && fiscalPrint);
    request.location = s.CurrentLocation;
    if (checkInUse) {
        request.usedTable = QStringLiteral("facturas");
        request.usedColumn = QStringLiteral("fac_ncf");
    }
    const TakenFiscalNumber taken = TakeFiscalNumber(ctx, request);
    ReplacedEcfNumber result;
    result.encf = taken.ncf;
    result.nearEnd = taken.nearEnd;

    const std::optional<Row> invoice =
        db.row(QStringLiteral("SELECT fac_ncf FROM facturas WHERE cia_codigo = ? AND loc_codigo = ? AND "
                              "tdo_codigo = ? AND fac_codigo = ?"),
               {s.CurrentCompany, s.CurrentLocation, documentType, number});
    // The number is already taken here, so a missing invoice must leave by the throw, before
    // tx.commit() is reached.
    if (!invoice)
        throw UserError(QStringLiteral("Transacción no encontrada.!"));
    // Must be read before the UPDATE, which overwrites fac_ncf.
    result.previous = invoice->text("fac_ncf");
    db.execute(QStringLiteral("UPDATE facturas SET fac_concepto = ?, fac_ncf = ? WHERE cia_codigo = ? AND "
                              "loc_codigo = ? AND tdo_codigo = ? AND fac_codigo = ?"),
               {QStringLiteral("Este eNCF sustituye el ") + result.previous, result.encf, s.CurrentCompany,
                s.CurrentLocation, documentType, number});
    tx.commit();
    return result;
}

}  // namespace quorbit
