#pragma once

#include <QString>

class QCoreApplication;
class QTranslator;

namespace quorbit {

// Qt's own Spanish texts (the standard buttons of message boxes, the context menu of
// an edit, the file dialogs) from the translations folder of the Qt installation, or
// from `folder` when one is given. Installed into the application, which owns the
// translator; nullptr when the file is missing (Qt's English texts stay).
QTranslator* InstallQtSpanishTranslations(QCoreApplication& app, const QString& folder = QString());

}  // namespace quorbit
