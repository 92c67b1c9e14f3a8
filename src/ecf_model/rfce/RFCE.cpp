/*
 * Generates the summary document's node classes and creates its documents.
 */
#include "ecf_model/rfce/RFCE.h"

namespace quorbit::ecf_model::RFCE32v102 {

#define ECF_SCHEMA_COLUMN RFCE
#define ECF_ROOT RFCE
#define ECF_SCHEMA_NAME "RFCE32v102"
#include "ecf_model/EcfClassDefinitions.h"

IXMLRFCE NewRFCE()
{
    IXMLDocument document = NewXMLDocument(QStringLiteral("1.0"));
    // The binding tag creates the root element; the Info passed decides its class.
    return std::dynamic_pointer_cast<TXMLRFCE>(document->GetDocBinding(QStringLiteral("RFCE"), TXMLRFCE::Info));
}

}  // namespace quorbit::ecf_model::RFCE32v102
