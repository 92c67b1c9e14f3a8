#pragma once

#include "returns/ReturnDocument.h"
#include "returns/ReturnInvoice.h"
#include "session/SessionContext.h"

#include <QString>

namespace quorbit {

// A credit note against an invoice ("Notas de Creditos", class NC): the sales return
// under another policy. Its type and payment method must touch receivables, it asks
// for no delivery note, and instead of the invoice's lines it carries one line of the
// billing parameters' credit-note article (parametros_fac.art_codigo_nc).

// The credit note's policy: its class and texts, a drawer always required and never
// written, 0.10 of tolerance over the invoice's balance, no check of the initial
// payment nor of the quantities still returnable, no tax on an invoice of NCF type 44
// when saved, and no cost on its lines.
const ReturnDocumentKind& CreditNoteKind();

// The payment-method exit of a credit note: the method's description (an unknown
// method shows the lookup's message); refused with "STOP!!! Esta forma de pago debe
// ser tipo crédito" (focus Editfpa_codigo) unless its fpa_afecta_cxc is 'S' or 's'.
QString CheckCreditNotePaymentMethod(SessionContext ctx, const QString& code);

// The invoice a credit note is made against, the warehouse the note takes and its
// single line.
struct CreditNoteInvoice {
    ReferenceInvoice invoice;
    QString warehouse;  // the invoice header's alm_codigo, or the location's DefaultWarehouse
    ReturnLine line;
};

// The reference invoice as LoadReferenceInvoice refuses or gives it, with the credit
// note's line: the credit-note article in the warehouse, its description and unit,
// quantity 1, what the invoice still owes (its subtotal, tax and net less those of its
// pending and posted returns and credit notes) as price, tax and net, no discount,
// taxed as the article says (art_ind_impuesto) at the company's rate, without cost.
// A credit-note article not set in the billing parameters, or not among the articles,
// is refused with its own message (focus editfac_codigo_referencia) rather than
// passing for a missing invoice.
CreditNoteInvoice LoadCreditNoteInvoice(SessionContext ctx, const QString& type, qint64 number);

// The message of a credit-note article the billing parameters lack.
QString CreditNoteArticleMissingText();

}  // namespace quorbit
