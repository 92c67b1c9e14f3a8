#pragma once

#include "session/SessionContext.h"

#include <QByteArray>
#include <QString>

namespace quorbit {

// Where the credit-sale notes of an invoice come from and go to: their templates in
// the folder "files" and the filled documents in "documentos", both under the
// program's fixed folder.

struct NoteFiles {
    QString templatePath;
    QString outputPath;
};

// The promissory note (an empty document name: "pagare notarial") or the named
// document ("venta condicional") of invoice `documentType`-`numberText`: the template
// "<name>.rtf", or "<name> con garante.rtf" when the customer has a guarantor, and the
// document "pagare notarial<T>-<N>.rtf" (no blank) or "<name> <T>-<N>.rtf". The
// document type must exist and the number be whole, so that a typed type never names
// a path of its own; otherwise Refusal with the reason. "documentos" is created when
// missing.
NoteFiles PromissoryNoteFiles(SessionContext ctx, const QString& documentName, bool guarantor,
                              const QString& documentType, const QString& numberText);

// The financing contract: "contrato de financiamiento.rtf" and
// "contrato de financiamiento <T>-<N>.rtf", with the same checks.
NoteFiles FinancingContractFiles(SessionContext ctx, const QString& documentType, const QString& numberText);

// The promissory note of a credit application: the template "pagare notarial scr.rtf"
// and the document "pagare notarial <T>-<N>.rtf" of the application type `documentType`
// ("SCR") and number. The type must be letters and digits only and the number whole,
// so that neither names a path of its own; otherwise Refusal with the reason.
// "documentos" is created when missing.
NoteFiles CreditApplicationNoteFiles(const QString& documentType, const QString& numberText);

// The template's bytes; UserError naming it when it is missing or cannot be read.
QByteArray ReadNoteTemplate(const QString& path);

// Writes the filled document beside its name and renames it over it, so that a failed
// write leaves no half-written note; UserError naming the file otherwise.
void WriteNoteFile(const QString& path, const QByteArray& bytes);

}  // namespace quorbit
