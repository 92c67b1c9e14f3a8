#pragma once

#include <QString>

namespace quorbit {

class Prompt;

// Opens an address in the user's web browser. When no browser takes it, says "Oups!!!
// No hemos podido determinar cual es su navegador de internet por defecto." and
// returns false: the calling action stops.
bool OpenUrlInBrowser(Prompt& prompt, const QString& url);

}  // namespace quorbit
