#pragma once

#include "sales/SaleDocument.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QString>

namespace quorbit {

// The sale agreement ("Acuerdo de venta") of a credit invoice: the customer settles
// an agreed amount by a due date some days after the invoice date. It is kept with
// the invoice and, when it has days, as a customer follow-up note (nota_cliente)
// numbered from the company counter "CRM".

// The date plus the days; a null date when the days are 0 or less.
QDate AgreementDueDate(const QDate& date, int days);

// Document type + "-" + number; the number is blank while the invoice is new.
QString AgreementReference(const QString& documentType, qint64 number);

// The detail line of an amount below the invoice total:
// "DOP$ 800.00 si paga a mas tardar el 14/02/2024".
QString AgreementDetailLine(const QString& currency, Money amount, const QDate& due);

// Prepares the agreement of the document before the frame opens ("Acuerdo de
// venta"): a blank invoice date takes the server date; without a customer, or with
// a net total of 0 or less, it refuses with the box to go to as the focus (the
// customer code, or none). The first opening takes the net total as the
// amount and its ceiling; a later one keeps them. The date and the reference are
// taken from the document.
void OpenAgreement(SessionContext ctx, SaleDocument& doc, Money netTotal);

// The amount was left: above the ceiling it refuses with "STOP!!! Este monto debe ser
// menor o igual al monto de la factura." in "editmonto"; below it, with no detail
// yet, the detail line is written.
void AgreementAmountExit(SaleAgreementTerms& terms, const QString& currency);

// "Aceptar": the due date is computed; with days and no detail it refuses with
// "STOP!!! Debe digitar el detalle del acuerdo." in "memdetalle".
void AgreementAccept(SaleAgreementTerms& terms);

// Writes the agreement's note for the customer and reference at the current company
// and location, inside the caller's transaction (or one of its own): the note of the
// same note type, action, customer and reference is updated, otherwise inserted with
// the next "CRM" number (the counter is created when missing). Both dates are the
// agreement's date, the comment its detail, the state "A". A note type or action of
// 0 or less throws UserError "STOP!!! Antes de continuar, debe completar el tipo de
// nota y acción en los parámetros de facturación."; nothing is shown.
void SaveAcuerdo(SessionContext ctx, const SaleAgreementTerms& terms, const QString& aCliente,
                 const QString& aFactura, int aTipoNota, int aAccion);

}  // namespace quorbit
