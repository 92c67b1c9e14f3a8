#pragma once

#include <QString>

namespace quorbit {

// A sale on an electronic receipt type ("E" and its two digits) whose e-CF the
// program does not write (InvoiceEcfFillerWritesType) would be saved, numbered and
// posted and then never issued. It is refused where the type is chosen and again
// before a sale is written: "STOP!!! El programa no emite comprobantes fiscales
// electrónicos del tipo E47.", the cursor on `focus`. Older receipt types and an
// empty type are not e-CF and pass.
void RefuseEcfTypeNotIssued(const QString& receiptType, const QString& focus);

}  // namespace quorbit
