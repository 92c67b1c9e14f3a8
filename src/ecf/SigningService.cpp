#include "ecf/SigningService.h"

namespace quorbit {

QString ReciboDatosFirma(const QString&, const QString&, const QString&)
{
    throw EcfSigningError(QStringLiteral("La firma de documentos no está disponible."));
}

}  // namespace quorbit
