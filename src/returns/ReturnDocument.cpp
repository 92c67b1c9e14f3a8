/*
 * Holds the sales return's policy as one shared constant, built on first use, which rule routines
 * read instead of asking which window called them. Switches not set here keep the defaults of
 * ReturnDocumentKind, so the type and payment method need not affect receivables.
 */
#include "returns/ReturnDocument.h"

namespace quorbit {

const ReturnDocumentKind& SalesReturnKind()
{
    static const ReturnDocumentKind kind = [] {
        ReturnDocumentKind k;
        k.documentClass = QStringLiteral("DV");
        k.wrongClassText = QStringLiteral("Este documento debe ser tipo devolución.");
        k.zeroQuantityText = QStringLiteral("STOP!!! Hay cantidades en cero en esta devolución.");
        k.conceptRequiredText = QStringLiteral("STOP!!! Antes de continuar, debe digitar el concepto para esta devolución.");
        k.notFoundText = QStringLiteral("Devolución no encontrada.");
        k.savedStateText = QStringLiteral("STOP!!! Esta devolución no puede ser guadada debido a su estado: [");
        k.printedText = QStringLiteral(
            "STOP!!! Esta devolución ya fue impresa o enviada a la DGII y no puede ser modificada.");
        // Needed because checksInitialPayment is on below. Its counterpart beyondInvoiceText stays
        // empty, as it is worded for amount-only documents.
        k.initialAboveNetText = QStringLiteral("STOP. El monto del inicial es mayor que el total de la devolución!!!");
        // A cent of rounding above what the invoice's refund and instalments hold.
        k.balanceTolerance = Money::parse(QStringLiteral("0.01"));
        k.drawerAlwaysRequired = false;
        k.checksInitialPayment = true;
        k.writesDrawerAndRefund = true;
        k.postedStateText = QStringLiteral("Esta Devolución está actualizada.");
        k.rejectedStateText = QStringLiteral("Esta Devolución está Rechazada.");
        k.needsDeliveryNote = true;
        k.checksReturnedQuantities = true;
        k.linesCarryCost = true;
        // Makes the lines come from the invoice's own, which gives the quantity and cost switches
        // above real goods to work on.
        k.linesFromInvoice = true;
        return k;
    }();
    return kind;
}

}  // namespace quorbit
