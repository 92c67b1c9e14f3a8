#pragma once

#include "invoicing/InvoiceSaveChecks.h"
#include "invoicing/InvoiceSavePolicy.h"

#include <QList>
#include <QString>
#include <functional>

namespace quorbit {

// The save of the transport-vehicle invoice ("Grabar" of TFProFacturasMTR): the
// invoice's save (SaveInvoice) under this policy. The header carries the vehicle
// that takes the load (facturas.mtr_codigo), read from `vehicleCode` as the save
// runs; no audit row and no sale agreement are written; the rows are stamped with
// the workstation's clock. Fiscal numbers: an electronic type takes 10 digits, an
// older type ("B01") 8, from the company's sequence whenever the company numbers by
// company; at a location that issues e-CF an older type is refused, nothing written,
// and the e-NCF gets its pending state row. The accounting lines of a document type
// that books at the save are the cash documents' entry (WriteCashSaleAccountingLines:
// each payment row debited at its method's account, its card charge and ITBIS apart,
// the premium line only in another currency), written in the save's own transaction.
SavePolicy TransportVehicleSavePolicy(std::function<QString()> vehicleCode = {});

// Its checks, in their order: location, document type, header fields, a known e-CF
// currency, a breakdown with instalments (CheckBreakdownDefined), the default cash
// customer kept off credit, the reference number, the buyer's identity, the credit
// limit, the reference not yet invoiced, the advances' question, and an older
// receipt type refused at an e-CF location. No minimum sale, credit application, sale
// agreement, comparison of the breakdown with the total, or lines below the minimum.
QList<InvoiceSaveCheck> TransportVehicleSaveChecks();

// A sale on instalments (its "Desglose" enabled) has at least one instalment:
// "Debe definir el desglose.!" with the cursor on "btnDesglose". The amounts are not
// compared with the total.
void CheckBreakdownDefined(InvoiceCheckSubject& subject);

// At a location that issues e-CF, an older receipt type (not "E…") is refused
// (RefuseOlderTypeAtEcfLocation) before the payment dialog opens.
void CheckOlderTypeNotAtEcfLocation(InvoiceCheckSubject& subject);

}  // namespace quorbit
