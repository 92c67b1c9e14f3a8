#pragma once

#include <QString>

namespace quorbit {

// Writes the sample company's rich-text templates of the credit-sale notes
// ("pagare notarial.rtf", "venta condicional.rtf") into `folder`, creating it when
// missing. A file already there is never replaced: it is the business's own.
// Throws UserError naming the file when one cannot be written.
void WriteSampleTemplates(const QString& folder);

}  // namespace quorbit
