/*
 * Builds the Spanish titles and messages that name a printed document to the user. Each text
 * starts from the kind's lower-case noun, which is capitalised only where it opens the sentence,
 * and the kind's gender picks the article and the participle.
 */
#include "output/PrintedDocumentNames.h"

namespace quorbit {

namespace {

QString Capitalised(const QString& word)
{
    return word.isEmpty() ? word : word.left(1).toUpper() + word.mid(1);
}

QString WithArticle(const PrintedDocumentKind& kind)
{
    return (kind.feminine ? QStringLiteral("la ") : QStringLiteral("el ")) + kind.noun;
}

}  // namespace

QString PrintedDocumentTitle(const PrintedDocumentKind& kind, const QString& documentType, qint64 number)
{
    // The two-string arg fills %1 and %2 together, which leaves %3 for the number: "factura", "FC
    // " and 1 give "Factura FC-1".
    return QStringLiteral("%1 %2-%3").arg(Capitalised(kind.noun), documentType.trimmed()).arg(number);
}

QString NoPrinterMessage(const PrintedDocumentKind& kind, const QString& previewBox)
{
    return QStringLiteral("No hay una impresora disponible. Marque %1 para ver %2 en pantalla.")
        .arg(previewBox, WithArticle(kind));
}

QString RecordedButNotPrintedMessage(const PrintedDocumentKind& kind, const QString& documentType, qint64 number,
                                     const QString& why)
{
    return QStringLiteral("%1 %2-%3 fue %4, pero no se pudo imprimir: %5")
        .arg(Capitalised(WithArticle(kind)), documentType.trimmed())
        .arg(number)
        .arg(kind.feminine ? QStringLiteral("registrada") : QStringLiteral("registrado"), why);
}

}  // namespace quorbit
