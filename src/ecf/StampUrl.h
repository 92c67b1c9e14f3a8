#pragma once

#include <QString>

typedef struct _xmlDoc xmlDoc;

namespace quorbit {

// The security code and signature date of a signed e-CF file.
struct SignedDocumentStamp {
    QString securityCode;    // the first six characters of the root's Signature/SignatureValue
    QString signatureDate;   // the root's FechaHoraFirma text
};

// Reads the stamp of a signed file: the SignatureValue directly under the Signature
// (both in the XML signature namespace) that stands directly under the root, and the
// root's own FechaHoraFirma child. A file that cannot be read or is not XML throws
// UserError; a file without signature or date gives empty values.
SignedDocumentStamp extraerCodigoSeguridad(const QString& path);

// The same stamp of a signed document held in memory (a tree SignedXml signed).
SignedDocumentStamp SignedDocumentStampOf(xmlDoc* document);

// The values of the stamp query.
struct StampFields {
    QString issuerRnc;
    QString buyerTaxId;       // empty when the buyer has no identification
    QString encf;
    QString issueDate;        // dd-mm-yyyy
    QString totalAmountText;  // the document's MontoTotal text
    QString signatureDate;    // FechaHoraFirma
    QString securityCode;
};

// The full-form stamp URL: stampQueryUrl + "RncEmisor=...&RncComprador=...&ENCF=...
// &FechaEmision=...&MontoTotal=...&FechaFirma=...&CodigoSeguridad=...". Every value is
// percent-encoded (UrlEncode), the signature date's blank and colons included; the
// RNCs are taken without dashes, they and the e-NCF trimmed. With keepEmptyBuyer (the invoice screens) a buyer
// without identification still gives "&RncComprador=" with nothing after it;
// without it (returns and credit notes) the pair is left out.
QString FullStampUrl(const QString& stampQueryUrl, const StampFields& fields, bool keepEmptyBuyer);

// The summary-form stamp URL of a consumer invoice sent as a summary:
// summaryStampQueryUrl + "RncEmisor=...&ENCF=...&MontoTotal=...&CodigoSeguridad=...".
QString SummaryStampUrl(const QString& summaryStampQueryUrl, const StampFields& fields);

// Rewrites `datosurl.txt` in the e-CF folder: three lines ended by CR LF (stamp URL,
// track id, message) in Latin-1, the 8-bit code page that agrees with the Windows one
// on Spanish text. A line break inside a value becomes a blank, so the file always
// has three lines. Throws UserError when the file cannot be written; an old file is
// then kept.
void WriteEcfUrlFile(const QString& folder, const QString& stampUrl, const QString& trackId, const QString& message);

}  // namespace quorbit
