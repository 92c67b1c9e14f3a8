#pragma once

#include "output/ReportDocument.h"
#include "platform/Row.h"
#include "session/SessionContext.h"

#include <QList>
#include <QString>
#include <optional>

namespace quorbit {

// The customer file: the customer with his company, location, sector and collector,
// his personal and commercial references, jobs, spouse and co-signer, each read on
// its own (a customer with two jobs still lists each reference once).
struct CustomerFile {
    Row customer;  // clientes joined with the company's and location's columns
    QString sectorDescription;     // "NO ENCONTRADO" when the customer has no sector
    QString collectorDescription;
    QList<Row> references;
    QList<Row> commercialReferences;
    QList<Row> jobs;
    std::optional<Row> spouse;
    std::optional<Row> cosigner;
};

// Reads the file of the customer of the current company; a customer that is not
// there, or whose location is not one of the company's, refuses "Cliente no
// encontrado.!".
CustomerFile ReadCustomerFile(SessionContext ctx, const QString& code);

// The credit-bureau clause: the template "clausula buro credito.txt" of the fixed
// folder's "files" (the text shipped with the sample when it is missing), every
// "nombre_compania" replaced by the company's name.
QString CreditBureauClause(const QString& companyName);

// The printout, on Letter paper: personal data, work reference, commercial and
// personal references, spouse, co-signer, the clause when asked for, and the
// signature lines.
ReportDocument CustomerFileReport(const CustomerFile& file, const QString& user, bool withClause);

}  // namespace quorbit
