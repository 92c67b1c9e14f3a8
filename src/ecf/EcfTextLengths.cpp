/*
 * Keeps the greatest length of each free-text element and shortens texts to it. The cut looks its
 * element up by name in the table, then walks the text by whole characters until the text or the
 * limit ends.
 */
#include "ecf/EcfTextLengths.h"

#include <cstring>
#include <stdexcept>

namespace quorbit {

const QList<EcfTextLength>& EcfTextLengths()
{
    static const QList<EcfTextLength> lengths = {
        {"RazonSocialEmisor", 150},      {"NombreComercial", 150},     {"DireccionEmisor", 100},
        {"CodigoVendedor", 60},          {"RazonSocialComprador", 150}, {"ContactoComprador", 80},
        {"DireccionComprador", 100},     {"CodigoInternoComprador", 20}, {"NombreItem", 80},
        {"IdentificadorExtranjero", 20}, {"RazonModificacion", 90},
    };
    return lengths;
}

QString CutToEcfLength(const char* element, const QString& text)
{
    int maxLength = -1;
    for (const EcfTextLength& entry : EcfTextLengths())
        if (std::strcmp(entry.element, element) == 0)
            maxLength = entry.maxLength;
    if (maxLength < 0)
        throw std::logic_error(std::string("no e-CF text length for element ") + element);

    int characters = 0;
    // Counts UTF-16 units, while `characters` counts what the schema counts: 80 characters of
    // which one is a surrogate pair end at unit 81.
    qsizetype end = 0;
    while (end < text.size() && characters < maxLength) {
        // A surrogate pair is one character.
        end += (text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate()) ? 2 : 1;
        ++characters;
    }
    return text.left(end);
}

}  // namespace quorbit
