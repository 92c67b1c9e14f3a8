#pragma once

#include "platform/Database.h"
#include "session/CodeLookups.h"
#include "session/SessionContext.h"

#include <QString>
#include <optional>

namespace quorbit {

class Notices;

// The digits behind the receipt type of a fiscal receipt number: 10 for an e-NCF
// (a type of the series "E", 13 characters in all), 8 for an older series ("B01",
// 11 characters in all).
int FiscalSequenceDigits(const QString& receiptType);

// The fiscal receipt number: the receipt type followed by the sequence padded with
// zeros to the digits of its series (E34 and 57 give E340000000057, B04 and 57 give
// B0400000057).
QString FiscalReceiptNumber(const QString& receiptType, qint64 sequence);

// Whether a stored fiscal receipt number has the form of its series: letters and
// digits only, 13 characters for an e-NCF ("E…"), 11 for an older series ("B…").
bool HasFiscalNumberForm(const QString& number);

// The sequence a fiscal receipt number is taken from, chosen by the company,
// location, document type and receipt type settings.
struct NcfSequenceSource {
    bool issues = false;      // false: the location or the document type issues none
    QString receiptType;
    int place = 0;            // which of the four places keeps the sequence
    QVariantList key;         // the key of its row there
    bool markTypeInUse = false;  // the receipt type is not marked 'I' yet
    // The codes the settings were read for, and every stored value the choice
    // depended on, as one text.
    QString company, location, documentType, referenceType;
    QString facts;
    // The settings were kept from an earlier read: the number is taken only while
    // they still give `facts`, else they are read again.
    bool kept = false;
};

// Reads the settings that choose the sequence (per company or per location, per
// document class or per document type), in one statement. A save reads them before
// its transaction begins, as it reads its other settings: the sequence row is then
// locked only for the statement that takes the number, and other workstations wait
// as briefly as possible. Refusals (thrown as Refusal): "Comprobante Fiscal no
// encontrado." for an unknown receipt or reference type, "Error buscando
// Compañía/Localidad." when the location or the document type is missing.
//
// Settings that chose a sequence of a receipt type already in use are kept for the
// thread, by the codes they were read for, and given again without a statement
// (`kept`): TakeNcf takes the number only while the stored settings still give what
// was kept, in the statement that takes it, and otherwise reads them again there, so
// a change made at another workstation counts from the next number on.
NcfSequenceSource ReadNcfSequenceSource(SessionContext ctx, const QString& location, const QString& documentType,
                                        const QString& receiptType, const QString& moduleCode,
                                        const QString& referenceType);

// Takes the next number of the source's sequence and returns the complete fiscal
// receipt number, its sequence padded to the digits of its series
// (FiscalSequenceDigits); empty when the source issues none. The sequence row and the
// receipt type become 'I'. One statement locks the sequence row, increments it and
// reads it back, inside the caller's transaction (or one of its own), so no number is
// issued twice; a rolled-back save gives its number back. No setting is read here,
// unless kept settings no longer hold: they are read again (with the refusals of
// ReadNcfSequenceSource) and the number comes from the sequence they choose.
//
// Nothing is shown while the row is locked. Refusals are thrown as Refusal (the
// caller rolls back, then shows the text): the sequence place's own text when its row
// is missing, and "STOP!!! Secuencia de NCF AGOTADA." once a sequence with an end
// (ncf_secuencia_final) is used up or its expiry date (ncf_fecha_vence) has passed.
// When 10 or fewer numbers remain, "Advertencia de NCF!!! ..." is added to `notices`,
// for the caller to show after the commit.
QString TakeNcf(SessionContext ctx, const NcfSequenceSource& source, Notices& notices);

// ReadNcfSequenceSource followed by TakeNcf, for a caller that has no earlier moment
// to read the settings at (inside an open transaction they are read while it holds
// its locks).
QString AssignNextNcf(SessionContext ctx, Notices& notices, const QString& location, const QString& documentType,
                      const QString& receiptType, const QString& moduleCode, const QString& referenceType);

// The refusal of a used-up sequence and the warning given when 10 or fewer numbers
// remain.
QString ExhaustedSequenceText();
QString NearEndOfSequenceText();


// One fiscal receipt number taken: the receipt type followed by the sequence.
struct TakenFiscalNumber {
    QString ncf;           // empty only when a document-type sequence issues none
    bool nearEnd = false;  // 10 or fewer numbers remain (of any number taken)
};

// Takes the next number of the document class's own sequence of the receipt type:
// the company's (clases_documentos) or, `perLocation`, the location's
// (clases_documentos_localidad). Locked, stored and read back in one statement inside
// the caller's transaction (or one of its own), like AssignNextNcf; an expiry date is
// not looked at. The sequence is stored and given zero-padded to `width` digits: 10
// for an e-NCF, 8 for the older receipt types. Throws Refusal "STOP!!! Secuencia de
// NCF AGOTADA." past the sequence's end (the caller rolls back, which gives the
// number back) and the place's own text when its row is missing.
TakenFiscalNumber TakeNextClassNumber(SessionContext ctx, bool perLocation, const QString& location,
                                        const QString& documentClass, const QString& receiptType, int width = 10);

// Where a fiscal receipt number comes from and which numbers it passes over: the one
// request every document that takes a number fills.
struct FiscalNumberRequest {
    // A document class's own sequence (TakeNextClassNumber): the class (cld_codigo,
    // "FT", "GM"), the receipt type, the digits behind the type (10 for an e-NCF and
    // the invoice's types, 8 for the older 11-character types of the point of sale and
    // of the cash disbursements) and whether the location's sequence is used
    // (clases_documentos_localidad) rather than the company's (clases_documentos).
    QString documentClass;
    QString receiptType;
    int width = 10;
    bool perLocation = true;
    QString location;
    // The sequence row is marked in use ('I') as the number is taken; the invoice save
    // leaves the row's state alone.
    bool markSequenceInUse = true;
    // A class sequence whose row cannot be taken (missing, or no number) is refused
    // as used up ("STOP!!! Secuencia de NCF AGOTADA.", kind ExhaustedSequence), as
    // the invoice save refuses it, rather than with the place's own text.
    bool missingSequenceIsExhausted = false;

    // Instead of a class's sequence, the document type's (AssignNextNcf with these
    // codes), as returns and credit notes take theirs. Its settings may issue no
    // number: the result is then empty.
    struct DocumentTypeSequence {
        QString location, documentType, receiptType, moduleCode, referenceType;
    };
    std::optional<DocumentTypeSequence> documentTypeSequence;

    // A number already standing in this table and column at a location sharing the
    // current location's RNC is consumed and the next one taken: one of the pairs
    // NcfUsedInRncLocations allows; an empty table passes over nothing.
    QString usedTable;
    QString usedColumn;
    // The current location's loc_rnc as stored, read before the transaction; without
    // it the check reads it while the sequence row is locked.
    std::optional<QString> locationRnc;
};

// Takes the next fiscal receipt number the request names, inside the caller's
// transaction (or one of its own), passing over (and consuming) numbers already used
// at the RNC's locations. The near-end warning applies once however many numbers were
// taken; with `notices` it is also added there, once, as soon as it applies. Refusals
// are those of TakeNextClassNumber or AssignNextNcf (thrown: the caller rolls back,
// which gives every number taken back).
TakenFiscalNumber TakeFiscalNumber(SessionContext ctx, const FiscalNumberRequest& request, Notices* notices = nullptr);

// True when the fiscal receipt number already stands on a document of any FISCAL or
// NOFISCAL location of the company that shares the current location's RNC. The
// table and column are one of the pairs (facturas, fac_ncf), (devoluciones_ventas,
// dev_ncf), (desembolsos_caja, dec_ncf); any other throws UserError. The current
// location's RNC is read from localidades unless `locationRnc` gives it as stored (a
// save reads it before its transaction begins).
bool NcfUsedInRncLocations(SessionContext ctx, const QString& company, const QString& value, const QString& table,
                           const QString& column, const std::optional<QString>& locationRnc = std::nullopt);

// The receipt type of the current company with its company's cia_ncf_cialoc; the text
// is ncf_descripcion when wanted, else the code. An empty code reads nothing and
// gives an empty result; a missing type: "Comprobante Fiscal no encontrado." and
// SilentAbort. A lookup of a typed code, run outside any transaction.
LookupResult FindFiscalReceiptType(SessionContext ctx, const QString& receiptType, bool wantDescription);

// The company's sequence row of the document class and receipt type
// (clases_documentos), for its expiry date; no value when there is none.
std::optional<Row> OpenDocumentClass(SessionContext ctx, const QString& documentClass, const QString& receiptType);

// The two characters that tell the fiscal printer how many copies of a receipt type
// to print (chr1, chr2 of equivalencia_impresion_fiscal).
struct FiscalCopyChars {
    int chr1 = -1;
    int chr2 = -1;
};

// The copy characters of the receipt type and copy count (and, when given, the
// reference receipt type); nothing when no row applies.
std::optional<FiscalCopyChars> LoadFiscalPrintEquivalence(SessionContext ctx, const QString& receiptType, int copies,
                                                          const QString& referenceType);

}  // namespace quorbit
