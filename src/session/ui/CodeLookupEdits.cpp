#include "session/ui/CodeLookupEdits.h"

#include "platform/Errors.h"
#include "session/DataModule.h"

#include <QLineEdit>

namespace quorbit {

namespace {

// A lookup of a typed code whose refusal puts the focus back in the edit.
template <class Find>
LookupResult withFocusOnFailure(QLineEdit& edit, Find find)
{
    try {
        return find(edit.text());
    } catch (const UserError&) {
        edit.setFocus();
        throw;
    }
}

}  // namespace

LookupResult FindDocumentTypeOfEdit(Tfdatamodulo& dm, QLineEdit& edit)
{
    return FindDocumentType(dm, edit.text());
}

LookupResult FindPaymentTermOfEdit(Tfdatamodulo& dm, QLineEdit& edit, bool mustExist)
{
    return withFocusOnFailure(edit, [&](const QString& code) { return FindPaymentTerm(dm, code, mustExist); });
}

LookupResult FindWarehouseOfEdit(Tfdatamodulo& dm, QLineEdit& edit, bool checkAccess)
{
    return withFocusOnFailure(edit, [&](const QString& code) { return FindWarehouse(dm, code, checkAccess); });
}

}  // namespace quorbit
