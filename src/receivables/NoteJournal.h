#pragma once

#include "receivables/NoteOnAccount.h"
#include "session/CurrencyConversion.h"
#include "session/SessionContext.h"

#include <QHash>
#include <QList>

namespace quorbit {

// The accounting lines of a note on account whose type keeps its own journal
// (tdo_ediario_banco 'E'), in the receipt's line shape.

// The accounts the lines are made of.
struct NoteJournalAccounts {
    QString conceptAccount;      // the debit/credit concept's account
    QString customerReceivable;  // tipos_clientes.cat_codigo of the customer's type
    QString cash;                // parametros_con.cat_efectivo
    QString chargeIncome;        // parametros_con.cat_otros_ingresos
    QString discount;            // parametros_con.cat_descto_ventas
};

struct NoteJournalBasis {
    DocumentRate rate;               // the note's (mon_codigo, mon_tasa) into the company's currency
    bool foreignCurrency = false;
    bool creditSideDocuments = false; // a line references a credit-side document (a down payment refunded)
    NoteJournalAccounts accounts;
    // The rate each document the note settles was booked at, by NoteDocumentKey (read
    // for a note in another currency): the receivable moves at that rate, as the posting
    // moves the instalment and what the customer owes.
    QHash<QString, DocumentRate> documentRates;
    // The stored balance of the instalment each line applies to, in its document's
    // currency, by NoteInstalmentKey (read with documentRates): the receivable moves by
    // the change of that balance converted and rounded to the cent, the figure the
    // posting moves what the customer owes by.
    QHash<QString, Money> instalmentBalances;
    QString exchangeAccount;  // tipos_clientes.cat_codigo_prima of the customer's type
    QString customerType;     // that type, named when its account is missing
};

// The key of a settled document in NoteJournalBasis::documentRates.
QString NoteDocumentKey(const QString& type, const QString& number);

// The key of a line's instalment in NoteJournalBasis::instalmentBalances.
QString NoteInstalmentKey(const ReceiptLine& line);

// Reads the basis: the note's rate, the accounting parameters ("CNT"), the customer's
// type account and the sides of the lines' document types.
NoteJournalBasis ReadNoteJournalBasis(SessionContext ctx, const NoteOnAccount& note);

// The lines, without descriptions, three cases:
// - a debit note: the customer's receivable debit, the concept's account credit, of
//   the note's amount;
// - a credit note of a class that applies its lines: the concept's account debit of
//   the amount, the discount account debit of the lines' discounts, a credit of the
//   applied total (plus the discounts when no line carries a charge) on the cash
//   account when a credit-side document is applied, else on the customer's
//   receivable, and the charge-income credit of the lines' charges;
// - a credit note of class "FT", "RE" or "OI": cash debit, concept's account credit.
// Nothing when the amount is not above 0. Every line is in the company's currency:
// converted line by line at the note's rate, the residue of rounding on the
// receivable (or cash) line that settles the note, so that the entry balances.
QList<ReceiptJournalLine> BuildNoteJournal(const NoteOnAccount& note, const NoteType& type,
                                           const NoteJournalBasis& basis);

// "DetalleContable": for a type with its own journal whose account is set, the lines
// built with their accounts' descriptions; otherwise none. Reads only.
QList<ReceiptJournalLine> DetalleContable(SessionContext ctx, const NoteOnAccount& note, const NoteType& type);

}  // namespace quorbit
