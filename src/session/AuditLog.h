#pragma once

#include "session/SessionContext.h"

#include <QString>
#include <functional>

class QSqlRecord;

namespace quorbit {

class Tfdatamodulo;

// Where audit rows are copied besides the main database: the vendor's support desk,
// whose connection is opened on first use (nullptr when it is not configured). The
// data module owns one and hands it out in its SessionContext.
class AuditService {
public:
    explicit AuditService(std::function<Database*()> supportDesk = {}) : m_supportDesk(std::move(supportDesk)) {}
    Database* supportDesk() const { return m_supportDesk ? m_supportDesk() : nullptr; }

private:
    std::function<Database*()> m_supportDesk;
};

// Writes one audit row (proceso_ejecutado): the process word, the document type,
// the number as the decimal text of an integer ("0" without a document), a comment
// and whether the row is to be notified. Joins the open transaction of the main
// connection (a savepoint keeps its own failure from spoiling that transaction) or
// runs and commits its own. A notified row (notify, and program version 13 or later)
// is also copied to the support desk, when one is configured, with the division's
// recipients; both rows carry the date and time of the main database's server. Never
// raises: a lost audit row is accepted and logged (qWarning). Afterwards the
// session's AuditBefore, AuditAfter and DocumentEditMode are cleared.
void LogProcess(SessionContext ctx, const QString& proceso, const QString& tdoCodigo, const QString& numero,
                const QString& comentario, bool notify);
// The same from the data module, which may have no main database yet (the entry and
// exit of the program): then only the session's audit images are cleared.
void LogProcess(Tfdatamodulo& dm, const QString& proceso, const QString& tdoCodigo, const QString& numero,
                const QString& comentario, bool notify);

// The database server's date ("dd/mm/yyyy") and time ("hh:mm:ss", 24-hour), read on
// every call. Database errors propagate.
QString ServerDate(SessionContext ctx);
QString ServerTime(SessionContext ctx);

// A row as one text: "name : value" for every column in order, joined by " | "; the
// before and after images of the audit row.
QString RecordAsText(const QSqlRecord& record);

}  // namespace quorbit
