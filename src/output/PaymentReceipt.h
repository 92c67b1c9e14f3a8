#pragma once

#include "output/ReportDocument.h"
#include "output/ReportLayout.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace quorbit {

// The receipt of a credit invoice's down payment (fac_inicial of its instalment
// plan), printed by the invoice screen's "Recibo" button in one of two half-letter
// layouts: ppReport2 (the document heading of the receivables type, the amount in
// words with its figure, one detail row and two signature lines) or repRecibo (a
// plain "Hemos recibido de" receipt with the cashier's signature). Nothing here
// writes to the database.

// The receipt row of an invoice of the session's current company and location:
// companias (cia_descripcion, cia_rnc), localidades (loc_descripcion, loc_direccion,
// loc_telefono, loc_fax), facturas (clt_codigo, clt_nombres), every column of the
// invoice's facturas_desglose row, the receivables document type of that row
// (tipos_documentos with tdo_codigo = cxc_tdo_codigo: tdo_descripcion,
// tdo_formato_impresion, tdo_msg_pie_pagina, tdo_msg_encabezado) and the customer
// (clt_cedula, clt_telefono, clt_direccion); column names in lower case. Every join
// is inner: an invoice without an instalment-plan row, a customer or that document
// type has no receipt (nullopt). The screen then shows
// "Documento no encontrado. Por favor verifíque.!" and prints nothing.
std::optional<QVariantMap> LoadPaymentReceipt(SessionContext ctx, const QString& documentType, qint64 number);

// The name of a down-payment receipt's report (its preview's title, its print job):
// the receipt's own type and number ("Recibo RI-1"), from the row LoadPaymentReceipt
// returns; a breakdown that names no receipt yet gives the invoice's ("Recibo de
// inicial FC-2").
QString DownPaymentReceiptTitle(const QVariantMap& receipt);

// usr_nombre of the user logged in (the session's CurrentUser); empty when there is
// no such user.
QString ReceiptUserName(SessionContext ctx);

enum class ReceiptLayout { PpReport2, RepRecibo };

// The billing parameter Par_formato_factura_cr: 'P' prints repRecibo, anything else
// (also empty) ppReport2.
ReceiptLayout ChooseReceiptLayout(const QString& parFormatoFacturaCr);

// The receipt layout of the current company: ChooseReceiptLayout of its billing
// parameters' par_formato_factura_cr (ppReport2 without a parameters row).
ReceiptLayout CompanyReceiptLayout(SessionContext ctx);

// ppReport2 previews maximised, repRecibo at normal size.
bool PreviewMaximised(ReceiptLayout layout);

// What the screen holds that the receipts print.
struct ReceiptScreenValues {
    QString userName;            // ReceiptUserName: printed over the cashier's signature line
    QString invoiceDateText;     // editfac_fecha, as typed (dd/mm/yyyy)
    QString invoiceTypeHeaders;  // TDO_IND_ENCABEZADOS of the invoice's own document type
    bool locationIndicator = false;  // LocationIndicator
    QDate printDate;             // "Fecha Imp:"; a null date prints today's
};

// The screen's two receipt layouts. They live as long as the screen and keep what
// their band events set between prints, so each event sets every component it owns
// on every run.
//   std::optional<QVariantMap> row = LoadPaymentReceipt(ctx, type, number);
//   (none: the message above, and stop)
//   const ReceiptLayout which = ChooseReceiptLayout(parFormatoFacturaCr);
//   ReportDocument doc = receipts.render(which, *row, values);
//   PrintReport(doc, ...) or PreviewReport(doc, PreviewMaximised(which))
class PaymentReceiptLayouts {
public:
    PaymentReceiptLayouts();

    ReportLayout& layout(ReceiptLayout which);

    // Runs the layout over the receipt row (as LoadPaymentReceipt returns it).
    // An amount beyond what AmountInWords writes throws UserError.
    ReportDocument render(ReceiptLayout which, const QVariantMap& receipt, const ReceiptScreenValues& values);

private:
    void buildReport2();
    void buildRecibo();
    void header2BeforePrint(ReportBand& band, const QVariantMap& record);
    void header5BeforePrint(ReportBand& band, const QVariantMap& record);

    ReportLayout m_report2;
    ReportLayout m_recibo;
    const ReceiptScreenValues* m_values = nullptr;  // set while render() runs
};

}  // namespace quorbit
