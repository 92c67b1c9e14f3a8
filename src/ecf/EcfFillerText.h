#pragma once

#include "ecf_model/XmlErrors.h"
#include "ecf_model/XmlDocument.h"
#include "platform/Money.h"

#include <QString>

namespace quorbit {

// The texts the e-CF fillers write, with one form for every document type.

// Every amount of the documents: two decimals, '.' as decimal point, no thousands
// separator, whatever the workstation's locale ("1234.50").
QString AmountText(Money amount);

// A unit price: rounded to four decimals, the most the schemas take, and written with
// at least two ("250.00", "33.3333"), so that price times quantity gives the line's
// amount to the cent.
QString PriceText(double price);

// The greater-than-zero tests of the totals look at the amount as written.
bool WrittenAboveZero(Money amount);

// A text from the database or the document as an element value: without the
// characters XML cannot carry, then trimmed.
QString ElementText(const QString& text);

// The same, cut to the length the schemas allow for `element` (the database keeps
// longer texts), and trimmed again where the cut left a blank at the end.
QString ElementText(const char* element, const QString& text);

// RNC and cédula are written with at most 11 characters.
QString CutTaxId(const QString& taxId);

// The billing indicator of an item: 1 for the 18 % rate, 2 for 16 %, 4 (exempt) for
// the 0 % rate and for an untaxed line at any other rate.
int BillingIndicator(int rate);

// A folder the documents are written to: it must be configured and exist. `what`
// names it in the message ("de la facturación electrónica").
void RequireFolder(const QString& folder, const QString& what);

// The name of the location's e-CF folder in the messages.
extern const QString kEcfFolder;

// The model's and the file's failures as the user's message.
[[noreturn]] void ThrowDocumentError(const ecf_model::XmlError& error);

// Declares on the root the two schema namespaces every e-CF carries.
template <class Root>
void DeclareSchemaNamespaces(const Root& root)
{
    root->DeclareNamespace(QStringLiteral("xsi"), QString::fromLatin1(ecf_model::kXmlSchemaInstanceNamespace));
    root->DeclareNamespace(QStringLiteral("xsd"), QString::fromLatin1(ecf_model::kXmlSchemaNamespace));
}

}  // namespace quorbit
