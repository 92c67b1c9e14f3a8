/*
 * Runs a data set against a real table and checks both sides after a step: the data set's own
 * state, row and position, and what the table then holds. Each test starts from three groups, A to
 * C, with two members under A, one under B and none under C, so the counts and positions expected
 * below depend on that seed. A change begins with insert, edit or a typed field, lives in the data
 * set until post, and is dropped by cancel or refresh; moving away posts it first. The hooks run
 * around these steps and can refuse them by throwing.
 */
#include "platform/DataSet.h"
#include "platform/Errors.h"
#include "support/TestDatabase.h"

#include <QSignalSpy>

using namespace quorbit;
using quorbit::test::Contents;

namespace {

// The rate and date columns are there so that typed text has something to be converted to, and
// state so that a column can be filled by a hook or changed behind the data set's back.
TableDef groupsTable()
{
    TableDef t;
    t.name = "probe_groups";
    t.columns = {{"grp", ColumnType::Text, 10}, {"name", ColumnType::Text, 40}, {"rate", ColumnType::Decimal, 18, 4},
                 {"since", ColumnType::Date}, {"state", ColumnType::Text, 1}};
    t.primaryKey = {"grp"};
    return t;
}

// The key has two parts, so member 1 can exist under both A and B; a detail row is identified only
// together with its group.
TableDef membersTable()
{
    TableDef t;
    t.name = "probe_members";
    t.columns = {{"grp", ColumnType::Text, 10}, {"member", ColumnType::Text, 10}, {"name", ColumnType::Text, 40}};
    t.primaryKey = {"grp", "member"};
    return t;
}

class DataSetOnTable : public quorbit::test::DatabaseTest {
protected:
    Contents contents() const override { return Contents::Empty; }
    // The base SetUp comes first because db() is used right after it. The groups leave rate, since
    // and state unset, and C gets no members so that a master can stand on a row with an empty
    // detail.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        CreateMissingTables(db(), {groups, members});
        for (const char* g : {"A", "B", "C"})
            db().insert(groups, Row{{"grp", g}, {"name", QStringLiteral("Grupo %1").arg(g)}});
        db().insert(members, Row{{"grp", "A"}, {"member", "1"}, {"name", "Ana"}});
        db().insert(members, Row{{"grp", "A"}, {"member", "2"}, {"name", "Beto"}});
        db().insert(members, Row{{"grp", "B"}, {"member", "1"}, {"name", "Carla"}});
    }
    QString nameOf(const QString& grp)
    {
        return db().scalar("SELECT name FROM probe_groups WHERE grp = ?", {grp}).toString();
    }
    // The order by key puts A in view on opening, and the tests count on it when they edit without
    // moving first.
    std::unique_ptr<DataSet> openGroups()
    {
        auto ds = std::make_unique<DataSet>(db(), groups);
        ds->setQuery("SELECT * FROM probe_groups ORDER BY grp");
        ds->open();
        return ds;
    }
    // The query's one placeholder gets no value here: the link to the master's grp supplies it.
    // The detail is given the master's address, so callers create the master first and it is
    // destroyed last.
    std::unique_ptr<DataSet> openMembers(DataSet& master)
    {
        auto ds = std::make_unique<DataSet>(db(), members);
        ds->setQuery("SELECT * FROM probe_members WHERE grp = ? ORDER BY member");
        ds->setMaster(&master, {{"grp", "grp"}});
        ds->open();
        return ds;
    }
    TableDef groups = groupsTable();
    TableDef members = membersTable();
};

TEST_P(DataSetOnTable, OpensWithBoundValuesAndMoves)
{
    DataSet ds(db(), groups);
    ds.setQuery("SELECT * FROM probe_groups WHERE grp <> ? ORDER BY grp", {"B"});
    EXPECT_EQ(ds.state(), DataSetState::Inactive);
    ds.open();
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    // B is excluded by the bound value, which leaves A at position 0 and C at position 1.
    EXPECT_EQ(ds.count(), 2);
    EXPECT_EQ(ds.position(), 0);
    EXPECT_TRUE(ds.atFirst());
    ds.next();
    EXPECT_EQ(ds.current().text("grp"), "C");
    EXPECT_TRUE(ds.atLast());
    ds.next();  // past the end stays on the last row
    EXPECT_EQ(ds.position(), 1);
    // New values take effect with the refresh. Excluding A instead of B again gives two rows, so
    // the count alone proves nothing; the two locate calls show that the rows are now B and C.
    ds.setParams({"A"});
    ds.refresh();
    EXPECT_EQ(ds.count(), 2);
    EXPECT_TRUE(ds.locate(Row{{"grp", "C"}}));
    EXPECT_FALSE(ds.locate(Row{{"grp", "A"}}));
    ds.first();
    // The column is found whatever the case of the name asked for.
    EXPECT_EQ(ds.field("GRP").toString().trimmed(), "B");
    ds.close();
    EXPECT_EQ(ds.state(), DataSetState::Inactive);
    EXPECT_TRUE(ds.current().isEmpty());
}

TEST_P(DataSetOnTable, EmptyResultHasNoPosition)
{
    DataSet ds(db(), groups);
    ds.setQuery("SELECT * FROM probe_groups WHERE grp = ?", {"Z"});
    ds.open();
    EXPECT_TRUE(ds.isEmpty());
    // With no rows the position is -1, not 0, and current() gives an empty row instead of failing.
    EXPECT_EQ(ds.position(), -1);
    EXPECT_TRUE(ds.current().isEmpty());
}

TEST_P(DataSetOnTable, DetailFollowsTheMasterAndNewRowsTakeItsValues)
{
    auto master = openGroups();
    auto detail = openMembers(*master);
    EXPECT_EQ(detail->count(), 2);
    master->next();  // B
    ASSERT_EQ(detail->count(), 1);
    EXPECT_EQ(detail->current().text("name"), "Carla");
    master->next();  // C
    EXPECT_TRUE(detail->isEmpty());

    detail->onNewRecord = [](Row& row) { row.insert("name", "Nuevo"); };
    // The detail is empty at this point, so grp cannot have been copied from a neighbouring row:
    // it comes from the master, while the hook fills name.
    detail->insert();
    EXPECT_EQ(detail->field("grp").toString(), "C");
    EXPECT_EQ(detail->field("name").toString(), "Nuevo");
    detail->setField("member", "9");
    detail->post();
    EXPECT_EQ(db().scalar("SELECT name FROM probe_members WHERE grp = ? AND member = ?", {"C", "9"}).toString(), "Nuevo");
    // The posted row carries the master's C, so it belongs to the detail's own result and is still
    // there afterwards.
    EXPECT_EQ(detail->count(), 1);
}

TEST_P(DataSetOnTable, InsertEditPostCancelRemove)
{
    auto ds = openGroups();
    ds->onNewRecord = [](Row& row) { row.insert("state", "A"); };
    QStringList afterPosted;
    ds->afterPost = [&](const Row& row) { afterPosted << row.text("grp"); };

    ds->insert();
    EXPECT_EQ(ds->state(), DataSetState::Insert);
    ds->setField("grp", "AA");
    ds->setField("name", "Nuevo");
    // Rate and date are given as text, as a user would type them; the stored values below show
    // them converted to the column's type, the date read day first.
    ds->setField("rate", "18.5");
    ds->setField("since", "31/01/2026");
    ds->post();
    EXPECT_EQ(ds->state(), DataSetState::Browse);
    EXPECT_EQ(ds->current().text("grp"), "AA");  // stays on the row written, wherever the order puts it
    // The order is now A, AA, B, C, so the new row sits at index 1 and not at the end.
    EXPECT_EQ(ds->position(), 1);
    EXPECT_EQ(ds->count(), 4);
    auto stored = db().row("SELECT state, rate, since FROM probe_groups WHERE grp = ?", {"AA"});
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->text("state"), "A");
    EXPECT_DOUBLE_EQ(stored->number("rate"), 18.5);
    EXPECT_EQ(stored->date("since"), QDate(2026, 1, 31));

    // Typing into a browsed row edits it; cancel puts it back as read.
    ds->setField("name", "Cambiado");
    EXPECT_EQ(ds->state(), DataSetState::Edit);
    ds->cancel();
    EXPECT_EQ(ds->current().text("name"), "Nuevo");
    EXPECT_EQ(nameOf("AA"), "Nuevo");

    // An edit writes only the changed column, by the key read.
    db().execute("UPDATE probe_groups SET state = ? WHERE grp = ?", {"X", "AA"});
    ds->edit();
    ds->setField("name", "Editado");
    ds->post();
    EXPECT_EQ(nameOf("AA"), "Editado");
    // The data set read state as A before the other statement made it X. Writing the whole row
    // back would have restored A.
    EXPECT_EQ(db().scalar("SELECT state FROM probe_groups WHERE grp = ?", {"AA"}).toString(), "X");
    // One entry for the insert and one for the edit; the cancelled change in between never reached
    // afterPost.
    EXPECT_EQ(afterPosted, QStringList({"AA", "AA"}));

    ds->remove();
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM probe_groups WHERE grp = ?", {"AA"}).toInt(), 0);
    EXPECT_EQ(ds->count(), 3);
    EXPECT_EQ(ds->current().text("grp"), "B");  // the row that took its place
}

TEST_P(DataSetOnTable, RefreshKeepsThePositionOnTheSameKey)
{
    auto ds = openGroups();
    ds->last();  // C
    // The new key sorts before the others and moves C from index 2 to index 3, so keeping the
    // index would show B: the refresh has to look for the key.
    db().insert(groups, Row{{"grp", "0"}, {"name", "Primero"}});
    ds->refresh();
    EXPECT_EQ(ds->count(), 4);
    EXPECT_EQ(ds->current().text("grp"), "C");
    // An unposted change is dropped by refresh.
    ds->setField("name", "Sin grabar");
    ds->refresh();
    EXPECT_EQ(ds->state(), DataSetState::Browse);
    EXPECT_EQ(ds->current().text("name"), "Grupo C");
    // The row in view was deleted elsewhere: the position stays where it was.
    db().execute("DELETE FROM probe_groups WHERE grp = ?", {"C"});
    // C was at index 3 and only 0, A and B remain, so the position falls back to the last row
    // there is.
    ds->refresh();
    EXPECT_EQ(ds->current().text("grp"), "B");
}

TEST_P(DataSetOnTable, FailedPostKeepsTheInsertState)
{
    auto ds = openGroups();
    ds->insert();
    ds->setField("grp", "A");  // the key of an existing row
    ds->setField("name", "Duplicado");
    // The key is rejected by the database only when the row is written; what was typed must
    // survive so that the user can correct it.
    EXPECT_THROW(ds->post(), UserError);
    EXPECT_EQ(ds->state(), DataSetState::Insert);
    EXPECT_EQ(ds->field("name").toString(), "Duplicado");
    // The failed post must not leave a transaction of its own open, or the corrected post would
    // run inside it.
    EXPECT_FALSE(db().inTransaction());
    // Corrected, the same row posts.
    ds->setField("grp", "D");
    ds->post();
    EXPECT_EQ(nameOf("D"), "Duplicado");
    EXPECT_EQ(nameOf("A"), "Grupo A");
}

TEST_P(DataSetOnTable, RefusedValuesAndBeforePostKeepTheEdit)
{
    auto ds = openGroups();
    ds->beforePost = [](const Row& row, DataSetState) {
        if (row.text("name").isEmpty())
            throw Refusal("Falta el nombre");
    };
    struct Case {
        const char* column;
        QVariant value;
    };
    // A typed number is read the one strict way: "1e5", "1,00" and "0x10" are no numbers.
    const Case cases[] = {{"name", ""},    {"rate", "diez"}, {"rate", "1e5"},
                          {"rate", "1,00"}, {"rate", "0x10"}, {"since", "31/02/2026"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        // Setting the value does not throw, even when it cannot be converted; the refusal comes
        // with post. The cancel at the end of each turn gives the next case the stored row again.
        ds->setField(c.column, c.value);
        EXPECT_THROW(ds->post(), UserError);
        EXPECT_EQ(ds->state(), DataSetState::Edit);
        ds->cancel();
    }
    EXPECT_EQ(nameOf("A"), "Grupo A");
    // The program's own form, thousands grouped, is read.
    ds->setField("rate", "1,500.25");
    ds->post();
    // Here three digits follow the comma, which makes it a thousands separator; the refused 1,00
    // has only two.
    EXPECT_DOUBLE_EQ(db().scalar("SELECT rate FROM probe_groups WHERE grp = ?", {"A"}).toDouble(), 1500.25);
}

// A refusing check before an insert, an edit (typing included) or a delete leaves
// the data set browsing the same row and the table untouched.
TEST_P(DataSetOnTable, RefusingChecksBeforeInsertEditAndDeleteChangeNothing)
{
    auto ds = openGroups();
    QStringList seen;
    ds->beforeInsert = [&] { seen << "insert"; throw Refusal("No se permite crear"); };
    ds->beforeEdit = [&](const Row& row) { seen << "edit " + row.text("grp"); throw Refusal("No se permite modificar"); };
    ds->beforeDelete = [&](const Row& row) { seen << "delete " + row.text("grp"); throw Refusal("No se permite borrar"); };
    // Typing into a browsed row starts an edit by itself, so the third step passes through
    // beforeEdit too and "edit A" is seen twice.
    const std::function<void()> steps[] = {[&] { ds->insert(); }, [&] { ds->edit(); },
                                           [&] { ds->setField("name", "Otro"); }, [&] { ds->remove(); }};
    for (const auto& step : steps) {
        EXPECT_THROW(step(), Refusal);
        EXPECT_EQ(ds->state(), DataSetState::Browse);
        EXPECT_EQ(ds->current().text("grp"), "A");
    }
    EXPECT_EQ(seen, QStringList({"insert", "edit A", "edit A", "delete A"}));
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM probe_groups").toInt(), 3);
    EXPECT_EQ(nameOf("A"), "Grupo A");
}

TEST_P(DataSetOnTable, MovingPostsThePendingEdit)
{
    auto ds = openGroups();
    ds->setField("name", "Cambiado");
    ds->next();
    EXPECT_EQ(nameOf("A"), "Cambiado");
    EXPECT_EQ(ds->current().text("grp"), "B");

    // A failing post keeps the data set where it was.
    ds->insert();
    ds->setField("grp", "A");
    // Moving posts first, and the duplicate key makes that post throw before the position changes.
    // Cancelling the insert then returns to B, the row in view when it began.
    EXPECT_THROW(ds->last(), UserError);
    EXPECT_EQ(ds->state(), DataSetState::Insert);
    ds->cancel();
    EXPECT_EQ(ds->current().text("grp"), "B");
}

TEST_P(DataSetOnTable, MasterMovePostsTheDetailsPendingChange)
{
    auto master = openGroups();
    auto detail = openMembers(*master);
    detail->setField("name", "Ana María");
    // The detail has to post while it still holds A's member; once it reads B's rows the typed
    // name would be lost.
    master->next();
    EXPECT_EQ(db().scalar("SELECT name FROM probe_members WHERE grp = ? AND member = ?", {"A", "1"}).toString(),
              "Ana María");
    EXPECT_EQ(detail->current().text("name"), "Carla");
}

TEST_P(DataSetOnTable, PostJoinsTheCallersTransaction)
{
    auto ds = openGroups();
    Transaction tx(db());
    ds->setField("name", "Dentro");
    // The post takes part in the transaction already open and must not commit it, or the rollback
    // below could not bring back the old name.
    ds->post();
    EXPECT_TRUE(db().inTransaction());
    tx.rollback();
    EXPECT_EQ(nameOf("A"), "Grupo A");
}

TEST_P(DataSetOnTable, SignalsTellStateAndRowChanges)
{
    auto ds = openGroups();
    // The spies are attached after opening, so the signals of open() are not counted.
    QSignalSpy state(ds.get(), &DataSet::stateChanged);
    QSignalSpy current(ds.get(), &DataSet::currentChanged);
    QSignalSpy field(ds.get(), &DataSet::fieldChanged);
    ds->next();
    EXPECT_EQ(current.count(), 1);
    ds->setField("name", "X");
    EXPECT_EQ(state.count(), 1);
    ASSERT_EQ(field.count(), 1);
    EXPECT_EQ(field.at(0).at(0).toString(), "name");
    ds->cancel();
    // One change from Browse to Edit and one back.
    EXPECT_EQ(state.count(), 2);
}

QUORBIT_ON_ALL_ENGINES(DataSetOnTable);

}  // namespace
