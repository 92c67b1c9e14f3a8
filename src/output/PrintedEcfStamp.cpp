/*
 * Chooses the QR text, security code and signing date that an invoice prints, from its state row
 * where the location issues e-CF and from other invoice data elsewhere.
 */
#include "output/PrintedEcfStamp.h"

namespace quorbit {

std::optional<EcfStampValues> StampValuesOf(const std::optional<Row>& ecfState)
{
    if (!ecfState)
        return std::nullopt;
    return EcfStampValues{ecfState->text("url_imagen_qr"), ecfState->text("codigo_seguridad"),
                          ecfState->text("fecha_firma")};
}

PrintedEcfStamp StampToPrint(bool locationIssuesEcf, const std::optional<EcfStampValues>& state, const QDate& invoiceDate,
                             const QString& token)
{
    PrintedEcfStamp stamp;
    if (locationIssuesEcf) {
        stamp.fromEcf = true;
        // Without a state row the three texts stay empty and fromEcf is still true, so the
        // placeholder address never covers for an absent stamp.
        if (state) {
            stamp.qrData = state->stampUrl.trimmed();
            stamp.securityCode = state->securityCode;
            stamp.signingDate = state->signingDate.trimmed();
        }
        return stamp;
    }
    stamp.qrData = QString::fromLatin1(kPlaceholderStampAddress);
    stamp.securityCode = token.right(6);
    stamp.signingDate = invoiceDate.toString(QStringLiteral("dd/MM/yyyy"));
    return stamp;
}

}  // namespace quorbit
