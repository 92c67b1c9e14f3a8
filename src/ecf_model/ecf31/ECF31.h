#pragma once

// The invoice e-CF document of schema 31 (module eCF31v10), used for every invoice e-CF type.
// The classes are generated from the schema table (EcfSchemaTable.h, column 31).

#include "ecf_model/XmlNode.h"

namespace quorbit::ecf_model::eCF31v10 {

#define ECF_SCHEMA_COLUMN 31
#define ECF_ROOT ECF
#include "ecf_model/EcfClasses.h"

// A new empty document of this schema (declaration with version "1.0", root element
// "ECF" without attribute or namespace); returns its root.
IXMLECF NewECF31();

}  // namespace quorbit::ecf_model::eCF31v10

namespace quorbit::ecf_model {
using eCF31v10::NewECF31;
}
