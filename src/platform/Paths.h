#pragma once

#include <QString>

namespace quorbit {

// The fixed folder of the program's files ("c:\quorbit\" on Windows). Elsewhere
// $QUORBIT_HOME, or ~/quorbit/ when that is not set. Always ends with a separator.
QString FixedFolder();

// A path inside the fixed folder; relative parts use '/' and may name subfolders
// ("template/t_factura.rtm", "documentos/").
QString FixedFolderPath(const QString& relative);

// The folder of the running executable, ending with a separator.
QString ProgramFolder();

}  // namespace quorbit
