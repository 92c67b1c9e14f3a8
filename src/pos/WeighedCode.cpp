/*
 * Turns a scanned code that carries a weight into an article code and a quantity. A layout read
 * from a settings file says where the article and weight digits lie; SplitWeighedCode cuts the
 * code by it, and FindWeighedArticle looks the article part up in the database. An empty result
 * means the code is not a weighed one.
 */
#include "pos/WeighedCode.h"

#include "pos/PosArticleLookup.h"
#include "session/SettingsFileReader.h"

namespace quorbit {

WeighedCodeLayout WeighedCodeLayoutFromLines(const QStringList& lines)
{
    // Starts from zeros rather than the struct's defaults, which apply only when the file does not
    // exist.
    WeighedCodeLayout layout{0, 0, 0, QString()};
    // Kept in the order of the file's lines, so the loop index picks both the line and the field
    // it fills.
    int* numbers[] = {&layout.articleLength, &layout.weightDigits, &layout.startPosition};
    bool complete = true;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const int value = i < lines.size() ? lines.at(i).trimmed().toInt(&ok) : 0;
        if (!ok) {
            complete = false;
            break;
        }
        *numbers[i] = value;
    }
    // The prefix is taken only after three good numbers; a file that breaks off earlier gets "99"
    // even if its fourth line holds another prefix.
    if (complete && lines.size() > 3)
        layout.prefix = lines.at(3).trimmed();
    if (layout.prefix.isEmpty())
        layout.prefix = QStringLiteral("99");
    return layout;
}

WeighedCodeLayout ReadWeighedCodeLayout(const QString& filePath)
{
    // A file that cannot be read is one whose first line is no number.
    std::optional<QByteArray> content;
    try {
        content = ReadSettingsFile(filePath);
    } catch (const std::exception& e) {
        qWarning("articulopesado.txt: %s", e.what());
        return WeighedCodeLayoutFromLines({});
    }
    if (!content)
        return WeighedCodeLayout();
    return WeighedCodeLayoutFromLines(SettingsLines(*content));
}

// With the layout 7, 3, 1, "99", the code 9912345012507 loses its final 7, gives the article part
// 9912345, then 012 and 50, so the weight is 12.5. The prefix stays in the article part because
// the start position is 1.
std::optional<WeighedCodeParts> SplitWeighedCode(const QString& code, const WeighedCodeLayout& layout)
{
    if (layout.prefix.isEmpty() || !code.startsWith(layout.prefix))
        return std::nullopt;
    // The position in the file counts from 1, and 0 or less is taken as 1. For position 3 in a
    // 13-character code, the body is 10 characters from index 2, ending just before the last one.
    const int start = qMax(layout.startPosition, 1) - 1;
    const QString body = code.mid(start, code.size() - qMax(layout.startPosition, 1));
    WeighedCodeParts parts;
    parts.articlePart = body.left(qMax(layout.articleLength, 0));
    const QString whole = body.mid(parts.articlePart.size(), qMax(layout.weightDigits, 0));
    const QString hundredths = body.mid(parts.articlePart.size() + whole.size(), 2);
    // Digits that are missing or not numeric convert to 0, so a short code yields a smaller weight
    // and no error.
    parts.weight = whole.toInt() + hundredths.toInt() / 100.0;
    return parts;
}

std::optional<WeighedArticle> FindWeighedArticle(SessionContext ctx, const QString& code,
                                                 const WeighedCodeLayout& layout)
{
    const auto parts = SplitWeighedCode(code, layout);
    if (!parts)
        return std::nullopt;
    std::optional<Row> article = ArticleByBarCode(ctx, parts->articlePart);
    if (!article)
        article = ArticleByCode(ctx, parts->articlePart);
    if (!article || !article->flag("art_facturar_peso"))
        return std::nullopt;
    WeighedArticle result;
    result.articleCode = article->text("art_codigo");
    result.quantity = article->number("art_factor_dimension") == -1 ? 0 : parts->weight;
    return result;
}

}  // namespace quorbit
