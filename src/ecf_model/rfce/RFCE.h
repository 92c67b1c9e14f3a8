#pragma once

// The consumer-invoice summary document RFCE (module RFCE32v102).
// The classes are generated from the schema table (EcfSchemaTable.h, column RFCE).

#include "ecf_model/XmlNode.h"

namespace quorbit::ecf_model::RFCE32v102 {

#define ECF_SCHEMA_COLUMN RFCE
#define ECF_ROOT RFCE
#include "ecf_model/EcfClasses.h"

// A new empty document of this schema (declaration with version "1.0", root element
// "RFCE" without attribute or namespace); returns its root.
IXMLRFCE NewRFCE();

}  // namespace quorbit::ecf_model::RFCE32v102

namespace quorbit::ecf_model {
using RFCE32v102::NewRFCE;
}
