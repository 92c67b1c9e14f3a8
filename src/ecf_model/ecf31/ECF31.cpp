/*
 * Generates the schema 31 classes from the shared definitions and creates documents whose root
 * element is bound to the typed root class.
 */
#include "ecf_model/ecf31/ECF31.h"

namespace quorbit::ecf_model::eCF31v10 {

#define ECF_SCHEMA_COLUMN 31
#define ECF_ROOT ECF
#define ECF_SCHEMA_NAME "eCF31v10"
#include "ecf_model/EcfClassDefinitions.h"

IXMLECF NewECF31()
{
    IXMLDocument document = NewXMLDocument(QStringLiteral("1.0"));
    return std::dynamic_pointer_cast<TXMLECF>(document->GetDocBinding(QStringLiteral("ECF"), TXMLECF::Info));
}

}  // namespace quorbit::ecf_model::eCF31v10
