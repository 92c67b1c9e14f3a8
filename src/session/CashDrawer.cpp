/*
 * Sends the drawer kick bytes to a port opened as a file, turning failures into UserError.
 */
#include "session/CashDrawer.h"

#include "platform/Errors.h"

#include <QFile>

namespace quorbit {

QByteArray CashDrawerKickBytes()
{
    static const char kick[] = {0x1B, 'p', 0x00, 'i', 'i', 0x0D, 0x0A};
    // The explicit size keeps all 7 bytes; a length found by searching for the terminator would
    // stop at the zero in third place.
    return QByteArray(kick, sizeof kick);
}

void OpenCashDrawer(const QString& port)
{
    const QByteArray kick = CashDrawerKickBytes();
    QFile device(port);
    if (!device.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw UserError(QStringLiteral("No se pudo abrir el puerto %1: %2").arg(port, device.errorString()));
    if (device.write(kick) != kick.size())
        throw UserError(QStringLiteral("No se pudo escribir en el puerto %1: %2").arg(port, device.errorString()));
    device.close();
}

}  // namespace quorbit
