#pragma once

#include "session/SessionContext.h"
#include "session/Settings.h"

#include <QString>

#include <functional>

namespace quorbit {

// What the invoice screen shows of the invoice it has just printed.
struct InvoiceNotificationScreen {
    QString customerCode;         // editclt_codigo
    QString customerName;         // editcliente, as shown
    QString documentType;         // editTdo_codigo
    QString documentDescription;  // editdocumento
    qint64 number = 0;            // editfac_codigo
    QString dateText;             // editfac_fecha, as shown
    QString currency;             // editmon_codigo
    bool sendByEmail = false;     // chkemail ticked
};

// Writes the invoice's main letter layout as a PDF file at the path (an existing
// file is overwritten); throws UserError when it cannot.
using InvoicePdfExport = std::function<void(const QString& pdfPath)>;

// E-mails a printed invoice as PDF to its customer, when the customer accepts
// notifications (clt_recibe_notificacion 'S'), has an address and the screen's box
// is ticked; otherwise nothing is written or sent. The PDF goes to the settings
// folder's "documentos/" as "<type>-<location>-<number>.pdf", the type being the
// invoice's stored one, so that no typed text makes the path. The mail's body links
// to the upload page of the proof of payment with the invoice's token and ends with
// the signature of the settings; its lines end with CR LF. True when the server took
// the mail. A failed export or send is shown ("Error al enviar email: " and why)
// and gives false: the invoice stays printed. Call it outside any transaction.
bool SendNotificacion(SessionContext ctx, const SmtpAccount& account, const InvoiceMailText& text,
                      const InvoiceNotificationScreen& screen, const InvoicePdfExport& exportPdf);

}  // namespace quorbit
