#pragma once

#include "platform/Money.h"
#include "receivables/Receipt.h"
#include "session/SessionContext.h"

#include <QString>

namespace quorbit {

// A debit or credit note on a customer's account (a receivables transaction of a
// type of class "ND" or "NC"), as its window holds it. The note is a receipt-shaped
// document: its header and its application lines are a Receipt, whose line columns
// the note reads as its own grid shows them:
//   balance          "Pendiente": what the instalment still owes, unposted work netted
//   lateFeeCollected "Cargo": a charge added on the line (dcc_cargo)
//   capitalDiscount  "Descto": a discount granted on the line (dcc_descuento)
//   capital          "Aplicado": the amount the note applies (dcc_monto)
//   balanceAfter     "Balance Actual": the instalment's balance after the note
//   fac_ncf          the invoice's fiscal receipt number (hidden column)
// `net` is "Neto Aplicar", `applied` "Aplicado" and `pendingToApply` "Pendiente
// Aplicar"; the accounting lines are the receipt's (`journal`).
struct NoteOnAccount {
    Receipt doc;
    QString cdc_codigo;      // debit/credit concept
    QString conceptAccount;  // the concept's account, once the concept passed its checks
    QString ncfType;         // the fiscal receipt type typed to number the note with
    bool ncfEnabled = false; // the fiscal receipt field is enabled (the type and location issue numbers)
    QString state;           // ls_estado: the loaded note's cxc_estado; empty for a new note
    bool refundMode = false; // "Devolución de Inicial": credit-side invoice rows are offered
    // The pending list and a line check read only this invoice (aTipoFactura and
    // aNumeroFactura); empty: every pending document of the customer.
    QString invoiceType;
    QString invoiceNumber;
};

// What a note's document type decides (tipos_documentos of the current company).
struct NoteType {
    QString code;
    QString description;
    QString kind;               // tdo_tipo: "ND", "NC" (or a class let through with a warning)
    QString side;               // tdo_debito_credito: 'D' raises balances, 'C' lowers them
    bool affectsReceivables = false;  // tdo_afecta_cxc 'S'
    bool issuesNcf = false;           // tdo_ind_ncf 'S'
    bool dateEditable = false;        // tdo_modificar_fecha 'S'
    bool countsInDrawer = false;      // tdo_ind_cuadre_caja 'S'
    bool numberedByHand = false;      // tdo_secuencia_auto 'N'
    bool ownJournal = false;          // tdo_ediario_banco 'E'
    bool postsAtSave = false;         // tdo_autorizar 'N'
    bool halfPagePrint = false;       // tdo_formato_impresion 'M'
    bool printNeedsPosting = false;   // Tdo_autorizar_imprimir 'S'
    QString account;                  // cat_codigo

    bool creditSide() const { return side == u"C"; }
    // Classes whose note applies its whole amount and carries no application rows.
    bool appliesWholeAmount() const { return kind == u"FT" || kind == u"RE" || kind == u"OI"; }
    bool writesLines() const { return kind != u"FT" && kind != u"OI"; }
};

// The note type; std::nullopt when the company has no such type.
std::optional<NoteType> ReadNoteType(SessionContext ctx, const QString& code);

// The side of the invoice rows a note is applied to: credit-side invoices ('C') when
// refunding a down payment, debit-side ('D') otherwise.
QString NoteInvoiceSide(const NoteOnAccount& note);

// The note's number as a whole number; 0 when blank. A number that is not a whole
// number above 0 is refused with "El número de transacción debe ser un número entero."
// (focus the number).
qint64 NoteNumber(const NoteOnAccount& note);

}  // namespace quorbit
