#pragma once

#include "receivables/NoteOnAccount.h"
#include "sales/InstalmentOwed.h"
#include "session/SessionContext.h"

#include <QList>
#include <QString>

namespace quorbit {

// The rules of a note's application grid (11 columns: type, number, instalment, due
// date, "Pendiente", "Cargo", "Descto", "Aplicado", "Balance Actual", unused, the
// invoice's fiscal receipt number), as routines over the note value. The note window
// calls them when the cursor leaves a cell and on its keys. Like the receipt's grid
// rules, a routine shows nothing: it throws a Refusal whose focus is the grid column
// the cursor goes back to ("0", "1", "2", "7") or the amount field
// ("editNetoAplicar"); the window keeps in the row what the routine already wrote.

// Column numbers of the note's grid.
enum NoteGridColumn {
    NoteColType = 0, NoteColNumber = 1, NoteColInstalment = 2, NoteColDueDate = 3, NoteColPending = 4,
    NoteColCharge = 5, NoteColDiscount = 6, NoteColApplied = 7, NoteColBalanceAfter = 8, NoteColInvoiceNcf = 10
};

// The note's pending list ("Bal. Docmto"): the customer's open invoice instalments on
// the note's side (OpenTrsCliente; only the chosen invoice when one is), each with its
// available balance: the stored balance adjusted by the unposted applications and by
// the note's own lines on it (a credit note's NoteLineSettles lowers it, a debit
// note's raises it). One whose available balance is 0.05 or less is left out. Each
// line carries type, number, instalment, due date, the available balance as
// "Pendiente" and "Balance Actual", the reference and the invoice's fiscal number.
QList<ReceiptLine> NotePendingList(SessionContext ctx, const NoteOnAccount& note, const NoteType& type);

// Leaving column 0 with a type: upper-cased into the line; it must exist ("Documento no
// encontrado. Por favor verifique."), affect receivables ("Este documento no afecta
// CXC. Por favor verifique."), not be of class "DV" ("Documento no válido. Por favor
// verifique."); for a credit note the customer must have pending documents on the
// note's side ("Documento no definido para este cliente. Por favor verifique.").
void CheckNoteLineType(SessionContext ctx, const NoteOnAccount& note, const NoteType& type, ReceiptLine& line);

// Leaving column 1 with a number: a type is needed, and the customer's document
// ("Transacción no definida para este cliente. Por favor verifique."); takes the
// invoice's fiscal receipt number.
void CheckNoteLineNumber(SessionContext ctx, const NoteOnAccount& note, ReceiptLine& line);

// Leaving column 2 (with a number in column 1): a blank instalment is refused when the
// line's type affects promissory notes; a given one must exist. A debit note takes its
// due date and stored balance. A credit note takes its balance with the unposted
// applications netted out, refuses one that owes less than 0.05 and one whose earlier
// instalments (by due date; "INI" and "CI" never count) are not yet covered by the
// note's other lines on them and the unposted applications ("Antes debe afectar el
// pagare anterior."); "Aplicado" is cut to what the note has still to apply.
void CheckNoteLineInstalment(SessionContext ctx, NoteOnAccount& note, const NoteType& type, int row);

// What a credit note's line takes off its instalment (and off what the customer owes):
// "Aplicado", plus "Descto" when the line has no charge. On a line with a charge the
// discount comes off the charge, so the instalment falls by "Aplicado" alone.
Money NoteLineSettles(const ReceiptLine& line);

// A line's "Cargo" and "Descto": only a credit note's line on an invoice takes them; a
// debit note's line and a line refunding a down payment (a credit-side document, or the
// refund mode) are refused when either is not 0, naming the column. On a line with a
// charge the discount may not exceed it. The focus is the column refused.
void CheckNoteLineChargeAndDiscount(SessionContext ctx, const NoteOnAccount& note, const NoteType& type,
                                    const ReceiptLine& line);

// Leaving column 6 with a discount: "Balance Actual" := "Pendiente" − "Descto", or
// "Pendiente" − "Aplicado" on a line with a charge (its discount comes off the charge).
void NoteDiscountLeft(NoteOnAccount& note, int row);

// Leaving column 7: a line without an instalment takes its document's balance as
// "Pendiente"; the note needs an amount; a credit note may apply at most "Pendiente" +
// "Cargo" + 0.01 ("Este valor es mayor el balance pendiente."); then the line's
// "Balance Actual" and the note's totals, whose applied total may not exceed the
// amount ("El monto aplicado es mayor al neto a aplicar.").
void NoteAppliedLeft(SessionContext ctx, NoteOnAccount& note, const NoteType& type, int row);

// The note grid's rule of the cell (row, column) left with `value` typed: the
// document type, number and instalment, the charge, the discount and the amount applied.
void NoteCellLeft(SessionContext ctx, NoteOnAccount& note, const NoteType& type, int row, int column,
                  const QString& value);

// The applied total of the note's lines: Σ "Aplicado", plus "Cargo" − "Descto" of the
// lines whose charge is positive.
Money NoteAppliedTotal(const NoteOnAccount& note);

// Leaving the amount without distributing it: a class that applies its whole amount
// ("FT", "RE", "OI") has it all applied; otherwise the lines' applied total stays
// applied and the rest is pending.
void NoteAmountLeft(NoteOnAccount& note, const NoteType& type);

// "distribuirpago": spreads the amount over the pending list in its order into new
// lines ("Aplicado" the available balance, or what is left; "Balance Actual" lowered
// for a credit note, raised for a debit note); the totals follow. An amount not above
// 0 does nothing; a grid whose first line is not blank is refused with "No se puede
// distribuir el monto debido a que el detalle no está en blanco.".
void distribuirpago(SessionContext ctx, NoteOnAccount& note, const NoteType& type, Money amount);

// Double-click on the pending list: its line goes into the grid's row with its
// available balance as "Aplicado".
void TakeNotePendingLine(NoteOnAccount& note, int row, const QList<ReceiptLine>& pending, int listRow);

// Ctrl+Delete: the row removed (one blank row stays) and the totals computed again as
// the plain sum of "Aplicado".
void DeleteNoteLine(NoteOnAccount& note, int row);

// "hayDuplicado": two lines on the same document type, number and instalment; blank
// lines are not compared.
bool hayDuplicado(const NoteOnAccount& note);

}  // namespace quorbit
