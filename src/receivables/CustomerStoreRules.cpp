#include "receivables/CustomerStoreRules.h"

#include "platform/Errors.h"

namespace quorbit {

QString IdentityWithoutDashes(const QString& typed)
{
    QString text = typed.trimmed();
    text.remove(QLatin1Char('-'));
    return text;
}

QString CustomerStateForStatus(SessionContext ctx, const QString& statusCode)
{
    const std::optional<Row> status =
        ctx.db.row(QStringLiteral("SELECT stc_condicion FROM status_clientes WHERE cia_codigo = ? AND stc_codigo = ?"),
                   {ctx.session.CurrentCompany, statusCode.trimmed()});
    if (!status)
        throw Refusal(QStringLiteral("Status de Cliente no encontrado. favor verifique."))
            .withFocus(QStringLiteral("DBEdit35"));
    return status->text(QStringLiteral("stc_condicion"));
}

}  // namespace quorbit
