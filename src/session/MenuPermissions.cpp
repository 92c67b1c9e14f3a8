/*
 * Applies a user's option groups to the live menu bar by showing and hiding its actions, and
 * answers whether an option can be reached. The work rests on one flattening of the menu into a
 * list where a parent stands before its sub-items and is referred to by index. Loading permissions
 * changes the actions' visibility, and the reachability test later reads that same visibility, so
 * its answer reflects whatever was applied last.
 */
#include "session/MenuPermissions.h"

#include "session/DataModule.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QMenuBar>

namespace quorbit {

namespace {

void listActions(const QList<QAction*>& actions, int level, int parent, QList<MenuOption>& out)
{
    // Levels 0 to 4 are listed. Deeper items never enter the list, so the permission routines
    // neither hide nor show them.
    if (level >= kMenuOptionLevels)
        return;
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        MenuOption option;
        option.action = action;
        option.name = action->objectName();
        option.caption = action->text().remove(QLatin1Char('&'));
        option.level = level;
        option.parent = parent;
        out << option;
        // The item was just appended, so its index is size - 1, which becomes the parent of its
        // sub-items. If the first top item has index 0, its first sub-item gets index 1 and parent
        // 0. Appending must stay ahead of this call.
        if (QMenu* sub = action->menu())
            listActions(sub->actions(), level + 1, int(out.size()) - 1, out);
    }
}

}  // namespace

QList<MenuOption> ListMenuOptions(const QMenuBar* menu)
{
    QList<MenuOption> out;
    // A null menu bar yields an empty list, which makes the routines below do nothing or answer
    // false.
    if (menu)
        listActions(menu->actions(), 0, -1, out);
    return out;
}

int CompanyUserId(Tfdatamodulo& dm, const QString& user)
{
    const auto row = dm.db().row(QStringLiteral("SELECT u.usuarioid FROM usuarios u "
                                                "INNER JOIN usuario_compania uc ON uc.usr_codigo = u.usr_codigo "
                                                "WHERE uc.cia_codigo = ? AND u.usr_codigo = ? "
                                                "AND upper(u.usr_estado) = 'A' ORDER BY u.usr_nombre"),
                                 {dm.session().CurrentCompany, user});
    return row ? row->value(QStringLiteral("usuarioid")).toInt() : 0;
}

void LoadUserMenuPermissions(Tfdatamodulo& dm, const QString& user, QMenuBar* menu)
{
    const Session& s = dm.session();
    bool numeric = false;
    const int company = s.CurrentCompany.trimmed().toInt(&numeric);
    // A company code such as " 012 " becomes 12. One that is not a number is bound as a typed
    // null, and in SQL a comparison with null matches no row.
    const QVariant companyId = numeric ? QVariant(company) : QVariant(QMetaType(QMetaType::Int));
    const int groups = dm.db()
                           .scalar(QStringLiteral("SELECT COUNT(*) FROM grupo_opciones WHERE companiaid = ? AND modulo = ?"),
                                   {companyId, s.ModuleCode})
                           .toInt();
    if (groups == 0)
        return;

    const int userId = CompanyUserId(dm, user);
    const QList<Row> rows = dm.db().rows(
        QStringLiteral("SELECT grd.id_opcion, grd.opcion_visible FROM grupo_opciones gru "
                       "INNER JOIN grupo_opciones_detalle grd ON grd.id_grupo_opciones = gru.id_grupo_opciones "
                       "INNER JOIN grupo_opciones_usuario gou ON gou.id_grupo_opciones = gru.id_grupo_opciones "
                       "WHERE gru.companiaid = ? AND gru.modulo = ? AND gou.usuarioid = ? "
                       "ORDER BY gru.id_grupo_opciones, grd.item"),
        {companyId, s.ModuleCode, userId});
    // Rows arrive by ascending group id and the first one for an option is kept. If group 3 says
    // "S" and group 7 says "N", the option stays visible; dropping the ORDER BY would make the
    // result arbitrary.
    QHash<QString, bool> visible;
    for (const Row& r : rows) {
        const QString option = r.value(QStringLiteral("id_opcion")).toString();
        if (!visible.contains(option))
            visible.insert(option, r.value(QStringLiteral("opcion_visible")).toString() == QLatin1String("S"));
    }
    // Options missing from the rows are hidden, so a user in no group at all loses every listed
    // item.
    for (const MenuOption& option : ListMenuOptions(menu))
        option.action->setVisible(visible.value(option.name, false));
}

void RestrictMenuToTag99(QMenuBar* menu)
{
    // An action without the property yields an invalid QVariant, whose toInt is 0, so it is
    // hidden.
    for (const MenuOption& option : ListMenuOptions(menu))
        option.action->setVisible(option.action->property("tag").toInt() == 99);
}

bool MenuOptionAllowed(const QMenuBar* menu, const QString& optionName)
{
    const QList<MenuOption> options = ListMenuOptions(menu);
    for (int at = 0; at < options.size(); ++at) {
        if (options[at].name != optionName)
            continue;
        // An action's own flag stays true when only its parent menu is hidden, so each ancestor is
        // checked too. Parents have smaller indexes and top items have -1, which ends the loop.
        for (int i = at; i >= 0; i = options[i].parent) {
            if (!options[i].action->isVisible())
                return false;
        }
        return true;
    }
    return false;
}

}  // namespace quorbit
