#pragma once

#include <QString>

namespace quorbit {

// Writes the sample company's rich-text templates of the credit-sale notes
// ("pagare notarial.rtf", "venta condicional.rtf"), the credit applications' note
// ("pagare notarial scr.rtf") and the customer file's
// credit-bureau clause ("clausula buro credito.txt") into `folder`, creating it when
// missing. A file already there is never replaced: it is the business's own.
// Throws UserError naming the file when one cannot be written.
void WriteSampleTemplates(const QString& folder);

// The credit-bureau clause of the customer file as shipped ("clausula buro
// credito.txt", plain UTF-8 text): "nombre_compania" stands for the company's name.
const char* CreditBureauClauseTemplate();

}  // namespace quorbit
