/*
 * Stores the option groups that decide which main-menu items users may open, and keeps the profile
 * editor within reach of at least one active user of the company. SaveOptionGroup, AddGroupMember
 * and RemoveGroupMember share a pattern: open a transaction, write, let
 * requireSomeoneMayOpenProfiles judge the result, then commit. The check goes through the same
 * database object and so sees the changes before they are committed, and its Refusal skips the
 * commit. Groups belong to a company and a module, and their visible options and members are kept
 * in two further tables keyed by the group id.
 */
#include "session/OptionGroups.h"

#include "platform/Errors.h"
#include "platform/Notices.h"
#include "schema/BaseSchema.h"
#include "session/DocumentNumbering.h"
#include "session/MenuRights.h"

namespace quorbit {

namespace {

// Belongs after the writes and before the commit: it judges the rows as changed, and its throw
// leaves the transaction uncommitted.
void requireSomeoneMayOpenProfiles(SessionContext ctx)
{
    if (!SomeUserMayOpenProfiles(ctx))
        throw Refusal(QStringLiteral("STOP!!! Con estos cambios ningún usuario activo podría entrar a los perfiles de "
                                     "usuarios. Marque esa opción para algún grupo con miembros."));
}

}  // namespace

int NextOptionGroupId(SessionContext ctx)
{
    Database& db = ctx.db;
    Transaction tx(db);
    // The counter row is locked from here to the end of the caller's transaction.
    int id = NextIdValue(ctx, QStringLiteral("id_grupo_opciones"));
    // Groups made before the counter existed keep their ids: the counter starts
    // above them.
    const int highest = db.scalar(QStringLiteral("SELECT COALESCE(MAX(id_grupo_opciones), 0) FROM grupo_opciones")).toInt();
    // With a counter value of 3 and a highest id of 12, the new id is 13 and the counter is set to
    // 13. In an empty table the highest id counts as 0, so a counter value of 1 stands.
    if (id <= highest) {
        id = highest + 1;
        db.execute(QStringLiteral("UPDATE id SET secuencia = ? WHERE campoid = ?"),
                   {id, QStringLiteral("id_grupo_opciones")});
    }
    tx.commit();
    return id;
}

bool SomeUserMayOpenProfiles(SessionContext ctx)
{
    QString option;
    // The editor's menu item is found by its window class, not by a fixed component name; if
    // several entries had that class, the last would count.
    for (const MenuEntry& e : MainMenuEntries()) {
        if (e.windowClass == QLatin1String("TFPerfilesUsuarios"))
            option = e.name;
    }
    const QList<Row> users = ctx.db.rows(
        QStringLiteral("SELECT u.usr_codigo FROM usuarios u INNER JOIN usuario_compania uc "
                       "ON uc.usr_codigo = u.usr_codigo WHERE uc.cia_codigo = ? AND upper(u.usr_estado) = 'A'"),
        {ctx.session.CurrentCompany});
    // One user is enough, so the loop stops at the first. mayOpen also needs the items above the
    // editor to be visible, so hiding its parent menu shuts the user out as well. A company
    // without active users gives false.
    for (const Row& u : users) {
        if (LoadUserMenuRights(ctx, u.value(QStringLiteral("usr_codigo")).toString().trimmed()).mayOpen(option))
            return true;
    }
    return false;
}

QList<ProfileOption> ProfileOptionsOfMenu()
{
    QList<ProfileOption> out;
    for (const MenuEntry& item : MainMenuEntries()) {
        if (item.level >= kMenuOptionLevels)
            continue;
        ProfileOption option;
        option.name = item.name;
        // An item of level 2 captioned "&Clientes" becomes 16 blanks followed by "Clientes"; the
        // ampersand is Qt's mark for the shortcut letter and has no place in a list.
        option.caption = QString(8 * item.level, QLatin1Char(' ')) + QString(item.caption).remove(QLatin1Char('&'));
        out << option;
    }
    return out;
}

int CompanyIdOf(const QString& company)
{
    bool ok = false;
    // Surrounding blanks and leading zeros do not matter: " 07" gives 7. An empty code, one with
    // letters or one too large for an int is refused.
    const int id = company.trimmed().toInt(&ok);
    if (!ok)
        throw UserError(QStringLiteral("'%1' no es un valor entero válido.").arg(company));
    return id;
}

QList<OptionGroup> LoadOptionGroups(SessionContext ctx)
{
    QList<OptionGroup> groups;
    // Ascending ids are also the order of precedence when a user is in several groups.
    const QList<Row> rows = ctx.db.rows(QStringLiteral("SELECT id_grupo_opciones, modulo, codigo, descripcion "
                                                        "FROM grupo_opciones WHERE companiaid = ? AND modulo = ? "
                                                        "ORDER BY id_grupo_opciones"),
                                         {CompanyIdOf(ctx.session.CurrentCompany), ctx.session.ModuleCode});
    for (const Row& r : rows) {
        OptionGroup g;
        g.id = r.value(QStringLiteral("id_grupo_opciones")).toInt();
        g.modulo = r.value(QStringLiteral("modulo")).toString();
        g.codigo = r.value(QStringLiteral("codigo")).toString();
        g.descripcion = r.value(QStringLiteral("descripcion")).toString();
        groups << g;
    }
    return groups;
}

QSet<QString> VisibleOptionsOfGroup(SessionContext ctx, int groupId)
{
    QSet<QString> visible;
    // An option stored with 'N' and one without a detail row look the same to the caller: both are
    // absent from the set.
    const QList<Row> rows = ctx.db.rows(QStringLiteral("SELECT id_opcion FROM grupo_opciones_detalle "
                                                        "WHERE id_grupo_opciones = ? AND opcion_visible = 'S'"),
                                         {groupId});
    for (const Row& r : rows)
        visible.insert(r.value(QStringLiteral("id_opcion")).toString());
    return visible;
}

int SaveOptionGroup(SessionContext ctx, OptionGroup& group, const QList<ProfileOption>& options, Notices& notices)
{
    Database& db = ctx.db;
    const int company = CompanyIdOf(ctx.session.CurrentCompany);
    const QString code = group.codigo.trimmed().toUpper();
    const QString module = group.modulo.trimmed().toUpper();
    Transaction tx(db);
    // The group's own row is left out of the count, so it can be saved again under its present
    // code. The id 0 of a new group leaves out no other group, because NextOptionGroupId gives ids
    // above 0.
    const int sameCode = db.scalar(QStringLiteral("SELECT COUNT(*) FROM grupo_opciones WHERE companiaid = ? "
                                                  "AND modulo = ? AND codigo = ? AND id_grupo_opciones <> ?"),
                                   {company, module, code, group.id})
                             .toInt();
    if (sameCode > 0)
        throw Refusal(QStringLiteral("STOP!!! Ya existe un grupo de opciones con el código %1.").arg(code));
    const bool isNew = group.id == 0;
    if (isNew) {
        group.id = NextOptionGroupId(ctx);
        db.insert(BaseTable(QStringLiteral("grupo_opciones")), {{"id_grupo_opciones", group.id},
                                                                 {"codigo", code},
                                                                 {"companiaid", company},
                                                                 {"descripcion", group.descripcion},
                                                                 {"modulo", module}});
    } else {
        // companiaid is not among the updated values: a saved group stays with its company.
        db.update(BaseTable(QStringLiteral("grupo_opciones")), {{"id_grupo_opciones", group.id}},
                  {{"codigo", code}, {"descripcion", group.descripcion}, {"modulo", module}});
    }
    // Options the group lists already are updated in place; the others are added in
    // one batch.
    const TableDef& detail = BaseTable(QStringLiteral("grupo_opciones_detalle"));
    QList<Row> added;
    int item = 0;
    // Nothing is deleted here: a detail row whose option is not in the list stays as it is.
    for (const ProfileOption& option : options) {
        ++item;
        const Row values{{"descripcion_opcion", option.caption},
                         {"opcion_visible", option.visible ? QStringLiteral("S") : QStringLiteral("N")},
                         {"item", item}};
        const Row key{{"id_grupo_opciones", group.id}, {"id_opcion", option.name}};
        // An update that reaches no row means the group does not list this option yet, as with the
        // options of a new group; the row to add is then the key plus the values.
        if (db.update(detail, key, values) == 0) {
            Row row = key;
            row.insert(values);
            added << row;
        }
    }
    if (!added.isEmpty())
        db.insertBatch(detail, added);
    // The detail rows are already written, so the new group is taken into account, but it has no
    // members yet and cannot help anyone.
    if (isNew && !SomeUserMayOpenProfiles(ctx)) {
        // The first groups of a company: the user who makes one that opens the profile
        // editor becomes its member, or nobody could come back to add members.
        const int userId = CompanyUserId(ctx, ctx.session.CurrentUser);
        if (userId != 0) {
            db.execute(QStringLiteral("INSERT INTO grupo_opciones_usuario (id_grupo_opciones, usuarioid) VALUES (?, ?)"),
                       {group.id, userId});
            if (SomeUserMayOpenProfiles(ctx))
                notices.add(QStringLiteral("Usted fue agregado como miembro del grupo %1, para que alguien pueda "
                                           "entrar a los perfiles de usuarios.")
                                .arg(code));
        }
    }
    // Needed for every save: editing a group can hide the editor from its last user, and the
    // membership added above does not help if the new group itself hides the editor. The refusal
    // then drops that membership along with the group.
    requireSomeoneMayOpenProfiles(ctx);
    tx.commit();
    // The trimmed, upper-case forms reach the caller's group only once the commit has succeeded.
    group.codigo = code;
    group.modulo = module;
    return group.id;
}

QList<int> GroupMembers(SessionContext ctx, int groupId)
{
    QList<int> members;
    for (const Row& r : ctx.db.rows(QStringLiteral("SELECT usuarioid FROM grupo_opciones_usuario "
                                                    "WHERE id_grupo_opciones = ? ORDER BY usuarioid"),
                                     {groupId}))
        members << r.value(QStringLiteral("usuarioid")).toInt();
    return members;
}

void AddGroupMember(SessionContext ctx, int groupId, int userId)
{
    Transaction tx(ctx.db);
    // For someone who is a member already, the function leaves without a commit, as nothing was
    // written.
    if (GroupMembers(ctx, groupId).contains(userId))
        return;
    ctx.db.execute(QStringLiteral("INSERT INTO grupo_opciones_usuario (id_grupo_opciones, usuarioid) VALUES (?, ?)"),
                    {groupId, userId});
    // Joining can also take rights away, because the group with the lowest id wins: a user who
    // opens the editor through group 7 loses it on joining a group 3 that hides it.
    requireSomeoneMayOpenProfiles(ctx);
    tx.commit();
}

void RemoveGroupMember(SessionContext ctx, int groupId, int userId)
{
    Transaction tx(ctx.db);
    ctx.db.execute(QStringLiteral("DELETE FROM grupo_opciones_usuario WHERE id_grupo_opciones = ? AND usuarioid = ?"),
                    {groupId, userId});
    // Runs even if the DELETE matched no row, so the call can be refused although the membership
    // never existed.
    requireSomeoneMayOpenProfiles(ctx);
    tx.commit();
}

}  // namespace quorbit
