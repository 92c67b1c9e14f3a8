#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

typedef struct _xmlSchema xmlSchema;
typedef struct _xmlDoc xmlDoc;

namespace quorbit {

// The tax authority's schemas, built into the program (the files of data/dgii-xsd):
// one per e-CF type (31, 32, 33, 34, 41, 43, 44, 45, 46, 47) and the consumer
// summary (RFCE). Every e-CF is checked against the schema of its type before it is
// signed, because the authority rejects a document that does not validate.

// Whether there is a schema for the e-CF type (or the summary when `summary`).
bool HasEcfSchema(int ecfType, bool summary);

// The compiled schema, loaded from the built-in copy the first time it is asked for
// and kept for the life of the process; safe to call from several threads, and the
// schema it returns may be shared by validations running at the same time. Throws
// UserError for a type without a schema or a copy that does not load.
xmlSchema* LoadedEcfSchema(int ecfType, bool summary);

// The problems of an unsigned e-CF (or consumer summary when `summary`) of type
// `ecfType` against its schema, as Spanish sentences naming the element and the
// value's problem; empty when it is valid.
QStringList EcfSchemaProblems(const QByteArray& unsignedXml, int ecfType, bool summary);

// The same for a document held in memory (a filler's tree), checked as it stands
// without reading its text back; the tree is left as it was.
QStringList EcfSchemaProblems(xmlDoc* unsignedDocument, int ecfType, bool summary);

}  // namespace quorbit
