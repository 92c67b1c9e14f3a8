#pragma once

#include "output/ReportDocument.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace quorbit {

// The monthly filings of the sales to the tax authority: the 607 (the period's sales
// with their fiscal numbers and payment forms) and the 608 (the voided fiscal numbers)
// as text files in the authority's current layout, and the annex of the IT-1 return
// as a report. They only read.

// The choices of the window that the files read.
struct FiscalFilingRequest {
    QDate from, to;                    // "Desde Fecha", "Hasta Fecha"
    QStringList companies;             // the companies chosen (codes), already limited to the user's
    QStringList locations;             // empty: all
    QString documentClass;             // empty: all
    QString cancellationType;          // "01".."10" for the 608; empty: none chosen
};

// What a run wrote, for the closing message.
struct FiscalFilingResult {
    QString path;          // the file written
    int lines = 0;         // the detail lines written
    QString message;       // the closing message the window shows
};

// The 607 of the period, "607-" + yyyymm of `to`, under "documentos" of the fixed
// folder. Throws UserError (a bad date, a file that cannot be written) or Refusal
// (nothing to file).
FiscalFilingResult Get607(SessionContext ctx, const FiscalFilingRequest& request);
// The 608 of the period's voided invoices, "608" + yyyymmdd of `to`.
FiscalFilingResult Get608(SessionContext ctx, const FiscalFilingRequest& request);
// The IT-1 annex of the month of `request.to`, rendered (the window previews or prints
// it with PreviewReport/PrintReport of src/output/ui/ReportPrinting).
ReportDocument GetAnexoIT1(SessionContext ctx, const FiscalFilingRequest& request);

}  // namespace quorbit
