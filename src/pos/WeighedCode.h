#pragma once

#include "pos/PosSale.h"
#include "session/SessionContext.h"

#include <QStringList>
#include <optional>

namespace quorbit {

// The layout from the lines of articulopesado.txt: lines 1 to 3 are whole numbers
// (article length, integer digits of the weight, start position), line 4 the
// prefix. Reading stops at the first line that is missing or no number; what was
// not read stays 0. A blank prefix is "99".
WeighedCodeLayout WeighedCodeLayoutFromLines(const QStringList& lines);

// The layout of the fixed folder's articulopesado.txt; the defaults (7, 3, 1, "99")
// when there is no such file.
WeighedCodeLayout ReadWeighedCodeLayout(const QString& filePath);

// A scanned code split by the layout: the article part and the weight.
struct WeighedCodeParts {
    QString articlePart;
    double weight = 0;
};

// The code's article part and weight when it begins with the layout's prefix: the
// body runs from the start position to the character before the last (the check
// digit is dropped); the article part is its first characters, the weight the
// integer digits after them plus the next two digits as hundredths. Nothing when
// the code does not begin with the prefix.
std::optional<WeighedCodeParts> SplitWeighedCode(const QString& code, const WeighedCodeLayout& layout);

// A weighed article found for a scanned code.
struct WeighedArticle {
    QString articleCode;
    double quantity = 0;  // the weight; 0 for an article whose art_factor_dimension is -1
};

// The article of a weighed code: its article part looked up as a bar code, then as
// an article code, of an article billed by weight (art_facturar_peso 'S'). Nothing
// when the code is not a weighed code.
std::optional<WeighedArticle> FindWeighedArticle(SessionContext ctx, const QString& code,
                                                 const WeighedCodeLayout& layout);

}  // namespace quorbit
