/*
 * Holds a user's menu rights as a value, separate from any widget, and computes them from the same
 * option-group tables that the menu bar version uses. Loading yields either unrestricted rights,
 * when the company has no groups for the module, or a map from option name to visibility. Queries
 * then consult that value against the static menu table, with no further database access.
 */
#include "session/MenuRights.h"


namespace quorbit {

MenuRights MenuRights::everything()
{
    MenuRights r;
    r.m_mode = Mode::Everything;
    return r;
}

MenuRights MenuRights::nothing()
{
    return MenuRights();
}

MenuRights MenuRights::of(QHash<QString, bool> visible)
{
    // The mode keeps its default here; only everything() switches it, and visible() consults the
    // map in any other mode.
    MenuRights r;
    r.m_visible = std::move(visible);
    return r;
}

bool MenuRights::visible(const QString& option) const
{
    // Even unrestricted rights answer false for a name that is not in the menu table.
    if (m_mode == Mode::Everything)
        return FindMenuEntry(option) != nullptr;
    return m_visible.value(option, false);
}

bool MenuRights::mayOpen(const QString& option) const
{
    const QList<MenuEntry>& menu = MainMenuEntries();
    const MenuEntry* entry = FindMenuEntry(option);
    if (!entry)
        return false;
    // The subtraction turns the entry's address into its index, which is valid only while
    // FindMenuEntry returns a pointer into the very list that MainMenuEntries returns. From there
    // the walk climbs through the parents, so one hidden ancestor blocks the option.
    for (int i = int(entry - menu.constData()); i >= 0; i = menu[i].parent) {
        if (!visible(menu[i].name))
            return false;
    }
    return true;
}

int CompanyUserId(SessionContext ctx, const QString& user)
{
    const auto row = ctx.db.row(QStringLiteral("SELECT u.usuarioid FROM usuarios u "
                                                "INNER JOIN usuario_compania uc ON uc.usr_codigo = u.usr_codigo "
                                                "WHERE uc.cia_codigo = ? AND u.usr_codigo = ? "
                                                "AND upper(u.usr_estado) = 'A' ORDER BY u.usr_nombre"),
                                 {ctx.session.CurrentCompany, user});
    // The usuarioid 0 stands for no active user of this company with that code; the group query
    // below receives it unchanged.
    return row ? row->value(QStringLiteral("usuarioid")).toInt() : 0;
}

MenuRights LoadUserMenuRights(SessionContext ctx, const QString& user)
{
    const Session& s = ctx.session;
    bool numeric = false;
    const int company = s.CurrentCompany.trimmed().toInt(&numeric);
    // A code that is not numeric becomes a null integer, which equals no companiaid, so the count
    // below is 0.
    const QVariant companyId = numeric ? QVariant(company) : QVariant(QMetaType(QMetaType::Int));
    const int groups = ctx.db
                           .scalar(QStringLiteral("SELECT COUNT(*) FROM grupo_opciones WHERE companiaid = ? AND modulo = ?"),
                                   {companyId, s.ModuleCode})
                           .toInt();
    if (groups == 0)
        return MenuRights::everything();

    const int userId = CompanyUserId(ctx, user);
    const QList<Row> rows = ctx.db.rows(
        QStringLiteral("SELECT grd.id_opcion, grd.opcion_visible FROM grupo_opciones gru "
                       "INNER JOIN grupo_opciones_detalle grd ON grd.id_grupo_opciones = gru.id_grupo_opciones "
                       "INNER JOIN grupo_opciones_usuario gou ON gou.id_grupo_opciones = gru.id_grupo_opciones "
                       "WHERE gru.companiaid = ? AND gru.modulo = ? AND gou.usuarioid = ? "
                       "ORDER BY gru.id_grupo_opciones, grd.item"),
        {companyId, s.ModuleCode, userId});
    QHash<QString, bool> visible;
    for (const Row& r : rows) {
        const QString option = r.value(QStringLiteral("id_opcion")).toString();
        // The first row wins, and rows are sorted by group id: "N" in group 2 beats "S" in group
        // 5. Only an exact "S" grants visibility. LoadUserMenuPermissions follows the same rule,
        // so a change here belongs there too.
        if (!visible.contains(option))
            visible.insert(option, r.value(QStringLiteral("opcion_visible")).toString() == QLatin1String("S"));
    }
    return MenuRights::of(std::move(visible));
}

}  // namespace quorbit
