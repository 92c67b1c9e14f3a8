#include "receivables/CustomerStoreRules.h"

#include "platform/Errors.h"

namespace quorbit {

QString IdentityWithoutDashes(const QString& typed)
{
    QString plain = typed.trimmed();
    plain.remove(QLatin1Char('-'));
    return plain;
}

QString CustomerStateForStatus(SessionContext ctx, const QString& statusCode)
{
    const auto status = ctx.db.row(
        QStringLiteral("SELECT stc_condicion FROM status_clientes WHERE cia_codigo = ? AND stc_codigo = ?"),
        {ctx.session.CurrentCompany, statusCode.trimmed()});
    if (!status)
        throw Refusal(QStringLiteral("Status de Cliente no encontrado. favor verifique."))
            .withFocus(QStringLiteral("stc_codigo"));
    return status->text(QStringLiteral("stc_condicion"));
}

}  // namespace quorbit
