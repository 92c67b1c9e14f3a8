/*
 * Turns values into the text of e-CF elements and reports folder and XML failures as UserError. No
 * function keeps state, so calls need no order. Amounts are rounded before they are compared or
 * written, so both agree.
 */
#include "ecf/EcfFillerText.h"

#include "ecf/EcfTextLengths.h"
#include "ecf/InvoiceEcfFiller.h"
#include "platform/Errors.h"

#include <QFileInfo>

namespace quorbit {

const QString kEcfFolder = QStringLiteral("de la facturación electrónica");

QString AmountText(Money amount) { return amount.roundTo2Decimals().toPlainText(2); }

QString PriceText(double price)
{
    QString text = Money::fromDouble(price, Rounding::RoundToDecimals(4)).toPlainText(4);
    // The dot's position stops the loop at two decimals: 250.0000 becomes 250.00, and 33.3333
    // stays whole.
    while (text.endsWith(QLatin1Char('0')) && text.indexOf(QLatin1Char('.')) < text.size() - 3)
        text.chop(1);
    return text;
}

bool WrittenAboveZero(Money amount) { return amount.roundTo2Decimals() > Money(); }

QString ElementText(const QString& text) { return WithoutXmlForbiddenCharacters(text).trimmed(); }

QString ElementText(const char* element, const QString& text)
{
    // Cleaning comes first, so dropped characters and outer blanks do not use up the length.
    return CutToEcfLength(element, ElementText(text)).trimmed();
}

QString CutTaxId(const QString& taxId)
{
    const QString trimmed = taxId.trimmed();
    return trimmed.length() > 11 ? trimmed.left(11) : trimmed;
}

int BillingIndicator(int rate)
{
    if (rate == 18)
        return 1;
    if (rate == 16)
        return 2;
    return 4;
}

void RequireFolder(const QString& folder, const QString& what)
{
    // A blank setting is caught first, to be told apart from a missing folder.
    if (folder.trimmed().isEmpty())
        throw UserError(QStringLiteral("La carpeta %1 no está configurada en la localidad.").arg(what));
    if (!QFileInfo(folder).isDir())
        throw UserError(QStringLiteral("La carpeta %1 \"%2\" no existe.").arg(what, folder));
}

[[noreturn]] void ThrowDocumentError(const ecf_model::XmlError& error)
{
    // The pointer cast gives null for other errors, which get the general message below.
    if (dynamic_cast<const ecf_model::FileCreateError*>(&error))
        throw UserError(QStringLiteral("No se pudo escribir el archivo del comprobante electrónico: %1").arg(error.text()));
    throw UserError(QStringLiteral("No se pudo generar el XML del comprobante electrónico: %1").arg(error.text()));
}

}  // namespace quorbit
