#pragma once

#include "sales/ItemGridLayout.h"

#include <QString>

namespace quorbit {

// What a pre-invoice window does differently from "Registro de Prefacturas.": the
// window is the same (TfproPrefacturas), built with one of these.
struct PreInvoiceScreenPolicy {
    QString objectName;
    QString caption;
    // The item grid's columns, and the line field of the price the operator types
    // (the one the price approval watches).
    const ItemGridLayout* layout = nullptr;
    LineField typedPrice = LineField::Price;
    // The financing interest inside the line prices: the header's interest block
    // ("Interés", "Monto Inicial", "Cuotas") filled by the payment term, the grid's
    // price with interest, the payment plan started from the block and checked against
    // its initial, and the save, load and take-over of the interest's values.
    bool interestInPrices = false;
    // The header's fiscal receipt type ("NCF") and the reference type's description.
    bool fiscalReceiptType = true;
    // "Ticket" and the automatic ticket after a save.
    bool ticket = true;
    QString saveAndSecondCaption;  // the second save button
    QString printCaption;
    // A plain "Grabar" clears the window after a successful save; otherwise the second
    // save button clears it ("Grabar y Limpiar") and neither prints.
    bool saveClears = true;
    // The seller's own pre-invoice type (tdo_codigo_prf) becomes the document's.
    bool sellerSetsDocumentType = true;
    // The customer's offers flag and related-party group are read.
    bool customerOffersAndRelatedParty = true;
    // The picker's "Aceptar" also loads the pre-invoice its list stands on.
    bool pickerLoadsChosen = false;
    // "Imprimir" and F4 print the prices with interest on the letter, and the window
    // stays as it is after the print; otherwise the standard print, which clears it.
    bool printsWithInterest = false;
};

// "Registro de Prefacturas." (TfproPrefacturas).
PreInvoiceScreenPolicy StandardPreInvoiceScreenPolicy();

// "Registro de Prefacturas TI" (TfproPrefacturasti): the pre-invoice of a company
// that shows the financing interest inside its prices.
PreInvoiceScreenPolicy InterestTransparentPreInvoiceScreenPolicy();

}  // namespace quorbit
