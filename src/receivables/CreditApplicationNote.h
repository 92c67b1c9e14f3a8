#pragma once

#include "output/RtfTemplate.h"
#include "platform/Row.h"
#include "session/SessionContext.h"

#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

namespace quorbit {

// The notarial promissory note of a credit application, filled from the business's
// template "files/pagare notarial scr.rtf" with the application as the view
// viewsolicitud_credito gives it and the customer's guarantor.

// The fifteen place-holders with their values, in replacement order, each searched
// with its trailing blank: the guarantor's name, cédula, telephone and address, the
// customer's telephone and identification as stored, the application's date
// (dd/mm/yyyy, its day, the day in words, the month's name twice, the year), the
// customer's names, the identification phrase (PromissoryNoteIdentity) and address.
// A date that is null leaves its values empty.
QList<RtfPlaceholder> CreditApplicationNoteValues(const Row& application, const Row& guarantor);

// Fills the note of application `numberText` of the current company and writes it as
// "documentos/pagare notarial <type>-<number>.rtf" under the fixed folder (rewritten
// at each print), its paper set to `pageTwips` when given; returns the document's
// path. Every occurrence of each place-holder is replaced. Refusals, after which
// nothing is written: a type or number that could name a path of its own (Refusal),
// a missing template and an application the view does not return (UserError). It only
// reads the database.
QString ImprimirPagareSCR(SessionContext ctx, const QString& documentType, const QString& numberText,
                          std::optional<QSizeF> pageTwips = {});

}  // namespace quorbit
