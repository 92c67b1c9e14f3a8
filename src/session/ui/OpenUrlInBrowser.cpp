/*
 * Hands a trimmed, strictly parsed address to the desktop's URL handler.
 */
#include "session/ui/OpenUrlInBrowser.h"

#include "platform/Prompt.h"

#include <QDesktopServices>
#include <QUrl>

namespace quorbit {

bool OpenUrlInBrowser(Prompt& prompt, const QString& url)
{
    const QUrl address(url.trimmed(), QUrl::StrictMode);
    // Text such as "host/page" parses as a valid relative URL, so the scheme is checked too.
    if (address.isValid() && !address.scheme().isEmpty() && QDesktopServices::openUrl(address))
        return true;
    prompt.warning(QStringLiteral("Oups!!! No hemos podido determinar cual es su navegador de internet por defecto."));
    return false;
}

}  // namespace quorbit
