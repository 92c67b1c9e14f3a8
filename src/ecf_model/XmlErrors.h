#pragma once

#include "platform/Errors.h"

#include <QString>

namespace quorbit::ecf_model {

// The failures of the XML binding layer. Each carries the platform's message text,
// which the issuing code shows after "Proceso Cancelado debido al siguiente error:".

// A value that does not convert to the type an accessor returns: an integer or
// value-text element whose text is empty ("Null"), or a text that is no whole number.
class VariantConversionError : public UserError {
public:
    VariantConversionError(const QString& fromType, const QString& toType)
        : UserError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                        .arg(fromType, toType)) {}
};

// Get_Item with an index outside 0 .. Count - 1.
class ListIndexError : public UserError {
public:
    explicit ListIndexError(int index)
        : UserError(QStringLiteral("List index out of bounds (%1)").arg(index)) {}
};

// Insert with an index below -1 or above Count.
class ArgumentOutOfRangeError : public UserError {
public:
    ArgumentOutOfRangeError() : UserError(QStringLiteral("Argument out of range")) {}
};

// A misuse of the document itself: a text read or write on an element that holds
// child elements, an invalid namespace prefix, a node taken as an interface it lacks.
class XmlDocumentError : public UserError {
public:
    using UserError::UserError;
};

// The document could not be written to its file (missing folder, no permission).
class FileCreateError : public UserError {
public:
    FileCreateError(const QString& path, const QString& reason)
        : UserError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, reason)) {}
};

}  // namespace quorbit::ecf_model
