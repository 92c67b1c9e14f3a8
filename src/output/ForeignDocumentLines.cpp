/*
 * Groups the lines a statement selects under one text key per document, then converts and sums a
 * single document's lines on request. read has to run before of can find anything, and repeated
 * reads add to what is kept.
 */
#include "output/ForeignDocumentLines.h"

#include "platform/ChunkedRead.h"

namespace quorbit {

void ForeignDocumentLines::read(Database& db, const QString& sql, const QVariantList& params)
{
    ReadInChunks(db, sql, params, [&](const ChunkRow& row) {
        // An empty kind becomes a space, so such a row is kept under a key that neither kInvoice
        // nor kReturn finds.
        const QString kind = row.text(0).trimmed();
        m_lines[key(kind.isEmpty() ? ' ' : kind.at(0).toLatin1(), row.text(1), row.text(2), row.text(3),
                    row.integer(4))]
            .push_back({row.money(5), row.money(6), row.money(7), row.number(8)});
    });
}

std::optional<LinesInCompanyCurrency> ForeignDocumentLines::of(char kind, const QString& company,
                                                               const QString& location, const QString& type,
                                                               qint64 number, const DocumentRate& rate) const
{
    const auto found = m_lines.find(key(kind, company, location, type, number));
    if (found == m_lines.end())
        return std::nullopt;
    LinesInCompanyCurrency sums;
    for (const Line& line : found->second)
        sums.add(ConvertDocumentLine(line.amount, line.discount, line.tax, line.taxPercent, rate));
    return sums;
}

// Kind F, company "01 ", location "1", type "FC" and number 25 give "F|01|1|FC|25"; the bars keep
// neighbouring codes apart.
std::string ForeignDocumentLines::key(char kind, const QString& company, const QString& location,
                                      const QString& type, qint64 number)
{
    // The codes trimmed: the engines pad fixed-width codes differently.
    return (QString(QLatin1Char(kind)) + QLatin1Char('|') + company.trimmed() + QLatin1Char('|') + location.trimmed()
            + QLatin1Char('|') + type.trimmed() + QLatin1Char('|') + QString::number(number))
        .toStdString();
}

}  // namespace quorbit
