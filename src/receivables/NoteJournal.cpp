/*
 * Turns a note on account into accounting lines in the company's currency. DetalleContable decides
 * whether the note gets lines at all, has ReadNoteJournalBasis collect rates, accounts and
 * balances from the database, and hands them to BuildNoteJournal, which runs no queries itself.
 * The two halves meet through maps keyed by NoteDocumentKey and NoteInstalmentKey, so both must
 * build their keys from the same line fields. Amounts enter in the note's currency; when that is
 * not the company's, they are converted, and an exchange-difference line and the rounding residue
 * are settled last.
 */
#include "receivables/NoteJournal.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "receivables/NoteGridRules.h"
#include "session/CodeLookups.h"

namespace quorbit {

namespace {

bool blank(const QString& text)
{
    return text.trimmed().isEmpty();
}

}  // namespace

// Type " ft" with number "123 " gives "FT|123". The number stays text, so a lookup has to use the
// same digits the entry was stored under.
QString NoteDocumentKey(const QString& type, const QString& number)
{
    return type.trimmed().toUpper() + QLatin1Char('|') + number.trimmed();
}

// Instalment 2 of that document gives "FT|123|2". A line that names no instalment ends in a bare
// bar, "FT|123|", and under that key lies the balance of the row picked for it when the basis is
// read.
QString NoteInstalmentKey(const ReceiptLine& line)
{
    return NoteDocumentKey(line.tdo_codigo, line.cxc_codigo) + QLatin1Char('|') + line.pag_codigo.trimmed();
}

// A row that is not found does not stop the reading: its accounts stay empty strings and the
// caller gets the basis with what there was. The one later check on such a gap is for the exchange
// account, in BuildNoteJournal.
NoteJournalBasis ReadNoteJournalBasis(SessionContext ctx, const NoteOnAccount& note)
{
    NoteJournalBasis basis;
    const QString companyCurrency = ctx.session.CompanyCurrency.trimmed();
    basis.foreignCurrency = IsForeignCurrency(note.doc.mon_codigo.trimmed(), companyCurrency);
    basis.rate = SavedDocumentRate(ctx.db, note.doc.mon_codigo.trimmed(), companyCurrency, note.doc.mon_tasa,
                                   note.doc.cxc_fecha);
    basis.accounts.conceptAccount = note.conceptAccount.trimmed();
    // An account already set on the note wins. The lookup by concept code serves notes that carry
    // just the code, such as one filled by LoadNoteOnAccount, which does not set conceptAccount.
    if (basis.accounts.conceptAccount.isEmpty() && !blank(note.cdc_codigo))
        basis.accounts.conceptAccount = ctx.db
                                     .scalar(QStringLiteral("SELECT cat_codigo FROM conceptos_debitos_creditos "
                                                            "WHERE cia_codigo = ? AND cdc_codigo = ?"),
                                             {ctx.session.CurrentCompany, note.cdc_codigo.trimmed()})
                                     .toString()
                                     .trimmed();
    if (const auto p = ctx.db.row(QStringLiteral("SELECT cat_efectivo, cat_otros_ingresos, cat_descto_ventas "
                                                 "FROM parametros_con WHERE cia_codigo = ?"),
                                  {ctx.session.CurrentCompany})) {
        basis.accounts.cash = p->text(QStringLiteral("cat_efectivo")).trimmed();
        basis.accounts.chargeIncome = p->text(QStringLiteral("cat_otros_ingresos")).trimmed();
        basis.accounts.discount = p->text(QStringLiteral("cat_descto_ventas")).trimmed();
    }
    // One join brings three things from the customer's type: the receivable account, the
    // exchange-difference account and the type's own code, which the refusals in BuildNoteJournal
    // quote.
    if (const std::optional<Row> customerType = ctx.db.row(
            QStringLiteral("SELECT tc.tcl_codigo, tc.cat_codigo, tc.cat_codigo_prima FROM clientes c INNER JOIN "
                           "tipos_clientes tc ON tc.cia_codigo = c.cia_codigo AND tc.tcl_codigo = c.tcl_codigo "
                           "WHERE c.cia_codigo = ? AND c.clt_codigo = ?"),
            {ctx.session.CurrentCompany, note.doc.clt_codigo.trimmed()})) {
        basis.accounts.customerReceivable = customerType->text(QStringLiteral("cat_codigo")).trimmed();
        basis.exchangeAccount = customerType->text(QStringLiteral("cat_codigo_prima")).trimmed();
        basis.customerType = customerType->text(QStringLiteral("tcl_codigo")).trimmed();
    }
    // In the company's own currency both maps stay empty, and BuildNoteJournal then uses the
    // amounts as they are.
    if (basis.foreignCurrency) {
        for (const ReceiptLine& line : note.doc.lines) {
            const QString key = NoteDocumentKey(line.tdo_codigo, line.cxc_codigo);
            bool whole = false;
            const qint64 number = line.cxc_codigo.trimmed().toLongLong(&whole);
            // A line without a type or with a number that is not whole cannot be looked up. It
            // gets no entry in either map, so its part is later converted at the note's own rate.
            if (blank(line.tdo_codigo) || !whole)
                continue;
            // The instalment the posting applies the line to: the one named, or else the
            // document's first row that is not its down payment.
            const QString instalment = line.pag_codigo.trimmed();
            // The parameters must match the SQL below: four when the line names no instalment,
            // five when it does, because the last condition has a placeholder in that case alone.
            const QVariantList instalmentParams =
                instalment.isEmpty() ? QVariantList{ctx.session.CurrentCompany, ctx.session.CurrentLocation,
                                                    line.tdo_codigo.trimmed(), number}
                                     : QVariantList{ctx.session.CurrentCompany, ctx.session.CurrentLocation,
                                                    line.tdo_codigo.trimmed(), number, instalment};
            if (const std::optional<Row> stored = ctx.db.row(
                    QStringLiteral("SELECT cxc_balance FROM transacciones_cxc WHERE cia_codigo = ? AND loc_codigo = ? "
                                   "AND tdo_codigo = ? AND cxc_codigo = ? ")
                        + (instalment.isEmpty() ? QStringLiteral("AND COALESCE(pag_codigo, '') <> 'INI' ")
                                                : QStringLiteral("AND pag_codigo = ? "))
                        + QStringLiteral("ORDER BY cxc_item"),
                    instalmentParams))
                basis.instalmentBalances.insert(NoteInstalmentKey(line), stored->money(QStringLiteral("cxc_balance")));
            // This check has to follow the balance query. Two lines may settle instalments 1 and 2
            // of the same document: each needs its own balance, while the rate is read once per
            // document.
            if (basis.documentRates.contains(key))
                continue;
            if (const std::optional<Row> document = ctx.db.row(
                    QStringLiteral("SELECT mon_codigo, mon_tasa, cxc_fecha FROM transacciones_cxc WHERE cia_codigo = ? "
                                   "AND loc_codigo = ? AND tdo_codigo = ? AND cxc_codigo = ? ORDER BY cxc_item"),
                    {ctx.session.CurrentCompany, ctx.session.CurrentLocation, line.tdo_codigo.trimmed(), number}))
                basis.documentRates.insert(
                    key, SavedDocumentRate(ctx.db, document->text(QStringLiteral("mon_codigo")).trimmed(),
                                           companyCurrency, document->number(QStringLiteral("mon_tasa")),
                                           document->date(QStringLiteral("cxc_fecha"))));
        }
    }
    // Remembers the types already looked up, so ten lines of one type cost a single query.
    QSet<QString> seen;
    for (const ReceiptLine& line : note.doc.lines) {
        const QString type = line.tdo_codigo.trimmed();
        if (type.isEmpty() || seen.contains(type))
            continue;
        seen.insert(type);
        // One credit-side type among the lines is enough to set the flag for the whole note; later
        // lines do not clear it.
        if (ctx.db
                .scalar(QStringLiteral("SELECT tdo_debito_credito FROM tipos_documentos WHERE cia_codigo = ? "
                                       "AND tdo_codigo = ?"),
                        {ctx.session.CurrentCompany, type})
                .toString()
                .trimmed()
                .toUpper()
            == u"C")
            basis.creditSideDocuments = true;
    }
    return basis;
}

// Expects the basis read for this same note. It throws a Refusal when an exchange difference has
// no usable account; otherwise the returned lines carry accounts and amounts, with descriptions
// left empty.
QList<ReceiptJournalLine> BuildNoteJournal(const NoteOnAccount& note, const NoteType& type,
                                           const NoteJournalBasis& basis)
{
    QList<ReceiptJournalLine> lines;
    const Money net = note.doc.net;
    // A zero or negative amount yields no lines, so the code below can count on net being above
    // zero.
    if (net <= Money())
        return lines;
    // Converts at the note's rate, or returns the amount untouched when the note is in the
    // company's currency.
    const auto convert = [&basis](Money amount) {
        return basis.foreignCurrency ? InCompanyCurrency(amount, basis.rate) : amount;
    };
    const auto debit = [&](const QString& account, Money amount) {
        lines << ReceiptJournalLine{account, {}, {}, convert(amount), Money()};
    };
    const auto credit = [&](const QString& account, Money amount) {
        lines << ReceiptJournalLine{account, {}, {}, Money(), convert(amount)};
    };
    // The receivable a note in another currency settles, in the company's currency:
    // each line's part at the rate its document was booked at (what no line carries,
    // at the note's rate), so that the journal moves the receivable by what the
    // posting moves the instalments and what the customer owes.
    // Each line moves it by the change of its instalment's balance converted and rounded
    // to the cent (a credit note lowers the balance, a debit note raises it), the figure
    // the posting moves what the customer owes by.
    const auto receivable = [&](Money settled, bool lineSettles) {
        // With no document rate known, the whole amount goes at the note's rate and no exchange
        // difference can arise.
        if (!basis.foreignCurrency || basis.documentRates.isEmpty())
            return convert(settled);
        // Two running totals: pesos is the converted value so far, covered is how much of the
        // settled amount the lines have accounted for, still in the note's currency.
        Money pesos;
        Money covered;
        for (const ReceiptLine& line : note.doc.lines) {
            if (blank(line.tdo_codigo))
                continue;
            // For a credit note the part comes from NoteLineSettles, which can include the
            // discount; for a debit note it is the plain applied amount.
            const Money part = lineSettles ? NoteLineSettles(line) : line.capital;
            const auto rate = basis.documentRates.constFind(NoteDocumentKey(line.tdo_codigo, line.cxc_codigo));
            const auto balance = basis.instalmentBalances.constFind(NoteInstalmentKey(line));
            // The order of the cases matters, since later ones dereference what earlier ones found
            // missing. Converting the balance before and after can differ from converting the
            // part: at a rate of 1.4, a balance of 0.04 lowered by 0.01 moves from 0.06 to 0.04,
            // so by 0.02, while 0.01 alone converts to 0.01.
            if (rate == basis.documentRates.cend())
                pesos += convert(part);
            else if (balance == basis.instalmentBalances.cend())
                pesos += InCompanyCurrency(part, *rate);
            else if (lineSettles)
                pesos += InCompanyCurrency(*balance, *rate) - InCompanyCurrency(*balance - part, *rate);
            else
                pesos += InCompanyCurrency(*balance + part, *rate) - InCompanyCurrency(*balance, *rate);
            covered += part;
        }
        // If 100.00 is settled and the lines cover 80.00, the other 20.00 is added at the note's
        // rate.
        return pesos + convert(settled - covered);
    };
    const NoteJournalAccounts& a = basis.accounts;
    // Index of the line that takes the rounding residue. It is set to the list's size just before
    // that line is appended, so moving an append without its assignment would point it at another
    // line.
    qsizetype settling = -1;
    // The note's rate against its documents' rates: the difference goes on one line of
    // the customer type's exchange-difference account, on the receivable's side.
    Money exchange;
    bool receivableDebited = false;
    // Debit note: the concept is credited at the note's rate and the receivable debited at the
    // documents' rates. With 100.00 at 60 against a document at 58, that is 6,000.00 against
    // 5,800.00, leaving an exchange of 200.00.
    if (!type.creditSide()) {
        settling = lines.size();
        const Money pesos = receivable(net, false);
        lines << ReceiptJournalLine{a.customerReceivable, {}, {}, pesos, Money()};
        exchange = convert(net) - pesos;
        receivableDebited = true;
        credit(a.conceptAccount, net);
    } else if (!type.appliesWholeAmount()) {
        // Each line settles its "Aplicado", and its discount too when it has no charge (a
        // line with a charge takes the discount off the charge): the discounts are debited
        // and the charges credited whole, so the journal balances either way.
        Money applied, settled, charge, discount;
        // Applied is the plain sum of the amounts and decides below whether there is a settling
        // line; settled is what that line carries. A line of 100.00 with a discount of 10.00 and
        // no charge adds 100.00 to the first and 110.00 to the second.
        for (const ReceiptLine& line : note.doc.lines) {
            if (blank(line.tdo_codigo))
                continue;
            applied += line.capital;
            settled += NoteLineSettles(line);
            charge += line.lateFeeCollected;
            discount += line.capitalDiscount;
        }
        // Example with a charge: 100.00 applied, charge 20.00, discount 5.00 and a net of 115.00.
        // Debits are 115.00 and 5.00, credits 100.00 and 20.00, so both sides reach 120.00.
        debit(a.conceptAccount, net);
        if (discount > Money())
            debit(a.discount, discount);
        if (applied > Money()) {
            settling = lines.size();
            // The cash credit is converted at the note's rate like the concept's debit, so this
            // case leaves no exchange difference.
            if (basis.creditSideDocuments) {
                credit(a.cash, settled);
            } else {
                const Money pesos = receivable(settled, true);
                lines << ReceiptJournalLine{a.customerReceivable, {}, {}, Money(), pesos};
                exchange = convert(settled) - pesos;
            }
        }
        if (charge > Money())
            credit(a.chargeIncome, charge);
    } else {
        // The whole amount moves between cash and the concept. The application lines are not
        // looked at, and both sides use the same rate.
        debit(a.cash, net);
        settling = lines.size();
        credit(a.conceptAccount, net);
    }
    // Stays zero in the company's currency, because both terms of the subtraction are then the
    // same unconverted amount.
    if (!exchange.isZero()) {
        if (basis.exchangeAccount.isEmpty())
            throw Refusal(QStringLiteral("STOP!!! El tipo de cliente ") + basis.customerType
                          + QStringLiteral(" no tiene cuenta de diferencia cambiaria: la nota es a otra tasa que los "
                                           "documentos que afecta."));
        // A difference booked on the receivable account would part the ledger from what
        // the customers owe.
        if (basis.exchangeAccount == a.customerReceivable)
            throw Refusal(QStringLiteral("STOP!!! La cuenta de diferencia cambiaria del tipo de cliente ")
                          + basis.customerType
                          + QStringLiteral(" es su cuenta por cobrar: especifique otra cuenta en el tipo de cliente."));
        // The rounding residue goes on the difference too: the receivable keeps its figure.
        settling = lines.size();
        // A positive difference joins the receivable's side and a negative one goes opposite. For
        // a debit note of 6,000.00 against 5,800.00, the 200.00 is debited and both sides total
        // 6,000.00; had the note converted to 5,500.00, the difference of -300.00 would be
        // credited as 300.00.
        const bool onDebit = receivableDebited == (exchange > Money());
        const Money amount = exchange > Money() ? exchange : Money() - exchange;
        lines << ReceiptJournalLine{basis.exchangeAccount, {}, {}, onDebit ? amount : Money(), onDebit ? Money() : amount};
    }
    // Amounts that were not converted were not rounded either, so only a note in another currency
    // needs the residue settled.
    if (basis.foreignCurrency)
        SettleJournalResidue(lines, settling);
    return lines;
}

// A Refusal thrown while building reaches the caller, so no partial list is returned.
QList<ReceiptJournalLine> DetalleContable(SessionContext ctx, const NoteOnAccount& note, const NoteType& type)
{
    // Tested before the basis is read, which spares the queries for notes without a journal. The
    // type's account serves here as a condition alone; none of the lines is booked on it.
    if (!type.ownJournal || type.account.isEmpty() || note.doc.net <= Money())
        return {};
    QList<ReceiptJournalLine> lines = BuildNoteJournal(note, type, ReadNoteJournalBasis(ctx, note));
    // Descriptions come last because the accounts are known only once the lines exist. A line
    // whose account is blank keeps an empty description.
    for (ReceiptJournalLine& line : lines)
        if (!blank(line.cat_codigo))
            line.cat_descripcion = FindAccount(ctx, line.cat_codigo.trimmed()).text;
    return lines;
}

}  // namespace quorbit
