#pragma once

#include "ecf/EcfIssueValues.h"
#include "platform/Database.h"
#include "session/SessionContext.h"

#include <optional>

namespace quorbit {

// The e-CF state record (Ecf_Estados) of a document: one row per company, location,
// document type and number. Its writers work inside the caller's transaction and
// show nothing.

// What the save knows of the document when it writes the pending row.
struct PendingEcfState {
    QString documentType;
    qint64 number = 0;
    QString receiptType;   // the fiscal receipt type field, "E32"
    QString sequence;      // the ten digits of the e-NCF
    QDate date;
    QString buyerTaxId;    // the RNC field of the screen
    QString customerName;
    Money netTotal;        // the net total saved as fac_neto
};

// The document's row at the current company and location, if any.
std::optional<Row> OpenEcfEstado(SessionContext ctx, const QString& documentType, qint64 number);

// Whether the record says the tax authority accepted the document (fac_estado "1").
bool EcfAcceptedByAuthority(const std::optional<Row>& record);

// The pending row of a document just saved at a location that issues e-CF
// (`locationIssuesEcf`, the location's par_loc_ecf, any case): state 'P',
// "Pendiente", not sent. A document that has a row keeps it unchanged. Returns
// whether a row was written. A sequence that is no whole number throws UserError.
bool Insertecfestado(SessionContext ctx, const QString& locationIssuesEcf, const PendingEcfState& pending);

// The row after an issue attempt that ended issued: inserted when missing, otherwise
// rewritten with what the attempt learnt (values of steps the attempt did not reach
// are stored empty, but the state text stays "Pendiente" until the authority gives one); it counts as sent (ENVIAR_SN 'S', VECES_ENVIADA 1) once the
// reception service took the document. `voidedList` goes to NCF_ANULADOS for a rejected ('2') attempt;
// any other attempt leaves NCF_ANULADOS as it was.
//
// `creditNote`: the row of a return or credit note (e-CF type 34), whose columns say
// what the document modifies instead: the referenced invoice (tdo_codigo_referencia,
// fac_codigo_referencia, its e-NCF in fac_ncf_codigo and fac_ncf_secuencia, its date
// in fac_fecha), the server's date in FECHA_ENVIADA, the modification code in
// USU_ENVIA, the document's net in MONTO_TOTAL and its e-NCF as shown in comprobante;
// the state words are stored as the authority gave them (empty when it gave none),
// and EQUIPO_ENVIADA and NCF_ANULADOS are left as they are.
struct CreditNoteStateColumns {
    QString referenceType;       // the referenced invoice's document type
    qint64 referenceNumber = 0;  // its number
    QString modifiedNcf;         // its e-NCF (fac_ncf)
    QDate invoiceDate;           // its fac_fecha
    QDate sentDate;              // the database server's date
    QString modificationCode;    // "1" or "3"
    Money documentNet;           // dev_neto of the document
    QString receiptText;         // the document's e-NCF as the window shows it
};
void Ecf_estado(SessionContext ctx, const EcfIssueValues& v, const QString& voidedList,
                const std::optional<CreditNoteStateColumns>& creditNote = std::nullopt);

// Keeps on the document's row, in MENSAJE, why its last attempt ended before the tax
// authority answered; the rest of the row stays as it was. No row, nothing written.
void RecordEcfAttemptMessage(SessionContext ctx, const QString& documentType, qint64 number, const QString& message);

// A security code longer than six characters: the text to show before the row is
// written ("el codigo de seguridad es mayor a 6 digitos " + the code); empty otherwise.
QString SecurityCodeWarning(const QString& securityCode);

}  // namespace quorbit
