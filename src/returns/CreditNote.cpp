/*
 * Supplies what sets a credit note apart from a sales return: a fixed policy of texts and
 * switches, the check of its payment method, and the single line it starts with. That line is
 * built from the referenced invoice, the article named in the billing parameters and the amounts
 * earlier returns have already taken. The invoice is loaded first, so its refusals come before
 * those about the article. Refusals carry the name of the field to focus, and the functions here
 * only read from the database.
 */
#include "returns/CreditNote.h"

#include "platform/Database.h"
#include "platform/Errors.h"
#include "returns/ReturnNumbers.h"
#include "session/CodeLookups.h"
#include "session/Session.h"

namespace quorbit {

const ReturnDocumentKind& CreditNoteKind()
{
    // Built on the first call and shared from then on, so callers may keep the reference but
    // cannot alter the policy.
    static const ReturnDocumentKind kind = [] {
        ReturnDocumentKind k;
        k.documentClass = QStringLiteral("NC");
        k.wrongClassText = QStringLiteral("Este documento debe ser tipo Nota de Crédito.");
        k.zeroQuantityText = QStringLiteral("STOP!!! Hay cantidades en cero en esta Nota de crédito.");
        k.conceptRequiredText =
            QStringLiteral("STOP!!! Antes de continuar, debe digitar el concepto para esta Nota de crédito.");
        k.notFoundText = QStringLiteral("Nota de crédito no encontrada.");
        // Ends in an open bracket because it is a prefix: the document's state has to be appended
        // to it.
        k.savedStateText = QStringLiteral("STOP!!! Esta Nota de crédito no puede ser guadada debido a su estado: [");
        k.printedText = QStringLiteral(
            "STOP!!! Esta Nota de crédito ya fue impresa o enviada a la DGII y no puede ser modificada.");
        // A cent of rounding above what the invoice's instalments hold.
        k.balanceTolerance = Money::parse(QStringLiteral("0.01"));
        k.beyondInvoiceText = QStringLiteral(
            "STOP!!! El monto de esta Nota de crédito (%1) es mayor que lo que la factura aún debe: %2 "
            "(devoluciones y notas de crédito pendientes o actualizadas: %3).");
        k.drawerAlwaysRequired = true;
        // With this check off, initialAboveNetText is left empty. linesFromInvoice also keeps its
        // default of false, which selects the single article line instead of picking from the
        // invoice.
        k.checksInitialPayment = false;
        k.writesDrawerAndRefund = false;
        k.postedStateText = QStringLiteral("Esta Nota de crédito está actualizada.");
        k.rejectedStateText = QStringLiteral("Esta Nota de crédito está Rechazada.");
        k.needsDeliveryNote = false;
        k.typeMustAffectReceivables = true;
        k.paymentMustAffectReceivables = true;
        k.checksReturnedQuantities = false;
        k.recomputeUntaxesType44 = true;
        k.linesCarryCost = false;
        return k;
    }();
    return kind;
}

QString CheckCreditNotePaymentMethod(SessionContext ctx, const QString& code)
{
    const LookupResult found = FindPaymentMethod(ctx, code, true);
    // A lookup that returns no row and a method that does not touch receivables get the same
    // refusal. Trimming and lower-casing let a padded or capital "S" pass.
    if (!found.row || found.row->text(QStringLiteral("fpa_afecta_cxc")).trimmed().toLower() != u"s")
        throw Refusal(QStringLiteral("STOP!!! Esta forma de pago debe ser tipo crédito"))
            .withFocus(QStringLiteral("Editfpa_codigo"));
    return found.text;
}

QString CreditNoteArticleMissingText()
{
    return QStringLiteral("El artículo de notas de crédito de los parámetros de facturación no está configurado.");
}

CreditNoteInvoice LoadCreditNoteInvoice(SessionContext ctx, const QString& type, qint64 number)
{
    const Session& s = ctx.session;
    CreditNoteInvoice out;
    out.invoice = LoadReferenceInvoice(ctx, type, number);

    const QVariant articleCode =
        ctx.db.scalar(QStringLiteral("SELECT art_codigo_nc FROM parametros_fac WHERE cia_codigo = ?"),
                      {s.CurrentCompany});
    // A NULL parameter, a missing row and a blank code all become an empty string, which skips the
    // article query and ends in the same refusal as a code not found.
    const QString code = articleCode.isNull() ? QString() : articleCode.toString().trimmed();
    std::optional<Row> article;
    if (!code.isEmpty())
        article = ctx.db.row(QStringLiteral("SELECT art_codigo, art_descripcion, art_ind_impuesto, unm_codigo"
                                            " FROM articulos WHERE cia_codigo = ? AND art_codigo = ?"),
                             {s.CurrentCompany, code});
    if (!article)
        throw Refusal(CreditNoteArticleMissingText()).withFocus(QStringLiteral("editfac_codigo_referencia"));

    const std::optional<Row> header = ctx.db.row(
        QStringLiteral("SELECT alm_codigo FROM facturas WHERE cia_codigo = ? AND loc_codigo = ? AND tdo_codigo = ?"
                       " AND fac_codigo = ?"),
        {s.CurrentCompany, s.CurrentLocation, type, number});
    out.warehouse = header ? header->text(QStringLiteral("alm_codigo")).trimmed() : QString();
    // Used both when the header is not found and when its warehouse is blank.
    if (out.warehouse.isEmpty())
        out.warehouse = s.DefaultWarehouse;

    ReturnLine& line = out.line;
    line.warehouse = out.warehouse;
    line.article = article->text(QStringLiteral("art_codigo")).trimmed();
    line.description = article->text(QStringLiteral("art_descripcion"));
    line.unit = article->text(QStringLiteral("unm_codigo")).trimmed();
    line.quantity = 1;
    // What the invoice still owes: its amounts less those of its pending and posted
    // returns and credit notes, never below nothing.
    const ReturnTotals returned = ReturnedTotals(ctx, type, number);
    // Each amount is reduced and floored at zero on its own; the net is not recomputed from the
    // other two. An invoice of 1000 + 180 = 1180 with 400 + 72 = 472 already returned leaves 600,
    // 108 and 708; 100 less 120 leaves 0, not -20.
    const auto left = [](const Money& whole, const Money& taken) {
        return whole > taken ? whole - taken : Money();
    };
    line.gross = left(out.invoice.totals.subtotal, returned.subtotal);
    // Price and gross can be the same figure only because the quantity is 1.
    line.price = line.gross.toDouble();
    line.discountPercent = 0;
    line.tax = left(out.invoice.totals.tax, returned.tax);
    line.net = left(out.invoice.totals.net, returned.net);
    line.unitCost = 0;
    line.taxed = article->text(QStringLiteral("art_ind_impuesto")).trimmed().toUpper() == u"S";
    // The rate is filled in even for an untaxed article, so line.taxed has to be consulted before
    // using it.
    line.taxPercent = s.CompanyTaxRate;
    return out;
}

}  // namespace quorbit
