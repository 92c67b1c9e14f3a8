#pragma once

#include "output/ReportDocument.h"
#include "receivables/CreditApplicationForm.h"

#include <QString>

#include <functional>

class QWidget;

namespace quorbit {

class Tfdatamodulo;

// The credit-application window's two printouts, each shown in its maximised preview.

// Whether "files/pagare notarial scr.rtf" is there under the fixed folder: the window
// enables "Pagaré" from it when it is created.
bool PromissoryNoteTemplateExists();

// "Pagaré": fills the note of application `number` (ImprimirPagareSCR, type "SCR"),
// its paper as tall as "pagarenotarialconfig.txt" says (14 inches without it), and
// shows it as repPagare, without the blank header of an invoice's notes. Throws
// UserError or Refusal to refuse; nothing is then written or shown.
void PrintCreditApplicationNote(Tfdatamodulo& dm, const QString& number, QWidget* owner);

// "Imprimir Solicitud": the application form with the texts the window shows. Throws
// UserError "Cliente no encontrado.!" for an application without goods.
void PrintCreditApplicationForm(Tfdatamodulo& dm, const QString& number, const CreditApplicationFormLabels& shown,
                                QWidget* owner);

// Where the window's printouts and the query's lists go: empty (as it starts) the
// maximised preview; a test puts its own in its place.
using CreditApplicationPrintTarget = std::function<void(const ReportDocument&, QWidget* owner)>;
CreditApplicationPrintTarget& CreditApplicationPrintOutput();
// Sends the printout there.
void ShowCreditApplicationPrintout(const ReportDocument& doc, QWidget* owner);

}  // namespace quorbit
