#pragma once

#include "output/PaymentReceipt.h"
#include "output/ReportDocument.h"
#include "output/ReportLayout.h"
#include "session/SessionContext.h"

#include <QString>
#include <QVariantMap>
#include <optional>

namespace quorbit {

// The point of sale's receipt of a sale's down payment, in one of two half-letter
// layouts: its own ppReport2 ("RECIBO DE INGRESO": the company and location
// heading, the customer, the amount in words and one "INI" line under the receivable
// columns, the cashier's and the customer's signature lines) or repRecibo (the short
// "Hemos recibido de" receipt, the same as the invoice screen's). Nothing here writes.

// The receipt row of a sale of the session's current company and location: the
// company (cia_descripcion, cia_rnc), the location (loc_descripcion, loc_direccion,
// loc_telefono, loc_fax), the sale's clt_codigo and clt_nombres, every column of its
// facturas_desglose row and the customer's clt_cedula, clt_telefono and
// clt_direccion; column names in lower case. A sale without a financing breakdown
// or whose customer does not exist has none (nullopt): the caller then shows
// "Documento no encontrado. Por favor verifíque.!".
std::optional<QVariantMap> LoadPosReceipt(SessionContext ctx, const QString& documentType, qint64 number);

// What the point-of-sale window holds that the receipts print.
struct PosReceiptValues {
    QString saleDateText;        // editfac_fecha, as typed (dd/mm/yyyy)
    QString saleTypeHeaders;     // TDO_IND_ENCABEZADOS of the sale's document type
};

// ChooseReceiptLayout picks between the two, as on the invoice screen.
class PosReceiptLayouts {
public:
    PosReceiptLayouts();

    ReportLayout& layout(ReceiptLayout which);

    // Runs the layout over the receipt row (as LoadPosReceipt returns it). An amount
    // beyond what AmountInWords writes throws UserError.
    ReportDocument render(ReceiptLayout which, const QVariantMap& receipt, const PosReceiptValues& values);

private:
    void buildReport2();
    void header3BeforePrint(ReportBand& band, const QVariantMap& record);

    ReportLayout m_report2;
    // repRecibo is the invoice screen's: same texts, same band event.
    PaymentReceiptLayouts m_short;
    const PosReceiptValues* m_values = nullptr;  // set while render() runs
};

}  // namespace quorbit
