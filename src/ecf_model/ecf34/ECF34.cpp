/*
 * Generates the schema 34 node classes and creates their documents.
 */
#include "ecf_model/ecf34/ECF34.h"

namespace quorbit::ecf_model::eCF34v10 {

#define ECF_SCHEMA_COLUMN 34
#define ECF_ROOT ECF
#define ECF_SCHEMA_NAME "eCF34v10"
#include "ecf_model/EcfClassDefinitions.h"

IXMLECF NewECF34()
{
    IXMLDocument document = NewXMLDocument(QStringLiteral("1.0"));
    // The cast succeeds because GetDocBinding builds the root through TXMLECF::Info.
    return std::dynamic_pointer_cast<TXMLECF>(document->GetDocBinding(QStringLiteral("ECF"), TXMLECF::Info));
}

}  // namespace quorbit::ecf_model::eCF34v10
