#pragma once

#include "platform/Database.h"
#include "session/CodeLookups.h"
#include "session/DocumentNumbering.h"

#include <QString>
#include <optional>

namespace quorbit {

class Tfdatamodulo;

// The fiscal receipt number: the receipt type followed by the sequence padded with
// zeros to 10 digits (E34 and 57 give E340000000057).
QString FiscalReceiptNumber(const QString& receiptType, qint64 sequence);

// Takes the next number of the sequence that the company, location and document-type
// settings select (per company or per location, per document class or per document
// type) and returns the complete fiscal receipt number; empty when the location or
// the document type issues none. The sequence row and the receipt type become 'I'.
// A sequence with an end (ncf_secuencia_final) refuses once it is used up, or once
// its expiry date (ncf_fecha_vence) has passed, with "STOP!!! Secuencia de NCF
// AGOTADA." and SilentAbort, and warns when 10 or fewer numbers remain. The row is
// locked before it is read, inside the caller's transaction (or one of its own), so
// no number is issued twice; a rolled-back save gives its number back.
QString AssignNextNcf(NumberingContext ctx, const QString& location, const QString& documentType,
                      const QString& receiptType, const QString& moduleCode, const QString& referenceType);
QString AssignNextNcf(Tfdatamodulo& dm, const QString& location, const QString& documentType,
                      const QString& receiptType, const QString& moduleCode, const QString& referenceType);

// True when the fiscal receipt number already stands on a document of any FISCAL or
// NOFISCAL location of the company that shares the current location's RNC. The
// table and column are one of the pairs (facturas, fac_ncf), (devoluciones_ventas,
// dev_ncf), (desembolsos_caja, dec_ncf); any other throws UserError.
bool NcfUsedInRncLocations(NumberingContext ctx, const QString& company, const QString& value, const QString& table,
                           const QString& column);
bool NcfUsedInRncLocations(Tfdatamodulo& dm, const QString& company, const QString& value, const QString& table,
                           const QString& column);

// The receipt type of the current company with its company's cia_ncf_cialoc; the text
// is ncf_descripcion when wanted, else the code. An empty code reads nothing and
// gives an empty result; a missing type: "Comprobante Fiscal no encontrado." and
// SilentAbort.
LookupResult FindFiscalReceiptType(NumberingContext ctx, const QString& receiptType, bool wantDescription);
LookupResult FindFiscalReceiptType(Tfdatamodulo& dm, const QString& receiptType, bool wantDescription);

// The company's sequence row of the document class and receipt type
// (clases_documentos), for its expiry date; no value when there is none.
std::optional<Row> OpenDocumentClass(Tfdatamodulo& dm, const QString& documentClass, const QString& receiptType);

// Sets the session's FiscalCopyChar1/2 from equivalencia_impresion_fiscal for the
// receipt type and copy count (and, when given, the reference receipt type); -1/-1
// and false when no row applies.
bool LoadFiscalPrintEquivalence(Tfdatamodulo& dm, const QString& receiptType, int copies,
                                const QString& referenceType);

}  // namespace quorbit
