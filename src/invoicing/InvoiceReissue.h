#pragma once

#include "platform/Database.h"
#include "platform/Prompt.h"
#include "session/SessionContext.h"

#include <QList>
#include <QString>
#include <optional>

namespace quorbit {

// Sending a saved invoice's e-CF again, or under a new e-NCF, from the re-issue
// screen. Every value is bound; a failing query throws DatabaseError.

// The values the session keeps of its current location (what the location query's
// scroll sets), so that a window can work at another location and put the session's
// own back.
struct LocationValues {
    QString CurrentLocation;
    QString CurrentDivision;
    QString LocationTemplate;
    QString DefaultWarehouse;
    QString LocationDescription;
    QString LocationPrintType;
    bool LocationIsSalesPoint = true;
    bool LocationIndicator = false;
    bool LocationIsFinancial = false;
    bool LocationIssuesNcf = false;

    static LocationValues of(const Session& s);
    void applyTo(Session& s) const;
};

// The values of a location of the current company as the location query gives them;
// nothing when the company has no such location.
std::optional<LocationValues> ReadLocationValues(SessionContext ctx, const QString& location);

// Messages and questions of a routine that must not reach the user while it runs: a
// step that holds a transaction open keeps them for after its end (release), and the
// monitor's automatic pass drops them (logged, as no one is there to read them).
// Questions cannot be asked here and are answered No.
class HeldPrompt : public Prompt {
public:
    HeldPrompt(Prompt& target, bool drop) : m_target(target), m_drop(drop) {}
    void message(const QString& text, Kind kind) override;
    bool confirm(const QString& text) override;
    bool askText(const QString& text, QString& value, bool secret) override;
    // Shows the kept messages through the target, in order, and forgets them.
    void release();

private:
    Prompt& m_target;
    bool m_drop;
    QList<std::pair<QString, Kind>> m_held;
};

// The refusal of a new e-NCF at a location that issues no fiscal numbers: the
// invoice would be left with an empty one.
QString NoFiscalNumbersText();

struct ReplacedEcfNumber {
    QString encf;      // the new e-NCF
    QString previous;  // the invoice's e-NCF before
    bool nearEnd = false;  // 10 or fewer numbers remain in the sequence
};

// Gives the invoice `documentType` / `number` of the current company and location
// the next free e-NCF of `receiptType`, inside the caller's transaction (or one of
// its own). `receiptTypeRow` is the receipt type as FindFiscalReceiptType read it
// (ncf_ind_credito_fiscal, cia_ncf_cialoc), looked up before the transaction. The
// number comes from class 'FT' of the company's sequence when numbering is by
// company and the location prints FISCAL or NOFISCAL, else of the location's; a
// number already standing on an invoice of the RNC's locations is skipped and stays
// used up (checked for tax-credit types and FISCAL / NOFISCAL locations only). The
// invoice gets it as fac_ncf and "Este eNCF sustituye el " with the previous one as
// fac_concepto. Throws Refusal at a location that issues no fiscal numbers, "STOP!!!
// Secuencia de NCF AGOTADA." for a used-up sequence, and UserError "Transacción no
// encontrada.!" for a missing invoice: the caller rolls back.
ReplacedEcfNumber ReplaceInvoiceEcfNumber(SessionContext ctx, const QString& documentType, qint64 number,
                                          const QString& receiptType, const Row& receiptTypeRow);

}  // namespace quorbit
