#pragma once

#include "ecf_model/XmlNode.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>

typedef struct _xmlDoc xmlDoc;

namespace quorbit::ecf_model::test {

// The tax authority's schemas that the model and the documents the fillers write are
// checked against.
enum class DgiiSchema { ECF31, ECF32, ECF34, ECF44, ECF45, ECF46, RFCE };

// The project's copy of the schema file (data/dgii-xsd, whose README names the two
// edits that make libxml2 load the published files).
QString schemaPath(DgiiSchema schema);

// Parses `xml`; the errors of a document that is not well-formed, or none (warnings,
// such as a namespace name that is no valid URI, are not counted).
QStringList wellFormednessErrors(const QByteArray& xml);

// Validates `xml` against the schema and returns libxml2's messages (empty: valid).
// With `signaturePlaceholder` an empty ds:Signature element is first appended to the
// root, where the signing code will put the signature that every schema requires.
QStringList schemaErrors(const QByteArray& xml, DgiiSchema schema, bool signaturePlaceholder = true);

// The tags of the child elements of a node, in document order.
QStringList childTags(const IXMLNode& node);

// The saved text between the root's start tag and the end of the document, for
// comparing the element structure in tests.
QString bodyOf(const QByteArray& xml);

}  // namespace quorbit::ecf_model::test

