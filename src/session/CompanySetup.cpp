/*
 * Gives new company, division, location group and location rows their starting values, checks a
 * typed RNC and lists a company's warehouses and location groups. The defaults are written
 * straight into the caller's Row; nothing is saved here. The RNC check runs from the length test
 * to the registry search, and puts a question to the user as its last step. Both lists come from
 * one helper, which runs a query for one company.
 */
#include "session/CompanySetup.h"

#include "platform/Database.h"
#include "platform/Prompt.h"
#include "session/Session.h"
#include "session/TaxpayerRegistry.h"

namespace quorbit {

void NewCompanyDefaults(Row& row)
{
    row.insert(QStringLiteral("cia_ind_contabilidad"), QStringLiteral("S"));
    row.insert(QStringLiteral("cia_ind_ed_ventas"), QStringLiteral("T"));
    row.insert(QStringLiteral("cia_ind_ed_recibos_ingresos"), QStringLiteral("T"));
}

void NewDivisionDefaults(Row& row)
{
    row.insert(QStringLiteral("controlar_existencia_pos"), QStringLiteral("S"));
    row.insert(QStringLiteral("estado"), QStringLiteral("A"));
}

void NewLocationGroupDefaults(Row& row)
{
    row.insert(QStringLiteral("glo_estado"), QStringLiteral("A"));
}

void NewLocationDefaults(Row& row)
{
    row.insert(QStringLiteral("loc_estado"), QStringLiteral("A"));
    row.insert(QStringLiteral("loc_indicador"), QStringLiteral("S"));
    row.insert(QStringLiteral("loc_tipo_financiera"), QStringLiteral("N"));
    row.insert(QStringLiteral("loc_conduce_centralizado"), QStringLiteral("N"));
}

RncCheckResult CheckTaxpayerRnc(const Session& session, Database* registry, Prompt& prompt, const QString& rnc)
{
    RncCheckResult result;
    // The untouched result means accepted and without a name, so a blank field gives the caller
    // nothing to replace the description with.
    if (rnc.trimmed().isEmpty())
        return result;
    // The length is taken after the dashes are gone: 1-01-12345-6 counts as 9 characters and
    // passes, 1-01-1234 counts as 7 and is refused.
    const QString plain = TaxpayerIdWithoutDashes(rnc.trimmed());
    if (plain.size() != 9 && plain.size() != 11) {
        prompt.warning(QStringLiteral("STOP!!! Este RNC no es válido"));
        result.accepted = false;
        return result;
    }
    // Without a registry the length is the whole check, and the registry pointer, which may then
    // be null, is not used.
    if (!session.TaxpayerRegistryAvailable)
        return result;
    result.registeredName = RegisteredTaxpayerName(registry, plain);
    // The question is asked only when no name came back; answering Yes leaves the number accepted
    // with registeredName empty.
    if (!result.registeredName
        && !prompt.confirm(QStringLiteral("RNC no encontrado en DGII. Desea continuar de todos modos?")))
        result.accepted = false;
    return result;
}

namespace {

// The SQL must name its columns codigo and descripcion and hold one placeholder, the company; the
// pairs keep the query's order.
QList<std::pair<QString, QString>> choices(Database& db, const QString& sql, const QString& company)
{
    QList<std::pair<QString, QString>> out;
    for (const Row& r : db.rows(sql, {company}))
        out.append({r.text(QStringLiteral("codigo")), r.text(QStringLiteral("descripcion"))});
    return out;
}

}  // namespace

QList<std::pair<QString, QString>> CompanyWarehouseChoices(Database& db, const QString& company)
{
    return choices(db,
                   QStringLiteral("SELECT alm_codigo AS codigo, alm_descripcion AS descripcion FROM almacenes "
                                  "WHERE cia_codigo = ? ORDER BY alm_descripcion"),
                   company);
}

QList<std::pair<QString, QString>> CompanyLocationGroupChoices(Database& db, const QString& company)
{
    return choices(db,
                   QStringLiteral("SELECT glo_codigo AS codigo, glo_descripcion AS descripcion FROM grupo_localidad "
                                  "WHERE cia_codigo = ? ORDER BY glo_descripcion"),
                   company);
}

}  // namespace quorbit
