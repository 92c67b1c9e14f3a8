#pragma once

#include <QString>

namespace quorbit {

class Database;

// The fiscal printers' own document numbers (NIF): the last one recorded per printer
// id (ultimo_nif) and the one of each document printed as a fiscal receipt
// (nif_factura). Every value is bound; database errors propagate.

// True when nif_factura holds a row for the document.
bool FTNIF(Database& db, const QString& company, const QString& location, const QString& documentType,
           qint64 number);

// The trimmed number stored for the printer id; a printer without a row gets one with
// an empty number (kept even when the receipt later fails) and "" is returned.
QString GetNIFAnterior(Database& db, const QString& printerId);

// Records a printed receipt: the printer's last number, and the document's nif_factura
// row. Runs in the caller's transaction and has no error handling of its own.
void InsNIF(Database& db, const QString& company, const QString& location, const QString& documentType,
            const QString& ncf, const QString& nif, const QString& printerId, qint64 number);

// facturas.fac_ind_impresa = 'S' for the invoice; in the caller's transaction.
void MarkInvoicePrinted(Database& db, const QString& company, const QString& location, const QString& documentType,
                        qint64 number);

}  // namespace quorbit
