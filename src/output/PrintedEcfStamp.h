#pragma once

#include "platform/Row.h"

#include <QDate>
#include <QString>
#include <optional>

namespace quorbit {

// What a printed invoice shows of its e-CF stamp: the QR code's text, the security
// code and the signing date. Each layout puts its own captions before them.

// The address the QR code encodes at a location that does not issue e-CF: the tax
// authority's site, so that a scanned code still leads somewhere meaningful.
inline constexpr const char* kPlaceholderStampAddress = "https://dgii.gov.do/";

// The stamp values kept in the invoice's e-CF state row (Ecf_Estados).
struct EcfStampValues {
    QString stampUrl;      // url_imagen_qr
    QString securityCode;  // codigo_seguridad
    QString signingDate;   // Fecha_firma, "dd-mm-yyyy hh:mm:ss"
};

// The stamp values of a state row (none without a row).
std::optional<EcfStampValues> StampValuesOf(const std::optional<Row>& ecfState);

struct PrintedEcfStamp {
    QString qrData;
    QString securityCode;
    QString signingDate;
    bool fromEcf = false;  // taken from the state row
};

// At a location that issues e-CF: the state row's trimmed stamp URL, its security
// code and its trimmed signing date (all empty when the invoice has no row).
// Elsewhere: the placeholder address, the last six characters of the invoice's
// token and the invoice date as dd/MM/yyyy.
PrintedEcfStamp StampToPrint(bool locationIssuesEcf, const std::optional<EcfStampValues>& state, const QDate& invoiceDate,
                             const QString& token);

}  // namespace quorbit
