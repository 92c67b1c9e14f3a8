/*
 * Generates the schema 32 node classes and creates their documents.
 */
#include "ecf_model/ecf32/ECF32.h"

namespace quorbit::ecf_model::eCF32v10 {

#define ECF_SCHEMA_COLUMN 32
#define ECF_ROOT ECF
#define ECF_SCHEMA_NAME "eCF32v10"
#include "ecf_model/EcfClassDefinitions.h"

IXMLECF NewECF32()
{
    IXMLDocument document = NewXMLDocument(QStringLiteral("1.0"));
    // The returned root keeps the document alive after the local handle goes.
    return std::dynamic_pointer_cast<TXMLECF>(document->GetDocBinding(QStringLiteral("ECF"), TXMLECF::Info));
}

}  // namespace quorbit::ecf_model::eCF32v10
