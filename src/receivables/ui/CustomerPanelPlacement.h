#pragma once

#include <QHash>
#include <QString>

class QFormLayout;
class QGridLayout;
class QLineEdit;
class QWidget;

namespace quorbit {

class DataControls;

// The customer fields of a window that edits a copy of a customer (a change request):
// the identity and contact block above the pages, the codes with their description
// boxes on the general page, the terms on the other page. Every edit is bound to the
// host's data set through `controls` and named as on the customer window, so that the
// exits and the F5 lookups find them by name.
struct CustomerPanelFields {
    QLineEdit* names = nullptr;        // editClt_nombres
    QLineEdit* cedula = nullptr;       // editclt_cedula
    QLineEdit* rnc = nullptr;          // DBEdit39
    QLineEdit* location = nullptr;     // DBEdit13
    QLineEdit* verifier = nullptr;     // DBEdit20
    QLineEdit* remarks = nullptr;      // DBMemo1
    // Code column (lower case) -> its description box.
    QHash<QString, QLineEdit*> descriptions;
};

// Places the panel's fields into the three layouts of the host (the identity block
// two fields to a row).
CustomerPanelFields PlaceCustomerPanel(QGridLayout* header, QFormLayout* general, QFormLayout* other, DataControls& controls);

}  // namespace quorbit
