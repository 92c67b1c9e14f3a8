#pragma once

#include "platform/Row.h"
#include "session/SessionContext.h"

namespace quorbit {

// The one writer of customer follow-up notes (nota_cliente): the notes window and the
// invoice's sale agreement both store their notes here, so that every note keeps the
// same rules. Both routines join the caller's transaction or run in one of their own,
// so the number is taken inside the transaction that stores the note.
//
// Rules of every note written:
// - the note date and the commitment date are dates without time;
// - a note numbered below 1 takes the next number of the company counter "CRM" (the
//   counter is created when missing);
// - a blank reference becomes the note type + "-" + the number ("3-120").

// Stores a new note of the current company: `ncl_codigo` from "CRM" when below 1,
// `ncl_estado` 'A' (a note is born active), `usr_codigo` the current user (its author).
// Only columns of the table are written; `note` comes back as stored (its number and
// reference).
void InsertCustomerNote(SessionContext ctx, Row& note);

// Writes the columns of `note` (the table's own; the company stays) to the notes that
// match `match` (column = value each) and returns how many were changed. `note` comes
// back as stored.
int UpdateCustomerNotes(SessionContext ctx, const Row& match, Row& note);

}  // namespace quorbit
