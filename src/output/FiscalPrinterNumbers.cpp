/*
 * Keeps the fiscal numbers of printers and documents in two tables through bound SQL. A receipt
 * reads first, checking whether the document already has a number and making sure the printer has
 * its row, and writes once the printer has issued a number. The functions share no state beyond
 * the database handle, so the order of calls is the caller's to keep.
 */
#include "output/FiscalPrinterNumbers.h"

#include "platform/Database.h"

namespace quorbit {

bool FTNIF(Database& db, const QString& company, const QString& location, const QString& documentType,
           qint64 number)
{
    // Only the presence of a row counts: a document recorded under another printer id also gives
    // true.
    return db.row(QStringLiteral("SELECT id_impresora FROM nif_factura WHERE cia_codigo = ? AND loc_codigo = ? "
                                 "AND tdo_codigo = ? AND fac_codigo = ?"),
                  {company, location, documentType, number})
        .has_value();
}

QString GetNIFAnterior(Database& db, const QString& printerId)
{
    const auto row = db.row(QStringLiteral("SELECT nif FROM ultimo_nif WHERE id_impresora = ?"), {printerId});
    if (row)
        return row->text("nif").trimmed();
    db.execute(QStringLiteral("INSERT INTO ultimo_nif (id_impresora, nif) VALUES (?, ?)"), {printerId, QString()});
    return QString();
}

void InsNIF(Database& db, const QString& company, const QString& location, const QString& documentType,
            const QString& ncf, const QString& nif, const QString& printerId, qint64 number)
{
    // An UPDATE without a matching row changes nothing, so GetNIFAnterior must have created this
    // printer's row beforehand.
    db.execute(QStringLiteral("UPDATE ultimo_nif SET nif = ? WHERE id_impresora = ?"), {nif, printerId});
    db.execute(QStringLiteral("INSERT INTO nif_factura (cia_codigo, loc_codigo, tdo_codigo, fac_codigo, ncf, nif, "
                              "id_impresora) VALUES (?, ?, ?, ?, ?, ?, ?)"),
               {company, location, documentType, number, ncf, nif, printerId});
}

void MarkInvoicePrinted(Database& db, const QString& company, const QString& location, const QString& documentType,
                        qint64 number)
{
    db.execute(QStringLiteral("UPDATE facturas SET fac_ind_impresa = ? WHERE cia_codigo = ? AND loc_codigo = ? "
                              "AND tdo_codigo = ? AND fac_codigo = ?"),
               {QStringLiteral("S"), company, location, documentType, number});
}

}  // namespace quorbit
