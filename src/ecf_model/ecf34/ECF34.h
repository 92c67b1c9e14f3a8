#pragma once

// The credit-note e-CF document of schema 34 (module eCF34v10), used for returns and credit notes.
// The classes are generated from the schema table (EcfSchemaTable.h, column 34).

#include "ecf_model/XmlNode.h"

namespace quorbit::ecf_model::eCF34v10 {

#define ECF_SCHEMA_COLUMN 34
#define ECF_ROOT ECF
#include "ecf_model/EcfClasses.h"

// A new empty document of this schema (declaration with version "1.0", root element
// "ECF" without attribute or namespace); returns its root.
IXMLECF NewECF34();

}  // namespace quorbit::ecf_model::eCF34v10

namespace quorbit::ecf_model {
using eCF34v10::NewECF34;
}
