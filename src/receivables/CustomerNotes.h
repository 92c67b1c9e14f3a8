#pragma once

#include "output/ReportDocument.h"
#include "platform/BoundConditions.h"
#include "platform/Row.h"
#include "session/CodeLookups.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>
#include <utility>

namespace quorbit {

// The rules of the customer notes window ("Notas de Clientes"): which notes it lists,
// a new note's values, who may change a note, the checks before a note is stored, the
// lines it appends to the comment and the contacts, and the note's printout. The note
// itself is stored by the notes' writer (sales/CustomerNoteWriter).

// The "Estado" choice of the list and of the notes report.
enum class NoteStateFilter { Active, Closed, All };

// The customer's notes of the company, newest first, with the note type's description
// as `descripcion_status_nota`; "Activas" only 'A', "Cerradas" only 'C'.
BoundQuery CustomerNotesQuery(const QString& company, const QString& customer, NoteStateFilter state);

// A new note of the customer: the current company and location, number 0 (numbered
// when stored), the server's date, the workstation's date as commitment date, the
// current user as author, blank texts and the state 'A'.
void NewCustomerNoteDefaults(SessionContext ctx, Row& note, const QString& customer);

// Only the note's author (codes compared trimmed) may change or delete it: anyone else
// is refused "Esta nota no puede ser modificada por usted!!!".
void CheckNoteAuthor(const Row& note, const QString& currentUser);

// Before a note is stored: its type must exist, otherwise the refusal "Status de nota no
// encontrado. favor verifique." sends the cursor back to the type (dblTipo); the
// commitment date becomes `commitment` (date only) and may be at most the note date plus
// the type's `maximo_dias` days, otherwise the refusal "STOP!!! Fecha de compromiso no
// permitida." sends it back to the date (AdvDateTimePicker1).
void CheckNoteBeforeStore(SessionContext ctx, Row& note, const QDate& commitment);

// The comment's line for an article: "[code] description reference", each trimmed.
QString NoteArticleLine(const LookupResult& article);
// The contact memo's line for a related contact: "name Tel: phone Tel. Trabajo: phone".
QString NoteContactLine(const Row& contact);
// Appends a line and a line break to a memo's text.
QString AppendNoteLine(const QString& memo, const QString& line);

// The lists the note's fields choose from, as (stored value, caption) pairs, each
// starting with a blank choice: the company's active note types, its actions by
// description, every user by code (shown by name), its sellers and collectors by name.
using NoteChoiceList = QList<std::pair<QString, QString>>;
struct NoteChoices {
    NoteChoiceList types;
    NoteChoiceList actions;
    NoteChoiceList users;
    NoteChoiceList sellers;
    NoteChoiceList collectors;
};
NoteChoices ReadNoteChoices(SessionContext ctx);

// The customer's related contacts of the company, by type and name.
QList<Row> RelatedContacts(SessionContext ctx, const QString& customer);

// The note of the company, customer and number with what its printout shows: the
// company's name, the customer's name, address, description and telephone, the type's
// description, the author's name and the next step's description. The type, the next
// step and the author are looked up beside the note, so a note whose rows of those are
// missing still prints (blank there). Nothing when the note is not there.
std::optional<Row> ReadCustomerNoteForPrint(SessionContext ctx, const QString& customer, qint64 number);

// The printout of a note (Letter): the company, the type, date, number, customer,
// description, telephone and reference, the note, its author and the next step.
ReportDocument CustomerNoteReport(const Row& note);

}  // namespace quorbit
