#pragma once

#include "output/PrintedEcfStamp.h"
#include "output/ReportDocument.h"
#include "output/ReportLayout.h"
#include "platform/Money.h"
#include "platform/Row.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace quorbit {

// The invoice receipt for an 80 mm roll printer (rPuntoVenta): location heading,
// document and fiscal receipt data, customer, one entry per line, totals with the
// amount paid and the change, the e-CF QR code with its security code and signing
// date, the payment forms and the document type's footer message.

struct RollReceiptLine {
    Money quantity;       // dfa_cantidad
    double price = 0;     // dfa_precio
    Money amount;         // dfa_neto
    QString articleText;  // article code, two blanks, description, a blank, reference
    QString description;  // art_descripcion
};

struct RollReceiptPayment {
    QString code;         // fpa_codigo
    QString description;  // fpa_descripcion
    Money amount;         // fpa_monto
};

// A customer as the receipt prints it.
struct RollReceiptCustomer {
    QString taxId;    // clt_cedula
    QString rnc;      // clt_rnc (the customer master row only)
    QString name;     // clt_nombres
    QString address;  // clt_direccion
};

// Everything the receipt prints of one saved invoice: what its caller read from the
// database (LoadRollReceiptInvoice reads it all).
struct RollReceiptInvoice {
    QString company;
    QString location;
    QString documentType;  // tdo_codigo
    qint64 number = 0;     // fac_codigo

    QString locationName;     // loc_descripcion
    QString locationAddress;  // loc_direccion
    QString locationPhone;    // loc_telefono
    QString locationRnc;      // loc_rnc
    QString locationLogo;     // loc_logo

    QString documentTypeDescription;  // tdo_descripcion
    QString footerMessage;            // tdo_msg_pie_pagina
    bool showLogo = false;            // tdo_ind_logo 'S'

    QDate date;            // fac_fecha
    QString receiptType;   // ncf_codigo, "E32"
    QString ncf;           // fac_ncf
    QString sellerName;    // ven_nombre
    QString cashBox;       // caj_codigo
    QString token;         // token
    Money gross;           // fac_bruto
    Money discount;        // fac_descuento
    Money tax;             // fac_impuesto
    Money net;             // fac_neto
    Money received;        // fac_monto_recibido
    Money returned;        // fac_monto_devuelto

    RollReceiptCustomer walkIn;    // facturas_clientes_contado; an empty name: none
    RollReceiptCustomer customer;  // the customer master row (clientes)
    bool creditType = false;       // the document type's tdo_afecta_cxc is 'S'
    // The name the screen shows (its customer edit): the walk-in name, else the
    // master row's. The point of sale prints it; its caller may replace it.
    QString screenCustomerName;
    std::optional<Row> breakdown;  // the sale's facturas_desglose row
    QDate ncfExpiry;               // ncf_fecha_vence of the class 'FT' row of the receipt type
    QString cashierName;           // the name of the user logged in
    QDateTime printedAt;           // "Hora Imp:"

    bool locationIssuesEcf = false;           // the location's par_loc_ECF is 'S'
    std::optional<EcfStampValues> ecfState;   // the invoice's Ecf_Estados row

    QList<RollReceiptLine> lines;
    QList<RollReceiptPayment> payments;  // without rows in state 'N' or 'R'
};

// Reads the invoice of the session's current company and location: its header with
// location, document type and seller, its lines in line order, the walk-in and the
// master customer, the fiscal class's expiry, the payment forms, the cashier (the
// session's current user) and, when locationIssuesEcf, its e-CF state row.
// "Transacción no encontrada.!" (UserError) when there is no such invoice.
RollReceiptInvoice LoadRollReceiptInvoice(SessionContext ctx, const QString& documentType, qint64 number,
                                          bool locationIssuesEcf);

// The invoice screen's receipt, the re-issue screen's older one, or the point of
// sale's: its customer line shows the cédula of the walk-in customer of a cash sale
// and the customer's RNC (else cédula) on a credit sale, under the name the screen
// shows; its totals add the down payment ("Inicial: ", only above zero) and the
// remainder ("Restante: ") of the sale's financing breakdown, with "Valor Pagado:"
// and "Valor Devuelto:" captions.
// The transport-vehicle screen's receipt is the invoice screen's on a roll 88.9 mm
// wide, with "Placa:", the vehicle's code (lblplacapv) and description (lblmediopv)
// under the customer's address.
enum class RollReceiptStyle { InvoiceScreen, ReissueScreen, PointOfSale, TransportVehicle };

// A print of one copy, as the invoice's print flow runs it:
//   RollReceiptInvoice inv = LoadRollReceiptInvoice(ctx, type, number, issuesEcf);
//   receipt.setLogo(inv.showLogo ? inv.locationLogo : QString());
//   (the print flow's captions on receipt.layout())
//   PrintReport(receipt.render(ctx, inv), {printer, 1});   // or PreviewReport(..., false)
class RollReceipt {
public:
    // The re-issue screen's receipt is an older layout: a letter-long page of the
    // roll without the logo band, the address on one line, "Cliente:" and "Vendedor"
    // captions, amounts in their own formats with the article's description under
    // them, "Valor Pagado:" and "Valor Devuelto:", and no payment forms.
    explicit RollReceipt(bool reissueScreen = false);
    explicit RollReceipt(RollReceiptStyle style);

    // The layout; the print flow sets on it, and they persist between runs:
    // `lblrnc2`, `lblcf`, `lblNCF2`, `lblrncpv` (captions and visibility), the font
    // of `ppDBText34`, and the visibility of `ppSubReport2`.
    ReportLayout& layout() { return m_layout; }

    // The logo band: shown with the picture file, hidden for an empty path. A file
    // that does not exist or is no picture throws UserError; nothing changes then.
    // The re-issue screen's receipt has no logo: its band stays hidden.
    void setLogo(const QString& path);

    // Runs the receipt for the invoice: the band events fill the customer, the NCF
    // expiry, the cashier and the e-CF stamp. It writes nothing: the print flow marks
    // the invoice printed once the receipt reached the printer. Errors propagate.
    ReportDocument render(SessionContext ctx, const RollReceiptInvoice& invoice);

    // The point of sale's receipt marks its sale printed (fac_ind_impresa 'S',
    // MarkInvoicePrinted) when its summary band went to a printer. The layout does not
    // write: this is true after a run of that style whose summary printed, and the
    // print flow marks the sale when it sent that document to a printer, never for
    // the preview.
    bool saleToMarkPrinted() const { return m_summaryPrinted; }

private:
    void build();
    void addVehicleRows();
    void groupHeaderBeforePrint();
    void summaryBeforePrint();

    ReportLayout m_layout;
    std::shared_ptr<ReportLayout> m_payments;
    bool m_reissue = false;
    bool m_pointOfSale = false;
    bool m_summaryPrinted = false;
    // Set while render() runs.
    const SessionContext* m_ctx = nullptr;
    const RollReceiptInvoice* m_invoice = nullptr;
};

}  // namespace quorbit
