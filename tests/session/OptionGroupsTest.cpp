#include "platform/Errors.h"
#include "platform/Notices.h"
#include "session/MenuRights.h"
#include "session/OptionGroups.h"
#include "session/SessionRoutinesFixture.h"

using namespace quorbit;

namespace {

// Company 01 with its active users ANA (1) and BETO (2); ANA is at the keyboard.
class OptionGroups : public quorbit::test::SessionRoutinesTest {
protected:
    void SetUp() override
    {
        SessionRoutinesTest::SetUp();
        for (const auto& [code, id] : {std::pair{"ANA", 1}, std::pair{"BETO", 2}}) {
            insert("usuarios", {"usr_codigo", "usr_nombre", "usr_estado", "usuarioid"}, {code, code, "A", id});
            insert("usuario_compania", {"usr_codigo", "cia_codigo"}, {code, "01"});
        }
        session.CurrentUser = "ANA";
        session.ModuleCode = "PVTA";
    }

    // Every option of the menu, the ones named ticked.
    static QList<ProfileOption> options(const QSet<QString>& ticked)
    {
        QList<ProfileOption> all = ProfileOptionsOfMenu();
        for (ProfileOption& o : all)
            o.visible = ticked.contains(o.name);
        return all;
    }
    static QSet<QString> withProfiles() { return {"Parametrizacin1", "PerfilesdeUsuarios1", "Clientes1"}; }

    int save(const QString& code, const QSet<QString>& ticked, int id = 0)
    {
        OptionGroup g;
        g.id = id;
        g.modulo = "PVTA";
        g.codigo = code;
        g.descripcion = code;
        return SaveOptionGroup(*dm, g, options(ticked), notices);
    }
    int groups() { return value("SELECT COUNT(*) FROM grupo_opciones").toInt(); }

    Notices notices;
};

TEST_P(OptionGroups, FirstGroupTakesItsMakerAsMemberAndSecondCodeIsRefused)
{
    const int id = save("admin", withProfiles());
    EXPECT_EQ(GroupMembers(*dm, id), QList<int>{1});
    EXPECT_EQ(notices.texts().size(), 1);
    EXPECT_TRUE(LoadUserMenuRights(*dm, "ANA").mayOpen("PerfilesdeUsuarios1"));
    EXPECT_FALSE(LoadUserMenuRights(*dm, "BETO").mayOpen("Clientes1"));  // in no group

    // The same code again (any case) is refused and nothing is written.
    EXPECT_THROW(save("ADMIN", {"Clientes1"}), Refusal);
    EXPECT_EQ(groups(), 1);
    // Another code is fine, and saving the first under its own code is too.
    EXPECT_NO_THROW(save("CAJA", {"Clientes1"}));
    EXPECT_NO_THROW(save("ADMIN", withProfiles(), id));
    EXPECT_EQ(groups(), 2);
}

TEST_P(OptionGroups, NoSaveOrMemberChangeMayLeaveNobodyAbleToOpenTheProfiles)
{
    // A first group that does not open the editor: nobody could come back.
    EXPECT_THROW(save("VENTAS", {"Clientes1"}), Refusal);
    EXPECT_EQ(groups(), 0);

    const int admin = save("ADMIN", withProfiles());
    const int sales = save("VENTAS", {"Clientes1"});
    // Unticking the editor in the only group that opens it.
    EXPECT_THROW(save("ADMIN", {"Clientes1"}, admin), Refusal);
    EXPECT_TRUE(LoadUserMenuRights(*dm, "ANA").mayOpen("PerfilesdeUsuarios1"));
    // The last member leaving it.
    EXPECT_THROW(RemoveGroupMember(*dm, admin, 1), Refusal);
    EXPECT_EQ(GroupMembers(*dm, admin), QList<int>{1});
    // Putting her first in a group (lower id wins) that hides it is fine while BETO keeps it.
    AddGroupMember(*dm, admin, 2);
    EXPECT_NO_THROW(RemoveGroupMember(*dm, admin, 1));
    EXPECT_NO_THROW(AddGroupMember(*dm, sales, 1));
    EXPECT_THROW(RemoveGroupMember(*dm, admin, 2), Refusal);
}

TEST_P(OptionGroups, NewIdsComeFromTheCounterAboveTheIdsInUse)
{
    // A group made before the counter existed.
    insert("grupo_opciones", {"id_grupo_opciones", "codigo", "companiaid", "descripcion", "modulo"},
           {7, "VIEJO", 1, "VIEJO", "PVTA"});
    insert("grupo_opciones_detalle", {"id_grupo_opciones", "id_opcion", "descripcion_opcion", "opcion_visible", "item"},
           {7, "Parametrizacin1", "Parametrización", "S", 1});
    insert("grupo_opciones_detalle", {"id_grupo_opciones", "id_opcion", "descripcion_opcion", "opcion_visible", "item"},
           {7, "PerfilesdeUsuarios1", "Perfiles", "S", 2});
    insert("grupo_opciones_usuario", {"id_grupo_opciones", "usuarioid"}, {7, 2});

    EXPECT_EQ(save("A", {"Clientes1"}), 8);
    EXPECT_EQ(save("B", {"Clientes1"}), 9);
    EXPECT_EQ(value("SELECT secuencia FROM id WHERE campoid = ?", {"id_grupo_opciones"}).toInt(), 9);
}

QUORBIT_ON_ALL_ENGINES(OptionGroups);

}  // namespace
