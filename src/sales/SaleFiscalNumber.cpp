#include "sales/SaleFiscalNumber.h"

#include "platform/Errors.h"
#include "platform/Notices.h"
#include "schema/BaseSchema.h"
#include "session/FiscalNumbering.h"

namespace quorbit {

QString AssignSaleFiscalNumber(SessionContext ctx, const SaleKey& sale, const SaleFiscalNumbering& numbering,
                               Notices& notices)
{
    Database& db = ctx.db;
    const QString type = numbering.receiptType.trimmed();
    const SqlDialect& d = db.dialect();
    const QString table =
        numbering.byCompany ? QStringLiteral("clases_documentos") : QStringLiteral("clases_documentos_localidad");
    const QString condition = numbering.byCompany
                                  ? QStringLiteral("cia_codigo = ? AND cld_codigo = 'FT' AND ncf_codigo = ?")
                                  : QStringLiteral("cia_codigo = ? AND loc_codigo = ? AND cld_codigo = 'FT' "
                                                   "AND ncf_codigo = ?");
    const QVariantList placeKey = numbering.byCompany ? QVariantList{sale.company, type}
                                                      : QVariantList{sale.company, sale.location, type};
    const QString take = d.updateReturning(
        table, "ncf_secuencia = " + d.zeroPadded("CAST(" + d.trim(QStringLiteral("ncf_secuencia")) + " AS BIGINT) + 1", 10),
        condition + " AND " + d.isDigits(QStringLiteral("ncf_secuencia")),
        {QStringLiteral("ncf_secuencia"), QStringLiteral("ncf_secuencia_final")});
    bool warned = false;
    for (;;) {
        const std::optional<Row> row = db.row(take, placeKey);
        const qint64 candidate = row ? row->text("ncf_secuencia").trimmed().toLongLong() : 1;
        const qint64 last = row ? row->text("ncf_secuencia_final").trimmed().toLongLong() : 0;
        if (last - candidate < 0)
            throw Refusal(ExhaustedSequenceText()).withKind(RefusalKind::ExhaustedSequence);
        if (last - candidate <= 10 && !warned) {
            notices.add(NearEndOfSequenceText());
            warned = true;
        }
        const QString number = FiscalReceiptNumber(type, candidate);
        if (numbering.skipNumbersUsedAtRncLocations &&
            NcfUsedInRncLocations(ctx, sale.company, number, QStringLiteral("facturas"), QStringLiteral("fac_ncf"),
                                  numbering.locationRnc))
            continue;
        db.update(BaseTable("facturas"),
                  {{"cia_codigo", sale.company},
                   {"loc_codigo", sale.location},
                   {"tdo_codigo", sale.documentType},
                   {"fac_codigo", sale.number}},
                  {{"fac_ncf", number}});
        return number;
    }
}

}  // namespace quorbit
