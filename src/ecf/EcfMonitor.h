#pragma once

#include "ecf/EcfIssueValues.h"
#include "platform/Database.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

namespace quorbit {

class Prompt;
class SqlDialect;
class Tfdatamodulo;

// The e-CF monitor's routines: the list of state records (Ecf_Estados) and what the
// monitor does with one of them. No widgets here; the window reads its controls into
// these values and shows what comes back.

// The state items of the monitor's filter, in the order of its list.
enum class EcfStateFilter {
    Sent = 0,                 // "Enviados"
    Rejected = 1,             // "Rechazados"
    Accepted = 2,             // "Aceptados"
    InProcess = 3,            // "En Procesos"
    AcceptedConditional = 4,  // "Aceptados Condicional"
    Pending = 5,              // "Pendientes"
    All = 6,                  // "Todos"
    SequenceUsed = 7,         // "Secuencia utilizada": the authority's code 1209
    InvalidExpiry = 8,        // "Fecha vence inválida": its code 145
};

// The captions of the state items, by their number.
QStringList EcfStateFilterCaptions();

// What "Buscar" filters by, as typed; a blank text adds no condition.
struct EcfMonitorFilter {
    QString company;
    QString locationRnc;       // the RNC whose e-CF locations are listed
    QString location;          // blank: every such location
    QDate from;                // null: no lower bound
    QDate to;                  // null: no upper bound (the whole day is included)
    QString documentType;
    QString documentNumber;    // a whole number, or blank
    QString receiptType;       // the fiscal receipt class, "E31"
    QString encf;              // the e-NCF, or a part of the invoice's concept by substitute
    bool bySubstitute = false;
    QString customerName;      // a part of the name
    EcfStateFilter state = EcfStateFilter::All;
};

struct SqlStatement {
    QString sql;
    QVariantList params;
};

// How the list query reads ecf_estados.
enum class EcfMonitorAccess {
    Planner,    // as the engine's planner chooses
    WholeTable, // on SQLite, never by the date index: straight through the table
                // (NOT INDEXED), or along the e-NCF index for a typed e-NCF and for
                // a page of the list (in the list's order, up to the page's end)
};

// The list query: every condition bound, flags and texts compared without regard to
// case on every engine, LIKE patterns escaped, ordered by e-NCF and then by the
// record's id (records without e-NCF share a blank one). A record comes with
// the columns the grid shows and the monitor's actions read (keys, e-NCF, state,
// message, trackid, stamp URL and security code), not every column of the table. A
// document number that is not a whole number throws UserError.
SqlStatement EcfMonitorQuery(const SqlDialect& dialect, const EcfMonitorFilter& filter,
                             EcfMonitorAccess access = EcfMonitorAccess::Planner);
// One page of the list query: at most `rows` records from record `offset` (counted
// from 0) on, in the list's order, which the id makes total: consecutive pages
// neither repeat nor skip a record.
SqlStatement EcfMonitorPageQuery(const SqlDialect& dialect, const EcfMonitorFilter& filter, EcfMonitorAccess access,
                                 int offset, int rows);
// The access ListEcfStates takes on `db`. SQLite keeps no statistics of how many records
// a date range holds and walks the (company, date) index for any range, fetching the
// records one by one in date order; over a large share of the company's records that
// costs several times a read of the whole table. So on SQLite a search without a key
// (document number) whose dates cover more than a tenth of the span of the company's
// records reads the whole table; any other search is left to the planner.
// With `pageRows`, the rows of the first page of a list read a page at a time, the
// choice is that of the page: along the e-NCF index a page ends after about
// pageRows x span / range records, in the table's order; along the date index every
// record of the range is read out of the table's order and sorted, some four times
// the cost of a record walked. The index that costs less takes the page.
EcfMonitorAccess EcfMonitorAccessFor(Database& db, const EcfMonitorFilter& filter, int pageRows = 0);
QList<Row> ListEcfStates(Database& db, const EcfMonitorFilter& filter);

// The company's e-CF locations under that RNC (printing 'NOFISCAL' or 'FISCAL',
// par_loc_ecf 'S'), in code order, each with codigo_descripcion "[code] description".
QList<Row> EcfMonitorLocations(SessionContext ctx, const QString& rnc);

// The period of the automatic re-check for the company's cia_frecuencia_envio hours:
// one hour for 0 or less, never more than the longest interval a timer takes.
int EcfMonitorPeriodMs(qint64 hours);
// The current company's cia_frecuencia_envio (0 when missing).
qint64 ReadEcfSendFrequencyHours(SessionContext ctx);

// The first missing e-CF setting of the monitor's location, as the message to show;
// empty when all four are set.
QString EcfMonitorSettingsProblem(const EcfLocationSettings& settings);

// The fac_estado of the authority's state words: '1' "Aceptado", '2' "Rechazado",
// '3' "En Proceso", '4' "Aceptado Condicional" (any case, blanks around); empty for
// any other words.
QString EcfStateCodeOfWords(const QString& words);

// The stamp URL shown for a row: the stored URL trimmed, with the security code after
// it when it ends in "=".
QString EcfMonitorStampUrl(const Row& row);
// True for an http or https address with a host: the only kind the monitor opens.
bool IsWebAddress(const QString& url);

// One state check of a listed row at the tax authority (seed, token, status). Every
// message goes through `prompt`; the monitor's automatic mode passes one that writes
// to its panel instead of showing a box.
struct EcfStateCheck {
    enum class Outcome {
        Refused,      // the row is accepted already: nothing asked
        NoSeed,       // the seed could not be fetched or signed
        NoToken,      // the token step failed: the status was not asked
        NoStatus,     // the status query failed or did not answer 200
        Unchanged,    // the authority repeats the stored state
        Updated,      // the new state, message and code were stored
        StoreFailed,  // the new state could not be stored (rolled back)
    };
    Outcome outcome = Outcome::Refused;
    QString stateText;
    QString message;
    QString resultLine;  // "Estado->:..." of an answered query, for Memo1
};

// `settings` and `urls` are the monitor's (its location's certificate and folder).
EcfStateCheck CheckEcfState(SessionContext ctx, const Row& row, const EcfLocationSettings& settings,
                            const EcfServiceUrls& urls, Prompt& prompt, const EcfStatusPanel& panel = {});

// Hand-over of a document to the window that re-sends or re-numbers it.
enum class EcfHandOverAction { Resend, Renumber };

struct EcfHandOver {
    QString documentType;
    qint64 number = 0;
    QString location;     // the document's location
    QString windowClass;  // empty: no window is opened for it
};

// A document typed into the monitor's type and number boxes, at `location`.
struct EcfTypedDocument {
    QString documentType;
    QString numberText;
    QString location;
};

// The refusals of a state record before a hand-over: one sent and accepted, in
// process or accepted with conditions ("STOP!!! Estatus actual no permitido para esa
// operacion."); for a re-send, one without e-NCF. Throws Refusal.
void CheckEcfHandOverAllowed(const Row& row, EcfHandOverAction action);

// The hand-over of a listed row: the refusals above, then the window by the
// document type's tdo_tipo (returns and credit notes are re-sent by hand only).
EcfHandOver PrepareEcfHandOver(SessionContext ctx, const Row& row, EcfHandOverAction action, bool automatic);
// The same for a typed document: its number must be whole (UserError), and its state
// record, when it has one, is refused as a listed row would be.
EcfHandOver PrepareEcfHandOver(SessionContext ctx, const EcfTypedDocument& typed, EcfHandOverAction action,
                               bool automatic);

// Runs `step` on each row in order. A row whose step throws is reported through
// `report` (its text) and the pass goes on with the next one; a silent abort is
// reported as the row's document.
void ForEachEcfRow(const QList<Row>& rows, const std::function<void(const Row&)>& step,
                   const std::function<void(const Row&, const QString&)>& report);

// The state flip of a row: an administrator only, after a Yes/No question (No by
// default), fac_estado '1' becomes '2' and any other '1', with an audit row holding
// the old and new state. Returns the new state, or nothing when not confirmed.
// A user who is not an administrator gets a Refusal.
std::optional<QString> FlipEcfState(Tfdatamodulo& dm, const Row& row);

}  // namespace quorbit
