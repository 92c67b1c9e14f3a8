#pragma once

#include "platform/Row.h"
#include "session/SessionContext.h"

#include <QSizeF>
#include <QString>

#include <optional>

namespace quorbit {

// The legal documents of a credit sale filled from the business's rich-text
// templates: the promissory note (with or without guarantor), the documents of the
// same kind named by the caller ("venta condicional") and the financing contract.
// Each routine reads the invoice of the current company and location, fills every
// place-holder of its template in one go, writes the document under "documentos" and
// returns its path. They only read: no transaction is opened and nothing is written
// to the database.
//
// Refusals, after which nothing is saved: a type that does not exist or a number
// that is not whole (Refusal); an invoice the invoice view does not return (UserError
// naming "<type>-<number>"); a missing template (UserError naming it); for the notes,
// an invoice still waiting for the posting its type makes at print time, whose
// receivables do not exist yet (Refusal: print the invoice first).

struct PromissoryNoteRequest {
    QString documentType;             // as typed on the screen
    QString numberText;               // as typed
    QString documentName;             // empty: the promissory note; "venta condicional" ...
    std::optional<QSizeF> pageTwips;  // the note's paper, set as \paperw/\paperh of the saved document
};

// The note as the standard invoice screen prints it: every place-holder but
// "@division ", "@rnclocalidad " and "@cuotasenletras ".
QString ImprimirPagare(SessionContext ctx, const PromissoryNoteRequest& r);

// The note with those three filled as well.
QString FillPromissoryNote(SessionContext ctx, const PromissoryNoteRequest& r);

// The financing contract; the request's document name is not used.
QString FillFinancingContract(SessionContext ctx, const PromissoryNoteRequest& r);

// The customer's guarantor who signs his notes: the first with a cédula (in the order
// of cédula and name); none gives an empty row.
Row PromissoryNoteGuarantor(SessionContext ctx, const QString& company, const QString& customer);

// "EL SR." for the sex "m" or "M", "LA SRA." for any other.
QString PromissoryNoteTitle(const QString& sex);

// "soltero"/"soltera" when the trimmed marital state begins with "s" or "S",
// otherwise (a blank one too) "casado"/"casada"; the ending follows the sex as the
// title does.
QString PromissoryNoteMaritalState(const QString& sex, const QString& maritalState);

// "cédula de identidad y electoral No. " and the cédula as stored when the trimmed
// cédula begins with a digit; "Pasaporte No. " and the stored value otherwise.
QString PromissoryNoteIdentity(const QString& cedula);

}  // namespace quorbit
