#pragma once

// The e-CF document of schema 32 (module eCF32v10), the consumer invoice; no live path fills it.
// The classes are generated from the schema table (EcfSchemaTable.h, column 32).

#include "ecf_model/XmlNode.h"

namespace quorbit::ecf_model::eCF32v10 {

#define ECF_SCHEMA_COLUMN 32
#define ECF_ROOT ECF
#include "ecf_model/EcfClasses.h"

// A new empty document of this schema (declaration with version "1.0", root element
// "ECF" without attribute or namespace); returns its root.
IXMLECF NewECF32();

}  // namespace quorbit::ecf_model::eCF32v10

namespace quorbit::ecf_model {
using eCF32v10::NewECF32;
}
