#pragma once

#include "ecf/InvoiceEcfFiller.h"
#include "platform/Money.h"
#include "session/SessionContext.h"

#include <QDate>
#include <QString>

namespace quorbit {

// The two documents issued as an e-CF of type 34 against an invoice: a sales return
// (the returns window) and a credit note (the credit-note window). Both are kept in
// devoluciones_ventas / devoluciones_ventas_detalle and filled by the same routine;
// the kind decides the few points where they differ:
//  - the modification code: a return's is 1 when the invoice's net exceeds the
//    return's by 5.00 or less, otherwise 3; a credit note's is always 3;
//  - the items: a return's are goods (IndicadorBienoServicio 1), a credit note's
//    services (2); both write their prices, discounts and amounts as the invoice's
//    e-CF does (EcfItems), a line's discount on its item and nowhere else;
//  - a credit note declares the reason of the modification (RazonModificacion: the
//    description of its last line's article).
enum class CreditDocumentKind { SalesReturn, CreditNote };

// The saved document to fill: its type and number at the session's company and location.
struct CreditNoteKey {
    QString documentType;  // tdo_codigo
    qint64 number = 0;     // dev_codigo
};

// What the window shows of the document when it is issued.
struct CreditNoteShownValues {
    QString customerName;         // editcliente: the buyer's name
    QString invoiceDocumentType;  // edittdo_codigo_referencia: the referenced invoice's type
    QString invoiceNumber;        // editfac_codigo_referencia: its number, as typed
    QString invoiceEncf;          // editfac_ncf: its e-NCF
    QString encf;                 // editncf_codigo: the document's own e-NCF ("E340000000001")
};

// What a fill leaves for the signing, the stamp URL and the state record.
struct CreditNoteEcfResult {
    int ecfType = 34;              // characters 2 and 3 of the document's e-NCF
    QString encf;                  // the document's e-NCF, trimmed (eNCF)
    QString folder;                // the location's e-CF folder
    QString fileName;              // EcfFileName of the issuer's RNC and the e-NCF
    QString ecfFilePath;           // EcfFilePath of the two
    QString issuerRnc;             // the location's RNC, without dashes, cut to 11 characters
    QString buyerTaxId;            // the buyer's RNC or cédula as written (RNCComprador); empty when none
    QString foreignBuyerId;        // a passport or other identification (IdentificadorExtranjero); empty when none
    QString issueDate;             // the document's date, dd-mm-yyyy (FechaEmision)
    QString signatureDateTime;     // FechaHoraFirma: the issue date and the server's time
    QString totalAmountText;       // MontoTotal
    Money documentNet;             // MontoTotal as an amount: dev_neto, in the company's currency
    int modificationCode = 0;      // CodigoModificacion: 1 or 3
    int creditNoteIndicator = 0;   // IndicadorNotaCredito: 0 up to 30 days after the invoice, 1 after
    QString modifiedNcf;           // the invoice's e-NCF (NCFModificado)
    QDate invoiceDate;             // the invoice's fac_fecha
    QString invoiceCustomerCode;   // the invoice's clt_codigo (CodigoInternoComprador)
};

// The document filled in memory and what the fill found.
struct FilledCreditNoteEcf {
    FilledEcfDocument filled;
    CreditNoteEcfResult result;
};

// Fills the type-34 e-CF of the saved return or credit note `key` from its rows
// (devoluciones_ventas and its lines in item order, the referenced facturas row and
// its walk-in record, the location and the company) and what the window shows, and
// checks it against the type-34 schema. A document against an invoice in another
// currency (its mon_codigo and mon_tasa) is declared in the company's currency, its
// lines converted as the invoice's e-CF converts them, with its own amounts in
// OtraMoneda and OtraMonedaDetalle; writes no file. Throws UserError on a data,
// document or schema failure: the document or its invoice missing, a line whose
// article is missing or of quantity 0 (the message names the line), an e-NCF that is
// not of a type, a folder not configured or missing, a document the schema refuses
// (the message names the element). Shows nothing.
FilledCreditNoteEcf FillCreditNoteEcf(SessionContext ctx, const CreditNoteKey& key,
                                      const CreditNoteShownValues& shown, CreditDocumentKind kind);

// Fills the document as FillCreditNoteEcf does and writes it, unsigned, to its path
// in the location's e-CF folder, replacing a file of that name.
CreditNoteEcfResult GeneraFacturaXML_Local(SessionContext ctx, const CreditNoteKey& key,
                                           const CreditNoteShownValues& shown, CreditDocumentKind kind);

}  // namespace quorbit
