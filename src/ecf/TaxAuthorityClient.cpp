#include "ecf/TaxAuthorityClient.h"

#include "platform/Errors.h"

namespace quorbit {

EcfServiceUrls ComposeServiceUrls(const QString&) { return {}; }

TaxAuthorityHosts& EcfTaxAuthorityHosts()
{
    static TaxAuthorityHosts hosts;
    return hosts;
}

QString ExtractJsonValueText(const QString& pairText, int) { return pairText; }

QString JsonPairText(const QString&, const QString&) { return {}; }

int obtener_semillaFirmada(EcfIssueValues&, const EcfStatusPanel&, Prompt&) { return 0; }

QStringList obtener_TokenDigital(EcfIssueValues&) { return {}; }

std::optional<QStringList> ENVIAR_FACTURA_XML(EcfIssueValues&, const QString&, const QString&) { return std::nullopt; }

}  // namespace quorbit
