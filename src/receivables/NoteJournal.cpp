#include "receivables/NoteJournal.h"

#include "platform/Database.h"
#include "session/CodeLookups.h"

namespace quorbit {

namespace {

bool blank(const QString& text)
{
    return text.trimmed().isEmpty();
}

}  // namespace

NoteJournalBasis ReadNoteJournalBasis(SessionContext ctx, const NoteOnAccount& note)
{
    NoteJournalBasis basis;
    const QString companyCurrency = ctx.session.CompanyCurrency.trimmed();
    basis.foreignCurrency = IsForeignCurrency(note.doc.mon_codigo.trimmed(), companyCurrency);
    basis.rate = SavedDocumentRate(ctx.db, note.doc.mon_codigo.trimmed(), companyCurrency, note.doc.mon_tasa,
                                   note.doc.cxc_fecha);
    basis.accounts.conceptAccount = note.conceptAccount.trimmed();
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
    basis.accounts.customerReceivable =
        ctx.db
            .scalar(QStringLiteral("SELECT tc.cat_codigo FROM clientes c INNER JOIN tipos_clientes tc "
                                   "ON tc.cia_codigo = c.cia_codigo AND tc.tcl_codigo = c.tcl_codigo "
                                   "WHERE c.cia_codigo = ? AND c.clt_codigo = ?"),
                    {ctx.session.CurrentCompany, note.doc.clt_codigo.trimmed()})
            .toString()
            .trimmed();
    QSet<QString> seen;
    for (const ReceiptLine& line : note.doc.lines) {
        const QString type = line.tdo_codigo.trimmed();
        if (type.isEmpty() || seen.contains(type))
            continue;
        seen.insert(type);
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

QList<ReceiptJournalLine> BuildNoteJournal(const NoteOnAccount& note, const NoteType& type,
                                           const NoteJournalBasis& basis)
{
    QList<ReceiptJournalLine> lines;
    const Money net = note.doc.net;
    if (net <= Money())
        return lines;
    const auto convert = [&basis](Money amount) {
        return basis.foreignCurrency ? InCompanyCurrency(amount, basis.rate) : amount;
    };
    const auto debit = [&](const QString& account, Money amount) {
        lines << ReceiptJournalLine{account, {}, {}, convert(amount), Money()};
    };
    const auto credit = [&](const QString& account, Money amount) {
        lines << ReceiptJournalLine{account, {}, {}, Money(), convert(amount)};
    };
    const NoteJournalAccounts& a = basis.accounts;
    qsizetype settling = -1;
    if (!type.creditSide()) {
        settling = lines.size();
        debit(a.customerReceivable, net);
        credit(a.conceptAccount, net);
    } else if (!type.appliesWholeAmount()) {
        Money applied, charge, discount;
        for (const ReceiptLine& line : note.doc.lines) {
            if (blank(line.tdo_codigo))
                continue;
            applied += line.capital;
            charge += line.lateFeeCollected;
            discount += line.capitalDiscount;
        }
        debit(a.conceptAccount, net);
        if (discount > Money())
            debit(a.discount, discount);
        if (applied > Money()) {
            settling = lines.size();
            credit(basis.creditSideDocuments ? a.cash : a.customerReceivable,
                   charge > Money() ? applied : applied + discount);
        }
        if (charge > Money())
            credit(a.chargeIncome, charge);
    } else {
        debit(a.cash, net);
        settling = lines.size();
        credit(a.conceptAccount, net);
    }
    if (basis.foreignCurrency)
        SettleJournalResidue(lines, settling);
    return lines;
}

QList<ReceiptJournalLine> DetalleContable(SessionContext ctx, const NoteOnAccount& note, const NoteType& type)
{
    if (!type.ownJournal || type.account.isEmpty() || note.doc.net <= Money())
        return {};
    QList<ReceiptJournalLine> lines = BuildNoteJournal(note, type, ReadNoteJournalBasis(ctx, note));
    for (ReceiptJournalLine& line : lines)
        if (!blank(line.cat_codigo))
            line.cat_descripcion = FindAccount(ctx, line.cat_codigo.trimmed()).text;
    return lines;
}

}  // namespace quorbit
