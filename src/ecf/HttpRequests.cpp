#include "ecf/HttpRequests.h"

namespace quorbit {

HttpSettings& EcfHttpSettings()
{
    static HttpSettings settings;
    return settings;
}

QStringList peticionHttp(const QStringList&) { throw HttpConnectionError(QStringLiteral("Sin conexión.")); }

QStringList ConsultarTrackId(const QString&, const QString&, const QString&)
{
    throw HttpConnectionError(QStringLiteral("Sin conexión."));
}

QString EnviarXMLHosting(const QString&, const QString&, const QString&, const QString&, const QString&, const QString&)
{
    return {};
}

}  // namespace quorbit
