#pragma once

#include "platform/Database.h"
#include "platform/Money.h"
#include "session/CurrencyConversion.h"

#include <QString>
#include <QVariantList>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quorbit {

// The lines of sale documents in another currency than the company's, kept by
// document. Every fiscal figure of such a document (its 607 row, its line of the IT-1
// annex, its row of the fiscal invoice list) is the sum of its lines in the company's
// currency, each converted by ConvertDocumentLine, as its e-CF and its journal declare
// them, never its header converted whole.
class ForeignDocumentLines {
public:
    // An invoice (facturas_detalle) or a return or credit note
    // (devoluciones_ventas_detalle).
    static constexpr char kInvoice = 'F';
    static constexpr char kReturn = 'D';

    // Reads the lines a statement selects, in chunks: each row the document's kind
    // (kInvoice or kReturn), company, location, type and number, then the line's amount
    // after its discount, its discount, its ITBIS and its ITBIS percent, in that order.
    void read(Database& db, const QString& sql, const QVariantList& params);

    // The sums of the document's lines in the company's currency, converted at `rate`;
    // nothing for a document of which no line was read.
    std::optional<LinesInCompanyCurrency> of(char kind, const QString& company, const QString& location,
                                             const QString& type, qint64 number, const DocumentRate& rate) const;

private:
    struct Line {
        Money amount, discount, tax;
        double taxPercent = 0;
    };
    static std::string key(char kind, const QString& company, const QString& location, const QString& type,
                           qint64 number);
    std::unordered_map<std::string, std::vector<Line>> m_lines;
};

}  // namespace quorbit
