#pragma once

#include <QString>
#include <stdexcept>

namespace quorbit::ecf_model {

// The failures of the XML binding layer. Each carries its message text, which the
// issuing code shows after "Proceso Cancelado debido al siguiente error:" (what()
// gives the same text in UTF-8).
class XmlError : public std::runtime_error {
public:
    explicit XmlError(const QString& text)
        : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// A value that does not convert to the type an accessor returns: an integer or
// value-text element whose text is empty ("Null"), or a text that is no whole number.
class VariantConversionError : public XmlError {
public:
    VariantConversionError(const QString& fromType, const QString& toType)
        : XmlError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                        .arg(fromType, toType)) {}
};

// Get_Item with an index outside 0 .. Count - 1.
class ListIndexError : public XmlError {
public:
    explicit ListIndexError(int index)
        : XmlError(QStringLiteral("List index out of bounds (%1)").arg(index)) {}
};

// Insert with an index below -1 or above Count.
class ArgumentOutOfRangeError : public XmlError {
public:
    ArgumentOutOfRangeError() : XmlError(QStringLiteral("Argument out of range")) {}
};

// A misuse of the document itself: a text read or write on an element that holds
// child elements, an invalid namespace prefix, a node taken as an interface it lacks.
class XmlDocumentError : public XmlError {
public:
    using XmlError::XmlError;
};

// The document could not be written to its file (missing folder, no permission).
class FileCreateError : public XmlError {
public:
    FileCreateError(const QString& path, const QString& reason)
        : XmlError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, reason)) {}
};

}  // namespace quorbit::ecf_model
