#pragma once

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

namespace quorbit {

// One place-holder of a rich-text template and the text that replaces it. The name
// is matched exactly as given, trailing blank included ("@monto " leaves
// "@montoenletras " alone), ignoring letter case.
struct RtfPlaceholder {
    QString name;
    QString value;
};

// Fills a rich-text (RTF) template. The place-holders are searched in the document's
// decoded text, so one split across formatting runs ("{\b @mon}{to }") or written
// with escapes ("@a\'f1ofactura ") is found. Each place-holder of the list, in the
// list's order, has every occurrence replaced; the value takes the formatting of the
// place-holder's first character and is never searched again. Destinations (font and
// colour tables, style sheet, document information, pictures, "\*" groups) are not
// searched, and every byte outside the replaced characters is written back as it was.
// With a page size (in twips) the document's \paperw and \paperh are set to it.
// Throws UserError when the bytes are not an RTF document or its braces do not balance.
QByteArray FillRtfTemplate(const QByteArray& rtf, const QList<RtfPlaceholder>& values,
                           std::optional<QSizeF> pageTwips = {});

// The document's decoded text outside destinations, paragraph and line breaks as "\n",
// tabs as "\t". Throws UserError like FillRtfTemplate.
QString RtfPlainText(const QByteArray& rtf);

}  // namespace quorbit
