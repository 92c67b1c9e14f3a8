/*
 * Prepares, checks and stores the agreement by which a customer pays an agreed amount by a due
 * date. OpenAgreement fills the terms held in the document, AgreementAmountExit and
 * AgreementAccept check them as they are edited, and SaveAcuerdo writes them as a customer note.
 * Of these, only AgreementAccept sets the due date.
 */
#include "invoicing/SaleAgreement.h"

#include "invoicing/InvoiceHeader.h"
#include "platform/Errors.h"
#include "platform/Prompt.h"
#include "sales/CustomerNoteWriter.h"

namespace quorbit {

namespace {
const QString kDateFormat = QStringLiteral("dd/MM/yyyy");
}

QDate AgreementDueDate(const QDate& date, int days)
{
    // For example, 15/01/2024 with 30 days gives 14/02/2024.
    return days > 0 && date.isValid() ? date.addDays(days) : QDate();
}

QString AgreementReference(const QString& documentType, qint64 number)
{
    return documentType + QLatin1Char('-') + (number > 0 ? QString::number(number) : QString());
}

QString AgreementDetailLine(const QString& currency, Money amount, const QDate& due)
{
    return currency + QStringLiteral("$ ") + amount.toText(2) + QStringLiteral(" si paga a mas tardar el ") +
           (due.isValid() ? due.toString(kDateFormat) : QString());
}

void OpenAgreement(SessionContext ctx, SaleDocument& doc, Money netTotal)
{
    if (!doc.fac_fecha.isValid())
        doc.fac_fecha = ctx.db.serverDate();
    if (doc.clt_codigo.trimmed().isEmpty()) {
        throw Refusal(QStringLiteral("STOP!!! Antes debe elegir el cliente."))
            .withFocus(QStringLiteral("editclt_codigo"));
    }
    if (netTotal <= Money()) {
        throw Refusal(
            QStringLiteral("STOP!!! Antes de definir el acuerdo, debe digitar todos los productos de la factura."));
    }
    SaleAgreementTerms& terms = doc.agreement;
    // A ceiling of 0 marks an agreement not opened before. With a total of 1,000.00 both values
    // start at 1,000.00; if the amount is then lowered to 800.00, opening again keeps 800.00 under
    // the same ceiling.
    if (terms.ceiling <= Money()) {
        terms.ceiling = netTotal;
        terms.amount = netTotal;
    }
    terms.date = doc.fac_fecha;
    terms.reference = AgreementReference(doc.tdo_codigo, doc.fac_codigo);
}

void AgreementAmountExit(SaleAgreementTerms& terms, const QString& currency)
{
    if (terms.amount > terms.ceiling) {
        throw Refusal(QStringLiteral("STOP!!! Este monto debe ser menor o igual al monto de la factura."))
            .withFocus(QStringLiteral("editmonto"));
    }
    // An amount equal to the ceiling gets no line, and a detail already typed is not overwritten.
    // The line prints terms.due as it stands, with the date left blank when it is null.
    if (terms.amount < terms.ceiling && terms.detail.trimmed().isEmpty())
        terms.detail = AgreementDetailLine(currency, terms.amount, terms.due);
}

void AgreementAccept(SaleAgreementTerms& terms)
{
    // Computed before the check, so it is set even when the detail is refused; 0 days clears it
    // and needs no detail.
    terms.due = AgreementDueDate(terms.date, terms.days);
    if (terms.days > 0 && terms.detail.trimmed().isEmpty()) {
        throw Refusal(QStringLiteral("STOP!!! Debe digitar el detalle del acuerdo."))
            .withFocus(QStringLiteral("memdetalle"));
    }
}

void SaveAcuerdo(SessionContext ctx, const SaleAgreementTerms& terms, const QString& aCliente,
                 const QString& aFactura, int aTipoNota, int aAccion)
{
    if (aTipoNota <= 0 || aAccion <= 0)
        throw UserError(QStringLiteral("STOP!!! Antes de continuar, debe completar el tipo de nota y acción en los "
                                       "parámetros de facturación."));
    const Session& s = ctx.session;
    Transaction tx(ctx.db);
    // The key picks the note to update and is also part of the row to insert, so saving the same
    // invoice again changes its note instead of adding a second one.
    Row key;
    key.insert(QStringLiteral("cia_codigo"), s.CurrentCompany);
    key.insert(QStringLiteral("loc_codigo"), s.CurrentLocation);
    key.insert(QStringLiteral("status_notaid"), aTipoNota);
    key.insert(QStringLiteral("codigo_accion"), aAccion);
    key.insert(QStringLiteral("clt_codigo"), aCliente);
    key.insert(QStringLiteral("ncl_referencia"), aFactura);
    Row values;
    values.insert(QStringLiteral("usr_codigo"), s.CurrentUser);
    values.insert(QStringLiteral("ncl_fecha"), terms.date);
    values.insert(QStringLiteral("ncl_fecha_relacion"), terms.date);
    values.insert(QStringLiteral("ncl_estado"), QStringLiteral("A"));
    values.insert(QStringLiteral("ncl_comentario"), terms.detail);
    if (UpdateCustomerNotes(ctx, key, values) == 0) {
        Row row = key;
        row.insert(values);
        InsertCustomerNote(ctx, row);
    }
    tx.commit();
}

}  // namespace quorbit
