#include "returns/ReturnDocument.h"

namespace quorbit {

const ReturnDocumentKind& SalesReturnKind()
{
    static const ReturnDocumentKind kind{
        QStringLiteral("DV"),
        QStringLiteral("Este documento debe ser tipo devolución."),
        QStringLiteral("STOP!!! Hay cantidades en cero en esta devolución."),
        QStringLiteral("STOP!!! Antes de continuar, debe digitar el concepto para esta devolución."),
        QStringLiteral("Devolución no encontrada."),
        QStringLiteral("STOP!!! Esta devolución no puede ser guadada debido a su estado: ["),
        QStringLiteral("Esta Devolución está actualizada."),
        QStringLiteral("Esta Devolución está Rechazada."),
        true,
    };
    return kind;
}

}  // namespace quorbit
