/*
 * Fills the point of sale's PosFormState from the database: first the company row, then the drawer
 * and billing parameters, then the logged-in user's rights. LoadPosCreationSettings ends by
 * calling LoadPosUserRights, which can also run alone to refresh just the rights. Both write into
 * the state passed in and return nothing, so a missing row shows up as a default value.
 */
#include "pos/PosSettings.h"

#include "session/LoginRoutines.h"
#include "session/ModuleParameters.h"

namespace quorbit {

void LoadPosUserRights(SessionContext ctx, PosFormState& state)
{
    // Cleared before the lookup because both early returns below leave the state as it is here;
    // without this, the rights and drawer of an earlier user would stay in force.
    state.userMayChangePrice = false;
    state.userMayDeleteItems = false;
    state.userDrawer.clear();
    state.userSeller.clear();
    state.userDefaultInvoiceType.clear();
    const QString user = ctx.session.CurrentUser.trimmed();
    if (user.isEmpty())
        return;
    const auto row = FindLoginUser(ctx, user);
    if (!row)
        return;
    state.userMayChangePrice = row->flag("usr_modifica_precio");
    state.userMayDeleteItems = row->flag("usr_borra_item");
    state.userDrawer = row->text("caj_codigo");
    state.userSeller = row->text("ven_codigo");
    state.userDefaultInvoiceType = row->text("tdo_factura_default");
}

void LoadPosCreationSettings(SessionContext ctx, PosFormState& state)
{
    const auto company = ctx.db.row(QStringLiteral("SELECT gs_interfa, cia_ncf_cialoc FROM companias "
                                                   "WHERE cia_codigo = ?"),
                                    {ctx.session.CurrentCompany});
    state.sendEcfAtOnce = company ? company->text("gs_interfa").trimmed() : QString();
    // A company without the setting keeps its sequences per location.
    state.ncfSequencesByCompany = company && company->text("cia_ncf_cialoc") == QLatin1String("C");
    const auto drawer = OpenModuleParameters(ctx, QStringLiteral("CAJ"));
    state.saveWithoutPrintingAllowed =
        drawer && drawer->text("par_guardar_sinimprimir").toLower() == QLatin1String("s");
    const auto billing = OpenModuleParameters(ctx, QStringLiteral("FAC"));
    // Absent billing parameters become an empty Row, so the reads below need no check of their
    // own.
    const Row fac = billing.value_or(Row());
    state.cardControl = fac.text("par_control_tarjeta_pos").toLower() == QLatin1String("s");
    state.advancesAtSale = fac.text("par_iniciales_pvta") == QLatin1String("S");
    state.groupByLine = fac.text("par_agrupar_ft_linea");
    state.maxLineQuantity = fac.number("par_cantidad_maxima");
    state.maxLinePrice = fac.number("par_precio_maximo");
    state.fiscalValueInvoiceType = fac.text("tdo_factura_valor_fiscal");
    // A new screen starts without a warehouse and with nothing printed; AuthoriseClearing reads
    // justPrinted to let a clearing pass without approval.
    state.warehouse.clear();
    state.justPrinted = false;
    state.saleState = QStringLiteral("P");
    LoadPosUserRights(ctx, state);
}

bool EcfButtonVisible(const Session& session)
{
    return session.UserIsAdministrator;
}

}  // namespace quorbit
