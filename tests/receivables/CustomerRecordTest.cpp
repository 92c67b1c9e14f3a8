/*
 * Checks the life of a customer record: defaults, code numbering, the checks on leaving the RNC
 * and cédula fields, the checks before storing, storing, rights, locking and deletion. The fixture
 * seeds a small company, and tests change its session to switch the code mode or the user. A new
 * customer travels as one Row, first through CheckCustomerBeforeStore and then through
 * StoreCustomer, and both can change it. The results are read back from the tables, including the
 * counter and the process log, so that side effects are checked too.
 */
#include "platform/DataSet.h"
#include "platform/Errors.h"
#include "receivables/CustomerRecord.h"
#include "receivables/CustomerStoreRules.h"
#include "schema/BaseSchema.h"
#include "session/Session.h"
#include "support/TestDatabase.h"
#include "support/Workstations.h"

#include <QFile>
#include <QTemporaryDir>

#include <atomic>

using namespace quorbit;
using quorbit::test::Contents;

namespace {

// Company "01" with an ordinary type "P", a corporate type "E", status "AC"
// (condition 'A') and "BL" (condition 'B'), the 'clt' counter at 41 and a customer
// "7" with cédula 00112345678 and RNC 101123456.
class CustomerRecordTest : public quorbit::test::DatabaseTest {
protected:
    // Several tests count whole tables, such as clientes, paises and proceso_ejecutado, so rows of
    // unknown origin would upset them.
    Contents contents() const override { return Contents::Schema; }

    void SetUp() override
    {
        // Runs before the first insert, because the rows below go into the database that the base
        // class provides.
        DatabaseTest::SetUp();
        s.CurrentCompany = "01";
        s.CurrentLocation = "01";
        s.CurrentUser = "ANA";
        // Mode 'A' is the starting point; a test that needs another mode sets it itself.
        // GoogleTest builds a new fixture object for each test, so the change does not leak into
        // the next one.
        s.CustomerCodeSequence = "A";
        db().insert(BaseTable("companias"), Row{{"cia_codigo", "01"}, {"cia_descripcion", "Comercial Uno"}, {"mon_codigo", "DOP"}});
        db().insert(BaseTable("tipos_clientes"), Row{{"cia_codigo", "01"}, {"tcl_codigo", "P"}, {"tcl_ind_corporativo", "N"}});
        db().insert(BaseTable("tipos_clientes"), Row{{"cia_codigo", "01"}, {"tcl_codigo", "E"}, {"tcl_ind_corporativo", "S"}});
        db().insert(BaseTable("status_clientes"), Row{{"cia_codigo", "01"}, {"stc_codigo", "AC"}, {"stc_condicion", "A"}});
        db().insert(BaseTable("status_clientes"), Row{{"cia_codigo", "01"}, {"stc_codigo", "BL"}, {"stc_condicion", "B"}});
        // sec_ultimo holds the last number given out, so the first new customer gets 42.
        db().insert(BaseTable("secuencias"), Row{{"cia_codigo", "01"}, {"sec_codigo", "clt"}, {"sec_ultimo", 41}});
        customer("7", "P", "00112345678", "101123456");
    }

    // Built anew at each call, so a change to the session takes effect in the next call that is
    // given ctx().
    SessionContext ctx() { return {db(), s, prompt}; }

    // Inserts directly, past the checks and StoreCustomer: such a customer has no status,
    // collector or seller, takes no number from the counter and leaves no entry in the log.
    void customer(const QString& code, const QString& type, const QString& cedula, const QString& rnc)
    {
        db().insert(BaseTable("clientes"), Row{{"cia_codigo", "01"}, {"clt_codigo", code}, {"tcl_codigo", type},
                                               {"clt_cedula", cedula}, {"clt_rnc", rnc}, {"clt_nombres", "JUAN"}});
    }

    // A new customer that passes every check.
    Row complete()
    {
        return Row{{"clt_nombres", "MARIA"}, {"tcl_codigo", "P"}, {"cob_codigo", "C1"},
                   {"ven_codigo", "V1"},     {"stc_codigo", "AC"}, {"clt_cedula", "402-0000001-2"}};
    }

    // Checks and stores a new customer as the window's save does; the stored code.
    QString storeNew(Row row)
    {
        // The check must come first and on the same row, since it fills in values such as
        // clt_estado. The row is a copy of the caller's, and the code is read from it because
        // storing is what sets it in mode 'A'.
        CheckCustomerBeforeStore(ctx(), row, true);
        StoreCustomer(ctx(), row, true, {}, QString());
        return row.text("clt_codigo");
    }

    int sequence() { return db().scalar("SELECT sec_ultimo FROM secuencias WHERE cia_codigo = '01' AND sec_codigo = 'clt'").toInt(); }
    int customers() { return db().scalar("SELECT COUNT(*) FROM clientes").toInt(); }
    std::optional<Row> stored(const QString& code)
    {
        return db().row("SELECT * FROM clientes WHERE cia_codigo = '01' AND clt_codigo = ?", {code});
    }

    std::unique_ptr<DataSet> openCustomer(const QString& code)
    {
        // The caller owns the data set. With a blank code the query finds nothing and leaves an
        // open, empty data set, ready for insert(); with a real code it is ready for edit().
        auto ds = std::make_unique<DataSet>(db(), BaseTable("clientes"));
        ds->setQuery("SELECT * FROM clientes WHERE cia_codigo = ? AND clt_codigo = ?", {"01", code});
        ds->open();
        return ds;
    }

    Session s;
};

TEST_P(CustomerRecordTest, CodeModes)
{
    // Blank mode: no new customer.
    s.CustomerCodeSequence = "";
    EXPECT_THROW(RequireCustomerCodeMode(s), Refusal);
    EXPECT_EQ(CustomerCodePreview(ctx()), "");

    // Mode 'A': 42 is shown; another store takes it, so this one becomes 43.
    s.CustomerCodeSequence = "A";
    EXPECT_NO_THROW(RequireCustomerCodeMode(s));
    EXPECT_EQ(CustomerCodePreview(ctx()), "42");
    // Showing the next number does not take it: the counter stays at 41 until a customer is
    // stored.
    EXPECT_EQ(sequence(), 41);
    Row first = complete();
    // Blanked so that the two customers stored in this mode do not share the cédula that
    // complete() fills in.
    first.insert("clt_cedula", "");
    EXPECT_EQ(storeNew(first), "42");
    Row second = complete();
    EXPECT_EQ(storeNew(second), "43");

    // Mode 'C': the code keeps the dashes, the cédula loses them.
    s.CustomerCodeSequence = "C";
    Row byCedula = complete();
    byCedula.insert("clt_cedula", "001-7654321-8");
    EXPECT_EQ(storeNew(byCedula), "001-7654321-8");
    EXPECT_EQ(stored("001-7654321-8")->text("clt_cedula"), "00176543218");
    Row noCedula = complete();
    noCedula.insert("clt_cedula", "");
    try {
        // In mode 'C' the cédula is the code, so a blank one leaves nothing to store under. The
        // refusal sends the cursor to that field.
        storeNew(noCedula);
        FAIL();
    } catch (const Refusal& r) {
        EXPECT_EQ(r.text(), "Debe especificar una cédula.");
        EXPECT_EQ(r.focus(), "editclt_cedula");
    }
    // One customer was stored and one refused since the counter reached 43, and it has not moved:
    // mode 'C' does not use it.
    EXPECT_EQ(sequence(), 43);
}

TEST_P(CustomerRecordTest, RefusedNewCustomersWriteNothingAndTakeNoNumber)
{
    const int before = customers();
    // A typed code that another customer holds.
    s.CustomerCodeSequence = "M";
    Row typed = complete();
    typed.insert("clt_codigo", "7");
    EXPECT_THROW(storeNew(typed), Refusal);
    // Mode 'A' whose next number is already a customer's: the number goes back.
    s.CustomerCodeSequence = "A";
    // Occupies 42, the number the counter would give next.
    customer("42", "P", "", "");
    EXPECT_THROW(storeNew(complete()), Refusal);
    EXPECT_EQ(sequence(), 41);
    // The counter behind id_cliente has no row either, so the refused store took no number from
    // it.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM id WHERE campoid = 'clienteid'").toInt(), 0);
    // The one extra customer is the 42 inserted directly above; neither refused store added a row.
    EXPECT_EQ(customers(), before + 1);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM proceso_ejecutado").toInt(), 0);
}

TEST_P(CustomerRecordTest, StoreNormalisesAndLogs)
{
    struct Case {
        const char* name;
        QString cedula;
        QString rnc;
        QString storedCedula;
        QString storedRnc;
    };
    // Dashes are dropped from both numbers. When only the RNC is typed, it is copied to the cédula
    // as well: "1-01-12345-7" is stored as 101123457 in both columns. When both are typed, each
    // keeps its own value.
    const Case cases[] = {
        {"cédula with dashes", "001-1111111-1", "", "00111111111", ""},
        {"RNC only gives the cédula", "", "1-01-12345-7", "101123457", "101123457"},
        {"both kept apart", "40200000034", "130-00000-1", "40200000034", "130000001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Row row = complete();
        row.insert("clt_cedula", c.cedula);
        row.insert("clt_rnc", c.rnc);
        row.insert("clt_observaciones", "paga los viernes");
        // The state is not typed but taken from the status: "BL" has condition 'B', so clt_estado
        // must be stored as B.
        row.insert("stc_codigo", "BL");
        const QString code = storeNew(row);
        const Row saved = *stored(code);
        EXPECT_EQ(saved.text("clt_cedula"), c.storedCedula);
        EXPECT_EQ(saved.text("clt_rnc"), c.storedRnc);
        EXPECT_EQ(saved.text("clt_observaciones"), "PAGA LOS VIERNES");
        EXPECT_EQ(saved.text("clt_estado"), "B");
        EXPECT_GT(saved.integer("id_cliente"), 0);
    }
    // Customer 7 was inserted without an id_cliente, so it is filtered out here. The three stored
    // customers must have three different ids.
    const QList<Row> ids = db().rows("SELECT DISTINCT id_cliente FROM clientes WHERE id_cliente IS NOT NULL");
    EXPECT_EQ(ids.size(), 3);
    // Sorted by id downwards, so the first row is the latest log entry.
    const Row audit = *db().row("SELECT * FROM proceso_ejecutado ORDER BY id DESC");
    EXPECT_EQ(audit.text("proceso"), "creando");
    EXPECT_EQ(audit.text("tdo_codigo"), "cliente");
    EXPECT_EQ(audit.text("comentario"), "USUARIO: ANA");

    // An edit writes the changed columns and what the store sets.
    Row edited = *stored("7");
    edited.insert("clt_apellidos", "PEREZ");
    // This is the customer's own RNC typed with dashes. It must not count as a duplicate of itself
    // and must be stored without them.
    edited.insert("clt_rnc", "1-01-12345-6");
    // Status, collector and seller are set because customer 7 was seeded without them, and the
    // check refuses a customer that lacks any of the three.
    edited.insert("stc_codigo", "AC");
    edited.insert("cob_codigo", "C1");
    edited.insert("ven_codigo", "V1");
    CheckCustomerBeforeStore(ctx(), edited, false);
    // The list names the columns to write. clt_estado is not in it and is still stored as A,
    // because the store adds it from the status.
    StoreCustomer(ctx(), edited, false, {"clt_apellidos", "clt_rnc", "stc_codigo", "cob_codigo", "ven_codigo"}, "antes");
    EXPECT_EQ(stored("7")->text("clt_apellidos"), "PEREZ");
    EXPECT_EQ(stored("7")->text("clt_rnc"), "101123456");
    EXPECT_EQ(stored("7")->text("clt_estado"), "A");
    EXPECT_EQ(db().row("SELECT * FROM proceso_ejecutado ORDER BY id DESC")->text("proceso"), "editando");
}

TEST_P(CustomerRecordTest, ChecksBeforeStore)
{
    // Makes the phone a required field for the customer process. The message builds its entry from
    // the table's alias and the column's own name, giving "Clientes: clt_telefono".
    db().insert(BaseTable("campo_requerido"), Row{{"nombre_campo", "clt_telefono"}, {"nombre_tabla", "clientes"},
                                                  {"proceso", "cliente"}, {"alias_campo", "Telefono"},
                                                  {"alias_tabla", "Clientes"}});
    struct Case {
        const char* name;
        Row changes;
        QString message;  // empty: accepted
        QString focus;
    };
    // The cases from "no type" on fill in the phone, otherwise the required-field check would
    // refuse them first and hide the rule under test. An RNC lifts that requirement, so its case
    // passes with the phone still blank. On the discount, -5 is refused, while 5 or none at all is
    // accepted.
    const Case cases[] = {
        {"required field blank", {}, "STOP!!! En los siguientes archivos faltan informaciones por completar: [Clientes: clt_telefono]", ""},
        {"an RNC skips the required fields", {{"clt_rnc", "101000001"}}, "", ""},
        {"required field typed", {{"clt_telefono", "809"}}, "", ""},
        {"no type", {{"clt_telefono", "809"}, {"tcl_codigo", ""}}, "Debe especificar un tipo de cliente.", "DBEdit16"},
        {"no collector", {{"clt_telefono", "809"}, {"cob_codigo", ""}}, "Debe especificar un cobrador.", "DBEdit18"},
        {"no seller", {{"clt_telefono", "809"}, {"ven_codigo", ""}}, "Debe especificar un vendedor.", "DBEdit17"},
        {"no status", {{"clt_telefono", "809"}, {"stc_codigo", ""}}, "Debe especificar un Status.", "DBEdit35"},
        {"unknown status", {{"clt_telefono", "809"}, {"stc_codigo", "ZZ"}}, "Status de Cliente no encontrado. favor verifique.", "DBEdit35"},
        {"a discount below 0", {{"clt_telefono", "809"}, {"clt_descuento", -5}},
         QString::fromUtf8("Porcentaje de descuento no válido."), "DBEdit36"},
        {"a discount above 0", {{"clt_telefono", "809"}, {"clt_descuento", 5}}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Row row = complete();
        // The changes are laid over a customer that would otherwise pass, so a refusal can be
        // traced to the changed fields.
        for (auto it = c.changes.cbegin(); it != c.changes.cend(); ++it)
            row.insert(it.key(), it.value());
        if (c.message.isEmpty()) {
            EXPECT_NO_THROW(CheckCustomerBeforeStore(ctx(), row, true));
            // The check itself sets the state, here A from status "AC", before anything is stored.
            EXPECT_EQ(row.text("clt_estado"), "A");
            continue;
        }
        try {
            CheckCustomerBeforeStore(ctx(), row, true);
            ADD_FAILURE() << "accepted";
        } catch (const Refusal& r) {
            EXPECT_EQ(r.text(), c.message);
            EXPECT_EQ(r.focus(), c.focus);
        }
    }
}

TEST_P(CustomerRecordTest, RncExit)
{
    const QString kNotRegistered = "RNC no encontrado en DGII. Desea continuar de todos modos?";
    // Rows of the taxpayer registry. The test database doubles as the registry, which is why its
    // address is passed to CustomerRncExit below.
    db().insert(BaseTable("identificacion"), Row{{"identificacion", "130000001"}, {"descripcion", "FERRETERIA EL SOL SRL"}});
    db().insert(BaseTable("identificacion"), Row{{"identificacion", "101123456"}, {"descripcion", "JUAN REGISTRADO"}});
    customer("8", "E", "", "130000001");  // a corporate customer does not count
    struct Case {
        const char* name;
        QString code;  // "": a new customer
        QString typed;
        bool locked;
        bool answer;  // to "RNC no encontrado", when asked
        bool asks;
        bool accepted;
        QString shown;
        QString rncAfter;
        QString nameAfter;
    };
    // The length counts without dashes: "1-30-00000-1" has 9 digits and passes, while 10 or 13 are
    // refused without a question. A number missing from the registry is accepted only if the user
    // says yes. A duplicate blanks the RNC, but the name is already the registry's by then. A
    // locked customer keeps its name even when the registry has another one.
    const Case cases[] = {
        {"9 digits with dashes, registered", "", "1-30-00000-1", false, true, false, true, "", "1-30-00000-1", "FERRETERIA EL SOL SRL"},
        {"10 digits", "", "1234567890", false, true, false, false, "STOP!!! Este RNC no es válido", "1234567890", "MARIA"},
        {"13 characters", "", "4021234567890", false, true, false, false, "STOP!!! Este RNC no es válido", "4021234567890", "MARIA"},
        {"11 digits, not registered, go on", "", "40212345678", false, true, true, true, kNotRegistered, "40212345678", "MARIA"},
        {"not registered, stop", "", "40212345678", false, false, true, false, kNotRegistered, "40212345678", "MARIA"},
        {"another customer's, typed with dashes", "", "1-01-12345-6", false, true, false, false,
         "Este RNC esta asignado al cliente No.: 7", "", "JUAN REGISTRADO"},
        {"its own RNC", "7", "101123456", false, true, false, true, "", "101123456", "JUAN REGISTRADO"},
        {"locked customer keeps its name", "7", "130000001", true, true, false, true, "", "130000001", "JUAN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        auto ds = openCustomer(c.code);
        if (c.code.isEmpty()) {
            ds->insert();
            ds->setField("clt_nombres", "MARIA");
        } else {
            ds->edit();
        }
        ds->setField("clt_rnc", c.typed);
        if (c.asks)
            prompt.queueAnswer(c.answer);
        EXPECT_EQ(CustomerRncExit(ctx(), &db(), *ds, c.locked), c.accepted);
        EXPECT_EQ(prompt.questions.size(), c.asks ? 1 : 0);
        // A question is recorded among the shown messages too, so for the cases that ask, the last
        // message is the question itself.
        EXPECT_EQ(prompt.shown.isEmpty() ? QString() : prompt.shown.last(), c.shown);
        EXPECT_EQ(ds->current().text("clt_rnc"), c.rncAfter);
        EXPECT_EQ(ds->current().text("clt_nombres"), c.nameAfter);
        // A new customer found in the registry also gets the RNC as its cédula, exactly as typed
        // and with its dashes; they are dropped only when the customer is stored.
        if (c.nameAfter == "FERRETERIA EL SOL SRL") {
            EXPECT_EQ(ds->current().text("clt_cedula"), c.typed);
        }
        // Throws the edit away, so the next case starts from the stored rows.
        ds->cancel();
    }
    // Without a registry nothing is asked.
    prompt.clear();
    auto ds = openCustomer("");
    ds->insert();
    ds->setField("clt_rnc", "40212345678");
    // The same number made the function ask above. With a null registry the lookup is skipped and
    // the number is accepted.
    EXPECT_TRUE(CustomerRncExit(ctx(), nullptr, *ds, false));
    EXPECT_TRUE(prompt.questions.isEmpty());
}

TEST_P(CustomerRecordTest, CedulaExit)
{
    customer("8", "E", "40200000001", "");
    // The spouse's cédula is stored with dashes, and one case below types it without them. It is
    // still found, so the comparison must ignore dashes on both sides.
    db().insert(BaseTable("clientes_conyuge"), Row{{"cia_codigo", "01"}, {"clt_codigo", "9"}, {"clc_cedula", "402-0000009-9"}});
    struct Case {
        const char* name;
        QString code;
        QString typed;
        bool answer;  // to the spouse question, when asked
        bool asks;
        bool accepted;
        QString cedulaAfter;
    };
    // "001-1234567-8" without dashes is customer 7's cédula, so the exit is refused and the field
    // is blanked. A corporate customer's cédula may be reused. A spouse's cédula only raises a
    // question, and answering no refuses the exit but leaves the typed text in place.
    const Case cases[] = {
        {"another customer's, typed with dashes", "", "001-1234567-8", true, false, false, ""},
        {"its own", "7", "00112345678", true, false, true, "00112345678"},
        {"a corporate customer's", "", "40200000001", true, false, true, "40200000001"},
        {"a spouse's, go on", "", "40200000099", true, true, true, "40200000099"},
        {"a spouse's, stop", "", "402-0000009-9", false, true, false, "402-0000009-9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.clear();
        auto ds = openCustomer(c.code);
        if (c.code.isEmpty())
            ds->insert();
        else
            ds->edit();
        ds->setField("clt_cedula", c.typed);
        if (c.asks)
            prompt.queueAnswer(c.answer);
        EXPECT_EQ(CustomerCedulaExit(ctx(), *ds), c.accepted);
        EXPECT_EQ(prompt.questions.size(), c.asks ? 1 : 0);
        EXPECT_EQ(ds->current().text("clt_cedula"), c.cedulaAfter);
        ds->cancel();
    }
    prompt.clear();
    auto ds = openCustomer("");
    ds->insert();
    ds->setField("clt_cedula", "001-1234567-8");
    CustomerCedulaExit(ctx(), *ds);
    // value(0) gives an empty string when nothing was shown, so a missing message fails the
    // comparison and does not stop the program.
    EXPECT_EQ(prompt.shown.value(0), "Esta CEDULA esta asignado al cliente No.: 7");
}

TEST_P(CustomerRecordTest, DefaultsAndTheDefaultsFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("default_cliente.ini");
    // ASSERT_TRUE returns from the lambda only, not from the test, and it needs a function that
    // returns void.
    auto write = [&](const QByteArray& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    // A defaults file that does not exist is not an error: the built-in defaults are returned. The
    // second argument ends up in ccl_codigo.
    const Row plain = NewCustomerDefaults(ctx(), "C1", dir.filePath("missing.ini"));
    EXPECT_EQ(plain.text("pai_codigo"), "DO");
    EXPECT_EQ(plain.text("clt_estado"), "A");
    EXPECT_EQ(plain.text("clt_recibe_notificacion"), "N");
    EXPECT_EQ(plain.text("ccl_codigo"), "C1");
    EXPECT_EQ(plain.date("clt_fecha_ingreso"), db().serverDate());

    // Covers what the file may hold: both kinds of line end, a name without a value, a line with a
    // blank name, and a column given twice in different case. The column without a value stays out
    // of the row, and of the two clt_paga_itbis lines the later one wins, giving X.
    write("ven_codigo=01\r\ncob_codigo=\n  = 7\nCLT_PAGA_ITBIS=N\nclt_paga_itbis=X\n");
    const Row fromFile = NewCustomerDefaults(ctx(), "", path);
    EXPECT_EQ(fromFile.text("ven_codigo"), "01");
    EXPECT_FALSE(fromFile.contains("cob_codigo"));
    EXPECT_EQ(fromFile.text("clt_paga_itbis"), "X");

    // The text before the equals sign on the second line is not a column name. The whole file is
    // refused, and the message gives the number of the line.
    write("ven_codigo=01\nclt_codigo; DROP TABLE clientes=1\n");
    try {
        NewCustomerDefaults(ctx(), "", path);
        FAIL();
    } catch (const Refusal& r) {
        EXPECT_TRUE(r.text().contains("línea 2")) << r.text().toStdString();
    }
    // Only the seeded customer is there: building the defaults stores nothing.
    EXPECT_EQ(customers(), 1);
}

TEST_P(CustomerRecordTest, Rights)
{
    // The lower-case "s" is deliberate: it grants the right to delete just as "S" does.
    db().insert(BaseTable("usuarios"), Row{{"usr_codigo", "ANA"}, {"usr_estado", "A"}, {"usr_crea_cliente", "S"},
                                           {"usr_modifica_cliente", "N"}, {"usr_borra_cliente", "s"}});
    // Has each right set to "S" but is not active, and the state outweighs the rights. A blank or
    // unknown user gets no rights either.
    db().insert(BaseTable("usuarios"), Row{{"usr_codigo", "LUIS"}, {"usr_estado", "I"}, {"usr_crea_cliente", "S"},
                                           {"usr_modifica_cliente", "S"}, {"usr_borra_cliente", "S"}});
    struct Case {
        QString user;
        bool create, modify, remove;
    };
    const Case cases[] = {{"ANA", true, false, true}, {"LUIS", false, false, false}, {"", false, false, false},
                          {"NADIE", false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user.toStdString());
        s.CurrentUser = c.user;
        const CustomerRights r = ReadCustomerRights(ctx());
        EXPECT_EQ(r.create, c.create);
        EXPECT_EQ(r.modify, c.modify);
        EXPECT_EQ(r.remove, c.remove);
    }
}

TEST_P(CustomerRecordTest, LockAndDelete)
{
    // The two helpers write a receivable and an invoice separately, so that a customer can have
    // one without the other.
    auto receivable = [&](const QString& code, int number, const QString& state) {
        db().insert(BaseTable("transacciones_cxc"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"},
                                                        {"cxc_codigo", number}, {"cxc_item", 1}, {"clt_codigo", code},
                                                        {"cxc_estado", state}});
    };
    auto invoice = [&](const QString& code, int number, const QString& state) {
        db().insert(BaseTable("facturas"), Row{{"cia_codigo", "01"}, {"loc_codigo", "01"}, {"tdo_codigo", "FC"},
                                               {"fac_codigo", number}, {"clt_codigo", code}, {"fac_estado", state}});
    };
    customer("V", "P", "", "");  // voided rows only
    receivable("V", 1, "R");
    invoice("V", 1, "R");
    customer("F", "P", "", "");  // an invoice, no receivable row
    invoice("F", 2, "A");
    customer("L", "P", "", "");  // free, with companion rows
    // Puts one row in each companion table, so that the deletion below can be checked against the
    // same list of tables.
    for (const QString& table : CustomerCompanionTables()) {
        Row row{{"cia_codigo", "01"}, {"clt_codigo", "L"}};
        // Some of these tables have an item number and others do not, so it is added only where
        // the column exists.
        for (const char* item : {"rcl_codigo", "tra_codigo"})
            if (FindColumn(BaseTable(table), item))
                row.insert(item, 1);
        db().insert(BaseTable(table), row);
    }

    struct Case {
        QString code;
        bool locked;
        bool deletable;
    };
    // The two rules differ on voided rows. They do not lock the identity, so V can still be
    // edited, but they do prevent deletion. For F, an invoice without a receivable is enough to do
    // both.
    const Case cases[] = {{"V", false, false}, {"F", true, false}, {"L", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        EXPECT_EQ(CustomerIdentityLocked(ctx(), c.code), c.locked);
        if (c.deletable) {
            DeleteCustomer(ctx(), c.code);
            EXPECT_FALSE(stored(c.code));
        } else {
            EXPECT_THROW(DeleteCustomer(ctx(), c.code), Refusal);
            // A refused deletion must leave the customer's row in place.
            EXPECT_TRUE(stored(c.code));
        }
    }
    // Only L had companion rows, so an empty table shows that they went with the customer.
    for (const QString& table : CustomerCompanionTables())
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 0) << table.toStdString();
}

TEST_P(CustomerRecordTest, ItemNumbersAndTheDefaultCountry)
{
    EXPECT_EQ(NextCustomerItem(ctx(), "clientes_trabajos", "7"), 1);
    db().insert(BaseTable("referencias_clientes"), Row{{"cia_codigo", "01"}, {"clt_codigo", "7"}, {"rcl_codigo", 4}});
    db().insert(BaseTable("referencias_clientes"), Row{{"cia_codigo", "01"}, {"clt_codigo", "8"}, {"rcl_codigo", 9}});
    // The next number is the customer's own highest plus one: 4 gives 5. Customer 8's 9 must not
    // count, or the result would be 10.
    EXPECT_EQ(NextCustomerItem(ctx(), "referencias_clientes", "7"), 5);
    // The table is passed as a name, and a text that names no known table ends in a UserError.
    EXPECT_THROW(NextCustomerItem(ctx(), "clientes; --", "7"), UserError);

    // Inside a caller's transaction the country row goes with it.
    db().begin();
    EnsureDefaultCountry(ctx());
    // The function must not commit or close a transaction it did not open; if it did, the rollback
    // below could not remove the row.
    EXPECT_TRUE(db().inTransaction());
    db().rollback();
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM paises").toInt(), 0);
    EnsureDefaultCountry(ctx());
    // The second call finds the country already there and must not add it again, which the count
    // at the end confirms.
    EnsureDefaultCountry(ctx());
    const Row country = *db().row("SELECT * FROM paises");
    EXPECT_EQ(country.text("pai_descripcion"), "República Dominicana");
    EXPECT_EQ(country.text("mon_codigo"), "DOP");
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM paises").toInt(), 1);
}

TEST_P(CustomerRecordTest, TwoWorkstationsGetDifferentCodes)
{
    // Each workstation has its own connection and stores five customers. Problems come back as
    // texts and are checked once the run is over.
    const QStringList failures = quorbit::test::RunWorkstations(testDatabase(), 2, [&](Database& connection, int) {
        // Session and prompt are separate for each station, so the database is the only place
        // where the two can collide over a number.
        Session own = s;
        ScriptedPrompt quiet;
        SessionContext station{connection, own, quiet};
        for (int i = 0; i < 5; ++i) {
            Row row = complete();
            // Left blank because all ten customers are built from the same complete() row and
            // would otherwise share one cédula.
            row.insert("clt_cedula", "");
            CheckCustomerBeforeStore(station, row, true);
            StoreCustomer(station, row, true, {}, QString());
        }
    });
    EXPECT_TRUE(failures.isEmpty()) << failures.join("\n").toStdString();
    // Two stations times five customers makes 10. A code given out twice would lower the distinct
    // count; the seeded customer 7 is left out.
    EXPECT_EQ(db().scalar("SELECT COUNT(DISTINCT clt_codigo) FROM clientes WHERE clt_codigo <> '7'").toInt(), 10);
    EXPECT_EQ(db().scalar("SELECT COUNT(DISTINCT id_cliente) FROM clientes WHERE clt_codigo <> '7'").toInt(), 10);
    // 41 plus 10 is 51, so the counter moved once for each stored customer, without gaps.
    EXPECT_EQ(sequence(), 51);
}

// Works on text alone and so needs no database. Outer spaces go as well as dashes, and an empty
// text stays empty.
TEST(CustomerStoreRules, IdentityWithoutDashes)
{
    EXPECT_EQ(IdentityWithoutDashes(" 001-1234567-8 "), "00112345678");
    EXPECT_EQ(IdentityWithoutDashes("1-01-12345-6"), "101123456");
    EXPECT_EQ(IdentityWithoutDashes(""), "");
}

QUORBIT_ON_ALL_ENGINES(CustomerRecordTest);

}  // namespace
