#pragma once

#include "session/CodeLookups.h"

class QLineEdit;

namespace quorbit {

// The lookups of a code typed in an edit: a refusal puts the focus back in the edit
// before it reaches the handler.
LookupResult FindDocumentTypeOfEdit(Tfdatamodulo& dm, QLineEdit& edit);
// Missing with mustExist: the edit gets the focus and the UserError is raised.
LookupResult FindPaymentTermOfEdit(Tfdatamodulo& dm, QLineEdit& edit, bool mustExist);
LookupResult FindWarehouseOfEdit(Tfdatamodulo& dm, QLineEdit& edit, bool checkAccess);

}  // namespace quorbit
