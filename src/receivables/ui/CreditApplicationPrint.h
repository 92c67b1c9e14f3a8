#pragma once

#include <QString>

class QWidget;

namespace quorbit {

class Tfdatamodulo;

// The printouts of a credit application: the promissory note filled from its template
// and the application form.

// Whether the note's template "files/pagare notarial scr.rtf" exists under the fixed
// folder (the window offers "Pagaré" only then).
bool PromissoryNoteTemplateExists();

// Fills the note of the application, writes its copy and prints it; throws UserError
// to refuse.
void PrintCreditApplicationNote(Tfdatamodulo& dm, const QString& number, QWidget* owner);

// The texts the window shows beside the codes, printed on the form.
struct CreditApplicationFormLabels {
    QString collectorName;
    QString sellerName;
    QString stateText;
};

// Prints the application form; throws UserError ("Cliente no encontrado.!") when the
// application has no goods or does not exist.
void PrintCreditApplicationForm(Tfdatamodulo& dm, const QString& number, const CreditApplicationFormLabels& shown,
                                QWidget* owner);

}  // namespace quorbit
