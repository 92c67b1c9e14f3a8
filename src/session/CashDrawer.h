#pragma once

#include <QByteArray>
#include <QString>

namespace quorbit {

// The ESC/POS drawer kick on pin 0 (bytes 1B 70 00 69 69 0D 0A) written to the
// ticket printer's port: a device path or a file. Throws UserError when the port
// cannot be opened or written.
void OpenCashDrawer(const QString& port);

// Those bytes, for a drawer reached another way (a printer's raw queue).
QByteArray CashDrawerKickBytes();

}  // namespace quorbit
