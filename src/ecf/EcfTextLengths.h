#pragma once

#include <QList>
#include <QString>

namespace quorbit {

// An element of the e-CF documents that the fillers write from free text (names,
// addresses, contacts, codes typed by the user) and the most characters its schema
// type accepts (the schemas in data/dgii-xsd; the same in every e-CF type's schema
// and in the consumer summary's).
struct EcfTextLength {
    const char* element;
    int maxLength;
};

// The table of those elements and their lengths.
const QList<EcfTextLength>& EcfTextLengths();

// The text cut to the length of `element` in the table (an element not in it is a
// programming error: std::logic_error). The schemas count characters, so the cut is
// at whole characters: a letter outside the basic plane (a surrogate pair) is one
// character and is never split; an accented letter and '&' are one character each
// (escaping them belongs to the XML writer).
QString CutToEcfLength(const char* element, const QString& text);

}  // namespace quorbit
