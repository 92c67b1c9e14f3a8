#include "session/CashDrawer.h"

#include "platform/Errors.h"

#include <QFile>

namespace quorbit {

void OpenCashDrawer(const QString& port)
{
    static const char kick[] = {0x1B, 'p', 0x00, 'i', 'i', 0x0D, 0x0A};
    QFile device(port);
    if (!device.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw UserError(QStringLiteral("No se pudo abrir el puerto %1: %2").arg(port, device.errorString()));
    if (device.write(kick, sizeof kick) != qint64(sizeof kick))
        throw UserError(QStringLiteral("No se pudo escribir en el puerto %1: %2").arg(port, device.errorString()));
    device.close();
}

}  // namespace quorbit
